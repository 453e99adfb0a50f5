// A trial balance on the engine and on SQLite over the same rows: 1,000,000
// journal lines (account, debit, credit; money) grouped by account with
// the sums of debit and credit. Both sides must return the same totals; the
// summary prints the engine's time over SQLite's (medians of the runs). Both
// sides run on files, the same number of times; the engine keeps the table
// open between the statements, as SQLite keeps its page cache.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sqlite_comparison.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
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
  TJournal() : databases_("norvik_group_bench") { Fill(); }

  TBalance RunEngine() {
    TQueryStatement Statement(databases_.Directory());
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
    sqlite3_prepare_v2(databases_.Sqlite(), kQuery, -1, &Statement, nullptr);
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

  void Fill() {
    std::vector<TFieldDescriptor> Fields(3);
    const char* const Names[] = {"ACCT", "DEBIT", "CREDIT"};
    for (std::size_t I = 0; I < Fields.size(); ++I) {
      Fields[I].FieldName = Names[I];
      Fields[I].FieldNo = static_cast<std::int16_t>(I + 1);
      Fields[I].FieldType = I == 0 ? kFieldInteger : kFieldFloat;
      Fields[I].SubType = I == 0 ? 0 : kSubTypeMoney;
    }
    TDataCursor Cursor(databases_.Directory());
    Cursor.SetTableName("JOURNAL");
    Cursor.SetExclusive(true);
    Cursor.CreateTable(0, 0, 1, 0, false, "", "", 512, Fields, {}, true, false);
    Cursor.Open();
    databases_.Exec("CREATE TABLE JOURNAL (ACCT INTEGER, DEBIT REAL, CREDIT REAL)");
    sqlite3_stmt* Insert = nullptr;
    sqlite3_prepare_v2(databases_.Sqlite(), "INSERT INTO JOURNAL VALUES (?, ?, ?)", -1, &Insert, nullptr);
    std::mt19937 Random(42);
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    databases_.Exec("BEGIN");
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
    databases_.Exec("COMMIT");
    sqlite3_finalize(Insert);
    Cursor.Close(false);
    databases_.KeepOpen({"JOURNAL"});
  }

  bench::TComparisonDatabases databases_;
};

TJournal& Data() {
  static TJournal Instance;
  return Instance;
}

bench::TSide<TBalance> gEngine;
bench::TSide<TBalance> gSqlite;

void BM_TrialBalanceEngine(benchmark::State& State) {
  Data();  // the rows are loaded once, outside the timed runs
  bench::Measure(State, [] { return Data().RunEngine(); }, gEngine);
  State.counters["groups"] = static_cast<double>(gEngine.Last.Groups);
}
void BM_TrialBalanceSqlite(benchmark::State& State) {
  Data();  // the rows are loaded once, outside the timed runs
  bench::Measure(State, [] { return Data().RunSqlite(); }, gSqlite);
  State.counters["groups"] = static_cast<double>(gSqlite.Last.Groups);
}
// The same runs on both sides.
constexpr int kRuns = 10;
BENCHMARK(BM_TrialBalanceEngine)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_TrialBalanceSqlite)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

struct TRatioPrinter {
  ~TRatioPrinter() {
    if (gEngine.Median <= 0 || gSqlite.Median <= 0) return;
    const bool Same = gEngine.Last.Groups == gSqlite.Last.Groups &&
                      gEngine.Last.Debit == gSqlite.Last.Debit &&
                      gEngine.Last.Credit == gSqlite.Last.Credit;
    std::printf("trial balance: %lld groups, totals %s; engine time / SQLite time = %.2f\n",
                static_cast<long long>(gEngine.Last.Groups), Same ? "equal" : "DIFFER",
                gEngine.Median / gSqlite.Median);
  }
} gRatioPrinter;

}  // namespace
}  // namespace norvik
