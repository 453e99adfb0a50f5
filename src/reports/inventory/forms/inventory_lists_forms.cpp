/*
 * Lays out and fills five inventory reports on one shared base. Each constructor hands a
 * work-table definition to the base, which creates the table, then describes its columns, turns
 * their widths into left positions and adds title, line and footer bands. At generation InsertData
 * runs the report's Fill, which takes plain rows from the inventory functions and appends them to
 * the work table, then goes back to the first row. Printing reads that table row by row. Handlers
 * on the bands gather sums and group keys in members as the rows pass, so footers print from those
 * members and not from the current row.
 */
#include "reports/inventory/forms/inventory_lists_forms.h"

#include <exception>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/notices.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/exceptions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"

namespace norvik {

namespace {

// The definitions here are function-local statics because the form keeps only a reference to its
// definition, so the object must outlive the form. Field names must match the strings used in the
// report's columns and in its Fill, since both look fields up by name. HAS_WH is "Y" on a row that
// carries a warehouse and "N" on the single row of an item without one.
const TWorkTableDef& InventoryListDef() {
  static const TWorkTableDef def{{{"PART_NO", ftString, 16},
                                  {"CATAGORY", ftString, 16},
                                  {"PART_DESC", ftString, 60},
                                  {"UNIT_MEAS", ftString, 4},
                                  {"VEND_NAME", ftString, 50},
                                  {"UNIT_PRICE", ftFloat},
                                  {"WH_NO", ftString, 10},
                                  {"WH_DESC", ftString, 40},
                                  {"QTY_ONHAND", ftFloat},
                                  {"HAS_WH", ftString, 1}},
                                 {}};
  return def;
}

// The level fields end in the letters A to E because the report's constructor builds their names
// as "UNIT_PRICE_" plus the letter. A level added here also needs a letter there, a value in Fill
// and a longer PriceLabels array.
const TWorkTableDef& PriceListDef() {
  static const TWorkTableDef def{{{"PART_NO", ftString, 16},
                                  {"PART_DESC", ftString, 60},
                                  {"UNIT_PRICE", ftFloat},
                                  {"UNIT_PRICE_A", ftFloat},
                                  {"UNIT_PRICE_B", ftFloat},
                                  {"UNIT_PRICE_C", ftFloat},
                                  {"UNIT_PRICE_D", ftFloat},
                                  {"UNIT_PRICE_E", ftFloat}},
                                 {}};
  return def;
}

// WH_ADD1 to WH_ADD4 take Address[0] to Address[3] in Fill and are read back in the same order
// when each row's address is laid out.
const TWorkTableDef& WarehouseListDef() {
  static const TWorkTableDef def{{{"WH_NO", ftString, 10},
                                  {"WH_DESC", ftString, 40},
                                  {"WH_ADD1", ftString, 40},
                                  {"WH_ADD2", ftString, 40},
                                  {"WH_ADD3", ftString, 40},
                                  {"WH_ADD4", ftString, 40},
                                  {"WH_PHONE", ftString, 16},
                                  {"WH_CONT", ftString, 50}},
                                 {}};
  return def;
}

// The descriptions are shorter here than in the inventory list (30 and 40 characters against 40
// and 60), and Fill cuts to these sizes. The index sorts by warehouse id, then by item, and the
// report selects it by name.
const TWorkTableDef& WorksheetDef() {
  static const TWorkTableDef def{{{"WHHD_ID", ftString, 6},
                                  {"WH_NO", ftString, 10},
                                  {"WH_DESC", ftString, 30},
                                  {"PART_NO", ftString, 16},
                                  {"PART_DESC", ftString, 40},
                                  {"UNIT_MEAS", ftString, 4},
                                  {"QTY_ONHAND", ftFloat}},
                                 {{"byWHID_PARTNO", "WHHD_ID;PART_NO"}}};
  return def;
}

// FIRST_OF_DATE holds "Y" on the first row of a date and "N" on the others; the date cell reads it
// to decide whether to print.
const TWorkTableDef& AdjustmentDetailDef() {
  static const TWorkTableDef def{{{"ADJ_DATE", ftDate},
                                  {"PART_NO", ftString, 16},
                                  {"PART_DESC", ftString, 60},
                                  {"WH_DESC", ftString, 40},
                                  {"QTY_ADJ", ftFloat},
                                  {"PART_COST", ftFloat},
                                  {"AMOUNT", ftCurrency},
                                  {"DATE_SUM", ftCurrency},
                                  {"FIRST_OF_DATE", ftString, 1}},
                                 {}};
  return def;
}

// A quantity that prints "0" when it is zero.
std::string ufQtyOrZero(double Qty, const TReportFormats& Formats) {
  // The comparison is exact. A sum such as 0.1 + 0.2 - 0.3 leaves a tiny remainder in a double and
  // so goes through ufValueText instead of printing as "0".
  return Qty == 0 ? std::string("0") : ufValueText(TValueFormat::Quantity, Qty, Formats);
}

}  // namespace

// The initializers follow the member order of TInventoryColumn. The Quantity format only fills the
// last member: upAddCells doesn't read the format of a text column.
TInventoryColumn ufInvText(std::string Word, std::string Caption, std::string Field, int Width) {
  return {std::move(Word), std::move(Caption), std::move(Field), Width, true, TValueFormat::Quantity};
}

TInventoryColumn ufInvValue(std::string Word, std::string Caption, std::string Field, TValueFormat Format, int Width) {
  return {std::move(Word), std::move(Caption), std::move(Field), Width, false, Format};
}

// Size counts bytes of the std::string. A 65-byte description cut to 60 loses its last 5 bytes,
// while a text of 60 bytes or fewer comes back unchanged.
std::string ufInvCut(const std::string& Text, std::size_t Size) {
  return Text.size() > Size ? Text.substr(0, Size) : Text;
}

// ---- The base -------------------------------------------------------------------------------

TInventoryWorkReportForm::TInventoryWorkReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title,
                                                   std::string_view TableName, std::string_view SourceName,
                                                   const TWorkTableDef& Def)
    : TWorkTableReportForm(AOwner, Key, Title, TableName, SourceName), def_(Def) {
  // Runs in the base constructor, so the work table is created before a derived constructor binds
  // cells to it or selects an index.
  upCreateWorkTable(def_);
}

// EAbort passes through without a notice. Another standard exception is shown first and then
// turned into EAbort, so the caller sees one kind of exception for both cases. Appending leaves
// the table on its last row, hence the move to the first row before printing starts.
void TInventoryWorkReportForm::InsertData() {
  try {
    Fill();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& error) {
    ShowNotice(TNoticeKind::Message, error.what());
    throw EAbort();
  }
  dbtblWork->First();
}

void TInventoryWorkReportForm::upAppendRow(const std::vector<std::pair<const char*, Variant>>& Values) {
  dbtblWork->Append();
  for (const auto& [field, value] : Values) {
    // A skipped value leaves the field as Append made it. An unknown field name matters only for a
    // value that is present, because the lookup happens after this test.
    if (!value.IsNull() && !value.IsEmpty()) dbtblWork->FieldByName(field)->SetAsVariant(value);
  }
  dbtblWork->Post();
}

// Both settings belong together: without the first the run would still read a period, and without
// the second the label would stay on the page.
void TInventoryWorkReportForm::upNoPeriod() {
  GenerationSteps.ReadPeriod = false;
  qrpLblPeriod->SetVisible(false);
}

std::vector<int> TInventoryWorkReportForm::ufWidths(const std::vector<TInventoryColumn>& Columns) {
  std::vector<int> widths;
  for (const TInventoryColumn& c : Columns) widths.push_back(c.Width);
  return widths;
}

// Splits the columns into the three parallel lists that the base method takes, so words, captions
// and widths keep the same order and length.
TQRBand* TInventoryWorkReportForm::upAddTitles(std::string_view BandName, const std::vector<TInventoryColumn>& Columns) {
  std::vector<std::string> words, captions;
  for (const TInventoryColumn& c : Columns) {
    words.push_back(c.Word);
    captions.push_back(c.Caption);
  }
  // The second page header has its own overload without a band name. Other bands, such as
  // "qrpPageHeader3", go through the overload that takes the name.
  if (BandName == "qrpPageHeader2") return TAnalysisReportForm::upAddColumnTitles(words, captions, ufWidths(Columns));
  return TAnalysisReportForm::upAddColumnTitles(BandName, words, captions, ufWidths(Columns));
}

// Lefts must have one entry per column plus a last one for the right edge, because its last
// element sets the band's width while upAddCells uses the leading ones as cell positions.
TQRBand* TInventoryWorkReportForm::upAddDetailColumns(const std::vector<TInventoryColumn>& Columns,
                                                      const std::vector<int>& Lefts) {
  upAddTitles("qrpPageHeader2", Columns);
  TQRBand* detail = upAddLineBand("qrpDetail", rbDetail, Lefts.back());
  upAddCells(detail, Columns, Lefts);
  return detail;
}

// Only builds titles, bands and cells. The caller still has to create the group with upAddGroup
// and, if the footer has kept cells, call upKeepValues from the header's handler. Item and Line
// share one form, so their words must differ or two controls would get the same name.
std::pair<TQRBand*, TQRBand*> TInventoryWorkReportForm::upAddItemLineBands(
    const std::vector<TInventoryColumn>& Item, const std::vector<int>& ItemLefts,
    const std::vector<TInventoryColumn>& Line, const std::vector<int>& Lefts, int Right, std::string_view DetailName) {
  upAddTitles("qrpPageHeader2", Item);
  upAddTitles("qrpPageHeader3", Line);
  TQRBand* header = upAddLineBand("qrpGroupHeader", rbGroupHeader, Right);
  upAddCells(header, Item, ItemLefts);
  TQRBand* detail = upAddLineBand(DetailName, rbDetail, Right);
  upAddCells(detail, Line, Lefts);
  return {header, detail};
}

// Lefts needs at least as many entries as Columns, and extra ones are ignored. The control name
// comes from the column's word, and constructors later find cells by that name: the word "OnHand"
// gives "qrpDBTxtOnHand". Changing a word therefore also means changing the lookups.
void TInventoryWorkReportForm::upAddCells(TQRBand* Band, const std::vector<TInventoryColumn>& Columns,
                                          const std::vector<int>& Lefts) {
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    const TInventoryColumn& c = Columns[i];
    if (c.Text) {
      upAddTextCell(Band, "qrpDBTxt" + c.Word, dbsrcWork, c.Field, Lefts[i], c.Width);
    } else {
      upAddValueCell(Band, "qrpDBTxt" + c.Word, dbsrcWork, c.Field, c.Format, Lefts[i], c.Width);
    }
  }
}

// Registers the field for upKeepValues and adds a cell whose text is computed when the footer
// prints. The lambda holds its own copy of the field name, since the string_view may refer to text
// that is gone by then. If nothing has been kept yet, the map lookup inserts a default Variant.
void TInventoryWorkReportForm::upAddKeptCell(TQRBand* Footer, std::string_view Name, std::string_view Field,
                                             TValueFormat Format, int Left, int Width) {
  keptFields_.emplace_back(Field);
  upAddComputedCell(Footer, Name, Left, Width, false, [this, Format, field = std::string(Field)] {
    const Variant& value = kept_[field];
    if (value.IsNull() || value.IsEmpty()) return std::string();
    // Currency values stay in their own type instead of passing through a double, so the amount
    // reaches the formatter without binary rounding.
    if (value.VarType() == TVarType::Currency) return ufValueText(Format, value.AsCurrency(), Formats());
    return ufValueText(Format, value.AsFloat(), Formats());
  });
}

// The cell is bound to Field through Source, unlike a kept cell, which prints a stored value.
// Source therefore has to stand on the right record when the footer prints. A key of "A100" comes
// out as "<<  A100 >>".
void TInventoryWorkReportForm::upAddItemMarkCell(TQRBand* Footer, std::string_view Name, TDataSource* Source,
                                                 std::string_view Field, int Left, int Width) {
  TQRDBText* text = upAddTextCell(Footer, Name, Source, Field, Left, Width);
  text->OnPrint = [](TComponent*, std::string& Value) { Value = "<<  " + Value + " >>"; };
}

// The bands must exist before this call, because the group only links to them. A null band is left
// unset, as for the worksheet, which has no footer, and the adjustment report, which has no
// header.
TQRGroup* TInventoryWorkReportForm::upAddGroup(std::string_view Field, TQRBand* Header, TQRBand* Footer) {
  auto* group = new TQRGroup(this, qrpQuickReport);
  group->SetName("qrpGroup");
  group->SetDataField(Field);
  if (Header != nullptr) group->SetHeaderBand(Header);
  if (Footer != nullptr) group->SetFooterBand(Footer);
  return group;
}

// Overwrites the values of the previous group, so it has to run while the table is still on a row
// of the group being printed. A field registered by two cells is simply stored twice under the
// same key.
void TInventoryWorkReportForm::upKeepValues() {
  for (const std::string& field : keptFields_) kept_[field] = dbtblWork->FieldByName(field)->AsVariant();
}

// ---- Inventory List -------------------------------------------------------------------------

TInventoryListRpt::TInventoryListRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "InventoryList", "Inventory List", "dbtblInventoryList", "dbsrcInventor",
                               InventoryListDef()) {
  upSetLandscape();
  upNoPeriod();
  const std::vector<TInventoryColumn> item = {
      ufInvText("ItemNo", "Item No.", "PART_NO", 110),        ufInvText("Category", "Category", "CATAGORY", 100),
      ufInvText("Description", "Description", "PART_DESC", 300), ufInvText("Unit", "Unit", "UNIT_MEAS", 60),
      ufInvText("Vendor", "Vendor", "VEND_NAME", 260),
      ufInvValue("UPrice", "Unit Price", "UNIT_PRICE", TValueFormat::UnitPrice, 120)};
  const std::vector<int> itemLefts = ufColumnLefts(ufWidths(item));
  const int right = itemLefts.back();
  // The last width is what remains after 110 + 400 = 510, so the warehouse line ends at the same
  // right edge as the item line. The item widths add up to 950, which leaves 440 for On Hand if
  // the lefts start at 0. Changing either of the first two widths means changing the 510 too.
  const std::vector<TInventoryColumn> warehouse = {ufInvText("WarehouseNo", "Warehouse No", "WH_NO", 110),
                                                   ufInvText("WarehouseName", "Warehouse Name", "WH_DESC", 400),
                                                   ufInvValue("OnHand", "On Hand", "QTY_ONHAND", TValueFormat::Quantity,
                                                              right - 510)};
  const std::vector<int> whLefts = ufColumnLefts(ufWidths(warehouse));
  upAddTitles("qrpPageHeader2", item);
  qrpPageHeader3 = upAddTitles("qrpPageHeader3", warehouse);

  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, right);
  upAddCells(qrpGroupHeader, item, itemLefts);
  // The item number is saved while the table is on the item's first row. By the time the footer
  // prints, the table may already be on the next item, so the footer uses partNo_.
  qrpGroupHeader->BeforePrint = [this](TQRBand*, bool&) { partNo_ = dbtblWork->FieldByName("PART_NO")->AsString(); };

  qrpSubdetail = upAddLineBand("qrpSubdetail", rbDetail, right);
  upAddCells(qrpSubdetail, warehouse, whLefts);
  qrpSubdetail->BeforePrint = [this](TQRBand*, bool& PrintBand) {
    // An item without warehouse rows prints its item line and footer only.
    PrintBand = dbtblWork->FieldByName("HAS_WH")->AsString() == "Y";
    // The sum is built while the lines print, and only from rows that carry a warehouse.
    // Quantities of 5 and 3 give a footer total of 8; an item whose only row has "N" adds nothing
    // and its footer shows "0".
    if (PrintBand) onHand_ += dbtblWork->FieldByName("QTY_ONHAND")->AsFloat();
  };
  // A zero quantity prints as the field's own text.
  if (auto* onHand = dynamic_cast<TQRDBText*>(FindComponent("qrpDBTxtOnHand"))) {
    onHand->OnPrint = [this](TComponent*, std::string& Value) {
      Value = ufQtyOrZero(dbtblWork->FieldByName("QTY_ONHAND")->AsFloat(), Formats());
    };
  }

  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtItemNoSfx", itemLefts[2], item[2].Width, false, [this] {
    return "<<  " + ufTranslateText("For Item No.:") + " " + partNo_ + " >>";
  });
  upAddLabelCell(qrpGroupFooter, "qrpLblTotal", "Total", itemLefts[1], item[1].Width, true);
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtGroupSum", whLefts[2], warehouse[2].Width, true,
                    [this] { return ufQtyOrZero(onHand_, Formats()); });
  // Cleared after the footer has printed, not before, because the total cell reads onHand_ while
  // the footer prints. Without this the next item would start from this item's stock.
  qrpGroupFooter->AfterPrint = [this](TQRBand*, bool) { onHand_ = 0; };

  qrpGroup = upAddGroup("PART_NO", qrpGroupHeader, qrpGroupFooter);
  upAddPageFooter(right);
  upTranslate();
}

// Writes one row per item and warehouse, repeating the item's values in each. An item in three
// warehouses gives three rows with the same PART_NO, which the group prints under one header.
void TInventoryListRpt::Fill() {
  for (const TInventoryListItem& line : ufInventoryList(ufCriteriaText())) {
    const TListItem& i = line.Item;
    std::vector<std::pair<const char*, Variant>> item = {{"PART_NO", Variant(i.PartNo)},
                                                         {"CATAGORY", Variant(i.Catagory)},
                                                         {"PART_DESC", Variant(ufInvCut(i.PartDesc, 60))},
                                                         {"UNIT_MEAS", Variant(i.UnitMeas)},
                                                         {"VEND_NAME", Variant(line.VendName)},
                                                         {"UNIT_PRICE", Variant(i.UnitPrice)}};
    // The item still gets one row, otherwise it would be absent from the report. Its warehouse
    // fields stay unset, and HAS_WH "N" suppresses the line band.
    if (line.Warehouses.empty()) {
      item.push_back({"HAS_WH", Variant("N")});
      upAppendRow(item);
      continue;
    }
    for (const TInventoryListWarehouse& w : line.Warehouses) {
      // Each warehouse starts from a fresh copy, so the pairs added for one warehouse don't pile
      // up in the next row.
      auto row = item;
      row.push_back({"WH_NO", Variant(w.WhNo)});
      row.push_back({"WH_DESC", Variant(ufInvCut(w.WhDesc, 40))});
      row.push_back({"QTY_ONHAND", Variant(w.OnHand)});
      row.push_back({"HAS_WH", Variant("Y")});
      upAppendRow(row);
    }
  }
}

// ---- Multiple-Level Price List --------------------------------------------------------------

TMultiLevelPriceListRpt::TMultiLevelPriceListRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "MultiLevelPriceList", "Multiple-Level Price List", "dbtblPriceList",
                               "dbsrcInventor", PriceListDef()) {
  upSetLandscape();
  upNoPeriod();
  std::vector<TInventoryColumn> columns = {ufInvText("ItemNo", "Item No.", "PART_NO", 110),
                                           ufInvText("Description", "Description", "PART_DESC", 280),
                                           ufInvValue("UnitPrice", "Unit Price", "UNIT_PRICE", TValueFormat::UnitPrice, 100)};
  const char* levels[] = {"A", "B", "C", "D", "E"};
  for (const char* level : levels) {
    // Level "A" gives the word "PriceA", the field "UNIT_PRICE_A" and the temporary title "Unit",
    // which InitPriceCaption replaces once the label is found.
    columns.push_back(ufInvValue(std::string("Price") + level, "Unit", std::string("UNIT_PRICE_") + level,
                                 TValueFormat::UnitPrice, 100));
  }
  const std::vector<int> lefts = ufColumnLefts(ufWidths(columns));
  qrpDetail = upAddDetailColumns(columns, lefts);
  upAddPageFooter(lefts.back());
  upTranslate();
  // The title labels are found by the names built from the column words, for example
  // "qrpLblPriceA". A label that isn't found stays null and is skipped when the captions are set.
  // The lookup must come before InitPriceCaption, which works on this array.
  for (int i = 0; i < 5; ++i) {
    PriceLabels[i] = dynamic_cast<TQRLabel*>(FindComponent(std::string("qrpLblPrice") + levels[i]));
  }
  InitPriceCaption();
}

// Reads one settings text and lets ufPriceLevelCaptions split it into five captions. A failed read
// leaves the text empty and the report still opens, since missing titles are no reason to refuse
// the list. It is called after upTranslate, so the captions set here are the last ones written.
void TMultiLevelPriceListRpt::InitPriceCaption() {
  // The form is passed as the table's owner, so the function doesn't delete it. Each call creates
  // another table object.
  auto* settings = new TCTable(this);
  settings->SetDatabaseName("Norvikdbase");
  settings->SetTableName("sysrsc.db");
  std::string text;
  try {
    text = ufGetRsc(*settings, "Price_Desc", "RscMemo");
  } catch (const std::exception&) {
    // Without the settings table the levels have no captions.
  }
  const std::array<std::string, 5> captions = ufPriceLevelCaptions(text);
  for (int i = 0; i < 5; ++i) {
    if (PriceLabels[i] != nullptr) PriceLabels[i]->SetCaption(captions[i]);
  }
}

void TMultiLevelPriceListRpt::Fill() {
  // The criteria text goes through ufStockItemFilter before the items are read, so the filter used
  // here isn't the bare criteria text.
  for (const TListItem& i : ufReadListItems(ufStockItemFilter(ufCriteriaText()))) {
    // LevelPrices[0] to [4] pair with the letters A to E. The titles use the same order, so a
    // change on one side would put prices under the wrong level name.
    upAppendRow({{"PART_NO", Variant(i.PartNo)},
                 {"PART_DESC", Variant(ufInvCut(i.PartDesc, 60))},
                 {"UNIT_PRICE", Variant(i.UnitPrice)},
                 {"UNIT_PRICE_A", Variant(i.LevelPrices[0])},
                 {"UNIT_PRICE_B", Variant(i.LevelPrices[1])},
                 {"UNIT_PRICE_C", Variant(i.LevelPrices[2])},
                 {"UNIT_PRICE_D", Variant(i.LevelPrices[3])},
                 {"UNIT_PRICE_E", Variant(i.LevelPrices[4])}});
  }
}

// ---- Warehouse List -------------------------------------------------------------------------

TWarehouseListRpt::TWarehouseListRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "WarehouseList", "Warehouse List", "dbtblWhhd", "dbsrcWhhd",
                               WarehouseListDef()) {
  upNoPeriod();
  const std::vector<TInventoryColumn> columns = {
      ufInvText("WarehouseNo", "Warehouse No.", "WH_NO", 90), ufInvText("WarehouseName", "Warehouse Name", "WH_DESC", 160),
      ufInvText("Address", "Address", "WH_ADD1", 230), ufInvText("Phone", "Phone", "WH_PHONE", 100),
      ufInvText("Contact", "Contact", "WH_CONT", 148)};
  const std::vector<int> lefts = ufColumnLefts(ufWidths(columns));
  qrpDetail = upAddDetailColumns(columns, lefts);
  const char* names[] = {"qrpDBTxtAddress", "qrpDBTxtAddressSfx", "qrpDBTxtAddressSfx1", "qrpDBTxtAddressSfx2"};
  const char* fields[] = {"WH_ADD1", "WH_ADD2", "WH_ADD3", "WH_ADD4"};
  // upAddDetailColumns has already made the first address cell from the word "Address", so it is
  // looked up and not created again. It is used below without a null check, which makes that word
  // part of the contract.
  AddressCells[0] = dynamic_cast<TQRDBText*>(FindComponent(names[0]));
  for (int i = 1; i < 4; ++i) {
    AddressCells[i] = AddDBText(this, qrpDetail, names[i], dbsrcWork, fields[i], lefts[2] + 2, 0);
  }
  // The four cells share the address column's left edge and width and differ only in their tops.
  // The 2 on the left and the 4 off the width leave a margin of 2 on each side, so a column 230
  // wide gets cells 226 wide.
  for (int i = 0; i < 4; ++i) {
    AddressCells[i]->SetBounds(lefts[2] + 2, kWarehouseAddressTops[i], columns[2].Width - 4, 17);
  }
  // The layout depends on the current row's address, so it is worked out again before each detail
  // line instead of once here.
  qrpQuickReport->BeforeDetail = [this](TComponent*) { qrpQuickReportBeforeDetail(); };
  upAddPageFooter(lefts.back());
  upTranslate();
}

// Reads the four address fields of the current row and applies the layout computed for them.
// Visibility and top are set for all four cells every time, because the cells still carry the
// state of the previous warehouse.
void TWarehouseListRpt::qrpQuickReportBeforeDetail() {
  std::array<std::string, 4> address;
  const char* fields[] = {"WH_ADD1", "WH_ADD2", "WH_ADD3", "WH_ADD4"};
  for (int i = 0; i < 4; ++i) address[i] = dbtblWork->FieldByName(fields[i])->AsString();
  const TWarehouseAddressLayout layout = ufWarehouseAddressLayout(address);
  for (int i = 0; i < 4; ++i) {
    AddressCells[i]->SetVisible(layout.Shown[i]);
    AddressCells[i]->SetTop(layout.Tops[i]);
  }
  qrpDetail->SetHeight(layout.BandHeight);
  // The border lines follow the band; the cell boxes take the full line height.
  for (int i = 0; i < qrpDetail->ControlCount(); ++i) {
    // Among the band's controls only shapes are resized. The rfind call with position 0 tests for
    // a name that begins with "qrpbsl"; those shapes get the band's height and the others the cell
    // height.
    auto* box = dynamic_cast<TQRShape*>(qrpDetail->Controls(i));
    if (box == nullptr) continue;
    box->SetHeight(box->Name().rfind("qrpbsl", 0) == 0 ? layout.BandHeight : layout.CellHeight);
  }
}

void TWarehouseListRpt::Fill() {
  for (const TListWarehouse& w : ufReadListWarehouses(ufCriteriaText())) {
    upAppendRow({{"WH_NO", Variant(w.WhNo)},
                 {"WH_DESC", Variant(w.WhDesc)},
                 {"WH_ADD1", Variant(w.Address[0])},
                 {"WH_ADD2", Variant(w.Address[1])},
                 {"WH_ADD3", Variant(w.Address[2])},
                 {"WH_ADD4", Variant(w.Address[3])},
                 {"WH_PHONE", Variant(w.Phone)},
                 {"WH_CONT", Variant(w.Contact)}});
  }
}

// ---- Inventory Physical Worksheet -----------------------------------------------------------

TInventoryPhysicalWorkSheetRpt::TInventoryPhysicalWorkSheetRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "InventoryPhysicalWorkSheet", "Inventory Physical Worksheet",
                               "dbtblInvPhyWkSheet", "dbsrcInvPhyWkSheet", WorksheetDef()) {
  upNoPeriod();
  // Grouping needs the rows of one warehouse next to each other. This index puts them in WHHD_ID
  // order, with the items sorted inside each warehouse, whatever order Fill appends them in.
  dbtblWork->SetIndexName("byWHID_PARTNO");
  // The last column has a title and a width but no field, so it must not reach upAddCells. The
  // width of 128 still counts towards the right edge.
  const std::vector<TInventoryColumn> items = {
      ufInvText("ItemNo", "Item No.", "PART_NO", 110), ufInvText("Description", "Description", "PART_DESC", 250),
      ufInvText("Unit", "Unit", "UNIT_MEAS", 50),
      ufInvValue("BookQty", "Book Quantity", "QTY_ONHAND", TValueFormat::Quantity, 110),
      ufInvText("PhysicalQty", "Physical Quantity", "", 128)};
  const std::vector<int> lefts = ufColumnLefts(ufWidths(items));
  const int right = lefts.back();
  // The name column takes what the first 110 leaves, so warehouse and item lines end at the same
  // right edge.
  const std::vector<TInventoryColumn> warehouse = {ufInvText("WarehouseNo", "Warehouse No", "WH_NO", 110),
                                                   ufInvText("WarehouseName", "Warehouse Name", "WH_DESC", right - 110)};
  const std::vector<int> whLefts = ufColumnLefts(ufWidths(warehouse));
  upAddTitles("qrpPageHeader2", items);
  qrpPageHeader3 = upAddTitles("qrpPageHeader3", warehouse);
  qrpPageHeader3->SetLinkBand(qrpPageHeader2);

  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, right);
  upAddCells(qrpGroupHeader, warehouse, whLefts);
  qrpSubdetail = upAddLineBand("qrpSubdetail", rbDetail, right);
  // Passes only the four columns that have a field; the fifth position gets an empty box instead.
  upAddCells(qrpSubdetail, {items[0], items[1], items[2], items[3]}, lefts);
  // The counted quantity is written by hand into an empty framed cell.
  upAddCellBox(qrpSubdetail, lefts[4], items[4].Width, false);
  if (auto* book = dynamic_cast<TQRDBText*>(FindComponent("qrpDBTxtBookQty"))) {
    book->OnPrint = [this](TComponent*, std::string& Value) {
      Value = ufQtyOrZero(dbtblWork->FieldByName("QTY_ONHAND")->AsFloat(), Formats());
    };
  }
  // Groups on the id and not on the printed warehouse number, in step with the index. There is no
  // footer because the worksheet has no totals.
  qrpGroup = upAddGroup("WHHD_ID", qrpGroupHeader, nullptr);
  upAddPageFooter(right);
  upTranslate();
}

void TInventoryPhysicalWorkSheetRpt::Fill() {
  for (const TWorksheetRow& r : ufPhysicalWorksheet(Caption())) {
    upAppendRow({{"WHHD_ID", Variant(r.WhhdId)},
                 {"WH_NO", Variant(r.WhNo)},
                 {"WH_DESC", Variant(ufInvCut(r.WhDesc, 30))},
                 {"PART_NO", Variant(r.PartNo)},
                 {"PART_DESC", Variant(ufInvCut(r.PartDesc, 40))},
                 {"UNIT_MEAS", Variant(r.UnitMeas)},
                 {"QTY_ONHAND", Variant(r.OnHand)}});
  }
}

// ---- Inventory Adjustment Detail ------------------------------------------------------------

TInventoryAdjustmentDetailRpt::TInventoryAdjustmentDetailRpt(TComponent* AOwner)
    : TInventoryWorkReportForm(AOwner, "InventoryAdjustmentDetail", "Inventory Adjustment Detail", "dbtblAdjust",
                               "dbsrcAdjust", AdjustmentDetailDef()) {
  // Unlike the other four reports, this one doesn't call upNoPeriod, so the period label and the
  // reading of a period stay in place.
  upSetLandscape();
  const std::vector<TInventoryColumn> columns = {
      ufInvText("Date", "Date", "ADJ_DATE", 90),
      ufInvText("ItemNo", "Item No.", "PART_NO", 110),
      ufInvText("Description", "Description", "PART_DESC", 260),
      ufInvText("WarehouseName", "Warehouse Name", "WH_DESC", 160),
      ufInvValue("AdjustedQuantity", "Adjusted Quantity", "QTY_ADJ", TValueFormat::Quantity, 120),
      ufInvValue("UnitCost", "Unit Cost", "PART_COST", TValueFormat::UnitPrice, 120),
      ufInvValue("Amount", "Amount", "AMOUNT", TValueFormat::Amount, 130)};
  const std::vector<int> lefts = ufColumnLefts(ufWidths(columns));
  const int right = lefts.back();
  qrpDetail = upAddDetailColumns(columns, lefts);
  // The date prints on the first line of each date only.
  if (auto* date = dynamic_cast<TQRDBText*>(FindComponent("qrpDBTxtDate"))) {
    date->OnPrint = [this](TComponent*, std::string& Value) {
      if (dbtblWork->FieldByName("FIRST_OF_DATE")->AsString() != "Y") Value.clear();
    };
  }
  // Runs for each line before it prints and gathers what the date footer needs. Keeping the date
  // in date_ lets the footer print its own group's date even after the table has moved on to the
  // next one.
  qrpDetail->BeforePrint = [this](TQRBand*, bool&) {
    date_ = dbtblWork->FieldByName("ADJ_DATE")->AsDateTime();
    dateSum_ += dbtblWork->FieldByName("AMOUNT")->AsCurrency();
  };

  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtUnitCostSfx", lefts[5], columns[5].Width, false,
                    [this] { return ufKeyMarkText(ufDateToText(Formats().DateFormat, date_), 1); });
  upAddComputedCell(qrpGroupFooter, "qrpDBCalcAmountSfx", lefts[6], columns[6].Width, false,
                    [this] { return ufValueText(TValueFormat::Amount, dateSum_, Formats()); });
  // Moves the finished date's sum into the grand total and clears it for the next date. Amounts of
  // 100 and 50 on one date and -30 on the next give footers of 150 and -30 and a summary of 120.
  // Doing this after printing matters, since the footer cell reads dateSum_ as it prints.
  qrpGroupFooter->AfterPrint = [this](TQRBand*, bool) {
    total_ += dateSum_;
    dateSum_ = Currency();
  };
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, right);
  upAddLabelCell(qrpSummary, "qrpLblTotal", "Total", lefts[5], columns[5].Width, true);
  upAddComputedCell(qrpSummary, "qrpDBCalcAmountSfx1", lefts[6], columns[6].Width, true,
                    [this] { return ufValueText(TValueFormat::Total, total_, Formats()); });
  qrpDetail->SetLinkBand(qrpGroupFooter);
  qrpGroupFooter->SetLinkBand(qrpSummary);

  // No header band: the date prints in the first line of its group, so only the footer is
  // attached.
  qrpGroup = upAddGroup("ADJ_DATE", nullptr, qrpGroupFooter);
  upAddPageFooter(right);
  upTranslate();
}

// Nothing else here clears total_, so without this reset a second run of the same form would add
// to the total of the first.
void TInventoryAdjustmentDetailRpt::ResetTotals() {
  dateSum_ = Currency();
  total_ = Currency();
  date_ = 0;
}

void TInventoryAdjustmentDetailRpt::Fill() {
  for (const TAdjustmentDetailDate& day : ufAdjustmentDetail(Caption()).Dates) {
    // Starts again for each date, so a date with three rows gets "Y", "N", "N". A date without
    // rows writes nothing and therefore prints neither a line nor a footer.
    bool first = true;
    for (const TAdjustmentDetailRow& r : day.Rows) {
      upAppendRow({{"ADJ_DATE", Variant::FromDate(r.Date)},
                   {"PART_NO", Variant(r.PartNo)},
                   {"PART_DESC", Variant(ufInvCut(r.PartDesc, 60))},
                   {"WH_DESC", Variant(ufInvCut(r.WhDesc, 40))},
                   {"QTY_ADJ", Variant(r.Qty)},
                   {"PART_COST", Variant(r.Cost)},
                   {"AMOUNT", Variant(r.Amount)},
                   {"DATE_SUM", Variant(day.Sum)},
                   {"FIRST_OF_DATE", Variant(first ? "Y" : "N")}});
      first = false;
    }
  }
}

}  // namespace norvik
