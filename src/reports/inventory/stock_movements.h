#pragma once

// The stock movements of a report period, without Qt: one collector shared by
// the stock card and the stock status summaries.
//
// The sources (items, their warehouse rows, receiving and invoice lines with
// their headers, adjustments and transfers, builds and bills of material) are
// read once, each table in one pass, into plain rows. The collector then
// walks every stock item and each of its warehouse rows:
//   - a movement dated before the period counts into the previous on-hand of
//     the item and warehouse, one dated inside it becomes a line and is summed
//     into the period's In, Out, Adjusted and Assembly, a later one is left;
//   - the date that decides is, for a company of country 8, the receiving or
//     invoice header's date and the adjustment's date, elsewhere the rows' own
//     entry date; builds go by their entry date everywhere;
//   - a transfer lowers its source warehouse and raises its destination, also
//     where the item has no warehouse row (the only movement besides a
//     component line that places stock there);
//   - a build raises the assembly (an unbuild lowers it) and lowers each
//     component by its bill quantity at the build's warehouse, before the
//     period as inside it. An assembly's on-hand is not spread over its
//     components: the components already hold what they were bought as.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/date_time.h"

namespace norvik {

// The company country whose reports date movements by their documents' dates.
inline constexpr int kHeaderDateCountry = 8;

struct TStockPeriod {
  TDateTime FromDate = 0;
  TDateTime ToDate = 0;
  // Receivings, invoices and adjustments fall by their documents' dates
  // (country 8) instead of their entry dates.
  bool HeaderDates = false;
};

// ---- Sources ------------------------------------------------------------------------------

struct TStockItem {
  std::string InventId, PartNo, PartDesc, UnitMeas, VendId;
  bool Assembly = false;
};

struct TStockWarehouseRow {
  std::string WhhdId, WhNo;
};

// A receiving line (with RECEHD's date and vendor) or an invoice line (with
// INVOHD's date and customer).
struct TStockDocLine {
  std::string InventId, WhhdId, WhNo, TranType, DocNo, Party, CurId;
  TDateTime TranDate = 0;
  TDateTime HeaderDate = 0;
  double Qty = 0;
  double UnitPrice = 0;
  double UnitCost = 0;  // invoice lines
  double RateFr = 0, RateTo = 0;
};

struct TStockAdjustment {
  std::string AdjId, InventId, TranType, WhhdId, WhNo, ToWhhdId, ToWhNo;
  TDateTime TranDate = 0;
  TDateTime AdjDate = 0;
  double Qty = 0;
  double PartCost = 0;
  double UnitPrice = 0;
};

struct TStockBuild {
  std::string InventId, TranType, WhhdId, WhNo, RefNo;
  TDateTime TranDate = 0;
  double QtyBuild = 0;
  double PartCost = 0;
};

struct TStockComponent {
  std::string InventId, PartNo;
  double Qty = 0;  // per assembly
};

struct TStockSources {
  std::vector<TStockItem> Items;  // stock items passing the criteria, by PART_NO
  std::unordered_map<std::string, std::vector<TStockWarehouseRow>> Warehouses;  // by INVENT_ID
  std::vector<TStockDocLine> Receivings;
  std::vector<TStockDocLine> Invoices;
  std::vector<TStockAdjustment> Adjustments;
  std::vector<TStockBuild> Builds;
  std::unordered_map<std::string, std::vector<TStockComponent>> Bills;  // by the assembly's INVENT_ID
  std::unordered_map<std::string, std::string> VendorNames;              // VEND_ID -> VEND_NAME
  std::unordered_map<std::string, std::string> VendorNumbers;            // VEND_ID -> VEND_NO
  std::unordered_map<std::string, std::string> WarehouseNames;           // WHHD_ID -> WH_DESC
};

// Reads the sources from the open company ("Norvikdbase"). ItemCriteria, when
// not empty, is a filter on INVENTOR.DB added to the stock-item filter; it has
// been built by the criteria rules (values quoted). Engine errors pass on.
TStockSources ufReadStockSources(const std::string& ItemCriteria = "");

// ---- Collected movements ------------------------------------------------------------------

enum class TStockLineKind { Receiving, Invoice, Adjustment, TransferFrom, TransferTo, Build, Component };

// One movement of the period, as the stock card lists it.
struct TStockLine {
  TStockLineKind Kind = TStockLineKind::Receiving;
  std::string InventId, PartNo, PartDesc, UnitMeas;  // a component line: id and number only
  std::string WhhdId, WhNo;
  std::string Company;  // vendor or customer
  TDateTime Date = 0;   // the printed date
  double In = 0, Out = 0, Adj = 0, Asm = 0;
  double UCost = 0, UPrice = 0;
  std::string RefNo;  // at most 10 characters
};

// Per item and warehouse number: the previous on-hand and the period's sums.
// Asm is the built quantity on an assembly's row and the quantity consumed by
// builds on a component's row. An assembly that is also a component of
// another assembly keeps the sign of an assembly's row: its Asm is what was
// built less what other builds consumed, so that its on-hand adds it.
struct TStockBalance {
  std::string InventId, WhhdId, WhNo;
  bool Assembly = false;
  double PrevBal = 0;
  double In = 0, Out = 0, Adj = 0, Asm = 0;
};

struct TStockMovements {
  std::vector<TStockBalance> Balances;  // by INVENT_ID, WH_NO
  std::vector<TStockLine> Lines;        // in the order written
  // The balance row of (item, warehouse number); null when there is none.
  const TStockBalance* Find(const std::string& InventId, const std::string& WhNo) const;
};

TStockMovements ufCollectStockMovements(const TStockSources& Sources, const TStockPeriod& Period);

// The date of a movement that decides where it falls; Header is the header's
// (or the adjustment's own) date.
TDateTime ufMovementDate(TDateTime TranDate, TDateTime Header, const TStockPeriod& Period);
// 1 for "BUILD", -1 for "UNBUILD", 0 otherwise.
double ufBuildSign(const std::string& TranType);

}  // namespace norvik
