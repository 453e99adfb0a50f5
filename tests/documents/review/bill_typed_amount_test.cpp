// Amounts typed on a bill: its due amount, an expense line and a payment
// entered on it. A number money cannot hold is refused as any other text
// that is no number, and changes nothing; the payment page's fields go
// where the receiving's page puts them.

#include <gtest/gtest.h>

#include <string>

#include "common/program_settings.h"
#include "documents/bill_trans_document.h"
#include "platform/core/conversions.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

class BillTypedAmountTest : public ::testing::Test {
 protected:
  BillTypedAmountTest() {
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gCountry = 24;
    s.gReceiveNo = "Sequential";
  }

  // A new bill of the fixture vendor due 100, one expense line of 100 and a
  // payment of 40.
  void Enter() {
    ASSERT_EQ(doc.New(), "");
    ASSERT_EQ(doc.SetHeaderText("VEND_NAME", "Fixture Vendor"), "");
    ASSERT_EQ(doc.SetHeaderText("TOTAL", "100"), "");
    ASSERT_FALSE(doc.SetLineText(0, "ACCT_NO", "6100").Refused);
    ASSERT_FALSE(doc.SetLineText(0, "AMOUNT", "100").Refused);
    std::string refusal;
    ASSERT_EQ(doc.AddPayment(refusal), 0u);
    ASSERT_EQ(refusal, "");
    ASSERT_EQ(doc.SetPaymentText(0, "APPL_AMT", "40"), "");
  }

  std::string Amounts() {
    const TBill& b = doc.Bill();
    return ToString(b.Header.Money("TOTAL")) + "/" + ToString(b.Header.Money("BALANCE")) + "/" +
           ToString(b.Lines.at(0).Money("AMOUNT")) + "/" + ToString(b.Payments.Entries.at(0).Line.Money("APPL_AMT"));
  }

  TFixtureCompany company;
  TBillTransDocument doc;
};

TEST_F(BillTypedAmountTest, ANumberBeyondMoneyIsRefusedAndChangesNothing) {
  Enter();
  ASSERT_EQ(Amounts(), "100/60/100/40");
  for (const char* typed : {"1e300", "-1e300", "inf", "nan", "99999999999999999999", "12x"}) {
    SCOPED_TRACE(typed);
    std::string header, line, payment;
    EXPECT_NO_THROW(header = doc.SetHeaderText("TOTAL", typed));
    EXPECT_NO_THROW(line = doc.SetLineText(0, "AMOUNT", typed).Message);
    EXPECT_NO_THROW(payment = doc.SetPaymentText(0, "APPL_AMT", typed));
    EXPECT_EQ(header, "Invalid number.");
    EXPECT_EQ(line, "Invalid number.");
    EXPECT_EQ(payment, "Invalid number.");
    EXPECT_EQ(Amounts(), "100/60/100/40");
  }
  // Ordinary amounts still read, an exponent too.
  EXPECT_EQ(doc.SetPaymentText(0, "APPL_AMT", "2.5e1"), "");
  EXPECT_EQ(Amounts(), "100/75/100/25");
}

TEST_F(BillTypedAmountTest, AnAdjustmentRaisingTheBalanceBeyondMoneyIsRefused) {
  Enter();
  // A debit adjustment raises the balance by what it applies.
  ASSERT_EQ(doc.SetPaymentText(0, "TRAN_TYPE", "2"), "");
  ASSERT_EQ(doc.SetPaymentText(0, "APPL_AMT", "100"), "");
  ASSERT_EQ(Amounts(), "100/200/100/-100");
  std::string typed;
  EXPECT_NO_THROW(typed = doc.SetPaymentText(0, "APPL_AMT", "922337203685477"));
  EXPECT_EQ(typed, "Invalid number.");
  EXPECT_EQ(Amounts(), "100/200/100/-100");
}

TEST_F(BillTypedAmountTest, PayeeFieldsGoWhereThePaymentPageKeepsThem) {
  Enter();
  ASSERT_EQ(doc.SetPaymentText(0, "PAY_NAME", "Payee Ltd"), "");
  ASSERT_EQ(doc.SetPaymentText(0, "PAY_ADD1", "2 High Street"), "");
  ASSERT_EQ(doc.SetPaymentText(0, "REF_NO", "  CHK-9 "), "");
  const TPaymentEntry& e = doc.Bill().Payments.Entries.at(0);
  EXPECT_EQ(e.Header.Text("PAY_NAME"), "Payee Ltd");
  EXPECT_EQ(e.Line.Text("PAY_NAME"), "Payee Ltd");
  EXPECT_EQ(e.Header.Text("PAY_ADD1"), "2 High Street");
  EXPECT_EQ(e.Line.Text("REF_NO"), "CHK-9");
  // Past the last payment nothing is taken.
  EXPECT_EQ(doc.SetPaymentText(5, "APPL_AMT", "10"), "");
}

}  // namespace
}  // namespace norvik::test
