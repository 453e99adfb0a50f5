// The stock card, the stock status by item and the yearly sales pivots by
// product and by customer over a generated company, against SQLite computing
// the same figures with SQL.
//
// The company: the fixture company (warehouses MAIN and EAST) filled with the
// books of this run's scale (bench/books; scale 1: 5,000 items, 10,000
// customers, 100,000 invoices of five lines over 730 days from 2024-01-01),
// every item with a warehouse row in MAIN and in EAST, one item in a hundred
// an assembly of the two items before it; then in proportion N/5 receivings
// of five lines, N/10 adjustments (a third of them transfers between the two
// warehouses, the others receipts and issues) and N/100 builds (one in ten an
// unbuild), N being the invoice count. Invoice lines alternate between the
// warehouses; every document's lines carry their header's date. SQLite holds
// the same rows (read back from the engine's tables: the columns the reports
// read), the engine's primary keys and its indexes on those columns, amounts
// of currency fields as whole ten-thousandths and dates as the engine's day
// numbers.
//
// StockCard and StockStatItem, for the books' last quarter (October to
// December 2025): on the engine the reports' own collector over the company's
// tables (its sources read, the movements collected, the card's lines or the
// status rows made); on SQLite one statement each over the same sources: the
// movements of every stock item at its warehouses as the collector takes
// them (transfers to their destination, builds' components at the build's
// warehouse), grouped sums before the period and, for the card, the
// period's lines ordered by item, warehouse and date with the running
// balance (a window sum); the card's warehouse and item footers are summed
// while its rows are read, the status's item totals likewise.
//
// YSProduct and YSCustomer, for the books' second year (2025): on the engine
// the report's designed query with the year's date range spliced into its
// WHERE and the year filter, folded per key and written into the report's
// work table (emptied first), as the report form does; on SQLite one
// transaction that empties a table of the same columns and fills it with an
// INSERT ... SELECT of sums per key of CASE on the month. The engine writes
// its work rows in one transaction, as the report form does; SQLite runs
// with synchronous=OFF.
//
// Every case runs NORVIK_BENCH_REPETITIONS times (default 3) on each side
// after one warming run each; the figures are the medians. Rows and an
// order-free checksum are then compared (the card also by an ordered hash of
// its line keys); a difference fails the run. Target: engine time within
// 1.5x SQLite's. Under a `perf record --control` (perf_switch.h) the profile
// holds the engine's fills alone.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <time.h>

#include "books_sales.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "perf_switch.h"
#include "platform/core/date_time.h"
#include "platform/data/field.h"
#include "reports/analysis/yearly_reports.h"
#include "reports/common/work_tables.h"
#include "reporting/criteria_filter.h"
#include "reports/inventory/stock_card.h"
#include "reports/inventory/stock_status.h"
#include "support/fixture_company.h"

namespace norvik::bench {
namespace {

constexpr double kTarget = 1.5;
constexpr const char* kDatabase = "Norvikdbase";

int Repetitions() {
  const char* text = std::getenv("NORVIK_BENCH_REPETITIONS");
  return text != nullptr ? std::max(1, std::atoi(text)) : 3;
}

// The engine's day number of a day since 2024-01-01.
int EngineDay(int Day) { return static_cast<int>(EncodeDate(2024, 1, 1)) + Day; }

// Six characters: a letter naming the table, then five of base 36.
std::string Key(char Letter, std::int32_t Value) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string key(6, '0');
  key[0] = Letter;
  for (int i = 5; i >= 1 && Value > 0; --i, Value /= 36) key[static_cast<std::size_t>(i)] = digits[Value % 36];
  return key;
}

std::string Numbered(const char* Prefix, std::int32_t Value) {
  char text[24];
  std::snprintf(text, sizeof text, "%s%06d", Prefix, Value);
  return text;
}

double Cents(double Value) { return std::round(Value * 100) / 100; }

// ---- The company ----------------------------------------------------------------------

struct TCompanyCounts {
  std::int32_t Items = 0, Customers = 0, Invoices = 0, Receivings = 0, Adjustments = 0, Builds = 0;
  int LinesPerInvoice = 0;
  int Days = 0;
};

TCompanyCounts Counts() {
  const TBooksCounts books = BooksCounts();
  TCompanyCounts c;
  c.Items = books.Items;
  c.Customers = books.Customers;
  c.Invoices = books.Invoices;
  c.LinesPerInvoice = books.LinesPerInvoice;
  c.Days = books.Days;
  c.Receivings = std::max(1, books.Invoices / 5);
  c.Adjustments = std::max(1, books.Invoices / 10);
  c.Builds = std::max(1, books.Invoices / 100);
  return c;
}

constexpr int kAssemblyEvery = 100;
constexpr int kReceivingLines = 5;

bool IsAssembly(std::int32_t Item) { return Item % kAssemblyEvery == 0; }
std::string ItemId(std::int32_t Item) { return Key('I', Item); }
std::string PartNo(std::int32_t Item) { return Numbered("P", Item); }
double ItemCost(std::int32_t Item) { return Cents(BooksItem(Item).Price * 0.6); }

// A company table open for appends, its rows written in transactions of a
// few thousand rows.
class TWriter {
 public:
  explicit TWriter(const char* Table) : table_(nullptr) {
    table_.SetDatabaseName(kDatabase);
    table_.SetTableName(Table);
    table_.Open();
  }
  ~TWriter() {
    try {
      table_.Close();
    } catch (...) {
      // Ending while an error unwinds: the first error is the one to report.
    }
  }
  TWriter(const TWriter&) = delete;
  TWriter& operator=(const TWriter&) = delete;
  // Rows 1 .. Count, each filled by Row(I) between Append and Post.
  void Write(std::int32_t Count, const std::function<void(std::int32_t)>& Row) {
    constexpr std::int32_t kBatch = 5000;
    for (std::int32_t start = 1; start <= Count; start += kBatch) {
      upRunInTransaction(*table_.Database(), [&] {
        for (std::int32_t i = start; i < start + kBatch && i <= Count; ++i) {
          table_.Append();
          Row(i);
          table_.Post();
        }
      });
    }
  }
  void Text(const char* Field, const std::string& Value) { table_.FieldByName(Field)->SetAsString(Value); }
  void Number(const char* Field, double Value) { table_.FieldByName(Field)->SetAsFloat(Value); }
  void Money(const char* Field, double Value) { table_.FieldByName(Field)->SetAsCurrency(Currency::FromDouble(Value)); }
  void Amount(const char* Field, Currency Value) { table_.FieldByName(Field)->SetAsCurrency(Value); }
  void Day(const char* Field, int Day) { table_.FieldByName(Field)->SetAsDateTime(EngineDay(Day)); }

 private:
  TCTable table_;
};

int ReceivingDay(std::int32_t Receiving, const TCompanyCounts& C) {
  return static_cast<int>((static_cast<std::int64_t>(Receiving) * 37) % C.Days);
}

void WriteCompany(test::TFixtureCompany& Company, const TCompanyCounts& C) {
  const std::string wh[2] = {Company.WarehouseId(test::fixture::kMainWarehouse),
                             Company.WarehouseId(test::fixture::kSecondWarehouse)};
  const std::string whNo[2] = {test::fixture::kMainWarehouse, test::fixture::kSecondWarehouse};
  const std::string vendor = Company.VendorId();
  const std::string vendorName = "Vendor One";
  {
    TWriter t("INVENTOR.DB");
    t.Write(C.Items, [&](std::int32_t i) {
      const TBooksName item = BooksItem(i);
      t.Text("INVENT_ID", ItemId(i));
      t.Text("PART_NO", PartNo(i));
      t.Text("PART_DESC", item.Name);
      t.Text("CATAGORY", "General");
      t.Text("PART_TYPE", "I");
      t.Text("UNIT_MEAS", "EA");
      t.Number("UNIT_COST", ItemCost(i));
      t.Number("UNIT_PRICE", Cents(item.Price));
      t.Text("VEND_ID", vendor);
      t.Text("ASSEMBLY", IsAssembly(i) ? "Y" : "N");
    });
  }
  {
    // MAIN's row of an item before its EAST row.
    TWriter t("WHDT.DB");
    t.Write(C.Items * 2, [&](std::int32_t r) {
      const std::int32_t i = (r + 1) / 2;
      const int w = (r - 1) % 2;
      t.Text("WHDT_ID", Key('W', r));
      t.Text("INVENT_ID", ItemId(i));
      t.Text("WHHD_ID", wh[w]);
      t.Text("WH_NO", whNo[w]);
      t.Text("PART_NO", PartNo(i));
      t.Text("PART_TYPE", "I");
      t.Text("ASSEMBLY", IsAssembly(i) ? "Y" : "N");
    });
  }
  {
    // Each assembly of the two items before it: two of the first, three of the second.
    TWriter t("ASMDT.DB");
    t.Write(C.Items / kAssemblyEvery * 2, [&](std::int32_t r) {
      const std::int32_t assembly = (r + 1) / 2 * kAssemblyEvery;
      const std::int32_t part = assembly - 1 - (r - 1) % 2;
      t.Text("ASMDT_ID", Key('A', r));
      t.Text("LINK_ID", ItemId(assembly));
      t.Text("INVENT_ID", ItemId(part));
      t.Text("PART_NO", PartNo(part));
      t.Number("QTY", 2 + (r - 1) % 2);
    });
  }
  {
    TWriter t("CUSTOMER.DB");
    t.Write(C.Customers, [&](std::int32_t c) {
      t.Text("CUST_ID", Key('C', c));
      t.Text("CUST_NO", Numbered("C", c));
      t.Text("CUST_NAME", BooksCustomer(c).Name);
    });
  }
  {
    // The lines first, each with its header's number and date; the headers'
    // totals are the sums of their lines.
    TWriter lines("INVODT.DB");
    lines.Write(C.Invoices * C.LinesPerInvoice, [&](std::int32_t id) {
      const std::int32_t h = (id - 1) / C.LinesPerInvoice + 1;
      const TBooksInvoice invoice = BooksInvoice(h);
      const TBooksInvoiceLine line = BooksInvoiceLine(id);
      const double price = Cents(line.Price);
      lines.Text("INVOHD_ID", Key('H', h));
      lines.Text("INVODT_ID", Key('L', id));
      lines.Text("INVO_NO", Numbered("N", h));
      lines.Day("INVO_DATE", invoice.Day);
      lines.Text("TRAN_TYPE", "INVOICE");
      lines.Day("TRAN_DATE", invoice.Day);
      lines.Text("CUST_ID", Key('C', invoice.Customer));
      lines.Text("PART_NO", PartNo(line.Item));
      lines.Text("PART_DESC", BooksItem(line.Item).Name);
      lines.Text("PART_TYPE", "I");
      lines.Text("INVENT_ID", ItemId(line.Item));
      lines.Text("UNIT_MEAS", "EA");
      lines.Number("QTY", line.Qty);
      lines.Number("UNIT_PRICE", price);
      lines.Money("EXT_PRICE", price * line.Qty);
      lines.Money("UNIT_COST", ItemCost(line.Item));
      lines.Text("WHHD_ID", wh[id % 2]);
      lines.Text("WH_NO", whNo[id % 2]);
      lines.Text("CUR_ID", test::fixture::kHomeCurrency);
      lines.Number("RATE_FR", 1);
      lines.Number("RATE_TO", 1);
    });
    TWriter heads("INVOHD.DB");
    heads.Write(C.Invoices, [&](std::int32_t h) {
      const TBooksInvoice invoice = BooksInvoice(h);
      Currency subtotal, cost;
      for (int l = 0; l < C.LinesPerInvoice; ++l) {
        const TBooksInvoiceLine line = BooksInvoiceLine((h - 1) * C.LinesPerInvoice + l + 1);
        subtotal += Currency::FromDouble(Cents(line.Price) * line.Qty);
        cost += Currency::FromDouble(ItemCost(line.Item) * line.Qty);
      }
      heads.Text("INVOHD_ID", Key('H', h));
      heads.Text("INVO_NO", Numbered("N", h));
      heads.Day("INVO_DATE", invoice.Day);
      heads.Text("TRAN_TYPE", "INVOICE");
      heads.Day("TRAN_DATE", invoice.Day);
      heads.Text("CUST_ID", Key('C', invoice.Customer));
      heads.Text("CUST_NAME", BooksCustomer(invoice.Customer).Name);
      heads.Text("CUR_ID", test::fixture::kHomeCurrency);
      heads.Number("RATE_FR", 1);
      heads.Number("RATE_TO", 1);
      heads.Amount("SUBTOTAL", subtotal);
      heads.Amount("TOTAL", subtotal);
      heads.Amount("TOTAL_COST", cost);
      heads.Text("POST_FLAG", "0");
    });
  }
  {
    TWriter lines("RECEDT.DB");
    lines.Write(C.Receivings * kReceivingLines, [&](std::int32_t id) {
      const std::int32_t r = (id - 1) / kReceivingLines + 1;
      const int day = ReceivingDay(r, C);
      const std::int32_t item = 1 + static_cast<std::int32_t>((static_cast<std::int64_t>(id) * 7919) % C.Items);
      const double qty = 30 + id % 60;
      lines.Text("RECEHD_ID", Key('R', r));
      lines.Text("RECEDT_ID", Key('E', id));
      lines.Text("RECE_NO", Numbered("R", r));
      lines.Day("RECE_DATE", day);
      lines.Text("TRAN_TYPE", "RECEIVING");
      lines.Text("VEND_ID", vendor);
      lines.Day("TRAN_DATE", day);
      lines.Text("PART_NO", PartNo(item));
      lines.Text("PART_DESC", BooksItem(item).Name);
      lines.Text("PART_TYPE", "I");
      lines.Text("INVENT_ID", ItemId(item));
      lines.Text("UNIT_MEAS", "EA");
      lines.Number("QTY", qty);
      lines.Number("UNIT_PRICE", ItemCost(item));
      lines.Money("EXT_PRICE", ItemCost(item) * qty);
      lines.Text("CUR_ID", test::fixture::kHomeCurrency);
      lines.Number("RATE_FR", 1);
      lines.Number("RATE_TO", 1);
      lines.Text("WHHD_ID", wh[id % 3 == 0 ? 1 : 0]);
      lines.Text("WH_NO", whNo[id % 3 == 0 ? 1 : 0]);
    });
    TWriter heads("RECEHD.DB");
    heads.Write(C.Receivings, [&](std::int32_t r) {
      const int day = ReceivingDay(r, C);
      heads.Text("RECEHD_ID", Key('R', r));
      heads.Text("RECE_NO", Numbered("R", r));
      heads.Day("RECE_DATE", day);
      heads.Text("TRAN_TYPE", "RECEIVING");
      heads.Text("VEND_ID", vendor);
      heads.Text("VEND_NAME", vendorName);
      heads.Day("TRAN_DATE", day);
      heads.Text("CUR_ID", test::fixture::kHomeCurrency);
      heads.Number("RATE_FR", 1);
      heads.Number("RATE_TO", 1);
    });
  }
  {
    // A third transfers (MAIN to EAST and back), a third receipts, a third issues.
    TWriter t("ADJUST.DB");
    t.Write(C.Adjustments, [&](std::int32_t a) {
      const std::int32_t item = 1 + static_cast<std::int32_t>((static_cast<std::int64_t>(a) * 4099) % C.Items);
      const int day = static_cast<int>((static_cast<std::int64_t>(a) * 53) % C.Days);
      const int from = a % 2;
      const double qty = 1 + a % 25;
      const char* type = a % 3 == 0 ? "TRANSFER" : a % 3 == 1 ? "RECEIPT" : "ISSUE";
      t.Text("ADJ_ID", Key('J', a));
      t.Day("ADJ_DATE", day);
      t.Text("TRAN_TYPE", type);
      t.Text("INVENT_ID", ItemId(item));
      t.Text("PART_NO", PartNo(item));
      t.Text("PART_TYPE", "I");
      t.Text("UNIT_MEAS", "EA");
      t.Text("WHHD_ID", wh[from]);
      t.Text("WH_NO", whNo[from]);
      if (a % 3 == 0) {
        t.Text("TO_WHHD_ID", wh[1 - from]);
        t.Text("TO_WH_NO", whNo[1 - from]);
      }
      t.Number("QTY_ADJ", a % 3 == 2 ? -qty : qty);
      t.Number("PART_COST", ItemCost(item));
      t.Number("UNIT_PRICE", ItemCost(item));
      t.Day("TRAN_DATE", day);
      t.Text("POST_FLAG", "0");
    });
  }
  const std::int32_t assemblies = C.Items / kAssemblyEvery;
  if (assemblies > 0) {
    TWriter t("BUILDHD.DB");
    t.Write(C.Builds, [&](std::int32_t b) {
      const std::int32_t item = (1 + b % assemblies) * kAssemblyEvery;
      const int day = static_cast<int>((static_cast<std::int64_t>(b) * 61) % C.Days);
      const int w = (b / 3) % 2;
      t.Text("BUILDHD_ID", Key('B', b));
      t.Day("DATE", day);
      t.Text("REF_NO", Numbered("B", b));
      t.Text("TRAN_TYPE", b % 10 == 0 ? "UNBUILD" : "BUILD");
      t.Text("INVENT_ID", ItemId(item));
      t.Text("PART_NO", PartNo(item));
      t.Text("WHHD_ID", wh[w]);
      t.Text("WH_NO", whNo[w]);
      t.Number("QTY_BUILD", 1 + b % 5);
      t.Number("PART_COST", ItemCost(item));
      t.Day("TRAN_DATE", day);
      t.Text("POST_FLAG", "0");
    });
  }
}

// ---- SQLite ---------------------------------------------------------------------------

class TSqlite {
 public:
  explicit TSqlite(const std::string& Path) {
    if (sqlite3_open(Path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open the SQLite file");
    // The work tables are not flushed on either side.
    Exec("PRAGMA synchronous=OFF");
  }
  ~TSqlite() { sqlite3_close(db_); }
  TSqlite(const TSqlite&) = delete;
  TSqlite& operator=(const TSqlite&) = delete;
  sqlite3* Db() const { return db_; }
  void Exec(const std::string& Sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error != nullptr ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(Sql.substr(0, 200) + ": " + message);
    }
  }

 private:
  sqlite3* db_ = nullptr;
};

class TStatement {
 public:
  TStatement(TSqlite& Db, const std::string& Sql) {
    if (sqlite3_prepare_v2(Db.Db(), Sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(Sql.substr(0, 200) + ": " + sqlite3_errmsg(Db.Db()));
    }
  }
  ~TStatement() { sqlite3_finalize(statement_); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  sqlite3_stmt* get() const { return statement_; }
  // Reset, with ?1 and ?2 bound to the first and last day.
  void Start(int From, int To) {
    sqlite3_reset(statement_);
    sqlite3_bind_int(statement_, 1, From);
    sqlite3_bind_int(statement_, 2, To);
  }
  bool Step() {
    const int code = sqlite3_step(statement_);
    if (code != SQLITE_ROW && code != SQLITE_DONE) throw std::runtime_error("SQLite step failed");
    return code == SQLITE_ROW;
  }
  std::string Text(int Column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, Column));
    return text != nullptr ? text : "";
  }
  double Real(int Column) const { return sqlite3_column_double(statement_, Column); }
  bool Null(int Column) const { return sqlite3_column_type(statement_, Column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// How a column is copied: text, a float, a currency (whole ten-thousandths)
// or a date (the engine's day number).
enum class TKind { Text, Real, Money, Day };

struct TCopyColumn {
  const char* Name;
  TKind Kind;
};

struct TCopyTable {
  const char* Table;
  std::vector<TCopyColumn> Columns;
  const char* Primary;
  std::vector<const char*> Indexes;  // the engine's indexes on the copied columns
};

const std::vector<TCopyTable>& CopiedTables() {
  using K = TKind;
  static const std::vector<TCopyTable> tables = {
      {"INVENTOR",
       {{"INVENT_ID", K::Text}, {"PART_NO", K::Text}, {"PART_DESC", K::Text}, {"UNIT_MEAS", K::Text},
        {"VEND_ID", K::Text}, {"PART_TYPE", K::Text}, {"ASSEMBLY", K::Text}, {"CATAGORY", K::Text}},
       "INVENT_ID",
       {"PART_NO", "PART_TYPE, PART_NO", "CATAGORY", "VEND_ID"}},
      {"WHDT",
       {{"WHDT_ID", K::Text}, {"INVENT_ID", K::Text}, {"WHHD_ID", K::Text}, {"WH_NO", K::Text}, {"PART_NO", K::Text}},
       "WHDT_ID",
       {"INVENT_ID, WHHD_ID", "WH_NO, PART_NO", "INVENT_ID", "PART_NO", "WH_NO"}},
      {"ASMDT",
       {{"ASMDT_ID", K::Text}, {"LINK_ID", K::Text}, {"INVENT_ID", K::Text}, {"PART_NO", K::Text}, {"QTY", K::Real}},
       "ASMDT_ID",
       {"LINK_ID", "INVENT_ID"}},
      {"CUSTOMER", {{"CUST_ID", K::Text}, {"CUST_NO", K::Text}, {"CUST_NAME", K::Text}}, "CUST_ID",
       {"CUST_NO", "CUST_NAME"}},
      {"INVOHD",
       {{"INVOHD_ID", K::Text}, {"INVO_NO", K::Text}, {"INVO_DATE", K::Day}, {"TRAN_TYPE", K::Text},
        {"CUST_ID", K::Text}, {"CUST_NAME", K::Text}, {"SUBTOTAL", K::Money}, {"TOTAL_COST", K::Money}},
       "INVOHD_ID",
       {"INVO_NO", "CUST_ID", "CUST_NAME", "CUST_ID, INVOHD_ID", "CUST_ID, INVO_DATE, INVOHD_ID"}},
      {"INVODT",
       {{"INVOHD_ID", K::Text}, {"INVODT_ID", K::Text}, {"INVO_NO", K::Text}, {"TRAN_DATE", K::Day},
        {"PART_NO", K::Text}, {"PART_DESC", K::Text}, {"INVENT_ID", K::Text}, {"QTY", K::Real},
        {"UNIT_PRICE", K::Real}, {"EXT_PRICE", K::Money}, {"UNIT_COST", K::Money}, {"WHHD_ID", K::Text},
        {"WH_NO", K::Text}},
       "INVOHD_ID, INVODT_ID",
       {"INVODT_ID", "INVENT_ID", "INVENT_ID, WHHD_ID", "INVOHD_ID"}},
      {"RECEHD",
       {{"RECEHD_ID", K::Text}, {"RECE_NO", K::Text}, {"RECE_DATE", K::Day}, {"VEND_ID", K::Text},
        {"VEND_NAME", K::Text}},
       "RECEHD_ID",
       {"RECE_NO", "VEND_ID", "VEND_NAME", "VEND_ID, RECE_DATE, RECEHD_ID", "VEND_ID, RECEHD_ID"}},
      {"RECEDT",
       {{"RECEHD_ID", K::Text}, {"RECEDT_ID", K::Text}, {"RECE_NO", K::Text}, {"TRAN_DATE", K::Day},
        {"INVENT_ID", K::Text}, {"QTY", K::Real}, {"UNIT_PRICE", K::Real}, {"WHHD_ID", K::Text}, {"WH_NO", K::Text}},
       "RECEHD_ID, RECEDT_ID",
       {"RECEDT_ID", "INVENT_ID", "INVENT_ID, WHHD_ID"}},
      {"ADJUST",
       {{"ADJ_ID", K::Text}, {"ADJ_DATE", K::Day}, {"TRAN_TYPE", K::Text}, {"INVENT_ID", K::Text},
        {"PART_NO", K::Text}, {"WHHD_ID", K::Text}, {"WH_NO", K::Text}, {"TO_WHHD_ID", K::Text},
        {"TO_WH_NO", K::Text}, {"QTY_ADJ", K::Real}, {"PART_COST", K::Real}, {"TRAN_DATE", K::Day}},
       "ADJ_ID",
       {"INVENT_ID", "PART_NO", "INVENT_ID, WHHD_ID", "INVENT_ID, ADJ_DATE"}},
      {"BUILDHD",
       {{"BUILDHD_ID", K::Text}, {"REF_NO", K::Text}, {"TRAN_TYPE", K::Text}, {"INVENT_ID", K::Text},
        {"WHHD_ID", K::Text}, {"WH_NO", K::Text}, {"QTY_BUILD", K::Real}, {"PART_COST", K::Real},
        {"TRAN_DATE", K::Day}},
       "BUILDHD_ID",
       {}},
  };
  return tables;
}

// Copies the columns of every table from the engine to SQLite, then makes
// the indexes.
void CopyToSqlite(TSqlite& Db) {
  Db.Exec("BEGIN");
  for (const TCopyTable& copy : CopiedTables()) {
    std::string create = std::string("CREATE TABLE ") + copy.Table + " (";
    std::string insert = std::string("INSERT INTO ") + copy.Table + " VALUES (";
    for (std::size_t i = 0; i < copy.Columns.size(); ++i) {
      const TKind kind = copy.Columns[i].Kind;
      create += std::string(copy.Columns[i].Name) +
                (kind == TKind::Text ? " TEXT" : kind == TKind::Real ? " REAL" : " INTEGER") + ", ";
      insert += i == 0 ? "?" : ", ?";
    }
    Db.Exec(create + "PRIMARY KEY (" + copy.Primary + "))");
    TStatement statement(Db, insert + ")");
    TCTable table(nullptr);
    table.SetDatabaseName(kDatabase);
    table.SetTableName(std::string(copy.Table) + ".DB");
    table.Open();
    std::vector<TField*> fields;
    for (const TCopyColumn& column : copy.Columns) fields.push_back(table.FieldByName(column.Name));
    for (table.First(); !table.Eof(); table.Next()) {
      sqlite3_stmt* s = statement.get();
      sqlite3_reset(s);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        switch (copy.Columns[i].Kind) {
          case TKind::Text:
            sqlite3_bind_text(s, at, fields[i]->AsString().c_str(), -1, SQLITE_TRANSIENT);
            break;
          case TKind::Real:
            sqlite3_bind_double(s, at, fields[i]->AsFloat());
            break;
          case TKind::Money:
            sqlite3_bind_int64(s, at, fields[i]->AsCurrency().Raw());
            break;
          case TKind::Day:
            sqlite3_bind_int64(s, at, static_cast<std::int64_t>(std::floor(fields[i]->AsDateTime())));
            break;
        }
      }
      if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(std::string("SQLite insert into ") + copy.Table);
    }
    table.Close();
    int n = 0;
    for (const char* columns : copy.Indexes) {
      Db.Exec(std::string("CREATE INDEX ") + copy.Table + "_" + std::to_string(++n) + " ON " + copy.Table + " (" +
              columns + ")");
    }
  }
  Db.Exec("COMMIT");
  Db.Exec("ANALYZE");
}

// ---- Checksums ------------------------------------------------------------------------

std::uint64_t Hash(const std::string& Text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : Text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The rows and an order-free sum of their hashes; Ordered hashes the keys
// of the rows in the order given.
struct TChecksum {
  std::int64_t Rows = 0;
  std::uint64_t Sum = 0;
  std::uint64_t Ordered = 0;
  void Add(const std::string& Row) {
    ++Rows;
    Sum += Hash(Row);
  }
  void Order(const std::string& Key) { Ordered = Hash(std::to_string(Ordered) + "|" + Key); }
  bool operator==(const TChecksum&) const = default;
};

// A quantity or amount as whole ten-thousandths.
std::string Num(double Value) { return std::to_string(std::llround(Value * 10000)); }

// ---- The movements in SQL -------------------------------------------------------------

// Every movement of a stock item at its warehouses, as the collector takes
// them: receivings, invoices and adjustments at a warehouse row of their item
// (a transfer also as a line at its destination), builds of an assembly at
// one of its warehouse rows and, for each, its components' lines there. G and
// the columns after it order the lines of equal item, warehouse and date as
// the collector writes them: by the warehouse row walked (its WHDT_ID;
// component lines after the walk of their own item), then receivings,
// invoices, adjustments and builds, each in its table's key order.
// NET is the line's change to the balance; LDATE the date the card prints.
std::string MovesSql() {
  return "WH AS (SELECT w.WHDT_ID, w.INVENT_ID, w.WHHD_ID, w.WH_NO, i.PART_NO, i.ASSEMBLY FROM WHDT w "
         "JOIN INVENTOR i ON i.INVENT_ID = w.INVENT_ID WHERE i.PART_TYPE = 'I'), "
         "MOVES AS ("
         "SELECT wh.INVENT_ID, wh.PART_NO, wh.WH_NO, d.TRAN_DATE AS DAY, h.RECE_DATE AS LDATE, wh.WHDT_ID AS G, "
         "0 AS K, d.RECEDT_ID AS SRC, d.QTY AS QIN, 0 AS QOUT, 0 AS QADJ, 0 AS QASM, d.QTY AS NET, "
         "d.UNIT_PRICE AS UCOST, 0 AS UPRICE, h.VEND_NAME AS PARTY, substr(d.RECE_NO, 1, 10) AS REF "
         "FROM RECEDT d JOIN WH wh ON wh.INVENT_ID = d.INVENT_ID AND wh.WHHD_ID = d.WHHD_ID "
         "LEFT JOIN RECEHD h ON h.RECEHD_ID = d.RECEHD_ID "
         "UNION ALL "
         "SELECT wh.INVENT_ID, wh.PART_NO, wh.WH_NO, d.TRAN_DATE, h.INVO_DATE, wh.WHDT_ID, 1, d.INVODT_ID, 0, d.QTY, "
         "0, 0, -d.QTY, d.UNIT_COST / 10000.0, d.UNIT_PRICE, h.CUST_NAME, substr(d.INVO_NO, 1, 10) "
         "FROM INVODT d JOIN WH wh ON wh.INVENT_ID = d.INVENT_ID AND wh.WHHD_ID = d.WHHD_ID "
         "LEFT JOIN INVOHD h ON h.INVOHD_ID = d.INVOHD_ID "
         "UNION ALL "
         "SELECT wh.INVENT_ID, wh.PART_NO, wh.WH_NO, a.TRAN_DATE, a.ADJ_DATE, wh.WHDT_ID, 2, a.ADJ_ID, 0, 0, "
         "CASE WHEN a.TRAN_TYPE = 'TRANSFER' THEN -a.QTY_ADJ ELSE a.QTY_ADJ END, 0, "
         "CASE WHEN a.TRAN_TYPE = 'TRANSFER' THEN -a.QTY_ADJ ELSE a.QTY_ADJ END, a.PART_COST, 0, '', '' "
         "FROM ADJUST a JOIN WH wh ON wh.INVENT_ID = a.INVENT_ID AND wh.WHHD_ID = a.WHHD_ID "
         "UNION ALL "
         "SELECT wh.INVENT_ID, wh.PART_NO, a.TO_WH_NO, a.TRAN_DATE, a.ADJ_DATE, wh.WHDT_ID, 2, a.ADJ_ID, 0, 0, "
         "a.QTY_ADJ, 0, a.QTY_ADJ, a.PART_COST, 0, '', '' "
         "FROM ADJUST a JOIN WH wh ON wh.INVENT_ID = a.INVENT_ID AND wh.WHHD_ID = a.WHHD_ID "
         "WHERE a.TRAN_TYPE = 'TRANSFER' "
         "UNION ALL "
         "SELECT wh.INVENT_ID, wh.PART_NO, wh.WH_NO, b.TRAN_DATE, b.TRAN_DATE, wh.WHDT_ID, 3, b.BUILDHD_ID, 0, 0, 0, "
         "b.QTY_BUILD * (CASE b.TRAN_TYPE WHEN 'BUILD' THEN 1 WHEN 'UNBUILD' THEN -1 ELSE 0 END), "
         "b.QTY_BUILD * (CASE b.TRAN_TYPE WHEN 'BUILD' THEN 1 WHEN 'UNBUILD' THEN -1 ELSE 0 END), "
         "b.PART_COST, 0, '', substr(b.REF_NO, 1, 10) "
         "FROM BUILDHD b JOIN WH wh ON wh.INVENT_ID = b.INVENT_ID AND wh.WHHD_ID = b.WHHD_ID "
         "WHERE wh.ASSEMBLY = 'Y' "
         "UNION ALL "
         "SELECT c.INVENT_ID, c.PART_NO, wh.WH_NO, b.TRAN_DATE, b.TRAN_DATE, '~', 4, b.BUILDHD_ID, 0, 0, 0, "
         "c.QTY * b.QTY_BUILD * (CASE b.TRAN_TYPE WHEN 'BUILD' THEN 1 WHEN 'UNBUILD' THEN -1 ELSE 0 END), "
         "-c.QTY * b.QTY_BUILD * (CASE b.TRAN_TYPE WHEN 'BUILD' THEN 1 WHEN 'UNBUILD' THEN -1 ELSE 0 END), "
         "0, 0, '', substr(b.REF_NO, 1, 10) "
         "FROM BUILDHD b JOIN WH wh ON wh.INVENT_ID = b.INVENT_ID AND wh.WHHD_ID = b.WHHD_ID "
         "JOIN ASMDT c ON c.LINK_ID = b.INVENT_ID WHERE wh.ASSEMBLY = 'Y')";
}

// The card's lines of the period with their running balance, in the card's
// order; ?1 and ?2 the period's first and last day.
std::string StockCardSql() {
  return "WITH " + MovesSql() +
         ", PREV AS (SELECT INVENT_ID, WH_NO, SUM(NET) AS BAL FROM MOVES WHERE DAY < ?1 GROUP BY INVENT_ID, WH_NO) "
         "SELECT m.PART_NO, m.WH_NO, m.LDATE, m.QIN, m.QOUT, m.QADJ, m.QASM, m.UCOST, m.UPRICE, m.PARTY, m.REF, "
         "COALESCE(p.BAL, 0) AS PREVBAL, "
         "COALESCE(p.BAL, 0) + SUM(CASE WHEN f.ASSEMBLY = 'Y' AND m.K <> 4 THEN m.NET "
         "WHEN m.K >= 3 THEN -m.QASM ELSE m.NET END) "
         "OVER (PARTITION BY m.INVENT_ID, m.WH_NO ORDER BY m.LDATE, m.G, m.K, m.SRC ROWS UNBOUNDED PRECEDING) AS BAL, "
         "CASE WHEN m.QIN <> 0 THEN m.UCOST * m.QIN WHEN m.QADJ <> 0 THEN m.UCOST * m.QADJ ELSE 0 END AS TCOST, "
         "m.INVENT_ID "
         "FROM MOVES m LEFT JOIN PREV p ON p.INVENT_ID = m.INVENT_ID AND p.WH_NO = m.WH_NO "
         "LEFT JOIN INVENTOR f ON f.INVENT_ID = m.INVENT_ID "
         "WHERE m.DAY BETWEEN ?1 AND ?2 "
         "ORDER BY m.PART_NO, m.WH_NO, m.LDATE, m.G, m.K, m.SRC";
}

// The status rows: every stock item, each with its balance rows (warehouse
// rows and rows first placed by a transfer or a component line), in item and
// warehouse order; an item without any as one row of null warehouse.
std::string StockStatusSql() {
  return "WITH " + MovesSql() +
         ", KEYS AS (SELECT INVENT_ID, WH_NO FROM WH UNION SELECT INVENT_ID, WH_NO FROM MOVES WHERE DAY <= ?2), "
         "SUMS AS (SELECT INVENT_ID, WH_NO, "
         "SUM(CASE WHEN DAY < ?1 THEN NET ELSE 0 END) AS PREV, "
         "SUM(CASE WHEN DAY BETWEEN ?1 AND ?2 THEN QIN ELSE 0 END) AS QIN, "
         "SUM(CASE WHEN DAY BETWEEN ?1 AND ?2 THEN QOUT ELSE 0 END) AS QOUT, "
         "SUM(CASE WHEN DAY BETWEEN ?1 AND ?2 THEN QADJ ELSE 0 END) AS QADJ, "
         "SUM(CASE WHEN DAY BETWEEN ?1 AND ?2 AND K = 3 THEN QASM ELSE 0 END) AS BUILT, "
         "SUM(CASE WHEN DAY BETWEEN ?1 AND ?2 AND K = 4 THEN QASM ELSE 0 END) AS USED "
         "FROM MOVES WHERE DAY <= ?2 GROUP BY INVENT_ID, WH_NO) "
         "SELECT i.PART_NO, k.WH_NO, COALESCE(s.PREV, 0), COALESCE(s.QIN, 0), COALESCE(s.QOUT, 0), "
         "COALESCE(s.QADJ, 0), "
         "CASE WHEN i.ASSEMBLY = 'Y' THEN COALESCE(s.BUILT, 0) - COALESCE(s.USED, 0) "
         "ELSE COALESCE(s.BUILT, 0) + COALESCE(s.USED, 0) END AS QASM, i.ASSEMBLY "
         "FROM INVENTOR i LEFT JOIN KEYS k ON k.INVENT_ID = i.INVENT_ID "
         "LEFT JOIN SUMS s ON s.INVENT_ID = k.INVENT_ID AND s.WH_NO = k.WH_NO "
         "WHERE i.PART_TYPE = 'I' ORDER BY i.PART_NO, i.INVENT_ID, k.WH_NO";
}

// ---- The stock card -------------------------------------------------------------------

std::string CardLine(const std::string& PartNo, const std::string& WhNo, int Day, double In, double Out, double Adj,
                     double Asm, double UCost, double UPrice, const std::string& Party, const std::string& Ref,
                     double Balance, double TotalCost) {
  return "L|" + PartNo + "|" + WhNo + "|" + std::to_string(Day) + "|" + Num(In) + "|" + Num(Out) + "|" + Num(Adj) +
         "|" + Num(Asm) + "|" + Num(UCost) + "|" + Num(UPrice) + "|" + Party + "|" + Ref + "|" + Num(Balance) + "|" +
         Num(TotalCost);
}

// A footer: of a warehouse (WhNo given) or of an item.
std::string CardFooter(const std::string& PartNo, const std::string& WhNo, double PrevBal, double In, double Out,
                       double Adj, double Asm, double TotalCost, double Balance) {
  return "F|" + PartNo + "|" + WhNo + "|" + Num(PrevBal) + "|" + Num(In) + "|" + Num(Out) + "|" + Num(Adj) + "|" +
         Num(Asm) + "|" + Num(TotalCost) + "|" + Num(Balance);
}

TChecksum EngineCardSum(const std::vector<TStockCardItem>& Items) {
  TChecksum sum;
  for (const TStockCardItem& item : Items) {
    for (const TStockCardWarehouse& wh : item.Warehouses) {
      for (const TStockCardLine& card : wh.Lines) {
        const TStockLine& l = card.Line;
        const int day = static_cast<int>(std::floor(l.Date));
        sum.Add(CardLine(l.PartNo, l.WhNo, day, l.In, l.Out, l.Adj, l.Asm, l.UCost, l.UPrice, l.Company, l.RefNo,
                         card.Balance, card.TotalCost));
        sum.Order(l.PartNo + "|" + l.WhNo + "|" + std::to_string(day));
      }
      sum.Add(CardFooter(item.PartNo, wh.WhNo, wh.PrevBal, wh.In, wh.Out, wh.Adj, wh.Asm, wh.TotalCost, wh.Balance));
    }
    sum.Add(CardFooter(item.PartNo, "", 0, item.In, item.Out, item.Adj, item.Asm, item.TotalCost, item.Balance));
  }
  return sum;
}

// Steps the card's statement: its lines, and the footers summed while read.
TChecksum SqliteCard(TStatement& Card, int From, int To) {
  Card.Start(From, To);
  TChecksum sum;
  struct TTotals {
    std::string PartNo, WhNo, InventId;
    double Prev = 0, In = 0, Out = 0, Adj = 0, Asm = 0, Cost = 0, Balance = 0;
  };
  TTotals wh, item;
  bool open = false;
  auto closeWh = [&] {
    sum.Add(CardFooter(wh.PartNo, wh.WhNo, wh.Prev, wh.In, wh.Out, wh.Adj, wh.Asm, wh.Cost, wh.Balance));
    item.In += wh.In;
    item.Out += wh.Out;
    item.Adj += wh.Adj;
    item.Asm += wh.Asm;
    item.Cost += wh.Cost;
    item.Balance += wh.Balance;
  };
  auto closeItem = [&] {
    closeWh();
    sum.Add(CardFooter(item.PartNo, "", 0, item.In, item.Out, item.Adj, item.Asm, item.Cost, item.Balance));
  };
  while (Card.Step()) {
    const std::string partNo = Card.Text(0), whNo = Card.Text(1), inventId = Card.Text(14);
    const int day = static_cast<int>(Card.Real(2));
    const double in = Card.Real(3), out = Card.Real(4), adj = Card.Real(5), asmQty = Card.Real(6);
    const double balance = Card.Real(12), cost = Card.Real(13);
    if (!open || inventId != item.InventId) {
      if (open) closeItem();
      item = TTotals{partNo, "", inventId};
      wh = TTotals{partNo, whNo, inventId, Card.Real(11)};
      open = true;
    } else if (whNo != wh.WhNo) {
      closeWh();
      wh = TTotals{partNo, whNo, inventId, Card.Real(11)};
    }
    sum.Add(CardLine(partNo, whNo, day, in, out, adj, asmQty, Card.Real(7), Card.Real(8), Card.Text(9), Card.Text(10),
                     balance, cost));
    sum.Order(partNo + "|" + whNo + "|" + std::to_string(day));
    wh.In += in;
    wh.Out += out;
    wh.Adj += adj;
    wh.Asm += asmQty;
    wh.Cost += cost;
    wh.Balance = balance;
  }
  if (open) closeItem();
  return sum;
}

// ---- The stock status -----------------------------------------------------------------

std::string StatusRow(const char* Level, const std::string& PartNo, const std::string& WhNo, double Prev, double In,
                      double Out, double Adj, double Asm, double OnHand) {
  return std::string(Level) + "|" + PartNo + "|" + WhNo + "|" + Num(Prev) + "|" + Num(In) + "|" + Num(Out) + "|" +
         Num(Adj) + "|" + Num(Asm) + "|" + Num(OnHand);
}

TChecksum EngineStatusSum(const std::vector<TStockStatItem>& Items) {
  TChecksum sum;
  for (const TStockStatItem& item : Items) {
    for (const TStockBalance& row : item.Rows) {
      sum.Add(StatusRow("R", item.Item.PartNo, row.WhNo, row.PrevBal, row.In, row.Out, row.Adj, row.Asm,
                        ufStockStatOnHand(row, item.Item.Assembly)));
    }
    sum.Add(StatusRow("I", item.Item.PartNo, "", item.PrevBal, item.In, item.Out, item.Adj, item.Asm, item.OnHand));
  }
  return sum;
}

TChecksum SqliteStatus(TStatement& Status, int From, int To) {
  Status.Start(From, To);
  TChecksum sum;
  std::string partNo;
  double total[6] = {};
  bool open = false;
  auto closeItem = [&] { sum.Add(StatusRow("I", partNo, "", total[0], total[1], total[2], total[3], total[4], total[5])); };
  while (Status.Step()) {
    const std::string part = Status.Text(0);
    if (!open || part != partNo) {
      if (open) closeItem();
      partNo = part;
      std::fill(std::begin(total), std::end(total), 0);
      open = true;
    }
    if (Status.Null(1)) continue;
    const bool assembly = Status.Text(7) == "Y";
    const double prev = Status.Real(2), in = Status.Real(3), out = Status.Real(4), adj = Status.Real(5),
                 asmQty = Status.Real(6);
    const double onHand = prev + in - out + adj + (assembly ? asmQty : -asmQty);
    sum.Add(StatusRow("R", part, Status.Text(1), prev, in, out, adj, asmQty, onHand));
    const double values[6] = {prev, in, out, adj, asmQty, onHand};
    for (int i = 0; i < 6; ++i) total[i] += values[i];
  }
  if (open) closeItem();
  return sum;
}

// ---- The yearly pivots ----------------------------------------------------------------

// The engine's side: the designed query with the year filter, its work table.
class TEnginePivot {
 public:
  TEnginePivot(const TYearlyReportDef& Def, int Year) : def_(Def), year_(Year) {
    if (!tables_.Create(work_, ufYearlyWorkTable(Def))) throw std::runtime_error("no work table for " + Def.Key);
    work_.Open();
  }
  void Fill() {
    if (!tables_.EmptyAll()) throw std::runtime_error("the work table could not be emptied");
    TTesselQuery query(nullptr);
    query.SetDatabaseName(kDatabase);
    for (const std::string& line : def_.Query.Sql) query.SQL().Add(line);
    upSpliceWhere(query, ufYearlyDateRange(def_.Pivot, year_));
    query.SetFilter(ufYearlyFilter(year_));
    query.SetFiltered(true);
    query.Open();
    const std::vector<TYearlyPivotRow> rows = ufFoldYearlyPivot(query, def_.Pivot);
    work_.SetIndexName("");
    upWriteYearlyPivot(work_, def_.Pivot, rows);
    query.Close();
  }
  TChecksum Sum() {
    TChecksum sum;
    const std::vector<TWorkField> values = ufYearlyValueFields(def_.Pivot);
    for (work_.First(); !work_.Eof(); work_.Next()) {
      std::string row;
      for (const auto& label : def_.Pivot.Labels) row += work_.FieldByName(label.second)->AsString() + "|";
      for (const TWorkField& value : values) {
        const TField* field = work_.FieldByName(value.Name);
        row += (field->DataType() == ftCurrency ? std::to_string(field->AsCurrency().Raw()) : Num(field->AsFloat())) +
               "|";
      }
      sum.Add(row);
    }
    return sum;
  }

 private:
  const TYearlyReportDef& def_;
  int year_;
  TCTable work_{nullptr};
  TWorkTables tables_;
};

// SQLite's side: the source rows of the year (key, labels, month, amount,
// profit and quantity, amounts in ten-thousandths), summed per key with CASE
// on the month into a work table of the same value columns.
struct TSqlitePivot {
  std::string Table;
  std::string Source;  // SELECT KEY, L1, L2, M, A, GP, Q ... with ?1 and ?2 the year's first and last day
  bool Quantity = false;
  std::vector<std::string> Columns;  // the value columns, in the work table's order

  TSqlitePivot(TSqlite& Db, std::string Name, std::string Rows, const TYearlyPivotDef& Def)
      : Table(std::move(Name)), Source(std::move(Rows)), Quantity(Def.Quantity) {
    std::string create = "CREATE TABLE " + Table + " (L1 TEXT, L2 TEXT";
    for (const TWorkField& value : ufYearlyValueFields(Def)) {
      Columns.push_back(value.Name);
      create += ", " + value.Name + (value.Type == ftCurrency ? " INTEGER" : " REAL");
    }
    Db.Exec(create + ")");
  }

  std::string FillSql() const {
    auto sums = [&](const std::string& Months) {
      std::string s = ", SUM(CASE WHEN M IN (" + Months + ") THEN A ELSE 0 END), SUM(CASE WHEN M IN (" + Months +
                      ") THEN GP ELSE 0 END)";
      if (Quantity) s += ", SUM(CASE WHEN M IN (" + Months + ") THEN Q ELSE 0 END)";
      return s;
    };
    std::string sql = "INSERT INTO " + Table + " SELECT MAX(L1), MAX(L2)";
    for (int m = 1; m <= kYearlyMonths; ++m) sql += sums(std::to_string(m));
    sql += sums("1, 2, 3, 4, 5, 6") + sums("7, 8, 9, 10, 11, 12");
    return sql + " FROM (" + Source + ") GROUP BY KEY";
  }

  TChecksum Sum(TSqlite& Db) const {
    TStatement select(Db, "SELECT * FROM " + Table);
    TChecksum sum;
    while (select.Step()) {
      std::string row = select.Text(0) + "|" + select.Text(1) + "|";
      for (std::size_t i = 0; i < Columns.size(); ++i) {
        const int at = static_cast<int>(i) + 2;
        const bool qty = Quantity && i % 3 == 2;
        row += (qty ? Num(select.Real(at)) : std::to_string(std::llround(select.Real(at)))) + "|";
      }
      sum.Add(row);
    }
    return sum;
  }
};

// The month of an engine day number.
constexpr const char* kMonthSql = "CAST(strftime('%m', h.INVO_DATE + 2415018.5) AS INTEGER)";

std::string ProductRowsSql() {
  return std::string("SELECT d.PART_NO AS KEY, d.PART_DESC AS L1, d.PART_NO AS L2, ") + kMonthSql +
         " AS M, d.EXT_PRICE AS A, d.EXT_PRICE - d.UNIT_COST * d.QTY AS GP, d.QTY AS Q "
         "FROM INVOHD h JOIN INVODT d ON d.INVOHD_ID = h.INVOHD_ID "
         "WHERE h.TRAN_TYPE <> 'BEGBAL' AND (d.PART_NO <> '' OR d.QTY <> 0) AND h.INVO_DATE BETWEEN ?1 AND ?2";
}

std::string CustomerRowsSql() {
  return std::string("SELECT c.CUST_ID AS KEY, c.CUST_NAME AS L1, c.CUST_NO AS L2, ") + kMonthSql +
         " AS M, h.SUBTOTAL AS A, h.SUBTOTAL - h.TOTAL_COST AS GP, 0 AS Q "
         "FROM INVOHD h JOIN CUSTOMER c ON c.CUST_ID = h.CUST_ID "
         "WHERE h.TRAN_TYPE <> 'BEGBAL' AND h.INVO_DATE BETWEEN ?1 AND ?2";
}

// ---- Running the cases ----------------------------------------------------------------

double Seconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The process's CPU seconds: under a loaded machine the wall times wait for
// other programs, the CPU times less so.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

// The run's summary, printed after the benchmark's table (bench/run keeps
// what a program prints after its last row).
struct TSummaryLines {
  std::string Text;
  ~TSummaryLines() {
    if (!Text.empty()) std::printf("%s\n", Text.c_str());
  }
  void Add(const std::string& Line) { Text += (Text.empty() ? "" : "\n") + Line; }
};
TSummaryLines gSummary;

struct TCaseResult {
  double Engine = 0, Sqlite = 0;
  double EngineCpu = 0, SqliteCpu = 0;
  TChecksum EngineSum, SqliteSum;
};

// One warming run of each side, then the repetitions, each engine run right
// before its SQLite run; the checksums are of the last runs.
TCaseResult RunCase(TPerfSwitch& Perf, const std::function<TChecksum()>& Engine,
                    const std::function<TChecksum()>& Sqlite) {
  TCaseResult result;
  result.EngineSum = Engine();
  result.SqliteSum = Sqlite();
  std::vector<double> engine, sqlite, engineCpu, sqliteCpu;
  for (int r = 0; r < Repetitions(); ++r) {
    auto start = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    Perf.Enable();
    result.EngineSum = Engine();
    Perf.Disable();
    engine.push_back(Seconds(start));
    engineCpu.push_back(CpuSeconds() - cpu);
    start = std::chrono::steady_clock::now();
    cpu = CpuSeconds();
    result.SqliteSum = Sqlite();
    sqlite.push_back(Seconds(start));
    sqliteCpu.push_back(CpuSeconds() - cpu);
  }
  result.Engine = Median(engine);
  result.Sqlite = Median(sqlite);
  result.EngineCpu = Median(engineCpu);
  result.SqliteCpu = Median(sqliteCpu);
  return result;
}

bool Report(benchmark::State& State, const char* Name, const std::string& Over, const TCaseResult& R) {
  const double ratio = R.Engine / R.Sqlite;
  const bool same = R.EngineSum == R.SqliteSum;
  State.counters[std::string(Name) + "_ratio"] = ratio;
  State.counters[std::string(Name) + "_match"] = same ? 1 : 0;
  char line[600];
  std::snprintf(line, sizeof line,
                "%s %s: engine %.3f s, SQLite %.3f s, engine/SQLite time = %.2f (target <= %.1f: %s); CPU engine "
                "%.3f s, SQLite %.3f s (%.2f); rows %lld engine, %lld SQLite; checksums %s",
                Name, Over.c_str(), R.Engine, R.Sqlite, ratio, kTarget, ratio <= kTarget ? "met" : "missed",
                R.EngineCpu, R.SqliteCpu, R.EngineCpu / R.SqliteCpu,
                static_cast<long long>(R.EngineSum.Rows), static_cast<long long>(R.SqliteSum.Rows),
                same ? "equal" : "DIFFER");
  gSummary.Add(line);
  return same;
}

void BM_StockAndPivots(benchmark::State& State) {
  TPerfSwitch perf;
  for (auto _ : State) {
    State.PauseTiming();
    test::TFixtureCompany company;
    ProgramSettings().gUserId = "100001";
    const TCompanyCounts counts = Counts();
    WriteCompany(company, counts);
    TSqlite db(company.CompanyFolder() + "compare.db");
    CopyToSqlite(db);

    const TStockPeriod period{EncodeDate(2025, 10, 1), EncodeDate(2025, 12, 31), false};
    const int from = static_cast<int>(period.FromDate);
    const int to = static_cast<int>(period.ToDate);
    const std::string quarter = "(October to December 2025; " + std::to_string(counts.Items) + " items, " +
                                std::to_string(counts.Invoices * counts.LinesPerInvoice) + " invoice lines, " +
                                std::to_string(counts.Receivings * kReceivingLines) + " receiving lines, " +
                                std::to_string(counts.Adjustments) + " adjustments, " +
                                std::to_string(counts.Builds) + " builds)";
    bool same = true;

    TStatement card(db, StockCardSql());
    const TCaseResult cardResult = RunCase(
        perf,
        [&] {
          const TStockSources sources = ufReadStockSources();
          return EngineCardSum(ufStockCard(ufCollectStockMovements(sources, period)));
        },
        [&] { return SqliteCard(card, from, to); });
    same = Report(State, "StockCard", quarter, cardResult) && same;

    TStatement status(db, StockStatusSql());
    const TCaseResult statusResult = RunCase(
        perf,
        [&] {
          const TStockSources sources = ufReadStockSources();
          return EngineStatusSum(ufStockStatusByItem(sources, ufCollectStockMovements(sources, period)));
        },
        [&] { return SqliteStatus(status, from, to); });
    same = Report(State, "StockStatItem", quarter, statusResult) && same;

    const int yearFrom = static_cast<int>(EncodeDate(2025, 1, 1));
    const int yearTo = static_cast<int>(EncodeDate(2025, 12, 31));
    const std::string year = "(2025; " + std::to_string(counts.Invoices) + " invoices of " +
                             std::to_string(counts.LinesPerInvoice) + " lines over two years)";
    struct TPivotCase {
      const char* Key;
      const char* Table;
      std::string Rows;
    };
    for (const TPivotCase& c : {TPivotCase{"YSProduct", "YSPR", ProductRowsSql()},
                                TPivotCase{"YSCustomer", "YSCUST", CustomerRowsSql()}}) {
      const TYearlyReportDef& def = ufYearlyReportDef(c.Key);
      TEnginePivot engine(def, 2025);
      TSqlitePivot sqlite(db, c.Table, c.Rows, def.Pivot);
      TStatement fill(db, sqlite.FillSql());
      const TCaseResult result = RunCase(
          perf,
          [&] {
            engine.Fill();
            return TChecksum{};
          },
          [&] {
            db.Exec("BEGIN");
            db.Exec(std::string("DELETE FROM ") + c.Table);
            fill.Start(yearFrom, yearTo);
            fill.Step();
            db.Exec("COMMIT");
            return TChecksum{};
          });
      TCaseResult checked = result;
      checked.EngineSum = engine.Sum();
      checked.SqliteSum = sqlite.Sum(db);
      same = Report(State, c.Key, year, checked) && same;
    }
    if (!same) State.SkipWithError("the two sides computed other rows (count or checksum)");
    State.ResumeTiming();
  }
}
BENCHMARK(BM_StockAndPivots)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace norvik::bench
