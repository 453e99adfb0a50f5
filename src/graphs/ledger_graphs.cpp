/*
 * Computes the five ledger graphs and supplies the query, writer and row-trimming helpers that
 * other graph computations share. Each Run reads its criteria by the graph key, walks journal,
 * document or budget rows, adds them up in memory and only then writes to the run's tables through
 * TGraphWriter. In the journal graphs the account number's first character picks the series; the
 * period graph takes the sign from the chart of accounts. The registration function at the end
 * must have run before these computations can be made.
 */
#include "graphs/ledger_graphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "common/date_helpers.h"
#include "platform/core/conversions.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reporting/report_utilities.h"

namespace norvik {

// ---- Shared by the graph computations ------------------------------------------------

std::unique_ptr<TTesselQuery> ufOpenGraphQuery(std::string_view Key, const std::vector<std::string>& Lines,
                                               bool SpliceCriteria) {
  // The criteria have to be in the SQL text before Open runs it. Graphs that pass false for
  // SpliceCriteria pick their dates row by row instead. The query comes back open and owned by the
  // caller.
  auto query = std::make_unique<TTesselQuery>(nullptr);
  query->SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : Lines) query->SQL().Add(line);
  if (SpliceCriteria) {
    std::string filter;
    upGetGraphCriteria(Key, filter);
    upSpliceWhere(*query, filter);
  }
  query->Open();
  return query;
}

TGraphWriter::TGraphWriter(const TGraphRun& Run, std::size_t Index) {
  Run.Tables->Bind(table_, Index);
  table_.Open();
}

void TGraphWriter::Add(const std::string& Legend, const std::vector<double>& Values) {
  upAppendGraphRow(table_, Legend, Values);
}

// Trims the first table only. With N = 10 and 14 rows, four row numbers are collected and deleted;
// with N of zero or less every row goes.
void upKeepFirstGraphRows(const TGraphRun& Run, int N) {
  // The rows past the first N are noted in the "byValue" order first and
  // deleted by row number after, so the walk never runs over a deletion.
  std::vector<int> surplus;
  {
    TCTable ranked(nullptr);
    Run.Tables->Bind(ranked, 0, "byValue");
    ranked.Open();
    int passed = 0;
    for (ranked.First(); !ranked.Eof(); ranked.Next()) {
      if (passed < N) {
        ++passed;
      } else {
        surplus.push_back(ranked.FieldByName("IND")->AsInteger());
      }
    }
  }
  if (surplus.empty()) return;
  TCTable table(nullptr);
  Run.Tables->Bind(table, 0);
  table.Open();
  for (const int row : surplus) {
    if (table.FindKey({Variant(row)})) table.Delete();
  }
}

TTranslateText ufKeepEnglish() {
  return [](std::string_view Text) { return std::string(Text); };
}

// ---- The ledger graphs ----------------------------------------------------------------

std::string ufGraphPeriodLegend(int Period, const TTranslateText& Translate) {
  return Translate("Period") + std::to_string(Period);
}

namespace {

// TPeriodSums has one slot more than this, so a period number indexes it directly and slot 0 stays
// unused. ValidPeriod guards the array before an amount is added.
constexpr int kPeriods = 12;
using TPeriodSums = std::array<Currency, kPeriods + 1>;  // by fiscal period 1..12

char AccountClass(const std::string& AcctNo) { return AcctNo.empty() ? '\0' : AcctNo[0]; }

Currency Money(TDataSet& Data, const char* Field) { return Data.FieldByName(Field)->AsCurrency(); }

bool ValidPeriod(int Period) { return Period >= 1 && Period <= kPeriods; }

// Turns the parallel sums into one row per period; the order of the pointers decides which sum
// lands in GraphValue, GraphValue2 and GraphValue3. Last must not exceed 12, and Series must fit
// the display's value count. A period without amounts still gets a row of zeros.
void WritePeriodRows(const TGraphRun& Run, int Last, const TTranslateText& Translate,
                     const std::vector<const TPeriodSums*>& Series) {
  TGraphWriter writer(Run);
  for (int p = 1; p <= Last; ++p) {
    std::vector<double> values;
    for (const TPeriodSums* sums : Series) values.push_back((*sums)[static_cast<std::size_t>(p)].ToDouble());
    writer.Add(ufGraphPeriodLegend(p, Translate), values);
  }
}

const std::vector<std::string>& JournalMonthLines() {
  // The "Order By" text has to stay the last entry, because TGraphBAbyM inserts its Where lines
  // just before it.
  static const std::vector<std::string> lines{"Select Acct_No,", "Debit_Amt, Credit_Amt,",
                                              "extract(month from Jour_Date) as JourMth,",
                                              "extract(year from Jour_Date) as JourYr", "From JOURDT",
                                              "Order By JourMth"};
  return lines;
}

// The fiscal period of a query row in the current fiscal year, else none.
std::optional<std::size_t> CurrentPeriodOf(TDataSet& Rows) {
  const int month = Rows.FieldByName("JourMth")->AsInteger();
  const int year = Rows.FieldByName("JourYr")->AsInteger();
  if (!ufInCurrentFiscalYear(month, year)) return std::nullopt;
  const int period = ufMonthToFiscalPeriod(month);
  if (!ValidPeriod(period)) return std::nullopt;
  return static_cast<std::size_t>(period);
}

// Splits the current fiscal year's journal lines by account class into three series: income from
// class 4, cost from 5, expenses from 6 and 8. All 12 periods are written, used or not.
class TGraphIEbyM : public TGraphComputation {
 public:
  explicit TGraphIEbyM(TTranslateText Translate) : translate_(std::move(Translate)) {}
  void Run(TGraphRun& Run) override {
    TPeriodSums income{}, cost{}, expenses{};
    auto query = ufOpenGraphQuery(Run.Key, JournalMonthLines(), true);
    for (query->First(); !query->Eof(); query->Next()) {
      const auto p = CurrentPeriodOf(*query);
      if (!p) continue;
      const Currency debit = Money(*query, "Debit_Amt");
      const Currency credit = Money(*query, "Credit_Amt");
      switch (AccountClass(query->FieldByName("Acct_No")->AsString())) {
        // Income grows on the credit side, costs and expenses on the debit side: a credit of 500
        // and a debit of 20 on class 4 accounts add 480.
        case '4': income[*p] += credit - debit; break;
        case '5': cost[*p] += debit - credit; break;
        case '6':
        case '8': expenses[*p] += debit - credit; break;
        default: break;
      }
    }
    WritePeriodRows(Run, kPeriods, translate_, {&income, &cost, &expenses});
  }

 private:
  TTranslateText translate_;
};

// Sets budgeted against actual expenses of the current fiscal year. The actual side comes from the
// journal through the spliced criteria; the budget side is read straight from its table, so the
// criteria do not narrow it.
class TGraphBAbyM : public TGraphComputation {
 public:
  explicit TGraphBAbyM(TTranslateText Translate) : translate_(std::move(Translate)) {}
  void Run(TGraphRun& Run) override {
    TPeriodSums budget{}, actual{};
    std::vector<std::string> lines = JournalMonthLines();
    // Works on a copy, so the shared lines stay as they are. The position end() - 1 puts the
    // condition between "From JOURDT" and "Order By JourMth", where SQL expects it.
    lines.insert(lines.end() - 1, {"Where  ((ACCT_NO >= '6' and ACCT_NO < '7') or",
                                   "(ACCT_NO >= '8' and ACCT_NO < '9'))"});
    auto query = ufOpenGraphQuery(Run.Key, lines, true);
    for (query->First(); !query->Eof(); query->Next()) {
      const char cls = AccountClass(query->FieldByName("Acct_No")->AsString());
      if (cls != '6' && cls != '8') continue;
      if (const auto p = CurrentPeriodOf(*query)) actual[*p] += Money(*query, "Debit_Amt") - Money(*query, "Credit_Amt");
    }
    TCTable budgets(nullptr);
    budgets.SetDatabaseName(kCompanyDatabase);
    budgets.SetTableName("BUDGET.DB");
    budgets.Open();
    const int year = ufCurrentFiscalYear();
    for (budgets.First(); !budgets.Eof(); budgets.Next()) {
      const char cls = AccountClass(budgets.FieldByName("Acct_No")->AsString());
      const int month = budgets.FieldByName("MONTH")->AsInteger();
      // The budget's month is its period as stored.
      if (budgets.FieldByName("YEAR")->AsInteger() != year || (cls != '6' && cls != '8') || !ValidPeriod(month)) continue;
      budget[static_cast<std::size_t>(month)] += Money(budgets, "BUDGET");
    }
    WritePeriodRows(Run, kPeriods, translate_, {&budget, &actual});
  }

 private:
  TTranslateText translate_;
};

// Writes assets, liabilities and their difference as the movement within each period, not as a
// running balance: 500 of assets and 200 of liabilities posted in period 2 give a worth of 300
// there, whatever period 1 held.
class TGraphNWbyM : public TGraphComputation {
 public:
  explicit TGraphNWbyM(TTranslateText Translate) : translate_(std::move(Translate)) {}
  void Run(TGraphRun& Run) override {
    const TDateTime asOf = ufGetGraphAsOfDate(Run.Key);
    TPeriodSums assets{}, liabilities{}, worth{};
    auto query = ufOpenGraphQuery(Run.Key,
                                  {"Select Acct_No,", "Debit_Amt, Credit_Amt, Jour_Date", "From JOURDT",
                                   "Where  (ACCT_NO >= '1' and ACCT_NO < '3')"},
                                  false);
    for (query->First(); !query->Eof(); query->Next()) {
      const TDateTime date = query->FieldByName("Jour_Date")->AsDateTime();
      // floor drops the time of day, so an entry made at 15:00 on the as-of day still counts.
      // Entries after that day or outside its fiscal year are skipped.
      if (std::floor(date) > std::floor(asOf) || !ufInFiscalYear(std::floor(date), std::floor(asOf))) continue;
      int year = 0, month = 0, day = 0;
      DecodeDate(date, year, month, day);
      const int p = ufMonthToFiscalPeriod(month);
      if (!ValidPeriod(p)) continue;
      const Currency debit = Money(*query, "Debit_Amt");
      const Currency credit = Money(*query, "Credit_Amt");
      const char cls = AccountClass(query->FieldByName("Acct_No")->AsString());
      if (cls == '1') assets[static_cast<std::size_t>(p)] += debit - credit;
      if (cls == '2') liabilities[static_cast<std::size_t>(p)] += credit - debit;
    }
    for (int p = 1; p <= kPeriods; ++p) {
      const auto i = static_cast<std::size_t>(p);
      worth[i] = assets[i] - liabilities[i];
    }
    int year = 0, month = 0, day = 0;
    DecodeDate(asOf, year, month, day);
    WritePeriodRows(Run, ufMonthToFiscalPeriod(month), translate_, {&worth, &assets, &liabilities});
  }

 private:
  TTranslateText translate_;
};

// Rounds to four decimals, halves away from zero: 12.34567 becomes 12.3457.
double Round4(double Value) { return std::round(Value * 10000.0) / 10000.0; }

// Builds the profit figures from invoice and expense documents instead of the journal. The dates
// are tested in inWindow, as neither query takes the spliced criteria. It fills two tables, so it
// needs the pair that display 2 creates.
class TGraphPLoss : public TGraphComputation {
 public:
  explicit TGraphPLoss(TTranslateText Translate) : translate_(std::move(Translate)) {}
  void Run(TGraphRun& Run) override {
    const TDateTime asOf = ufGetGraphAsOfDate(Run.Key);
    int year = 0, month = 0, day = 0;
    DecodeDate(asOf, year, month, day);
    // Month to date: the as-of date's year and month, up to its day.
    const auto inWindow = [&](TDateTime Date) {
      int y = 0, m = 0, d = 0;
      DecodeDate(Date, y, m, d);
      return y == year && m == month && d <= day;
    };
    Currency income;
    double cost = 0;
    auto lines = ufOpenGraphQuery(
        Run.Key,
        {"Select invodt.Part_Type, invodt.Ext_Price, invodt.Unit_Cost, invodt.Qty, invohd.Invo_Date",
         "From Invodt , Invohd", "Where ( invodt.Invohd_Id =  invohd.Invohd_Id ) and ( invodt.Part_Type <> 'B' )",
         "Order By Part_Type desc"},
        false);
    for (lines->First(); !lines->Eof(); lines->Next()) {
      if (!inWindow(lines->FieldByName("Invo_Date")->AsDateTime())) continue;
      income += Money(*lines, "Ext_Price");
      if (lines->FieldByName("Part_Type")->AsString() == "I") {
        cost += lines->FieldByName("Unit_Cost")->AsFloat() * lines->FieldByName("Qty")->AsFloat();
      }
    }
    Currency expenses;
    auto expenseLines = ufOpenGraphQuery(Run.Key,
                                         {"Select Expedt.Amount,  Expedt.Acct_Desc, Recehd.Rece_Date, Recehd.Recehd_ID",
                                          "From Expedt , Recehd", "Where ( Recehd.Recehd_ID = Expedt.Recehd_ID)",
                                          "Order By  Acct_Desc"},
                                         false);
    for (expenseLines->First(); !expenseLines->Eof(); expenseLines->Next()) {
      if (inWindow(expenseLines->FieldByName("Rece_Date")->AsDateTime())) expenses += Money(*expenseLines, "Amount");
    }
    const double gross = income.ToDouble() - cost;
    const double net = gross - expenses.ToDouble();
    {
      TGraphWriter first(Run, 0);
      first.Add(translate_("Gross Profit"), {Round4(gross)});
      first.Add(translate_("Total Income"), {Round4(income.ToDouble())});
      first.Add(translate_("Total Cost"), {Round4(cost)});
      first.Add(translate_("Total Expenses"), {Round4(expenses.ToDouble())});
      first.Add(translate_("Net Income"), {Round4(net)});
    }
    TGraphWriter second(Run, 1);
    second.Add(translate_("Total Cost"), {Round4(cost)});
    second.Add(translate_("Total Expenses"), {Round4(expenses.ToDouble())});
    second.Add(translate_("Net Income"), {Round4(net)});
  }

 private:
  TTranslateText translate_;
};

// One row of the income statement condensed by the period graph.
struct TStatementRow {
  std::string Name;
  bool Summary = false;
  int Level = 0;
  int FirstIndex = 0;  // 1..5 for the classes 4..8
  std::string Indexing;
  Currency Amount;
};

struct TChartAccount {
  std::string No;
  std::string Name;
  bool Summary = false;
  int Level = 0;
  bool Debit = false;
};

// Maps class 4 to 1 and class 8 to 5; anything else gives 0, which callers treat as outside the
// statement.
int ClassNumber(const std::string& AcctNo) {
  const char cls = AccountClass(AcctNo);
  return cls >= '4' && cls <= '8' ? cls - '3' : 0;
}

// Condenses the chosen period's journal into gross profit, net profit and one row per level 1
// account outside class 4. The steps depend on their order: detail rows first, then class totals,
// then summary rows, and last the pointers for sorting.
class TGraphIEbyP : public TGraphComputation {
 public:
  explicit TGraphIEbyP(TTranslateText Translate) : translate_(std::move(Translate)) {}
  void Run(TGraphRun& Run) override {
    TDateTime from = 0, to = 0;
    upGetGraphPeriod(Run.Key, from, to);
    const std::vector<TChartAccount> chart = ReadChart();
    std::vector<TStatementRow> rows = DetailRows(chart, from, to);
    std::array<Currency, 6> totals{};
    // Taken before the summary rows join the list; afterwards the same amounts would count twice.
    // FirstIndex is 1 to 5 here, so it fits the six slots.
    for (const TStatementRow& row : rows) totals[static_cast<std::size_t>(row.FirstIndex)] += row.Amount;
    AddSummaryRows(chart, rows);
    const Currency gross = totals[1] - totals[2];
    const Currency net = gross - totals[3];
    // Set before the early return below, so it holds even when nothing is written. Income 1000,
    // cost 700 and expenses 400 give gross 300 and net -100, hence a loss.
    Run.Loss = gross < Currency() || net < Currency();

    // These pointers lead into rows, so rows must not grow from here on.
    std::vector<const TStatementRow*> shown;
    for (const TStatementRow& row : rows) {
      if (row.Level == 1 && row.FirstIndex != 1) shown.push_back(&row);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const TStatementRow* A, const TStatementRow* B) {
      if (A->FirstIndex != B->FirstIndex) return A->FirstIndex < B->FirstIndex;
      return CompareText(A->Indexing, B->Indexing) < 0;
    });
    // Without a row to show the table stays empty, and the two profit rows are not written either.
    if (shown.empty()) return;
    TGraphWriter writer(Run);
    writer.Add(translate_("Gross Profit"), {gross.ToDouble()});
    writer.Add(translate_("Net Profit"), {net.ToDouble()});
    for (const TStatementRow* row : shown) writer.Add(row->Name, {row->Amount.ToDouble()});
  }

 private:
  static std::vector<TChartAccount> ReadChart() {
    TCTable table(nullptr);
    table.SetDatabaseName(kCompanyDatabase);
    table.SetTableName("Glchart.DB");
    table.SetIndexName("byACCT_NO");
    table.Open();
    std::vector<TChartAccount> chart;
    for (table.First(); !table.Eof(); table.Next()) {
      TChartAccount account;
      account.No = table.FieldByName("Acct_No")->AsString();
      account.Name = Trim(table.FieldByName("Acct_Name")->AsString());
      account.Summary = table.FieldByName("Acct_Flag")->AsString() == "S";
      account.Level = table.FieldByName("Acct_Leve")->AsInteger();
      account.Debit = table.FieldByName("Debi_Acct")->AsBoolean();
      chart.push_back(std::move(account));
    }
    return chart;
  }

  // One row per detail account of the classes 4..8 with a line in the period.
  static std::vector<TStatementRow> DetailRows(const std::vector<TChartAccount>& Chart, TDateTime From, TDateTime To) {
    struct TLines {
      std::string FirstName;
      Currency Debit;
      Currency Credit;
      bool InPeriod = false;
    };
    std::map<std::string, TLines> lines;
    TCTable journal(nullptr);
    journal.SetDatabaseName(kCompanyDatabase);
    journal.SetTableName("JOURDT.DB");
    journal.SetIndexName("byACCT_NO");
    journal.Open();
    for (journal.First(); !journal.Eof(); journal.Next()) {
      const std::string acct = journal.FieldByName("Acct_No")->AsString();
      if (ClassNumber(acct) == 0) continue;
      // The entry is made before the date test, so the name is that of the account's first line in
      // index order, even when that line lies outside the period.
      auto [entry, first] = lines.try_emplace(acct);
      if (first) entry->second.FirstName = Trim(journal.FieldByName("Acct_Name")->AsString());
      const TDateTime date = journal.FieldByName("Jour_Date")->AsDateTime();
      if (date < From || date > To) continue;
      // Tells an account whose lines cancel out, which still gets a row of zero, from one with no
      // line in the period, which gets none.
      entry->second.InPeriod = true;
      entry->second.Debit += Money(journal, "Debit_Amt");
      entry->second.Credit += Money(journal, "Credit_Amt");
    }
    std::vector<TStatementRow> rows;
    for (const TChartAccount& account : Chart) {
      const int cls = ClassNumber(account.No);
      if (account.Summary || cls == 0) continue;
      const auto found = lines.find(account.No);
      if (found == lines.end() || !found->second.InPeriod) continue;
      const TLines& sums = found->second;
      // A debit account with debits of 300 and credits of 50 gives 250; a credit account with the
      // same lines gives -250.
      rows.push_back({sums.FirstName, false, account.Level, cls, account.No,
                      account.Debit ? sums.Debit - sums.Credit : sums.Credit - sums.Debit});
    }
    return rows;
  }

  // A summary account sums the rows between itself and the next account of
  // its level; the last section of the chart has no account after it and
  // runs to the end, so its last account is counted too.
  static void AddSummaryRows(const std::vector<TChartAccount>& Chart, std::vector<TStatementRow>& Rows) {
    for (std::size_t i = 0; i < Chart.size(); ++i) {
      const TChartAccount& account = Chart[i];
      if (!account.Summary) continue;
      std::optional<std::string> upper;
      // Take summary 5000 at level 1, then 5100 and 5200 at level 2, then 6000 at level 1: upper
      // becomes 6000, and the sum covers 5100 and 5200.
      for (std::size_t j = i + 1; j < Chart.size(); ++j) {
        if (Chart[j].Level == account.Level) {
          upper = Chart[j].No;
          break;
        }
      }
      Currency sum;
      bool any = false;
      for (const TStatementRow& row : Rows) {
        // Rows also holds summaries added in earlier rounds. The chart is read in account order,
        // so their numbers are lower than this one and the first test keeps them out of the sum.
        if (row.Indexing > account.No && (!upper || row.Indexing < *upper)) {
          sum += row.Amount;
          any = true;
        }
      }
      const int cls = ClassNumber(account.No);
      if (cls != 0 && any) Rows.push_back({account.Name, true, account.Level, cls, account.No, sum});
    }
  }

  TTranslateText translate_;
};

template <typename T>
TGraphComputationFactory Factory(const TTranslateText& Translate) {
  // Captures its own copy of the translator, so the factory can outlive the caller's object; each
  // call builds a fresh computation.
  return [Translate] { return std::make_unique<T>(Translate); };
}

}  // namespace

void upRegisterLedgerGraphs(const TTranslateText& Translate) {
  RegisterGraphComputation("TGraphIEbyM", Factory<TGraphIEbyM>(Translate));
  RegisterGraphComputation("TGraphBAbyM", Factory<TGraphBAbyM>(Translate));
  RegisterGraphComputation("TGraphNWbyM", Factory<TGraphNWbyM>(Translate));
  RegisterGraphComputation("TGraphPLoss", Factory<TGraphPLoss>(Translate));
  RegisterGraphComputation("TGraphIEbyP", Factory<TGraphIEbyP>(Translate));
}

}  // namespace norvik
