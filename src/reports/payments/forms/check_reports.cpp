/*
 * Prints the check detail and check analysis reports for vendors and customers. TCheckReport owns
 * the check query and prepares each print: it empties the work tables, lets InsertData fill them,
 * resets the count and picks the data source. The detail report prints the query's rows directly,
 * while the analysis report first condenses them into a work table and prints that. Both leave
 * their line source in lineSource_ and add to count_ as lines print, so that the summary can show
 * the number of checks.
 */
#include "reports/payments/forms/check_reports.h"

#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reporting/forms/column_layout.h"
#include "reports/payments/check_lists.h"
#include "reports/payments/forms/payment_layout.h"

namespace norvik {

namespace {

// The detail's columns.
const TPayColumn kChkReceived{"Received Date", 0, 95};
// The payable detail uses the full set of columns and ends at 885 + 90 = 975, hence its landscape
// page.
const TPayColumn kChkCashDate{"Cash Date", 100, 85};
const TPayColumn kChkCheckNo{"Check No.", 190, 95};
const TPayColumn kChkCheckAmount{"Check Amount", 290, 100, true};
const TPayColumn kChkParty{"", 400, 200};
const TPayColumn kChkBank{"Issued Bank", 605, 160};
const TPayColumn kChkStatus{"Check Status", 770, 110};
const TPayColumn kChkLastUpdate{"Last Update", 885, 90};
// The customer column of the receivable detail, narrower to fit the page upright.
constexpr int kChkArPartyWidth = 155;

// The analysis' columns.
const TPayColumn kChkName{"", 0, 230};
// The three amount columns and the name end at 445 + 160 = 605, which is also the length of the
// summary rule.
const TPayColumn kChkAmount{"Check Amount", 235, 110, true};
const TPayColumn kChkNumber{"No. of Check", 350, 90, true};
const TPayColumn kChkAverage{"Average Check Amount", 445, 160, true};

// The count: a whole number, blank when zero.
std::string CountTextChk(std::int64_t Count) { return Count == 0 ? std::string() : std::to_string(Count); }

}  // namespace

// Sets up only what both report types share. The query has no SQL yet: the derived constructor
// adds it, opens the query and must set lineSource_, because the handler before printing uses that
// pointer without a test.
TCheckReport::TCheckReport(TComponent* AOwner, std::string_view Caption, bool Payable, std::string_view Title)
    : TReportForm(AOwner, Caption), payable_(Payable) {
  dbqryChecks = new TTesselQuery(this);
  dbqryChecks->SetName(Payable ? "DbqryAPBatch" : "DbqryArBatch");
  dbqryChecks->SetDatabaseName(kCompanyDatabase);
  dbsrcChecks = new TDataSource(this);
  dbsrcChecks->SetName(Payable ? "DbsrcAPBatch" : "DbsrcArBatch");
  dbsrcChecks->SetDataSet(dbqryChecks);
  qrpQuickReport->SetReportTitle(Title);
  qrpQuickReport->BeforePrint = [this](TComponent* Sender, bool& PrintReport) {
    qrpQuickReportBeforePrint(Sender, PrintReport);
  };
  qrpPageHeader = upAddTitleBand(Title);
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 22);
}

// Runs at the start of each print. PrintReport is false until the end, so a failure to empty the
// work tables cancels the print instead of mixing old rows with new ones.
void TCheckReport::qrpQuickReportBeforePrint(TComponent* /*Sender*/, bool& PrintReport) {
  // These reports print their headers and an empty total without data.
  PrintReport = false;
  // The report's caption is the key under which its period is read, so a changed caption also
  // changes where FromDate and ToDate come from.
  upGetReportPeriod(Caption(), FromDate, ToDate);
  if (!WorkTables().EmptyAll()) return;
  // Has to follow the emptying, since the analysis only appends its rows. Without that order a
  // second print would list each party twice.
  InsertData();
  upApplyColumnLayout(*this);
  // The count builds up while lines print, so a second print of the same form has to start again
  // from zero.
  count_ = 0;
  // Without a check the detail band still prints once, as an empty line
  // above the empty total: a report without a data source prints it once.
  TDataSet* lines = lineSource_->DataSet();
  // Moves to the first row so that Eof below means there are no rows at all, and not that an
  // earlier pass stopped at the end.
  lines->First();
  qrpQuickReport->SetDataSource(lines->Eof() ? nullptr : lineSource_);
  PrintReport = true;
}

// The lines come straight from the check query, so lineSource_ is the query's own data source and
// no work table is involved.
TCheckDetailReport::TCheckDetailReport(TComponent* AOwner, std::string_view Caption, bool Payable,
                                       std::string_view Title)
    : TCheckReport(AOwner, Caption, Payable, Title) {
  for (const std::string& line : ufCheckDetailSQL(Payable)) dbqryChecks->SQL().Add(line);
  lineSource_ = dbsrcChecks;
  qrpQuickReport->SetDataSource(dbsrcChecks);
  if (Payable) qrpQuickReport->Page().Orientation = poLandscape;
  // Without the bank column the receivable lines fit upright: the status and
  // the last update follow the narrower customer column.
  TPayColumn party = kChkParty, status = kChkStatus, update = kChkLastUpdate;
  party.Caption = Payable ? "Vendor" : "Customer ";
  // The customer column ends at 400 + 155 = 555, so the status moves to 560 and the last update to
  // 560 + 110 + 5 = 675. The line then ends at 765 instead of 975. Captions and detail texts both
  // use these adjusted copies, which keeps them aligned.
  if (!Payable) {
    party.Width = kChkArPartyWidth;
    status.Left = party.Left + party.Width + 5;
    update.Left = status.Left + status.Width + 5;
  }
  std::vector<TPayColumn> captions{kChkReceived, kChkCashDate, kChkCheckNo, kChkCheckAmount, party};
  if (Payable) captions.push_back(kChkBank);
  // Added after the optional bank column, to keep the captions in their order from left to right.
  captions.insert(captions.end(), {status, update});
  upAddPayCaptions(this, qrpPageHeader2, captions);
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  upAddPayText(this, qrpDetail, "qrpDBTxtCheckDate", dbsrcChecks, "Check_Date", kChkReceived);
  upAddPayText(this, qrpDetail, "qrpDBTxtCashDate", dbsrcChecks, "Cash_Date", kChkCashDate);
  upAddPayText(this, qrpDetail, "qrpDBTxtCheckNo", dbsrcChecks, "CHECK_NO", kChkCheckNo);
  upPrintAmountAs(*upAddPayAmount(this, qrpDetail, "qrpDBTxtCheckAmt", dbsrcChecks, "CHECK_AMT", kChkCheckAmount),
                  TAmountForm::NumberCurrency, Formats());
  upAddPayText(this, qrpDetail, "qrpDBTxtName", dbsrcChecks, Payable ? "Vend_Name" : "Cust_Name", party);
  if (Payable) upAddPayText(this, qrpDetail, "qrpDBTxtBankName", dbsrcChecks, "Bank_Name", kChkBank);
  upAddPayText(this, qrpDetail, "qrpDBTxtStatus", dbsrcChecks, "STATUS", status);
  upAddPayText(this, qrpDetail, "qrpDBTxtLastUpdate", dbsrcChecks, "Last_Update", update);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  AddShape(this, qrpSummary, "qrpHrzSummary", qrsHorLine, 0, 1, kChkCheckAmount.Left + kChkCheckAmount.Width, 1);
  upAddPayLabel(this, qrpSummary, "qrpLblTotal", "Total", kChkReceived, 5);
  // The text is empty at design time and filled when the summary prints, which is after every
  // detail line has been counted.
  upAddPayLabel(this, qrpSummary, "qrpLblCount", "", kChkCheckNo, 5)->OnPrint = [this](TComponent*,
                                                                                   std::string& Value) {
    Value = CountTextChk(count_);
  };
  upPrintAmountAs(*upAddPaySum(this, qrpSummary, "qrpDBCalcCheckAmt", dbsrcChecks, "CHECK_AMT", nullptr,
                               kChkCheckAmount, 5),
                  TAmountForm::CurrencyNumber, Formats());
  qrpQuickReport->BeforeDetail = [this](TComponent* Sender) { qrpQuickReportBeforeDetail(Sender); };

  upTranslate();
  // Criteria and order are applied to the query before it is opened, and the lines print in the
  // resulting order.
  upApplyCriteria(*dbqryChecks);
  upApplyOrder(*dbqryChecks);
  upOpenData(*dbqryChecks);
}

// Counts a line only when the query stands on a row. The single empty line of a report without
// checks is therefore left out, and the count in the summary prints blank rather than 1.
void TCheckDetailReport::qrpQuickReportBeforeDetail(TComponent* /*Sender*/) {
  if (!dbqryChecks->Eof()) ++count_;
}

// Uses two datasets: the check query serves only as input for the fill, and the bands read the
// work table through dbsrcChekAnalysis. That second source is the one put in lineSource_.
TCheckAnalysisReport::TCheckAnalysisReport(TComponent* AOwner, std::string_view Caption, bool Payable,
                                           std::string_view Title)
    : TCheckReport(AOwner, Caption, Payable, Title) {
  for (const std::string& line : ufCheckAnalysisSQL(Payable)) dbqryChecks->SQL().Add(line);
  dbtblChekAnalysis = new TCTable(this);
  dbtblChekAnalysis->SetName("dbtblChekAnalysis");
  dbsrcChekAnalysis = new TDataSource(this);
  dbsrcChekAnalysis->SetName("dbsrcChekAnalysis");
  dbsrcChekAnalysis->SetDataSet(dbtblChekAnalysis);
  lineSource_ = dbsrcChekAnalysis;
  qrpQuickReport->SetDataSource(dbsrcChekAnalysis);
  TPayColumn name = kChkName;
  name.Caption = Payable ? "Vendor " : "Customer Name";
  upAddPayCaptions(this, qrpPageHeader2, {name, kChkAmount, kChkNumber, kChkAverage});
  const char* nameField = Payable ? "Vend_Name" : "Cust_Name";
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  upAddPayText(this, qrpDetail, "qrpDBTxtName", dbsrcChekAnalysis, nameField, kChkName);
  upPrintAmountAs(*upAddPayAmount(this, qrpDetail, "qrpDBTxtCheckAmt", dbsrcChekAnalysis, "Check_Amt", kChkAmount),
                  TAmountForm::Number, Formats());
  // The handler replaces the printed text with the field's whole number, so that a zero comes out
  // blank as it does in the summary.
  upAddPayAmount(this, qrpDetail, "qrpDBTxtNoCheck", dbsrcChekAnalysis, "No_Check", kChkNumber)->OnPrint =
      [this](TComponent*, std::string& Value) {
        Value = CountTextChk(dbtblChekAnalysis->FieldByName("No_Check")->AsInteger());
      };
  upPrintAmountAs(*upAddPayAmount(this, qrpDetail, "qrpDBTxtAverageAmt", dbsrcChekAnalysis, "Average_Amt", kChkAverage),
                  TAmountForm::Number, Formats());
  // The count is added after the band has printed, while the work table still stands on the row
  // just shown.
  qrpDetail->AfterPrint = [this](TQRBand* Sender, bool Printed) { qrpQuickReportAfterDetail(Sender, Printed); };

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  AddShape(this, qrpSummary, "qrpHrzSummary", qrsHorLine, 0, 1, kChkAverage.Left + kChkAverage.Width, 1);
  upAddPayLabel(this, qrpSummary, "qrpLblTotal", "Total", kChkName, 5);
  upPrintAmountAs(*upAddPaySum(this, qrpSummary, "qrpDBCalcCheckAmt", dbsrcChekAnalysis, "Check_Amt", nullptr,
                               kChkAmount, 5),
                  TAmountForm::Currency, Formats());
  // Shows the number of checks over all parties, not the number of lines above it.
  upAddPayLabel(this, qrpSummary, "qrpLblNoCheck", "", kChkNumber, 5, true)->OnPrint = [this](TComponent*,
                                                                                          std::string& Value) {
    Value = CountTextChk(count_);
  };
  upPrintAmountAs(*upAddPaySum(this, qrpSummary, "qrpDBCalcAverageAmt", dbsrcChekAnalysis, "Average_Amt", nullptr,
                               kChkAverage, 5),
                  TAmountForm::Currency, Formats());

  upTranslate();
  upApplyCriteria(*dbqryChecks);
  upApplyOrder(*dbqryChecks);
  upOpenData(*dbqryChecks);
  // Creates the table that InsertData will fill, with the name field for the same side, vendor or
  // customer, as the bands above use.
  CreateTempTable(*dbtblChekAnalysis, ufCheckAnalysisWorkDef(Payable));
}

void TCheckAnalysisReport::InsertData() { ParseTable(); }

// Starts at the first check on every call, so the query can stay open between prints.
void TCheckAnalysisReport::ParseTable() { upFillCheckAnalysis(payable_, *dbqryChecks, *dbtblChekAnalysis); }

// Adds the row's own number of checks: two parties with 2 and 1 checks bring the total to 3. The
// Eof test leaves out the empty line that prints when there are no rows, and a band that was not
// printed adds nothing.
void TCheckAnalysisReport::qrpQuickReportAfterDetail(TQRBand* /*Sender*/, bool BandPrinted) {
  if (BandPrinted && !dbtblChekAnalysis->Eof()) count_ += dbtblChekAnalysis->FieldByName("No_Check")->AsInteger();
}

// The concrete reports differ only in caption, side and title. The flag true selects the vendor
// tables and false the customer tables, and it has to agree with the caption, which selects the
// stored period.
TAPCheckDetailRpt::TAPCheckDetailRpt(TComponent* AOwner)
    : TCheckDetailReport(AOwner, "APCheckDetail", true, "AP Check Detail") {}

TARCheckDetailRpt::TARCheckDetailRpt(TComponent* AOwner)
    : TCheckDetailReport(AOwner, "ARCheckDetail", false, "AR Check Detail") {}

TAPCheckAnalysisRpt::TAPCheckAnalysisRpt(TComponent* AOwner)
    : TCheckAnalysisReport(AOwner, "APCheckAnalysis", true, "AP Check Analysis") {}

TARCheckAnalysisRpt::TARCheckAnalysisRpt(TComponent* AOwner)
    : TCheckAnalysisReport(AOwner, "ARCheckAnalysis", false, "AR Check Analysis") {}

}  // namespace norvik
