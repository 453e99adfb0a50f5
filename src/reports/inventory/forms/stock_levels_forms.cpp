/*
 * Prints three item lists about stock levels: a reorder list, and a low-stock and an over-stock
 * list that share one form class. Each constructor describes its columns as data, derives the
 * positions from their widths and builds the detail band. Fill then asks a calculation function
 * for the finished lines and appends one work row per line. The column descriptions, the work
 * table definition and Fill are tied together by field name alone, so a field has to be changed in
 * all three places.
 */
#include "reports/inventory/forms/stock_levels_forms.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"

namespace norvik {

namespace {

// No index is defined, so the table gives the rows no sort order of its own; they are written in
// the order ufReorderAdvice returns them. The definition is created once and shared between form
// instances.
const TWorkTableDef& ReorderDef() {
  static const TWorkTableDef def{{{"PART_NO", ftString, 16},
                                  {"PART_DESC", ftString, 60},
                                  {"VEND_NAME", ftString, 50},
                                  {"UNIT_MEAS", ftString, 4},
                                  {"ON_HAND", ftFloat},
                                  {"QTY_MIN", ftFloat},
                                  {"QTY_REORD", ftFloat},
                                  {"PURC_COST", ftFloat},
                                  {"AMOUNT", ftCurrency}},
                                 {}};
  return def;
}

// One definition serves both the low and the over variant. QTY_LEVEL therefore holds a minimum or
// a maximum depending on the form, and OVERSTOCK exists in both although the low variant has no
// column for it.
const TWorkTableDef& StockLevelDef() {
  static const TWorkTableDef def{{{"PART_NO", ftString, 16},
                                  {"PART_DESC", ftString, 60},
                                  {"CATAGORY", ftString, 16},
                                  {"UNIT_MEAS", ftString, 4},
                                  {"ON_HAND", ftFloat},
                                  {"ON_ORDER", ftFloat},
                                  {"AVAILABLE", ftFloat},
                                  {"QTY_LEVEL", ftFloat},
                                  {"OVERSTOCK", ftFloat},
                                  {"UNIT_COST", ftFloat},
                                  {"STOCK_VALUE", ftFloat}},
                                 {}};
  return def;
}

}  // namespace

TReorderAdviceRpt::TReorderAdviceRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "ReorderAdvice", "Reorder Advice", "dbtblReorder", "dbsrcInventor",
                               ReorderDef()) {
  upSetLandscape();
  upNoPeriod();
  // The printed order follows this list, and the last value in a row is the width. The widths add
  // up to 948; adding a column means taking its width from others if the row is to stay that wide.
  const std::vector<TInventoryColumn> columns = {
      ufInvText("ItemNo", "Item No.", "PART_NO", 100),
      ufInvText("Description", "Description", "PART_DESC", 200),
      ufInvText("Vendor", "Vendor", "VEND_NAME", 160),
      ufInvText("Unit", "Unit", "UNIT_MEAS", 50),
      ufInvValue("Quantity", "On Hand", "ON_HAND", TValueFormat::Quantity, 80),
      ufInvValue("Minimum", "Minimum", "QTY_MIN", TValueFormat::Quantity, 80),
      ufInvValue("Reorder", "Reorder", "QTY_REORD", TValueFormat::Quantity, 80),
      ufInvValue("UPrice", "Unit Price", "PURC_COST", TValueFormat::UnitPrice, 90),
      ufInvValue("Amount", "Amount", "AMOUNT", TValueFormat::Amount, 108)};
  // The positions are computed from the same list that builds the cells, and the last entry also
  // sets the width of the page footer, so the footer follows a change in the columns.
  const std::vector<int> lefts = ufColumnLefts(ufWidths(columns));
  upAddCriteriaLines(*qrpPageHeader1, kCriteriaTop);
  qrpDetail = upAddDetailColumns(columns, lefts);
  // No cells are placed on this band here, so the form adds no totals below the last item.
  qrpBlankSummary = AddBand(this, qrpQuickReport, "qrpBlankSummary", rbSummary, 0);
  upAddPageFooter(lefts.back());
  upTranslate();
}

// The form's caption is the one argument of the calculation, so a change to the caption reaches
// ufReorderAdvice as well. Descriptions are cut to 60 to fit PART_DESC; the other texts are passed
// on as they are.
void TReorderAdviceRpt::Fill() {
  for (const TReorderLine& l : ufReorderAdvice(Caption())) {
    upAppendRow({{"PART_NO", Variant(l.Item.PartNo)},
                 {"PART_DESC", Variant(ufInvCut(l.Item.PartDesc, 60))},
                 {"VEND_NAME", Variant(l.VendName)},
                 {"UNIT_MEAS", Variant(l.Item.UnitMeas)},
                 {"ON_HAND", Variant(l.OnHand)},
                 {"QTY_MIN", Variant(l.Item.QtyMin)},
                 {"QTY_REORD", Variant(l.Item.QtyReord)},
                 {"PURC_COST", Variant(l.Item.PurcCost)},
                 {"AMOUNT", Variant(l.Amount)}});
  }
}

// The base class is constructed before kind_, so the key and the title have to be chosen from the
// Kind parameter. Reading kind_ in those arguments would use a value not yet set.
TStockLevelReportForm::TStockLevelReportForm(TComponent* AOwner, TStockLevelKind Kind)
    : TInventoryWorkReportForm(AOwner, Kind == TStockLevelKind::Low ? "InventoryLowStockReport" : "InventoryOverStockReport",
                               Kind == TStockLevelKind::Low ? "Inventory Low Stock Report" : "Inventory Over Stock Report",
                               "dbtblStockLevel", "dbsrcInventor", StockLevelDef()),
      kind_(Kind) {
  upSetLandscape();
  upNoPeriod();
  const bool low = Kind == TStockLevelKind::Low;
  // The seven leading columns are common to both variants. The description is 40 narrower for the
  // over variant, which helps make room for its additional column.
  std::vector<TInventoryColumn> columns = {
      ufInvText("ItemNo", "Item No.", "PART_NO", 100),
      ufInvText("Description", "Description", "PART_DESC", low ? 220 : 180),
      ufInvText("Type", "Type", "CATAGORY", 90),
      ufInvText("Unit", "Unit", "UNIT_MEAS", 50),
      ufInvValue("QtyOnHand", "On Hand", "ON_HAND", TValueFormat::Quantity, 75),
      ufInvValue("OnOrder", "On Order", "ON_ORDER", TValueFormat::Quantity, 75),
      ufInvValue("Available", "Available", "AVAILABLE", TValueFormat::Quantity, 75)};
  // Both variants read QTY_LEVEL and differ in the caption. The overstock column makes the over
  // list wider: its widths add up to 968, against 948 for the low list.
  if (low) {
    columns.push_back(ufInvValue("MinimumQty", "Minimum Qty", "QTY_LEVEL", TValueFormat::Quantity, 85));
  } else {
    columns.push_back(ufInvValue("MaxiQty", "Maximum Qty", "QTY_LEVEL", TValueFormat::Quantity, 85));
    columns.push_back(ufInvValue("OverStock", "Overstock", "OVERSTOCK", TValueFormat::Quantity, 75));
  }
  columns.push_back(ufInvValue("UnitCost", "Unit Cost", "UNIT_COST", TValueFormat::Quantity, 85));
  // The same STOCK_VALUE field prints under two captions, so the meaning of the figure depends on
  // what ufStockLevels returns in Value for the kind asked for.
  columns.push_back(low ? ufInvValue("StockValue", "Stock Value", "STOCK_VALUE", TValueFormat::Quantity, 93)
                        : ufInvValue("OverAgeValue", "Over Value", "STOCK_VALUE", TValueFormat::Quantity, 78));
  const std::vector<int> lefts = ufColumnLefts(ufWidths(columns));
  qrpDetail = upAddDetailColumns(columns, lefts);
  upAddPageFooter(lefts.back());
  upTranslate();
}

// kind_ selects both the items returned and the limit stored beside them. For an item with a
// minimum of 10 and a maximum of 50, QTY_LEVEL becomes 10 on the low list and 50 on the over list.
// The remaining fields are filled alike for both, so a further kind would need its own choice here
// and in the constructor.
void TStockLevelReportForm::Fill() {
  for (const TStockLevelLine& l : ufStockLevels(kind_, ufCriteriaText())) {
    upAppendRow({{"PART_NO", Variant(l.Item.PartNo)},
                 {"PART_DESC", Variant(ufInvCut(l.Item.PartDesc, 60))},
                 {"CATAGORY", Variant(l.Item.Catagory)},
                 {"UNIT_MEAS", Variant(l.Item.UnitMeas)},
                 {"ON_HAND", Variant(l.OnHand)},
                 {"ON_ORDER", Variant(l.OnOrder)},
                 {"AVAILABLE", Variant(l.Available)},
                 {"QTY_LEVEL", Variant(kind_ == TStockLevelKind::Low ? l.Item.QtyMin : l.Item.QtyMax)},
                 {"OVERSTOCK", Variant(l.Excess)},
                 {"UNIT_COST", Variant(l.Item.UnitCost)},
                 {"STOCK_VALUE", Variant(l.Value)}});
  }
}

}  // namespace norvik
