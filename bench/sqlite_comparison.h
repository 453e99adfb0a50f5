#pragma once

// What a benchmark that runs one query on the engine and on SQLite starts
// from: an engine session on a fresh temporary folder and an SQLite database
// in memory, both gone with the object, and the timing of each side.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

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
    sqlite3_open(":memory:", &db_);
  }
  ~TComparisonDatabases() {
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

 private:
  std::string folder_;
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  sqlite3* db_ = nullptr;
};

// One side of the comparison: mean seconds per run and what its last run
// returned.
template <typename TResult>
struct TSide {
  double Mean = 0;
  TResult Last{};
};

// Runs Run once per iteration of State and keeps its mean time and last
// result in Side.
template <typename TRun, typename TResult>
void Measure(benchmark::State& State, TRun Run, TSide<TResult>& Side) {
  double Total = 0;
  std::int64_t Runs = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    Side.Last = Run();
    Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    ++Runs;
  }
  if (Runs > 0) Side.Mean = Total / static_cast<double>(Runs);
}

}  // namespace norvik::bench
