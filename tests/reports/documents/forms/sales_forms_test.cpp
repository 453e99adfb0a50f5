// The sales order, the quotation and the delivery order on the fixture
// company, through their render logs: back orders, assembly components that
// leave the stored line alone, the quotation's misc caption and its
// last-page totals, the letterhead of the invoice group on sales orders and
// the delivery order's page numbers and absent amounts.

#include "reports/documents/forms/sales_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/forms/notice_boxes.h"
#include "document_rows.h"
#include "platform/print/printer_settings.h"
#include "platform/ui/message_service.h"
#include "support/render_log.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

class SalesFormsTest : public ::testing::Test {
 protected:
  SalesFormsTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    QRPrinter().PageFraction = 1.0;
    TProgramSettings& s = ProgramSettings();
    s.gCompanyName = "Norvik Test Co";
    s.gCompanyPhone = "555-0100";
  }

  TFieldValues OrderTotals(const char* CharDesc = "") const {
    return {{"CUST_ID", Variant(company_.CustomerId())}, {"CUST_NAME", Variant("Fixture Customer")},
            {"SO_DATE", Variant::FromDate(EncodeDate(2026, 3, 10))},
            {"SUBTOTAL", Cents(12000)}, {"TAX_TOTAL", Cents(600)}, {"TAX_RATE", Variant(5.0)},
            {"DISC_AMT", Cents(500)}, {"CHAR_AMT", Cents(700)}, {"CHAR_DESC", Variant(std::string(CharDesc))},
            {"TOTAL", Cents(12800)}};
  }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
};

TEST_F(SalesFormsTest, SalesOrderPrintsItsBackOrdersAndListsAssemblyComponentsWithoutTouchingTheLine) {
  upSetSetting("SOPrintAssemblyDetail", "RscData", "Y");
  // The fixture's KIT holds four BOLTs; a second component makes two.
  upAppendCompanyRow("ASMDT.DB", {{"ASMDT_ID", Variant("X00001")},
                                  {"LINK_ID", Variant(company_.ItemId("KIT"))},
                                  {"INVENT_ID", Variant(company_.ItemId("WIDGET"))},
                                  {"PART_NO", Variant("NUT")},
                                  {"QTY", Variant(2.0)}});
  upAddDocument(company_, kSalesOrders, "S00001", "SO-1", OrderTotals(),
                {{"WIDGET", {{"QTY", Variant(10.0)}, {"QTY_SHIP", Variant(4.0)}, {"QTY_CANCEL", Variant(1.0)},
                             {"UNIT_PRICE", Variant(10.0)}, {"EXT_PRICE", Cents(10000)}}},
                 {"WIDGET", {{"QTY", Variant(3.0)}, {"QTY_SHIP", Variant(3.0)}}},
                 {"KIT", {{"QTY", Variant(2.0)}, {"ASSEMBLY", Variant("Y")}, {"EXT_PRICE", Cents(2000)}}}});
  const std::string before = ufCompanyTableBytes(company_, "SODT");
  TDocumentRun<TSaleOrderFormRpt> run;
  const TPageModel& pages = run.Run();
  ASSERT_EQ(pages.PageCount(), 1);
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtQtyOrdered"), (std::vector<std::string>{"10", "3", "2"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtBackOrder"), (std::vector<std::string>{"5", "0", "2"}));
  // Two component lines below the kit's description, and a band grown by two lines.
  const TPrintedBand& kit = *pages.Page(1).Band("qrpSubdetail", 2);
  EXPECT_EQ(kit.Control("qrpDBTxtPartDesc")->Text, "KIT description\r\nBOLT @4 x 2\r\nNUT @2 x 2\r\n");
  EXPECT_EQ(kit.Rect.Height, 20 + 2 * 15);
  EXPECT_EQ(pages.Page(1).Band("qrpSubdetail", 0)->Rect.Height, 20);
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblTitle"), "Sales Order");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtNo"), "SO-1");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtShipToName"), "Fixture Customer");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTotal"), "128.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblMisc"), "Misc.");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblTax"), "Tax  @ 5.00%");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtNonTaxable"), "<none>");
  run.Reset();
  EXPECT_EQ(ufCompanyTableBytes(company_, "SODT"), before);
}

TEST_F(SalesFormsTest, QuotationPrintsItsMiscChargeOnEveryPageAndItsTotalsAndSignatureOnTheLastOnly) {
  std::vector<TDocumentLine> lines;
  for (int i = 0; i < 40; ++i) lines.push_back({"WIDGET", {{"QTY", Variant(1.0)}, {"EXT_PRICE", Cents(300)}}});
  lines.push_back({"WIDGET", {}});
  upAddDocument(company_, kQuotations, "Q00001", "PQ-1", OrderTotals("Freight"), lines);
  upAddDocument(company_, kQuotations, "Q00002", "PQ-2", OrderTotals(""), {{"WIDGET", {{"QTY", Variant(2.0)}}}});
  // A sales order in the same table is no quotation.
  upAddDocument(company_, kSalesOrders, "S00009", "SO-9", OrderTotals(), {});
  TDocumentRun<TQuotationOrderRpt> run;
  const TPageModel& pages = run.Run();
  ASSERT_EQ(pages.PageCount(), 3);
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtNo"), (std::vector<std::string>{"PQ-1", "PQ-1", "PQ-2"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtPageNo"), (std::vector<std::string>{"1", "2", "1"}));
  // The caption of the misc charge is the header's, "Misc." when it has none.
  EXPECT_EQ(PrintedTexts(pages, "qrpLblMisc"), (std::vector<std::string>{"Freight", "Freight", "Misc."}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtMisc"), (std::vector<std::string>{"7.00", "7.00", "7.00"}));
  for (const char* total : {"qrpDBCalcSubtotal", "qrpDBCalcTax", "qrpDBTxtDiscount", "qrpDBCalcTotal"}) {
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", total), "<none>") << total;
  }
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBCalcSubtotal"), "120.00");
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBCalcTax"), "6.00");
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBTxtDiscount"), "5.00");
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBCalcTotal"), "128.00");
  EXPECT_EQ(pages.Page(1).Band("qrpPageFooter")->Control("qrpHrzPageFooter"), nullptr);
  EXPECT_NE(pages.Page(2).Band("qrpPageFooter")->Control("qrpHrzPageFooter"), nullptr);
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpLblSignature"), "Sales Rep.:");
  // The quotation's own texts: the bill-to caption, the tax without its
  // blank, an empty quantity of zero, no amount in words.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblBillTo"), "Bill To : ");
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpLblTax"), "Tax @ 5.00%");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblMoneyString"), "<none>");
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtQty").at(40), "");
  EXPECT_EQ(pages.Page(1).BandCount("qrpSubDetail") + pages.Page(2).BandCount("qrpSubDetail"), 41);
  EXPECT_EQ(pages.Page(1).Band("qrpSubDetail")->Rect.Height, 19);
}

TEST_F(SalesFormsTest, PaperStylesOfTheSalesOrderAndTheDeliveryOrder) {
  TProgramSettings& s = ProgramSettings();
  s.gInvoiceLetterHeadHeight = 2;
  s.gInvoiceLetterHeadHeightUnit = "in";
  s.gSOLetterHeadHeight = 3;
  s.gSOLetterHeadHeightUnit = "in";
  upAddDocument(company_, kSalesOrders, "S00001", "SO-1", OrderTotals(), {{"WIDGET", {{"QTY", Variant(1.0)}}}});
  struct Case {
    const char* paper;
    int top;
    const char* page;
  };
  // The sales order's letterhead is the invoice group's.
  // Preprinted stationery carries its own labels: the page label is blanked too.
  const Case orders[] = {{"LetterHead", 192, " :  1"}, {"Blank", 96, " :  1"}, {"Preprint", 96, "<none>"}};
  for (const Case& c : orders) {
    SCOPED_TRACE(std::string("sales order on ") + c.paper);
    s.gSOPaper = c.paper;
    s.gImprint = true;
    TDocumentRun<TSaleOrderFormRpt> run;
    const TPageModel& pages = run.Run();
    EXPECT_EQ(pages.Page(1).Band("qrpblnkPageHeader")->Rect.Height, c.top);
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblNo"), c.page);
    // Preprinted stationery carries the company: no imprint switch here.
    const bool shown = std::string(c.paper) == "Blank";
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblCompanyName"), shown ? "Norvik Test Co" : "<none>");
  }

  upAddInvoice(company_, "I00001", "INV-1", ufInvoiceTotals(),
               {{"WIDGET", "Widget", 8, 8, 50, 40000, "", ""}, {"WIDGET", "Widget", 8, 3, 50, 15000, "", ""}});
  // The delivery order keeps the separator empty on letterhead paper.
  const Case deliveries[] = {{"LetterHead", 192, "1"}, {"Blank", 96, " :  1"}, {"Letter", 96, "1"}};
  for (const Case& c : deliveries) {
    SCOPED_TRACE(std::string("delivery order on ") + c.paper);
    s.gInvoicePaper = c.paper;
    TDocumentRun<TDeliveryOrderFormRpt> run;
    const TPageModel& pages = run.Run();
    EXPECT_EQ(pages.Page(1).Band("qrpblnkPageHeader")->Rect.Height, c.top);
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblNo"), c.page);
  }
}

TEST_F(SalesFormsTest, DeliveryOrderPrintsQuantitiesAndNoAmountAnywhere) {
  upAddInvoice(company_, "I00001", "INV-1", ufInvoiceTotals(),
               {{"WIDGET", "Widget", 8, 8, 50, 40000, "", ""}, {"WIDGET", "Widget", 8, 3, 50, 15000, "", ""}});
  TDocumentRun<TDeliveryOrderFormRpt> run;
  const TPageModel& pages = run.Run();
  ASSERT_EQ(pages.PageCount(), 1);
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblTitle"), "Packing List");
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtQty"), (std::vector<std::string>{"8", "8"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtShipped"), (std::vector<std::string>{"8", "3"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtBackOrder"), (std::vector<std::string>{"0", "5"}));
  // No price, amount or total prints, and none of the amounts' texts.
  for (const TPrintedBand& band : pages.Page(1).Bands) {
    for (const TPrintedControl& control : band.Controls) {
      for (const char* amount : {"400.00", "150.00", "126.00", "50.00"}) {
        EXPECT_EQ(control.Text.find(amount), std::string::npos) << control.Name << ": " << control.Text;
      }
    }
  }
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblSignStamp"), "Signature & Company Stamp");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblAuthorized"), "Authorized Signature");
  // The names above the signatures stay hidden.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtCustomerSfx1"), "<none>");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblCompanyNameUnder"), "<none>");
}

}  // namespace
}  // namespace norvik::test
