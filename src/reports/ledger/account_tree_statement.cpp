/*
 * Fills a statement's work table from the chart of accounts and the journal lines, and computes
 * the figures that go with it. ParseTable reads the chart into memory, has ReadLines sum the lines
 * per detail account and turns those sums into detail rows. Everything later rests on the detail
 * rows: section sums, summary and total rows, and last the percents, which need finished section
 * sums. The rows stay in vectors until the end and are then appended together. ufLineFigures takes
 * the same reading path but stops at the section sums.
 */
#include "reports/ledger/account_tree_statement.h"

#include <cmath>
#include <unordered_map>

#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "reports/common/report_data.h"

namespace norvik {

namespace {

// Indexed by section minus 1, so the order follows the first digit of the account number: "4" is
// Revenue, "9" is Income Tax. The totals below must keep the same order.
constexpr const char* kIncomeCaptions[kIncomeSections] = {"Revenue", "Cost", "Expenses",
                                                          "Other Income", "Other Expenses", "Income Tax"};
constexpr const char* kIncomeTotals[kIncomeSections] = {"Total Revenue",      "Total Cost",
                                                        "Total Expenses",     "Total Other Income",
                                                        "Total Other Expenses", "Total Income Tax"};
constexpr const char* kBalanceCaptions[kBalanceSections] = {"Assets", "Liabilities", "Stockholders Equity"};
constexpr const char* kBalanceTotals[kBalanceSections] = {"Total Assets", "Total Liabilities", "Total Equity"};
// Group 1 is the "6" accounts and group 2 the "8" accounts, as ufStatementSection numbers them;
// the income groups below are "4" and "7".
constexpr const char* kExpenseGroups[kAnalysisGroups] = {"Expenses", "Other Expenses"};
constexpr const char* kExpenseGroupTotals[kAnalysisGroups] = {"Total Expenses", "Total Other Expenses"};
constexpr const char* kIncomeGroups[kAnalysisGroups] = {"Income", "Other Income"};
constexpr const char* kIncomeGroupTotals[kAnalysisGroups] = {"Total Income", "Total Other Income"};

// The accounts of the chart that a side's summary walk reads: a subtree
// ends at the next of these on its level or higher.
bool InSideChart(TStatementSide Side, const std::string& AcctNo) {
  // These are text comparisons: "3100" is greater than "3", while "3" itself is not. The limits
  // reach past the side's own sections on purpose of the bounds: on the balance side "4000"
  // passes, has no section there, and can still end the last "3" subtree.
  switch (Side) {
    case TStatementSide::Income: return AcctNo > "3";
    case TStatementSide::Balance: return AcctNo < "5";
    case TStatementSide::ExpenseAnalysis: return AcctNo > "5";
    case TStatementSide::IncomeAnalysis: return AcctNo > "3" && AcctNo < "9";
  }
  return false;
}

// One account of the chart as the fill reads it.
struct TChartAccount {
  std::string No;
  std::string Name;
  int Level = 0;
  std::string Flag;  // "D" detail, "S" summary
  // Chooses the sign in TLineReader::Add: true counts debit minus credit, false credit minus
  // debit.
  bool Debit = false;
};

// A detail account of the side with its sums while its lines are read.
struct TDetailSums {
  TChartAccount Account;
  // Starts at 1; ReadDetails drops accounts of section 0, so Section - 1 is a valid index into the
  // section sums.
  int Section = 0;
  std::vector<Currency> Sums;
  // Set once a window accepts a line. It is kept apart from Sums because lines of 50 and -50 add
  // up to zero and the account still gets its row.
  bool InWindow = false;
};

// An empty amount counts as zero, so a line with only one of its two sides filled still gives a
// figure.
Currency LineMoney(const TField* Field) { return Field->IsNull() ? Currency() : Field->AsCurrency(); }

// Adds the current line of Lines to its detail account's sums.
class TLineReader {
 public:
  // The fields are looked up once and then read at whatever line the cursor stands on, so the
  // reader must not outlive Lines.
  explicit TLineReader(TTesselTable& Lines)
      : acctNo_(Lines.FieldByName("Acct_No")),
        date_(Lines.FieldByName("Jour_Date")),
        debit_(Lines.FieldByName("Debit_Amt")),
        credit_(Lines.FieldByName("Credit_Amt")) {}

  const TField& AcctNo() const { return *acctNo_; }

  // With debit 100 and credit 30 the amount is 70 for a debit account and -70 for the others.
  void Add(TDetailSums& Detail, const TLineWindow& Window) const {
    const Currency amount = Detail.Account.Debit ? LineMoney(debit_) - LineMoney(credit_)
                                                 : LineMoney(credit_) - LineMoney(debit_);
    // The time of day is cut off first, because windows compare whole days: a line of 15:30 on the
    // last day would otherwise lie after it.
    if (Window(std::floor(date_->AsDateTime()), amount, Detail.Sums)) Detail.InWindow = true;
  }

 private:
  const TField* acctNo_;
  const TField* date_;
  const TField* debit_;
  const TField* credit_;
};

constexpr const char* kAcctDateIndex = "cpAcctNoDate";

// Gives the lines of a journal table to their detail accounts: with bounded
// windows each account's lines of those days through the index on account
// and date, otherwise every line once in its stored order.
void ReadLines(TTesselTable& Source, std::unordered_map<std::string, std::size_t>& Index,
               std::vector<TDetailSums>& Details, const TLineWindow& Window, const TStatementWindows& Windows) {
  // The filter, index and ranges below are set on this second cursor, so Source keeps its own
  // position and settings.
  TCTable lines(nullptr);
  lines.SetDatabaseName(Source.DatabaseName());
  lines.SetTableName(Source.TableName());
  if (!Windows.LinesFilter.empty()) {
    lines.SetFilter(Windows.LinesFilter);
    lines.SetFiltered(true);
  }
  upOpenReportData(lines);
  const TLineReader reader(lines);
  // An unbounded window has no days to build a range from, and a table without the index cannot be
  // ranged by account and date; both cases take the full scan.
  if (Windows.Bounded && ufIndexExists(lines, kAcctDateIndex)) {
    lines.SetIndexName(kAcctDateIndex);
    // A line of the last day may carry a time.
    const Variant first = Variant::FromDate(Windows.FirstDay);
    // The upper key is midnight of the following day, which takes in 15:30 on LastDay. A line
    // dated on that following day may come through as well, so the window function still has to
    // test the day.
    const Variant last = Variant::FromDate(Windows.LastDay + 1);
    for (TDetailSums& detail : Details) {
      lines.SetRange({Variant(detail.Account.No), first}, {Variant(detail.Account.No), last});
      for (lines.First(); !lines.Eof(); lines.Next()) reader.Add(detail, Window);
    }
  } else {
    for (lines.First(); !lines.Eof(); lines.Next()) {
      // Lines of accounts outside the side, or of accounts that are not detail accounts, have no
      // entry in Index and are passed over.
      const auto at = Index.find(reader.AcctNo().AsString());
      if (at != Index.end()) reader.Add(Details[at->second], Window);
    }
  }
  lines.Close();
}

// Every account of the chart in account-number order.
std::vector<TChartAccount> ReadChart(TTesselTable& Chart) {
  // A filter on the chart would hide accounts and so shift the ends of subtrees. It is not
  // switched on again here, and the cursor is left at the end.
  Chart.SetFiltered(false);
  std::vector<TChartAccount> accounts;
  const TField* no = Chart.FieldByName("ACCT_NO");
  const TField* name = Chart.FieldByName("ACCT_NAME");
  const TField* level = Chart.FieldByName("ACCT_LEVE");
  const TField* flag = Chart.FieldByName("ACCT_FLAG");
  const TField* debit = Chart.FieldByName("DEBI_ACCT");
  for (Chart.First(); !Chart.Eof(); Chart.Next()) {
    accounts.push_back({no->AsString(), name->AsString(), level->AsInteger(), flag->AsString(), debit->AsBoolean()});
  }
  return accounts;
}

// The side's detail accounts in the chart's order with the sums of their
// lines in the windows.
std::vector<TDetailSums> ReadDetails(const std::vector<TChartAccount>& Chart, TTesselTable& Lines,
                                     TTesselTable* History, TStatementSide Side, std::size_t Columns,
                                     const TStatementWindows& Windows) {
  std::vector<TDetailSums> details;
  std::unordered_map<std::string, std::size_t> index;
  for (const TChartAccount& account : Chart) {
    if (account.Flag != "D") continue;
    const int section = ufStatementSection(Side, account.No);
    if (section == 0) continue;
    // The size before the push is the position the new entry gets, so these two lines must stay
    // together and in this order.
    index.emplace(account.No, details.size());
    details.push_back({account, section, std::vector<Currency>(Columns), false});
  }
  if (Windows.Journal) ReadLines(Lines, index, details, Windows.Journal, Windows);
  // History lines add to the same Sums and InWindow as the journal's, so an account found in both
  // tables still has one entry.
  if (Windows.History && History != nullptr) ReadLines(*History, index, details, Windows.History, Windows);
  return details;
}

// The subtree of Accounts[At]: up to the next account of its level or
// higher (SearchRange's walk over accounts already read). False when it
// runs to the end.
bool SubtreeBound(const std::vector<TChartAccount>& Accounts, std::size_t At, std::string& Bound) {
  Bound.clear();
  // With levels 1, 2, 3, 2, 1 the account at position 1 ends at position 3, and the one at
  // position 0 ends at position 4.
  for (std::size_t next = At + 1; next < Accounts.size(); ++next) {
    if (Accounts[next].Level > Accounts[At].Level) continue;
    Bound = Accounts[next].No;
    return true;
  }
  return false;
}

// The department is the last digit of the account number: "6102" gives 2. An empty number or a
// last character that is no digit gives 0, which is a stored value, unlike the -1 of rows without
// a department.
int DepartmentOf(std::string_view AcctNo) {
  if (AcctNo.empty()) return 0;
  const char last = AcctNo.back();
  return last >= '0' && last <= '9' ? last - '0' : 0;
}

// The sums of the detail rows strictly between AcctNo and Bound (no upper
// bound when HasBound is false), as text.
std::vector<Currency> SubtreeSums(const std::vector<TStatementRow>& Details, std::size_t Columns,
                                  const std::string& AcctNo, bool HasBound, const std::string& Bound) {
  std::vector<Currency> sums(Columns);
  for (const TStatementRow& row : Details) {
    // Both ends are excluded, the bound because it starts the next subtree. Details must hold
    // detail rows only: with summary or total rows among them, nested subtrees would be counted
    // twice.
    if (row.Indexing <= AcctNo || (HasBound && row.Indexing >= Bound)) continue;
    for (std::size_t c = 0; c < Columns; ++c) sums[c] += row.Amounts[c];
  }
  return sums;
}

// A detail row of the job between AcctNo and Bound.
bool SubtreeHasJobRow(const std::vector<TStatementRow>& Details, const std::string& AcctNo, bool HasBound,
                      const std::string& Bound) {
  for (const TStatementRow& row : Details) {
    // ParseTable gives JobNo only to rows with a line in a window, so a row shown for another
    // reason does not count here.
    if (row.JobNo.empty() || row.Indexing <= AcctNo || (HasBound && row.Indexing >= Bound)) continue;
    return true;
  }
  return false;
}

// Job_No and DEPARTMENT exist only when the layout asks for them, so they are tested before the
// field is looked up; a Department of -1 leaves the field empty. Row needs an amount and a percent
// for each layout column.
void AppendRow(TTesselTable& Work, const TStatementLayout& Layout, const TStatementRow& Row) {
  Work.Append();
  Work.FieldByName("Acct_Name")->SetAsString(Row.AcctName);
  Work.FieldByName("Acct_Flag")->SetAsString(Row.AcctFlag);
  if (Layout.JobNo && !Row.JobNo.empty()) Work.FieldByName("Job_No")->SetAsString(Row.JobNo);
  Work.FieldByName("Level")->SetAsInteger(Row.Level);
  if (Layout.Department && Row.Department >= 0) Work.FieldByName("DEPARTMENT")->SetAsInteger(Row.Department);
  Work.FieldByName("FirstIndex")->SetAsInteger(Row.Section);
  Work.FieldByName("Indexing")->SetAsString(Row.Indexing);
  for (std::size_t c = 0; c < Layout.Columns.size(); ++c) {
    Work.FieldByName(Layout.Columns[c].Amount)->SetAsCurrency(Row.Amounts[c]);
    Work.FieldByName(Layout.Columns[c].Percent)->SetAsFloat(Row.Percents[c]);
  }
  Work.FieldByName("SumLevel1")->SetAsBoolean(Row.SumLevel1);
  Work.Post();
}

}  // namespace

int ufStatementSection(TStatementSide Side, std::string_view AcctNo) {
  if (AcctNo.empty()) return 0;
  const char first = AcctNo.front();
  // The same account can have a different section on each side: "7100" is 4 on the income side
  // ('7' - '3'), 2 in the income analysis and 0 on the balance side.
  switch (Side) {
    case TStatementSide::Income: return first >= '4' && first <= '9' ? first - '3' : 0;
    case TStatementSide::Balance: return first >= '1' && first <= '3' ? first - '0' : 0;
    case TStatementSide::ExpenseAnalysis: return first == '6' ? 1 : first == '8' ? 2 : 0;
    case TStatementSide::IncomeAnalysis: return first == '4' ? 1 : first == '7' ? 2 : 0;
  }
  return 0;
}

bool ufIsAnalysisSide(TStatementSide Side) {
  return Side == TStatementSide::ExpenseAnalysis || Side == TStatementSide::IncomeAnalysis;
}

int ufSectionCount(TStatementSide Side) {
  if (ufIsAnalysisSide(Side)) return kAnalysisGroups;
  return Side == TStatementSide::Income ? kIncomeSections : kBalanceSections;
}

std::string ufSectionCaption(TStatementSide Side, int Section) {
  // Sections count from 1 and the arrays from 0, so this test also guards the index below; a
  // section outside the side gives an empty caption.
  if (Section < 1 || Section > ufSectionCount(Side)) return {};
  switch (Side) {
    case TStatementSide::Income: return kIncomeCaptions[Section - 1];
    case TStatementSide::Balance: return kBalanceCaptions[Section - 1];
    case TStatementSide::ExpenseAnalysis: return kExpenseGroups[Section - 1];
    case TStatementSide::IncomeAnalysis: return kIncomeGroups[Section - 1];
  }
  return {};
}

std::string ufSectionTotalCaption(TStatementSide Side, int Section) {
  if (Section < 1 || Section > ufSectionCount(Side)) return {};
  switch (Side) {
    case TStatementSide::Income: return kIncomeTotals[Section - 1];
    case TStatementSide::Balance: return kBalanceTotals[Section - 1];
    case TStatementSide::ExpenseAnalysis: return kExpenseGroupTotals[Section - 1];
    case TStatementSide::IncomeAnalysis: return kIncomeGroupTotals[Section - 1];
  }
  return {};
}

std::string ufTreeIndent(int Level) {
  static constexpr int kWidths[] = {4, 8, 13, 17};
  if (Level < 1) return std::string(4, ' ');
  if (Level <= 4) return std::string(kWidths[Level - 1], ' ');
  // Level 6 gives 17 + 4 * 2 = 25 blanks.
  return std::string(17 + 4 * (Level - 4), ' ');
}

// AppendRow finds its fields by name, so each name in Layout.Columns must also be among
// Layout.AmountFields.
TWorkTableDef ufStatementTableDef(const TStatementLayout& Layout) {
  TWorkTableDef def;
  def.Fields.push_back({"Acct_Name", ftString, Layout.NameSize});
  def.Fields.push_back({"Acct_Flag", ftString, 1});
  if (Layout.JobNo) def.Fields.push_back({"Job_No", ftString, 10});
  def.Fields.push_back({"Level", ftSmallint});
  if (Layout.Department) def.Fields.push_back({"DEPARTMENT", ftSmallint});
  def.Fields.push_back({"FirstIndex", ftInteger});
  def.Fields.push_back({"Indexing", ftString, 16});
  for (const TWorkField& field : Layout.AmountFields) def.Fields.push_back(field);
  def.Fields.push_back({"SumLevel1", ftBoolean});
  // The section comes first in the key, so a total row sorted by "~" ends its own section and not
  // the whole table.
  def.Indexes.push_back({"byAcctNo", "FirstIndex;Indexing", false});
  if (Layout.ByIndexing) def.Indexes.push_back({"byIndexing", "Indexing;FirstIndex", false});
  return def;
}

Currency TStatementFigures::SectionSum(int Column, int Section) const {
  // Each side has the six slots of the income side, so a balance section above 3 passes this test
  // and reads as zero.
  if (Column < 0 || Column >= static_cast<int>(SectionSums.size()) || Section < 1 || Section > kIncomeSections) {
    return {};
  }
  return SectionSums[Column][Section - 1];
}

Currency TStatementFigures::PercentBase(int Column, int Section) const {
  // Must come before the next test, where group 1 of an analysis would match Section == 1 and take
  // that group alone as its base.
  if (ufIsAnalysisSide(Side)) return GrandTotal(Column);
  if (Side == TStatementSide::Income || Section == 1) return SectionSum(Column, 1);
  return LiabilitiesPlusEquity(Column);
}

// On the balance side, with liabilities of 300 and equity of 700, an amount of 150 in section 2
// gives 150 / 1000 * 100 = 15.
double TStatementFigures::Percent(Currency Amount, int Column, int Section) const {
  const Currency base = PercentBase(Column, Section);
  if (base == Currency()) return 0;
  return Amount.ToDouble() / base.ToDouble() * 100;
}

Currency TStatementFigures::ProfitThrough(int Column, int Section) const {
  // Revenue and other income add, the rest subtracts.
  Currency profit;
  // For section sums of 1000, 400, 200, 50, 30 and 60 the result is 600 through section 2, 400
  // through 3, 420 through 5 and 360 through 6. A Section above 6 stops at 6, one below 1 gives
  // zero.
  for (int s = 1; s <= Section && s <= kIncomeSections; ++s) {
    const Currency sum = SectionSum(Column, s);
    profit = (s == 1 || s == 4) ? profit + sum : profit - sum;
  }
  return profit;
}

Currency TStatementFigures::LiabilitiesPlusEquity(int Column) const {
  return SectionSum(Column, 2) + SectionSum(Column, 3);
}

Currency TStatementFigures::GrandTotal(int Column) const { return SectionSum(Column, 1) + SectionSum(Column, 2); }

// Detail rows and tree rows are kept in separate vectors until step 4, because the subtree sums
// must read detail rows only. Rows therefore receives all detail rows first, then the summary and
// total rows, not the order of the table's index.
TStatementFigures ParseTable(const TStatementSources& Sources, const TStatementLayout& Layout,
                             const TStatementWindows& Windows, const TStatementFill& Fill,
                             std::vector<TStatementRow>* Rows) {
  const TStatementSide side = Layout.Side;
  const std::size_t columns = Layout.Columns.size();
  TStatementFigures figures;
  figures.Side = side;
  figures.SectionSums.assign(columns, {});

  // Step 1: a detail row per detail account of the side with a line in a
  // window (or one the member always shows).
  const std::vector<TChartAccount> accounts = ReadChart(Sources.Chart);
  std::vector<TDetailSums> details = ReadDetails(accounts, Sources.Lines, Sources.History, side, columns, Windows);
  std::vector<TStatementRow> detailRows;
  for (TDetailSums& detail : details) {
    // An account without a line in a window is dropped unless AlwaysRow claims it; without that
    // function only InWindow counts.
    if (!detail.InWindow && !(Windows.AlwaysRow && Windows.AlwaysRow(detail.Account.No))) continue;
    TStatementRow row;
    row.AcctName = ufTreeIndent(detail.Account.Level) + detail.Account.Name;
    row.AcctFlag = "D";
    row.Level = detail.Account.Level;
    if (Fill.Department) row.Department = DepartmentOf(detail.Account.No);
    row.Section = detail.Section;
    row.Indexing = detail.Account.No;
    // Moves the sums out of details, so they must not be read there after this line.
    row.Amounts = std::move(detail.Sums);
    row.Percents.assign(columns, 0);
    // A row kept only by AlwaysRow gets no job number and so cannot keep its summary account in
    // step 3.
    if (Fill.ByJob && detail.InWindow) row.JobNo = Fill.JobNo;
    detailRows.push_back(std::move(row));
  }
  // What is changed here reaches section sums, subtree sums and percents, since all are computed
  // from detailRows afterwards. A row added here needs a Section of at least 1 and an amount per
  // column, because the next step indexes both.
  if (Fill.AfterDetails) Fill.AfterDetails(detailRows);

  // Step 2: section sums over the detail rows.
  for (const TStatementRow& row : detailRows) {
    for (std::size_t c = 0; c < columns; ++c) figures.SectionSums[c][row.Section - 1] += row.Amounts[c];
  }

  // Step 3: a summary row per summary account of the side, and a total row
  // after the subtree of each level-1 summary account. The subtree ends at
  // the next account of the same or a higher level in the side's chart.
  std::vector<TStatementRow> treeRows;
  std::vector<TChartAccount> sideChart;
  for (const TChartAccount& account : accounts) {
    if (InSideChart(side, account.No)) sideChart.push_back(account);
  }
  const auto translate = [&](std::string_view Text) {
    return Fill.Translate ? Fill.Translate(Text) : std::string(Text);
  };
  for (std::size_t at = 0; at < sideChart.size(); ++at) {
    const TChartAccount& account = sideChart[at];
    if (account.Flag != "S") continue;
    const int section = ufStatementSection(side, account.No);
    // Accounts of sideChart without a section get no row; they serve only as bounds for the
    // subtrees before them.
    if (section == 0) continue;
    std::string bound;
    const bool hasBound = SubtreeBound(sideChart, at, bound);
    if (Fill.ByJob && !SubtreeHasJobRow(detailRows, account.No, hasBound, bound)) continue;
    TStatementRow row;
    row.AcctName = ufTreeIndent(account.Level) + account.Name;
    row.AcctFlag = "S";
    row.Level = account.Level;
    row.Section = section;
    row.Indexing = account.No;
    row.Amounts = SubtreeSums(detailRows, columns, account.No, hasBound, bound);
    row.Percents.assign(columns, 0);
    treeRows.push_back(row);
    if (account.Level == 1) {
      TStatementRow total = row;
      total.AcctName = ufTreeIndent(account.Level) + (Fill.NameBeforeTotal ? account.Name + " " + translate("Subtotal")
                                                                           : translate("Total") + " " + account.Name);
      // The copy keeps the section, level and amounts of the heading. The flag "D" keeps it out of
      // the heading test in step 4, so the total row gets the percents that the heading does not.
      total.AcctFlag = "D";
      // After every account of the subtree and before the bound's own row;
      // "~" sorts after digits and letters when the subtree runs to the end.
      total.Indexing = hasBound && !bound.empty() ? bound.substr(0, bound.size() - 1) : std::string("~");
      // Tells total rows from detail rows, which also carry "D" but keep the default true.
      total.SumLevel1 = false;
      treeRows.push_back(std::move(total));
    }
  }

  // Step 4: percents of the revenue total (income side), of the balance
  // side's bases or of an analysis' grand total; a heading row has none.
  std::vector<TStatementRow> all = std::move(detailRows);
  all.insert(all.end(), std::make_move_iterator(treeRows.begin()), std::make_move_iterator(treeRows.end()));
  for (TStatementRow& row : all) {
    // Only the percents are zeroed; the heading row keeps its amounts.
    const bool heading = row.AcctFlag == "S" && row.Level == 1;
    for (std::size_t c = 0; c < columns; ++c) {
      row.Percents[c] = heading ? 0 : figures.Percent(row.Amounts[c], static_cast<int>(c), row.Section);
    }
  }

  // One commit for the fill instead of one per row.
  TTesselTable& work = Sources.Work;
  work.SetFiltered(false);
  upRunInTransaction(*work.Database(), [&] {
    for (const TStatementRow& row : all) AppendRow(work, Layout, row);
  });
  // Moved only after the appends, which still read the rows.
  if (Rows != nullptr) *Rows = std::move(all);
  return figures;
}

TStatementFigures ufLineFigures(TTesselTable& Chart, TTesselTable& Lines, const TStatementLayout& Layout,
                                const TLineWindow& Window) {
  TStatementWindows windows;
  windows.Journal = Window;
  const std::size_t columns = Layout.Columns.size();
  TStatementFigures figures;
  figures.Side = Layout.Side;
  figures.SectionSums.assign(columns, {});
  // Bounded stays false, so the journal is read in full and Window alone picks the lines. History,
  // AlwaysRow and AfterDetails play no part in these sums.
  for (const TDetailSums& detail : ReadDetails(ReadChart(Chart), Lines, nullptr, Layout.Side, columns, windows)) {
    for (std::size_t c = 0; c < columns; ++c) figures.SectionSums[c][detail.Section - 1] += detail.Sums[c];
  }
  return figures;
}

// Level 3, a ZeroCondition of "AMT <> 0)" and department 2 give "(((LEVEL <= 3)) and (AMT <> 0))
// and ((DEPARTMENT = 2))". Each step wraps the filter so far in parentheses before it adds a
// condition.
std::string ufStatementFilter(int Level, bool IncludeZero, std::string_view ZeroCondition, int Department) {
  std::string filter = "(LEVEL <= " + std::to_string(Level) + ")";
  if (!IncludeZero) filter = "(" + filter + ") and (" + std::string(ZeroCondition);
  if (Department > 0) filter = "(" + filter + ") and ((DEPARTMENT = " + std::to_string(Department) + "))";
  return filter;
}

double ufOneYearBefore(double Day) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Day, year, month, day);
  // The year before a leap year is never one itself, so 29 February could not be encoded there.
  if (month == 2 && day == 29) day = 28;
  TDateTime result = 0;
  // If the earlier date cannot be encoded, the result falls back to 365 days before.
  if (!TryEncodeDate(year - 1, month, day, result)) return Day - 365;
  return result;
}

}  // namespace norvik
