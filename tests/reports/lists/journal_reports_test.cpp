// The cash journal over the base books (March 2026) and the journal list:
// the balance brought forward and the running balance carried from page to
// page, ISO dates in the cash filters, and the journal list's stored totals
// and journals that print nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../reporting/rules/report_rows.h"
#include "common/program_settings.h"
#include "list_rows.h"
#include "platform/print/quick_report.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/lists/journal_reports.h"
#include "reports/lists/list_reports.h"
#include "support/books_builder.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Runs two reports by key and checks the texts they print, page by page, against amounts worked
// out from the base books. The constructor puts the shared settings in place first: the reports
// are registered, 1110 becomes the cash account and March 2026 the stored date range. A test then
// adds or replaces journal rows, and only after that calls Run, which opens the report and hands
// back the recorded pages. The two filter builders are checked on their own, without a company or
// a report.
class JournalReportsTest : public ::testing::Test {
 protected:
  JournalReportsTest() {
    EnsureTestApplication();
    upRegisterListReports();
    ProgramSettings().gAcctCash = "1110";
    SetReportValue("CashJournal", "Date", "03/01/2026,03/31/2026");
  }

  // The reference points into recorder_, so it lasts as long as the fixture. Call this once per
  // test: a second output would break the count of one.
  const TPageModel& Run(const char* Key) {
    OpenReportByName(Key, true);
    EXPECT_EQ(recorder_.Outputs.size(), 1u) << Key;
    EXPECT_TRUE(answers_.Texts().empty()) << Key;
    return recorder_.Outputs.back().Pages;
  }

  // The texts of a control on one page, top down.
  static std::vector<std::string> PageTexts(const TPageModel& Model, int Page, const std::string& Control) {
    std::vector<std::string> texts;
    for (const TPrintedBand& band : Model.Page(Page).Bands) {
      if (const TPrintedControl* control = band.Control(Control)) texts.push_back(control->Text);
    }
    return texts;
  }

  // Declared before books_, which is built from it and destroyed first.
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
};

TEST(CashJournalFilters, DatesAreIsoAndTheAccountIsQuoted) {
  // Strictly before the from-date, while the period filter includes both its ends: a line of 1
  // March counts in the period and not in the opening balance too.
  EXPECT_EQ(ufCashBeforeFilter("1110", EncodeDate(2026, 3, 1)), "(ACCT_NO = '1110') and ( Jour_Date < '2026-03-01')");
  EXPECT_EQ(ufCashPeriodFilter("11'0", EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)),
            "(ACCT_NO = '11''0') and ( Jour_Date <= '2026-03-31') and ( Jour_Date >= '2026-03-01')");
}

TEST_F(JournalReportsTest, CashJournalRunsFromTheBalanceBroughtForward) {
  const TPageModel& pages = Run("CashJournal");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPreviousBalance", "qrpLblPreviousBalanceAmt"), "1,000.00");
  // 1,000.00 less the credit of 10.00 gives 990.00, and the debit of 60.00 then gives 1,050.00.
  EXPECT_EQ(PrintedTexts(pages, "qrpLblLineBalance"), (std::vector<std::string>{"990.00", "1,050.00"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBCalcDebit_Amt"), (std::vector<std::string>{"60.00"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBCalcCredit_Amt"), (std::vector<std::string>{"10.00"}));

  TempDir dir;
  const std::string file = dir.file("cash.pdf");
  recorder_.Outputs.back().WritePdf(file);
  EXPECT_NE(CommandOutput("pdftotext -layout '" + file + "' -").find("1,050.00"), std::string::npos);
}

TEST_F(JournalReportsTest, CashJournalCarriesTheBalanceIntoEveryPage) {
  // Enough lines to fill three pages, each a debit of 1.00, so the last balance is 1,050.00 +
  // 120.00 = 1,170.00.
  for (int i = 0; i < 120; ++i) AddJournalLine("CJ", "GL", 20, "1110", 1, 0);
  const TPageModel& pages = Run("CashJournal");
  ASSERT_GE(pages.PageCount(), 3);
  for (int page = 2; page <= 3; ++page) {
    const std::vector<std::string> before = PageTexts(pages, page - 1, "qrpLblLineBalance");
    // Calling back() on an empty vector is undefined, so the test stops here first.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(PrintedText(pages, page, "qrpPreviousBalance", "qrpLblPreviousBalanceAmt"), before.back()) << page;
  }
  EXPECT_EQ(PrintedTexts(pages, "qrpLblLineBalance").back(), "1,170.00");
}

TEST_F(JournalReportsTest, JournalListPrintsTheHeadersStoredTotals) {
  // Without the base books' journals, only the three headers below can print.
  for (const char* table : {"JOURHD.DB", "JOURDT.DB"}) EmptyRows(table);
  const struct {
    const char* Id;
    // H1's 999 differs from its lines' sum of 100, which shows where the printed total comes from.
    // H2 and H3 have nonzero totals, so a zero total can't be what keeps them out.
    int Total;
  } headers[] = {{"H1", 999}, {"H2", 5}, {"H3", 7}};
  for (const auto& h : headers) {
    AppendRow("JOURHD.DB", [&](TCTable& t) {
      t.FieldByName("JourHd_Id")->SetAsString(h.Id);
      t.FieldByName("Jour_No")->SetAsString(h.Id);
      t.FieldByName("Total_Debit_Amt")->SetAsCurrency(Currency(h.Total));
      t.FieldByName("Total_Credit_Amt")->SetAsCurrency(Currency(h.Total));
    });
  }
  AddJournalLine("H1", "GL", 3, "1110", 100, 0);
  AddJournalLine("H1", "GL", 3, "1200", 0, 100);
  // H2 has no line; H3 opens with a zero beginning balance: neither prints.
  AppendRow("JOURDT.DB", [](TCTable& t) {
    t.FieldByName("JourHd_Id")->SetAsString("H3");
    t.FieldByName("JourDt_Id")->SetAsString("H3L1");
    t.FieldByName("Jour_No")->SetAsString("BEGBAL");
  });
  const TPageModel& pages = Run("ListCashReceiptJournal");
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtHdJour_No"), (std::vector<std::string>{"H1"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtACCT_NO"), (std::vector<std::string>{"1110", "1200"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtTotal_Debit_Amt"), (std::vector<std::string>{"999.00"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtTotal_Credit_Amt"), (std::vector<std::string>{"999.00"}));
}

}  // namespace
}  // namespace norvik::test
