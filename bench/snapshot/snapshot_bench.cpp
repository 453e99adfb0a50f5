// The financial snapshot's figures (every figure but the bank total, which
// has a benchmark of its own through the bank balances) over a generated
// company, against SQLite computing the same sums from the same rows.
//
// Keys are plain numbers: the id fields hold six characters.
// The books: N invoices of five lines (every second invoice's lines came
// from a sales order), a receipt per invoice, N/2 orders (one in ten a
// quotation), N/5 receivings of five lines with their purchase orders and
// payments, and four journal lines per invoice (one in twenty a beginning
// balance), dated over 2025 and 2026 with "today" 15 March 2026. SQLite holds
// the same rows, with every field of the engine's tables (those the books do
// not fill null) and the same primary keys (no index on the dates, as the
// engine's tables have none that the figures use) and runs one grouped sum
// per table, the journal class sums and the stock query. After both, the
// figures are compared; a difference fails the case.
//
// NORVIK_BENCH_INVOICES sets N; else N is 100,000 x NORVIK_BENCH_SCALE (at
// least 1,000), 100,000 without either. Under a `perf record --control`
// (perf_switch.h) the profile holds the engine's figures alone.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "perf_switch.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"
#include "shell/data_module.h"
#include "snapshot/snapshot_figures.h"
#include "support/fixture_company.h"

namespace norvik::bench {
namespace {

// The process's CPU seconds (both sides run on this thread alone).
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// N: NORVIK_BENCH_INVOICES, else 100,000 scaled by NORVIK_BENCH_SCALE (at least 1,000).
int InvoiceCount() {
  const char* invoices = std::getenv("NORVIK_BENCH_INVOICES");
  const char* scale = std::getenv("NORVIK_BENCH_SCALE");
  if (invoices != nullptr) return std::max(1, std::atoi(invoices));
  return std::max(1000, static_cast<int>(100000 * (scale != nullptr ? std::atof(scale) : 1.0)));
}

const TDateTime kFirstDay = EncodeDate(2025, 1, 1);
const TDateTime kToday = EncodeDate(2026, 3, 15);
constexpr int kDays = 730;

// The SQLite side: one connection, its statements prepared once by text and
// finalized with it.
class TSqlite {
 public:
  explicit TSqlite(const std::string& Path) {
    if (sqlite3_open(Path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open the SQLite file");
  }
  ~TSqlite() {
    for (auto& prepared : prepared_) sqlite3_finalize(prepared.second);
    sqlite3_close(db_);
  }
  TSqlite(const TSqlite&) = delete;
  TSqlite& operator=(const TSqlite&) = delete;

  void Exec(const std::string& Sql) {
    if (sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(Sql);
  }
  // The statement of Sql, reset and ready to bind.
  sqlite3_stmt* Statement(const std::string& Sql) {
    auto found = prepared_.find(Sql);
    if (found == prepared_.end()) {
      sqlite3_stmt* made = nullptr;
      if (sqlite3_prepare_v2(db_, Sql.c_str(), -1, &made, nullptr) != SQLITE_OK) Fail(Sql);
      found = prepared_.emplace(Sql, made).first;
    }
    sqlite3_reset(found->second);
    sqlite3_clear_bindings(found->second);
    return found->second;
  }
  // The columns of the one row a query gives, as integers (null as 0), or
  // its first column as a real.
  std::vector<std::int64_t> Row(const std::string& Sql) {
    sqlite3_stmt* query = Statement(Sql);
    std::vector<std::int64_t> row;
    if (sqlite3_step(query) != SQLITE_ROW) return row;
    for (int i = 0; i < sqlite3_column_count(query); ++i) row.push_back(sqlite3_column_int64(query, i));
    return row;
  }
  double Real(const std::string& Sql) {
    sqlite3_stmt* query = Statement(Sql);
    return sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_double(query, 0) : 0;
  }

 private:
  [[noreturn]] void Fail(const std::string& Sql) { throw std::runtime_error(Sql + ": " + sqlite3_errmsg(db_)); }
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> prepared_;
};

// The engine's names of a table's key, date and amount fields.
struct TCoreFields {
  const char* Key;
  const char* Date;
  const char* Amount;
};

// One table of the books on both sides. SQLite's table holds every field of
// the engine's, as the engine's row does: the key, date and amount as ID, DAY
// and AMT, then the text and further money columns the books fill, then the
// rest, left null. Each row is written whole on both sides before the next:
// the engine's cursor stays on the row it posted.
struct TSide {
  TCTable Engine{nullptr};
  TSqlite* Db;
  std::string Table;
  TCoreFields Core;
  std::vector<std::string> Texts;    // text columns
  std::vector<std::string> Amounts;  // further money columns (SQLite: integers of 1/10,000)
  sqlite3_stmt* Insert = nullptr;

  TSide(TSqlite& Sqlite, const char* Name, TCoreFields CoreFields, std::vector<std::string> TextColumns,
        std::vector<std::string> AmountColumns = {})
      : Db(&Sqlite), Table(Name), Core(CoreFields), Texts(std::move(TextColumns)), Amounts(std::move(AmountColumns)) {
    Engine.SetDatabaseName("Norvikdbase");
    Engine.SetTableName(std::string(Name) + ".DB");
    Engine.Open();
    std::string create = "CREATE TABLE " + Table + " (ID TEXT PRIMARY KEY, DAY INTEGER, AMT INTEGER";
    std::string names = "ID, DAY, AMT";
    std::string values = "?, ?, ?";
    std::vector<std::string> named{UpperCase(Core.Key), UpperCase(Core.Date), UpperCase(Core.Amount)};
    for (const std::string& column : Texts) {
      create += ", " + column + " TEXT";
      names += ", " + column;
      values += ", ?";
      named.push_back(UpperCase(column));
    }
    for (const std::string& column : Amounts) {
      create += ", " + column + " INTEGER";
      names += ", " + column;
      values += ", ?";
      named.push_back(UpperCase(column));
    }
    for (int i = 0; i < Engine.FieldCount(); ++i) {
      const std::string field = Engine.Fields()[i]->FieldName();
      if (std::find(named.begin(), named.end(), UpperCase(field)) == named.end()) create += ", \"" + field + "\"";
    }
    Db->Exec(create + ")");
    Insert = Db->Statement("INSERT INTO " + Table + " (" + names + ") VALUES (" + values + ")");
  }
  ~TSide() { Engine.Close(); }

  // The text and further money values in their columns' order.
  void Add(const std::string& Key, int Day, Currency Amount, const std::vector<std::string>& TextValues,
           const std::vector<Currency>& AmountValues = {}) {
    if (TextValues.size() != Texts.size() || AmountValues.size() != Amounts.size()) {
      throw std::logic_error("a row of " + Table + " with other columns than its table");
    }
    Engine.Append();
    Engine.FieldByName(Core.Key)->SetAsString(Key);
    Engine.FieldByName(Core.Date)->SetAsDateTime(kFirstDay + Day);
    Engine.FieldByName(Core.Amount)->SetAsCurrency(Amount);
    for (std::size_t i = 0; i < Texts.size(); ++i) Engine.FieldByName(Texts[i])->SetAsString(TextValues[i]);
    for (std::size_t i = 0; i < Amounts.size(); ++i) Engine.FieldByName(Amounts[i])->SetAsCurrency(AmountValues[i]);
    Engine.Post();
    sqlite3_reset(Insert);
    int column = 0;
    sqlite3_bind_text(Insert, ++column, Key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(Insert, ++column, Day);
    sqlite3_bind_int64(Insert, ++column, Amount.Raw());
    for (const std::string& text : TextValues) sqlite3_bind_text(Insert, ++column, text.c_str(), -1, SQLITE_TRANSIENT);
    for (const Currency& value : AmountValues) sqlite3_bind_int64(Insert, ++column, value.Raw());
    if (sqlite3_step(Insert) != SQLITE_DONE) throw std::runtime_error("SQLite insert into " + Table + " failed");
  }
};

Currency Money(int Whole) { return Currency(Whole); }

// The engine's writes in transactions of a few thousand rows, as a bulk load
// commits (one flush per commit, not one per row). Rolled back when an error
// leaves one open.
class TBulkWrites {
 public:
  explicit TBulkWrites(TSide& Any) : database_(*Any.Engine.Database()) { database_.StartTransaction(); }
  ~TBulkWrites() {
    try {
      if (database_.InTransaction()) database_.Rollback();
    } catch (...) {
      // Ending while an error unwinds: the first error is the one to report.
    }
  }
  TBulkWrites(const TBulkWrites&) = delete;
  TBulkWrites& operator=(const TBulkWrites&) = delete;
  void Row() {
    if (++rows_ % 5000 != 0) return;
    database_.Commit();
    database_.StartTransaction();
  }
  void Done() { database_.Commit(); }

 private:
  TTesselDatabase& database_;
  int rows_ = 0;
};

// Writes the books on both sides.
void WriteBooks(TSqlite& Db, int N) {
  // The invoice lines' keys (5N of them) must fit the six-character id fields.
  if (N > 199999) throw std::invalid_argument("at most 199,999 invoices: the id fields hold six characters");
  Db.Exec("BEGIN");
  {
    TSide heads(Db, "INVOHD", {"INVOHD_ID", "INVO_DATE", "TOTAL"}, {});
    TSide lines(Db, "INVODT", {"INVODT_ID", "INVO_DATE", "EXT_PRICE"}, {"SODT_ID", "IMPORTED"});
    TSide receipts(Db, "ARPHD", {"ARPHD_ID", "PAID_DATE", "PAID_AMT"}, {});
    TBulkWrites bulk(heads);
    for (int d = 0; d < N; ++d) {
      const int day = d % kDays;
      const std::string key = std::to_string(d);
      heads.Add(key, day, Money(500 + d % 50), {});
      for (int l = 0; l < 5; ++l) {
        const bool fromOrder = d % 2 == 0;
        lines.Add(std::to_string(d * 5 + l), day, Money(100 + l),
                  {fromOrder ? std::to_string(d * 5 + l) : "", fromOrder || l == 0 ? "SO" : ""});
      }
      receipts.Add(key, std::min(day + 3, kDays - 1), Money(400 + d % 7), {});
      bulk.Row();
    }
    bulk.Done();
  }
  {
    TSide orders(Db, "SOHD", {"SOHD_ID", "SO_DATE", "SUBTOTAL"}, {"TRAN_TYPE"});
    TBulkWrites bulk(orders);
    for (int d = 0; d < N / 2; ++d) {
      orders.Add(std::to_string(d), (d * 2) % kDays, Money(1000 + d % 30),
                 {d % 10 == 0 ? "QU" : "SO"});
      bulk.Row();
    }
    bulk.Done();
  }
  {
    TSide heads(Db, "RECEHD", {"RECEHD_ID", "RECE_DATE", "TOTAL"}, {});
    TSide lines(Db, "RECEDT", {"RECEDT_ID", "RECE_DATE", "EXT_PRICE"}, {"PODT_ID", "IMPORTED"});
    TSide orders(Db, "POHD", {"POHD_ID", "PO_DATE", "SUBTOTAL"}, {"TRAN_TYPE"});
    TSide payments(Db, "APPHD", {"APPHD_ID", "PAID_DATE", "PAID_AMT"}, {});
    TBulkWrites bulk(heads);
    for (int d = 0; d < N / 5; ++d) {
      const int day = (d * 5) % kDays;
      const std::string key = std::to_string(d);
      heads.Add(key, day, Money(800 + d % 40), {});
      for (int l = 0; l < 5; ++l) {
        const bool fromOrder = d % 3 != 0;
        lines.Add(std::to_string(d * 5 + l), day, Money(150 + l),
                  {fromOrder ? std::to_string(d * 5 + l) : "", fromOrder ? "PO" : ""});
      }
      orders.Add(key, day, Money(900 + d % 20), {"PO"});
      payments.Add(key, std::min(day + 10, kDays - 1), Money(700), {});
      bulk.Row();
    }
    bulk.Done();
  }
  {
    // Journal lines: the amount goes to the debit, the credit or both.
    TSide journal(Db, "JOURDT", {"JourDt_Id", "Jour_Date", "Debit_Amt"}, {"Acct_No", "Jour_Type"}, {"Credit_Amt"});
    const char* accounts[] = {"1110", "1200", "2100", "3100", "4100", "5100", "6200", "7100", "8100", "9100", ""};
    TBulkWrites bulk(journal);
    for (int j = 0; j < N * 4; ++j) {
      const Currency debit = Money(j % 3 == 0 ? 0 : 10 + j % 90);
      const Currency credit = Money(j % 3 == 1 ? 0 : 5 + j % 60);
      journal.Add(std::to_string(j), j % kDays, debit,
                  {accounts[j % 11], j % 20 == 0 ? "bb" : "GE"}, {credit});
      bulk.Row();
    }
    bulk.Done();
  }
  Db.Exec("COMMIT");
}

// The stock rows the stock query joins, copied to SQLite.
void CopyStock(TSqlite& Db) {
  Db.Exec("CREATE TABLE Inventor (Invent_ID TEXT PRIMARY KEY, Unit_Cost REAL, Part_Type TEXT)");
  Db.Exec("CREATE TABLE Whdt (WHDT_ID TEXT PRIMARY KEY, Invent_ID TEXT, Qty_OnHand REAL)");
  TCTable items(nullptr), stock(nullptr);
  for (TCTable* t : {&items, &stock}) t->SetDatabaseName("Norvikdbase");
  items.SetTableName("INVENTOR.DB");
  stock.SetTableName("WHDT.DB");
  items.Open();
  for (items.First(); !items.Eof(); items.Next()) {
    sqlite3_stmt* s = Db.Statement("INSERT INTO Inventor VALUES (?, ?, ?)");
    sqlite3_bind_text(s, 1, items.FieldByName("Invent_ID")->AsString().c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(s, 2, items.FieldByName("Unit_Cost")->AsFloat());
    sqlite3_bind_text(s, 3, items.FieldByName("Part_Type")->AsString().c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
  }
  items.Close();
  stock.Open();
  int row = 0;
  for (stock.First(); !stock.Eof(); stock.Next()) {
    sqlite3_stmt* s = Db.Statement("INSERT INTO Whdt VALUES (?, ?, ?)");
    sqlite3_bind_text(s, 1, std::to_string(++row).c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, stock.FieldByName("Invent_ID")->AsString().c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(s, 3, stock.FieldByName("Qty_OnHand")->AsFloat());
    sqlite3_step(s);
  }
  stock.Close();
}

// SQLite's figures, by the window's names.
std::map<std::string, Currency> SqliteFigures(TSqlite& Db) {
  const int today = static_cast<int>(kToday - kFirstDay);
  const int monthFrom = static_cast<int>(EncodeDate(2026, 3, 1) - kFirstDay);
  const int monthTo = static_cast<int>(EncodeDate(2026, 3, 31) - kFirstDay);
  const int yearFrom = static_cast<int>(EncodeDate(2026, 1, 1) - kFirstDay);
  const int yearTo = static_cast<int>(EncodeDate(2026, 12, 31) - kFirstDay);
  auto periods = [&](const std::string& Table, const std::string& Kind) {
    const std::string sql =
        "SELECT SUM(CASE WHEN DAY = " + std::to_string(today) + " THEN AMT ELSE 0 END), SUM(CASE WHEN DAY BETWEEN " +
        std::to_string(monthFrom) + " AND " + std::to_string(monthTo) + " THEN AMT ELSE 0 END), " +
        "SUM(CASE WHEN DAY BETWEEN " + std::to_string(yearFrom) + " AND " + std::to_string(yearTo) +
        " THEN AMT ELSE 0 END), SUM(AMT) FROM " + Table + (Kind.empty() ? "" : " WHERE " + Kind);
    std::vector<std::int64_t> row = Db.Row(sql);
    row.resize(4);
    std::vector<Currency> sums;
    for (std::int64_t raw : row) sums.push_back(Currency::FromRaw(raw));
    return sums;
  };
  std::map<std::string, Currency> f;
  const auto invoiced = periods("INVODT", "SODT_ID <> '' AND IMPORTED = 'SO'");
  const auto orders = periods("SOHD", "TRAN_TYPE = 'SO'");
  const auto sales = periods("INVOHD", "");
  const auto receipts = periods("ARPHD", "");
  const auto received = periods("RECEDT", "PODT_ID <> '' AND IMPORTED = 'PO'");
  const auto purchaseOrders = periods("POHD", "TRAN_TYPE = 'PO'");
  const auto payments = periods("APPHD", "");
  const auto purchases = periods("RECEHD", "");
  auto put = [&](const char* Stem, const std::vector<Currency>& Sums) {
    f[std::string(Stem) + "_D"] = Sums[0];
    f[std::string(Stem) + "_M"] = Sums[1];
    f[std::string(Stem) + "_Y"] = Sums[2];
  };
  put("edtInvoiced", invoiced);
  put("edtSO", orders);
  put("edtInvoiced_AR", sales);
  put("edtPayment_AR", receipts);
  put("edtReceived", received);
  put("edtPO", purchaseOrders);
  put("edtPayment_AP", payments);
  put("edtReceived_AP", purchases);
  f["edtOpen_SO_Y"] = orders[3] - invoiced[3];
  f["edtOpen_PO_Y"] = purchaseOrders[3] - received[3];
  f["edtTotal_AR_Y"] = sales[3] - receipts[3];
  f["edtTotal_AP_Y"] = purchases[3] - payments[3];
  const std::vector<std::int64_t> journal = Db.Row(
      "SELECT SUM(CASE WHEN c = '1' THEN AMT - CR ELSE 0 END), SUM(CASE WHEN c = '2' THEN CR - AMT ELSE 0 END), "
      "SUM(CASE WHEN c IN ('3', '4', '7') THEN CR - AMT WHEN c IN ('5', '6', '8', '9') THEN CR - AMT ELSE 0 END) "
      "FROM (SELECT substr(Acct_No, 1, 1) AS c, AMT, Credit_Amt AS CR FROM JOURDT WHERE Acct_No <> '' AND upper(Jour_Type) <> 'BB')");
  f["edtTotalAssets"] = Currency::FromRaw(journal.at(0));
  f["edtTotalLiabilities"] = Currency::FromRaw(journal.at(1));
  f["edtTotalEquity"] = Currency::FromRaw(journal.at(2));
  f["edtTotalInventory"] = Currency::FromDouble(Db.Real(kSnapInventorySQL));
  return f;
}

void BM_SnapshotFigures(benchmark::State& State) {
  const int n = InvoiceCount();
  TPerfSwitch perf;
  for (auto _ : State) {
    State.PauseTiming();
    test::TFixtureCompany company;
    ProgramSettings().gUserId = "100001";
    TSqlite db(company.CompanyFolder() + "compare.db");
    WriteBooks(db, n);
    CopyStock(db);
    const TSnapTables tables = ufSnapTables(company.DataModule());
    State.ResumeTiming();

    const auto engineStart = std::chrono::steady_clock::now();
    const double engineCpuStart = CpuSeconds();
    perf.Enable();
    const std::vector<TSnapFigure> figures = ufSnapComputeFigures(tables, kToday, TSnapOptions{});
    perf.Disable();
    const double engineCpu = CpuSeconds() - engineCpuStart;
    const double engineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - engineStart).count();

    const auto sqliteStart = std::chrono::steady_clock::now();
    const double sqliteCpuStart = CpuSeconds();
    const std::map<std::string, Currency> expected = SqliteFigures(db);
    const double sqliteCpu = CpuSeconds() - sqliteCpuStart;
    const double sqliteSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sqliteStart).count();

    State.PauseTiming();
    int compared = 0;
    std::string differs;
    for (const TSnapFigure& figure : figures) {
      const auto found = expected.find(figure.Name);
      if (found == expected.end()) continue;
      ++compared;
      if (found->second != figure.Value) differs += " " + figure.Name;
    }
    const bool same = differs.empty() && compared == static_cast<int>(expected.size());
    const std::pair<const char*, double> counters[] = {
        {"invoices", n},           {"engine_s", engineSeconds}, {"sqlite_s", sqliteSeconds},
        {"ratio", engineSeconds / sqliteSeconds}, {"engine_cpu_s", engineCpu}, {"sqlite_cpu_s", sqliteCpu},
        {"rows_match", same ? 1 : 0}};
    for (const auto& [name, value] : counters) State.counters[name] = value;
    if (!same) {
      State.SkipWithError(("the two sides gave other figures:" + differs).c_str());
      break;
    }
    State.ResumeTiming();
  }
}
BENCHMARK(BM_SnapshotFigures)->Iterations(1)->Unit(benchmark::kSecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace norvik::bench
