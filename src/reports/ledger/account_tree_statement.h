#pragma once

// The account-tree statement work table that the financial statements share
// (income statements, balance sheets, and the budget, job and analysis
// members that come later): the chart of one side as an indented tree of
// detail rows (an account's sums over the member's date windows), summary
// rows (the sums of the detail rows of their subtree), heading rows (level-1
// summaries, printed by name) and total rows after each level-1 subtree,
// sorted within their section ("FirstIndex") by "Indexing".
//
// A member says what its work table holds (TStatementLayout) and how a
// journal line of an account falls into its windows (TStatementWindows);
// ParseTable fills the table in four steps: detail rows, section sums,
// summary and total rows, percents. The figures the print needs beside the
// rows (section sums, percent bases) come back in TStatementFigures.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "reports/common/work_tables.h"

namespace norvik {

class TTesselTable;

// The statements' two sides of the chart, and the analyses' two sides of
// two groups each: expenses ("6", "8") and income ("4", "7").
enum class TStatementSide { Income, Balance, ExpenseAnalysis, IncomeAnalysis };

// Sections by the first character of the account number: "4".."9" are
// sections 1..6 on the income side, "1".."3" sections 1..3 on the balance
// side; the analyses' groups 1 and 2 by their two digits; 0 for an account
// that is not on the side.
int ufStatementSection(TStatementSide Side, std::string_view AcctNo);
inline constexpr int kIncomeSections = 6;
inline constexpr int kBalanceSections = 3;
inline constexpr int kAnalysisGroups = 2;
bool ufIsAnalysisSide(TStatementSide Side);
int ufSectionCount(TStatementSide Side);

// The section's header caption and total caption, untranslated.
std::string ufSectionCaption(TStatementSide Side, int Section);
std::string ufSectionTotalCaption(TStatementSide Side, int Section);

// Leading blanks of a row of the tree: 4, 8, 13, 17 for levels 1 to 4, then
// 4 more per level; 4 for a level below 1.
std::string ufTreeIndent(int Level);

// One amount column: its currency field and its percent field.
struct TStatementColumn {
  std::string Amount;
  std::string Percent;
};

struct TStatementLayout {
  TStatementSide Side = TStatementSide::Income;
  int NameSize = 57;
  bool JobNo = false;
  bool Department = false;
  // The third index "byIndexing" on "Indexing;FirstIndex".
  bool ByIndexing = false;
  // The amount and percent fields after "Indexing", in their order.
  std::vector<TWorkField> AmountFields;
  // Column 1, then column 2 when there is one.
  std::vector<TStatementColumn> Columns;
};

// IND, Acct_Name, Acct_Flag, [Job_No], Level, [DEPARTMENT], FirstIndex,
// Indexing, the amount fields, SumLevel1; "byAcctNo" on "FirstIndex;Indexing"
// (and "byIndexing").
TWorkTableDef ufStatementTableDef(const TStatementLayout& Layout);

// Per column of a detail account: the sums of its lines in the member's
// windows. A window function adds a line (its day, a whole day number, and
// its line amount on the account's natural side) to the columns whose window
// holds it and says whether any did.
using TLineWindow = std::function<bool(double Day, Currency Amount, std::vector<Currency>& Sums)>;

struct TStatementWindows {
  // The lines of the journal (JOURDT).
  TLineWindow Journal;
  // The lines of the history table, read after the journal's when set.
  TLineWindow History;
  // An account that gets a detail row whatever its lines.
  std::function<bool(std::string_view AcctNo)> AlwaysRow;
  // The first day any window holds, when there is one: each account's lines
  // from that day to LastDay are then read through the journal's index on
  // account and date instead of the whole journal.
  double FirstDay = 0;
  double LastDay = 0;
  bool Bounded = false;
  // A filter on the lines read, when set (the job member's job condition).
  std::string LinesFilter;
};

// One row of the work table.
struct TStatementRow {
  std::string AcctName;
  std::string AcctFlag;  // "S" summary, "D" detail or total
  int Level = 0;
  int Department = -1;  // -1: empty (summary and total rows)
  int Section = 0;
  std::string Indexing;
  std::vector<Currency> Amounts;  // per column
  std::vector<double> Percents;   // per column
  bool SumLevel1 = true;
  std::string JobNo;  // the job member's detail rows with lines in the window
};

struct TStatementFigures {
  TStatementSide Side = TStatementSide::Income;
  // [column][section - 1]: the sums of the section's detail rows.
  std::vector<std::array<Currency, kIncomeSections>> SectionSums;

  Currency SectionSum(int Column, int Section) const;
  // Income side: the revenue total (section 1). Balance side: total assets
  // for section 1, liabilities plus equity for sections 2 and 3. Analyses:
  // the grand total of both groups.
  Currency PercentBase(int Column, int Section) const;
  // Amount ÷ base × 100, 0 when the base is 0.
  double Percent(Currency Amount, int Column, int Section) const;
  // Income side: R − C − E + OI − OE − T, or the computed line that ends
  // with Section (2 gross profit, 3 net profit, 5 before tax, 6 after tax).
  Currency ProfitThrough(int Column, int Section) const;
  Currency NetProfit(int Column) const { return ProfitThrough(Column, kIncomeSections); }
  // Balance side: liabilities plus equity.
  Currency LiabilitiesPlusEquity(int Column) const;
  // Analyses: group 1 plus group 2.
  Currency GrandTotal(int Column) const;
};

// The tables of a fill: the chart on "byACCT_NO"; the journal and the
// history lines, read through cursors of their own (the form's links stay
// as they are); the work table open and empty.
struct TStatementSources {
  TTesselTable& Chart;
  TTesselTable& Lines;
  TTesselTable* History = nullptr;
  TTesselTable& Work;
};

struct TStatementFill {
  // The department of a detail row (the income statements).
  bool Department = false;
  // Called once the detail rows stand, before the section sums (the balance
  // sheets put the net profit on the current-earnings row here).
  std::function<void(std::vector<TStatementRow>& DetailRows)> AfterDetails;
  // The text "Total" or "Subtotal" in the program's language.
  std::function<std::string(std::string_view)> Translate;
  // Total rows read name + " " + Subtotal (Taiwanese) instead of Total + " " + name.
  bool NameBeforeTotal = false;
  // The job member: a detail row with a line in the window carries JobNo,
  // and a summary account gets its rows only over a subtree holding such a
  // row.
  bool ByJob = false;
  std::string JobNo;
};

// Steps 1 to 4 into the work table, in one transaction. Also returns the rows
// in the order they were appended.
TStatementFigures ParseTable(const TStatementSources& Sources, const TStatementLayout& Layout,
                             const TStatementWindows& Windows, const TStatementFill& Fill,
                             std::vector<TStatementRow>* Rows = nullptr);

// The section sums of the side's detail accounts over the journal lines in
// Window, without a row (the balance sheets' net profit).
TStatementFigures ufLineFigures(TTesselTable& Chart, TTesselTable& Lines, const TStatementLayout& Layout,
                                const TLineWindow& Window);

// The work-table filter after the fill: "(LEVEL <= N)", and when zero rows
// are hidden "(" + that + ") and (" + ZeroCondition, whose text closes the
// parenthesis; then the department's condition when Department > 0.
std::string ufStatementFilter(int Level, bool IncludeZero, std::string_view ZeroCondition,
                              int Department);

// The date one year before: same month and day, 28 February for 29 February.
double ufOneYearBefore(double Day);

}  // namespace norvik
