// A receipt over a customer's N open invoices on a fresh company, against
// SQLite doing the same reads and writes. Two cases:
//   - New: the customer's invoices read (by customer, in key order), the
//     receipt auto-applied to pay them all and saved: in one transaction
//     each invoice's balance read again by key, the header and N lines
//     inserted, N invoices and the customer updated; then the receipt read
//     back (header, lines, invoices).
//   - Unchanged: the saved receipt opened again (header, lines, invoices)
//     and saved without a change, which writes nothing.
// SQLite has the engine's indexes on the same rows and flushes at every
// commit as the engine does (books.h's connection). After both, the rows of
// the two sides are compared (count and checksum); a difference fails the
// case. Target: the engine within 1.5x of SQLite.
//
// NORVIK_BENCH_RECEIPT_INVOICES sets N (default 5,000). Each case runs
// NORVIK_BENCH_RECEIPT_RUNS times (default 3), each on a fresh company, and
// reports each side's fastest run: on a shared machine a side's time only
// grows with what else runs there, and one run of either side moved by more
// than half between runs of the same build.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "perf_switch.h"
#include "payments/payment_store.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::bench {
namespace {

int RunCount() {
  if (const char* n = std::getenv("NORVIK_BENCH_RECEIPT_RUNS")) return std::max(1, std::atoi(n));
  return 3;
}

int InvoiceCount() {
  if (const char* n = std::getenv("NORVIK_BENCH_RECEIPT_INVOICES")) return std::max(1, std::atoi(n));
  return 5000;
}

constexpr int kInvoiceAmount = 100;

// N open invoices of the fixture customer, as the invoice form leaves them.
void WriteOpenInvoices(const std::string& Customer, int N) {
  TCTable hd(nullptr);
  hd.SetDatabaseName("Norvikdbase");
  hd.SetTableName("INVOHD.DB");
  hd.Open();
  const TDateTime date = EncodeDate(2026, 3, 10);
  for (int d = 0; d < N; ++d) {
    hd.Append();
    hd.FieldByName("INVOHD_ID")->SetAsString(std::to_string(100000 + d));
    hd.FieldByName("INVO_NO")->SetAsString(std::to_string(1000000 + d));
    hd.FieldByName("TRAN_TYPE")->SetAsString("INVOICE");
    hd.FieldByName("CUST_ID")->SetAsString(Customer);
    hd.FieldByName("INVO_DATE")->SetAsDateTime(date);
    hd.FieldByName("DUE_DATE")->SetAsDateTime(date + 30);
    for (const char* money : {"TOTAL", "BALANCE", "OLD_BAL"}) {
      hd.FieldByName(money)->SetAsCurrency(Currency(kInvoiceAmount));
    }
    hd.Post();
  }
  hd.Close();
}

void CheckSqlite(sqlite3* Db, int Code, int Expected = SQLITE_OK) {
  if (Code != Expected) throw std::runtime_error(sqlite3_errmsg(Db));
}

class TSqliteStatement {
 public:
  TSqliteStatement(sqlite3* Db, const std::string& Sql) {
    CheckSqlite(Db, sqlite3_prepare_v2(Db, Sql.c_str(), -1, &statement_, nullptr));
  }
  ~TSqliteStatement() { sqlite3_finalize(statement_); }
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Steps to the end, reading every column; the rows read.
std::int64_t StepAll(sqlite3_stmt* Statement) {
  std::int64_t rows = 0;
  while (sqlite3_step(Statement) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < sqlite3_column_count(Statement); ++c) sqlite3_column_value(Statement, c);
  }
  return rows;
}

// The SQLite side: the three tables with the columns the receipt reads and
// writes, keyed and indexed as the engine's.
class TSqliteSide {
 public:
  TSqliteSide() {
    CheckSqlite(db_, sqlite3_open((folder_.path() / "payments.db").c_str(), &db_));
    // A rollback journal flushed at every commit, and the folder after its
    // delete, as the engine's commit is durable.
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=EXTRA");
    Exec("CREATE TABLE INVOHD (INVOHD_ID TEXT PRIMARY KEY, INVO_NO TEXT, CUST_ID TEXT, INVO_DATE REAL, "
         "DUE_DATE REAL, TOTAL INTEGER, BALANCE INTEGER, OLD_BAL INTEGER)");
    Exec("CREATE INDEX INVOHD_cpCust_Invohd ON INVOHD (CUST_ID, INVOHD_ID)");
    Exec("CREATE TABLE ARPHD (ARPHD_ID TEXT PRIMARY KEY, PAID_NO TEXT, CUST_ID TEXT, PAID_AMT INTEGER, "
         "CASH_AMT INTEGER, APPLIED INTEGER, OLD_APPL INTEGER, BALANCE INTEGER, POST_FLAG TEXT)");
    Exec("CREATE INDEX ARPHD_CUST_ID ON ARPHD (CUST_ID)");
    Exec("CREATE TABLE ARPDT (ARPDT_ID TEXT PRIMARY KEY, ARPHD_ID TEXT, INVOHD_ID TEXT, INVO_NO TEXT, "
         "APPL_AMT INTEGER, DUE_AMT INTEGER, OLD_APPL_AMT INTEGER)");
    Exec("CREATE INDEX ARPDT_cpArphd_Arpdt ON ARPDT (ARPHD_ID, ARPDT_ID)");
    Exec("CREATE INDEX ARPDT_INVOHD_ID ON ARPDT (INVOHD_ID)");
    Exec("CREATE TABLE CUSTOMER (CUST_ID TEXT PRIMARY KEY, CURR_BAL INTEGER)");
  }
  ~TSqliteSide() { sqlite3_close(db_); }
  TSqliteSide(const TSqliteSide&) = delete;
  TSqliteSide& operator=(const TSqliteSide&) = delete;

  void Exec(const std::string& Sql) { CheckSqlite(db_, sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, nullptr)); }
  sqlite3* Db() const { return db_; }

 private:
  test::TempDir folder_;
  sqlite3* db_ = nullptr;
};

struct TInvoice {
  std::string Id, No;
  std::int64_t Balance = 0;  // raw Currency
};

void Run(sqlite3_stmt* S, sqlite3* Db) { CheckSqlite(Db, sqlite3_step(S), SQLITE_DONE); }

// The customer's invoices, as the receipt loads them.
std::vector<TInvoice> LoadInvoices(TSqliteSide& Db, const std::string& Customer) {
  TSqliteStatement s(Db.Db(), "SELECT INVOHD_ID, INVO_NO, BALANCE FROM INVOHD WHERE CUST_ID = ? ORDER BY INVOHD_ID");
  sqlite3_bind_text(s.get(), 1, Customer.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<TInvoice> out;
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)),
                   reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)), sqlite3_column_int64(s.get(), 2)});
  }
  return out;
}

// The receipt's header, lines and invoices read back.
std::int64_t ReadBack(TSqliteSide& Db, const std::string& Header, const std::string& Customer) {
  std::int64_t rows = 0;
  TSqliteStatement h(Db.Db(), "SELECT * FROM ARPHD WHERE ARPHD_ID = ?");
  sqlite3_bind_text(h.get(), 1, Header.c_str(), -1, SQLITE_TRANSIENT);
  rows += StepAll(h.get());
  TSqliteStatement l(Db.Db(), "SELECT * FROM ARPDT WHERE ARPHD_ID = ? ORDER BY ARPHD_ID, ARPDT_ID");
  sqlite3_bind_text(l.get(), 1, Header.c_str(), -1, SQLITE_TRANSIENT);
  rows += StepAll(l.get());
  return rows + static_cast<std::int64_t>(LoadInvoices(Db, Customer).size());
}

// The receipt saved: every invoice's balance read again, then the writes.
void SaveReceipt(TSqliteSide& Db, const std::string& Header, const std::string& Customer,
                 const std::vector<TInvoice>& Invoices, const std::vector<std::string>& LineIds) {
  Db.Exec("BEGIN");
  TSqliteStatement check(Db.Db(), "SELECT BALANCE FROM INVOHD WHERE INVOHD_ID = ?");
  std::int64_t paid = 0;
  for (const TInvoice& i : Invoices) {
    sqlite3_reset(check.get());
    sqlite3_bind_text(check.get(), 1, i.Id.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(check.get()) != SQLITE_ROW || sqlite3_column_int64(check.get(), 0) != i.Balance) {
      throw std::runtime_error("invoice changed");
    }
    paid += i.Balance;
  }
  TSqliteStatement header(Db.Db(), "INSERT INTO ARPHD VALUES (?, ?, ?, ?, ?, ?, ?, 0, '0')");
  sqlite3_bind_text(header.get(), 1, Header.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(header.get(), 2, Header.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(header.get(), 3, Customer.c_str(), -1, SQLITE_TRANSIENT);
  for (int c = 4; c <= 7; ++c) sqlite3_bind_int64(header.get(), c, paid);
  Run(header.get(), Db.Db());
  TSqliteStatement line(Db.Db(), "INSERT INTO ARPDT VALUES (?, ?, ?, ?, ?, ?, ?)");
  TSqliteStatement invoice(Db.Db(), "UPDATE INVOHD SET BALANCE = 0, OLD_BAL = 0 WHERE INVOHD_ID = ?");
  for (std::size_t n = 0; n < Invoices.size(); ++n) {
    const TInvoice& i = Invoices[n];
    sqlite3_reset(line.get());
    sqlite3_bind_text(line.get(), 1, LineIds[n].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(line.get(), 2, Header.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(line.get(), 3, i.Id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(line.get(), 4, i.No.c_str(), -1, SQLITE_TRANSIENT);
    for (int c = 5; c <= 7; ++c) sqlite3_bind_int64(line.get(), c, i.Balance);
    Run(line.get(), Db.Db());
    sqlite3_reset(invoice.get());
    sqlite3_bind_text(invoice.get(), 1, i.Id.c_str(), -1, SQLITE_TRANSIENT);
    Run(invoice.get(), Db.Db());
  }
  TSqliteStatement customer(Db.Db(), "UPDATE CUSTOMER SET CURR_BAL = CURR_BAL - ? WHERE CUST_ID = ?");
  sqlite3_bind_int64(customer.get(), 1, paid);
  sqlite3_bind_text(customer.get(), 2, Customer.c_str(), -1, SQLITE_TRANSIENT);
  Run(customer.get(), Db.Db());
  Db.Exec("COMMIT");
}

// Rows and an order-free checksum of what either side stored: the lines'
// (invoice, applied) and the invoices' (id, balance, old balance).
struct TStored {
  std::int64_t Rows = 0;
  std::uint64_t Sum = 0;
  void Add(const std::string& Text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : Text) h = (h ^ c) * 1099511628211ull;
    ++Rows;
    Sum += h;
  }
  bool operator==(const TStored&) const = default;
};

TStored EngineStored(const std::string& Header) {
  TStored out;
  TCTable lines(nullptr), invoices(nullptr);
  for (TCTable* t : {&lines, &invoices}) t->SetDatabaseName("Norvikdbase");
  lines.SetTableName("ARPDT.DB");
  invoices.SetTableName("INVOHD.DB");
  lines.Open();
  invoices.Open();
  for (lines.First(); !lines.Eof(); lines.Next()) {
    if (lines.FieldByName("ARPHD_ID")->AsString() != Header) continue;
    out.Add("L" + lines.FieldByName("INVOHD_ID")->AsString() + "/" +
            std::to_string(lines.FieldByName("APPL_AMT")->AsCurrency().Raw()));
  }
  for (invoices.First(); !invoices.Eof(); invoices.Next()) {
    out.Add("I" + invoices.FieldByName("INVOHD_ID")->AsString() + "/" +
            std::to_string(invoices.FieldByName("BALANCE")->AsCurrency().Raw()) + "/" +
            std::to_string(invoices.FieldByName("OLD_BAL")->AsCurrency().Raw()));
  }
  return out;
}

TStored SqliteStored(TSqliteSide& Db) {
  TStored out;
  TSqliteStatement l(Db.Db(), "SELECT INVOHD_ID, APPL_AMT FROM ARPDT");
  while (sqlite3_step(l.get()) == SQLITE_ROW) {
    out.Add(std::string("L") + reinterpret_cast<const char*>(sqlite3_column_text(l.get(), 0)) + "/" +
            std::to_string(sqlite3_column_int64(l.get(), 1)));
  }
  TSqliteStatement i(Db.Db(), "SELECT INVOHD_ID, BALANCE, OLD_BAL FROM INVOHD");
  while (sqlite3_step(i.get()) == SQLITE_ROW) {
    out.Add(std::string("I") + reinterpret_cast<const char*>(sqlite3_column_text(i.get(), 0)) + "/" +
            std::to_string(sqlite3_column_int64(i.get(), 1)) + "/" + std::to_string(sqlite3_column_int64(i.get(), 2)));
  }
  return out;
}

double Seconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// CPU time of the process so far (user and system): on a loaded machine the
// wall time of a side moves with the load, its CPU time much less.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ReceiptOverOpenInvoices(benchmark::State& State) {
  const int n = InvoiceCount();
  const bool unchanged = State.range(0) == 1;
  // A perf record listening (bench/run's profiles) sees the engine's part alone.
  TPerfSwitch profiler;
  // Each side's fastest run (seconds and CPU seconds).
  double bestEngine = 1e30, bestSqlite = 1e30, bestEngineCpu = 1e30, bestSqliteCpu = 1e30;
  std::int64_t rowsRead = 0;
  bool allSame = true;
  for (auto _ : State) {
    State.PauseTiming();
    test::TFixtureCompany company;
    ProgramSettings().gUserId = "100001";
    const std::string customer = company.CustomerId();
    WriteOpenInvoices(customer, n);
    TPaymentStore store;
    TOpenPayment receipt;
    std::string failure;
    auto check = [&](const TStoreResult& R) {
      if (!R && failure.empty()) failure = R.Message;
    };
    if (unchanged) {
      check(store.NewPayment(TPaymentVariant::Receipt, customer, receipt));
      receipt.Application.SetPaidTotal(Currency(kInvoiceAmount) * n);
      receipt.Application.upAutoApply(true);
      check(store.Save(receipt));
    }
    State.ResumeTiming();

    profiler.Enable();
    auto start = std::chrono::steady_clock::now();
    double cpuStart = CpuSeconds();
    if (unchanged) {
      const std::string key = receipt.Key();
      check(store.Load(TPaymentVariant::Receipt, key, receipt));
      check(store.Save(receipt));
    } else {
      check(store.NewPayment(TPaymentVariant::Receipt, customer, receipt));
      receipt.Application.SetPaidTotal(Currency(kInvoiceAmount) * n);
      receipt.Application.upAutoApply(true);
      check(store.Save(receipt));
    }
    const double engineSeconds = Seconds(start);
    const double engineCpu = CpuSeconds() - cpuStart;
    profiler.Disable();

    State.PauseTiming();
    if (!failure.empty() || receipt.Application.AppliedTotal() != Currency(kInvoiceAmount) * n) {
      State.SkipWithError(("the receipt was not saved: " + failure).c_str());
      break;
    }
    const std::string header = receipt.Key();
    std::vector<std::string> lineIds;
    for (const TApplyRow& r : receipt.Application.Rows()) lineIds.push_back(r.LineId);
    const TStored engineRows = EngineStored(header);

    TSqliteSide db;
    db.Exec("BEGIN");
    {
      TSqliteStatement insert(db.Db(), "INSERT INTO INVOHD VALUES (?, ?, ?, 0, 30, ?, ?, ?)");
      for (int d = 0; d < n; ++d) {
        sqlite3_reset(insert.get());
        const std::string id = std::to_string(100000 + d), no = std::to_string(1000000 + d);
        sqlite3_bind_text(insert.get(), 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 2, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 3, customer.c_str(), -1, SQLITE_TRANSIENT);
        for (int c = 4; c <= 6; ++c) sqlite3_bind_int64(insert.get(), c, Currency(kInvoiceAmount).Raw());
        Run(insert.get(), db.Db());
      }
      db.Exec("INSERT INTO CUSTOMER VALUES ('" + customer + "', 0)");
    }
    db.Exec("COMMIT");
    if (unchanged) SaveReceipt(db, header, customer, LoadInvoices(db, customer), lineIds);
    State.ResumeTiming();

    start = std::chrono::steady_clock::now();
    cpuStart = CpuSeconds();
    std::int64_t sqliteRows = 0;
    if (unchanged) {
      sqliteRows = ReadBack(db, header, customer);
    } else {
      const std::vector<TInvoice> invoices = LoadInvoices(db, customer);
      SaveReceipt(db, header, customer, invoices, lineIds);
      sqliteRows = ReadBack(db, header, customer);
    }
    const double sqliteSeconds = Seconds(start);
    const double sqliteCpu = CpuSeconds() - cpuStart;

    State.PauseTiming();
    const bool same = SqliteStored(db) == engineRows;
    bestEngine = std::min(bestEngine, engineSeconds);
    bestSqlite = std::min(bestSqlite, sqliteSeconds);
    bestEngineCpu = std::min(bestEngineCpu, engineCpu);
    bestSqliteCpu = std::min(bestSqliteCpu, sqliteCpu);
    rowsRead = sqliteRows;
    if (!same) {
      allSame = false;
      State.SkipWithError("the two sides stored other rows (count or checksum)");
      break;
    }
    State.ResumeTiming();
  }
  if (bestEngine > 1e29) return;
  State.counters["invoices"] = n;
  State.counters["runs"] = static_cast<double>(State.iterations());
  State.counters["sqlite_rows_read"] = static_cast<double>(rowsRead);
  State.counters["engine_s"] = bestEngine;
  State.counters["sqlite_s"] = bestSqlite;
  State.counters["ratio"] = bestEngine / bestSqlite;
  State.counters["engine_cpu_s"] = bestEngineCpu;
  State.counters["sqlite_cpu_s"] = bestSqliteCpu;
  State.counters["cpu_ratio"] = bestEngineCpu / std::max(bestSqliteCpu, 1e-6);
  State.counters["rows_match"] = allSame ? 1 : 0;
}
BENCHMARK(BM_ReceiptOverOpenInvoices)
    ->ArgName("unchanged")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(RunCount())
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace norvik::bench
