#pragma once

// What a benchmark that runs one query on the engine and on SQLite starts
// from: an engine session on a fresh temporary folder and an SQLite database
// file in the same folder (a rollback journal flushed at every commit), both
// gone with the object, and the timing of each side. The engine's tables can
// be kept open between statements (KeepOpen), as SQLite's connection keeps
// its page cache, so that neither side starts cold.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"

namespace norvik::bench {

class TComparisonDatabases {
 public:
  // Prefix: the start of the temporary folder's name.
  explicit TComparisonDatabases(const char* Prefix) {
    std::string Pattern =
        (std::filesystem::temp_directory_path() / (std::string(Prefix) + "_XXXXXX")).string();
    if (::mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = Pattern;
    session_ = std::make_unique<TDataSession>();
    session_->SetPrivateDir(folder_);
    directory_ = session_->OpenDirectory("BENCH", folder_);
    if (sqlite3_open((folder_ + "/compare.db").c_str(), &db_) != SQLITE_OK) {
      throw std::runtime_error("cannot open the SQLite file");
    }
    Exec("PRAGMA journal_mode=DELETE");
    // EXTRA: the folder is flushed after the journal's delete, so that a
    // commit survives a power loss right after it, as the engine's does.
    Exec("PRAGMA synchronous=EXTRA");
  }
  ~TComparisonDatabases() {
    open_.clear();
    sqlite3_close(db_);
    session_->CloseDirectory(directory_);
    session_.reset();
    std::error_code Ignored;
    std::filesystem::remove_all(folder_, Ignored);
  }
  TComparisonDatabases(const TComparisonDatabases&) = delete;
  TComparisonDatabases& operator=(const TComparisonDatabases&) = delete;

  TDataDirectory* Directory() const { return directory_; }
  sqlite3* Sqlite() const { return db_; }
  void Exec(const std::string& Sql) { sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, nullptr); }
  // A shared cursor on each table, open until the object goes.
  void KeepOpen(const std::vector<std::string>& Tables) {
    for (const std::string& Table : Tables) {
      auto Cursor = std::make_unique<TDataCursor>(directory_);
      Cursor->SetTableName(Table);
      Cursor->Open();
      open_.push_back(std::move(Cursor));
    }
  }

 private:
  std::string folder_;
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<TDataCursor>> open_;
};

// One side of the comparison: the median seconds of its runs and what its
// last run returned.
template <typename TResult>
struct TSide {
  double Median = 0;
  TResult Last{};
};

// Runs Run once per iteration of State and keeps its median time and last
// result in Side. The machine is shared: a median is steadier than a mean.
template <typename TRun, typename TResult>
void Measure(benchmark::State& State, TRun Run, TSide<TResult>& Side) {
  std::vector<double> Times;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    Side.Last = Run();
    Times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  }
  if (Times.empty()) return;
  std::sort(Times.begin(), Times.end());
  Side.Median = Times[Times.size() / 2];
}

}  // namespace norvik::bench
