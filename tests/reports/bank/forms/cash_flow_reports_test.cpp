// The cash-flow forecasts run by their keys as of 30 April 2026. Alpha Bank
// has no BEG_BAL: deposits 500.00 and withdrawals 200.00, a cashed customer
// batch whose "GE" lines debit 300.00 and a cashed vendor batch crediting
// 100.00 make its current balance 500.00; customer checks 101 and 102 and
// vendor check 201 fall due on 10 April, a customer check due 3 May stands
// between them in the batch table and a vendor check falls due on 5 May.
// Beta Bank has one customer check of 20.00 due 15 April; Gamma Bank none.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "bank_report_fixture.h"
#include "reports/bank/forms/cash_flow_reports.h"
#include "support/render_log.h"

namespace norvik::test {
namespace {

using TStrings = std::vector<std::string>;

void AddCheck(const char* Table, const char* Id, const char* Bank, const char* Status, const char* CheckNo,
              const char* Name, int Amount, TDateTime CashDate, const char* Journal = "") {
  const char* nameField = std::string(Table) == "ARBATCH.DB" ? "CUST_NAME" : "VEND_NAME";
  AddBankRow(Table,
             {{"BAT_ID", Id}, {"BANK_ID", Bank}, {"TRAN_TYPE", "C"}, {"STATUS", Status}, {"CHECK_NO", CheckNo},
              {nameField, Name}, {"JOURHD_ID", Journal}, {"JOUR_NO", *Journal == '\0' ? "" : "GE-1"}},
             {{"CHECK_AMT", Amount}}, {{"CASH_DATE", CashDate}, {"LAST_UPDATE", CashDate}});
}

class CashFlowReportTest : public BankReportTest {
 protected:
  CashFlowReportTest() {
    for (const char* key : {kCashFlowBankAccountKey, kCashFlowCashDateKey}) {
      SetReportValue(key, "ASOFDATE", "04/30/2026");
    }
    AddBankRow("BANK.DB", {{"BANK_ID", "K00001"}, {"BANK_NO", "N1"}, {"BANK_NAME", "Alpha Bank"}, {"BANK_ACCT_NO", "AC-1"}});
    AddBankRow("BANK.DB", {{"BANK_ID", "K00002"}, {"BANK_NO", "N2"}, {"BANK_NAME", "Beta Bank"}, {"BANK_ACCT_NO", "AC-2"}});
    AddBankRow("BANK.DB", {{"BANK_ID", "K00003"}, {"BANK_NO", "N3"}, {"BANK_NAME", "Gamma Bank"}, {"BANK_ACCT_NO", "AC-3"}});
    AddBankRow("DEPOSIT.DB", {{"DEPOSIT_ID", "D1"}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", "D"}}, {{"AMOUNT", 500}},
               {{"DATE", Day(2025, 11, 3)}});
    AddBankRow("DEPOSIT.DB", {{"DEPOSIT_ID", "W1"}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", "W"}}, {{"AMOUNT", 200}},
               {{"DATE", Day(2026, 6, 1)}});
    AddBankRow("JOURDT.DB", {{"JourDt_Id", "L1"}, {"JourHd_Id", "J00001"}, {"Jour_Type", "GE"}, {"Jour_No", "GE-1"}},
               {{"Debit_Amt", 300}});
    AddBankRow("JOURDT.DB", {{"JourDt_Id", "L2"}, {"JourHd_Id", "J00002"}, {"Jour_Type", "GE"}, {"Jour_No", "GE-2"}},
               {{"Credit_Amt", 100}});
    AddCheck("ARBATCH.DB", "C0", "K00001", "Cashed", "090", "Lee", 300, Day(2026, 3, 1), "J00001");
    AddCheck("APBATCH.DB", "V0", "K00001", "Cashed", "190", "Acme", 100, Day(2026, 3, 1), "J00002");
    AddCheck("ARBATCH.DB", "C1", "K00001", "Pending", "101", "Lee", 100, Day(2026, 4, 10));
    AddCheck("ARBATCH.DB", "C2", "K00001", "Pending", "103", "Lee", 900, Day(2026, 5, 3));
    AddCheck("ARBATCH.DB", "C3", "K00001", "Redeposit", "102", "Kim", 150, Day(2026, 4, 10));
    AddCheck("APBATCH.DB", "V1", "K00001", "Issued", "201", "Acme", 50, Day(2026, 4, 10));
    AddCheck("APBATCH.DB", "V2", "K00001", "Issued", "202", "Acme", 70, Day(2026, 5, 5));
    AddCheck("ARBATCH.DB", "C4", "K00002", "Pending", "301", "Wu", 20, Day(2026, 4, 15));
  }
};

TEST_F(CashFlowReportTest, ByBankAccountCarriesEachBankThroughItsChecks) {
  const TPageModel& model = Run(kCashFlowBankAccountKey);
  const std::vector<std::pair<const char*, TStrings>> cells = {
      {"qrpLblPeriod", {"Cash Date As of : 4/30/2026"}},
      {"qrpLblBankName", {"Bank Name & Bank No.: Alpha Bank AC-1", "Bank Name & Bank No.: Beta Bank AC-2"}},
      {"qrpLblCurrentBalance", {"Current Balance : 500.00", "Current Balance : 0.00"}},
      {"qrpDBTxtCheck_No", {"101", "102", "201", "301"}},
      {"qrpDBTxtName", {"Lee", "Kim", "Acme", "Wu"}},
      {"qrpDBTxtNotes_Receivable", {"100.00", "150.00", "", "20.00"}},
      {"qrpDBTxtNotes_Payable", {"", "", "50.00", ""}},
      {"qrpDBTxtBalance", {"600.00", "750.00", "700.00", "20.00"}},
      {"qrpLblReceivableSfx", {"250.00", "20.00"}},
      {"qrpLblPayableSfx", {"50.00", ""}},
      {"qrpLblBalanceSfx", {"700.00", "20.00"}},
      {"qrpLblTotalCurrentAmt", {"500.00"}},
      {"qrpLblTotalEndingAmt", {"720.00"}},
      // The receivables less the payables of both banks.
      {"qrpLblTotalDifferenceAmt", {"220.00"}},
  };
  for (const auto& [control, texts] : cells) EXPECT_EQ(PrintedTexts(model, control), texts) << control;
  SavePreviewScreens(model, "cash_flow_bank_account");
}

TEST_F(CashFlowReportTest, ByCashDateAddsEachDatesChecksOnPagesOfEachBank) {
  const TPageModel& model = Run(kCashFlowCashDateKey);
  const std::vector<std::pair<const char*, TStrings>> cells = {
      {"qrpLblBankNameValue", {"Alpha Bank", "Beta Bank"}},
      {"qrpLblCarriedBalanceAmt", {"500.00", "0.00"}},
      {"qrpDBTxtCASH_DATE", {"4/10/2026", "4/15/2026"}},
      {"qrpDBTxtNotes_Receivable", {"250.00", "20.00"}},
      {"qrpDBTxtNoOfCheckReceivable", {"2", "1"}},
      {"qrpDBTxtNotes_Payable", {"50.00", ""}},
      {"qrpDBTxtNoOfCheckPayable", {"1", ""}},
      {"qrpDBTxtBalance", {"700.00", "20.00"}},
      {"qrpLblReceivableTotal", {"250.00", "20.00"}},
      {"qrpLblReceivableCount", {"2", "1"}},
      {"qrpLblPayableTotal", {"50.00", "0.00"}},
      {"qrpLblPayableCount", {"1", "0"}},
  };
  for (const auto& [control, texts] : cells) EXPECT_EQ(PrintedTexts(model, control), texts) << control;
  // Each bank on a page of its own.
  EXPECT_EQ(BandPages(model, "qrpSubDetail").size(), 2u);
  SavePreviewScreens(model, "cash_flow_cash_date");
}

// Enough cash dates to fill more than one page: the balance at the top of
// the second page is the one the first page ended with, and the totals show
// on the bank's last page only.
TEST_F(CashFlowReportTest, ByCashDateCarriesTheBalanceOntoTheNextPage) {
  for (int i = 0; i < 60; ++i) {
    const std::string id = "Z" + std::to_string(i);
    AddCheck("ARBATCH.DB", id.c_str(), "K00001", "Pending", id.c_str(), "Lee", 1, Day(2026, 1, 1) + i);
  }
  const TPageModel& model = Run(kCashFlowCashDateKey);
  const std::vector<int> pages = BandPages(model, "qrpSubDetail");
  ASSERT_GE(pages.size(), 3u);
  int last = 0;
  while (PrintedText(model, pages[0], "qrpSubDetail", "qrpDBTxtBalance", last + 1) != "<no band>") ++last;
  const std::string carried = PrintedText(model, pages[0], "qrpSubDetail", "qrpDBTxtBalance", last);
  EXPECT_EQ(PrintedText(model, pages[1], "qrpPageHeader4", "qrpLblCarriedBalanceAmt"), carried);
  EXPECT_NE(carried, "500.00");
  EXPECT_EQ(PrintedText(model, pages[0], "qrpPageFooter", "qrpLblReceivableTotal"), "<none>");
  EXPECT_EQ(PrintedText(model, pages[1], "qrpPageFooter", "qrpLblReceivableTotal"), "310.00");
}

}  // namespace
}  // namespace norvik::test
