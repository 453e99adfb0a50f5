/*
 * Finds what is still owed on partly shipped order lines and sets it against the stock on hand.
 * ufBackOrderRows joins items, order lines and bills in memory and gives one row per open line, or
 * one per component where the item is an assembly. ufBackOrderFill takes such rows, drops those
 * that fail the criteria, sorts the rest and folds them into one entry per item number. The
 * criteria are a filter expression, so they are evaluated by a temporary work table and not by
 * code here.
 */
#include "reports/inventory/back_order_fill.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/query/dataset/program_table.h"
#include "platform/core/exceptions.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reports/common/work_tables.h"
#include "reports/inventory/inventory_lists.h"
#include "reports/inventory/stock_levels.h"

namespace norvik {

namespace {

struct TBackOrderComponent {
  std::string InventId, PartNo;
  double Qty = 0;
};

// Groups the component lines by LINK_ID, which ufBackOrderRows looks up with the order line's
// InventId.
std::unordered_map<std::string, std::vector<TBackOrderComponent>> ufReadBills() {
  std::unordered_map<std::string, std::vector<TBackOrderComponent>> bills;
  TListSourceTable t("ASMDT.DB", "", "LINK_ID");
  TField* link = t.Field("LINK_ID");
  TField* id = t.Field("INVENT_ID");
  TField* no = t.Field("PART_NO");
  TField* qty = t.Field("QTY");
  t.ForEach([&] { bills[link->AsString()].push_back({id->AsString(), no->AsString(), qty->AsFloat()}); });
  return bills;
}

// The row fields as a work table, to run the stored criteria over them.
const TWorkTableDef& BackOrderFilterDef() {
  static const TWorkTableDef def{{{"ROW_NO", ftInteger},
                                  {"PART_NO", ftString, 16},
                                  {"INVENT_ID", ftString, 6},
                                  {"PART_DESC", ftString, 40},
                                  {"SO_NO", ftString, 10},
                                  {"Cust_Name", ftString, 30},
                                  {"So_Date", ftDate},
                                  {"Expect_Date", ftDate},
                                  {"BO_Qty", ftFloat}},
                                 {}};
  return def;
}

// Which rows pass Filter, by their position.
std::vector<bool> ufRowsPassing(const std::vector<TBackOrderRow>& Rows, const std::string& Filter) {
  // Without a filter every flag starts true and no table is built. With one, all start false and
  // only the rows the filtered table still shows are set.
  std::vector<bool> pass(Rows.size(), Filter.empty());
  if (Filter.empty()) return pass;
  TWorkTables tables;
  TCTable work(nullptr);
  if (!tables.Create(work, BackOrderFilterDef())) throw Exception("The back-order work table could not be created.");
  work.Open();
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const TBackOrderRow& r = Rows[i];
    work.Append();
    // The position in Rows travels with the record, so the result can be matched back whatever
    // order the table is read in.
    work.FieldByName("ROW_NO")->SetAsInteger(static_cast<int>(i));
    work.FieldByName("PART_NO")->SetAsString(r.PartNo);
    work.FieldByName("INVENT_ID")->SetAsString(r.InventId);
    // Cut to the column's 40 characters, so criteria on the description see no more than that.
    // CustName is cut to 30 likewise.
    work.FieldByName("PART_DESC")->SetAsString(r.PartDesc.substr(0, 40));
    work.FieldByName("SO_NO")->SetAsString(r.SoNo);
    work.FieldByName("Cust_Name")->SetAsString(r.CustName.substr(0, 30));
    // A zero date means null. The field is left unset, so that a date criterion does not meet a
    // real date made from 0.
    if (r.SoDate != 0) work.FieldByName("So_Date")->SetAsDateTime(r.SoDate);
    if (r.ExpectDate != 0) work.FieldByName("Expect_Date")->SetAsDateTime(r.ExpectDate);
    work.FieldByName("BO_Qty")->SetAsFloat(r.BoQty);
    work.Post();
  }
  work.SetFilter(Filter);
  work.SetFiltered(true);
  for (work.First(); !work.Eof(); work.Next()) pass[work.FieldByName("ROW_NO")->AsInteger()] = true;
  work.Close();
  tables.DropAll();
  return pass;
}

}  // namespace

std::vector<TBackOrderRow> ufBackOrderRows() {
  const std::vector<TListItem> items = ufReadListItems("( Part_Type = 'I' )");
  std::unordered_map<std::string, std::vector<const TOrderLine*>> linesByPart;
  const std::vector<TOrderLine> lines = ufReadSalesOrderLines();
  // The map holds pointers into lines, so that vector must stay unchanged while the map is in use.
  for (const TOrderLine& line : lines) linesByPart[line.PartNo].push_back(&line);
  const auto bills = ufReadBills();
  std::unordered_map<std::string, std::string> descriptions;
  for (const TListItem& item : items) descriptions[item.InventId] = item.PartDesc;

  std::vector<TBackOrderRow> rows;
  for (const TListItem& item : items) {
    auto found = linesByPart.find(item.PartNo);
    if (found == linesByPart.end()) continue;
    for (const TOrderLine* line : found->second) {
      if (!(line->Done > 0)) continue;  // not shipped at all: no back order
      // Ordered 10, shipped 4 and cancelled 1 leaves 5 open. A line with nothing left, or shipped
      // beyond the order, is dropped by the next test.
      const double open = line->Qty - line->Done - line->Cancel;
      if (!(open > 0)) continue;
      TBackOrderRow order;
      order.SoNo = line->DocNo;
      order.CustName = line->Party;
      order.SoDate = line->OrderDate;
      order.ExpectDate = line->ExpectDate;
      if (!item.IsAssembly()) {
        order.InventId = item.InventId;
        order.PartNo = item.PartNo;
        order.PartDesc = line->PartDesc;
        order.BoQty = open;
        rows.push_back(std::move(order));
        continue;
      }
      auto bill = bills.find(line->InventId);
      // An assembly without component lines gives no rows at all; it is not listed under its own
      // number.
      if (bill == bills.end()) continue;
      for (const TBackOrderComponent& c : bill->second) {
        // The copy carries the order's number, customer and dates. PartDesc is still empty here
        // and is filled from the item list after the loop.
        TBackOrderRow row = order;
        row.InventId = c.InventId;
        row.PartNo = c.PartNo;
        // Qty is per assembly: 5 assemblies open with 2 of this component each make a back order
        // of 10.
        row.BoQty = open * c.Qty;
        rows.push_back(std::move(row));
      }
    }
  }
  for (TBackOrderRow& row : rows) {
    // A description already taken from the order line wins. A component missing from the stock
    // item list keeps an empty one.
    if (!row.PartDesc.empty()) continue;
    if (auto d = descriptions.find(row.InventId); d != descriptions.end()) row.PartDesc = d->second;
  }
  return rows;
}

std::vector<TBackOrderItem> ufBackOrderFill(const std::vector<TBackOrderRow>& Rows, const std::string& RowFilter) {
  const std::vector<bool> pass = ufRowsPassing(Rows, RowFilter);
  const std::vector<TListItem> items = ufReadListItems("( Part_Type = 'I' )");
  const auto stock = ufReadListStock();
  std::unordered_map<std::string, const TListItem*> itemsById;
  for (const TListItem& item : items) itemsById[item.InventId] = &item;

  // By item number, then order date; equal keys keep the order written.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    // Positions are sorted instead of rows, which leaves the caller's vector untouched and avoids
    // moving whole records.
    if (pass[i] && itemsById.count(Rows[i].InventId) != 0) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const TBackOrderRow& x = Rows[a];
    const TBackOrderRow& y = Rows[b];
    if (x.PartNo != y.PartNo) return x.PartNo < y.PartNo;
    // floor drops the time of day, so orders of the same day count as equal and the stable sort
    // keeps their incoming order. Null dates are 0 and come before later dates.
    return std::floor(x.SoDate) < std::floor(y.SoDate);
  });
  std::vector<TBackOrderItem> fill;
  for (std::size_t i : order) {
    const TBackOrderRow& row = Rows[i];
    // A change of PartNo starts a new item. This works only because the sort has put equal numbers
    // next to each other.
    if (fill.empty() || fill.back().PartNo != row.PartNo) {
      TBackOrderItem item;
      item.PartNo = row.PartNo;
      item.InventId = row.InventId;
      item.PartDesc = row.PartDesc;
      item.OnHand = ufListOnHand(stock, row.InventId);
      item.FinalAvailable = item.OnHand;
      fill.push_back(std::move(item));
    }
    TBackOrderItem& item = fill.back();
    item.OnOrder += row.BoQty;
    // With 8 on hand and back orders of 5 and 6, the rows show 3 and then -3; a shortage is kept
    // as a negative figure. OnOrder ends at 11.
    item.FinalAvailable -= row.BoQty;
    TBackOrderRow printed = row;
    printed.Available = item.FinalAvailable;
    item.Rows.push_back(std::move(printed));
  }
  return fill;
}

}  // namespace norvik
