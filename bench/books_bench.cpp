// The engine against SQLite on the same generated books (books/books.h).
// Every case runs once per side, named <case>/Engine and <case>/Sqlite; at
// the end the program prints engine time / SQLite time per case, the
// settings of both sides and the process's peak resident size. Run one side
// alone (--benchmark_filter=/Engine$ or /Sqlite$) to get that side's peak
// resident size: the books of a side are built only when a case of it runs.
// bench/run does both and writes bench/RESULTS.md.
//
//   BulkLoad/OneTransaction     journal rows into a fresh table, one commit
//   BulkLoad/RowPerTransaction  the same, a commit per row
//   PointLookup                 invoice headers by ID
//   MasterDetail                the lines of an invoice by header ID
//   FullScan                    every journal line in ID order
//   Filter/...                  SELECT WHERE: indexed equality and range,
//                               prefix LIKE, unindexed condition
//   ReportJoin                  headers, lines and customers over a month
//   UpdateByKey, DeleteByKey    journal lines by ID, one commit per batch
//   OpenTable                   opening the journal and reading one row
//   ReaderWithWriter            lookups while another process commits updates

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/books.h"
#include "engine/query/sql/statement_model.h"

namespace norvik::bench {
namespace {

constexpr int kLookups = 1000;
constexpr int kBrowsedHeaders = 200;
constexpr int kChangedRows = 500;
constexpr int kRowsPerCommit = 200;

TEngineBooks& Engine() {
  static TEngineBooks books;
  return books;
}
TSqliteBooks& Sqlite() {
  static TSqliteBooks books;
  return books;
}

// Distinct random IDs of a table, the same on both sides.
std::vector<std::int32_t> RandomIds(TBooksTable Table, int Count, std::uint32_t Seed) {
  std::mt19937 random(Seed);
  const std::int32_t rows = RowCount(Table);
  std::vector<std::int32_t> ids;
  std::map<std::int32_t, bool> seen;
  std::uniform_int_distribution<std::int32_t> pick(1, rows);
  while (static_cast<int>(ids.size()) < std::min(Count, rows)) {
    const std::int32_t id = pick(random);
    if (seen.emplace(id, true).second) ids.push_back(id);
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

// Runs a case, reporting an error as the case's; never inlined, so that an
// instruction count can be limited to it.
template <typename Work>
[[gnu::noinline]] void Guarded(benchmark::State& State, Work&& W) {
  try {
    W();
  } catch (const std::exception& Error) {
    State.SkipWithError(Error.what());
  }
}

// --- Bulk load ---

int gLoadTable = 0;

void LoadEngine(benchmark::State& State, int Rows, int PerCommit) {
  Guarded(State, [&] {
    TRow row;
    for (auto _ : State) {
      State.PauseTiming();
      const std::string name = "LOAD" + std::to_string(++gLoadTable);
      Engine().Create(TBooksTable::Journal, name);
      auto cursor = std::make_unique<TDataCursor>(Engine().Directory());
      cursor->SetTableName(name);
      cursor->Open();
      std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor->GetRecordSize()));
      State.ResumeTiming();
      for (std::int32_t id = 1; id <= Rows; ++id) {
        if ((id - 1) % PerCommit == 0) Engine().Directory()->StartTransaction();
        MakeRow(TBooksTable::Journal, id, row);
        TEngineBooks::PutRow(*cursor, row, record.data());
        cursor->InsertRecord(record.data(), {.Resync = false});
        if (id % PerCommit == 0 || id == Rows) Engine().Directory()->Commit(true);
      }
      State.PauseTiming();
      cursor.reset();
      Engine().Directory()->DeleteTable(name + ".DAT", false);
      State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * Rows);
  });
}

void LoadSqlite(benchmark::State& State, int Rows, int PerCommit) {
  Guarded(State, [&] {
    TRow row;
    for (auto _ : State) {
      State.PauseTiming();
      const std::string name = "LOAD" + std::to_string(++gLoadTable);
      Sqlite().Create(TBooksTable::Journal, name);
      sqlite3_stmt* insert = Sqlite().PrepareInsert(TBooksTable::Journal, name);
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
      sqlite3_finalize(insert);
      Sqlite().Exec("DROP TABLE " + name);
      State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * Rows);
  });
}

int BulkRows() { return std::max(1000, RowCount(TBooksTable::Journal) / 10); }

// --- Lookups and browsing ---

void LookupEngine(benchmark::State& State) {
  Guarded(State, [&] {
    auto cursor = Engine().Open(TBooksTable::InvoiceHeader);
    const auto ids = RandomIds(TBooksTable::InvoiceHeader, kLookups, 11);
    std::vector<std::uint8_t> key, out;
    for (auto _ : State) {
      for (std::int32_t id : ids) {
        if (!EngineFind(*cursor, key, out, id)) throw std::runtime_error("a header is missing");
        TEngineBooks::ReadAllFields(*cursor, out.data());
      }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
  });
}

void LookupSqlite(benchmark::State& State) {
  Guarded(State, [&] {
    TSqliteStatement select(Sqlite().Db(), "SELECT * FROM INVHEAD WHERE ID = ?");
    const auto ids = RandomIds(TBooksTable::InvoiceHeader, kLookups, 11);
    for (auto _ : State) {
      for (std::int32_t id : ids) {
        SelectById(select.get(), id);
      }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
  });
}

void BrowseEngine(benchmark::State& State) {
  Guarded(State, [&] {
    auto cursor = Engine().Open(TBooksTable::InvoiceLine);
    cursor->SwitchToIndex("ByHeader");
    const auto ids = RandomIds(TBooksTable::InvoiceHeader, kBrowsedHeaders, 12);
    std::vector<std::uint8_t> key, record(static_cast<std::size_t>(cursor->GetRecordSize()));
    std::int64_t lines = 0;
    for (auto _ : State) {
      for (std::int32_t id : ids) {
        PutKey(*cursor, key, 2, id);
        cursor->SetRange(TKeySource::Record, {key.data(), 1}, {key.data(), 1});
        cursor->MoveToBOF();
        while (cursor->GetNextRecord(record.data()) == 0) {
          TEngineBooks::ReadAllFields(*cursor, record.data());
          ++lines;
        }
      }
    }
    State.counters["lines"] = static_cast<double>(lines) / static_cast<double>(State.iterations());
  });
}

void BrowseSqlite(benchmark::State& State) {
  Guarded(State, [&] {
    TSqliteStatement select(Sqlite().Db(), "SELECT * FROM INVLINE WHERE HID = ? ORDER BY HID");
    const auto ids = RandomIds(TBooksTable::InvoiceHeader, kBrowsedHeaders, 12);
    std::int64_t lines = 0;
    for (auto _ : State) {
      for (std::int32_t id : ids) {
        sqlite3_bind_int(select.get(), 1, id);
        lines += TSqliteBooks::StepAll(select.get());
      }
    }
    State.counters["lines"] = static_cast<double>(lines) / static_cast<double>(State.iterations());
  });
}

void ScanEngine(benchmark::State& State) {
  Guarded(State, [&] {
    auto cursor = Engine().Open(TBooksTable::Journal);
    cursor->SwitchToIndex("");
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor->GetRecordSize()));
    std::int64_t rows = 0;
    for (auto _ : State) {
      rows = 0;
      cursor->MoveToBOF();
      while (cursor->GetNextRecord(record.data()) == 0) {
        TEngineBooks::ReadAllFields(*cursor, record.data());
        ++rows;
      }
    }
    State.counters["rows"] = static_cast<double>(rows);
  });
}

void ScanSqlite(benchmark::State& State) {
  Guarded(State, [&] {
    TSqliteStatement select(Sqlite().Db(), "SELECT * FROM JOURNAL ORDER BY ID");
    std::int64_t rows = 0;
    for (auto _ : State) rows = TSqliteBooks::StepAll(select.get());
    State.counters["rows"] = static_cast<double>(rows);
  });
}

// --- SELECT on both sides ---

const std::map<std::string, std::string>& Queries() {
  static const std::map<std::string, std::string> queries = {
      {"Filter/IndexedEquality", "SELECT * FROM JOURNAL WHERE ACCOUNT = 1500"},
      {"Filter/IndexedRange",
       "SELECT * FROM JOURNAL WHERE DAY BETWEEN '2024-03-01' AND '2024-03-31'"},
      {"Filter/PrefixLike", "SELECT * FROM CUSTOMER WHERE NAME LIKE 'Ab%'"},
      {"Filter/Unindexed", "SELECT * FROM JOURNAL WHERE AMOUNT > 9000"},
      {"ReportJoin",
       "SELECT H.ID, L.ID, L.QTY, C.NAME FROM INVHEAD H JOIN INVLINE L ON H.ID = L.HID "
       "JOIN CUSTOMER C ON H.CUST = C.ID WHERE H.DAY BETWEEN '2024-03-01' AND '2024-03-31'"},
  };
  return queries;
}

void SelectEngine(benchmark::State& State, const std::string& Sql) {
  Guarded(State, [&] {
    std::int64_t rows = 0;
    for (auto _ : State) {
      TQueryStatement statement(Engine().Directory());
      std::int32_t position = 0;
      statement.Parse(Sql, position);
      TDataCursor* result = nullptr;
      statement.Execute(result);
      std::vector<std::uint8_t> record(static_cast<std::size_t>(result->GetRecordSize()));
      rows = 0;
      result->MoveToBOF();
      while (result->GetNextRecord(record.data()) == 0) {
        TEngineBooks::ReadAllFields(*result, record.data());
        ++rows;
      }
    }
    State.counters["rows"] = static_cast<double>(rows);
  });
}

void SelectSqlite(benchmark::State& State, const std::string& Sql) {
  Guarded(State, [&] {
    std::int64_t rows = 0;
    for (auto _ : State) {
      TSqliteStatement select(Sqlite().Db(), Sql);
      rows = TSqliteBooks::StepAll(select.get());
    }
    State.counters["rows"] = static_cast<double>(rows);
  });
}

// --- Changes by key ---

void UpdateEngine(benchmark::State& State) {
  Guarded(State, [&] {
    auto cursor = Engine().Open(TBooksTable::Journal);
    const auto ids = RandomIds(TBooksTable::Journal, kChangedRows, 13);
    std::vector<std::uint8_t> key, record;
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
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
  });
}

void UpdateSqlite(benchmark::State& State) {
  Guarded(State, [&] {
    TSqliteStatement update(Sqlite().Db(), "UPDATE JOURNAL SET AMOUNT = AMOUNT + 1 WHERE ID = ?");
    const auto ids = RandomIds(TBooksTable::Journal, kChangedRows, 13);
    for (auto _ : State) {
      Sqlite().Exec("BEGIN");
      for (std::int32_t id : ids) {
        ChangeById(update.get(), id);
      }
      Sqlite().Exec("COMMIT");
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
  });
}

// The deleted rows are put back untimed, so every iteration deletes the same.
void DeleteEngine(benchmark::State& State) {
  Guarded(State, [&] {
    auto cursor = Engine().Open(TBooksTable::Journal);
    const auto ids = RandomIds(TBooksTable::Journal, kChangedRows, 14);
    std::vector<std::uint8_t> key, record;
    TRow row;
    for (auto _ : State) {
      Engine().Directory()->StartTransaction();
      for (std::int32_t id : ids) {
        if (!EngineFind(*cursor, key, record, id)) throw std::runtime_error("a line is missing");
        cursor->DeleteRecord(record.data(), {.Resync = false});
      }
      Engine().Directory()->Commit(true);
      State.PauseTiming();
      Engine().Directory()->StartTransaction();
      for (std::int32_t id : ids) {
        MakeRow(TBooksTable::Journal, id, row);
        TEngineBooks::PutRow(*cursor, row, record.data());
        cursor->InsertRecord(record.data(), {.Resync = false});
      }
      Engine().Directory()->Commit(true);
      State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
  });
}

void DeleteSqlite(benchmark::State& State) {
  Guarded(State, [&] {
    TSqliteStatement remove(Sqlite().Db(), "DELETE FROM JOURNAL WHERE ID = ?");
    sqlite3_stmt* insert = Sqlite().PrepareInsert(TBooksTable::Journal, "JOURNAL");
    const auto ids = RandomIds(TBooksTable::Journal, kChangedRows, 14);
    TRow row;
    for (auto _ : State) {
      Sqlite().Exec("BEGIN");
      for (std::int32_t id : ids) {
        ChangeById(remove.get(), id);
      }
      Sqlite().Exec("COMMIT");
      State.PauseTiming();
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
    sqlite3_finalize(insert);
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
  });
}

// --- Opening ---

void OpenEngine(benchmark::State& State) {
  Guarded(State, [&] {
    std::vector<std::uint8_t> key, record;
    for (auto _ : State) {
      auto cursor = Engine().Open(TBooksTable::Journal);
      if (!EngineFind(*cursor, key, record, 1)) throw std::runtime_error("no first line");
    }
  });
}

void OpenSqlite(benchmark::State& State) {
  Guarded(State, [&] {
    Sqlite();
    for (auto _ : State) {
      sqlite3* db = TSqliteBooks::Connect(Sqlite().FilePath());
      {
        TSqliteStatement select(db, "SELECT * FROM JOURNAL WHERE ID = 1");
        if (TSqliteBooks::StepAll(select.get()) != 1) throw std::runtime_error("no first line");
      }
      sqlite3_close(db);
    }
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
    double amount = 1;
    cursor.PutField(4, record.data(), false, reinterpret_cast<const std::uint8_t*>(&amount));
    // A commit of its own, as SQLite's writer has.
    directory->StartTransaction();
    cursor.ModifyRecord(record.data(), {.Resync = false});
    directory->Commit(true);
    ::usleep(kWriterPauseMicroseconds);
  }
}

void ReaderWriterEngine(benchmark::State& State) {
  Guarded(State, [&] {
    TWriterProcess writer("engine", Engine().Folder());
    auto cursor = Engine().Open(TBooksTable::Journal);
    const auto ids = RandomIds(TBooksTable::Journal, kLookups, 16);
    std::vector<std::uint8_t> key, out;
    for (auto _ : State) {
      for (std::int32_t id : ids) {
        if (!EngineFind(*cursor, key, out, id)) throw std::runtime_error("a line is missing");
      }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
  });
}

void ReaderWriterSqlite(benchmark::State& State) {
  Guarded(State, [&] {
    // In a rollback journal the writer's commits starve the reader for
    // seconds; with the log the reader goes on, as the engine's does.
    Sqlite().Exec("PRAGMA journal_mode=WAL");
    const auto ids = RandomIds(TBooksTable::Journal, kLookups, 16);
    {
      TWriterProcess writer("sqlite", Sqlite().FilePath());
      TSqliteStatement select(Sqlite().Db(), "SELECT * FROM JOURNAL WHERE ID = ?");
      for (auto _ : State) {
        for (std::int32_t id : ids) {
          SelectById(select.get(), id);
        }
      }
    }
    Sqlite().Exec("PRAGMA journal_mode=DELETE");
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(ids.size()));
  });
}

// --- Registration and the summary ---

void RegisterAll() {
  using benchmark::RegisterBenchmark;
  const auto pair = [](const std::string& Name, auto EngineCase, auto SqliteCase) {
    RegisterBenchmark((Name + "/Engine").c_str(), EngineCase)->Unit(benchmark::kMillisecond);
    RegisterBenchmark((Name + "/Sqlite").c_str(), SqliteCase)->Unit(benchmark::kMillisecond);
  };
  pair("BulkLoad/OneTransaction", [](benchmark::State& S) { LoadEngine(S, BulkRows(), BulkRows()); },
       [](benchmark::State& S) { LoadSqlite(S, BulkRows(), BulkRows()); });
  pair("BulkLoad/RowPerTransaction", [](benchmark::State& S) { LoadEngine(S, kRowsPerCommit, 1); },
       [](benchmark::State& S) { LoadSqlite(S, kRowsPerCommit, 1); });
  pair("PointLookup", LookupEngine, LookupSqlite);
  pair("MasterDetail", BrowseEngine, BrowseSqlite);
  pair("FullScan", ScanEngine, ScanSqlite);
  for (const auto& [name, sql] : Queries()) {
    const std::string text = sql;
    pair(name, [text](benchmark::State& S) { SelectEngine(S, text); },
         [text](benchmark::State& S) { SelectSqlite(S, text); });
  }
  pair("UpdateByKey", UpdateEngine, UpdateSqlite);
  pair("DeleteByKey", DeleteEngine, DeleteSqlite);
  pair("OpenTable", OpenEngine, OpenSqlite);
  pair("ReaderWithWriter", ReaderWriterEngine, ReaderWriterSqlite);
}

// Keeps each run's time per iteration, besides printing it.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& run : Runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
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
      std::printf("ratio %-28s engine/SQLite time = %.2f\n", name.substr(0, cut).c_str(),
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
