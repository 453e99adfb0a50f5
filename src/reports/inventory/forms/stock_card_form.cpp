/*
 * Builds and fills a printed stock card grouped by item and, within it, by warehouse. The
 * constructor lays out the bands and creates the work table; InsertData then reads the stock
 * sources, derives the movements and card lines from them, and ParseTable stores one row per line.
 * While the report prints, band events carry the last balance of a warehouse through balance_ into
 * itemBalance_, which the item footer shows. Those two totals depend on the order in which the
 * bands print, so the events and ResetTotals have to be changed together.
 */
#include "reports/inventory/forms/stock_card_form.h"

#include <unordered_set>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"
#include "reports/inventory/stock_movements.h"

namespace norvik {

namespace {

constexpr const char* kStockCardKey = "StockCard";

// The definition is built on the first call and shared by later form instances. The list here
// holds the fields particular to the card; the item and warehouse fields that ParseTable also
// writes, such as INVENT_ID and WH_NO, have to come from ufStockWorkFields. A field renamed here
// must be renamed in ParseTable, in the band cells and, for Date, in the index definitions too.
const TWorkTableDef& StockCardWorkTableDef() {
  static const TWorkTableDef def{ufStockWorkFields({{"Company", ftString, 30},
                                                    {"Date", ftDate},
                                                    {"IN", ftFloat},
                                                    {"OUT", ftFloat},
                                                    {"ADJ", ftFloat},
                                                    {"ASM", ftFloat},
                                                    {"UCost", ftFloat},
                                                    {"UPrice", ftFloat},
                                                    {"RefNo", ftString, 10},
                                                    // Figures of the card computed with the fill.
                                                    {"PREV_BAL", ftFloat},
                                                    {"PREV_SHOWN", ftString, 1},
                                                    {"BALANCE", ftFloat},
                                                    {"TCOST", ftFloat},
                                                    {"WH_BALANCE", ftFloat}}),
                                 {{"InventIDDate", "INVENT_ID;Date"},
                                  {"InventIDWhNo", "INVENT_ID;WH_NO;Date"},
                                  {"byPart_No", "PART_NO;WH_NO;Date"}}};
  return def;
}

}  // namespace

TStockCardRpt::TStockCardRpt(TComponent* AOwner)
    : TWorkTableReportForm(AOwner, kStockCardKey, "Stock Status Detail by Item", "dbtbl4Tables", "dbsrc4Tables") {
  // The bands are laid out before the work table is created, so BuildBands may bind cells to field
  // names but must not read field values itself. Its reads sit inside lambdas that run at print
  // time.
  BuildBands();
  upTranslate();
  upAddCriteriaLines(*qrpPageHeader1, kCriteriaTop);
  // byPart_No sorts by item number, warehouse number and date, so the lines of a warehouse come
  // out in date order and the stored running balances read from top to bottom.
  upCreateWorkTable(StockCardWorkTableDef(), "byPart_No");
}

// Three column grids share one right edge. The detail widths add up to 810, and the item and
// warehouse grids are derived from the last entry of lefts, so widening a detail column stretches
// the description and the warehouse name by the same amount.
void TStockCardRpt::BuildBands() {
  upSetLandscape();
  const std::vector<int> widths = {70, 130, 60, 60, 60, 60, 70, 70, 80, 70, 80};
  const std::vector<int> lefts = ufColumnLefts(widths);
  const int right = lefts.back();
  // 130 + 60 + (right - 190) comes to right again, so the item row ends level with the detail row.
  // The 190 must follow any change to the first two widths.
  const std::vector<int> itemWidths = {130, 60, right - 190};
  const std::vector<int> itemLefts = ufColumnLefts(itemWidths);
  // The same rule applies here: 260 is the sum of the two outer columns of 130, and the warehouse
  // name takes what is left.
  const std::vector<int> whWidths = {130, right - 260, 130};
  const std::vector<int> whLefts = ufColumnLefts(whWidths);
  upAddColumnTitles({"ItemNo", "Unit", "Description"}, {"Item No.", "Unit", "Description"}, itemWidths);
  qrpPageHeader4 = upAddColumnTitles("qrpPageHeader4", {"WarehouseNo", "WarehouseName", "PreviousOnHand"},
                                     {"Warehouse No", "Warehouse Name", "Previous On Hand"}, whWidths);
  qrpPageHeader3 = upAddColumnTitles(
      "qrpPageHeader3",
      {"Date", "Company", "In", "Out", "Adjusted", "Assembly", "Balance", "UnitCost", "TotalCost", "SalePrice", "RefNo"},
      {"Date", "Company", "In", "Out", "Adjusted", "Assembly", "Balance", "Unit Cost", "Total Cost", "Sale Price",
       "Ref No."},
      widths);

  // Item and warehouse data sit in group headers, so they print once per group although each work
  // row repeats them.
  qrpGroupHeader0 = upAddLineBand("qrpGroupHeader0", rbGroupHeader, right);
  upAddTextCell(qrpGroupHeader0, "qrpDBTxtPartNo", dbsrc4Tables, "PART_NO", itemLefts[0], itemWidths[0]);
  upAddTextCell(qrpGroupHeader0, "qrpDBTxtUnitMeas", dbsrc4Tables, "UNIT_MEAS", itemLefts[1], itemWidths[1]);
  upAddTextCell(qrpGroupHeader0, "qrpDBTxtPartDesc", dbsrc4Tables, "PART_DESC", itemLefts[2], itemWidths[2]);

  qrpGroupHeader1 = upAddLineBand("qrpGroupHeader1", rbGroupHeader, right);
  upAddTextCell(qrpGroupHeader1, "qrpDBTxtWhNo", dbsrc4Tables, "WH_NO", whLefts[0], whWidths[0]);
  upAddTextCell(qrpGroupHeader1, "qrpDBTxtWhDesc", dbsrc4Tables, "WH_DESC", whLefts[1], whWidths[1]);
  // The previous on-hand prints also when 0; an assembly's cell stays empty.
  upAddComputedCell(qrpGroupHeader1, "qrpDBTxtPreviousBalance", whLefts[2], whWidths[2], false, [this] {
    if (dbtbl4Tables->FieldByName("PREV_SHOWN")->AsString() != "Y") return std::string();
    return ufValueText(TValueFormat::Fixed15, dbtbl4Tables->FieldByName("PREV_BAL")->AsFloat(), Formats());
  });

  qrpDetail = upAddLineBand("qrpDetail", rbDetail, right);
  upAddTextCell(qrpDetail, "qrpDBTxtDate", dbsrc4Tables, "Date", lefts[0], widths[0]);
  upAddTextCell(qrpDetail, "qrpDBTxtCompany", dbsrc4Tables, "Company", lefts[1], widths[1]);
  // Entry i belongs to detail column 2 + i: IN goes to column 2 and ASM to column 5. The order
  // must match the In, Out, Adjusted and Assembly titles above.
  const char* quantities[][2] = {{"qrpDBTxtIn", "IN"}, {"qrpDBTxtOut", "OUT"}, {"qrpDBTxtAdj", "ADJ"}, {"qrpDBTxtAsm", "ASM"}};
  for (int i = 0; i < 4; ++i) {
    upAddValueCell(qrpDetail, quantities[i][0], dbsrc4Tables, quantities[i][1], TValueFormat::Quantity, lefts[2 + i],
                   widths[2 + i]);
  }
  upAddValueCell(qrpDetail, "qrpDBCalcBalances", dbsrc4Tables, "BALANCE", TValueFormat::Quantity, lefts[6], widths[6]);
  upAddValueCell(qrpDetail, "qrpDBTxtUCost", dbsrc4Tables, "UCost", TValueFormat::UnitPrice, lefts[7], widths[7]);
  upAddValueCell(qrpDetail, "qrpDBCalcTCost", dbsrc4Tables, "TCOST", TValueFormat::UnitPrice, lefts[8], widths[8]);
  upAddValueCell(qrpDetail, "qrpDBTxtSPrice", dbsrc4Tables, "UPrice", TValueFormat::UnitPrice, lefts[9], widths[9]);
  upAddTextCell(qrpDetail, "qrpDBTxtRefNo", dbsrc4Tables, "RefNo", lefts[10], widths[10]);
  // Each detail row overwrites balance_ instead of adding to it, because WH_BALANCE is already a
  // running balance. After rows with 5 and then 12, balance_ is 12, the closing balance of the
  // warehouse.
  qrpDetail->BeforePrint = [this](TQRBand*, bool&) {
    balance_ = dbtbl4Tables->FieldByName("WH_BALANCE")->AsFloat();
  };

  // These four quantities are totalled in both footers, again in the order of columns 2 to 5. The
  // balance is left out because summing a running balance would count earlier movements again on
  // later lines.
  const char* sums[][2] = {{"In", "IN"}, {"Out", "OUT"}, {"Adj", "ADJ"}, {"Asm", "ASM"}};
  qrpGroupFooter1 = upAddLineBand("qrpGroupFooter1", rbGroupFooter, right);
  upAddKeyMarkCell(qrpGroupFooter1, "qrpDBTxtCompanySfx", dbsrc4Tables, "WH_NO", 1, lefts[1], widths[1]);
  for (int i = 0; i < 4; ++i) {
    upAddSumCell(qrpGroupFooter1, std::string("qrpDBCal") + sums[i][0] + "Sfx", dbsrc4Tables, sums[i][1],
                 TValueFormat::Quantity, lefts[2 + i], widths[2 + i], qrpGroupFooter1);
  }
  upAddSumCell(qrpGroupFooter1, "qrpDBTxtTcostSfx", dbsrc4Tables, "TCOST", TValueFormat::UnitPrice, lefts[8],
               widths[8], qrpGroupFooter1);
  // The closing balance moves to the item total once the warehouse footer has printed. With
  // warehouses closing at 12 and 3, itemBalance_ goes from 0 to 12 to 15. Clearing balance_ keeps
  // a warehouse's figure from being added twice.
  qrpGroupFooter1->AfterPrint = [this](TQRBand*, bool) {
    itemBalance_ += balance_;
    balance_ = 0;
  };

  qrpGroupFooter0 = upAddLineBand("qrpGroupFooter0", rbGroupFooter, right);
  upAddKeyMarkCell(qrpGroupFooter0, "qrpDBTxtCompanySfx1", dbsrc4Tables, "PART_NO", 1, lefts[1], widths[1]);
  for (int i = 0; i < 4; ++i) {
    upAddSumCell(qrpGroupFooter0, std::string("qrpDBCalc") + sums[i][0], dbsrc4Tables, sums[i][1],
                 TValueFormat::Quantity, lefts[2 + i], widths[2 + i], qrpGroupFooter0);
  }
  // The item balance total prints "0" when it is 0.
  upAddComputedCell(qrpGroupFooter0, "qrpDbTxtBalanceSfx", lefts[6], widths[6], true, [this] {
    return itemBalance_ == 0 ? std::string("0") : ufValueText(TValueFormat::Quantity, itemBalance_, Formats());
  });
  upAddSumCell(qrpGroupFooter0, "qrpDBTxtTCost", dbsrc4Tables, "TCOST", TValueFormat::UnitPrice, lefts[8], widths[8],
               qrpGroupFooter0);
  // The reset waits until after printing because the balance cell of this footer reads
  // itemBalance_. Without it the next item would start from the total of the previous one.
  qrpGroupFooter0->AfterPrint = [this](TQRBand*, bool) { itemBalance_ = 0; };

  // The item group is the outer one and the warehouse group the inner one. The item footer relies
  // on the footer of the item's last warehouse having run before it; otherwise that warehouse
  // would be missing from itemBalance_.
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField("INVENT_ID");
  qrpGroup->SetHeaderBand(qrpGroupHeader0);
  qrpGroup->SetFooterBand(qrpGroupFooter0);
  qrpGroup1 = new TQRGroup(this, qrpQuickReport);
  qrpGroup1->SetName("qrpGroup1");
  qrpGroup1->SetDataField("WHHD_ID");
  qrpGroup1->SetHeaderBand(qrpGroupHeader1);
  qrpGroup1->SetFooterBand(qrpGroupFooter1);
  upAddPageFooter(right);
}

// The sources are read once and used twice: to collect the movements, and in ParseTable to look up
// the listed items and the warehouse names. The third period value is true when the program's
// country setting equals kHeaderDateCountry.
void TStockCardRpt::InsertData() {
  TStockPeriod period{FromDate, ToDate, ProgramSettings().gCountry == kHeaderDateCountry};
  // The criteria narrow the items scanned and hide the lines, component
  // lines included, of items that do not pass them.
  const TStockSources sources = ufReadStockSources(ufCriteriaText());
  ParseTable(ufStockCard(ufCollectStockMovements(sources, period)), sources);
}

// Flattens the nested card of items, warehouses and lines into one row per line. A warehouse
// without lines therefore leaves no row and does not appear on the report.
void TStockCardRpt::ParseTable(const std::vector<TStockCardItem>& Card, const TStockSources& Sources) {
  // The ids go into a set so that the test for each card item does not scan the whole item list
  // again.
  std::unordered_set<std::string> listed;
  for (const TStockItem& item : Sources.Items) listed.insert(item.InventId);
  TCTable& work = *dbtbl4Tables;
  for (const TStockCardItem& item : Card) {
    // The card can hold items that are not in Sources.Items, such as components drawn in by an
    // assembly; they are skipped with their warehouses and lines.
    if (listed.count(item.InventId) == 0) continue;
    for (const TStockCardWarehouse& wh : item.Warehouses) {
      auto name = Sources.WarehouseNames.find(wh.WhhdId);
      // A warehouse id without a known name gives an empty description and the lines are still
      // written. Longer names are cut to 40 characters.
      const std::string whDesc = name != Sources.WarehouseNames.end() ? name->second.substr(0, 40) : std::string();
      for (const TStockCardLine& card : wh.Lines) {
        const TStockLine& l = card.Line;
        work.Append();
        work.FieldByName("INVENT_ID")->SetAsString(l.InventId);
        work.FieldByName("PART_NO")->SetAsString(l.PartNo);
        work.FieldByName("PART_DESC")->SetAsString(l.PartDesc.substr(0, 40));
        work.FieldByName("UNIT_MEAS")->SetAsString(l.UnitMeas);
        work.FieldByName("WHHD_ID")->SetAsString(l.WhhdId);
        work.FieldByName("WH_NO")->SetAsString(l.WhNo);
        work.FieldByName("WH_DESC")->SetAsString(whDesc);
        work.FieldByName("Company")->SetAsString(l.Company.substr(0, 30));
        // A line whose date is 0 leaves the field unset, so the zero is not stored as a real
        // calendar date.
        if (l.Date != 0) work.FieldByName("Date")->SetAsDateTime(l.Date);
        work.FieldByName("IN")->SetAsFloat(l.In);
        work.FieldByName("OUT")->SetAsFloat(l.Out);
        work.FieldByName("ADJ")->SetAsFloat(l.Adj);
        work.FieldByName("ASM")->SetAsFloat(l.Asm);
        work.FieldByName("UCost")->SetAsFloat(l.UCost);
        work.FieldByName("UPrice")->SetAsFloat(l.UPrice);
        work.FieldByName("RefNo")->SetAsString(l.RefNo);
        // The previous balance belongs to the warehouse but is repeated on each of its rows, so
        // the group header can read it from whichever row is current when it prints.
        work.FieldByName("PREV_BAL")->SetAsFloat(wh.PrevBal);
        work.FieldByName("PREV_SHOWN")->SetAsString(wh.PrevShown ? "Y" : "N");
        work.FieldByName("BALANCE")->SetAsFloat(card.Balance);
        work.FieldByName("TCOST")->SetAsFloat(card.TotalCost);
        work.FieldByName("WH_BALANCE")->SetAsFloat(card.Balance);
        work.Post();
      }
    }
  }
  // Appending leaves the table on the last row written, so it is moved back to the start for
  // reading.
  work.First();
}

// The footers clear these totals after printing, but a run that stops between two footers would
// leave a remainder, which must not enter the next run.
void TStockCardRpt::ResetTotals() {
  balance_ = 0;
  itemBalance_ = 0;
}

}  // namespace norvik
