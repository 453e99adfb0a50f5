// The SQL conformance corpus's queries on the engine and on SQLite, each on
// files of its own holding the same rows: every setup is built on both sides
// (a setup built on a base starts from copies of the base's files), then each
// case's query runs on both sides in turn, NORVIK_BENCH_CONFORMANCE_RUNS
// times (default 3), and the median of each side's runs counts. The summary
// gives the sums of the medians and their ratio (engine time / SQLite time)
// and the median of the per-case ratios.
//
// Like for like: the statements are parsed and prepared in every run on both
// sides and every row and column of the result is read (SQLite's by its
// declared type); the engine keeps a cursor open on each of the setup's
// tables, as SQLite's connection keeps its page cache; SQLite runs on a file
// with a rollback journal flushed at every commit, as the books do.
//
// Not timed, and counted: the cases the engine is known to answer otherwise
// (the conformance test's list of known failures), the cases SQLite cannot
// prepare, and the cases either side fails to run. A case whose row counts
// differ between the sides is counted too (the dialect's NULL and division
// rules may give other rows).
//
// The corpus is read where the conformance test reads it:
// ../shared/testdata/sql-conformance from the project's root (or further up
// for a work tree beside the main one); NORVIK_SQL_CONFORMANCE_DIR names
// another folder. NORVIK_BENCH_CONFORMANCE_SAMPLE=n times only every n-th
// case (the setups are built whole); NORVIK_BENCH_CONFORMANCE_ONLY=id,id,...
// times only the cases named. NORVIK_BENCH_CONFORMANCE_TOP=n lists the n
// cases with the largest engine medians, with SQLite's and their ratios.
//
// NORVIK_BENCH_PERF_CONTROL and NORVIK_BENCH_PERF_ACK name the control and
// acknowledgement FIFOs of a `perf record --control` started with its events
// disabled: the events are then enabled only while the engine's runs of the
// cases go, and nothing is timed.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/books.h"
#include "perf_switch.h"
#include "engine/query/sql/conformance_json.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"

#ifndef NORVIK_SOURCE_ROOT
#define NORVIK_SOURCE_ROOT "."
#endif

namespace norvik::bench {
namespace {

namespace fs = std::filesystem;
using sql_test::TJsonValue;

const char* const kCaseFiles[] = {"slt_select.jsonl", "slt_index.jsonl", "slt_random.jsonl",
                                  "slt_evidence.jsonl"};

int EnvInt(const char* Name, int Default) {
  const char* text = std::getenv(Name);
  const int value = text != nullptr ? std::atoi(text) : Default;
  return value > 0 ? value : Default;
}

fs::path CorpusFolder() {
  if (const char* folder = std::getenv("NORVIK_SQL_CONFORMANCE_DIR")) return folder;
  std::error_code error;
  const fs::path root = fs::weakly_canonical(NORVIK_SOURCE_ROOT, error);
  for (fs::path at = root.parent_path(); !at.empty(); at = at.parent_path()) {
    const fs::path candidate = at / "shared" / "testdata" / "sql-conformance";
    if (fs::exists(candidate / "setups.jsonl")) return candidate;
    if (at == at.parent_path()) break;
  }
  return root.parent_path() / "shared" / "testdata" / "sql-conformance";
}

// The case ids of the conformance test's list of known failures.
std::set<std::string> KnownFailures() {
  std::set<std::string> known;
  std::ifstream in(fs::path(NORVIK_SOURCE_ROOT) / "tests" / "engine" / "query" / "sql" /
                   "conformance_known_failures.txt");
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    known.insert(line.substr(start, line.find_first_of(" \t\r", start) - start));
  }
  return known;
}

template <typename TAction>
void ForEachLine(const fs::path& File, TAction&& Action) {
  std::ifstream in(File);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) Action(sql_test::ParseJson(line));
  }
}

struct TSetup {
  std::string Base;
  std::vector<std::string> Statements;
  std::vector<std::string> SqliteStatements;  // "" where SQLite runs the engine's
  std::vector<std::string> SqliteAfter;
  std::vector<std::string> Children;
};

struct TCase {
  std::string Id;
  std::string Query;
};

double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const std::size_t middle = Values.size() / 2;
  return Values.size() % 2 == 1 ? Values[middle] : (Values[middle - 1] + Values[middle]) / 2;
}

template <typename TWork>
double Seconds(TWork&& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The engine's side of a setup: a session over the setup's folder.
class TEngineSide {
 public:
  explicit TEngineSide(const fs::path& Folder) {
    session_ = std::make_unique<TDataSession>();
    session_->SetPrivateDir(Folder.string());
    session_->LanguageID = 0;
    session_->SortID = 0;
    directory_ = session_->OpenDirectory("DB", Folder.string() + "/");
    memory_ = session_->OpenDirectory(kMemoryDatabaseName, {});
  }
  ~TEngineSide() {
    open_.clear();
    session_->CloseDirectory(memory_);
    session_->CloseDirectory(directory_);
  }
  TEngineSide(const TEngineSide&) = delete;
  TEngineSide& operator=(const TEngineSide&) = delete;

  TDataDirectory& Directory() { return *directory_; }

  // False when the engine refuses the statement.
  bool Run(const std::string& Sql, std::int64_t* Rows = nullptr) {
    try {
      TQueryStatement statement(directory_);
      std::int32_t position = 0;
      statement.Parse(Sql, position);
      TDataCursor* result = nullptr;
      statement.Execute(result);
      if (Rows != nullptr) {
        *Rows = 0;
        if (result == nullptr) return false;
        std::vector<std::uint8_t> record(static_cast<std::size_t>(result->GetRecordSize()) + 16, 0);
        result->MoveToBOF();
        while (result->GetNextRecord(record.data()) == 0) {
          TEngineBooks::ReadAllFields(*result, record.data());
          ++*Rows;
        }
      }
      return true;
    } catch (...) {
      return false;
    }
  }

  // A cursor on every table of the folder, kept open while the cases run.
  void OpenTables(const fs::path& Folder) {
    for (const auto& entry : fs::directory_iterator(Folder)) {
      if (entry.path().extension() != ".DAT") continue;
      try {
        auto cursor = std::make_unique<TDataCursor>(directory_);
        cursor->SetTableName(entry.path().stem().string());
        cursor->Open();
        open_.push_back(std::move(cursor));
      } catch (...) {
      }
    }
  }

 private:
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  TDataDirectory* memory_ = nullptr;
  std::vector<std::unique_ptr<TDataCursor>> open_;
};

class TSqliteSide {
 public:
  explicit TSqliteSide(const fs::path& File) : db_(TSqliteBooks::Connect(File.string())) {}
  ~TSqliteSide() { sqlite3_close(db_); }
  TSqliteSide(const TSqliteSide&) = delete;
  TSqliteSide& operator=(const TSqliteSide&) = delete;

  bool Exec(const std::string& Sql) {
    return sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // False when SQLite cannot prepare or run the query.
  bool Query(const std::string& Sql, std::int64_t& Rows) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, Sql.c_str(), -1, &statement, nullptr) != SQLITE_OK || statement == nullptr) {
      sqlite3_finalize(statement);
      return false;
    }
    bool done = true;
    try {
      Rows = TSqliteBooks::StepAll(statement);
    } catch (const std::exception&) {
      done = false;
    }
    sqlite3_finalize(statement);
    return done;
  }

 private:
  sqlite3* db_;
};

struct TCaseTime {
  std::string Id;
  std::string Query;
  double Engine = 0;
  double Sqlite = 0;
};

struct TTally {
  int Timed = 0;
  int Known = 0;
  int SqliteCannot = 0;
  int EngineFailed = 0;
  int RowsDiffer = 0;
  int SetupStatementsFailed = 0;
  double EngineSeconds = 0;
  double SqliteSeconds = 0;
  std::vector<double> Ratios;
  std::vector<TCaseTime> Cases;
};

class TConformanceBench {
 public:
  TConformanceBench(fs::path Corpus, fs::path Work)
      : corpus_(std::move(Corpus)), work_(std::move(Work)), known_(KnownFailures()) {}

  void Load(int Sample, const std::string& Only) {
    std::set<std::string> only;
    for (std::size_t start = 0; start < Only.size();) {
      const std::size_t end = std::min(Only.find(',', start), Only.size());
      if (end > start) only.insert(Only.substr(start, end - start));
      start = end + 1;
    }
    ForEachLine(corpus_ / "setups.jsonl", [&](const TJsonValue& Line) {
      TSetup& setup = setups_[Line["id"].String];
      setup.Base = Line["base"].String;
      for (const TJsonValue& statement : Line["statements"].Items) setup.Statements.push_back(statement.String);
      for (const TJsonValue& statement : Line["sqlite_statements"].Items) {
        setup.SqliteStatements.push_back(statement.IsNull() ? "" : statement.String);
      }
      for (const TJsonValue& statement : Line["sqlite_after"].Items) setup.SqliteAfter.push_back(statement.String);
    });
    for (auto& [id, setup] : setups_) {
      if (!setup.Base.empty() && setups_.count(setup.Base)) {
        setups_[setup.Base].Children.push_back(id);
      } else {
        roots_.push_back(id);
      }
    }
    int index = 0;
    for (const char* file : kCaseFiles) {
      ForEachLine(corpus_ / file, [&](const TJsonValue& Line) {
        if (index++ % Sample != 0) return;
        if (!only.empty() && only.count(Line["id"].String) == 0) return;
        casesBySetup_[Line["setup"].String].push_back({Line["id"].String, Line["query"].String});
      });
    }
  }

  void Run(int Runs) {
    runs_ = Runs;
    for (const std::string& root : roots_) Build(root, nullptr);
  }

  const TTally& Tally() const { return tally_; }

 private:
  bool Needed(const std::string& Id) {
    if (!casesBySetup_[Id].empty()) return true;
    const auto& children = setups_[Id].Children;
    return std::any_of(children.begin(), children.end(), [&](const std::string& Child) { return Needed(Child); });
  }

  void Build(const std::string& Id, const fs::path* BaseFolder) {
    if (!Needed(Id)) return;
    const fs::path folder = work_ / std::to_string(folders_++);
    if (BaseFolder != nullptr) {
      fs::copy(*BaseFolder, folder, fs::copy_options::recursive);
    } else {
      fs::create_directories(folder / "engine");
      fs::create_directories(folder / "sqlite");
    }
    {
      const TSetup& setup = setups_[Id];
      TEngineSide engine(folder / "engine");
      TSqliteSide sqlite(folder / "sqlite" / "db.sqlite");
      // Building the tables is not timed: SQLite skips its flushes meanwhile.
      sqlite.Exec("PRAGMA synchronous=OFF");
      // Runs of INSERTs share one transaction on both sides.
      TDataDirectory& directory = engine.Directory();
      bool sqliteOpen = false;
      for (std::size_t i = 0; i < setup.Statements.size(); ++i) {
        const std::string& statement = setup.Statements[i];
        const bool insert = statement.compare(0, 7, "INSERT ") == 0;
        if (insert && !directory.InTransaction()) directory.StartTransaction();
        if (!insert && directory.InTransaction()) directory.Commit(true);
        if (insert && !sqliteOpen) sqliteOpen = sqlite.Exec("BEGIN");
        if (!insert && sqliteOpen) sqliteOpen = !sqlite.Exec("COMMIT");
        if (!engine.Run(statement)) ++tally_.SetupStatementsFailed;
        const std::string& other =
            i < setup.SqliteStatements.size() && !setup.SqliteStatements[i].empty() ? setup.SqliteStatements[i]
                                                                                   : statement;
        if (!sqlite.Exec(other)) ++tally_.SetupStatementsFailed;
      }
      if (directory.InTransaction()) directory.Commit(true);
      if (sqliteOpen) sqlite.Exec("COMMIT");
      for (const std::string& statement : setup.SqliteAfter) sqlite.Exec(statement);
      sqlite.Exec("PRAGMA synchronous=FULL");
      engine.OpenTables(folder / "engine");
      for (const TCase& c : casesBySetup_[Id]) RunCase(engine, sqlite, c);
    }
    for (const std::string& child : setups_[Id].Children) Build(child, &folder);
    fs::remove_all(folder);
  }

  void RunCase(TEngineSide& Engine, TSqliteSide& Sqlite, const TCase& Case) {
    if (known_.count(Case.Id) != 0) {
      ++tally_.Known;
      return;
    }
    std::int64_t sqliteRows = 0, engineRows = 0;
    // A first untimed run of each side: whether it runs at all, and its rows.
    if (!Sqlite.Query(Case.Query, sqliteRows)) {
      ++tally_.SqliteCannot;
      return;
    }
    if (!Engine.Run(Case.Query, &engineRows)) {
      ++tally_.EngineFailed;
      return;
    }
    if (engineRows != sqliteRows) ++tally_.RowsDiffer;
    if (perf_.Active()) {
      // A profile of the engine's runs alone; nothing is timed (switching
      // the profiler on and off disturbs times of microseconds).
      perf_.Enable();
      for (int run = 0; run < runs_; ++run) Engine.Run(Case.Query, &engineRows);
      perf_.Disable();
      ++tally_.Timed;
      return;
    }
    std::vector<double> engineTimes, sqliteTimes;
    for (int run = 0; run < runs_; ++run) {
      std::int64_t rows = 0;
      engineTimes.push_back(Seconds([&] { Engine.Run(Case.Query, &rows); }));
      sqliteTimes.push_back(Seconds([&] { Sqlite.Query(Case.Query, rows); }));
    }
    const double engine = Median(engineTimes), sqlite = Median(sqliteTimes);
    ++tally_.Timed;
    tally_.EngineSeconds += engine;
    tally_.SqliteSeconds += sqlite;
    if (sqlite > 0) tally_.Ratios.push_back(engine / sqlite);
    tally_.Cases.push_back({Case.Id, Case.Query, engine, sqlite});
  }

  fs::path corpus_;
  fs::path work_;
  std::set<std::string> known_;
  std::map<std::string, TSetup> setups_;
  std::vector<std::string> roots_;
  std::map<std::string, std::vector<TCase>> casesBySetup_;
  int folders_ = 0;
  int runs_ = 3;
  TTally tally_;
  TPerfSwitch perf_;
};

}  // namespace
}  // namespace norvik::bench

int main() {
  using namespace norvik::bench;
  const auto corpus = CorpusFolder();
  if (!std::filesystem::exists(corpus / "setups.jsonl")) {
    std::printf("no SQL conformance corpus at %s\n", corpus.string().c_str());
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  TTempFolder work("norvik_conformance_bench_");
  TConformanceBench bench(corpus, work.Path());
  const char* only = std::getenv("NORVIK_BENCH_CONFORMANCE_ONLY");
  bench.Load(EnvInt("NORVIK_BENCH_CONFORMANCE_SAMPLE", 1), only != nullptr ? only : "");
  bench.Run(EnvInt("NORVIK_BENCH_CONFORMANCE_RUNS", 3));
  const TTally& tally = bench.Tally();
  std::printf("SQL conformance corpus %s\n", corpus.string().c_str());
  std::printf("cases timed %d; not timed: known engine failures %d, SQLite cannot run %d, engine failed %d; "
              "row counts differ %d; setup statements refused by a side %d\n",
              tally.Timed, tally.Known, tally.SqliteCannot, tally.EngineFailed, tally.RowsDiffer,
              tally.SetupStatementsFailed);
  std::printf("medians summed: engine %.1f ms, SQLite %.1f ms; median per-case ratio %.2f\n",
              tally.EngineSeconds * 1000, tally.SqliteSeconds * 1000, Median(tally.Ratios));
  std::printf("conformance engine/SQLite time = %.2f\n",
              tally.SqliteSeconds > 0 ? tally.EngineSeconds / tally.SqliteSeconds : 0.0);
  if (const int top = EnvInt("NORVIK_BENCH_CONFORMANCE_TOP", 0); top > 0) {
    std::vector<TCaseTime> cases = tally.Cases;
    std::sort(cases.begin(), cases.end(), [](const TCaseTime& A, const TCaseTime& B) { return A.Engine > B.Engine; });
    if (cases.size() > static_cast<std::size_t>(top)) cases.resize(static_cast<std::size_t>(top));
    std::printf("largest engine medians (engine ms, SQLite ms, ratio, case, query):\n");
    for (TCaseTime& c : cases) {
      std::replace(c.Query.begin(), c.Query.end(), '\n', ' ');
      std::printf("%9.3f %9.3f %7.2f  %s  %.160s\n", c.Engine * 1000, c.Sqlite * 1000,
                  c.Sqlite > 0 ? c.Engine / c.Sqlite : 0.0, c.Id.c_str(), c.Query.c_str());
    }
  }
  std::printf("took %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return 0;
}
