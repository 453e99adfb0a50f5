// The bank reconciliation run by its key through the launcher on three
// banks (reconciliation date 31 March 2026): the two sides' lines and
// balances, a bank without a reconciliation on the date, a page of its own
// numbered from 1 for each bank, the PDF and screenshots of the preview.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "common/settings_rows.h"
#include "reports/bank/forms/account_register_report.h"
#include "reports/bank/forms/bank_reconciliation_report.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"
#include "bank_report_fixture.h"

namespace norvik::test {
namespace {

class BankReportsTest : public ::testing::Test {
 protected:
  BankReportsTest() {
    EnsureTestApplication();
    upRegisterBankReports();
    SetReportValue(kBankReconciliationKey, "ASOFDATE", "03/31/2026");
    // Bank 1: statement 1,000.00 to 1,200.00 with a cleared deposit and
    // payment; uncleared a deposit, a receipt, a payment and a withdrawal.
    AddBank("K00001", "N1", "Alpha Bank");
    AddBankRow("RECON.DB", {{"RECON_ID", "R00001"}, {"BANK_ID", "K00001"}},
               {{"OPEN_BALA", 1000}, {"END_BALA", 1200}}, {{"TRAN_DATE", Day(2026, 3, 31)}});
    AddBankRow("DEPOSIT.DB",
               {{"DEPOSIT_ID", "D00001"}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", "D"}, {"TRAN_NO", "DP-300"},
                {"FLAG", "T"}, {"RECON_ID", "R00001"}},
               {{"AMOUNT", 300}}, {{"DATE", Day(2026, 3, 3)}});
    AddBankRow("DEPOSIT.DB",
               {{"DEPOSIT_ID", "D00002"}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", "D"}, {"TRAN_NO", "DP-50"}},
               {{"AMOUNT", 50}}, {{"DATE", Day(2025, 12, 20)}});
    AddBankRow("DEPOSIT.DB",
               {{"DEPOSIT_ID", "D00003"}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", "W"}, {"TRAN_NO", "WD-15"}},
               {{"AMOUNT", 15}}, {{"DATE", Day(2026, 3, 9)}});
    AddBankRow("ARPHD.DB", {{"ARPHD_ID", "A00001"}, {"REF_NO", "RC-25"}, {"BANK_NO", "N1"}, {"CUST_NAME", "Lee"}},
               {{"PAID_AMT", 25}}, {{"PAID_DATE", Day(2026, 1, 5)}});
    AddBankRow("APPHD.DB",
               {{"APPHD_ID", "P00001"}, {"REF_NO", "CK-100"}, {"BANK_NO", "N1"}, {"VEND_NAME", "Acme"},
                {"FLAG", "T"}, {"RECON_ID", "R00001"}},
               {{"PAID_AMT", 100}}, {{"PAID_DATE", Day(2026, 3, 4)}});
    AddBankRow("APPHD.DB", {{"APPHD_ID", "P00002"}, {"REF_NO", "CK-80"}, {"BANK_NO", "N1"}, {"VEND_NAME", "Wu"}},
               {{"PAID_AMT", 80}}, {{"PAID_DATE", Day(2026, 3, 20)}});
    // Bank 2: no reconciliation on the date, one uncleared withdrawal.
    AddBank("K00002", "N2", "Beta Bank");
    AddBankRow("RECON.DB", {{"RECON_ID", "R00002"}, {"BANK_ID", "K00002"}},
               {{"OPEN_BALA", 9000}, {"END_BALA", 9000}}, {{"TRAN_DATE", Day(2026, 2, 28)}});
    AddBankRow("DEPOSIT.DB",
               {{"DEPOSIT_ID", "D00004"}, {"BANK_ID", "K00002"}, {"TRAN_TYPE", "W"}, {"TRAN_NO", "WD-7"}},
               {{"AMOUNT", 7}}, {{"DATE", Day(2026, 3, 1)}});
    // Bank 3: a reconciliation without items.
    AddBank("K00003", "N3", "Gamma Bank");
    AddBankRow("RECON.DB", {{"RECON_ID", "R00003"}, {"BANK_ID", "K00003"}},
               {{"OPEN_BALA", 400}, {"END_BALA", 400}}, {{"TRAN_DATE", Day(2026, 3, 31)}});
  }

  static void AddBank(const char* Id, const char* No, const char* Name) {
    AddBankRow("BANK.DB", {{"BANK_ID", Id}, {"BANK_NO", No}, {"BANK_NAME", Name}, {"BANK_ACCT_NAME", "Operating"},
                           {"BANK_ACCT_NO", std::string("AC-") + No}});
  }

  const TPageModel& Run() {
    OpenReportByName(kBankReconciliationKey, true);
    EXPECT_EQ(recorder_.Outputs.size(), 1u);
    EXPECT_TRUE(answers_.Texts().empty());
    return recorder_.Outputs.back().Pages;
  }

  TFixtureCompany company_;
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
};

TEST_F(BankReportsTest, ReconciliationPrintsBothSidesPerBankOnPagesOfTheirOwn) {
  const TPageModel& model = Run();
  const std::vector<std::string> balances = PrintedTexts(model, "qrpDBTxtAMOUNT2");
  const std::vector<std::string> expected = {
      // Alpha: A1, A2 total and running, A3 total and running, A5; B1, B1
      // total and running, B3 total and running, B4 total and running, B5.
      "1,000.00", "", "", "", "300.00", "1,300.00", "", "", "100.00", "1,200.00", "", "1,200.00", "",
      "1,200.00", "", "", "", "", "75.00", "1,275.00", "", "", "80.00", "1,195.00", "", "", "15.00", "1,180.00",
      "1,180.00",
      // Beta: only the B side, from zero.
      "0.00", "", "", "", "", "", "7.00", "(7.00)", "(7.00)",
      // Gamma: a reconciliation without items.
      "400.00", "", "", "", "", "400.00", "", "400.00", "", "", "", "", "400.00"};
  EXPECT_EQ(balances, expected);
  const std::vector<std::string> refs = PrintedTexts(model, "qrpDBTxtREF_NO");
  // Uncleared deposits by date across the year end: 20 Dec 2025, then 5 Jan 2026.
  const auto dp50 = std::find(refs.begin(), refs.end(), "DP-50");
  ASSERT_NE(dp50, refs.end());
  EXPECT_EQ(*(dp50 + 1), "RC-25");
  EXPECT_EQ(PrintedTexts(model, "qrpLblPageNo"),
            (std::vector<std::string>{"Page No. 1", "Page No. 1", "Page No. 1"}));
  const std::vector<std::string> banks = PrintedTexts(model, "qrpLblBankAccount");
  ASSERT_EQ(banks.size(), 3u);
  EXPECT_EQ(banks[0], "Bank Account: Alpha Bank Operating AC-N1");
  EXPECT_EQ(banks[1], "Bank Account: Beta Bank Operating AC-N2");

  TempDir dir;
  const std::string file = dir.file("recon.pdf");
  recorder_.Outputs.back().WritePdf(file);
  EXPECT_NE(CommandOutput("pdftotext -layout '" + file + "' -").find("1,180.00"), std::string::npos);

  SavePreviewScreens(model, "bank_reconciliation");
}

}  // namespace
}  // namespace norvik::test
