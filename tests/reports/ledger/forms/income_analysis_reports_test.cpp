// The income and expense analyses and the budget statements run by their
// keys through the launcher on the base books: the groups, shares of the
// grand total and the summary at 100 percent; one group alone; a grand
// total of zero; the budget statement's fiscal period, budget-only rows and
// differences; the budget analyses early in the calendar year; a MONTH
// that is not a number; no work table left behind; the PDF and screenshots.

#include "reports/ledger/forms/income_analysis_reports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "common/forms/notice_boxes.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/journal.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "platform/print/page_model.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/ledger/forms/ledger_reports.h"
#include "support/books_builder.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

using TAnaTexts = std::vector<std::string>;

// Currency's raw value counts ten-thousandths, so one cent is 100 raw units: 6000 cents become
// 600000, printed as 60.00.
Currency AnaCents(std::int64_t Value) {
  return Currency::FromRaw(Value * 100);
}

// A journal line as the writer would not keep it (no header needed here).
void AddAnalysisLine(const char* AcctNo, TDateTime Date, std::int64_t DebitCents,
                     std::int64_t CreditCents) {
  // The counter lives as long as the test process, so line ids stay unique across calls: A10001,
  // A10002 and so on.
  static int next = 0;
  TCTable lines(nullptr);
  upOpenCompanyTable(lines, "JOURDT.DB");
  TJournalLineRow row;
  row.JourDtId = "A" + std::to_string(10000 + ++next);
  row.JourType = std::string(kJourTypeGeneral);
  // Both dates are set alike, so the line falls into the same period whichever of them a report
  // selects by.
  row.JourDate = Date;
  row.TranDate = Date;
  row.AcctNo = AcctNo;
  // An amount of zero marks its side as absent, so a line given only a debit has no credit, not a
  // credit of 0.00.
  row.HasDebit = DebitCents != 0;
  row.Debit = AnaCents(DebitCents);
  row.HasCredit = CreditCents != 0;
  row.Credit = AnaCents(CreditCents);
  upAppendJournalLine(lines, row);
  lines.Close();
}

// Month is the period within the fiscal year, not the calendar month, and Year is the one in which
// that fiscal year begins. With a year starting in July, 2025 and 3 stand for September 2025.
void AddBudgetRow(const char* AcctNo, int Year, int Month, std::int64_t CentsValue) {
  TCTable budget(nullptr);
  upOpenCompanyTable(budget, "BUDGET.DB");
  budget.Append();
  budget.FieldByName("ACCT_NO")->SetAsString(AcctNo);
  budget.FieldByName("YEAR")->SetAsInteger(Year);
  budget.FieldByName("MONTH")->SetAsInteger(Month);
  budget.FieldByName("BUDGET")->SetAsCurrency(AnaCents(CentsValue));
  budget.Post();
  budget.Close();
}

// The text of Control on the detail row whose account cell reads Name.
std::string RowCell(const TPageModel& Model, const std::string& Name, const std::string& Control) {
  // Names and cells are paired by position, which relies on blank cells being listed too. Name
  // must include the leading spaces that indent the printed account.
  const TAnaTexts names = PrintedTexts(Model, "qrpDBTxtAccount");
  const TAnaTexts cells = PrintedTexts(Model, Control);
  for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i) {
    if (names[i] == Name) return cells[i];
  }
  // A missing row gives a text that no cell holds, so the caller's comparison fails and shows
  // which account was sought.
  return "<no row " + Name + ">";
}

constexpr const char* kBudgetKeys[] = {"IncomeBudgetStatement", "ExpenseBudget", "IncomeBudget"};

// Members are built in order of declaration, so the company exists before the books that refer to
// it, and both exist before the constructor's body stores report values. The fiscal start month is
// program-wide and outlives the fixture, so it is remembered first and put back in the destructor.
class IncomeAnalysisReportsTest : public ::testing::Test {
 protected:
  IncomeAnalysisReportsTest() : fiscalStart_(ProgramSettings().gFiscalYearStartingMonth) {
    EnsureTestApplication();
    upRegisterLedgerReports();
    for (const TAnalysisMember member : kAnalysisMembers) {
      // Budget members take their period from MONTH, which the tests set themselves; the others
      // get March 2026 as their date range here.
      if (ufAnalysisVariant(member) != TAnalysisVariant::Budget) {
        SetReportValue(ufAnalysisKey(member), "Date", "03/01/2026,03/31/2026");
      }
    }
  }
  ~IncomeAnalysisReportsTest() override { ProgramSettings().gFiscalYearStartingMonth = fiscalStart_; }

  // Runs the key's preview through the launcher; the pages it showed. The
  // form is freed by then: its work table must be gone.
  const TPageModel& Run(const std::string& Key) {
    // Clearing first makes the count below cover this run alone. It also ends the life of the
    // pages returned by an earlier call, so a caller must finish with one model before running the
    // next report.
    recorder_.Outputs.clear();
    OpenReportByName(Key, true);
    EXPECT_EQ(recorder_.Outputs.size(), 1u) << Key;
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(answers_.Texts().empty()) << answers_.Texts().front();
    EXPECT_TRUE(TmpFiles().empty()) << Key;
    return recorder_.Outputs.back().Pages;
  }

  std::vector<std::string> TmpFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(company_.CompanyFolder() + "ID")) {
      const std::string name = entry.path().filename().string();
      // Searching backwards from position 0 can match only at the start, so this tests for the
      // prefix "tmp".
      if (name.rfind("tmp", 0) == 0) names.push_back(name);
    }
    return names;
  }

  static void SaveAnalysisScreens(const TPageModel& Model, const std::string& Name) {
    // Without this environment variable nothing is drawn or written, so the screenshots do not
    // influence an ordinary run.
    const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
    if (folder == nullptr) return;
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      TQRPreview preview(nullptr, Model, [] {});
      preview.SetBounds(0, 0, width, height);
      preview.Show();
      // The file name carries the width but not the height, for example expense_analysis_1280.png;
      // another size of equal width would overwrite it.
      SaveScreenshot(&preview,
                     std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
    }
  }

  int fiscalStart_;
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
};

TEST_F(IncomeAnalysisReportsTest, ExpenseAnalysisSharesOfTheGrandTotal) {
  // Expenses 600.00 (60.00 on 6100) and other expenses 400.00 in March.
  AddAnalysisLine("6100", EncodeDate(2026, 3, 5), 6000, 0);
  // The three lines add up to 1,000.00, which lets the expected shares be read straight from the
  // amounts: 60.00 is 6 percent, 540.00 is 54 and 400.00 is 40.
  AddAnalysisLine("6200", EncodeDate(2026, 3, 6), 54000, 0);
  AddAnalysisLine("8100", EncodeDate(2026, 3, 7), 40000, 0);
  const TPageModel& model = Run("ExpenseAnalysisMTD");
  // Each group prints a heading, its accounts and a total. The indentation is part of the text:
  // four spaces for headings and totals, eight for accounts.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAccount"),
            (TAnaTexts{"    Expenses", "        Adjustments and Discounts",
                       "        Office Expenses", "    Total Expenses", "    Other Expenses",
                       "        Interest Paid", "    Total Other Expenses"}));
  // Heading rows print nothing.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTD"),
            (TAnaTexts{"", "60.00", "540.00", "600.00", "", "400.00", "400.00"}));
  // Shares are taken of the grand total, not of the group: 60.00 of 1,000.00 is 6.00, where 60.00
  // of the group's 600.00 would be 10.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercent"),
            (TAnaTexts{"", "6.00", "54.00", "60.00", "", "40.00", "40.00"}));
  // The summary lists each group once more, with its name, total and share, and closes with the
  // grand total at 100.00.
  EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx"), (TAnaTexts{"Expenses", "Other Expenses"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx1"),
            (TAnaTexts{"Total Expenses", "Total Other Expenses"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx1"), (TAnaTexts{"600.00", "400.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercentSfx3"), (TAnaTexts{"60.00", "40.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx3"), TAnaTexts{"Total"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx2"), TAnaTexts{"1,000.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercentSfx1"), TAnaTexts{"100.00"});
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblReportTitle"), "Expense Analysis");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblPeriod"),
            "Period : 3/1/2026 ~ 3/31/2026");
  SaveAnalysisScreens(model, "expense_analysis");

  // The year-to-date member: the period over its column, "YTD" over the other.
  const TPageModel& ytd = Run("ExpenseAnalysisYTD");
  EXPECT_EQ(PrintedText(ytd, 1, "qrpPageHeader2", "qrpLblMTD"), "3/1/2026 ~ 3/31/2026");
  EXPECT_EQ(PrintedText(ytd, 1, "qrpPageHeader2", "qrpLblYTD"), "YTD");
  EXPECT_EQ(PrintedTexts(ytd, "qrpDBTxtYTDSfx2"), TAnaTexts{"1,000.00"});
  SaveAnalysisScreens(ytd, "expense_analysis_ytd");
  // The run happens even when no screenshots are wanted, because the argument is evaluated first;
  // the checks inside Run are the test of this key.
  SaveAnalysisScreens(Run("IncomeAnalysisYearly"), "income_analysis_yearly");
}

TEST_F(IncomeAnalysisReportsTest, OneGroupAloneAndAGrandTotalOfZero) {
  // March's income is sales alone: with zero rows hidden one group, and the
  // summary repeats it at 100.
  SetReportValue("IncomeAnalysisMTD", "BALANCE", "N");
  const TPageModel& income = Run("IncomeAnalysisMTD");
  EXPECT_EQ(PrintedTexts(income, "qrpLblAccountSfx"), TAnaTexts{"Income"});
  // March's sales come to exactly 100.00, so the amounts and the percentages in these checks look
  // the same although they come from different controls.
  EXPECT_EQ(PrintedTexts(income, "qrpDBTxtMTDSfx1"), TAnaTexts{"100.00"});
  EXPECT_EQ(PrintedTexts(income, "qrpDBTxtPercentSfx3"), TAnaTexts{"100.00"});
  EXPECT_EQ(PrintedTexts(income, "qrpDBTxtMTDSfx2"), TAnaTexts{"100.00"});
  EXPECT_EQ(PrintedTexts(income, "qrpDBTxtPercentSfx1"), TAnaTexts{"100.00"});

  // Expenses of 50.00 against other expenses of -50.00 in May.
  SetReportValue("ExpenseAnalysisMTD", "Date", "05/01/2026,05/31/2026");
  AddAnalysisLine("6100", EncodeDate(2026, 5, 5), 5000, 0);
  // A credit on an expense account counts against it, giving the group -50.00 and the two groups
  // together 0.00.
  AddAnalysisLine("8100", EncodeDate(2026, 5, 6), 0, 5000);
  const TPageModel& zero = Run("ExpenseAnalysisMTD");
  // With a grand total of zero there is nothing to take a share of. All six detail rows, a
  // heading, an account and a total for each group, leave the percentage blank, while the summary
  // below prints 0.00.
  EXPECT_EQ(PrintedTexts(zero, "qrpDBTxtPercent"), (TAnaTexts{"", "", "", "", "", ""}));
  EXPECT_EQ(PrintedTexts(zero, "qrpDBTxtMTDSfx1"), (TAnaTexts{"50.00", "-50.00"}));
  EXPECT_EQ(PrintedTexts(zero, "qrpDBTxtPercentSfx3"), (TAnaTexts{"0.00", "0.00"}));
  EXPECT_EQ(PrintedTexts(zero, "qrpDBTxtMTDSfx2"), TAnaTexts{"0.00"});
  EXPECT_EQ(PrintedTexts(zero, "qrpDBTxtPercentSfx1"), TAnaTexts{"0.00"});
}

TEST_F(IncomeAnalysisReportsTest, EveryMemberRunsByItsKey) {
  // Gives the expense members an account to print in March; the income members have the sales of
  // the base books.
  AddAnalysisLine("6200", EncodeDate(2026, 3, 9), 1000, 0);
  for (const TAnalysisMember member : kAnalysisMembers) {
    if (ufAnalysisVariant(member) == TAnalysisVariant::Budget)
      SetReportValue(ufAnalysisKey(member), "MONTH", "3");
    const TPageModel& model = Run(ufAnalysisKey(member));
    EXPECT_FALSE(PrintedTexts(model, "qrpDBTxtAccount").empty()) << ufAnalysisKey(member);
    EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx3"), TAnaTexts{"Total"})
        << ufAnalysisKey(member);
  }
  // The statement is run apart from the loop over the members. Nothing is compared afterwards, as
  // Run itself checks for one output, no message and no work table.
  SetReportValue("IncomeBudgetStatement", "MONTH", "3");
  Run("IncomeBudgetStatement");
}

TEST_F(IncomeAnalysisReportsTest, BudgetStatementOfAFiscalPeriod) {
  // Today 15 Apr 2026 and a fiscal year from July: period 3 is September
  // 2025 with the budget rows of period 3 of 2025.
  ProgramSettings().gFiscalYearStartingMonth = 7;
  AddAnalysisLine("4300", EncodeDate(2025, 9, 12), 0, 30000);
  AddAnalysisLine("4300", EncodeDate(2026, 9, 12), 0, 99900);  // a year later
  // The year is 2025 because the fiscal year running in April 2026 began in July 2025. The lines
  // and rows of the following year are there to show up if the wrong year is taken: they would
  // bring 999.00 or 700.00 into the cells.
  AddBudgetRow("4300", 2025, 3, 25000);
  AddBudgetRow("6100", 2025, 3, 50000);  // a budget and no actual line
  AddBudgetRow("6100", 2026, 3, 70000);  // another year
  SetReportValue("IncomeBudgetStatement", "MONTH", "3");
  const TPageModel& model = Run("IncomeBudgetStatement");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblPeriod"), "Period: 3");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblMTD"), "Actual");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblYTD"), "Budget");
  const std::string service = "        Service Revenue";
  const std::string adjustments = "        Adjustments and Discounts";
  EXPECT_EQ(RowCell(model, service, "qrpDBTxtMTD"), "300.00");
  EXPECT_EQ(RowCell(model, service, "qrpDBTxtYTD"), "250.00");
  // The difference is actual less budget, 300.00 - 250.00, and its percentage is taken of the
  // budget: 50.00 of 250.00 is 20.00.
  EXPECT_EQ(RowCell(model, service, "qrpDBTxtDiff"), "50.00");
  EXPECT_EQ(RowCell(model, service, "qrpDBTxtPerDiff"), "20.00");
  // An account with a budget but no journal line still gets its row. Its actual cell is blank yet
  // counts as zero: 0 - 500.00 is -500.00, which is -100.00 percent of the budget.
  EXPECT_EQ(RowCell(model, adjustments, "qrpDBTxtMTD"), "");
  EXPECT_EQ(RowCell(model, adjustments, "qrpDBTxtYTD"), "500.00");
  EXPECT_EQ(RowCell(model, adjustments, "qrpDBTxtDiff"), "-500.00");
  EXPECT_EQ(RowCell(model, adjustments, "qrpDBTxtPerDiff"), "-100.00");
  // Net: actual 300.00, budget 250.00 - 500.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx2"), TAnaTexts{"300.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtYTDSfx2"), TAnaTexts{"-250.00"});
  // Subtracting the negative net budget raises the result: 300.00 - (-250.00) is 550.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDiffSfx2"), TAnaTexts{"550.00"});

  TempDir dir;
  // Outputs[0] is the output of the run above, since Run clears the list first. It has to be
  // written before the next run replaces it.
  recorder_.Outputs[0].WritePdf(dir.file("budget_statement.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("budget_statement.pdf"));
  // Stops the test when the page count is wrong, so pages[0] below is known to exist.
  ASSERT_EQ(pages.size(), 1u);
  for (const char* text :
       {"Period: 3", "Actual", "Budget", "-500.00", "-100.00", "550.00", "20.00"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  SaveAnalysisScreens(model, "income_budget_statement");

  // Period 9 is March 2026; without a MONTH row the period is 12 (June 2026).
  AddAnalysisLine("4300", EncodeDate(2026, 3, 3), 0, 1200);
  // Counting from July as period 1, period 9 is March, which now falls in the calendar year after
  // the one in which the fiscal year began.
  SetReportValue("IncomeBudgetStatement", "MONTH", "9");
  EXPECT_EQ(RowCell(Run("IncomeBudgetStatement"), service, "qrpDBTxtMTD"), "12.00");
  SetReportValue("IncomeBudgetStatement", "MONTH", "");
  EXPECT_EQ(PrintedText(Run("IncomeBudgetStatement"), 1, "qrpPageHeader", "qrpLblPeriod"),
            "Period: 12");
}

TEST_F(IncomeAnalysisReportsTest, BudgetAnalysesTakeTheFiscalYearThatHasBegun) {
  // Today 15 Feb 2026 with a fiscal year from April: period 10 is January
  // 2026 and its budget that of period 10 of 2025.
  const FixedClock february(2026, 2, 15);
  ProgramSettings().gFiscalYearStartingMonth = 4;
  AddAnalysisLine("6200", EncodeDate(2026, 1, 20), 8000, 0);
  // This line and the 2026 budget row below belong to the fiscal year that begins in April 2026.
  // Taking the calendar year of today's date instead of the fiscal year already running would
  // print 999.00 and 777.00 in place of 80.00 and 100.00.
  AddAnalysisLine("6200", EncodeDate(2027, 1, 20), 99900, 0);
  AddBudgetRow("6200", 2025, 10, 10000);
  AddBudgetRow("6200", 2026, 10, 77700);
  SetReportValue("ExpenseBudget", "MONTH", "10");
  const TPageModel& model = Run("ExpenseBudget");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblPeriod"), "Period: 10");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpLblReportTitle"),
            "Expense Analysis - Actual & Budget Comparison");
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx2"), TAnaTexts{"80.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtYTDSfx2"), TAnaTexts{"100.00"});
  // Actual and budget each have their own percentage column, measured against their own total, so
  // both end at 100.00 although the totals differ.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPercentSfx1"), TAnaTexts{"100.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPctSfx1"), TAnaTexts{"100.00"});

  // With January first, period 3 is March of this year.
  ProgramSettings().gFiscalYearStartingMonth = 1;
  AddBudgetRow("4100", 2026, 2, 5000);
  SetReportValue("IncomeBudget", "MONTH", "3");
  const TPageModel& income = Run("IncomeBudget");
  EXPECT_EQ(PrintedTexts(income, "qrpDBTxtMTDSfx2"), TAnaTexts{"100.00"});
  EXPECT_EQ(PrintedTexts(income, "qrpDBTxtYTDSfx2"), TAnaTexts{"120.00"});
}

TEST_F(IncomeAnalysisReportsTest, AMonthThatIsNotANumberShowsAMessageAndNoPreview) {
  for (const char* key : kBudgetKeys) {
    SetReportValue(key, "MONTH", "x");
    // The launcher is called directly because Run expects one output and no message, the reverse
    // of what should happen here.
    recorder_.Outputs.clear();
    try {
      // The run may return normally or end with EAbort; both are accepted, and the checks below
      // apply either way. Another kind of exception leaves the loop and fails the test.
      OpenReportByName(key, true);
    } catch (const EAbort&) {
      // The run ended silently after its message.
    }
    EXPECT_TRUE(recorder_.Outputs.empty()) << key;
    // Exactly one message is required, and the test stops here otherwise, because the next lines
    // read the first entry.
    ASSERT_EQ(answers_.Texts().size(), 1u) << key;
    EXPECT_NE(answers_.Texts()[0].find("whole number"), std::string::npos) << answers_.Texts()[0];
    EXPECT_NE(answers_.Texts()[0].find("x"), std::string::npos) << answers_.Texts()[0];
    // Texts pile up over the loop, so without this the next key would find two messages and fail
    // the count.
    answers_.Clear();
    // The work table must be gone after an aborted run as well as after a completed one.
    EXPECT_TRUE(TmpFiles().empty()) << key;
  }
}

}  // namespace
}  // namespace norvik::test
