/*
 * Reads the inventory tables and two fixed queries and turns them into plain structures for the
 * list reports. TListQuery and TListSourceTable each own a data set for as long as they live: they
 * open it in the constructor and close it in the destructor. The reader functions run through such
 * a table once and return its rows as vectors or maps, which ufInventoryList then joins in memory
 * by id. The worksheet and the adjustment detail take their rows from the queries, and the
 * adjustments are then folded into days with sums.
 */
#include "reports/inventory/inventory_lists.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reporting/criteria_filter.h"

namespace norvik {

namespace {

constexpr const char* kListDatabase = "Norvikdbase";
// This is a filter text, combined with the user's criteria by ufStockItemFilter.
constexpr const char* kStockItemDesignFilter = "Part_Type = 'I'";

// The worksheet query as designed.
const std::vector<std::string> kWorksheetSql = {
    "SELECT WHHD.WH_No, WHHD.WH_Desc, WHDT.Part_No, INVENTOR.Part_Desc,",
    "       INVENTOR.Unit_Meas, WHDT.Qty_OnHand, WHHD.WHhd_ID",
    "FROM WHDT, WHHD, INVENTOR",
    "WHERE WHDT.WHhd_ID = WHHD.WHhd_ID and WHDT.INVENT_ID = INVENTOR.INVENT_ID",
    "ORDER BY WHHD.WHhd_ID, WHDT.Part_No",
};

// The adjustment query as designed.
const std::vector<std::string> kAdjustmentSql = {
    "Select Adjust.Adj_Date, Adjust.Adj_Time, Adjust.Adj_Name, Adjust.Part_No, ",
    "Adjust.Qty_Adj, Adjust.Part_Cost, Adjust.Invent_ID, Inventor.Part_Desc, ",
    "Inventor.PART_TYPE, Inventor.ASSEMBLY, Adjust.WHhd_ID, Adjust.Tran_Type,",
    "Whhd.WH_Desc",
    "From Adjust, Inventor, Whhd",
    "Where ( Adjust.Invent_ID = Inventor.Invent_ID ) and ( Inventor.Part_Type = 'I' ) and  ( Adjust.Whhd_ID = "
    "Whhd.Whhd_ID ) ",
    "Order By Adjust.Adj_Date, Adjust.Part_No, Adjust.WHhd_ID",
};
// The query already limits the rows to stock items. This filter on its result also drops
// assemblies and all transaction types other than ADJUST.
constexpr const char* kAdjustmentRowFilter = "(ASSEMBLY<>'Y') and (TRAN_TYPE='ADJUST')";

}  // namespace

// ---- Sources --------------------------------------------------------------------------------

TListQuery::TListQuery(const std::vector<std::string>& Lines, std::string_view Key, const char* RowFilter)
    : query_(new TTesselQuery(nullptr)) {
  // The destructor does not run when a constructor throws, so this pointer frees the query if a
  // step up to Open fails. Once the query is open, release hands it over to the destructor.
  std::unique_ptr<TTesselQuery> owner(query_);
  query_->SetDatabaseName(kListDatabase);
  for (const std::string& line : Lines) query_->SQL().Add(line);
  // The criteria go in after the SQL lines are complete and before the query opens.
  upApplyReportCriteriaToQuery(Key, *query_);
  // An empty text means no filter. The pointer is read without a check, so it must not be null.
  if (*RowFilter != '\0') {
    query_->SetFilter(RowFilter);
    query_->SetFiltered(true);
  }
  query_->Open();
  owner.release();
}

TListQuery::~TListQuery() {
  // An exception leaving a destructor would end the program, so a failed Close is swallowed and
  // the query is still deleted.
  try {
    query_->Close();
  } catch (...) {
    // A destructor reports nothing.
  }
  delete query_;
}

TField* TListQuery::Field(const char* Name) { return query_->FieldByName(Name); }

TListSourceTable::TListSourceTable(const char* Name, const std::string& Filter, const char* IndexName)
    : table_(new TCTable(nullptr)) {
  // As in TListQuery, this guard frees the table if opening it fails.
  std::unique_ptr<TCTable> owner(table_);
  table_->SetDatabaseName(kListDatabase);
  table_->SetTableName(Name);
  // With an empty index name no index is set, and the table keeps its default order.
  if (*IndexName != '\0') table_->SetIndexName(IndexName);
  if (!Filter.empty()) {
    table_->SetFilter(Filter);
    table_->SetFiltered(true);
  }
  table_->Open();
  owner.release();
}

TListSourceTable::~TListSourceTable() {
  try {
    table_->Close();
  } catch (...) {
    // A destructor reports nothing.
  }
  delete table_;
}

TField* TListSourceTable::Field(const char* Name) { return table_->FieldByName(Name); }
void TListSourceTable::First() { table_->First(); }
bool TListSourceTable::Eof() { return table_->Eof(); }
void TListSourceTable::Next() { table_->Next(); }

// Both parts stand in parentheses so that an "or" in the criteria cannot widen the result. "A or
// B" becomes "(Part_Type = 'I') and (A or B)"; without the second pair, B alone would let in items
// that are not stock items.
std::string ufStockItemFilter(const std::string& Criteria) {
  if (Criteria.empty()) return std::string("(") + kStockItemDesignFilter + ")";
  return std::string("(") + kStockItemDesignFilter + ") and (" + Criteria + ")";
}

std::vector<TListItem> ufReadListItems(const std::string& Filter, const char* IndexName) {
  std::vector<TListItem> items;
  TListSourceTable t("INVENTOR.DB", Filter, IndexName);
  // The fields are looked up once, before the loop. Each gives the value of the record the table
  // currently stands on, so the loop need not search by name again.
  TField* id = t.Field("INVENT_ID");
  TField* no = t.Field("PART_NO");
  TField* desc = t.Field("PART_DESC");
  TField* cat = t.Field("CATAGORY");
  TField* type = t.Field("PART_TYPE");
  TField* unit = t.Field("UNIT_MEAS");
  TField* vend = t.Field("VEND_ID");
  TField* assembly = t.Field("ASSEMBLY");
  TField* cost = t.Field("UNIT_COST");
  TField* price = t.Field("UNIT_PRICE");
  TField* purc = t.Field("PURC_COST");
  // Price levels A to E become the indexes 0 to 4 of LevelPrices.
  TField* levels[5] = {t.Field("UNIT_PRICE_A"), t.Field("UNIT_PRICE_B"), t.Field("UNIT_PRICE_C"),
                       t.Field("UNIT_PRICE_D"), t.Field("UNIT_PRICE_E")};
  TField* qtyMin = t.Field("QTY_MIN");
  TField* qtyMax = t.Field("QTY_MAX");
  TField* qtyReord = t.Field("QTY_REORD");
  t.ForEach([&] {
    TListItem item;
    item.InventId = id->AsString();
    item.PartNo = no->AsString();
    item.PartDesc = desc->AsString();
    item.Catagory = cat->AsString();
    item.PartType = type->AsString();
    item.UnitMeas = unit->AsString();
    item.VendId = vend->AsString();
    item.Assembly = assembly->AsString();
    item.UnitCost = cost->AsFloat();
    item.UnitPrice = price->AsFloat();
    item.PurcCost = purc->AsFloat();
    for (int i = 0; i < 5; ++i) item.LevelPrices[i] = levels[i]->AsFloat();
    item.QtyMin = qtyMin->AsFloat();
    item.QtyMax = qtyMax->AsFloat();
    item.QtyReord = qtyReord->AsFloat();
    items.push_back(std::move(item));
  });
  return items;
}

// The result is keyed by item id, with one entry per warehouse row of that item. An item without
// stock rows has no key at all, so callers must use find and handle a miss.
std::unordered_map<std::string, std::vector<TListStock>> ufReadListStock() {
  std::unordered_map<std::string, std::vector<TListStock>> stock;
  TListSourceTable t("WHDT.DB", "", "INVENT_ID");
  TField* id = t.Field("INVENT_ID");
  TField* whhd = t.Field("WHHD_ID");
  TField* whNo = t.Field("WH_NO");
  TField* partNo = t.Field("PART_NO");
  TField* onHand = t.Field("QTY_ONHAND");
  t.ForEach([&] {
    stock[id->AsString()].push_back({id->AsString(), whhd->AsString(), whNo->AsString(), partNo->AsString(),
                                     onHand->AsFloat()});
  });
  return stock;
}

std::vector<TListWarehouse> ufReadListWarehouses(const std::string& Filter) {
  std::vector<TListWarehouse> warehouses;
  TListSourceTable t("WHHD.DB", Filter);
  TField* id = t.Field("WHHD_ID");
  TField* no = t.Field("WH_NO");
  TField* desc = t.Field("WH_DESC");
  TField* cont = t.Field("WH_CONT");
  TField* phone = t.Field("WH_PHONE");
  TField* address[4] = {t.Field("WH_ADD1"), t.Field("WH_ADD2"), t.Field("WH_ADD3"), t.Field("WH_ADD4")};
  t.ForEach([&] {
    TListWarehouse w;
    w.WhhdId = id->AsString();
    w.WhNo = no->AsString();
    w.WhDesc = desc->AsString();
    w.Contact = cont->AsString();
    w.Phone = phone->AsString();
    for (int i = 0; i < 4; ++i) w.Address[i] = address[i]->AsString();
    warehouses.push_back(std::move(w));
  });
  return warehouses;
}

// Adds up the item's stock over its warehouses. An item without stock rows gives 0.
double ufListOnHand(const std::unordered_map<std::string, std::vector<TListStock>>& Stock,
                    const std::string& InventId) {
  double sum = 0;
  if (auto it = Stock.find(InventId); it != Stock.end()) {
    for (const TListStock& row : it->second) sum += row.OnHand;
  }
  return sum;
}

std::unordered_map<std::string, std::string> ufReadVendorNames() {
  std::unordered_map<std::string, std::string> names;
  TListSourceTable t("VENDOR.DB");
  TField* id = t.Field("VEND_ID");
  TField* name = t.Field("VEND_NAME");
  // If a vendor id occurs more than once, the last name read wins.
  t.ForEach([&] { names[id->AsString()] = name->AsString(); });
  return names;
}

// ---- Inventory List -------------------------------------------------------------------------

std::vector<TInventoryListItem> ufInventoryList(const std::string& Criteria) {
  const std::vector<TListItem> items = ufReadListItems(ufStockItemFilter(Criteria));
  const auto stock = ufReadListStock();
  // Names are collected into maps first, so each item and stock row needs only a lookup instead of
  // another pass over the tables.
  std::unordered_map<std::string, std::string> warehouseNames;
  for (const TListWarehouse& w : ufReadListWarehouses()) warehouseNames[w.WhhdId] = w.WhDesc;
  const auto vendorNames = ufReadVendorNames();
  std::vector<TInventoryListItem> list;
  list.reserve(items.size());
  for (const TListItem& item : items) {
    TInventoryListItem line;
    line.Item = item;
    // An item whose vendor is not found stays in the list with VendName left as it was created.
    if (auto v = vendorNames.find(item.VendId); v != vendorNames.end()) line.VendName = v->second;
    if (auto s = stock.find(item.InventId); s != stock.end()) {
      for (const TListStock& row : s->second) {
        auto w = warehouseNames.find(row.WhhdId);
        // A stock row with an unknown warehouse id is still listed and still counts toward the
        // on-hand sum; just its name is empty.
        line.Warehouses.push_back({row.WhNo, w != warehouseNames.end() ? w->second : std::string(), row.OnHand});
        line.OnHand += row.OnHand;
      }
    }
    list.push_back(std::move(line));
  }
  return list;
}

// ---- Multiple-Level Price List --------------------------------------------------------------

std::array<std::string, 5> ufPriceLevelCaptions(std::string_view PriceDesc) {
  std::array<std::string, 5> captions;
  std::string rest(PriceDesc);
  for (std::string& caption : captions) {
    // Each pass takes the next part off the front of rest. "Retail, Dealer" gives "Retail" and
    // "Dealer", trimmed, and leaves the other three captions empty. Parts after the fifth are
    // ignored.
    if (rest.empty()) break;
    caption = ufTrimStr(ufGetToken(rest, ','));
  }
  return captions;
}

// ---- Warehouse List -------------------------------------------------------------------------

TWarehouseAddressLayout ufWarehouseAddressLayout(const std::array<std::string, 4>& Address) {
  TWarehouseAddressLayout layout;
  int shown = 0;
  for (int i = 0; i < 4; ++i) {
    layout.Shown[i] = !Address[i].empty();
    layout.Tops[i] = layout.Shown[i] ? kWarehouseAddressTops[shown++] : kWarehouseAddressTops[i];
  }
  // Each shown line takes 20, so two lines give a cell height of 40 and a band height of 39. With
  // no lines the cell is 19 high and the band 18, which keeps the row from vanishing.
  const int h = shown == 0 ? 19 : 20 * shown;
  layout.BandHeight = h - 1;
  layout.CellHeight = h;
  return layout;
}

// ---- Inventory Physical Worksheet -----------------------------------------------------------

std::vector<TWorksheetRow> ufPhysicalWorksheet(std::string_view Key) {
  std::vector<TWorksheetRow> rows;
  TListQuery q(kWorksheetSql, Key);
  TField* whhd = q.Field("WHhd_ID");
  TField* whNo = q.Field("WH_No");
  TField* whDesc = q.Field("WH_Desc");
  TField* partNo = q.Field("Part_No");
  TField* partDesc = q.Field("Part_Desc");
  TField* unit = q.Field("Unit_Meas");
  TField* onHand = q.Field("Qty_OnHand");
  for ((*q).First(); !(*q).Eof(); (*q).Next()) {
    rows.push_back({whhd->AsString(), whNo->AsString(), whDesc->AsString(), partNo->AsString(),
                    partDesc->AsString(), unit->AsString(), onHand->AsFloat()});
  }
  // The work table's index: warehouse id, then item number.
  std::stable_sort(rows.begin(), rows.end(), [](const TWorksheetRow& a, const TWorksheetRow& b) {
    return std::tie(a.WhhdId, a.PartNo) < std::tie(b.WhhdId, b.PartNo);
  });
  return rows;
}

// ---- Inventory Adjustment Detail ------------------------------------------------------------

TAdjustmentDetail ufAdjustmentDetail(std::string_view Key) {
  std::vector<TAdjustmentDetailRow> rows;
  // The key selects the stored criteria that are added to the query.
  TListQuery q(kAdjustmentSql, Key, kAdjustmentRowFilter);
  TField* date = q.Field("Adj_Date");
  TField* partNo = q.Field("Part_No");
  TField* partDesc = q.Field("Part_Desc");
  TField* whDesc = q.Field("WH_Desc");
  TField* qty = q.Field("Qty_Adj");
  TField* cost = q.Field("Part_Cost");
  for ((*q).First(); !(*q).Eof(); (*q).Next()) {
    TAdjustmentDetailRow row;
    row.Date = date->AsDateTime();
    row.PartNo = partNo->AsString();
    row.PartDesc = partDesc->AsString();
    row.WhDesc = whDesc->AsString();
    row.Qty = qty->AsFloat();
    row.Cost = cost->AsFloat();
    rows.push_back(std::move(row));
  }
  // The Amount of each row is not set yet; folding works it out together with the sums.
  return ufFoldAdjustments(rows);
}

TAdjustmentDetail ufFoldAdjustments(const std::vector<TAdjustmentDetailRow>& Rows) {
  TAdjustmentDetail detail;
  // Each row is copied, because its Amount is filled in while the caller's rows stay unchanged.
  for (TAdjustmentDetailRow row : Rows) {
    // The product becomes Currency before it is added, so the sums are made of the very amounts
    // the rows carry. A quantity of -3 at a cost of 2.50 gives -7.50 and lowers both sums.
    row.Amount = Currency::FromDouble(row.Qty * row.Cost);
    // The whole part of a date is the day and the fraction is the time, so 45000.25 and 45000.75
    // fall on one day and 45001.0 starts another. Only the latest day is compared, so the rows
    // must come sorted by date, as the query orders them; otherwise a day would appear twice.
    if (detail.Dates.empty() || std::floor(detail.Dates.back().Date) != std::floor(row.Date)) {
      detail.Dates.push_back({row.Date, {}, Currency()});
    }
    // The reference is taken after the push_back, which may move the vector's elements and leave
    // an earlier reference dangling.
    TAdjustmentDetailDate& day = detail.Dates.back();
    day.Sum += row.Amount;
    detail.Total += row.Amount;
    // The row is moved away here, so its Amount has to be added to both sums before this.
    day.Rows.push_back(std::move(row));
  }
  return detail;
}

}  // namespace norvik
