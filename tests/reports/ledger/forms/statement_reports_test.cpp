// The income statements and balance sheets run by their keys through the
// launcher on the base books: the printed tree, section lines, computed
// lines and net line of March 2026, the zero-balance and level criteria,
// the yearly comparison from the history table, the balance sheets as of 31
// March and 30 April, no work table left behind, the PDF and screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "common/forms/notice_boxes.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/print/page_model.h"
#include "platform/print/report_preview.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/ledger/forms/ledger_reports.h"
#include "reports/ledger/forms/statement_reports.h"
#include "support/books_builder.h"
#include "support/fixture_company.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

using TTexts = std::vector<std::string>;

// Sets the key's parameter row (caption, "NONE", value name) to Value.
void SetValue(const char* FormName, const char* ValueName, const char* Value) {
  // The tests set the same name again to change a value, for example BALANCE to N and then back to
  // Y.
  SetReportValue(FormName, ValueName, Value);
}

// The PDF's text with the font's ligature glyphs (ff, fi, fl, ffi, ffl) as
// the letters they stand for, as a viewer's search treats them.
std::string PlainLetters(std::string Text) {
  // Each ligature is a character of its own, three bytes long in UTF-8, so the glyph for ffi is
  // not found when searching for the one for ff, and the order of the table does not matter.
  static const std::pair<const char*, const char*> kLigatures[] = {
      {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"},
      {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}};
  for (const auto& [glyph, letters] : kLigatures) {
    // The search resumes where the letters were put in. They contain no glyph, so each replacement
    // leaves one fewer and the loop ends.
    for (std::size_t at = Text.find(glyph); at != std::string::npos; at = Text.find(glyph, at)) {
      Text.replace(at, 3, letters);
    }
  }
  return Text;
}

// Each test works on the base books and reads the printed controls back from the recorded pages.
// Run may be called several times in a test, with SetValue in between to change the criteria; a
// value stays in force for the later runs until it is set again.
class StatementReportsTest : public ::testing::Test {
 protected:
  StatementReportsTest() {
    EnsureTestApplication();
    upRegisterLedgerReports();
    for (const char* key : {kIComeStatementKey, kIncomeStatementYTDKey}) {
      SetValue(key, "Date", "03/01/2026,03/31/2026");
    }
    // The comparison uses June because the history holds sales of June 2025.
    SetValue(kIncomeStatementYearlyKey, "Date", "06/01/2026,06/30/2026");
    for (const char* key : {kBalanceSheetMTDKey, kBalanceSheetYearlyTDKey}) SetValue(key, "ASOFDATE", "03/31/2026");
  }

  // Runs the key's preview through the launcher; the pages it showed. The
  // form is freed by then: its work table must be gone.
  const TPageModel& Run(const char* Key) {
    // Earlier pages are dropped here, so a reference from one Run must not be used after the next.
    recorder_.Outputs.clear();
    OpenReportByName(Key, true);
    EXPECT_EQ(recorder_.Outputs.size(), 1u) << Key;
    EXPECT_TRUE(answers_.Texts().empty()) << answers_.Texts().front();
    // A work table that outlived its form would show up here as a tmp file.
    EXPECT_TRUE(IdFolderTmpFiles().empty()) << Key;
    return recorder_.Outputs.back().Pages;
  }

  std::vector<std::string> IdFolderTmpFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(company_.CompanyFolder() + "ID")) {
      const std::string name = entry.path().filename().string();
      // The name has to begin with tmp; a match further on in it does not count.
      if (name.rfind("tmp", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // The section bands in print order, "H" header, "T" total line, "C"
  // computed line, "S" the summary.
  static std::string Sections(const TPageModel& Model) {
    std::istringstream lines(Model.BandSequence());
    std::string line, out;
    for (std::string line; std::getline(lines, line);) {
      // Takes the band name after the first colon. A line without a colon is taken whole, because
      // npos + 1 is 0.
      const std::string name = line.substr(line.find(':') + 1);
      // The names are compared in full, so qrpGroupFooter1 is not taken for qrpGroupFooter. Bands
      // of other names, such as the detail rows, add nothing.
      if (name == "qrpGroupHeader") out += "H";
      if (name == "qrpGroupFooter") out += "T";
      if (name == "qrpGroupFooter1") out += "C";
      if (name == "qrpSummary") out += "S";
    }
    return out;
  }

  static void SavePreviewScreens(const TPageModel& Model, const std::string& Name) {
    const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR");
    if (folder == nullptr) return;
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{1024, 768}}) {
      // A new preview for each size; the width in the file name keeps the two pictures apart.
      TQRPreview preview(nullptr, Model, [] {});
      preview.SetBounds(0, 0, width, height);
      preview.Show();
      SaveScreenshot(&preview, std::string(folder) + "/" + Name + "_" + std::to_string(width) + ".png");
    }
  }

  // books_ needs company_ to exist first, so their order has to stay.
  TFixtureCompany company_;
  TBooksBuilder books_{company_};
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  TReportOutputRecorder recorder_;
};

TEST_F(StatementReportsTest, IncomeStatementPrintsTheTreeSectionLinesAndNetProfit) {
  const TPageModel& model = Run(kIComeStatementKey);
  // Each summary account prints twice, as a heading above its accounts and as a total below them.
  // The indentation grows by four spaces with each level and is part of the text.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAccount"),
            (TTexts{"    Revenues", "        Sales", "    Total Revenues", "    Cost", "        Cost of Goods Sold",
                    "    Total Cost", "    Expenses", "        Office Expenses", "    Total Expenses",
                    "    Other Income", "    Total Other Income", "    Other Expenses", "    Total Other Expenses",
                    "    Income Tax", "        Income Tax Expense", "    Total Income Tax"}));
  // Heading rows print no figures; 6200's zero row prints none either.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTD"),
            (TTexts{"", "100.00", "100.00", "", "60.00", "60.00", "", "", "", "", "", "", "", "", "10.00", "10.00"}));
  // Percentages of the total revenue. As that is 100.00, the figures equal the amounts.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPct"),
            (TTexts{"", "100.00", "100.00", "", "60.00", "60.00", "", "", "", "", "", "", "", "", "10.00", "10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx"),
            (TTexts{"Revenue", "Cost", "Expenses", "Other Income", "Other Expenses", "Income Tax"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx1"),
            (TTexts{"Total Revenue", "Total Cost", "Total Expenses", "Total Other Income", "Total Other Expenses",
                    "Total Income Tax"}));
  // A section's total line prints 0.00 where a row would print blank.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx"), (TTexts{"100.00", "60.00", "0.00", "0.00", "0.00", "10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPctSfx"),
            (TTexts{"100.00", "60.00", "0.00", "0.00", "0.00", "10.00"}));
  // Each section's total line, then its computed line (none after 1 and 4).
  EXPECT_EQ(Sections(model), "HTHTCHTCHTHTCHTCS");
  EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx2"),
            (TTexts{"Gross Profit", "Net Profit", "Net Profit before Tax", "Net Profit after Tax"}));
  // The computed lines run on from each other: 100.00 - 60.00 = 40.00, less no expenses 40.00,
  // with no other income or expenses 40.00, and less 10.00 of tax 30.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx1"), (TTexts{"40.00", "40.00", "40.00", "30.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPctSfx1"), (TTexts{"40.00", "40.00", "40.00", "30.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx3"), TTexts{"Net Profit/Loss"});
  // The last line of the report repeats the profit after tax.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx2"), TTexts{"30.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPctSfx2"), TTexts{"30.00"});
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblIncomeStatement"), "Income Statement");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblPeriod"), "Period : 3/1/2026 ~ 3/31/2026");
}

TEST_F(StatementReportsTest, IncomeStatementCriteriaHideRowsButKeepTheSums) {
  // One criterion with the value to try, the value to put back, and what should then be printed.
  struct TCase {
    const char* Name;
    const char* Value;
    const char* Reset;
    TTexts Accounts;
    std::string Sections;
  };
  const TCase cases[] = {
      // Zero rows go, and with them the sections 6000 to 8000 and their lines.
      {"BALANCE", "N", "Y",
       {"    Revenues", "        Sales", "    Total Revenues", "    Cost", "        Cost of Goods Sold",
        "    Total Cost", "    Income Tax", "        Income Tax Expense", "    Total Income Tax"},
       "HTHTCHTCS"},
      // Level 1: headings and totals only.
      {"RANKING", "1", "20",
       {"    Revenues", "    Total Revenues", "    Cost", "    Total Cost", "    Expenses", "    Total Expenses",
        "    Other Income", "    Total Other Income", "    Other Expenses", "    Total Other Expenses",
        "    Income Tax", "    Total Income Tax"},
       "HTHTCHTCHTHTCHTCS"},
  };
  for (const TCase& c : cases) {
    // One criterion changes at a time, so a difference in the rows can be put down to it.
    SetValue(kIComeStatementKey, c.Name, c.Value);
    const TPageModel& model = Run(kIComeStatementKey);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAccount"), c.Accounts) << c.Name;
    EXPECT_EQ(Sections(model), c.Sections) << c.Name;
    // The criteria hide rows after the sums are made. At level 1 the Sales row is gone, yet
    // revenue is still 100.00 and the net still 30.00.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx2"), TTexts{"30.00"}) << c.Name;
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx").front(), "100.00") << c.Name;
    // Put back so that the next case does not run with both criteria.
    SetValue(kIComeStatementKey, c.Name, c.Reset);
  }
}

TEST_F(StatementReportsTest, YearToDateAndYearlyComparisonRunByTheirKeys) {
  // The checks on these pages have to come before the yearly run below, which drops them.
  const TPageModel& ytd = Run(kIncomeStatementYTDKey);
  EXPECT_EQ(PrintedText(ytd, 1, "qrpPageHeader1", "qrpLblMTD"), "3/1/2026 ~ 3/31/2026");
  EXPECT_EQ(PrintedText(ytd, 1, "qrpPageHeader1", "qrpLblYTD"), "YTD");
  // The year up to 31 March comes to the same 30.00 as March alone.
  EXPECT_EQ(PrintedTexts(ytd, "qrpDBTxtYTDSfx2"), TTexts{"30.00"});
  EXPECT_EQ(PrintedText(ytd, 1, "qrpPageHeader", "qrpLblReportTitle"), "Income Statement - YTD");

  // June 2026 against June 2025, which the close moved to the history table:
  // sales only a year back.
  const TPageModel& yearly = Run(kIncomeStatementYearlyKey);
  // Entry 1 of the lists below is the Sales row, which follows the Revenues heading.
  const TTexts accounts = PrintedTexts(yearly, "qrpDBTxtAccount");
  // Sales, and every summary account's heading and total row.
  ASSERT_EQ(accounts.size(), 13u) << ::testing::PrintToString(accounts);
  EXPECT_EQ(accounts[1], "        Sales");
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtYTD")[1], "");
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtMTD")[1], "250.00");
  // The difference is the YTD control less the MTD control: 0 - 250.00 = -250.00, or -100.00
  // percent of the 250.00.
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtDiff")[1], "-250.00");
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtPerDiff")[1], "-100.00");
  // The section line prints the zero that its row leaves blank.
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtYTDSfx")[0], "0.00");
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtDiffSfx")[0], "-250.00");
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtPerDiffSfx")[0], "-100.00");
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtMTDSfx2"), TTexts{"250.00"});
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtPerDiffSfx2"), TTexts{"-100.00"});
  EXPECT_EQ(PrintedText(yearly, 1, "qrpPageHeader1", "qrpLblYTD"), "Previous Year");
}

TEST_F(StatementReportsTest, BalanceSheetCarriesNetProfitAndBalances) {
  // Rows names just the accounts worth checking, Sections holds the totals of assets, liabilities
  // and equity, and Total is the closing line.
  struct TCase {
    const char* AsOf;
    std::vector<std::pair<const char*, const char*>> Rows;  // account name, amount
    TTexts Sections;
    const char* Total;
  };
  // At 31 March the assets are 1,050.00 + 45.00 - 60.00 = 1,035.00, and 5.00 of liabilities plus
  // 1,000.00 + 30.00 of equity gives the same. By 30 April cash and current earnings have both
  // fallen by 40.00, so the two sides meet again at 995.00.
  const TCase cases[] = {
      {"03/31/2026",
       {{"Cash on Hand", "1,050.00"}, {"Accounts Receivable", "45.00"}, {"Inventory", "-60.00"},
        {"Sales Tax", "5.00"}, {"Retained Earnings", "1,000.00"}, {"Current Earnings", "30.00"}},
       {"1,035.00", "5.00", "1,030.00"},
       "1,035.00"},
      {"04/30/2026", {{"Cash on Hand", "1,010.00"}, {"Current Earnings", "-10.00"}}, {"995.00", "5.00", "990.00"},
       "995.00"},
  };
  for (const TCase& c : cases) {
    SetValue(kBalanceSheetMTDKey, "ASOFDATE", c.AsOf);
    const TPageModel& model = Run(kBalanceSheetMTDKey);
    const TTexts names = PrintedTexts(model, "qrpDBTxtAccount");
    const TTexts amounts = PrintedTexts(model, "qrpDBTxtMTD");
    for (const auto& [name, amount] : c.Rows) {
      // The printed names are indented, so the account is looked for inside the text. The capture
      // makes a new name because a structured binding cannot be captured directly in C++17.
      const auto at = std::find_if(names.begin(), names.end(),
                                   [&name = name](const std::string& n) { return n.find(name) != std::string::npos; });
      ASSERT_NE(at, names.end()) << name;
      // Names and amounts have one entry for each detail row, so the same index is the same row.
      EXPECT_EQ(amounts.at(static_cast<std::size_t>(at - names.begin())), amount) << c.AsOf << " " << name;
    }
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx"), c.Sections) << c.AsOf;
    EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx3"), TTexts{"Total Liabilities plus Equity"});
    // The closing line has to equal the asset total, the first entry of Sections; that is the
    // sheet in balance.
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtMTDSfx2"), TTexts{c.Total}) << c.AsOf;
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPctSfx2"), TTexts{"100.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpLblAccountSfx"), (TTexts{"Assets", "Liabilities", "Stockholders Equity"}));
    // Three sections with a header and a total each and no computed lines between them.
    EXPECT_EQ(Sections(model), "HTHTHTS");
  }
  // The as-of date of the last case is still set, hence 30 April in the header.
  const TPageModel& model = Run(kBalanceSheetMTDKey);
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblAsofDate"), "As of 4/30/2026");
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblProfitAndLoss"), "Balance Sheet");
}

TEST_F(StatementReportsTest, BalanceSheetPercentsAndTheYearlyComparison) {
  const TPageModel& model = Run(kBalanceSheetMTDKey);
  const TTexts percents = PrintedTexts(model, "qrpDBTxtPct");
  // 1,050.00 of the total assets of 1,035.00. The share is above 100 because the negative
  // inventory lowers the total.
  EXPECT_EQ(percents.at(2), "101.45");  // Cash on Hand, after the headings 1000 and 1100
  // 5.00 / 1,035.00 = 0.48 and 1,030.00 / 1,035.00 = 99.52, which together make 100.00.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPctSfx"), (TTexts{"100.00", "0.48", "99.52"}));

  // As of 31 Mar 2026 against 31 Mar 2025; the 2025 history lines count in
  // the balances of this year's column.
  const TPageModel& yearly = Run(kBalanceSheetYearlyTDKey);
  EXPECT_EQ(PrintedText(yearly, 1, "qrpPageHeader1", "qrpLblMTD"), "As of 3/31/2026");
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtYTDSfx"), (TTexts{"1,285.00", "5.00", "1,030.00"}));
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtMTDSfx"), (TTexts{"0.00", "0.00", "0.00"}));
  // There is no earlier balance to divide by, and the percentage prints as 0.00.
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtPerDiffSfx"), (TTexts{"0.00", "0.00", "0.00"}));
  EXPECT_EQ(PrintedTexts(yearly, "qrpLblAccountSfx2"), TTexts{"Total Liabilities plus Equity"});
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtMTDSfx2"), TTexts{"0.00"});
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtPctSfx2"), (TTexts{"100.00"}));
  EXPECT_EQ(PrintedTexts(yearly, "qrpDBTxtPercentSfx2"), (TTexts{"0.00"}));
}

TEST_F(StatementReportsTest, SummaryRowsStandInTheSummaryHalfAboveTheDeepestLevel) {
  // "Cash and Bank" (1100, level 2) is a summary row: left-justified, except
  // when level 2 is the deepest printed.
  for (const char* ranking : {"20", "2"}) {
    // 20 lies below the deepest level of these books, so level 2 still has rows under it; with 2
    // it is the last level printed.
    SetValue(kBalanceSheetMTDKey, "RANKING", ranking);
    const TPageModel& model = Run(kBalanceSheetMTDKey);
    const TReportPage& page = model.Page(1);
    // Without this the test would also pass if the row were missing and the loop had compared
    // nothing of it.
    bool seen = false;
    for (int i = 0; i < page.BandCount("qrpDetail"); ++i) {
      const TPrintedBand* band = page.Band("qrpDetail", i);
      const std::string name = band->Control("qrpDBTxtAccount")->Text;
      // The whole text is compared, with the eight spaces of level 2, so the total row of the same
      // account does not count as the summary row.
      const bool summary = name == "        Cash and Bank";
      seen = seen || summary;
      if (band->Control("qrpDBTxtMTD")->Text.empty()) continue;  // heading rows print nothing
      // The ranking is made a string so that the text is compared and not the pointer.
      const TAlignment want = summary && std::string(ranking) == "20" ? taLeftJustify : taRightJustify;
      EXPECT_EQ(band->Control("qrpDBTxtMTD")->Alignment, want) << ranking << name;
      EXPECT_EQ(band->Control("qrpDBTxtPct")->Alignment, want) << ranking << name;
    }
    EXPECT_TRUE(seen) << ranking;
  }
}

TEST_F(StatementReportsTest, AJournalThatCannotBeOpenedEndsTheRunWithItsMessage) {
  // The balance sheet does not print balances it could not read.
  TCTable holder(nullptr);
  holder.SetDatabaseName("Norvikdbase");
  holder.SetTableName("JOURDT.DB");
  // Holding the table exclusively makes the report fail when it opens the journal.
  holder.SetExclusive(true);
  holder.Open();
  try {
    OpenReportByName(kBalanceSheetMTDKey, true);
  } catch (const EAbort&) {
    // The run ended silently after its message.
  }
  // Released before the checks, one of which can leave the test early.
  holder.Close();
  // The message comes in place of the sheet, and no page may have been output.
  EXPECT_TRUE(recorder_.Outputs.empty());
  ASSERT_EQ(answers_.Texts().size(), 1u);
  EXPECT_NE(answers_.Texts()[0].find("JOURDT"), std::string::npos) << answers_.Texts()[0];
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

TEST_F(StatementReportsTest, IncomeStatementPdfAndPreviewScreens) {
  const TPageModel& model = Run(kIComeStatementKey);
  TempDir dir;
  // The PDF is written from the first run's output, before the runs at the end of the test clear
  // it.
  recorder_.Outputs[0].WritePdf(dir.file("income_statement.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("income_statement.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  // The font may draw "fi" in "Profit" as one glyph, so the text is put into plain letters before
  // the search.
  const std::string page = PlainLetters(pages[0]);
  for (const char* text : {"Income Statement", "Gross Profit", "30.00", "Net Profit/Loss", "Total Revenues"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  }
  SavePreviewScreens(model, "income_statement");
  // From here on each run replaces the pages of the one before, so its pictures are saved at once.
  SavePreviewScreens(Run(kIncomeStatementYTDKey), "income_statement_ytd");
  SavePreviewScreens(Run(kIncomeStatementYearlyKey), "income_statement_yearly");
  SavePreviewScreens(Run(kBalanceSheetMTDKey), "balance_sheet");
  SavePreviewScreens(Run(kBalanceSheetYearlyTDKey), "balance_sheet_yearly");
}

}  // namespace
}  // namespace norvik::test
