// The debit memo application form offscreen on the fixture company, opened
// through its menu command: memos tagged and applied through the controls
// and saved; the amount rules and their texts; a vendor without an open
// memo; the tab guard; the record cycle (shown again, cancelled, a memo
// cleared, deleted, the last record gone, delete and save while adding, an
// unchanged record left with Next). With NORVIK_SCREENSHOT_DIR set, both
// tabs are painted there at 1280x800 and 1024x768.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "common/rights.h"
#include "payments/forms/debit_form.h"
#include "payments/forms/payment_forms.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/ui/ui_test_hooks.h"
#include "debit_test_rows.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Drives the real form by calling its handlers and clicking its buttons, then compares two things:
// what the form holds in memory and what the company tables hold. A test normally opens the form,
// chooses a vendor, tags memos on tab 0, types amounts on tab 1 and saves. Messages land in a
// TScriptedAnswerer, so the number of its texts shows whether the form asked or complained.
class DebitFormTest : public ::testing::Test {
 protected:
  DebitFormTest() {
    // Qt needs its application object before a widget is made, so this comes ahead of the main
    // window built below.
    EnsureTestApplication();
    // A reference to the settings shared by the whole process, so what a former test left there
    // has to be set again here.
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gLanguage = English;
    s.gCountry = 1;
    s.gGLClosingDate = 0;
    s.gGLCutOffDate = 0;
    upSetAllTestRights();
    vendorId = company.VendorId();
    // The forms are registered in the services before the main window is built with them; Open
    // later reaches the form through that window's menu.
    upRegisterPaymentForms(services);
    ufTestMainWindow(main_, company.DataModule(), services);
  }
  // This body runs before the members are destroyed, so the main window goes while the company and
  // the services it was built with still exist. The rights are put back because one test narrows
  // them.
  ~DebitFormTest() override {
    SetModalHook({});
    upFreeTestMainWindow(main_);
    upSetAllTestRights();
  }

  // A null result is passed on for the test to assert on. Otherwise the show handler has run and
  // pending events are processed before the form is returned.
  TfrmDebit* Open() {
    auto* form = ufOpenFromMenu<TfrmDebit>(*main_, "mnuDebit", "frmDebit");
    if (form != nullptr) {
      form->FormShow(form);
      ProcessEvents();
    }
    return form;
  }
  // Setting the text is followed by the exit handler, as if the user had left the field. Tests
  // expect the memos, or the refusal message, as soon as this returns.
  static void ChooseVendor(TfrmDebit* Form, const std::string& Name = "Fixture Vendor") {
    Form->dblkpName->SetText(Name);
    Form->dblkpName->OnExit(Form->dblkpName);
    ProcessEvents();
  }
  // Asks the guard first, as a click on the tab would, and switches only if it agrees. The ASSERT
  // leaves this helper alone, not the calling test, which goes on with the old tab still showing.
  static void ShowTab(TfrmDebit* Form, int Tab) {
    bool allow = true;
    Form->tabControlChanging(Form->tabControl, allow);
    ASSERT_TRUE(allow);
    Form->tabControl->SetActivePageIndex(Tab);
    Form->tabControlChange(Form->tabControl);
  }
  // Types Text into column Field of bill Row of the bill grid.
  static void TypeBill(TfrmDebit* Form, int Row, const char* Field, const std::string& Text) {
    // Row counts bills from 0, while grid row 0 holds the captions: bill 0 is grid row 1.
    Form->grdDetails->OnSetEditText(Form->grdDetails, ColumnOf(Form->grdDetails, Field), Row + 1, Text);
  }
  // Switches the tag of memo Row in the memo grid.
  static void TagMemo(TfrmDebit* Form, int Row, bool Tagged) {
    // The tag is typed as text: "X" sets it and an empty string clears it.
    Form->grdDebit->OnSetEditText(Form->grdDebit, ColumnOf(Form->grdDebit, "Selected"), Row + 1, Tagged ? "X" : "");
  }
  // Finds a column by its caption in row 0, so the typing helpers do not depend on the column
  // order. An unknown caption fails the test and returns 0, so the caller still goes on, with the
  // first column.
  static int ColumnOf(TStringGrid* Grid, const std::string& Caption) {
    for (int c = 0; c < Grid->ColCount(); ++c) {
      if (Grid->Cells(c, 0) == Caption) return c;
    }
    ADD_FAILURE() << "no column " << Caption;
    return 0;
  }
  // The amounts come in row order, so a whole spread can be compared with one vector.
  static std::vector<Currency> Applied(TfrmDebit* Form) {
    std::vector<Currency> out;
    for (const TApplyRow& r : Form->Application().Rows()) out.push_back(r.Applied);
    return out;
  }
  // The payment invariants over every stored vendor payment.
  static void ExpectInvariants() {
    // Uses a store of its own, not the form's, so the check does not depend on what the form has
    // in memory.
    TDebitApplyStore store;
    for (const std::string& f : store.InvariantFaults(TPaymentSide::Payable)) ADD_FAILURE() << f;
  }
  // A stored record: both memos of AddMemos tagged, 120 applied to the bill of 200.
  std::string StoredRecord() {
    // Works through the store without the form. The memos are tagged first because the applied
    // amount may not exceed the paid total: the tags raise it to 150, and then 120 fits and leaves
    // 30. The memos and the bill must have been added before the call.
    TDebitApplyStore store;
    TOpenPayment record;
    TDebitSelection debits;
    EXPECT_TRUE(store.NewPayment(TPaymentVariant::DebitApplication, vendorId, record));
    EXPECT_TRUE(store.LoadDebits(record, debits));
    for (std::size_t i = 0; i < debits.Rows().size(); ++i) EXPECT_TRUE(debits.TagChange(i, true, record.Application));
    EXPECT_TRUE(record.Application.SetApplied(0, 120));
    // The store is given the address of the selection, so debits has to stay alive until Save has
    // run.
    store.SetDebits(&debits);
    // The callback hands out a new batch row whenever the sync needs one for a tagged memo.
    upSyncDebitRows(debits, record, [&] {
      TDocRow row;
      EXPECT_TRUE(store.NewBatchRow(record, row));
      return row;
    });
    EXPECT_TRUE(store.Save(record));
    return record.Key();
  }
  // Debit memos carry negative balances; these two together give 150 to apply.
  void AddMemos() {
    upAddPurchaseDocument(vendorId, memos[0], "DEBITMEMO", -100);
    upAddPurchaseDocument(vendorId, memos[1], "DEBITMEMO", -50);
  }
  // Both tabs at the screen sizes the program supports; the controls stay
  // inside the form and nothing overlaps the grid.
  void Screenshots(TfrmDebit* Form) {
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      main_->SetWindowState(wsNormal);
      main_->SetBounds(0, 0, width, height);
      ProcessEvents();
      Form->FirstShow = true;
      // The qualified name calls the base class's handler directly, past any override in the form.
      // FirstShow is true for this call alone and is run through again for each window size.
      Form->TfrmAPMaster::FormShow(Form);
      Form->FirstShow = false;
      for (int tab : {0, 1}) {
        // Switches the page without asking the guard, unlike ShowTab, since just the layout
        // matters here.
        Form->tabControl->SetActivePageIndex(tab);
        Form->tabControlChange(Form->tabControl);
        ProcessEvents();
        for (TControl* control : std::initializer_list<TControl*>{Form->dbedtNote, Form->chkAutoApply, Form->btnClose,
                                                                    Form->tabControl, Form->lstAddress,
                                                                    Form->dbedtTo_Apply, Form->lblDebit}) {
          // A control that is hidden on the current tab is not measured.
          if (!control->Visible()) continue;
          QWidget* widget = control->BoundsWidget();
          // The lower right corner of the control in the form's coordinates. A control 200 wide
          // that starts at x 1100 ends at 1300 and would fail in a form 1280 wide.
          const QPoint right = widget->mapTo(Form->BoundsWidget(), QPoint(widget->width(), widget->height()));
          EXPECT_LE(right.x(), Form->BoundsWidget()->width()) << control->Name() << " " << width;
          EXPECT_LE(right.y(), Form->BoundsWidget()->height()) << control->Name() << " " << width;
        }
        // Tab 0 belongs to the memo grid and tab 1 to the bill grid; the other grid must be
        // hidden.
        TStringGrid* grid = tab == 0 ? Form->grdDebit : Form->grdDetails;
        EXPECT_TRUE(grid->Visible());
        EXPECT_FALSE((tab == 0 ? Form->grdDetails : Form->grdDebit)->Visible());
        EXPECT_EQ(Form->pnlStatus->Visible(), tab == 1);
        // The grid may start no higher than the lower edge of the header: with a header at y 10
        // and 90 high, the grid must be at 100 or below.
        EXPECT_GE(grid->BoundsWidget()->mapTo(Form->BoundsWidget(), QPoint(0, 0)).y(),
                  Form->pnlHeader->BoundsWidget()->mapTo(Form->BoundsWidget(), QPoint(0, 0)).y() +
                      Form->pnlHeader->Height());
        const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
        // Without the variable just the painting is skipped; the layout checks above have already
        // run for this tab and size.
        if (folder == nullptr) continue;
        fs::create_directories(folder);
        // Tab and size are part of the name, so the four pictures do not overwrite one another,
        // for example debit-tab0-1280x800.png.
        const std::string file =
            "debit-tab" + std::to_string(tab) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        EXPECT_TRUE(SaveScreenshot(main_->BoundsWidget()->window(), (fs::path(folder) / file).string()));
      }
    }
  }

  // Members are built in this order and destroyed in reverse, so the fixed date is there before
  // the company and outlasts it.
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  TShellServices services;
  // Filled by ufTestMainWindow and given back by hand in the destructor; a plain pointer frees
  // nothing itself.
  TfrmMain* main_ = nullptr;
  std::string vendorId;
  const std::vector<std::string> memos{"920001", "920002"};
};

// Follows the sums from the grids to the tables: memos of 100 and 50 give 150, 120 goes to the
// bill, 30 remains, and the bill drops from 200 to 80.
TEST_F(DebitFormTest, RecordIsTaggedAppliedAndSavedThroughTheControls) {
  EXPECT_TRUE(main_->MenuItem("mnuDebit")->Visible());
  AddMemos();
  upAddPurchaseDocument(vendorId, "930001", "RECEIVE", 200);
  TScriptedAnswerer answers;
  TfrmDebit* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Debit Memo Select & Apply");
  EXPECT_EQ(form->tabDebitSelect->Caption(), "Debit Memo Select");
  // Mode is 0 while a new record is being added and 1 when a stored one is shown.
  EXPECT_EQ(form->Mode, 0);
  // Nothing to work on: the tab does not change, and nothing is asked.
  bool allow = true;
  form->tabControlChanging(form->tabControl, allow);
  EXPECT_FALSE(allow);
  EXPECT_TRUE(answers.Texts().empty());

  ChooseVendor(form);
  ASSERT_TRUE(form->HasContent);
  // The caption row and the two memos.
  ASSERT_EQ(form->grdDebit->RowCount(), 3);
  // The two trailing spaces belong to the displayed text, so comparisons of amounts in this form
  // must include them.
  EXPECT_EQ(form->grdDebit->Cells(5, 1), "-100.00  ");
  TagMemo(form, 0, true);
  EXPECT_EQ(form->dbedtPaid_Amt->Text(), "100.00  ");
  EXPECT_EQ(form->dbedtTo_Apply->Text(), "100.00  ");
  // Untagging has to take back exactly what tagging added, in the paid amount as well as in what
  // is left to apply.
  TagMemo(form, 0, false);
  EXPECT_EQ(form->dbedtPaid_Amt->Text(), "0.00  ");
  EXPECT_EQ(form->dbedtTo_Apply->Text(), "0.00  ");
  TagMemo(form, 0, true);
  TagMemo(form, 1, true);
  EXPECT_EQ(form->grdDebit->Cells(6, 2), "X");
  ShowTab(form, 1);
  EXPECT_TRUE(form->chkAutoApply->Visible());
  ASSERT_EQ(form->grdDetails->RowCount(), 2);
  TypeBill(form, 0, "Applied", "120");
  // The streamed part is evaluated just when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(form->dbedtApplied->Text(), "120.00  ");
  EXPECT_EQ(form->dbedtTo_Apply->Text(), "30.00  ");
  // Nothing reaches the stored documents before the save.
  EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{-100, -50}));
  Screenshots(form);

  // The key is read before the click, because after the save the form has moved on and no longer
  // holds this record.
  const std::string key = form->Record().Key();
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  const TDocRow h = ufCompanyRow("APPHD.DB", key);
  EXPECT_EQ(h.Text("BAT"), "D");
  EXPECT_EQ(h.Money("PAID_AMT"), Currency(150));
  EXPECT_EQ(h.Money("APPLIED"), Currency(120));
  EXPECT_EQ(h.Money("BALANCE"), Currency(30));
  EXPECT_EQ(ufTakenAmounts(key), (std::vector<Currency>{100, 50}));
  EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{0, 0}));
  EXPECT_EQ(ufDocumentBalances({"930001"}), (std::vector<Currency>{80}));
  ExpectInvariants();
  // Save on a new record starts another one, on the first tab.
  EXPECT_EQ(form->Mode, 0);
  EXPECT_FALSE(form->HasRecord());
  EXPECT_EQ(form->tabControl->ActivePageIndex(), 0);
  form->Close();
  ProcessEvents();
}

// Runs a table of cases through the form: tag all memos, prepare an amount if the case needs one,
// make one change, then check the message and that the amounts are as they were before the change.
TEST_F(DebitFormTest, AmountRulesUndoTheChangeAndExplainIt) {
  struct Case {
    const char* What;
    std::vector<Currency> Memos, Bills;
    // Applied before the step, by Auto Apply when Auto.
    bool Auto;
    int Bill;
    const char* Field;  // "Applied", "Discount"; null: untag memo 0
    const char* Text;
    const char* Message;  // null: accepted
    std::vector<Currency> AppliedAfter;
  };
  // The first case spreads 150 over bills of 100 and 80, giving 100 and 50. In the discount case
  // 80 of 100 is already applied, so 20 is left and 30 is refused. Field and Text both null mean
  // no further step; a null Field with a Text, even an empty one, means untagging.
  const Case cases[] = {
      {"auto apply spreads 150", {-150}, {100, 80}, true, 0, nullptr, nullptr, nullptr, {100, 50}},
      {"more than the bill", {-150}, {100}, false, 0, "Applied", "120",
       "Applied amount error...\r\rIt must be less than or equal to Balance Amount minus Discount Amount.", {0}},
      {"more than the debit", {-50}, {100}, false, 0, "Applied", "60",
       "Applied amount error...\r\rIt must be less than or equal to Paid Amount.", {0}},
      {"below 0", {-50}, {100}, false, 0, "Applied", "-5", "Applied amount error...\r\rIt must be positive number.",
       {0}},
      {"discount over what is left", {-100}, {100}, false, 0, "Discount", "30",
       "Discount amount error...\r\rIt must be less than or equal to Balance Amount minus Applied Amount.", {80}},
      {"untag under the applied", {-100}, {100}, true, 0, nullptr, "",
       "Paid amount error...\rIt must be lager than current appllied amount.", {100}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case has a vendor of its own.
    ++k;
    // The counter goes into all numbers to keep the cases apart: case 1 has vendor 800001, memo
    // 921000 and bills 931000 and 931001.
    const std::string vend = "80000" + std::to_string(k);
    const std::string name = "Case Vendor " + std::to_string(k);
    upAddCompanyRow("VENDOR.DB", {{"VEND_ID", vend}, {"VEND_NO", "CV" + std::to_string(k)}, {"VEND_NAME", name}});
    for (std::size_t i = 0; i < c.Memos.size(); ++i) {
      upAddPurchaseDocument(vend, "92" + std::to_string(k) + "00" + std::to_string(i), "DEBITMEMO", c.Memos[i]);
    }
    for (std::size_t i = 0; i < c.Bills.size(); ++i) {
      upAddPurchaseDocument(vend, "93" + std::to_string(k) + "00" + std::to_string(i), "RECEIVE", c.Bills[i]);
    }
    // A new answerer for each case, so the count of messages starts at zero.
    TScriptedAnswerer answers;
    TfrmDebit* form = Open();
    ASSERT_NE(form, nullptr);
    ChooseVendor(form, name);
    ASSERT_TRUE(form->HasContent);
    // The memos are tagged before any amount is typed, since their total limits what can be
    // applied.
    for (std::size_t i = 0; i < c.Memos.size(); ++i) TagMemo(form, static_cast<int>(i), true);
    ShowTab(form, 1);
    if (c.Auto) {
      // The box is set and its click handler then called by hand, which does the spreading.
      form->chkAutoApply->SetChecked(true);
      form->chkAutoApplyClick(nullptr);
    } else if (c.Field != nullptr && std::string(c.Field) == "Discount") {
      TypeBill(form, c.Bill, "Applied", "80");
    }
    if (c.Field != nullptr) {
      TypeBill(form, c.Bill, c.Field, c.Text);
    } else if (c.Text != nullptr) {
      // The memo grid is on the first tab, so the untagging starts by going back there.
      ShowTab(form, 0);
      TagMemo(form, 0, false);
      EXPECT_EQ(form->grdDebit->Cells(6, 1), "X");  // the tag comes back
    }
    if (c.Message == nullptr) {
      EXPECT_TRUE(answers.Texts().empty());
      // Reads a second row, so a case without a message needs at least two bills, the first paid
      // in full and the second not.
      EXPECT_TRUE(form->Application().Rows()[0].PaidInFull);
      EXPECT_FALSE(form->Application().Rows()[1].PaidInFull);
      EXPECT_EQ(form->dbedtTo_Apply->Text(), "0.00  ");
    } else {
      ASSERT_EQ(answers.Texts().size(), 1u);
      EXPECT_EQ(answers.Texts()[0], c.Message);
    }
    EXPECT_EQ(Applied(form), c.AppliedAfter);
    // Holds after accepted and refused changes alike: in the discount case 80 applied and 20
    // remaining make the 100 of the memo.
    EXPECT_EQ(form->AppliedTotal() + form->Application().Remaining(), form->DebitTotal());
    // Closing saves the modified record.
    form->Close();
    ProcessEvents();
    ExpectInvariants();
  }
}

TEST_F(DebitFormTest, RightsOfTheMenuItemGuardChangesAndDeletes) {
  AddMemos();
  upAddPurchaseDocument(vendorId, "930001", "RECEIVE", 200);
  const std::string key = StoredRecord();
  const std::string stored = ufDebitTables();
  // Every right but modifying and deleting debit applications.
  ProgramSettings().gPasswordRequired = true;
  TUserRights rights;
  for (std::string_view r : ManagerRights()) {
    rights.Access.Add(std::string(r));
    // The menu item is already in Access at this point, so the form can still be opened; Modify,
    // Delete and Add go without it.
    if (r == "mnuDebit") continue;
    for (TStringList* list : {&rights.Modify, &rights.Delete, &rights.Add}) list->Add(std::string(r));
  }
  upSetProgramRights(rights);
  TScriptedAnswerer answers;
  TfrmDebit* form = Open();
  ASSERT_NE(form, nullptr);
  // From the new record the form starts with, Prior leads to the stored one.
  ClickControl(form->btnPrior);
  ASSERT_EQ(form->Record().Key(), key);
  // Tags and amounts stay as they are.
  TagMemo(form, 1, false);
  EXPECT_TRUE(form->Debits().Rows()[1].Tagged);
  TypeBill(form, 0, "Applied", "100");
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(120));
  EXPECT_FALSE(form->Modified);
  // Drops whatever the two edits above may have shown, so the count below belongs to the delete.
  answers.Clear();
  ClickControl(form->btnDelete);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "You did not have the access right to delete.");
  EXPECT_EQ(ufDebitTables(), stored);
  form->Close();
  ProcessEvents();
}

TEST_F(DebitFormTest, FailedSaveWritesNothingAndKeepsTheRecord) {
  AddMemos();
  upAddPurchaseDocument(vendorId, "930001", "RECEIVE", 200);
  TScriptedAnswerer answers;
  TfrmDebit* form = Open();
  ASSERT_NE(form, nullptr);
  // The environment follows this variable: setting it to false further down lets the same form
  // save. It must therefore live as long as the form uses that environment.
  bool fail = true;
  form->upSetStoreEnv(ufFailingWriteEnv(fail, "RECEHD.DB"));
  ChooseVendor(form);
  TagMemo(form, 0, true);
  ShowTab(form, 1);
  TypeBill(form, 0, "Applied", "60");
  const std::string key = form->Record().Key();
  // Taken after the typing and just before the click, so a difference can come from the save
  // alone.
  const std::string before = ufDebitTables();
  ClickControl(form->btnSave);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "disk full");
  EXPECT_EQ(ufDebitTables(), before);
  EXPECT_EQ(form->Record().Key(), key);
  EXPECT_TRUE(form->Modified);
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(60));
  // The second attempt uses the record still held by the form, under the same key, with nothing
  // typed again. The bill goes from 200 to 140 by the 60 applied.
  fail = false;
  answers.Clear();
  ClickControl(form->btnSave);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(ufTakenAmounts(key), (std::vector<Currency>{100}));
  EXPECT_EQ(ufDocumentBalances({"930001"}), (std::vector<Currency>{140}));
  ExpectInvariants();
  form->Close();
  ProcessEvents();
}

TEST_F(DebitFormTest, VendorWithoutAnOpenMemoIsRefused) {
  // A balance of 0 with a total of -100 is a memo already used up, so the vendor has memos but
  // none open.
  upAddPurchaseDocument(vendorId, memos[0], "DEBITMEMO", 0, -100);
  upAddPurchaseDocument(vendorId, "930001", "RECEIVE", 200);
  TScriptedAnswerer answers;
  TfrmDebit* form = Open();
  ASSERT_NE(form, nullptr);
  ChooseVendor(form);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "This Vendor has no debit invoice!\r\rClick OK button to select another Vendor.");
  EXPECT_FALSE(form->HasContent);
  EXPECT_FALSE(form->HasRecord());
  EXPECT_TRUE(form->dblkpName->Enabled());
  // The snapshot is the table's name and no rows: no payment header was stored for the refused
  // vendor.
  EXPECT_EQ(ufCompanySnapshot({"APPHD.DB"}), "APPHD.DB:\n");
  form->Close();
  ProcessEvents();
}

TEST_F(DebitFormTest, RecordCycleShowsCancelsClearsAndDeletes) {
  AddMemos();
  upAddPurchaseDocument(vendorId, "930001", "RECEIVE", 200);
  const std::string key = StoredRecord();
  // The yardstick for the steps up to the next save: showing, moving and cancelling must all leave
  // the tables equal to this.
  const std::string stored = ufDebitTables();
  TScriptedAnswerer answers;
  TfrmDebit* form = Open();
  ASSERT_NE(form, nullptr);
  ASSERT_FALSE(form->TableEmpty);

  // Delete while adding: refused and the new record cancelled.
  ClickControl(form->btnDelete);
  ASSERT_EQ(answers.Texts().size(), 1u) << ::testing::PrintToString(answers.Texts());
  EXPECT_EQ(answers.Texts()[0], "No delete allowed during adding mode...");
  EXPECT_EQ(form->Mode, 0);
  // Save while adding with nothing changed and no vendor: a new record, no question.
  answers.Clear();
  ClickControl(form->btnSave);
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(form->Mode, 0);
  EXPECT_EQ(ufDebitTables(), stored);

  // Shown again: the memos and the bill as before the record, in memory only.
  ClickControl(form->btnPrior);
  ASSERT_EQ(form->Mode, 1);
  ASSERT_EQ(form->Record().Key(), key);
  EXPECT_FALSE(form->dblkpName->Enabled());
  // The stored balance is 0; the form shows it with the 100 this record took given back.
  EXPECT_EQ(form->grdDebit->Cells(5, 1), "-100.00  ");
  EXPECT_EQ(form->grdDebit->Cells(5, 2), "-50.00  ");
  EXPECT_EQ(form->grdDebit->Cells(6, 2), "X");
  // The bill is stored with 80 and shown with the 120 of this record added back, so the same 120
  // can be changed within the full 200.
  EXPECT_EQ(form->grdDetails->Cells(2, 1), "200.00  ");
  EXPECT_EQ(form->grdDetails->Cells(4, 1), "120.00  ");
  EXPECT_EQ(ufDebitTables(), stored);
  // Next from the unchanged record writes nothing.
  ClickControl(form->btnNext);
  EXPECT_EQ(ufDebitTables(), stored);
  ASSERT_EQ(form->Record().Key(), key);

  // Cancel puts back what is stored.
  TypeBill(form, 0, "Applied", "100");
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(100));
  // Answers are queued before the click that asks for them and are used up in order.
  answers.Answer(mrYes);
  ClickControl(form->btnCancel);
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(120));
  EXPECT_EQ(ufDebitTables(), stored);

  // Clearing the -50 memo: No keeps it tagged, Yes lowers the application to 100.
  answers.Clear();
  // The same delete button clears a memo, clears a bill's amount or deletes the whole record. The
  // enter handler of a grid makes it act on that grid's current row, and the exit handler ends
  // this.
  form->grdDebitEnter(form->grdDebit);
  form->grdDebit->SetRow(2);
  // Yes to clearing the memo, then No to the warning that the applied amount will shrink; the No
  // must undo the whole step.
  answers.Answer(mrYes);
  answers.Answer(mrNo);
  form->btnDeleteClick(nullptr);
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], "Do you want to clear debit apply of current record?");
  EXPECT_EQ(answers.Texts()[1], "Delete this record will reduce current apply Amount...\r\rDo you want to continue?");
  EXPECT_TRUE(form->Debits().Rows()[1].Tagged);
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(120));
  answers.Answer(mrYes);
  answers.Answer(mrYes);
  form->btnDeleteClick(nullptr);
  EXPECT_FALSE(form->Debits().Rows()[1].Tagged);
  // Without the 50 memo the paid total falls from 150 to 100, so the 120 applied is cut to 100.
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(100));
  EXPECT_EQ(form->dbedtPaid_Amt->Text(), "100.00  ");
  form->grdDebitExit(form->grdDebit);
  // Clearing the bill's application (No leaves it), then Cancel.
  form->grdDetailsEnter(form->grdDetails);
  form->grdDetails->SetRow(1);
  answers.Clear();
  answers.Answer(mrNo);
  form->btnDeleteClick(nullptr);
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(100));
  answers.Answer(mrYes);
  form->btnDeleteClick(nullptr);
  // One text from the No and one from the Yes, as the list was not cleared in between.
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[1], "Do you want to clear payment apply of current record?");
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(0));
  EXPECT_EQ(form->dbedtTo_Apply->Text(), "100.00  ");
  form->grdDetailsExit(form->grdDetails);
  // Called directly, so no answer is needed. It brings back both the cleared memo and the bill's
  // 120, since neither change had been saved.
  form->upCancelAll();
  EXPECT_EQ(form->Application().Rows()[0].Applied, Currency(120));
  EXPECT_TRUE(form->Debits().Rows()[1].Tagged);
  EXPECT_EQ(ufDebitTables(), stored);
  // Clearing the memo again and saving.
  form->grdDebitEnter(form->grdDebit);
  form->grdDebit->SetRow(2);
  answers.Answer(mrYes);
  answers.Answer(mrYes);
  form->btnDeleteClick(nullptr);
  form->grdDebitExit(form->grdDebit);
  // Removes the questions of the clearing, so that the check after the save sees just what the
  // save itself shows.
  answers.Clear();
  ClickControl(form->btnSave);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  // The memo's 50 is given back and its batch row is gone; the bill now has 100 of its 200
  // applied.
  EXPECT_EQ(ufTakenAmounts(key), (std::vector<Currency>{100}));
  EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{0, -50}));
  EXPECT_EQ(ufDocumentBalances({"930001"}), (std::vector<Currency>{100}));
  ExpectInvariants();

  // Deleting the last record: its rows go, memos and bill are open again.
  ASSERT_EQ(form->Record().Key(), key);
  // Both grids have been left, so the button now stands for the whole record. One Yes is queued,
  // for the question; the second text is a notice.
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], "Do you want to delete this transaction?");
  EXPECT_EQ(answers.Texts()[1], "Transaction has no record now... Please add new record.");
  EXPECT_TRUE(ufCompanyRowsWhere("APBATCH.DB", "APPHD_ID", key).empty());
  EXPECT_TRUE(ufCompanyRowsWhere("APPDT.DB", "APPHD_ID", key).empty());
  EXPECT_TRUE(ufCompanyRow("APPHD.DB", key).Values().empty());
  EXPECT_EQ(ufDocumentBalances(memos), (std::vector<Currency>{-100, -50}));
  for (const std::string& m : memos) EXPECT_FALSE(ufCompanyRow("RECEHD.DB", m).Flag("PAY_TAG")) << m;
  EXPECT_EQ(ufDocumentBalances({"930001"}), (std::vector<Currency>{200}));
  // With no record left the form is back in adding mode, ready for a new one.
  EXPECT_TRUE(form->TableEmpty);
  EXPECT_EQ(form->Mode, 0);
  form->Close();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
