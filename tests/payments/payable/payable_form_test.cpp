// The payable selection form offscreen on the fixture company, opened by its
// menu command: bills selected, a total applied with Auto Pay and by hand,
// the page guards and their messages, checks built per vendor and stored
// with Save and Select, a failure injected in Select, deleting a check and
// closing; the "Pay by" list grown from the check panel, the address
// composer on the payee's address, the hidden check lookup and the progress
// window of creation. With NORVIK_SCREENSHOT_DIR set, both pages are painted there at
// 1280x800 and 1024x768.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/forms/address_form.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_table.h"
#include "payments/forms/payable_selection_form.h"
#include "payments/forms/payment_forms.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/message_service.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/company_tables.h"
#include "support/document_tables.h"
#include "support/fixture_company.h"
#include "payable_test_rows.h"
#include "support/main_window_driver.h"
#include "support/report_class_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Matches a fragment anywhere in the messages recorded so far. Nothing is cleared by looking, so a
// text raised by an earlier step of the same test still counts as found.
bool HasText(const TScriptedAnswerer& Answers, const std::string& Part) {
  for (const std::string& text : Answers.Texts()) {
    if (text.find(Part) != std::string::npos) return true;
  }
  return false;
}

// Each test gets its own company, services and main window. The constructor body builds the window
// from the members, and the destructor body frees it while they are still alive. Most tests then
// go Open, select bills, apply a paid amount, turn to the check page and store, comparing the
// company's tables before and after.
class PayableFormTest : public ::testing::Test {
 protected:
  PayableFormTest() {
    EnsureTestApplication();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gLanguage = English;
    s.gCountry = 1;
    s.gPasswordRequired = false;
    vendor = company.VendorId();
    // The starting balance behind the vendor figures in the tests: a stored check of 60 leaves
    // 940, one of 100 leaves 900.
    upSetCompanyFields("VENDOR.DB", vendor, {{"CURR_BAL", Variant(Currency(1000))}});
    // The payment forms are registered in the services before the main window receives them, since
    // Open reaches the form through that window's menu.
    upRegisterPaymentForms(services);
    ufTestMainWindow(main_, company.DataModule(), services);
  }
  ~PayableFormTest() override {
    // A hook may hold references to a test's locals, so it must not outlive the test.
    SetModalHook({});
    upFreeTestMainWindow(main_);
    // The settings object is shared between tests, and the address composer test leaves another
    // country in it.
    ProgramSettings().gCountry = 1;
  }

  void AddVendor(const std::string& Id, const std::string& Name) { upAddPayableVendor(Id, Name); }
  // An empty Vendor stands for the fixture company's own vendor.
  void AddBill(const std::string& Key, Currency Balance, const std::string& Vendor = "") {
    upAddPayableBill(Key, Balance, Vendor.empty() ? vendor : Vendor);
  }
  // Returns null when the form does not come up. The checks are EXPECT because ASSERT cannot be
  // used in a function that returns a value, so callers assert the pointer themselves. Env is
  // applied only when its BeforeWrite is set.
  TfrmPayable* Open(TDocumentStoreEnv Env = {}) {
    EXPECT_TRUE(main_->MenuItem("mnuPayable")->Visible());
    auto* form = ufOpenFromMenu<TfrmPayable>(*main_, "mnuPayable", "frmPayable");
    EXPECT_NE(form, nullptr);
    if (form != nullptr && Env.BeforeWrite) {
      // A new batch with the injected environment.
      form->upSetStoreEnv(std::move(Env));
      // The menu has already shown the form once. Raising FirstShow and calling FormShow again
      // repeats the first showing, this time after the environment was handed over.
      form->FirstShow = true;
      form->FormShow(form);
    }
    return form;
  }
  // SetText alone does not stand for a user's edit. The enter handler runs before the text changes
  // and the exit handler after it, as moving the focus in and out would do; refusals of an amount
  // show up once the exit handler has run.
  static void TypePaid(TfrmPayable* Form, const std::string& Amount) {
    Form->edtPaidAmtEnter(nullptr);
    Form->edtPaidAmt->SetText(Amount);
    Form->edtPaidAmtExit(nullptr);
  }
  // Paid typed, the bills selected with no criteria, Auto Pay ticked.
  static void SelectAndPay(TfrmPayable* Form, const std::string& Paid) {
    // The amount has to be in place before Auto Pay is ticked, because ticking spreads what is
    // still unapplied over the selected bills.
    TypePaid(Form, Paid);
    Form->btnOkClick(Form->btnOk);
    AutoPay(Form);
  }
  // One bill of 60 paid in full, on the Write Check page.
  TfrmPayable* OneCheckOf60() {
    AddBill("B1", 60);
    TfrmPayable* form = Open();
    if (form == nullptr) return nullptr;
    SelectAndPay(form, "60");
    // The result is not checked here, so a refused page change still returns the form. Callers
    // assert OnCheckPage before they touch the check.
    form->upGoToPage(true);
    return form;
  }
  // Ticking the box runs its click.
  static void AutoPay(TfrmPayable* Form, bool On = true) { Form->chkAutoPay->SetChecked(On); }
  // Row 0 is the heading, so the first bill is row 1. upSetGridCell and grdDetailsTagChange count
  // bills from 0 instead: their row 1 is row 2 here.
  static std::string Cell(TfrmPayable* Form, int Col, int Row) { return Form->grdDetails->Cells(Col, Row); }
  static int Count(const char* Table) { return ufPayableRowCount(Table); }
  // Two equal snapshots mean that no row of these four tables changed between them. Tests take one
  // before a step that must store nothing and compare afterwards.
  std::string Stored() { return ufCompanySnapshot({"APPHD.DB", "APPDT.DB", "RECEHD.DB", "VENDOR.DB"}); }

  // Lays the form out at both window sizes and checks that its visible controls stay inside it.
  // These checks run even when no screenshot folder is set; only the painting depends on that.
  void Screenshots(TfrmPayable* Form, const std::string& Name) {
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      main_->SetWindowState(wsNormal);
      main_->SetBounds(0, 0, width, height);
      ProcessEvents();
      Form->FirstShow = true;
      // The qualified call runs the base class's FormShow and bypasses the form's own, which Open
      // uses to start a new batch. The checks already built therefore survive, and tests go on
      // using them afterwards.
      Form->TfrmAPMaster::FormShow(Form);
      Form->FirstShow = false;
      ProcessEvents();
      QWidget* page = Form->PageControl->ActivePage()->BoundsWidget();
      for (TControl* control : std::initializer_list<TControl*>{
               Form->gbxVendorRange, Form->cbxSortBy, Form->pnlCheck, Form->edtAmountWords, Form->lblDollars,
               Form->dblkpBank_No, Form->pnlPaidAmtBalance, Form->btnBatchSave, Form->btnClose}) {
        // One list serves both pages, so controls that are hidden themselves or sit on the page
        // not shown are passed over.
        if (!control->Visible() || !control->BoundsWidget()->isVisibleTo(Form->BoundsWidget())) continue;
        QWidget* widget = control->BoundsWidget();
        // Controls sit inside nested panels, so the bottom right corner is mapped to the form's
        // coordinates before it is compared with the form's size.
        const QPoint right = widget->mapTo(Form->BoundsWidget(), QPoint(widget->width(), widget->height()));
        EXPECT_LE(right.x(), Form->BoundsWidget()->width()) << control->Name() << " " << width;
        EXPECT_LE(right.y(), Form->BoundsWidget()->height()) << control->Name() << " " << width;
      }
      (void)page;
      const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
      if (folder != nullptr) {
        fs::create_directories(folder);
        // Saves the whole main window, not just the form, under a name such as
        // payable-check-1280x800.png.
        EXPECT_TRUE(SaveScreenshot(main_->BoundsWidget()->window(),
                                   (fs::path(folder) / (Name + "-" + std::to_string(width) + "x" +
                                                        std::to_string(height) + ".png"))
                                       .string()));
      }
    }
  }

  // Members are built in this order, so the date is already fixed when the company is created, and
  // it stays fixed until the company is gone.
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  TShellServices services;
  // Filled by ufTestMainWindow in the constructor and released by upFreeTestMainWindow in the
  // destructor.
  TfrmMain* main_ = nullptr;
  std::string vendor;
};

TEST_F(PayableFormTest, SelectApplyAndStoreThroughTheControls) {
  AddBill("B1", 60);
  AddBill("B2", 70);
  TScriptedAnswerer answers;
  TfrmPayable* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Payable Select / Write Check");
  EXPECT_FALSE(form->OnCheckPage());
  EXPECT_EQ(form->edtInvoBalance->Text(), "0.00");
  EXPECT_EQ(form->pnlNumOfInvoice->Caption(), "0  ");
  EXPECT_FALSE(form->btnSave->Enabled());

  TypePaid(form, "100");
  form->btnOkClick(form->btnOk);
  // The two trailing spaces belong to the caption and to the grid's amounts; comparisons must
  // include them.
  EXPECT_EQ(form->pnlNumOfInvoice->Caption(), "2  ");
  EXPECT_EQ(form->pnlTotalDueAmt->Caption(), "130.00  ");
  EXPECT_FALSE(form->btnOk->Enabled());
  EXPECT_TRUE(form->btnClear->Enabled());
  EXPECT_EQ(form->grdDetails->RowCount(), 3);
  AutoPay(form);
  // 100 is spread in row order: the first bill takes its full 60 and the second gets the remaining
  // 40 of its 70. Only the bill paid in full carries the X.
  EXPECT_EQ(Cell(form, 5, 1), "60.00  ");
  EXPECT_EQ(Cell(form, 5, 2), "40.00  ");
  EXPECT_EQ(Cell(form, 6, 1), "X");
  EXPECT_EQ(Cell(form, 6, 2), "");
  EXPECT_EQ(form->pnlPaidAmtBalance->Caption(), "0.00  ");
  // Nothing reached the company's bills while applying.
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "B1").Money("APPL_AMT"), Currency(0));

  ASSERT_TRUE(form->upGoToPage(true));
  ASSERT_TRUE(form->OnCheckPage());
  // Both bills belong to one vendor, so they share a single check.
  ASSERT_EQ(form->Batch()->CheckList().size(), 1u);
  EXPECT_EQ(form->dbedtPay_Name->Text(), "Fixture Vendor");
  EXPECT_EQ(form->dbedtPaid_Amt->Text(), "100.00");
  EXPECT_NE(form->edtAmountWords->Text().find("Hundred"), std::string::npos) << form->edtAmountWords->Text();
  EXPECT_TRUE(form->btnBatchSave->Enabled());
  form->dbedtRef_No->SetText("CHK-7");
  // Setting the text from code does not count as leaving the field, so the panel is read into the
  // check explicitly before it is stored.
  form->upReadCheckPanel();
  // Taken now because Select returns the form to an empty first page, while the stored header
  // still has to be found by this key.
  const std::string key = form->Batch()->CheckList()[0].Key();

  form->btnBatchSaveClick(form->btnBatchSave);
  // The streamed front() is evaluated only when the expectation fails, that is, when the list is
  // not empty.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  // Back on an empty first page.
  EXPECT_FALSE(form->OnCheckPage());
  EXPECT_TRUE(form->btnOk->Enabled());
  EXPECT_EQ(form->grdDetails->RowCount(), 1);
  EXPECT_EQ(form->pnlNumOfInvoice->Caption(), "0  ");
  const TDocRow header = ufCompanyRow("APPHD.DB", key);
  EXPECT_EQ(header.Money("PAID_AMT"), Currency(100));
  EXPECT_EQ(header.Text("REF_NO"), "CHK-7");
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "B1").Money("BALANCE"), Currency(0));
  // 70 less the 40 applied leaves 30. The vendor's balance falls by the whole check, 1000 - 100 =
  // 900.
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "B2").Money("BALANCE"), Currency(30));
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", vendor).Money("CURR_BAL"), Currency(900));
  EXPECT_EQ(ufCompanyRowsWhere("APPDT.DB", "APPHD_ID", key).size(), 2u);

  // Closing writes nothing more and takes the work tables along.
  const fs::path bills = fs::path(TPayableBatch::WorkFolder()) / (form->Batch()->BillTableName() + ".DAT");
  // Proves that the work table exists before closing; otherwise its absence afterwards would show
  // nothing. The path is also worked out beforehand, as it is read from the form's batch.
  ASSERT_TRUE(fs::exists(bills));
  const std::string before = Stored();
  form->Close();
  ProcessEvents();
  EXPECT_FALSE(fs::exists(bills));
  EXPECT_EQ(Stored(), before);
}

TEST_F(PayableFormTest, PageGuardsAndTypedAmounts) {
  AddBill("B1", 60);
  AddBill("B2", 70);
  TScriptedAnswerer answers;
  TfrmPayable* form = Open();
  ASSERT_NE(form, nullptr);

  form->edtInvoBalance->SetText("-5");
  form->edtInvoBalanceExit(nullptr);
  // A refused value falls back to plain 0.00, while an accepted one is reformatted with the
  // trailing spaces, as the 100 below shows.
  EXPECT_EQ(form->edtInvoBalance->Text(), "0.00");
  EXPECT_TRUE(HasText(answers, "Criteria error, value must be greater than or equal to zero"));
  form->edtInvoBalance->SetText("100");
  form->edtInvoBalanceExit(nullptr);
  EXPECT_EQ(form->edtInvoBalance->Text(), "100.00  ");
  // Back to zero, so that the selection further down runs without a balance criterion.
  form->edtInvoBalance->SetText("0");
  form->edtInvoBalanceExit(nullptr);

  // No bills yet: the page is not left.
  EXPECT_FALSE(form->upGoToPage(true));
  EXPECT_TRUE(HasText(answers, "You must enter criteria then click OK button."));

  TypePaid(form, "100");
  form->btnOkClick(form->btnOk);
  // 100 is typed as paid but nothing is applied yet, and one of the two being zero is enough to
  // keep the page.
  EXPECT_FALSE(form->upGoToPage(true));
  EXPECT_TRUE(HasText(answers, "Paid amount or applied amount is zero..."));

  // Rows are in vendor-name order; both bills are the fixture vendor's, by key.
  form->upSetGridCell(1, "Appl_Amt", "80");
  // 80 exceeds the second bill's balance of 70, so the entry is dropped and the cell stays at
  // zero.
  EXPECT_TRUE(HasText(answers, "It must be less than or equal to Balance Amount minus Discount Amount."));
  EXPECT_EQ(Cell(form, 5, 2), "0.00  ");
  form->upSetGridCell(0, "Appl_Amt", "60");
  // 50 fits the bill's balance, but 60 + 50 = 110 exceeds the 100 paid. The 40 that follows uses
  // up the total exactly.
  form->upSetGridCell(1, "Appl_Amt", "50");
  EXPECT_TRUE(HasText(answers, "It must be less than or equal to Total Paid Amount."));
  form->upSetGridCell(1, "Appl_Amt", "40");
  EXPECT_EQ(form->pnlPaidAmtBalance->Caption(), "0.00  ");
  AutoPay(form);
  EXPECT_TRUE(HasText(answers, "No paid amount remains for applying..."));
  // 100 is already applied, so lowering the paid amount to 90 is refused and the old amount comes
  // back.
  TypePaid(form, "90");
  EXPECT_TRUE(HasText(answers, "Paid Amount must be larger than current Applied Amount..."));
  EXPECT_EQ(form->edtPaidAmt->Text(), "100.00");

  // Paid 0: a tag makes the paid amount follow.
  form->btnClearClick(form->btnClear);
  TypePaid(form, "0");
  form->btnOkClick(form->btnOk);
  // Tags the first bill, whose full balance of 60 becomes both the applied and the paid amount.
  form->grdDetailsTagChange(0, true);
  EXPECT_EQ(form->edtPaidAmt->Text(), "60.00");
  EXPECT_EQ(form->Batch()->Application().PaidTotal(), Currency(60));
  EXPECT_TRUE(form->upGoToPage(true));
}

TEST_F(PayableFormTest, ChecksSaveSelectDeleteAndFailure) {
  AddBill("B1", 10);
  AddBill("B2", 20);
  AddBill("B3", 30);
  AddVendor("V9", "Second Vendor");
  AddBill("C1", 40, "V9");
  AddBill("C2", 50, "V9");
  TScriptedAnswerer answers;
  int writes = 0;
  bool fail = false;
  TDocumentStoreEnv env;
  // The flag is captured by reference, so the test can switch the failure on and off without
  // reopening the form. The exception is thrown before the write it announces.
  env.BeforeWrite = [&](const std::string&) {
    ++writes;
    if (fail) throw std::runtime_error("disk full");
  };
  TfrmPayable* form = Open(env);
  ASSERT_NE(form, nullptr);
  // 150 covers all five bills: 10 + 20 + 30 for the fixture vendor and 40 + 50 for the second,
  // hence two checks.
  SelectAndPay(form, "150");
  ASSERT_TRUE(form->upGoToPage(true));
  ASSERT_EQ(form->Batch()->CheckList().size(), 2u);
  EXPECT_EQ(form->grdDetails->RowCount(), 4);  // the first check's three bills
  Screenshots(form, "payable-check");

  // Save the first check, then a failing Select stores nothing more.
  form->btnSaveClick(form->btnSave);
  EXPECT_TRUE(form->Batch()->CheckList()[0].Stored);
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", vendor).Money("CURR_BAL"), Currency(940));
  // Taken with the first check already stored, so the comparisons below show both that a failing
  // Select adds nothing and that a stored check is not stored twice.
  const std::string afterSave = Stored();
  fail = true;
  form->btnBatchSaveClick(form->btnBatchSave);
  EXPECT_TRUE(HasText(answers, "disk full"));
  // After the failure the form keeps its checks, so the user can delete one or try again.
  EXPECT_TRUE(form->OnCheckPage());
  EXPECT_EQ(Stored(), afterSave);
  fail = false;

  // Delete the second check (two bills): Select then stores nothing new.
  answers.Answer(mrYes);
  form->btnNextClick(form->btnNext);
  EXPECT_EQ(form->CurrentCheck(), 1u);
  form->pnlCheckEnter(nullptr);
  // The queued mrYes answers the question that deletion asks.
  form->btnDeleteClick(form->btnDelete);
  EXPECT_EQ(form->Batch()->CheckList().size(), 1u);
  form->btnBatchSaveClick(form->btnBatchSave);
  EXPECT_FALSE(form->OnCheckPage());
  EXPECT_EQ(Stored(), afterSave);
  EXPECT_EQ(Count("APPHD.DB"), 1);
  // Deleting the check left its bill unpaid, so it can be selected again; the 90 paid next is
  // exactly 40 + 50.
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "C1").Money("BALANCE"), Currency(40));
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "B3").Money("BALANCE"), Currency(0));

  // After a failure, closing commits nothing.
  SelectAndPay(form, "90");
  ASSERT_TRUE(form->upGoToPage(true));
  fail = true;
  form->btnBatchSaveClick(form->btnBatchSave);
  // Taken after the failure, so the comparison isolates what closing does. The balance of C1 then
  // shows that the failed Select left nothing behind either.
  const std::string failed = Stored();
  form->Close();
  ProcessEvents();
  EXPECT_EQ(Stored(), failed);
  EXPECT_EQ(ufCompanyRow("RECEHD.DB", "C1").Money("BALANCE"), Currency(40));
}

TEST_F(PayableFormTest, AnotherWorkstationPaysTheBillFirst) {
  TScriptedAnswerer answers;
  TfrmPayable* form = OneCheckOf60();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->OnCheckPage());
  // The same bill is paid behind the form's back, after its check was built but before it is
  // stored.
  ASSERT_EQ(ufPayElsewhere(company.CompanyFolder(), vendor, 60), "paid");
  form->btnBatchSaveClick(form->btnBatchSave);
  EXPECT_TRUE(HasText(answers, "was changed by another user."));
  EXPECT_TRUE(form->OnCheckPage());
  // The single header and detail are the other workstation's. The balance of 940 agrees: 60 came
  // off once, where a second payment would have left 880.
  EXPECT_EQ(Count("APPHD.DB"), 1);
  EXPECT_EQ(Count("APPDT.DB"), 1);
  EXPECT_EQ(ufCompanyRow("VENDOR.DB", vendor).Money("CURR_BAL"), Currency(940));
}

TEST_F(PayableFormTest, PrintStoresTheCheckAndHandsItToTheLauncher) {
  TScriptedAnswerer answers;
  TfrmPayable* form = OneCheckOf60();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->OnCheckPage());
  EXPECT_TRUE(form->btnPrint->Enabled());
  const std::string key = form->Batch()->CheckList()[0].Key();
  // The recorder takes the place of the report class and has to be registered before the click.
  // Its options name the table and key field from which the printed rows are read.
  TPrintRecording printing;
  TRecordingOptions options;
  options.TableComponent = "dbtblApphd";
  options.TableName = "APPHD.DB";
  options.IdField = "APPHD_ID";
  printing.Classes.Add("TPrintCheckRpt", options);
  form->btnPrintClick(form->btnPrint);
  ProcessEvents();
  // Stored first, then printed from its stored header.
  EXPECT_TRUE(form->Batch()->CheckList()[0].Stored);
  EXPECT_EQ(ufCompanyRow("APPHD.DB", key).Money("PAID_AMT"), Currency(60));
  EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"TPrintCheckRpt"});
  EXPECT_EQ(PrintedRows(), std::vector<std::vector<std::string>>{{key}});
  // A check printed already is refused.
  upSetCompanyFields("APPHD.DB", key, {{"PRINTED", Variant("Y")}});
  form->btnPrintClick(form->btnPrint);
  ProcessEvents();
  EXPECT_TRUE(HasText(answers, "btnPrintClick, This check record is already printed..."));
  // Still one report, so the second click launched nothing.
  EXPECT_EQ(PrintedClasses().size(), 1u);
}

// Watches the progress window while the form is made: whether it was shown,
// how far its bar got, and whether one is left afterwards.
class PayableSplashWatch : public QObject {
 public:
  // The filter goes on the application because the progress window does not exist yet when
  // watching starts. A test must create the watch before it opens the form.
  PayableSplashWatch() { qApp->installEventFilter(this); }
  ~PayableSplashWatch() override { qApp->removeEventFilter(this); }
  static bool Left() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "frmSplash") return true;
    }
    return false;
  }
  int shown = 0;
  int furthest = 0;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched->objectName() == "frmSplash" && Watched->isWidgetType()) {
      if (Event->type() == QEvent::Show) ++shown;
      // The bar is sampled only when an event reaches the window, so values set between events can
      // be missed. That is why the test asks for at least 60 rather than an exact figure.
      if (auto* bar = static_cast<QWidget*>(Watched)->findChild<QProgressBar*>()) {
        furthest = std::max(furthest, bar->value());
      }
    }
    // False lets the event continue to its receiver, so watching does not alter the window.
    return false;
  }
};

TEST_F(PayableFormTest, ProgressWindowWhileTheFormIsMade) {
  TScriptedAnswerer answers;
  PayableSplashWatch watch;
  TfrmPayable* form = Open();
  ASSERT_NE(form, nullptr);
  ProcessEvents();
  EXPECT_EQ(watch.shown, 1);
  EXPECT_GE(watch.furthest, 60);
  EXPECT_EQ(form->Splash(), nullptr);
  EXPECT_FALSE(PayableSplashWatch::Left());
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(PayableFormTest, PayByTextAddedToTheSettingsList) {
  TScriptedAnswerer answers;
  TfrmPayable* form = OneCheckOf60();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->OnCheckPage());
  TTesselTable& rsc = *main_->DataModule().tblSysRsc;
  const std::string before = ufGetRsc(rsc, "ApPaidType", "RscMemo");
  ASSERT_EQ(TfrmAPMaster::upLoadRscList("ApPaidType"), (std::vector<std::string>{"Check", "Cash", "Credit Card"}));
  struct Case {
    const char* Typed;
    TModalResult Answer;  // mrNone: no question expected
    std::vector<std::string> List;
  };
  const std::vector<std::string> grown{"Check", "Cash", "Credit Card", "Wire"};
  // The cases depend on their order: Wire is added by the third, so the fourth finds it and asks
  // nothing.
  for (const Case& c : {Case{"Cash", mrNone, {"Check", "Cash", "Credit Card"}},
                        Case{"Draft", mrNo, {"Check", "Cash", "Credit Card"}},
                        Case{" Wire ", mrYes, grown},
                        Case{"Wire", mrNone, grown}}) {
    // Clearing first keeps a question from an earlier case out of this one's comparison.
    answers.Clear();
    if (c.Answer != mrNone) answers.Answer(c.Answer);
    form->dbcbxPaid_Type->SetText(c.Typed);
    form->dbcbxPaid_TypeExit(form->dbcbxPaid_Type);
    if (c.Answer == mrNone) {
      EXPECT_TRUE(answers.Texts().empty()) << c.Typed;
    } else {
      const std::string typed = ufTrimStr(c.Typed);
      EXPECT_EQ(answers.Texts(), std::vector<std::string>{"\" " + typed + "\" not found.\rAdd it to the list?"});
      // The queued answer was used up, so it cannot answer a question in a later case.
      EXPECT_EQ(answers.Pending(), 0);
    }
    EXPECT_EQ(TfrmAPMaster::upLoadRscList("ApPaidType"), c.List) << c.Typed;
    EXPECT_EQ(form->dbcbxPaid_Type->Items().ToVector(), c.List) << c.Typed;
    // The check takes the typed method either way.
    EXPECT_EQ(form->dbcbxPaid_Type->Text(), ufTrimStr(c.Typed));
    EXPECT_EQ(form->Batch()->CheckList()[0].Header.Text("PAID_TYPE"), ufTrimStr(c.Typed));
  }
  // The list is written whole, as the other "Pay by" boxes write it.
  EXPECT_EQ(ufGetRsc(rsc, "ApPaidType", "RscMemo"), "Check, Cash, Credit Card, Wire");
  EXPECT_NE(before, ufGetRsc(rsc, "ApPaidType", "RscMemo"));

  // Leaving the box for another control asks too.
  answers.Clear();
  answers.Answer(mrNo);
  // The loop above called the exit handler directly. Here real focus changes have to trigger it,
  // and for that the window must be active.
  form->BoundsWidget()->activateWindow();
  FocusControlForTest(form->dbcbxPaid_Type);
  form->dbcbxPaid_Type->SetText("Money Order");
  FocusControlForTest(form->dbedtRef_No);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"\" Money Order\" not found.\rAdd it to the list?"});
  EXPECT_EQ(form->Batch()->CheckList()[0].Header.Text("PAID_TYPE"), "Money Order");
}

TEST_F(PayableFormTest, AddressComposerFillsThePayeeAddress) {
  // The button is there only in countries 6 and 14.
  for (const auto& [country, shown] : {std::pair{1, false}, std::pair{14, true}, std::pair{6, true}}) {
    // Set before the form is created, as the button's visibility is checked right after creation.
    ProgramSettings().gCountry = country;
    auto* form = new TfrmPayable(main_);
    form->DoCreate();
    ProcessEvents();
    EXPECT_EQ(form->abBILL_ADD1->Visible(), shown) << country;
    EXPECT_EQ(form->abBILL_ADD1->rDataSet, main_->DataModule().tblAddress);
    form->Close();
    ProcessEvents();
  }
  ProgramSettings().gCountry = 6;
  TScriptedAnswerer answers;
  TfrmPayable* form = OneCheckOf60();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->OnCheckPage());
  ASSERT_TRUE(form->abBILL_ADD1->Visible());
  Screenshots(form, "payable-check-composer");
  form->dbedtPay_Add1->SetText("Old Street");
  int composers = 0;
  // The hook plays the user in the modal dialog. An ASSERT inside it leaves only the lambda, not
  // the test, so the counter is checked afterwards to prove that the composer really was reached.
  SetModalHook([&](TForm* Shown) {
    auto* composer = dynamic_cast<TfrmAddress*>(Shown);
    ASSERT_NE(composer, nullptr);
    ++composers;
    EXPECT_EQ(composer->edtResult->Caption(), "Old Street");
    composer->edtResult->SetCaption("1-2-3 Chiyoda");
    composer->btnOK->Click();
  });
  form->abBILL_ADD1->Click();
  // The hook refers to the local counter, so it is removed as soon as the dialog is done.
  SetModalHook({});
  EXPECT_EQ(composers, 1);
  EXPECT_EQ(form->dbedtPay_Add1->Text(), "1-2-3 Chiyoda");
  const std::string key = form->Batch()->CheckList()[0].Key();
  form->btnBatchSaveClick(form->btnBatchSave);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(ufCompanyRow("APPHD.DB", key).Text("PAY_ADD1"), "1-2-3 Chiyoda");
}

TEST_F(PayableFormTest, EscHidesTheCheckLookup) {
  TScriptedAnswerer answers;
  TfrmPayable* form = OneCheckOf60();
  ASSERT_NE(form, nullptr);
  TDBLookupComboBox* lookup = form->lkpApphdID;
  ASSERT_EQ(form->FindComponent("lkpApphdID"), lookup);
  // Nothing shows it.
  EXPECT_FALSE(lookup->Visible());
  // Shown by hand, since Escape needs a visible, focused lookup to act on. The Down key is pressed
  // first to show that not just any key hides it.
  lookup->SetVisible(true);
  form->BoundsWidget()->activateWindow();
  FocusControlForTest(lookup);
  ASSERT_TRUE(lookup->Focused());
  PressKey(VK_DOWN);
  EXPECT_TRUE(lookup->Visible());
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(lookup->Visible());
  // The form stays open, on its check.
  EXPECT_EQ(main_->ChildForm("frmPayable"), form);
  EXPECT_TRUE(form->OnCheckPage());
}

TEST_F(PayableFormTest, SelectPageScreenshots) {
  AddBill("B1", 60);
  AddBill("B2", 70);
  TScriptedAnswerer answers;
  TfrmPayable* form = Open();
  ASSERT_NE(form, nullptr);
  // 100 against 130 due paints the page with one bill paid in full and one in part.
  SelectAndPay(form, "100");
  Screenshots(form, "payable-select");
}

}  // namespace
}  // namespace norvik::test
