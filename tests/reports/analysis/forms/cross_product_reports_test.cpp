// The sales rep and region cross analyses, the analyses by product and the
// sales rep list through their pages.

#include "reports/analysis/forms/cross_report_forms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis_lines_fixture.h"
#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "platform/print/print_controls.h"
#include "reports/analysis/forms/product_report_forms.h"
#include "reports/analysis/forms/salesrep_list_form.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Checks the sales analyses by rep and region, the analyses by product and the sales rep list by
// comparing printed controls with sums worked out from a few documents. Each test writes its
// masters and documents first, then previews a form, either built directly or created from its key
// through PagesOf, and reads the recorded page model. Opening balances carry amounts such as 999
// that would stand out if a report counted them. The PDF helpers read the last recorded output, so
// they must run before another report is previewed.
class CrossReportsTest : public AnalysisLinesTest {
 protected:
  // Sales rep S1 in region N: an invoice, a credit memo, a "CASHSALE" and
  // an opening balance, each with its lines; a line without item number and
  // quantity that the by-item reports leave out.
  void RepDocuments() {
    // The company's own type is added to the type list before any document uses it, so the reports
    // can meet a type that is neither invoice nor credit memo.
    AddArTranType("CASHSALE");
    rows_.SalesRep("S00001", "S1", "Sam One");
    rows_.Customer("C00002", "C002", "Beta Stores");
    const std::string c1 = company_.CustomerId();
    // Region N and rep S00001 come from the defaults of SaleLines. The second line has no item and
    // no quantity but an amount of 5, so the document's subtotal is 305 while its WIDGET line is
    // 300.
    SaleLines(c1, "INVOICE", {{"WIDGET", 3, 300}, {"", 0, 5, "N"}});
    SaleLines("C00002", "CREDITMEMO", {{"WIDGET", -1, -100}});
    SaleLines("C00002", "CASHSALE", {{"WIDGET", 2, 200}});
    SaleLines(c1, "BEGBAL", {{"WIDGET", 9, 999}});
  }
};

// The parameter is the amount stored on the credit memo, so the same checks run with a memo kept
// as a negative and as a positive number.
class SalesRepRegionTest : public CrossReportsTest, public ::testing::WithParamInterface<double> {};

TEST_P(SalesRepRegionTest, TotalIsTheSignedSumOfInvoicesAndCreditMemos) {
  const double memo = GetParam();
  rows_.SalesRep("S00001", "S1", "Sam One");
  const std::string c1 = company_.CustomerId();
  // Sale writes headers without lines, so the amounts here can come only from the document
  // subtotals.
  Sale(c1, "INVOICE", 100, AnalysisDay(3, 1), "N", "S00001");
  Sale(c1, "CREDITMEMO", memo, AnalysisDay(3, 2), "N", "S00001");
  Sale(c1, "BEGBAL", 999, AnalysisDay(1, 1), "N", "S00001");
  TSASalesRepRegionRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtSalesRepNo"), Texts{"S1"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtArea"), Texts{"N"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcInvoice"), Texts{"100.00"});
  // The memo prints with the sign it was stored with; the report does not turn a positive one
  // negative.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcCM"), Texts{memo < 0 ? "-30.00" : "30.00"});
  // The memo is added as stored: 100 + (-30) = 70.00, but 100 + 30 = 130.00. With one rep and one
  // region, the row, the subtotal and the report total are all this number.
  const std::string total = memo < 0 ? "70.00" : "130.00";
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcTotal1"), Texts{total});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAreaSfx"), Texts{"<<S1>>"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcTotal1Sfx"), Texts{total});
  EXPECT_EQ(PrintedTexts(model, "qrpLblAreaSfx"), Texts{"Total"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcTotal1Sfx1"), Texts{total});
  EXPECT_EQ(PrintedTexts(model, "qrpLblReportTitle"), Texts{"Sales Analysis - By Sales Rep & Region"});
  SaveAnalysisPreviews(model, "sa_sales_rep_region");
}

INSTANTIATE_TEST_SUITE_P(MemoStoredNegativeOrPositive, SalesRepRegionTest, ::testing::Values(-30.0, 30.0));

TEST_F(CrossReportsTest, ListingsPrintEveryDocumentWithItsTypeAndRunningSums) {
  RepDocuments();
  struct TCase {
    const char* Key;
    // The spacing inside the marks differs between the two forms and is compared exactly.
    Texts Marks;
  } cases[] = {{"SASalesRepCustomer", {"<<  S1  >>"}}, {"SARegionCustomer", {"<< N >>"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    const TPageModel model = PagesOf(c.Key);
    Texts names = PrintedTexts(model, "qrpDBTxtCustomer");
    // Names, types and amounts are each sorted before comparing, so the test does not fix the row
    // order, nor which amount belongs to which customer.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Texts{"Beta Stores", "Beta Stores", "Fixture Customer"}));
    Texts types = PrintedTexts(model, "qrpDBTxtType");
    std::sort(types.begin(), types.end());
    // The two delivered types print as captions, the company's own type as it is stored. Upper
    // case sorts before lower case, which puts CASHSALE ahead of Credit Memo.
    EXPECT_EQ(types, (Texts{"CASHSALE", "Credit Memo", "Invoice"}));
    Texts amounts = PrintedTexts(model, "qrpDBTxtAmount");
    std::sort(amounts.begin(), amounts.end());
    // These are sorted as text, where the minus sign comes before the digits. The 305.00 includes
    // the line without an item number.
    EXPECT_EQ(amounts, (Texts{"-100.00", "200.00", "305.00"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceNoSfx"), c.Marks);
    // 305 - 100 + 200 = 405.00; with one rep and one region, the subtotal equals the report total.
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmount"), Texts{"405.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSfx"), Texts{"405.00"});
    EXPECT_EQ(model.Dump().find("999"), std::string::npos);
    SaveAnalysisPreviews(model, c.Key);
  }
}

TEST_F(CrossReportsTest, ByItemReportsCountQuantitiesByTypeAndAmountsOverEveryRow) {
  RepDocuments();
  // The two forms use the same control names for different levels: qrpDBCalcAmountSfx1 is the
  // report total in the first and the item line in the second. The table maps each role to its
  // control.
  struct TCase {
    const char* Key;
    const char* Line;
    const char* Subtotal;
    const char* Total;
    const char* Mark;
  } cases[] = {
      {"SASalesRepProduct", "qrpDBCalcAmount", "qrpDBCalcAmountSfx", "qrpDBCalcAmountSfx1", "<<  S1  >>"},
      {"SARegionProduct", "qrpDBCalcAmountSfx1", "qrpDBCalcAmount", "qrpDBCalcAmountSfx", "<<  N  >>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    const TPageModel model = PagesOf(c.Key);
    // One WIDGET line for both customers; the line without item and quantity is left out.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"), Texts{"WIDGET"});
    // The two WIDGETs of the CASHSALE appear in neither quantity column, as only invoices and
    // credit memos have one.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceQty"), Texts{"3.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCMQty"), Texts{"-1.00"});
    // The amount does take in the CASHSALE: 300 - 100 + 200 = 400.00. The 5.00 of the line without
    // an item is missing, which is why this differs from the 405.00 of the listings.
    EXPECT_EQ(PrintedTexts(model, c.Line), Texts{"400.00"});
    EXPECT_EQ(PrintedTexts(model, c.Subtotal), Texts{"400.00"});
    EXPECT_EQ(PrintedTexts(model, c.Total), Texts{"400.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDescriptionSfx"), Texts{c.Mark});
  }
}

TEST_F(CrossReportsTest, ByItemAmountsRestartForEveryItemAndKey) {
  rows_.SalesRep("S00001", "S1", "Sam One");
  rows_.SalesRep("S00002", "S2", "Sue Two");
  const std::string c1 = company_.CustomerId();
  // The "S" inside the INSTALL line is its part type; the region and the rep are the last two
  // arguments.
  SaleLines(c1, "INVOICE", {{"WIDGET", 3, 300}, {"INSTALL", 1, 50, "S"}}, "N", "S00001");
  SaleLines(c1, "INVOICE", {{"WIDGET", 1, 100}}, "S", "S00002");
  const TPageModel model = PagesOf("SARegionProduct");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"), (Texts{"INSTALL", "WIDGET", "WIDGET"}));
  // WIDGET is sold in both regions, so a sum that failed to restart at the new region would print
  // 400.00 instead of 100.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSfx1"), (Texts{"50.00", "300.00", "100.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceQty"), (Texts{"1.00", "3.00", "1.00"}));
  // Region N gives 50 + 300 = 350.00 and region S 100.00, which make the report total of 450.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmount"), (Texts{"350.00", "100.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSfx"), Texts{"450.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblCompanyName").size(), 1U);
  SaveAnalysisPreviews(model, "sa_region_product");

  TempDir dir;
  recorder_.Outputs.back().WritePdf(dir.file("sa_region_product.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("sa_region_product.pdf"));
  ASSERT_EQ(pages.size(), 1U);
  // The marks are searched with single spaces, though the control's own text has two on each side
  // of the key.
  for (const char* text : {"Sales Analysis - By Region & Product", "<< N >>", "<< S >>", "INSTALL", "300.00",
                           "350.00", "450.00", "Invoice Quantity"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
}

// The caption is settled while the form is constructed: the first form keeps its title after the
// language is set back, and the second, built afterwards, gets the usual one.
TEST_F(CrossReportsTest, ChileanSpanishTitlesTheTypeColumnGeneralType) {
  TProgramSettings& settings = ProgramSettings();
  const TLanguages saved = settings.gLanguage;
  settings.gLanguage = CastellanoChile;
  // The expected text must be translated while the Chilean setting is active, as the result is
  // compared after the language has been restored.
  const std::string expected = ufTranslateText("General Type");
  TSARegionCustomerRpt chile;
  // The language is restored before the checks, so a failing expectation cannot leave it changed
  // for later tests.
  settings.gLanguage = saved;
  TSARegionCustomerRpt other;
  const auto caption = [](TCrossReportForm& Report) {
    return dynamic_cast<TQRLabel*>(Report.FindComponent("qrpLblType"))->Caption();
  };
  EXPECT_EQ(caption(chile), expected);
  EXPECT_EQ(caption(other), "Type");
}

TEST_F(CrossReportsTest, SalesByProductSplitsTypesAndSumsThemSigned) {
  AddArTranType("CASHSALE");
  const std::string c1 = company_.CustomerId();
  SaleLines(c1, "INVOICE", {{"WIDGET", 1, 100}, {"", 0, 7, "N"}});
  SaleLines(c1, "CREDITMEMO", {{"WIDGET", -1, -30}});
  // INSTALL is sold only under the company's own type. It still gets a row, but its quantities and
  // amounts print blank because no column takes that type.
  SaleLines(c1, "CASHSALE", {{"INSTALL", 1, 50, "S"}});
  SaleLines(c1, "BEGBAL", {{"WIDGET", 9, 999}});
  TSAProductRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"), (Texts{"INSTALL", "WIDGET"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDescriptionSfx"), (Texts{"INSTALL desc", "WIDGET desc"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtUnit"), (Texts{"EA", "EA"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceQuantity"), (Texts{"", "1.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcInvoice"), (Texts{"", "100.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDMQuantity"), (Texts{"", "-1.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcCreditMemo"), (Texts{"", "-30.00"}));
  // WIDGET totals 100 - 30 = 70.00. Neither the 50 of the CASHSALE nor the 7 of the line without
  // an item reaches this column or the report total.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcTotal"), (Texts{"", "70.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtInvoiceQuantitySfx"), Texts{"1.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcTotalSfx"), Texts{"70.00"});
  SaveAnalysisPreviews(model, "sa_product");
  const std::string pdf = PdfText("sa_product.pdf");
  for (const char* text : {"Sales Analysis - By Product", "WIDGET", "100.00", "-30.00", "70.00", "Credit Memo"}) {
    EXPECT_NE(pdf.find(text), std::string::npos) << text << "\n" << pdf;
  }
  EXPECT_EQ(PrintedTexts(model, "qrpLblCompanyName").size(), 1U);
}

// Where a query reads the type of the line and of its document, the line's own counts.
TEST_F(CrossReportsTest, TheLinesOwnTypeClassifiesTheRow) {
  const std::string c1 = company_.CustomerId();
  // The second line's fourth value, "I", only repeats the default part type so that the fifth can
  // set the line type. Read by the document's type alone, both lines would be invoices and net to
  // 200.00.
  SaleLines(c1, "INVOICE", {{"WIDGET", 3, 300}, {"WIDGET", -1, -100, "I", "CREDITMEMO"}});
  const TPageModel product = PagesOf("SAProduct");
  EXPECT_EQ(PrintedTexts(product, "qrpDBCalcInvoice"), Texts{"300.00"});
  EXPECT_EQ(PrintedTexts(product, "qrpDBCalcCreditMemo"), Texts{"-100.00"});
  const TPageModel region = PagesOf("SARegionDetail");
  EXPECT_EQ(PrintedTexts(region, "qrpDBCalcAmountSold"), Texts{"300.00"});
  EXPECT_EQ(PrintedTexts(region, "qrpDBCalcAmountReturned"), Texts{"-100.00"});
}

TEST_F(CrossReportsTest, ReceivingByProductLeavesOutExpenseBillsAndOpeningBalances) {
  const std::string v1 = company_.VendorId();
  ReceivingLines(v1, "RECEIVE", {{"WIDGET", 2, 20}});
  ReceivingLines(v1, "DEBITMEMO", {{"WIDGET", -5, -50}});
  ReceivingLines(v1, "AP EXPENSE", {{"WIDGET", 7, 70}});
  // The opening balance is the only document with BOLT, so counting it would show up as an extra
  // row as well as in the amounts.
  ReceivingLines(v1, "BEGBAL", {{"BOLT", 9, 999}});
  TPAPrSummaryRpt report;
  EXPECT_EQ(report.qrpQuickReport->Page().Orientation, poLandscape);
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPartNo"), Texts{"WIDGET"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQuantity"), Texts{"2.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcReceiving"), Texts{"20.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQtyDM"), Texts{"-5.00"});
  // 20 - 50 = -30.00: returns may exceed receivings, and the total then prints negative.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcTotal"), Texts{"-30.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQtyDMSfx"), Texts{"-5.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcTotalSfx"), Texts{"-30.00"});
  const std::string dump = model.Dump();
  // None of the expected amounts contains this text, so finding it would mean the expense bill of
  // 70 was counted.
  EXPECT_EQ(dump.find("70.00"), std::string::npos);
  EXPECT_EQ(dump.find("999"), std::string::npos);
  EXPECT_EQ(PrintedTexts(model, "qrpLblComanyName").size(), 1U);
  SaveAnalysisPreviews(model, "pa_pr_summary");
}

TEST_F(CrossReportsTest, SalesRepListFollowsTheFilterAndShowsNoDataWhenNothingPasses) {
  // S2 is written before S1, so the expected S1, S2 sequence cannot come from the order of
  // writing.
  rows_.SalesRep("S00002", "S2", "Sue Two", "WEST");
  rows_.SalesRep("S00001", "S1", "Sam One", "EAST");
  {
    TSalesRepListRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAgentNo"), (Texts{"S1", "S2"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtName"), (Texts{"Sam One", "Sue Two"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtArea"), (Texts{"EAST", "WEST"}));
    EXPECT_TRUE(PrintedTexts(model, "qrpLblPeriod").empty());
    EXPECT_EQ(PrintedTexts(model, "qrpLblForm4Taiwan"), Texts{"Sales Rep List"});
    SaveAnalysisPreviews(model, "sales_rep_list");
    const std::string pdf = PdfText("sales_rep_list.pdf");
    for (const char* text : {"Sales Rep List", "Sam One", "Sue Two", "EAST", "WEST", "Home Phone"}) {
      EXPECT_NE(pdf.find(text), std::string::npos) << text << "\n" << pdf;
    }
  }
  // The criterion is stored after the first report has gone out of scope, and a new form is built
  // to read it. No rep has this number, so the filter leaves no rows.
  StoreCriterion("SalesRepList", "SALE_NO", "=", "'NOBODY'", "Criteria9");
  TSalesRepListRpt report;
  // Pages returns an empty model when the preview adds no output to the recorder; the user gets
  // the message checked below instead.
  EXPECT_TRUE(Pages(report).Pages.empty());
  EXPECT_EQ(answers_.Texts(), Texts{"There is no data  to display"});
}

}  // namespace
}  // namespace norvik::test
