// The trial balance's fill against SQLite computing the same rows.
//
// The books' journal lines (bench/books: 1,000,000 at scale 1) are loaded
// into a fresh company's JOURDT: an amount above zero as the debit, any
// other as the credit (the other side zero), DAY as Jour_Date. Their 200
// accounts make the chart, spread over the nine classes in order: a level-1
// head per class (1000, 2000 ...), a level-2 summary per ten accounts (1100,
// 1200 ...) and the detail accounts below it (1101 ... 1110). SQLite holds
// the same chart and lines, with the engine's indexes of both tables, amounts
// as whole ten-thousandths and dates as the engine's day numbers.
//
// ReportTrialBalance: the fill of the trial balance for March of the books'
// second year (2025): on the engine the report's own routine over the
// report's tables (the chart, the lines linked to it, the work table in the
// id database), emptying the work table first; on SQLite one transaction
// that empties a table of the same columns and fills it with two INSERT ...
// SELECT statements, the detail rows grouped from the lines and the summary
// rows from the detail rows of each subtree. Neither side flushes the work
// table row by row (SQLite runs with synchronous=OFF; the engine writes the
// work rows in one transaction). Both sides run NORVIK_BENCH_REPETITIONS times (default 3)
// after one warming run each; the figures are the medians. The rows of the
// two work tables are then compared (count and an order-free checksum); a
// difference fails the case. Target: engine time within 1.5x SQLite's.
//
// ReportIncomeStatement: the fill of "IComeStatement" for the same month:
// on the engine the statement's own routine (detail rows of the income side,
// section sums, summary and total rows over each subtree, percents of the
// revenue total); on SQLite one transaction that empties a table of the same
// columns and fills it with INSERT ... SELECT statements (the detail rows,
// the summary and total rows from the detail rows of each subtree, the
// percents), then reads the section sums and the net profit. Rows, section
// sums and net profit are compared as for the trial balance.
//
// Under a `perf record --control` (perf_switch.h) the profile holds the
// engine's fills alone.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "books_journal.h"
#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_db_dataset.h"
#include "perf_switch.h"
#include "platform/core/date_time.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "reports/common/work_tables.h"
#include "reports/ledger/statements.h"
#include "reports/ledger/trial_balance.h"
#include "support/fixture_company.h"

namespace norvik::bench {
namespace {

constexpr double kTarget = 1.5;
// Days from 1899-12-30 to 2024-01-01, the books' first day.
constexpr int kBooksDayZero = 45292;

int Repetitions() {
  const char* text = std::getenv("NORVIK_BENCH_REPETITIONS");
  return text != nullptr ? std::max(1, std::atoi(text)) : 3;
}

// ---- The chart ------------------------------------------------------------------------

struct TChartRow {
  std::string AcctNo, Name, Type;
  int Level = 3;
  bool Summary = false;
  bool Debit = true;
};

const char* const kClassNames[] = {"Assets",  "Liabilities",    "Equity",         "Revenues",  "Cost",
                                   "Expenses", "Other Income", "Other Expenses", "Income Tax"};

int ClassOf(int Account) { return 1 + Account * 9 / BooksAccounts(); }

// The detail account number of the books' account index (0 .. 199).
std::string DetailNo(int Account) {
  const int cls = ClassOf(Account);
  int first = 0;
  while (ClassOf(first) != cls) ++first;
  const int within = Account - first;
  return std::to_string(cls * 1000 + (within / 10 + 1) * 100 + within % 10 + 1);
}

std::vector<TChartRow> Chart() {
  std::vector<TChartRow> rows;
  for (int account = 0; account < BooksAccounts(); ++account) {
    const int cls = ClassOf(account);
    const bool debit = cls == 1 || cls == 5 || cls == 6 || cls == 8 || cls == 9;
    const std::string type = kClassNames[cls - 1];
    const std::string no = DetailNo(account);
    if (account == 0 || ClassOf(account - 1) != cls) {
      rows.push_back({std::to_string(cls * 1000), type, type, 1, true, debit});
    }
    if (no.back() == '1' && no[no.size() - 2] == '0') {
      rows.push_back({no.substr(0, 2) + "00", type + " " + no.substr(1, 1), type, 2, true, debit});
    }
    rows.push_back({no, "Account " + no, type, 3, false, debit});
  }
  return rows;
}

// ---- One journal line -----------------------------------------------------------------

struct TLine {
  std::int32_t Id = 0;
  std::int32_t Date = 0;  // the engine's day number
  std::string AcctNo, Memo;
  std::int64_t Debit = 0, Credit = 0;  // ten-thousandths
};

TLine Line(std::int32_t Id) {
  static const std::vector<std::string> numbers = [] {
    std::vector<std::string> n;
    for (int a = 0; a < BooksAccounts(); ++a) n.push_back(DetailNo(a));
    return n;
  }();
  const TBooksJournalLine row = BooksJournalLine(Id);
  TLine line;
  line.Id = Id;
  line.Date = kBooksDayZero + row.Day;
  line.AcctNo = numbers[static_cast<std::size_t>(row.Account)];
  const std::int64_t amount = std::llround(row.Amount * 100) * 100;
  if (amount > 0) {
    line.Debit = amount;
  } else {
    line.Credit = -amount;
  }
  line.Memo = row.Memo;
  return line;
}

// Six characters of base 36: the keys of JOURDT are strings of 6.
std::string Key(std::int32_t Value) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string key(6, '0');
  for (int i = 5; i >= 0 && Value > 0; --i, Value /= 36) key[static_cast<std::size_t>(i)] = digits[Value % 36];
  return key;
}

// ---- The engine -----------------------------------------------------------------------

void LoadEngine() {
  TCTable chart(nullptr);
  chart.SetDatabaseName("Norvikdbase");
  chart.SetTableName("GLCHART.DB");
  chart.Open();
  upRunInTransaction(*chart.Database(), [&] {
    for (chart.First(); !chart.Eof();) chart.Delete();
    int id = 0;
    for (const TChartRow& row : Chart()) {
      chart.Append();
      chart.FieldByName("GLCHART_ID")->SetAsString(Key(++id));
      chart.FieldByName("ACCT_NO")->SetAsString(row.AcctNo);
      chart.FieldByName("ACCT_NAME")->SetAsString(row.Name);
      chart.FieldByName("ACCT_TYPE")->SetAsString(row.Type);
      chart.FieldByName("ACCT_LEVE")->SetAsInteger(row.Level);
      chart.FieldByName("ACCT_FLAG")->SetAsString(row.Summary ? "S" : "D");
      chart.FieldByName("DEBI_ACCT")->SetAsBoolean(row.Debit);
      chart.Post();
    }
  });
  chart.Close();
  TCTable lines(nullptr);
  lines.SetDatabaseName("Norvikdbase");
  lines.SetTableName("JOURDT.DB");
  lines.Open();
  const std::int32_t count = BooksJournalRows();
  constexpr std::int32_t kBatch = 50000;
  for (std::int32_t start = 1; start <= count; start += kBatch) {
    upRunInTransaction(*lines.Database(), [&] {
      for (std::int32_t id = start; id < start + kBatch && id <= count; ++id) {
        const TLine line = Line(id);
        lines.Append();
        lines.FieldByName("JourDt_Id")->SetAsString(Key(id));
        lines.FieldByName("JourHd_Id")->SetAsString(Key((id + 4) / 5));
        lines.FieldByName("Jour_No")->SetAsString(std::to_string((id + 4) / 5));
        lines.FieldByName("Jour_Type")->SetAsString("GE");
        lines.FieldByName("Jour_Date")->SetAsDateTime(line.Date);
        lines.FieldByName("Acct_No")->SetAsString(line.AcctNo);
        lines.FieldByName("Debit_Amt")->SetAsCurrency(Currency::FromRaw(line.Debit));
        lines.FieldByName("Credit_Amt")->SetAsCurrency(Currency::FromRaw(line.Credit));
        lines.FieldByName("Jour_Desc")->SetAsString(line.Memo);
        lines.Post();
      }
    });
  }
  lines.Close();
}

// The report's tables: the chart, the lines linked to it, the work table.
class TEngineReport {
 public:
  TEngineReport() {
    chart_.SetDatabaseName("Norvikdbase");
    chart_.SetTableName("GLCHART.DB");
    chart_.SetIndexName("byACCT_NO");
    chartSource_.SetDataSet(&chart_);
    chart_.Open();
    lines_.SetDatabaseName("Norvikdbase");
    lines_.SetTableName("JOURDT.DB");
    lines_.SetIndexName("byACCT_NO");
    lines_.Open();
    lines_.SetMasterFields("ACCT_NO");
    lines_.SetMasterSource(&chartSource_);
    work_.SetIndexName("byAcct_No");
    tables_.Create(work_, ufTrialBalanceTableDef());
    work_.Open();
  }

  void Fill(TDateTime From, TDateTime To) {
    if (!tables_.EmptyAll()) throw std::runtime_error("the work table could not be emptied");
    ParseTable({chart_, lines_, work_}, From, To);
  }
  TCTable& Work() { return work_; }

 private:
  TCTable chart_{nullptr};
  TDataSource chartSource_{nullptr};
  TCTable lines_{nullptr};
  TCTable work_{nullptr};
  TWorkTables tables_;
};

// ---- SQLite ---------------------------------------------------------------------------

void CheckSqlite(sqlite3* Db, int Code, int Expected = SQLITE_OK) {
  if (Code != Expected) throw std::runtime_error(sqlite3_errmsg(Db));
}

// The rows of a work table and an order-free sum of their hashes.
struct TChecksum {
  std::int64_t Rows = 0;
  std::uint64_t Sum = 0;
  void Add(std::uint64_t Hash) {
    ++Rows;
    Sum += Hash;
  }
};

void Exec(sqlite3* Db, const std::string& Sql) {
  char* error = nullptr;
  if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(Sql + ": " + message);
  }
}

void LoadSqlite(sqlite3* Db) {
  Exec(Db, "PRAGMA journal_mode=DELETE");
  Exec(Db, "PRAGMA synchronous=OFF");
  Exec(Db,
       "CREATE TABLE GLCHART (GLCHART_ID TEXT PRIMARY KEY, ACCT_NO TEXT, ACCT_NAME TEXT, ACCT_TYPE TEXT, "
       "ACCT_LEVE INTEGER, ACCT_FLAG TEXT, DEBI_ACCT INTEGER)");
  Exec(Db, "CREATE UNIQUE INDEX GLCHART_byACCT_NO ON GLCHART (ACCT_NO)");
  Exec(Db,
       "CREATE TABLE JOURDT (JourDt_Id TEXT, JourHd_Id TEXT, Jour_No TEXT, Jour_Type TEXT, Jour_Date INTEGER, "
       "Acct_No TEXT, Debit_Amt INTEGER, Credit_Amt INTEGER, Jour_Desc TEXT, PRIMARY KEY (JourHd_Id, JourDt_Id))");
  Exec(Db, "CREATE INDEX JOURDT_JourDt_Id ON JOURDT (JourDt_Id)");
  Exec(Db, "CREATE INDEX JOURDT_byACCT_NO ON JOURDT (Acct_No)");
  Exec(Db, "CREATE INDEX JOURDT_cpAcctNoDate ON JOURDT (Acct_No, Jour_Date)");
  Exec(Db, "CREATE INDEX JOURDT_JourHd_Id ON JOURDT (JourHd_Id)");
  Exec(Db,
       "CREATE TABLE TB (IND INTEGER PRIMARY KEY, Acct_No TEXT, Acct_Type TEXT, Acct_Name TEXT, Acct_Leve INTEGER, "
       "Acct_Flag TEXT, BeginningDebit INTEGER, BeginningCredit INTEGER, CurrentDebit INTEGER, "
       "CurrentCredit INTEGER, NumberDebit INTEGER, NumberCredit INTEGER, EndingDebit INTEGER, "
       "EndingCredit INTEGER)");
  Exec(Db, "CREATE INDEX TB_byAcct_No ON TB (Acct_No COLLATE NOCASE)");
  Exec(Db, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(Db, "INSERT INTO GLCHART VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
  int id = 0;
  for (const TChartRow& row : Chart()) {
    sqlite3_bind_text(insert, 1, Key(++id).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, row.AcctNo.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, row.Name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, row.Type.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 5, row.Level);
    sqlite3_bind_text(insert, 6, row.Summary ? "S" : "D", -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 7, row.Debit ? 1 : 0);
    CheckSqlite(Db, sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_prepare_v2(Db, "INSERT INTO JOURDT VALUES (?, ?, ?, 'GE', ?, ?, ?, ?, ?)", -1, &insert, nullptr);
  const std::int32_t count = BooksJournalRows();
  for (std::int32_t i = 1; i <= count; ++i) {
    const TLine line = Line(i);
    sqlite3_bind_text(insert, 1, Key(i).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, Key((i + 4) / 5).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, std::to_string((i + 4) / 5).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, line.Date);
    sqlite3_bind_text(insert, 5, line.AcctNo.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 6, line.Debit);
    sqlite3_bind_int64(insert, 7, line.Credit);
    sqlite3_bind_text(insert, 8, line.Memo.c_str(), -1, SQLITE_TRANSIENT);
    CheckSqlite(Db, sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(Db, "COMMIT");
  Exec(Db, "ANALYZE");
}

// The detail rows: lines up to the period's end grouped by account, the
// accounts with a non-zero line in the period kept, the net on its side.
constexpr const char* kDetailSql =
    "INSERT INTO TB (Acct_No, Acct_Type, Acct_Name, Acct_Leve, Acct_Flag, BeginningDebit, BeginningCredit, "
    "CurrentDebit, CurrentCredit, NumberDebit, NumberCredit, EndingDebit, EndingCredit) "
    "SELECT c.ACCT_NO, c.ACCT_TYPE, c.ACCT_NAME, c.ACCT_LEVE, 'D', s.bd, s.bc, s.cd, s.cc, s.nd, s.nc, "
    "CASE WHEN s.bd + s.cd - s.bc - s.cc > 0 THEN s.bd + s.cd - s.bc - s.cc END, "
    "CASE WHEN s.bd + s.cd - s.bc - s.cc <= 0 THEN s.bc + s.cc - s.bd - s.cd END "
    "FROM GLCHART c JOIN (SELECT Acct_No, "
    "SUM(CASE WHEN Jour_Date < ?1 THEN Debit_Amt ELSE 0 END) AS bd, "
    "SUM(CASE WHEN Jour_Date < ?1 THEN Credit_Amt ELSE 0 END) AS bc, "
    "SUM(CASE WHEN Jour_Date >= ?1 THEN Debit_Amt ELSE 0 END) AS cd, "
    "SUM(CASE WHEN Jour_Date >= ?1 THEN Credit_Amt ELSE 0 END) AS cc, "
    "SUM(Jour_Date >= ?1 AND Debit_Amt <> 0) AS nd, SUM(Jour_Date >= ?1 AND Credit_Amt <> 0) AS nc "
    "FROM JOURDT WHERE Jour_Date <= ?2 GROUP BY Acct_No) s ON s.Acct_No = c.ACCT_NO "
    "WHERE c.ACCT_FLAG = 'D' AND (s.nd > 0 OR s.nc > 0)";

// The summary rows: the detail rows after each summary account up to the
// next account of its level or higher ('~' sorts after every number).
constexpr const char* kSummarySql =
    "INSERT INTO TB (Acct_No, Acct_Type, Acct_Name, Acct_Leve, Acct_Flag, BeginningDebit, BeginningCredit, "
    "CurrentDebit, CurrentCredit, NumberDebit, NumberCredit, EndingDebit, EndingCredit) "
    "SELECT s.ACCT_NO, s.ACCT_TYPE, s.ACCT_NAME, s.ACCT_LEVE, 'S', SUM(t.BeginningDebit), "
    "SUM(t.BeginningCredit), SUM(t.CurrentDebit), SUM(t.CurrentCredit), SUM(t.NumberDebit), SUM(t.NumberCredit), "
    "SUM(IFNULL(t.EndingDebit, 0)), SUM(IFNULL(t.EndingCredit, 0)) "
    "FROM GLCHART s JOIN TB t ON t.Acct_Flag = 'D' AND t.Acct_No > s.ACCT_NO AND t.Acct_No < IFNULL("
    "(SELECT MIN(n.ACCT_NO) FROM GLCHART n WHERE n.ACCT_NO > s.ACCT_NO AND n.ACCT_LEVE <= s.ACCT_LEVE), '~') "
    "WHERE s.ACCT_FLAG = 'S' GROUP BY s.ACCT_NO";

void FillSqlite(sqlite3* Db, std::int32_t From, std::int32_t To) {
  Exec(Db, "BEGIN");
  Exec(Db, "DELETE FROM TB");
  sqlite3_stmt* detail = nullptr;
  CheckSqlite(Db, sqlite3_prepare_v2(Db, kDetailSql, -1, &detail, nullptr));
  sqlite3_bind_int(detail, 1, From);
  sqlite3_bind_int(detail, 2, To);
  CheckSqlite(Db, sqlite3_step(detail), SQLITE_DONE);
  sqlite3_finalize(detail);
  Exec(Db, kSummarySql);
  Exec(Db, "COMMIT");
}

// ---- The checksums of the two work tables ------------------------------------------------

// The columns compared, in order: five texts and integers, then eight figures.
const char* const kColumns[] = {"Acct_No",        "Acct_Type",    "Acct_Name",    "Acct_Leve",    "Acct_Flag",
                                "BeginningDebit", "BeginningCredit", "CurrentDebit", "CurrentCredit", "NumberDebit",
                                "NumberCredit",   "EndingDebit",  "EndingCredit"};

std::uint64_t Hash(const std::string& Text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : Text) h = (h ^ c) * 1099511628211ull;
  return h;
}

TChecksum EngineRows(TCTable& Work) {
  TChecksum sum;
  Work.SetFiltered(false);
  for (Work.First(); !Work.Eof(); Work.Next()) {
    std::string row;
    for (const char* column : kColumns) {
      const TField* field = Work.FieldByName(column);
      if (field->IsNull()) {
        row += "N|";
      } else if (field->DataType() == ftCurrency) {
        row += std::to_string(field->AsCurrency().Raw()) + "|";
      } else {
        row += field->AsString() + "|";
      }
    }
    sum.Add(Hash(row));
  }
  return sum;
}

TChecksum SqliteRows(sqlite3* Db) {
  std::string sql = "SELECT ";
  for (const char* column : kColumns) sql += std::string(column) + (column == kColumns[12] ? "" : ", ");
  sqlite3_stmt* select = nullptr;
  CheckSqlite(Db, sqlite3_prepare_v2(Db, (sql + " FROM TB").c_str(), -1, &select, nullptr));
  TChecksum sum;
  while (sqlite3_step(select) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < 13; ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, i));
      row += text == nullptr ? std::string("N|") : std::string(text) + "|";
    }
    sum.Add(Hash(row));
  }
  sqlite3_finalize(select);
  return sum;
}

// The run's summary line, printed after the benchmark's table (bench/run
// keeps what a program prints after its last row).
struct TSummaryLine {
  std::string Text;
  ~TSummaryLine() {
    if (!Text.empty()) std::printf("%s\n", Text.c_str());
  }
  void Add(const std::string& Line) { Text += (Text.empty() ? "" : "\n") + Line; }
};
TSummaryLine gSummary;

double Seconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

void BM_ReportTrialBalance(benchmark::State& State) {
  TPerfSwitch perf;
  for (auto _ : State) {
    State.PauseTiming();
    test::TFixtureCompany company;
    LoadEngine();
    sqlite3* db = nullptr;
    if (sqlite3_open((company.CompanyFolder() + "compare.db").c_str(), &db) != SQLITE_OK) {
      State.SkipWithError("cannot open the SQLite file");
      break;
    }
    LoadSqlite(db);
    const TDateTime from = EncodeDate(2025, 3, 1);
    const TDateTime to = EncodeDate(2025, 3, 31);
    TEngineReport report;
    report.Fill(from, to);
    FillSqlite(db, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
    std::vector<double> engine, sqlite;
    State.ResumeTiming();
    for (int r = 0; r < Repetitions(); ++r) {
      auto start = std::chrono::steady_clock::now();
      perf.Enable();
      report.Fill(from, to);
      perf.Disable();
      engine.push_back(Seconds(start));
      start = std::chrono::steady_clock::now();
      FillSqlite(db, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
      sqlite.push_back(Seconds(start));
    }
    State.PauseTiming();
    const TChecksum engineRows = EngineRows(report.Work());
    const TChecksum sqliteRows = SqliteRows(db);
    sqlite3_close(db);
    const double ratio = Median(engine) / Median(sqlite);
    State.counters["lines"] = BooksJournalRows();
    State.counters["engine_s"] = Median(engine);
    State.counters["sqlite_s"] = Median(sqlite);
    State.counters["ratio"] = ratio;
    State.counters["rows"] = static_cast<double>(engineRows.Rows);
    State.counters["rows_match"] = engineRows.Rows == sqliteRows.Rows && engineRows.Sum == sqliteRows.Sum;
    char line[400];
    std::snprintf(line, sizeof line,
                  "ReportTrialBalance over %d journal lines: engine %.3f s, SQLite %.3f s, engine/SQLite time = %.2f "
                  "(target <= %.1f: %s); rows %lld engine, %lld SQLite; checksums %s",
                  BooksJournalRows(), Median(engine), Median(sqlite), ratio, kTarget,
                  ratio <= kTarget ? "met" : "missed", static_cast<long long>(engineRows.Rows),
                  static_cast<long long>(sqliteRows.Rows), engineRows.Sum == sqliteRows.Sum ? "equal" : "DIFFER");
    gSummary.Add(line);
    if (engineRows.Rows != sqliteRows.Rows || engineRows.Sum != sqliteRows.Sum) {
      State.SkipWithError("the two sides computed other rows (count or checksum)");
    }
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ReportTrialBalance)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- The income statement ------------------------------------------------------------

class TEngineStatement {
 public:
  TEngineStatement() {
    chart_.SetDatabaseName("Norvikdbase");
    chart_.SetTableName("GLCHART.DB");
    chart_.SetIndexName("byACCT_NO");
    chartSource_.SetDataSet(&chart_);
    chart_.Open();
    lines_.SetDatabaseName("Norvikdbase");
    lines_.SetTableName("JOURDT.DB");
    lines_.SetIndexName("byACCT_NO");
    lines_.Open();
    lines_.SetMasterFields("ACCT_NO");
    lines_.SetMasterSource(&chartSource_);
    work_.SetIndexName("byAcctNo");
    tables_.Create(work_, ufStatementTableDef(ufStatementLayout(TStatementMember::IComeStatement)));
    work_.Open();
  }

  TStatementFigures Fill(TDateTime From, TDateTime To) {
    if (!tables_.EmptyAll()) throw std::runtime_error("the work table could not be emptied");
    TStatementRun run;
    run.From = From;
    run.To = To;
    return ParseStatement({chart_, lines_, nullptr, work_}, TStatementMember::IComeStatement, run);
  }
  TCTable& Work() { return work_; }

 private:
  TCTable chart_{nullptr};
  TDataSource chartSource_{nullptr};
  TCTable lines_{nullptr};
  TCTable work_{nullptr};
  TWorkTables tables_;
};

// The leading blanks of a row of the tree by its level.
#define NORVIK_INDENT(level)                                                                          \
  "substr('                                                            ', 1, CASE WHEN " level       \
  " < 1 THEN 4 WHEN " level " <= 2 THEN 4 * " level " WHEN " level " = 3 THEN 13 ELSE 17 + 4 * (" level \
  " - 4) END)"

constexpr const char* kStatementTableSql =
    "CREATE TABLE IST (IND INTEGER PRIMARY KEY, Acct_Name TEXT, Acct_Flag TEXT, Level INTEGER, DEPARTMENT INTEGER, "
    "FirstIndex INTEGER, Indexing TEXT, MTDAmt INTEGER, MTDPct REAL, SumLevel1 INTEGER)";

// Detail rows: the income side's detail accounts with a line in the period.
constexpr const char* kStatementDetailSql =
    "INSERT INTO IST (Acct_Name, Acct_Flag, Level, DEPARTMENT, FirstIndex, Indexing, MTDAmt, SumLevel1) "
    "SELECT " NORVIK_INDENT("c.ACCT_LEVE") " || c.ACCT_NAME, 'D', c.ACCT_LEVE, "
    "CASE WHEN substr(c.ACCT_NO, -1) BETWEEN '0' AND '9' THEN CAST(substr(c.ACCT_NO, -1) AS INTEGER) ELSE 0 END, "
    "unicode(c.ACCT_NO) - 51, c.ACCT_NO, CASE WHEN c.DEBI_ACCT THEN s.d - s.c ELSE s.c - s.d END, 1 "
    "FROM GLCHART c JOIN (SELECT Acct_No, SUM(Debit_Amt) AS d, SUM(Credit_Amt) AS c FROM JOURDT "
    "WHERE Jour_Date BETWEEN ?1 AND ?2 GROUP BY Acct_No) s ON s.Acct_No = c.ACCT_NO "
    "WHERE c.ACCT_FLAG = 'D' AND substr(c.ACCT_NO, 1, 1) BETWEEN '4' AND '9'";

// Summary rows and the total rows of level-1 accounts: the detail rows
// after the account up to the next account of its level or higher on the
// income side; a total row's key is that bound less its last character.
constexpr const char* kStatementTreeSql =
    "INSERT INTO IST (Acct_Name, Acct_Flag, Level, DEPARTMENT, FirstIndex, Indexing, MTDAmt, SumLevel1) "
    "WITH b AS (SELECT s.ACCT_NO, s.ACCT_NAME, s.ACCT_LEVE, (SELECT MIN(n.ACCT_NO) FROM GLCHART n "
    "WHERE n.ACCT_NO > '3' AND n.ACCT_NO > s.ACCT_NO AND n.ACCT_LEVE <= s.ACCT_LEVE) AS bound "
    "FROM GLCHART s WHERE s.ACCT_FLAG = 'S' AND substr(s.ACCT_NO, 1, 1) BETWEEN '4' AND '9'), "
    "t AS (SELECT b.*, (SELECT IFNULL(SUM(d.MTDAmt), 0) FROM IST d WHERE d.Acct_Flag = 'D' AND d.SumLevel1 = 1 "
    "AND d.Indexing > b.ACCT_NO AND (b.bound IS NULL OR d.Indexing < b.bound)) AS amt FROM b) "
    "SELECT " NORVIK_INDENT("ACCT_LEVE") " || ACCT_NAME, 'S', ACCT_LEVE, NULL, unicode(ACCT_NO) - 51, ACCT_NO, amt, 1 "
    "FROM t UNION ALL SELECT '    Total ' || ACCT_NAME, 'D', 1, NULL, unicode(ACCT_NO) - 51, "
    "CASE WHEN bound IS NULL THEN '~' ELSE substr(bound, 1, length(bound) - 1) END, amt, 0 FROM t "
    "WHERE ACCT_LEVE = 1";

// Percents of the revenue total; heading rows none.
constexpr const char* kStatementPercentSql =
    "UPDATE IST SET MTDPct = (SELECT CASE WHEN IST.Acct_Flag = 'S' AND IST.Level = 1 THEN 0 "
    "WHEN IFNULL(r.base, 0) = 0 THEN 0 ELSE (IST.MTDAmt / 10000.0) / (r.base / 10000.0) * 100 END "
    "FROM (SELECT SUM(MTDAmt) AS base FROM IST WHERE Acct_Flag = 'D' AND SumLevel1 = 1 AND FirstIndex = 1) r)";

#undef NORVIK_INDENT

// The section sums (ten-thousandths) by section 1 to 6.
using TSectionSums = std::array<std::int64_t, 6>;

std::int64_t NetProfit(const TSectionSums& Sums) {
  return Sums[0] - Sums[1] - Sums[2] + Sums[3] - Sums[4] - Sums[5];
}

TSectionSums FillSqliteStatement(sqlite3* Db, std::int32_t From, std::int32_t To) {
  Exec(Db, "BEGIN");
  Exec(Db, "DELETE FROM IST");
  sqlite3_stmt* detail = nullptr;
  CheckSqlite(Db, sqlite3_prepare_v2(Db, kStatementDetailSql, -1, &detail, nullptr));
  sqlite3_bind_int(detail, 1, From);
  sqlite3_bind_int(detail, 2, To);
  CheckSqlite(Db, sqlite3_step(detail), SQLITE_DONE);
  sqlite3_finalize(detail);
  Exec(Db, kStatementTreeSql);
  Exec(Db, kStatementPercentSql);
  TSectionSums sums{};
  sqlite3_stmt* select = nullptr;
  CheckSqlite(Db, sqlite3_prepare_v2(Db,
                                     "SELECT FirstIndex, SUM(MTDAmt) FROM IST WHERE Acct_Flag = 'D' AND SumLevel1 = 1 "
                                     "GROUP BY FirstIndex",
                                     -1, &select, nullptr));
  while (sqlite3_step(select) == SQLITE_ROW) {
    const int section = sqlite3_column_int(select, 0);
    if (section >= 1 && section <= 6) sums[static_cast<std::size_t>(section - 1)] = sqlite3_column_int64(select, 1);
  }
  sqlite3_finalize(select);
  Exec(Db, "COMMIT");
  return sums;
}

// Columns compared: texts and integers, the amount, the percent in millionths.
const char* const kStatementColumns[] = {"Acct_Name",  "Acct_Flag", "Level",  "DEPARTMENT", "FirstIndex",
                                         "Indexing",   "MTDAmt",    "MTDPct", "SumLevel1"};

std::string PercentKey(double Percent) { return std::to_string(std::llround(Percent * 1e6)); }

TChecksum EngineStatementRows(TCTable& Work, const TSectionSums& Sums) {
  TChecksum sum;
  Work.SetFiltered(false);
  for (Work.First(); !Work.Eof(); Work.Next()) {
    std::string row;
    for (const char* column : kStatementColumns) {
      const TField* field = Work.FieldByName(column);
      if (field->IsNull()) {
        row += "N|";
      } else if (field->DataType() == ftCurrency) {
        row += std::to_string(field->AsCurrency().Raw()) + "|";
      } else if (field->DataType() == ftFloat) {
        row += PercentKey(field->AsFloat()) + "|";
      } else if (field->DataType() == ftBoolean) {
        row += field->AsBoolean() ? "1|" : "0|";
      } else {
        row += field->AsString() + "|";
      }
    }
    sum.Add(Hash(row));
  }
  for (std::int64_t section : Sums) sum.Sum += Hash("section|" + std::to_string(section));
  sum.Sum += Hash("net|" + std::to_string(NetProfit(Sums)));
  return sum;
}

TChecksum SqliteStatementRows(sqlite3* Db, const TSectionSums& Sums) {
  std::string sql = "SELECT ";
  for (const char* column : kStatementColumns) sql += std::string(column) + (column == kStatementColumns[8] ? "" : ", ");
  sqlite3_stmt* select = nullptr;
  CheckSqlite(Db, sqlite3_prepare_v2(Db, (sql + " FROM IST").c_str(), -1, &select, nullptr));
  TChecksum sum;
  while (sqlite3_step(select) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < 9; ++i) {
      if (sqlite3_column_type(select, i) == SQLITE_NULL) {
        row += "N|";
      } else if (i == 7) {
        row += PercentKey(sqlite3_column_double(select, i)) + "|";
      } else {
        row += std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, i))) + "|";
      }
    }
    sum.Add(Hash(row));
  }
  sqlite3_finalize(select);
  for (std::int64_t section : Sums) sum.Sum += Hash("section|" + std::to_string(section));
  sum.Sum += Hash("net|" + std::to_string(NetProfit(Sums)));
  return sum;
}

TSectionSums EngineSums(const TStatementFigures& Figures) {
  TSectionSums sums{};
  for (int s = 1; s <= 6; ++s) sums[static_cast<std::size_t>(s - 1)] = Figures.SectionSum(0, s).Raw();
  return sums;
}

void BM_ReportIncomeStatement(benchmark::State& State) {
  TPerfSwitch perf;
  for (auto _ : State) {
    State.PauseTiming();
    test::TFixtureCompany company;
    LoadEngine();
    sqlite3* db = nullptr;
    if (sqlite3_open((company.CompanyFolder() + "compare.db").c_str(), &db) != SQLITE_OK) {
      State.SkipWithError("cannot open the SQLite file");
      break;
    }
    LoadSqlite(db);
    Exec(db, kStatementTableSql);
    Exec(db, "CREATE INDEX IST_byAcctNo ON IST (FirstIndex, Indexing)");
    const TDateTime from = EncodeDate(2025, 3, 1);
    const TDateTime to = EncodeDate(2025, 3, 31);
    TEngineStatement report;
    TStatementFigures figures = report.Fill(from, to);
    TSectionSums sqliteSums = FillSqliteStatement(db, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
    std::vector<double> engine, sqlite;
    State.ResumeTiming();
    for (int r = 0; r < Repetitions(); ++r) {
      auto start = std::chrono::steady_clock::now();
      perf.Enable();
      figures = report.Fill(from, to);
      perf.Disable();
      engine.push_back(Seconds(start));
      start = std::chrono::steady_clock::now();
      sqliteSums = FillSqliteStatement(db, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
      sqlite.push_back(Seconds(start));
    }
    State.PauseTiming();
    const TSectionSums engineSums = EngineSums(figures);
    const TChecksum engineRows = EngineStatementRows(report.Work(), engineSums);
    const TChecksum sqliteRows = SqliteStatementRows(db, sqliteSums);
    sqlite3_close(db);
    const double ratio = Median(engine) / Median(sqlite);
    const bool same = engineRows.Rows == sqliteRows.Rows && engineRows.Sum == sqliteRows.Sum;
    State.counters["lines"] = BooksJournalRows();
    State.counters["engine_s"] = Median(engine);
    State.counters["sqlite_s"] = Median(sqlite);
    State.counters["ratio"] = ratio;
    State.counters["rows"] = static_cast<double>(engineRows.Rows);
    State.counters["rows_match"] = same;
    char line[400];
    std::snprintf(line, sizeof line,
                  "ReportIncomeStatement over %d journal lines: engine %.3f s, SQLite %.3f s, engine/SQLite time = "
                  "%.2f (target <= %.1f: %s); rows %lld engine, %lld SQLite; net profit %.2f; checksums %s",
                  BooksJournalRows(), Median(engine), Median(sqlite), ratio, kTarget, ratio <= kTarget ? "met" : "missed",
                  static_cast<long long>(engineRows.Rows), static_cast<long long>(sqliteRows.Rows),
                  static_cast<double>(NetProfit(engineSums)) / 10000, same ? "equal" : "DIFFER");
    gSummary.Add(line);
    if (!same) State.SkipWithError("the two sides computed other rows (count or checksum)");
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ReportIncomeStatement)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace norvik::bench
