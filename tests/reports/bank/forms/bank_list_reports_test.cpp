// The deposit and withdrawal lists run by their keys over March 2026 on two
// bank accounts of the chart, BK-1010 and BK-1020: bank deposits on the first and
// last day of the period and one after it, a customer receipt, a vendor
// payment with an account and one without, and two bank withdrawals.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "bank_report_fixture.h"
#include "common/program_settings.h"
#include "reports/bank/forms/bank_list_reports.h"
#include "support/render_log.h"

namespace norvik::test {
namespace {

using TStrings = std::vector<std::string>;

// Type picks the account field: "D" puts Account in DEBIT_ACCT, any other type in CREDIT_ACCT. The
// comparison goes through std::string because two const char pointers would compare by address. Id
// is also the transaction number and part of the note, so each printed reference and note can be
// traced to its row.
void AddMovement(const char* Id, const char* Type, const char* Account, int Amount, TDateTime Date) {
  AddBankRow("DEPOSIT.DB",
             {{"DEPOSIT_ID", Id}, {"BANK_ID", "K00001"}, {"TRAN_TYPE", Type}, {"TRAN_NO", Id},
              {std::string(Type) == "D" ? "DEBIT_ACCT" : "CREDIT_ACCT", Account}, {"NOTE", std::string("n-") + Id}},
             {{"AMOUNT", Amount}}, {{"DATE", Date}});
}

// Every test gets the same rows, and the lists differ only by the key that is run and by the
// program language. That language is a global setting, so the fixture saves it and puts it back.
class BankListReportTest : public BankReportTest {
 protected:
  BankListReportTest() {
    for (const char* key : {kARDepListKey, kWdrawListKey}) SetReportValue(key, "Date", "03/01/2026,03/31/2026");
    // The rows below name their account by ACCT_NO, not by GLCHART_ID. These chart rows supply the
    // account names that the deposit list prints in its group headings.
    AddBankRow("GLCHART.DB", {{"GLCHART_ID", "G90001"}, {"ACCT_NO", "BK-1010"}, {"ACCT_NAME", "Cash in Bank"}});
    AddBankRow("GLCHART.DB", {{"GLCHART_ID", "G90002"}, {"ACCT_NO", "BK-1020"}, {"ACCT_NAME", "Savings"}});
    AddMovement("DP-1", "D", "BK-1010", 100, Day(2026, 3, 1));
    AddMovement("DP-2", "D", "BK-1020", 40, Day(2026, 3, 31));
    // Added after DP-2 though dated before it, and on the other account, so the rows are not
    // stored grouped by account.
    AddMovement("DP-3", "D", "BK-1010", 60, Day(2026, 3, 15));
    // One day past the period; its 999 would stand out in the BK-1010 subtotal and in the grand
    // total.
    AddMovement("DP-4", "D", "BK-1010", 999, Day(2026, 4, 1));
    // WD-1 is the earlier withdrawal but sits on the higher account, so a list by account prints
    // it after WD-2.
    AddMovement("WD-1", "W", "BK-1020", 30, Day(2026, 3, 10));
    AddMovement("WD-2", "W", "BK-1010", 25, Day(2026, 3, 11));
    AddBankRow("ARPHD.DB", {{"ARPHD_ID", "A1"}, {"REF_NO", "RC-1"}, {"ACCT_NO", "BK-1020"}, {"CUST_NAME", "Lee"}},
               {{"PAID_AMT", 70}}, {{"PAID_DATE", Day(2026, 3, 5)}});
    AddBankRow("APPHD.DB", {{"APPHD_ID", "P1"}, {"REF_NO", "CK-1"}, {"ACCT_NO", "BK-1010"}, {"VEND_NAME", "Acme"}},
               {{"PAID_AMT", 80}}, {{"PAID_DATE", Day(2026, 3, 6)}});
    // Has no ACCT_NO, so there is no account group for it to print under. If it were let in, its
    // 500 would raise the withdrawal total from 135.00 to 635.00.
    AddBankRow("APPHD.DB", {{"APPHD_ID", "P2"}, {"REF_NO", "CK-2"}, {"VEND_NAME", "Wu"}}, {{"PAID_AMT", 500}},
               {{"PAID_DATE", Day(2026, 3, 7)}});
  }
  // The fixture is destroyed after each test, also when an expectation failed, so a language set
  // in one test does not carry over to the next.
  ~BankListReportTest() override { ProgramSettings().gLanguage = language_; }

  // Initialized before the constructor body and the test body run, so it holds the language from
  // before a test changes it.
  TLanguages language_ = ProgramSettings().gLanguage;
};

TEST_F(BankListReportTest, DepositListInEnglishListsBankDepositsByAccount) {
  ProgramSettings().gLanguage = English;
  const TPageModel& model = Run(kARDepListKey);
  // Account controls have one entry per group, the others one per row. BK-1010 holds DP-1 and
  // DP-3, 100.00 + 60.00 = 160.00, and BK-1020 holds DP-2 with 40.00. Receipt RC-1 stays out in
  // English, which leaves 200.00 in total.
  const std::vector<std::pair<const char*, TStrings>> cells = {
      {"qrpLblPeriod", {"Period :3/1/2026 ~ 3/31/2026"}},
      {"qrpDBTxtAcct_No", {"BK-1010", "BK-1020"}},
      {"qrpDBTxtAcct_Name", {"Cash in Bank", "Savings"}},
      {"qrpDBTxtRef_No", {"DP-1", "DP-3", "DP-2"}},
      {"qrpDBTxtDate", {"3/1/2026", "3/15/2026", "3/31/2026"}},
      {"qrpDBTxtNote", {"n-DP-1", "n-DP-3", "n-DP-2"}},
      {"qrpDBTxtAmount", {"100.00", "60.00", "40.00"}},
      {"qrpDBTxtAcct_NoSfx", {"<<  For Account No. BK-1010  >>", "<<  For Account No. BK-1020  >>"}},
      {"qrpLblSubtotal", {"160.00", "40.00"}},
      {"qrpLblGrandTotal", {"200.00"}},
  };
  for (const auto& [control, texts] : cells) EXPECT_EQ(PrintedTexts(model, control), texts) << control;
  SavePreviewScreens(model, "deposit_list");
}

// In another language the receipts list too, before the deposits; an
// account's rows stay in one group although receipts and deposits
// alternate between the accounts.
TEST_F(BankListReportTest, DepositListInAnotherLanguageAddsTheReceipts) {
  ProgramSettings().gLanguage = French;
  const TPageModel& model = Run(kARDepListKey);
  // RC-1 comes first and opens the BK-1020 group, so that account now precedes BK-1010. DP-2 joins
  // it there: 70.00 + 40.00 = 110.00, and with 160.00 for BK-1010 the total is 270.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAcct_No"), (TStrings{"BK-1020", "BK-1010"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtRef_No"), (TStrings{"RC-1", "DP-2", "DP-1", "DP-3"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCust_Name"), (TStrings{"Lee", "", "", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblSubtotal"), (TStrings{"110.00", "160.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblGrandTotal"), TStrings{"270.00"});
}

TEST_F(BankListReportTest, WithdrawalListLeavesOutPaymentsWithoutAccount) {
  const TPageModel& model = Run(kWdrawListKey);
  // Within BK-1010 the vendor payment comes before the bank withdrawal: 80.00 + 25.00 = 105.00.
  // With 30.00 for BK-1020 the total is 135.00. Bank withdrawals carry no vendor, hence the blank
  // names.
  const std::vector<std::pair<const char*, TStrings>> cells = {
      {"qrpDBTxtAcct_No", {"BK-1010", "BK-1020"}},
      {"qrpDBTxtRef_No", {"CK-1", "WD-2", "WD-1"}},
      {"qrpDBTxtVend_Name", {"Acme", "", ""}},
      {"qrpLblSubtotal", {"105.00", "30.00"}},
      {"qrpLblGrandTotal", {"135.00"}},
  };
  for (const auto& [control, texts] : cells) EXPECT_EQ(PrintedTexts(model, control), texts) << control;
  SavePreviewScreens(model, "withdrawal_list");
}

}  // namespace
}  // namespace norvik::test
