// Post To GL of N invoices of five lines on a fresh company, against SQLite
// writing the same rows: for each document, in one transaction, its old
// journal deleted (there is none), the journal header and lines the engine
// wrote inserted into tables with the engine's indexes of JOURHD and JOURDT,
// and the invoice's flag and journal references updated. SQLite flushes at
// every commit (synchronous=EXTRA, rollback journal: the journal and the file
// flushed, and the folder after the journal's delete), as the engine does.
// The engine's time is the whole posting run (its reads, checks and sums
// included); SQLite's is the row writes alone. After both, the rows of the
// two sides are compared (count and checksum); a difference fails the case.
//
// NORVIK_BENCH_INVOICES sets N; else N is 10,000 x NORVIK_BENCH_SCALE (at
// least 1,000), 10,000 without either. Under a `perf record --control`
// (perf_switch.h) the profile holds the engine's posting run alone.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/posting.h"
#include "perf_switch.h"
#include "platform/core/date_time.h"
#include "platform/data/db_types.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::bench {
namespace {

// The process's CPU time in seconds (user and system): the engine's side runs
// on this thread alone, so its CPU is not moved by the machine's load as its
// wall time is.
double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// NORVIK_BENCH_INVOICES is taken as given, down to 1, and text that is no number reads as 0 and so
// becomes 1. The floor of 1,000 holds for the scaled count alone: a scale of 0.05 gives 500,
// raised to 1,000, while 2.5 gives 25,000.
int InvoiceCount() {
  if (const char* n = std::getenv("NORVIK_BENCH_INVOICES")) return std::max(1, std::atoi(n));
  double scale = 1;
  if (const char* s = std::getenv("NORVIK_BENCH_SCALE")) scale = std::atof(s);
  return std::max(1000, static_cast<int>(10000 * scale));
}

// One value of a row: null, text, a whole number or a real.
struct TValue {
  char Kind = 'N';  // N, T, I, R
  std::string Text;
  std::int64_t Whole = 0;
  double Real = 0;
};
using TRow = std::vector<TValue>;

// A table in memory. Columns, Kinds and the values of each row share one order, so an index found
// in Columns is good for all three.
struct TRows {
  std::vector<std::string> Columns;
  std::vector<char> Kinds;  // the SQLite column type of each: T, I or R
  std::vector<TRow> Rows;
};

// Maps a field type to the column type of the comparing table. Currency counts as whole because
// ValueOf stores its raw integer, and dates and times count as real because they are read as
// floating-point numbers. Types not listed become text.
char KindOf(TFieldType Type) {
  switch (Type) {
    case ftCurrency: case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftBoolean: return 'I';
    case ftFloat: case ftBCD: case ftDate: case ftTime: case ftDateTime: return 'R';
    default: return 'T';
  }
}

// Null is tested first, so a null number stays apart from 0 and a null text from an empty one.
// Currency also has kind I, so its branch must come before the general one for I: it takes the raw
// integer, where AsFloat would give the amount and the cast would cut off its fraction.
TValue ValueOf(const TField& F) {
  TValue v;
  if (F.IsNull()) return v;
  v.Kind = KindOf(F.DataType());
  if (v.Kind == 'T') v.Text = F.AsString();
  else if (F.DataType() == ftCurrency) v.Whole = F.AsCurrency().Raw();
  else if (v.Kind == 'I') v.Whole = static_cast<std::int64_t>(F.AsFloat());
  else v.Real = F.AsFloat();
  return v;
}

// FNV-1a of a row's canonical form; a table's checksum is the sum over its
// rows, so that the order they are read in does not count.
std::uint64_t RowHash(const TRow& Row) {
  // Each value goes in with its kind letter in front, so a null ("N"), an empty text ("T") and a
  // zero ("I0") give different input. Both sides must deliver the same kinds in the same column
  // order, or equal rows hash differently.
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    // Closes each value with a separator byte. Without it the text of neighbouring values would
    // run together: the pairs "a", "Tb" and "aTTb", "" show how a boundary could otherwise be
    // lost.
    h = (h ^ 0xff) * 1099511628211ull;
  };
  char buffer[40];
  for (const TValue& v : Row) {
    switch (v.Kind) {
      case 'T': add("T" + v.Text); break;
      case 'I': add("I" + std::to_string(v.Whole)); break;
      // Seventeen significant digits are enough to tell any two different doubles apart, so a real
      // that changed in its last bit on the way through SQLite still shows up.
      case 'R': std::snprintf(buffer, sizeof buffer, "R%.17g", v.Real); add(buffer); break;
      default: add("N");
    }
  }
  return h;
}

struct TSummary {
  std::size_t Rows = 0;
  std::uint64_t Checksum = 0;
  bool operator==(const TSummary&) const = default;
};
// The unsigned sum may wrap around, which does no harm as both sides wrap alike. Adding, unlike
// XOR, does not let two identical rows cancel each other out.
TSummary Summarize(const std::vector<TRow>& Rows) {
  TSummary s{Rows.size(), 0};
  for (const TRow& r : Rows) s.Checksum += RowHash(r);
  return s;
}

// Every row of a company table, with the columns named (all when empty).
TRows ReadEngine(const char* Table, const std::vector<std::string>& Only = {}) {
  TCTable t(nullptr);
  t.SetDatabaseName("Norvikdbase");
  t.SetTableName(Table);
  t.Open();
  TRows out;
  std::vector<TField*> fields;
  // The order of the fields becomes the order of Columns and of each row's values. With names
  // given it is the order of the names, which the callers reading kFlagColumns count on.
  if (Only.empty()) {
    for (int i = 0; i < t.FieldCount(); ++i) fields.push_back(t.Fields()[i]);
  } else {
    for (const std::string& name : Only) fields.push_back(t.FieldByName(name));
  }
  for (TField* f : fields) {
    out.Columns.push_back(f->FieldName());
    out.Kinds.push_back(KindOf(f->DataType()));
  }
  for (t.First(); !t.Eof(); t.Next()) {
    TRow row;
    for (TField* f : fields) row.push_back(ValueOf(*f));
    out.Rows.push_back(std::move(row));
  }
  t.Close();
  return out;
}

// Writes N invoices of five lines (two stock items, a service) as the
// document forms leave them: never posted.
void WriteInvoices(test::TFixtureCompany& Company, int N) {
  const char* parts[] = {test::fixture::kStockItem, test::fixture::kComponentItem, test::fixture::kServiceItem,
                         test::fixture::kStockItem, test::fixture::kComponentItem};
  std::string ids[5];
  for (int i = 0; i < 5; ++i) ids[i] = Company.ItemId(parts[i]);
  TCTable hd(nullptr), dt(nullptr);
  for (TCTable* t : {&hd, &dt}) t->SetDatabaseName("Norvikdbase");
  hd.SetTableName("INVOHD.DB");
  dt.SetTableName("INVODT.DB");
  hd.Open();
  dt.Open();
  const std::string customer = Company.CustomerId();
  const TDateTime date = EncodeDate(2026, 3, 10);
  for (int d = 0; d < N; ++d) {
    const std::string key = std::to_string(100000 + d);
    hd.Append();
    hd.FieldByName("INVOHD_ID")->SetAsString(key);
    hd.FieldByName("INVO_NO")->SetAsString(std::to_string(1000000 + d));
    hd.FieldByName("TRAN_TYPE")->SetAsString("INVOICE");
    hd.FieldByName("CUST_ID")->SetAsString(customer);
    hd.FieldByName("CUST_NAME")->SetAsString("Customer One");
    hd.FieldByName("CUR_ID")->SetAsString(test::fixture::kHomeCurrency);
    hd.FieldByName("RATE_FR")->SetAsFloat(1);
    hd.FieldByName("RATE_TO")->SetAsFloat(1);
    // The header agrees with its lines: five lines of 100 make the subtotal of 500, and with the
    // tax of 25 the total of 525 below.
    hd.FieldByName("SUBTOTAL")->SetAsCurrency(Currency(500));
    hd.FieldByName("TAX_TOTAL")->SetAsCurrency(Currency(25));
    for (const char* zero : {"Li_Tax_Total", "TAX_TOTAL_RET", "CHAR_AMT", "DISC_AMT"}) {
      hd.FieldByName(zero)->SetAsCurrency(Currency(0));
    }
    hd.FieldByName("TOTAL")->SetAsCurrency(Currency(525));
    hd.FieldByName("POST_FLAG")->SetAsString("0");
    hd.FieldByName("INVO_DATE")->SetAsDateTime(date);
    hd.Post();
    for (int l = 0; l < 5; ++l) {
      dt.Append();
      dt.FieldByName("INVOHD_ID")->SetAsString(key);
      dt.FieldByName("INVODT_ID")->SetAsString(std::to_string(100000 + d * 5 + l));
      dt.FieldByName("PART_NO")->SetAsString(parts[l]);
      dt.FieldByName("INVENT_ID")->SetAsString(ids[l]);
      dt.FieldByName("QTY")->SetAsFloat(1);
      dt.FieldByName("EXT_PRICE")->SetAsCurrency(Currency(100));
      dt.FieldByName("UNIT_COST")->SetAsCurrency(Currency(l == 2 ? 0 : 30));
      dt.Post();
    }
  }
  hd.Close();
  dt.Close();
}

// Owns the connection and a cache of prepared statements keyed by their SQL text, so each text is
// compiled once and the timed loop mostly measures row writes. Errors from running SQL are thrown
// as exceptions.
class TSqlite {
 public:
  explicit TSqlite(const std::string& Path) {
    if (sqlite3_open(Path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open the SQLite file");
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=EXTRA");
  }
  ~TSqlite() {
    // Statements go before the connection: sqlite3_close refuses to close a connection that still
    // has unfinalized ones.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  TSqlite(const TSqlite&) = delete;
  TSqlite& operator=(const TSqlite&) = delete;
  void Exec(const std::string& Sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      // SQLite allocates the message, so it is copied before being freed, and freed before the
      // throw leaves the function.
      std::string message = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(Sql + ": " + message);
    }
  }
  sqlite3_stmt* Statement(const std::string& Sql) {
    // A reference to the map's slot, so that preparing fills the cache directly. A new slot starts
    // as null, which is what marks the text as not yet compiled.
    sqlite3_stmt*& stmt = statements_[Sql];
    if (!stmt && sqlite3_prepare_v2(db_, Sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      throw std::runtime_error(Sql + ": " + sqlite3_errmsg(db_));
    }
    // A statement that has been stepped must be reset before SQLite accepts new bindings. The
    // reset keeps the old bindings, so callers bind every placeholder again. The pointer stays
    // owned by the cache and must not be finalized by the caller.
    sqlite3_reset(stmt);
    return stmt;
  }
  // Index counts from 1, as SQLite's placeholders do, hence the + 1 at the callers.
  // SQLITE_TRANSIENT makes SQLite copy the text, so V need not outlive the call.
  static void Bind(sqlite3_stmt* Stmt, int Index, const TValue& V) {
    switch (V.Kind) {
      case 'T': sqlite3_bind_text(Stmt, Index, V.Text.c_str(), -1, SQLITE_TRANSIENT); break;
      case 'I': sqlite3_bind_int64(Stmt, Index, V.Whole); break;
      case 'R': sqlite3_bind_double(Stmt, Index, V.Real); break;
      default: sqlite3_bind_null(Stmt, Index);
    }
  }
  // For statements that return no rows: a row coming back is treated as a failure just like an
  // error. Deleting or updating nothing still ends in SQLITE_DONE and passes.
  void Run(sqlite3_stmt* Stmt) {
    if (sqlite3_step(Stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  std::vector<TRow> Select(const std::string& Sql) {
    sqlite3_stmt* stmt = Statement(Sql);
    std::vector<TRow> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      TRow row(sqlite3_column_count(stmt));
      for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        // The kind comes from the stored value, not from the column's declaration, so a null is
        // recognised and keeps the default kind N. Values written by Bind into the matching column
        // types come back with the kind they had, as RowHash needs.
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_TEXT: row[i].Kind = 'T'; row[i].Text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)); break;
          case SQLITE_INTEGER: row[i].Kind = 'I'; row[i].Whole = sqlite3_column_int64(stmt, i); break;
          case SQLITE_FLOAT: row[i].Kind = 'R'; row[i].Real = sqlite3_column_double(stmt, i); break;
          default: break;
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

std::string Join(const std::vector<std::string>& Items, const char* Between) {
  std::string out;
  for (const std::string& s : Items) out += (out.empty() ? "" : Between) + s;
  return out;
}

// Builds the table with the columns of Like in the same order. The inserts bind by position and
// SELECT * returns that order, so both depend on it. Index names get the table's name in front
// because SQLite keeps index names unique across the whole database, not per table.
void CreateTable(TSqlite& Db, const char* Name, const TRows& Like, const char* Primary,
                 const std::vector<std::pair<const char*, const char*>>& Indexes) {
  std::vector<std::string> columns;
  for (std::size_t i = 0; i < Like.Columns.size(); ++i) {
    columns.push_back(Like.Columns[i] + (Like.Kinds[i] == 'T' ? " TEXT" : Like.Kinds[i] == 'I' ? " INTEGER" : " REAL"));
  }
  Db.Exec(std::string("CREATE TABLE ") + Name + " (" + Join(columns, ", ") + ", PRIMARY KEY (" + Primary + "))");
  for (const auto& [index, fields] : Indexes) {
    Db.Exec(std::string("CREATE INDEX ") + Name + "_" + index + " ON " + Name + " (" + fields + ")");
  }
}

std::string Placeholders(std::size_t N) {
  std::string out;
  for (std::size_t i = 0; i < N; ++i) out += i ? ", ?" : "?";
  return out;
}

// The comparison is exact, including case. A name that is not found gives the number of columns,
// which is no valid index into a row.
std::size_t Column(const TRows& Rows, const std::string& Name) {
  return std::find(Rows.Columns.begin(), Rows.Columns.end(), Name) - Rows.Columns.begin();
}

// The order matters: the key stands first, where the flag lookup reads it, and the flag update
// binds the four values by position.
const std::vector<std::string> kFlagColumns = {"INVOHD_ID", "POST_FLAG", "JOURHD_ID", "JOUR_NO"};

void BM_PostInvoices(benchmark::State& State) {
  const int n = InvoiceCount();
  TPerfSwitch perf;
  for (auto _ : State) {
    State.PauseTiming();
    test::TFixtureCompany company;
    ProgramSettings().gUserId = "100001";
    WriteInvoices(company, n);
    // Taken before the posting run, since that changes these columns. It is the state the SQLite
    // table starts from, so both sides have the same updates to make.
    const TRows before = ReadEngine("INVOHD.DB", kFlagColumns);
    State.ResumeTiming();

    const auto engineStart = std::chrono::steady_clock::now();
    const double engineCpuStart = ProcessCpuSeconds();
    perf.Enable();
    const TPostingOutcome outcome = ufPostToGeneralLedger();
    perf.Disable();
    const double engineCpu = ProcessCpuSeconds() - engineCpuStart;
    const double engineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - engineStart).count();

    State.PauseTiming();
    // The company holds just the n invoices written above, so a run that posted another number did
    // different work and its time would not be comparable.
    if (!outcome.Verified || outcome.Errors || outcome.Posted != n) {
      State.SkipWithError(("the posting run posted " + std::to_string(outcome.Posted) + " of " +
                           std::to_string(n) + (outcome.Errors ? ", with errors" : "")).c_str());
      break;
    }
    const TRows headers = ReadEngine("JOURHD.DB");
    const TRows lines = ReadEngine("JOURDT.DB");
    const TRows after = ReadEngine("INVOHD.DB", kFlagColumns);

    // The file lies in the company's own folder, so both sides write to the same place. As db is
    // declared after company, it is closed before the fixture is destroyed.
    TSqlite db(company.CompanyFolder() + "compare.db");
    CreateTable(db, "JOURHD", headers, "JourHd_Id",
                {{"Jour_No", "Jour_No"}, {"Header_ID", "Header_ID"}, {"cpJourDate", "Jour_Date, Jour_No"},
                 {"Jour_Date", "Jour_Date"}, {"byJOUR_DATE", "Jour_Date"}});
    CreateTable(db, "JOURDT", lines, "JourHd_Id, JourDt_Id",
                {{"JourDt_Id", "JourDt_Id"}, {"byACCT_NO", "Acct_No"}, {"cpAcctNoDate", "Acct_No, Jour_Date"},
                 {"JourHd_Id", "JourHd_Id"}});
    CreateTable(db, "INVOHD", before, "INVOHD_ID", {});
    // This load is not timed. One transaction around it spares a flush for every row.
    db.Exec("BEGIN");
    for (const TRow& row : before.Rows) {
      sqlite3_stmt* insert = db.Statement("INSERT INTO INVOHD VALUES (?, ?, ?, ?)");
      for (int i = 0; i < 4; ++i) TSqlite::Bind(insert, i + 1, row[i]);
      db.Run(insert);
    }
    db.Exec("COMMIT");
    // The lines of each journal, and what the invoice's flag update writes.
    const std::size_t lineJournal = Column(lines, "JourHd_Id");
    // These maps hold pointers into lines.Rows and after.Rows, which are const and outlive the
    // timed loop. Building them here keeps the grouping and searching out of SQLite's time.
    std::map<std::string, std::vector<const TRow*>> linesOf;
    for (const TRow& row : lines.Rows) linesOf[row[lineJournal].Text].push_back(&row);
    std::map<std::string, const TRow*> flagOf;
    for (const TRow& row : after.Rows) flagOf[row[0].Text] = &row;
    const std::size_t headerKey = Column(headers, "JourHd_Id");
    const std::size_t headerDoc = Column(headers, "Header_ID");
    const std::size_t headerCode = Column(headers, "Post_Code");
    const std::string insertHeader = "INSERT INTO JOURHD VALUES (" + Placeholders(headers.Columns.size()) + ")";
    const std::string insertLine = "INSERT INTO JOURDT VALUES (" + Placeholders(lines.Columns.size()) + ")";
    State.ResumeTiming();

    const auto sqliteStart = std::chrono::steady_clock::now();
    const double sqliteCpuStart = ProcessCpuSeconds();
    for (const TRow& header : headers.Rows) {
      // One transaction per journal header, so SQLite flushes once for each document rather than
      // once for the whole run.
      db.Exec("BEGIN");
      // The lines must be deleted before the headers, because the subquery finds them through the
      // JOURHD rows that the next statement removes.
      sqlite3_stmt* s = db.Statement(
          "DELETE FROM JOURDT WHERE JourHd_Id IN (SELECT JourHd_Id FROM JOURHD WHERE Header_ID = ? AND Post_Code = ?)");
      TSqlite::Bind(s, 1, header[headerDoc]);
      TSqlite::Bind(s, 2, header[headerCode]);
      db.Run(s);
      s = db.Statement("DELETE FROM JOURHD WHERE Header_ID = ? AND Post_Code = ?");
      TSqlite::Bind(s, 1, header[headerDoc]);
      TSqlite::Bind(s, 2, header[headerCode]);
      db.Run(s);
      for (const TRow* line : linesOf[header[headerKey].Text]) {
        s = db.Statement(insertLine);
        for (std::size_t i = 0; i < line->size(); ++i) TSqlite::Bind(s, static_cast<int>(i) + 1, (*line)[i]);
        db.Run(s);
      }
      s = db.Statement(insertHeader);
      for (std::size_t i = 0; i < header.size(); ++i) TSqlite::Bind(s, static_cast<int>(i) + 1, header[i]);
      db.Run(s);
      // Header_ID of a journal is the INVOHD_ID of its invoice. A header without such an invoice
      // makes at() throw.
      const TRow& flag = *flagOf.at(header[headerDoc].Text);
      s = db.Statement("UPDATE INVOHD SET POST_FLAG = ?, JOURHD_ID = ?, JOUR_NO = ? WHERE INVOHD_ID = ?");
      // Turns the row by one place to fit the statement: flag[1], flag[2] and flag[3] fill the SET
      // part, and for i = 3 the index wraps to flag[0], the key in the WHERE clause.
      for (int i = 0; i < 4; ++i) TSqlite::Bind(s, i + 1, flag[(i + 1) % 4]);
      db.Run(s);
      db.Exec("COMMIT");
    }
    const double sqliteCpu = ProcessCpuSeconds() - sqliteCpuStart;
    const double sqliteSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sqliteStart).count();

    State.PauseTiming();
    // Covers the columns SQLite was given: all of both journal tables, but of INVOHD just the four
    // in kFlagColumns.
    const bool same = Summarize(headers.Rows) == Summarize(db.Select("SELECT * FROM JOURHD")) &&
                      Summarize(lines.Rows) == Summarize(db.Select("SELECT * FROM JOURDT")) &&
                      Summarize(after.Rows) == Summarize(db.Select("SELECT * FROM INVOHD"));
    State.counters["invoices"] = n;
    State.counters["journal_rows"] = static_cast<double>(headers.Rows.size() + lines.Rows.size());
    State.counters["engine_s"] = engineSeconds;
    State.counters["sqlite_s"] = sqliteSeconds;
    State.counters["ratio"] = engineSeconds / sqliteSeconds;
    State.counters["engine_cpu_s"] = engineCpu;
    State.counters["sqlite_cpu_s"] = sqliteCpu;
    State.counters["rows_match"] = same ? 1 : 0;
    if (!same) State.SkipWithError("the two sides wrote other rows (count or checksum)");
    State.ResumeTiming();
  }
}
// One iteration is fixed, since otherwise the library would choose the count itself, and each
// iteration builds and fills a whole company.
BENCHMARK(BM_PostInvoices)->Iterations(1)->Unit(benchmark::kSecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace norvik::bench
