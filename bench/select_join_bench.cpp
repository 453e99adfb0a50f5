// A report's SELECT on the engine and on SQLite over the same rows: a date
// range of a header table (2,000 rows) joined to its lines (20,000 rows) and
// to the customers (200 rows), each table indexed on its join column and the
// headers on their date. Both sides return the same rows, and each reads
// every column of every row; the summary prints the engine's time over
// SQLite's (medians of the runs). Both sides run on files, the same number
// of times; the engine keeps the tables open between the statements, as
// SQLite keeps its page cache.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "sqlite_comparison.h"
#include "engine/query/sql/statement_model.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/field_types.h"
#include "platform/core/date_time.h"

namespace norvik {
namespace {

constexpr int kHeaders = 2000;
constexpr int kLinesPerHeader = 10;
constexpr int kCustomers = 200;
constexpr int kDays = 365;
// 2024-01-01 as a day number, and the range the report asks for (a month).
constexpr std::int32_t kFirstDay = kDateDelta + 45292;
constexpr const char* kRange = "BETWEEN '2024-03-01' AND '2024-03-31'";

TFieldDescriptor Field(const char* Name, std::uint8_t Type, std::uint8_t Size = 0) {
  TFieldDescriptor Descriptor;
  Descriptor.FieldName = Name;
  Descriptor.FieldType = Type;
  Descriptor.FieldSize = Size;
  return Descriptor;
}

TIndexDef IndexOn(const char* Name, std::uint16_t FieldNo, bool Unique) {
  TIndexDef Index;
  Index.IndexName = Name;
  Index.Unique = Unique;
  Index.FieldNumbers[0] = FieldNo;
  return Index;
}

std::string DateText(int Day) {
  using namespace std::chrono;
  const year_month_day Date{sys_days(year{2024} / January / 1) + days(Day)};
  char Text[16];
  std::snprintf(Text, sizeof Text, "%04d-%02u-%02u", static_cast<int>(Date.year()),
                static_cast<unsigned>(Date.month()), static_cast<unsigned>(Date.day()));
  return Text;
}

class TReportData {
 public:
  TReportData() : databases_("norvik_select_bench") {
    Fill();
    databases_.KeepOpen({"H", "L", "M"});
  }

  std::int32_t RunEngine() {
    TQueryStatement Statement(databases_.Directory());
    std::int32_t Position = 0;
    Statement.Parse(std::string("SELECT H.ID, L.ID, L.QTY, M.NAME FROM H JOIN L ON H.ID = L.HID "
                                "JOIN M ON H.CUST = M.ID WHERE H.DAY ") +
                        kRange,
                    Position);
    TDataCursor* Result = nullptr;
    Statement.Execute(Result);
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Result->GetRecordSize()));
    std::uint8_t Value[256];
    bool IsNull = false;
    std::int32_t Rows = 0;
    Result->MoveToBOF();
    while (Result->GetNextRecord(Record.data()) == 0) {
      for (int Field = 1; Field <= Result->GetFieldCount(); ++Field) {
        Result->GetField(Field, Record.data(), IsNull, Value);
      }
      benchmark::DoNotOptimize(Value);
      ++Rows;
    }
    return Rows;
  }

  std::int32_t RunSqlite() {
    sqlite3_stmt* Statement = nullptr;
    const std::string Sql = std::string(
                                "SELECT H.ID, L.ID, L.QTY, M.NAME FROM H JOIN L ON H.ID = L.HID "
                                "JOIN M ON H.CUST = M.ID WHERE H.DAY ") +
                            kRange;
    sqlite3_prepare_v2(databases_.Sqlite(), Sql.c_str(), -1, &Statement, nullptr);
    std::int32_t Rows = 0;
    // H.ID, L.ID, L.QTY as integers, M.NAME as text.
    std::int64_t Numbers = 0;
    while (sqlite3_step(Statement) == SQLITE_ROW) {
      for (int Column = 0; Column < 3; ++Column) Numbers += sqlite3_column_int64(Statement, Column);
      benchmark::DoNotOptimize(sqlite3_column_text(Statement, 3));
      ++Rows;
    }
    benchmark::DoNotOptimize(Numbers);
    sqlite3_finalize(Statement);
    return Rows;
  }

 private:
  void Exec(const std::string& Sql) { databases_.Exec(Sql); }

  void Create(const char* Name, std::vector<TFieldDescriptor> Fields,
              std::vector<TIndexDef> Indexes) {
    for (std::size_t I = 0; I < Fields.size(); ++I) Fields[I].FieldNo = static_cast<std::int16_t>(I + 1);
    TDataCursor Creator(databases_.Directory());
    Creator.SetTableName(Name);
    Creator.SetExclusive(true);
    Creator.CreateTable(0, 0, 1, 0, false, "", "", 512, Fields, Indexes, true, false);
  }

  // Rows of integer and text cells into both engines.
  template <typename TRowMaker>
  void Load(const char* Name, int Count, TRowMaker MakeRow) {
    TDataCursor Cursor(databases_.Directory());
    Cursor.SetTableName(Name);
    Cursor.SetExclusive(true);
    Cursor.Open();
    std::vector<std::uint8_t> Record(static_cast<std::size_t>(Cursor.GetRecordSize()));
    Exec("BEGIN");
    for (int I = 1; I <= Count; ++I) {
      std::vector<std::int32_t> Numbers;
      std::string Text;
      std::string Sql = MakeRow(I, Numbers, Text);
      Cursor.InitRecord(Record.data());
      int FieldNo = 1;
      for (std::int32_t Number : Numbers) Cursor.PutField(FieldNo++, Record.data(), false, reinterpret_cast<const std::uint8_t*>(&Number));
      if (!Text.empty()) {
        char Value[32] = {};
        std::strncpy(Value, Text.c_str(), sizeof Value - 1);
        Cursor.PutField(FieldNo, Record.data(), false, reinterpret_cast<const std::uint8_t*>(Value));
      }
      Cursor.InsertRecord(Record.data());
      Exec("INSERT INTO " + std::string(Name) + " VALUES (" + Sql + ")");
    }
    Exec("COMMIT");
  }

  void Fill() {
    std::mt19937 Random(42);
    Create("H", {Field("ID", kFieldInteger), Field("CUST", kFieldInteger), Field("DAY", kFieldDate)},
           {IndexOn("", 1, true), IndexOn("ByDay", 3, false)});
    Create("L", {Field("ID", kFieldInteger), Field("HID", kFieldInteger), Field("QTY", kFieldInteger)},
           {IndexOn("", 1, true), IndexOn("ByHeader", 2, false)});
    Create("M", {Field("ID", kFieldInteger), Field("NAME", kFieldString, 20)},
           {IndexOn("", 1, true)});
    Exec("CREATE TABLE H (ID INTEGER PRIMARY KEY, CUST INTEGER, DAY TEXT)");
    Exec("CREATE INDEX HByDay ON H (DAY)");
    Exec("CREATE TABLE L (ID INTEGER PRIMARY KEY, HID INTEGER, QTY INTEGER)");
    Exec("CREATE INDEX LByHeader ON L (HID)");
    Exec("CREATE TABLE M (ID INTEGER PRIMARY KEY, NAME TEXT)");
    Load("H", kHeaders, [&](int Id, std::vector<std::int32_t>& Numbers, std::string&) {
      const int Customer = 1 + static_cast<int>(Random() % kCustomers);
      const int Day = static_cast<int>(Random() % kDays);
      Numbers = {Id, Customer, kFirstDay + Day};
      return std::to_string(Id) + ", " + std::to_string(Customer) + ", '" + DateText(Day) + "'";
    });
    Load("L", kHeaders * kLinesPerHeader, [&](int Id, std::vector<std::int32_t>& Numbers, std::string&) {
      const int Header = 1 + static_cast<int>(Random() % kHeaders);
      const int Quantity = static_cast<int>(Random() % 100);
      Numbers = {Id, Header, Quantity};
      return std::to_string(Id) + ", " + std::to_string(Header) + ", " + std::to_string(Quantity);
    });
    Load("M", kCustomers, [&](int Id, std::vector<std::int32_t>& Numbers, std::string& Text) {
      Numbers = {Id};
      Text = "Customer " + std::to_string(Id);
      return std::to_string(Id) + ", '" + Text + "'";
    });
  }

  bench::TComparisonDatabases databases_;
};

TReportData& Data() {
  static TReportData Instance;
  return Instance;
}

// Median seconds per run and the rows of the last run, of each side.
bench::TSide<std::int64_t> gEngine;
bench::TSide<std::int64_t> gSqlite;

void BM_ReportJoinEngine(benchmark::State& State) {
  Data();  // the rows are loaded once, outside the timed runs
  bench::Measure(State, [] { return std::int64_t{Data().RunEngine()}; }, gEngine);
  State.counters["rows"] = static_cast<double>(gEngine.Last);
}
void BM_ReportJoinSqlite(benchmark::State& State) {
  Data();  // the rows are loaded once, outside the timed runs
  bench::Measure(State, [] { return std::int64_t{Data().RunSqlite()}; }, gSqlite);
  State.counters["rows"] = static_cast<double>(gSqlite.Last);
}
// The same runs on both sides.
constexpr int kRuns = 100;
BENCHMARK(BM_ReportJoinEngine)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_ReportJoinSqlite)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The ratio, printed when the program ends.
struct TRatioPrinter {
  ~TRatioPrinter() {
    if (gEngine.Median <= 0 || gSqlite.Median <= 0) return;
    std::printf("report join: engine %lld rows, SQLite %lld rows; engine time / SQLite time = %.2f\n",
                static_cast<long long>(gEngine.Last), static_cast<long long>(gSqlite.Last),
                gEngine.Median / gSqlite.Median);
  }
} gRatioPrinter;

}  // namespace
}  // namespace norvik
