/*
 * Lays out and fills the inventory transaction register, one section for each kind of transaction
 * with a total, and a grand total at the end. The constructor builds the bands, creates the work
 * table, and puts the criteria and the index on it. InsertData then writes the register's lines
 * into that table, and the bands read them back in kind and item order. The totals are not stored
 * but build up while the pages print: the detail band adds to the kind total, the group footer
 * passes it on to the grand total, and the summary shows the result. ResetTotals puts this running
 * state back to its start.
 */
#include "reports/inventory/forms/transaction_register_form.h"

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"

namespace norvik {

namespace {

// The definition is built on the first call and shared from then on. The sizes of RefNo, Tran_Type
// and PART_DESC (25, 30 and 40) are the lengths InsertData cuts its texts to, so a size and its
// cut must change together.
const TWorkTableDef& RegisterWorkTableDef() {
  static const TWorkTableDef def{{{"INVENT_ID", ftString, 6},
                                  {"RefNo", ftString, 25},
                                  {"Tran_Type", ftString, 30},
                                  // The kind's place among the kinds sorted by their texts: the
                                  // group key, since a stored text loses its trailing blank and
                                  // "Inventory Receipt " is a kind apart from "Inventory Receipt".
                                  {"Kind", ftInteger},
                                  {"Part_No", ftString, 16},
                                  {"PART_DESC", ftString, 40},
                                  {"Date", ftDate},
                                  {"Qty", ftFloat},
                                  {"Cur_ID", ftString, 6},
                                  {"Rate_Fr", ftFloat},
                                  {"Rate_To", ftFloat},
                                  {"Unit_Cost", ftFloat},
                                  {"Extended_Cost", ftCurrency},
                                  // What the kind total adds: the extended cost, or
                                  // with conversion off its home-currency value.
                                  {"Counted", ftCurrency}},
                                 {{"Transaction", "Kind;Part_No", false}}};
  return def;
}

}  // namespace

TInventoryTransactionRegisterRpt::TInventoryTransactionRegisterRpt(TComponent* AOwner)
    : TWorkTableReportForm(AOwner, "InventoryTransactionRegister", "Inventory Transaction Register", "dbtbl4Tables",
                           "dbsrc4Tables") {
  BuildBands();
  upTranslate();
  upCreateWorkTable(RegisterWorkTableDef());
  // The criteria act on the printed lines.
  upApplyCriteria(*dbtbl4Tables);
  // The index sorts by Kind and then Part_No. The group breaks whenever Kind changes, so in
  // another order one kind could print as several sections, each with its own partial total.
  dbtbl4Tables->SetIndexName("Transaction");
}

void TInventoryTransactionRegisterRpt::BuildBands() {
  const std::vector<int> widths = {100, 160, 150, 70, 65, 40, 75, 95};
  const std::vector<int> lefts = ufColumnLefts(widths);
  // The last entry is the right edge of the page, used as the width of the full-width bands and
  // cells. The eight widths add up to 755.
  const int right = lefts.back();
  upAddColumnTitles({"Type"}, {"Type"}, {right});
  qrpPageHeader3 = upAddColumnTitles(
      "qrpPageHeader3", {"ItemNo", "Description", "RefNo", "Date", "Quantity", "Curr", "UnitCost", "ExtendedCost"},
      {"Item No.", "Description", "Ref No.", "Date", "Quantity", " Curr", "Unit Cost", "Extended Cost"}, widths);

  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, right);
  upAddTextCell(qrpGroupHeader, "qrpDBTxtTranType", dbsrc4Tables, "Tran_Type", 0, right);
  // A new section must name its first item even if the section before ended on the same one. If
  // kind 1 ends with item A100 and kind 2 starts with A100, the number alone would not differ from
  // lastPartNo_ and the item would stay blank.
  qrpGroupHeader->AfterPrint = [this](TQRBand*, bool) { firstLine_ = true; };

  qrpSubDetail = upAddLineBand("qrpSubDetail", rbDetail, right);
  TQRDBText* partNo = upAddTextCell(qrpSubDetail, "qrpDBTxtPartNo", dbsrc4Tables, "Part_No", lefts[0], widths[0]);
  TQRDBText* partDesc =
      upAddTextCell(qrpSubDetail, "qrpDBTxtPartDesc", dbsrc4Tables, "PART_DESC", lefts[1], widths[1]);
  upAddTextCell(qrpSubDetail, "qrpDBTxtRefNo", dbsrc4Tables, "RefNo", lefts[2], widths[2]);
  upAddTextCell(qrpSubDetail, "qrpDBTxtDate", dbsrc4Tables, "Date", lefts[3], widths[3]);
  upAddValueCell(qrpSubDetail, "qrpDBTxtQty", dbsrc4Tables, "Qty", TValueFormat::Quantity, lefts[4], widths[4]);
  qrpDBTxtCurr = upAddTextCell(qrpSubDetail, "qrpDBTxtCurr", dbsrc4Tables, "Cur_ID", lefts[5], widths[5]);
  qrpDBTxtCurr->SetVisible(ProgramSettings().gMultipleCurrency);
  upAddValueCell(qrpSubDetail, "qrpDBTxtUnitCost", dbsrc4Tables, "Unit_Cost", TValueFormat::UnitPrice, lefts[6],
                 widths[6]);
  upAddValueCell(qrpSubDetail, "qrpDBTxtExtendedCost", dbsrc4Tables, "Extended_Cost", TValueFormat::Amount,
                 lefts[7], widths[7]);
  // The item number and description print once per item within a kind.
  qrpSubDetail->BeforePrint = [this, partNo, partDesc](TQRBand*, bool&) {
    // The comparison needs lastPartNo_ from the line before, so it is made before both members are
    // updated below.
    const std::string no = dbtbl4Tables->FieldByName("Part_No")->AsString();
    const bool show = firstLine_ || no != lastPartNo_;
    partNo->SetVisible(show);
    partDesc->SetVisible(show);
    lastPartNo_ = no;
    firstLine_ = false;
    // The kind total grows here, as each line is about to print, so the group footer finds it
    // complete. It adds Counted and not Extended_Cost, because the printed costs may be in
    // different currencies.
    kindTotal_ += dbtbl4Tables->FieldByName("Counted")->AsCurrency();
  };

  // With several currencies in use the home currency follows the translated word, as in "Total
  // USD" when the home currency is USD; otherwise the word stands alone.
  const auto totalLabel = [](const char* Word) {
    const std::string text = ufTranslateText(Word);
    return ProgramSettings().gMultipleCurrency ? text + " " + ProgramSettings().gHomeCurrency : text;
  };
  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  // The labels span the currency and unit cost columns: "Grand Total" and
  // the currency id are wider than either.
  const int labelLeft = lefts[5];
  // The label starts at the currency column and is 40 + 75 = 115 wide, which ends it where the
  // extended cost column begins.
  const int labelWidth = widths[5] + widths[6];
  upAddComputedCell(qrpGroupFooter, "qrpLblGroupFooterSfx", labelLeft, labelWidth, false,
                    [totalLabel] { return totalLabel("Total"); });
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtGroupTotal", lefts[7], widths[7], false,
                    [this] { return ufValueText(TValueFormat::Amount, kindTotal_, Formats()); });
  // This runs after the footer has shown the kind total. Clearing it any earlier would print an
  // empty total, and not clearing it would carry this kind's sum into the next one.
  qrpGroupFooter->AfterPrint = [this](TQRBand*, bool) {
    grandTotal_ += kindTotal_;
    kindTotal_ = Currency();
  };

  qrpSummary = upAddLineBand("qrpSummary", rbSummary, right);
  upAddComputedCell(qrpSummary, "qrpblSummarySfx", labelLeft, labelWidth, true,
                    [totalLabel] { return totalLabel("Grand Total"); });
  upAddComputedCell(qrpSummary, "qrpDBTxtGrandTotalSfx", lefts[7], widths[7], true,
                    [this] { return ufValueText(TValueFormat::Total, grandTotal_, Formats()); });

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  // Grouping goes by the number, while the header prints the text in Tran_Type.
  qrpGroup->SetDataField("Kind");
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetFooterBand(qrpGroupFooter);
  upAddPageFooter(right);
}

void TInventoryTransactionRegisterRpt::InsertData() {
  TRegisterOptions options;
  options.FromDate = FromDate;
  options.ToDate = ToDate;
  options.MultipleCurrency = ProgramSettings().gMultipleCurrency;
  options.Convert = ufConvertCurrency(Caption());
  options.HomeCurId = ProgramSettings().gHomeCurrency;
  options.Translate = [](const std::string& Text) { return ufTranslateText(Text); };
  const TStockSources sources = ufReadStockSources();
  // The register lines carry only the item id, so the descriptions are looked up from the stock
  // items. If an id occurs twice, emplace keeps the first description.
  std::unordered_map<std::string, std::string> descriptions;
  for (const TStockItem& item : sources.Items) descriptions.emplace(item.InventId, item.PartDesc);
  const TInventoryRegister report = ufInventoryTransactionRegister(sources, options);
  TCTable& work = *dbtbl4Tables;
  // Kinds are numbered from 1 in the order of report.Groups, so that order becomes the printed
  // order of the sections.
  int kind = 0;
  for (const TRegisterGroup& group : report.Groups) {
    ++kind;
    for (const TRegisterLine& line : group.Lines) {
      work.Append();
      work.FieldByName("Kind")->SetAsInteger(kind);
      work.FieldByName("INVENT_ID")->SetAsString(line.InventId);
      work.FieldByName("RefNo")->SetAsString(line.RefNo.substr(0, 25));
      work.FieldByName("Tran_Type")->SetAsString(line.TranType.substr(0, 30));
      work.FieldByName("Part_No")->SetAsString(line.PartNo);
      // An id missing from the map yields an empty description, because operator[] adds an empty
      // entry for it.
      work.FieldByName("PART_DESC")->SetAsString(descriptions[line.InventId].substr(0, 40));
      // A date of 0 means that the line has none. The field is then left unset, where writing 0
      // would store a real day.
      if (line.Date != 0) work.FieldByName("Date")->SetAsDateTime(line.Date);
      work.FieldByName("Qty")->SetAsFloat(line.Qty);
      work.FieldByName("Cur_ID")->SetAsString(line.CurId);
      work.FieldByName("Rate_Fr")->SetAsFloat(line.RateFr);
      work.FieldByName("Rate_To")->SetAsFloat(line.RateTo);
      work.FieldByName("Unit_Cost")->SetAsFloat(line.UnitCost);
      work.FieldByName("Extended_Cost")->SetAsCurrency(line.ExtendedCost);
      work.FieldByName("Counted")->SetAsCurrency(line.Counted);
      work.Post();
    }
  }
  work.First();
}

// The group footer clears only the kind total, so the grand total still holds its last sum after a
// printing. Without this reset a second run would add to it.
void TInventoryTransactionRegisterRpt::ResetTotals() {
  kindTotal_ = Currency();
  grandTotal_ = Currency();
  lastPartNo_.clear();
  firstLine_ = true;
}

}  // namespace norvik
