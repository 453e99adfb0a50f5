// The account registers run by their keys over March 2026 for a bank with
// BEG_BAL 1,000.00: a deposit on BAL_ASOF, a withdrawal, a cashed customer
// and a cashed vendor check and a deposit in March, a deposit in April; an
// outstanding check, one with a journal that is not "GE" and one without
// journal number change nothing.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "bank_report_fixture.h"
#include "reports/bank/forms/account_register_report.h"
#include "support/render_log.h"

namespace norvik::test {
namespace {

using TStrings = std::vector<std::string>;

// The constructor stores the period under both report keys and writes the movements and checks but
// no bank, so each test adds the bank row with the BAL_ASOF it needs before it calls Run. Detail
// and summary then work from the same rows and must end alike: with BAL_ASOF on 28 February,
// 1,000.00 plus 450.00 in less 130.00 out gives 1,320.00.
class AccountRegisterReportTest : public BankReportTest {
 protected:
  AccountRegisterReportTest() {
    // Both keys need the period because a test may run either register, or both. The value is the
    // first and the last day joined by a comma.
    for (const char* key : {kAccountsRegisterDetailKey, kAccountsRegisterSummaryKey}) {
      SetReportValue(key, "Date", "03/01/2026,03/31/2026");
    }
    // Id fills DEPOSIT_ID and TRAN_NO alike, so a printed transaction number such as W1 tells
    // which row a line came from. Amount is positive for both types; Type alone decides whether it
    // raises or lowers the balance.
    const auto movement = [](const char* Id, const char* Type, int Amount, TDateTime Date) {
      AddBankRow("DEPOSIT.DB", {{"DEPOSIT_ID", Id}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", Type}, {"TRAN_NO", Id}},
                 {{"AMOUNT", Amount}}, {{"DATE", Date}});
    };
    // Falls on the BAL_ASOF that two of the tests use, so its 200 is already part of BEG_BAL.
    // Counted again, it would turn the closing 1,320.00 into 1,520.00.
    movement("D1", "D", 200, Day(2026, 2, 28));
    movement("W1", "W", 50, Day(2026, 3, 5));
    // D2 and D3 mark the end of the period: 31 March still counts, 1 April does not.
    movement("D2", "D", 300, Day(2026, 3, 31));
    movement("D3", "D", 70, Day(2026, 4, 1));
    AddBankRow("JOURHD.DB", {{"JourHd_Id", "J00001"}, {"Jour_No", "GE-1"}, {"Jour_Type", "GE"}});
    AddBankRow("JOURHD.DB", {{"JourHd_Id", "J00002"}, {"Jour_No", "AP-1"}, {"Jour_Type", "AP"}});
    // Id doubles as CHECK_NO, which the detail prints, and the check's date sits in LAST_UPDATE.
    // An ARBATCH check raises the balance and an APBATCH check lowers it.
    const auto batch = [](const char* Table, const char* Id, const char* Status, const char* Journal,
                          const char* JourNo, int Amount, TDateTime Date) {
      AddBankRow(Table, {{"BAT_ID", Id}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", "C"}, {"STATUS", Status},
                         {"CHECK_NO", Id}, {"JOURHD_ID", Journal}, {"JOUR_NO", JourNo}},
                 {{"CHECK_AMT", Amount}}, {{"LAST_UPDATE", Date}});
    };
    batch("ARBATCH.DB", "C1", "Cashed", "J00001", "GE-1", 150, Day(2026, 3, 10));
    batch("APBATCH.DB", "V1", "Cashed", "J00001", "GE-1", 80, Day(2026, 3, 12));
    // C2, C3 and V2 each miss one condition: the status, the journal type and the journal number.
    // V2 still points at the GE journal, so only its empty JOUR_NO keeps it out. The amounts 1000,
    // 2000 and 4000 make a wrong balance show which of them got in.
    batch("ARBATCH.DB", "C2", "Pending", "J00001", "GE-1", 1000, Day(2026, 3, 15));
    batch("ARBATCH.DB", "C3", "Cashed", "J00002", "AP-1", 2000, Day(2026, 3, 15));
    batch("APBATCH.DB", "V2", "Cashed", "J00001", "", 4000, Day(2026, 3, 15));
  }

  // BAL_ASOF is the last day whose movements BEG_BAL already holds, so this date decides which
  // rows are added to the 1,000.00.
  static void AddAlpha(TDateTime BalAsOf) {
    AddBankRow("BANK.DB",
               {{"BANK_ID", "K00001"}, {"BANK_NO", "N1"}, {"BANK_NAME", "Alpha Bank"}, {"BANK_ACCT_NO", "AC-1"}},
               {{"BEG_BAL", 1000}}, {{"BAL_ASOF", BalAsOf}});
  }
};

TEST_F(AccountRegisterReportTest, DetailListsEachMovementWithTheRunningBalance) {
  AddAlpha(Day(2026, 2, 28));
  // A bank without movements prints its header and an empty footer.
  AddBankRow("BANK.DB", {{"BANK_ID", "K00002"}, {"BANK_NO", "N2"}, {"BANK_NAME", "Beta Bank"}});
  const TPageModel& model = Run(kAccountsRegisterDetailKey);
  // Texts are in print order, with "" where a control prints blank. Header and footer controls
  // have one entry per bank, the report totals a single one. The balance runs 1,000.00 - 50.00 =
  // 950.00, + 150.00 = 1,100.00, - 80.00 = 1,020.00, + 300.00 = 1,320.00.
  const std::vector<std::pair<const char*, TStrings>> cells = {
      {"qrpLblBankNameValue", {": Alpha Bank", ": Beta Bank"}},
      {"qrpLblPreviousBalanceAmt", {"1,000.00", ""}},
      {"qrpDBTxtDATE", {"3/5/2026", "3/10/2026", "3/12/2026", "3/31/2026"}},
      {"qrpDBTxtTransaction_Desc", {"Withdrawal", "Cashed", "Cashed", "Deposit"}},
      {"qrpDBTxtCheck_No", {"", "C1", "V1", ""}},
      {"qrpDBTxtTran_No", {"W1", "", "", "D2"}},
      {"qrpDBTxtDeposit", {"", "150.00", "", "300.00"}},
      {"qrpDBTxtWithdraw", {"50.00", "", "80.00", ""}},
      {"qrpDBTxtBalance", {"950.00", "1,100.00", "1,020.00", "1,320.00"}},
      {"qrpLblDepositSfx", {"450.00", ""}},
      {"qrpLblWithdrawSfx", {"130.00", ""}},
      {"qrpLblBalanceSfx", {"1,320.00", ""}},
      {"qrpLblBankNameSfx", {"<< Alpha Bank >>", "<< Beta Bank >>"}},
      {"qrpLblDepositTotal", {"450.00"}},
      {"qrpLblWithdrawTotal", {"130.00"}},
      {"qrpLblBalanceTotal", {"1,320.00"}},
  };
  for (const auto& [control, texts] : cells) EXPECT_EQ(PrintedTexts(model, control), texts) << control;
  // BAL_ASOF lies before the period: no beginning-balance line.
  EXPECT_TRUE(PrintedTexts(model, "qrpLblBegBal").empty());
  SavePreviewScreens(model, "account_register_detail");
}

TEST_F(AccountRegisterReportTest, SummaryLineAndTotals) {
  AddAlpha(Day(2026, 2, 28));
  const TPageModel& model = Run(kAccountsRegisterSummaryKey);
  // The summary keeps bank deposits apart from cashed customer checks, and withdrawals apart from
  // cashed vendor checks: 1,000.00 + 300.00 + 150.00 - 50.00 - 80.00 = 1,320.00.
  const std::vector<std::pair<const char*, const char*>> cells = {
      {"qrpDBTxtBANK_NAME", "Alpha Bank"}, {"qrpDBTxtPreviousBalance", "1,000.00"}, {"qrpDBTxtDeposit", "300.00"},
      {"qrpDBTxtDepCash", "150.00"},       {"qrpDBTxtWithdrawal", "50.00"},         {"qrpDBTxtCheckCash", "80.00"},
      {"qrpDBTxtBalance", "1,320.00"},     {"qrpLblBalanceTotal", "1,320.00"}};
  for (const auto& [control, text] : cells) EXPECT_EQ(PrintedTexts(model, control), TStrings{text}) << control;
  EXPECT_TRUE(PrintedTexts(model, "qrpLblBegBal").empty());
  SavePreviewScreens(model, "account_register_summary");
}

// BAL_ASOF on 10 March: BEG_BAL holds the movements up to that day, so both
// registers take only those after it and end alike.
TEST_F(AccountRegisterReportTest, BeginningBalanceInsideThePeriodEndsBothRegistersAlike) {
  AddAlpha(Day(2026, 3, 10));
  const TPageModel& detail = Run(kAccountsRegisterDetailKey);
  // W1 of 5 March and C1, dated on BAL_ASOF itself, drop out. V1 and D2 remain: 1,000.00 - 80.00 =
  // 920.00, then + 300.00 = 1,220.00.
  EXPECT_EQ(PrintedTexts(detail, "qrpDBTxtBalance"), (TStrings{"920.00", "1,220.00"}));
  EXPECT_EQ(PrintedTexts(detail, "qrpLblBalanceSfx"), TStrings{"1,220.00"});
  EXPECT_EQ(PrintedTexts(detail, "qrpLblBegBal"), TStrings{"Beginning Balance As of"});
  EXPECT_EQ(PrintedTexts(detail, "qrpLblBalAsOf"), TStrings{"3/10/2026"});
  EXPECT_EQ(PrintedTexts(detail, "qrpLblBegBalAmt"), TStrings{"1,000.00"});

  const TPageModel& summary = Run(kAccountsRegisterSummaryKey);
  EXPECT_EQ(PrintedTexts(summary, "qrpDBTxtBalance"), TStrings{"1,220.00"});
  EXPECT_EQ(PrintedTexts(summary, "qrpLblBegBalAmt"), TStrings{"1,000.00"});
}

}  // namespace
}  // namespace norvik::test
