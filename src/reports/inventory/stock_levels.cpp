/*
 * Builds the reorder advice and the low and over stock lists by reading whole tables into memory
 * and joining them through hash maps. Order lines are joined to their headers by header id, while
 * on-hand for the advice and open sales quantities are matched by item number. Each report takes
 * its row order from its first read, the designed query or the item index, then drops the items
 * that fail its quantity test and computes the money value of the rest.
 */
#include "reports/inventory/stock_levels.h"

#include <algorithm>
#include <utility>

#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The Reorder Advice's query as designed, and the filter on its rows.
const std::vector<std::string> kReorderSql = {
    "Select Part_No, Part_Desc, Vend_ID, Unit_Meas, PART_TYPE,",
    "Qty_Onhand, Qty_Reord, Qty_Min, Unit_Price, PURC_COST, Catagory, ",
    "ASSEMBLY",
    "From Inventor ",
    "",
};
constexpr const char* kReorderRowFilter = "( PART_TYPE = 'I' ) and ( ASSEMBLY  <> 'Y' )";
constexpr const char* kLowStockFilter = "( Part_Type = 'I' ) AND ( ASSEMBLY = 'N')";
constexpr const char* kOverStockFilter = "( Part_Type = 'I')  AND ( ASSEMBLY = 'N')";

struct TOrderHeader {
  TDateTime Date = 0, Expect = 0;
  std::string No, Party;
};

// Loads the headers into a map first, then reads the lines and copies header data onto each.
// HeaderKey names the field in both tables. The inner block closes the header table before the
// line table is opened.
std::vector<TOrderLine> ufReadOrderLines(const char* LineTable, const char* HeaderTable, const char* HeaderKey,
                                         const char* DateField, const char* PartyField, const char* NoField,
                                         const char* DoneField, const std::string& LineFilter) {
  std::unordered_map<std::string, TOrderHeader> headers;
  {
    TListSourceTable t(HeaderTable);
    TField* key = t.Field(HeaderKey);
    TField* date = t.Field(DateField);
    TField* expect = t.Field("EXPECT_DATE");
    TField* no = t.Field(NoField);
    TField* party = t.Field(PartyField);
    t.ForEach([&] {
      // Null dates become 0. When a key occurs twice, the later row replaces the earlier one.
      headers[key->AsString()] = {date->IsNull() ? 0 : date->AsDateTime(),
                                  expect->IsNull() ? 0 : expect->AsDateTime(), no->AsString(), party->AsString()};
    });
  }
  std::vector<TOrderLine> lines;
  TListSourceTable t(LineTable, LineFilter);
  TField* key = t.Field(HeaderKey);
  TField* inventId = t.Field("INVENT_ID");
  TField* partNo = t.Field("PART_NO");
  TField* partDesc = t.Field("PART_DESC");
  TField* whhdId = t.Field("WHHD_ID");
  TField* whNo = t.Field("WH_NO");
  TField* type = t.Field("TRAN_TYPE");
  TField* qty = t.Field("QTY");
  TField* done = t.Field(DoneField);
  TField* cancel = t.Field("QTY_CANCEL");
  t.ForEach([&] {
    TOrderLine line;
    line.HeaderId = key->AsString();
    line.InventId = inventId->AsString();
    line.PartNo = partNo->AsString();
    line.PartDesc = partDesc->AsString();
    line.WhhdId = whhdId->AsString();
    line.WhNo = whNo->AsString();
    line.TranType = type->AsString();
    line.Qty = qty->AsFloat();
    line.Done = done->AsFloat();
    line.Cancel = cancel->AsFloat();
    // A line without a matching header is still returned, with dates of 0 and an empty number and
    // party.
    if (auto h = headers.find(line.HeaderId); h != headers.end()) {
      line.OrderDate = h->second.Date;
      line.ExpectDate = h->second.Expect;
      line.DocNo = h->second.No;
      line.Party = h->second.Party;
    }
    lines.push_back(std::move(line));
  });
  return lines;
}

}  // namespace

// 10 ordered, 4 shipped and 1 cancelled leave 5 open; 10 ordered and 12 shipped would give -2 and
// is returned as 0.
double ufOpenQty(double Qty, double Done, double Cancel) { return std::max(0.0, Qty - Done - Cancel); }

double ufOpenQty(const TOrderLine& Line) { return ufOpenQty(Line.Qty, Line.Done, Line.Cancel); }

std::vector<TOrderLine> ufReadSalesOrderLines() {
  return ufReadOrderLines("SODT.DB", "SOHD.DB", "SOHD_ID", "SO_DATE", "CUST_NAME", "SO_NO", "QTY_SHIP",
                          "(TRAN_TYPE='SO')");
}

std::vector<TOrderLine> ufReadPurchaseOrderLines() {
  // A purchase order's cancelled quantity is not part of what it still
  // expects: the quantity list counts ordered less received.
  std::vector<TOrderLine> lines =
      ufReadOrderLines("PODT.DB", "POHD.DB", "POHD_ID", "PO_DATE", "VEND_NAME", "PO_NO", "QTY_RECE", "");
  for (TOrderLine& line : lines) line.Cancel = 0;
  return lines;
}

// The query decides which items are considered and in what order; the figures come from the item
// list, looked up by item number.
std::vector<TReorderLine> ufReorderAdvice(const std::string& Key) {
  std::vector<std::string> partNos;
  {
    TListQuery q(kReorderSql, Key, kReorderRowFilter);
    TField* no = q.Field("Part_No");
    for ((*q).First(); !(*q).Eof(); (*q).Next()) partNos.push_back(no->AsString());
  }
  std::unordered_map<std::string, TListItem> items;
  // emplace keeps the first item when two share an item number.
  for (TListItem& item : ufReadListItems("")) items.emplace(item.PartNo, std::move(item));
  // The warehouse rows are matched by item number, as the design links them.
  std::unordered_map<std::string, double> onHand;
  for (const auto& [id, rows] : ufReadListStock()) {
    for (const TListStock& row : rows) onHand[row.PartNo] += row.OnHand;
  }
  const auto vendorNames = ufReadVendorNames();
  std::vector<TReorderLine> lines;
  for (const std::string& no : partNos) {
    auto it = items.find(no);
    if (it == items.end()) continue;
    TReorderLine line;
    line.Item = it->second;
    // The count test comes first because onHand[no] on an absent key would insert an entry.
    line.OnHand = onHand.count(no) != 0 ? onHand[no] : 0;
    // The test is strict: with a reorder level of 10, an item with 10 on hand is left out and one
    // with 9 is listed.
    if (!(line.Item.QtyReord > line.OnHand)) continue;
    if (auto v = vendorNames.find(line.Item.VendId); v != vendorNames.end()) line.VendName = v->second;
    // The amount covers the full reorder quantity, not the shortfall: a cost of 2.50 and a reorder
    // level of 10 give 25.00, whether 9 or 0 are on hand.
    line.Amount = Currency::FromDouble(line.Item.PurcCost * line.Item.QtyReord);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<TStockLevelLine> ufStockLevels(TStockLevelKind Kind, const std::string& Criteria,
                                           const std::string& IndexName) {
  const char* design = Kind == TStockLevelKind::Low ? kLowStockFilter : kOverStockFilter;
  // Both parts are put in parentheses so that an "or" inside the criteria cannot let in rows the
  // design filter excludes.
  const std::string filter =
      Criteria.empty() ? std::string(design) : std::string("(") + design + ") and (" + Criteria + ")";
  const std::vector<TListItem> items = ufReadListItems(filter, IndexName.empty() ? "byPART_NO" : IndexName.c_str());
  const auto stock = ufReadListStock();
  std::unordered_map<std::string, double> onOrder;  // by item number, as the design links the lines
  // Lines of one item number are summed over all orders and warehouses. Each line is floored at
  // zero before it is added, so an over-shipped line cannot offset another line's open quantity.
  for (const TOrderLine& line : ufReadSalesOrderLines()) onOrder[line.PartNo] += ufOpenQty(line);
  std::vector<TStockLevelLine> lines;
  for (const TListItem& item : items) {
    TStockLevelLine line;
    line.Item = item;
    line.OnHand = ufListOnHand(stock, item.InventId);
    line.OnOrder = onOrder.count(item.PartNo) != 0 ? onOrder[item.PartNo] : 0;
    line.Available = line.OnHand - line.OnOrder;
    if (Kind == TStockLevelKind::Low) {
      // With 25 on hand, 8 on order and a minimum of 20, 17 are available and the item is listed
      // with a value of cost x 17. Available may be negative, and the value then is too.
      if (!(item.QtyMin > line.Available)) continue;
      line.Value = item.UnitCost * line.Available;
    } else {
      // Stock equal to the maximum is not over stock. With 50 available and a maximum of 40, the
      // excess is 10 and only those 10 are valued.
      if (!(line.Available > item.QtyMax)) continue;
      line.Excess = line.Available - item.QtyMax;
      line.Value = item.UnitCost * line.Excess;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace norvik
