// Accounting-shaped books for the side-by-side benchmarks: customers, items,
// invoice headers, invoice lines and journal lines, generated from a fixed
// seed and loaded identically into the engine and into SQLite.
//
// Every row is a pure function of its table and its ID, so either side (or a
// benchmark checking a result) can make any row again without the others.
// NORVIK_BENCH_SCALE (default 1) scales every table's row count;
// NORVIK_BENCH_SYNC=1 makes the engine flush every write to disk, not only
// its commits (SQLite flushes at every commit).

#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"

namespace norvik::bench {

enum class TColumnType { Integer, Float, Date, Text };

struct TColumn {
  const char* Name;
  TColumnType Type;
  int Size = 0;  // characters of a Text column
};

struct TBooksIndexDef {
  const char* Name;  // "" for the primary index
  int Column;        // 1-based
  bool Unique;
};

enum class TBooksTable { Customer, Item, InvoiceHeader, InvoiceLine, Journal };
inline constexpr int kBooksTableCount = 5;

struct TBooksTableDef {
  TBooksTable Table;
  const char* Name;
  std::vector<TColumn> Columns;  // the first is ID, 1..Rows
  std::vector<TBooksIndexDef> Indexes;
  std::int32_t FullRows;
};

// One cell: I for Integer and Date (day since 2024-01-01), F for Float, S for Text.
struct TCell {
  std::int32_t I = 0;
  double F = 0;
  std::string S;
};
using TRow = std::vector<TCell>;

const TBooksTableDef& TableDef(TBooksTable Table);
// The scale factor of this run (NORVIK_BENCH_SCALE, clamped to (0, 1]).
double Scale();
std::int32_t RowCount(TBooksTable Table);
// Whether the engine flushes every write to disk (NORVIK_BENCH_SYNC=1).
bool SyncWrites();

// The row of that ID (1-based).
void MakeRow(TBooksTable Table, std::int32_t Id, TRow& Row);
// Invoice lines per header; the lines of header H are IDs (H-1)*k+1 .. H*k.
inline constexpr int kLinesPerHeader = 5;
inline constexpr int kDaysCovered = 730;  // two years from 2024-01-01
inline constexpr int kAccounts = 200;     // journal accounts 1000, 1010, ...
// 'YYYY-MM-DD' of a day since 2024-01-01.
std::string DateText(int Day);
// The engine's stored day number of a day since 2024-01-01.
std::int32_t EngineDay(int Day);

// A folder of this run, removed at exit.
class TTempFolder {
 public:
  explicit TTempFolder(const char* Prefix);
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The books in the engine: one session and directory over a folder of their own.
class TEngineBooks {
 public:
  // Creates and fills the tables listed (all by default).
  explicit TEngineBooks(const std::vector<TBooksTable>& Tables = AllTables());
  ~TEngineBooks();
  TEngineBooks(const TEngineBooks&) = delete;
  TEngineBooks& operator=(const TEngineBooks&) = delete;

  static std::vector<TBooksTable> AllTables();
  TDataSession& Session() const { return *session_; }
  TDataDirectory* Directory() const { return directory_; }
  const std::string& Folder() const { return folder_.Path(); }
  // A cursor as the program opens one: shared unless Exclusive.
  std::unique_ptr<TDataCursor> Open(TBooksTable Table, bool Exclusive = false) const;
  // Creates the (empty) table under Name with Table's columns and indexes.
  void Create(TBooksTable Table, const std::string& Name) const;
  // Fills the record buffer from the row.
  static void PutRow(TDataCursor& Cursor, const TRow& Row, std::uint8_t* Record);
  // Reads every field of the record (as a dataset showing it would).
  static void ReadAllFields(TDataCursor& Cursor, const std::uint8_t* Record);

 private:
  void Fill(TBooksTable Table);

  TTempFolder folder_{"norvik_books_engine_"};
  std::unique_ptr<TDataSession> session_;
  TDataDirectory* directory_ = nullptr;
};

// A rollback journal, or with Wal the write-ahead log (which lets a reader
// go on while another process commits).
struct TSqliteConnectOptions {
  bool Wal = false;
};

// The same books in SQLite, in one database file of a folder of their own.
class TSqliteBooks {
 public:
  explicit TSqliteBooks(const std::vector<TBooksTable>& Tables = TEngineBooks::AllTables());
  ~TSqliteBooks();
  TSqliteBooks(const TSqliteBooks&) = delete;
  TSqliteBooks& operator=(const TSqliteBooks&) = delete;

  sqlite3* Db() const { return db_; }
  const std::string& FilePath() const { return path_; }
  // A new connection to the file with the run's settings.
  static sqlite3* Connect(const std::string& Path, TSqliteConnectOptions Options = {});
  void Exec(const std::string& Sql) const;
  // CREATE TABLE and CREATE INDEX of Table under Name.
  void Create(TBooksTable Table, const std::string& Name) const;
  // A prepared INSERT of every column of Table into Name.
  sqlite3_stmt* PrepareInsert(TBooksTable Table, const std::string& Name) const;
  static void BindRow(sqlite3_stmt* Insert, TBooksTable Table, const TRow& Row);
  // Steps to the end, reading every column by its declared type (an
  // expression's by its value's type); the rows read.
  static std::int64_t StepAll(sqlite3_stmt* Statement);

 private:
  TTempFolder folder_{"norvik_books_sqlite_"};
  std::string path_;
  sqlite3* db_ = nullptr;
};

// Raises std::runtime_error with SQLite's message unless Code is Expected.
void CheckSqlite(sqlite3* Db, int Code, int Expected = SQLITE_OK);
// RAII prepared statement.
class TSqliteStatement {
 public:
  TSqliteStatement(sqlite3* Db, const std::string& Sql);
  ~TSqliteStatement() { sqlite3_finalize(statement_); }
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// The rows of a result or table and an order-free sum of their hashes, equal
// on both sides for equal values: every number as a whole number of cents,
// dates and texts as text ('YYYY-MM-DD' for a date), NULL as NULL. The sum
// keeps 52 bits, so that it travels exactly as a benchmark counter.
struct TChecksum {
  std::int64_t Rows = 0;
  std::uint64_t Sum = 0;
  static constexpr std::uint64_t kMask = (std::uint64_t{1} << 52) - 1;
  void Add(std::uint64_t RowHash) {
    ++Rows;
    Sum = (Sum + RowHash) & kMask;
  }
  void Add(const TChecksum& Other) {
    Rows += Other.Rows;
    Sum = (Sum + Other.Sum) & kMask;
  }
};
// The hash of the record's visible fields, in field order.
std::uint64_t EngineRowHash(TDataCursor& Cursor, const std::uint8_t* Record);
// Every record of the cursor from its start.
TChecksum EngineChecksum(TDataCursor& Cursor);
// The hash of the statement's current row, in column order.
std::uint64_t SqliteRowHash(sqlite3_stmt* Statement);
// Steps the statement to its end (and resets it).
TChecksum SqliteChecksum(sqlite3_stmt* Statement);

// The settings both sides run with, one line each.
std::string SettingsText();
// The process's peak resident size in kB (VmHWM), and its resident size now (VmRSS).
std::int64_t PeakResidentKb();
std::int64_t ResidentKb();
// Starts the peak over from the resident size now (where the system lets it).
void ResetPeakResident();

}  // namespace norvik::bench
