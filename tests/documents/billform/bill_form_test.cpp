// The bill form offscreen on the fixture company, opened from its menu
// command: a due amount spread over two expense accounts (one with a job)
// and a payment entered on the Payment page are saved through the controls
// and shown again; a spread that does not add up is refused with its
// message. NORVIK_SCREENSHOT_DIR set: the form is painted there at the
// screen's size.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <string>

#include "../forms/trans_form_driver.h"
#include "common/program_settings.h"
#include "documents/forms/bill_form.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_services.h"
#include "support/fixture_company.h"
#include "support/main_window_driver.h"
#include "support/ui/cut_texts.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

class BillFormTest : public ::testing::Test {
 protected:
  BillFormTest() {
    EnsureTestApplication();
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gReceiveNo = "Sequential";
    upRegisterBillForms(services);
    TCTable jobs(nullptr);
    jobs.SetDatabaseName("Norvikdbase");
    jobs.SetTableName("JOB.DB");
    jobs.Open();
    jobs.Append();
    jobs.FieldByName("JOB_ID")->SetAsString("JB0001");
    jobs.FieldByName("JOB_NO")->SetAsString("J1");
    jobs.Post();
    jobs.Close();
  }
  ~BillFormTest() override { upFreeTestMainWindow(main_); }

  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  TfrmBills* Open() { return ufOpenFromMenu<TfrmBills>(Main(), "mnuBills", "frmBills"); }

  static std::string Field(const char* Table, const char* KeyField, const std::string& Key, const char* Name) {
    TCTable t(nullptr);
    t.SetDatabaseName("Norvikdbase");
    t.SetTableName(Table);
    t.Open();
    std::string value = "(none)";
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName(KeyField)->AsString() != Key) continue;
      TField* f = t.FieldByName(Name);
      value = f->DataType() == ftCurrency ? ToString(f->AsCurrency()) : f->AsString();
    }
    t.Close();
    return value;
  }
  static int Rows(const char* Table) {
    TCTable t(nullptr);
    t.SetDatabaseName("Norvikdbase");
    t.SetTableName(Table);
    t.Open();
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) ++n;
    t.Close();
    return n;
  }
  // Types into an edit and leaves it, as the user does.
  static void Type(TEdit* Edit, const std::string& Text) {
    FocusControlForTest(Edit);
    Edit->SetText(Text);
    Edit->OnExit(Edit);
    ProcessEvents();
  }
  void ChooseVendor(TfrmBills* Form) {
    Form->dbcboCust_Id->SetText(Field("VENDOR.DB", "VEND_ID", company.VendorId(), "VEND_NAME"));
    Form->dbcboCust_IdChange(Form->dbcboCust_Id);
    ProcessEvents();
  }

  TFixtureCompany company;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(BillFormTest, AnExpenseSplitAndAPaymentAreSavedThroughTheControls) {
  TScriptedAnswerer answers;
  TfrmBills* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->lblCust_Id->Caption(), "Vendor");
  EXPECT_EQ(form->lblTRAN_NO->Caption(), "Ref. No.");
  ExpectNumberCaptionClear(form);
  const std::string number = form->dbedtTRAN_NO->Text();
  ChooseVendor(form);
  Type(form->dbedtTOTAL, "100");
  TypeTransCell(form, 1, "ACCT_NO", "6100");
  TypeTransCell(form, 1, "AMOUNT", "60");
  TypeTransCell(form, 2, "ACCT_NO", "6200");  // takes the 40 not yet spread
  TypeTransCell(form, 2, "JOB_NO", "J1");
  EXPECT_EQ(form->dbedtSUBTOTAL->Text(), "100.00");
  upScreenshotForm(form, "bill-expenses");
  EXPECT_EQ(ufCutTexts(form->Widget()), std::vector<std::string>{});

  form->tnbTrans->SetActivePage(form->tsPayment);
  form->tnbTransChange(form->tnbTrans);
  ProcessEvents();
  ClickControl(form->PaymentPage->btnNewPayment);
  ASSERT_EQ(form->BillDocument().Bill().Payments.Entries.size(), 1u);
  Type(form->PaymentPage->uDBEdtRef_No, "CHK-1");
  Type(form->PaymentPage->uDBEdtAppl_Amt, "150");  // cut to the balance
  EXPECT_EQ(form->PaymentPage->uDBEdtAppl_Amt->Text(), "100.00");
  EXPECT_EQ(form->PaymentPage->PaymentsGrid->Cells(4, 1), "100.00");
  // A payee typed over the vendor's name is the one paid.
  EXPECT_EQ(form->PaymentPage->uDBEdtName->Text(), Field("VENDOR.DB", "VEND_ID", company.VendorId(), "VEND_NAME"));
  Type(form->PaymentPage->uDBEdtName, "Acme Payee");
  Type(form->PaymentPage->dbedtPAY_ADD1, "9 Elm Road");
  upScreenshotForm(form, "bill-payment");
  EXPECT_EQ(ufCutTexts(form->Widget()), std::vector<std::string>{});
  ClickControl(form->btnSave);
  ProcessEvents();
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(form->Presenter().State(), TTransState::Browse);

  const std::string key = Field("RECEHD.DB", "RECE_NO", number, "RECEHD_ID");
  EXPECT_EQ(Field("RECEHD.DB", "RECEHD_ID", key, "TOTAL"), "100");
  EXPECT_EQ(Field("RECEHD.DB", "RECEHD_ID", key, "BALANCE"), "0");
  EXPECT_EQ(Field("EXPEDT.DB", "ACCT_NO", "6200", "JOB_NO"), "J1");
  EXPECT_EQ(Field("EXPEDT.DB", "ACCT_NO", "6200", "AMOUNT"), "40");
  EXPECT_EQ(Field("APPDT.DB", "RECEHD_ID", key, "APPL_AMT"), "100");
  EXPECT_EQ(Field("APPDT.DB", "RECEHD_ID", key, "REF_NO"), "CHK-1");
  EXPECT_EQ(Rows("APPHD.DB"), 1);
  const std::string payment = Field("APPDT.DB", "RECEHD_ID", key, "APPHD_ID");
  EXPECT_EQ(Field("APPHD.DB", "APPHD_ID", payment, "PAY_NAME"), "Acme Payee");
  EXPECT_EQ(Field("APPHD.DB", "APPHD_ID", payment, "PAY_ADD1"), "9 Elm Road");
  form->Close();
  ProcessEvents();

  // Opened again, the stored bill shows the same split and payment.
  form = Open();
  ASSERT_NE(form, nullptr);
  ClickControl(form->btnPrior);
  ProcessEvents();
  EXPECT_EQ(form->dbedtTRAN_NO->Text(), number);
  EXPECT_EQ(form->Document().LineCount(), 2u);
  EXPECT_EQ(form->dbedtTOTAL->Text(), "100.00");
  EXPECT_EQ(form->dbedtBALANCE->Text(), "0.00");
  EXPECT_EQ(form->PaymentPage->PaymentsGrid->Cells(4, 1), "100.00");
  EXPECT_EQ(form->HistoryGrid->Cells(0, 1), "CHK-1");
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  form->Close();
  ProcessEvents();
}

TEST_F(BillFormTest, ASpreadThatDoesNotAddUpIsRefusedAndNothingIsWritten) {
  TScriptedAnswerer answers;
  TfrmBills* form = Open();
  ASSERT_NE(form, nullptr);
  ChooseVendor(form);
  Type(form->dbedtTOTAL, "100");
  TypeTransCell(form, 1, "ACCT_NO", "6100");
  TypeTransCell(form, 1, "AMOUNT", "60");
  TypeTransCell(form, 2, "ACCT_NO", "6200");
  TypeTransCell(form, 2, "AMOUNT", "39.99");
  ClickControl(form->btnSave);
  ProcessEvents();
  ASSERT_FALSE(answers.Texts().empty());
  EXPECT_EQ(answers.Texts().back(), "Invalid accounts distribution.\rThe sum of all Expenses must equal to Due Amount.");
  EXPECT_EQ(Rows("EXPEDT.DB"), 0);
  // A negative due amount is refused where it is typed.
  Type(form->dbedtTOTAL, "-5");
  EXPECT_EQ(answers.Texts().back(), "Please enter positive value.");
  EXPECT_EQ(form->dbedtTOTAL->Text(), "100.00");
  ClickControl(form->btnCancel);  // "Cancel all changes?" answered Yes
  ProcessEvents();
  EXPECT_EQ(Rows("RECEHD.DB"), 0);
  form->Close();
  ProcessEvents();
}

TEST_F(BillFormTest, AnAccountTypedBeforeTheDueAmountIsKeptAndTheMessageLeavesTheFocusInTheGrid) {
  TScriptedAnswerer answers;
  TfrmBills* form = Open();
  ASSERT_NE(form, nullptr);
  const std::string number = form->dbedtTRAN_NO->Text();
  ChooseVendor(form);
  int account = -1;
  for (std::size_t c = 0; c < form->ItemsColumns().Columns.size(); ++c) {
    if (form->ItemsColumns().Columns[c].Field == "ACCT_NO") account = static_cast<int>(c);
  }
  ASSERT_GE(account, 0);
  TypeTransCell(form, 1, "ACCT_NO", "6100");
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0], "Please enter Due Amount.");
  EXPECT_EQ(form->ItemsGrid->Cells(account, 1), "6100");
  EXPECT_EQ(form->Document().LineCount(), 0u);
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus == form->ItemsGrid || form->ItemsGrid->isAncestorOf(focus))
      << (focus ? focus->objectName().toStdString() : std::string("no focus"));
  // Shown again (a page change, a refresh), the cell keeps what was typed.
  form->upRefresh();
  EXPECT_EQ(form->ItemsGrid->Cells(account, 1), "6100");

  // The due amount given, the account makes the line with the whole amount.
  Type(form->dbedtTOTAL, "100");
  ASSERT_EQ(form->Document().LineCount(), 1u);
  EXPECT_EQ(form->Document().LineText(0, "ACCT_NO"), "6100");
  EXPECT_EQ(form->Document().LineText(0, "AMOUNT"), "100.00");
  ClickControl(form->btnSave);
  ProcessEvents();
  ASSERT_EQ(answers.Texts().size(), 1u) << answers.Texts().back();
  const std::string key = Field("RECEHD.DB", "RECE_NO", number, "RECEHD_ID");
  EXPECT_EQ(Field("EXPEDT.DB", "RECEHD_ID", key, "ACCT_NO"), "6100");
  EXPECT_EQ(Field("EXPEDT.DB", "RECEHD_ID", key, "AMOUNT"), "100");

  // A value kept for a bill that is given up goes with it.
  ClickControl(form->btnNew);
  ProcessEvents();
  ChooseVendor(form);
  TypeTransCell(form, 1, "ACCT_NO", "6200");
  EXPECT_EQ(form->ItemsGrid->Cells(account, 1), "6200");
  answers.Answer(mrYes);
  ClickControl(form->btnCancel);
  ProcessEvents();
  EXPECT_NE(form->ItemsGrid->Cells(account, 1), "6200");
  form->Close();
  ProcessEvents();
}

}  // namespace

// Leaks that LeakSanitizer finds in the system's font configuration library,
// which Qt loads once and never frees; none of them is ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

}  // namespace norvik::test
