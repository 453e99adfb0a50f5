#pragma once

// The object model of one SQL statement. A TQueryStatement holds the text's
// expression parser, the statement's queries (the statement itself first, then
// every nested SELECT) and its ? parameters in text order. A TDataQuery holds
// one statement of one of nine kinds with every clause as plain objects and
// the expression trees of its conditions; preparation and execution dispatch
// by kind to the SELECT, data-changing and table-definition units.
//
// Every SQL error raises engine error 11949 with the message as detail text.
// An error leaves what was built in place; the owner frees the statement.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/exp_token.h"
#include "engine/storage/expr/expression_parser.h"
#include "engine/storage/index_file.h"
#include "engine/storage/language_settings.h"

namespace norvik {

class TDataDirectory;
class TDataQuery;
class TQueryStatement;
class TSourceTable;

// TDataQuery::StatementKind.
inline constexpr std::uint8_t kStatementSelect = 1;
inline constexpr std::uint8_t kStatementInsert = 2;
inline constexpr std::uint8_t kStatementUpdate = 3;
inline constexpr std::uint8_t kStatementDelete = 4;
inline constexpr std::uint8_t kStatementCreateTable = 5;
inline constexpr std::uint8_t kStatementAlterTable = 6;
inline constexpr std::uint8_t kStatementDropTable = 7;
inline constexpr std::uint8_t kStatementCreateIndex = 8;
inline constexpr std::uint8_t kStatementDropIndex = 9;

// Join kinds of JOIN ... ON conditions (TExpToken::JoinKind, TTableJoin::JoinKind).
inline constexpr std::uint8_t kJoinCross = 0;
inline constexpr std::uint8_t kJoinInner = 1;
inline constexpr std::uint8_t kJoinLeftOuter = 2;
inline constexpr std::uint8_t kJoinRightOuter = 3;

// TResultField::Aggregate.
inline constexpr std::uint8_t kAggregateNone = 0;
inline constexpr std::uint8_t kAggregateSum = 1;
inline constexpr std::uint8_t kAggregateMin = 2;
inline constexpr std::uint8_t kAggregateMax = 3;
inline constexpr std::uint8_t kAggregateAvg = 4;
inline constexpr std::uint8_t kAggregateCount = 5;

// TCreateField::CharCase.
inline constexpr std::uint8_t kCharCaseNoChange = 0;
inline constexpr std::uint8_t kCharCaseLower = 1;
inline constexpr std::uint8_t kCharCaseUpper = 2;

// Names, passwords and option texts of a statement keep at most this many
// characters.
inline constexpr std::size_t kMaxShortString = 255;

// Where a query stands in its statement: the statement itself, the SELECT of
// an IN ( ) operand, or the SELECT of INSERT ... SELECT (whose FROM table
// cannot take NOAUTOINC or COMMIT as its correlation name).
enum class TQueryNesting { TopLevel, SubSelect, InsertSelect };

// A list that owns its items; items go back to the engine heap.
template <typename T>
using TOwnedList = std::vector<std::unique_ptr<T>, TEngineAllocator<std::unique_ptr<T>>>;

// Told how far a running statement is; setting Abort stops it after the
// current row.
using TQueryProgressHandler =
    std::function<void(std::int32_t Count, std::int32_t Percent, bool& Abort)>;

// Filters a statement installs on cursors are known by their handle.
using TFilterHandle = std::int32_t;

// One edge of the join tree: from an outer table to an inner one.
class TTableJoin : public TEngineObject {
 public:
  TTableJoin(TSourceTable* Source, TSourceTable* Target, TExpToken* Condition,
             std::uint8_t JoinKind);
  ~TTableJoin();
  TTableJoin(const TTableJoin&) = delete;
  TTableJoin& operator=(const TTableJoin&) = delete;

  TSourceTable* Source = nullptr;
  std::uint8_t JoinKind = kJoinCross;  // 0 cross product, 1 inner, 2 left outer
  TSourceTable* Target = nullptr;
  TTokenHolder Condition;  // the source table's columns on the left
  TFilterHandle FilterHandle = 0;
};

// One table of FROM or JOIN, or the target table of INSERT, UPDATE, DELETE.
class TSourceTable : public TEngineObject {
 public:
  explicit TSourceTable(TDataQuery* Query);
  // Frees the joins and the record buffer, closes and frees the cursor and
  // gives the directory reference back.
  ~TSourceTable();
  TSourceTable(const TSourceTable&) = delete;
  TSourceTable& operator=(const TSourceTable&) = delete;

  // Splits a written name into directory and table. Ignored while the cursor
  // is open or when the name is unchanged. A table in memory lives in
  // "Memory"; a name with a path keeps its path as database; any other table
  // is in the statement's directory. An empty correlation name becomes the
  // table's name without path and extension.
  void SetTableName(std::string_view Name);
  // Ignored while the cursor is open.
  void SetCorrelationName(std::string_view Name);
  // The name as written in the statement.
  const std::string& WrittenName() const { return writtenName_; }
  // 1-based number of the table's field of that name (without regard to
  // case); 0 when there is none or the table is not open.
  std::uint16_t FindField(std::string_view Name) const;

  TDataQuery* Query = nullptr;
  TDataDirectory* Directory = nullptr;  // a reference is held while set
  TDataCursor* Cursor = nullptr;        // owned
  std::uint8_t InMemory = 0;
  std::uint16_t JoinLevel = 0;
  std::uint16_t Position = 0;  // 1-based place in the text
  std::string DatabaseName;
  std::string TableName;
  std::string CorrelationName;
  std::uint16_t RecordSize = 0;
  std::vector<std::uint8_t, TEngineAllocator<std::uint8_t>> RecordBuffer;
  TOwnedList<TTableJoin> Joins;
  std::uint8_t AtEnd = 0;

 private:
  std::string writtenName_;
};

// One column of a SELECT.
class TResultField : public TEngineObject {
 public:
  explicit TResultField(TDataQuery* Query) : Query(Query) {}

  // Stores a different name; the first name other than "*" also becomes the
  // result name while none is set.
  void SetColumnName(std::string_view Name);

  TDataQuery* Query = nullptr;
  TSourceTable* SourceTable = nullptr;
  std::string ColumnName;
  std::uint16_t FieldNo = 0;
  std::string CorrelationName;
  std::string ResultName;
  std::uint8_t DefaultName = 1;  // no AS name written
  std::uint16_t ResultFieldNo = 0;
  std::uint8_t IsExpression = 0;
  std::uint8_t DataType = 0;
  std::uint8_t SubType = 0;
  std::uint8_t DataSize = 0;
  std::uint8_t Scale = 0;
  std::uint8_t Aggregate = kAggregateNone;
  std::uint16_t CountFieldNo = 0;
  std::uint8_t CountAll = 0;
  std::string ExpressionText;
  TTokenHolder Expression;
};

// A plain result column whose source and result fields have one layout: its
// has-value byte and value are copied between the records by offset.
struct TResultCopy {
  enum TKind : std::uint8_t {
    Fields,  // through the cursors' field routines
    Bytes,   // a fixed-size value, copied as it is
    Text,    // text, copied when it needs no trimming or cutting
  };
  TKind Kind = Fields;
  std::uint8_t Size = 0;  // the value's bytes, without the has-value byte
  std::uint16_t From = 0;  // offset in the source record
  std::uint16_t To = 0;    // offset in the result row
};

// A GROUP BY or ORDER BY item: a column name (maybe qualified) or a number.
class TColumnItem : public TEngineObject {
 public:
  explicit TColumnItem(TDataQuery* Query) : Query(Query) {}

  TDataQuery* Query = nullptr;
  std::string ColumnName;
  std::string CorrelationName;
  std::uint16_t ColumnNo = 0;  // as written, or the resolved result column
};

class TGroupByField : public TColumnItem {
 public:
  using TColumnItem::TColumnItem;
};

class TOrderByField : public TColumnItem {
 public:
  using TColumnItem::TColumnItem;
  std::uint8_t Descending = 0;
};

// One target column of INSERT or UPDATE.
class TUpdateField : public TEngineObject {
 public:
  explicit TUpdateField(TDataQuery* Query) : Query(Query) {}

  // Takes the parsed column. A non-empty string constant that is no
  // parameter names the column: the node becomes a column reference of that
  // name, its constant type kept aside. The names are copied from the node.
  void SetColumn(TExpToken* Node);

  TDataQuery* Query = nullptr;
  TSourceTable* TargetTable = nullptr;
  std::string ColumnName;
  std::uint16_t FieldNo = 0;
  std::string CorrelationName;
  std::uint8_t DataType = 0;
  std::uint8_t SubType = 0;
  std::uint8_t DataSize = 0;
  std::uint8_t Scale = 0;
  std::string FieldName;
  TTokenHolder Column;
};

// One value of INSERT ... VALUES or of UPDATE ... SET.
class TUpdateValue : public TEngineObject {
 public:
  explicit TUpdateValue(TDataQuery* Query) : Query(Query) {}

  TDataQuery* Query = nullptr;
  std::string Text;  // as written
  TTokenHolder Expression;
};

// One column of CREATE TABLE, or one column change of ALTER TABLE.
class TCreateField : public TEngineObject {
 public:
  // Name, field number, type and size from TypeToken. For a renaming
  // REDEFINE (the token holds the old name's token as its left operand) the
  // name read becomes NewName and the old one Name.
  void ApplyTypeToken(std::uint16_t FieldNo);

  std::string Name;
  std::string NewName;
  std::uint16_t FieldNo = 0;
  std::uint8_t DataType = 0;
  std::uint8_t SubType = 0;
  std::uint16_t Size = 0;
  std::uint8_t Scale = 0;
  std::string Description;
  std::uint8_t DescriptionGiven = 0;
  std::uint8_t Required = 0;
  std::uint8_t RequiredGiven = 0;
  std::uint8_t CharCase = kCharCaseNoChange;
  std::uint8_t CharCaseGiven = 0;
  std::string MinValue;
  std::string MaxValue;
  std::string DefaultValue;
  std::uint8_t MinGiven = 0;
  std::uint8_t MaxGiven = 0;
  std::uint8_t DefaultGiven = 0;
  std::uint8_t AddColumn = 0;
  std::uint8_t RedefineColumn = 0;
  std::uint8_t DropColumn = 0;
  std::uint16_t Position = 0;  // AT n; 0 when not given
  TTokenHolder TypeToken;
};

// A primary key clause, the index of CREATE INDEX, or a primary key change.
class TCreateIndex : public TEngineObject {
 public:
  ~TCreateIndex();

  // FieldNames from Columns: each column's name; a column written as a
  // quoted string gives the string's text.
  void CollectFieldNames();
  // Appends a parsed column token (owned from then on).
  void AddColumn(TExpToken* Column);

  std::string Name;  // empty for a primary key
  std::vector<std::string> FieldNames;
  std::uint8_t Descending = 0;
  std::uint8_t Unique = 0;
  std::uint8_t NoCase = 0;
  std::uint8_t Compression = kCompressNone;  // the index file's compression codes
  std::uint8_t AddPrimary = 0;
  std::uint8_t RedefinePrimary = 0;
  std::uint8_t DropPrimary = 0;
  std::vector<TExpToken*, TEngineAllocator<TExpToken*>> Columns;  // owned
};

// A source table and one of its fields.
struct TColumnSource {
  TSourceTable* Table = nullptr;
  std::uint16_t FieldNo = 0;
};

// The tables an expression reads: none, the one with Correlation, or several.
struct TExpressionTables {
  bool Multiple = false;
  std::string Correlation;
  bool None() const { return !Multiple && Correlation.empty(); }
};

// The tables of both sides of a binary node.
TExpressionTables CombineTables(TExpressionTables Left, const TExpressionTables& Right);

// One statement: a SELECT (the main one or a nested one), an INSERT, UPDATE or
// DELETE, or a table definition statement.
class TDataQuery : public TEngineObject {
 public:
  explicit TDataQuery(TQueryStatement* Statement);
  // Frees the source tables, the result cursor (not a live one: that is the
  // driving table's) and the directory reference, then every clause object
  // and the condition trees.
  ~TDataQuery();
  TDataQuery(const TDataQuery&) = delete;
  TDataQuery& operator=(const TDataQuery&) = delete;

  // Reads one statement from the statement parser's current token. Nothing
  // when Executed is set. A nested query stops at the first token it cannot
  // use; the statement itself must end at ";" (consumed) or the end of text.
  void Parse(TQueryNesting Nesting);
  // Every flag, name and count of the clauses back to its initial value; the
  // clause lists stay.
  void ResetClauses();
  // Empties every clause list and condition tree.
  void ClearClauses();

  // Dispatch by StatementKind to the SELECT, data-changing or table
  // definition unit. Execute returns the result cursor of a SELECT (nil for
  // the other kinds) and measures ExecutionTime.
  void Prepare();
  void Execute(TDataCursor*& Cursor);

  // Calls the progress handler, when one is set.
  void ReportProgress(std::int32_t Count, std::int32_t Percent, bool& Abort);

  // --- What the parser hands to the model ---
  // Classifies a SELECT column from its parsed expression (Text: the column
  // as written) and raises the misplaced-aggregate errors.
  void ClassifyResultField(TResultField& Field, const std::string& Text);
  // ANDs a WHERE or ON condition into Condition; an ON condition (JoinKind 1
  // to 3) is marked first.
  void AddCondition(TExpToken* Tree, std::uint8_t JoinKind);
  // Appends a source table, or puts it first (the table of a RIGHT join);
  // refuses a correlation name another source already has.
  void AddSourceTable(std::unique_ptr<TSourceTable> Table, bool First);

  // --- Names, for the execution units ---
  // The table of a column: with a correlation name the first table of that
  // name, provided it has the column (a column name of "*" or none asks for
  // no field); without, the first table that has the column (the first
  // table for an empty name or "*"). An unqualified name in several tables
  // is the first table's.
  TColumnSource FindSourceTable(std::string_view Correlation, std::string_view Column) const;
  // The table of that correlation name; the first table for an empty name.
  TSourceTable* FindSourceTable(std::string_view Correlation) const;
  // The result column of that name: with a correlation name the first whose
  // correlation and column names match; without, the first whose column or
  // result name matches. Aggregate columns match by column name only when
  // IncludeAggregates is set.
  TResultField* FindResultField(bool IncludeAggregates, std::string_view Column,
                                std::string_view Correlation) const;
  // The tables an expression reads. A column reference is bound to its table
  // and field on the way; a string constant that names a column counts as
  // that column's table.
  TExpressionTables ExpressionTable(TExpToken* Node) const;
  // The tables that a chain node's terms (not its first operand) read.
  TExpressionTables ChainTermTables(const TExpToken& Chain) const;
  // A comparison between columns of several tables, or AND, OR and NOT over
  // one.
  bool IsJoinCondition(TExpToken* Node) const;

  TQueryStatement* Statement = nullptr;
  TDataDirectory* ResultDirectory = nullptr;  // a reference is held while set
  std::uint8_t Executed = 0;
  // A fill of the result table began (it may have failed part way).
  std::uint8_t FillStarted = 0;
  std::uint8_t Nested = 0;
  std::uint8_t StatementKind = 0;
  double ExecutionTime = 0;
  std::uint8_t RequestLive = 0;
  std::int32_t RowCount = 0;
  std::int32_t MaxRowCount = -1;
  TPasswordHandler PasswordHandler;
  TQueryProgressHandler ProgressHandler;
  std::uint8_t Distinct = 0;
  std::uint8_t HasAverage = 0;
  std::uint16_t AverageCountColumns = 0;
  std::uint8_t HasExpressionColumns = 0;
  std::uint8_t HasBlobExpression = 0;
  std::uint8_t HasJoinResidual = 0;
  std::uint8_t HasRowResidual = 0;
  std::uint8_t HasJoins = 0;
  std::uint8_t NoJoinOptimize = 0;
  std::uint8_t HasCondition = 0;
  std::uint8_t HasHaving = 0;
  std::uint8_t HasOrderBy = 0;
  std::uint8_t OrderByIndexFound = 0;
  std::uint8_t LiveIndexNo = kRecordOrderIndex;
  std::uint8_t OrderByHasExpression = 0;
  TOwnedList<TOrderByField> OrderByFields;
  std::uint8_t OrderByNoCase = 0;
  std::uint8_t HasGroupBy = 0;
  TOwnedList<TGroupByField> GroupByFields;
  std::uint8_t OrderBySatisfied = 0;
  std::uint8_t AggregateOnly = 0;
  std::uint8_t FastCount = 0;
  std::uint8_t IsLive = 0;
  std::uint8_t IntoMemory = 0;
  std::uint8_t InsertFromSelect = 0;
  std::string TargetName;
  std::string IndexName;
  TDataCursor* ResultCursor = nullptr;  // owned unless IsLive
  // How each result column moves from its source record into a result row
  // (select_result.cpp), made for the result table's layout on its first
  // row; a new result table makes it again.
  std::vector<TResultCopy> ResultCopies;
  const TDataCursor* ResultCopiesFor = nullptr;
  // The bytes of records and BLOBs written into a temporary result held in
  // memory (see TDataSession::ResultMemoryLimit).
  std::int64_t ResultBytes = 0;
  std::uint8_t HasBlobColumns = 0;
  std::uint8_t WithLocks = 0;
  TSourceTable* DrivingTable = nullptr;
  TOwnedList<TSourceTable> SourceTables;
  TOwnedList<TResultField> ResultFields;
  TOwnedList<TUpdateField> TargetColumns;
  TOwnedList<TUpdateValue> Values;
  TOwnedList<TCreateField> ColumnDefinitions;
  TOwnedList<TCreateIndex> IndexDefinitions;
  TTokenHolder Condition;
  TTokenHolder HavingCondition;
  TTokenHolder JoinResidual;
  TTokenHolder RowResidual;
  TFilterHandle SourceFilter = 0;
  TFilterHandle SubSelectFilter = 0;
  std::uint8_t Encrypted = 0;
  std::string Password;
  std::uint16_t LanguageId = 0;
  std::uint16_t SortId = 0;
  std::uint16_t BlobBlockSize = 512;
  std::string Description;
  std::uint16_t UserMajorVersion = 1;
  std::uint16_t UserMinorVersion = 0;
  std::int32_t LastAutoInc = -1;
  std::uint8_t NoAutoInc = 0;
  std::uint8_t NoBackup = 0;
  std::int32_t CommitInterval = 0;
  std::uint8_t EncryptionGiven = 0;
  std::uint8_t LanguageGiven = 0;
  std::uint8_t SortGiven = 0;
  std::uint8_t BlobBlockSizeGiven = 0;
  std::uint8_t DescriptionGiven = 0;
  std::uint8_t UserMajorGiven = 0;
  std::uint8_t UserMinorGiven = 0;
  std::uint8_t CommitIntervalGiven = 0;
};

// The value of one ? parameter, as the expression layer holds values (a
// string with or without its terminating zero; a BLOB's bytes whole).
struct TParamValue {
  std::uint8_t DataType = 0;
  std::uint8_t SubType = 0;
  std::uint8_t Scale = 0;
  bool IsNull = false;
  std::string_view Bytes;
};

// One SQL statement text with its parser, queries and parameters.
class TQueryStatement : public TEngineObject, public TExpressionOwner {
 public:
  // Directory: where the statement's tables are (not owned; may be null,
  // then names resolve later and the language is language 0).
  explicit TQueryStatement(TDataDirectory* Directory);
  // Frees the queries, last first.
  ~TQueryStatement() override;
  TQueryStatement(const TQueryStatement&) = delete;
  TQueryStatement& operator=(const TQueryStatement&) = delete;

  // Reads one statement of Text into the model, then prepares every query,
  // last first, and advances Position by the offset of the first token after
  // the statement (past its ";"), so a script goes on from there.
  void Parse(std::string_view Text, std::int32_t& Position);
  // The reading alone, without preparation.
  void ParseStatement(std::string_view Text, std::int32_t& Position);

  // Runs the nested queries, last down to the second, then the statement;
  // returns the statement's result cursor (nil when it has none).
  void Execute(TDataCursor*& Cursor);

  // Gives the parameters their values in order; a value beyond the last
  // parameter raises "Internal parameter error" (the earlier ones are set).
  void SetParamValues(std::span<const TParamValue> ParamValues);

  void SetRequestLive(bool Value);
  void SetMaxRowCount(std::int32_t Value);
  void SetPasswordHandler(TPasswordHandler Handler);
  void SetProgressHandler(TQueryProgressHandler Handler);
  double GetExecutionTime() const;
  std::int32_t GetRowCount() const;

  // Appends a nested query (owned from then on) and returns it.
  TDataQuery* AddQuery(std::unique_ptr<TDataQuery> Query);

  // The formats of a language, read from the locale data once per statement
  // (reading them takes longer than running a small query).
  const TLanguageSettings& LanguageSettings(std::uint16_t LanguageId, std::uint16_t SortId);

  // TExpressionOwner: parameters are listed as they are read; IN (SELECT ...)
  // becomes a nested query parsed on the spot.
  void AddParameter(TExpToken* Parameter) override;
  void* ParseSubSelect(TExpressionParser& Parser) override;

  TDataDirectory* Directory = nullptr;
  TExpressionParser Parser;
  TDataQuery* MainQuery = nullptr;  // item 0 of Queries
  TOwnedList<TDataQuery> Queries;
  std::vector<TExpToken*, TEngineAllocator<TExpToken*>> Params;  // not owned

 private:
  struct TLanguageEntry {
    std::uint16_t LanguageId = 0;
    std::uint16_t SortId = 0;
    std::unique_ptr<TLanguageSettings> Settings;
  };

  void FreeQueries();

  std::vector<TLanguageEntry> languages_;
};

// Raises engine error 11949 with Message as its text.
[[noreturn]] void RaiseSqlError(const std::string& Message);

// A comparison (= <> > < >= <=) whose two operands both read a column.
bool IsColumnComparison(const TExpToken* Node);

// The TResultField::Aggregate of a function operator (kAggregateNone for
// any other).
std::uint8_t AggregateKind(std::uint8_t Operator);

// Text cut to kMaxShortString characters.
std::string ShortString(std::string_view Text);

}  // namespace norvik
