// The bank account card and the deposit and withdrawal forms over the
// fixture company, offscreen, opened from their menu commands and driven
// through their controls and the scripted message boxes. With
// NORVIK_SCREENSHOT_DIR set, the forms are painted at 1280x800 and 1024x768.

#include <gtest/gtest.h>

#include <QApplication>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/forms/date_edit.h"
#include "common/rights.h"
#include "engine/query/dataset/program_table.h"
#include "payments/bank_balance.h"
#include "payments/forms/bank_account_form.h"
#include "payments/forms/deposit_forms.h"
#include "payments/forms/payment_forms.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "bank_test_rows.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/report_class_recorder.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

void AddBankFormRow(const char* Table, const TBankRowValues& Values) { upAddTableRow(Table, Values); }

// Counts what the table itself holds, through a table object of its own, so a row still being
// edited on a form's own dataset has no part in the expected number. The object is closed again
// before the count is returned.
int RowsOfTable(const char* Table) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  const int rows = table.RecordCount();
  table.Close();
  return rows;
}

// Each test gets its own company, clock, services and message script. A test opens a form through
// Main(), drives its controls, then checks two sides: the texts in answers, and the stored rows,
// read back through helpers that do not go through the form. Most text checks compare the whole
// list, so a step that expects a message is followed by answers.Clear() before the next one.
class BankFormsTest : public ::testing::Test {
 protected:
  BankFormsTest() {
    EnsureShellApplication();
    // The payment forms are registered before a test first calls Main(), which hands the same
    // services to the main window; the menu commands and the bank total depend on them.
    upRegisterPaymentForms(services);
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gUserName = "Manager";
    ProgramSettings().gCountry = 0;
    // The only bank of the company: ledger account 1120, beginning balance 0 and no BAL_ASOF. The
    // tests rely on these values, for example 1120 as the bank's side of every saved deposit or
    // withdrawal.
    AddBankFormRow("BANK.DB", {{"BANK_ID", Variant("B00001")}, {"BANK_NO", Variant("B1")},
                               {"BANK_NAME", Variant("First Bank")}, {"ACCT_NO", Variant("1120")},
                               {"BEG_BAL", Variant(Currency(0))}});
    AddBankFormRow("SALESMAN.DB", {{"SALE_ID", Variant("S00001")}, {"SALE_NAME", Variant("Ann")}});
  }
  // The window goes in the destructor's body, while services and company, which it was given,
  // still exist; members are destroyed only after the body ends.
  ~BankFormsTest() override { upFreeTestMainWindow(main_); }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  template <class F>
  F* Open(const char* MenuItem, const char* FormName) {
    return ufOpenFromMenu<F>(Main(), MenuItem, FormName);
  }
  // The window leaves a maximized state first, so that the bounds given next decide its size. The
  // events are processed so that the layout has followed before anything is measured.
  void SizeMain(int Width, int Height) {
    Main().SetWindowState(wsNormal);
    Main().SetBounds(0, 0, Width, Height);
    ProcessEvents();
  }
  // Every named control shown inside Parent lies inside it.
  static void ExpectInside(TControl* Parent, const std::string& Where) {
    // The rectangle is in Parent's own coordinates and starts at 0, 0, which is why each child is
    // mapped to Parent below.
    const QRect area = Parent->Widget()->rect();
    for (QWidget* child : Parent->Widget()->findChildren<QWidget*>()) {
      // isVisibleTo asks whether the child would show if Parent did, so the answer does not depend
      // on the windows above Parent. Widgets without an object name are left out.
      if (!child->isVisibleTo(Parent->Widget()) || child->objectName().isEmpty()) continue;
      // findChildren goes down through all levels, but only direct children are measured; a
      // control inside a group box is bounded by that box, not by Parent.
      if (child->parentWidget() != Parent->Widget()) continue;
      // Example: in a parent 800 wide, a child at x 700 with width 120 covers 700 to 819, while
      // the area ends at 799, so the check fails and names the child.
      const QRect rect(child->mapTo(Parent->Widget(), QPoint(0, 0)), child->size());
      EXPECT_TRUE(area.contains(rect)) << Where << ": " << child->objectName().toStdString();
    }
  }
  // Fills a new row of a deposit form through its controls.
  static void FillRow(TfrmDepoMaster* Form, const char* Total, const char* Offset = "4100  Sales") {
    // The first item has to be First Bank, since the tests expect its account 1120 in the saved
    // row. The handler is called by hand after each index is set, so the form takes over the
    // choice as it would from a user.
    Form->cboPlusBank->SetItemIndex(0);
    Form->cboPlusBank->OnChange(Form->cboPlusBank);
    // Offset must be the complete item text, the account number, two spaces and the name; the
    // number alone would not be found.
    Form->cboPlusOffsetAccount->SetItemIndex(Form->cboPlusOffsetAccount->Items().IndexOf(Offset));
    Form->cboPlusOffsetAccount->OnChange(Form->cboPlusOffsetAccount);
    Form->udbedtTotal->SetText(Total);
    Form->dbcboStaff->SetItemIndex(0);
    Form->dbcboStaff->OnChange(Form->dbcboStaff);
  }
  std::string DepositField(const std::string& Key, const char* Field) {
    return ufCompanyField("DEPOSIT.DB", Key, Field);
  }

  // Declared first, so the date is already fixed when the company and everything after it are
  // built, and stays fixed until they are gone. Expected dates such as 3/15/2026 come from here.
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  TScriptedAnswerer answers;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

// One card is taken through its whole life, and the steps build on each other: "ab1" saved first
// is the duplicate later and the deleted account at the end, and the 500 given to B00001 is what
// the delete guard finds.
TEST_F(BankFormsTest, TheBankCardChecksNumberAccountAndDeleteGuardsAndShowsTheEndingBalance) {
  auto* form = Open<TfrmBankAccount>("mnuBankAccount", "frmBankAccount");
  ASSERT_NE(form, nullptr);
  ClickControl(form->btnNew);
  EXPECT_EQ(form->Service().Table().FieldByName("BAL_ASOF")->AsDateTime(), EncodeDate(2026, 3, 15));
  TypeInto(form->dbedtBankName, "Second Bank");
  TypeInto(form->dbedtBankNo, "ab1");
  ClickControl(form->btnSave);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please select GL Account No!"}) << "no ledger account";
  answers.Clear();
  // 1100 exists but is not a detail account, so it passes the check for a missing account and
  // stops at the next one; 1120 passes both.
  form->Service().Table().FieldByName("ACCT_NO")->SetAsString("1100");
  ClickControl(form->btnSave);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"GL Account No must be a detail account!"});
  answers.Clear();
  form->Service().Table().FieldByName("ACCT_NO")->SetAsString("1120");
  ClickControl(form->btnSave);
  // The text after << is evaluated only when the expectation fails, and then the list has an
  // entry, so front() is not called on an empty list.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(ufCompanyFieldWhere("BANK.DB", "BANK_NO", "ab1", "ACCT_NO"), "1120");

  // "AB1" is the same number without regard to case.
  ASSERT_TRUE(form->Service().AddMode());
  TypeInto(form->dbedtBankNo, "AB1");
  form->Service().Table().FieldByName("ACCT_NO")->SetAsString("1120");
  ClickControl(form->btnSave);
  // The loop below would pass on an empty list, so this line makes sure the refusal was shown at
  // all. The number of times it appears is left open.
  ASSERT_FALSE(answers.Texts().empty());
  for (const std::string& text : answers.Texts()) EXPECT_EQ(text, "Duplicated no., Please enter an unique no.!");
  // "(none)" is the helper's answer for no match. It compares case exactly, otherwise it would
  // find the stored "ab1" here.
  EXPECT_EQ(ufCompanyFieldWhere("BANK.DB", "BANK_NO", "AB1", "BANK_NO"), "(none)");
  answers.Clear();
  // Drops the refused new row, so that showing B00001 does not start with an unsaved record.
  form->Service().Cancel();

  // A beginning balance without its date: the message, and the row saves.
  ASSERT_TRUE(form->Service().ShowRecord("B00001"));
  form->pctCust->SetActivePage(form->tshCustHist);
  form->pctCust->OnChange(form->pctCust);
  EXPECT_EQ(form->lblEndBalDisplay->Caption(), "0.00");
  EXPECT_EQ(form->lblEndBalAsOfDisplay->Caption(), "3/15/2026");
  TCTable& table = form->Service().Table();
  table.Edit();
  table.FieldByName("BEG_BAL")->SetAsCurrency(Currency(500));
  table.FieldByName("BAL_ASOF")->Clear();
  // The exit handler only reports the missing date. The save below still succeeds, so the message
  // is a reminder and not a condition.
  form->dbedtBegBalAsOfExit(nullptr);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Please input As of Date for beginning balance!"});
  answers.Clear();
  ASSERT_TRUE(form->Service().Save());
  EXPECT_EQ(ufCompanyField("BANK.DB", "B00001", "BEG_BAL"), "500");
  // The labels are refreshed explicitly after the save: beginning balance 500 and no deposit rows
  // give 500.00.
  form->upShowEndingBalance();
  EXPECT_EQ(form->lblEndBalDisplay->Caption(), "500.00");
  EXPECT_FALSE(form->btnDelete->Enabled()) << "no delete on the History page";

  // Delete on the Memo page clears the notes only.
  table.Edit();
  table.FieldByName("NOTE")->SetAsString("keep the account");
  ASSERT_TRUE(form->Service().Save());
  form->pctCust->SetActivePage(form->tshCustMemo);
  form->pctCust->OnChange(form->pctCust);
  // The reply is queued before the click, because the question is asked and answered while the
  // click is being handled.
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  ASSERT_TRUE(form->Service().Save());
  EXPECT_EQ(ufCompanyField("BANK.DB", "B00001", "NOTE"), "");
  EXPECT_EQ(ufCompanyField("BANK.DB", "B00001", "BANK_NO"), "B1");
  answers.Clear();

  // An open balance, then a deposit row that nets it to 0, refuse the delete.
  form->pctCust->SetActivePage(form->tshCustGen);
  form->pctCust->OnChange(form->pctCust);
  // No reply is queued: the guard refuses before any question is asked, as the single expected
  // text shows.
  ClickControl(form->btnDelete);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Can not delete this record, because of open balance"});
  answers.Clear();
  // The withdrawal makes the balance 500 - 500 = 0, so the balance guard lets the delete through
  // and only the guard for referring rows can refuse it.
  upAddStoredDeposit("D00001", "W", "B00001", Currency(500), EncodeDate(2026, 3, 10));
  ClickControl(form->btnDelete);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{
                                 "Can not delete this bank account, because deposits, withdrawals, payments or "
                                 "receipts refer to it."});
  EXPECT_EQ(ufCompanyField("BANK.DB", "B00001", "BANK_NO"), "B1");
  answers.Clear();

  // An account without rows and without balance goes.
  ASSERT_TRUE(form->Service().ShowRecord(ufCompanyFieldWhere("BANK.DB", "BANK_NO", "ab1", "BANK_ID")));
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  EXPECT_EQ(ufCompanyFieldWhere("BANK.DB", "BANK_NO", "ab1", "BANK_ID"), "(none)");
}

TEST_F(BankFormsTest, TheMainWindowsTotalComesFromTheRegisteredService) {
  // Beginning balance 0 plus this deposit gives 75; the row is dated before the fixed day.
  upAddStoredDeposit("D00001", "D", "B00001", Currency(75), EncodeDate(2026, 3, 10));
  EXPECT_EQ(Main().ufTotalBankBalance(), 75.0);
}

TEST_F(BankFormsTest, ADepositIsDatedNumberedSavedAndItsCancelledNumberReused) {
  // Set before the form opens, because opening it already starts a new row and dates it. The
  // closing date equals the fixed today, so today itself is closed and the row moves on to 3/16.
  ProgramSettings().gGLClosingDate = EncodeDate(2026, 3, 15);
  auto* form = Open<TfrmDeposit>("mnuDeposit", "frmDeposit");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Non-AR Deposit Slip");
  EXPECT_FALSE(form->dbrgrDepositType->Visible());
  EXPECT_EQ(form->dbedtDate->DateValue(), EncodeDate(2026, 3, 16)) << "the day after the closing date";
  // The closing date itself is the edge: it is refused, so a date has to be strictly later.
  form->dbedtDate->upSetDate(EncodeDate(2026, 3, 15));
  form->dbedtDateExit(nullptr);
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"Transaction date must be after the GL closing date. 3/15/2026"});
  answers.Clear();
  form->dbedtDate->upSetDate(EncodeDate(2026, 3, 16));
  // Read before the save, because a successful save starts the next row and puts a new number in
  // the control.
  const std::string number = form->udbedtNo->Text();
  FillRow(form, "200");
  ClickControl(form->btnSave);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  const std::string key = ufCompanyFieldWhere("DEPOSIT.DB", "TRAN_NO", number, "DEPOSIT_ID");
  EXPECT_EQ(DepositField(key, "AMOUNT"), "200");
  // A deposit debits the bank's ledger account; the offset account goes to the other side.
  EXPECT_EQ(DepositField(key, "DEBIT_ACCT"), "1120");
  EXPECT_EQ(DepositField(key, "STAFF"), "Ann");
  EXPECT_EQ(DepositField(key, "POST_FLAG"), "0");
  EXPECT_TRUE(form->Deposit().IsNew) << "the next row starts";

  // Cancel hands the new row's number back; the next new row reuses it.
  const std::string next = form->udbedtNo->Text();
  EXPECT_NE(next, number);
  answers.Answer(mrYes);
  ClickControl(form->btnCancel);
  EXPECT_EQ(form->Deposit().Key(), key) << "the last row shows";
  answers.Clear();
  ClickControl(form->btnNew);
  EXPECT_EQ(form->udbedtNo->Text(), next);

  // Editing only the note of a posted row keeps its flag.
  upSetCompanyFields("DEPOSIT.DB", key, {{"POST_FLAG", Variant("1")}});
  ClickControl(form->btnPrior);
  ASSERT_EQ(form->Deposit().Key(), key);
  form->udbedtNote->SetText("counted twice");
  ClickControl(form->btnSave);
  EXPECT_EQ(DepositField(key, "NOTE"), "counted twice");
  EXPECT_EQ(DepositField(key, "POST_FLAG"), "1");

  // Print hands "A" and the row's id to the launcher: the deposit slip
  // prints limited to this row.
  {
    // Recording lasts for this block only. The report class is added before the click, together
    // with its table and the key field from which the printed rows are noted.
    TPrintRecording printing;
    printing.Classes.Add("TDepositRpt", {"dbtblDeposit", "DEPOSIT.DB", "DEPOSIT_ID"});
    ClickControl(form->btnPrint);
    ProcessEvents();
    EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"TDepositRpt"});
    EXPECT_EQ(PrintedRows(), std::vector<std::vector<std::string>>{{key}});
  }

  // A reconciled row changes only after the question.
  upSetCompanyFields("DEPOSIT.DB", key, {{"FLAG", Variant("T")}});
  ClickControl(form->btnFind);
  // Makes sure Find has brought up the deposit marked as reconciled; the amount checks below would
  // mean nothing on another row.
  ASSERT_EQ(form->Deposit().Key(), key);
  answers.Clear();
  form->udbedtTotal->SetText("250");
  answers.Answer(mrNo);
  ClickControl(form->btnSave);
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"This record has been Reconciled, are you sure you want to change!"});
  EXPECT_EQ(DepositField(key, "AMOUNT"), "200");
  EXPECT_EQ(form->udbedtTotal->Text(), "200.00") << "No cancels the change";
  form->udbedtTotal->SetText("250");
  answers.Answer(mrYes);
  ClickControl(form->btnSave);
  EXPECT_EQ(DepositField(key, "AMOUNT"), "250");
  // The flag was "1" before this save, so here the new amount, unlike the earlier note, changed
  // it.
  EXPECT_EQ(DepositField(key, "POST_FLAG"), "2");
}

TEST_F(BankFormsTest, ARowBeforeTheCutOffKeepsAnEmptyFlagAndAFailedSaveWritesNothing) {
  auto* form = Open<TfrmWithdrawal>("mnuWithdrawal", "frmWithdrawal");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->lblNo->Caption(), "Withdrawal No");
  FillRow(form, "50", "6200  Office Expenses");
  // The date is set after FillRow and before the save. A row of 2025 stores an empty flag, where
  // the deposit dated 3/16/2026 in the test above stored "0".
  form->dbedtDate->upSetDate(EncodeDate(2025, 12, 20));
  const std::string number = form->udbedtNo->Text();
  ClickControl(form->btnSave);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  const std::string key = ufCompanyFieldWhere("DEPOSIT.DB", "TRAN_NO", number, "DEPOSIT_ID");
  EXPECT_EQ(DepositField(key, "POST_FLAG"), "");
  // A withdrawal reverses the sides of a deposit: the bank's 1120 is credited and the offset 6200
  // debited.
  EXPECT_EQ(DepositField(key, "CREDIT_ACCT"), "1120");
  EXPECT_EQ(DepositField(key, "DEBIT_ACCT"), "6200");

  // A fault in the middle of the save: nothing written, the row still on screen.
  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "AUDITLOG.DB"});
  FillRow(form, "60", "6200  Office Expenses");
  const std::string typed = form->udbedtNo->Text();
  // The hook throws only when DEPOSIT.DB is about to be written, so writes to other tables are not
  // stopped by it; the equal snapshots show that none of them stayed.
  form->Store().SetBeforeWrite([](const std::string& Table) {
    if (Table == "DEPOSIT.DB") throw std::runtime_error("disk full");
  });
  ClickControl(form->btnSave);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"disk full"});
  EXPECT_FALSE(answers.Texts().empty());
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "AUDITLOG.DB"}), before);
  // The row stays pending under the same number, so the user can save again without retyping.
  EXPECT_TRUE(form->Pending());
  EXPECT_EQ(form->udbedtNo->Text(), typed);
}

TEST_F(BankFormsTest, AGeneratedWithdrawalIsNeitherEditedNorDeleted) {
  // Stored directly, without a bank and with IsCash "C", since the form is expected to treat this
  // row as generated.
  upAddStoredDeposit("G00001", "W", "", Currency(10), EncodeDate(2026, 3, 1),
                     {{"TRAN_NO", Variant("G1")}, {"IsCash", Variant("C")}});
  auto* form = Open<TfrmWithdrawal>("mnuWithdrawal", "frmWithdrawal");
  ASSERT_NE(form, nullptr);
  ClickControl(form->btnPrior);
  ASSERT_EQ(form->Deposit().Key(), "G00001");
  // The refusal comes from the edit itself, not from a later save: the note is put back to empty
  // and nothing is left pending.
  form->udbedtNote->SetText("mine");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{std::string(kGeneratedRow)});
  EXPECT_EQ(form->udbedtNote->Text(), "");
  EXPECT_FALSE(form->Pending());
  answers.Clear();
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  // The order matters: the question comes first, and the row is refused even though the answer was
  // Yes.
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"Are you sure you want to Delete this Record ?", std::string(kGeneratedRow)}));
  EXPECT_EQ(DepositField("G00001", "TRAN_NO"), "G1");
}

TEST_F(BankFormsTest, CountryFourteenLocksTheOffsetOfAReceivablesDeposit) {
  // Set before the form opens, because the caption and the defaults of the first new row depend on
  // it. Without it the same form is titled "Non-AR Deposit Slip" and hides the deposit type.
  ProgramSettings().gCountry = kCountryTaiwan;
  upAddStoredDeposit("A00001", "D", "B00001", Currency(10), EncodeDate(2026, 3, 1),
                     {{"IsAR", Variant("T")}, {"IsCash", Variant("T")}, {"CREDIT_ACCT", Variant("1110")}});
  auto* form = Open<TfrmDeposit>("mnuDeposit", "frmDeposit");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Make Deposit");
  EXPECT_EQ(form->Deposit().Row.Text("IsAR"), "T");
  EXPECT_EQ(form->Deposit().Row.Text("CREDIT_ACCT"), "1110") << "AcctCash";
  ClickControl(form->btnPrior);
  ASSERT_EQ(form->Deposit().Key(), "A00001");
  EXPECT_FALSE(form->cboPlusOffsetAccount->Enabled());
  EXPECT_FALSE(form->dbrgrCashCheck->Enabled());
  // Choosing a non-receivables deposit frees the offset account.
  form->dbrgrDepositType->SetItemIndex(1);
  EXPECT_TRUE(form->cboPlusOffsetAccount->Enabled());
}

TEST_F(BankFormsTest, WithoutRightsTheFormsRefuseWithTheirMessages) {
  Main();
  TUserRights rights;
  // Only the access list is filled. The forms can therefore be opened, while adding, changing and
  // deleting are refused.
  for (const char* name : {"mnuDeposit", "mnuWithdrawal", "mnuBankAccount"}) rights.Access.Add(name);
  ProgramSettings().gPasswordRequired = true;
  upSetProgramRights(rights);
  // Stored before the form opens, so there is a row to show when no new one may be started.
  upAddStoredDeposit("D00001", "D", "B00001", Currency(10), EncodeDate(2026, 3, 1));
  auto* form = Open<TfrmDeposit>("mnuDeposit", "frmDeposit");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Deposit().Key(), "D00001") << "no new row without the add right";
  ClickControl(form->btnNew);
  ClickControl(form->btnDelete);
  // The delete is refused before its confirmation question, which would otherwise appear in this
  // list.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"You do not have the access right to add.",
                                                       "You do not have the access right to delete."}));
  form->udbedtNote->SetText("x");
  EXPECT_FALSE(form->Pending()) << "an edit is refused without a message";
  // Still the two texts from New and Delete, so the refused edit added none.
  EXPECT_EQ(answers.Texts().size(), 2u);
  answers.Clear();
  auto* bank = Open<TfrmBankAccount>("mnuBankAccount", "frmBankAccount");
  ASSERT_NE(bank, nullptr);
  ClickControl(bank->btnDelete);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"You do not have the access right to delete."});
  EXPECT_EQ(RowsOfTable("BANK.DB"), 1);
}

TEST_F(BankFormsTest, TheFormsFitTheScreenAt1280x800And1024x768) {
  const std::pair<int, int> sizes[] = {{1280, 800}, {1024, 768}};
  Main();
  // Every composer button and both deposit groups show.
  ProgramSettings().gCountry = kCountryTaiwan;
  for (const auto& [width, height] : sizes) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The size is set before the forms open, and each form is closed again within the round, so it
    // is opened anew at the next size.
    SizeMain(width, height);
    auto* bank = Open<TfrmBankAccount>("mnuBankAccount", "frmBankAccount");
    ASSERT_NE(bank, nullptr);
    for (TTabSheet* page : {bank->tshCustGen, bank->tshCustMemo, bank->tshCustHist}) {
      bank->pctCust->SetActivePage(page);
      bank->pctCust->OnChange(bank->pctCust);
      // The page just chosen has to be laid out before its controls are measured and painted.
      ProcessEvents();
      ExpectInside(page, "bank " + page->Name() + " " + size);
      upScreenshotForm(bank, "bank-" + page->Name() + "-" + size, false);
    }
    // Leaves no unsaved card behind, so closing has nothing to ask about; any message box would
    // fail the last check of the test.
    bank->Service().Cancel();
    bank->Close();
    ProcessEvents();
    for (const auto& [command, name] : {std::pair{"mnuDeposit", "frmDeposit"}, {"mnuWithdrawal", "frmWithdrawal"}}) {
      // Both forms are handled as their common base, which has the two panels measured below.
      auto* form = Open<TfrmDepoMaster>(command, name);
      ASSERT_NE(form, nullptr);
      ProcessEvents();
      ExpectInside(form->pnlFields, std::string(name) + " " + size);
      ExpectInside(form->pnlButtons, std::string(name) + " " + size);
      // substr(3) drops "frm", so the first picture is named "Deposit-1280x800".
      upScreenshotForm(form, std::string(name).substr(3) + "-" + size, false);
      form->Close();
      ProcessEvents();
    }
  }
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
}

}  // namespace
}  // namespace norvik::test
