// A receiving with payments entered on it, as the receiving form keeps it,
// against the fixture company: the payment is cut to the balance, saved in
// the receiving's own transaction (balance, vendor balance and payment
// rows once), posted by Post To GL as a cash disbursement; every write of
// the save failing in turn leaves every table as it was and the payment
// still entered; loading, cancelling and the vendor of a paid receiving.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/purchase_payments.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/posting.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

Currency Amount(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

// The rows of the tables a receiving's save writes, as text.
std::string ReceivingSnapshot() {
  std::ostringstream out;
  for (auto [name, ids] : {std::pair{"RECEHD.DB", false}, {"RECEDT.DB", false}, {"APPDT.DB", false},
                           {"APPHD.DB", false}, {"WHDT.DB", false}, {"INVENTOR.DB", false}, {"VENDOR.DB", false},
                           {"AUDITLOG.DB", true}}) {
    TCTable table(nullptr);
    table.SetDatabaseName(ids ? "dbaseID" : "Norvikdbase");
    table.SetTableName(name);
    table.Open();
    out << name << ":\n";
    for (table.First(); !table.Eof(); table.Next()) {
      for (int i = 0; i < table.Fields().Count(); ++i) out << table.Fields()[i]->AsString() << '|';
      out << '\n';
    }
    table.Close();
  }
  return out.str();
}

// A field of the first row of Table whose KeyField is Key; "(none)" without.
std::string RowField(const char* Table, const char* KeyField, const std::string& Key, const char* Name) {
  TCTable t(nullptr);
  t.SetDatabaseName("Norvikdbase");
  t.SetTableName(Table);
  t.Open();
  std::string value = "(none)";
  for (t.First(); !t.Eof() && value == "(none)"; t.Next()) {
    if (ufTrimStr(t.FieldByName(KeyField)->AsString()) != Key) continue;
    TField* f = t.FieldByName(Name);
    value = f->DataType() == ftCurrency ? ToString(f->AsCurrency()) : ufTrimStr(f->AsString());
  }
  t.Close();
  return value;
}

class ReceivingPaymentsTest : public ::testing::Test {
 protected:
  ReceivingPaymentsTest() {
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gCountry = 24;
    s.gTaxMode = 1;
    s.gPurchaseTax = 0;
    s.gReceiveNo = "Sequential";
  }

  Currency VendorBalance() {
    return StrToCurr(RowField("VENDOR.DB", "VEND_ID", company.VendorId(), "CURR_BAL"), DefaultFormatSettings());
  }

  // A new receiving of 10 WIDGET at 100 (1,000.00) for the fixture vendor,
  // with a payment of Paid typed on it.
  static void Receive(TReceivingTransDocument& Doc, const char* Paid) {
    ASSERT_EQ(Doc.New(), "");
    ASSERT_EQ(Doc.SetHeaderText("VEND_NAME", "Fixture Vendor"), "");
    for (auto [field, text] : {std::pair{"PART_NO", fixture::kStockItem}, {"QTY", "10"}, {"UNIT_PRICE", "100"}}) {
      ASSERT_FALSE(Doc.SetLineText(0, field, text).Refused) << field;
    }
    ASSERT_EQ(Doc.Document().Header.Money("TOTAL"), Amount("1000"));
    std::string refusal;
    const std::size_t index = Doc.AddPayment(refusal);
    ASSERT_EQ(refusal, "");
    ASSERT_EQ(Doc.SetPaymentText(index, "REF_NO", "CHK-7"), "");
    ASSERT_EQ(Doc.SetPaymentText(index, "APPL_AMT", Paid), "");
  }

  TFixtureCompany company;
};

TEST_F(ReceivingPaymentsTest, APaymentOnTheReceivingIsSavedWithItOnceAndPostedAsACashDisbursement) {
  const Currency vendor0 = VendorBalance();
  TReceivingTransDocument doc;
  Receive(doc, "400");
  EXPECT_EQ(doc.Document().Header.Money("BALANCE"), Amount("600"));
  ASSERT_EQ(doc.Save(), "");

  const std::string key = doc.Document().Key();
  EXPECT_EQ(RowField("RECEHD.DB", "RECEHD_ID", key, "BALANCE"), "600");
  EXPECT_EQ(RowField("RECEHD.DB", "RECEHD_ID", key, "TOTAL"), "1000");
  EXPECT_EQ(RowField("RECEHD.DB", "RECEHD_ID", key, "APPL_AMT"), "0");
  EXPECT_EQ(RowField("APPDT.DB", "RECEHD_ID", key, "APPL_AMT"), "400");
  EXPECT_EQ(RowField("APPDT.DB", "RECEHD_ID", key, "REF_NO"), "CHK-7");
  const std::string header = RowField("APPDT.DB", "RECEHD_ID", key, "APPHD_ID");
  EXPECT_EQ(RowField("APPHD.DB", "APPHD_ID", header, "PAID_AMT"), "400");
  EXPECT_EQ(RowField("APPHD.DB", "APPHD_ID", header, "BAT"), "Q");
  EXPECT_EQ(RowField("APPHD.DB", "APPHD_ID", header, "PAY_NAME"), "Fixture Vendor");
  EXPECT_EQ(VendorBalance(), vendor0 + Amount("600"));
  // The saved receiving is edited on: what the payment applied stays.
  EXPECT_EQ(doc.Document().Header.Money("BALANCE"), Amount("600"));
  EXPECT_FALSE(doc.Payments().Entries.front().IsNew);

  // Saved again unchanged, nothing moves a second time.
  const std::string saved = ReceivingSnapshot();
  ASSERT_EQ(doc.Save(), "");
  EXPECT_EQ(VendorBalance(), vendor0 + Amount("600"));
  EXPECT_EQ(RowField("APPHD.DB", "APPHD_ID", header, "PAID_AMT"), "400");

  const TPostingOutcome run = ufPostToGeneralLedger();
  EXPECT_FALSE(run.Errors);
  const std::string journal = RowField("APPHD.DB", "APPHD_ID", header, "JOURHD_ID");
  ASSERT_NE(journal, "");
  EXPECT_EQ(RowField("JOURHD.DB", "JOURHD_ID", journal, "JOUR_TYPE"), "CD");
  EXPECT_EQ(RowField("JOURHD.DB", "JOURHD_ID", journal, "TOTAL_CREDIT_AMT"), "400");
  EXPECT_EQ(RowField("APPHD.DB", "APPHD_ID", header, "POST_FLAG"), "1");

  // Loaded again from another cursor, the receiving shows its payment.
  TReceivingTransDocument again;
  ASSERT_TRUE(again.LocateNumber(doc.Document().Number()));
  ASSERT_EQ(again.Payments().Entries.size(), 1u);
  EXPECT_EQ(again.Payments().Entries[0].Line.Money("APPL_AMT"), Amount("400"));
  EXPECT_EQ(again.Document().Header.Money("BALANCE"), Amount("600"));
  // A paid receiving keeps its vendor.
  EXPECT_EQ(again.SetHeaderText("VEND_NAME", "Nobody"), "");
  EXPECT_EQ(ufTrimStr(again.Document().Header.Text("VEND_NAME")), "Fixture Vendor");
}

TEST_F(ReceivingPaymentsTest, EveryWriteOfTheSaveFailingInTurnWritesNothingAndKeepsThePayment) {
  int writes = 0;
  int failAt = 0;
  TDocumentStoreEnv env;
  env.BeforeWrite = [&](const std::string& Table) {
    if (++writes == failAt) throw Exception("disk full at " + Table);
  };
  TReceivingTransDocument doc(env);
  Receive(doc, "400");
  const std::string before = ReceivingSnapshot();
  bool paymentFailed = false;
  int failures = 0;
  for (failAt = 1;; ++failAt) {
    writes = 0;
    const std::string failure = doc.Save();
    if (failure.empty()) break;
    ++failures;
    EXPECT_EQ(failure.rfind("disk full at ", 0), 0u) << failure;
    paymentFailed = paymentFailed || failure.find("APP") != std::string::npos;
    EXPECT_EQ(ReceivingSnapshot(), before) << "failing at write " << failAt << ": " << failure;
    ASSERT_TRUE(doc.IsNew());
    ASSERT_EQ(doc.Payments().Entries.size(), 1u);
    EXPECT_TRUE(doc.Payments().Entries[0].IsNew);
    EXPECT_EQ(doc.Document().Header.Money("BALANCE"), Amount("600"));
  }
  // payment line and header, stock, costs, header, line, balance, audit rows
  EXPECT_GE(failures, 8);
  EXPECT_TRUE(paymentFailed);
  const std::string key = doc.Document().Key();
  EXPECT_EQ(RowField("RECEHD.DB", "RECEHD_ID", key, "BALANCE"), "600");
  EXPECT_EQ(RowField("APPDT.DB", "RECEHD_ID", key, "APPL_AMT"), "400");
}

TEST_F(ReceivingPaymentsTest, ABankWithoutAGLAccountIsNamedAndRefusesTheSave) {
  TReceivingTransDocument doc;
  Receive(doc, "400");
  ASSERT_EQ(doc.SetPaymentText(0, "BANK_NO", "NOGL"), "");
  const std::string message =
      "This Bank Account did not setup GL Account No, please select other bank account with GL Account No already "
      "setup!";
  EXPECT_EQ(doc.PaymentStore().ufBankWithoutAccount("NOGL"), message);
  EXPECT_EQ(doc.PaymentStore().ufBankWithoutAccount(""), "");
  const std::string before = ReceivingSnapshot();
  EXPECT_EQ(doc.Save(), message);
  EXPECT_EQ(ReceivingSnapshot(), before);
  EXPECT_EQ(doc.Document().Header.Money("BALANCE"), Amount("600"));
  // Without the bank the payment goes, as cash.
  ASSERT_EQ(doc.SetPaymentText(0, "BANK_NO", ""), "");
  EXPECT_EQ(doc.Save(), "");
}

TEST_F(ReceivingPaymentsTest, EnteredAmountsAreSignedByKindAndCutToTheBalance) {
  struct Case {
    int Kind;  // position in the kinds list
    const char* Typed;
    const char* Applied;
    const char* Balance;
  };
  for (const Case& c : {Case{0, "1500", "1000", "0"}, Case{0, "-250", "250", "750"}, Case{2, "100", "-100", "1100"},
                        Case{3, "-30", "30", "970"}}) {
    TReceivingTransDocument doc;
    Receive(doc, "0");
    ASSERT_EQ(doc.SetPaymentText(0, "TRAN_TYPE", std::to_string(c.Kind)), "");
    ASSERT_EQ(doc.SetPaymentText(0, "APPL_AMT", c.Typed), "");
    EXPECT_EQ(ToString(doc.Payments().Entries[0].Line.Money("APPL_AMT")), c.Applied) << c.Typed;
    EXPECT_EQ(ToString(doc.Document().Header.Money("BALANCE")), c.Balance) << c.Typed;
    EXPECT_EQ(doc.SetPaymentText(0, "APPL_AMT", "12x"), "Invalid number.");
    EXPECT_EQ(ToString(doc.Payments().Entries[0].Line.Money("APPL_AMT")), c.Applied) << "a refused amount changes nothing";
    ASSERT_EQ(doc.Cancel(), "");
  }
}

TEST_F(ReceivingPaymentsTest, CancelDeleteAndAnotherDocumentDropPaymentsNotSaved) {
  TReceivingTransDocument doc;
  Receive(doc, "400");
  ASSERT_EQ(doc.Save(), "");
  const std::string number = doc.Document().Number();
  // A second payment typed and cancelled is gone; the saved one is back.
  std::string refusal;
  doc.AddPayment(refusal);
  ASSERT_EQ(doc.SetPaymentText(1, "APPL_AMT", "100"), "");
  EXPECT_EQ(doc.Document().Header.Money("BALANCE"), Amount("500"));
  ASSERT_EQ(doc.Cancel(), "");
  ASSERT_EQ(doc.Payments().Entries.size(), 1u);
  EXPECT_EQ(doc.Document().Header.Money("BALANCE"), Amount("600"));
  // A new receiving starts without payments.
  ASSERT_EQ(doc.New(), "");
  EXPECT_TRUE(doc.Payments().Entries.empty());
  ASSERT_EQ(doc.Cancel(), "");
  // The paid receiving is not deleted: its payments hold it.
  ASSERT_TRUE(doc.LocateNumber(number));
  EXPECT_NE(doc.Delete(), "");
  ASSERT_EQ(doc.Payments().Entries.size(), 1u);
}

}  // namespace
}  // namespace norvik::test
