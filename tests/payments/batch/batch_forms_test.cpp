// The check batch and credit memo application forms offscreen on the
// fixture company, opened from their menu commands: the tab height by scale
// factor; closing before a customer is accepted; a batch entered, applied
// and saved through the controls, with the check amount rule and a check
// deleted that the applications need; the pre-payment question; credit memos
// ticked, applied, saved, shown again, cleared and the application deleted;
// deleting the last header; the recovery moves when a header another
// workstation deleted cannot be shown; the rights. With
// NORVIK_SCREENSHOT_DIR set, both tabs of both forms are painted there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/forms/calculator_edit.h"
#include "common/forms/date_edit.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "documents/forms/line_dialogs.h"
#include "payments/forms/batch_form.h"
#include "payments/forms/credit_form.h"
#include "payments/forms/payment_forms.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/ui/ui_test_hooks.h"
#include "batch_test_rows.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own fixture: a clock held at 15 March 2026, a company, and a main window with
// the payment forms registered. A test opens a form from the menu, works it through controls or
// handlers, and then reads the stored rows back. The settings and rights are program-wide, so the
// constructor sets them and the destructor puts back the ones that would disturb later tests.
class BatchFormsTest : public ::testing::Test {
 protected:
  // The members exist before this body runs, so the customer key can be read from company. The
  // payment forms are registered in services before the main window is given them. All rights are
  // granted here; a test about refusals narrows them afterwards.
  BatchFormsTest() {
    EnsureTestApplication();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gLanguage = English;
    s.gCountry = 1;
    s.gGLClosingDate = 0;
    s.gGLCutOffDate = 0;
    upSetAllTestRights();
    customerId = company.CustomerId();
    upRegisterPaymentForms(services);
    ufTestMainWindow(main_, company.DataModule(), services);
  }
  // The modal hook goes first because it may hold references to locals of a finished test. The
  // window is freed here in the body, while company and services, which it was given, still exist;
  // members are destroyed only after the body ends.
  ~BatchFormsTest() override {
    SetModalHook({});
    upFreeTestMainWindow(main_);
    upSetAllTestRights();
    ProgramSettings().gGLCutOffDate = 0;
  }

  // Returns null when the menu command yields no form, as with a user who lacks the right, so
  // callers check the result before using it. FormShow is called by hand and the event queue is
  // run, so the form has settled when the test gets it.
  template <class Form>
  Form* Open(const char* Command, const char* Name) {
    auto* form = ufOpenFromMenu<Form>(*main_, Command, Name);
    if (form != nullptr) {
      form->FormShow(form);
      ProcessEvents();
    }
    return form;
  }
  TfrmBatch* OpenBatch() { return Open<TfrmBatch>("mnuBatch", "frmBatch"); }
  TfrmCredit* OpenCredit() { return Open<TfrmCredit>("mnuCredit", "frmCredit"); }
  // The text alone does not choose the customer: the exit handler is called directly to have the
  // name looked up, without relying on keyboard focus. Any question it raises is asked inside this
  // call, so answers must be queued beforehand. Whether the customer was accepted is left for the
  // caller to check.
  static void ChooseCustomer(TfrmARMaster* Form, const std::string& Name = "Fixture Customer") {
    Form->dblkpCust_Name->SetText(Name);
    Form->dblkpCust_Name->OnExit(Form->dblkpCust_Name);
    ProcessEvents();
  }
  // Follows the order of a real tab switch: ask whether the change is allowed, change the page,
  // then tell the form. If the form refuses, the assertion leaves this helper before the page
  // moves, but it does not end the calling test.
  static void ShowTab(TfrmARMaster* Form, int Tab) {
    bool allow = true;
    Form->tabControlChanging(Form->tabControl, allow);
    ASSERT_TRUE(allow);
    Form->tabControl->SetActivePageIndex(Tab);
    Form->tabControlChange(Form->tabControl);
  }
  // Gives open invoices of 60, 30 and 50, 140 in all. Expected lists of balances and applied
  // amounts in the tests follow this order.
  void AddInvoices() {
    for (std::size_t i = 0; i < invoices.size(); ++i) {
      upAddSalesDocument(customerId, invoices[i], "INVOICE", std::vector<Currency>{60, 30, 50}[i]);
    }
  }
  // Credit memos are stored with negative amounts. The forms show their sum as a positive paid
  // amount, so these two make 100.
  void AddMemos() {
    upAddSalesDocument(customerId, memos[0], "CREDITMEMO", -40);
    upAddSalesDocument(customerId, memos[1], "CREDITMEMO", -60);
  }
  // Reads the stored customer row, not the form, so it shows what a save really wrote.
  Currency CustomerBalance() { return ufCompanyRow("CUSTOMER.DB", customerId).Money("CURR_BAL"); }
  // Every broken invariant is reported as its own non-fatal failure, so one run lists them all.
  void ExpectInvariants(TfrmARMaster* Form) {
    for (const std::string& f : Form->Store().InvariantFaults(TPaymentSide::Receivable)) ADD_FAILURE() << f;
  }
  // Stored batches of the customer with one check each.
  std::vector<std::string> StoredBatches(int Count) {
    std::vector<std::string> keys;
    // Batches are made one after another and their keys returned in that order; the test of the
    // recovery moves counts on it when it steps back through the headers.
    for (int i = 0; i < Count; ++i) {
      TArBatchStore store;
      TOpenPayment batch;
      EXPECT_TRUE(store.NewPayment(TPaymentVariant::ArBatch, customerId, batch));
      TDocRow check;
      EXPECT_TRUE(store.NewBatchRow(batch, "B", check));
      check.Set("CHECK_AMT", Currency(10));
      batch.Checks.push_back(check);
      // Runs once the check is in the batch and before the save, so that the header total is
      // stored with the 10 counted in.
      upApplyCheckTotal(batch);
      EXPECT_TRUE(store.Save(batch));
      keys.push_back(batch.Key());
    }
    return keys;
  }
  // Both tabs at the screen sizes the program supports; the controls stay
  // inside the form.
  void Screenshots(TfrmARMaster* Form, const std::string& Name) {
    // The window is taken out of any maximised state before its bounds are set. This loop switches
    // tabs without asking tabControlChanging, and it leaves the second tab showing at 1024 by 768,
    // so callers should not count on the tab they had before.
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      main_->SetWindowState(wsNormal);
      main_->SetBounds(0, 0, width, height);
      ProcessEvents();
      Form->FormShow(Form);
      for (int tab : {0, 1}) {
        Form->tabControl->SetActivePageIndex(tab);
        Form->tabControlChange(Form->tabControl);
        ProcessEvents();
        for (TControl* control : std::initializer_list<TControl*>{Form->dbedtNote, Form->dblblPaid_Amt, Form->btnClose,
                                                                    Form->tabControl, Form->lstAddress}) {
          QWidget* widget = control->BoundsWidget();
          // The bottom right corner of the control in the form's own coordinates, however deeply
          // the control is nested. A corner beyond the form's width or height means the control is
          // cut off at this size.
          const QPoint right = widget->mapTo(Form->BoundsWidget(), QPoint(widget->width(), widget->height()));
          EXPECT_LE(right.x(), Form->BoundsWidget()->width()) << control->Name() << " " << width;
          EXPECT_LE(right.y(), Form->BoundsWidget()->height()) << control->Name() << " " << width;
        }
        TStringGrid* grid = tab == 0 ? Form->grdDetails : Form->grdInvohd;
        EXPECT_TRUE(grid->Visible());
        // The grid must start at or below the lower edge of the input panel, which is the panel's
        // top plus its height; otherwise the two would overlap.
        EXPECT_GE(grid->BoundsWidget()->mapTo(Form->BoundsWidget(), QPoint(0, 0)).y(),
                  Form->pnlInput->BoundsWidget()->mapTo(Form->BoundsWidget(), QPoint(0, 0)).y() +
                      Form->pnlInput->Height());
        const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
        // Only the painting is skipped without a folder; the layout checks above run in every
        // case.
        if (folder == nullptr) continue;
        fs::create_directories(folder);
        // The first picture of the batch form, for example, is named batch-tab0-1280x800.png.
        const std::string file = Name + "-tab" + std::to_string(tab) + "-" + std::to_string(width) + "x" +
                                 std::to_string(height) + ".png";
        EXPECT_TRUE(SaveScreenshot(main_->BoundsWidget()->window(), (fs::path(folder) / file).string()));
      }
    }
  }

  // Declared first, so the date is fixed before the company is built and stays fixed until the
  // company is gone.
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  TShellServices services;
  // Filled in by ufTestMainWindow and released by upFreeTestMainWindow in the destructor.
  TfrmMain* main_ = nullptr;
  std::string customerId;
  const std::vector<std::string> invoices{"900001", "900002", "900003"};
  const std::vector<std::string> memos{"910001", "910002"};
};

TEST_F(BatchFormsTest, TabHeightByScaleFactorAndClosingBeforeACustomerWritesNothing) {
  // Records the text of each message and gives the queued answers in turn. It is created before
  // the form opens so that messages raised while opening are recorded too.
  TScriptedAnswerer answers;
  TfrmBatch* form = OpenBatch();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Batch Check Entry & Payment Apply");
  // Their menu items are the only commands that open the two forms.
  EXPECT_TRUE(main_->MenuItem("mnuBatch")->Visible());
  EXPECT_TRUE(main_->MenuItem("mnuCredit")->Visible());
  struct Case {
    double Scale;
    int TabHeight, Expected;
  };
  // The expected height is the tab height plus 4, whatever the scale factor: 23 gives 27 at both
  // 1.25 and 1.0, and 30 gives 34. FormCreate is run again for each case because it is what works
  // the height out from the two fields.
  for (const Case& c : {Case{1.25, 23, 27}, Case{1.0, 23, 27}, Case{1.0, 30, 34}}) {
    form->ScaleFactor = c.Scale;
    form->TabHeight = c.TabHeight;
    form->FormCreate(form);
    EXPECT_EQ(form->tabControl->Height(), c.Expected) << c.Scale;
  }
  EXPECT_EQ(form->Mode, 0);
  // The streamed text is evaluated only when the check fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  const std::string before = ufBatchTables();
  form->Close();
  ProcessEvents();
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "Invalid Customer... Cannot save.");
  // The message does not keep the form open: the close goes through and the tables stay as they
  // were.
  EXPECT_EQ(main_->ChildForm("frmBatch"), nullptr);
  EXPECT_EQ(ufBatchTables(), before);
}

TEST_F(BatchFormsTest, BatchIsEnteredAppliedAndSavedThroughTheControls) {
  AddInvoices();
  // A round starting balance that is not the invoice total, so the later figures show what moves
  // it: the paid amount, not the applied one.
  upSetCompanyFields("CUSTOMER.DB", customerId, {{"CURR_BAL", Variant(Currency(300))}});
  ProgramSettings().gGLCutOffDate = EncodeDate(2026, 1, 1);
  TScriptedAnswerer answers;
  TfrmBatch* form = OpenBatch();
  ASSERT_NE(form, nullptr);
  ChooseCustomer(form);
  ASSERT_TRUE(form->CustomerValid);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  // Check rows count from 0 here, while Cells takes column then row and counts the caption as row
  // 0. The second check is index 1 here and row 2 in Cells.
  form->upSetCheckCell(0, "Check_No", "101");
  form->upSetCheckCell(0, "Check_Amt", "100");
  form->upSetCheckCell(1, "Check_No", "102");
  form->upSetCheckCell(1, "Check_Amt", "50");
  // The two blanks at the end belong to the displayed text and must be in the expected string.
  EXPECT_EQ(form->dblblPaid_Amt->Caption(), "150.00  ");
  // A bank name new to the column's pick list is kept in its settings row.
  form->upSetCheckCell(1, "Bank_Name", "Harbour Bank");
  EXPECT_NE(ufSettingsMemo("frmBatch-Bank_Name").find("Harbour Bank"), std::string::npos);
  ShowTab(form, 1);
  EXPECT_TRUE(form->chkAutoApply->Visible());
  // Applies 120 of the 150 paid: the first two invoices in full and 30 of the 50 on the third. The
  // 30 left over is what the check amount rule below is tested against.
  form->upSetGridCell(0, "Appl_Amt", "60");
  form->upSetGridCell(1, "Appl_Amt", "30");
  form->upSetGridCell(2, "Appl_Amt", "30");
  EXPECT_EQ(form->dbedtApplied->Text(), "120.00  ");
  ShowTab(form, 0);
  EXPECT_FALSE(form->chkAutoApply->Visible());

  // 50 lowered to 10 would leave 110 for 120 applied.
  form->upSetCheckCell(1, "Check_Amt", "10");
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "Check amount error... \r\rIt must be bigger than or equal to current Applied Amount.");
  EXPECT_EQ(form->grdDetails->Cells(2, 2), "50.00  ");
  // A new check of 0 is taken; -5 is not.
  form->upSetCheckCell(2, "Check_Amt", "0");
  EXPECT_EQ(answers.Texts().size(), 1u);
  form->upSetCheckCell(2, "Check_Amt", "-5");
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[1], "Check amount error... \r\rIt must be positive number.");
  EXPECT_EQ(form->grdDetails->Cells(2, 3), "0.00  ");
  // The refused -5 left the third check at 0, so the total is still 100 + 50.
  EXPECT_EQ(form->Application().PaidTotal(), Currency(150));
  Screenshots(form, "batch");

  // The key is taken before the save, because the form is back in Mode 0 afterwards and the saved
  // record has to be found by its key.
  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(answers.Texts().size(), 2u) << answers.Texts().back();
  const TDocRow h = ufCompanyRow("ARPHD.DB", key);
  EXPECT_EQ(h.Text("BAT"), "Y");
  EXPECT_EQ(h.Money("PAID_AMT"), Currency(150));
  EXPECT_EQ(h.Money("CHECK_AMT"), Currency(150));
  EXPECT_EQ(h.Money("CASH_AMT"), Currency(0));
  EXPECT_EQ(h.Money("APPLIED"), Currency(120));
  EXPECT_EQ(h.Text("POST_FLAG"), "0");
  EXPECT_EQ(h.Text("PAID_TYPE"), "Check");
  // The check of 0 is stored as a row like the other two.
  EXPECT_EQ(ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key).size(), 3u);
  // 60 - 60, 30 - 30 and 50 - 30.
  EXPECT_EQ(ufBalances(invoices), (std::vector<Currency>{0, 0, 20}));
  // 300 less the whole 150 paid, including the 30 not applied to an invoice.
  EXPECT_EQ(CustomerBalance(), Currency(150));
  ExpectInvariants(form);
  EXPECT_EQ(form->Mode, 0);

  // Shown again, the 100 check deleted: No changes nothing; Yes spreads 50
  // again from the first invoice on.
  form->upShowCurrent(key, nullptr);
  ASSERT_EQ(form->Mode, 1);
  ASSERT_EQ(form->Payment().Checks.size(), 3u);
  // With DetailActive set, Delete acts on the current row of the check grid; without it, on the
  // whole transaction. Row 1 is the first check, the one of 100.
  form->DetailActive = true;
  form->grdDetails->SetRow(1);
  answers.Clear();
  // Yes agrees to delete the check, No then declines the cut in the applied amount, and that
  // second answer must leave both checks and applications alone.
  answers.Answer(mrYes).Answer(mrNo);
  form->btnDeleteClick(form->btnDelete);
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], "Do you want to delete this current check record?");
  EXPECT_EQ(answers.Texts()[1], "Delete this record will reduce current apply Amount...\rDo you want to continue?");
  EXPECT_EQ(form->Payment().Checks.size(), 3u);
  EXPECT_EQ(ufApplied(form->Application()), (std::vector<Currency>{60, 30, 30}));
  answers.Answer(mrYes).Answer(mrYes);
  form->DetailActive = true;
  form->grdDetails->SetRow(1);
  form->btnDeleteClick(form->btnDelete);
  EXPECT_EQ(form->Payment().Checks.size(), 2u);
  // Checks of 50 and 0 remain. The first invoice, open for 60, takes all 50, so nothing is left
  // for the other two.
  EXPECT_EQ(ufApplied(form->Application()), (std::vector<Currency>{50, 0, 0}));
  form->DetailActive = false;
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_EQ(ufCompanyRow("ARPHD.DB", key).Money("CHECK_AMT"), Currency(50));
  // 60 - 50 leaves 10, and the other two invoices are fully open again.
  EXPECT_EQ(ufBalances(invoices), (std::vector<Currency>{10, 30, 50}));
  // The save replaces the earlier effect on the balance instead of adding to it: 300 - 50, not 150
  // - 50.
  EXPECT_EQ(CustomerBalance(), Currency(250));
  ExpectInvariants(form);
  form->Close();
  ProcessEvents();
}

// The check grid edits its date cells in a date edit with a calendar and
// its amount cells in a number edit with a calculator: a value picked there
// reaches the check at once, a value typed when the editor closes; the
// caption row and the other columns keep the plain editor.
TEST_F(BatchFormsTest, CheckGridEditsDatesInACalendarAndAmountsInACalculator) {
  AddInvoices();
  // Set before the form opens; the date editor and the cell text, 3/20/2026, are both expected to
  // follow it.
  ProgramSettings().gDateFormat = dfAmerican;
  TScriptedAnswerer answers;
  TfrmBatch* form = OpenBatch();
  ASSERT_NE(form, nullptr);
  ChooseCustomer(form);
  ASSERT_TRUE(form->CustomerValid);
  form->upSetCheckCell(0, "Check_No", "101");
  auto* table = qobject_cast<QTableWidget*>(form->grdDetails->Widget());
  ASSERT_NE(table, nullptr);
  // Check No., Check Date, Check Amount, ...
  auto openEditor = [&](int Column) {
    // Row 1 is the first check, below the caption. The events are run after the edit starts so
    // that the editor widget exists when the test searches the table for it.
    table->setCurrentCell(1, Column);
    table->editItem(table->item(1, Column));
    ProcessEvents();
  };
  std::vector<std::string> shown;
  // Plays the user in each modal form: it notes the form's name, picks a value and closes it. It
  // refers to locals of this test, so it is cleared before the test ends.
  SetModalHook([&](TForm* Popup) {
    shown.push_back(Popup->Name());
    if (const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR")) {
      fs::create_directories(folder);
      SaveScreenshot(main_->BoundsWidget()->window(), (fs::path(folder) / ("batch-cell-" + Popup->Name() + ".png")).string());
      SaveScreenshot(Popup, (fs::path(folder) / ("batch-popup-" + Popup->Name() + ".png")).string());
    }
    if (auto* calendar = dynamic_cast<TfrmDate*>(Popup)) {
      // A date other than the clock's 15 March, so a check date that was merely left at today
      // cannot pass.
      calendar->upSetDate(EncodeDate(2026, 3, 20));
      calendar->SetModalResult(mrOk);
    } else if (auto* calculator = dynamic_cast<TfrmCalculator*>(Popup)) {
      // Pressing 7 and then 5 enters 75.
      for (const char* name : {"Button7", "Button5"}) {
        auto* button = dynamic_cast<TControl*>(calculator->FindComponent(name));
        ASSERT_NE(button, nullptr) << name;
        ClickControl(button);
      }
      ClickControl(calculator->okBtn);
    }
  });
  main_->SetWindowState(wsNormal);
  main_->SetBounds(0, 0, 1280, 800);
  ProcessEvents();

  openEditor(1);
  const QList<TcDateEdit*> dates = table->findChildren<TcDateEdit*>();
  ASSERT_EQ(dates.size(), 1);
  EXPECT_EQ(dates.front()->rDateFormat(), dfAmerican);
  // The popup opens and is answered by the hook within this click, so the check already holds the
  // date on the next line, with the cell editor still open.
  ClickControl(dates.front()->Button());
  EXPECT_EQ(form->Payment().Checks.at(0).Date("CHECK_DATE"), EncodeDate(2026, 3, 20));
  EXPECT_EQ(form->grdDetails->Cells(1, 1), "3/20/2026");

  openEditor(2);
  const QList<TEditCalc*> amounts = table->findChildren<TEditCalc*>();
  ASSERT_EQ(amounts.size(), 1);
  ClickControl(amounts.front()->Button());
  EXPECT_EQ(form->Payment().Checks.at(0).Money("CHECK_AMT"), Currency(75));
  EXPECT_EQ(form->dblblPaid_Amt->Caption(), "75.00  ");
  // One calendar and one calculator, and no other modal form.
  EXPECT_EQ(shown.size(), 2u);

  // Typed into the amount editor: taken when the editor closes.
  openEditor(2);
  const QList<TEditCalc*> typed = table->findChildren<TEditCalc*>();
  ASSERT_FALSE(typed.isEmpty());
  // An earlier editor may still be among the table's children, so the last one found is used.
  TEditCalc* edit = typed.back();
  // The editor shows the bare number, without the two blanks the grid puts after it.
  EXPECT_EQ(edit->Text(), "75.00");
  edit->SetText("80");
  FocusControlForTest(edit);
  // Return closes the editor, and that is when the typed 80 reaches the check.
  PressKey(VK_RETURN);
  ProcessEvents();
  EXPECT_EQ(form->Payment().Checks.at(0).Money("CHECK_AMT"), Currency(80));

  // The other columns keep the grid's plain cell editor.
  EXPECT_EQ(table->itemDelegateForColumn(0), nullptr);
  EXPECT_EQ(table->itemDelegateForColumn(3), nullptr);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  SetModalHook({});
  form->btnCancelClick(nullptr);
  form->Close();
  ProcessEvents();
}

TEST_F(BatchFormsTest, CustomerWithoutOpenInvoiceGetsAPrePayment) {
  TScriptedAnswerer answers;
  TfrmBatch* form = OpenBatch();
  ASSERT_NE(form, nullptr);
  // Queued first because the question is asked while the customer is being chosen.
  answers.Answer(mrOk);
  ChooseCustomer(form);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "This customer has no open invoice! \r\rClick OK button to enter pre-payment checks. \rClick Cancel button "
            "to select another customer.");
  EXPECT_TRUE(form->GridSuppressed);
  ShowTab(form, 1);
  // Only the caption row: there is no invoice to apply to.
  EXPECT_EQ(form->grdInvohd->RowCount(), 1);
  ShowTab(form, 0);
  form->upSetCheckCell(0, "Check_Amt", "80");
  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  ProcessEvents();
  // Nothing could be applied, so the balance of the payment is the full 80.
  EXPECT_EQ(ufCompanyRow("ARPHD.DB", key).Money("BALANCE"), Currency(80));

  // Now the customer has an open batch and no invoice: Q2; Yes edits it.
  answers.Clear();
  answers.Answer(mrYes);
  ChooseCustomer(form);
  ASSERT_EQ(answers.Texts().size(), 1u);
  // A result of 0 from rfind with start 0 means the text begins with this string; the rest of the
  // message is not checked.
  EXPECT_EQ(answers.Texts()[0].rfind("This customer has no open invoice! But It has a pre-payment transaction\r", 0), 0u);
  EXPECT_EQ(form->Mode, 1);
  EXPECT_EQ(form->Payment().Key(), key);
  // Closing in Mode 1 saves the header.
  form->upSetCheckCell(0, "Check_Amt", "90");
  form->Close();
  ProcessEvents();
  EXPECT_EQ(main_->ChildForm("frmBatch"), nullptr);
  EXPECT_EQ(ufCompanyRow("ARPHD.DB", key).Money("PAID_AMT"), Currency(90));
  EXPECT_EQ(ufCompanyRow("ARPHD.DB", key).Money("CHECK_AMT"), Currency(90));
}

TEST_F(BatchFormsTest, DeletingTheLastHeaderStartsANewOne) {
  AddInvoices();
  const std::string key = StoredBatches(1).front();
  TScriptedAnswerer answers;
  TfrmBatch* form = OpenBatch();
  ASSERT_NE(form, nullptr);
  form->upShowCurrent(key, nullptr);
  answers.Answer(mrYes);
  // DetailActive has not been set, so this deletes the header and its check rather than a single
  // row.
  form->btnDeleteClick(form->btnDelete);
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], "Do you want to delete this transaction?");
  EXPECT_EQ(answers.Texts()[1], "Transaction has no record now... Please add new record.");
  EXPECT_EQ(form->Mode, 0);
  EXPECT_TRUE(form->TableEmpty);
  EXPECT_TRUE(ufCompanyRow("ARPHD.DB", key).Values().empty());
  EXPECT_TRUE(ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key).empty());
  form->Close();
  ProcessEvents();
}

TEST_F(BatchFormsTest, PriorOntoAHeaderDeletedElsewhereRunsTheRecoveryMoves) {
  const std::vector<std::string> keys = StoredBatches(5);
  // Works through a store of its own, so the open form is not told and still expects the header to
  // be there, as it would with another workstation.
  auto deleteElsewhere = [&](const std::string& Key) {
    TArBatchStore store;
    TOpenPayment gone;
    ASSERT_TRUE(store.Load(TPaymentVariant::ArBatch, Key, gone));
    ASSERT_TRUE(store.Delete(gone));
  };
  TScriptedAnswerer answers;
  TfrmBatch* form = OpenBatch();
  ASSERT_NE(form, nullptr);
  // At the third header, Prior onto the second, deleted meanwhile: two back
  // is the beginning; OK goes to the last header.
  form->upShowCurrent(keys[2], nullptr);
  deleteElsewhere(keys[1]);
  answers.Answer(mrOk);
  form->btnPriorClick(form->btnPrior);
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0],
            "Could not edit this record because other changing it...\rPlease close that module or select other record.");
  EXPECT_EQ(answers.Texts()[1], "The record is at beginning of table  Go to last record or Cancel?");
  // From the third header two back is the first, which counts as the beginning, and OK then leads
  // to the fifth.
  EXPECT_EQ(form->Payment().Key(), keys[4]);
  EXPECT_EQ(form->Mode, 1);
  // At the fifth, Prior onto the fourth, deleted meanwhile: two back is not
  // the first header, so the form closes.
  deleteElsewhere(keys[3]);
  answers.Clear();
  // Taken after the other deletion, so the comparison covers only what the form itself does.
  const std::string before = ufBatchTables();
  form->btnPriorClick(form->btnPrior);
  ProcessEvents();
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(main_->ChildForm("frmBatch"), nullptr);
  EXPECT_EQ(ufBatchTables(), before);
}

TEST_F(BatchFormsTest, CreditMemosAreTickedAppliedSavedShownClearedAndDeleted) {
  AddInvoices();
  TScriptedAnswerer answers;
  TfrmCredit* form = OpenCredit();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->tabFirst->Caption(), "Credit Memo Select");
  // No credit memo: the header is given up.
  ChooseCustomer(form);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "This customer has no credit invoice!\r\rClick OK button to select another customer.");
  EXPECT_FALSE(form->CustomerValid);
  EXPECT_EQ(form->Mode, 0);
  EXPECT_TRUE(form->Payment().Key().empty());

  AddMemos();
  answers.Clear();
  ChooseCustomer(form);
  ASSERT_TRUE(form->CustomerValid);
  // The caption row and one row for each memo.
  ASSERT_EQ(form->grdDetails->RowCount(), 3);
  // Tag rows count from 0 without the caption, so index 1 is the memo of 60 in grid row 2.
  form->grdDetailsTagChange(0, true);
  form->grdDetailsTagChange(1, true);
  EXPECT_EQ(form->dblblPaid_Amt->Caption(), "100.00  ");
  ShowTab(form, 1);
  // The handler is called after the box is set so that the spreading runs. The 100 goes down the
  // invoices in order: 60, then 30, and the last 10 on the third.
  form->chkAutoApply->SetChecked(true);
  form->chkAutoApplyClick(nullptr);
  EXPECT_EQ(ufApplied(form->Application()), (std::vector<Currency>{60, 30, 10}));
  ShowTab(form, 0);
  // Without the 60 memo only 40 would be paid against 100 applied, so the tick is refused and the
  // X stays.
  form->grdDetailsTagChange(1, false);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "Paid amount error...\rIt must be lager than current appllied amount.");
  EXPECT_EQ(form->grdDetails->Cells(5, 2), "X");
  Screenshots(form, "credit");

  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  ProcessEvents();
  // Still only the message about the paid amount: the save itself raised none.
  EXPECT_EQ(answers.Texts().size(), 1u) << answers.Texts().back();
  const TDocRow h = ufCompanyRow("ARPHD.DB", key);
  EXPECT_EQ(h.Text("BAT"), "C");
  EXPECT_EQ(h.Text("TRAN_TYPE"), "Credit Adjustment");
  EXPECT_EQ(h.Money("PAID_AMT"), Currency(100));
  // Both memos are used up, although the third invoice is still open for 40.
  EXPECT_EQ(ufBalances(memos), (std::vector<Currency>{0, 0}));
  for (const std::string& m : memos) EXPECT_TRUE(ufCompanyRow("INVOHD.DB", m).Flag("CRED_TAG"));
  EXPECT_EQ(ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key).size(), 2u);
  ExpectInvariants(form);

  // Shown again: the memos show what they gave; the stored rows stay used.
  form->upShowCurrent(key, nullptr);
  ASSERT_EQ(form->Mode, 1);
  EXPECT_EQ(form->grdDetails->Cells(4, 1), "-40.00  ");
  EXPECT_EQ(form->grdDetails->Cells(4, 2), "-60.00  ");
  EXPECT_EQ(ufBalances(memos), (std::vector<Currency>{0, 0}));
  // Clearing the 60 memo, No to the question: still ticked, totals as before.
  form->DetailActive = true;
  // Row 2 is the memo of 60. Clearing it would again leave 40 for 100 applied, which is why a
  // second question follows.
  form->grdDetails->SetRow(2);
  answers.Clear();
  answers.Answer(mrYes).Answer(mrNo);
  form->btnDeleteClick(form->btnDelete);
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], "Do you want to clear credit apply of current record?");
  EXPECT_EQ(answers.Texts()[1], "Delete this record will reduce current apply Amount...\r\rDo you want to continue?");
  EXPECT_EQ(form->grdDetails->Cells(5, 2), "X");
  EXPECT_EQ(form->Application().PaidTotal(), Currency(100));
  EXPECT_EQ(form->Application().AppliedTotal(), Currency(100));

  // Deleting the application opens both memos again.
  form->DetailActive = false;
  answers.Clear();
  answers.Answer(mrYes);
  form->btnDeleteClick(form->btnDelete);
  EXPECT_EQ(answers.Texts().back(), "Transaction has no record now... Please add new record.");
  // Both sides must come back: the memos to -40 and -60 here, and the invoices to their full
  // amounts below.
  EXPECT_EQ(ufBalances(memos), (std::vector<Currency>{-40, -60}));
  EXPECT_TRUE(ufCompanyRow("ARPHD.DB", key).Values().empty());
  EXPECT_TRUE(ufCompanyRowsWhere("ARBATCH.DB", "ARPHD_ID", key).empty());
  EXPECT_TRUE(ufCompanyRowsWhere("ARPDT.DB", "ARPHD_ID", key).empty());
  EXPECT_EQ(ufBalances(invoices), (std::vector<Currency>{60, 30, 50}));
  form->Close();
  ProcessEvents();
}

TEST_F(BatchFormsTest, FailedCreditSaveWritesNothingAndSavesOnRetry) {
  AddInvoices();
  AddMemos();
  TScriptedAnswerer answers;
  TfrmCredit* form = OpenCredit();
  ASSERT_NE(form, nullptr);
  bool fail = true;
  // The write failure is tied to the local flag, so setting it to false later lets the same form
  // save without being reopened. It is aimed at the invoice table, so the save breaks partway
  // through a set of tables.
  form->upSetStoreEnv(ufFailingWriteEnv(fail, "INVOHD.DB"));
  ChooseCustomer(form);
  form->grdDetailsTagChange(0, true);
  ShowTab(form, 1);
  // Ticking the first invoice applies the 40 of the ticked memo to its 60.
  form->upSetGridCell(0, "Cred_Tag", "X");
  // Compared after the failure to show that tables written before the failing one were taken back
  // as well.
  const std::string before = ufBatchTables();
  form->btnSaveClick(form->btnSave);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "disk full");
  EXPECT_EQ(ufBatchTables(), before);
  // The form still treats the entry as new, so a second save can write it without entering it
  // again.
  EXPECT_EQ(form->Mode, 0);
  fail = false;
  const std::string key = form->Payment().Key();
  form->btnSaveClick(form->btnSave);
  EXPECT_EQ(ufCompanyRow("ARPHD.DB", key).Money("APPLIED"), Currency(40));
  // Only the ticked memo is used up; the one of 60 was not selected and stays open.
  EXPECT_EQ(ufBalances(memos), (std::vector<Currency>{0, -60}));
  ExpectInvariants(form);
  form->Close();
  ProcessEvents();
}

TEST_F(BatchFormsTest, UsersWithoutTheRightsAreRefused) {
  // The rights held are for another command only, so neither form may even open.
  upSetTestRights({"mnuCash"}, {"mnuCash"}, {"mnuCash"});
  TScriptedAnswerer answers;
  EXPECT_EQ(OpenBatch(), nullptr);
  EXPECT_EQ(OpenCredit(), nullptr);
  // Allowed to look, not to add.
  upSetTestRights({"mnuBatch"}, {}, {});
  // Drops whatever the two refused openings reported, so that only messages from here on are
  // looked at.
  answers.Clear();
  TfrmBatch* form = OpenBatch();
  ASSERT_NE(form, nullptr);
  form->btnNewClick(nullptr);
  ASSERT_FALSE(answers.Texts().empty());
  EXPECT_EQ(answers.Texts().back(), "You do not have the access right to Add.");
  form->Close();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
