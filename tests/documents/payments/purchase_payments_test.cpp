// Payments entered on a receiving or a bill, written against the fixture
// company: which rows take a posting flag (a payment line never does, so the
// posting draws no adjustment journal for it), the payee following the kind,
// deletion history for a bill's posted payment, country 14's cash amount,
// and the kinds a company without its own list gets.

#include "documents/purchase_payments.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

Currency Money(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

class PurchasePaymentsTest : public ::testing::Test {
 protected:
  PurchasePaymentsTest() {
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gCountry = 24;
    env.TypeList = ufPaymentTypeList("");
    env.FirstPaidType = "Check";
    env.Now = EncodeDate(2026, 3, 10);
    doc.Set("RECEHD_ID", "R00001");
    doc.Set("RECE_NO", "B-1");
    doc.Set("IRS_NO", "");
    doc.Set("VEND_ID", company.VendorId());
    doc.Set("VEND_NAME", "Vendor One");
    doc.Set("VEND_ADD1", "1 Main Street");
    doc.Set("VEND_ADD2", "Springfield");
    doc.Set("TOTAL", Money("100"));
    doc.Set("APPL_AMT", Money("0"));
    doc.Set("BALANCE", Money("100"));
  }

  TCTable& Open(std::string_view Name) {
    for (auto& t : open) {
      if (t->TableName() == Name) {
        t->Refresh();
        return *t;
      }
    }
    auto t = std::make_unique<TCTable>(nullptr);
    upOpenCompanyTable(*t, Name);
    open.push_back(std::move(t));
    return *open.back();
  }

  std::string Field(const char* Table, const std::string& Key, const char* Name) {
    TCTable& t = Open(Table);
    t.SetIndexName("");
    if (!t.FindKey({Variant(Key)})) return "(none)";
    return ufFieldText(*t.FieldByName(Name));
  }

  std::size_t Add(int Type, const char* Typed) {
    const std::string n = std::to_string(++keys);
    const std::size_t i = upNewPayment(doc, payments, {"D" + n, "H" + n}, env, 1, 1);
    payments.Entries[i].Line.Set("REF_NO", "C" + n);
    if (Type != 0) upSetPaymentType({doc, {}}, payments, i, Type, env);
    upEnterPaymentAmount({doc, {}}, payments, i, Money(Typed));
    return i;
  }

  TStoreResult Write(TPaymentDocument Kind) {
    const TSaveContext context{[this](std::string_view Name) -> TCTable& { return Open(Name); },
                               [](std::string_view) {}, {}};
    std::vector<TPaymentEntry> written;
    TStoreResult result = ufWritePayments(doc, Kind, context, payments, written);
    if (result) upPaymentsSaved(payments, std::move(written));
    return result;
  }

  TFixtureCompany company;
  TPaymentEnv env;
  TDocRow doc;
  TPurchasePayments payments;
  std::vector<std::unique_ptr<TCTable>> open;
  int keys = 0;
};

TEST_F(PurchasePaymentsTest, APaymentLineIsNeverFlaggedItsHeaderAndAdjustmentLinesAre) {
  struct Case {
    TPaymentDocument Kind;
    const char* PaymentLine;
    const char* PaymentHeader;
    const char* AdjustmentLine;
  };
  for (const Case& c : {Case{TPaymentDocument::Bill, "", "0", "0"}, Case{TPaymentDocument::Receiving, "", "0", "0"},
                        Case{TPaymentDocument::DebitMemo, "", "", ""}}) {
    payments = {};
    doc.Set("APPL_AMT", Money("0"));
    doc.Set("BALANCE", Money("100"));
    const int first = keys + 1;
    Add(0, "70");
    Add(3, "30");  // a discount
    ASSERT_TRUE(Write(c.Kind));
    const std::string payment = std::to_string(first), adjustment = std::to_string(first + 1);
    EXPECT_EQ(Field("APPDT.DB", "D" + payment, "POST_FLAG"), c.PaymentLine);
    EXPECT_EQ(Field("APPHD.DB", "H" + payment, "POST_FLAG"), c.PaymentHeader);
    EXPECT_EQ(Field("APPDT.DB", "D" + adjustment, "POST_FLAG"), c.AdjustmentLine);
    EXPECT_EQ(Field("APPDT.DB", "D" + adjustment, "TRAN_TYPE"), "Discount");
    // An adjustment's header took no money and is not kept.
    EXPECT_EQ(Field("APPHD.DB", "H" + adjustment, "APPHD_ID"), "(none)");
    EXPECT_EQ(Field("APPHD.DB", "H" + payment, "BAT"), "Q");
    EXPECT_EQ(Field("APPDT.DB", "D" + payment, "RECEHD_ID"), "R00001");
  }
}

TEST_F(PurchasePaymentsTest, ABillsPaymentIsFlaggedAgainOnlyWhenKindAmountOrPayByChange) {
  Add(0, "40");
  ASSERT_TRUE(Write(TPaymentDocument::Bill));
  // Posted since.
  for (const char* table : {"APPHD.DB"}) {
    TCTable& t = Open(table);
    t.SetIndexName("");
    ASSERT_TRUE(t.FindKey({Variant("H1")}));
    t.Edit();
    t.FieldByName("POST_FLAG")->SetAsString("1");
    t.Post();
  }
  payments.Entries[0].Header.Set("POST_FLAG", "1");
  struct Case {
    const char* Field;
    const char* Value;
    const char* Flag;
  };
  for (const Case& c : {Case{"REF_NO", "C9", "1"}, Case{"NOTE", "memo", "1"}, Case{"PAID_TYPE", "Cash", "2"}}) {
    payments.Entries[0].Line.Set(c.Field, c.Value);
    ASSERT_TRUE(Write(TPaymentDocument::Bill));
    EXPECT_EQ(Field("APPHD.DB", "H1", "POST_FLAG"), c.Flag) << c.Field;
  }
  // A payment dated before the GL cut-off keeps its flags (posted again).
  {
    TCTable& t = Open("APPHD.DB");
    t.SetIndexName("");
    ASSERT_TRUE(t.FindKey({Variant("H1")}));
    t.Edit();
    t.FieldByName("POST_FLAG")->SetAsString("1");
    t.Post();
  }
  payments.Entries[0].Header.Set("POST_FLAG", "1");
  payments.Entries[0].Line.Set("PAID_DATE", Variant::FromDate(fixture::CutOffDate() - 1));
  upEnterPaymentAmount({doc, {}}, payments, 0, Money("45"));
  ASSERT_TRUE(Write(TPaymentDocument::Bill));
  EXPECT_EQ(Field("APPHD.DB", "H1", "POST_FLAG"), "1");
  EXPECT_EQ(Field("APPHD.DB", "H1", "PAID_AMT"), "45");
}

TEST_F(PurchasePaymentsTest, ThePayeeFollowsTheKind) {
  Add(0, "10");
  const TDocRow& payment = payments.Entries[0].Header;
  EXPECT_EQ(payment.Text("PAY_NAME"), "Vendor One");
  EXPECT_EQ(payment.Text("PAY_ADD1"), "1 Main Street");
  EXPECT_EQ(payment.Text("PAY_ADD2"), "Springfield");
  EXPECT_EQ(payments.Entries[0].Line.Text("PAID_TYPE"), "Check");
  const std::size_t i = upNewPayment(doc, payments, {"D9", "H9"}, env, 1, 1);
  payments.Entries[i].Line.Set("BANK_NO", "B1");
  upSetPaymentType({doc, {}}, payments, i, 1, env);
  const TPaymentEntry& adjustment = payments.Entries[i];
  EXPECT_EQ(adjustment.Header.Text("PAY_NAME"), "Vendor One");
  EXPECT_EQ(adjustment.Header.Text("PAY_ADD1"), "");
  EXPECT_EQ(adjustment.Line.Text("PAID_TYPE"), "");
  EXPECT_EQ(adjustment.Line.Text("BANK_NO"), "");
  EXPECT_EQ(adjustment.Line.Text("TRAN_TYPE"), "Credit Adjust");
}

TEST_F(PurchasePaymentsTest, DeletingABillsPostedPaymentLeavesItsJournalsToTheDeletionHistory) {
  Add(0, "60");
  ASSERT_TRUE(Write(TPaymentDocument::Bill));
  for (auto [table, key, jour] : {std::tuple{"APPDT.DB", "D1", "J00011"}, std::tuple{"APPHD.DB", "H1", "J00012"}}) {
    TCTable& t = Open(table);
    t.SetIndexName("");
    ASSERT_TRUE(t.FindKey({Variant(key)}));
    t.Edit();
    t.FieldByName("JOURHD_ID")->SetAsString(jour);
    t.FieldByName("JOUR_NO")->SetAsString(std::string("5") + (jour + 1));
    t.Post();
  }
  EXPECT_EQ(ufDeletePayment({doc, {}}, payments, 0), "");
  EXPECT_EQ(doc.Money("BALANCE"), Money("100"));
  ASSERT_TRUE(Write(TPaymentDocument::Bill));
  EXPECT_EQ(Field("APPDT.DB", "D1", "APPDT_ID"), "(none)");
  EXPECT_EQ(Field("APPHD.DB", "H1", "APPHD_ID"), "(none)");
  EXPECT_EQ(Field("DELHIST.DB", "J00011", "RECE_NO"), "B-1");
  EXPECT_EQ(Field("DELHIST.DB", "J00011", "RECEHD_ID"), "R00001");
  EXPECT_EQ(Field("DELHIST.DB", "J00012", "JOURHD_ID"), "J00012");
}

TEST_F(PurchasePaymentsTest, CountryFourteenPaysCashAndKeepsPaymentsOfThePaymentForms) {
  ProgramSettings().gCountry = 14;
  EXPECT_EQ(ufPaymentTypeList("Payment, Credit Adjust"), std::vector<std::string>{"Payment"});
  Add(0, "25");
  payments.Entries[0].Line.Set("BANK_NO", "NOSUCHBANK");  // no bank check in country 14
  ASSERT_TRUE(Write(TPaymentDocument::Bill));
  EXPECT_EQ(Field("APPHD.DB", "H1", "CASH_AMT"), "25");
  EXPECT_EQ(Field("APPHD.DB", "H1", "CHECK_AMT"), "0");
  payments.Entries[0].Header.Set("BAT", "");
  EXPECT_EQ(ufPaymentEditRefusal(payments, 0), "Please go to Payment option to modify.");
  EXPECT_EQ(ufDeletePayment({doc, {}}, payments, 0), "Please go to Payment option to delete.");
  EXPECT_EQ(payments.Entries.size(), 1u);
}

TEST_F(PurchasePaymentsTest, KindsComeFromTheCompanysListOrTheKindsThePostingKnows) {
  EXPECT_EQ(ufPaymentTypeList(""), (std::vector<std::string>{"Payment", "Credit Adjust", "Debit Adjust", "Discount",
                                                             "Financial Charge"}));
  EXPECT_EQ(ufPaymentTypeList("Pago, Ajuste"), (std::vector<std::string>{"Pago", "Ajuste"}));
  // Kinds 2 and 4 raise the balance; a payment above it is cut to it.
  Add(2, "20");
  EXPECT_EQ(payments.Entries[0].Line.Money("APPL_AMT"), Money("-20"));
  EXPECT_EQ(doc.Money("BALANCE"), Money("120"));
  Add(0, "150");
  EXPECT_EQ(payments.Entries[1].Line.Money("APPL_AMT"), Money("120"));
  EXPECT_EQ(payments.Entries[1].Header.Money("PAID_AMT"), Money("120"));
  EXPECT_EQ(doc.Money("BALANCE"), Money("0"));
}

TEST_F(PurchasePaymentsTest, AReceivingsPaymentIsSavedInItsSaveAndCutToItsBalance) {
  ProgramSettings().gMultipleWarehouse = true;
  TPurchaseStore store;
  TPurchaseDocument receiving = ufFixturePurchaseDocument(store, company);
  upAddPurchaseLine(store, receiving, fixture::kStockItem, company.ItemId(fixture::kStockItem), 10, 5);
  upRecalcPurchaseDocument(receiving);
  const Currency total = receiving.Header.Money("TOTAL");
  ASSERT_GT(total, Money("0"));
  const std::size_t i = upNewPayment(receiving.Header, payments, {"D1", "H1"}, env, 1, 1);
  upEnterPaymentAmount(ufPaidPurchase(receiving), payments, i, Money("1000"));
  EXPECT_EQ(payments.Entries[i].Line.Money("APPL_AMT"), total);
  EXPECT_EQ(receiving.Header.Money("BALANCE"), Money("0"));

  TStoreResult saved = ufSaveWithPayments(store, receiving, payments);
  ASSERT_TRUE(saved) << saved.Message;
  EXPECT_EQ(Field("APPDT.DB", "D1", "RECEHD_ID"), receiving.Key());
  EXPECT_EQ(Field("APPDT.DB", "D1", "POST_FLAG"), "");
  EXPECT_EQ(Field("APPHD.DB", "H1", "POST_FLAG"), "0");
  EXPECT_EQ(Field("APPHD.DB", "H1", "PAID_AMT"), ToString(total));
  EXPECT_EQ(Field("RECEHD.DB", receiving.Key(), "BALANCE"), "0");
  EXPECT_FALSE(payments.Entries[0].IsNew);
}

}  // namespace
}  // namespace norvik::test
