// The ledger's forms in the main window over the fixture company,
// offscreen: each opens from its menu command or its button, the journal
// entry form saves a hand journal typed into its grid, the beginning
// balances reach the chart, the closing date dialog moves the date.
// NORVIK_SCREENSHOT_DIR set: the journal entry form with lines is painted
// there.

#include <gtest/gtest.h>

#include <QScreen>
#include <cstdlib>
#include <filesystem>

#include "../rules/ledger_company.h"
#include <cmath>

#include "common/date_text.h"
#include "common/forms/date_edit.h"
#include "ledger/beginning_balances.h"
#include "ledger/closing_date.h"
#include "ledger/journal_writer.h"
#include "ledger/forms/gl_account_form.h"
#include "ledger/forms/gl_beginning_form.h"
#include "ledger/forms/gl_close_form.h"
#include "ledger/forms/gl_inquiry_form.h"
#include "ledger/forms/journal_form.h"
#include "ledger/forms/ledger_forms.h"
#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "support/main_window_driver.h"
#include "support/report_class_recorder.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Drives the ledger forms through a main window built over the fixture company and checks both
// what the controls show and what reached the tables. The ledger forms are registered in the
// services first, because the main window is handed those services when Main() asks for it. Open
// clicks a menu item, lets pending events run and looks the form up among the window's children.
// Messages shown along the way are compared through the scripted answerer, which also supplies
// queued replies, while the inherited helpers read the saved rows back.
class LedgerFormsTest : public LedgerCompanyTest {
 protected:
  LedgerFormsTest() {
    EnsureShellApplication();
    upRegisterLedgerForms(services);
    ProgramSettings().gUserName = "Manager";
  }
  ~LedgerFormsTest() override {
    // The destructor body runs before members and base are destroyed, so the services, the
    // answerer and the company still exist while the window is freed.
    upFreeTestMainWindow(main_);
  }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  // Returns null when no such child form exists or it is of another class than F, so callers
  // assert on the result before using it.
  template <class F>
  F* Open(const char* MenuItem, const char* FormName) {
    Main().upButtonClick(Main().MenuItem(MenuItem));
    ProcessEvents();
    return dynamic_cast<F*>(Main().ChildForm(FormName));
  }
  static void Screenshot(TForm* Form, const std::string& Name) { upScreenshotForm(Form, Name); }
  // Counts over the data module's own audit table, not a table from NewTable. Refresh comes first
  // to pick up rows written since the last read, and the loop leaves that shared cursor at the
  // end.
  int AuditRows(const std::string& Type) {
    TCTable& log = *company.DataModule().tblAuditLog;
    log.Refresh();
    int count = 0;
    for (log.First(); !log.Eof(); log.Next()) count += log.FieldByName("type")->AsString() == Type;
    return count;
  }

  TScriptedAnswerer answers;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(LedgerFormsTest, TheJournalFormSavesAHandJournalTypedIntoItsGrid) {
  auto* form = Open<TfrmJournal>("mnuJournal", "frmJournal");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Main().MenuItem("mnuJournal")->Enabled());
  // Key and number are kept now because the form moves on to a new journal once the save succeeds.
  const std::string key = form->Entry().JourHdId;
  const std::string number = form->dbedtJour_No->Text();
  EXPECT_FALSE(number.empty()) << "the counter's number";
  form->dbcboJour_Type_Desc->SetItemIndex(0);
  form->dbedbNote->SetText("Cash sale");
  form->upSetCell(TfrmJournal::colAcctNo, 1, "1110");
  form->upSetCell(TfrmJournal::colJourDesc, 1, "Till");
  form->upSetCell(TfrmJournal::colDebit, 1, "100");
  form->upSetCell(TfrmJournal::colAcctNo, 2, "4100");
  form->upSetCell(TfrmJournal::colCredit, 2, "99");
  EXPECT_EQ(form->ItemsGrid->Cells(TfrmJournal::colAcctName, 1), "Cash on Hand");
  EXPECT_EQ(form->ItemsGrid->Cells(TfrmJournal::colJourDesc, 2), "Till") << "taken from the line above";
  EXPECT_EQ(form->dbedtTotal_Credit_Amt->Text(), "99.00");
  Screenshot(form, "journal-entry");

  // 100 against 99 is refused and nothing is written.
  ClickControl(form->btnSave);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{std::string(kOutOfBalance)});
  EXPECT_EQ(RowsOf("JOURHD.DB", key), 0);

  // Without clearing, the refusal recorded above would still be in the list and the check after
  // the second save would fail.
  answers.Clear();
  form->upSetCell(TfrmJournal::colCredit, 2, "100");
  ClickControl(form->btnSave);
  // The streamed front() is evaluated only when the expectation fails, that is when the list has
  // an entry, so it is never called on an empty one.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  EXPECT_EQ(Header(key, "Jour_No"), number);
  // Header converts the stored currency without a display format, hence "100" here although the
  // form's total box shows two decimals, as in "99.00".
  EXPECT_EQ(Header(key, "Total_Debit_Amt"), "100");
  EXPECT_EQ(Lines(key).size(), 2u);
  EXPECT_EQ(AuditRows("Add"), 1);
  EXPECT_NE(form->Entry().JourHdId, key) << "a new journal starts after the save";

  // Prior shows the saved journal; confirming makes it read-only.
  ClickControl(form->btnPrior);
  EXPECT_EQ(form->Entry().JourHdId, key);
  ClickControl(form->btnConfirm);
  EXPECT_EQ(Header(key, "Confirm_By"), "Manager");
  EXPECT_EQ(form->lblMessage->Caption(), kConfirmedJournal);
  EXPECT_FALSE(form->ItemsGrid->Enabled());
  EXPECT_EQ(form->btnConfirm->Caption(), "Unconfirm");
  EXPECT_TRUE(form->btnConfirm->Enabled());

  // Print hands the shown journal to the print launcher with the code "J".
  TPrintRecording printing;
  // Set up before Print is clicked, so the report class is already known when the launcher looks
  // for it.
  printing.Classes.Add("TCashReceiptJournalRpt", {"dbtblJourhd", "JOURHD.DB", "JOURHD_ID", "", false, ""});
  ClickControl(form->btnPrint);
  ProcessEvents();
  EXPECT_EQ(PrintedClasses(), std::vector<std::string>{"TCashReceiptJournalRpt"});
  EXPECT_EQ(PrintedRows(), std::vector<std::vector<std::string>>{{key}});
}

TEST_F(LedgerFormsTest, ThePostedJournalShowsReadOnlyAfterADrillDown) {
  // Written through the journal writer instead of the form, with 50 on each side so that it
  // balances; the form then has to recognise it as a system journal.
  TJournalWriter writer;
  TJournal posted;
  posted.PostCode = "SA";
  posted.JourDate = fixture::CutOffDate() + 10;
  posted.Lines = {{"1200", TJournalSide::Debit, Amt("50"), "", "", true},
                  {"4100", TJournalSide::Credit, Amt("50"), "", "", false}};
  const std::string key = writer.Write(posted).JourHdId;
  // The request is the journal key, the character 2 and the form's name. The separator stands in a
  // literal of its own: inside "\x02frmJournal" the hex escape would also swallow the "f" and give
  // a different character.
  ProgramSettings().gDrillDownNo = key + '\x02' + "frmJournal";
  auto* form = Open<TfrmJournal>("mnuJournal", "frmJournal");
  ASSERT_NE(form, nullptr);
  form->upHandleDrillDown();
  EXPECT_EQ(form->Entry().JourHdId, key);
  EXPECT_EQ(form->lblMessage->Caption(), kSystemJournal);
  EXPECT_FALSE(form->ItemsGrid->Enabled());
  EXPECT_FALSE(form->btnDelete->Enabled());
  EXPECT_FALSE(form->btnConfirm->Enabled());
}

TEST_F(LedgerFormsTest, TheChartOpensTheBeginningBalancesAndTheInquiry) {
  auto* chart = Open<TfrmGlAcct>("mnuGlAcct", "frmGlAcct");
  ASSERT_NE(chart, nullptr);
  // 3100 is requested before 1110 on purpose: the column check below expects the cursor where the
  // last requested account, 1110, takes its amount.
  ASSERT_TRUE(chart->upShowAccountNo("3100"));
  ClickControl(chart->btnBegBal);
  ProcessEvents();
  ASSERT_TRUE(chart->upShowAccountNo("1110"));
  ClickControl(chart->btnBegBal);
  ProcessEvents();
  auto* beg = dynamic_cast<TfrmGlBeg*>(Main().ChildForm("frmGlBeg"));
  ASSERT_NE(beg, nullptr);
  beg->upHandleAccountRequest();
  // Zero means not found, as the search starts at row 1. The rows are looked up by account number,
  // so the test does not depend on the chart's order.
  int cash = 0, equity = 0;
  for (int row = 1; row < beg->ItemsGrid->RowCount(); ++row) {
    if (beg->ItemsGrid->Cells(TfrmGlBeg::colAcctNo, row) == "1110") cash = row;
    if (beg->ItemsGrid->Cells(TfrmGlBeg::colAcctNo, row) == "3100") equity = row;
  }
  ASSERT_GT(cash, 0);
  ASSERT_GT(equity, 0);
  EXPECT_EQ(beg->ItemsGrid->Col(), TfrmGlBeg::colDebit) << "a debit-natured account";
  beg->upSetCell(TfrmGlBeg::colDebit, cash, "1000");
  // 1000 debit against 900 credit leaves 100 open, so the first save has to be refused; raising
  // the credit to 1000 closes the gap.
  beg->upSetCell(TfrmGlBeg::colCredit, equity, "900");
  ClickControl(beg->btnSave);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{std::string(kBegBalUnbalanced)});
  answers.Clear();
  beg->upSetCell(TfrmGlBeg::colCredit, equity, "1000");
  ClickControl(beg->btnSave);
  EXPECT_TRUE(answers.Texts().empty());
  Screenshot(beg, "beginning-balances");
  TCTable& accounts = NewTable("GLCHART.DB");
  // FindKey searches by the current index, so this one is chosen to let "1110" be matched as an
  // account number.
  accounts.SetIndexName("byACCT_NO");
  accounts.Open();
  ASSERT_TRUE(accounts.FindKey({Variant(std::string("1110"))}));
  EXPECT_EQ(accounts.FieldByName("BEG_BAL")->AsCurrency(), Currency(1000));
  // A change cancelled leaves the balance as saved.
  beg->upSetCell(TfrmGlBeg::colDebit, cash, "5");
  // Queued before the click, so that the reply is ready if Cancel asks for confirmation.
  answers.Answer(mrYes);
  ClickControl(beg->btnCancel);
  EXPECT_EQ(beg->ItemsGrid->Cells(TfrmGlBeg::colDebit, cash), "1,000.00");
  // This table has stayed open since the first check; refreshing it keeps the comparison from
  // resting on rows read before the cancel.
  accounts.Refresh();
  ASSERT_TRUE(accounts.FindKey({Variant(std::string("1110"))}));
  EXPECT_EQ(accounts.FieldByName("BEG_BAL")->AsCurrency(), Currency(1000));
  accounts.Close();

  // Details opens the inquiry of this month.
  ASSERT_TRUE(chart->upShowAccountNo("1110"));
  ClickControl(chart->btnDetail);
  ProcessEvents();
  auto* inquiry = dynamic_cast<TfrmGlInqu*>(Main().ChildForm("frmGlInqu"));
  ASSERT_NE(inquiry, nullptr);
  Screenshot(inquiry, "account-inquiry");
  chart->pctCust->SetActivePage(chart->tshHistory);
  // The change handler is called by hand after each page switch, so the page's content does not
  // depend on the switch itself raising the event.
  chart->pctCustChange(chart->pctCust);
  Screenshot(chart, "chart-history");
  chart->pctCust->SetActivePage(chart->tshGeneral);
  chart->pctCustChange(chart->pctCust);
  Screenshot(chart, "chart-general");
  EXPECT_FALSE(inquiry->uedtAcctNoName->Text().empty());
  EXPECT_EQ(chart->History().size(), 13u);
}

TEST_F(LedgerFormsTest, TheClosingDateDialogMovesTheDateForwardOnly) {
  // Set by the hook alone. If the dialog never appeared, the expectations inside the hook would be
  // skipped silently, and this flag makes that a failure.
  bool opened = false;
  const TDateTime yesterday = std::floor(Date()) - 1;
  // Installed before the menu click, because the dialog is modal and has to be worked from inside
  // the hook. Forms of other classes are left alone.
  const TModalHook saved = SetModalHook([&](TForm* Dialog) {
    auto* dialog = dynamic_cast<TfrmGLClose*>(Dialog);
    if (dialog == nullptr) return;
    opened = true;
    Screenshot(dialog, "closing-date");
    dialog->GLClosingDate->upSetDate(std::floor(Date()));
    dialog->btnOKClick(dialog->btnOK);
    // A refused date leaves the modal result at mrNone, so the same dialog can be given
    // yesterday's date next.
    EXPECT_EQ(dialog->ModalResult(), mrNone) << "today is refused";
    dialog->GLClosingDate->upSetDate(yesterday);
    dialog->btnOKClick(dialog->btnOK);
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    // Reached with mrNone only if yesterday was refused too; cancelling then still gives the
    // dialog a result, after the failure above has been recorded.
    if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrCancel);
  });
  Main().upButtonClick(Main().MenuItem("mnuSetGLClosingDate"));
  ProcessEvents();
  // The hook captures locals of this test by reference, so the earlier one is put back before they
  // go out of scope.
  SetModalHook(saved);
  EXPECT_TRUE(opened);
  // Both messages are expected in this order: the refusal of today, then the confirmation, whose
  // date is built with the program's own format.
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{std::string(kClosingDateNotBeforeToday),
                                      "The GL closing date is now " +
                                          ufDateToText(ProgramSettings().gDateFormat, yesterday)}));
  EXPECT_EQ(ProgramSettings().gGLClosingDate, yesterday);
}

}  // namespace
}  // namespace norvik::test
