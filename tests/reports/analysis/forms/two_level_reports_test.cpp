// The two-level sold-and-returned analyses (details by one key, by item or
// category and partner) through their pages, and the table of cases that
// runs every sold/returned analysis over one fixture.

#include "reports/analysis/forms/two_level_report_forms.h"

#include <gtest/gtest.h>

#include "analysis_lines_fixture.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "reporting/forms/print_launcher.h"
#include "reports/analysis/forms/summary_report_forms.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using TwoLevelReportsTest = AnalysisLinesTest;

// Items print in order under their customer, and the sums follow: C001 sells 50 + 300 = 350.00 and
// returns -100.00, C002 returns -8.00, so the returned total is -108.00. C002 has no sale, so its
// sold cells stay empty.
TEST_F(TwoLevelReportsTest, CustomerDetailListsItemsUnderTheKeyWithAmountSubtotalsOnly) {
  const std::string c1 = company_.CustomerId();
  // INSTALL carries part type S and is listed; KIT carries B and its 70 must appear neither as a
  // line nor in the 350.00 subtotal.
  SaleLines(c1, "INVOICE", {{"WIDGET", 3, 300}, {"INSTALL", 1, 50, "S"}, {"KIT", 1, 70, "B"}});
  SaleLines(c1, "CREDITMEMO", {{"WIDGET", -1, -100}});
  rows_.Customer("C00002", "C002", "Beta Stores");
  SaleLines("C00002", "CREDITMEMO", {{"BOLT", -4, -8}});

  TSACustomerDetailRpt report;
  EXPECT_EQ(report.qrpQuickReport->Page().Orientation, poLandscape);
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNo"), (Texts{"C001", "C002"}));
  // The line of another part type (KIT, "B") never reaches the report.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"), (Texts{"INSTALL", "WIDGET", "BOLT"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcQuantitySold"), (Texts{"1.00", "3.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSold"), (Texts{"50.00", "300.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcQuantityReturned"), (Texts{"", "-1.00", "-4.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountReturned"), (Texts{"", "-100.00", "-8.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDescriptionSfx"), (Texts{"<<  C001  >>", "<<  C002  >>"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSoldSfx"), (Texts{"350.00", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountReturnedSfx"), (Texts{"-100.00", "-8.00"}));
  // The customer report prints no quantity subtotals, no report prints quantity totals.
  EXPECT_TRUE(PrintedTexts(model, "qrpDBCalcQuantitySoldSfx").empty());
  EXPECT_TRUE(PrintedTexts(model, "qrpDBCalcQuantitySoldSfx1").empty());
  EXPECT_EQ(PrintedTexts(model, "qrpLblTotal"), Texts{"Total"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSoldSfx1"), Texts{"350.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountReturnedSfx1"), Texts{"-108.00"});
  SaveAnalysisPreviews(model, "sa_customer_detail");
}

// The three reports share one layout but not their control names, so each case names its own
// quantity controls and the group marks it expects.
TEST_F(TwoLevelReportsTest, RegionSalesRepAndVendorDetailsAlsoPrintQuantitySubtotals) {
  OneFixture();
  const std::string c1 = company_.CustomerId();
  // A non-stock line of a bill reaches the vendor detail, whatever its type.
  ReceivingLines(company_.VendorId(), "RECEIVE", {{"KIT", 1, 70, "B"}});
  struct TCase {
    const char* Key;
    const char* QtySold;
    const char* QtyReturned;
    Texts Marks;
  } cases[] = {
      {"SARegionDetail", "qrpDBCalcQuantitySoldSfx", "qrpDBCalcQuantityReturnedSfx", {"<<  N  >>"}},
      {"SASalesRepDetail", "qrpDBCalcQuantitySoldSfx", "qrpDBCalcQtyReturnedSfx", {"<<  S1  >>"}},
      {"PAVendorDetail", "qrpDBCalcQuantityReceivedSfx", "qrpDBCalcQtyReturnedSfx",
       {"<<  V001  >>", "<<  V002  >>"}},
  };
  for (const TCase& c : cases) {
    // Adds the report key to a failure message, since the same checks run for each case.
    SCOPED_TRACE(c.Key);
    const TPageModel model = PagesOf(c.Key);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDescriptionSfx"), c.Marks);
    const bool vendor = std::string(c.Key) == "PAVendorDetail";
    // V002 has returns but no receipts, so its received subtotal prints as an empty cell.
    EXPECT_EQ(PrintedTexts(model, c.QtySold), vendor ? (Texts{"5.00", ""}) : Texts{"4.00"});
    EXPECT_EQ(PrintedTexts(model, c.QtyReturned), vendor ? (Texts{"-1.00", "-2.00"}) : Texts{"-3.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"),
              vendor ? (Texts{"INSTALL", "KIT", "WIDGET", "WIDGET"}) : (Texts{"INSTALL", "WIDGET"}));
  }
  (void)c1;
}

// Deleting the customer after the sale leaves a document whose partner is no longer in the master.
// Its line must survive with empty partner cells, and its 200.00 must still count in the subtotal
// and the total.
TEST_F(TwoLevelReportsTest, ProductCustomerTakesThePartnerFromTheCustomerMaster) {
  OneFixture();
  rows_.Customer("C00003", "C003", "Gone Soon");
  SaleLines("C00003", "INVOICE", {{"WIDGET", 2, 200}});
  DeleteCustomer("C00003");
  TSAProductCustomerRpt report;
  const TPageModel model = Pages(report);
  // The item prints once per group, so there are two item texts for four partner lines.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"), (Texts{"INSTALL", "WIDGET"}));
  // WIDGET: C001, C002 and the deleted customer's line with empty cells.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNo"), (Texts{"C001", "C001", "C002", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomer")[2], "Beta Stores");
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcQuantitySold"), (Texts{"1.00", "3.00", "", "2.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSold"), (Texts{"50.00", "300.00", "", "200.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcQtyReturned"), (Texts{"", "-1.00", "-2.00", ""}));
  // Each line nets its own sales and returns: 300 - 100 = 200.00 for C001, and -200.00 for C002,
  // which only returned goods.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualAmtSold"), (Texts{"50.00", "200.00", "-200.00", "200.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCustomerNoSfx"), (Texts{"<< INSTALL >>", "<< WIDGET >>"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcQuantitySoldSfx"), (Texts{"1.00", "5.00"}));
  // WIDGET sums 300 + 200 = 500.00 over C001 and the deleted customer.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSoldSfx"), (Texts{"50.00", "500.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcQtyReturnedSfx"), (Texts{"", "-3.00"}));
  // WIDGET nets 200 - 200 + 200 = 200.00; with INSTALL's 50.00 this makes the 250.00 total checked
  // next.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualAmtSoldSfx"), (Texts{"50.00", "200.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualAmtSoldSfx1"), Texts{"250.00"});
  SaveAnalysisPreviews(model, "sa_product_customer");
  const std::string pdf = PdfText("sa_product_customer.pdf");
  for (const char* text : {"Sales Analysis-By Product & Customer", "<< WIDGET >>", "Beta Stores", "500.00",
                           "-300.00", "250.00", "Actual Amount Sold"}) {
    EXPECT_NE(pdf.find(text), std::string::npos) << text << "\n" << pdf;
  }
}

// An item without a category is not dropped: it falls into a group with an empty key, which sorts
// before SERVICES.
TEST_F(TwoLevelReportsTest, ItemsWithoutCategoryFormOneGroupWithEmptyMarks) {
  OneFixture();
  // INSTALL alone gets a category, so WIDGET is left to form the empty group.
  upSetCompanyFields("INVENTOR.DB", company_.ItemId("INSTALL"), {{"CATAGORY", Variant("SERVICES")}});
  const TPageModel sales = PagesOf("SAProductTypeCustomer");
  EXPECT_EQ(PrintedTexts(sales, "qrpDBTxtProductType"), (Texts{"", "SERVICES"}));
  // The mark wraps the key in "<< " and " >>", so an empty key leaves two spaces between the
  // brackets.
  EXPECT_EQ(PrintedTexts(sales, "qrpDBTxtBriefNameSfx"), (Texts{"<<  >>", "<< SERVICES >>"}));
  EXPECT_EQ(PrintedTexts(sales, "qrpDBCalcAmountSoldSfx"), (Texts{"300.00", "50.00"}));
  // This report prints no quantity subtotals.
  EXPECT_TRUE(PrintedTexts(sales, "qrpDBCalcQuantitySoldSfx").empty());
  const TPageModel purchases = PagesOf("PAProductTypeVendor");
  EXPECT_EQ(PrintedTexts(purchases, "qrpDBTxtBriefNameSfx"), (Texts{"<<  >>", "<< SERVICES >>"}));
  // V001 appears twice because it supplied items of both groups, while V002 is listed under the
  // empty one alone.
  EXPECT_EQ(PrintedTexts(purchases, "qrpDBTxtVendorNo"), (Texts{"V001", "V002", "V001"}));
  EXPECT_EQ(PrintedTexts(purchases, "qrpDBCalcActualAmtReceivedSfx1"), Texts{"50.00"});
}

// The criterion must end the SQL line at index 3, and the next line must keep its designed text,
// so the conditions that follow still apply. The form is never run; the SQL is read right after
// construction.
TEST_F(TwoLevelReportsTest, ProductTypeCriteriaLandBeforeTheFurtherConditions) {
  StoreCriterion("SAProductTypeCustomer", "Inventor.Catagory", "=", "'X'", "Criteria9");
  TSAProductTypeCustomerRpt report;
  const TTwoLevelReportDef& def = ufTwoLevelReportDef("SAProductTypeCustomer");
  const std::string line = report.dbqryMain->SQL()[3];
  const std::string filter = " and (Inventor.Catagory = 'X')";
  // Guards the subtraction below: sizes are unsigned, so a shorter line would wrap around to a
  // huge offset.
  ASSERT_GT(line.size(), filter.size());
  EXPECT_EQ(line.substr(line.size() - filter.size()), filter);
  EXPECT_EQ(report.dbqryMain->SQL()[4], def.Query.Sql[4]);
}

// Every sold/returned analysis over one fixture: the credit-memo-only key,
// the uncounted types and the opening balances.
TEST_F(TwoLevelReportsTest, EverySoldReturnedAnalysisCountsInvoicesAndReturnsOnly) {
  OneFixture();
  // Total controls have different names from report to report, so the table maps each key to its
  // own. The detail analyses have no actual column and leave that name empty.
  struct TCase {
    const char* Key;
    const char* Sold;
    const char* Returned;
    const char* Actual;  // empty: no actual column
  } cases[] = {
      {"SACustomerSummary", "qrpDBCalcAmountSoldSfx", "qrpDBCalcAmountReturnedSfx", "qrpDBCalcActualAmountSoldSfx"},
      {"SARegionSummary", "qrpDBCalcAmountSoldSfx", "qrpDBCalcAmountReturnedSfx", "qrpDBCalcActualAmountSoldSfx"},
      {"SASalesRepSummary", "qrpDBCalcAmountSoldSfx", "qrpDBCalcAmountReturnedSfx", "qrpDBCalcActualAmountSoldSfx"},
      {"PAVendorSummary", "qrpDBCalcAmountReceivedSfx", "qrpDBCalcAmountReturnedSfx",
       "qrpDBCalcActualAmountReceivedSfx"},
      {"SACustomerDetail", "qrpDBCalcAmountSoldSfx1", "qrpDBCalcAmountReturnedSfx1", ""},
      {"SARegionDetail", "qrpDBCalcAmountSoldSfx1", "qrpDBCalcAmountReturnedSfx1", ""},
      {"SASalesRepDetail", "qrpDBCalcAmountSoldSfx1", "qrpDBCalcAmtReturnedSfx1", ""},
      {"PAVendorDetail", "qrpDBCalcAmountReceivedSfx1", "qrpDBCalcAmtReturnedSfx1", ""},
      {"SAProductCustomer", "qrpDBCalcAmountSoldSfx1", "qrpDBCalcAmountReturnedSfx1", "qrpDBCalcActualAmtSoldSfx1"},
      {"SAProductTypeCustomer", "qrpDBCalcAmountSoldSfx1", "qrpDBCalcAmountReturnedSfx1",
       "qrpDBCalcActualAmtSoldSfx1"},
      {"PAProductVendor", "qrpDBCalcAmtReceivedSfx1", "qrpDBCalcAmountReturnedSfx1", "qrpDBCalcActualAmtSoldSfx1"},
      {"PAProductTypeVendor", "qrpDBCalcAmtReceivedSfx1", "qrpDBCalcAmountReturnedSfx1",
       "qrpDBCalcActualAmtReceivedSfx1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    const TPageModel model = PagesOf(c.Key);
    // A report without pages would contain neither forbidden figure and so satisfy the searches at
    // the end. The assertion stops the whole test, so the keys after a failing one are not run.
    ASSERT_FALSE(model.Pages.empty());
    // The reports group the same documents in different ways, so their grand totals must agree:
    // 300 + 50 = 350.00 sold, -300.00 returned and 50.00 actual.
    EXPECT_EQ(PrintedTexts(model, c.Sold), Texts{"350.00"});
    EXPECT_EQ(PrintedTexts(model, c.Returned), Texts{"-300.00"});
    // Tests the first character of the name, which is the terminator when the report has no actual
    // column.
    if (*c.Actual != 0) {
      EXPECT_EQ(PrintedTexts(model, c.Actual), Texts{"50.00"});
    }
    // Neither the opening balance nor the uncounted documents reach a figure.
    const std::string dump = model.Dump();
    // Searching the dump of the whole model also covers lines and subtotals that the table does
    // not name. The expected 350.00 does not contain 500.00, so it can't trigger the second
    // search.
    EXPECT_EQ(dump.find("999"), std::string::npos);
    EXPECT_EQ(dump.find("500.00"), std::string::npos);
  }
}

// Lines of one item are merged within the region: the WIDGET returns of two customers, -100 and
// -200, print as a single -300.00. The subtotals are then 50 + 300 = 350.00 and -300.00.
TEST_F(TwoLevelReportsTest, SubtotalsAreTheSumOfTheirLinesAndTheDetailPdfHoldsThem) {
  OneFixture();
  TSARegionDetailRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSold"), (Texts{"50.00", "300.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSoldSfx"), Texts{"350.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountReturned"), (Texts{"", "-300.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountReturnedSfx"), Texts{"-300.00"});
  TempDir dir;
  recorder_.Outputs.back().WritePdf(dir.file("sa_region_detail.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("sa_region_detail.pdf"));
  ASSERT_EQ(pages.size(), 1U);
  // The page model holds the mark with two spaces on each side of N, but the text read back from
  // the PDF has one, so the expected string differs from the one used for the pages.
  for (const char* text : {"Sales Analysis - By Region Detail", "<< N >>", "WIDGET", "INSTALL", "350.00",
                           "-300.00", "Quantity Returned"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
}

}  // namespace
}  // namespace norvik::test
