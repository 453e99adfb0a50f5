// The vendor payment form offscreen on the fixture company, opened from its
// menu command: receivings (and a debit memo) applied automatically and
// saved through the controls; the auto-save rules on every move; the
// pre-payment; the paid amount below the applied; deleting; drill-down;
// change tracking; the bank rule of country 8 and the bank's ledger
// account; the check dialog; customer checks passed on to the vendor in
// country 14; printing the check; a failure injected in the save; rights;
// and the base form's helpers. With NORVIK_SCREENSHOT_DIR set, the form and
// the check dialog are painted there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/forms/lookup_dialog.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "engine/query/dataset/program_table.h"
#include "payments/forms/ap_apply_form.h"
#include "payments/forms/check_form.h"
#include "payments/forms/payment_forms.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/company_tables.h"
#include "support/document_tables.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/report_class_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Returns the tables a vendor payment works on as one string, so a test takes it before an action
// and compares it afterwards to show that nothing was written. ID.DB and AUDITLOG.DB are not in
// the list, so a number handed out or an audit row added does not show in the comparison.
std::string PaymentTables() {
  return ufCompanySnapshot({"APPHD.DB", "APPDT.DB", "APBATCH.DB", "ARBATCH.DB", "RECEHD.DB", "VENDOR.DB"});
}

// Reads through its own table object straight from the store, so it sees what was really posted
// and not what the form holds. A key that is not found gives back a row that was never filled,
// without an error.
TDocRow StoredRow(const char* Table, const std::string& Key) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  TDocRow row;
  if (table.FindKey({Variant(Key)})) upReadTableRow(table, row);
  table.Close();
  return row;
}

int CountRows(const char* Table) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  int count = 0;
  for (table.First(); !table.Eof(); table.Next()) ++count;
  table.Close();
  return count;
}

// Sets the rights for the payment command alone: every other manager right keeps modify, add and
// delete whatever the flags say. It also switches gPasswordRequired on, which is why the fixture
// switches it off again after calling this, while the rights test leaves it on.
void GiveRights(bool Modify, bool Add, bool Delete) {
  ProgramSettings().gPasswordRequired = true;
  TUserRights rights;
  for (std::string_view r : ManagerRights()) {
    const std::string name(r);
    rights.Access.Add(name);
    const bool payment = name == "mnuApApply";
    if (!payment || Modify) rights.Modify.Add(name);
    if (!payment || Add) rights.Add.Add(name);
    if (!payment || Delete) rights.Delete.Add(name);
  }
  upSetProgramRights(rights);
}

// One case for SaveAutoApplied. Applied lists the amounts in the order of the application rows,
// Balances the stored document balances after the save in the order of the keys. With DebitMemo
// the memo comes first in both lists.
struct TAutoApplyCase {
  bool DebitMemo;
  std::vector<Currency> Applied;
  std::vector<Currency> Balances;
};

// Program settings are global, so the constructor sets the ones the tests depend on and the
// destructor puts them back for the next test. Handlers are mostly called directly with a null
// sender, and what they did is then checked against the stored tables as well as the form.
class ApApplyFormTest : public ::testing::Test {
 protected:
  void SaveAutoApplied(const TAutoApplyCase& c);
  ApApplyFormTest() {
    EnsureTestApplication();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gLanguage = English;
    s.gCountry = 1;
    s.gMultipleCurrency = false;
    s.gGLClosingDate = 0;
    s.gDrillDownNo.clear();
    GiveRights(true, true, true);
    // GiveRights has just switched this on, so the order of the two lines matters.
    ProgramSettings().gPasswordRequired = false;
    vendorId = company.VendorId();
    upRegisterPaymentForms(services);
    ufTestMainWindow(main_, company.DataModule(), services);
  }
  ~ApApplyFormTest() override {
    // Hooks set by the tests capture local variables by reference, and a fatal assertion can leave
    // a test before it clears its hook. Clearing it here first keeps a later modal window from
    // running a lambda whose variables are gone.
    SetModalHook({});
    // The window is freed in the destructor body because the members are destroyed after it: the
    // company and the services it was built with still exist at this point.
    upFreeTestMainWindow(main_);
    TProgramSettings& s = ProgramSettings();
    s.gLanguage = English;
    s.gCountry = 1;
    s.gGLClosingDate = 0;
    s.gDrillDownNo.clear();
    GiveRights(true, true, true);
    s.gPasswordRequired = false;
  }

  // A document of the fixture vendor with this balance.
  void AddDocument(const std::string& Key, Currency Balance, const char* Kind = "RECEIVE") {
    TCTable t(nullptr);
    upOpenCompanyTable(t, "RECEHD.DB");
    t.Append();
    t.FieldByName("RECEHD_ID")->SetAsString(Key);
    t.FieldByName("RECE_NO")->SetAsString("R" + Key);
    t.FieldByName("TRAN_TYPE")->SetAsString(Kind);
    t.FieldByName("VEND_ID")->SetAsString(vendorId);
    t.FieldByName("RECE_DATE")->SetAsDateTime(EncodeDate(2026, 3, 1));
    t.FieldByName("TOTAL")->SetAsCurrency(Balance);
    t.FieldByName("BALANCE")->SetAsCurrency(Balance);
    // Total, balance and old balance are equal, which makes a document with nothing paid yet. The
    // vendor's CURR_BAL is not touched here; tests that need the two to agree call
    // SetVendorBalance as well.
    t.FieldByName("OLD_BAL")->SetAsCurrency(Balance);
    t.Post();
    t.Close();
  }
  Currency Balance(const std::string& Key) { return StoredRow("RECEHD.DB", Key).Money("BALANCE"); }
  void SetVendorBalance(Currency Value) { upSetCompanyFields("VENDOR.DB", vendorId, {{"CURR_BAL", Variant(Value)}}); }
  Currency VendorBalance() { return StoredRow("VENDOR.DB", vendorId).Money("CURR_BAL"); }
  // An empty AcctNo makes a bank without a ledger account, which the country 8 test needs for the
  // refusal.
  void AddBank(const char* Id, const char* No, const char* AcctNo) {
    upAddCompanyRow("BANK.DB", {{"BANK_ID", Id}, {"BANK_NO", No}, {"BANK_NAME", std::string("Bank ") + No},
                                {"ACCT_NO", AcctNo}});
  }

  TfrmApApply* Open() {
    auto* form = ufOpenFromMenu<TfrmApApply>(*main_, "mnuApApply", "frmApApply");
    // EXPECT and not ASSERT, because a fatal assertion can return only from a void function. The
    // caller may therefore get a null pointer and must check it before use.
    EXPECT_NE(form, nullptr);
    if (form != nullptr) {
      form->FormActivate(nullptr);
      ProcessEvents();
    }
    return form;
  }
  static void ChooseVendor(TfrmApApply* Form, const std::string& Name = "Fixture Vendor") {
    Form->dblkpName->SetText(Name);
    // The exit handler is what accepts the vendor; setting the text alone does not. For a vendor
    // without an open document it first asks about a pre-payment, so some callers queue the answer
    // before they call this.
    Form->dblkpNameExit(nullptr);
    ProcessEvents();
  }
  static void TypePaid(TfrmApApply* Form, const std::string& Amount) {
    Form->dbedtPaid_AmtEnter(nullptr);
    Form->dbedtPaid_Amt->SetText(Amount);
    // The exit handler may refuse the amount, for instance below the applied total or in a closed
    // period, and the payment then keeps its old one. A caller that depends on the new amount has
    // to check it.
    Form->dbedtPaid_AmtExit(nullptr);
  }
  static void TypeCash(TfrmApApply* Form, const std::string& Amount) {
    Form->dbedtCashEnter(nullptr);
    Form->dbedtCash->SetText(Amount);
    Form->dbedtCashExit(nullptr);
  }
  static void AutoApply(TfrmApApply* Form) {
    Form->chkAutoApply->SetChecked(true);
    Form->chkAutoApplyClick(nullptr);
  }
  // Reads the amounts from the application behind the grid and not from the cell texts, one entry
  // for each row, untagged rows included.
  static std::vector<Currency> Applied(TfrmApApply* Form) {
    std::vector<Currency> out;
    for (const TApplyRow& row : Form->Application().Rows()) out.push_back(row.Applied);
    return out;
  }
  // A payment of the vendor saved through the store, Paid applied
  // automatically when Apply.
  std::string StoredPayment(Currency Paid, bool Apply, TDateTime PaidDate = 0) {
    TVendorPaymentStore store;
    TOpenPayment payment;
    EXPECT_TRUE(store.NewPayment(TPaymentVariant::VendorPayment, vendorId, payment));
    // The paid total is set before the automatic application, which has just this amount to spread
    // over the open documents. With 30 paid and one document of 60, 30 is applied and 30 stays
    // open.
    payment.Application.SetPaidTotal(Paid);
    if (Apply) payment.Application.upAutoApply(true);
    // A PaidDate of 0 leaves the date that NewPayment put in the header.
    if (PaidDate > 0) payment.Header.Set("PAID_DATE", Variant::FromDate(PaidDate));
    const TStoreResult saved = store.Save(payment);
    EXPECT_TRUE(saved) << saved.Message;
    return payment.Key();
  }
  // Checks at two window sizes that the lower right corner of the listed controls lies inside the
  // form. These checks run whether or not a screenshot folder is set. The window stays at 1024x768
  // for the rest of the test.
  void Screenshots(TfrmApApply* Form, const std::string& Name) {
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      main_->SetWindowState(wsNormal);
      main_->SetBounds(0, 0, width, height);
      ProcessEvents();
      Form->FirstShow = true;
      // The qualified name calls the base class handler itself, without virtual dispatch.
      // FirstShow is set again just before, so the handler runs as on a first showing, now at the
      // new window size.
      Form->TfrmAPMaster::FormShow(Form);
      ProcessEvents();
      for (TControl* control : std::initializer_list<TControl*>{
               Form->dbedtNote, Form->chkAutoApply, Form->dbcbxPaid_Type, Form->spbCheck, Form->dblkpcbopBank,
               Form->dbEdtVoucherNo, Form->dblkpCheck, Form->btnClose, Form->dbedtTo_Apply, Form->lblCurrency}) {
        // Which of these controls are shown depends on country and language, so hidden ones are
        // skipped and one list serves every caller.
        if (!control->Visible()) continue;
        QWidget* widget = control->BoundsWidget();
        // The corner is mapped to the coordinates of the form, because a control may sit inside a
        // panel and its own position would then be relative to that panel.
        const QPoint right = widget->mapTo(Form->BoundsWidget(), QPoint(widget->width(), widget->height()));
        EXPECT_LE(right.x(), Form->BoundsWidget()->width()) << control->Name() << " " << width;
        EXPECT_LE(right.y(), Form->BoundsWidget()->height()) << control->Name() << " " << width;
      }
      Shot(main_, Name + "-" + std::to_string(width) + "x" + std::to_string(height));
    }
  }
  static void Shot(TForm* Form, const std::string& Name) {
    const char* folder = std::getenv("NORVIK_SCREENSHOT_DIR");
    if (folder == nullptr) return;
    fs::create_directories(folder);
    EXPECT_TRUE(SaveScreenshot(Form->BoundsWidget()->window(), (fs::path(folder) / (Name + ".png")).string()));
  }

  // Members are built in this order, so the date is already fixed when the fixture company is
  // created. The date lies after the 1 March of the added documents and after the 5 March closing
  // date used below.
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
  std::string vendorId;
};

// Paid 100 applied automatically over receivings of 60 and 70 (after a
// debit memo of -30 when DebitMemo), saved through the controls.
void ApApplyFormTest::SaveAutoApplied(const TAutoApplyCase& c) {
  {
    std::vector<std::string> keys;
    if (c.DebitMemo) {
      AddDocument("800000", -30, "DEBITMEMO");
      keys.push_back("800000");
    }
    AddDocument("800001", 60);
    AddDocument("800002", 70);
    keys.push_back("800001");
    keys.push_back("800002");
    SetVendorBalance(500);
    TScriptedAnswerer answers;
    TfrmApApply* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Mode, 0);
    ChooseVendor(form);
    ASSERT_TRUE(form->HasContent);
    EXPECT_EQ(form->grdDetails->RowCount(), static_cast<int>(keys.size()) + 1);
    TypePaid(form, "100");
    // The address list already shows the balance less the amount typed, 500 - 100, while the
    // stored vendor still has 500.
    EXPECT_EQ(form->lstAddress->Balance(), Currency(400));
    AutoApply(form);
    EXPECT_EQ(Applied(form), c.Applied);
    // The two trailing blanks belong to the money format of the form, see ufMoneyText in the last
    // test; a comparison without them fails.
    EXPECT_EQ(form->dbedtApplied->Text(), "100.00  ");
    EXPECT_EQ(form->dbedtTo_Apply->Text(), "0.00  ");
    // These checks name rows by index, and with a memo in front the receivings move down by one,
    // so they run only for the case without it.
    if (!c.DebitMemo) {
      EXPECT_TRUE(form->Application().Rows()[0].PaidInFull);
      EXPECT_FALSE(form->Application().Rows()[1].PaidInFull);
      // More than is paid is refused; the row keeps its amount.
      form->upSetGridCell(1, "Appl_Amt", "70");
      ASSERT_EQ(answers.Texts().size(), 1u);
      EXPECT_EQ(answers.Texts()[0], "Applied amount error...  It must be less than or equal to Paid Amount.");
      EXPECT_EQ(Applied(form), c.Applied);
      answers.Clear();
      Screenshots(form, "payment");
    }
    // Nothing reaches the stored documents before the save.
    EXPECT_EQ(Balance("800001"), Currency(60));
    // Another workstation moves the vendor's balance meanwhile.
    SetVendorBalance(600);
    // The key is taken before the save, because afterwards the form has moved on to a new payment
    // and holds none.
    const std::string key = form->Payment().Key();
    ClickControl(form->btnSave);
    ProcessEvents();
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // while the list is empty.
    EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
    const TDocRow h = StoredRow("APPHD.DB", key);
    EXPECT_EQ(h.Text("BAT"), "N");
    EXPECT_EQ(h.Money("PAID_AMT"), Currency(100));
    EXPECT_EQ(h.Money("APPLIED"), Currency(100));
    EXPECT_EQ(h.Money("BALANCE"), Currency(0));
    std::vector<Currency> balances;
    for (const std::string& k : keys) balances.push_back(Balance(k));
    EXPECT_EQ(balances, c.Balances);
    // 600 - 100: the save takes the payment off the balance stored at that moment. Had it written
    // the balance the form worked out from its opening value, this would be 400 and the change
    // made meanwhile would be lost.
    EXPECT_EQ(VendorBalance(), Currency(500));
    // One stored line for each row with an applied amount, the debit memo's negative one included.
    EXPECT_EQ(CountRows("APPDT.DB"), static_cast<int>(c.Applied.size()));
    // Save on a new payment starts a fresh one.
    EXPECT_EQ(form->Mode, 0);
    EXPECT_FALSE(form->HasPayment());
    EXPECT_TRUE(form->Store().InvariantFaults(TPaymentSide::Payable).empty());
    form->Close();
    ProcessEvents();
  }
}

// The first receiving takes 60 of the 100 and is closed; the second gets the remaining 40, which
// leaves 70 - 40 = 30 on it.
TEST_F(ApApplyFormTest, AutoAppliedPaymentIsSavedThroughTheControls) { SaveAutoApplied({false, {60, 40}, {0, 30}}); }

// Taking the memo of -30 first raises what can be applied from 100 to 130, exactly 60 + 70. The
// three amounts still add up to the 100 paid, and all three balances end at 0.
TEST_F(ApApplyFormTest, AutoAppliedPaymentTakesTheDebitMemoFirst) { SaveAutoApplied({true, {-30, 60, 70}, {0, 0, 0}}); }

TEST_F(ApApplyFormTest, AutoSaveStoresOnlyAPaymentWithAnAcceptedVendor) {
  const Currency start = VendorBalance();
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  const std::string empty = PaymentTables();

  // New twice without a vendor: nothing.
  form->dbedtNote->SetText("first");
  ClickControl(form->btnNew);
  ClickControl(form->btnNew);
  EXPECT_EQ(PaymentTables(), empty);

  // Leaving the window and coming back: nothing stored, the new payment stays.
  form->dbedtRef_No->SetText("R-1");
  // Queued here but meant for the question that ChooseVendor brings up further down; leaving the
  // window and coming back should ask nothing. The count of texts at the end of the test would
  // show an extra question.
  answers.Answer(mrOk);  // no open document: a pre-payment
  form->FormDeactivate(nullptr);
  form->FormActivate(nullptr);
  EXPECT_EQ(PaymentTables(), empty);
  EXPECT_EQ(form->Mode, 0);
  EXPECT_EQ(form->dbedtRef_No->Text(), "R-1");
  ChooseVendor(form);
  ASSERT_TRUE(form->HasPayment());
  // The reference was typed before there was a payment to hold it, and is carried into the header
  // once the vendor is accepted.
  EXPECT_EQ(form->Payment().Header.Text("REF_NO"), "R-1");

  // Stored on leaving the window, changed, and left with Next: stored again.
  TypePaid(form, "100");
  const std::string key = form->Payment().Key();
  form->FormDeactivate(nullptr);
  EXPECT_EQ(StoredRow("APPHD.DB", key).Money("PAID_AMT"), Currency(100));
  form->FormActivate(nullptr);
  TypePaid(form, "150");
  ClickControl(form->btnNext);
  EXPECT_EQ(StoredRow("APPHD.DB", key).Money("PAID_AMT"), Currency(150));
  EXPECT_EQ(CountRows("APPHD.DB"), 1);
  // The second save replaces the effect of the first: the vendor ends 150 lower, not 100 + 150.
  // The single APPHD row above shows the same for the header.
  EXPECT_EQ(VendorBalance(), start - Currency(150));
  EXPECT_FALSE(form->HasPayment());
  // The one text is the pre-payment question, so none of the automatic saves asked or reported
  // anything.
  EXPECT_EQ(answers.Texts().size(), 1u) << ::testing::PrintToString(answers.Texts());
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, CancelGivesTheVoucherNumberBackAndSaveMovesOn) {
  // With SALVAGE on for this counter, the number of a cancelled payment is handed out again, which
  // the comparison of keys after the second ChooseVendor relies on.
  upSetCompanyFields("ID.DB", "APPHD_ID", {{"SALVAGE", Variant(true)}});
  const std::string first = StoredPayment(10, false);
  const std::string second = StoredPayment(20, false);
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  const std::string before = PaymentTables();
  ChooseVendor(form);
  TypePaid(form, "40");
  const std::string key = form->Payment().Key();
  answers.Answer(mrYes);
  ClickControl(form->btnCancel);
  EXPECT_EQ(answers.Texts().back(), "Do you want to Cancel changes?");
  EXPECT_EQ(PaymentTables(), before);
  EXPECT_EQ(form->Mode, 0);
  ChooseVendor(form);
  EXPECT_EQ(form->Payment().Key(), key);

  // Drops the second new payment too, so that Prior starts from an empty form and lands on the
  // last stored payment.
  form->btnCancelClick(nullptr);
  ClickControl(form->btnPrior);
  EXPECT_EQ(form->Payment().Key(), second);
  // Find: the first payment chosen in the lookup.
  SetModalHook([&](TForm* Modal) {
    ASSERT_NE(form->lkpDialog->WorkDataSet(), nullptr);
    form->lkpDialog->WorkDataSet()->Locate("APPHD_ID", Variant(first), {});
    Modal->SetModalResult(mrOk);
  });
  form->btnFindClick(form->btnFind);
  SetModalHook({});
  EXPECT_EQ(form->Payment().Key(), first);
  EXPECT_EQ(form->Mode, 1);
  EXPECT_EQ(PaymentTables(), before);

  // Save on a saved payment shows the next one; on the last it stays.
  ClickControl(form->btnSave);
  EXPECT_EQ(form->Payment().Key(), second);
  EXPECT_EQ(form->Mode, 1);
  ClickControl(form->btnSave);
  EXPECT_EQ(form->Payment().Key(), second);
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, PaymentInAClosedPeriodIsLeftWithoutStoring) {
  AddDocument("800001", 60);
  const std::string old = StoredPayment(30, true, EncodeDate(2026, 3, 1));
  const std::string later = StoredPayment(10, false);
  // Set after both payments are stored. The first, dated 1 March, now falls in the closed period;
  // the second kept the date given by NewPayment and can still be edited. The first also has 30
  // applied to a document, so the snapshots cover its line and that document's balance.
  ProgramSettings().gGLClosingDate = EncodeDate(2026, 3, 5);
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  const std::string before = PaymentTables();
  // A drill-down request is the payment id, the character 2 and the form name, put into
  // gDrillDownNo. The next FormActivate takes it and shows that payment; the tests below open
  // stored payments in the same way.
  ProgramSettings().gDrillDownNo = old + "\x02" + "frmApApply";
  form->FormActivate(nullptr);
  ASSERT_EQ(form->Payment().Key(), old);
  // The edit guard refuses the change silently.
  TypePaid(form, "50");
  EXPECT_EQ(form->Application().PaidTotal(), Currency(30));
  ClickControl(form->btnNext);
  EXPECT_EQ(form->Payment().Key(), later);
  ClickControl(form->btnPrior);
  EXPECT_EQ(form->Payment().Key(), old);
  EXPECT_EQ(PaymentTables(), before);
  form->Close();
  ProcessEvents();
  EXPECT_EQ(PaymentTables(), before);
}

TEST_F(ApApplyFormTest, PrePaymentPaidBelowAppliedDeleteDrillDownAndRefNo) {
  const Currency start = VendorBalance();
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  // No open document: OK makes a pre-payment.
  answers.Answer(mrOk);
  ChooseVendor(form);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "This Vendor has no open invoice!  OK: to enter pre-payment checks.  Cancel: to select another customer.");
  TypePaid(form, "100");
  const std::string prepaid = form->Payment().Key();
  ClickControl(form->btnSave);
  // The header balance is the part of the payment not applied: here 100 - 0, while the
  // automatically applied payments above end at 0.
  EXPECT_EQ(StoredRow("APPHD.DB", prepaid).Money("BALANCE"), Currency(100));
  EXPECT_EQ(StoredRow("APPHD.DB", prepaid).Money("PAID_AMT"), Currency(100));

  // Drill-down to a missing id.
  answers.Clear();
  // The literal is split on purpose. A hex escape takes as many hex digits as follow, so in one
  // piece the f of the form name would become part of the character.
  ProgramSettings().gDrillDownNo = "999999\x02" "frmApApply";
  form->FormActivate(nullptr);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "gDrillDownNo not found: 999999");
  // The request is cleared even though nothing was found, otherwise the message would come back at
  // every activation.
  EXPECT_TRUE(ProgramSettings().gDrillDownNo.empty());

  // Only a changed Ref No. marks the payment modified.
  ProgramSettings().gDrillDownNo = prepaid + "\x02" + "frmApApply";
  form->FormActivate(nullptr);
  ASSERT_EQ(form->Payment().Key(), prepaid);
  form->dbedtRef_NoEnter(nullptr);
  form->dbedtRef_NoExit(nullptr);
  EXPECT_FALSE(form->Modified);
  form->dbedtRef_NoEnter(nullptr);
  form->dbedtRef_No->SetText("CHG");
  form->dbedtRef_NoExit(nullptr);
  EXPECT_TRUE(form->Modified);

  // Deleting the only payment gives the vendor its balance back and starts
  // a new payment.
  answers.Clear();
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  EXPECT_EQ(CountRows("APPHD.DB"), 0);
  EXPECT_EQ(VendorBalance(), start);
  // The first text is the question answered with yes, the second the notice that no payment is
  // left.
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[1], "Transaction has no record now... Please add new record.");
  EXPECT_EQ(form->Mode, 0);

  // Paid below the applied amount: refused, the old amount back.
  AddDocument("800001", 60);
  // AddDocument leaves the vendor alone, so the balance is set to match the one open document.
  // That gives round figures below: 60 - 100 = -40 after the save, and -40 + 100 = 60 after the
  // delete.
  SetVendorBalance(60);
  answers.Clear();
  ChooseVendor(form);
  TypePaid(form, "100");
  // Tagging a row applies as much as the document is open for: 60 of the 100 paid, so 40 stays
  // unapplied.
  form->grdDetailsTagChange(0, true);
  EXPECT_EQ(form->Application().AppliedTotal(), Currency(60));
  TypePaid(form, "50");
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "Paid amount error...  It must be bigger than or equal to current Applied Amount.");
  EXPECT_EQ(form->dbedtPaid_Amt->Text(), "100.00  ");
  EXPECT_EQ(form->Application().PaidTotal(), Currency(100));
  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  EXPECT_EQ(Balance("800001"), Currency(0));
  EXPECT_EQ(VendorBalance(), Currency(-40));

  // Deleting restores the document's balance and the vendor's.
  ProgramSettings().gDrillDownNo = key + "\x02" + "frmApApply";
  form->FormActivate(nullptr);
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  EXPECT_EQ(Balance("800001"), Currency(60));
  EXPECT_EQ(VendorBalance(), Currency(60));
  EXPECT_NE(ufCompanySnapshot({"AUDITLOG.DB"}).find(key + "|"), std::string::npos);
  EXPECT_NE(ufCompanySnapshot({"AUDITLOG.DB"}).find("Delete"), std::string::npos);
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, CountryFourteenRefusesDeletingAPaymentWithACashedCheck) {
  ProgramSettings().gCountry = 14;
  const std::string key = StoredPayment(100, false);
  // The check row is written directly and tied to the payment by APPHD_ID, which puts it in the
  // Cashed state without going through any form.
  upAddCompanyRow("APBATCH.DB", {{"BAT_ID", "710001"}, {"APPHD_ID", key}, {"VEND_ID", vendorId},
                                 {"CHECK_NO", "A1"}, {"CHECK_AMT", "100"}, {"STATUS", "Cashed"}});
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  ProgramSettings().gDrillDownNo = key + "\x02" + "frmApApply";
  form->FormActivate(nullptr);
  ASSERT_EQ(form->Payment().Key(), key);
  const std::string before = PaymentTables();
  ClickControl(form->btnDelete);
  // The refusal is the single text: the form does not ask whether to delete before it looks at the
  // checks.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "Current checks had been posted.\rYou must roll back check status first.");
  EXPECT_EQ(PaymentTables(), before);
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, CountryEightBankRuleAndTheBanksLedgerAccount) {
  // Set before the form is opened, since the form shows its bank and voucher controls by country
  // and these are checked right after Open.
  ProgramSettings().gCountry = 8;
  AddBank("600001", "B1", "1010");
  AddBank("600002", "B2", "");
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->dblkpcbopBank->Visible());
  EXPECT_TRUE(form->dbEdtVoucherNo->Visible());
  answers.Answer(mrOk);
  ChooseVendor(form);
  // Both spellings count as a check for the bank rule: this one is refused without a bank just
  // below, and Check is used for the save at the end.
  form->dbcbxPaid_Type->SetText("Cheque");
  form->dbcbxPaid_TypeChange(nullptr);
  TypePaid(form, "100");
  // The single paid amount is kept in CASH_AMT here, even with a check as the pay type. Taiwanese,
  // tested below, keeps check and cash amounts apart.
  EXPECT_EQ(form->Payment().Header.Money("CASH_AMT"), Currency(100));
  Screenshots(form, "payment-country8");
  answers.Clear();
  const std::string before = PaymentTables();
  const std::string key = form->Payment().Key();
  // Any of the four buttons would leave or store the payment, so each has to bring up the bank
  // message once and stay on the same key.
  for (TButton* button : {form->btnSave, form->btnNext, form->btnPrior, form->btnNew}) {
    const std::size_t shown = answers.Texts().size();
    ClickControl(button);
    EXPECT_EQ(answers.Texts().size(), shown + 1) << button->Name() << " " << button->Enabled();
    EXPECT_EQ(form->Payment().Key(), key) << button->Name();
  }
  form->Close();
  ProcessEvents();
  // Closing is refused by the same rule, so the form is still there and may be used further. Its
  // message is the fifth after those of the four buttons.
  ASSERT_EQ(main_->ChildForm("frmApApply"), form);
  ASSERT_EQ(answers.Texts().size(), 5u) << ::testing::PrintToString(answers.Texts());
  for (const std::string& text : answers.Texts()) {
    EXPECT_EQ(text, "Please select the Bank Account or select the Pay Type other than Check");
  }
  EXPECT_EQ(PaymentTables(), before);

  // A bank without a ledger account: the message, the focus stays.
  answers.Clear();
  form->dblkpcbopBank->SetText("B2");
  form->dblkpcbopBankExit(nullptr);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "This Bank Account did not setup GL Account No., Please select other Bank Account with GL Account No. "
            "already setup!.");
  EXPECT_EQ(form->ActiveControl(), form->dblkpcbopBank);
  // The refused bank must not reach the header, or the payment would be saved with a bank number
  // and no ledger account.
  EXPECT_TRUE(form->Payment().Header.Text("BANK_NO").empty());
  form->dblkpcbopBank->SetText("B1");
  form->dblkpcbopBankExit(nullptr);
  EXPECT_EQ(form->Payment().Header.Text("BANK_NO"), "B1");
  EXPECT_EQ(form->Payment().Header.Text("ACCT_NO"), "1010");
  // Check to Cash: no bank.
  form->dbcbxPaid_Type->SetText("Cash");
  form->dbcbxPaid_TypeChange(nullptr);
  EXPECT_TRUE(form->Payment().Header.Text("BANK_NO").empty());
  EXPECT_TRUE(form->Payment().Header.Text("ACCT_NO").empty());
  EXPECT_FALSE(form->dblkpcbopBank->Enabled());

  // Back to a check drawn on B1: saved with the reconciliation mark.
  form->dbcbxPaid_Type->SetText("Check");
  form->dbcbxPaid_TypeChange(nullptr);
  form->dblkpcbopBank->SetText("B1");
  form->dblkpcbopBankExit(nullptr);
  ClickControl(form->btnSave);
  const TDocRow h = StoredRow("APPHD.DB", key);
  EXPECT_EQ(h.Text("BANK_NO"), "B1");
  EXPECT_EQ(h.Text("FLAG"), "F");
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, PrintAsksForAPrintedCheckAndHandsTheCodeToTheLauncher) {
  ProgramSettings().gCountry = 8;
  AddBank("600001", "B1", "1010");
  const std::string key = StoredPayment(100, false);
  // Written past the form: the payment needs a bank to satisfy the country 8 rule and must already
  // count as printed, so that the question comes up.
  upSetCompanyFields("APPHD.DB", key, {{"BANK_NO", Variant("B1")}, {"ACCT_NO", Variant("1010")},
                                       {"PRINTED", Variant("Y")}, {"PAID_TYPE", Variant("Check")}});
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  for (const bool yes : {false, true}) {
    ProgramSettings().gDrillDownNo = key + "\x02" + "frmApApply";
    form->FormActivate(nullptr);
    ASSERT_EQ(form->Payment().Key(), key);
    form->dbedtNote->SetText(yes ? "again" : "kept");
    answers.Clear();
    answers.Answer(yes ? mrYes : mrNo);
    TPrintRecording printing;
    TRecordingOptions options;
    options.TableComponent = "dbtblApphd";
    options.TableName = "APPHD.DB";
    options.IdField = "APPHD_ID";
    // The recorder is registered under the class name that the form hands to the launcher and is
    // told which table and id field to note, so PrintedRows can show that exactly this payment was
    // printed.
    printing.Classes.Add("TPrintCheckRpt", options);
    ClickControl(form->btnPrint);
    ProcessEvents();
    ASSERT_FALSE(answers.Texts().empty());
    EXPECT_EQ(answers.Texts()[0], "Check has been printed, Do you want to print again?");
    // The note is stored in both passes, so the payment is saved even when printing is declined;
    // the answer decides only whether the report runs.
    EXPECT_EQ(StoredRow("APPHD.DB", key).Text("NOTE"), yes ? "again" : "kept");
    if (yes) {
      EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"TPrintCheckRpt"});
      EXPECT_EQ(PrintedRows(), std::vector<std::vector<std::string>>{{key}});
    } else {
      EXPECT_TRUE(PrintedClasses().empty());
    }
  }
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, TaiwaneseChecksBelowTheAppliedAmountShowTheDialogAgain) {
  ProgramSettings().gLanguage = Taiwanese;
  AddDocument("800001", 60);
  AddDocument("800002", 70);
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->dbedtPaid_Amt->Visible());
  EXPECT_FALSE(form->dbcbxPaid_Type->Visible());
  EXPECT_TRUE(form->dbedtCheck->Visible());
  EXPECT_TRUE(form->dbedtCash->Visible());
  ChooseVendor(form);
  // Check amounts entered at successive showings of the dialog. The first 100 is accepted. After
  // 100 has been applied, 50 is too little and is refused, so the dialog comes up again and takes
  // the last 100.
  std::vector<std::string> plan{"100", "50", "100"};
  int shown = 0;
  SetModalHook([&](TForm* Modal) {
    auto* dialog = dynamic_cast<TfrmCheckAP*>(Modal);
    // The hook sees every modal window, so others than the check dialog are left alone.
    if (dialog == nullptr) return;
    if (shown == 0) Shot(dialog, "payment-check-dialog");
    dialog->upSetCell(0, "Check_No", "P1");
    // The index stops at the last entry, so an unexpected further showing enters 100 again instead
    // of reading past the plan; the count of showings then reports it.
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
  // One showing for the field above and two for this click, with the one message in between.
  EXPECT_EQ(shown, 3);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "Total check details amount is less than the current Applied amount.  Please re-enter check details.  ");
  SetModalHook({});
  Screenshots(form, "payment-taiwanese");
  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  const TDocRow h = StoredRow("APPHD.DB", key);
  EXPECT_EQ(h.Money("CHECK_AMT"), Currency(100));
  EXPECT_EQ(h.Money("CASH_AMT"), Currency(0));
  EXPECT_EQ(h.Text("PAID_TYPE"), "Check");
  EXPECT_EQ(ufCompanyFieldWhere("APBATCH.DB", "APPHD_ID", key, "CHECK_NO"), "P1");
  EXPECT_EQ(ufCompanyFieldWhere("APBATCH.DB", "APPHD_ID", key, "STATUS"), "Issued");
  EXPECT_TRUE(form->Store().InvariantFaults(TPaymentSide::Payable).empty());
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, CountryFourteenTransferCheckTakenAtTheSaveAndReleasedByTheDelete) {
  ProgramSettings().gCountry = 14;
  ProgramSettings().gLanguage = Taiwanese;
  // Two transfer checks of the same vendor that differ in POST_FLAG. The one already marked 9 must
  // not be offered again, so the form lists only the second.
  upAddCompanyRow("ARBATCH.DB", {{"BAT_ID", "700001"}, {"CHECK_NO", "T1"}, {"STATUS", "Transfer"},
                                 {"VEND_ID", vendorId}, {"CHECK_AMT", "300"}, {"POST_FLAG", "9"}});
  upAddCompanyRow("ARBATCH.DB", {{"BAT_ID", "700002"}, {"CHECK_NO", "T2"}, {"STATUS", "Transfer"},
                                 {"VEND_ID", vendorId}, {"CHECK_AMT", "500"}, {"POST_FLAG", ""}});
  AddDocument("800001", 600);
  SetVendorBalance(1000);
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  ChooseVendor(form);
  ASSERT_EQ(form->TransferChecks().size(), 1u);
  EXPECT_EQ(form->TransferChecks()[0].Text("BAT_ID"), "700002");
  EXPECT_TRUE(form->chkTransfer->Visible());
  TypeCash(form, "50");
  form->chkTransfer->SetChecked(true);
  form->chkTransferClick(nullptr);
  EXPECT_TRUE(form->dblkpCheck->Visible());
  EXPECT_FALSE(form->dbedtCash->Enabled());
  form->dblkpCheckEnter(nullptr);
  form->dblkpCheck->SetText("T2");
  form->dblkpCheckExit(nullptr);
  EXPECT_EQ(form->Payment().Header.Money("CHECK_AMT"), Currency(500));
  // The cash of 50 typed before the switch still counts although its field is now disabled: 50 +
  // 500 = 550, and 1000 - 550 leaves the 450 shown for the vendor.
  EXPECT_EQ(form->Application().PaidTotal(), Currency(550));
  EXPECT_EQ(form->lstAddress->Balance(), Currency(450));
  // Choosing the check does not reserve it: the mark is written by the save, so a payment that is
  // given up leaves nothing to undo.
  EXPECT_EQ(ufCompanyField("ARBATCH.DB", "700002", "POST_FLAG"), "");
  Screenshots(form, "payment-transfer");

  // With something applied the lookup refuses to change the check.
  form->grdDetailsTagChange(0, true);
  form->dblkpCheckEnter(nullptr);
  ASSERT_FALSE(answers.Texts().empty());
  EXPECT_EQ(answers.Texts().back(), "You must clear applied amount before changing...");
  EXPECT_EQ(form->Payment().Header.Text("BAT_ID"), "700002");

  const std::string key = form->Payment().Key();
  ClickControl(form->btnSave);
  EXPECT_EQ(ufCompanyField("ARBATCH.DB", "700002", "POST_FLAG"), "9");
  EXPECT_EQ(ufCompanyField("APPHD.DB", key, "BAT_ID"), "700002");
  EXPECT_EQ(StoredRow("APPHD.DB", key).Money("PAID_AMT"), Currency(550));
  EXPECT_EQ(VendorBalance(), Currency(450));

  ProgramSettings().gDrillDownNo = key + "\x02" + "frmApApply";
  form->FormActivate(nullptr);
  EXPECT_TRUE(form->chkTransfer->Checked());
  EXPECT_TRUE(form->lblMsg->Visible());
  EXPECT_EQ(form->dblkpCheck->Text(), "T2");
  answers.Answer(mrYes);
  ClickControl(form->btnDelete);
  // Deleting does not restore the empty flag the check had before; it leaves 1, which differs from
  // the 9 of a check in use.
  EXPECT_EQ(ufCompanyField("ARBATCH.DB", "700002", "POST_FLAG"), "1");
  EXPECT_EQ(VendorBalance(), Currency(1000));
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, FailureInTheSaveWritesNothingAndThePaymentSavesAgain) {
  AddDocument("800001", 60);
  AddDocument("800002", 70);
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  bool fail = true;
  // The variable fail is switched off later and the same environment then lets the writes through,
  // so it must outlive the form's use of the store. The failing table holds the documents, whose
  // balances change with the payment.
  form->upSetStoreEnv(ufFailingWriteEnv(fail, "RECEHD.DB"));
  ChooseVendor(form);
  TypePaid(form, "100");
  AutoApply(form);
  const std::string key = form->Payment().Key();
  const std::string before = PaymentTables();
  form->btnSaveClick(form->btnSave);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "disk full");
  EXPECT_EQ(PaymentTables(), before);
  EXPECT_EQ(form->Payment().Key(), key);
  EXPECT_EQ(form->Application().AppliedTotal(), Currency(100));
  fail = false;
  form->btnSaveClick(form->btnSave);
  // Still the one text from the failed attempt: the second save reported nothing.
  EXPECT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(StoredRow("APPHD.DB", key).Money("APPLIED"), Currency(100));
  EXPECT_EQ(Balance("800002"), Currency(30));
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, WithoutRightsNothingIsStored) {
  const std::string first = StoredPayment(10, false);
  const std::string last = StoredPayment(20, false);
  // The payments are stored first, while the rights are still complete; the form is opened after
  // the change and chooses what to show by the new rights.
  GiveRights(false, false, false);
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  // Neither the modify nor the add right: the last payment is shown.
  ASSERT_EQ(form->Payment().Key(), last);
  const std::string before = PaymentTables();
  form->dbedtRef_No->SetText("X");
  ClickControl(form->btnPrior);
  EXPECT_EQ(form->Payment().Key(), first);
  EXPECT_EQ(PaymentTables(), before);
  ClickControl(form->btnNew);
  ClickControl(form->btnDelete);
  // One text for New and one for Delete. Prior gave none: the typed reference is dropped silently
  // and the move goes ahead.
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], "You do not have the access right to Add.");
  EXPECT_EQ(answers.Texts()[1], "You did not have the access right to delete.");
  form->Close();
  ProcessEvents();
  EXPECT_EQ(PaymentTables(), before);
}

// A row chosen in the vendor lookup's list shows the vendor and moves on to
// Ref No., which accepts it; while the user types there a row the list
// passes through does nothing, and a mouse click ends the typing.
TEST_F(ApApplyFormTest, VendorLookupRowChoiceWaitsWhileTyping) {
  // With an open document the vendor brings up no pre-payment question, so the list of texts can
  // be expected to stay empty.
  AddDocument("800001", 60);
  TScriptedAnswerer answers;
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  auto* combo = qobject_cast<QComboBox*>(form->dblkpName->Widget());
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(combo->lineEdit(), nullptr);
  const int row = combo->findText("Fixture Vendor");
  ASSERT_GE(row, 0);
  TypeInto(form->dblkpName, "F");
  EXPECT_TRUE(form->Typing);
  combo->setCurrentIndex(row);
  // Qt sends activated only for a choice made by the user and not for setCurrentIndex, so the test
  // emits it itself.
  emit combo->activated(row);
  ProcessEvents();
  EXPECT_FALSE(form->HasPayment()) << "typing: the row is not taken";
  EXPECT_EQ(form->lstAddress->Items().Count(), 0);
  EXPECT_FALSE(form->dbedtRef_No->Focused());

  ClickWidgetAt(combo->lineEdit(), 4, 4);
  EXPECT_FALSE(form->Typing);
  // The same row and the same signal as before; the difference is that Typing is now off, so the
  // choice is taken.
  emit combo->activated(row);
  ProcessEvents();
  EXPECT_TRUE(form->dbedtRef_No->Focused());
  EXPECT_GT(form->lstAddress->Items().Count(), 0);
  EXPECT_EQ(form->Payment().Header.Text("VEND_ID"), vendorId) << "leaving the lookup accepted the vendor";
  EXPECT_FALSE(form->Typing);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  form->Close();
  ProcessEvents();
}

TEST_F(ApApplyFormTest, BaseFormHelpers) {
  TScriptedAnswerer answers;
  EXPECT_EQ(TfrmAPMaster::ufMoneyText(0), "0.00  ");
  EXPECT_EQ(TfrmAPMaster::ufMoneyText(-5), "-5.00  ");
  // Raw currency values have four decimals, so 125000 is 12.5. The blanks around the number are
  // ignored.
  EXPECT_EQ(TfrmAPMaster::ufTextToNumber(" 12.5 "), Currency::FromRaw(125000));
  // Text that is not a number gives 0 and a message naming the character and the whole text.
  EXPECT_EQ(TfrmAPMaster::ufTextToNumber("12a"), Currency(0));
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "For Developer only, Error at: a / 12a");
  EXPECT_EQ(TfrmAPMaster::upLoadRscList("ApPaidType"), (std::vector<std::string>{"Check", "Cash", "Credit Card"}));

  // Nothing paid on the first: both amounts 0.
  const std::string first = StoredPayment(0, false);
  const std::string last = StoredPayment(20, false);
  TfrmApApply* form = Open();
  ASSERT_NE(form, nullptr);
  TCTable& headers = *form->tblApphd;
  headers.Open();
  EXPECT_EQ(TfrmAPMaster::ufCountRecords(headers), 2);
  EXPECT_EQ(TfrmAPMaster::ufSumField("PAID_AMT", &headers), Currency(20));
  EXPECT_EQ(TfrmAPMaster::ufSumField("", &headers), Currency(0));
  // Next on the last row stays there with Next disabled.
  form->ActiveSet = &headers;
  headers.Last();
  form->upNextRecord();
  EXPECT_EQ(headers.FieldByName("APPHD_ID")->AsString(), last);
  EXPECT_FALSE(form->btnNext->Enabled());
  form->upPriorRecord();
  EXPECT_EQ(headers.FieldByName("APPHD_ID")->AsString(), first);
  // A range that holds nothing: no rows, the sum 0.
  form->upSetRange(headers, "VEND_ID", "ZZZZZ", "ZZZZZ");
  EXPECT_EQ(TfrmAPMaster::ufCountRecords(headers), 0);
  EXPECT_EQ(TfrmAPMaster::ufSumField("PAID_AMT", &headers), Currency(0));
  // Without this the empty range would still apply, and First below would find no payment.
  headers.CancelRange();
  // The Taiwanese pay type follows the amounts: both 0 gives an empty text.
  ProgramSettings().gLanguage = Taiwanese;
  headers.First();
  EXPECT_EQ(TfrmAPMaster::ufGetPaidType(headers), "");
  ProgramSettings().gLanguage = English;
  // The same record under another language: the type is no longer worked out from the two amounts,
  // so the zeros do not matter.
  EXPECT_EQ(TfrmAPMaster::ufGetPaidType(headers), "Check");
  // Cancelling drops a pending edit; the flags follow the mode.
  const std::string note = headers.FieldByName("NOTE")->AsString();
  headers.Edit();
  headers.FieldByName("NOTE")->SetAsString("typed");
  form->Modified = true;
  // Set before the call, because upCancelEdits works out HasContent from the mode: 1 gives true
  // here, and 0 gives false after upPostEdits below.
  form->Mode = 1;
  form->upCancelEdits();
  EXPECT_EQ(headers.State(), dsBrowse);
  // Read from the stored table and not from headers, so the check covers what was written and not
  // just what the open table shows.
  EXPECT_EQ(ufCompanyField("APPHD.DB", first, "NOTE"), note);
  EXPECT_TRUE(form->HasContent);
  EXPECT_FALSE(form->Modified);
  // Posting keeps it, and in adding mode the form has no content.
  headers.Edit();
  headers.FieldByName("NOTE")->SetAsString("kept");
  form->Mode = 0;
  form->upPostEdits();
  EXPECT_EQ(headers.State(), dsBrowse);
  EXPECT_EQ(ufCompanyField("APPHD.DB", first, "NOTE"), "kept");
  EXPECT_FALSE(form->HasContent);
  headers.Close();
  form->ActiveSet = form->tblApphd;
  form->Close();
  ProcessEvents();
}

}  // namespace
}  // namespace norvik::test
