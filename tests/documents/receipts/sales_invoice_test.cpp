// The invoice's own rules against the fixture company: only unposted
// documents browsed in Chile, its document types, the customer closing
// date of Taiwan, quantity 1 on lines entered by bar code, and the
// credit-limit question.

#include "documents/sales_invoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/line_entry.h"
#include "documents/sales_trans_document.h"
#include "sales_fixture.h"

namespace norvik::test {
namespace {

using SalesInvoiceTest = SalesFixture;

// The rule is checked twice: first as a bare function over a table of cases, then through a browse
// over saved invoices, so that a filter the browse failed to apply would show up in the second
// half.
TEST_F(SalesInvoiceTest, ChileBrowsesOnlyDocumentsNotYetPosted) {
  struct Case {
    TSalesKind Kind;
    int Country;
    const char* PostFlag;
    const char* DocTypeId;
    bool Browsable;
  };
  // Country 19 hides a document when its flag is "1", but a credit memo only when its type is also
  // "C": the same posted memo with type "I" stays visible. An empty flag counts as not posted, and
  // the posted sales order is not held back.
  for (const Case& c : {Case{TSalesKind::Invoice, 19, "1", "I", false}, Case{TSalesKind::Invoice, 19, "2", "I", true},
                        Case{TSalesKind::Invoice, 19, "", "", true}, Case{TSalesKind::Invoice, 24, "1", "I", true},
                        Case{TSalesKind::CreditMemo, 19, "1", "C", false},
                        Case{TSalesKind::CreditMemo, 19, "1", "I", true},
                        Case{TSalesKind::CreditMemo, 19, "0", "C", true},
                        Case{TSalesKind::SalesOrder, 19, "1", "", true}}) {
    EXPECT_EQ(ufSalesBrowsable(c.Kind, c.Country, c.PostFlag, c.DocTypeId), c.Browsable)
        << static_cast<int>(c.Kind) << " " << c.Country << " " << c.PostFlag << c.DocTypeId;
  }

  // Three invoices, the second posted.
  std::vector<std::string> numbers;
  for (int i = 0; i < 3; ++i) {
    TSalesDocument doc = NewInvoice();
    ASSERT_TRUE(store.Save(doc));
    numbers.push_back(doc.Number());
    // The flag goes straight into the stored row, so the invoice must be saved first. Write edits
    // a row it finds by key and would otherwise append a stray one.
    if (i == 1) Write("INVOHD.DB", {{"POST_FLAG", Variant("1")}}, doc.Key());
  }
  for (const int country : {19, 24}) {
    // The country is set before the browse is built. The same three rows then give numbers 0 and 2
    // in country 19 and all three in country 24.
    ProgramSettings().gCountry = country;
    TSalesTransDocument browse(TSalesKind::Invoice);
    std::vector<std::string> seen;
    bool atEnd = false, atOtherEnd = false;
    for (bool moved = browse.Move(TTransMove::First, atEnd, atOtherEnd); moved;
         moved = browse.Move(TTransMove::Next, atEnd, atOtherEnd)) {
      seen.push_back(browse.Document().Number());
    }
    const std::vector<std::string> expected =
        country == 19 ? std::vector<std::string>{numbers[0], numbers[2]} : numbers;
    EXPECT_EQ(seen, expected) << country;
    // Looking a number up directly obeys the same filter as stepping through: the posted invoice
    // cannot be reached by its number in country 19 either.
    EXPECT_EQ(browse.LocateNumber(numbers[1]), country != 19) << country;
  }
}

TEST_F(SalesInvoiceTest, TheDocumentTypeFollowsItsPlaceInTheList) {
  const std::vector<std::string> list{"Factura", "Boleta", "Guia"};
  struct Case {
    const char* Text;
    const char* Id;
  };
  TSalesDocument doc = NewInvoice();
  // The id comes from the position in the list, not from the word: first "I", second "V", third
  // "S". A text that is not in the list is kept as typed and gets "I".
  for (const Case& c : {Case{"Factura", "I"}, Case{"Boleta", "V"}, Case{"Guia", "S"}, Case{"Otra", "I"}}) {
    upSetDocType(doc, c.Text, list);
    EXPECT_EQ(doc.Header.Text("DOC_TYPE"), c.Text);
    EXPECT_EQ(doc.Header.Text("DOC_TYPE_ID"), c.Id) << c.Text;
  }
  upSetDocType(doc, "Boleta", list);
  ASSERT_TRUE(store.Save(doc));
  EXPECT_EQ(Field("INVOHD.DB", doc.Key(), "DOC_TYPE_ID"), "V");
  EXPECT_EQ(ufUsesDocTypes(TSalesKind::Invoice, 19), true);
  EXPECT_EQ(ufUsesDocTypes(TSalesKind::Invoice, 14), false);
  EXPECT_EQ(ufUsesDocTypes(TSalesKind::SalesOrder, 19), false);
}

TEST_F(SalesInvoiceTest, TaiwanInvoicesCarryTheCustomersClosingDate) {
  ProgramSettings().gCountry = 14;
  // The date must be on the customer before NewInvoice, because the invoice copies it when it is
  // made.
  Write("CUSTOMER.DB", {{"CLOSE_DATE", Variant("25")}}, customerId);
  TSalesDocument doc = NewInvoice();
  EXPECT_EQ(doc.Header.Text("CLOSE_DATE"), "25");
  // Seven characters are one too many. The refusal comes back as the message and the header keeps
  // its 25; an empty result, as for " 10 " below, means the text was taken, with its blanks
  // trimmed.
  EXPECT_EQ(upSetCloseDate(doc, "1234567"), "The closing date can hold at most 6 characters.");
  EXPECT_EQ(doc.Header.Text("CLOSE_DATE"), "25");
  EXPECT_EQ(upSetCloseDate(doc, " 10 "), "");
  ASSERT_TRUE(store.Save(doc));
  EXPECT_EQ(Field("INVOHD.DB", doc.Key(), "CLOSE_DATE"), "10");
  EXPECT_TRUE(ufUsesCloseDateList(TSalesKind::Invoice, 14));
  EXPECT_FALSE(ufUsesCloseDateList(TSalesKind::Invoice, 24));
  EXPECT_FALSE(ufUsesCloseDateList(TSalesKind::CreditMemo, 14));
}

TEST_F(SalesInvoiceTest, ALineEnteredByBarCodeTakesQuantityOne) {
  struct Case {
    TSalesKind Kind;
    bool TProgramSettings::*Switch;
    bool On;
    const char* TypedQty;  // typed before the item; "" types none
    const char* Qty;       // the line's quantity after the item
  };
  using S = TProgramSettings;
  // The quantity becomes 1 only if the switch belonging to the document's own kind is on and
  // nothing was typed. A typed 5 survives, and the sales order switch does nothing for an invoice.
  for (const Case& c : {Case{TSalesKind::Invoice, &S::gBarCodeInvoice, true, "", "1.00"},
                        Case{TSalesKind::Invoice, &S::gBarCodeInvoice, true, "5", "5.00"},
                        Case{TSalesKind::Invoice, &S::gBarCodeInvoice, false, "", ""},
                        Case{TSalesKind::Invoice, &S::gBarCodeSaleOrder, true, "", ""},
                        Case{TSalesKind::SalesOrder, &S::gBarCodeSaleOrder, true, "", "1.00"},
                        Case{TSalesKind::Quotation, &S::gBarCodeQuotation, true, "", "1.00"},
                        Case{TSalesKind::LendReturn, &S::gBarCodeRLend, true, "", "1.00"}}) {
    TProgramSettings& s = ProgramSettings();
    // The settings object is shared by all rows, so every switch is cleared first and a row runs
    // with just the one it names.
    for (bool S::*flag : {&S::gBarCodeInvoice, &S::gBarCodeSaleOrder, &S::gBarCodeQuotation, &S::gBarCodeRLend}) {
      s.*flag = false;
    }
    s.*(c.Switch) = c.On;
    TSalesTransDocument doc(c.Kind);
    ASSERT_EQ(doc.New(), "");
    ASSERT_EQ(doc.SetHeaderText("CUST_NAME", Field("CUSTOMER.DB", customerId, "CUST_NAME")), "");
    // A quantity has to be typed ahead of the item, since entering the item is the step that fills
    // in the 1.
    if (*c.TypedQty != '\0') {
      ASSERT_FALSE(doc.SetLineText(0, "QTY", c.TypedQty).Refused);
    }
    const TLineEditResult r = doc.SetLineText(0, "PART_NO", fixture::kStockItem);
    ASSERT_FALSE(r.Refused) << r.Message;
    EXPECT_EQ(doc.LineText(0, "QTY"), c.Qty) << static_cast<int>(c.Kind) << " " << c.On << " " << c.TypedQty;
    EXPECT_EQ(doc.LineText(0, "QTY_ORDER"), c.Qty) << static_cast<int>(c.Kind);
    ASSERT_EQ(doc.Cancel(), "");
  }
}

TEST_F(SalesInvoiceTest, TheCreditLimitQuestionComesWhenTheCustomerWouldOweMoreThanItsLimit) {
  struct Case {
    TSalesKind Kind;
    const char* Balance;      // the customer's CURR_BAL
    const char* Limit;        // CRED_LIMI
    bool Stored;              // the invoice was saved before (OLD_BAL its balance)
    bool Asks;
  };
  // The test is balance plus invoice against the limit, and only a sum above it asks: 0 + 100 with
  // limit 100 passes, 1 + 100 does not. For the stored invoice the balance of 100 already includes
  // it, so 100 - 100 + 100 stays under 150, where counting it twice would give 200.
  for (const Case& c : {Case{TSalesKind::Invoice, "0", "0", false, false},     // 0 is no limit
                        Case{TSalesKind::Invoice, "5000", "0", false, false},  // however much is owed
                        Case{TSalesKind::Invoice, "0", "5", false, true},      // a small limit still asks
                        Case{TSalesKind::Invoice, "0", "100", false, false},   // exactly the limit
                        Case{TSalesKind::Invoice, "1", "100", false, true},
                        Case{TSalesKind::Invoice, "100", "150", true, false},  // its own 100 counted once
                        Case{TSalesKind::LendReturn, "0", "0", false, false},
                        Case{TSalesKind::CreditMemo, "500", "0", false, false}}) {
    TSalesDocument doc = NewDocument(c.Kind, c.Kind == TSalesKind::CreditMemo ? -10 : 10);
    if (c.Stored) {
      ASSERT_TRUE(store.Save(doc));
      ASSERT_EQ(doc.Header.Money("OLD_BAL"), Amount("100"));
    }
    // This comes after the save on purpose: saving moves the customer's balance itself, and the
    // case's own figure has to be the last one written.
    Write("CUSTOMER.DB", {{"CURR_BAL", Variant(Amount(c.Balance))}, {"CRED_LIMI", Variant(Amount(c.Limit))}},
          customerId);
    TCTable& customers = Open("CUSTOMER.DB");
    customers.Refresh();
    EXPECT_EQ(ufCreditLimitExceeded(doc, customers), c.Asks)
        << static_cast<int>(c.Kind) << " " << c.Balance << " " << c.Limit << " " << c.Stored;
  }
  // A customer id without a row gives no limit to compare with, so the answer is false and no
  // question is put.
  TSalesDocument nobody = NewInvoice();
  nobody.Header.Set("CUST_ID", "NOSUCH");
  EXPECT_FALSE(ufCreditLimitExceeded(nobody, Open("CUSTOMER.DB")));
  EXPECT_EQ(ufCreditLimitQuestion(),
            "The sum of the customer's current balance plus the amount of this invoice exceeds the credit limit "
            "assigned to the customer.\rContinue?");
}

}  // namespace
}  // namespace norvik::test
