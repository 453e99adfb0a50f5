#pragma once

// The inventory, price and warehouse lists, the physical worksheet and the
// adjustment detail, without Qt; and the item, stock and warehouse rows the
// other inventory reports read.
//
// The item lists hold stock items (PART_TYPE 'I') only, with criteria as
// without: the stored criteria narrow that filter, they never lift it.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

class TCTable;
class TField;
class TTesselQuery;

// ---- Sources --------------------------------------------------------------------------------

// A company table ("Norvikdbase") open from construction to destruction,
// optionally filtered and on a named index. Opening errors pass on.
class TListSourceTable {
 public:
  explicit TListSourceTable(const char* Name, const std::string& Filter = "", const char* IndexName = "");
  ~TListSourceTable();
  TListSourceTable(const TListSourceTable&) = delete;
  TListSourceTable& operator=(const TListSourceTable&) = delete;
  TCTable& operator*() { return *table_; }
  TField* Field(const char* Name);
  // Calls Each for every row from the first to the last.
  template <typename Fn>
  void ForEach(Fn&& Each) {
    for (First(); !Eof(); Next()) Each();
  }

 private:
  void First();
  bool Eof();
  void Next();
  TCTable* table_;
};

// A query over designed SQL lines with the report Key's stored criteria
// spliced in, and a row filter when given; open from construction to
// destruction. Errors pass on.
class TListQuery {
 public:
  TListQuery(const std::vector<std::string>& Lines, std::string_view Key, const char* RowFilter = "");
  ~TListQuery();
  TListQuery(const TListQuery&) = delete;
  TListQuery& operator=(const TListQuery&) = delete;
  TTesselQuery& operator*() { return *query_; }
  TField* Field(const char* Name);

 private:
  TTesselQuery* query_;
};

struct TListItem {
  std::string InventId, PartNo, PartDesc, Catagory, PartType, UnitMeas, VendId, Assembly;
  double UnitCost = 0, UnitPrice = 0, PurcCost = 0;
  std::array<double, 5> LevelPrices{};  // UNIT_PRICE_A .. _E
  double QtyMin = 0, QtyMax = 0, QtyReord = 0;
  bool IsAssembly() const { return Assembly == "Y"; }
};

struct TListStock {
  std::string InventId, WhhdId, WhNo, PartNo;
  double OnHand = 0;
};

struct TListWarehouse {
  std::string WhhdId, WhNo, WhDesc, Contact, Phone;
  std::array<std::string, 4> Address;  // WH_ADD1 .. WH_ADD4
};

// The designed stock-item filter, joined by "and" with the criteria when
// there are any.
std::string ufStockItemFilter(const std::string& Criteria);
// Items of INVENTOR.DB passing Filter, by item number (or IndexName).
std::vector<TListItem> ufReadListItems(const std::string& Filter, const char* IndexName = "byPART_NO");
// Warehouse rows of every item, by item id (each item's rows in the order
// of the index "INVENT_ID").
std::unordered_map<std::string, std::vector<TListStock>> ufReadListStock();
// Warehouses passing Filter, by id.
std::vector<TListWarehouse> ufReadListWarehouses(const std::string& Filter = "");
// VEND_NAME by VEND_ID.
std::unordered_map<std::string, std::string> ufReadVendorNames();
// The sum of an item's warehouse quantities.
double ufListOnHand(const std::unordered_map<std::string, std::vector<TListStock>>& Stock, const std::string& InventId);

// ---- Inventory List -------------------------------------------------------------------------

struct TInventoryListWarehouse {
  std::string WhNo, WhDesc;
  double OnHand = 0;
};

struct TInventoryListItem {
  TListItem Item;
  std::string VendName;
  std::vector<TInventoryListWarehouse> Warehouses;
  double OnHand = 0;  // the footer's sum
};

std::vector<TInventoryListItem> ufInventoryList(const std::string& Criteria);

// ---- Multiple-Level Price List --------------------------------------------------------------

// The captions of the five price levels: the first five comma items of the
// "Price_Desc" text, trimmed; missing items give empty captions.
std::array<std::string, 5> ufPriceLevelCaptions(std::string_view PriceDesc);

// ---- Warehouse List -------------------------------------------------------------------------

// The design tops of the four address lines.
inline constexpr std::array<int, 4> kWarehouseAddressTops{5, 25, 45, 65};

// Where a warehouse's address lines print: empty lines are squeezed out, the
// others take the design tops from the first in their order; the band is
// 20 per line less one (18 without any), the cells as high as the band + 1.
struct TWarehouseAddressLayout {
  std::array<bool, 4> Shown{};
  std::array<int, 4> Tops{};
  int BandHeight = 0;
  int CellHeight = 0;
};
TWarehouseAddressLayout ufWarehouseAddressLayout(const std::array<std::string, 4>& Address);

// ---- Inventory Physical Worksheet -----------------------------------------------------------

struct TWorksheetRow {
  std::string WhhdId, WhNo, WhDesc, PartNo, PartDesc, UnitMeas;
  double OnHand = 0;
};

// The worksheet query's rows with the report's criteria spliced in, by
// warehouse id, then item number.
std::vector<TWorksheetRow> ufPhysicalWorksheet(std::string_view Key);

// ---- Inventory Adjustment Detail ------------------------------------------------------------

struct TAdjustmentDetailRow {
  TDateTime Date = 0;
  std::string PartNo, PartDesc, WhDesc;
  double Qty = 0, Cost = 0;
  Currency Amount;  // Qty x Cost, four decimals
};

struct TAdjustmentDetailDate {
  TDateTime Date = 0;
  std::vector<TAdjustmentDetailRow> Rows;
  Currency Sum;
};

struct TAdjustmentDetail {
  std::vector<TAdjustmentDetailDate> Dates;
  Currency Total;
};

// ADJUST rows of stock items that are not assemblies (receipts, issues and
// transfers left out), with the report's criteria and order spliced into the
// designed query, folded by date.
TAdjustmentDetail ufAdjustmentDetail(std::string_view Key);
// The same fold over rows already read, in their order.
TAdjustmentDetail ufFoldAdjustments(const std::vector<TAdjustmentDetailRow>& Rows);

}  // namespace norvik
