// Post-dated check statuses against the fixture company: the status names,
// the walk Received -> Discount -> Bounce and back with its journals, history
// rows and interest withdrawal, the refusals, a failure part-way, two
// workstations on one check, and the rights.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "payments/check_status.h"
#include "platform/core/code_page.h"
#include "platform/data/field.h"
#include "support/company_tables.h"
#include "support/document_tables.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// ---- Names, actions, ranges, dialog ------------------------------------------------

TEST(CheckStatusNamesTest, ListsGiveEightNamesOrNoneAndEmptyStatusIsUnknownWithoutAPrompt) {
  const TCheckStatusNames defaults = TCheckStatusNames::FromList("");
  ASSERT_TRUE(defaults.Valid());
  EXPECT_EQ(defaults.Name(csReceived), "Received");
  // Matching ignores surrounding blanks and letter case.
  EXPECT_EQ(defaults.Find(" discount "), csDiscount);
  EXPECT_FALSE(TCheckStatusNames::FromList("A, B, C, D, E, F, G").Valid());
  // An invalid list gives an empty name even for an index it did contain, so callers never work
  // with part of a list.
  EXPECT_EQ(TCheckStatusNames::FromList("A, B, C, D, E, F, G").Name(0), "");
  // Empty entries are skipped: the doubled comma and the one at the end leave exactly the eight
  // names A to H.
  EXPECT_TRUE(TCheckStatusNames::FromList("A,, B, C, D, E, F, G, H,").Valid());

  int prompts = 0;
  // The first call plays a user who corrects the text to "Deposit", and later calls play one who
  // cancels.
  const TStatusPrompt prompt = [&](std::string& Text) {
    ++prompts;
    if (prompts == 1) {
      Text = "Deposit";
      return true;
    }
    return false;
  };
  // A status of blanks only is settled as unknown before the prompt is considered, hence the count
  // of zero.
  EXPECT_EQ(ufCheckStatusOf(defaults, "   ", prompt), csUnknown);
  EXPECT_EQ(prompts, 0);
  // The misspelt text matches no name, so the prompt is asked once and its corrected text is
  // looked up again.
  EXPECT_EQ(ufCheckStatusOf(defaults, "Deposted", prompt), csDeposit);
  EXPECT_EQ(prompts, 1);
  // The name "Unknown" is in the list, yet it still leads to the prompt. Cancelling leaves the
  // status unknown.
  EXPECT_EQ(ufCheckStatusOf(defaults, "Unknown", prompt), csUnknown);
  EXPECT_EQ(prompts, 2);
}

TEST(CheckStatusNamesTest, MultiByteNamesMatchWholeAndAreCutOnlyAtACharacterBoundary) {
  // The code page is shared by the whole process, so the old one is kept here and put back at the
  // end.
  const CodePageId saved = CurrentCodePage();
  ASSERT_TRUE(SetCurrentCodePage(kCodePageUtf8));
  // Three-byte characters: a cut after the eighth byte would split the third.
  const TCheckStatusNames names = TCheckStatusNames::FromList(
      "退票甲, 兌現甲, 存入甲, 貼現甲, 開立甲, 收到甲, 轉讓甲, 未知甲");
  ASSERT_TRUE(names.Valid());
  EXPECT_EQ(names.Name(csReceived), "收到甲");
  // Every name must lead back to its own index, which shows that multi-byte names are neither
  // shortened nor confused with each other.
  for (int status = 0; status < 8; ++status) EXPECT_EQ(names.Find(names.Name(status)), status);
  // This text shares its first two characters with the Received name and differs in the third, so
  // only a comparison of the whole name tells them apart.
  EXPECT_EQ(names.Find("收到乙"), -1);
  // Four such characters are 12 bytes: written as the three that fit.
  EXPECT_EQ(ufFitStatusName("收到甲乙"), "收到甲");
  SetCurrentCodePage(saved);
}

TEST(CheckStatusRulesTest, ActionsRangeAndFilter) {
  EXPECT_EQ(ufAllowedActions(csReceived), (std::vector<int>{csDeposit, csDiscount, csTransfer}));
  // These three statuses wait for the bank's outcome, so each can end as bounced or cashed.
  for (int status : {csDeposit, csDiscount, csIssued}) {
    EXPECT_EQ(ufAllowedActions(status), (std::vector<int>{csBounce, csCash}));
  }
  // No action leads on from these statuses. Bounce, Cash and Transfer are left only by rolling
  // back.
  for (int status : {csBounce, csCash, csTransfer, csUnknown}) EXPECT_TRUE(ufAllowedActions(status).empty());

  struct TRangeCase {
    TDateTime Today, From, To;
  };
  // The range runs from the first of the previous month to three months and a day ahead, and
  // surplus days spill into the next month. For 31 March the end is day 32 of June, which is 2
  // July. For 31 October it is day 32 of January, 1 February of the next year.
  for (const TRangeCase& c : {TRangeCase{EncodeDate(2004, 3, 31), EncodeDate(2004, 2, 1), EncodeDate(2004, 7, 2)},
                              TRangeCase{EncodeDate(2004, 1, 15), EncodeDate(2003, 12, 1), EncodeDate(2004, 4, 16)},
                              TRangeCase{EncodeDate(2004, 10, 31), EncodeDate(2004, 9, 1), EncodeDate(2005, 2, 1)}}) {
    const auto range = ufDefaultCashDateRange(c.Today);
    EXPECT_EQ(range.first, c.From);
    EXPECT_EQ(range.second, c.To);
  }
  // The quote in the name is doubled so that it does not end the literal early.
  EXPECT_EQ(ufCheckListFilter(EncodeDate(2004, 2, 1), EncodeDate(2004, 7, 2), "O'Hara"),
            "Cash_Date >= '2004-02-01' and Cash_Date <= '2004-07-02' and Tran_Type = 'C' and Status = 'O''Hara'");
  // An empty status drops the Status condition, so checks of every status in the range are listed.
  EXPECT_EQ(ufCheckListFilter(EncodeDate(2004, 2, 1), EncodeDate(2004, 7, 2), ""),
            "Cash_Date >= '2004-02-01' and Cash_Date <= '2004-07-02' and Tran_Type = 'C'");
}

TEST(CheckStatusRulesTest, DialogSetupByActionAndStatus) {
  // Only these four accounts are filled in. The deposit bank and accounts payable accounts stay
  // empty, which is what the last two cases are refused for.
  TProgramSettings settings;
  settings.gAcctAccountsReceivable = "1200";
  settings.gAcctCash = "1110";
  settings.gAcctInterestPaid = "8100";
  settings.gAcctNotesPayable = "2110";
  struct TCase {
    int Action, Status;
    const char* Offset;
    const char* Caption;
    std::vector<TChkDialogRow> Rows;
    const char* Account1;
    const char* Account2;
    int Height;
    const char* Refusal;
  };
  using R = TChkDialogRow;
  // An offset account on the check takes precedence, so the discounted bounce gets 1250 and not
  // the general 1200. The heights fit a base of 100 with the date row, 30 for each account row and
  // 40 for the amount row: 100 + 30 + 40 + 30 = 200.
  const TCase cases[] = {
      {csBounce, csDeposit, "", "AR Bounce after Deposit", {R::Date, R::Account1}, "1200", "", 130, ""},
      {csBounce, csDiscount, "1250", "AR Bounce after Discount", {R::Date, R::Account1, R::Amount, R::Account2},
       "1250", "1110", 200, ""},
      {csCash, csDiscount, "", "AR Cash after Discount", {R::Date}, "", "", 100, ""},
      {csDeposit, csReceived, "", "AR Deposit", {R::Date}, "", "", 100, ""},
      {csDiscount, csReceived, "", "AR Discount", {R::Date, R::Amount, R::Account1, R::Account2}, "1110", "8100",
       200, ""},
      {csTransfer, csReceived, "", "AR Transfer", {R::Date, R::Account1, R::Account2}, "2110", "", 160, ""},
      {csCash, csDeposit, "", "AR Cash after Deposit", {R::Date, R::Account1}, "", "", 130,
       "Deposit Bank Account Number is empty..."},
      {csBounce, csIssued, "", "AP Bounce Check", {R::Date, R::Account1}, "", "", 130,
       "Accounts Payable Account Number is empty..."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    // A refused set-up still carries its caption, rows and height, so all the fields are compared
    // for every case.
    const TChkDialogSetup setup = ufChkDialogSetup(c.Action, c.Status, c.Offset, settings);
    EXPECT_EQ(setup.Caption, c.Caption);
    EXPECT_EQ(setup.Rows, c.Rows);
    EXPECT_EQ(setup.Account1, c.Account1);
    EXPECT_EQ(setup.Account2, c.Account2);
    EXPECT_EQ(setup.Height, c.Height);
    EXPECT_EQ(setup.Refusal, c.Refusal);
  }
  EXPECT_TRUE(ufChkDialogSetup(csTransfer, csReceived, "", settings).Account2IsVendor);

  Currency amount;
  // The return value is the refusal text, and an empty one means the amount was accepted and
  // written to the second argument.
  EXPECT_EQ(ufChkDialogAmountRefusal("-5", amount), "You enter negative value... Please re-enter it.");
  EXPECT_EQ(ufChkDialogAmountRefusal("abc", amount), "You enter invalid value number... Please re-enter it.");
  EXPECT_EQ(ufChkDialogAmountRefusal("", amount), "You enter invalid value number... Please re-enter it.");
  EXPECT_EQ(ufChkDialogAmountRefusal(" 12.5 ", amount), "");
  // Currency keeps four decimals as a whole number, so 12.5 is 125000 in raw form. The blanks
  // around the input were ignored.
  EXPECT_EQ(amount, Currency::FromRaw(125000));
}

// ---- The store over the fixture company ------------------------------------------------

// One journal line as "account D|C amount".
std::vector<std::string> JournalLines(const std::string& JourHdId) {
  // Reads all journal lines and keeps those of the given header. An empty result is how the tests
  // see that a journal has been removed.
  std::vector<std::string> lines;
  TCTable table(nullptr);
  upOpenCompanyTable(table, "JOURDT.DB");
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("JourHd_Id")->AsString() != JourHdId) continue;
    // A null Debit_Amt marks a credit line, so the amount is then taken from Credit_Amt.
    const bool debit = !table.FieldByName("Debit_Amt")->IsNull();
    lines.push_back(table.FieldByName("Acct_No")->AsString() + (debit ? " D " : " C ") +
                    ToString(table.FieldByName(debit ? "Debit_Amt" : "Credit_Amt")->AsCurrency()));
  }
  table.Close();
  return lines;
}

// Drives the status store directly, without forms. Apply and Back read the check again before
// every step, so the store always gets a current row, and Snapshot shows whether a step wrote
// anything.
class CheckStatusStoreTest : public ::testing::Test {
 protected:
  CheckStatusStoreTest() {
    ProgramSettings().gUserId = "100001";
    customer = ufCompanyField("CUSTOMER.DB", company.CustomerId(), "CUST_NAME");
    AddCheck("K00001", "CH-1", 1000, "Received");
  }
  void AddCheck(const std::string& Id, const std::string& No, int Amount, const std::string& Status) {
    TCTable table(nullptr);
    upOpenCompanyTable(table, "ARBATCH.DB");
    table.Append();
    table.FieldByName("BAT_ID")->SetAsString(Id);
    table.FieldByName("CHECK_NO")->SetAsString(No);
    table.FieldByName("CUST_NAME")->SetAsString(customer);
    table.FieldByName("CHECK_AMT")->SetAsCurrency(Currency(Amount));
    table.FieldByName("STATUS")->SetAsString(Status);
    table.FieldByName("TRAN_TYPE")->SetAsString("C");
    table.FieldByName("CASH_DATE")->SetAsDateTime(EncodeDate(2026, 4, 1));
    // The final roll back must bring this date back after a change has replaced it with 20 March.
    table.FieldByName("LAST_UPDATE")->SetAsDateTime(EncodeDate(2026, 3, 1));
    table.Post();
    table.Close();
  }
  TDocRow Check(const std::string& Id = "K00001") {
    TDocRow row;
    // A fatal assertion cannot be used in a function that returns a value. A failed read is
    // therefore reported and an unfilled row returned.
    EXPECT_TRUE(store.ReadCheck(Id, row));
    return row;
  }
  // No prompt is passed because the statuses written by these tests are all in the default list.
  int Status(const TDocRow& Row) { return ufCheckStatusOf(names, Row.Text("STATUS"), {}); }
  // What the two accounts mean depends on the action. For a discount the first receives the money
  // and the second the interest.
  TStatusChange Change(int Action, const std::string& A1, const std::string& A2, int Amount = 0) {
    TStatusChange change;
    change.Action = Action;
    change.LastUpdate = EncodeDate(2026, 3, 20);
    change.Account1 = A1;
    change.Account2 = A2;
    change.Amount = Currency(Amount);
    return change;
  }
  TStoreResult Apply(const TStatusChange& Change, const std::string& Id = "K00001") {
    const TDocRow row = Check(Id);
    return store.ChangeStatus(row, Status(row), Change, names);
  }
  TStoreResult Back(const std::string& Id = "K00001") {
    const TDocRow row = Check(Id);
    std::string fromName;
    const int current = Status(row);
    // CheckRollBack has to come first: it decides whether rolling back is possible and gives the
    // name of the earlier status, which RollBack needs as an index. A refusal is returned at once,
    // before anything is written.
    if (TStoreResult refused = store.CheckRollBack(row, current, fromName); !refused) return refused;
    return store.RollBack(row, current, names.Find(fromName), names);
  }
  std::string Deposit(const std::string& Id, const char* Field) { return ufCompanyField("DEPOSIT.DB", Id, Field); }
  // Covers the check, its history, both journal tables and the withdrawals, so equal snapshots
  // mean that a status change left no trace in them.
  std::string Snapshot() {
    return ufCompanySnapshot({"ARBATCH.DB", "CHKHIST.DB", "JOURHD.DB", "JOURDT.DB", "DEPOSIT.DB"});
  }

  // Comes first so that the company exists before the store is built and outlives it.
  TFixtureCompany company;
  FixedClock clock{2026, 3, 15};
  TCheckStatusNames names = TCheckStatusNames::FromList("");
  TCheckStatusStore store{TCheckSide::Receivable};
  std::string customer;
};

TEST_F(CheckStatusStoreTest, DiscountThenBounceAndRollBackStepByStep) {
  ASSERT_TRUE(Apply(Change(csDiscount, "1110", "8100", 10)));
  TDocRow check = Check();
  EXPECT_EQ(check.Text("STATUS"), "Discount");
  EXPECT_EQ(check.Date("LAST_UPDATE"), EncodeDate(2026, 3, 20));
  // The journal id is kept because the roll back from Bounce must put this same journal back on
  // the check.
  const std::string discount = check.Text("JOURHD_ID");
  EXPECT_EQ(ufCompanyField("JOURHD.DB", discount, "Jour_Type"), "CR");
  EXPECT_EQ(ufCompanyField("JOURHD.DB", discount, "Post_Code"), "CK");
  EXPECT_EQ(ufCompanyField("JOURHD.DB", discount, "Jour_Type_Desc"), "Cash Receipts Journal");
  EXPECT_EQ(JournalLines(discount), (std::vector<std::string>{"8100 D 10", "1110 D 990", "1210 C 1000"}));
  EXPECT_EQ(check.Text("NOTE"), "Notes Receivable from " + customer + ", [Discount]");
  EXPECT_EQ(check.Text("POST_FLAG"), "1");
  // The interest also leaves the bank account as a withdrawal of its own, tied to the check
  // through DEPOSIT_ID.
  const std::string withdrawal = check.Text("DEPOSIT_ID");
  ASSERT_FALSE(withdrawal.empty());
  EXPECT_EQ(Deposit(withdrawal, "TRAN_TYPE"), "W");
  EXPECT_EQ(Deposit(withdrawal, "IsCash"), "C");
  EXPECT_EQ(Deposit(withdrawal, "POST_FLAG"), "1");
  EXPECT_EQ(Deposit(withdrawal, "AMOUNT"), "10");
  EXPECT_EQ(Deposit(withdrawal, "DEBIT_ACCT"), "8100");
  EXPECT_EQ(Deposit(withdrawal, "CREDIT_ACCT"), "1110");
  std::vector<TDocRow> history = store.History("K00001");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].Text("Status"), "Received");
  // The check had no note when it was discounted, and the history row carries the customer's name
  // in that case.
  EXPECT_EQ(history[0].Text("Note"), customer);
  EXPECT_EQ(history[0].Text("Jourhd_ID"), "");

  // The bounce accounts come from the dialog's own set-up, so the test posts what a user would get
  // by accepting the defaults, here 1200 and 1110.
  const TChkDialogSetup bounce = ufChkDialogSetup(csBounce, csDiscount, "", ProgramSettings());
  ASSERT_TRUE(Apply(Change(csBounce, bounce.Account1, bounce.Account2, 5)));
  check = Check();
  EXPECT_EQ(check.Text("STATUS"), "Bounce");
  const std::string bounced = check.Text("JOURHD_ID");
  EXPECT_EQ(ufCompanyField("JOURHD.DB", bounced, "Jour_Type"), "GE");
  EXPECT_EQ(ufCompanyField("JOURHD.DB", bounced, "Total_Debit_Amt"), "1005");
  // The receivable is charged with the check and the fee, 1000 + 5, and the same 1005 is credited
  // to 1110.
  EXPECT_EQ(JournalLines(bounced), (std::vector<std::string>{"1200 D 1005", "1110 C 1005"}));
  EXPECT_EQ(check.Text("NOTE"),
            "Notes Receivable from " + customer + ", [Bounce after Discount], Guarantee Letter Fee 5.00  ");
  EXPECT_EQ(store.History("K00001").size(), 2u);

  // Back to Discount: the bounce journal goes, the discount's comes back.
  ASSERT_TRUE(Back());
  check = Check();
  EXPECT_EQ(check.Text("STATUS"), "Discount");
  EXPECT_EQ(check.Text("JOURHD_ID"), discount);
  EXPECT_EQ(check.Text("NOTE"), "Notes Receivable from " + customer + ", [Discount]");
  EXPECT_EQ(ufCompanyField("JOURHD.DB", bounced, "Jour_Type"), "(none)");
  EXPECT_TRUE(JournalLines(bounced).empty());
  // The withdrawal belongs to the discount, so undoing the bounce must leave it alone.
  EXPECT_EQ(Deposit(withdrawal, "AMOUNT"), "10");

  // Back to Received: the discount journal and the withdrawal go.
  ASSERT_TRUE(Back());
  check = Check();
  EXPECT_EQ(check.Text("STATUS"), "Received");
  EXPECT_EQ(check.Date("LAST_UPDATE"), EncodeDate(2026, 3, 1));
  EXPECT_EQ(check.Text("DEPOSIT_ID"), "");
  EXPECT_EQ(check.Text("NOTE"), "");
  EXPECT_EQ(check.Text("JOURHD_ID"), "");
  EXPECT_EQ(ufCompanyField("JOURHD.DB", discount, "Jour_Type"), "(none)");
  EXPECT_EQ(Deposit(withdrawal, "AMOUNT"), "(none)");
  EXPECT_TRUE(store.History("K00001").empty());
  // Both history rows are used up by now, so a third roll back is refused.
  EXPECT_EQ(Back().Message, "Current check has no history record.");
}

TEST_F(CheckStatusStoreTest, DiscountWithoutInterestWritesTwoLinesAndNoWithdrawal) {
  ASSERT_TRUE(Apply(Change(csDiscount, "1110", "8100", 0)));
  const TDocRow check = Check();
  EXPECT_EQ(JournalLines(check.Text("JOURHD_ID")), (std::vector<std::string>{"1110 D 1000", "1210 C 1000"}));
  EXPECT_EQ(check.Text("DEPOSIT_ID"), "");
  // A table without rows appears in the snapshot as its name alone, which shows that no withdrawal
  // was written.
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB"}), "DEPOSIT.DB:\n");
  // An interest above the check amount is refused.
  AddCheck("K00002", "CH-2", 100, "Received");
  // The interest may not exceed the check: 101 against 100 is refused.
  EXPECT_EQ(Apply(Change(csDiscount, "1110", "8100", 101), "K00002").Message, kDiscountAboveAmount);
}

TEST_F(CheckStatusStoreTest, TransferNeedsAVendorAndOnceUsedByAPaymentRefusesItsRollBack) {
  const std::string before = Snapshot();
  EXPECT_EQ(Apply(Change(csTransfer, "2110", "")).Message, kVendorRequired);
  EXPECT_EQ(Snapshot(), before);
  // The same change as the refused one, now with a vendor, which shows that the vendor alone was
  // missing.
  TStatusChange transfer = Change(csTransfer, "2110", "");
  transfer.VendId = company.VendorId();
  transfer.VendName = "Acme Supply";
  ASSERT_TRUE(Apply(transfer));
  TDocRow check = Check();
  EXPECT_EQ(check.Text("VEND_ID"), company.VendorId());
  EXPECT_EQ(check.Text("NOTE"), "Notes Receivable from " + customer + ", Transfer to [Acme Supply]");
  EXPECT_EQ(JournalLines(check.Text("JOURHD_ID")), (std::vector<std::string>{"2110 D 1000", "1210 C 1000"}));

  // Flag 9 stands for a transferred check that a payment has used. It blocks the roll back until
  // the flag is 1 again, as happens further down.
  upSetCompanyFields("ARBATCH.DB", "K00001", {{"POST_FLAG", Variant("9")}});
  const std::string used = Snapshot();
  EXPECT_EQ(Back().Message,
            "Current check had been applied to Acme Supply\nYou must delete that Payment Apply transaction first.");
  EXPECT_EQ(Snapshot(), used);

  upSetCompanyFields("ARBATCH.DB", "K00001", {{"POST_FLAG", Variant("1")}});
  ASSERT_TRUE(Back());
  check = Check();
  // Rolling back a transfer clears the vendor as well as the status.
  EXPECT_EQ(check.Text("VEND_ID"), "");
  EXPECT_EQ(check.Text("STATUS"), "Received");
}

TEST_F(CheckStatusStoreTest, RefusalsWriteNothing) {
  const std::string before = Snapshot();
  // The account credited by the discount is taken from the settings, so without it the change must
  // stop before the first write.
  ProgramSettings().gAcctNotesReceivable = "";
  EXPECT_EQ(Apply(Change(csDiscount, "1110", "8100", 10)).Message,
            "Notes Receivable Account Number is empty...Unable to change check status...");
  EXPECT_EQ(Snapshot(), before);
  ProgramSettings().gAcctNotesReceivable = "1210";
  // An action the status does not offer.
  EXPECT_FALSE(Apply(Change(csCash, "1120", "")));
  // No rights: neither a change nor a roll back.
  ASSERT_TRUE(Apply(Change(csDeposit, "", "")));
  const std::string deposited = Snapshot();
  ProgramSettings().gPasswordRequired = true;
  ProgramSettings().gModifyRights.Clear();
  ProgramSettings().gDeleteRights.Clear();
  EXPECT_EQ(Apply(Change(csCash, "1120", "")).Refusal, TStoreRefusal::NoRight);
  EXPECT_EQ(Back().Refusal, TStoreRefusal::NoRight);
  EXPECT_EQ(Snapshot(), deposited);
  // The right to modify is not enough for a roll back, which deletes a journal and history. It
  // succeeds only once the right to delete is added.
  ProgramSettings().gModifyRights.Add(kCheckManagementRights);
  EXPECT_EQ(Back().Refusal, TStoreRefusal::NoRight);
  ProgramSettings().gDeleteRights.Add(kCheckManagementRights);
  EXPECT_TRUE(Back());
  ProgramSettings().gPasswordRequired = false;
}

TEST_F(CheckStatusStoreTest, AFailurePartWayLeavesNoJournalHistoryOrWithdrawal) {
  for (const char* table : {"CHKHIST.DB", "DEPOSIT.DB", "JOURHD.DB", "ARBATCH.DB"}) {
    SCOPED_TRACE(table);
    const std::string before = Snapshot();
    // The hook throws just before the named table is written, so each round breaks the change at a
    // different point. Whatever was written earlier in the same change has to be undone.
    store.SetBeforeWrite([table](const std::string& Name) {
      if (Name == table) throw std::runtime_error("disk full");
    });
    const TStoreResult result = Apply(Change(csDiscount, "1110", "8100", 10));
    // The exception does not reach the caller but comes back as a refusal with a general message.
    EXPECT_EQ(result.Message, kUnableToChange);
    EXPECT_EQ(Snapshot(), before);
    store.SetBeforeWrite({});
  }
  // Succeeds on the same check once the hook is removed, so the failed rounds left nothing behind
  // that blocks it.
  ASSERT_TRUE(Apply(Change(csDiscount, "1110", "8100", 10)));
  const std::string discounted = Snapshot();
  store.SetBeforeWrite([](const std::string& Name) {
    if (Name == "CHKHIST.DB") throw std::runtime_error("disk full");
  });
  // A roll back is held to the same rule: if its history step fails, the discount stays complete
  // with journal and withdrawal.
  EXPECT_EQ(Back().Message, kUnableToChange);
  EXPECT_EQ(Snapshot(), discounted);
}

TEST_F(CheckStatusStoreTest, TheSecondOfTwoWorkstationsChangingOneCheckIsRefused) {
  // Read before the other workstation acts, so this copy is out of date by the time it is used
  // below.
  const TDocRow mine = Check();
  const std::string folder = company.CompanyFolder();
  // The other workstation is a separate process with its own environment on the same folder. It
  // reports its result over the channel, because a failed expectation inside it would not be
  // counted by this process.
  ForkedProcess other([&](StepChannel& Channel) {
    TOtherWorkstation w(folder);
    TCheckStatusStore theirs(TCheckSide::Receivable, w.Env());
    TDocRow row;
    if (!theirs.ReadCheck("K00001", row)) throw std::runtime_error("read");
    const TStoreResult result = theirs.ChangeStatus(row, csReceived, Change(csDeposit, "", ""), names);
    Channel.Send(result ? "done" : "refused: " + result.Message);
  });
  EXPECT_EQ(other.Receive(), "done");
  // Waiting for the other process to end fixes the order: its change is finished before this one
  // starts.
  ASSERT_EQ(other.Wait(), 0);
  // The status passed still matches the old copy and would allow a discount. The refusal therefore
  // comes from the stored row having changed since it was read.
  const TStoreResult result = store.ChangeStatus(mine, csReceived, Change(csDiscount, "1110", "8100", 10), names);
  EXPECT_EQ(result.Refusal, TStoreRefusal::Changed);
  const TDocRow check = Check();
  EXPECT_EQ(check.Text("STATUS"), "Deposit");
  // A plain deposit writes no journal, so an id here could only come from the refused discount.
  // The single history row is the other workstation's.
  EXPECT_EQ(check.Text("JOURHD_ID"), "");
  EXPECT_EQ(store.History("K00001").size(), 1u);
}

}  // namespace
}  // namespace norvik::test
