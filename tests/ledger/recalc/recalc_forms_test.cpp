// The Utility menu's runs in the main window over the fixture company,
// offscreen: "Recalculate Balance" asks and recalculates, "Recalculate
// OnHand" opens its dialog whose OK recalculates, "Close Fiscal Year" offers
// the backup, asks, closes and says so, and refuses a second close; a run
// while another workstation holds the run lock is reported and changes
// nothing. NORVIK_SCREENSHOT_DIR set: the dialog is painted there.

#include <gtest/gtest.h>

#include "common/company_lock.h"
#include "common/date_text.h"
#include "ledger/forms/ledger_forms.h"
#include "ledger/forms/recalc_form.h"
#include "ledger/ledger_tables.h"
#include "ledger/recalculation.h"
#include "ledger/rules/ledger_company.h"
#include "ledger/year_end.h"
#include "platform/ui/application.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "recalc_rows.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "run_lock_holder.h"
#include "support/main_window_driver.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

class RecalcFormsTest : public LedgerCompanyTest {
 protected:
  RecalcFormsTest() : rows(company) {
    EnsureShellApplication();
    upRegisterLedgerForms(services);
  }
  ~RecalcFormsTest() override { upFreeTestMainWindow(main_); }
  TfrmMain& Main() { return ufTestMainWindow(main_, company.DataModule(), services); }
  void Run(const char* Command) {
    Main().upButtonClick(Main().MenuItem(Command));
    ProcessEvents();
  }
  void RecalculateBalance() {
    TMenuItem* item = Main().MenuItem("mnuCalcBal");
    item->OnClick(item);
    ProcessEvents();
  }

  FixedClock clock{2026, 3, 10};
  TScriptedAnswerer answers;
  TRecalcRows rows;
  TShellServices services;
  TfrmMain* main_ = nullptr;
};

TEST_F(RecalcFormsTest, TheRecalculationsRunFromTheUtilityMenu) {
  for (const char* command : {"mnuCalcBal", "mnuOnHand", "mnuYearEnd"}) {
    EXPECT_TRUE(Main().MenuItem(command)->Enabled()) << command;
  }
  const std::string cust = company.CustomerId();
  rows.SalesDoc("I1", "INVOICE", Currency(40), {{"WIDGET", "MAIN", 3}});
  rows.SetMoney("CUSTOMER.DB", "CUST_ID", cust, "CURR_BAL", Currency(999));

  // "No" changes nothing; "Yes" recalculates.
  answers.Answer(mrNo);
  RecalculateBalance();
  EXPECT_EQ(rows.Money("CUSTOMER.DB", "CUST_ID", cust, "CURR_BAL"), Currency(999));
  answers.Answer(mrYes);
  RecalculateBalance();
  EXPECT_EQ(rows.Money("CUSTOMER.DB", "CUST_ID", cust, "CURR_BAL"), Currency(40));
  ASSERT_EQ(answers.Texts().size(), 3u) << "the run ends with what it did";
  EXPECT_EQ(answers.Texts()[2].rfind(kRecalcBalanceDone, 0), 0u) << answers.Texts()[2];

  // The on-hand dialog: Esc closes it and changes nothing; Enter runs the
  // recalculation from the movements on record.
  Run("mnuOnHand");
  auto* dialog = dynamic_cast<TfrmCalStock*>(Main().ChildForm("frmCalStock"));
  ASSERT_NE(dialog, nullptr);
  upScreenshotForm(dialog, "calculate-onhand");
  FocusControlForTest(dialog->btnOk);
  PressKey(VK_ESCAPE);
  ProcessEvents();
  EXPECT_EQ(Main().ChildForm("frmCalStock"), nullptr);
  EXPECT_EQ(rows.OnHand("WIDGET", "MAIN"), fixture::kStockItemMainQty - 3);
  Run("mnuOnHand");
  dialog = dynamic_cast<TfrmCalStock*>(Main().ChildForm("frmCalStock"));
  ASSERT_NE(dialog, nullptr);
  FocusControlForTest(dialog->btnOk);
  PressKey(VK_RETURN);
  ProcessEvents();
  EXPECT_EQ(rows.OnHand("WIDGET", "MAIN"), -3);
  EXPECT_EQ(answers.Texts().back().rfind(kRecalcOnHandDone, 0), 0u) << answers.Texts().back();
  EXPECT_EQ(Main().ChildForm("frmCalStock"), nullptr) << "the dialog closes after the run";
}

TEST_F(RecalcFormsTest, ARefusedRunIsReportedAndChangesNothing) {
  rows.SetMoney("CUSTOMER.DB", "CUST_ID", company.CustomerId(), "CURR_BAL", Currency(999));
  {
    TRunLockHolder other(ProgramSettings().gCompanyDir, kRunYearEndClose);
    answers.Answer(mrYes);
    RecalculateBalance();
  }
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_NE(answers.Texts()[1].find(kMsgRunInProgress), std::string::npos) << answers.Texts()[1];
  EXPECT_NE(answers.Texts()[1].find(kRunYearEndClose), std::string::npos) << answers.Texts()[1];
  EXPECT_EQ(rows.Money("CUSTOMER.DB", "CUST_ID", company.CustomerId(), "CURR_BAL"), Currency(999));
}

TEST_F(RecalcFormsTest, TheYearEndCloseOffersABackupAsksAndReports) {
  ProgramSettings().gFiscalYearStartingMonth = 1;
  ProgramSettings().gGLCutOffDate = EncodeDate(2025, 1, 1);
  rows.SetMoney("CUSTOMER.DB", "CUST_ID", company.CustomerId(), "CURR_BAL", Currency(0));
  // No to the backup, No to the warning: nothing happens.
  answers.Answer(mrNo).Answer(mrNo);
  Run("mnuYearEnd");
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], kYearEndBackupQuestion);
  // The question names the year it closes.
  const TDateFormat format = ProgramSettings().gDateFormat;
  const std::string year = "Fiscal year to close: " + ufDateToText(format, EncodeDate(2025, 1, 1)) + " - " +
                           ufDateToText(format, EncodeDate(2025, 12, 31)) + "\n\n";
  EXPECT_EQ(answers.Texts()[1].rfind(year, 0), 0u) << answers.Texts()[1];
  EXPECT_EQ(ufCompanySetting("LastYearEndCloseDate", "RscData"), "");
  // Yes to the warning closes 2025 and says so.
  answers.Clear();
  answers.Answer(mrNo).Answer(mrYes);
  Run("mnuYearEnd");
  ASSERT_EQ(answers.Texts().size(), 3u);
  EXPECT_EQ(answers.Texts()[2], kYearEndCompleted);
  EXPECT_EQ(ufCompanySetting("LastYearEndCloseDate", "RscData"),
            std::to_string(static_cast<int>(EncodeDate(2026, 1, 1))));
  // A second close is refused before anything is asked.
  answers.Clear();
  Run("mnuYearEnd");
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0].rfind(kYearEndAlreadyClosed, 0), 0u) << answers.Texts()[0];
  EXPECT_EQ(Main().ChildForm("frmYearEnd"), nullptr) << "the hidden form is freed after the run";
}

}  // namespace
}  // namespace norvik::test
