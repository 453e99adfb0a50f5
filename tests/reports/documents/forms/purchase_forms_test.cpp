// The credit memo, the debit memo, the receiving and the purchase order on
// the fixture company, through their render logs: zero amounts, the vendor
// caption under EnglishUK, the paper styles of the receive group, the fax
// row closing up, the receiving's back orders and the purchase order's
// vendor part numbers.

#include "reports/documents/forms/purchase_forms.h"

#include <gtest/gtest.h>

#include <memory>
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

// Stores credit memos, debit memos, receivings and purchase orders in a fixture company, prints
// each kind through its own form class and compares the printed texts, and in places the layout,
// with fixed values. VendorHeader and Line supply the rows that the vendor documents have in
// common. Paper, language and company phone live in the shared program settings, so a test sets
// them before it builds the run that should show them, and the constructor puts the common ones
// back for the next test.
class PurchaseFormsTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so these values replace any that opening the company left in
  // the shared settings.
  PurchaseFormsTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    QRPrinter().PageFraction = 1.0;
    TProgramSettings& s = ProgramSettings();
    s.gCompanyName = "Norvik Test Co";
    s.gCompanyAdd1 = "1 Harbour Road";
    s.gCompanyAdd2 = "Dock 2";
    s.gCompanyAdd3 = "Port Town";
    s.gCompanyAdd4 = "Country";
    s.gCompanyPhone = "555-0100";
    s.gCompanyFax = "555-0199";
    s.gReceivePaper = "Blank";
  }

  // The date field is a parameter because debit memos and receivings keep theirs in RECE_DATE and
  // purchase orders in PO_DATE. The amounts agree with each other: 6 % of 100.00 is 6.00, which
  // makes 106.00.
  TFieldValues VendorHeader(const char* DateField) const {
    return {{"VEND_ID", Variant(company_.VendorId())}, {"VEND_NAME", Variant("Fixture Vendor")},
            {"VEND_ADD1", Variant("Vendor Street")}, {DateField, Variant::FromDate(EncodeDate(2026, 3, 10))},
            {"SUBTOTAL", Cents(10000)}, {"TAX_TOTAL", Cents(600)}, {"TAX_RATE", Variant(6.0)},
            {"TOTAL", Cents(10600)}};
  }

  // A line of the item: quantity and amount.
  static TDocumentLine Line(double Qty, std::int64_t AmountCents, const char* PartNo = "WIDGET") {
    // Sets neither an ordered quantity nor a unit price; tests that need further fields write
    // their lines out.
    return {PartNo, {{"QTY", Variant(Qty)}, {"EXT_PRICE", Cents(AmountCents)}}};
  }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
};

TEST_F(PurchaseFormsTest, ZeroLineAmountsPrintOnDebitMemosAndReceivingsButNotOnCreditMemos) {
  upAddDocument(company_, kCreditMemos, "M00001", "CM-1",
                {{"CUST_ID", Variant(company_.CustomerId())}, {"CUST_NAME", Variant("Fixture Customer")},
                 {"SUBTOTAL", Cents(10000)}, {"TOTAL", Cents(10000)}},
                {Line(2, 10000), Line(1, 0)});
  upAddDocument(company_, kDebitMemos, "D00001", "DM-1", VendorHeader("RECE_DATE"), {Line(2, 10000), Line(1, 0)});
  upAddDocument(company_, kReceivings, "R00001", "RC-1", VendorHeader("RECE_DATE"), {Line(2, 10000), Line(1, 0)});
  // Owns one form at a time. Assigning the next form destroys the previous one along with the
  // report its page model was reached through, so the checks on debit have to come before the
  // receiving is made.
  std::unique_ptr<TDocumentFormRpt> form;
  const auto prepare = [](std::unique_ptr<TDocumentFormRpt>& Form) -> const TPageModel& {
    // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this lambda has to
    // return a reference.
    EXPECT_TRUE(Form->qrpQuickReport->Prepare());
    return *Form->qrpQuickReport->PageModel();
  };
  form = std::make_unique<TCreditMemoFormRpt>(nullptr);
  EXPECT_EQ(PrintedTexts(prepare(form), "qrpDBTxtAmount"), (std::vector<std::string>{"100.00", ""}));
  form = std::make_unique<TDebitMemoFormRpt>(nullptr);
  const TPageModel& debit = prepare(form);
  EXPECT_EQ(PrintedTexts(debit, "qrpDBTxtAmount"), (std::vector<std::string>{"100.00", "0.00"}));
  EXPECT_EQ(PrintedText(debit, 1, "qrpPageHeader1", "qrpLblTitle"), "Debit Memo");
  EXPECT_EQ(PrintedText(debit, 1, "qrpPageFooter", "qrpLblTax"), "Tax  @ 6.00%");
  EXPECT_EQ(PrintedText(debit, 1, "qrpPageFooter", "qrpDBTxtTotal"), "106.00");
  EXPECT_EQ(PrintedText(debit, 1, "qrpPageHeader1", "qrpLblPageNo1"), " : 1");
  form = std::make_unique<TReceivingFormRpt>(nullptr);
  EXPECT_EQ(PrintedTexts(prepare(form), "qrpDBTxtAmount"), (std::vector<std::string>{"100.00", "0.00"}));
}

TEST_F(PurchaseFormsTest, ReceivingPrintsOrderedReceivedAndBackOrder) {
  upAddDocument(company_, kReceivings, "R00001", "RC-1", VendorHeader("RECE_DATE"),
                {{"WIDGET", {{"QTY_ORDER", Variant(12.0)}, {"QTY", Variant(7.0)}}},
                 {"WIDGET", {{"QTY_ORDER", Variant(4.0)}, {"QTY", Variant(4.0)}}}});
  TDocumentRun<TReceivingFormRpt> run;
  const TPageModel& pages = run.Run();
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtQtyOrder"), (std::vector<std::string>{"12", "4"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtQtyReceived"), (std::vector<std::string>{"7", "4"}));
  // Ordered less received: 12 - 7 = 5 and 4 - 4 = 0. A back order of zero prints as "0", not as an
  // empty text.
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtBackOrder"), (std::vector<std::string>{"5", "0"}));
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblTitle"), "RECEIVING");
}

TEST_F(PurchaseFormsTest, TheVendorCaptionSaysCreditorUnderEnglishUKOnTheReceiveGroupsDocuments) {
  upAddDocument(company_, kDebitMemos, "D00001", "DM-1", VendorHeader("RECE_DATE"), {Line(1, 100)});
  upAddDocument(company_, kReceivings, "R00001", "RC-1", VendorHeader("RECE_DATE"), {Line(1, 100)});
  upAddDocument(company_, kPurchaseOrders, "P00001", "PO-1", VendorHeader("PO_DATE"), {Line(1, 100)});
  struct Case {
    TLanguages language;
    const char* debit;
    const char* receiving;
    const char* order;
  };
  // Under EnglishUK the debit memo and the receiving change their caption while the purchase order
  // keeps "Vendor : ". The English pass shows that the caption follows the language set before
  // each run.
  const Case cases[] = {
      {EnglishUK, "Creditor : ", "Creditor : ", "Vendor : "},
      {English, "Vendor : ", "Vendor : ", "Vendor : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debit);
    ProgramSettings().gLanguage = c.language;
    TDocumentRun<TDebitMemoFormRpt> debit;
    EXPECT_EQ(PrintedText(debit.Run(), 1, "qrpPageHeader1", "qrpLblFrom"), c.debit);
    TDocumentRun<TReceivingFormRpt> receiving;
    EXPECT_EQ(PrintedText(receiving.Run(), 1, "qrpPageHeader1", "qrpLblFrom"), c.receiving);
    TDocumentRun<TPurchaseOrderRpt> order;
    EXPECT_EQ(PrintedText(order.Run(), 1, "qrpPageHeader1", "qrpLblFrom"), c.order);
  }
}

TEST_F(PurchaseFormsTest, DebitMemoPaperStylesAndTheFaxRowClosingUp) {
  upAddDocument(company_, kDebitMemos, "D00001", "DM-1", VendorHeader("RECE_DATE"), {Line(1, 100)});
  TProgramSettings& s = ProgramSettings();
  struct Case {
    const char* paper;
    const char* phone;  // the company's phone
    bool companyShown;
    // The fax takes the top the phone was designed at, else its own.
    bool faxUp;
  };
  // The middle case has no phone number, so the fax row moves up one row of 15, from 101 to 86.
  // The last case has a phone but prints no company block, so its faxUp is never read.
  const Case cases[] = {
      {"LetterHead", "555-0100", true, false},
      {"Blank", "", true, true},
      {"Preprint", "555-0100", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paper) + " phone '" + c.phone + "'");
    s.gReceivePaper = c.paper;
    s.gCompanyPhone = c.phone;
    // On for all three papers, so this switch is not what sets the cases apart.
    s.gImprint = true;
    TDocumentRun<TDebitMemoFormRpt> run;
    const TPageModel& pages = run.Run();
    // Letterhead paper prints like blank paper: a 48 pixel top on a full page.
    EXPECT_EQ(pages.Page(1).Band("qrpblnkPageHeader")->Rect.Height, 48);
    // The number prints without a separator on each of these papers, unlike the lending form,
    // which puts " :  " before it on blank paper.
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtNo"), "DM-1");
    // Without the company block there is no fax row to measure, so the case ends here.
    if (!c.companyShown) {
      EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblCompanyName"), "<none>");
      continue;
    }
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblFax"), "Fax : 555-0199");
    // Phone and fax rows below the four address lines, at 86 and 101.
    EXPECT_EQ(ufTopInBand(pages, "qrpPageHeader1", "qrpLblFax"), c.faxUp ? 86 : 101);
  }
}

TEST_F(PurchaseFormsTest, PurchaseOrderPrintsTheItemsVendorPartNumber) {
  // Neither the constructor nor upPinDocumentLocale sets the purchase order's paper, so the test
  // chooses it.
  ProgramSettings().gPOPaper = "Blank";
  // The vendor's part number is stored on the inventory item, not on the order line. BOLT gets
  // none here, so its line is expected to print an empty text.
  upSetCompanyFields("INVENTOR.DB", company_.ItemId("WIDGET"), {{"VEND_PART", "VP-77"}});
  TFieldValues header = VendorHeader("PO_DATE");
  // Gives the header a misc description of its own; without it, the check for "Misc." below could
  // not show that the form ignores the header's text.
  header.push_back({"CHAR_DESC", Variant("Freight")});
  upAddDocument(company_, kPurchaseOrders, "P00001", "PO-1", header,
                {{"WIDGET", {{"QTY", Variant(2.0)}, {"PART_SPEC", Variant("line size")}, {"EXT_PRICE", Cents(100)}}},
                 {"BOLT", {{"QTY", Variant(0.0)}, {"PART_SPEC", Variant("bolt size")}}}});
  TDocumentRun<TPurchaseOrderRpt> run;
  const TPageModel& pages = run.Run();
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtVendPartID"), (std::vector<std::string>{"VP-77", ""}));
  // A quantity of zero prints as an empty text here, while the receiving prints a back order of
  // zero as "0".
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtQty"), (std::vector<std::string>{"2", ""}));
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblTitle"), "Purchase Order");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtPageNo"), " :  1");
  // The misc caption stays "Misc." whatever the header says.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblMisc"), "Misc.");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblTax"), "Tax @ 6.00%");
  // The lines add up to just 1.00, so this total comes from the header's amounts and not from the
  // lines.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBCalcTotal"), "106.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblSignature"), "Purchase Rep:");
}

TEST_F(PurchaseFormsTest, CreditMemoPrintsItsTotalsAndWordsOnItsLastPage) {
  ProgramSettings().gLanguage = EnglishUK;
  // The credit memo goes by the invoice paper, not by the receive paper that the constructor sets
  // to "Blank".
  ProgramSettings().gInvoicePaper = "Preprint";
  upAddDocument(company_, kCreditMemos, "M00001", "CM-1",
                {{"CUST_ID", Variant(company_.CustomerId())}, {"CUST_NAME", Variant("Fixture Customer")},
                 {"SUBTOTAL", Cents(10000)}, {"TAX_TOTAL", Cents(500)}, {"TAX_RATE", Variant(5.0)},
                 {"CHAR_DESC", Variant("Freight")}, {"TOTAL", Cents(10500)}},
                {Line(2, 10000)});
  // A single line keeps the memo on one page, so page 1 is also the last page, the one that
  // carries the totals.
  TDocumentRun<TCreditMemoFormRpt> run;
  const TPageModel& pages = run.Run();
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblTitle"), "<none>") << "preprinted";
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtNo"), "CM-1");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblCompanyName"), "<none>");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTotal"), "105.00");
  // The header does have a misc description, "Freight", but on preprinted paper the caption is
  // left out. Values such as the total and the number still print.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblMisc"), "<none>");
  // Looks for part of the text only, so the wording around the amount stays open: 105.00 has to
  // contain "ONE HUNDRED FIVE".
  EXPECT_NE(PrintedText(pages, 1, "qrpPageFooter", "qrpLblMoneyString").find("ONE HUNDRED FIVE"), std::string::npos);
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblRemark1"), "<none>");
}

}  // namespace
}  // namespace norvik::test
