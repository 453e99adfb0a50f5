// The receipts form offscreen on the fixture company, opened from its menu
// command: a receipt applied automatically and saved through the controls,
// reopened with the balances before it; the pre-payment questions; the paid
// amount and the check total refused below what is applied; country 8's
// deposit bank and country 14's moved checks; deleting the only receipt;
// drill-down to a missing id; the closed period and missing rights; a
// failure injected in the save; two workstations on one invoice. With
// NORVIK_SCREENSHOT_DIR set, the form and the check dialog are painted there.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/forms/lookup_dialog.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "documents/forms/sale_form.h"
#include "payments/forms/check_form.h"
#include "payments/forms/payment_forms.h"
#include "payments/forms/receipts_form.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/company_tables.h"
#include "support/document_tables.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "support/main_window_driver.h"
#include "support/report_class_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Every row of the tables a receipt touches, as text.
std::string ReceiptTables() {
  // Tests take this text before an action and compare it afterwards, to show that a refused or
  // failed action wrote nothing. AUDITLOG.DB and BANK.DB are not in the list, so changes there
  // don't show up in it.
  return ufCompanySnapshot({"ARPHD.DB", "ARPDT.DB", "ARBATCH.DB", "INVOHD.DB", "CUSTOMER.DB"});
}

// Gives each test its own company, services and main window. The program settings and the rights
// are shared by the whole process, so they are set on the way in and put back on the way out.
class ReceiptsFormTest : public ::testing::Test {
 protected:
  ReceiptsFormTest() {
    EnsureTestApplication();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gLanguage = English;
    s.gCountry = 1;
    s.gMultipleCurrency = false;
    s.gGLClosingDate = 0;
    // The form reads this on activation and tries to show the id in it, so a value left behind
    // would send Open to some other receipt.
    s.gDrillDownNo.clear();
    upSetAllTestRights();
    customerId = company.CustomerId();
    // The payment forms go into the services before the main window is built with them. A test
    // that needs other forms adds them to the same object later.
    upRegisterPaymentForms(services);
    ufTestMainWindow(main_, company.DataModule(), services);
  }
  ~ReceiptsFormTest() override {
    // The hook goes first: hooks set by the tests capture locals of the test body by reference,
    // and those no longer exist here.
    SetModalHook({});
    // The window is freed in the destructor's body, while the company and the services, destroyed
    // after it as members, are still there for the window to use.
    upFreeTestMainWindow(main_);
    TProgramSettings& s = ProgramSettings();
    s.gLanguage = English;
    s.gCountry = 1;
    s.gGLClosingDate = 0;
    s.gDrillDownNo.clear();
    upSetAllTestRights();
  }

  // An invoice of the fixture customer with this balance.
  void AddInvoice(const std::string& Key, Currency Balance, const char* Kind = "INVOICE") {
    upAddSalesDocument(customerId, Key, Kind, Balance);
  }
  // Three open invoices totalling 140. Paying 100 in this order covers 60 and 30 in full and
  // leaves 10 for the third. Tests that read the customer's balance set it themselves through
  // SetCustomerBalance.
  void AddInvoices() {
    AddInvoice(invoices[0], 60);
    AddInvoice(invoices[1], 30);
    AddInvoice(invoices[2], 50);
  }
  void SetCustomerBalance(Currency Balance) {
    upSetCompanyFields("CUSTOMER.DB", customerId, {{"CURR_BAL", Variant(Balance)}});
  }
  Currency CustomerBalance() { return ufCompanyRow("CUSTOMER.DB", customerId).Money("CURR_BAL"); }
  // The balances come in the order of the invoices member, so a test can compare them with a plain
  // list.
  std::vector<Currency> InvoiceBalances() {
    std::vector<Currency> out;
    for (const std::string& k : invoices) out.push_back(ufCompanyRow("INVOHD.DB", k).Money("BALANCE"));
    return out;
  }

  // Goes through the menu command and then runs the activation handler itself. A function that
  // returns a value can't use ASSERT, so a missing form is reported here and comes back as null;
  // callers must check it before going on.
  TfrmReceipts* Open() {
    auto* form = ufOpenFromMenu<TfrmReceipts>(*main_, "mnuCash", "frmReceipts");
    EXPECT_NE(form, nullptr);
    if (form != nullptr) {
      form->FormActivate(nullptr);
      ProcessEvents();
    }
    return form;
  }
  // Setting the text alone doesn't choose anything; the exit handler does the lookup. Questions
  // about pre-payments or missing invoices come up inside this call, so their answers must be
  // queued before it.
  static void ChooseCustomer(TfrmReceipts* Form, const std::string& Name = "Fixture Customer") {
    Form->dblkpCust_Name->SetText(Name);
    Form->dblkpCust_NameExit(nullptr);
    ProcessEvents();
  }
  // Runs the enter and exit handlers around the text, as moving the focus would. The amount is
  // accepted or refused in the exit step, where a refused one is replaced by the previous amount.
  static void TypePaid(TfrmReceipts* Form, const std::string& Amount) {
    Form->dbedtPaid_AmtEnter(nullptr);
    Form->dbedtPaid_Amt->SetText(Amount);
    Form->dbedtPaid_AmtExit(nullptr);
  }
  static void AutoApply(TfrmReceipts* Form) {
    Form->chkAutoApply->SetChecked(true);
    Form->chkAutoApplyClick(nullptr);
  }
  // A receipt of the customer saved through the store: Paid received,
  // applied automatically when Apply.
  std::string StoredReceipt(Currency Paid, bool Apply, std::vector<TDocRow> Checks = {}) {
    TPaymentStore store;
    TOpenPayment receipt;
    EXPECT_TRUE(store.NewPayment(TPaymentVariant::Receipt, customerId, receipt));
    receipt.Application.SetPaidTotal(Paid);
    // Without this step the whole paid amount stays unapplied, which is how the tests make a
    // pre-payment.
    if (Apply) receipt.Application.upAutoApply(true);
    Currency checks = 0;
    for (TDocRow& check : Checks) {
      TDocRow row;
      // The store prepares the row first and the given fields are laid over it, so a test passes
      // just the fields it cares about, such as number, amount and status.
      EXPECT_TRUE(store.NewCheck(receipt, row));
      for (const auto& [field, value] : check.Values()) row.Set(field, value);
      checks += row.Money("CHECK_AMT");
      receipt.Checks.push_back(row);
    }
    // The rows are pushed straight into the receipt, past the form that would add them up, so the
    // header's check total is set here. With no checks it is zero.
    receipt.Header.Set("CHECK_AMT", checks);
    const TStoreResult saved = store.Save(receipt);
    // A failed save is reported but doesn't stop the helper; the key is returned either way.
    EXPECT_TRUE(saved) << saved.Message;
    return receipt.Key();
  }
  void Screenshot(TForm* Form, const std::string& Name) {
    const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
    // Without the environment variable nothing is painted, so an ordinary run leaves no files.
    if (folder == nullptr) return;
    fs::create_directories(folder);
    EXPECT_TRUE(SaveScreenshot(Form->BoundsWidget()->window(), (fs::path(folder) / (Name + ".png")).string()));
  }
  // The form at the screen sizes the program supports; its controls stay
  // inside it.
  void ScreenshotSizes(TfrmReceipts* Form, const std::string& Name) {
    // The position checks run at both sizes whether or not a screenshot folder is set.
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      main_->SetWindowState(wsNormal);
      main_->SetBounds(0, 0, width, height);
      ProcessEvents();
      // The show handler runs again after the resize, and the events are processed, before
      // positions are read; otherwise they could still belong to the previous size.
      Form->FormShow(Form);
      ProcessEvents();
      for (TControl* control : std::initializer_list<TControl*>{Form->dbedtNote, Form->chkAutoApply, Form->dbcbxPaid_Type,
                                                                  Form->spbCheck, Form->btnClose, Form->dbedtTo_Apply}) {
        if (!control->Visible()) continue;
        QWidget* widget = control->BoundsWidget();
        // A control's own position is relative to its parent, which may be a panel. Mapping its
        // lower right corner to the form makes it comparable with the form's width and height.
        const QPoint right = widget->mapTo(Form->BoundsWidget(), QPoint(widget->width(), widget->height()));
        EXPECT_LE(right.x(), Form->BoundsWidget()->width()) << control->Name() << " " << width;
        EXPECT_LE(right.y(), Form->BoundsWidget()->height()) << control->Name() << " " << width;
      }
      Screenshot(main_, Name + "-" + std::to_string(width) + "x" + std::to_string(height));
    }
  }

  // Members are built in this order, so the date is fixed before the company is created. The date
  // also lies before the closing date of 31 March 2026 that the closed period test sets.
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  TShellServices services;
  // Filled by the constructor and freed by the destructor through upFreeTestMainWindow; the tests
  // must not delete it.
  TfrmMain* main_ = nullptr;
  std::string customerId;
  const std::vector<std::string> invoices{"900001", "900002", "900003"};
};

// Follows one receipt through its whole life: entered, applied, saved, shown again, changed in the
// grid, saved as an edit and printed. The later parts depend on the amounts the earlier ones left
// in the tables.
TEST_F(ReceiptsFormTest, AutoAppliedReceiptIsSavedThroughTheControlsAndReopened) {
  AddInvoices();
  SetCustomerBalance(140);
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Mode, 0);
  ChooseCustomer(form);
  ASSERT_TRUE(form->CustomerValid);
  // One heading row and the three invoices.
  EXPECT_EQ(form->grdInvohd->RowCount(), 4);
  EXPECT_EQ(form->lstAddress->Balance(), Currency(140));
  TypePaid(form, "100");
  // The address box already counts the typed amount, 140 less 100, although nothing has been saved
  // yet.
  EXPECT_EQ(form->lstAddress->Balance(), Currency(40));
  AutoApply(form);
  EXPECT_EQ(form->dbedtApplied->Text(), "100.00  ");
  EXPECT_EQ(form->dbedtTo_Apply->Text(), "0.00  ");
  ScreenshotSizes(form, "receipts");
  // The key is read before the save, because afterwards the form holds a fresh receipt and no
  // longer this one. Other tests do the same.
  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  ProcessEvents();
  // The text after << is evaluated only when the check fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();

  const TDocRow h = ufCompanyRow("ARPHD.DB", key);
  EXPECT_EQ(h.Text("BAT"), "N");
  EXPECT_EQ(h.Money("PAID_AMT"), Currency(100));
  EXPECT_EQ(h.Money("CASH_AMT"), Currency(100));
  EXPECT_EQ(h.Money("APPLIED"), Currency(100));
  EXPECT_EQ(h.Money("BALANCE"), Currency(0));
  EXPECT_EQ(h.Text("POST_FLAG"), "0");
  EXPECT_EQ(h.Text("TRAN_TYPE"), "Payment");
  std::vector<Currency> applied, due;
  for (const TDocRow& line : ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key)) {
    applied.push_back(line.Money("APPL_AMT"));
    due.push_back(line.Money("DUE_AMT"));
  }
  EXPECT_EQ(applied, (std::vector<Currency>{60, 30, 10}));
  // The due amount is the invoice's balance before this receipt, so the third line keeps 50
  // although just 10 was applied to it.
  EXPECT_EQ(due, (std::vector<Currency>{60, 30, 50}));
  EXPECT_EQ(InvoiceBalances(), (std::vector<Currency>{0, 0, 40}));
  // After the save the invoice rows hold no applied amount and no line id; the application is
  // recorded in the ARPDT lines.
  for (const std::string& k : invoices) {
    EXPECT_EQ(ufCompanyRow("INVOHD.DB", k).Money("APPL_AMT"), Currency(0));
    EXPECT_EQ(ufCompanyRow("INVOHD.DB", k).Text("ARPDT_ID"), "");
  }
  EXPECT_EQ(CustomerBalance(), Currency(40));
  EXPECT_TRUE(form->Store().InvariantFaults(TPaymentSide::Receivable).empty());
  // Saved, a fresh receipt waits.
  EXPECT_EQ(form->Mode, 0);
  EXPECT_TRUE(form->btnNext->Enabled());

  // Shown again: the documents show their balances before the receipt.
  form->upShowCurrent(key, nullptr);
  ASSERT_EQ(form->Mode, 1);
  std::vector<Currency> before, rowsApplied;
  for (const TApplyRow& r : form->Application().Rows()) {
    before.push_back(r.BalanceBefore);
    rowsApplied.push_back(r.Applied);
  }
  // The stored balances are now 0, 0 and 40. Adding back what this receipt applied, 60, 30 and 10,
  // gives the balances before it.
  EXPECT_EQ(before, (std::vector<Currency>{60, 30, 50}));
  EXPECT_EQ(rowsApplied, (std::vector<Currency>{60, 30, 10}));
  // Grid rows count the heading as row 0, so row 3 is the third invoice, which has index 2 in
  // Application().Rows().
  EXPECT_EQ(form->grdInvohd->Cells(6, 3), "50.00  ");
  EXPECT_EQ(form->dblkpCust_Name->Text(), "Fixture Customer");

  // Clearing one document's application in the grid is saved as a change.
  form->GridActive = true;
  form->grdInvohd->SetRow(3);
  answers.Answer(mrYes);
  // With the grid active, Delete clears the application of the selected row instead of deleting
  // the receipt. Here that takes away the 10 on the third invoice.
  form->btnDeleteClick(nullptr);
  EXPECT_EQ(form->Application().AppliedTotal(), Currency(90));
  form->GridActive = false;
  // Taken after the grid change, so the difference found below comes from the automatic save.
  const std::string snapshot = ReceiptTables();
  form->upAutoSave();
  EXPECT_NE(ReceiptTables(), snapshot);
  // The third invoice gets its 10 back and stands at 50 again; the other two stay paid.
  EXPECT_EQ(InvoiceBalances(), (std::vector<Currency>{0, 0, 50}));
  const std::vector<TDocRow> audit = ufCompanyRowsWhere("AUDITLOG.DB", "record_id", key);
  ASSERT_FALSE(audit.empty());
  EXPECT_EQ(audit.back().Text("type"), "Edit");

  // Print hands "B" and the receipt's id to the launcher: the receipt form
  // prints limited to this receipt.
  ASSERT_EQ(form->Payment().Key(), key);
  {
    // The block limits the recording to this one print, and its options name the table and id
    // field from which the printed rows are read.
    TPrintRecording printing;
    TRecordingOptions receipt;
    receipt.TableComponent = "dbtblArphd";
    receipt.TableName = "ARPHD.DB";
    receipt.IdField = "ARPHD_ID";
    printing.Classes.Add("TReceiptRpt", receipt);
    ClickControl(form->btnPrint);
    ProcessEvents();
    EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"TReceiptRpt"});
    EXPECT_EQ(PrintedRows(), std::vector<std::vector<std::string>>{{key}});
  }
  form->Close();
  ProcessEvents();
}

TEST_F(ReceiptsFormTest, PrePaymentQuestions) {
  AddInvoices();
  // 50 received and nothing applied: the open remainder is what makes the form ask about a
  // pre-payment.
  const std::string prepaid = StoredReceipt(50, false);
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  // Queued before the customer is chosen, because the question is asked and answered inside that
  // call.
  answers.Answer(mrYes);
  ChooseCustomer(form);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "This customer has a pre-payment transaction.  YES: to apply payment to existing transaction.  NO:  to "
            "enter new payment transaction.  CANCEL: to select another customer.");
  EXPECT_EQ(form->Mode, 1);
  EXPECT_EQ(form->Payment().Key(), prepaid);

  // No open invoice and no pre-payment: OK starts one without documents.
  upSetCompanyFields("ARPHD.DB", prepaid, {{"BALANCE", Variant(Currency(0))}, {"PAID_AMT", Variant(Currency(0))},
                                           {"CASH_AMT", Variant(Currency(0))}});
  // With the invoices at zero and the earlier receipt emptied above, neither kind of open item is
  // left, so the other question comes up.
  for (const std::string& k : invoices) upSetCompanyFields("INVOHD.DB", k, {{"BALANCE", Variant(Currency(0))}});
  form->btnNewClick(nullptr);
  // Drops the texts collected so far, so the count below covers just the new question.
  answers.Clear();
  answers.Answer(mrOk);
  ChooseCustomer(form);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "This customer has no open invoice!  OK: to enter pre-payment checks.  Cancel: to select another customer.");
  EXPECT_TRUE(form->GridSuppressed);
  // Just the heading row is left, as there are no documents to apply to.
  EXPECT_EQ(form->grdInvohd->RowCount(), 1);
  TypePaid(form, "80");
  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  ProcessEvents();
  const TDocRow h = ufCompanyRow("ARPHD.DB", key);
  EXPECT_EQ(h.Money("PAID_AMT"), Currency(80));
  // Nothing could be applied, so the whole 80 stays open on the receipt and no ARPDT line is
  // written.
  EXPECT_EQ(h.Money("BALANCE"), Currency(80));
  EXPECT_TRUE(ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key).empty());
  form->Close();
  ProcessEvents();
}

TEST_F(ReceiptsFormTest, PaidAmountBelowTheAppliedIsRefusedAndTheOldAmountComesBack) {
  AddInvoices();
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  ChooseCustomer(form);
  TypePaid(form, "100");
  AutoApply(form);
  TypePaid(form, "50");
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "Paid amount error...  It must be bigger than or equal to current Applied Amount.");
  EXPECT_EQ(form->dbedtPaid_Amt->Text(), "100.00  ");
  // The control and the application behind it are both checked: restoring the text alone would
  // leave 50 to be saved.
  EXPECT_EQ(form->Application().PaidTotal(), Currency(100));
  // An applied amount above the document's open amount is refused too.
  form->upSetGridCell(2, "Appl_Amt", "70");
  // rfind with position 0 tests the start of the message, so the details after the heading are
  // left open.
  EXPECT_EQ(answers.Texts().back().rfind("Applied amount error...\r\r", 0), 0u) << answers.Texts().back();
  // The third invoice has 50 open, so 70 is refused and the 10 from the automatic application
  // stays.
  EXPECT_EQ(form->Application().Rows()[2].Applied, Currency(10));
  form->btnCancelClick(nullptr);
  form->Close();
  ProcessEvents();
}

TEST_F(ReceiptsFormTest, TaiwaneseChecksBelowTheAppliedAmountShowTheDialogAgain) {
  // Set before the form opens, as the language decides which amount fields it shows: check and
  // cash here instead of the single paid amount.
  ProgramSettings().gLanguage = Taiwanese;
  AddInvoices();
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->dbedtPaid_Amt->Visible());
  EXPECT_TRUE(form->dbedtCheck->Visible());
  EXPECT_TRUE(form->dbedtCash->Visible());
  ChooseCustomer(form);
  // Each showing of the dialog: first a check of 100 numbered; then lowered
  // to 50 (refused against the 100 applied), then 100 again.
  std::vector<std::string> plan{"100", "50", "100"};
  int shown = 0;
  // Stands in for the user at the dialog. It runs inside the call that shows the dialog, so it
  // must be set beforehand, and it uses the locals above by reference. Other modal forms are left
  // alone.
  SetModalHook([&](TForm* Modal) {
    auto* dialog = dynamic_cast<TfrmCheckAR*>(Modal);
    if (dialog == nullptr) return;
    if (shown == 0) Screenshot(dialog, "check-dialog");
    dialog->upSetCell(0, "Check_No", "A1");
    // The index is held at the last entry, so an unexpected fourth showing would enter 100 again
    // and fail on the count rather than read past the plan.
    dialog->upSetCell(0, "Check_Amt", plan[std::min<std::size_t>(shown, plan.size() - 1)]);
    ++shown;
    dialog->SetModalResult(mrOk);
  });
  form->dbedtCheckEnter(nullptr);
  form->dbedtCheck->SetText("100");
  form->dbedtCheckExit(nullptr);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(form->Application().PaidTotal(), Currency(100));
  AutoApply(form);
  EXPECT_EQ(form->Application().AppliedTotal(), Currency(100));
  form->spbCheckClick(nullptr);
  // One showing from leaving the check field and two from the button: 50 is refused against the
  // 100 applied, so the dialog comes back and takes 100.
  EXPECT_EQ(shown, 3);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "Total check details amount is less than the current Applied amount.  Please re-enter check details.  ");
  EXPECT_EQ(form->Payment().Header.Money("CHECK_AMT"), Currency(100));
  ScreenshotSizes(form, "receipts-taiwanese");
  SetModalHook({});
  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  ProcessEvents();
  const TDocRow h = ufCompanyRow("ARPHD.DB", key);
  EXPECT_EQ(h.Money("CHECK_AMT"), Currency(100));
  // The checks cover the whole 100, so no cash remains.
  EXPECT_EQ(h.Money("CASH_AMT"), Currency(0));
  const std::vector<TDocRow> checks = ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].Text("CHECK_NO"), "A1");
  EXPECT_EQ(checks[0].Text("CUST_ID"), customerId);
  EXPECT_EQ(checks[0].Text("STATUS"), "Received");
  EXPECT_TRUE(form->Store().InvariantFaults(TPaymentSide::Receivable).empty());
  form->Close();
  ProcessEvents();
}

TEST_F(ReceiptsFormTest, CountryRulesForMovedChecksAndTheDepositBank) {
  AddInvoices();
  TDocRow deposited;
  deposited.Set("CHECK_NO", "77");
  deposited.Set("CHECK_AMT", Currency(40));
  deposited.Set("STATUS", "Deposited");
  const std::string key = StoredReceipt(40, true, {deposited});
  TScriptedAnswerer answers;
  // Set after the receipt is stored and before the form opens, so the country 14 rule meets a
  // deposited check that is already in the tables.
  ProgramSettings().gCountry = 14;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  form->upShowCurrent(key, nullptr);
  const std::string before = ReceiptTables();
  form->btnDeleteClick(nullptr);
  ASSERT_FALSE(answers.Texts().empty());
  EXPECT_EQ(answers.Texts().back(), "Current checks had been posted.\rYou must roll back check status first.");
  EXPECT_EQ(ReceiptTables(), before);
  form->Close();
  ProcessEvents();

  // Country 8: a cheque with cash and no Deposit To stops every move.
  ProgramSettings().gCountry = 8;
  // A new baseline for the country 8 part, where none of the refused moves may write anything.
  const std::string stored = ReceiptTables();
  answers.Clear();
  form = Open();
  ASSERT_NE(form, nullptr);
  ChooseCustomer(form);
  form->dbcbxPaid_Type->SetText("Cheque");
  form->dbcbxPaid_TypeChange(nullptr);
  EXPECT_TRUE(form->dbcbolkpDepTo->Visible());
  TypePaid(form, "20");
  const std::string kBank = "Please select the Bank Account or select the Pay Type other than Cheque";
  for (TButton* button : {form->btnSave, form->btnNext, form->btnPrior}) {
    answers.Clear();
    // The handler is called with the button itself as sender. The texts are cleared for each
    // button, so every one of them must raise the message by itself.
    button->OnClick(button);
    ASSERT_EQ(answers.Texts().size(), 1u) << button->Name();
    EXPECT_EQ(answers.Texts()[0], kBank) << button->Name();
  }
  answers.Clear();
  form->Close();
  ProcessEvents();
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], kBank);
  // The close was refused too, so the form is still a child of the main window.
  EXPECT_NE(main_->ChildForm("frmReceipts"), nullptr);
  EXPECT_EQ(ReceiptTables(), stored);

  // A Deposit To bank chosen: saved with it, and offered to the AR deposits
  // because the receipt's own bank exists and has an account.
  upAddCompanyRow("BANK.DB", {{"BANK_ID", "B00001"}, {"BANK_NO", "B1"}, {"BANK_NAME", "First Bank"}, {"ACCT_NO", "1120"}});
  // The bank rule doesn't cover cash, so this and the Cancel after it let the form close, which it
  // refused to do above.
  form->dbcbxPaid_Type->SetText("Cash");
  form->dbcbxPaid_TypeChange(nullptr);
  form->btnCancelClick(nullptr);
  form->Close();
  ProcessEvents();
  // The old form must really be gone, so that the next Open builds a new one after the bank was
  // added.
  ASSERT_EQ(main_->ChildForm("frmReceipts"), nullptr);
  form = Open();
  ASSERT_NE(form, nullptr);
  ChooseCustomer(form);
  form->dbcbxPaid_Type->SetText("Cheque");
  form->dbcbxPaid_TypeChange(nullptr);
  TypePaid(form, "20");
  ASSERT_EQ(form->dbcbolkpDepTo->Items().Count(), 2);
  // Index 1 is the added bank, as the B1 in the saved header confirms.
  form->dbcbolkpDepTo->SetItemIndex(1);
  const std::string banked = form->Payment().Key();
  answers.Clear();
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  const TDocRow h = ufCompanyRow("ARPHD.DB", banked);
  EXPECT_EQ(h.Text("BANK_NO"), "B1");
  // The test never types an account; the number in the header matches the one on the chosen bank's
  // row.
  EXPECT_EQ(h.Text("ACCT_NO"), "1120");
  EXPECT_EQ(h.Text("FLAG1"), "F");
  EXPECT_EQ(h.Text("PAID_TYPE"), "Cheque");
  form->Close();
  ProcessEvents();
}

TEST_F(ReceiptsFormTest, ReceiptDeletedElsewhereIsPassedOverWithTheRecoveryMoves) {
  AddInvoices();
  const std::string first = StoredReceipt(10, true);
  const std::string second = StoredReceipt(10, true);
  const std::string third = StoredReceipt(10, true);
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  // The form is opened on the first receipt before the others disappear, so it learns of the
  // deletions only when it moves.
  form->upShowCurrent(first, nullptr);
  // Another workstation deletes the second and the third receipt.
  for (const std::string& key : {second, third}) {
    // A separate store does the deleting, behind the form's back, so the form gets no notice of
    // it.
    TPaymentStore store;
    TOpenPayment gone;
    ASSERT_TRUE(store.Load(TPaymentVariant::Receipt, key, gone));
    ASSERT_TRUE(store.Delete(gone));
  }
  // The button passed along tells the form which way it was moving. The second receipt is gone and
  // so is the third, so the search forward reaches the end. With no answer queued for the question
  // there, the form goes to the first receipt.
  form->upShowCurrent(second, form->btnNext);
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0],
            "Could not edit this record because other changing it...  Please close that module or select other record.");
  EXPECT_EQ(answers.Texts()[1], "The record is at the end of table  Go to First record or Cancel?");
  EXPECT_EQ(form->Payment().Key(), first);
  EXPECT_EQ(form->Mode, 1);
  // Cancel at the end closes the form.
  answers.Clear();
  // Answers are used in the order they are queued: OK for the notice about the record, then Cancel
  // for the question at the end of the table.
  answers.Answer(mrOk).Answer(mrCancel);
  form->upShowCurrent(third, form->btnNext);
  ProcessEvents();
  EXPECT_EQ(main_->ChildForm("frmReceipts"), nullptr);
}

TEST_F(ReceiptsFormTest, BrowsingAndFindShowTheStoredReceipts) {
  AddInvoices();
  const std::string first = StoredReceipt(10, true);
  const std::string second = StoredReceipt(20, true);
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  // The form opens on a new receipt, so the first move back lands on the newest stored one.
  ClickControl(form->btnPrior);
  EXPECT_EQ(form->Payment().Key(), second);
  ClickControl(form->btnPrior);
  EXPECT_EQ(form->Payment().Key(), first);
  EXPECT_FALSE(form->btnPrior->Enabled());
  ClickControl(form->btnNext);
  EXPECT_EQ(form->Payment().Key(), second);
  EXPECT_EQ(form->dbedtPaid_Amt->Text(), "20.00  ");
  // Find: the first receipt chosen in the lookup.
  SetModalHook([&](TForm* Modal) {
    // ASSERT leaves just this function, not the test. The dialog would then get no result from the
    // hook.
    ASSERT_NE(form->lkpDialog->WorkDataSet(), nullptr);
    form->lkpDialog->WorkDataSet()->Locate("ARPHD_ID", Variant(first), {});
    Modal->SetModalResult(mrOk);
  });
  ClickControl(form->btnFind);
  SetModalHook({});
  EXPECT_EQ(form->Payment().Key(), first);
  EXPECT_EQ(form->Mode, 1);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  form->Close();
  ProcessEvents();
}

TEST_F(ReceiptsFormTest, ForeignCurrencyLineAndItsNotice) {
  ProgramSettings().gMultipleCurrency = true;
  ProgramSettings().gHomeCurrency = fixture::kHomeCurrency;
  // The customer's currency must differ from the home currency before the form looks the customer
  // up; that is what brings up the rate line and, at the save, the notice.
  upSetCompanyFields("CUSTOMER.DB", customerId, {{"CUR_ID", Variant(std::string(fixture::kForeignCurrency))}});
  AddInvoices();
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  ChooseCustomer(form);
  EXPECT_EQ(form->lblCurrency->Caption(), "1 EUR = 30 USD");
  EXPECT_EQ(form->ReceiptCurrency, "EUR");
  TypePaid(form, "70");
  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  ProcessEvents();
  // One text in total: choosing the customer and typing the amount ask nothing, and the notice
  // comes with the save.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "This payment is not made by home currency; you need to make adjustment for any gain/loss due to exchange "
            "rate difference.");
  const TDocRow h = ufCompanyRow("ARPHD.DB", key);
  EXPECT_EQ(h.Text("CUR_ID"), "EUR");
  EXPECT_EQ(h.Money("BALANCE"), Currency(70));
  form->upShowCurrent(key, nullptr);
  EXPECT_EQ(form->lblCurrency->Caption(), "1 EUR = 30 USD");
  form->Close();
  ProcessEvents();
  ProgramSettings().gMultipleCurrency = false;
}

TEST_F(ReceiptsFormTest, GridEditButtonDrillsIntoTheInvoice) {
  // The fixture registers the payment forms alone, so the invoice form has to be added before the
  // grid can open it.
  upRegisterSaleForms(services);
  AddInvoices();
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  ChooseCustomer(form);
  form->grdInvohdEditButtonClick(1);
  ProcessEvents();
  EXPECT_NE(main_->ChildForm("frmInvoice"), nullptr);
  // The id handed over has been taken and cleared, so the next form to be activated doesn't act on
  // it.
  EXPECT_TRUE(ProgramSettings().gDrillDownNo.empty());
}

TEST_F(ReceiptsFormTest, DeletingTheOnlyReceiptGivesEverythingBack) {
  AddInvoices();
  SetCustomerBalance(140);
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  ChooseCustomer(form);
  TypePaid(form, "100");
  AutoApply(form);
  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  ProcessEvents();
  ASSERT_EQ(CustomerBalance(), Currency(40));
  // The save left a fresh receipt in the form, so the stored one must be shown first; on a new
  // receipt Delete is refused, as the end of this test shows.
  form->upShowCurrent(key, nullptr);
  answers.Answer(mrYes);
  form->btnDeleteClick(nullptr);
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], "Do you want to delete this transaction?");
  EXPECT_EQ(answers.Texts()[1], "Transaction has no record now... Please add new record.");
  EXPECT_EQ(form->Mode, 0);
  EXPECT_TRUE(form->TableEmpty);
  // A row that isn't there comes back without values, which is how the deleted header is
  // recognised.
  EXPECT_TRUE(ufCompanyRow("ARPHD.DB", key).Values().empty());
  EXPECT_TRUE(ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key).empty());
  EXPECT_EQ(InvoiceBalances(), (std::vector<Currency>{60, 30, 50}));
  // Deleting gives the 100 back: the customer goes from 40 to 140 again, as the invoices return to
  // 60, 30 and 50.
  EXPECT_EQ(CustomerBalance(), Currency(140));
  // Delete on a new receipt is refused.
  answers.Clear();
  form->btnDeleteClick(nullptr);
  EXPECT_EQ(answers.Texts().back(), "No delete allowed during adding mode...");
  form->Close();
  ProcessEvents();
}

TEST_F(ReceiptsFormTest, DrillDownClosedPeriodAndRights) {
  AddInvoices();
  const std::string key = StoredReceipt(30, true);
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  // The id and the form's name are joined by the character 2. It stands apart from the name
  // because a hex escape takes in every hex digit that follows, so with the f of frmReceipts it
  // would become a different character.
  ProgramSettings().gDrillDownNo = std::string("ZZZZZZ") + '\x02' + "frmReceipts";
  form->FormActivate(nullptr);
  ASSERT_FALSE(answers.Texts().empty());
  EXPECT_EQ(answers.Texts().back(), "gDrillDownNo not found: ZZZZZZ");
  // The request is cleared even when the id isn't found; otherwise each later activation would
  // report it again.
  EXPECT_TRUE(ProgramSettings().gDrillDownNo.empty());
  ProgramSettings().gDrillDownNo = key + '\x02' + "frmReceipts";
  form->FormActivate(nullptr);
  EXPECT_EQ(form->Payment().Key(), key);

  // A date on or before the GL closing date is refused; a receipt dated
  // there is not changed.
  answers.Clear();
  // Both the date typed next, 20 March, and the fixed clock's 15 March fall inside the closed
  // period.
  ProgramSettings().gGLClosingDate = EncodeDate(2026, 3, 31);
  form->dbedtPaid_Date->SetText("03/20/2026");
  form->Paid_DateVaildate(nullptr);
  EXPECT_EQ(answers.Texts().back(), "Transaction date must be after Gl Closing date.");
  const std::string before = ReceiptTables();
  form->upSetGridCell(0, "Appl_Amt", "0");
  // The grid refuses the change, so the 30 applied is still there. The save and the delete below
  // are refused with their own messages.
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(30));
  answers.Clear();
  ClickControl(form->btnSave);
  EXPECT_EQ(answers.Texts().back(), "Transaction is prior to GL Close Date");
  answers.Clear();
  form->btnDeleteClick(nullptr);
  EXPECT_EQ(answers.Texts().back(), "You can not delete this record.\rTransaction date is prior to GL closing date.");
  EXPECT_EQ(ReceiptTables(), before);
  // The period is opened again so that the refusals that follow can come from the missing rights
  // alone.
  ProgramSettings().gGLClosingDate = 0;

  // Without the modify and delete rights nothing is written.
  upSetTestRights({"mnuCash"}, {}, {});
  answers.Clear();
  form->upSetGridCell(0, "Appl_Amt", "0");
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(30));
  form->btnDeleteClick(nullptr);
  EXPECT_EQ(answers.Texts().back(), "You do not have the access right to delete.");
  form->btnNewClick(nullptr);
  EXPECT_EQ(answers.Texts().back(), "You do not have the access right to Add.");
  ClickControl(form->btnSave);
  EXPECT_EQ(ReceiptTables(), before);
  // The rights come back before the form closes, so closing runs under the same conditions as in
  // the other tests.
  upSetAllTestRights();
  form->Close();
  ProcessEvents();
}

TEST_F(ReceiptsFormTest, FailureInTheSaveWritesNothingAndTheReceiptSavesAgain) {
  AddInvoices();
  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  // The failing environment keeps watching this variable, so setting it to false later makes the
  // same form's store work again.
  bool fail = true;
  // The header and the lines are written; the first document fails.
  form->upSetStoreEnv(ufFailingWriteEnv(fail, "INVOHD.DB"));
  ChooseCustomer(form);
  TypePaid(form, "100");
  AutoApply(form);
  const std::string key = form->Payment().Key();
  const std::string before = ReceiptTables();
  form->btnSaveClick(form->btnSave);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "disk full");
  // The header and lines written before the failure must be gone as well: the save takes effect as
  // a whole or not at all.
  EXPECT_EQ(ReceiptTables(), before);
  EXPECT_EQ(form->Mode, 0);
  // After the failure the form keeps the same new receipt with its key and applied amounts, so the
  // user can save again without entering anything twice.
  EXPECT_EQ(form->Payment().Key(), key);
  EXPECT_EQ(form->Application().AppliedTotal(), Currency(100));

  fail = false;
  form->btnSaveClick(form->btnSave);
  // Still the one message from the failed attempt; the second save adds none.
  EXPECT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(ufCompanyRow("ARPHD.DB", key).Money("APPLIED"), Currency(100));
  EXPECT_EQ(InvoiceBalances(), (std::vector<Currency>{0, 0, 40}));
  form->Close();
  ProcessEvents();
}

TEST_F(ReceiptsFormTest, SecondWorkstationsReceiptOnTheSameInvoiceIsRefused) {
  AddInvoice(invoices[0], 60);
  const std::string folder = company.CompanyFolder();
  const std::string customer = customerId;
  // The other workstation is a real second process on the same company folder. It is forked before
  // the form is opened, and it takes turns with the test through messages so that the order of the
  // steps is fixed.
  ForkedProcess other([&](StepChannel& Channel) {
    {
      // The inner block ends the workstation and its store before the child process finishes.
      TOtherWorkstation workstation(folder);
      TPaymentStore store(workstation.Env());
      TOpenPayment receipt;
      TStoreResult r = store.NewPayment(TPaymentVariant::Receipt, customer, receipt);
      if (r) {
        receipt.Application.SetPaidTotal(60);
        receipt.Application.TagChange(0, true);
      }
      // The error text is sent in place of the expected word, so a failure in the child shows up
      // in the parent's own check.
      Channel.Send(r ? "loaded" : "error " + r.Message);
      if (Channel.Receive() == "save") {
        r = store.Save(receipt);
        Channel.Send(r ? "saved " + receipt.Key() : "error " + r.Message);
      }
    }
  });
  // Waits until the other side has loaded the invoice at 60. The form below loads it at 60 too,
  // before either of them saves.
  ASSERT_EQ(other.Receive(), "loaded");

  TScriptedAnswerer answers;
  TfrmReceipts* form = Open();
  ASSERT_NE(form, nullptr);
  ChooseCustomer(form);
  TypePaid(form, "60");
  // Tagging the row applies the full 60, the same step the other process takes with TagChange.
  form->upSetGridCell(0, "Cred_Tag", "X");
  EXPECT_EQ(form->Application().AppliedTotal(), Currency(60));

  const std::string saved = other.Ask("save");
  ASSERT_EQ(saved.substr(0, 6), "saved ") << saved;
  // The other process must have ended without error before the form saves, so its receipt is
  // complete by then.
  ASSERT_EQ(other.Wait(), 0);
  // The word "saved" and its blank take six characters; the rest is the key of the other receipt.
  const std::string first = saved.substr(6);

  form->btnSaveClick(form->btnSave);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("was changed by another user"), std::string::npos) << answers.Texts()[0];
  EXPECT_EQ(form->Mode, 0);
  // The balance is 0 and not -60: the invoice was paid once, by the other workstation, and the
  // refused save left no second header behind.
  EXPECT_EQ(ufCompanyRow("INVOHD.DB", invoices[0]).Money("BALANCE"), Currency(0));
  EXPECT_EQ(ufCompanyRow("ARPHD.DB", first).Money("APPLIED"), Currency(60));
  EXPECT_EQ(ufCompanyRowsWhere("ARPHD.DB", "CUST_ID", customerId).size(), 1u);
  form->btnCancelClick(nullptr);
  form->Close();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
