/*
 * Prints two stock summaries, one grouped by item with a line per warehouse and one grouped by
 * vendor with a line per item. Both constructors lay out the bands and create a work table, and
 * both InsertData methods read the stock sources and copy calculated figures into it. They differ
 * in where the on-hand figure arises: the item report works it out in a band event while printing
 * and totals it in members, so its events must run in band order. The vendor report stores it as a
 * field and totals it with ordinary sum cells.
 */
#include "reports/inventory/forms/stock_status_forms.h"

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"

namespace norvik {

namespace {

// The list adds the figures of this report to the item and warehouse fields from
// ufStockWorkFields. In byPart_No the INVENT_ID comes before WH_NO, so two items that share a part
// number do not mix their warehouse rows, and the group on INVENT_ID sees each item as one run.
const TWorkTableDef& StockStatItemWorkTableDef() {
  static const TWorkTableDef def{ufStockWorkFields({{"PREV_BAL", ftFloat},
                                                    {"ASSEMBLY", ftString, 1},
                                                    {"IN", ftFloat},
                                                    {"OUT", ftFloat},
                                                    {"ADJ", ftFloat},
                                                    {"ASM", ftFloat},
                                                    // "N": an item without warehouse rows, whose line does not print.
                                                    {"HAS_WH", ftString, 1}}),
                                 {{"InventIDWhNo", "INVENT_ID;WH_NO"}, {"byPart_No", "PART_NO;INVENT_ID;WH_NO"}}};
  return def;
}

// ONHAND is stored here, unlike in the item report, so that it can be summed like the other
// quantities. The text sizes matter to the code that fills the table, which cuts vendor numbers to
// 10 characters and names and descriptions to 40.
const TWorkTableDef& StockStatusVendorWorkTableDef() {
  static const TWorkTableDef def{{{"INVENT_ID", ftString, 6},
                                  {"VEND_ID", ftString, 6},
                                  {"VEND_NO", ftString, 10},
                                  {"VEND_NAME", ftString, 40},
                                  {"PART_NO", ftString, 16},
                                  {"PART_DESC", ftString, 40},
                                  {"UNIT_MEAS", ftString, 4},
                                  {"PREV_BAL", ftFloat},
                                  {"IN", ftFloat},
                                  {"OUT", ftFloat},
                                  {"ADJ", ftFloat},
                                  {"ONHAND", ftFloat}},
                                 {}};
  return def;
}

}  // namespace

// ---- Stock Status Summary by Item ----------------------------------------------------------

TStockStatItemRpt::TStockStatItemRpt(TComponent* AOwner)
    : TWorkTableReportForm(AOwner, "StockStatItem", "Stock Status Summary by Item", "dbtblPrevOnHand",
                           "dbsrcPrevOnHand") {
  BuildBands();
  upTranslate();
  upAddCriteriaLines(*qrpPageHeader1, kCriteriaTop);
  upCreateWorkTable(StockStatItemWorkTableDef(), "byPart_No");
}

// The eight warehouse columns add up to 685 and fix the right edge. The item row above them is
// fitted to the same edge: 130 + 60 + (right - 190).
void TStockStatItemRpt::BuildBands() {
  const std::vector<int> widths = {100, 150, 95, 65, 65, 65, 70, 75};
  const std::vector<int> lefts = ufColumnLefts(widths);
  const int right = lefts.back();
  const std::vector<int> itemWidths = {130, 60, right - 190};
  const std::vector<int> itemLefts = ufColumnLefts(itemWidths);
  qrpPageHeader3 = upAddColumnTitles("qrpPageHeader3", {"ItemNo", "Unit", "Description"},
                                     {"Item No.", "Unit", "Description"}, itemWidths);
  upAddColumnTitles({"WarehouseNo", "WarehouseName", "PrevOnHand", "In", "Out", "Adjusted", "Assembly", "OnHand"},
                    {"Warehouse No", "Warehouse Name", "Prev. On Hand", "In", "Out", "Adjusted", "Assembly",
                     "On Hand"},
                    widths);

  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, right);
  upAddTextCell(qrpGroupHeader, "qrpDBTxtPartNo", dbsrcPrevOnHand, "PART_NO", itemLefts[0], itemWidths[0]);
  upAddTextCell(qrpGroupHeader, "qrpDBTxtUnitMeas", dbsrcPrevOnHand, "UNIT_MEAS", itemLefts[1], itemWidths[1]);
  upAddTextCell(qrpGroupHeader, "qrpDBTxtPartDesc", dbsrcPrevOnHand, "PART_DESC", itemLefts[2], itemWidths[2]);

  // Reads a number from the current row at the moment it is called. The cell lambda below takes a
  // copy of this helper, because the local variable is gone by the time the report prints.
  auto field = [this](const char* Name) { return dbtblPrevOnHand->FieldByName(Name)->AsFloat(); };
  qrpSubDetail = upAddLineBand("qrpSubDetail", rbDetail, right);
  upAddTextCell(qrpSubDetail, "qrpDBTxtWhNo", dbsrcPrevOnHand, "WH_NO", lefts[0], widths[0]);
  upAddTextCell(qrpSubDetail, "qrpDBTxtWhDesc", dbsrcPrevOnHand, "WH_DESC", lefts[1], widths[1]);
  // An assembly's previous on-hand cell stays empty.
  upAddComputedCell(qrpSubDetail, "qrpDBTxtBPreviousBalance", lefts[2], widths[2], false, [this, field] {
    if (dbtblPrevOnHand->FieldByName("ASSEMBLY")->AsString() == "Y") return std::string();
    return ufValueText(TValueFormat::Quantity, field("PREV_BAL"), Formats());
  });
  const char* quantities[][3] = {
      {"qrpDBTxtIn", "IN", "In"}, {"qrpDBTxtOut", "OUT", "Out"}, {"qrpDBTxtAdj", "ADJ", "Adj"}, {"qrpDBTxtAsm", "ASM", "Asm"}};
  // The quantities start at column 3, since columns 0 to 2 hold the warehouse number, its name and
  // the previous on-hand.
  for (int i = 0; i < 4; ++i) {
    upAddValueCell(qrpSubDetail, quantities[i][0], dbsrcPrevOnHand, quantities[i][1], TValueFormat::Quantity,
                   lefts[3 + i], widths[3 + i]);
  }
  // This cell shows a member instead of a field, so it depends on the BeforePrint event below
  // having set onHand_ for the current row.
  upAddComputedCell(qrpSubDetail, "qrpDBCalcQty", lefts[7], widths[7], false,
                    [this] { return ufValueText(TValueFormat::Quantity, onHand_, Formats()); });
  // Rebuilds the balance from the row and calculates the on-hand before the cells of the band are
  // printed. The assembly flag is passed along because ufStockStatOnHand takes it into account.
  qrpSubDetail->BeforePrint = [this](TQRBand*, bool& PrintBand) {
    // Clearing PrintBand suppresses the line of an item that has no warehouse, while its row stays
    // in the table for the group to use.
    PrintBand = dbtblPrevOnHand->FieldByName("HAS_WH")->AsString() != "N";
    TStockBalance row;
    row.PrevBal = dbtblPrevOnHand->FieldByName("PREV_BAL")->AsFloat();
    row.In = dbtblPrevOnHand->FieldByName("IN")->AsFloat();
    row.Out = dbtblPrevOnHand->FieldByName("OUT")->AsFloat();
    row.Adj = dbtblPrevOnHand->FieldByName("ADJ")->AsFloat();
    row.Asm = dbtblPrevOnHand->FieldByName("ASM")->AsFloat();
    onHand_ = ufStockStatOnHand(row, dbtblPrevOnHand->FieldByName("ASSEMBLY")->AsString() == "Y");
    // Suppressed rows do not count towards the item total, so the footer agrees with the lines
    // above it: warehouses with 7 and 5 on hand give 12.
    if (PrintBand) itemOnHand_ += onHand_;
  };

  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  TQRDBText* itemNo = upAddTextCell(qrpGroupFooter, "qrpDBTxtItemNoSfx", dbsrcPrevOnHand, "PART_NO", lefts[0],
                                    widths[0] + widths[1]);
  // Marks the footer with the item it closes: a part number A1 prints as "<<  A1 >>". The cell
  // spans the first two columns, 250 wide, to leave room for the marks.
  itemNo->OnPrint = [](TComponent*, std::string& Value) { Value = "<<  " + Value + " >>"; };
  const char* sums[][2] = {{"qrpDDBCalcPrevBalSfx", "PREV_BAL"},
                           {"qrpDBCalcInSfx", "IN"},
                           {"qrpDBCalcOutSfx", "OUT"},
                           {"qrpDBCalcAdjSfx", "ADJ"},
                           {"qrpDBCalcAsmSfx", "ASM"}};
  // The sums begin one column further left than the detail quantities, at column 2, because
  // PREV_BAL is totalled as well. The fifth, ASM, lands in column 6, and column 7 is left for the
  // on-hand total.
  for (int i = 0; i < 5; ++i) {
    upAddSumCell(qrpGroupFooter, sums[i][0], dbsrcPrevOnHand, sums[i][1], TValueFormat::Quantity, lefts[2 + i],
                 widths[2 + i], qrpGroupFooter);
  }
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtOnHandSfx", lefts[7], widths[7], true,
                    [this] { return ufValueText(TValueFormat::Quantity, itemOnHand_, Formats()); });
  // The total is cleared after the footer has shown it. Clearing it earlier would print 0, and
  // leaving it would carry the amount into the next item.
  qrpGroupFooter->AfterPrint = [this](TQRBand*, bool) { itemOnHand_ = 0; };

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField("INVENT_ID");
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetFooterBand(qrpGroupFooter);
  upAddPageFooter(right);
}

// The same sources feed the movement collection, the summary and the warehouse names, so the three
// work from one reading of the data. The third period value depends on the program's country
// setting.
void TStockStatItemRpt::InsertData() {
  TStockPeriod period{FromDate, ToDate, ProgramSettings().gCountry == kHeaderDateCountry};
  const TStockSources sources = ufReadStockSources(ufCriteriaText());
  ParseTable(ufStockStatusByItem(sources, ufCollectStockMovements(sources, period)), sources);
}

// Writes one row per item and warehouse. An item without balances still gets a row, so no item
// passed in is lost from the table.
void TStockStatItemRpt::ParseTable(const std::vector<TStockStatItem>& Items, const TStockSources& Sources) {
  TCTable& work = *dbtblPrevOnHand;
  for (const TStockStatItem& item : Items) {
    // A null Row stands for an item without warehouses. The item fields are written in either
    // case; the pointer decides the HAS_WH mark and whether the warehouse fields are filled.
    auto append = [&](const TStockBalance* Row) {
      work.Append();
      work.FieldByName("INVENT_ID")->SetAsString(item.Item.InventId);
      work.FieldByName("PART_NO")->SetAsString(item.Item.PartNo);
      work.FieldByName("PART_DESC")->SetAsString(item.Item.PartDesc.substr(0, 40));
      work.FieldByName("UNIT_MEAS")->SetAsString(item.Item.UnitMeas);
      work.FieldByName("ASSEMBLY")->SetAsString(item.Item.Assembly ? "Y" : "N");
      work.FieldByName("HAS_WH")->SetAsString(Row != nullptr ? "Y" : "N");
      // For the placeholder row the warehouse fields and quantities stay unset. Dereferencing Row
      // outside this block would fail for such items.
      if (Row != nullptr) {
        work.FieldByName("WHHD_ID")->SetAsString(Row->WhhdId);
        work.FieldByName("WH_NO")->SetAsString(Row->WhNo);
        auto name = Sources.WarehouseNames.find(Row->WhhdId);
        // An id that is missing from the name list leaves the description unset and keeps the
        // figures.
        if (name != Sources.WarehouseNames.end()) work.FieldByName("WH_DESC")->SetAsString(name->second.substr(0, 40));
        work.FieldByName("PREV_BAL")->SetAsFloat(Row->PrevBal);
        work.FieldByName("IN")->SetAsFloat(Row->In);
        work.FieldByName("OUT")->SetAsFloat(Row->Out);
        work.FieldByName("ADJ")->SetAsFloat(Row->Adj);
        work.FieldByName("ASM")->SetAsFloat(Row->Asm);
      }
      work.Post();
    };
    // The placeholder gives the item a row from which its group can be formed. Either this call or
    // the loop below writes rows for an item, not both.
    if (item.Rows.empty()) append(nullptr);
    for (const TStockBalance& row : item.Rows) append(&row);
  }
  // Puts the table back on its first row in index order after the appends.
  work.First();
}

// Clears what an interrupted run may have left behind, since itemOnHand_ is otherwise emptied only
// after an item footer has printed.
void TStockStatItemRpt::ResetTotals() {
  onHand_ = 0;
  itemOnHand_ = 0;
}

// ---- Stock Status Summary by Vendor --------------------------------------------------------

TStockStatusVendorRpt::TStockStatusVendorRpt(TComponent* AOwner)
    : TWorkTableReportForm(AOwner, "StockStatusVendor", "Stock Status Summary by Vendor", "dbtblPrevOnHand",
                           "dbsrcPrevOnHand") {
  BuildBands();
  upTranslate();
  upAddCriteriaLines(*qrpPageHeader1, kCriteriaTop);
  // Read in the order written: vendors by name, items by number.
  upCreateWorkTable(StockStatusVendorWorkTableDef());
}

// The columns are described once, and titles, widths and cells are derived from that list, so a
// new quantity column needs an entry here, a field in the work table and a value in the fill.
void TStockStatusVendorRpt::BuildBands() {
  // Gives a quantity column a sum in the vendor footer as well as the one requested through the
  // factory call. Columns are 75 wide unless a width is given; the previous on-hand asks for 95 to
  // fit its longer title.
  auto quantity = [](const char* Word, const char* Caption, const char* Field, int Width = 75) {
    TGrossProfitColumn column =
        ufValueColumn(Word, Caption, Field, TValueFormat::Quantity, Width, TSummaryCell::Sum, TValueFormat::Quantity);
    column.Footer = TSummaryCell::Sum;
    column.FooterFormat = TValueFormat::Quantity;
    return column;
  };
  TGrossProfitColumn itemNo = ufTextColumn("ItemNo", "Item No.", "PART_NO", 110, TSummaryCell::TotalLabel);
  // The item column carries the wording of the total rows: a key mark in the vendor footer, next
  // to the total label passed in above.
  itemNo.Footer = TSummaryCell::KeyMark;
  const std::vector<TGrossProfitColumn> columns = {itemNo,
                                                   ufTextColumn("Description", "Description", "PART_DESC", 170),
                                                   ufTextColumn("Unit", "Unit", "UNIT_MEAS", 45),
                                                   quantity("BPreviousBalance", "Prev. On Hand", "PREV_BAL", 95),
                                                   quantity("In", "In", "IN"),
                                                   quantity("Out", "Out", "OUT"),
                                                   quantity("Adj", "Adjusted", "ADJ"),
                                                   quantity("Qty", "On Hand", "ONHAND")};
  // The title builder takes parallel lists, so the three are filled in one pass and index i refers
  // to the same column in each.
  std::vector<int> widths;
  std::vector<std::string> words, captions;
  for (const TGrossProfitColumn& c : columns) {
    widths.push_back(c.Width);
    words.push_back(c.Word);
    captions.push_back(c.Caption);
  }
  const std::vector<int> lefts = ufColumnLefts(widths);
  const int right = lefts.back();
  // The vendor row is fitted to the item columns: they add up to 720, which leaves 610 for the
  // vendor name after the 110 for the number.
  const std::vector<int> vendorWidths = {110, right - 110};
  const std::vector<int> vendorLefts = ufColumnLefts(vendorWidths);
  upAddColumnTitles({"VendorNo", "Vendor"}, {"Vendor No.", "Vendor"}, vendorWidths);
  qrpPageHeader3 = upAddColumnTitles("qrpPageHeader3", words, captions, widths);

  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, right);
  upAddTextCell(qrpGroupHeader, "qrpDBTxtVendNo", dbsrcPrevOnHand, "VEND_NO", vendorLefts[0], vendorWidths[0]);
  upAddTextCell(qrpGroupHeader, "qrpDBTxtVendName", dbsrcPrevOnHand, "VEND_NAME", vendorLefts[1], vendorWidths[1]);
  qrpDetail = upAddLineBand("qrpDetail", rbDetail, right);
  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, right);
  // The structure passes band pointers on, so the three bands have to exist before
  // upAddColumnCells is called.
  TColumnBands bands;
  bands.Detail = qrpDetail;
  bands.Footer = qrpGroupFooter;
  bands.Summary = qrpSummary;
  bands.Work = dbsrcPrevOnHand;
  bands.GroupField = "VEND_NO";
  bands.KeyMarkBlanks = 2;
  upAddColumnCells(columns, lefts, bands);

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  // The group breaks on the vendor id, while the header prints the number and the name. Two
  // vendors with the same printed number therefore still get separate groups. Rows of a vendor
  // must be adjacent, which the vendor-by-vendor writing order provides, as the table has no
  // index.
  qrpGroup->SetDataField("VEND_ID");
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetFooterBand(qrpGroupFooter);
  upAddPageFooter(right);
}

void TStockStatusVendorRpt::InsertData() {
  // The country-dependent setting of the item report is not used here; the third period value is
  // fixed to false.
  const TStockPeriod period{FromDate, ToDate, false};
  CalculatePreviousOnHand(ufStockStatusByVendor(ufReadStockSources(ufCriteriaText()), period));
}

// The figures arrive already calculated in Report, the on-hand included, and are copied without
// further arithmetic. The nested loops decide the printed order. A vendor without lines writes no
// row, so neither its header nor its footer appears.
void TStockStatusVendorRpt::CalculatePreviousOnHand(const TStockStatusVendor& Report) {
  TCTable& work = *dbtblPrevOnHand;
  for (const TStockVendorGroup& vendor : Report.Vendors) {
    for (const TStockVendorLine& line : vendor.Lines) {
      work.Append();
      work.FieldByName("INVENT_ID")->SetAsString(line.Item.InventId);
      work.FieldByName("VEND_ID")->SetAsString(vendor.VendId);
      work.FieldByName("VEND_NO")->SetAsString(vendor.VendNo.substr(0, 10));
      work.FieldByName("VEND_NAME")->SetAsString(vendor.VendName.substr(0, 40));
      work.FieldByName("PART_NO")->SetAsString(line.Item.PartNo);
      work.FieldByName("PART_DESC")->SetAsString(line.Item.PartDesc.substr(0, 40));
      work.FieldByName("UNIT_MEAS")->SetAsString(line.Item.UnitMeas);
      work.FieldByName("PREV_BAL")->SetAsFloat(line.PrevBal);
      work.FieldByName("IN")->SetAsFloat(line.In);
      work.FieldByName("OUT")->SetAsFloat(line.Out);
      work.FieldByName("ADJ")->SetAsFloat(line.Adj);
      work.FieldByName("ONHAND")->SetAsFloat(line.OnHand);
      work.Post();
    }
  }
  // The rewind makes reading start with the first vendor written rather than at the last row
  // appended.
  work.First();
}

}  // namespace norvik
