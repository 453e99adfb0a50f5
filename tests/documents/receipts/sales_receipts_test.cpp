// Receipts entered on a sales invoice against the fixture company: a cash
// receipt cut to the balance, negative and adjustment kinds, kinds known in
// any language, a shared receipt losing one line, a bank without a GL
// account, and the countries that keep receipts of the receipts form.

#include "documents/sales_receipts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

Currency Amount(const char* Text) { return StrToCurr(Text, DefaultFormatSettings()); }

const std::vector<std::string> kTypes{"Payment", "Credit Adjust", "Debit Adjust", "Discount", "Financial Charge"};

class SalesReceiptsTest : public ::testing::Test {
 protected:
  SalesReceiptsTest() {
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gCountry = 24;
    s.gTaxMode = 1;
    s.gSaleTax = 0;
    s.gMultipleWarehouse = true;
    s.gInvoiceNo = "Sequential";
    env.TypeList = kTypes;
    env.FirstPaidType = "Cash";
    env.Now = EncodeDate(2026, 3, 10);
    customerId = company.CustomerId();
  }
  ~SalesReceiptsTest() override {
    for (TCTable* t : open) {
      t->Close();
      delete t;
    }
  }

  TCTable& Open(std::string_view Name) {
    for (TCTable* t : open) {
      if (t->TableName() == Name) return *t;
    }
    auto* t = new TCTable(nullptr);
    t->SetDatabaseName("Norvikdbase");
    t->SetTableName(std::string(Name));
    t->Open();
    open.push_back(t);
    return *t;
  }

  // A field of the row Key of a company table (primary index), as text.
  std::string Field(const char* Table, const std::string& Key, const char* Name) {
    TCTable& t = Open(Table);
    t.SetIndexName("");
    t.Refresh();
    if (!t.FindKey({Variant(Key)})) return "(none)";
    TField* f = t.FieldByName(Name);
    return f->DataType() == ftCurrency ? ToString(f->AsCurrency()) : f->AsString();
  }
  Currency CustomerBalance() { return Amount(Field("CUSTOMER.DB", customerId, "CURR_BAL").c_str()); }

  void Write(const char* Table, const std::vector<std::pair<const char*, Variant>>& Values,
             const std::string& Key = {}) {
    TCTable& t = Open(Table);
    t.SetIndexName("");
    if (!Key.empty() && t.FindKey({Variant(Key)})) {
      t.Edit();
    } else {
      t.Append();
    }
    for (const auto& [name, value] : Values) t.FieldByName(name)->SetAsVariant(value);
    t.Post();
  }

  // A new invoice of the fixture customer: 10 of the stock item at 10.
  TSalesDocument NewInvoice() {
    TSalesDocument doc;
    EXPECT_TRUE(store.NewDocument(TSalesKind::Invoice, doc));
    doc.Header.Set("INVO_DATE", Variant::FromDate(EncodeDate(2026, 3, 10)));
    EXPECT_TRUE(store.SelectCustomer(doc, Field("CUSTOMER.DB", customerId, "CUST_NAME")));
    TSalesRow line = ufNewSalesLine(doc, EncodeDate(2026, 3, 10));
    line.Set("PART_NO", fixture::kStockItem);
    line.Set("INVENT_ID", company.ItemId(fixture::kStockItem));
    line.Set("PART_TYPE", "I");
    line.Set("QTY", 10.0);
    line.Set("UNIT_PRICE", 10.0);
    line.Set("WH_NO", fixture::kMainWarehouse);
    doc.Lines.push_back(line);
    upRecalcSalesDocument(doc);
    return doc;
  }

  std::size_t AddReceipt(TSalesDocument& Doc, TSalesReceipts& R, int Type, const char* Typed) {
    const std::string n = std::to_string(++keys);
    const std::size_t i = upNewReceipt(Doc, R, {"D" + n, "H" + n, "P" + n}, env, 1, 1);
    R.Entries[i].Line.Set("REF_NO", "R" + n);
    if (Type != 0) upSetReceiptType(Doc, R, i, Type, env);
    upEnterReceiptAmount(Doc, R, i, Amount(Typed));
    return i;
  }

  TSalesReceipts Reload(TSalesDocument& Doc) {
    TSalesReceipts r;
    EXPECT_TRUE(store.Load(TSalesKind::Invoice, Doc.Key(), Doc));
    upLoadReceipts(Doc, r, env, [this](std::string_view Name) -> TCTable& {
      TCTable& t = Open(Name);
      t.Refresh();
      return t;
    });
    return r;
  }

  TFixtureCompany company;
  TSalesStore store;
  TReceiptEnv env;
  std::string customerId;
  std::vector<TCTable*> open;
  int keys = 0;
};

TEST_F(SalesReceiptsTest, ACashReceiptAboveTheBalanceIsCutToItAndSavedWithItsOwnHeader) {
  const Currency balance0 = CustomerBalance();
  TSalesDocument doc = NewInvoice();
  ASSERT_EQ(doc.Header.Money("BALANCE"), Amount("100"));
  TSalesReceipts r;
  AddReceipt(doc, r, 0, "150");
  EXPECT_EQ(r.Entries[0].Line.Money("APPL_AMT"), Amount("100"));
  EXPECT_EQ(r.Entries[0].Header.Money("PAID_AMT"), Amount("100"));
  EXPECT_EQ(doc.Header.Money("APPL_AMT"), Amount("100"));
  EXPECT_EQ(doc.Header.Money("BALANCE"), Amount("0"));

  TStoreResult saved = ufSaveWithReceipts(store, doc, r);
  ASSERT_TRUE(saved) << saved.Message;
  EXPECT_EQ(Field("ARPHD.DB", "H1", "PAID_AMT"), "100");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "APPLIED"), "100");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "BALANCE"), "0");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "BAT"), "Q");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "TRAN_TYPE"), "Payment");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "POST_FLAG"), "0");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "APPL_AMT"), "100");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "OLD_APPL_AMT"), "100");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "INVOHD_ID"), doc.Key());
  EXPECT_EQ(Field("ARPDT.DB", "D1", "INVO_NO"), doc.Number());
  EXPECT_EQ(Field("INVOHD.DB", doc.Key(), "BALANCE"), "0");
  // Paid in full: the customer owes nothing more.
  EXPECT_EQ(CustomerBalance(), balance0);

  // Reopened, the receipt is there; lowering it to 60 leaves 40 owing.
  TSalesReceipts again = Reload(doc);
  ASSERT_EQ(again.Entries.size(), 1u);
  EXPECT_EQ(again.Entries[0].TypeIndex, 0);
  upEnterReceiptAmount(doc, again, 0, Amount("60"));
  EXPECT_EQ(doc.Header.Money("BALANCE"), Amount("40"));
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, again));
  EXPECT_EQ(Field("ARPHD.DB", "H1", "PAID_AMT"), "60");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "APPLIED"), "60");
  EXPECT_EQ(CustomerBalance(), balance0 + Amount("40"));
}

TEST_F(SalesReceiptsTest, NegativeAndAdjustmentKindsMoveTheBalanceAndKeepNoHeader) {
  const Currency balance0 = CustomerBalance();
  TSalesDocument doc = NewInvoice();
  TSalesReceipts r;
  AddReceipt(doc, r, 2, "50");  // a negative kind, typed positive
  EXPECT_EQ(r.Entries[0].Line.Money("APPL_AMT"), Amount("-50"));
  EXPECT_EQ(doc.Header.Money("BALANCE"), Amount("150"));
  AddReceipt(doc, r, 1, "30");  // an adjustment: no money came in
  EXPECT_EQ(r.Entries[1].Header.Money("PAID_AMT"), Amount("0"));
  EXPECT_EQ(doc.Header.Money("APPL_AMT"), Amount("-20"));
  EXPECT_EQ(doc.Header.Money("BALANCE"), Amount("120"));
  EXPECT_EQ(r.Entries[1].Line.Text("PAID_TYPE"), "");

  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  EXPECT_EQ(Field("ARPDT.DB", "D1", "APPL_AMT"), "-50");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "TRAN_TYPE"), "Debit Adjust");
  // The adjustment lines wait for the posting; their headers took no money.
  EXPECT_EQ(Field("ARPDT.DB", "D1", "POST_FLAG"), "0");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "ARPHD_ID"), "(none)");
  EXPECT_EQ(Field("ARPHD.DB", "H2", "ARPHD_ID"), "(none)");
  EXPECT_EQ(CustomerBalance(), balance0 + Amount("120"));
}

TEST_F(SalesReceiptsTest, KindsAreStoredInTheCompanysWordsAndKnownInTheUsersLanguage) {
  // The user's language shows other words; what is stored stays the company's.
  const auto translate = [](const std::string& English) {
    return English == "Debit Adjust" ? std::string("Nota de debito") : English + "*";
  };
  env.Translate = translate;
  TSalesDocument doc = NewInvoice();
  TSalesReceipts r;
  AddReceipt(doc, r, 2, "50");
  EXPECT_EQ(r.Entries[0].Line.Text("TRAN_TYPE"), "Debit Adjust");
  struct Case {
    const char* Stored;
    int Index;
  };
  for (const Case& c : {Case{"Debit Adjust", 2}, Case{"nota de debito ", 2}, Case{"Payment*", 0},
                        Case{"Refund", -1}}) {
    EXPECT_EQ(ufReceiptTypeIndex(c.Stored, kTypes, translate), c.Index) << c.Stored;
  }
  EXPECT_EQ(ufReceiptKindAt(ufReceiptTypeIndex("Nota de debito", kTypes, translate)), TReceiptKind::Negative);
  EXPECT_EQ(ufReceiptKindAt(4), TReceiptKind::Negative);
  EXPECT_EQ(ufReceiptKindAt(3), TReceiptKind::Positive);
  EXPECT_EQ(ufReceiptKindAt(-1), TReceiptKind::Positive);
}

TEST_F(SalesReceiptsTest, DeletingOneLineOfASharedReceiptLowersItsAppliedAndTheOnlyLineTakesItsHeader) {
  const Currency balance0 = CustomerBalance();
  TSalesDocument doc = NewInvoice();
  TSalesReceipts r;
  AddReceipt(doc, r, 0, "60");
  AddReceipt(doc, r, 0, "25");
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  // Receipt H1 also pays 40 of another invoice.
  Write("ARPDT.DB", {{"ARPDT_ID", Variant("X1")}, {"ARPHD_ID", Variant("H1")}, {"INVOHD_ID", Variant("OTHER")},
                     {"APPL_AMT", Variant(Amount("40"))}});
  Write("ARPHD.DB", {{"PAID_AMT", Variant(Amount("100"))}, {"APPLIED", Variant(Amount("100"))},
                     {"BALANCE", Variant(Amount("0"))}},
        "H1");
  EXPECT_EQ(CustomerBalance(), balance0 + Amount("15"));

  // D2 and its receipt were posted.
  Write("ARPDT.DB", {{"JOURHD_ID", Variant("J00002")}, {"JOUR_NO", Variant("500002")}}, "D2");
  Write("ARPHD.DB", {{"JOURHD_ID", Variant("J00003")}, {"JOUR_NO", Variant("500003")}}, "H2");

  TSalesReceipts again = Reload(doc);
  ASSERT_EQ(again.Entries.size(), 2u);
  ASSERT_EQ(again.Entries[0].Line.Text("ARPDT_ID"), "D1");
  EXPECT_EQ(ufDeleteReceipt(doc, again, 0), "");
  EXPECT_EQ(again.Entries[0].Line.Text("ARPDT_ID"), "D2");
  EXPECT_EQ(ufDeleteReceipt(doc, again, 0), "");
  EXPECT_EQ(doc.Header.Money("BALANCE"), Amount("100"));
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, again));
  EXPECT_EQ(Field("ARPDT.DB", "D1", "ARPDT_ID"), "(none)");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "PAID_AMT"), "100");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "APPLIED"), "40");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "BALANCE"), "60");
  // The receipt of one line goes with it.
  EXPECT_EQ(Field("ARPDT.DB", "D2", "ARPDT_ID"), "(none)");
  EXPECT_EQ(Field("ARPHD.DB", "H2", "ARPHD_ID"), "(none)");
  EXPECT_EQ(Field("INVOHD.DB", doc.Key(), "BALANCE"), "100");
  EXPECT_EQ(CustomerBalance(), balance0 + Amount("100"));
  // Their journals leave the ledger at the next posting.
  EXPECT_EQ(Field("DELHIST.DB", "J00002", "JOUR_NO"), "500002");
  EXPECT_EQ(Field("DELHIST.DB", "J00003", "JOUR_NO"), "500003");
}

TEST_F(SalesReceiptsTest, ABankWithoutAGLAccountRefusesTheSaveAndWritesNothing) {
  Write("BANK.DB", {{"BANK_ID", Variant("B1")}, {"BANK_NO", Variant("NOGL")}, {"BANK_NAME", Variant("No GL")}});
  Write("BANK.DB", {{"BANK_ID", Variant("B2")}, {"BANK_NO", Variant("GL")}, {"BANK_NAME", Variant("With GL")},
                    {"ACCT_NO", Variant(std::string(fixture::kPostingAccounts[0].No))}});
  const Currency balance0 = CustomerBalance();
  TSalesDocument doc = NewInvoice();
  TSalesReceipts r;
  AddReceipt(doc, r, 0, "30");
  r.Entries[0].Line.Set("BANK_NO", "NOGL");
  TStoreResult refused = ufSaveWithReceipts(store, doc, r);
  EXPECT_EQ(refused.Refusal, TStoreRefusal::NoBankAccount);
  EXPECT_EQ(refused.Message,
            "This Bank Account did not setup GL Account No, please select other bank account with GL Account No "
            "already setup!");
  EXPECT_EQ(Field("INVOHD.DB", doc.Key(), "INVOHD_ID"), "(none)");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "ARPDT_ID"), "(none)");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "ARPHD_ID"), "(none)");
  EXPECT_EQ(CustomerBalance(), balance0);
  ASSERT_EQ(r.Entries.size(), 1u);  // the entry stays to be corrected

  r.Entries[0].Line.Set("BANK_NO", "GL");
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  EXPECT_EQ(Field("ARPHD.DB", "H1", "ACCT_NO"), fixture::kPostingAccounts[0].No);
  EXPECT_EQ(Field("ARPHD.DB", "H1", "BANK_NO"), "GL");
}

TEST_F(SalesReceiptsTest, AReceiptThatCannotBeWrittenRollsTheWholeSaveBack) {
  const Currency balance0 = CustomerBalance();
  TSalesStore failing({{}, {}, [](const std::string& Table) {
                         if (Table == "ARPHD.DB") throw std::runtime_error("disk full");
                       }});
  TSalesDocument doc = NewInvoice();
  TSalesReceipts r;
  AddReceipt(doc, r, 0, "30");
  TStoreResult result = ufSaveWithReceipts(failing, doc, r);
  EXPECT_EQ(result.Refusal, TStoreRefusal::Failed);
  EXPECT_EQ(result.Message, "disk full");
  EXPECT_EQ(Field("INVOHD.DB", doc.Key(), "INVOHD_ID"), "(none)");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "ARPDT_ID"), "(none)");
  EXPECT_EQ(CustomerBalance(), balance0);
  EXPECT_TRUE(doc.IsNew);
  EXPECT_TRUE(r.Entries[0].IsNew);
}

TEST_F(SalesReceiptsTest, CountriesEightAndFourteenKeepReceiptsOfTheReceiptsForm) {
  struct Case {
    int Country;
    const char* Bat;
    bool Refused;
  };
  for (const Case& c : {Case{8, "", true}, Case{14, "", true}, Case{14, "Q", false}, Case{24, "", false}}) {
    ProgramSettings().gCountry = c.Country;
    TSalesDocument doc = NewInvoice();
    TSalesReceipts r;
    AddReceipt(doc, r, 0, "30");
    r.Entries[0].Header.Set("BAT", c.Bat);
    const std::string message = ufDeleteReceipt(doc, r, 0);
    EXPECT_EQ(message, c.Refused ? "Please go to Receipts option to delete." : "") << c.Country;
    EXPECT_EQ(r.Entries.size(), c.Refused ? 1u : 0u) << c.Country;
    EXPECT_EQ(doc.Header.Money("BALANCE"), c.Refused ? Amount("70") : Amount("100")) << c.Country;
  }
}

}  // namespace
}  // namespace norvik::test
