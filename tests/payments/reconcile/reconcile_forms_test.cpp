// The AR deposit form and the bank reconciliation form over the fixture
// company, offscreen, opened from their menu commands and driven through
// their controls and the scripted message boxes. With
// NORVIK_SCREENSHOT_DIR set, both are painted at 1280x800 and 1024x768.

#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "common/forms/date_edit.h"
#include "common/program_settings.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "payments/forms/ar_deposit_form.h"
#include "payments/forms/bank_reconciliation_form.h"
#include "payments/forms/payment_forms.h"
#include "payments/forms/tick_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "reconcile_test_rows.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Expected texts go through the program's own amount formatter, so the tests compare values and
// don't spell out a money format.
std::string Money(int Amount) { return ufAmountCellText(Currency(Amount)); }

// Opens its own table object on each call and so counts the stored rows, not what a form holds in
// memory. The table is closed before the count is returned.
int RowsOf(const char* Table) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  const int rows = table.RecordCount();
  table.Close();
  return rows;
}

// Puts the cursor on Row (0: the first below the captions) and presses
// Space there.
void TickRow(TTickGrid* Grid, int Row) {
  // Row 0 of the grid holds the captions, so the caller's 0 becomes grid row 1. Space toggles: a
  // second call on the same row takes the tick off again.
  Grid->SetRow(Row + 1);
  // PressKey names no control, so the grid needs the focus first or the Space would not reach it.
  FocusControlForTest(Grid);
  PressKey(VK_SPACE);
  ProcessEvents();
}

// Picks an entry by its exact text and then calls the change handler itself. ASSERT_GE leaves only
// this helper: if the text is not in the list, the handler is not run, but the calling test goes
// on.
void Choose(TComboBox* Box, const std::string& Text) {
  Box->SetItemIndex(Box->Items().IndexOf(Text));
  ASSERT_GE(Box->ItemIndex(), 0) << Text;
  Box->OnChange(Box);
}

// gtest builds a new object of this class for each test, so a test starts with its own company,
// answers and main window. The settings are global and are therefore written again in the
// constructor.
class ReconcileFormsTest : public ::testing::Test {
 protected:
  // Country 0 keeps the customer receipts in the reconciliation; the cancel test switches to
  // kCountryUSA to see them disappear. The payment forms have to be registered in services before
  // a menu command can open them.
  ReconcileFormsTest() {
    EnsureShellApplication();
    upRegisterPaymentForms(services);
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gUserName = "Manager";
    ProgramSettings().gCountry = 0;
    AddReconBank();
    upAddTableRow("SALESMAN.DB", {{"SALE_ID", Variant("S00001")}, {"SALE_NAME", Variant("Ann")}});
  }
  // The body of the destructor runs before the members are destroyed, so the window goes while the
  // services and the company it was given still exist.
  ~ReconcileFormsTest() override { upFreeTestMainWindow(main_); }
  // main_ is handed over to be filled when the window is first needed, so a test can still add
  // rows or change settings before that. Later calls work on the same window, which the destructor
  // frees.
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  template <class F>
  F* Open(const char* MenuItem, const char* FormName) {
    return ufOpenFromMenu<F>(Main(), MenuItem, FormName);
  }
  // Looks the form up by its name, so a test can ask about a closed form without touching the old
  // pointer.
  bool IsOpen(const char* FormName) { return Main().ChildForm(FormName) != nullptr; }
  // Every named control shown directly inside Parent lies inside it.
  static void ExpectWithin(TControl* Parent, const std::string& Where) {
    // The parent's rectangle in its own coordinates, starting at 0,0, which is why the children
    // are mapped to the parent below.
    const QRect area = Parent->Widget()->rect();
    for (QWidget* child : Parent->Widget()->findChildren<QWidget*>()) {
      // isVisibleTo asks whether the child would show if the parent did, so the check does not
      // depend on the parent being on the screen. Children without an object name are left out.
      if (!child->isVisibleTo(Parent->Widget()) || child->objectName().isEmpty()) continue;
      // findChildren searches the whole tree below the parent; this line keeps the direct
      // children. Deeper ones may be clipped or scrolled by their own parent.
      if (child->parentWidget() != Parent->Widget()) continue;
      const QRect rect(child->mapTo(Parent->Widget(), QPoint(0, 0)), child->size());
      // The whole rectangle has to fit. In a panel 1024 wide, a child at 900 with a width of 200
      // ends at 1100 and fails.
      EXPECT_TRUE(area.contains(rect)) << Where << ": " << child->objectName().toStdString();
    }
  }
  // The rows of the reconciliation's example: a deposit of 200, a
  // withdrawal of 50, a payment of 120 and a receipt of 100, all of B1.
  static void AddReconRows() {
    AddDepositRow("D00001", "D", 200);
    AddDepositRow("D00002", "W", 50);
    // FLAG F means not reconciled yet, so the payment is listed; a successful save turns it into
    // T. Receipts carry the same mark in FLAG1.
    upAddTableRow("APPHD.DB", {{"APPHD_ID", Variant("P00001")}, {"REF_NO", Variant("CHK1")}, {"BANK_NO", Variant("B1")},
                             {"PAID_AMT", Variant(Currency(120))}, {"PAID_DATE", Day(2026, 2, 10)},
                             {"VEND_NAME", Variant("Supplies Co")}, {"FLAG", Variant("F")}});
    AddReceipt("R00001", 100, "F");
  }

  // Members are built in this order and destroyed in reverse, so the date is already fixed when
  // the company is set up and stays fixed until it is gone.
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  // Replies are queued with Answer before the click that brings up the question. Texts collects
  // the messages shown until Clear, so a test can compare the whole list and notice one too many.
  TScriptedAnswerer answers;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(ReconcileFormsTest, ARDepositsAreTickedIntoADepositWrittenWhenTheUserMovesOn) {
  // The flag is left blank on purpose: opening the form has to turn it into F, or the receipt
  // would not be offered.
  AddReceipt("R00001", 100, "");
  AddReceipt("R00002", 250, "F");
  EXPECT_TRUE(Main().MenuItem("mnuARDep")->Visible()) << "the only command that opens the form";

  // Closing right after opening leaves no deposit row.
  auto* form = Open<TfrmARDep>("mnuARDep", "frmARDep");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Make AR Deposits");
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "R00001", "FLAG1"), "F") << "a blank receipt is offered";
  form->Close();
  ProcessEvents();
  EXPECT_EQ(RowsOf("DEPOSIT.DB"), 0);

  form = Open<TfrmARDep>("mnuARDep", "frmARDep");
  ASSERT_NE(form, nullptr);
  // Three rows are the captions and the two receipts.
  ASSERT_EQ(form->dbgrdARPHD->RowCount(), 3);
  TickRow(form->dbgrdARPHD, 0);
  TickRow(form->dbgrdARPHD, 1);
  // 100 + 250 = 350; the second Space on the first row takes its 100 off and leaves 250.
  EXPECT_EQ(form->dbedtAmount->Text(), Money(350));
  TickRow(form->dbgrdARPHD, 0);
  EXPECT_EQ(form->dbedtAmount->Text(), Money(250));
  // The cursor stands on the unticked receipt while the bank is chosen.
  ASSERT_EQ(form->dbgrdARPHD->ufCurrentRow(), 0);
  form->dblkpcbopBank->SetItemIndex(0);
  form->dblkpcbopBank->OnChange(form->dblkpcbopBank);
  // The bank account is filled in although the current row is not ticked: what counts is that some
  // receipt is ticked, not where the cursor stands.
  EXPECT_EQ(form->Deposit().Row.Text("DEBIT_ACCT"), "1120");
  EXPECT_EQ(RowsOf("DEPOSIT.DB"), 0) << "nothing is written before the deposit is";

  // New writes the deposit; its receipt leaves the list.
  const std::string key = form->Deposit().Key();
  // Key and number are taken before New, because afterwards the form holds a fresh deposit and
  // Deposit() no longer gives the written one.
  const std::string number = form->Deposit().Number();
  ClickControl(form->btnNew);
  // The text after << is evaluated only when the check fails, and then there is at least one
  // message, so front() is never called on an empty list.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(ufCompanyField("DEPOSIT.DB", key, "AMOUNT"), "250");
  EXPECT_EQ(ufCompanyField("DEPOSIT.DB", key, "TRAN_TYPE"), "D");
  EXPECT_EQ(ufCompanyField("DEPOSIT.DB", key, "CREDIT_ACCT"), ProgramSettings().gAcctUnDepositedFunds);
  EXPECT_EQ(ufCompanyField("DEPOSIT.DB", key, "POST_FLAG"), "0");
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "R00002", "FLAG1"), "T");
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "R00002", "Deposit_No"), number);
  // The captions and R00001, which was unticked before the deposit was written.
  EXPECT_EQ(form->dbgrdARPHD->RowCount(), 2);
  EXPECT_EQ(form->dbgrdARPHD->Cells(1, 1), "REFR00001");

  // Browsing: Prior from the new deposit shows the written one, which is
  // both the first and the last.
  ClickControl(form->btnPrior);
  ASSERT_EQ(form->Deposit().Key(), key);
  EXPECT_EQ(form->dbedtAmount->Text(), Money(250));
  // The column comes first: column 0 is the tick, row 2 the second receipt. R00001, still free,
  // stands in row 1.
  EXPECT_EQ(form->dbgrdARPHD->Cells(0, 2), "X") << "its receipt shows ticked";
  ClickControl(form->btnPrior);
  ClickControl(form->btnNext);
  // The expected texts differ in one letter, Found for Prior and found for Next, and are compared
  // exactly.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"No more Record Found", "No more Record found"}));
  answers.Clear();

  // A reconciled deposit stays; an unreconciled one goes and frees its receipt.
  upSetCompanyFields("DEPOSIT.DB", key, {{"FLAG", Variant("T")}});
  answers.Answer(mrYes);
  // FLAG was set in the table while the form already held the deposit, so the refusal shows that
  // deleting looks at the stored row and not only at the loaded one.
  ClickControl(form->btnDelete);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Are You sure to Delete this Record ?",
                                                       "This Record has been Reconciled, Could not Delete."}));
  EXPECT_EQ(ufCompanyField("DEPOSIT.DB", key, "FLAG"), "T");
  answers.Clear();
  upSetCompanyFields("DEPOSIT.DB", key, {{"FLAG", Variant("F")}});
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  // "(none)" is what the lookup gives when no row has the key, as opposed to an empty text for an
  // empty field.
  EXPECT_EQ(ufCompanyField("DEPOSIT.DB", key, "DEPOSIT_ID"), "(none)");
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "R00002", "FLAG1"), "F");
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "R00002", "Deposit_No"), "");
  EXPECT_EQ(form->dbgrdARPHD->RowCount(), 3) << "both receipts wait again";

  // Receipts ticked without a bank keep the user until Cancel.
  answers.Clear();
  TickRow(form->dbgrdARPHD, 0);
  // A ticked receipt without a bank cannot be written, so New asks first. Yes takes the tick off,
  // and the Close below then has nothing left to ask about.
  answers.Answer(mrYes);
  ClickControl(form->btnNew);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Would you like to Cancel All Change?"});
  EXPECT_EQ(form->dbedtAmount->Text(), Money(0)) << "Cancel undoes the ticks";
  form->Close();
  ProcessEvents();
  EXPECT_EQ(RowsOf("DEPOSIT.DB"), 0);
}

TEST_F(ReconcileFormsTest, WithoutRightsNeitherFormTicksSavesOrDeletes) {
  AddDepositRow("A00001", "D", 100, {{"IsAR", Variant("A")}});
  // The receipt refers to the deposit by its number, TA00001, not by its key, A00001.
  AddReceipt("R00009", 100, "T", "TA00001");
  AddReconRows();
  // The window is made before the password switch and the rights change, so these meet only the
  // commands and forms used below.
  Main();
  ProgramSettings().gPasswordRequired = true;
  // Access to the two menu commands is all that is granted: the forms open, but there is no right
  // to add, modify or delete.
  TUserRights rights;
  rights.Access.Add("mnuARDep");
  rights.Access.Add("mnuAcctRec");
  upSetProgramRights(rights);
  auto* form = Open<TfrmARDep>("mnuARDep", "frmARDep");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Deposit().Key(), "A00001") << "no new deposit without the add right";
  // Row 0 is the receipt already in the deposit, so Space would untick it and bring the total to
  // 0. It stays at 100.
  TickRow(form->dbgrdARPHD, 0);
  EXPECT_EQ(form->Deposit().Total(), Currency(100));
  // The Yes would let a deletion through if the question came up. The texts hold only the refusal,
  // so the right is checked before the user is asked.
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"You do not have the access right to modify.",
                                                       "You do not have the access right to delete."}));
  EXPECT_EQ(ufCompanyField("DEPOSIT.DB", "A00001", "AMOUNT"), "100");
  form->Close();
  ProcessEvents();
  answers.Clear();

  auto* recon = Open<TfrmAcctRec>("mnuAcctRec", "frmAcctRec");
  ASSERT_NE(recon, nullptr);
  Choose(recon->dblkpcboBank, "B1  First Bank");
  TickRow(recon->dbgrdDepandCrdt, 0);
  EXPECT_EQ(recon->uEdtClearDep->Text(), "");
  // With a statement balance typed, a missing statement cannot be what stops the save.
  recon->uEdtStEndBal->SetText("0");
  ClickControl(recon->btnSave);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"You do not have the access right to modify.",
                                                       "You do not have the access right to modify."}));
  EXPECT_EQ(ufCompanyField("BANK.DB", "B00001", "LAST_BAL"), "0");
}

TEST_F(ReconcileFormsTest, TheReconciliationSavesOnlyWithoutDiscrepancyAndStampsWhatWasTicked) {
  AddReconRows();
  auto* form = Open<TfrmAcctRec>("mnuAcctRec", "frmAcctRec");
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->btnSave->Enabled());
  Choose(form->dblkpcboBank, "B1  First Bank");
  EXPECT_FALSE(form->dblkpcboBank->Enabled());
  EXPECT_FALSE(form->uEdtOpenBal->ReadOnly()) << "LAST_BAL 0: the opening balance is typed";
  form->uEdtOpenBal->SetText("1000");
  form->uEdtServChrg->SetText("10");
  // Plays leaving the charge field. The charge has no account yet, which is accepted here and
  // refused only by the save.
  form->upEntryExit(TReconEntryKind::ServiceCharge);
  form->uEdtIntrstEarn->SetText("5");
  Choose(form->dblkpIntrstEarn, "7100  Other Income and Adjustments");
  // An adjustment may be negative; it then lowers the cleared balance.
  form->uEdtAdjust->SetText("-2");
  Choose(form->dblkpDiff, "6100  Adjustments and Discounts");
  for (TTickGrid* grid : {form->dbgrdDepandCrdt, form->dbgrdNonAPWdrw, form->dbgrdChkandPay, form->dbgrdChecks}) {
    TickRow(grid, 0);
  }
  EXPECT_EQ(form->uEdtClearDep->Text(), Money(300)) << "a deposit and a receipt";
  EXPECT_EQ(form->lblClearDep->Caption(), "2");
  EXPECT_EQ(form->uEdtNonAPWdrw->Text(), Money(50));
  EXPECT_EQ(form->uEdtClearPay->Text(), Money(120));
  // 1,000 opening + 300 deposits - 50 withdrawn - 120 paid - 10 charge + 5 interest - 2 adjustment
  // = 1,123.
  EXPECT_EQ(form->uEdtClearBal->Text(), Money(1123));
  EXPECT_EQ(form->uEdtDiff->Text(), "") << "no statement typed";
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();

  // Refusals: no statement, a charge without an account, a discrepancy.
  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "APPHD.DB", "ARPHD.DB", "BANK.DB", "RECON.DB"});
  ClickControl(form->btnSave);
  // The statement now agrees, so the second click gets past the first refusal and stops at the
  // charge without an account.
  form->uEdtStEndBal->SetText("1123");
  EXPECT_EQ(form->uEdtDiff->Text(), Money(0));
  ClickControl(form->btnSave);
  Choose(form->dblkpServChrg, "6200  Office Expenses");
  form->uEdtStEndBal->SetText("1120");
  // Statement less cleared balance: 1,120 - 1,123 = -3.
  EXPECT_EQ(form->uEdtDiff->Text(), ufAmountCellText(Currency(-3)));
  ClickControl(form->btnSave);
  // The refusal over a discrepancy switches Save off; typing a new statement balance below makes
  // it usable again.
  EXPECT_FALSE(form->btnSave->Enabled());
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{std::string(kStatementRequired),
                                                       "Please select an Account to Reconsile.", kDiscrepancyNotZero}));
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "APPHD.DB", "ARPHD.DB", "BANK.DB", "RECON.DB"}), before);
  answers.Clear();

  form->uEdtStEndBal->SetText("1123");
  ClickControl(form->btnSave);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(ufCompanyField("BANK.DB", "B00001", "LAST_BAL"), "1123");
  EXPECT_EQ(ufCompanyField("DEPOSIT.DB", "D00001", "FLAG"), "T");
  EXPECT_EQ(ufCompanyField("ARPHD.DB", "R00001", "FLAG1"), "T");
  EXPECT_EQ(ufCompanyField("APPHD.DB", "P00001", "FLAG"), "T");
  EXPECT_EQ(RowsOf("RECON.DB"), 1);
  EXPECT_EQ(RowsOf("DEPOSIT.DB"), 5) << "two rows and three entries";
  EXPECT_TRUE(form->dblkpcboBank->Enabled()) << "back to choosing an account";

  // The next one opens on the saved balance, which cannot be changed.
  Choose(form->dblkpcboBank, "B1  First Bank");
  EXPECT_TRUE(form->uEdtOpenBal->ReadOnly());
  EXPECT_EQ(form->uEdtOpenBal->Text(), Money(1123));
  // One row is just the captions: the deposit ticked before is gone from the list too.
  EXPECT_EQ(form->dbgrdDepandCrdt->RowCount(), 1) << "the interest entry, reconciled, is not listed";
}

TEST_F(ReconcileFormsTest, CancelAndCloseNeverSaveTicksBehindTheUsersBack) {
  AddReconRows();
  auto* form = Open<TfrmAcctRec>("mnuAcctRec", "frmAcctRec");
  ASSERT_NE(form, nullptr);
  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "APPHD.DB", "ARPHD.DB", "BANK.DB", "RECON.DB"});
  Choose(form->dblkpcboBank, "B1  First Bank");
  // Mark All works on the page in front, so the payments page is brought up first; its one payment
  // gives 120.
  form->tbnAcctRecon->SetActivePage(form->tabs[2]);
  ClickControl(form->btnMarkAll);
  EXPECT_EQ(form->uEdtClearPay->Text(), Money(120));
  EXPECT_FALSE(form->btnMarkAll->Enabled());
  answers.Answer(mrYes);
  ClickControl(form->btnCancel);
  EXPECT_EQ(form->uEdtClearPay->Text(), "");
  EXPECT_TRUE(form->dblkpcboBank->Enabled());

  // Close with ticks asks: Cancel stays, No gives them up.
  Choose(form->dblkpcboBank, "B1  First Bank");
  TickRow(form->dbgrdDepandCrdt, 0);
  // The typed statement and the tick are both unsaved when Close is called.
  form->uEdtStEndBal->SetText("200");
  answers.Answer(mrCancel);
  form->Close();
  ProcessEvents();
  // Cancel as the answer has to stop the closing itself, so the same form pointer can be closed
  // again with No.
  EXPECT_TRUE(IsOpen("frmAcctRec"));
  answers.Answer(mrNo);
  form->Close();
  ProcessEvents();
  EXPECT_FALSE(IsOpen("frmAcctRec"));
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Would you like to Cancel All Change?",
                                                       "Do you want to save this reconciliation?",
                                                       "Do you want to save this reconciliation?"}));
  // The snapshot dates from before the first account was chosen, so it covers Mark All, Cancel and
  // both attempts to close.
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "APPHD.DB", "ARPHD.DB", "BANK.DB", "RECON.DB"}), before);

  // Country 15 reconciles no receipts.
  ProgramSettings().gCountry = kCountryUSA;
  // The earlier form is closed, so this one is opened under the new country.
  form = Open<TfrmAcctRec>("mnuAcctRec", "frmAcctRec");
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->tabs[3]->TabVisible());
  form->Close();
  ProcessEvents();
}

TEST_F(ReconcileFormsTest, BothFormsFitTheScreenAt1280x800And1024x768) {
  AddReconRows();
  AddReceipt("R00002", 250, "F");
  const std::pair<int, int> sizes[] = {{1280, 800}, {1024, 768}};
  Main();
  for (const auto& [width, height] : sizes) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The window is put into its normal state first, so that the bounds set next apply to it and
    // not to a maximised window.
    Main().SetWindowState(wsNormal);
    Main().SetBounds(0, 0, width, height);
    ProcessEvents();
    auto* deposit = Open<TfrmARDep>("mnuARDep", "frmARDep");
    ASSERT_NE(deposit, nullptr);
    TickRow(deposit->dbgrdARPHD, 0);
    ProcessEvents();
    ExpectWithin(deposit->pnlHeader, "ARDep " + size);
    ExpectWithin(deposit->pnlButtons, "ARDep " + size);
    upScreenshotForm(deposit, "ARDep-" + size, false);
    // Cancel asks because a receipt is ticked. Yes drops the tick, so the form closes without
    // writing and the next size starts from the same rows.
    answers.Answer(mrYes);
    ClickControl(deposit->btnCancel);
    deposit->Close();
    ProcessEvents();

    auto* recon = Open<TfrmAcctRec>("mnuAcctRec", "frmAcctRec");
    ASSERT_NE(recon, nullptr);
    Choose(recon->dblkpcboBank, "B1  First Bank");
    TickRow(recon->dbgrdDepandCrdt, 0);
    recon->uEdtServChrg->SetText("10");
    ProcessEvents();
    for (TControl* panel : std::initializer_list<TControl*>{recon->pnlTop, recon->pnlTotals, recon->pnlButtons}) {
      ExpectWithin(panel, "AcctRec " + panel->Name() + " " + size);
    }
    upScreenshotForm(recon, "AcctRec-" + size, false);
    // No gives up the tick and the charge; a save would take the deposit off the list that the
    // second size needs.
    answers.Answer(mrNo);
    recon->Close();
    ProcessEvents();
  }
}

}  // namespace
}  // namespace norvik::test
