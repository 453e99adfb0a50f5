// The sales and purchase summaries by one key through their pages: the
// classification by transaction type, group lines and totals, the criteria
// and order splices, criteria lines, the no-data message, failures that end
// a run, the launcher's keys, the PDF and the preview.

#include "reports/analysis/forms/summary_report_forms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis_report_fixture.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/database_error.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/core/exceptions.h"
#include "reporting/forms/print_launcher.h"
#include "reporting/report_launch_table.h"
#include "reports/analysis/summary_reports.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Runs the one-key sales and purchase summaries from stored documents to printed pages and
// compares the texts of named controls. A test stores its documents first, with criteria or a sort
// order where needed, and only then constructs the form, because those choices already show in the
// SQL and the title band right after construction. Pages then generates the report and returns the
// page model. Rows are classified one by one on the detail band, the group footer prints the line
// of a key, and controls ending in Sfx hold the totals. Runs opened through the launcher are
// judged by recorded outputs, messages and leftover temporary files.
constexpr const char* kNoDataMessage = "There is no data  to display";

class SummaryReportsTest : public AnalysisReportTest {
 protected:
  // C001 (the fixture's customer): an invoice of 1,000.00, a credit memo of
  // Memo, a document of the company's own type "CASHSALE" of 50.00 and an
  // opening balance of 400.00; C002 a credit memo of -300.00; C003 a
  // "CASHSALE" of 70.00 only.
  void ThreeCustomers(double Memo = -200) {
    // CASHSALE is neither an invoice nor a credit memo. Its rows reach the report but add to no
    // column, which sets them apart from the opening balance, which never reaches the detail band.
    AddArTranType("CASHSALE");
    rows_.Customer("C00002", "C002", "Beta Stores");
    rows_.Customer("C00003", "C003", "Gamma Shop");
    const std::string c1 = company_.CustomerId();
    Sale(c1, "INVOICE", 1000);
    // The sign of this amount is the caller's choice; the credit memo of C002 below stays negative
    // in either case, so a positive Memo gives a report with both signs in one column.
    Sale(c1, "CREDITMEMO", Memo);
    Sale(c1, "CASHSALE", 50);
    Sale(c1, "BEGBAL", 400);
    Sale("C00002", "CREDITMEMO", -300);
    Sale("C00003", "CASHSALE", 70);
  }
};

// The parameter is the stored amount of C001's credit memo, so the same expectations run once per
// sign.
class CustomerSummaryTest : public SummaryReportsTest, public ::testing::WithParamInterface<double> {};

// The actual amount takes a credit memo off whatever its sign, while the returned column prints
// the amount as stored. With a memo of 200, C001 shows 200.00 returned and still 1,000 - 200 =
// 800.00 actual.
TEST_P(CustomerSummaryTest, LinesAndTotalsCountInvoicesAndCreditMemosOnly) {
  const double memo = GetParam();
  ThreeCustomers(memo);
  TSACustomerSummaryRpt report;
  const TPageModel model = Pages(report);
  // C003 has a line although its one document is not counted: the CASHSALE row forms the group,
  // and its zero sums print as empty cells in the checks below.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNo"), (Texts{"C001", "C002", "C003"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomer")[1], "Beta Stores");
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSold"), (Texts{"1,000.00", "", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountReturned"),
            (Texts{memo < 0 ? "-200.00" : "200.00", "-300.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualAmountSold"), (Texts{"800.00", "-300.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblCustomerNoSfx"), Texts{"Total"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSoldSfx"), Texts{"1,000.00"});
  // The returned total adds the stored signs: -200 - 300 = -500.00, or 200 - 300 = -100.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountReturnedSfx"), Texts{memo < 0 ? "-500.00" : "-100.00"});
  // The actual total is the sum of the actual lines, 800 - 300 = 500.00, for both signs. It can't
  // be derived from the two totals above it, since 1,000 - 100 would give 900.00 for the positive
  // memo.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualAmountSoldSfx"), Texts{"500.00"});
  // Without a stored period both dates stay at day zero.
  EXPECT_EQ(PrintedTexts(model, "qrpLblPeriod"), Texts{"Period : 12/30/1899 ~ 12/30/1899"});
  // A run that has rows shows no message at all.
  EXPECT_TRUE(answers_.Texts().empty());

  // A second generation starts from zero sums.
  const TPageModel again = Pages(report);
  // Sums carried over from the first run of the same form would double this total to 1,000.00.
  EXPECT_EQ(PrintedTexts(again, "qrpDBCalcActualAmountSoldSfx"), Texts{"500.00"});
}

INSTANTIATE_TEST_SUITE_P(MemoStoredNegativeOrPositive, CustomerSummaryTest, ::testing::Values(-200.0, 200.0));

// Here the uncounted documents are left out before grouping: V002 has nothing but an expense bill
// and gets no line, unlike C003 in the customer summary. V001 nets 500 - 100 = 400.00, without the
// 1,000 opening balance or the 70 expense.
TEST_F(SummaryReportsTest, VendorSummaryNeverCountsOpeningBalancesOrExpenseBills) {
  const std::string v1 = company_.VendorId();
  rows_.Vendor("V00002", "V002", "Expense Vendor");
  Receiving(v1, "First Vendor", "RECEIVE", 500);
  Receiving(v1, "First Vendor", "DEBITMEMO", -100);
  Receiving(v1, "First Vendor", "BEGBAL", 1000);
  Receiving(v1, "First Vendor", "AP EXPENSE", 70);
  Receiving("V00002", "Expense Vendor", "AP EXPENSE", 30);
  // The purchase summary prints no criteria lines.
  StoreCriterion("PAVendorSummary", "Vendor.Vend_No", "[]", "'V001','V002'", "Criteria9");

  TPAVendorSummaryRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtVendorNo"), Texts{"V001"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtVendor"), Texts{"First Vendor"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountReceived"), Texts{"500.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountReturned"), Texts{"-100.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualAmountReceived"), Texts{"400.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualAmountReceivedSfx"), Texts{"400.00"});
  // The trailing space belongs to the caption and is compared exactly.
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader2", "qrpLblActualAmountReceived"), "Actual Receiving Amt ");
  // A label of this name would be the first criteria line; the criterion stored above must not
  // create it.
  EXPECT_EQ(report.FindComponent("qrpLblAdded0"), nullptr);
}

// The key comes from each document, not from its customer: C002 has one sale in EAST and a return
// in WEST. WEST nets 100 - 10 = 90.00, and the total is 40 + 90 = 130.00 in both reports.
TEST_F(SummaryReportsTest, RegionAndSalesRepSummariesBreakOnTheirKeys) {
  rows_.Customer("C00002", "C002", "Beta Stores");
  rows_.SalesRep("S00001", "S1", "Sam One");
  rows_.SalesRep("S00002", "S2", "Sue Two");
  const std::string c1 = company_.CustomerId();
  Sale(c1, "INVOICE", 100, AnalysisDay(3, 1), "WEST", "S00002");
  Sale("C00002", "INVOICE", 40, AnalysisDay(3, 2), "EAST", "S00001");
  Sale("C00002", "CREDITMEMO", -10, AnalysisDay(3, 3), "WEST", "S00002");
  // NORTH has no other document, so its absence from the region list shows that opening balances
  // form no group.
  Sale(c1, "BEGBAL", 999, AnalysisDay(1, 1), "NORTH", "S00001");

  TSARegionSummaryRpt regions;
  const TPageModel byRegion = Pages(regions);
  // The WEST invoice is stored first, yet EAST prints first, so the lines follow the key and not
  // the order of entry.
  EXPECT_EQ(PrintedTexts(byRegion, "qrpDBTxtRegion"), (Texts{"EAST", "WEST"}));
  EXPECT_EQ(PrintedTexts(byRegion, "qrpDBCalcAmountSold"), (Texts{"40.00", "100.00"}));
  EXPECT_EQ(PrintedTexts(byRegion, "qrpDBCalcActualAmountSold"), (Texts{"40.00", "90.00"}));
  EXPECT_EQ(PrintedTexts(byRegion, "qrpLblRegionSfx"), Texts{"Total"});
  EXPECT_EQ(PrintedTexts(byRegion, "qrpDBCalcActualAmountSoldSfx"), Texts{"130.00"});

  TSASalesRepSummaryRpt reps;
  const TPageModel byRep = Pages(reps);
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBTxtSalesRepNo"), (Texts{"S1", "S2"}));
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBTxtSalesRep"), (Texts{"Sam One", "Sue Two"}));
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBCalcAmountReturned"), (Texts{"", "-10.00"}));
  EXPECT_EQ(PrintedTexts(byRep, "qrpDBCalcActualAmountSoldSfx"), Texts{"130.00"});
  EXPECT_EQ(PrintedText(byRep, 1, "qrpPageHeader1", "qrpLblForm23Taiwan"), "Sales Analysis - By Sales Rep Summary");
}

// Without stored choices the SQL equals the definition line by line. With them, the condition is
// appended to the line at index 3, and the sort field goes in front of the designed order at index
// 4.
TEST_F(SummaryReportsTest, SplicesLeaveTheDesignAloneWithoutChoicesAndPutTheSortFieldFirst) {
  ThreeCustomers();
  const TSummaryReportDef& def = ufSummaryReportDef("SACustomerSummary");
  {
    // The block destroys this form before any choice is stored, so it shows the untouched design.
    TSACustomerSummaryRpt report;
    ASSERT_EQ(report.dbqryMain->SQL().Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(report.dbqryMain->SQL()[i], def.Query.Sql[i]) << i;
    EXPECT_EQ(report.qrpGroup->DataField(), "Cust_ID");
  }
  StoreCriterion("SACustomerSummary", "Customer.Cust_No", "=", "'C002'", "Criteria9");
  StoreOrder("SACustomerSummary", "Customer.Cust_No");
  TSACustomerSummaryRpt report;
  const auto& sql = report.dbqryMain->SQL();
  ASSERT_EQ(sql.Count(), 5);
  EXPECT_EQ(sql[3], def.Query.Sql[3] + " and (Customer.Cust_No = 'C002')");
  EXPECT_EQ(sql[4], "Order By Customer.Cust_No,  Customer.Cust_ID");
  // The group must break on the leading sort field; rows ordered by Cust_No while grouping on
  // another field could split one key over several groups.
  EXPECT_EQ(report.qrpGroup->DataField(), "Cust_No");
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNo"), Texts{"C002"});
  // The criteria line names the field and the value but leaves out the operator.
  EXPECT_EQ(PrintedTexts(model, "qrpLblAdded0"), Texts{"Criteria: Customer.Cust_No 'C002'"});
}

// The long customer name makes the group footer grow past its designed height. The cell boxes and
// border lines must grow with it, or the frames would stop short of the bottom of the line.
TEST_F(SummaryReportsTest, ALineTallerThanDesignedCarriesItsFramesDown) {
  rows_.Customer("C00002", "C002", "Northern Regional Wholesale and Distribution Co.");
  Sale("C00002", "INVOICE", 10);
  TSACustomerSummaryRpt report;
  const TPageModel model = Pages(report);
  const TPrintedBand* line = model.Page(1).Band("qrpGroupFooter");
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->Rect.Height, TAnalysisReportForm::kLineBandHeight);
  int frames = 0;
  for (const TPrintedControl& control : line->Controls) {
    if (control.Kind != TQRComponentKind::Shape) continue;
    ++frames;
    const bool box = control.Name.rfind("qrpRec", 0) == 0;
    // Shapes whose names start with qrpRec are the cell boxes and are one unit taller than the
    // band; the border lines match its height exactly.
    EXPECT_DOUBLE_EQ(control.Rect.Height, line->Rect.Height + (box ? 1 : 0)) << control.Name;
  }
  EXPECT_EQ(frames, 2 + 5);  // two border lines, five cells
}

// The labels sit at 30, 45 and 60 from the top of the title band, which grows by 3 * 15 = 45 to
// hold them. The form is constructed but never run, so this layout is done by then.
TEST_F(SummaryReportsTest, EachCriterionWithAValueAddsALineUnderTheTitle) {
  StoreCriterion("SACustomerSummary", "Customer.Cust_No", "<>", "'C001','C009'", "Criteria7");
  StoreCriterion("SACustomerSummary", "Customer.Cust_Name", "=", "'A'", "Criteria8");
  StoreCriterion("SACustomerSummary", "Invohd.Tran_Type", "=", "'INVOICE'", "Criteria9");
  TSACustomerSummaryRpt report;
  for (int i = 0; i < 3; ++i) {
    const auto* label = dynamic_cast<TQRLabel*>(report.FindComponent("qrpLblAdded" + std::to_string(i)));
    ASSERT_NE(label, nullptr) << i;
    EXPECT_EQ(label->Top(), 30 + 15 * i);
    EXPECT_EQ(label->Left(), 10);
    EXPECT_EQ(label->Parent(), report.qrpPageHeader1);
  }
  EXPECT_EQ(report.FindComponent("qrpLblAdded3"), nullptr);
  EXPECT_EQ(report.qrpPageHeader1->Height(), TAnalysisReportForm::kTitleBandHeight + 45);
}

// An opening balance as the one document leaves the query without rows, which must give the
// message alone and no output.
TEST_F(SummaryReportsTest, NoRowsShowsTheMessageAndNoPages) {
  Sale(company_.CustomerId(), "BEGBAL", 400);
  TSACustomerSummaryRpt report;
  EXPECT_TRUE(Pages(report).Pages.empty());
  EXPECT_TRUE(recorder_.Outputs.empty());
  EXPECT_EQ(answers_.Texts(), Texts{kNoDataMessage});
}

TEST_F(SummaryReportsTest, AFailingBandHandlerEndsTheRunAndTheFormIsReleased) {
  // Rows are needed here, because the injected handler throws when the first detail band is about
  // to print.
  ThreeCustomers();
  // The destructor sets a flag owned by the test, which stays readable after the form is gone and
  // so proves its release.
  struct TFailingReport : TSACustomerSummaryRpt {
    TFailingReport(TComponent* Owner, bool& Released) : TSACustomerSummaryRpt(Owner), released(Released) {}
    ~TFailingReport() override { released = true; }
    bool& released;
  };
  bool released = false;
  // Opening by key creates the form through its registered class name, so swapping the factory
  // under that name puts the failing form into a normal launcher run.
  TReportClassScope scope("TSACustomerSummaryRpt", [&released](TComponent* Owner) -> TForm* {
    auto* form = new TFailingReport(Owner, released);
    form->qrpblnkDetail->BeforePrint = [](TQRBand*, bool&) { throw EDatabaseError("Injected read failure"); };
    return form;
  });
  // The handler's error must reach the caller unchanged, with no output recorded and no temporary
  // file left behind.
  EXPECT_THROW(OpenReportByName("SACustomerSummary", true), EDatabaseError);
  EXPECT_TRUE(released);
  EXPECT_TRUE(recorder_.Outputs.empty());
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

TEST_F(SummaryReportsTest, AQueryThatCannotOpenEndsTheRunWithItsErrorNotTheNoDataMessage) {
  ThreeCustomers();
  // The unknown field is spliced into the SQL, so the failure comes when the query opens, although
  // matching customers and documents exist.
  StoreCriterion("SACustomerSummary", "Customer.No_Such_Field", "=", "'X'", "Criteria9");
  // The run may return normally or raise EAbort; another exception would escape and fail the test.
  try {
    OpenReportByName("SACustomerSummary", true);
  } catch (const EAbort&) {
    // The run ended silently after its message.
  }
  EXPECT_TRUE(recorder_.Outputs.empty());
  // Exactly one message is required before its text is read, so a second, misleading message would
  // also fail here.
  ASSERT_EQ(answers_.Texts().size(), 1U);
  EXPECT_NE(answers_.Texts()[0], kNoDataMessage);
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

TEST_F(SummaryReportsTest, EveryKeyOfTheAnalysesReachesItsOwnLauncherEntry) {
  // The keys are matched letter for letter, unusual spellings such as LndingStatusDetail included,
  // so correcting one here would break its lookup.
  const char* keys[] = {
      "SACustomerSummary", "SARegionSummary", "SASalesRepSummary", "PAVendorSummary", "SACustomerDetail",
      "SARegionDetail", "SASalesRepDetail", "PAVendorDetail", "SAProductCustomer", "SAProductTypeCustomer",
      "PAProductVendor", "PAProductTypeVendor", "SASalesRepRegion", "SASalesRepCustomer", "SASalesRepProduct",
      "SARegionCustomer", "SARegionProduct", "SAProduct", "PAPrSummary", "SalesRepList", "GPACustomer",
      "GPARegion", "GPASalesRep", "GPAInvoice", "GPAProductSummary", "GPAProductDetail", "GPAProductCustomer",
      "GPAProductSalesRep", "GPARCustomer", "GPARProduct", "GPARSalesRep", "CommissionReport", "SARCustomer",
      "SARSalesRep", "PARVendor", "TopSalesQuantity", "TopSalesValue", "BottomSalesQuantity",
      "BottomSalesValue", "TopItmQuantity", "TopItmValue", "YPProduct", "YPPT", "YPVendor", "YSProduct", "YSPT",
      "YSCustomer", "YSRegion", "YSSalesRep", "StockCard", "StockStatItem", "StockStatusVendor",
      "InventoryTransactionRegister", "InventoryList", "MultiLevelPriceList", "WarehouseList",
      "InventoryPhysicalWorkSheet", "InventoryAdjustmentDetail", "ReorderAdvice", "InventoryLowStockReport",
      "InventoryOverStockReport", "QuotationSummaryReport", "SalesOrderSummary", "QuotationDetailReport",
      "SalesOrderDetail", "InvoiceSummary", "BillofMaterialReport", "ItemValReport", "InventoryQuantityList",
      "ShippingReport", "PartOnOrderReport", "BackOrderbyCustomer", "BackOrderReport", "BackOrderFillReport",
      "BrowStatusDetail", "LndingStatusDetail", "BorowReturnDetail", "LendingRtnDetail", "BorrowRtnSchedule",
      "LendReturnSchedule"};
  for (const char* key : keys) {
    const int entry = ufFindReportEntry(key);
    // An entry must be positive to count as found. The assertion stops the test before a failed
    // lookup is used as an index.
    ASSERT_GT(entry, 0) << key;
    EXPECT_EQ(ReportEntry(entry).Key, key);
  }
  for (const TSummaryReportDef& def : ufSummaryReportDefs()) {
    // Form classes are found by a name built from the key: SACustomerSummary needs
    // TSACustomerSummaryRpt to be registered.
    EXPECT_TRUE(ReportClassRegistered("T" + def.Key + "Rpt")) << def.Key;
  }
}

TEST_F(SummaryReportsTest, PdfPreviewAndPrintingFromThePreview) {
  ThreeCustomers();
  TSACustomerSummaryRpt report;
  int detailRows = 0;
  // The original handler is copied before it is replaced. The wrapper has to call it, since the
  // amounts are classified there and would otherwise stay at zero.
  const auto classify = report.qrpblnkDetail->BeforePrint;
  report.qrpblnkDetail->BeforePrint = [&](TQRBand* Sender, bool& PrintBand) {
    ++detailRows;
    classify(Sender, PrintBand);
  };
  const TPageModel model = Pages(report);
  EXPECT_EQ(detailRows, 5);  // every document but the opening balance

  std::string printed;
  // The preview gets the finished model and a callback for printing, so it has no need of the
  // report itself.
  TQRPreview preview(nullptr, model, [&] { printed = model.Dump(); });
  ClickControl(preview.btnPrint);
  EXPECT_EQ(printed, model.Dump());
  // The count is still 5 after the button click: printing from the preview reuses the generated
  // pages and does not run the report again.
  EXPECT_EQ(detailRows, 5);

  TempDir dir;
  recorder_.Outputs.back().WritePdf(dir.file("sa_customer_summary.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("sa_customer_summary.pdf"));
  ASSERT_EQ(pages.size(), 1U);
  for (const char* text : {"Sales Analysis - By Customer Summary", "C001", "C002", "C003", "Beta Stores",
                           "Gamma Shop", "500.00", "Actual Amount Sold", "Total"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  SaveAnalysisPreviews(model, "sa_customer_summary");
}

}  // namespace
}  // namespace norvik::test
