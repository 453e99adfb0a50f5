// The engine against SQLite on the same generated books (books/books.h).
// Every case runs once per side, named <case>/Engine and <case>/Sqlite, the
// engine's repetitions right before SQLite's; at the end the program prints
// engine time / SQLite time per case (medians of the repetitions), the
// settings of both sides and the process's peak resident size. Run one side
// alone (--benchmark_filter=/Engine/ or /Sqlite/) to get that side's peak
// resident size: the books of a side are built only when a case of it runs.
// bench/run does both and writes bench/RESULTS.md.
//
//   PointLookup/InTransaction   invoice headers by ID, each iteration's 1000
//                               lookups inside one read transaction
//   PointLookup/PerLookup       the same, each lookup a transaction of its own
//   MasterDetail                the lines of an invoice by header ID
//   FullScan                    every journal line in ID order
//   RecordScan                  every journal line in storage order; the
//                               engine's side also times a warm raw pread
//                               of the same .DAT (counter of_raw)
//   Filter/...                  SELECT WHERE: indexed equality and range,
//                               prefix LIKE, unindexed condition
//   ReportJoin                  headers, lines and customers over a month
//   TrialBalance                journal lines grouped by account
//   UpdateByKey, DeleteByKey    journal lines by ID, one commit per batch
//   OpenTable                   opening the journal and reading one row
//   ReaderWithWriter            lookups while another process commits updates
//   BulkLoad/RowPerTransaction  200 journal rows into a fresh table, a commit each
//   BulkLoad/OneTransaction/N   N journal rows (10k, 100k, 1M) into a fresh
//                               table, one commit; counter rss_growth_kb is
//                               the peak resident growth during the load
//
// What makes the two sides comparable:
// - Iterations and repetitions are fixed per case and the same on both
//   sides (NORVIK_BENCH_REPETITIONS, default 5); the figures are medians of
//   the repetitions. Scans and statements over whole tables take fewer
//   iterations at larger scales, the same on both sides.
// - Transactions: a read transaction is SQLite's BEGIN..COMMIT and the
//   engine's read lock held across the iteration (HoldReadLock). Outside one,
//   every SQLite statement is a transaction of its own, and the engine runs
//   with StrictChangeDetection, so every operation takes the read lock and
//   checks the files' headers for other processes' writes, cache hit or not.
//   ReaderWithWriter runs that way on both sides, so both readers see each
//   commit of the writer. A scan is one SELECT on SQLite's side, one read
//   transaction, and holds the engine's read lock from its first record to
//   its last.
// - Warmth: the SQL statements are parsed and prepared every iteration on
//   both sides; the engine keeps a cursor open on each table a statement,
//   lookup, browse or scan reads, from the case's first repetition to its
//   last, so its tables and their caches stay open between statements and
//   repetitions as SQLite's connection keeps its page cache. Both sides run
//   on files.
// - Reads: SQLite's columns are read by their declared type
//   (sqlite3_column_int64, _double, _text), the engine's fields by GetField.
// - Checks: after its timed loop every case computes untimed the rows it
//   read or wrote and an order-free checksum of their values (TChecksum),
//   as counters; bench/run fails the run when the two sides differ.
// - NORVIK_BENCH_PERF_DIR and NORVIK_BENCH_PERF_CASES (comma-separated case
//   names) record the timed loop of those cases with perf into that folder,
//   one file per case and side.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "books/books.h"
#include "engine/query/sql/statement_model.h"

namespace norvik::bench {
namespace {

constexpr int kLookups = 1000;
constexpr int kBrowsedHeaders = 200;
constexpr int kChangedRows = 500;
constexpr int kRowsPerCommit = 200;
// The raw side of RecordScan reads the file in chunks of this size.
constexpr std::size_t kRawChunk = 65536;

TEngineBooks& Engine() {
  static TEngineBooks books;
  return books;
}
TSqliteBooks& Sqlite() {
  static TSqliteBooks books;
  return books;
}

int Repetitions() {
  static const int repetitions = [] {
    const char* text = std::getenv("NORVIK_BENCH_REPETITIONS");
    const int value = text != nullptr ? std::atoi(text) : 5;
    return value > 0 ? value : 5;
  }();
  return repetitions;
}

// Iterations of a case over whole tables: N at scale 0.1, fewer at larger
// scales (at least one).
int Scaled(int N) { return std::max(1, static_cast<int>(std::lround(N * 0.1 / Scale()))); }

// Distinct random IDs of a table, the same on both sides.
std::vector<std::int32_t> RandomIds(TBooksTable Table, int Count, std::uint32_t Seed) {
  std::mt19937 random(Seed);
  const std::int32_t rows = RowCount(Table);
  std::vector<std::int32_t> ids;
  std::set<std::int32_t> seen;
  std::uniform_int_distribution<std::int32_t> pick(1, rows);
  while (static_cast<int>(ids.size()) < std::min(Count, rows)) {
    const std::int32_t id = pick(random);
    if (seen.insert(id).second) ids.push_back(id);
  }
  return ids;
}

// A record buffer with only the key field (1-based) set.
void PutKey(TDataCursor& Cursor, std::vector<std::uint8_t>& Record, int Field, std::int32_t Value) {
  Record.assign(static_cast<std::size_t>(Cursor.GetRecordSize()), 0);
  Cursor.InitRecord(Record.data());
  Cursor.PutField(Field, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Value));
}

bool EngineFind(TDataCursor& Cursor, std::vector<std::uint8_t>& Key, std::vector<std::uint8_t>& Out,
                std::int32_t Id) {
  PutKey(Cursor, Key, 1, Id);
  Out.resize(Key.size());
  return Cursor.FindKey({.Source = TKeySource::Record, .Data = Key.data()}, Out.data());
}

// A change statement with one parameter, the ID, run to its end.
void ChangeById(sqlite3_stmt* Statement, std::int32_t Id) {
  sqlite3_bind_int(Statement, 1, Id);
  CheckSqlite(sqlite3_db_handle(Statement), sqlite3_step(Statement), SQLITE_DONE);
  sqlite3_reset(Statement);
}

// A SELECT with one parameter, the ID, that must give one row.
void SelectById(sqlite3_stmt* Statement, std::int32_t Id) {
  sqlite3_bind_int(Statement, 1, Id);
  if (TSqliteBooks::StepAll(Statement) != 1) throw std::runtime_error("a row is missing");
}

// The rows of those IDs on each side, by key.
TChecksum EngineRowsById(TBooksTable Table, const std::vector<std::int32_t>& Ids) {
  auto cursor = Engine().Open(Table);
  std::vector<std::uint8_t> key, record;
  TChecksum sum;
  for (std::int32_t id : Ids) {
    if (EngineFind(*cursor, key, record, id)) sum.Add(EngineRowHash(*cursor, record.data()));
  }
  return sum;
}
TChecksum SqliteRowsById(TBooksTable Table, const std::vector<std::int32_t>& Ids) {
  TSqliteStatement select(Sqlite().Db(), std::string("SELECT * FROM ") + TableDef(Table).Name + " WHERE ID = ?");
  TChecksum sum;
  for (std::int32_t id : Ids) {
    sqlite3_bind_int(select.get(), 1, id);
    sum.Add(SqliteChecksum(select.get()));
  }
  return sum;
}
std::int64_t SqliteCount(const std::string& Table) {
  TSqliteStatement count(Sqlite().Db(), "SELECT COUNT(*) FROM " + Table);
  CheckSqlite(Sqlite().Db(), sqlite3_step(count.get()), SQLITE_ROW);
  return sqlite3_column_int64(count.get(), 0);
}

// The check counters of a case: equal on both sides or the run fails.
void Report(benchmark::State& State, const TChecksum& Sum) {
  State.counters["rows"] = static_cast<double>(Sum.Rows);
  State.counters["checksum"] = static_cast<double>(Sum.Sum);
}

// --- Profiles of chosen cases ---

// perf records this process while a chosen case's timed loop runs (the
// first repetition only), into <dir>/<case>.<side>.data.
class TProfile {
 public:
  explicit TProfile(const std::string& Case) {
    const char* folder = std::getenv("NORVIK_BENCH_PERF_DIR");
    const char* cases = std::getenv("NORVIK_BENCH_PERF_CASES");
    if (folder == nullptr || cases == nullptr) return;
    std::set<std::string> chosen;
    std::stringstream list(cases);
    for (std::string item; std::getline(list, item, ',');) chosen.insert(item);
    const std::string base = Case.substr(0, Case.rfind('/'));
    static std::set<std::string> done;
    if (chosen.count(base) == 0 || !done.insert(Case).second) return;
    std::string name = Case;
    std::replace(name.begin(), name.end(), '/', '.');
    const std::string file = std::string(folder) + "/" + name + ".data";
    const std::string pid = std::to_string(::getpid());
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("perf", "perf", "record", "-q", "-F", "10000", "-p", pid.c_str(), "-o", file.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // perf writes its file's header once it is attached.
    for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~TProfile() { Stop(); }
  TProfile(const TProfile&) = delete;
  TProfile& operator=(const TProfile&) = delete;
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGINT);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Runs a case, reporting an error as the case's; never inlined, so that an
// instruction count can be limited to it.
template <typename Work>
[[gnu::noinline]] void Guarded(benchmark::State& State, Work&& W) {
  try {
    W();
    State.counters["peak_kb"] = static_cast<double>(PeakResidentKb());
  } catch (const std::exception& Error) {
    State.SkipWithError(Error.what());
  }
}

// --- Bulk load ---

int gLoadTable = 0;

void LoadEngine(benchmark::State& State, const std::string& Case, int Rows, int PerCommit) {
  Guarded(State, [&] {
    TRow row;
    TChecksum sum;
    std::int64_t growth = 0;
    TProfile profile(Case);
    for (auto _ : State) {
      State.PauseTiming();
      const std::string name = "LOAD" + std::to_string(++gLoadTable);
      Engine().Create(TBooksTable::Journal, name);
      auto cursor = std::make_unique<TDataCursor>(Engine().Directory());
      cursor->SetTableName(name);
      cursor->Open();
      std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor->GetRecordSize()));
      ResetPeakResident();
      const std::int64_t before = ResidentKb();
      State.ResumeTiming();
      for (std::int32_t id = 1; id <= Rows; ++id) {
        if ((id - 1) % PerCommit == 0) Engine().Directory()->StartTransaction();
        MakeRow(TBooksTable::Journal, id, row);
        TEngineBooks::PutRow(*cursor, row, record.data());
        cursor->InsertRecord(record.data(), {.Resync = false});
        if (id % PerCommit == 0 || id == Rows) Engine().Directory()->Commit(true);
      }
      State.PauseTiming();
      growth = PeakResidentKb() - before;
      cursor->SwitchToIndex("");
      sum = EngineChecksum(*cursor);
      cursor.reset();
      Engine().Directory()->DeleteTable(name + ".DAT", false);
      State.ResumeTiming();
    }
    profile.Stop();
    State.SetItemsProcessed(State.iterations() * Rows);
    State.counters["rss_growth_kb"] = static_cast<double>(growth);
    Report(State, sum);
  });
}

void LoadSqlite(benchmark::State& State, const std::string& Case, int Rows, int PerCommit) {
  Guarded(State, [&] {
    TRow row;
    TChecksum sum;
    std::int64_t growth = 0;
    TProfile profile(Case);
    for (auto _ : State) {
      State.PauseTiming();
      const std::string name = "LOAD" + std::to_string(++gLoadTable);
      Sqlite().Create(TBooksTable::Journal, name);
      sqlite3_stmt* insert = Sqlite().PrepareInsert(TBooksTable::Journal, name);
      ResetPeakResident();
      const std::int64_t before = ResidentKb();
      State.ResumeTiming();
      for (std::int32_t id = 1; id <= Rows; ++id) {
        if ((id - 1) % PerCommit == 0) Sqlite().Exec("BEGIN");
        MakeRow(TBooksTable::Journal, id, row);
        TSqliteBooks::BindRow(insert, TBooksTable::Journal, row);
        CheckSqlite(Sqlite().Db(), sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
        if (id % PerCommit == 0 || id == Rows) Sqlite().Exec("COMMIT");
      }
      State.PauseTiming();
      growth = PeakResidentKb() - before;
      sqlite3_finalize(insert);
      {
        TSqliteStatement select(Sqlite().Db(), "SELECT * FROM " + name + " ORDER BY ID");
        sum = SqliteChecksum(select.get());
      }
      Sqlite().Exec("DROP TABLE " + name);
      State.ResumeTiming();
    }
    profile.Stop();
    State.SetItemsProcessed(State.iterations() * Rows);
    State.counters["rss_growth_kb"] = static_cast<double>(growth);
    Report(State, sum);
  });
}

// --- Lookups and browsing ---

// The engine's tables of the case running (a SELECT's tables, the table a
// lookup, browse or scan reads): opened at its first repetition and kept
// open (their caches warm) through the others, as SQLite's connection keeps
// its page cache from one repetition to the next. Another case, or the
// SQLite side of this one, closes them.
class TKeptTables {
 public:
  static void Keep(const std::string& Case, const std::vector<TBooksTable>& Tables) {
    TKeptTables& kept = Instance();
    if (kept.case_ == Case) return;
    kept.open_.clear();
    for (TBooksTable table : Tables) kept.open_.push_back(Engine().Open(table));
    kept.case_ = Case;
  }
  static void Release() {
    Instance().open_.clear();
    Instance().case_.clear();
  }

 private:
  static TKeptTables& Instance() {
    Engine();  // the books outlive the cursors kept on them
    static TKeptTables kept;
    return kept;
  }
  std::string case_;
  std::vector<std::unique_ptr<TDataCursor>> open_;
};

// The session checks other processes' writes at every operation while the
// scope lasts (the engine's side of a transaction per statement).
class TStrictChecks {
 public:
  TStrictChecks() : old_(Engine().Session().StrictChangeDetection) {
    Engine().Session().StrictChangeDetection = true;
  }
  ~TStrictChecks() { Engine().Session().StrictChangeDetection = old_; }
  TStrictChecks(const TStrictChecks&) = delete;
  TStrictChecks& operator=(const TStrictChecks&) = delete;

 private:
  bool old_;
};

void LookupEngine(benchmark::State& State, const std::string& Case, bool OneTransaction) {
  Guarded(State, [&] {
    TKeptTables::Keep(Case, {TBooksTable::InvoiceHeader});
    auto cursor = Engine().Open(TBooksTable::InvoiceHeader);
    const auto ids = RandomIds(TBooksTable::InvoiceHeader, kLookups, 11);
    std::vector<std::uint8_t> key, out;
    {
      std::unique_ptr<TStrictChecks> strict;
      if (!OneTransaction) strict = std::make_unique<TStrictChecks>();
      TProfile profile(Case);
      for (auto _ : State) {
        if (OneTransaction) cursor->HoldReadLock();
        for (std::int32_t id : ids) {
          if (!EngineFind(*cursor, key, out, id)) throw std::runtime_error("a header is missing");
          TEngineBooks::ReadAllFields(*cursor, out.data());
        }
        if (OneTransaction) cursor->ReleaseReadLock();
      }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
    Report(State, EngineRowsById(TBooksTable::InvoiceHeader, ids));
  });
}

void LookupSqlite(benchmark::State& State, const std::string& Case, bool OneTransaction) {
  TKeptTables::Release();
  Guarded(State, [&] {
    TSqliteStatement select(Sqlite().Db(), "SELECT * FROM INVHEAD WHERE ID = ?");
    const auto ids = RandomIds(TBooksTable::InvoiceHeader, kLookups, 11);
    {
      TProfile profile(Case);
      for (auto _ : State) {
        if (OneTransaction) Sqlite().Exec("BEGIN");
        for (std::int32_t id : ids) {
          SelectById(select.get(), id);
        }
        if (OneTransaction) Sqlite().Exec("COMMIT");
      }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
    Report(State, SqliteRowsById(TBooksTable::InvoiceHeader, ids));
  });
}

void BrowseEngine(benchmark::State& State, const std::string& Case) {
  Guarded(State, [&] {
    TKeptTables::Keep(Case, {TBooksTable::InvoiceLine});
    auto cursor = Engine().Open(TBooksTable::InvoiceLine);
    cursor->SwitchToIndex("ByHeader");
    const auto ids = RandomIds(TBooksTable::InvoiceHeader, kBrowsedHeaders, 12);
    std::vector<std::uint8_t> key, record(static_cast<std::size_t>(cursor->GetRecordSize()));
    const auto browse = [&](const std::function<void()>& PerLine) {
      for (std::int32_t id : ids) {
        PutKey(*cursor, key, 2, id);
        cursor->SetRange(TKeySource::Record, {key.data(), 1}, {key.data(), 1});
        cursor->MoveToBOF();
        while (cursor->GetNextRecord(record.data()) == 0) PerLine();
      }
    };
    {
      TProfile profile(Case);
      for (auto _ : State) browse([&] { TEngineBooks::ReadAllFields(*cursor, record.data()); });
    }
    TChecksum sum;
    browse([&] { sum.Add(EngineRowHash(*cursor, record.data())); });
    Report(State, sum);
  });
}

void BrowseSqlite(benchmark::State& State, const std::string& Case) {
  TKeptTables::Release();
  Guarded(State, [&] {
    TSqliteStatement select(Sqlite().Db(), "SELECT * FROM INVLINE WHERE HID = ? ORDER BY HID");
    const auto ids = RandomIds(TBooksTable::InvoiceHeader, kBrowsedHeaders, 12);
    {
      TProfile profile(Case);
      for (auto _ : State) {
        for (std::int32_t id : ids) {
          sqlite3_bind_int(select.get(), 1, id);
          TSqliteBooks::StepAll(select.get());
        }
      }
    }
    TChecksum sum;
    for (std::int32_t id : ids) {
      sqlite3_bind_int(select.get(), 1, id);
      sum.Add(SqliteChecksum(select.get()));
    }
    Report(State, sum);
  });
}

// RecordOrder: the order the records are stored in, else the primary index's.
void ScanEngine(benchmark::State& State, const std::string& Case, bool RecordOrder) {
  Guarded(State, [&] {
    TKeptTables::Keep(Case, {TBooksTable::Journal});
    auto cursor = Engine().Open(TBooksTable::Journal);
    if (RecordOrder) {
      cursor->SwitchToIndexNo(kRecordOrderIndex);
    } else {
      cursor->SwitchToIndex("");
    }
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor->GetRecordSize()));
    // The raw side: the same file read whole with pread, warm as the engine's reads.
    const std::string path = Engine().Folder() + "/" + TableDef(TBooksTable::Journal).Name + ".DAT";
    const int file = RecordOrder ? ::open(path.c_str(), O_RDONLY) : -1;
    if (RecordOrder && file < 0) throw std::runtime_error("cannot open " + path);
    std::vector<char> chunk(kRawChunk);
    std::vector<double> engineSeconds, rawSeconds;
    {
      TProfile profile(Case);
      for (auto _ : State) {
        const auto start = std::chrono::steady_clock::now();
        // One read transaction per scan, as SQLite's SELECT is one: the
        // files are checked for other processes' writes once, not at every
        // read of a run of records.
        cursor->HoldReadLock();
        cursor->MoveToBOF();
        if (RecordOrder) {
          // The records read where the cursor has them, without a copy,
          // the run's records in a row handed over together.
          std::uint16_t code = 0;
          TRecordsInPlace records;
          while (cursor->NextRecordsInPlace(records, code) > 0) {
            for (std::int32_t n = 0; n < records.Count; ++n) {
              TEngineBooks::ReadAllFields(*cursor, records[n]);
            }
          }
        } else {
          while (cursor->GetNextRecord(record.data()) == 0) {
            TEngineBooks::ReadAllFields(*cursor, record.data());
          }
        }
        cursor->ReleaseReadLock();
        const auto scanned = std::chrono::steady_clock::now();
        engineSeconds.push_back(std::chrono::duration<double>(scanned - start).count());
        if (RecordOrder) {
          State.PauseTiming();
          const auto rawStart = std::chrono::steady_clock::now();
          off_t at = 0;
          ssize_t got = 0;
          while ((got = ::pread(file, chunk.data(), chunk.size(), at)) > 0) at += got;
          benchmark::DoNotOptimize(chunk.data());
          rawSeconds.push_back(
              std::chrono::duration<double>(std::chrono::steady_clock::now() - rawStart).count());
          State.ResumeTiming();
        }
      }
    }
    if (file >= 0) ::close(file);
    if (RecordOrder) {
      std::sort(engineSeconds.begin(), engineSeconds.end());
      std::sort(rawSeconds.begin(), rawSeconds.end());
      const double engine = engineSeconds[engineSeconds.size() / 2];
      const double raw = rawSeconds[rawSeconds.size() / 2];
      State.counters["raw_ms"] = raw * 1000;
      // Engine speed over raw speed: 1 reads the rows as fast as the bytes.
      State.counters["of_raw"] = engine > 0 ? raw / engine : 0;
    }
    TChecksum sum = EngineChecksum(*cursor);
    Report(State, sum);
  });
}

void ScanSqlite(benchmark::State& State, const std::string& Case, bool RecordOrder) {
  TKeptTables::Release();
  Guarded(State, [&] {
    TSqliteStatement select(Sqlite().Db(), RecordOrder ? "SELECT * FROM JOURNAL" : "SELECT * FROM JOURNAL ORDER BY ID");
    {
      TProfile profile(Case);
      for (auto _ : State) TSqliteBooks::StepAll(select.get());
    }
    Report(State, SqliteChecksum(select.get()));
  });
}

// --- SELECT on both sides ---

struct TQuery {
  const char* Name;
  const char* Sql;
  std::vector<TBooksTable> Tables;  // the tables it reads
  int Iterations;                   // at scale 0.1
};

const std::vector<TQuery>& Queries() {
  using T = TBooksTable;
  static const std::vector<TQuery> queries = {
      {"Filter/IndexedEquality", "SELECT * FROM JOURNAL WHERE ACCOUNT = 1500", {T::Journal}, 50},
      {"Filter/IndexedRange", "SELECT * FROM JOURNAL WHERE DAY BETWEEN '2024-03-01' AND '2024-03-31'",
       {T::Journal}, 20},
      {"Filter/PrefixLike", "SELECT * FROM CUSTOMER WHERE NAME LIKE 'Ab%'", {T::Customer}, 200},
      {"Filter/Unindexed", "SELECT * FROM JOURNAL WHERE AMOUNT > 9000", {T::Journal}, 5},
      {"ReportJoin",
       "SELECT H.ID, L.ID, L.QTY, C.NAME FROM INVHEAD H JOIN INVLINE L ON H.ID = L.HID "
       "JOIN CUSTOMER C ON H.CUST = C.ID WHERE H.DAY BETWEEN '2024-03-01' AND '2024-03-31'",
       {T::InvoiceHeader, T::InvoiceLine, T::Customer}, 10},
      {"TrialBalance", "SELECT ACCOUNT, SUM(AMOUNT) FROM JOURNAL GROUP BY ACCOUNT", {T::Journal}, 3},
  };
  return queries;
}

// The statement's result on the engine; the statement must outlive it.
TDataCursor* RunEngineSql(TQueryStatement& Statement, const std::string& Sql) {
  std::int32_t position = 0;
  Statement.Parse(Sql, position);
  TDataCursor* result = nullptr;
  Statement.Execute(result);
  if (result == nullptr) throw std::runtime_error("no result");
  return result;
}

void SelectEngine(benchmark::State& State, const std::string& Case, const TQuery& Query) {
  Guarded(State, [&] {
    TKeptTables::Keep(Case, Query.Tables);
    {
      TProfile profile(Case);
      for (auto _ : State) {
        TQueryStatement statement(Engine().Directory());
        TDataCursor* result = RunEngineSql(statement, Query.Sql);
        std::vector<std::uint8_t> record(static_cast<std::size_t>(result->GetRecordSize()));
        result->MoveToBOF();
        while (result->GetNextRecord(record.data()) == 0) {
          TEngineBooks::ReadAllFields(*result, record.data());
        }
      }
    }
    TQueryStatement statement(Engine().Directory());
    Report(State, EngineChecksum(*RunEngineSql(statement, Query.Sql)));
  });
}

void SelectSqlite(benchmark::State& State, const std::string& Case, const TQuery& Query) {
  TKeptTables::Release();
  Guarded(State, [&] {
    {
      TProfile profile(Case);
      for (auto _ : State) {
        TSqliteStatement select(Sqlite().Db(), Query.Sql);
        TSqliteBooks::StepAll(select.get());
      }
    }
    TSqliteStatement select(Sqlite().Db(), Query.Sql);
    Report(State, SqliteChecksum(select.get()));
  });
}

// --- Changes by key ---

// What the change cases left: the changed rows read back by key, and the
// table's row count.
void ReportChanged(benchmark::State& State, const std::vector<std::int32_t>& Ids, bool EngineSide) {
  Report(State, EngineSide ? EngineRowsById(TBooksTable::Journal, Ids) : SqliteRowsById(TBooksTable::Journal, Ids));
  State.counters["table_rows"] = static_cast<double>(
      EngineSide ? Engine().Open(TBooksTable::Journal)->GetRecordCount() : SqliteCount("JOURNAL"));
}

void UpdateEngine(benchmark::State& State, const std::string& Case) {
  Guarded(State, [&] {
    auto cursor = Engine().Open(TBooksTable::Journal);
    const auto ids = RandomIds(TBooksTable::Journal, kChangedRows, 13);
    std::vector<std::uint8_t> key, record;
    {
      TProfile profile(Case);
      for (auto _ : State) {
        Engine().Directory()->StartTransaction();
        for (std::int32_t id : ids) {
          if (!EngineFind(*cursor, key, record, id)) throw std::runtime_error("a line is missing");
          bool isNull = false;
          double amount = 0;
          cursor->GetField(4, record.data(), isNull, reinterpret_cast<std::uint8_t*>(&amount));
          amount += 1;
          cursor->PutField(4, record.data(), false, reinterpret_cast<const std::uint8_t*>(&amount));
          cursor->ModifyRecord(record.data(), {.Resync = false});
        }
        Engine().Directory()->Commit(true);
      }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
    cursor.reset();
    ReportChanged(State, ids, true);
  });
}

void UpdateSqlite(benchmark::State& State, const std::string& Case) {
  Guarded(State, [&] {
    TSqliteStatement update(Sqlite().Db(), "UPDATE JOURNAL SET AMOUNT = AMOUNT + 1 WHERE ID = ?");
    const auto ids = RandomIds(TBooksTable::Journal, kChangedRows, 13);
    {
      TProfile profile(Case);
      for (auto _ : State) {
        Sqlite().Exec("BEGIN");
        for (std::int32_t id : ids) {
          ChangeById(update.get(), id);
        }
        Sqlite().Exec("COMMIT");
      }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
    ReportChanged(State, ids, false);
  });
}

// The deleted rows are put back untimed, so every iteration deletes the
// same; the row count after the first deletion is checked too.
void DeleteEngine(benchmark::State& State, const std::string& Case) {
  Guarded(State, [&] {
    auto cursor = Engine().Open(TBooksTable::Journal);
    const auto ids = RandomIds(TBooksTable::Journal, kChangedRows, 14);
    std::vector<std::uint8_t> key, record;
    TRow row;
    std::int64_t afterDelete = -1;
    {
      TProfile profile(Case);
      for (auto _ : State) {
        Engine().Directory()->StartTransaction();
        for (std::int32_t id : ids) {
          if (!EngineFind(*cursor, key, record, id)) throw std::runtime_error("a line is missing");
          cursor->DeleteRecord(record.data(), {.Resync = false});
        }
        Engine().Directory()->Commit(true);
        State.PauseTiming();
        if (afterDelete < 0) afterDelete = cursor->GetRecordCount();
        Engine().Directory()->StartTransaction();
        for (std::int32_t id : ids) {
          MakeRow(TBooksTable::Journal, id, row);
          TEngineBooks::PutRow(*cursor, row, record.data());
          cursor->InsertRecord(record.data(), {.Resync = false});
        }
        Engine().Directory()->Commit(true);
        State.ResumeTiming();
      }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
    cursor.reset();
    ReportChanged(State, ids, true);
    State.counters["rows_after_delete"] = static_cast<double>(afterDelete);
  });
}

void DeleteSqlite(benchmark::State& State, const std::string& Case) {
  Guarded(State, [&] {
    TSqliteStatement remove(Sqlite().Db(), "DELETE FROM JOURNAL WHERE ID = ?");
    sqlite3_stmt* insert = Sqlite().PrepareInsert(TBooksTable::Journal, "JOURNAL");
    const auto ids = RandomIds(TBooksTable::Journal, kChangedRows, 14);
    TRow row;
    std::int64_t afterDelete = -1;
    {
      TProfile profile(Case);
      for (auto _ : State) {
        Sqlite().Exec("BEGIN");
        for (std::int32_t id : ids) {
          ChangeById(remove.get(), id);
        }
        Sqlite().Exec("COMMIT");
        State.PauseTiming();
        if (afterDelete < 0) afterDelete = SqliteCount("JOURNAL");
        Sqlite().Exec("BEGIN");
        for (std::int32_t id : ids) {
          MakeRow(TBooksTable::Journal, id, row);
          TSqliteBooks::BindRow(insert, TBooksTable::Journal, row);
          CheckSqlite(Sqlite().Db(), sqlite3_step(insert), SQLITE_DONE);
          sqlite3_reset(insert);
        }
        Sqlite().Exec("COMMIT");
        State.ResumeTiming();
      }
    }
    sqlite3_finalize(insert);
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
    ReportChanged(State, ids, false);
    State.counters["rows_after_delete"] = static_cast<double>(afterDelete);
  });
}

// --- Opening ---

void OpenEngine(benchmark::State& State, const std::string& Case) {
  Guarded(State, [&] {
    std::vector<std::uint8_t> key, record;
    {
      TProfile profile(Case);
      for (auto _ : State) {
        auto cursor = Engine().Open(TBooksTable::Journal);
        if (!EngineFind(*cursor, key, record, 1)) throw std::runtime_error("no first line");
      }
    }
    Report(State, EngineRowsById(TBooksTable::Journal, {1}));
  });
}

void OpenSqlite(benchmark::State& State, const std::string& Case) {
  Guarded(State, [&] {
    Sqlite();
    {
      TProfile profile(Case);
      for (auto _ : State) {
        sqlite3* db = TSqliteBooks::Connect(Sqlite().FilePath());
        {
          TSqliteStatement select(db, "SELECT * FROM JOURNAL WHERE ID = 1");
          if (TSqliteBooks::StepAll(select.get()) != 1) throw std::runtime_error("no first line");
        }
        sqlite3_close(db);
      }
    }
    Report(State, SqliteRowsById(TBooksTable::Journal, {1}));
  });
}

// --- A reader while another process writes ---

// This program run again as a writer of Side over Path until the scope
// ends; the child is stopped by its process ID. A fresh process, so that
// neither side's library state is shared with the reader.
constexpr const char* kWriterSide = "NORVIK_BOOKS_WRITER";
constexpr const char* kWriterPath = "NORVIK_BOOKS_WRITER_PATH";
// Set by SIGTERM in the writer: it stops between two commits, so that it
// never leaves a half-written transaction behind.
volatile sig_atomic_t gStopWriter = 0;
// The writer's pause after each commit: a busy user's pace, not a loop that
// would starve SQLite's readers of its rollback-journal lock.
constexpr unsigned kWriterPauseMicroseconds = 1000;

class TWriterProcess {
 public:
  TWriterProcess(const char* Side, const std::string& Path) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::setenv(kWriterSide, Side, 1);
      ::setenv(kWriterPath, Path.c_str(), 1);
      char name[] = "bench_books_writer";
      char* arguments[] = {name, nullptr};
      ::execv("/proc/self/exe", arguments);
      ::_exit(127);
    }
  }
  ~TWriterProcess() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  TWriterProcess(const TWriterProcess&) = delete;
  TWriterProcess& operator=(const TWriterProcess&) = delete;

 private:
  pid_t pid_ = -1;
};

// Updates of random journal lines, one commit each, until stopped.
void WriteForeverSqlite(const std::string& Path) {
  sqlite3* db = TSqliteBooks::Connect(Path, {.Wal = true});
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, "UPDATE JOURNAL SET AMOUNT = AMOUNT + 1 WHERE ID = ?", -1, &update, nullptr);
  std::mt19937 random(15);
  while (gStopWriter == 0) {
    sqlite3_bind_int(update, 1, 1 + static_cast<std::int32_t>(random() % RowCount(TBooksTable::Journal)));
    sqlite3_step(update);
    sqlite3_reset(update);
    ::usleep(kWriterPauseMicroseconds);
  }
  sqlite3_finalize(update);
  sqlite3_close(db);
}

void WriteForeverEngine(const std::string& Folder) {
  TDataSession session;
  session.LanguageID = 0;
  session.SetPrivateDir(Folder);
  TDataDirectory* directory = session.OpenDirectory("BOOKS", Folder);
  TDataCursor cursor(directory);
  cursor.SetTableName(TableDef(TBooksTable::Journal).Name);
  cursor.Open();
  std::vector<std::uint8_t> key, record;
  std::mt19937 random(15);
  while (gStopWriter == 0) {
    const auto id = 1 + static_cast<std::int32_t>(random() % RowCount(TBooksTable::Journal));
    if (!EngineFind(cursor, key, record, id)) continue;
    bool isNull = false;
    double amount = 0;
    cursor.GetField(4, record.data(), isNull, reinterpret_cast<std::uint8_t*>(&amount));
    amount += 1;
    cursor.PutField(4, record.data(), false, reinterpret_cast<const std::uint8_t*>(&amount));
    // A commit of its own, as SQLite's writer has.
    directory->StartTransaction();
    cursor.ModifyRecord(record.data(), {.Resync = false});
    directory->Commit(true);
    ::usleep(kWriterPauseMicroseconds);
  }
}

void ReaderWriterEngine(benchmark::State& State, const std::string& Case) {
  Guarded(State, [&] {
    const auto ids = RandomIds(TBooksTable::Journal, kLookups, 16);
    std::int64_t found = 0;
    {
      TWriterProcess writer("engine", Engine().Folder());
      auto cursor = Engine().Open(TBooksTable::Journal);
      std::vector<std::uint8_t> key, out;
      // Every lookup sees the writer's last commit, as SQLite's statements do.
      TStrictChecks strict;
      TProfile profile(Case);
      for (auto _ : State) {
        for (std::int32_t id : ids) {
          if (!EngineFind(*cursor, key, out, id)) throw std::runtime_error("a line is missing");
          TEngineBooks::ReadAllFields(*cursor, out.data());
          ++found;
        }
      }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
    State.counters["rows"] = static_cast<double>(found);
  });
}

void ReaderWriterSqlite(benchmark::State& State, const std::string& Case) {
  Guarded(State, [&] {
    // In a rollback journal the writer's commits starve the reader for
    // seconds; with the log the reader goes on, as the engine's does.
    Sqlite().Exec("PRAGMA journal_mode=WAL");
    const auto ids = RandomIds(TBooksTable::Journal, kLookups, 16);
    std::int64_t found = 0;
    {
      TWriterProcess writer("sqlite", Sqlite().FilePath());
      TSqliteStatement select(Sqlite().Db(), "SELECT * FROM JOURNAL WHERE ID = ?");
      TProfile profile(Case);
      for (auto _ : State) {
        for (std::int32_t id : ids) {
          SelectById(select.get(), id);
          ++found;
        }
      }
    }
    Sqlite().Exec("PRAGMA journal_mode=DELETE");
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
    State.counters["rows"] = static_cast<double>(found);
  });
}

// --- Registration and the summary ---

void RegisterAll() {
  using benchmark::RegisterBenchmark;
  // Both sides of a case with the same iterations and repetitions; the
  // figures reported are the repetitions' aggregates (median first).
  const auto pair = [](const std::string& Name, int Iterations, int Reps, auto EngineCase, auto SqliteCase) {
    for (const char* side : {"/Engine", "/Sqlite"}) {
      const std::string name = Name + side;
      auto* benchmark =
          side[1] == 'E'
              ? RegisterBenchmark(name.c_str(), [EngineCase, name](benchmark::State& S) { EngineCase(S, name); })
              : RegisterBenchmark(name.c_str(), [SqliteCase, name](benchmark::State& S) { SqliteCase(S, name); });
      benchmark->Unit(benchmark::kMillisecond)
          ->Iterations(Iterations)
          ->Repetitions(Reps)
          ->ReportAggregatesOnly(true);
    }
  };
  const int reps = Repetitions();
  pair("PointLookup/InTransaction", 10, reps,
       [](benchmark::State& S, const std::string& N) { LookupEngine(S, N, true); },
       [](benchmark::State& S, const std::string& N) { LookupSqlite(S, N, true); });
  pair("PointLookup/PerLookup", 10, reps,
       [](benchmark::State& S, const std::string& N) { LookupEngine(S, N, false); },
       [](benchmark::State& S, const std::string& N) { LookupSqlite(S, N, false); });
  pair("MasterDetail", 10, reps, BrowseEngine, BrowseSqlite);
  pair("FullScan", Scaled(3), reps,
       [](benchmark::State& S, const std::string& N) { ScanEngine(S, N, false); },
       [](benchmark::State& S, const std::string& N) { ScanSqlite(S, N, false); });
  pair("RecordScan", Scaled(3), reps,
       [](benchmark::State& S, const std::string& N) { ScanEngine(S, N, true); },
       [](benchmark::State& S, const std::string& N) { ScanSqlite(S, N, true); });
  for (const TQuery& query : Queries()) {
    pair(query.Name, Scaled(query.Iterations), reps,
         [&query](benchmark::State& S, const std::string& N) { SelectEngine(S, N, query); },
         [&query](benchmark::State& S, const std::string& N) { SelectSqlite(S, N, query); });
  }
  pair("UpdateByKey", 5, reps, UpdateEngine, UpdateSqlite);
  pair("DeleteByKey", 5, reps, DeleteEngine, DeleteSqlite);
  pair("OpenTable", 100, reps, OpenEngine, OpenSqlite);
  pair("ReaderWithWriter", 10, reps, ReaderWriterEngine, ReaderWriterSqlite);
  // The loads come last: the peak resident size before them is the read
  // and change cases' (counter peak_kb of the cases before).
  pair("BulkLoad/RowPerTransaction", 1, std::min(reps, 3),
       [](benchmark::State& S, const std::string& N) { LoadEngine(S, N, kRowsPerCommit, 1); },
       [](benchmark::State& S, const std::string& N) { LoadSqlite(S, N, kRowsPerCommit, 1); });
  for (const auto& [rows, repetitions] : {std::pair{10000, reps}, {100000, std::min(reps, 3)}, {1000000, 1}}) {
    const int count = rows;
    pair("BulkLoad/OneTransaction/" + std::to_string(rows), 1, repetitions,
         [count](benchmark::State& S, const std::string& N) { LoadEngine(S, N, count, count); },
         [count](benchmark::State& S, const std::string& N) { LoadSqlite(S, N, count, count); });
  }
}

// Keeps each case's median time per iteration, besides printing it, and
// every run's peak resident size so far.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& run : Runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(Runs);
  }
  void PrintSummary() const {
    if (times_.empty()) return;
    std::printf("\n%s", SettingsText().c_str());
    for (const auto& [name, engine] : times_) {
      const auto cut = name.rfind("/Engine");
      if (cut == std::string::npos) continue;
      const auto sqlite = times_.find(name.substr(0, cut) + "/Sqlite");
      if (sqlite == times_.end() || sqlite->second <= 0) continue;
      std::printf("ratio %-32s engine/SQLite time = %.2f\n", name.substr(0, cut).c_str(),
                  engine / sqlite->second);
    }
    std::printf("peak resident: %lld kB\n", static_cast<long long>(PeakResidentKb()));
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace norvik::bench

int main(int argc, char** argv) {
  if (const char* side = std::getenv(norvik::bench::kWriterSide)) {
    const std::string path = std::getenv(norvik::bench::kWriterPath);
    ::signal(SIGTERM, [](int) { norvik::bench::gStopWriter = 1; });
    try {
      if (std::string(side) == "engine") {
        norvik::bench::WriteForeverEngine(path);
      } else {
        norvik::bench::WriteForeverSqlite(path);
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "the %s writer stopped: %s\n", side, error.what());
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // NORVIK_BENCH_PRELOAD=engine, sqlite or both builds the books before any
  // case runs, so that an instruction count of one case leaves them out.
  if (const char* preload = std::getenv("NORVIK_BENCH_PRELOAD")) {
    const std::string sides = preload;
    if (sides != "sqlite") norvik::bench::Engine();
    if (sides != "engine") norvik::bench::Sqlite();
  }
  norvik::bench::RegisterAll();
  norvik::bench::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
