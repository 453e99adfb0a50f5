/*
 * Builds two stock reports, the item valuation and the quantity list, each printed from a work
 * table of its own. Each constructor lays out an item header, a warehouse line and an item footer,
 * all grouped on PART_NO. Fill gets the calculated items from the valuation rules and writes them
 * as flat rows, with the item's own totals repeated beside each warehouse's figures. The footers
 * take those ready totals from the row instead of adding up the lines. Neither table has an index,
 * so the rows must be appended with each item's rows together.
 */
#include "reports/inventory/forms/valuation_forms.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "reporting/criteria_readers.h"

namespace norvik {

namespace {

// One row per warehouse line; an item's own figures repeat on its rows, and
// HAS_LINE "N" marks the row of an item without warehouse lines.
const TWorkTableDef& ValuationDef() {
  // PART_DESC holds 60 characters, the length Fill cuts descriptions to. The empty second list
  // means that no index is defined, so the order of appending is the order of printing.
  static const TWorkTableDef def{{{"PART_NO", ftString, 16},
                                  {"PART_DESC", ftString, 60},
                                  {"UNIT_MEAS", ftString, 4},
                                  {"UNIT_COST", ftFloat},
                                  {"WH_NO", ftString, 10},
                                  {"WH_DESC", ftString, 40},
                                  {"QTY_ONHAND", ftFloat},
                                  {"ACTUAL_COST", ftCurrency},
                                  {"ITEM_ONHAND", ftFloat},
                                  {"ITEM_COST", ftCurrency}},
                                 {}};
  return def;
}

// The ITEM_ columns match the warehouse columns that have an item total. UNIT_PRICE has no such
// partner, since prices are not added up over warehouses.
const TWorkTableDef& QuantityListDef() {
  static const TWorkTableDef def{{{"PART_NO", ftString, 16},
                                  {"PART_DESC", ftString, 60},
                                  {"UNIT_MEAS", ftString, 4},
                                  {"HAS_LINE", ftString, 1},
                                  {"WH_NO", ftString, 10},
                                  {"QTY_ONHAND", ftFloat},
                                  {"ON_SO", ftFloat},
                                  {"ON_PO", ftFloat},
                                  {"EXPECTED", ftFloat},
                                  {"UNIT_PRICE", ftFloat},
                                  {"SALE_VALUE", ftCurrency},
                                  {"ITEM_ONHAND", ftFloat},
                                  {"ITEM_ON_SO", ftFloat},
                                  {"ITEM_ON_PO", ftFloat},
                                  {"ITEM_EXPECTED", ftFloat},
                                  {"ITEM_SALE_VALUE", ftCurrency}},
                                 {}};
  return def;
}

}  // namespace

// ---- Item Valuation -------------------------------------------------------------------------

TItemValReportRpt::TItemValReportRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "ItemValReport", "Item Valuation Report", "dbtblItemVal", "dbsrcInventor",
                               ValuationDef()) {
  upNoPeriod();
  const std::vector<TInventoryColumn> item = {ufInvText("ItemNo", "Item No.", "PART_NO", 120),
                                              ufInvText("Description", "Description", "PART_DESC", 528),
                                              ufInvValue("UnitCost", "Unit Cost", "UNIT_COST", TValueFormat::UnitPrice, 120)};
  const std::vector<int> itemLefts = ufColumnLefts(ufWidths(item));
  // The item columns set the right edge for the whole page: 120 + 528 + 120 = 768. The warehouse
  // columns below add up to the same 768 (120 + 288 + 180 + 180), so a width changed in one list
  // has to be balanced in the other.
  const int right = itemLefts.back();
  const std::vector<TInventoryColumn> line = {
      ufInvText("WarehouseNo", "Warehouse No", "WH_NO", 120), ufInvText("WarehouseName", "Warehouse Name", "WH_DESC", 288),
      ufInvValue("OnHand", "On Hand", "QTY_ONHAND", TValueFormat::Quantity, 180),
      ufInvValue("ActualCost", "Actual Cost", "ACTUAL_COST", TValueFormat::Amount, 180)};
  const std::vector<int> lefts = ufColumnLefts(ufWidths(line));
  // The helper returns the header and the line band as a pair, and std::tie stores them in the two
  // members. The steps below need both bands.
  std::tie(qrpGroupHeader, qrpSubdetail) = upAddItemLineBands(item, itemLefts, line, lefts, right);
  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  // The footer cells reuse the positions of the line columns by index: 0 is the warehouse number,
  // 1 its name, 2 the quantity and 3 the cost. Reordering the line list moves these cells too.
  upAddItemMarkCell(qrpGroupFooter, "qrpDBTxtItemNoSfx", dbsrcWork, "PART_NO", lefts[0], line[0].Width);
  upAddLabelCell(qrpGroupFooter, "qrpLblTotal", "Total", lefts[1], line[1].Width, true);
  upAddKeptCell(qrpGroupFooter, "qrpDBTxtOnHandSfx", "ITEM_ONHAND", TValueFormat::Quantity, lefts[2], line[2].Width);
  upAddKeptCell(qrpGroupFooter, "qrpDBTxtActualCostSfx1", "ITEM_COST", TValueFormat::Amount, lefts[3], line[3].Width);
  // The values for the footer's kept cells are taken as the item's header is about to print, so
  // they belong to this item and not to a row read later.
  qrpGroupHeader->BeforePrint = [this](TQRBand*, bool&) { upKeepValues(); };
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, right);
  upAddLabelCell(qrpSummary, "qrpLblGrandTotal", "Grand Total", lefts[1], line[1].Width, true);
  // The grand total adds ACTUAL_COST and not ITEM_COST, because the item's cost repeats on each of
  // its rows. For an item costing 30 in one warehouse and 20 in another, the lines add up to 50,
  // while ITEM_COST would be counted twice and give 100.
  upAddSumCell(qrpSummary, "qrpDBCalcActualCostSfx2", dbsrcWork, "ACTUAL_COST", TValueFormat::Currency, lefts[3],
               line[3].Width, qrpSummary);
  qrpGroup = upAddGroup("PART_NO", qrpGroupHeader, qrpGroupFooter);
  upAddPageFooter(right);
  upTranslate();
}

void TItemValReportRpt::Fill() {
  for (const TValuationItem& i : ufItemValuation(ufCriteriaText()).Items) {
    // Rows are written per warehouse line, so an item whose Lines is empty would add no row and
    // would not appear in the report.
    for (const TValuationLine& l : i.Lines) {
      upAppendRow({{"PART_NO", Variant(i.Item.PartNo)},
                   {"PART_DESC", Variant(ufInvCut(i.Item.PartDesc, 60))},
                   {"UNIT_MEAS", Variant(i.Item.UnitMeas)},
                   {"UNIT_COST", Variant(i.Item.UnitCost)},
                   {"WH_NO", Variant(l.WhNo)},
                   {"WH_DESC", Variant(l.WhDesc)},
                   {"QTY_ONHAND", Variant(l.OnHand)},
                   {"ACTUAL_COST", Variant(l.Cost)},
                   {"ITEM_ONHAND", Variant(i.OnHand)},
                   {"ITEM_COST", Variant(i.Cost)}});
    }
  }
}

// ---- Inventory Quantity List ----------------------------------------------------------------

TInventoryQuantityListRpt::TInventoryQuantityListRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "InventoryQuantityList", "Inventory Quantity List", "dbtblQtyList",
                               "dbsrcInventor", QuantityListDef()) {
  upNoPeriod();
  const std::vector<TInventoryColumn> item = {ufInvText("ItemNo", "Item No.", "PART_NO", 120),
                                              ufInvText("Description", "Description", "PART_DESC", 588),
                                              ufInvText("UM", "U/M", "UNIT_MEAS", 60)};
  const std::vector<int> itemLefts = ufColumnLefts(ufWidths(item));
  // Both column lists fill the same width of 768: 120 + 588 + 60 for the item, and 108 + 4 × 100 +
  // 110 + 150 for the warehouse line.
  const int right = itemLefts.back();
  const std::vector<TInventoryColumn> line = {
      ufInvText("WareHouse", "Warehouse No", "WH_NO", 108),
      ufInvValue("OnHand", "On Hand", "QTY_ONHAND", TValueFormat::Quantity, 100),
      ufInvValue("OnSO", "On SO", "ON_SO", TValueFormat::Quantity, 100),
      ufInvValue("OnPO", "On PO", "ON_PO", TValueFormat::Quantity, 100),
      ufInvValue("Expected", "Expected OH", "EXPECTED", TValueFormat::Quantity, 100),
      ufInvValue("UnitPrice", "Unit Price", "UNIT_PRICE", TValueFormat::UnitPrice, 110),
      ufInvValue("SaleValue", "Sale Value", "SALE_VALUE", TValueFormat::Amount, 150)};
  const std::vector<int> lefts = ufColumnLefts(ufWidths(line));
  std::tie(qrpGroupHeader, qrpSubDetail) = upAddItemLineBands(item, itemLefts, line, lefts, right, "qrpSubDetail");
  // An item without warehouse rows prints no warehouse line.
  qrpSubDetail->BeforePrint = [this](TQRBand*, bool& PrintBand) {
    // Only the line band is held back. The "N" row itself stays in the table, so the group still
    // opens and the item prints its header and footer.
    PrintBand = dbtblWork->FieldByName("HAS_LINE")->AsString() == "Y";
  };
  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  upAddKeyMarkCell(qrpGroupFooter, "qrpDBTxtWareHouseSfx", dbsrcWork, "PART_NO", 1, lefts[0], line[0].Width);
  // Each entry gives the cell's name, its field and the index of the line column it stands under.
  // The index is a digit in text form so that the whole table can hold strings, which limits it to
  // 0 to 9.
  const char* sums[][3] = {{"qrpDBCalcOnHand", "ITEM_ONHAND", "1"},
                           {"qrpDBTxtOnSOSfx", "ITEM_ON_SO", "2"},
                           {"qrpDBTxtOnPOSfx", "ITEM_ON_PO", "3"},
                           {"qrpDBTxtExpectedSfx", "ITEM_EXPECTED", "4"}};
  for (const auto& sum : sums) {
    // Subtracting '0' turns the digit into a number: "3" becomes 3, the On PO column.
    const int i = sum[2][0] - '0';
    upAddKeptCell(qrpGroupFooter, sum[0], sum[1], TValueFormat::Quantity, lefts[i], line[i].Width);
  }
  // Column 5 is the unit price, which has no total, so the footer gets just an empty box there to
  // keep its row of cells unbroken.
  upAddCellBox(qrpGroupFooter, lefts[5], line[5].Width, false);
  upAddKeptCell(qrpGroupFooter, "qrpDBTxtSaleValueSfx", "ITEM_SALE_VALUE", TValueFormat::Amount, lefts[6],
                line[6].Width);
  qrpGroupHeader->BeforePrint = [this](TQRBand*, bool&) { upKeepValues(); };
  // The bands are chained header to line to footer, so that an item's header is not parted from
  // what follows it at a page end.
  qrpGroupHeader->SetLinkBand(qrpSubDetail);
  qrpSubDetail->SetLinkBand(qrpGroupFooter);
  qrpGroup = upAddGroup("PART_NO", qrpGroupHeader, qrpGroupFooter);
  upAddPageFooter(right);
  upTranslate();
}

void TInventoryQuantityListRpt::Fill() {
  // The date is read before the list is calculated, since the open orders are counted up to it. It
  // stays in the public member, where it can be read after the report has been filled.
  AsOfDate = ufGetReportAsOfDate(Caption());
  for (const TQuantityListItem& i : ufInventoryQuantityList(ufCriteriaText(), AsOfDate)) {
    // These values are the same on each row of the item, so they are collected once and reused for
    // its warehouses.
    std::vector<std::pair<const char*, Variant>> item = {{"PART_NO", Variant(i.Item.PartNo)},
                                                         {"PART_DESC", Variant(ufInvCut(i.Item.PartDesc, 60))},
                                                         {"UNIT_MEAS", Variant(i.Item.UnitMeas)},
                                                         {"ITEM_ONHAND", Variant(i.OnHand)},
                                                         {"ITEM_ON_SO", Variant(i.OnSo)},
                                                         {"ITEM_ON_PO", Variant(i.OnPo)},
                                                         {"ITEM_EXPECTED", Variant(i.Expected)},
                                                         {"ITEM_SALE_VALUE", Variant(i.SaleValue)}};
    // Without this row the item would be missing from the report. Its warehouse columns stay
    // unset, and "N" keeps the line band from printing them.
    if (i.Lines.empty()) {
      item.push_back({"HAS_LINE", Variant("N")});
      upAppendRow(item);
      continue;
    }
    for (const TQuantityListLine& l : i.Lines) {
      // The row is a copy. Appending to item itself would pile up the columns of earlier
      // warehouses on later rows.
      auto row = item;
      row.insert(row.end(), {{"HAS_LINE", Variant("Y")},
                             {"WH_NO", Variant(l.WhNo)},
                             {"QTY_ONHAND", Variant(l.OnHand)},
                             {"ON_SO", Variant(l.OnSo)},
                             {"ON_PO", Variant(l.OnPo)},
                             {"EXPECTED", Variant(l.Expected)},
                             {"UNIT_PRICE", Variant(l.UnitPrice)},
                             {"SALE_VALUE", Variant(l.SaleValue)}});
      upAppendRow(row);
    }
  }
}

}  // namespace norvik
