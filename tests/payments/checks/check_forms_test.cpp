// The check manager, the check status dialog and check entry over the
// fixture company (Taiwan), offscreen, opened from their menu commands and
// driven through their controls, the modal dialog and the scripted message
// boxes. With NORVIK_SCREENSHOT_DIR set, the forms are painted at the
// screen's size.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/forms/date_edit.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/ledger_tables.h"
#include "payments/forms/check_dialog.h"
#include "payments/forms/check_entry_form.h"
#include "payments/forms/check_manager_form.h"
#include "payments/forms/payment_forms.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// The lines of a journal as "account D|C amount", in key order.
std::vector<std::string> EntryJournalLines(const std::string& JourHdId) {
  // The whole journal-line table is scanned and filtered by header id, so an id that has no lines
  // gives an empty vector. The delete check in the entry test relies on that.
  std::vector<std::string> lines;
  TCTable table(nullptr);
  upOpenCompanyTable(table, "JOURDT.DB");
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("JourHd_Id")->AsString() != JourHdId) continue;
    // The side comes from which column is null, not from the amount. A row for 1210 with a null
    // Debit_Amt and 1000 in Credit_Amt reads "1210 C 1000".
    const bool debit = !table.FieldByName("Debit_Amt")->IsNull();
    lines.push_back(table.FieldByName("Acct_No")->AsString() + (debit ? " D " : " C ") +
                    ToString(table.FieldByName(debit ? "Debit_Amt" : "Credit_Amt")->AsCurrency()));
  }
  table.Close();
  return lines;
}

// Each test gets its own company, clock, answers and form registry, while program settings and the
// modal hook live outside the fixture. The constructor therefore sets the user, country and
// language again, and the destructor clears the hook.
class CheckFormsTest : public ::testing::Test {
 protected:
  CheckFormsTest() {
    EnsureShellApplication();
    upRegisterPaymentForms(services);
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gCountry = kCountryTaiwan;
    ProgramSettings().gLanguage = Taiwanese;
    customer = ufCompanyField("CUSTOMER.DB", company.CustomerId(), "CUST_NAME");
    // Check entry picks this bank by its number "B1" and is expected to store its name, "First
    // Bank", on the check.
    upAddCompanyRow("BANK.DB", {{"BANK_ID", "B00001"}, {"BANK_NO", "B1"}, {"BANK_NAME", "First Bank"},
                                {"ACCT_NO", "1120"}});
  }
  ~CheckFormsTest() override {
    // This runs in the destructor body, while company, answers and services still exist, because
    // members are destroyed only after it. A hook left in place could answer a dialog of a later
    // test.
    SetModalHook({});
    upFreeTestMainWindow(main_);
  }
  // The dialog test never calls this, so the destructor then hands over a null main_.
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  // Writes the ARBATCH row directly, with no history row and no journal. Such a check starts with
  // an empty JOURHD_ID and nothing to roll back to. The cash date decides whether the manager's
  // default range shows it.
  void AddCheck(const char* Id, const char* No, const char* Status, TDateTime CashDate, int Amount = 1000) {
    TCTable table(nullptr);
    upOpenCompanyTable(table, "ARBATCH.DB");
    table.Append();
    table.FieldByName("BAT_ID")->SetAsString(Id);
    table.FieldByName("CHECK_NO")->SetAsString(No);
    table.FieldByName("CUST_NAME")->SetAsString(customer);
    table.FieldByName("CHECK_AMT")->SetAsCurrency(Currency(Amount));
    table.FieldByName("STATUS")->SetAsString(Status);
    table.FieldByName("TRAN_TYPE")->SetAsString("C");
    table.FieldByName("CASH_DATE")->SetAsDateTime(CashDate);
    table.FieldByName("LAST_UPDATE")->SetAsDateTime(EncodeDate(2004, 3, 1));
    table.Post();
    table.Close();
  }
  std::string CheckField(const std::string& Id, const char* Field) { return ufCompanyField("ARBATCH.DB", Id, Field); }
  static void Choose(TComboBox* Combo, const std::string& Item) {
    Combo->SetItemIndex(Combo->Items().IndexOf(Item));
    // OnChange is called by hand so that the form reacts as it would to a user's pick. A combo
    // with no handler is only set.
    if (Combo->OnChange) Combo->OnChange(Combo);
  }
  // The next modal dialog gets the interest or fee Amount and OK.
  void AnswerDialog(const std::string& Amount, const char* Screenshot = nullptr) {
    // Amount and Screenshot are captured by value because the hook runs later, when a button opens
    // the dialog and this function has long returned. Modal forms of another type fail the cast
    // and are left alone.
    SetModalHook([Amount, Screenshot](TForm* Form) {
      auto* dialog = dynamic_cast<TfrmChkDialog*>(Form);
      if (dialog == nullptr) return;
      // The amount has to be in the edit before the result becomes mrOk, since the dialog
      // validates that text when it closes with OK.
      dialog->edtInterest->SetText(Amount);
      if (Screenshot != nullptr) upScreenshotForm(dialog, Screenshot);
      dialog->SetModalResult(mrOk);
    });
  }

  // Declared first, so it is built before the other members and destroyed after them. The
  // constructor body already reads and writes its tables.
  TFixtureCompany company;
  // The manager's default dates depend on this day: 31 March 2004 gives 1 February to 2 July 2004.
  FixedClock clock{2004, 3, 31};
  TScriptedAnswerer answers;
  TShellServices services;
  TfrmMain* main_ = nullptr;
  std::string customer;
};

TEST_F(CheckFormsTest, TheManagerListsByRangeAndStatusAndWalksACheckThroughItsButtons) {
  AddCheck("K00001", "CH-1", "Received", EncodeDate(2004, 4, 10));
  AddCheck("K00002", "CH-2", "Deposit", EncodeDate(2004, 5, 1));
  AddCheck("K00003", "CH-3", "Received", EncodeDate(2004, 12, 1));
  // Taken before the form opens, so the later comparison covers opening it as well as both filter
  // changes.
  const std::string stored = ufCompanySnapshot({"ARBATCH.DB", "CHKHIST.DB"});
  auto* form = ufOpenFromMenu<TfrmChkManagerAR>(Main(), "mnuARCheckManager", "frmChkManagerAR");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->edtDateFrom->DateValue(), EncodeDate(2004, 2, 1));
  EXPECT_EQ(form->edtDateTo->DateValue(), EncodeDate(2004, 7, 2));
  // CH-3 is missing because its cash date, 1 December, lies after the default end of 2 July.
  EXPECT_EQ(GridColumn(form->grdDetails, 0), (std::vector<std::string>{"CH-1", "CH-2"}));

  // Filtering by status writes no row.
  Choose(form->cbxCheckStatus, "Deposit");
  EXPECT_EQ(GridColumn(form->grdDetails, 0), (std::vector<std::string>{"CH-2"}));
  // The deposited check is now the only row, and a deposited check can bounce or be cashed but not
  // be deposited again.
  EXPECT_TRUE(form->btnBounce->Enabled());
  EXPECT_TRUE(form->btnCash->Enabled());
  EXPECT_FALSE(form->btnDeposit->Enabled());
  Choose(form->cbxCheckStatus, "All");
  EXPECT_EQ(ufCompanySnapshot({"ARBATCH.DB", "CHKHIST.DB"}), stored);

  // A Received check without history.
  ASSERT_EQ(form->tblChecks->FieldByName("BAT_ID")->AsString(), "K00001");
  for (TButton* button : {form->btnDeposit, form->btnDiscount, form->btnTransfer}) EXPECT_TRUE(button->Enabled());
  // Back and History stay off because AddCheck wrote no history row. Bounce and Cash are not
  // offered to a Received check.
  for (TButton* button : {form->btnBounce, form->btnCash, form->btnBack, form->btnHistory}) {
    EXPECT_FALSE(button->Enabled()) << button->Name();
  }

  // Discount through the dialog; then the history and Back.
  AnswerDialog("10", "chk-dialog");
  // The hook had to be set before this click, because the dialog is shown and answered while the
  // click is being handled.
  ClickControl(form->btnDiscount);
  // The streamed front() is evaluated only when the expectation fails, so it is never called on an
  // empty list.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(CheckField("K00001", "STATUS"), "Discount");
  // The interest of 10 goes to 8100 and the remaining 990 to 1110, which together balance the 1000
  // credited to 1210.
  EXPECT_EQ(EntryJournalLines(CheckField("K00001", "JOURHD_ID")),
            (std::vector<std::string>{"8100 D 10", "1110 D 990", "1210 C 1000"}));
  // The list must still stand on the same check after the change, since the History and Back
  // clicks below act on the current row.
  EXPECT_EQ(form->tblChecks->FieldByName("BAT_ID")->AsString(), "K00001");
  EXPECT_TRUE(form->btnBack->Enabled());
  EXPECT_TRUE(form->btnHistory->Enabled());
  EXPECT_TRUE(form->btnBounce->Enabled());
  ClickControl(form->btnHistory);
  EXPECT_TRUE(form->pnlHist->Visible());
  // History holds the status the check had before the change, so after one discount it shows
  // Received and not Discount.
  EXPECT_EQ(GridColumn(form->grdHist, 1), (std::vector<std::string>{"Received"}));
  upScreenshotForm(form, "chk-manager-history");

  // The answer is queued first because Back asks its question during the click.
  answers.Answer(mrYes);
  ClickControl(form->btnBack);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Are you sure you want to roll back to status: Received"}));
  EXPECT_EQ(CheckField("K00001", "STATUS"), "Received");
  // The check had no journal before the discount, so rolling back leaves the id empty.
  EXPECT_EQ(CheckField("K00001", "JOURHD_ID"), "");
  // Rolling back used up the only history row, so there is nothing further to go back to and the
  // history panel closes.
  EXPECT_FALSE(form->btnBack->Enabled());
  EXPECT_FALSE(form->pnlHist->Visible());

  // From after To is refused and the old date comes back.
  answers.Clear();
  // The handlers are called directly, Enter before Exit, because a refused date is replaced by the
  // one that stood on entering. 1 August is later than the To date of 2 July.
  form->edtDateFromEnter(form->edtDateFrom);
  form->edtDateFrom->upSetDate(EncodeDate(2004, 8, 1));
  form->edtDateFromExit(form->edtDateFrom);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Date To must be bigger than Date From..."}));
  EXPECT_EQ(form->edtDateFrom->DateValue(), EncodeDate(2004, 2, 1));

  // Without the rights nothing changes.
  answers.Clear();
  ProgramSettings().gPasswordRequired = true;
  ProgramSettings().gModifyRights.Clear();
  // Zero is a valid amount, so the one message expected can only be about the missing right.
  AnswerDialog("0");
  ClickControl(form->btnDeposit);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"You do not have the access right to modify."}));
  EXPECT_EQ(CheckField("K00001", "STATUS"), "Received");
  // The fixture's constructor does not reset this flag, so it is switched off here for tests that
  // follow in the same process.
  ProgramSettings().gPasswordRequired = false;
}

TEST_F(CheckFormsTest, TheManagerServesTheTaiwaneseLanguageOnly) {
  ProgramSettings().gLanguage = English;
  EXPECT_EQ(ufOpenFromMenu<TfrmChkManagerAR>(Main(), "mnuARCheckManager", "frmChkManagerAR"), nullptr);
  // Pending events are run before the lookup, so a form that is released through the queue is
  // already gone.
  ProcessEvents();
  EXPECT_EQ(Main().ChildForm("frmChkManagerAR"), nullptr);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"This Check Management option is for Taiwanese version only"}));

  // A status list of seven names tells the developer; no check offers an action.
  answers.Clear();
  ProgramSettings().gLanguage = Taiwanese;
  // A valid list has eight names, one for each status, so seven make the whole list unusable. It
  // is stored before the form opens so that the form meets it on loading.
  upSetCompanySetting(kCheckStatusRsc, "RscMemo", "A, B, C, D, E, F, G");
  // An empty status counts as unknown without a prompt, which leaves the list fault as the only
  // message.
  AddCheck("K00001", "CH-1", "", EncodeDate(2004, 4, 10));
  auto* form = ufOpenFromMenu<TfrmChkManagerAR>(Main(), "mnuARCheckManager", "frmChkManagerAR");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{kCheckStatusListFault}));
  for (TButton* button : {form->btnDeposit, form->btnDiscount, form->btnCash, form->btnTransfer, form->btnBounce}) {
    EXPECT_FALSE(button->Enabled()) << button->Name();
  }
}

TEST_F(CheckFormsTest, TheDialogPrefillsByChangeAndRefusesBadAmountsAndMissingVendors) {
  auto* dialog = new TfrmChkDialog(nullptr);
  // Action and CheckStatus are set before upSetupForAction, which derives the caption, accounts
  // and row layout from the pair.
  dialog->Action = csBounce;
  dialog->CheckStatus = csDiscount;
  dialog->upSetupForAction();
  EXPECT_EQ(dialog->Caption(), "AR Bounce after Discount");
  EXPECT_EQ(dialog->cbxAccount1->Text(), "1200");
  EXPECT_EQ(dialog->cbxAccount2->Text(), "1110");
  EXPECT_EQ(dialog->lblInterest->Caption(), "Guarantee Letter Fee");
  // A bounce after a discount shows the first account above the amount, while a plain discount
  // shows the amount first, so the controls move with the action.
  EXPECT_LT(dialog->cbxAccount1->Top(), dialog->edtInterest->Top());
  EXPECT_EQ(dialog->ClientHeight(), 200);
  for (const char* bad : {"-5", "abc", ""}) {
    SCOPED_TRACE(bad);
    answers.Clear();
    dialog->edtInterest->SetText(bad);
    dialog->SetModalResult(mrOk);
    // Starts as true in every round, so the close query itself has to turn it false.
    bool canClose = true;
    dialog->FormCloseQuery(dialog, canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(answers.Texts().size(), 1u);
    // A refused entry is replaced by "0" and not left standing.
    EXPECT_EQ(dialog->edtInterest->Text(), "0");
  }
  // Cancel checks nothing.
  answers.Clear();
  dialog->edtInterest->SetText("-5");
  dialog->SetModalResult(mrCancel);
  bool canClose = true;
  dialog->FormCloseQuery(dialog, canClose);
  EXPECT_TRUE(canClose);
  EXPECT_TRUE(answers.Texts().empty());
  dialog->edtInterest->SetText("5");
  dialog->SetModalResult(mrOk);
  dialog->FormCloseQuery(dialog, canClose);
  EXPECT_TRUE(canClose);
  EXPECT_EQ(dialog->Change().Amount, Currency(5));
  dialog->Free();

  // A transfer waits for a vendor that exists.
  auto* transfer = new TfrmChkDialog(nullptr);
  transfer->Action = csTransfer;
  transfer->CheckStatus = csReceived;
  transfer->upSetupForAction();
  EXPECT_EQ(transfer->cbxAccount1->Text(), "2110");
  for (const char* vendor : {"", "NOSUCH"}) {
    answers.Clear();
    // For a transfer the second combo takes a vendor number instead of an account. Both an empty
    // entry and a number that matches no vendor are refused.
    transfer->cbxAccount2->SetText(vendor);
    transfer->SetModalResult(mrOk);
    canClose = true;
    transfer->FormCloseQuery(transfer, canClose);
    EXPECT_FALSE(canClose) << vendor;
    EXPECT_EQ(answers.Texts(), (std::vector<std::string>{kVendorRequired}));
  }
  transfer->cbxAccount2->SetText(fixture::kVendorNo);
  canClose = true;
  transfer->FormCloseQuery(transfer, canClose);
  EXPECT_TRUE(canClose);
  // The number typed by the user is resolved to the vendor's key, which is what the change
  // carries.
  EXPECT_EQ(transfer->Change().VendId, company.VendorId());
  transfer->Free();

  // A missing default account refuses the set-up.
  ProgramSettings().gAcctDepositBank = "";
  auto* cash = new TfrmChkDialog(nullptr);
  cash->Action = csCash;
  cash->CheckStatus = csDeposit;
  EXPECT_THROW(cash->upSetupForAction(), Exception);
  // The exception came from the set-up call and not from the constructor, so the ownerless dialog
  // still has to be freed.
  cash->Free();
}

TEST_F(CheckFormsTest, CheckEntryWritesTheCheckWithItsJournalAndLocksAMovedCheck) {
  auto* form = ufOpenFromMenu<TfrmCheckEntryAR>(Main(), "mnuCheckEntryAR", "frmCheckEntryAR");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->edtStatus->Text(), kNewCheckStatus);
  // A new check has its key before it is saved. Looking that key up gives "(none)" until the row
  // is written.
  const std::string batId = form->Check().Key();
  auto fill = [&] {
    TypeInto(form->edtCheckNo, "E-1");
    form->cbxCheckType->SetText("Cash Check");
    Choose(form->cbxCustVend, customer);
    form->edtCheckAmt->SetText("500");
    Choose(form->cbxBankName, "B1");
    Choose(form->cbxOffsetAcct, "1200");
  };
  fill();
  upScreenshotForm(form, "chk-entry");
  // The customer has no notes receivable account: nothing is saved.
  ClickControl(form->btnSave);
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"Customer Notes Receivable account is empty... Cancel posting."}));
  EXPECT_EQ(CheckField(batId, "CHECK_NO"), "(none)");

  // The account is added behind the open form. The refused save kept the input, so a second click
  // is enough and must pick up the new customer data.
  upSetCompanyFields("CUSTOMER.DB", company.CustomerId(), {{"AcctNotesReceivable", Variant("1210")}});
  answers.Clear();
  ClickControl(form->btnSave);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  const std::string journal = CheckField(batId, "JOURHD_ID");
  const std::string number = CheckField(batId, "JOUR_NO");
  EXPECT_EQ(CheckField(batId, "STATUS"), "Received");
  EXPECT_EQ(CheckField(batId, "BANK_NAME"), "First Bank");
  EXPECT_EQ(CheckField(batId, "NOTE"), "Notes Receivable from " + customer + ", [Check Entry]");
  // The customer's notes receivable account is debited and the chosen offset account credited.
  EXPECT_EQ(EntryJournalLines(journal), (std::vector<std::string>{"1210 D 500", "1200 C 500"}));

  // A changed amount keeps the journal and replaces its lines.
  form->edtCheckAmt->SetText("600");
  ClickControl(form->btnSave);
  // Saving again reuses the journal's id and number. Only the new lines for 600 remain, not those
  // for 500 beside them, and the header total follows.
  EXPECT_EQ(CheckField(batId, "JOURHD_ID"), journal);
  EXPECT_EQ(CheckField(batId, "JOUR_NO"), number);
  EXPECT_EQ(EntryJournalLines(journal), (std::vector<std::string>{"1210 D 600", "1200 C 600"}));
  EXPECT_EQ(ufCompanyField("JOURHD.DB", journal, "Total_Debit_Amt"), "600");

  // Moved on in the manager: locked here.
  upSetCompanyFields("ARBATCH.DB", batId, {{"STATUS", Variant("Deposit")}});
  form->upShowCheck(batId);
  EXPECT_TRUE(form->Locked());
  EXPECT_FALSE(form->btnSave->Enabled());
  EXPECT_FALSE(form->btnDelete->Enabled());
  EXPECT_FALSE(form->cbxCustVend->Enabled());
  answers.Clear();
  // The key goes to the focused control. On a locked check it brings a message, and the stored
  // number stays as it was.
  FocusControlForTest(form->edtCheckNo);
  PressKey('A');
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{kCheckLocked}));
  EXPECT_EQ(CheckField(batId, "CHECK_NO"), "E-1");

  // Back to Received: delete takes the check and its journal together.
  upSetCompanyFields("ARBATCH.DB", batId, {{"STATUS", Variant("Received")}});
  // The row was changed behind the form, so it has to be shown again before the lock is lifted and
  // Delete can be clicked.
  form->upShowCheck(batId);
  answers.Clear();
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  EXPECT_EQ(CheckField(batId, "CHECK_NO"), "(none)");
  EXPECT_EQ(ufCompanyField("JOURHD.DB", journal, "Jour_No"), "(none)");
  EXPECT_TRUE(EntryJournalLines(journal).empty());
}

TEST_F(CheckFormsTest, AnIncompleteNewCheckIsGivenUpAfterTheQuestionBeforeMovingOn) {
  AddCheck("K00001", "CH-1", "Received", EncodeDate(2004, 4, 10));
  auto* form = ufOpenFromMenu<TfrmCheckEntryAR>(Main(), "mnuCheckEntryAR", "frmCheckEntryAR");
  ASSERT_NE(form, nullptr);
  const std::string newKey = form->Check().Key();
  TypeInto(form->edtCheckNo, "HALF");
  EXPECT_TRUE(form->Modified());
  // No: the form stays on the new check.
  answers.Answer(mrOk).Answer(mrNo);
  // The two queued answers are used in order: OK for the notice about missing data, then No for
  // the question about cancelling.
  ClickControl(form->btnPrior);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{kEnterAllData, "Do you want to Cancel all change?"}));
  EXPECT_EQ(form->Check().Key(), newKey);
  // Yes: it is given up and nothing was written.
  answers.Clear();
  answers.Answer(mrOk).Answer(mrYes);
  ClickControl(form->btnPrior);
  // Prior lands on the only stored check once the unfinished one has been dropped.
  EXPECT_EQ(form->Check().Key(), "K00001");
  EXPECT_EQ(CheckField(newKey, "CHECK_NO"), "(none)");
  EXPECT_EQ(form->edtCheckNo->Text(), "CH-1");
}

}  // namespace
}  // namespace norvik::test
