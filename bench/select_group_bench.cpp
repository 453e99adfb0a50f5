// A trial balance on the engine and on SQLite over the same rows: 1,000,000
// journal lines (account, debit, credit; money) grouped by account with
// the sums of debit and credit. Both sides must return the same totals; the
// summary prints the engine's time over SQLite's.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/field_types.h"

namespace norvik {
namespace {

// NORVIK_BENCH_LINES gives another count (for profiling).
const int kLines = std::getenv("NORVIK_BENCH_LINES") ? std::atoi(std::getenv("NORVIK_BENCH_LINES"))
                                                     : 1'000'000;
constexpr int kAccounts = 400;
constexpr const char* kQuery =
    "SELECT ACCT, SUM(DEBIT), SUM(CREDIT) FROM JOURNAL GROUP BY ACCT";

// Groups, and the grand totals of the two sums in 1/10,000 units.
struct TBalance {
  std::int64_t Groups = 0;
  std::int64_t Debit = 0;
  std::int64_t Credit = 0;
};

std::int64_t Units(double Value) { return std::llround(Value * 10000.0); }

class TJournal {
 public:
  TJournal() {
    std::string Pattern =
        (std::filesystem::temp_directory_path() / "norvik_group_bench_XXXXXX").string();
    if (::mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = Pattern;
    session_ = std::make_unique<TDataSession>();
    session_->SetPrivateDir(folder_);
    directory_ = session_->OpenDirectory("BENCH", folder_);
    sqlite3_open(":memory:", &db_);
    Fill();
  }
  ~TJournal() {
    sqlite3_close(db_);
    session_->CloseDirectory(directory_);
    session_.reset();
    std::error_code Ignored;
    std::filesystem::remove_all(folder_, Ignored);
  }
  TJournal(const TJournal&) = delete;
  TJournal& operator=(const TJournal&) = delete;

  TBalance RunEngine() {
    TQueryStatement Statement(directory_);
    std::int32_t Position = 0;
    Statement.Parse(kQuery, Position);
    TDataCursor* Result = nullptr;
    Statement.Execute(Result);
    TBalance Balance;
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Result->GetRecordSize()));
    Result->MoveToBOF();
    while (Result->GetNextRecord(Record.data()) == 0) {
      ++Balance.Groups;
      Balance.Debit += Units(Money(*Result, 2, Record));
      Balance.Credit += Units(Money(*Result, 3, Record));
    }
    return Balance;
  }

  TBalance RunSqlite() {
    sqlite3_stmt* Statement = nullptr;
    sqlite3_prepare_v2(db_, kQuery, -1, &Statement, nullptr);
    TBalance Balance;
    while (sqlite3_step(Statement) == SQLITE_ROW) {
      ++Balance.Groups;
      Balance.Debit += Units(sqlite3_column_double(Statement, 1));
      Balance.Credit += Units(sqlite3_column_double(Statement, 2));
    }
    sqlite3_finalize(Statement);
    return Balance;
  }

 private:
  static double Money(TDataCursor& Cursor, int FieldNo, const std::vector<std::uint8_t>& Record) {
    double Value = 0;
    bool IsNull = true;
    Cursor.GetField(FieldNo, Record.data(), IsNull, reinterpret_cast<std::uint8_t*>(&Value));
    return IsNull ? 0.0 : Value;
  }

  void Exec(const std::string& Sql) { sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, nullptr); }

  void Fill() {
    std::vector<TFieldDescriptor> Fields(3);
    const char* const Names[] = {"ACCT", "DEBIT", "CREDIT"};
    for (std::size_t I = 0; I < Fields.size(); ++I) {
      Fields[I].FieldName = Names[I];
      Fields[I].FieldNo = static_cast<std::int16_t>(I + 1);
      Fields[I].FieldType = I == 0 ? kFieldInteger : kFieldFloat;
      Fields[I].SubType = I == 0 ? 0 : kSubTypeMoney;
    }
    TDataCursor Cursor(directory_);
    Cursor.SetTableName("JOURNAL");
    Cursor.SetExclusive(true);
    Cursor.CreateTable(0, 0, 1, 0, false, "", "", 512, Fields, {}, true, false);
    Cursor.Open();
    Exec("CREATE TABLE JOURNAL (ACCT INTEGER, DEBIT REAL, CREDIT REAL)");
    sqlite3_stmt* Insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO JOURNAL VALUES (?, ?, ?)", -1, &Insert, nullptr);
    std::mt19937 Random(42);
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    Exec("BEGIN");
    for (int Line = 0; Line < kLines; ++Line) {
      // Every line is either a debit or a credit, in cents.
      const std::int32_t Account = 1000 + static_cast<std::int32_t>(Random() % kAccounts);
      const double Amount = static_cast<double>(Random() % 1'000'000) / 100.0;
      const bool Debit = Random() % 2 == 0;
      const double Zero = 0.0;
      Cursor.InitRecord(Record.data());
      Cursor.PutField(1, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Account));
      Cursor.PutField(2, Record.data(), false,
                      reinterpret_cast<const std::uint8_t*>(Debit ? &Amount : &Zero));
      Cursor.PutField(3, Record.data(), false,
                      reinterpret_cast<const std::uint8_t*>(Debit ? &Zero : &Amount));
      Cursor.InsertRecord(Record.data(), {.Resync = false});
      sqlite3_bind_int(Insert, 1, Account);
      sqlite3_bind_double(Insert, 2, Debit ? Amount : 0.0);
      sqlite3_bind_double(Insert, 3, Debit ? 0.0 : Amount);
      sqlite3_step(Insert);
      sqlite3_reset(Insert);
    }
    Exec("COMMIT");
    sqlite3_finalize(Insert);
  }

  std::string folder_;
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
  sqlite3* db_ = nullptr;
};

TJournal& Data() {
  static TJournal Instance;
  return Instance;
}

struct TSide {
  double Mean = 0;
  TBalance Last;
};
TSide gEngine;
TSide gSqlite;

template <typename TRun>
void Measure(benchmark::State& State, TRun Run, TSide& Side) {
  double Total = 0;
  std::int64_t Runs = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    Side.Last = Run();
    Total += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    ++Runs;
  }
  if (Runs > 0) Side.Mean = Total / static_cast<double>(Runs);
  State.counters["groups"] = static_cast<double>(Side.Last.Groups);
}

void BM_TrialBalanceEngine(benchmark::State& State) {
  Measure(State, [] { return Data().RunEngine(); }, gEngine);
}
void BM_TrialBalanceSqlite(benchmark::State& State) {
  Measure(State, [] { return Data().RunSqlite(); }, gSqlite);
}
BENCHMARK(BM_TrialBalanceEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceSqlite)->Unit(benchmark::kMillisecond);

struct TRatioPrinter {
  ~TRatioPrinter() {
    if (gEngine.Mean <= 0 || gSqlite.Mean <= 0) return;
    const bool Same = gEngine.Last.Groups == gSqlite.Last.Groups &&
                      gEngine.Last.Debit == gSqlite.Last.Debit &&
                      gEngine.Last.Credit == gSqlite.Last.Credit;
    std::printf("trial balance: %lld groups, totals %s; engine time / SQLite time = %.2f\n",
                static_cast<long long>(gEngine.Last.Groups), Same ? "equal" : "DIFFER",
                gEngine.Mean / gSqlite.Mean);
  }
} gRatioPrinter;

}  // namespace
}  // namespace norvik
