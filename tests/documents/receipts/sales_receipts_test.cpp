// Receipts entered on a sales invoice against the fixture company: a cash
// receipt cut to the balance, negative and adjustment kinds, kinds known in
// any language, a shared receipt losing one line, a bank without a GL
// account, and the countries that keep receipts of the receipts form.

#include "documents/sales_receipts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sales_fixture.h"

namespace norvik::test {
namespace {

using SalesReceiptsTest = SalesFixture;
// Receipt kinds are passed around as positions in this list. The tests below rely on 0 being a
// payment, 1 an adjustment and 2 a debit adjustment, so reordering the list would change what they
// enter.
const std::vector<std::string>& kTypes = kEnglishReceiptTypes;

// The fixture numbers its entries from 1 in each test, as a new fixture object is made for every
// one. The first AddReceipt therefore creates line D1, header H1 and reference R1, which the table
// checks use as keys.
TEST_F(SalesReceiptsTest, ACashReceiptAboveTheBalanceIsCutToItAndSavedWithItsOwnHeader) {
  const Currency balance0 = CustomerBalance();
  TSalesDocument doc = NewInvoice();
  ASSERT_EQ(doc.Header.Money("BALANCE"), Amount("100"));
  TSalesReceipts r;
  // The invoice owes 100, so the 150 typed is cut to 100. Line, header and invoice must all carry
  // the cut amount, or the header would show money applied nowhere.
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
  // "Q" marks a receipt entered on the document itself. Later tests blank it to stand for one made
  // in the receipts form, which is then protected from changes here.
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
  // The new amount replaces the entry's old 100 and is not added to it: the balance goes from 0 to
  // 100 - 60 = 40, and the save raises the customer's balance by that same 40.
  upEnterReceiptAmount(doc, again, 0, Amount("60"));
  EXPECT_EQ(doc.Header.Money("BALANCE"), Amount("40"));
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, again));
  EXPECT_EQ(Field("ARPHD.DB", "H1", "PAID_AMT"), "60");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "APPLIED"), "60");
  EXPECT_EQ(CustomerBalance(), balance0 + Amount("40"));
}

// The signs are traced on an invoice of 100: the negative kind turns 50 into -50 and raises the
// balance to 150, then the adjustment of 30 lowers it to 120. The applied total is -50 + 30 = -20.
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
  // Field returns "(none)" when the key has no row, so reading the key field itself is the way
  // these tests ask whether a row exists.
  EXPECT_EQ(Field("ARPHD.DB", "H1", "ARPHD_ID"), "(none)");
  EXPECT_EQ(Field("ARPHD.DB", "H2", "ARPHD_ID"), "(none)");
  EXPECT_EQ(CustomerBalance(), balance0 + Amount("120"));
}

TEST_F(SalesReceiptsTest, KindsAreStoredInTheCompanysWordsAndKnownInTheUsersLanguage) {
  // The user's language shows other words; what is stored stays the company's.
  const auto translate = [](const std::string& English) {
    // The added star makes each shown word differ from the stored one, so a translated word that
    // slipped into the table would be noticed.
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
  // A word is matched against both the company's list and its translation, ignoring case and
  // trailing blanks. A word found in neither gives -1, which the kind lookup below treats as
  // positive.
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
  // 60 and 25 against 100 leave 15 owing, the amount the customer's balance is checked for after
  // the save.
  AddReceipt(doc, r, 0, "25");
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  // Receipt H1 also pays 40 of another invoice.
  Write("ARPDT.DB", {{"ARPDT_ID", Variant("X1")}, {"ARPHD_ID", Variant("H1")}, {"INVOHD_ID", Variant("OTHER")},
                     {"APPL_AMT", Variant(Amount("40"))}});
  // The header is brought in line with its two lines by hand: 60 from this invoice plus 40 from
  // the other make 100 paid, 100 applied and nothing left over.
  Write("ARPHD.DB", {{"PAID_AMT", Variant(Amount("100"))}, {"APPLIED", Variant(Amount("100"))},
                     {"BALANCE", Variant(Amount("0"))}},
        "H1");
  EXPECT_EQ(CustomerBalance(), balance0 + Amount("15"));

  // D2 and its receipt were posted.
  Write("ARPDT.DB", {{"JOURHD_ID", Variant("J00002")}, {"JOUR_NO", Variant("500002")}}, "D2");
  Write("ARPHD.DB", {{"JOURHD_ID", Variant("J00003")}, {"JOUR_NO", Variant("500003")}}, "H2");

  // The rows were changed behind the entries in memory, so they are read again; the old entries
  // know neither the raised header nor the journal numbers.
  TSalesReceipts again = Reload(doc);
  ASSERT_EQ(again.Entries.size(), 2u);
  ASSERT_EQ(again.Entries[0].Line.Text("ARPDT_ID"), "D1");
  // Deleting closes the gap in the list, so D2 moves to position 0 and the second call with the
  // same index removes it. The balance returns to 15 + 60 + 25 = 100.
  EXPECT_EQ(ufDeleteReceipt(doc, again, 0), "");
  EXPECT_EQ(again.Entries[0].Line.Text("ARPDT_ID"), "D2");
  EXPECT_EQ(ufDeleteReceipt(doc, again, 0), "");
  EXPECT_EQ(doc.Header.Money("BALANCE"), Amount("100"));
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, again));
  EXPECT_EQ(Field("ARPDT.DB", "D1", "ARPDT_ID"), "(none)");
  // The money received stays 100, since the other invoice still uses the receipt. Applied falls by
  // 60 to 40, and those 60 become the receipt's open balance.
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
  // The refusal must come before anything is stored: invoice, line and header are all absent and
  // the customer's balance is unchanged.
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
  // The same document and entry are saved again after the bank is corrected, so a refusal may not
  // leave them marked as stored. The header then takes over the bank's account number.
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  EXPECT_EQ(Field("ARPHD.DB", "H1", "ACCT_NO"), fixture::kPostingAccounts[0].No);
  EXPECT_EQ(Field("ARPHD.DB", "H1", "BANK_NO"), "GL");
}

TEST_F(SalesReceiptsTest, AReceiptThatCannotBeWrittenRollsTheWholeSaveBack) {
  const Currency balance0 = CustomerBalance();
  // The callback is handed a table name and throws at the receipt header, which imitates a write
  // failing partway through the save.
  TSalesStore failing({{}, {}, [](const std::string& Table) {
                         if (Table == "ARPHD.DB") throw std::runtime_error("disk full");
                       }});
  TSalesDocument doc = NewInvoice();
  TSalesReceipts r;
  AddReceipt(doc, r, 0, "30");
  TStoreResult result = ufSaveWithReceipts(failing, doc, r);
  // The exception does not reach the caller. It becomes a Failed result with the exception's text
  // as message.
  EXPECT_EQ(result.Refusal, TStoreRefusal::Failed);
  EXPECT_EQ(result.Message, "disk full");
  EXPECT_EQ(Field("INVOHD.DB", doc.Key(), "INVOHD_ID"), "(none)");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "ARPDT_ID"), "(none)");
  EXPECT_EQ(CustomerBalance(), balance0);
  // Both flags must still say new, because the rollback left no row that a later save could edit.
  EXPECT_TRUE(doc.IsNew);
  EXPECT_TRUE(r.Entries[0].IsNew);
}

TEST_F(SalesReceiptsTest, CountriesEightAndFourteenKeepReceiptsOfTheReceiptsForm) {
  struct Case {
    int Country;
    const char* Bat;
    bool Refused;
  };
  // In countries 8 and 14 a blank mark refuses the deletion, while "Q" allows it; country 24 lets
  // even the blank one go. A refusal leaves the entry and the balance of 100 - 30 = 70, a deletion
  // gives the 30 back.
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

TEST_F(SalesReceiptsTest, AReceiptOfTheReceiptsFormIsChangedThereOnly) {
  TSalesDocument doc = NewInvoice();
  TSalesReceipts r;
  AddReceipt(doc, r, 0, "30");
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  // H1 was entered in the receipts form.
  Write("ARPHD.DB", {{"BAT", Variant("")}}, "H1");
  // The check looks at the mark held in the loaded entry, so each change to the stored header
  // needs a reload before it has any effect.
  TSalesReceipts again = Reload(doc);
  ASSERT_EQ(again.Entries.size(), 1u);
  EXPECT_EQ(upEnterReceiptAmount(doc, again, 0, Amount("50")), "Please go to Receipts option to modify.");
  EXPECT_EQ(again.Entries[0].Line.Money("APPL_AMT"), Amount("30"));
  EXPECT_EQ(doc.Header.Money("BALANCE"), Amount("70"));
  // One entered on the document may change.
  Write("ARPHD.DB", {{"BAT", Variant("Q")}}, "H1");
  again = Reload(doc);
  EXPECT_EQ(upEnterReceiptAmount(doc, again, 0, Amount("50")), "");
  EXPECT_EQ(doc.Header.Money("BALANCE"), Amount("50"));
}

TEST_F(SalesReceiptsTest, AReceiptTakesTheRatesOfTheInvoicesCurrency) {
  // The invoice takes its currency from the customer when it is made, so the customer row is
  // changed before NewInvoice, here and again for the home currency below.
  Write("CUSTOMER.DB", {{"CUR_ID", Variant(std::string(fixture::kForeignCurrency))}}, customerId);
  TSalesDocument doc = NewInvoice();
  ASSERT_EQ(doc.Header.Text("CUR_ID"), fixture::kForeignCurrency);
  TSalesReceipts r;
  AddReceipt(doc, r, 0, "40", ufReceiptRates(doc, Open("CUR.DB")));
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  EXPECT_EQ(Field("ARPDT.DB", "D1", "CUR_ID"), fixture::kForeignCurrency);
  EXPECT_EQ(Field("ARPDT.DB", "D1", "RATE_FR"), "30");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "RATE_TO"), "1");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "RATE_FR"), "30");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "CUR_ID"), fixture::kForeignCurrency);

  // In the home currency the rates stay empty.
  Write("CUSTOMER.DB", {{"CUR_ID", Variant("")}}, customerId);
  TSalesDocument home = NewInvoice();
  // A blank currency gives no rates at all, which is not the same as rates of zero: the line's
  // rate field must stay null.
  EXPECT_FALSE(ufReceiptRates(home, Open("CUR.DB")).has_value());
  AddReceipt(home, r, 0, "40", ufReceiptRates(home, Open("CUR.DB")));
  EXPECT_TRUE(r.Entries.back().Line.Get("RATE_FR").IsNull());
}

TEST_F(SalesReceiptsTest, ReceiptsWriteAuditRowsWhenTheyAreAddedChangedOrDeleted) {
  // Collects the audit rows of the two receipt tables in stored order, one string per row. Rows of
  // other tables are skipped, so that only the receipts' own entries are compared.
  auto rows = [this] {
    std::vector<std::string> out;
    TCTable& audit = Open("AUDITLOG.DB");
    audit.Refresh();
    for (audit.First(); !audit.Eof(); audit.Next()) {
      const std::string table = audit.FieldByName("table_name")->AsString();
      if (table != "ARPHD" && table != "ARPDT") continue;
      out.push_back(audit.FieldByName("type")->AsString() + " " + table + " " +
                    audit.FieldByName("record_id")->AsString() + " " + audit.FieldByName("doc_no")->AsString() +
                    " " + audit.FieldByName("note")->AsString() + " " + audit.FieldByName("form_name")->AsString());
    }
    return out;
  };
  TSalesDocument doc = NewInvoice();
  TSalesReceipts r;
  AddReceipt(doc, r, 0, "30");
  AddReceipt(doc, r, 1, "5");  // an adjustment: no money, no header row
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  // When adding or editing, the header is logged before its line. The adjustment D2 has a line
  // entry alone, since no header is stored for it.
  const std::vector<std::string> added{"Add ARPHD H1 R1 Fixture Customer, 30 Invoice",
                                       "Add ARPDT D1 R1 Fixture Customer, 30 Invoice",
                                       "Add ARPDT D2 R2 Fixture Customer, 5 Invoice"};
  EXPECT_EQ(rows(), added);

  // Saved again unchanged: nothing more; one amount changed: that receipt.
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  // Saving without a change must log nothing, so the save has to compare with what was stored
  // before. After that only the receipt whose amount moved to 20 appears, not D2.
  EXPECT_EQ(rows().size(), 3u);
  upEnterReceiptAmount(doc, r, 0, Amount("20"));
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  std::vector<std::string> expected = added;
  expected.push_back("Edit ARPHD H1 R1 Fixture Customer, 20 Invoice");
  expected.push_back("Edit ARPDT D1 R1 Fixture Customer, 20 Invoice");
  EXPECT_EQ(rows(), expected);

  ASSERT_EQ(ufDeleteReceipt(doc, r, 0), "");
  ASSERT_TRUE(ufSaveWithReceipts(store, doc, r));
  // Deleting logs in the opposite order, line first and header after it, with the amount last
  // saved.
  expected.push_back("Delete ARPDT D1 R1 Fixture Customer, 20 Invoice");
  expected.push_back("Delete ARPHD H1 R1 Fixture Customer, 20 Invoice");
  EXPECT_EQ(rows(), expected);
}

TEST_F(SalesReceiptsTest, InTaiwanAReceiptOnADocumentIsCashAndNeedsNoBankAccount) {
  struct Case {
    int Country;
    std::vector<std::string> Types;
    const char* PayBy;
  };
  // Country 14 shrinks the kinds to "Payment" alone and starts with cash, although the list passed
  // in begins with "Check". Country 24 keeps both lists as given.
  for (const Case& c : {Case{14, {"Payment"}, "Cash"}, Case{24, kEnglishReceiptTypes, "Check"}}) {
    TReceiptEnv lists;
    upReceiptLists(lists, c.Country, kEnglishReceiptTypes, {"Check", "Cash"});
    EXPECT_EQ(lists.TypeList, c.Types) << c.Country;
    EXPECT_EQ(lists.FirstPaidType, c.PayBy) << c.Country;
  }

  ProgramSettings().gCountry = 14;
  // The fixture built env before the country was changed, so its lists have to be set up again;
  // changing the setting alone would leave the old kinds and pay type.
  upReceiptLists(env, 14, kEnglishReceiptTypes, {"Check", "Cash"});
  Write("BANK.DB", {{"BANK_ID", Variant("B1")}, {"BANK_NO", Variant("NOGL")}, {"BANK_NAME", Variant("No GL")}});
  TSalesDocument doc = NewInvoice();
  TSalesReceipts r;
  AddReceipt(doc, r, 0, "40");
  // A bank without an account number is what gets a save refused in the bank test above; here the
  // same bank must pass.
  r.Entries[0].Line.Set("BANK_NO", "NOGL");
  // The amount is deliberately placed under checks. The save has to move it, leaving 40 as cash
  // and 0 as check.
  r.Entries[0].Header.Set("CHECK_AMT", Amount("40"));
  TStoreResult saved = ufSaveWithReceipts(store, doc, r);
  ASSERT_TRUE(saved) << saved.Message;
  EXPECT_EQ(Field("ARPHD.DB", "H1", "CASH_AMT"), "40");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "CHECK_AMT"), "0");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "PAID_TYPE"), "Cash");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "TRAN_TYPE"), "Payment");
}

TEST_F(SalesReceiptsTest, RefundsOnACreditMemoRunNegativeAndAreKeptInTheRefundTable) {
  const Currency balance0 = CustomerBalance();
  TSalesDocument memo = NewDocument(TSalesKind::CreditMemo, -10);
  ASSERT_EQ(memo.Header.Money("BALANCE"), Amount("-100"));
  TSalesReceipts r;
  // The memo's balance is -100, so a typed 30 turns into -30 and leaves -100 + 30 = -70. The next
  // entry of 150 is cut to those 70, also negative.
  AddReceipt(memo, r, 0, "30");
  EXPECT_EQ(r.Entries[0].Line.Money("APPL_AMT"), Amount("-30"));
  EXPECT_EQ(r.Entries[0].Header.Money("PAID_AMT"), Amount("-30"));
  EXPECT_EQ(memo.Header.Money("BALANCE"), Amount("-70"));
  // More than is owed to the customer is cut to it.
  AddReceipt(memo, r, 0, "150");
  EXPECT_EQ(r.Entries[1].Line.Money("APPL_AMT"), Amount("-70"));
  EXPECT_EQ(memo.Header.Money("BALANCE"), Amount("0"));
  ASSERT_EQ(ufDeleteReceipt(memo, r, 1), "");
  EXPECT_EQ(memo.Header.Money("BALANCE"), Amount("-70"));

  TStoreResult saved = ufSaveWithReceipts(store, memo, r);
  ASSERT_TRUE(saved) << saved.Message;
  // The refund header goes to its own table and must not appear among the receipts, while its line
  // shares the line table and points to the memo.
  EXPECT_EQ(Field("REFUND.DB", "H1", "PAID_AMT"), "-30");
  EXPECT_EQ(Field("REFUND.DB", "H1", "APPLIED"), "-30");
  EXPECT_EQ(Field("REFUND.DB", "H1", "BAT"), "Q");
  EXPECT_EQ(Field("ARPHD.DB", "H1", "ARPHD_ID"), "(none)");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "INVOHD_ID"), memo.Key());
  EXPECT_EQ(Field("ARPDT.DB", "D1", "APPL_AMT"), "-30");
  // Refunds wait for no posting.
  EXPECT_EQ(Field("REFUND.DB", "H1", "POST_FLAG"), "");
  EXPECT_EQ(Field("INVOHD.DB", memo.Key(), "BALANCE"), "-70");
  EXPECT_EQ(CustomerBalance(), balance0 - Amount("70"));

  // Reopened with its refund; deleting it takes the refund header along.
  TSalesReceipts again = Reload(memo);
  ASSERT_EQ(again.Entries.size(), 1u);
  EXPECT_EQ(again.Entries[0].Header.Money("PAID_AMT"), Amount("-30"));
  ASSERT_EQ(ufDeleteReceipt(memo, again, 0), "");
  ASSERT_TRUE(ufSaveWithReceipts(store, memo, again));
  EXPECT_EQ(Field("REFUND.DB", "H1", "ARPHD_ID"), "(none)");
  EXPECT_EQ(Field("ARPDT.DB", "D1", "ARPDT_ID"), "(none)");
  // Without the refund the whole memo counts again, so the customer's balance moves from 70 below
  // the start to 100 below it.
  EXPECT_EQ(CustomerBalance(), balance0 - Amount("100"));
}

}  // namespace
}  // namespace norvik::test
