/*
 * Prints an account tree, grouped by section, with one or two columns of amounts and shares. The
 * member given to the constructor selects the title, the captions and the column layout, from
 * which the cells are placed. At each run InsertData reads the criteria and fills the work table,
 * keeping the computed figures in figures_. Rows print from the work table, while group and grand
 * totals come from figures_: the bands' BeforePrint handlers copy them into vectors that the
 * labels' OnPrint handlers read.
 */
#include "reports/ledger/forms/income_analysis_reports.h"

#include "common/forms/dictionary.h"
#include "common/notices.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reporting/forms/print_launcher.h"
#include "reports/ledger/forms/report_columns.h"

namespace norvik {

namespace {

// Widths of the cells right of the account names.
constexpr int kCellWidth = 170;
constexpr int kShareWidth = 64;
constexpr int kCellGap = 6;
// Between a percent cell and the next column's "Summary" half.
constexpr int kColumnGap = 14;

const char* TitleOf(TAnalysisMember Member) {
  const bool expense = ufAnalysisSide(Member) == TStatementSide::ExpenseAnalysis;
  switch (ufAnalysisVariant(Member)) {
    case TAnalysisVariant::Period:
      return expense ? "Expense Analysis" : "Income Analysis";
    case TAnalysisVariant::YearToDate:
      return expense ? "Expense Analysis - YTD" : "Income Analysis - YTD";
    case TAnalysisVariant::Yearly:
      return expense ? "Expense Analysis - Yearly Comparison"
                     : "Income Analysis - Yearly Comparison";
    // Budget leaves the switch for the returns below it, which also give a title for a value that
    // matches no case.
    case TAnalysisVariant::Budget:
      break;
  }
  return expense ? "Expense Analysis - Actual & Budget Comparison"
                 : "Income Analysis - Actual & Budget Comparison";
}

// The captions over columns 1 and 2 (none over the period variant's one).
struct TColumnCaptions {
  const char* First;
  const char* Second;
  // The first caption prints as the period's dates.
  bool FirstIsPeriod;
};

TColumnCaptions CaptionsOf(TAnalysisVariant Variant) {
  switch (Variant) {
    case TAnalysisVariant::Period:
      return {nullptr, nullptr, false};
    case TAnalysisVariant::YearToDate:
      return {"This Period", "YTD", true};
    case TAnalysisVariant::Yearly:
      return {"YTD", "Previous Year", true};
    case TAnalysisVariant::Budget:
      break;
  }
  return {"Actual", "Budget", false};
}

// Left edges of column c's amount and percent cells, right of the names.
struct TAnalysisPlaces {
  int NameWidth = 0;
  int Amount[2] = {0, 0};
  int Percent[2] = {0, 0};
};

// Works from the right: the fixed cells are taken off the printable width and the names get the
// rest. With two columns on 718 px, NameWidth is 718 - 2 * 246 - 14 = 212; the amounts start at
// 218 and 478, the percents at 394 and 654, and the last cell ends at 654 + 64 = 718, the right
// margin.
TAnalysisPlaces PlacesOn(const TQuickReport& Report, int Columns) {
  const int width =
      static_cast<int>(Report.PageWidth() - Report.Page().LeftMargin - Report.Page().RightMargin);
  TAnalysisPlaces places;
  places.NameWidth =
      width - Columns * (kCellWidth + kShareWidth + 2 * kCellGap) - (Columns - 1) * kColumnGap;
  int left = places.NameWidth;
  for (int c = 0; c < Columns; ++c) {
    places.Amount[c] = left + kCellGap;
    places.Percent[c] = places.Amount[c] + kCellWidth + kCellGap;
    left = places.Percent[c] + kShareWidth + kColumnGap;
  }
  return places;
}

// Footer and summary percents print also when zero.
std::string ShareText(double Percent, const TReportFormats& Formats) {
  // Two decimals with the locale's separators: with a decimal point, 33.333 prints as 33.33 and 0
  // as 0.00.
  return FloatToStrF(Percent, TFloatFormat::ffNumber, 7, 2, Formats.Locale);
}

}  // namespace

TBudgetPeriod upGetReportBudgetPeriod(std::string_view Caption) {
  int month = 0;
  std::string text;
  if (!ufReadReportMonth(Caption, month, text)) {
    // The notice must come before the exception, which carries no text of its own; the user would
    // otherwise see the run stop without a reason.
    ShowNotice(TNoticeKind::Message,
               ufTranslateText("The month of the report is not a whole number:") + " " + text);
    throw EAbort();
  }
  return ufBudgetPeriod(month);
}

TAnalysisRpt::TAnalysisRpt(TComponent* AOwner, TAnalysisMember Member)
    : TAccountTreeRpt(AOwner, ufAnalysisKey(Member), TitleOf(Member), false),
      member_(Member),
      layout_(ufAnalysisLayout(Member)) {
  // The budget analyses take their period from the MONTH criterion, so the usual reading of the
  // period is switched off for them. Budget() looks at member_, which the initializer list has
  // already set.
  GenerationSteps.ReadPeriod = !Budget();
  BuildLayout();

  // Creation. A table that does not open shows its error and ends the run.
  upTranslate();
  upOpenData(*dbtblGlChart);
  upLinkDetail(*dbtblJourdt, *dbsrcGlChart, "ACCT_NO");
  if (Budget()) upOpenBudget();
  // The definition is made from the same layout_ that names the fields in AddDetailCells, so the
  // cells and the work table cannot disagree about the columns.
  CreateTempTable(*dbtblGL, ufStatementTableDef(layout_));
}

const char* TAnalysisRpt::AmountName(int Column) const {
  // The yearly variant prints its period with the "YTD" controls and the
  // previous year with the "MTD" ones.
  const bool swapped = ufAnalysisVariant(member_) == TAnalysisVariant::Yearly;
  // For the yearly variant column 0 gives "YTD" and column 1 "MTD"; for the others column 0 gives
  // "MTD" and column 1 "YTD". Only control names depend on this, not the fields or amounts shown.
  return (Column == 0) != swapped ? "MTD" : "YTD";
}

const char* TAnalysisRpt::PercentName(int Column) const {
  // Derived from AmountName so that the swap is decided in one place. The string_view makes this a
  // comparison of text; two plain pointers would be compared by address.
  return std::string_view(AmountName(Column)) == "MTD" ? "Percent" : "Pct";
}

void TAnalysisRpt::BuildLayout() {
  TQRBand* title = upAddTitleBand(TitleOf(member_));
  title->SetName("qrpPageHeader1");
  // Labels are looked up by the name upAddTitleBand gave them, so the rename comes after the
  // lookup. Later code has to use the new name.
  ufBandLabel(title, "qrpLblTitle")->SetName("qrpLblReportTitle");
  ufBandLabel(title, "qrpLblCompanyName")->SetName("qrpLblComanyName");
  if (Budget()) {
    // The handler reads period_ when it prints, not here: at this point period_ still has its
    // default values, and InsertData replaces them at each run.
    ufBandLabel(title, "qrpLblPeriod")->OnPrint = [this](TComponent*, std::string& Value) {
      Value = ufTranslateText("Period") + ": " + std::to_string(period_.Period);
    };
  }
  AddColumnCaptions();

  const TAnalysisPlaces places =
      PlacesOn(*qrpQuickReport, static_cast<int>(layout_.Columns.size()));
  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 22);
  qrpGroupHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupHeaderBeforePrint(Sender, PrintBand);
  };
  qrpLblAccountSfx = AddColumnLabel(this, qrpGroupHeader, "qrpLblAccountSfx", "Expenses",
                                    {0, places.NameWidth}, 3);

  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpDetailBeforePrint(Sender, PrintBand);
  };
  AddDetailCells();

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  qrpGroupFooter->Frame().DrawTop = true;
  qrpLblAccountSfx1 = AddColumnLabel(this, qrpGroupFooter, "qrpLblAccountSfx1", "Total Expenses",
                                     {0, places.NameWidth}, 4);
  // The suffixes keep control names apart on the form: the group footer gets names like
  // qrpDBTxtMTDSfx1 and qrpDBTxtPercentSfx3, the summary qrpDBTxtMTDSfx2 and qrpDBTxtPercentSfx1.
  AddFooterCells(qrpGroupFooter, 1, 3, &groupTotals_, &groupPercents_);

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField("FirstIndex");
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetFooterBand(qrpGroupFooter);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 28);
  qrpSummary->Frame().DrawTop = true;
  qrpSummary->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpSummaryBeforePrint(Sender, PrintBand);
  };
  qrpLblAccountSfx3 =
      AddColumnLabel(this, qrpSummary, "qrpLblAccountSfx3", "Total", {0, places.NameWidth}, 6);
  AddFooterCells(qrpSummary, 2, 1, &summaryValues_, &summaryPercents_);

  // Header, lines, footer and total stay together on a page; the income
  // budget analysis lets its total go to the next page.
  qrpGroupHeader->SetLinkBand(qrpDetail);
  qrpDetail->SetLinkBand(qrpGroupFooter);
  if (member_ != TAnalysisMember::IncomeBudget) qrpGroupFooter->SetLinkBand(qrpSummary);
}

void TAnalysisRpt::AddColumnCaptions() {
  const int columns = static_cast<int>(layout_.Columns.size());
  const TAnalysisPlaces places = PlacesOn(*qrpQuickReport, columns);
  // A second caption row under the column captions where there are two.
  const int top = columns == 2 ? 21 : 3;
  // With two columns the captions sit at 3 and the headings at 21, in a band 40 px high; with one
  // column the headings move up to 3 and the band is 22 px high.
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, top + 19);
  qrpPageHeader2->SetColor(clSilver);
  AddColumnLabel(this, qrpPageHeader2, "qrpLblAccount", "Account", {0, places.NameWidth}, top);
  const int half = kCellWidth / 2;
  for (int c = 0; c < columns; ++c) {
    const std::string n = std::to_string(c + 1);
    AddColumnLabel(this, qrpPageHeader2, "qrpLblSummary" + n, "Summary", {places.Amount[c], half},
                   top);
    // Taking the remainder and not half again keeps the two headings exactly as wide as the amount
    // cell, even if kCellWidth becomes odd.
    AddColumnLabel(this, qrpPageHeader2, "qrpLblDetail" + n, "Detail",
                   {places.Amount[c] + half, kCellWidth - half, taRightJustify}, top);
    AddColumnLabel(this, qrpPageHeader2, "qrpLblPercent" + n, "Percent",
                   {places.Percent[c], kShareWidth, taRightJustify}, top);
  }
  const TColumnCaptions captions = CaptionsOf(ufAnalysisVariant(member_));
  // Only the period variant has no captions. Returning here also keeps its single column from
  // reaching places.Amount[1] below, which would still be 0.
  if (captions.First == nullptr) return;
  // 170 + 6 + 64 = 240 px, so a caption is centred over its amount and percent cells together.
  const int span = kCellWidth + kCellGap + kShareWidth;
  TQRLabel* first = AddColumnLabel(this, qrpPageHeader2, "qrpLblMTD", captions.First,
                                   {places.Amount[0], span, taCenter}, 3);
  if (captions.FirstIsPeriod) {
    // The dates are known only at run time, so the caption given above serves as a placeholder
    // that this handler overwrites with the period's text.
    first->OnPrint = [this](TComponent*, std::string& Value) {
      Value = ufPeriodText("", FromDate, ToDate, Formats());
    };
  }
  AddColumnLabel(this, qrpPageHeader2, "qrpLblYTD", captions.Second,
                 {places.Amount[1], span, taCenter}, 3);
}

void TAnalysisRpt::AddDetailCells() {
  const int columns = static_cast<int>(layout_.Columns.size());
  const TAnalysisPlaces places = PlacesOn(*qrpQuickReport, columns);
  AddColumnText(this, qrpDetail, "qrpDBTxtAccount", dbsrcGL, "Acct_Name", {0, places.NameWidth}, 1);
  for (int c = 0; c < columns; ++c) {
    const TStatementColumn& column = layout_.Columns[c];
    TQRDBText* amount =
        AddColumnText(this, qrpDetail, std::string("qrpDBTxt") + AmountName(c), dbsrcGL,
                      column.Amount, {places.Amount[c], kCellWidth, taRightJustify}, 1);
    amount->OnPrint = [this, c](TComponent*, std::string& Value) {
      // A heading row shows its name only, so the amount is blanked here although the work table
      // may hold one.
      Value = HeadingRow() ? std::string() : ufLineAmountText(RowAmount(c), Formats());
    };
    TQRDBText* percent =
        AddColumnText(this, qrpDetail, std::string("qrpDBTxt") + PercentName(c), dbsrcGL,
                      column.Percent, {places.Percent[c], kShareWidth, taRightJustify}, 1);
    // The field name is copied into the handler, which runs long after the loop's column reference
    // has gone. A null share prints blank, unlike the footers, where zero is printed.
    percent->OnPrint = [this, field = column.Percent](TComponent*, std::string& Value) {
      const TField* share = dbtblGL->FieldByName(field);
      Value = HeadingRow() || share->IsNull() ? std::string()
                                              : ufPercentText(share->AsFloat(), Formats());
    };
    // Kept so that qrpDetailBeforePrint can realign the amount and percent cells of a row
    // together.
    rowCells_.push_back(amount);
    rowCells_.push_back(percent);
  }
}

void TAnalysisRpt::AddFooterCells(TQRBand* Band, int AmountSuffix, int PercentSuffix,
                                  const std::vector<Currency>* Values,
                                  const std::vector<double>* Percents) {
  const int columns = static_cast<int>(layout_.Columns.size());
  const TAnalysisPlaces places = PlacesOn(*qrpQuickReport, columns);
  for (int c = 0; c < columns; ++c) {
    TQRLabel* amount = AddColumnLabel(
        this, Band, std::string("qrpDBTxt") + AmountName(c) + "Sfx" + std::to_string(AmountSuffix),
        "", {places.Amount[c], kCellWidth, taRightJustify}, 4);
    // The handler copies the pointer to the vector, not to an element: ResetTotals may reallocate
    // the elements, but the vector itself is a member and lives as long as the form. at() throws
    // if a label prints before the vectors have been sized.
    amount->OnPrint = [=, this](TComponent*, std::string& Value) {
      Value = ufTotalText(Values->at(c), Formats());
    };
    TQRLabel* percent = AddColumnLabel(
        this, Band,
        std::string("qrpDBTxt") + PercentName(c) + "Sfx" + std::to_string(PercentSuffix), "",
        {places.Percent[c], kShareWidth, taRightJustify}, 4);
    percent->OnPrint = [=, this](TComponent*, std::string& Value) {
      Value = ShareText(Percents->at(c), Formats());
    };
  }
}

bool TAnalysisRpt::HeadingRow() const {
  // Both tests are needed: deeper summary rows also carry "S" but do print their amounts.
  return dbtblGL->FieldByName("Acct_Flag")->AsString() == "S" &&
         dbtblGL->FieldByName("Level")->AsInteger() == 1;
}

Currency TAnalysisRpt::RowAmount(int Column) const {
  const TField* field = dbtblGL->FieldByName(layout_.Columns.at(Column).Amount);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

void TAnalysisRpt::ParseTable() {
  TAnalysisRun run;
  run.From = FromDate;
  run.To = ToDate;
  run.Budget = period_;
  run.Text.Translate = [](std::string_view Text) { return ufTranslateText(Text); };
  run.Text.NameBeforeTotal = ProgramSettings().gLanguage == Taiwanese;
  // dbtblBudget is null except in the budget analyses, where the constructor opened it. The result
  // replaces the figures of the previous run, so the totals printed later belong to this fill.
  figures_ =
      ParseAnalysis({*dbtblGlChart, *dbtblJourdt, nullptr, *dbtblGL}, dbtblBudget, member_, run);
}

void TAnalysisRpt::InsertData() {
  // The period is taken afresh at every generation.
  if (Budget()) period_ = upGetReportBudgetPeriod(Caption());
  // Kept for the whole run, because the row filter and the alignment of summary rows must use the
  // same level.
  level_ = ufGetReportRanking(Caption());
  // The filter of an earlier run is lifted before the fill, so that the fill does not work on a
  // table with rows hidden from it.
  dbtblGL->SetFiltered(false);
  ParseTable();
}

void TAnalysisRpt::ResetTotals() {
  const std::size_t columns = layout_.Columns.size();
  // Sizes the vectors as well as clearing them: the BeforePrint handlers write by index without a
  // check, so this must run before the first band prints.
  groupTotals_.assign(columns, Currency());
  groupPercents_.assign(columns, 0);
  summaryValues_.assign(columns, Currency());
  summaryPercents_.assign(columns, 0);
  summaryRow_ = false;
}

void TAnalysisRpt::ApplyRunFilters() {
  // The filter only chooses the rows that print. Totals and shares are taken from figures_, so
  // hiding deeper levels or zero balances does not change them.
  dbtblGL->SetFilter(ufAnalysisRunFilter(member_, level_, ufIncludeZeroBalance(Caption())));
  dbtblGL->SetFiltered(true);
}

void TAnalysisRpt::qrpGroupHeaderBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const int group = dbtblGL->FieldByName("FirstIndex")->AsInteger();
  qrpLblAccountSfx->SetCaption(ufTranslateText(ufSectionCaption(layout_.Side, group)));
  // The footer's caption and totals are prepared here too, while the current row surely belongs to
  // the group; the footer only reads what was stored.
  qrpLblAccountSfx1->SetCaption(ufTranslateText(ufSectionTotalCaption(layout_.Side, group)));
  for (std::size_t c = 0; c < layout_.Columns.size(); ++c) {
    const int column = static_cast<int>(c);
    groupTotals_[c] = figures_.SectionSum(column, group);
    groupPercents_[c] = figures_.Percent(groupTotals_[c], column, group);
  }
}

void TAnalysisRpt::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  summaryRow_ = dbtblGL->FieldByName("Acct_Flag")->AsString() == "S";
  // A summary row at the deepest printed level stands in the detail half.
  const bool left = summaryRow_ && dbtblGL->FieldByName("Level")->AsInteger() != level_;
  for (TQRCustomLabel* cell : rowCells_) cell->SetAlignment(left ? taLeftJustify : taRightJustify);
}

void TAnalysisRpt::qrpSummaryBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  for (std::size_t c = 0; c < layout_.Columns.size(); ++c) {
    summaryValues_[c] = figures_.GrandTotal(static_cast<int>(c));
    // The grand total is its own base, hence 100; a column that adds up to zero shows 0 instead of
    // claiming a full share of nothing.
    summaryPercents_[c] = summaryValues_[c] == Currency() ? 0 : 100;
  }
}

void upRegisterIncomeAnalysisReports() {
  for (const TAnalysisMember member : kAnalysisMembers) {
    RegisterReportClass(
        std::string("T") + ufAnalysisKey(member) + "Rpt",
        [member](TComponent* Owner) -> TForm* { return new TAnalysisRpt(Owner, member); });
  }
}

}  // namespace norvik
