/*
 * Prints the journal lines of jobs grouped by job, with cost, revenue, gross profit, expense and
 * net profit under each job. The summary form prints straight from the journal query, while the
 * detail form first expands the query into a work table with item rows and prints from that. For a
 * row, the detail handler looks up the source document, derives the texts and the amount, and adds
 * the amount to totals_. The group header clears totals_ and the footer labels read them, so the
 * bands must run in the order header, rows, footer.
 */
#include "reports/ledger/forms/profit_by_job_report.h"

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
#include "reports/ledger/forms/report_columns.h"

namespace norvik {

namespace {

// The band rules' design height; the cell boxes are one pixel taller.
constexpr int kLineHeight = 18;

// Left edges and widths of the line columns: date, reference, type,
// customer or note, [part description, quantity,] amount.
struct TJobColumns {
  TReportColumn Date, RefNo, Type, Party, PartDesc, Qty, Amount;
};

// Neighbouring columns are 4 pixels apart and the amount is fixed to the right edge. With a width
// of 1000 in detail, Amount starts at 880 and Qty runs from 800 to 876, so a detail page must be
// wider than 924. With 720 in summary, Amount starts at 600 and Party runs from 302 to 596.
// PartDesc and Qty are not set for the summary.
TJobColumns ColumnsOf(int Width, bool Detail) {
  TJobColumns c;
  c.Date = {0, 80};
  c.RefNo = {84, 90};
  c.Type = {178, Detail ? 110 : 120};
  const int amountWidth = 120;
  c.Amount = {Width - amountWidth, amountWidth, taRightJustify};
  if (Detail) {
    c.Party = {292, 220};
    c.PartDesc = {516, 280};
    c.Qty = {800, c.Amount.Left - 804, taRightJustify};
  } else {
    c.Party = {302, c.Amount.Left - 306};
  }
  return c;
}

// Names the table and its file but does not open it; the constructor opens it later. The table
// belongs to Owner.
TCTable* JobTable(TComponent* Owner, const char* Name, const char* TableName) {
  auto* table = new TCTable(Owner);
  table->SetName(Name);
  table->SetDatabaseName(kCompanyDatabase);
  table->SetTableName(TableName);
  return table;
}

// A null amount counts as zero, so it can go into the row's calculation without a further check.
Currency FieldMoney(const TDataSet& DataSet, const char* Name) {
  const TField* field = DataSet.FieldByName(Name);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

// The class library's float formatting of the Amount column: number
// format, precision 15, the price decimals; zero prints as a zero.
std::string JobAmountText(Currency Amount, const TReportFormats& Formats) {
  return FloatToStrF(Amount.ToDouble(), TFloatFormat::ffNumber, 15, Formats.PriceDecimals, Formats.Locale);
}

// A job total: blank when zero, else the currency format, also when negative.
std::string JobTotalText(Currency Total, const TReportFormats& Formats) {
  return Total == Currency() ? std::string() : ufCurrencyText(Total, Formats);
}

}  // namespace

TProfitLossByJobRpt::TProfitLossByJobRpt(TComponent* AOwner, bool Detail)
    : TReportForm(AOwner, Detail ? kProfitLossByJobDetailKey : kProfitLossByJobSummaryKey), detail_(Detail) {
  SetName(std::string(Detail ? kProfitLossByJobDetailKey : kProfitLossByJobSummaryKey) + "Rpt");
  dbqryJourdt = new TTesselQuery(this);
  dbqryJourdt->SetName("dbqryJourdt");
  dbqryJourdt->SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufJobLinesSQL(Detail)) dbqryJourdt->SQL().Add(line);
  dbsrcJourdt = new TDataSource(this);
  dbsrcJourdt->SetName("dbsrcJourdt");
  dbsrcJourdt->SetDataSet(dbqryJourdt);
  dbtblInvohd = JobTable(this, "dbtblInvohd", "INVOHD.DB");
  dbtblRecehd = JobTable(this, "dbtblRecehd", "RECEHD.DB");
  // These components are created for the detail report alone, so code that uses them has to check
  // detail_ first.
  if (Detail) {
    dbtblInvodt = JobTable(this, "dbtblInvodt", "INVODT.DB");
    dbtblRecedt = JobTable(this, "dbtblRecedt", "RECEDT.DB");
    dbtblQueryResult = new TCTable(this);
    dbtblQueryResult->SetName("dbtblQueryResult");
    dbsrcQueryResult = new TDataSource(this);
    dbsrcQueryResult->SetName("dbsrcQueryResult");
    dbsrcQueryResult->SetDataSet(dbtblQueryResult);
  }
  qrpQuickReport->SetDataSource(Detail ? dbsrcQueryResult : dbsrcJourdt);
  qrpQuickReport->Page().Orientation = Detail ? poLandscape : poPortrait;
  qrpQuickReport->SetReportTitle(Detail ? "Profit & Loss by Job Detail" : "Profit & Loss by Job Summary");
  // Nothing here reads a period; the rows are chosen by the criteria applied to the query below.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  GenerationSteps.MoveToFirst = true;
  BuildLayout();

  // Creation: the stored criteria go into the query's WHERE clause.
  upTranslate();
  upApplyCriteria(*dbqryJourdt);
  upOpenData(*dbtblInvohd);
  upOpenData(*dbtblRecehd);
  if (Detail) {
    upOpenData(*dbtblInvodt);
    upOpenData(*dbtblRecedt);
  }
  // Opened after the criteria are in its SQL, and before CreateTempTable, which derives the work
  // table's definition from this query.
  upOpenData(*dbqryJourdt);
  if (Detail) CreateTempTable();
}

void TProfitLossByJobRpt::BuildLayout() {
  const std::string title = detail_ ? "Profit & Loss by Job Detail" : "Profit & Loss by Job Summary";
  TQRBand* band = upAddTitleBand(title, 44);
  // Neither report prints a period line.
  if (auto* period = dynamic_cast<TQRLabel*>(FindComponent("qrpLblPeriod"))) period->SetVisible(false);
  (void)band;
  const int width =
      static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin - qrpQuickReport->Page().RightMargin);
  const TJobColumns c = ColumnsOf(width, detail_);
  // Both reports share the cells below; the fields they bind to must therefore exist in the query
  // as well as in the work table.
  TDataSource* source = detail_ ? dbsrcQueryResult : dbsrcJourdt;

  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 22);
  qrpPageHeader1->SetColor(clSilver);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblDate", "Date", c.Date, 3);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblRefNo", "Ref No.", c.RefNo, 3);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblType", "Type", c.Type, 3);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblCustomer", "Customer/Note", c.Party, 3);
  if (detail_) {
    AddColumnLabel(this, qrpPageHeader1, "qrpLblPartDesc", "Part Description", c.PartDesc, 3);
    AddColumnLabel(this, qrpPageHeader1, "qrpLblQty", "Quantity", c.Qty, 3);
  }
  AddColumnLabel(this, qrpPageHeader1, "qrpLblAmount", "Amount", c.Amount, 3);

  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, kLineHeight);
  qrpGroupHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupHeaderBeforePrint(Sender, PrintBand);
  };
  TQRDBText* jobNo = AddColumnText(this, qrpGroupHeader, "qrpDBTxtJob_No", source, "Job_No", {0, 80}, 2);
  // The cell bound to the job number prints the word Job, and the next cell prints the number
  // together with the description.
  jobNo->OnPrint = [](TComponent*, std::string& Value) { Value = ufTranslateText("Job"); };
  TQRDBText* jobDesc = AddColumnText(this, qrpGroupHeader, "qrpDBTxtJob_Desc", source, "Job_Desc", {84, width - 84}, 2);
  jobDesc->OnPrint = [this](TComponent*, std::string& Value) { Value = Text("Job_No") + " " + Text("Job_Desc"); };
  TQRShape* headerBox = AddShape(this, qrpGroupHeader, "qrpShpJob", qrsRectangle, 0, 0, width, kLineHeight + 1);
  // Created here because ResetTotals calls Note on both rule objects without a check.
  headerRules_ = std::make_unique<TGrownBandRules>(*qrpGroupHeader, std::vector<TQRShape*>{},
                                                   std::vector<TQRShape*>{headerBox});

  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, kLineHeight);
  // This handler fills texts_ and amount_ for the row before the cell callbacks below read them.
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpQuickReportBeforeDetail(Sender, PrintBand); };
  AddColumnText(this, qrpDetail, "qrpDBTxtJour_Date", source, "Jour_Date", c.Date, 2);
  AddColumnText(this, qrpDetail, "qrpDBTxtJour_No", source, "Jour_No", c.RefNo, 2)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = texts_.RefNo; };
  AddColumnText(this, qrpDetail, "qrpDBTxtJour_Type_Desc", source, "Jour_Type_Desc", c.Type, 2)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = texts_.Type; };
  AddColumnText(this, qrpDetail, "qrpDBTxtJour_Desc", source, "Jour_Desc", c.Party, 2)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = texts_.Party; };
  // The columns that get a vertical line before them. The date is left out because the box's own
  // left edge is there.
  std::vector<TReportColumn> ruled = {c.RefNo, c.Type, c.Party, c.Amount};
  if (detail_) {
    AddColumnText(this, qrpDetail, "qrpDBTxtPartDesc", source, "PartDesc", c.PartDesc, 2);
    TQRDBText* qty = AddColumnText(this, qrpDetail, "qrpDBTxtQty", source, "Qty", c.Qty, 2);
    qty->OnPrint = [this](TComponent*, std::string& Value) {
      const TField* field = Rows().FieldByName("Qty");
      // A null quantity prints blank rather than as zero.
      Value = field->IsNull() ? std::string() : FloatToStrF(field->AsFloat(), TFloatFormat::ffGeneral, 15, 0, Formats().Locale);
    };
    ruled = {c.RefNo, c.Type, c.Party, c.PartDesc, c.Qty, c.Amount};
  }
  // The bound field ties the cell to the row, but the printed value is amount_.Amount, which may
  // come from the credit side or the item amount as well as from Debit_Amt.
  TQRDBText* amount = AddColumnText(this, qrpDetail, "qrpDBTxtAmount", source, detail_ ? "Amount" : "Debit_Amt",
                                    {c.Amount.Left, c.Amount.Width - 4, taRightJustify}, 2);
  amount->OnPrint = [this](TComponent*, std::string& Value) { Value = JobAmountText(amount_.Amount, Formats()); };
  std::vector<TQRShape*> rules;
  for (std::size_t i = 0; i < ruled.size(); ++i) {
    // The line stands 3 pixels before the column, in the gap between cells: the reference column
    // starts at 84, so its line is at 81, just past the date cell that ends at 80.
    rules.push_back(AddShape(this, qrpDetail, "qrpShpRule" + std::to_string(i + 1), qrsVertLine, ruled[i].Left - 3, 0,
                             1, kLineHeight));
  }
  TQRShape* detailBox = AddShape(this, qrpDetail, "qrpShpLine", qrsRectangle, 0, 0, width, kLineHeight + 1);
  detailRules_ = std::make_unique<TGrownBandRules>(*qrpDetail, rules, std::vector<TQRShape*>{detailBox});

  // The job's totals, one per line of the footer.
  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 5 * kLineHeight + 8);
  struct TTotalLine {
    const char* Label;
    const char* Caption;
    const char* Value;
    // A plain function pointer is enough because the lambdas in the table capture nothing. A new
    // total needs a row in the table and a taller footer band.
    Currency (*Of)(const TJobTotals&);
  };
  static const TTotalLine kLines[] = {
      {"qrpLblCost", "Cost:", "qrpLblCostAmt", [](const TJobTotals& T) { return T.Cost; }},
      {"qrpLblRevenue", "Revenue:", "qrpLblRevenueAmt", [](const TJobTotals& T) { return T.Revenue; }},
      {"qrpLblGrossProfit", "Gross Profit:", "qrpLblGrossProfitAmt", [](const TJobTotals& T) { return T.GrossProfit(); }},
      {"qrpLblExpense", "Expense:", "qrpLblExpenseAmt", [](const TJobTotals& T) { return T.Expense; }},
      {"qrpLblNetProfit", "Net Profit:", "qrpLblNetProfitAmt", [](const TJobTotals& T) { return T.NetProfit(); }},
  };
  int top = 4;
  for (const TTotalLine& line : kLines) {
    AddColumnLabel(this, qrpGroupFooter, line.Label, line.Caption, {c.Amount.Left - 140, 136, taRightJustify}, top);
    TQRLabel* value = AddColumnLabel(this, qrpGroupFooter, line.Value, "", {c.Amount.Left, c.Amount.Width - 4, taRightJustify}, top);
    // Copies the function pointer but reads totals_ at print time, when the job's rows have been
    // added.
    value->OnPrint = [this, of = line.Of](TComponent*, std::string& Value) { Value = JobTotalText(of(totals_), Formats()); };
    top += kLineHeight;
  }

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataSource(source);
  // The group breaks when the job number changes between rows, so the lines of one job have to
  // follow each other.
  qrpGroup->SetDataField("Job_No");
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetFooterBand(qrpGroupFooter);
}

// Returns the dataset that the report prints from, so the handlers read the same current row as
// the bound cells.
TDataSet& TProfitLossByJobRpt::Rows() const {
  return detail_ ? static_cast<TDataSet&>(*dbtblQueryResult) : static_cast<TDataSet&>(*dbqryJourdt);
}

// Null becomes an empty string, which lets the callers join and compare texts without testing for
// null.
std::string TProfitLossByJobRpt::Text(const char* Field) const {
  const TField* field = Rows().FieldByName(Field);
  return field->IsNull() ? std::string() : field->AsString();
}

void TProfitLossByJobRpt::CreateTempTable() {
  // The query must be open, since the definition is built from it.
  CreateTempTable(*dbtblQueryResult, ufJobDetailTableDef(*dbqryJourdt));
}

// For the detail report only: it dereferences the item tables and the work table, which the
// summary does not create. InsertData checks this before calling.
void TProfitLossByJobRpt::ParseTable() {
  ParseJobDetail({*dbqryJourdt, *dbtblInvohd, *dbtblInvodt, *dbtblRecehd, *dbtblRecedt, *dbtblQueryResult});
}

void TProfitLossByJobRpt::InsertData() {
  if (!detail_) return;
  // A previous run leaves the filter switched on. It is turned off so that filling the table works
  // on all its rows.
  dbtblQueryResult->SetFiltered(false);
  ParseTable();
}

// Clears the totals and has both rule objects take note of their bands again before a run.
void TProfitLossByJobRpt::ResetTotals() {
  totals_ = {};
  headerRules_->Note();
  detailRules_->Note();
}

void TProfitLossByJobRpt::ApplyRunFilters() {
  if (!detail_) return;
  // The counterpart of InsertData, which turns the filter off: the rows are written unfiltered,
  // and the filter then hides those the report does not print.
  dbtblQueryResult->SetFilter(kJobDetailFilter);
  dbtblQueryResult->SetFiltered(true);
}

// A new job starts from zero, otherwise the footer would include the amounts of the jobs before
// it.
void TProfitLossByJobRpt::qrpGroupHeaderBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) { totals_ = {}; }

void TProfitLossByJobRpt::qrpQuickReportBeforeDetail(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const TDataSet& rows = Rows();
  const std::string code = Text("Post_Code");
  // Found first because the row's texts depend on it. The posting code and the journal header's id
  // identify the document among the invoice and receipt headers.
  document_ = ufJobSourceDocument(*dbtblInvohd, *dbtblRecehd, code, Text("Jourhd_Id"));
  texts_ = ufJobRowTexts(code, document_, Text("Jour_No"), Text("Jour_Type_Desc"), Text("Jour_Desc"),
                         [](std::string_view Value) { return ufTranslateText(Value); });
  // The summary query's rows are not asked for an item amount. In that case, and when the field is
  // null, 0 is passed on and the debit and credit amounts are still supplied.
  const TField* item = detail_ ? rows.FieldByName("Amount") : nullptr;
  amount_ = ufJobRowAmount(code, Text("Acct_No"), FieldMoney(rows, "Debit_Amt"), FieldMoney(rows, "Credit_Amt"),
                           item == nullptr || item->IsNull() ? 0 : item->AsFloat());
  // Added as the row is about to print, so the totals are complete when the footer of the job is
  // reached. Calling this handler twice for one row would count it twice.
  totals_.Add(amount_);
}

}  // namespace norvik
