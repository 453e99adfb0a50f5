/*
 * Prints profit and loss by item type on a banded report with one or two amount columns, depending
 * on the member. Construction sets up the queries, lays out the bands, then opens the queries and
 * creates the work table. On a run, InsertData fixes the as-of date and ParseTable turns the query
 * rows into work-table rows plus the totals in figures_. The band handlers copy amounts and
 * percents from the current row or from figures_ into per-column vectors, which the labels'
 * OnPrint callbacks format. The header handler saves the group number that the later handlers
 * depend on.
 */
#include "reports/ledger/forms/item_type_profit_report.h"

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reporting/forms/print_launcher.h"
#include "reports/ledger/forms/job_statement_report.h"
#include "reports/ledger/forms/profit_by_job_report.h"
#include "reports/ledger/forms/report_columns.h"

namespace norvik {

namespace {

// One amount and percent pair takes 130 + 8 + 70 = 208 pixels, and BuildLayout leaves three more
// gaps, 24 pixels, between two pairs.
constexpr int kItemAmountWidth = 130;
constexpr int kItemPercentWidth = 70;
constexpr int kItemGap = 8;
// The gross-profit header's shading.
constexpr TColor kGrossProfitFill = 0xE8E8E8;

// The control names of one amount column in every band.
struct TColumnNames {
  // Caption is the heading text shown in the page header, unlike the other strings, which become
  // component names.
  const char* Caption;
  const char* Detail;
  const char* DetailPct;
  const char* Header;
  const char* HeaderPct;
  const char* Footer;
  const char* FooterPct;
  const char* Summary;
  const char* SummaryPct;
  // Picks the shorter precision for the net percent in the summary band.
  bool YearToDate;
};

constexpr TColumnNames kMonthOnly = {"Month To Day",        "qrpDBTxtAmountMTD", "qrpDBTxtPercent",
                                     "qrpDBTxtAmountMTDSfx", "qrpDBTxtPercentSfx", "qrpDBCalcMTD",
                                     "qrpDBCalcPercent",     "qrpDBCalcMTDSfx1",  "qrpDBCalcPercentSfx1", false};
constexpr TColumnNames kMonth = {"Month To Day",     "qrpDBTxtMTD",      "qrpDBTxtPercent", "qrpDBTxtMTDSfx",
                                 "qrpDBTxtPercentSfx", "qrpDBTxtMTDSfx1", "qrpDBCalcPercent", "qrpDBCalcMTDSfx",
                                 "qrpDBCalcPercentSfx1", false};
// Uses the same control names as kMonth. That works because NamesOf never returns the two
// together, so one form does not get two components of the same name.
constexpr TColumnNames kPrevious = {"Previous Year",     "qrpDBTxtMTD",      "qrpDBTxtPercent", "qrpDBTxtMTDSfx",
                                    "qrpDBTxtPercentSfx", "qrpDBTxtMTDSfx1", "qrpDBCalcPercent", "qrpDBCalcMTDSfx",
                                    "qrpDBCalcPercentSfx1", false};
constexpr TColumnNames kYear = {"Year To Day",    "qrpDBTxtYTD",     "qrpDBTxtPct",     "qrpDBTxtYTDSfx",
                                "qrpDBTxtPctSfx", "qrpDBTxtYTDSfx1", "qrpDBCalcPct",    "qrpDBCalcYTDSfx",
                                "qrpDBCalcPctSfx1", true};

// The order here must match the order of ufItemTypeColumns for the same member, because
// BuildLayout pairs names[c] with columns_[c]. The list must also hold at least one entry, since
// the caption width is taken from column 0.
std::vector<TColumnNames> NamesOf(TItemTypeMember Member) {
  switch (Member) {
    case TItemTypeMember::ProfitandLoss: return {kMonthOnly};
    case TItemTypeMember::ProfitLossYTD: return {kMonth, kYear};
    case TItemTypeMember::YearlyProfitLoss: return {kYear, kPrevious};
  }
  return {};
}

const char* TitleOf(TItemTypeMember Member) {
  switch (Member) {
    case TItemTypeMember::ProfitandLoss: return "Profit and Loss MTD";
    case TItemTypeMember::ProfitLossYTD: return "Profit and Loss YTD";
    case TItemTypeMember::YearlyProfitLoss: return "Profit and Loss (Yearly Comparison)";
  }
  return "";
}

// Gives the dictionary lookup a plain function form, so that it can be passed as the translation
// callback to ParseItemTypeTable and ufItemTypeDateText.
std::string Translated(std::string_view Text) { return ufTranslateText(Text); }

}  // namespace

// The data components have to exist before BuildLayout, which binds the text cells and the group
// to dbsrcProfLoss. The SQL text has to be complete before the queries are opened at the end.
TItemTypeProfitRpt::TItemTypeProfitRpt(TComponent* AOwner, TItemTypeMember Member)
    : TReportForm(AOwner, ufItemTypeKey(Member)), member_(Member), columns_(ufItemTypeColumns(Member)) {
  SetName(std::string(ufItemTypeKey(Member)) + "Rpt");
  dbqryInvodt = new TTesselQuery(this);
  dbqryInvodt->SetName("dbqryInvodt");
  dbqryInvodt->SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufItemTypeInvoiceSQL(Member)) dbqryInvodt->SQL().Add(line);
  dbqryExpedt = new TTesselQuery(this);
  dbqryExpedt->SetName("dbqryExpedt");
  dbqryExpedt->SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufItemTypeExpenseSQL(Member)) dbqryExpedt->SQL().Add(line);
  dbtblProfLoss = new TCTable(this);
  dbtblProfLoss->SetName("dbtblProfLoss");
  // The group breaks when FirstIndex changes, so rows of one group must arrive together; the table
  // takes its row order from this index.
  dbtblProfLoss->SetIndexName("byInCostEx");
  dbsrcProfLoss = new TDataSource(this);
  dbsrcProfLoss->SetName("dbsrcProfLoss");
  dbsrcProfLoss->SetDataSet(dbtblProfLoss);
  qrpQuickReport->SetDataSource(dbsrcProfLoss);
  qrpQuickReport->SetReportTitle(TitleOf(Member));
  // InsertData sets FromDate and ToDate itself from the as-of date, and BuildLayout gives the
  // columns their fixed places, so these two steps are switched off.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  GenerationSteps.MoveToFirst = true;
  BuildLayout();

  // Creation: the queries are read once; every run walks their rows again.
  upTranslate();
  upOpenData(*dbqryInvodt);
  upOpenData(*dbqryExpedt);
  CreateTempTable(*dbtblProfLoss, ufItemTypeTableDef(Member));
}

// Computes the column positions first, then creates the bands and their cells, and connects the
// group last, when its header and footer bands exist. The cells are bound to callbacks rather than
// fixed text, so one layout serves repeated runs.
void TItemTypeProfitRpt::BuildLayout() {
  TQRBand* title = upAddTitleBand(TitleOf(member_));
  // The title band's labels are found by their names and renamed. If a label is absent, the cast
  // gives null and the step is skipped.
  if (auto* label = dynamic_cast<TQRLabel*>(FindComponent("qrpLblTitle"))) label->SetName("qrpLblReportTitle");
  if (auto* date = dynamic_cast<TQRLabel*>(FindComponent("qrpLblPeriod"))) {
    date->SetName("qrpLblDate");
    date->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblDatePrint(Sender, Value); };
  }
  (void)title;
  const int width =
      static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin - qrpQuickReport->Page().RightMargin);
  const std::vector<TColumnNames> names = NamesOf(member_);
  const int columns = static_cast<int>(names.size());
  // Amount and percent cells from the right edge, column 0 leftmost.
  std::vector<int> amountLeft(columns), percentLeft(columns);
  int right = width;
  // Works from right to left so that the last percent cell ends at the printable edge. With a
  // width of 720 and two columns, column 1 gets percent 650 and amount 512, the next right edge is
  // 488, and column 0 gets percent 418 and amount 280. The caption then has 272 pixels.
  for (int c = columns - 1; c >= 0; --c) {
    percentLeft[c] = right - kItemPercentWidth;
    amountLeft[c] = percentLeft[c] - kItemGap - kItemAmountWidth;
    right = amountLeft[c] - 3 * kItemGap;
  }
  const int captionWidth = amountLeft[0] - kItemGap;

  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 40);
  qrpPageHeader2->SetColor(clSilver);
  AddColumnLabel(this, qrpPageHeader2, "qrpLblIncomeExpense", "Income/Expense", {0, captionWidth}, 11);
  for (int c = 0; c < columns; ++c) {
    const std::string n = std::to_string(c + 1);
    AddColumnLabel(this, qrpPageHeader2, std::string("qrpLblColumn") + n, names[c].Caption,
                   {amountLeft[c], kItemAmountWidth, taRightJustify}, 3);
    AddColumnLabel(this, qrpPageHeader2, std::string("qrpLblPercent") + n, "Percent",
                   {percentLeft[c], kItemPercentWidth, taRightJustify}, 3);
    // Compares the text, not the pointer. Of the four column sets only kMonthOnly has this
    // caption, so the month name appears just for the ProfitandLoss member, on a second line at 20
    // under the caption at 3.
    if (names[c].Caption == std::string("Month To Day")) {
      TQRLabel* month = AddColumnLabel(this, qrpPageHeader2, "qrpLblMonthTD", "", {amountLeft[c], kItemAmountWidth, taRightJustify}, 20);
      month->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblMonthTDPrint(Sender, Value); };
    }
  }

  // Sized before the callbacks below are attached, because these index the vectors by column. The
  // handlers loop up to Columns(), the size of columns_, so that size and the number of names must
  // agree.
  headerAmounts_.assign(columns, Currency());
  footerAmounts_ = summaryAmounts_ = headerAmounts_;
  headerPercents_.assign(columns, 0);
  footerPercents_ = summaryPercents_ = headerPercents_;

  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 22);
  qrpGroupHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpGroupHeaderBeforePrint(Sender, PrintBand); };
  qrpGroupHeader->AfterPrint = [this](TQRBand* Sender, bool Printed) { qrpGroupHeaderAfterPrint(Sender, Printed); };
  headerShapes_.push_back(AddShape(this, qrpGroupHeader, "qrpShpCaption", qrsRectangle, 0, 0, captionWidth, 22));
  AddColumnText(this, qrpGroupHeader, "qrpDBTxtIncomeExpense", dbsrcProfLoss, ufItemTypeGroupField(member_),
                {4, captionWidth - 8}, 4);

  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  AddColumnText(this, qrpDetail, "qrpDBTxtIncomeExpenseSfx", dbsrcProfLoss, "Type", {24, captionWidth - 28}, 2);

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  qrpGroupFooter->Frame().DrawTop = true;
  qrpGroupFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpGroupFooterBeforePrint(Sender, PrintBand); };
  // Created without text; qrpGroupFooterBeforePrint sets the caption for the group being closed.
  qrpLblIncomeExpenseSfx = AddColumnLabel(this, qrpGroupFooter, "qrpLblIncomeExpenseSfx", "", {4, captionWidth - 8}, 4);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 28);
  qrpSummary->Frame().DrawTop = true;
  qrpSummary->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSummaryBeforePrint(Sender, PrintBand); };
  qrpLblIncomeExpenseSfx2 =
      AddColumnLabel(this, qrpSummary, "qrpLblIncomeExpenseSfx2", "Net Income", {4, captionWidth - 8}, 6);

  for (int c = 0; c < columns; ++c) {
    const TColumnNames& n = names[c];
    const TReportColumn amount{amountLeft[c], kItemAmountWidth, taRightJustify};
    const TReportColumn percent{percentLeft[c], kItemPercentWidth, taRightJustify};
    // The boxes of a pair meet without a gap. The amount box runs from 4 pixels before its cell to
    // 4 after it, which is where the percent box starts, and the percent box ends at the cell's
    // right edge so that it stays inside the page width.
    headerShapes_.push_back(AddShape(this, qrpGroupHeader, std::string(n.Header) + "Shp", qrsRectangle,
                                     amountLeft[c] - 4, 0, kItemAmountWidth + 8, 22));
    headerShapes_.push_back(AddShape(this, qrpGroupHeader, std::string(n.HeaderPct) + "Shp", qrsRectangle,
                                     percentLeft[c] - 4, 0, kItemPercentWidth + 4, 22));
    // Without an outline the boxes show through their fill alone, which the gross-profit header
    // turns on. The loop also goes over boxes of earlier columns, which merely sets the same style
    // again.
    for (TQRShape* shape : headerShapes_) shape->Pen().Style = psClear;
    // The callback captures the column index by value and reads the vector when the label prints,
    // so the band's BeforePrint handler must have filled it by then.
    AddColumnLabel(this, qrpGroupHeader, n.Header, "", amount, 4)->OnPrint =
        [this, c](TComponent*, std::string& Value) { Value = ufLineAmountText(headerAmounts_[c], Formats()); };
    AddColumnLabel(this, qrpGroupHeader, n.HeaderPct, "", percent, 4)->OnPrint =
        [this, c](TComponent*, std::string& Value) { Value = ufPercentText(headerPercents_[c], Formats()); };

    TQRDBText* detailAmount = AddColumnText(this, qrpDetail, n.Detail, dbsrcProfLoss, columns_[c].Amount, amount, 2);
    // Replaces the text of the bound field with the row's amount in the report's line format; a
    // null amount is formatted as zero.
    detailAmount->OnPrint = [this, c](TComponent*, std::string& Value) {
      Value = ufLineAmountText(RowAmount(c), Formats());
    };
    TQRDBText* detailPercent = AddColumnText(this, qrpDetail, n.DetailPct, dbsrcProfLoss, columns_[c].Percent, percent, 2);
    // A null percent prints as blank, unlike a null amount, which is treated as zero.
    detailPercent->OnPrint = [this, field = columns_[c].Percent](TComponent*, std::string& Value) {
      const TField* share = dbtblProfLoss->FieldByName(field);
      Value = share->IsNull() ? std::string() : ufPercentText(share->AsFloat(), Formats());
    };
    // Remembered so that the header handler can hide both figures for the gross-profit row. The
    // item name in the detail band is not in this list and stays visible.
    detailFigures_.push_back(detailAmount);
    detailFigures_.push_back(detailPercent);

    AddColumnLabel(this, qrpGroupFooter, n.Footer, "", amount, 4)->OnPrint =
        [this, c](TComponent*, std::string& Value) { Value = ufLineAmountText(footerAmounts_[c], Formats()); };
    AddColumnLabel(this, qrpGroupFooter, n.FooterPct, "", percent, 4)->OnPrint =
        [this, c](TComponent*, std::string& Value) { Value = ufPercentText(footerPercents_[c], Formats()); };

    AddColumnLabel(this, qrpSummary, n.Summary, "", amount, 6)->OnPrint = [this, c](TComponent*, std::string& Value) {
      Value = ufTotalText(summaryAmounts_[c], Formats(), TZeroTotal::Blank);
    };
    // The year-to-date net percent of the two-column members prints with
    // four significant digits.
    const int precision = n.YearToDate ? 4 : 7;
    // A share of exactly zero prints blank. kYear alone sets YearToDate, so the month and
    // previous-year columns use seven digits.
    AddColumnLabel(this, qrpSummary, n.SummaryPct, "", percent, 6)->OnPrint =
        [this, c, precision](TComponent*, std::string& Value) {
          const double share = summaryPercents_[c];
          Value = share == 0 ? std::string() : FloatToStrF(share, TFloatFormat::ffNumber, precision, 2, Formats().Locale);
        };
  }

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataSource(dbsrcProfLoss);
  // A change of FirstIndex closes one group and opens the next; the handlers read 1 as income, 2
  // as cost of goods sold and 3 as gross profit, and the footer treats any other number as
  // expenses.
  qrpGroup->SetDataField("FirstIndex");
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetFooterBand(qrpGroupFooter);
}

// Reads the work table's current row, so the result depends on where the table's cursor stands. A
// column outside columns_ makes at() throw.
Currency TItemTypeProfitRpt::RowAmount(int Column) const {
  const TField* field = dbtblProfLoss->FieldByName(columns_.at(Column).Amount);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

// Reads both queries, fills the work table and replaces figures_ as a whole. It uses asOf_, so the
// date has to be set before the call.
void TItemTypeProfitRpt::ParseTable() {
  figures_ = ParseItemTypeTable({*dbqryInvodt, *dbqryExpedt, *dbtblProfLoss}, member_, asOf_, Translated);
}

void TItemTypeProfitRpt::InsertData() {
  // The date comes first because ParseTable passes it on. The report covers a single as-of date,
  // so both ends of the period get the same value.
  asOf_ = ufGetReportAsOfDate(Caption());
  FromDate = ToDate = asOf_;
  ParseTable();
}

// Clears what the bands show, not figures_, which keeps the totals that ParseTable computed. Group
// 0 stands for no header printed yet.
void TItemTypeProfitRpt::ResetTotals() {
  group_ = 0;
  for (int c = 0; c < Columns(); ++c) {
    headerAmounts_[c] = footerAmounts_[c] = summaryAmounts_[c] = Currency();
    headerPercents_[c] = footerPercents_[c] = summaryPercents_[c] = 0;
  }
}

void TItemTypeProfitRpt::qrpGroupHeaderBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  // Saved here so that the later handlers of the same group can test it without reading the row
  // again.
  group_ = dbtblProfLoss->FieldByName("FirstIndex")->AsInteger();
  // Ordinary groups carry no figures in their header; their totals appear in the footer, so
  // leftovers from an earlier header are cleared.
  if (group_ != 3) {
    for (int c = 0; c < Columns(); ++c) {
      headerAmounts_[c] = Currency();
      headerPercents_[c] = 0;
    }
    return;
  }
  // The gross profit prints in its shaded header; its row stays empty and
  // no footer follows.
  qrpGroupFooter->SetEnabled(false);
  for (TQRCustomLabel* figure : detailFigures_) figure->SetVisible(false);
  for (TQRShape* shape : headerShapes_) {
    shape->Brush().Style = bsSolid;
    shape->Brush().Color = kGrossProfitFill;
  }
  for (int c = 0; c < Columns(); ++c) {
    // The amount comes from the group's own row, but the percent is worked out from the run's
    // totals.
    headerAmounts_[c] = RowAmount(c);
    headerPercents_[c] = figures_.Percent(figures_.GrossProfit(c), c);
  }
}

void TItemTypeProfitRpt::qrpGroupHeaderAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  // After the gross-profit header the special state has to last, because its row and footer come
  // later. The header of a following group restores the footer, the figures and the clear boxes.
  if (group_ == 3) return;
  qrpGroupFooter->SetEnabled(true);
  for (TQRCustomLabel* figure : detailFigures_) figure->SetVisible(true);
  for (int c = 0; c < Columns(); ++c) {
    headerAmounts_[c] = Currency();
    headerPercents_[c] = 0;
  }
  for (TQRShape* shape : headerShapes_) shape->Brush().Style = bsClear;
}

void TItemTypeProfitRpt::qrpGroupFooterBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  // Totals come from figures_, not from adding up printed rows, and group_ selects both the
  // caption and the matching total.
  const char* caption = group_ == 1 ? "Total Income" : group_ == 2 ? "Total Cost of Goods Sold" : "Total Expenses";
  qrpLblIncomeExpenseSfx->SetCaption(ufTranslateText(caption));
  for (int c = 0; c < Columns(); ++c) {
    const Currency total = group_ == 1 ? figures_.Sales[c] : group_ == 2 ? figures_.Cost[c] : figures_.Expense[c];
    footerAmounts_[c] = total;
    // Income is measured against itself: sales of 2,000.00 give 100, and sales of zero give 0. The
    // other groups go through figures_.Percent.
    footerPercents_[c] = group_ == 1 ? (figures_.Sales[c] == Currency() ? 0 : 100) : figures_.Percent(total, c);
  }
}

// Net income is taken from the run's totals, so the summary does not depend on which groups were
// printed before it.
void TItemTypeProfitRpt::qrpSummaryBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  for (int c = 0; c < Columns(); ++c) {
    summaryAmounts_[c] = figures_.NetIncome(c);
    summaryPercents_[c] = figures_.Percent(figures_.NetIncome(c), c);
  }
}

void TItemTypeProfitRpt::qrpLblDatePrint(TComponent* /*Sender*/, std::string& Value) {
  Value = ufItemTypeDateText(member_, asOf_, Formats().DateFormat, Translated);
}

// An as-of date in March prints as the translated month name in brackets, such as (March).
void TItemTypeProfitRpt::qrpLblMonthTDPrint(TComponent* /*Sender*/, std::string& Value) {
  Value = "(" + ufTranslateText(ufMonthName(asOf_)) + ")";
}

// The strings are the keys under which the launcher finds a factory, so they must stay as they are
// spelled. Every factory creates a new form and hands it the given owner.
void upRegisterProfitReports() {
  RegisterReportClass("TProfitLossByJobSummaryReportRpt",
                      [](TComponent* Owner) -> TForm* { return new TProfitLossByJobSummaryReportRpt(Owner); });
  RegisterReportClass("TProfitLossByJobDetailReportRpt",
                      [](TComponent* Owner) -> TForm* { return new TProfitLossByJobDetailReportRpt(Owner); });
  // Creating this form opens a modal prompt for the job number, so the factory does not return
  // until the prompt is closed.
  RegisterReportClass("TJobInComeStatementRpt",
                      [](TComponent* Owner) -> TForm* { return new TJobInComeStatementRpt(Owner); });
  RegisterReportClass("TProfitandLossRpt", [](TComponent* Owner) -> TForm* { return new TProfitandLossRpt(Owner); });
  RegisterReportClass("TProfitLossYTDRpt", [](TComponent* Owner) -> TForm* { return new TProfitLossYTDRpt(Owner); });
  RegisterReportClass("TYearlyProfitLossRpt",
                      [](TComponent* Owner) -> TForm* { return new TYearlyProfitLossRpt(Owner); });
}

}  // namespace norvik
