/*
 * Prints the income statements, balance sheets, budget comparison and job statement through one
 * form class that varies by member value and layout. The constructor builds the bands, opens the
 * account and journal tables, and creates the temp table. On a run, InsertData settles the level
 * and dates, ParseTable fills the temp table and figures_, and ApplyRunFilters narrows the rows
 * that print. Band handlers copy sums from figures_ into member vectors, which the footer cells
 * read while printing, so totals do not depend on the filtered rows. ResetTotals must size those
 * vectors before the bands print.
 */
#include "reports/ledger/forms/statement_reports.h"

#include <cmath>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reporting/forms/print_launcher.h"
#include "reporting/report_utilities.h"
#include "reports/ledger/budget_statements.h"
#include "reports/ledger/forms/income_analysis_reports.h"
#include "reports/ledger/forms/report_columns.h"

namespace norvik {

namespace {

// Widths of the cells right of the account names.
constexpr int kAmountWidth = 170;
constexpr int kPercentWidth = 64;
constexpr int kDifferenceWidth = 130;
constexpr int kPerDifferenceWidth = 84;
constexpr int kGap = 6;
// Between a percent cell and the next column's "Summary" half.
constexpr int kPairGap = 14;

// What tells the members apart on the page.
struct TMemberPage {
  const char* TitleLabel;
  const char* Title;
  bool Landscape;
  // Control names of the amount and percent cells of columns 1 and 2.
  const char* Amount[2];
  const char* Percent[2];
};

// The cell names do not tell what a column holds: the yearly members put the YTD name first, the
// YTD member the MTD name. The data comes from the fields in layout_.Columns, which may have at
// most two entries because the name arrays hold two.
TMemberPage PageOf(TStatementMember Member) {
  switch (Member) {
    case TStatementMember::IComeStatement:
      return {"qrpLblIncomeStatement", "Income Statement", false, {"qrpDBTxtMTD", ""}, {"qrpDBTxtPct", ""}};
    case TStatementMember::IncomeStatementYTD:
      return {"qrpLblReportTitle", "Income Statement - YTD", false, {"qrpDBTxtMTD", "qrpDBTxtYTD"},
              {"qrpDBTxtPct", "qrpDBTxtPercent"}};
    case TStatementMember::IncomeStatementYearly:
      return {"qrpLblReportTitle", "Income Statement - Yearly Comparison", true, {"qrpDBTxtYTD", "qrpDBTxtMTD"},
              {"qrpDBTxtPct", "qrpDBTxtPercent"}};
    case TStatementMember::BalanceSheetMTD:
      return {"qrpLblProfitAndLoss", "Balance Sheet", false, {"qrpDBTxtMTD", ""}, {"qrpDBTxtPct", ""}};
    case TStatementMember::BalanceSheetYearlyTD:
      return {"qrpLblProfitAndLoss", "Balance Sheet - Yearly Comparison", true, {"qrpDBTxtYTD", "qrpDBTxtMTD"},
              {"qrpDBTxtPct", "qrpDBTxtPercent"}};
    case TStatementMember::JobInComeStatement:
      return {"qrpLblIncomeStatement", "Profit and Loss by Job", false, {"qrpDBTxtMTD", ""}, {"qrpDBTxtPct", ""}};
    case TStatementMember::IncomeBudgetStatement:
      return {"qrpLblReportTitle", "Income Statement - Actual & Budget Comparison", true,
              {"qrpDBTxtMTD", "qrpDBTxtYTD"}, {"qrpDBTxtPercent", "qrpDBTxtPct"}};
  }
  return {};
}

// Left edges of the cells: column c's amount and percent, the difference
// and the % difference, right of the account names.
struct TCellPlaces {
  int NameWidth = 0;
  int Amount[2] = {0, 0};
  int Percent[2] = {0, 0};
  int Difference = 0;
  int PerDifference = 0;
};

// Works from the right: the fixed cell widths are summed and the account name gets the rest. With
// a width of 1000, two columns and differences, the cells need 2 * 246 + 14 + 226 = 732, so names
// get 268. The amounts then start at 274 and 534, the percents at 450 and 710, the differences at
// 780 and 916, and the last cell ends at 1000.
TCellPlaces PlacesOf(int PageWidth, int Columns, bool Difference) {
  TCellPlaces places;
  int right = Columns * (kAmountWidth + kPercentWidth + 2 * kGap) + (Columns - 1) * kPairGap;
  if (Difference) right += kDifferenceWidth + kPerDifferenceWidth + 2 * kGap;
  places.NameWidth = PageWidth - right;
  int left = places.NameWidth;
  for (int c = 0; c < Columns; ++c) {
    places.Amount[c] = left + kGap;
    places.Percent[c] = places.Amount[c] + kAmountWidth + kGap;
    left = places.Percent[c] + kPercentWidth + kPairGap;
  }
  // The loop adds a pair gap after the last column as well; taking it back leaves only kGap before
  // the difference cell, as the width sum above assumes.
  left -= kPairGap;
  places.Difference = left + kGap;
  places.PerDifference = places.Difference + kDifferenceWidth + kGap;
  return places;
}

// The places on the report's page between its margins.
TCellPlaces PlacesOf(const TQuickReport& Report, int Columns, bool Difference) {
  // The cast below drops a fraction of a unit, so the cells end at or just inside the right
  // margin.
  const double width = Report.PageWidth() - Report.Page().LeftMargin - Report.Page().RightMargin;
  return PlacesOf(static_cast<int>(width), Columns, Difference);
}

// Rounds to four decimals, halves away from zero: 233.33333 becomes 233.3333.
double Round4(double Value) { return std::round(Value * 10000) / 10000; }

}  // namespace

// The layout is built before the tables open, and the temp table comes last because its fields
// follow layout_. Tables are opened once here and reused by later runs.
TAccountTreeStatementRpt::TAccountTreeStatementRpt(TComponent* AOwner, TStatementMember Member)
    : TAccountTreeRpt(AOwner, ufStatementKey(Member), PageOf(Member).Title, PageOf(Member).Landscape),
      member_(Member),
      layout_(ufStatementLayout(Member)) {
  // Created for all members but opened only for a yearly member with history data. The index on
  // ACCT_NO matches the field of the master link set below.
  dbtblJourhidt = ufLedgerTable(this, "dbtblJourhidt", "Jourhidt.DB", "byACCT_NO");
  // Balance sheets and the budget member do not take the ordinary date period: InsertData gives
  // them an as-of date or a budget period instead.
  GenerationSteps.ReadPeriod = !ufBalanceSheet(Member) && Member != TStatementMember::IncomeBudgetStatement;
  BuildLayout();

  // Creation. A table that does not open shows its error and ends the run:
  // a statement missing what it could not read would pass for complete.
  upTranslate();
  // The chart is the master that the journal tables follow, so it opens before they are linked.
  upOpenData(*dbtblGlChart);
  // These members set the master link and open the journal here, while the others go through
  // upLinkDetail. Either way the journal is tied to the chart's current ACCT_NO.
  const bool linkInForm = Member == TStatementMember::IComeStatement || ufBalanceSheet(Member) ||
                          Member == TStatementMember::JobInComeStatement;
  if (linkInForm) {
    dbtblJourdt->SetMasterFields("ACCT_NO");
    dbtblJourdt->SetMasterSource(dbsrcGlChart);
    upOpenData(*dbtblJourdt);
  } else {
    upLinkDetail(*dbtblJourdt, *dbsrcGlChart, "ACCT_NO");
  }
  // Asked once, at creation. ParseTable passes the remembered answer to later runs, so the flag
  // and the opened history table stay in step.
  if (Yearly() && ufDataInJourhidt()) {
    dataInJourhidt_ = true;
    dbtblJourhidt->SetTableName("Jourhidt");
    if (ufBalanceSheet(Member)) {
      dbtblJourhidt->SetMasterFields("ACCT_NO");
      dbtblJourhidt->SetMasterSource(dbsrcGlChart);
      upOpenData(*dbtblJourhidt);
    } else {
      upLinkDetail(*dbtblJourhidt, *dbsrcGlChart, "ACCT_NO");
    }
  }
  if (BudgetMember()) upOpenBudget();
  CreateTempTable(*dbtblGL, ufStatementTableDef(layout_));
}

bool TAccountTreeStatementRpt::BudgetMember() const {
  return member_ == TStatementMember::IncomeBudgetStatement;
}

// Members with difference cells need a layout of two columns, because those cells read both column
// 0 and column 1.
bool TAccountTreeStatementRpt::Differences() const { return Yearly() || BudgetMember(); }

bool TAccountTreeStatementRpt::Yearly() const {
  return member_ == TStatementMember::IncomeStatementYearly || member_ == TStatementMember::BalanceSheetYearlyTD;
}

bool TAccountTreeStatementRpt::Income() const { return layout_.Side == TStatementSide::Income; }

// Creates bands, groups and cells, and wires their print handlers. The handlers capture this and
// read members at print time, so values not known yet, such as period_ or the section sums, may be
// filled in later.
void TAccountTreeStatementRpt::BuildLayout() {
  const TMemberPage page = PageOf(member_);
  TQRBand* title = upAddTitleBand(page.Title);
  // The label must be found under its general name before it is renamed to the member's own.
  ufBandLabel(title, "qrpLblTitle")->SetName(page.TitleLabel);
  if (ufBalanceSheet(member_)) {
    // The as-of date stands where the period stands on the other reports.
    TQRCustomLabel* asOf = ufBandLabel(title, "qrpLblPeriod");
    asOf->SetName("qrpLblAsofDate");
    asOf->OnPrint = [this](TComponent*, std::string& Value) { Value = AsOfText(); };
  }
  if (BudgetMember()) {
    // The fiscal period stands where the dates stand on the other members.
    ufBandLabel(title, "qrpLblPeriod")->OnPrint = [this](TComponent*, std::string& Value) {
      // Prints, for example, "Period: 3" when the text is left untranslated. InsertData sets
      // period_ long after this handler is attached.
      Value = ufTranslateText("Period") + ": " + std::to_string(period_.Period);
    };
  }
  AddColumnCaptions();

  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 22);
  qrpGroupHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupHeaderBeforePrint(Sender, PrintBand);
  };
  qrpLblAccountSfx = AddColumnLabel(this, qrpGroupHeader, "qrpLblAccountSfx", "Account", {0, 300}, 3);

  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };
  AddDetailCells();

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  qrpGroupFooter->Frame().DrawTop = true;
  qrpLblAccountSfx1 = AddColumnLabel(this, qrpGroupFooter, "qrpLblAccountSfx1", "Total", {0, 300}, 4);
  // The cells get the addresses of the vectors, not their contents, so they print what the group
  // header handler stores for the section.
  AddFooterCells(qrpGroupFooter, "Sfx", &sectionTotals_, &sectionPercents_, false);

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField("FirstIndex");
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetLevel(0);
  qrpGroupHeader->SetLinkBand(qrpDetail);
  qrpDetail->SetLinkBand(qrpGroupFooter);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 28);
  qrpSummary->Frame().DrawTop = true;
  qrpSummary->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSummaryBeforePrint(Sender, PrintBand); };
  // Income statements need two footers per section, so they use two nested groups; a balance sheet
  // has only the section total and one group.
  if (Income()) {
    // The section total line first, then the computed line of the section.
    qrpGroupFooter1 = AddBand(this, qrpQuickReport, "qrpGroupFooter1", rbGroupFooter, 24);
    qrpGroupFooter1->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
      qrpGroupFooter1BeforePrint(Sender, PrintBand);
    };
    qrpLblAccountSfx2 = AddColumnLabel(this, qrpGroupFooter1, "qrpLblAccountSfx2", "Gross Profit", {0, 300}, 4);
    AddFooterCells(qrpGroupFooter1, "Sfx1", &lineValues_, &linePercents_, true);
    qrpGroup->SetFooterBand(qrpGroupFooter1);
    // The inner group closes before the outer one. Giving it the section total and the outer group
    // the computed line yields the printed order.
    qrpGroup1 = new TQRGroup(this, qrpQuickReport);
    qrpGroup1->SetName("qrpGroup1");
    qrpGroup1->SetLevel(1);
    qrpGroup1->SetFooterBand(qrpGroupFooter);
    qrpGroupFooter1->SetLinkBand(qrpSummary);
    qrpLblAccountSfx3 = AddColumnLabel(this, qrpSummary, "qrpLblAccountSfx3", "Net Profit (Loss)", {0, 300}, 6);
  } else {
    qrpGroup->SetFooterBand(qrpGroupFooter);
    // The yearly sheet keeps this label in qrpLblAccountSfx2 and the other balance sheet in
    // qrpLblAccountSfx3; the control name and the member pointer must be chosen alike.
    TQRLabel* total = AddColumnLabel(this, qrpSummary, Yearly() ? "qrpLblAccountSfx2" : "qrpLblAccountSfx3",
                                     "Total Liabilities plus Equity", {0, 300}, 6);
    (Yearly() ? qrpLblAccountSfx2 : qrpLblAccountSfx3) = total;
  }
  AddFooterCells(qrpSummary, "Sfx2", &summaryValues_, &summaryPercents_, true);
}

void TAccountTreeStatementRpt::AddColumnCaptions() {
  const int columns = static_cast<int>(layout_.Columns.size());
  const TCellPlaces places = PlacesOf(*qrpQuickReport, columns, Differences());
  // A second caption row over the columns only where there are two.
  const int top = columns == 2 ? 21 : 3;
  // The band is 40 high with two caption rows and 22 with one.
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, top + 19);
  qrpPageHeader1->SetColor(clSilver);
  // Splits the amount cell into a left half for summary rows and a right half for detail rows.
  // qrpDetailBeforePrint picks the half by changing the cell's alignment.
  const int half = kAmountWidth / 2;
  for (int c = 0; c < columns; ++c) {
    const std::string n = std::to_string(c + 1);
    AddColumnLabel(this, qrpPageHeader1, "qrpLblSummary" + n, "Summary", {places.Amount[c], half}, top);
    AddColumnLabel(this, qrpPageHeader1, "qrpLblDetail" + n, "Detail",
                   {places.Amount[c] + half, kAmountWidth - half, taRightJustify}, top);
    AddColumnLabel(this, qrpPageHeader1, "qrpLblPercent" + n, "Percent",
                   {places.Percent[c], kPercentWidth, taRightJustify}, top);
  }
  if (columns == 2) {
    // Over the first column the period (or the as-of date), over the second
    // the year to date or the previous year.
    const bool ytd = member_ == TStatementMember::IncomeStatementYTD;
    // The first caption is only a placeholder except on the budget member: the handler below
    // replaces it with the run's dates. The second prints as given here.
    const char* captions[2] = {ytd ? "This Period" : "This Year", ytd ? "YTD" : "Previous Year"};
    if (BudgetMember()) {
      captions[0] = "Actual";
      captions[1] = "Budget";
    }
    TQRLabel* first = AddColumnLabel(this, qrpPageHeader1, "qrpLblMTD", captions[0],
                                     {places.Amount[0], kAmountWidth + kGap + kPercentWidth, taCenter}, 3);
    // The budget member prints its captions as designed.
    if (!BudgetMember()) {
      first->OnPrint = [this](TComponent*, std::string& Value) {
        Value = ufBalanceSheet(member_) ? AsOfText() : ufPeriodText("", FromDate, ToDate, Formats());
      };
    }
    AddColumnLabel(this, qrpPageHeader1, "qrpLblYTD", captions[1],
                   {places.Amount[1], kAmountWidth + kGap + kPercentWidth, taCenter}, 3);
  }
  if (Differences()) {
    AddColumnLabel(this, qrpPageHeader1, "qrpLblDifference", "Difference",
                   {places.Difference, kDifferenceWidth, taRightJustify}, top);
    AddColumnLabel(this, qrpPageHeader1, "qrpLblPerDifference", "% Difference",
                   {places.PerDifference, kPerDifferenceWidth, taRightJustify}, top);
  }
}

// Adds the cells of one account row. Amounts and percents are bound to the layout's fields, but
// their handlers replace the bound text, so blank headings and number formats are decided in the
// handlers.
void TAccountTreeStatementRpt::AddDetailCells() {
  const TMemberPage page = PageOf(member_);
  const int columns = static_cast<int>(layout_.Columns.size());
  const TCellPlaces places = PlacesOf(*qrpQuickReport, columns, Differences());
  AddColumnText(this, qrpDetail, "qrpDBTxtAccount", dbsrcGL, "Acct_Name", {0, places.NameWidth}, 1);
  for (int c = 0; c < columns; ++c) {
    const TStatementColumn& column = layout_.Columns[c];
    TQRDBText* amount = AddColumnText(this, qrpDetail, page.Amount[c], dbsrcGL, column.Amount,
                                      {places.Amount[c], kAmountWidth, taRightJustify}, 1);
    amount->OnPrint = [this, c](TComponent*, std::string& Value) {
      Value = HeadingRow() ? std::string() : ufLineAmountText(RowAmount(c), Formats());
    };
    TQRDBText* percent = AddColumnText(this, qrpDetail, page.Percent[c], dbsrcGL, column.Percent,
                                       {places.Percent[c], kPercentWidth, taRightJustify}, 1);
    // The field name is captured by value because the loop's column reference is gone when the
    // cell prints. A null share prints blank instead of being read as zero.
    percent->OnPrint = [this, field = column.Percent](TComponent*, std::string& Value) {
      const TField* share = dbtblGL->FieldByName(field);
      Value = HeadingRow() || share->IsNull() ? std::string() : ufPercentText(share->AsFloat(), Formats());
    };
    // Only amount and percent cells are listed for realignment; the difference cells stay
    // right-justified on all rows.
    rowCells_.push_back(amount);
    rowCells_.push_back(percent);
  }
  if (!Differences()) return;
  TQRDBText* diff = AddColumnText(this, qrpDetail, "qrpDBTxtDiff", dbsrcGL, layout_.Columns[0].Amount,
                                  {places.Difference, kDifferenceWidth, taRightJustify}, 1);
  // Rows that take no difference pass zero to the line formatter, whatever their two amounts are.
  diff->OnPrint = [this](TComponent*, std::string& Value) {
    const Currency difference = DifferenceRow() ? RowAmount(0) - RowAmount(1) : Currency();
    Value = ufLineAmountText(difference, Formats());
  };
  TQRDBText* perDiff = AddColumnText(this, qrpDetail, "qrpDBTxtPerDiff", dbsrcGL, layout_.Columns[1].Amount,
                                     {places.PerDifference, kPerDifferenceWidth, taRightJustify}, 1);
  // Change as a share of the second column: 150 against 120 gives 30 / 120 * 100 = 25. A zero
  // second column gives 0, which avoids the division.
  perDiff->OnPrint = [this](TComponent*, std::string& Value) {
    const Currency previous = RowAmount(1);
    const double percent = DifferenceRow() && previous != Currency()
                               ? (RowAmount(0) - previous).ToDouble() / previous.ToDouble() * 100
                               : 0;
    Value = ufPercentText(percent, Formats());
  };
}

// Adds one total line's cells to Band. Values and Percents must point to vectors that outlive the
// cells; members of the form are passed. Suffix keeps control names distinct between bands, as in
// qrpDBTxtMTDSfx and qrpDBTxtMTDSfx2. ComputedLine is false only for the section totals.
void TAccountTreeStatementRpt::AddFooterCells(TQRBand* Band, const std::string& Suffix,
                                              const std::vector<Currency>* Values,
                                              const std::vector<double>* Percents, bool ComputedLine) {
  const TMemberPage page = PageOf(member_);
  const int columns = static_cast<int>(layout_.Columns.size());
  const TCellPlaces places = PlacesOf(*qrpQuickReport, columns, Differences());
  const bool balanceMTD = member_ == TStatementMember::BalanceSheetMTD;
  const bool ytd = member_ == TStatementMember::IncomeStatementYTD;
  for (int c = 0; c < columns; ++c) {
    TQRLabel* amount = AddColumnLabel(this, Band, std::string(page.Amount[c]) + Suffix, "",
                                      {places.Amount[c], kAmountWidth, taRightJustify}, 4);
    // Captures the vector pointers by value, so the current contents are read at print time. The
    // at() calls throw if ResetTotals has not sized the vectors.
    amount->OnPrint = [=, this](TComponent*, std::string& Value) {
      const Currency value = Values->at(c);
      // The as-of balance sheet leaves zero totals blank, and so does the
      // year-to-date column of the computed and net lines.
      const bool blank = balanceMTD || (ytd && ComputedLine && c == 1);
      Value = ufTotalText(value, Formats(), blank ? TZeroTotal::Blank : TZeroTotal::Prints);
    };
    TQRLabel* percent = AddColumnLabel(this, Band, std::string(page.Percent[c]) + Suffix, "",
                                       {places.Percent[c], kPercentWidth, taRightJustify}, 4);
    percent->OnPrint = [=, this](TComponent*, std::string& Value) {
      const double share = Percents->at(c);
      // The as-of balance sheet uses the detail rows' percent formatter on its totals too; the
      // other members use the footer format.
      Value = balanceMTD ? ufPercentText(share, Formats()) : FooterPercentText(share);
    };
  }
  if (!Differences()) return;
  TQRLabel* diff = AddColumnLabel(this, Band, "qrpDBTxtDiff" + Suffix, "",
                                  {places.Difference, kDifferenceWidth, taRightJustify}, 4);
  diff->OnPrint = [=, this](TComponent*, std::string& Value) {
    Value = ufTotalText(Values->at(0) - Values->at(1), Formats());
  };
  TQRLabel* perDiff = AddColumnLabel(this, Band, "qrpDBTxtPerDiff" + Suffix, "",
                                     {places.PerDifference, kPerDifferenceWidth, taRightJustify}, 4);
  perDiff->OnPrint = [=, this](TComponent*, std::string& Value) {
    Value = DifferencePercentText(Values->at(0), Values->at(1));
  };
}

// Built from ToDate when the label prints, so it shows the date InsertData read for the current
// run.
std::string TAccountTreeStatementRpt::AsOfText() const {
  int year = 0, month = 0, day = 0;
  DecodeDate(ToDate, year, month, day);
  return ufTranslateText("As of") + " " + ufEncodeDateText(year, month, day, Formats().DateFormat);
}

std::string TAccountTreeStatementRpt::FooterPercentText(double Percent) const {
  // Footer percents print also when zero.
  return FloatToStrF(Percent, TFloatFormat::ffNumber, 7, 2, Formats().Locale);
}

// Rounds to four decimals before the two-decimal format: 1000 against 300 gives 233.3333 and
// prints as 233.33. A zero Previous counts as no change in percent, so nothing is divided by zero.
std::string TAccountTreeStatementRpt::DifferencePercentText(Currency This, Currency Previous) const {
  const double percent =
      Previous == Currency() ? 0 : Round4((This - Previous).ToDouble() / Previous.ToDouble() * 100);
  return FooterPercentText(percent);
}

// A top-level summary row acts as a heading: its name prints but its amount and percent cells stay
// blank.
bool TAccountTreeStatementRpt::HeadingRow() const {
  return dbtblGL->FieldByName("Acct_Flag")->AsString() == "S" && dbtblGL->FieldByName("Level")->AsInteger() == 1;
}

// Detail rows always qualify, other rows only at the run's level. With level_ at 3, a summary row
// at level 2 gets no computed difference.
bool TAccountTreeStatementRpt::DifferenceRow() const {
  return dbtblGL->FieldByName("Acct_Flag")->AsString() == "D" ||
         dbtblGL->FieldByName("Level")->AsInteger() == level_;
}

// Reads the current row of the temp table and treats a null amount as zero. Column counts from 0,
// and one outside the layout throws.
Currency TAccountTreeStatementRpt::RowAmount(int Column) const {
  const TField* field = dbtblGL->FieldByName(layout_.Columns.at(Column).Amount);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

// Fills the temp table and keeps the resulting sums in figures_, which the band handlers query. It
// reads FromDate, ToDate and period_, so InsertData must have set them first.
void TAccountTreeStatementRpt::ParseTable() {
  TStatementRun run;
  run.From = FromDate;
  run.To = ToDate;
  run.DataInJourhidt = dataInJourhidt_;
  run.CurrentEarnings = Trim(ProgramSettings().gAcctCurrentEarnings);
  run.Text.Translate = [](std::string_view Text) { return ufTranslateText(Text); };
  run.Text.NameBeforeTotal = ProgramSettings().gLanguage == Taiwanese;
  run.JobNo = JobNo;
  // History is passed only if it was found at creation and its table is still open; otherwise the
  // parser gets a null pointer.
  TTesselTable* history = dataInJourhidt_ && dbtblJourhidt->Active() ? dbtblJourhidt : nullptr;
  // The budget member has its own parser, which takes the fiscal period in place of dates. Of the
  // run settings it uses only the text rules.
  if (BudgetMember()) {
    figures_ = ParseBudgetTable({*dbtblGlChart, *dbtblJourdt, nullptr, *dbtblGL}, *dbtblBudget, layout_, period_,
                                run.Text);
    return;
  }
  figures_ = ParseStatement({*dbtblGlChart, *dbtblJourdt, history, *dbtblGL}, member_, run);
}

// The order matters: the period, level and dates are read from the report's criteria before
// ParseTable uses them.
void TAccountTreeStatementRpt::InsertData() {
  // The budget member takes its period afresh at every generation.
  if (BudgetMember()) period_ = upGetReportBudgetPeriod(Caption());
  level_ = ufGetReportRanking(Caption());
  if (ufBalanceSheet(member_)) {
    ToDate = ufGetReportAsOfDate(Caption());
    // A balance sheet has one date, so both ends of the range are set to it.
    FromDate = ToDate;
  }
  // Lifts the filter of an earlier run, so that the rows it hid are visible while the table is
  // parsed again.
  dbtblGL->SetFiltered(false);
  ParseTable();
}

// Sizes the vectors to the layout, which the handlers rely on when they index them. Assigning
// refills the same vector objects, so the pointers held by the footer cells stay valid.
void TAccountTreeStatementRpt::ResetTotals() {
  const std::size_t columns = layout_.Columns.size();
  // Zero lies outside the section range, so no computed line can print until a group header has
  // set the section.
  section_ = 0;
  sectionTotals_.assign(columns, Currency());
  sectionPercents_.assign(columns, 0);
  lineValues_.assign(columns, Currency());
  linePercents_.assign(columns, 0);
  summaryValues_.assign(columns, Currency());
  summaryPercents_.assign(columns, 0);
  summaryRow_ = false;
}

// Needs level_ from InsertData. A layout without departments passes 0 as the department, whatever
// the criteria hold.
void TAccountTreeStatementRpt::ApplyRunFilters() {
  const int department = layout_.Department ? ufGetReportDepartment(Caption()) : 0;
  dbtblGL->SetFilter(ufStatementRunFilter(member_, level_, ufIncludeZeroBalance(Caption()), department));
  dbtblGL->SetFiltered(true);
}

// Prepares the section's footer as well as its header: the total caption, sums and percents are
// set here, before the section's rows print.
void TAccountTreeStatementRpt::qrpGroupHeaderBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  section_ = dbtblGL->FieldByName("FirstIndex")->AsInteger();
  qrpLblAccountSfx->SetCaption(ufTranslateText(ufSectionCaption(layout_.Side, section_)));
  qrpLblAccountSfx1->SetCaption(ufTranslateText(ufSectionTotalCaption(layout_.Side, section_)));
  for (std::size_t c = 0; c < layout_.Columns.size(); ++c) {
    const int column = static_cast<int>(c);
    // Taken from the parsed figures and not added up from printed rows, so hidden levels or zero
    // balances do not change the total.
    sectionTotals_[c] = figures_.SectionSum(column, section_);
    sectionPercents_[c] = figures_.Percent(sectionTotals_[c], column, section_);
  }
}

// With level_ at 3, a summary row at level 2 prints left-justified under "Summary", while a
// summary row at level 3 and detail rows print right-justified under "Detail".
void TAccountTreeStatementRpt::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  summaryRow_ = dbtblGL->FieldByName("Acct_Flag")->AsString() == "S";
  // A summary row at the deepest printed level stands in the detail half.
  const bool left = summaryRow_ && dbtblGL->FieldByName("Level")->AsInteger() != level_;
  for (TQRCustomLabel* cell : rowCells_) cell->SetAlignment(left ? taLeftJustify : taRightJustify);
}

// Prints the running profit after the sections that have a caption. Sections count from 1: 2 gives
// "Gross Profit", 3 "Net Profit", 5 and 6 the lines before and after tax, while 1 and 4 print no
// line.
void TAccountTreeStatementRpt::qrpGroupFooter1BeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  static constexpr const char* kLines[kIncomeSections] = {nullptr, "Gross Profit", "Net Profit", nullptr,
                                                          "Net Profit before Tax", "Net Profit after Tax"};
  // The range is tested first because section_ - 1 indexes the array.
  if (section_ < 1 || section_ > kIncomeSections || kLines[section_ - 1] == nullptr) {
    PrintBand = false;
    return;
  }
  qrpLblAccountSfx2->SetCaption(ufTranslateText(kLines[section_ - 1]));
  for (std::size_t c = 0; c < layout_.Columns.size(); ++c) {
    const int column = static_cast<int>(c);
    lineValues_[c] = figures_.ProfitThrough(column, section_);
    // Passes section 1 as the percent's section for all computed lines, unlike the section totals,
    // which pass their own section.
    linePercents_[c] = figures_.Percent(lineValues_[c], column, 1);
  }
}

// Fills the closing line just before it prints: net profit on an income statement, liabilities
// plus equity on a balance sheet.
void TAccountTreeStatementRpt::qrpSummaryBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  // The job member keeps the form's own net caption.
  if (Income() && member_ != TStatementMember::JobInComeStatement) upSetNetProfitCaption();
  for (std::size_t c = 0; c < layout_.Columns.size(); ++c) {
    const int column = static_cast<int>(c);
    if (Income()) {
      summaryValues_[c] = figures_.NetProfit(column);
      summaryPercents_[c] = figures_.Percent(summaryValues_[c], column, 1);
    } else {
      summaryValues_[c] = figures_.LiabilitiesPlusEquity(column);
      // This total is its own base, so its share is 100 unless the total is zero.
      summaryPercents_[c] = summaryValues_[c] == Currency() ? 0 : 100;
    }
  }
}

// For Malaysia the caption "Net Profit (Loss)" set in BuildLayout stays; for other countries it is
// replaced. Only income layouts may call this, since the yearly balance sheet does not set
// qrpLblAccountSfx3 when it builds its summary.
void TAccountTreeStatementRpt::upSetNetProfitCaption() {
  if (ProgramSettings().gCountry != kCountryMalaysia) {
    qrpLblAccountSfx3->SetCaption(ufTranslateText("Net Profit/Loss"));
  }
}

// Ties class names to factories. A form is created only when its factory is called, with the
// caller's Owner, and this must run before a report is looked up by one of these names.
void upRegisterStatementReports() {
  RegisterReportClass("TIComeStatementRpt", [](TComponent* Owner) -> TForm* { return new TIComeStatementRpt(Owner); });
  RegisterReportClass("TIncomeStatementYTDRpt",
                      [](TComponent* Owner) -> TForm* { return new TIncomeStatementYTDRpt(Owner); });
  RegisterReportClass("TIncomeStatementYearlyRpt",
                      [](TComponent* Owner) -> TForm* { return new TIncomeStatementYearlyRpt(Owner); });
  RegisterReportClass("TBalanceSheetMTDRpt", [](TComponent* Owner) -> TForm* { return new TBalanceSheetMTDRpt(Owner); });
  RegisterReportClass("TBalanceSheetYearlyTDRpt",
                      [](TComponent* Owner) -> TForm* { return new TBalanceSheetYearlyTDRpt(Owner); });
  RegisterReportClass("TIncomeBudgetStatementRpt",
                      [](TComponent* Owner) -> TForm* { return new TIncomeBudgetStatementRpt(Owner); });
}

}  // namespace norvik
