/*
 * Generates the rows of five accounting tables and loads the same rows into a storage engine and
 * into SQLite. MakeRow derives a row from a hash of its table and ID, and the two constructors
 * write those rows through PutRow on the engine's side and BindRow on SQLite's. For reading back,
 * EngineRowHash and SqliteRowHash reduce a record to one number by the same rules, so that the
 * sums of both sides can be compared. Table shapes come from TableDefs and sizes from RowCount,
 * which both sides share. The rest reports settings and reads the process's memory figures from
 * /proc.
 */
#include "books/books.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/storage/data_table.h"
#include "engine/storage/field_types.h"
#include "engine/storage/index_file.h"
#include "engine/storage/language_settings.h"
#include "engine/storage/value_conversion.h"
#include "platform/core/date_time.h"

namespace norvik::bench {
namespace {

// Goes into the hash of every row, so another value changes the data of both sides alike and makes
// checksums of earlier runs incomparable.
constexpr std::uint64_t kSeed = 0x4e6f7276696bULL;
// Rows written between flushes while a table is filled, so that the caches
// never hold a whole table dirty.
constexpr std::int32_t kRowsPerFlush = 8192;

// Keeps a value read as far as the optimiser is concerned.
void Sink(const void* Value) { asm volatile("" : : "r"(Value) : "memory"); }

// The SplitMix64 step. The addition, the xor-shifts and the multiplications by odd constants can
// each be undone modulo 2^64, so different inputs give different outputs.
std::uint64_t Mix(std::uint64_t X) {
  X += 0x9e3779b97f4a7c15ULL;
  X = (X ^ (X >> 30)) * 0xbf58476d1ce4e5b9ULL;
  X = (X ^ (X >> 27)) * 0x94d049bb133111ebULL;
  return X ^ (X >> 31);
}

// A name-like text of 6..Max letters.
std::string Word(std::uint64_t H, int Max) {
  // Max must be at least 6, or the modulus is zero or wraps. With Max 30 the remainder is 0..24
  // and the length 6..30.
  std::string text(static_cast<std::size_t>(6 + H % static_cast<std::uint64_t>(Max - 5)), 'a');
  // Mixed again so that the letters do not follow from the bits that chose the length.
  H = Mix(H);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // One hash serves 12 letters, at shifts 0, 5, ... 55. A thirteenth would shift by 60 and leave
    // 4 bits, so only 'a' to 'p' could come out; hence a new hash every 12 letters.
    if (i % 12 == 0) H = Mix(H + i);
    text[i] = static_cast<char>((i == 0 ? 'A' : 'a') + (H >> ((i % 12) * 5)) % 26);
  }
  return text;
}

// An amount from Low up to but not including High, both in cents, with High above Low: 100 and
// 100000 give 1.00 to 999.99. The remainder becomes signed before Low is added, so a negative Low
// works. Amounts are whole cents because HashNumber compares at that precision.
double Cents(std::uint64_t H, std::int64_t Low, std::int64_t High) {
  return static_cast<double>(Low + static_cast<std::int64_t>(H % static_cast<std::uint64_t>(High - Low))) /
         100.0;
}

const std::vector<TBooksTableDef>& TableDefs() {
  using T = TColumnType;
  // The entries must stand in the order of TBooksTable, since TableDef uses the enum's value as
  // the index. The list is built at the first call and lives to the end of the program, so
  // references to its entries stay valid.
  static const std::vector<TBooksTableDef> defs = {
      {TBooksTable::Customer, "CUSTOMER",
       {{"ID", T::Integer}, {"NAME", T::Text, 30}, {"CITY", T::Text, 20}, {"BALANCE", T::Float}},
       {{"", 1, true}, {"ByName", 2, false}},
       10000},
      {TBooksTable::Item, "ITEM",
       {{"ID", T::Integer}, {"NAME", T::Text, 30}, {"PRICE", T::Float}},
       {{"", 1, true}, {"ByName", 2, false}},
       5000},
      {TBooksTable::InvoiceHeader, "INVHEAD",
       {{"ID", T::Integer}, {"CUST", T::Integer}, {"DAY", T::Date}, {"TOTAL", T::Float}},
       {{"", 1, true}, {"ByCust", 2, false}, {"ByDay", 3, false}},
       100000},
      {TBooksTable::InvoiceLine, "INVLINE",
       {{"ID", T::Integer}, {"HID", T::Integer}, {"ITEM", T::Integer}, {"QTY", T::Integer},
        {"PRICE", T::Float}},
       {{"", 1, true}, {"ByHeader", 2, false}, {"ByItem", 3, false}},
       100000 * kLinesPerHeader},
      {TBooksTable::Journal, "JOURNAL",
       {{"ID", T::Integer}, {"DAY", T::Date}, {"ACCOUNT", T::Integer}, {"AMOUNT", T::Float},
        {"MEMO", T::Text, 30}},
       {{"", 1, true}, {"ByDay", 2, false}, {"ByAccount", 3, false}},
       1000000},
  };
  return defs;
}

std::uint8_t EngineType(TColumnType Type) {
  switch (Type) {
    case TColumnType::Integer:
      return kFieldInteger;
    case TColumnType::Float:
      return kFieldFloat;
    case TColumnType::Date:
      return kFieldDate;
    case TColumnType::Text:
      return kFieldString;
  }
  // Reached only by a value outside the enum.
  return kFieldInteger;
}

// A date is kept as 'YYYY-MM-DD' text, which sorts in date order, so that BETWEEN and an index on
// the column work on it.
const char* SqliteType(TColumnType Type) {
  switch (Type) {
    case TColumnType::Integer:
      return "INTEGER";
    case TColumnType::Float:
      return "REAL";
    case TColumnType::Date:
    case TColumnType::Text:
      return "TEXT";
  }
  return "";
}

}  // namespace

const TBooksTableDef& TableDef(TBooksTable Table) { return TableDefs()[static_cast<std::size_t>(Table)]; }

double Scale() {
  // The environment is read once, so all row counts of a run agree even if the variable changes
  // later.
  static const double scale = [] {
    const char* text = std::getenv("NORVIK_BENCH_SCALE");
    const double value = text != nullptr ? std::atof(text) : 1.0;
    // Whatever lies outside (0, 1] becomes 1, not the nearest bound, and so does text that atof
    // reads as 0.
    return value > 0 && value <= 1 ? value : 1.0;
  }();
  return scale;
}

// Lines are counted from the headers, not scaled themselves, so that each header has all its
// lines. At scale 0.000015, 1.5 headers are cut to 1 and give 5 lines, where 500000 scaled
// directly would give 7, two of them without a header. Other tables keep at least one row, because
// MakeRow takes remainders by these counts.
std::int32_t RowCount(TBooksTable Table) {
  if (Table == TBooksTable::InvoiceLine) return RowCount(TBooksTable::InvoiceHeader) * kLinesPerHeader;
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(TableDef(Table).FullRows * Scale()));
}

bool SyncWrites() {
  const char* text = std::getenv("NORVIK_BENCH_SYNC");
  return text != nullptr && std::strcmp(text, "1") == 0;
}

// Sets in each cell only the member that fits the column's type; a reused Row keeps old values in
// the others. ID is 1-based, and the invoice line and journal formulas rely on that.
void MakeRow(TBooksTable Table, std::int32_t Id, TRow& Row) {
  const TBooksTableDef& def = TableDef(Table);
  Row.resize(def.Columns.size());
  // The table sits from bit 40 up, above the 32 bits of a positive ID, so no two rows of the books
  // start from the same hash input.
  const std::uint64_t h =
      Mix(kSeed ^ (static_cast<std::uint64_t>(Table) << 40) ^ static_cast<std::uint64_t>(Id));
  // Columns draw on h, h2 and Mix(h2) in turn, so that, for example, an invoice's day tells
  // nothing about its customer or total.
  const std::uint64_t h2 = Mix(h);
  Row[0].I = Id;
  switch (Table) {
    case TBooksTable::Customer:
      Row[1].S = Word(h, 30);
      Row[2].S = "City" + std::to_string(h2 % 50);
      Row[3].F = Cents(Mix(h2), -100000, 1000000);
      break;
    case TBooksTable::Item:
      Row[1].S = Word(h, 30);
      Row[2].F = Cents(h2, 100, 100000);
      break;
    case TBooksTable::InvoiceHeader:
      // Within 1..RowCount, so the customer exists; a customer may still have no invoice at all.
      Row[1].I = 1 + static_cast<std::int32_t>(h % static_cast<std::uint64_t>(RowCount(TBooksTable::Customer)));
      Row[2].I = static_cast<std::int32_t>(h2 % kDaysCovered);
      Row[3].F = Cents(Mix(h2), 100, 10000000);
      break;
    case TBooksTable::InvoiceLine:
      // Integer division gives IDs 1..5 header 1 and ID 6 header 2, the numbering that RowCount's
      // multiple of the headers matches.
      Row[1].I = 1 + (Id - 1) / kLinesPerHeader;
      Row[2].I = 1 + static_cast<std::int32_t>(h % static_cast<std::uint64_t>(RowCount(TBooksTable::Item)));
      Row[3].I = 1 + static_cast<std::int32_t>(h2 % 20);
      Row[4].F = Cents(Mix(h2), 100, 100000);
      break;
    // With 1000000 rows, IDs 1 to 1370 fall on day 0, ID 1371 on day 1 (1370 * 730 / 1000000) and
    // the last on day 729. An ID above RowCount, as a bulk load at a smaller scale makes, gets a
    // later day: with 100000 rows ID 1000000 falls on day 7299.
    case TBooksTable::Journal:
      // Posted in date order, spread over the accounts.
      Row[1].I = static_cast<std::int32_t>(static_cast<std::int64_t>(Id - 1) * kDaysCovered /
                                           RowCount(TBooksTable::Journal));
      // With 200 accounts the numbers run from 1000 to 2990 in tens.
      Row[2].I = 1000 + 10 * static_cast<std::int32_t>(h % kAccounts);
      Row[3].F = Cents(h2, -1000000, 1000000);
      Row[4].S = Word(Mix(h2), 30);
      break;
  }
}

std::string DateText(int Day) {
  using namespace std::chrono;
  // Calendar arithmetic takes care of month lengths and of the leap year: day 59 is 2024-02-29 and
  // day 366 is 2025-01-01.
  const year_month_day date{sys_days(year{2024} / January / 1) + days(Day)};
  char text[16];
  // The zero padding keeps text order equal to date order, and both row hashes rely on this exact
  // form.
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// 45292 days from 1899-12-30 to 2024-01-01.
std::int32_t EngineDay(int Day) { return kDateDelta + 45292 + Day; }

TTempFolder::TTempFolder(const char* Prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(Prefix) + "XXXXXX")).string();
  // mkdtemp creates the folder and writes its final name over the six X's, so it needs a writable
  // string, and pattern is the real path only afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TTempFolder::~TTempFolder() {
  // The error code form keeps a failed removal from throwing out of the destructor; the folder
  // then simply stays behind.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// --- The engine ---

std::vector<TBooksTable> TEngineBooks::AllTables() {
  return {TBooksTable::Customer, TBooksTable::Item, TBooksTable::InvoiceHeader,
          TBooksTable::InvoiceLine, TBooksTable::Journal};
}

TEngineBooks::TEngineBooks(const std::vector<TBooksTable>& Tables) {
  session_ = std::make_unique<TDataSession>();
  // The private directory is the books' own folder, so what the session puts there goes with it.
  session_->SetPrivateDir(folder_.Path());
  session_->ForceBufferFlush = SyncWrites();
  // Language 0 (fixed formats, byte order), as the program sets it, not the
  // environment's.
  session_->LanguageID = 0;
  session_->SortID = 0;
  directory_ = session_->OpenDirectory("BOOKS", folder_.Path());
  for (TBooksTable table : Tables) {
    Create(table, TableDef(table).Name);
    Fill(table);
  }
}

// The directory belongs to the session and is closed before it. folder_ is declared first and
// therefore destroyed last, so the files are removed only after the session is gone. Cursors from
// Open work on this directory and must be gone before.
TEngineBooks::~TEngineBooks() {
  session_->CloseDirectory(directory_);
  session_.reset();
}

void TEngineBooks::Create(TBooksTable Table, const std::string& Name) const {
  const TBooksTableDef& def = TableDef(Table);
  std::vector<TFieldDescriptor> fields;
  for (std::size_t i = 0; i < def.Columns.size(); ++i) {
    TFieldDescriptor field;
    field.FieldName = def.Columns[i].Name;
    field.FieldType = EngineType(def.Columns[i].Type);
    // Cut to 8 bits, so a text column can be at most 255 characters; other types pass 0.
    field.FieldSize = static_cast<std::uint8_t>(def.Columns[i].Size);
    field.FieldNo = static_cast<std::int16_t>(i + 1);
    fields.push_back(field);
  }
  std::vector<TIndexDef> indexes;
  for (const TBooksIndexDef& index : def.Indexes) {
    // This def is the index and hides the table's def for the rest of the loop body.
    TIndexDef def;
    def.IndexName = index.Name;
    def.Unique = index.Unique;
    // Each index covers a single column, so only the first entry is set; it counts from 1, as
    // FieldNo above does.
    def.FieldNumbers[0] = static_cast<std::uint16_t>(index.Column);
    indexes.push_back(def);
  }
  TDataCursor creator(directory_);
  creator.SetTableName(Name);
  creator.SetExclusive(true);
  creator.CreateTable(0, 0, 1, 0, false, "", "", 1024, fields, indexes, true, false);
}

std::unique_ptr<TDataCursor> TEngineBooks::Open(TBooksTable Table, bool Exclusive) const {
  auto cursor = std::make_unique<TDataCursor>(directory_);
  cursor->SetTableName(TableDef(Table).Name);
  cursor->SetExclusive(Exclusive);
  cursor->Open();
  return cursor;
}

// Goes by the cursor's own field types rather than a TableDef, so it also serves a table created
// under another name with the same columns. Row must follow the field order and have no more cells
// than the table has fields.
void TEngineBooks::PutRow(TDataCursor& Cursor, const TRow& Row, std::uint8_t* Record) {
  Cursor.InitRecord(Record);
  char text[256];
  for (std::size_t i = 0; i < Row.size(); ++i) {
    const TFieldDescriptor& field = Cursor.GetFieldDesc(static_cast<int>(i + 1));
    const std::uint8_t* value = nullptr;
    // Declared outside the switch, as text is, because value may still point to it when PutField
    // runs after the switch.
    std::int32_t day = 0;
    switch (field.FieldType) {
      case kFieldInteger:
        value = reinterpret_cast<const std::uint8_t*>(&Row[i].I);
        break;
      case kFieldDate:
        day = EngineDay(Row[i].I);
        value = reinterpret_cast<const std::uint8_t*>(&day);
        break;
      case kFieldFloat:
        value = reinterpret_cast<const std::uint8_t*>(&Row[i].F);
        break;
      default:
        // Cuts a text at 255 characters and always ends it with a zero.
        std::snprintf(text, sizeof text, "%s", Row[i].S.c_str());
        value = reinterpret_cast<const std::uint8_t*>(text);
        break;
    }
    Cursor.PutField(static_cast<int>(i + 1), Record, false, value);
  }
}

void TEngineBooks::ReadAllFields(TDataCursor& Cursor, const std::uint8_t* Record) {
  std::uint8_t value[256];
  bool isNull = false;
  // The count once per record, as SQLite's side takes its column count once.
  const int fields = Cursor.GetFieldCount();
  for (int field = 1; field <= fields; ++field) {
    Cursor.GetField(field, Record, isNull, value);
  }
  // The compiler must assume that the buffer is read here, so it cannot drop the reads above as
  // unused.
  Sink(value);
}

// Works through an exclusive cursor that is gone when the method returns, before the benchmarks
// open the table shared.
void TEngineBooks::Fill(TBooksTable Table) {
  auto cursor = Open(Table, true);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor->GetRecordSize()));
  TRow row;
  const std::int32_t rows = RowCount(Table);
  for (std::int32_t id = 1; id <= rows; ++id) {
    MakeRow(Table, id, row);
    PutRow(*cursor, row, record.data());
    cursor->InsertRecord(record.data(), {.Resync = false});
    if (id % kRowsPerFlush == 0) cursor->Table()->FlushBuffers({.Trim = true});
  }
}

// --- SQLite ---

void CheckSqlite(sqlite3* Db, int Code, int Expected) {
  // sqlite3_errmsg describes the latest failed call on a connection, so Db must be the one that
  // gave Code, with no other call on it in between.
  if (Code != Expected) throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(Db));
}

TSqliteStatement::TSqliteStatement(sqlite3* Db, const std::string& Sql) {
  // If this throws, the destructor does not run, but SQLite has set the statement to null on an
  // error and there is nothing to finalize.
  CheckSqlite(Db, sqlite3_prepare_v2(Db, Sql.c_str(), -1, &statement_, nullptr));
}

// The caller owns the connection and closes it. The synchronous and LIKE settings last only as
// long as a connection, so each new one to the file has to come through here to run under the same
// conditions.
sqlite3* TSqliteBooks::Connect(const std::string& Path, TSqliteConnectOptions Options) {
  sqlite3* db = nullptr;
  CheckSqlite(db, sqlite3_open(Path.c_str(), &db));
  // Waits up to 10 seconds for another connection's lock instead of failing at once with
  // SQLITE_BUSY, which matters while a second process writes.
  sqlite3_busy_timeout(db, 10000);
  // A rollback journal flushed to disk at every commit, as the engine's
  // transaction journal is, and with EXTRA the folder flushed after the
  // journal's delete: without it a power loss right after a commit can bring
  // the journal back and undo the commit, which the engine's commit point
  // (its folder or journal flushed) does not allow.
  sqlite3_exec(db, Options.Wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
  // LIKE 'x%' as case-sensitive as the engine's, so that it can use an index.
  sqlite3_exec(db, "PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
  return db;
}

TSqliteBooks::TSqliteBooks(const std::vector<TBooksTable>& Tables) {
  path_ = folder_.Path() + "/books.db";
  db_ = Connect(path_);
  for (TBooksTable table : Tables) {
    Create(table, TableDef(table).Name);
    // One transaction for the whole table; otherwise every insert would be a commit with its own
    // flush to disk. The indexes exist already, so they are filled along with the rows.
    Exec("BEGIN");
    TRow row;
    sqlite3_stmt* insert = PrepareInsert(table, TableDef(table).Name);
    const std::int32_t rows = RowCount(table);
    for (std::int32_t id = 1; id <= rows; ++id) {
      MakeRow(table, id, row);
      BindRow(insert, table, row);
      CheckSqlite(db_, sqlite3_step(insert), SQLITE_DONE);
      // A statement must be reset before it can be bound again for the next row.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec("COMMIT");
  }
}

// sqlite3_close refuses while a statement is not finalized, so all statements on Db() must be gone
// first. The folder is removed after this body has run.
TSqliteBooks::~TSqliteBooks() { sqlite3_close(db_); }

void TSqliteBooks::Exec(const std::string& Sql) const {
  CheckSqlite(db_, sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, nullptr));
}

// INTEGER PRIMARY KEY makes ID the table's rowid, so the rows are stored in ID order and a lookup
// by ID needs no further index.
void TSqliteBooks::Create(TBooksTable Table, const std::string& Name) const {
  const TBooksTableDef& def = TableDef(Table);
  std::string sql = "CREATE TABLE " + Name + " (";
  for (std::size_t i = 0; i < def.Columns.size(); ++i) {
    sql += std::string(i == 0 ? "" : ", ") + def.Columns[i].Name + " " +
           (i == 0 ? "INTEGER PRIMARY KEY" : SqliteType(def.Columns[i].Type));
  }
  Exec(sql + ")");
  for (const TBooksIndexDef& index : def.Indexes) {
    // The primary index is left out, since the primary key above already does its work.
    if (*index.Name == '\0') continue;
    // Index names are shared by the whole database in SQLite, so the table's name goes in front:
    // ByDay becomes INVHEADByDay and JOURNALByDay.
    Exec(std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") + "INDEX " + Name + index.Name +
         " ON " + Name + " (" + def.Columns[static_cast<std::size_t>(index.Column - 1)].Name + ")");
  }
}

// Gives one placeholder per column, for the journal VALUES (?, ?, ?, ?, ?), in the order BindRow
// fills them. The caller finalizes the statement.
sqlite3_stmt* TSqliteBooks::PrepareInsert(TBooksTable Table, const std::string& Name) const {
  std::string sql = "INSERT INTO " + Name + " VALUES (";
  for (std::size_t i = 0; i < TableDef(Table).Columns.size(); ++i) sql += i == 0 ? "?" : ", ?";
  sqlite3_stmt* statement = nullptr;
  CheckSqlite(db_, sqlite3_prepare_v2(db_, (sql + ")").c_str(), -1, &statement, nullptr));
  return statement;
}

void TSqliteBooks::BindRow(sqlite3_stmt* Insert, TBooksTable Table, const TRow& Row) {
  const TBooksTableDef& def = TableDef(Table);
  for (std::size_t i = 0; i < Row.size(); ++i) {
    const int place = static_cast<int>(i + 1);
    switch (def.Columns[i].Type) {
      case TColumnType::Integer:
        sqlite3_bind_int(Insert, place, Row[i].I);
        break;
      case TColumnType::Float:
        sqlite3_bind_double(Insert, place, Row[i].F);
        break;
      case TColumnType::Date:
        // SQLITE_TRANSIENT makes SQLite copy the text at once; DateText's result is gone at the
        // end of this line.
        sqlite3_bind_text(Insert, place, DateText(Row[i].I).c_str(), -1, SQLITE_TRANSIENT);
        break;
      case TColumnType::Text:
        sqlite3_bind_text(Insert, place, Row[i].S.c_str(), -1, SQLITE_TRANSIENT);
        break;
    }
  }
}

namespace {

// How a column is read: by its declared type, or by each value's own type
// where it has none (an expression).
enum class TReadAs { Integer, Real, Text, ValueType };

// Can be asked before the first step, so StepAll decides once per column instead of once per
// value. An expression such as SUM(AMOUNT) has no declared type.
TReadAs DeclaredReadAs(sqlite3_stmt* Statement, int Column) {
  const char* declared = sqlite3_column_decltype(Statement, Column);
  if (declared == nullptr) return TReadAs::ValueType;
  std::string type(declared);
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (type.find("INT") != std::string::npos) return TReadAs::Integer;
  if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
      type.find("DOUB") != std::string::npos) {
    return TReadAs::Real;
  }
  return TReadAs::Text;
}

// NULL and blobs count as text here. It holds only for the current row, since another row's value
// may have a different type.
TReadAs ValueReadAs(sqlite3_stmt* Statement, int Column) {
  switch (sqlite3_column_type(Statement, Column)) {
    case SQLITE_INTEGER:
      return TReadAs::Integer;
    case SQLITE_FLOAT:
      return TReadAs::Real;
    default:
      return TReadAs::Text;
  }
}

// FNV-1a over bytes, then mixed.
std::uint64_t HashText(std::string_view Text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // The cast keeps bytes from 0x80 up from being sign-extended, which would change the upper bits
  // of the hash.
  for (char c : Text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return Mix(h);
}
// Hashes the value in whole cents: 12.34 becomes 1234, and an integer 5 and a double 5.0 both
// become 500. So a number matches even if one side returns it as an integer, and small differences
// from adding doubles in another order are rounded away.
std::uint64_t HashNumber(double Value) {
  return Mix(static_cast<std::uint64_t>(std::llround(Value * 100.0)) ^ 0x6e756d626572ULL);
}
constexpr std::uint64_t kNullHash = 0x6e756c6cULL;
// Depends on the order of the cells, so two values that change places in a row change its hash.
std::uint64_t Combine(std::uint64_t Row, std::uint64_t Cell) { return Mix(Row * 31 + Cell); }

}  // namespace

std::int64_t TSqliteBooks::StepAll(sqlite3_stmt* Statement) {
  std::int64_t rows = 0;
  const int columns = sqlite3_column_count(Statement);
  TReadAs readAs[64];
  for (int i = 0; i < columns && i < 64; ++i) readAs[i] = DeclaredReadAs(Statement, i);
  std::int64_t integers = 0;
  double reals = 0;
  int code = SQLITE_ROW;
  while ((code = sqlite3_step(Statement)) == SQLITE_ROW) {
    for (int i = 0; i < columns; ++i) {
      // Only the first 64 columns have a stored decision; later ones, like expressions, are judged
      // value by value. The index is tested before the array is read.
      const TReadAs as = i < 64 && readAs[i] != TReadAs::ValueType ? readAs[i] : ValueReadAs(Statement, i);
      switch (as) {
        case TReadAs::Integer:
          integers += sqlite3_column_int64(Statement, i);
          break;
        case TReadAs::Real:
          reals += sqlite3_column_double(Statement, i);
          break;
        default:
          Sink(sqlite3_column_text(Statement, i));
          break;
      }
    }
    ++rows;
  }
  // Using the sums keeps the compiler from dropping the column reads that feed them.
  Sink(&integers);
  Sink(&reals);
  // Reset comes before the check, so the statement can be run again even if the check throws; code
  // still holds the result of the last step.
  sqlite3_reset(Statement);
  CheckSqlite(sqlite3_db_handle(Statement), code, SQLITE_DONE);
  return rows;
}

// Needs a statement whose last step gave SQLITE_ROW. NULL keeps the starting hash, so it differs
// from a stored 0.
std::uint64_t SqliteRowHash(sqlite3_stmt* Statement) {
  std::uint64_t row = 0;
  for (int i = 0; i < sqlite3_column_count(Statement); ++i) {
    std::uint64_t cell = kNullHash;
    switch (sqlite3_column_type(Statement, i)) {
      case SQLITE_INTEGER:
        cell = HashNumber(static_cast<double>(sqlite3_column_int64(Statement, i)));
        break;
      case SQLITE_FLOAT:
        cell = HashNumber(sqlite3_column_double(Statement, i));
        break;
      case SQLITE_NULL:
        break;
      default:
        cell = HashText(reinterpret_cast<const char*>(sqlite3_column_text(Statement, i)));
        break;
    }
    row = Combine(row, cell);
  }
  return row;
}

TChecksum SqliteChecksum(sqlite3_stmt* Statement) {
  TChecksum sum;
  int code = SQLITE_ROW;
  while ((code = sqlite3_step(Statement)) == SQLITE_ROW) sum.Add(SqliteRowHash(Statement));
  sqlite3_reset(Statement);
  CheckSqlite(sqlite3_db_handle(Statement), code, SQLITE_DONE);
  return sum;
}

std::uint64_t EngineRowHash(TDataCursor& Cursor, const std::uint8_t* Record) {
  static const TLanguageSettings settings = BuildLanguageSettings(0, 0);
  std::uint64_t row = 0;
  for (int i = 1; i <= Cursor.GetFieldCount(); ++i) {
    const TFieldDescriptor& field = Cursor.GetFieldDesc(i);
    // Hidden columns (an average's count) are no result columns.
    if (field.HiddenColumn != 0) continue;
    // Larger than the field itself, because ConvertFieldValue below writes its result into the
    // same buffer.
    std::array<std::uint8_t, 512> value{};
    bool isNull = false;
    Cursor.GetField(i, Record, isNull, value.data());
    std::uint64_t cell = kNullHash;
    if (!isNull) {
      const std::uint8_t type = field.FieldType;
      if (type == kFieldDate) {
        std::int32_t day = 0;
        std::memcpy(&day, value.data(), sizeof day);
        // Taking off EngineDay(0) leaves days since 2024-01-01, so a stored EngineDay(31) hashes
        // as '2024-02-01', the text that SQLite holds.
        cell = HashText(DateText(day - EngineDay(0)));
      } else if (type == kFieldSmallInt || type == kFieldInteger || type == kFieldWord ||
                 type == kFieldFloat || type == kFieldBcd || type == kFieldBoolean) {
        // All number types, booleans included, go through a double, so that HashNumber sees what
        // it sees on SQLite's side.
        ConvertFieldValue(type, field.PhysicalSize, field.PhysicalScale, kFieldFloat, 8, 0, value,
                          settings);
        double number = 0;
        std::memcpy(&number, value.data(), sizeof number);
        cell = HashNumber(number);
      } else {
        ConvertFieldValue(type, field.PhysicalSize, field.PhysicalScale, kFieldString,
                          kValueBufferSize, 0, value, settings);
        cell = HashText(reinterpret_cast<const char*>(value.data()));
      }
    }
    row = Combine(row, cell);
  }
  return row;
}

// Follows the cursor's current index and range, but the sum does not depend on the order. It
// leaves the cursor at the end of its records.
TChecksum EngineChecksum(TDataCursor& Cursor) {
  TChecksum sum;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(Cursor.GetRecordSize()) + 16, 0);
  Cursor.MoveToBOF();
  while (Cursor.GetNextRecord(record.data()) == 0) sum.Add(EngineRowHash(Cursor, record.data()));
  return sum;
}

std::string SettingsText() {
  char text[1024];
  // The row counts, engine cache figures and write mode come from the values in use, while
  // SQLite's journal mode, synchronous level and cache size are fixed text that has to be changed
  // together with Connect.
  std::snprintf(
      text, sizeof text,
      "scale %.3g (customers %d, items %d, invoice headers %d, invoice lines %d, journal lines %d)\n"
      "engine: index page cache %d pages of %d bytes per table, shared by its indexes (session default; grows by %d in a transaction); session language 0 "
      "(as the program sets it); commits flush their journal to disk; other writes %s\n"
      "SQLite %s: journal_mode=DELETE (WAL for ReaderWithWriter), synchronous=EXTRA, cache_size "
      "default (%d kB), page size default\n",
      Scale(), RowCount(TBooksTable::Customer), RowCount(TBooksTable::Item),
      RowCount(TBooksTable::InvoiceHeader), RowCount(TBooksTable::InvoiceLine),
      RowCount(TBooksTable::Journal), kDefaultIndexPageCacheSize, kIndexPageSize, kPageCacheGrowth,
      SyncWrites() ? "flushed to disk (NORVIK_BENCH_SYNC=1)" : "left to the OS cache",
      sqlite3_libversion(), 2000);
  return text;
}

namespace {
std::int64_t StatusKb(const char* Name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(Name);
  while (std::getline(status, line)) {
    // For a line such as 'VmRSS:   1234 kB', atoll skips the blanks after the name and stops at
    // the unit, giving 1234.
    if (line.compare(0, length, Name) == 0) return std::atoll(line.c_str() + length);
  }
  // Also the result when the file cannot be opened, as on a system without /proc.
  return 0;
}
}  // namespace

std::int64_t PeakResidentKb() { return StatusKb("VmHWM:"); }
std::int64_t ResidentKb() { return StatusKb("VmRSS:"); }

void ResetPeakResident() {
  // 5 starts the peak resident size over (Linux 4.0 on).
  std::ofstream clear("/proc/self/clear_refs");
  // The stream passes this on at the latest when it closes at the end of the function. If the file
  // could not be opened, nothing happens and the old peak stands.
  clear << "5";
}

}  // namespace norvik::bench
