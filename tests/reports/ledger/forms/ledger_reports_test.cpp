// The trial balance and the general ledger run by their keys through the
// launcher on the base books (period 1 to 31 March 2026): the printed
// figures, the criteria, the zero-balance switch, the Australian credit
// suffix, a table that cannot be opened, preview then print, the PDF and
// screenshots of the preview.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "common/forms/notice_boxes.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/exceptions.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/ledger/forms/general_ledger_report.h"
#include "reports/ledger/forms/ledger_reports.h"
#include "reports/ledger/forms/trial_balance_report.h"
#include "support/books_builder.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// The first and last day, month first and joined by a comma, as the reports read them from their
// Date value. The page header prints the same dates without leading zeros.
constexpr const char* kMarch = "03/01/2026,03/31/2026";

// Each test gets a fresh company with its books. A test stores report values or criteria first and
// then calls Run; the recorder keeps the pages that were output and the answerer keeps the message
// texts, so the checks compare printed text rather than report internals.
class LedgerReportsTest : public ::testing::Test {
 protected:
  LedgerReportsTest() {
    EnsureTestApplication();
    // The tests open reports by key, so the keys are registered before a test body reaches the
    // launcher.
    upRegisterLedgerReports();
    SetReportValue(kTrialBalanceKey, "Date", kMarch);
    SetReportValue(kGeneralLedgerKey, "Date", kMarch);
  }

  // Runs the key's preview through the launcher; the pages it showed.
  const TPageModel& Run(const char* Key) {
    // Outputs is not cleared here, so the count of one below holds for a single Run in a test. The
    // front() in the message is evaluated when the check fails, and then there is a text to show.
    // The returned pages live in recorder_ and stay valid as long as its Outputs are left alone.
    OpenReportByName(Key, true);
    EXPECT_EQ(recorder_.Outputs.size(), 1u) << Key;
    EXPECT_TRUE(answers_.Texts().empty()) << answers_.Texts().front();
    EXPECT_TRUE(IdFolderTmpFiles().empty());
    return recorder_.Outputs.back().Pages;
  }

  // The text of a column on the detail row of an account.
  static std::string Cell(const TPageModel& Model, const std::string& AcctNo, const std::string& Control) {
    // Both lists come in print order with one entry for each detail row, blanks included, so an
    // account's index also finds its figure. 1110 is the third account of the trial balance, so
    // its cell is entry 2 of the column. An account that was not printed gives "<no row>", which
    // shows up in the failed comparison.
    const std::vector<std::string> accounts = PrintedTexts(Model, "qrpDBTxtAcct_No");
    const auto at = std::find(accounts.begin(), accounts.end(), AcctNo);
    if (at == accounts.end()) return "<no row>";
    return PrintedTexts(Model, Control).at(static_cast<std::size_t>(at - accounts.begin()));
  }

  // Screenshots of the preview at 1280x800 and 1024x768, when a folder is named.
  static void SavePreviewScreens(const TPageModel& Model, const std::string& Name) {
    // Without the variable nothing is drawn or written, and the calling test goes on with its
    // other checks.
    const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
    if (folder == nullptr) return;
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      // Each size gets its own preview, so the second layout does not start from the first. The
      // print callback is empty because the picture needs no printing.
      TQRPreview preview(nullptr, Model, [] {});
      preview.SetBounds(0, 0, width, height);
      preview.Show();
      SaveScreenshot(&preview, std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
    }
  }

  std::vector<std::string> IdFolderTmpFiles() const {
    std::vector<std::string> names;
    // The iterator throws when the ID folder does not exist, so a missing folder fails the test
    // instead of passing as an empty one.
    for (const auto& entry : std::filesystem::directory_iterator(company_.CompanyFolder() + "ID")) {
      const std::string name = entry.path().filename().string();
      // With start 0, rfind can match at the first character alone, so this is a prefix test:
      // tmp1.db counts and oldtmp.db does not.
      if (name.rfind("tmp", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // The order matters: books_ is built from company_ and is destroyed before it.
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
};

TEST_F(LedgerReportsTest, TrialBalancePrintsItsRowsAndTotals) {
  const TPageModel& model = Run(kTrialBalanceKey);
  // Six summary accounts and seven detail accounts, with each summary row standing above the
  // accounts it sums.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAcct_No"),
            (std::vector<std::string>{"1000", "1100", "1110", "1200", "1300", "2000", "2200", "4000", "4100", "5000",
                                      "5100", "9000", "9100"}));
  // Account: beginning Dr/Cr, current Dr, # Dr, current Cr, # Cr, ending Dr/Cr.
  const char* columns[] = {"qrpDBTxtBeginningDebit", "qrpDBTxtBeginningCredit", "qrpDBTxtCurrentDebit",
                           "qrpDBTxtNumberDebit",    "qrpDBTxtCurrentCredit",   "qrpDBTxtNumberCredit",
                           "qrpDBTxtEndingDebit",    "qrpDBTxtEndingCredit"};
  // 1110 ends at 1,000.00 + 60.00 - 10.00 = 1,050.00. The summary row 1000 adds 1110, 1200 and
  // 1300: debits 60.00 + 105.00 = 165.00, credits 10.00 + 60.00 + 60.00 = 130.00. Its ending sides
  // are summed separately and not netted, which gives 1,050.00 + 45.00 = 1,095.00 in debit and
  // 60.00 in credit. Zero amounts print blank, but a zero count prints 0.
  const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
      {"1110", {"1,000.00", "", "60.00", "1", "10.00", "1", "1,050.00", ""}},
      {"1200", {"", "", "105.00", "1", "60.00", "1", "45.00", ""}},
      {"1300", {"", "", "", "0", "60.00", "1", "", "60.00"}},
      {"2200", {"", "", "", "0", "5.00", "1", "", "5.00"}},
      {"4100", {"", "", "", "0", "100.00", "1", "", "100.00"}},
      {"5100", {"", "", "60.00", "1", "", "0", "60.00", ""}},
      {"9100", {"", "", "10.00", "1", "", "0", "10.00", ""}},
      {"1100", {"1,000.00", "", "60.00", "1", "10.00", "1", "1,050.00", ""}},
      {"1000", {"1,000.00", "", "165.00", "2", "130.00", "3", "1,095.00", "60.00"}},
      {"9000", {"", "", "10.00", "1", "", "0", "10.00", ""}},
  };
  // The texts of a row stand in the order of columns, so both have to change together.
  for (const auto& [acct, texts] : rows) {
    for (std::size_t c = 0; c < std::size(columns); ++c) {
      EXPECT_EQ(Cell(model, acct, columns[c]), texts[c]) << acct << " " << columns[c];
    }
  }
  // Totals over the detail rows only.
  const std::vector<std::pair<const char*, const char*>> totals = {
      {"qrpLblBeginningDebitSfx", "1,000.00"}, {"qrpLblBeginningCreditSfx", "0.00"},
      {"qrpLblCurrentDebitSfx", "235.00"},     {"qrpLblCurrentCreditSfx", "235.00"},
      {"qrpLblNumberDebitSfx", "4"},           {"qrpLblNumberCreditSfx", "5"},
      {"qrpLblEndingDebitSfx", "1,165.00"},    {"qrpLblEndingCreditSfx", "165.00"}};
  // Debits are 60.00 + 105.00 + 60.00 + 10.00 = 235.00 from four lines, and five credit lines give
  // the same sum. Adding the summary rows as well would count each amount more than once. A zero
  // total prints 0.00, unlike a zero amount in a row.
  for (const auto& [control, text] : totals) {
    EXPECT_EQ(PrintedText(model, 1, "qrpSummary", control), text) << control;
  }
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblPeriod"), "Period : 3/1/2026 ~ 3/31/2026");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblTitle"), "Trial Balance");
  // Summary rows print their figures left-justified, detail rows right-justified.
  const TReportPage& page = model.Page(1);
  const std::vector<std::string> summaries = {"1000", "1100", "2000", "4000", "5000", "9000"};
  // Pages are counted from 1 and bands from 0.
  for (int row = 0; row < page.BandCount("qrpDetail"); ++row) {
    const TPrintedBand* band = page.Band("qrpDetail", row);
    const std::string acct = band->Control("qrpDBTxtAcct_No")->Text;
    const bool summary = std::find(summaries.begin(), summaries.end(), acct) != summaries.end();
    for (const char* column : columns) {
      EXPECT_EQ(band->Control(column)->Alignment, summary ? taLeftJustify : taRightJustify) << acct << " " << column;
    }
  }
}

TEST_F(LedgerReportsTest, TrialBalanceCriteriaSelectRowsAfterTheFill) {
  TReportRow row;
  row.FormName = kTrialBalanceKey;
  row.TableType = "TABLE";
  row.FieldName = "Acct_No";
  row.FieldDesName = "Account No.";
  // With this operator the two quoted values are the ends of a range, not values to leave out:
  // 1000 to 1300 stay and 2000 and above go.
  row.Operator = "<>";
  row.ParaMemo = "'0','1999'";
  row.FieldDes = "From '0' to '1999'";
  AddReportRow(row);
  const TPageModel& model = Run(kTrialBalanceKey);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAcct_No"),
            (std::vector<std::string>{"1000", "1100", "1110", "1200", "1300"}));
  // The summary row keeps the sums of its whole subtree.
  EXPECT_EQ(Cell(model, "1000", "qrpDBTxtEndingDebit"), "1,095.00");
  // The total follows the rows that are left: 60.00 of 1110 and 105.00 of 1200. The 70.00 of 5100
  // and 9100 is gone from the full 235.00.
  EXPECT_EQ(PrintedText(model, 1, "qrpSummary", "qrpLblCurrentDebitSfx"), "165.00");
}

TEST_F(LedgerReportsTest, GeneralLedgerPrintsBalancesLinesAndTotals) {
  const TPageModel& model = Run(kGeneralLedgerKey);
  // 6200 has only a zero line, hidden while zero balances are included.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAcct_No"),
            (std::vector<std::string>{": 1110", ": 1200", ": 1300", ": 2200", ": 3100", ": 4100", ": 5100",
                                      ": 9100"}));
  // The balances brought forward, one for each account. The credit balance of 3100 prints as a
  // positive figure, as a credit is its normal side.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBalance"),
            (std::vector<std::string>{"1,000.00", "0.00", "0.00", "0.00", "1,000.00", "0.00", "0.00", "0.00"}));
  // The balance runs on from the one brought forward: 1110 goes 1,000.00 - 10.00 = 990.00, then +
  // 60.00 = 1,050.00. 1200 goes 105.00, then 45.00. A credit raises 2200 and 4100 but takes 1300
  // to -60.00. 3100 has no lines and so no entry here.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtLineBalance"),
            (std::vector<std::string>{"990.00", "1,050.00", "105.00", "45.00", "-60.00", "5.00", "100.00", "60.00",
                                      "10.00"}));
  // One entry for each journal line, matching the line balances by index; a credit line leaves its
  // debit blank.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDebit_Amt"),
            (std::vector<std::string>{"", "60.00", "105.00", "", "", "", "", "60.00", "10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtJour_Desc")[0], "Income tax");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtJournalDescSfx"),
            (std::vector<std::string>{"<< 1110 >>", "<< 1200 >>", "<< 1300 >>", "<< 2200 >>", "<< 3100 >>",
                                      "<< 4100 >>", "<< 5100 >>", "<< 9100 >>"}));
  // Account totals, 3100's footer with zero totals.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcDebit_AmtSfx"),
            (std::vector<std::string>{"60.00", "105.00", "0.00", "0.00", "0.00", "0.00", "60.00", "10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcCredit_AmtSfx"),
            (std::vector<std::string>{"10.00", "60.00", "60.00", "5.00", "0.00", "100.00", "0.00", "0.00"}));
  // A single grand total, the sum of the account totals above: 60.00 + 105.00 + 60.00 + 10.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcDebitTotalSfx"), std::vector<std::string>{"235.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcCreditTotalSfx"), std::vector<std::string>{"235.00"});
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblTitle"), "General Ledger");
  SavePreviewScreens(model, "general_ledger");
}

TEST_F(LedgerReportsTest, GeneralLedgerShowsZeroLinesWhenZeroBalancesAreExcluded) {
  SetReportValue(kGeneralLedgerKey, "BALANCE", "N");
  const TPageModel& model = Run(kGeneralLedgerKey);
  const std::vector<std::string> accounts = PrintedTexts(model, "qrpDBTxtAcct_No");
  // Stops the test here if the count is wrong, because entry 7 is read next. 6200 joins the eight
  // accounts of the default run and sorts between 5100 and 9100.
  ASSERT_EQ(accounts.size(), 9u);
  EXPECT_EQ(accounts[7], ": 6200");
  const std::vector<std::string> descs = PrintedTexts(model, "qrpDBTxtJour_Desc");
  EXPECT_NE(std::find(descs.begin(), descs.end(), "Zero line"), descs.end());
  // The zero line changes the rows but not the total.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcDebitTotalSfx"), std::vector<std::string>{"235.00"});
}

TEST_F(LedgerReportsTest, GeneralLedgerBalancesCarryCrInEnglishAustralia) {
  ProgramSettings().gLanguage = EnglishAustralia;
  const TPageModel& model = Run(kGeneralLedgerKey);
  // The suffix takes the place of the minus sign, so the -60.00 of 1300 prints as 60.00cr. Debit
  // balances end in two spaces where the suffix would stand, and the comparison includes them.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtLineBalance"),
            (std::vector<std::string>{"990.00  ", "1,050.00  ", "105.00  ", "45.00  ", "60.00cr", "5.00cr",
                                      "100.00cr", "60.00  ", "10.00  "}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBalance")[4], "1,000.00cr");  // 3100 brought forward
}

TEST_F(LedgerReportsTest, AJournalThatCannotBeOpenedEndsTheRunWithItsMessage) {
  for (const char* key : {kTrialBalanceKey, kGeneralLedgerKey}) {
    TCTable holder(nullptr);
    holder.SetDatabaseName("Norvikdbase");
    holder.SetTableName("JOURDT.DB");
    // The exclusive hold is what makes the report's own opening of the journal fail.
    holder.SetExclusive(true);
    holder.Open();
    // The run may end by EAbort or by a plain return; any other exception fails the test.
    try {
      OpenReportByName(key, true);
    } catch (const EAbort&) {
      // The run ended silently after its message.
    }
    // The table is released before the checks, so the next key starts with its own holder.
    holder.Close();
    EXPECT_TRUE(recorder_.Outputs.empty()) << key;
    ASSERT_EQ(answers_.Texts().size(), 1u) << key;
    EXPECT_NE(answers_.Texts()[0].find("JOURDT"), std::string::npos) << answers_.Texts()[0];
    // A run that breaks off has to remove its work tables too.
    EXPECT_TRUE(IdFolderTmpFiles().empty()) << key;
    // Leaves one message to count for the second key.
    answers_.Clear();
  }
}

TEST_F(LedgerReportsTest, PrintingFromThePreviewPrintsThePreviewedPages) {
  // The form is built directly here, without the launcher; its preview still goes to the recorder.
  TTrialBalanceRpt report(nullptr);
  report.qrpQuickReport->Preview();
  ASSERT_EQ(recorder_.Outputs.size(), 1u);
  const TPageModel& pages = recorder_.Outputs[0].Pages;
  std::string printed;
  // The callback stands in for the printer and dumps the pages at the moment of the click. If the
  // button did not call it, printed would stay empty.
  TQRPreview preview(nullptr, pages, [&] { printed = pages.Dump(); });
  ClickControl(preview.btnPrint);
  EXPECT_EQ(printed, pages.Dump());
  // Two empty dumps would be equal as well, so a known figure, the ending balance of 1110, has to
  // be there.
  EXPECT_NE(printed.find("1,050.00"), std::string::npos);
}

TEST_F(LedgerReportsTest, TrialBalancePdfAndPreviewScreens) {
  const TPageModel& model = Run(kTrialBalanceKey);
  TempDir dir;
  recorder_.Outputs[0].WritePdf(dir.file("trial_balance.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("trial_balance.pdf"));
  // The page is read by index next, so a wrong page count has to stop the test.
  ASSERT_EQ(pages.size(), 1u);
  for (const char* text : {"Trial Balance", "1,050.00", "235.00", "Beginning Balance", "Ending Balance"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  SavePreviewScreens(model, "trial_balance");
}

}  // namespace
}  // namespace norvik::test
