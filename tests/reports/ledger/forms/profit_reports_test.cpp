// The profit reports run by their keys through the launcher on the profit
// books: the profit by job (summary with the documents' numbers and names,
// detail with the invoice's item lines, the job totals in the footer), the
// job income statement answered through its prompt (a quoted job number, an
// empty one, the prompt closed), the profit by item type of 20 March 2026
// with its date line per date format, the PDF and the screenshots.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "../rules/profit_books.h"
#include "common/forms/notice_boxes.h"
#include "common/program_settings.h"
#include "platform/print/page_model.h"
#include "platform/print/report_preview.h"
#include "platform/ui/form.h"
#include "platform/ui/message_service.h"
#include "platform/ui/std_controls.h"
#include "reporting/forms/print_launcher.h"
#include "reports/ledger/forms/item_type_profit_report.h"
#include "reports/ledger/forms/job_statement_report.h"
#include "reports/ledger/forms/ledger_reports.h"
#include "reports/ledger/item_type_profit.h"
#include "reports/ledger/job_profit.h"
#include "reports/ledger/statements.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

using namespace profit;
using TTexts = std::vector<std::string>;

// The two spaces before "to" belong to the message; the test compares the whole text.
constexpr const char* kNoData = "There is no data  to display";

// A test writes its books with writer_, sets an answer for the job prompt if the report asks for
// one, and then calls Run. Unlike a fixed set of books, the data differs between the job tests and
// the item type tests, so a run without that first step has no lines of theirs to print.
class ProfitReportsTest : public ::testing::Test {
 protected:
  ProfitReportsTest() {
    EnsureTestApplication();
    upRegisterLedgerReports();
    // The number format is pinned so that the expected texts do not depend on other settings:
    // comma for thousands, point for decimals, two places.
    TProgramSettings& settings = ProgramSettings();
    settings.FormatSettings.ThousandSeparator = ',';
    settings.FormatSettings.DecimalSeparator = '.';
    settings.FormatSettings.CurrencyDecimals = 2;
    // With no currency symbol and negative pattern 1, a loss prints as -100.00.
    settings.FormatSettings.CurrencyString.clear();
    settings.FormatSettings.CurrencyFormat = 0;
    settings.FormatSettings.NegCurrFormat = 1;
    settings.gPrintDecimals = 2;
    SetReportValue(kJobInComeStatementKey, "Date", "03/01/2026,03/31/2026");
    // These reports take a single as-of date and work out the start of their period from it, while
    // the job statement takes both ends.
    for (const char* key : {kProfitandLossKey, kProfitLossYTDKey, kYearlyProfitLossKey}) {
      SetReportValue(key, "ASOFDATE", "03/20/2026");
    }
  }
  ~ProfitReportsTest() override { SetModalHook(previous_); }

  // Answers the job prompt: types JobNo and clicks OK, or closes it when
  // Ok is false.
  void AnswerPrompt(const std::string& JobNo, bool Ok = true) {
    // The prompt opens inside the run, so the answer has to be installed before Run is called. The
    // job number and Ok are copied into the hook because it runs after this call has returned.
    previous_ = SetModalHook([this, JobNo, Ok](TForm* Form) {
      auto* prompt = dynamic_cast<TJobNoRpt*>(Form);
      // Other modal forms are left alone and not counted.
      if (prompt == nullptr) return;
      ++prompts_;
      prompt->Edit1->SetText(JobNo);
      // The picture is taken after the number is typed and before the prompt closes, at the
      // prompt's own size.
      if (!screenName_.empty()) SaveScreens(prompt, screenName_, false);
      if (Ok) {
        // Clicking the button sends the answer through the prompt's own OK handling, while the
        // other branch ends it with a cancel result.
        ClickControl(prompt->btnOk);
      } else {
        prompt->SetModalResult(mrCancel);
      }
    });
  }

  // Runs the key's preview; the pages it showed, or nullptr when nothing
  // was shown.
  const TPageModel* Run(const char* Key) {
    // Clearing first lets a test run several reports. It also ends the life of the pages from the
    // run before, so a pointer returned earlier must not be read after the next call.
    recorder_.Outputs.clear();
    OpenReportByName(Key, true);
    EXPECT_TRUE(IdFolderTmpFiles().empty()) << Key;
    // An empty recorder is a valid outcome here: the tests without a usable job number expect
    // nullptr.
    return recorder_.Outputs.empty() ? nullptr : &recorder_.Outputs.back().Pages;
  }

  std::vector<std::string> IdFolderTmpFiles() const {
    std::vector<std::string> names;
    // The check covers runs that showed nothing as well, since Run makes it before looking at the
    // outputs.
    for (const auto& entry : std::filesystem::directory_iterator(company_.CompanyFolder() + "ID")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("tmp", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // Without Resize one file is written under the plain name. With it the widget is drawn at two
  // sizes, and the width is added to the name so that the second picture does not replace the
  // first.
  static void SaveScreens(QWidget* Widget, const std::string& Name, bool Resize) {
    const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
    if (folder == nullptr) return;
    if (!Resize) {
      SaveScreenshot(Widget, std::string(folder) + "/" + Name + ".png");
      return;
    }
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      Widget->setGeometry(0, 0, width, height);
      Widget->show();
      SaveScreenshot(Widget, std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
    }
  }

  static void SavePreviewScreens(const TPageModel& Model, const std::string& Name) {
    // Checked here too, so that no preview is built when there is nowhere to save it.
    if (std::getenv("NORVIK_PRINT_PNG_DIR") == nullptr) return;
    TQRPreview preview(nullptr, Model, [] {});
    SaveScreens(&preview, Name, true);
  }

  TFixtureCompany company_;
  TDocumentRowsWriter writer_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
  TModalHook previous_;
  // Counts the job prompts that were answered, so a test can tell that the report asked once.
  int prompts_ = 0;
  // Left empty, the prompt is not photographed.
  std::string screenName_;
};

TEST_F(ProfitReportsTest, SummaryByJobShowsTheDocumentsAndTheJobTotals) {
  // The books have to be written before the run that reads them.
  WriteJobBooks(writer_);
  const TPageModel* model = Run(kProfitLossByJobSummaryKey);
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(answers_.Texts().empty());
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtJob_Desc"), (TTexts{"J1 Job one", "J2 Job two", "O'NEIL Quote job"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtJob_No"), (TTexts{"Job", "Job", "Job"}));
  // One entry for each line: J1 has INV-9 twice, for its revenue and its cost, and GJ-1; J2 has
  // BL-9 and O'NEIL has GJ-2.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtJour_No"), (TTexts{"INV-9", "INV-9", "GJ-1", "BL-9", "GJ-2"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtJour_Type_Desc"),
            (TTexts{"INVOICE", "INVOICE", "General Journal", "AP EXPENSE", "General Journal"}));
  // Invoice and bill lines show the customer's or vendor's name, while general journal lines show
  // a description.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtJour_Desc"),
            (TTexts{"Customer One", "Customer One", "Office supplies", "Vendor One", "Quoted job"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtAmount"), (TTexts{"100.00", "60.00", "20.00", "100.00", "15.00"}));
  // J1, then J2 with its expenses alone: the empty totals stay blank and
  // the loss prints by the negative currency pattern.
  EXPECT_EQ(PrintedTexts(*model, "qrpLblCostAmt"), (TTexts{"60.00", "", ""}));
  // The footers of J1, J2 and O'NEIL in that order. J1 has 100.00 - 60.00 = 40.00 gross and, less
  // 20.00 of expenses, 20.00 net.
  EXPECT_EQ(PrintedTexts(*model, "qrpLblRevenueAmt"), (TTexts{"100.00", "", "15.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpLblGrossProfitAmt"), (TTexts{"40.00", "", "15.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpLblExpenseAmt"), (TTexts{"20.00", "100.00", ""}));
  // J2 has no revenue, so its net is 0 - 100.00 = -100.00. O'NEIL has no cost or expense and keeps
  // its 15.00.
  EXPECT_EQ(PrintedTexts(*model, "qrpLblNetProfitAmt"), (TTexts{"20.00", "-100.00", "15.00"}));
}

TEST_F(ProfitReportsTest, StoredCriteriaSelectTheJobsLines) {
  WriteJobBooks(writer_);
  for (const char* key : {kProfitLossByJobSummaryKey, kProfitLossByJobDetailKey}) {
    TReportRow row;
    // Criteria belong to one key, so each report gets its own row.
    row.FormName = key;
    row.FieldName = "Jourdt.Job_No";
    row.FieldDesName = "Job No.";
    row.Operator = "=";
    // The value is a quoted literal, and the quote inside the name is doubled; it stands for
    // O'NEIL. The description below is for display and has a single quote.
    row.ParaMemo = "'O''NEIL'";
    row.FieldDes = "O'NEIL";
    AddReportRow(row);
    const TPageModel* model = Run(key);
    ASSERT_NE(model, nullptr) << key;
    // One job and one amount are left of the three jobs and five lines.
    EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtJob_Desc"), (TTexts{"O'NEIL Quote job"})) << key;
    EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtAmount"), (TTexts{"15.00"})) << key;
  }
}

TEST_F(ProfitReportsTest, DetailByJobShowsTheItemLinesInPlaceOfTheirJournalLines) {
  WriteJobBooks(writer_);
  const TPageModel* model = Run(kProfitLossByJobDetailKey);
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(answers_.Texts().empty());
  // The four item lines of the invoice come first, two for revenue and two for cost. The three
  // lines after them have no items, so part and quantity stay blank.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtPartDesc"),
            (TTexts{"WIDGET:Widget", "GADGET:Gadget", "WIDGET:Widget", "GADGET:Gadget", "", "", ""}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtQty"), (TTexts{"1", "2", "1", "2", "", "", ""}));
  // The item lines add up to the journal lines they replace: 60.00 + 40.00 = 100.00 of revenue and
  // 40.00 + 20.00 = 60.00 of cost.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtAmount"),
            (TTexts{"60.00", "40.00", "40.00", "20.00", "20.00", "100.00", "15.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtJour_No"), (TTexts{"INV-9", "INV-9", "INV-9", "INV-9", "GJ-1", "BL-9", "GJ-2"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtJour_Desc"),
            (TTexts{"Customer One", "Customer One", "Customer One", "Customer One", "Office supplies", "Vendor One",
                    "Quoted job"}));
  // The totals equal those of the summary report. If the replaced journal lines were counted along
  // with the item lines, J1 would show double figures.
  EXPECT_EQ(PrintedTexts(*model, "qrpLblCostAmt"), (TTexts{"60.00", "", ""}));
  EXPECT_EQ(PrintedTexts(*model, "qrpLblRevenueAmt"), (TTexts{"100.00", "", "15.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpLblNetProfitAmt"), (TTexts{"20.00", "-100.00", "15.00"}));
  SavePreviewScreens(*model, "profit_by_job_detail");
  // This run clears the recorder, so the detail pages must not be used after it.
  SavePreviewScreens(*Run(kProfitLossByJobSummaryKey), "profit_by_job_summary");
}

TEST_F(ProfitReportsTest, JobIncomeStatementPrintsTheJobsAccountsOfThePeriod) {
  WriteJobBooks(writer_);
  // J1 outside March and another job inside it count nowhere.
  JournalHeader("H00006", "GJ-3", "GL", OnDay(4, 2), "General Journal");
  // Amounts are given in hundredths, so this is 7.00 on 2 April, after the period. The next line
  // is 3.00 inside March but for J2. Both would show in the figures below if the date or the job
  // were ignored.
  JobLine("H00006", "L00011", "GJ-3", "4200", OnDay(4, 2), Currency(), Cash(700), "J1");
  JobLine("H00006", "L00012", "GJ-3", "4300", OnDay(3, 3), Currency(), Cash(300), "J2");
  // The hook reads this name when the prompt opens, so it has to be set before the run.
  screenName_ = "job_prompt";
  AnswerPrompt("J1");
  const TPageModel* model = Run(kJobInComeStatementKey);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(prompts_, 1);
  EXPECT_TRUE(answers_.Texts().empty());
  EXPECT_EQ(PrintedTexts(*model, "qrpLblJob"), (TTexts{"Job J1 Job one"}));
  // The leading spaces are the printed indentation and part of the compared text.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtAccount"),
            (TTexts{"        Sales", "        Cost of Goods Sold", "        Office Expenses"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtMTD"), (TTexts{"100.00", "60.00", "20.00"}));
  // Each amount as a percentage of the revenue of 100.00, which is why both columns read alike.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtPct"), (TTexts{"100.00", "60.00", "20.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpLblAccountSfx2"), (TTexts{"Gross Profit", "Net Profit"}));
  // 100.00 - 60.00 = 40.00, then 40.00 - 20.00 = 20.00; the last line of the report repeats the
  // 20.00.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtMTDSfx1"), (TTexts{"40.00", "20.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpLblAccountSfx3"), (TTexts{"Net Profit (Loss)"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtMTDSfx2"), (TTexts{"20.00"}));
  SavePreviewScreens(*model, "job_income_statement");
}

TEST_F(ProfitReportsTest, JobIncomeStatementOfAQuotedJobAndWithoutAJob) {
  WriteJobBooks(writer_);
  // The number is typed as a user would, with a single quote, unlike the doubled quote in stored
  // criteria.
  AnswerPrompt("O'NEIL");
  const TPageModel* model = Run(kJobInComeStatementKey);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(PrintedTexts(*model, "qrpLblJob"), (TTexts{"Job O'NEIL Quote job"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtMTD"), (TTexts{"15.00"}));

  // A job that is not in the job table prints its lines with an empty job line.
  JournalHeader("H00007", "GJ-4", "GL", OnDay(3, 8), "General Journal");
  JobLine("H00007", "L00014", "GJ-4", "6100", OnDay(3, 8), Cash(1234), Currency(), "GHOST");
  // The earlier answer still holds O'NEIL, so a new one has to be installed for each new number.
  AnswerPrompt("GHOST");
  model = Run(kJobInComeStatementKey);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(PrintedTexts(*model, "qrpLblJob"), (TTexts{""}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtMTD"), (TTexts{"12.34"}));

  // An empty number, or the prompt closed without OK: the no-data message.
  for (const bool ok : {true, false}) {
    // Drops the message of the pass before, so that each way of giving no job is seen to bring
    // exactly one.
    answers_.Clear();
    AnswerPrompt("", ok);
    EXPECT_EQ(Run(kJobInComeStatementKey), nullptr);
    EXPECT_EQ(answers_.Texts(), TTexts{kNoData});
  }
}

TEST_F(ProfitReportsTest, ProfitByItemTypeMonthToDate) {
  WriteItemTypeBooks(writer_);
  const TPageModel* model = Run(kProfitandLossKey);
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(answers_.Texts().empty());
  // The month to date starts on the 1st and ends on the as-of date, 20 March.
  EXPECT_EQ(PrintedTexts(*model, "qrpLblDate"), (TTexts{"March 1 - 20, 2026"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpLblMonthTD"), (TTexts{"(March)"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtIncomeExpense"), (TTexts{"Income", "Cost", "Gross Profit", "Expenses"}));
  // The empty entry is the gross profit row. It has no entry among the amounts below, so the two
  // lists match by index up to Cost of Goods Sold, and Office Expenses stands one place earlier
  // there.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtIncomeExpenseSfx"),
            (TTexts{"Inventory", "Non-inventory", "Service", "Cost of Goods Sold", "", "Office Expenses"}));
  // The gross-profit row prints without figures; they stand in its header.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtAmountMTD"), (TTexts{"50.00", "", "40.00", "30.00", "20.00"}));
  // Shares of the total income of 50.00 + 40.00 = 90.00: 50.00 gives 55.56, 30.00 gives 33.33 and
  // 20.00 gives 22.22.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtPercent"), (TTexts{"55.56", "", "44.44", "33.33", "22.22"}));
  // One entry for each group header. Gross profit is 90.00 - 30.00 = 60.00, and 60.00 of 90.00 is
  // 66.67 percent.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtAmountMTDSfx"), (TTexts{"", "", "60.00", ""}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtPercentSfx"), (TTexts{"", "", "66.67", ""}));
  EXPECT_EQ(PrintedTexts(*model, "qrpLblIncomeExpenseSfx"),
            (TTexts{"Total Income", "Total Cost of Goods Sold", "Total Expenses"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBCalcMTD"), (TTexts{"90.00", "30.00", "20.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBCalcPercent"), (TTexts{"100.00", "33.33", "22.22"}));
  // Net income is 90.00 - 30.00 - 20.00 = 40.00, which is 44.44 percent of 90.00.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBCalcMTDSfx1"), (TTexts{"40.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBCalcPercentSfx1"), (TTexts{"44.44"}));

  TempDir dir;
  recorder_.Outputs[0].WritePdf(dir.file("profit_and_loss.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("profit_and_loss.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  // The font draws "fi" as one glyph; a viewer's search reads it as the letters.
  std::string page = pages[0];
  // The glyph takes three bytes in UTF-8. Without the exchange "Profit" would not be found in the
  // page. The search goes on from the same place, and since the letters put there do not contain
  // the glyph, the loop ends.
  for (std::size_t at = page.find("\xEF\xAC\x81"); at != std::string::npos; at = page.find("\xEF\xAC\x81", at)) {
    page.replace(at, 3, "fi");
  }
  for (const char* text : {"Profit and Loss MTD", "Gross Profit", "60.00", "Net Income", "40.00"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  }
  SavePreviewScreens(*model, "profit_and_loss");
}

TEST_F(ProfitReportsTest, ProfitByItemTypeYearToDateAndYearly) {
  WriteItemTypeBooks(writer_);
  const TPageModel* model = Run(kProfitLossYTDKey);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(PrintedTexts(*model, "qrpLblDate"), (TTexts{"January 1 through March 20, 2026"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtMTD"), (TTexts{"50.00", "", "40.00", "30.00", "20.00"}));
  // The 10.00 of non-inventory income lies in the year but outside the month, so the month column
  // above is blank there.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtYTD"), (TTexts{"50.00", "10.00", "40.00", "30.00", "20.00"}));
  // Gross profit for the year: 50.00 + 10.00 + 40.00 - 30.00 = 70.00. Less 20.00 of expenses this
  // gives the net of 50.00 below, half of the year's income of 100.00.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtYTDSfx"), (TTexts{"", "", "70.00", ""}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBCalcMTDSfx"), (TTexts{"40.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBCalcYTDSfx"), (TTexts{"50.00"}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBCalcPctSfx1"), (TTexts{"50.00"}));
  SavePreviewScreens(*model, "profit_and_loss_ytd");

  // The pointer is taken anew because the run has cleared the pages it pointed to.
  model = Run(kYearlyProfitLossKey);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtYTD"), (TTexts{"50.00", "10.00", "40.00", "30.00", "20.00"}));
  // In this report the MTD controls do not hold March's figures: 70.00 of income less 20.00 of
  // cost gives the 50.00 checked below.
  EXPECT_EQ(PrintedTexts(*model, "qrpDBTxtMTD"), (TTexts{"70.00", "", "", "20.00", ""}));
  EXPECT_EQ(PrintedTexts(*model, "qrpDBCalcMTDSfx"), (TTexts{"50.00"}));
  SavePreviewScreens(*model, "profit_and_loss_yearly");
}

TEST_F(ProfitReportsTest, ItemTypeDateLineFollowsTheCompanyDateFormat) {
  WriteItemTypeBooks(writer_);
  ProgramSettings().gDateFormat = dfBritish;
  // The stored date has to follow the format just set, with the day first here.
  SetReportValue(kProfitandLossKey, "ASOFDATE", "20/03/2026");
  const TPageModel* model = Run(kProfitandLossKey);
  ASSERT_NE(model, nullptr);
  const std::vector<std::string> british = PrintedTexts(*model, "qrpLblDate");
  ASSERT_EQ(british.size(), 1u);
  // The start of the line is enough to tell the day-first wording from the American one; the rest
  // is left open.
  EXPECT_EQ(british[0].rfind("As of 20", 0), 0u) << british[0];
  ProgramSettings().gDateFormat = dfTaiwan;
  // Taiwan counts years from 1911, so 115 is 2026. The printed line runs from the first day of
  // that year, without leading zeros.
  SetReportValue(kProfitLossYTDKey, "ASOFDATE", "115/03/20");
  model = Run(kProfitLossYTDKey);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(PrintedTexts(*model, "qrpLblDate"), (TTexts{"115/1/1 - 115/3/20"}));
  // The other tests write their dates month first.
  ProgramSettings().gDateFormat = dfAmerican;
}

}  // namespace
}  // namespace norvik::test
