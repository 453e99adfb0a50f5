// Execution of INSERT, UPDATE and DELETE: the one target table is opened for
// writing, the target columns are bound to its fields, the values are typed
// and checked, and each value is converted to its column's stored form when
// it is written. INSERT ... SELECT copies the rows of its nested SELECT's
// result; UPDATE and DELETE walk the target's records through the SELECT
// machinery (condition placement, filters and row residual). The statements
// that write many records run in the frame of TStatementTransaction.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/query/sql/modification_transaction.h"
#include "engine/query/sql/select_plan.h"
#include "engine/query/sql/statement_execution.h"
#include "engine/query/sql/statement_model.h"
#include "engine/query/sql/statement_target.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_typing.h"
#include "engine/storage/field_types.h"
#include "engine/storage/language_settings.h"
#include "engine/storage/value_conversion.h"

namespace norvik {

namespace {

// The session's formats: how text values read as dates, times and numbers.
TLanguageSettings SessionSettings(const TDataQuery& Query) {
  const TDataDirectory* Home = Query.Statement->Directory;
  const TDataSession* Session = Home != nullptr ? Home->Session() : nullptr;
  return Session != nullptr ? Query.Statement->LanguageSettings(Session->LanguageID, Session->SortID)
                            : Query.Statement->LanguageSettings(0, 0);
}

TSourceTable& TargetTable(TDataQuery& Query) {
  return *Query.SourceTables.front();
}

void BindTargetColumn(TUpdateField& Column, TSourceTable& Table) {
  const TDataCursor& Cursor = *Table.Cursor;
  TFieldDescriptor Descriptor;
  Cursor.GetFieldDescByName(Column.ColumnName, Descriptor);
  Column.TargetTable = &Table;
  Column.CorrelationName = Table.CorrelationName;
  Column.ColumnName = Descriptor.FieldName;
  Column.FieldName = Descriptor.FieldName;
  // The place in the cursor's field list, through which fields are written.
  Column.FieldNo = static_cast<std::uint16_t>(Cursor.FieldNumber(Descriptor.FieldName));
  Column.DataType = Descriptor.FieldType;
  Column.SubType = Descriptor.SubType;
  Column.DataSize = Descriptor.PhysicalSize;
  Column.Scale = Descriptor.PhysicalScale;
}

// "*" (a list written without columns) stands for every field in field order.
void AddAllTargetColumns(TDataQuery& Query, std::size_t Place, TSourceTable& Table) {
  Query.TargetColumns.erase(Query.TargetColumns.begin() + static_cast<std::ptrdiff_t>(Place));
  const TDataCursor& Cursor = *Table.Cursor;
  for (int I = 1; I <= Cursor.GetFieldCount(); ++I) {
    auto Column = std::make_unique<TUpdateField>(&Query);
    Column->ColumnName = Cursor.GetFieldDesc(I).FieldName;
    BindTargetColumn(*Column, Table);
    Query.TargetColumns.insert(
        Query.TargetColumns.begin() + static_cast<std::ptrdiff_t>(Place + I - 1),
        std::move(Column));
  }
}

void ResolveTargetColumns(TDataQuery& Query, bool AllowStar) {
  std::size_t I = 0;
  while (I < Query.TargetColumns.size()) {
    TUpdateField& Column = *Query.TargetColumns[I];
    if (Column.ColumnName == "*" && AllowStar) {
      if (TSourceTable* Table = Query.FindSourceTable(Column.CorrelationName)) {
        AddAllTargetColumns(Query, I, *Table);
        I += static_cast<std::size_t>(Table->Cursor->GetFieldCount());
        continue;
      }
    } else if (Column.ColumnName != "*") {
      const TColumnSource Source = Query.FindSourceTable(Column.CorrelationName, Column.ColumnName);
      if (Source.Table != nullptr && Source.FieldNo != 0) {
        BindTargetColumn(Column, *Source.Table);
        ++I;
        continue;
      }
    }
    RaiseSqlError("Invalid column name '" + Column.ColumnName +
                  "' or table correlation name '" + Column.CorrelationName +
                  "' specified in table columns");
  }
  if (Query.TargetColumns.size() != Query.Values.size()) {
    RaiseSqlError("The number of values must match the number of table columns");
  }
  Query.HasBlobColumns = std::any_of(Query.TargetColumns.begin(), Query.TargetColumns.end(),
                                     [](const auto& Column) {
                                       return Column->DataType == kFieldBlob;
                                     })
                             ? 1
                             : 0;
}

std::string QuotedConstant(const TExpToken& Value) {
  return "'" + std::string(Value.Kind == kTokenConstant && Value.DataType == kFieldString
                               ? Value.AsText()
                               : std::string_view(Value.Text)) +
         "'";
}

// Types each value and refuses a constant its column cannot take. Resolver
// binds the columns a value reads (UPDATE: the target's own); without one a
// column in a value is refused.
void CheckValues(TDataQuery& Query, const TLanguageSettings& Settings,
                 TColumnResolver* Resolver) {
  TTypingContext Typing;
  Typing.ErrorCode = kSqlError;
  Typing.TableName = TargetTable(Query).TableName;
  Typing.ContextText = "update values";
  Typing.Settings = &Settings;
  Typing.Resolver = Resolver;
  for (std::size_t I = 0; I < Query.Values.size(); ++I) {
    const TUpdateField& Column = *Query.TargetColumns[I];
    TExpToken* Value = Query.Values[I]->Expression.get();
    if (!Query.InsertFromSelect) ResolveExpression(Typing, false, nullptr, Value);
    if (Value->Kind != kTokenConstant || Value->IsParameter || Value->IsNull ||
        Value->DataType == Column.DataType) {
      continue;
    }
    if (Value->DataType == kFieldString && IsDateLikeType(Column.DataType)) {
      if (!IsValidValueText(Value->AsText(), Column.DataType, Settings)) {
        RaiseSqlError("Date, time, or timestamp expression expected, instead found " +
                      QuotedConstant(*Value) + " in update values");
      }
    } else if (!BinaryOperandsAllowed(kOpEqual, Column.DataType, Column.SubType, Value->DataType,
                                      Value->SubType)) {
      RaiseSqlError("Type mismatch between column '" + Column.ColumnName + "' and constant " +
                    QuotedConstant(*Value) + " in update values");
    }
  }
}

// Gives a value token back to the pool when it goes out of scope.
struct TValueHolder {
  TExpToken* Token;
  ~TValueHolder() { ReleaseToken(Token); }
};

// How a value is written: a new record's, or a changed one's (whose BLOB
// content is replaced whole).
enum class TWriteKind { Insert, Update };

const char* StatementName(TWriteKind Kind) {
  return Kind == TWriteKind::Insert ? "INSERT" : "UPDATE";
}

void WriteBlobValue(TSourceTable& Table, const TUpdateField& Column, const TExpToken& Value,
                    TWriteKind Kind) {
  TDataCursor& Cursor = *Table.Cursor;
  const TBlobField Field{Column.FieldNo, Table.RecordBuffer.data()};
  std::uint32_t Length = static_cast<std::uint32_t>(std::max(Value.DataSize, 0));
  // Text keeps its characters, not its terminating zero.
  if (Value.DataType == kFieldString && Length > 0) Length = static_cast<std::uint32_t>(Value.AsText().size());
  std::uint16_t Code = Cursor.OpenBlob(Field, TBlobOwner::Engine, TBlobMode::Change);
  // A shorter new value must not leave the end of the old one behind.
  if (Code == 0 && Kind == TWriteKind::Update) Code = Cursor.TruncateBlob(Field, 0);
  if (Code == 0 && Length > 0) Code = Cursor.WriteBlob(Field, Length, Value.Data, 0);
  if (Code != 0) RaiseEngineError(Code, Table.TableName);
}

// Evaluates one value (over Row, when it reads one) and writes it, converted
// to the column's stored form, into the target's record buffer.
void WriteValue(const TUpdateField& Column, const TUpdateValue& Value,
                const TEvaluationContext& Context, const std::uint8_t* Row,
                const TLanguageSettings& Settings, TWriteKind Kind) {
  TSourceTable& Table = *Column.TargetTable;
  TDataCursor& Cursor = *Table.Cursor;
  std::uint8_t* Record = Table.RecordBuffer.data();
  TValueHolder Result{EvaluateExpression(Value.Expression.get(), Row, Context)};
  const TExpToken& Token = *Result.Token;
  if (Token.IsNull) {
    Cursor.PutField(Column.FieldNo, Record, false, nullptr);
    return;
  }
  if (Column.DataType == kFieldBlob) {
    WriteBlobValue(Table, Column, Token, Kind);
    return;
  }
  std::array<std::uint8_t, kValueBufferSize> Work{};
  const std::size_t Size = std::min<std::size_t>(std::max(Token.DataSize, 0), Work.size());
  if (Size > 0) std::memcpy(Work.data(), Token.Data, Size);
  if (Token.DataType == kFieldString) Work.back() = 0;  // text cut to the buffer stays text
  const bool Rescale = Token.DataType == kFieldBcd && Token.Scale != Column.Scale;
  if (Token.DataType != Column.DataType || Rescale) {
    if (!ConvertFieldValue(Token.DataType, static_cast<std::uint16_t>(Size), Token.Scale,
                           Column.DataType, Column.DataSize, Column.Scale, Work, Settings)) {
      RaiseSqlError("Type mismatch between column " + Column.ColumnName + " and constant value " +
                    Value.Text + " in " + StatementName(Kind) + " statement");
    }
  }
  // A string keeps at most its column's characters.
  if (Column.DataType == kFieldString && Column.DataSize > 0) Work[Column.DataSize - 1u] = 0;
  Cursor.PutField(Column.FieldNo, Record, false, Work.data());
}

// Writes every value of the statement into the target's record buffer, in
// list order: an UPDATE's later value already sees the earlier ones.
void WriteValues(TDataQuery& Query, const TEvaluationContext& Context, const std::uint8_t* Row,
                 const TLanguageSettings& Settings, TWriteKind Kind) {
  for (std::size_t I = 0; I < Query.Values.size(); ++I) {
    WriteValue(*Query.TargetColumns[I], *Query.Values[I], Context, Row, Settings, Kind);
  }
}

// The evaluation context of values that read no table (INSERT ... VALUES)
// or the nested result's row (INSERT ... SELECT, through Reader).
TEvaluationContext TargetEvaluation(TSourceTable& Table, const TLanguageSettings& Settings,
                                    TColumnReader* Reader) {
  TEvaluationContext Context;
  Context.Reader = Reader;
  Context.LanguageId = Table.Cursor->LanguageId();
  Context.SortId = Table.Cursor->SortId();
  Context.Settings = &Settings;
  Context.ErrorCode = kSqlError;
  Context.TableName = Table.TableName;
  return Context;
}

void ExecuteInsertValues(TDataQuery& Query) {
  TSourceTable& Table = TargetTable(Query);
  TDataCursor& Cursor = *Table.Cursor;
  const TLanguageSettings Settings = SessionSettings(Query);
  const TEvaluationContext Context = TargetEvaluation(Table, Settings, nullptr);
  Cursor.SetNoAutoInc(Query.NoAutoInc != 0);
  Query.RowCount = 0;
  std::uint8_t* Record = Table.RecordBuffer.data();
  Cursor.InitRecord(Record);
  WriteValues(Query, Context, nullptr, Settings, TWriteKind::Insert);
  // A single record needs no transaction of its own: it is written whole or
  // not at all, and inside the caller's transaction it stays part of it.
  Cursor.InsertRecord(Record);
  Query.RowCount = 1;
}

// ---- Walking the rows of INSERT ... SELECT, UPDATE and DELETE ----------------------

// Tells the progress handler how far the walk over Total rows is; a set
// abort flag ends the walk after the current row.
class TRowProgress {
 public:
  TRowProgress(TDataQuery& Query, std::size_t Total)
      : query_(Query), total_(static_cast<std::int32_t>(Total)) {}

  // Before each row.
  void Next() {
    ++count_;
    const std::int32_t Percent =
        total_ > 0 ? static_cast<std::int32_t>(std::lround(count_ * 100.0 / total_)) : 100;
    query_.ReportProgress(count_, Percent, abort_);
  }
  bool Aborted() const { return abort_; }
  // After the walk: the last report says 100 percent.
  void Finish() {
    if (count_ == total_) return;
    bool Ignored = false;
    query_.ReportProgress(total_, 100, Ignored);
  }

 private:
  TDataQuery& query_;
  std::int32_t total_;
  std::int32_t count_ = 0;
  bool abort_ = false;
};

// The cursor on record Number, read into Buffer; false when the record is
// gone. The cursor is in record order.
bool ReadRecordNumber(TDataCursor& Cursor, std::int32_t Number, std::uint8_t* Buffer) {
  Cursor.GotoRecordNumber(Number);
  if (Cursor.GetCurrentRecordNumber() != Number) return false;
  return Cursor.GetCurrentRecord(Buffer) == 0;
}

// Reads the columns of the nested SELECT's result row: a BLOB column gives
// its whole content, as a value to be written needs it.
class TResultRowReader : public TColumnReader {
 public:
  explicit TResultRowReader(TDataCursor& Cursor) : cursor_(Cursor) {}

  void ReadColumn(const std::uint8_t* Record, TExpToken& Value) override {
    if (cursor_.FieldType(Value.FieldNo) != kFieldBlob) {
      cursor_.ReadColumn(Record, Value);
      return;
    }
    // The reader works on a copy: a BLOB opened on the record keeps a handle
    // in its image.
    std::vector<std::uint8_t> Row(Record, Record + cursor_.GetRecordSize());
    const TBlobField Field{Value.FieldNo, Row.data()};
    bool IsNull = true;
    std::array<std::uint8_t, kValueBufferSize> Reference{};
    cursor_.GetField(Value.FieldNo, Row.data(), IsNull, Reference.data());
    Value.IsNull = IsNull ? 1 : 0;
    Value.SetDataSize(1);
    Value.Data[0] = 0;
    if (IsNull) return;
    std::uint16_t Code = cursor_.OpenBlob(Field, TBlobOwner::Engine, TBlobMode::Read);
    std::uint32_t Size = 0;
    if (Code == 0) Code = cursor_.GetBlobSize(Field, Size);
    std::uint32_t Count = 0;
    if (Code == 0) {
      Value.SetDataSize(static_cast<std::int32_t>(Size));
      if (Size > 0) Code = cursor_.ReadBlob(Field, Count, Size, Value.Data, 0);
    }
    cursor_.FreeBlob(Field, TBlobOwner::Engine);
    if (Code != 0) RaiseEngineError(Code, cursor_.TableName());
  }

 private:
  TDataCursor& cursor_;
};

// The values of INSERT ... SELECT: one per column of the nested result, a
// reference to that column of its rows. Values map to target columns by
// position.
void ValuesFromSelect(TDataQuery& Query) {
  if (Query.Statement->Queries.size() < 2 || Query.Statement->Queries[1]->ResultCursor == nullptr) {
    RaiseSqlError("The statement was not prepared");
  }
  TDataQuery& Nested = *Query.Statement->Queries[1];
  const TDataCursor& Result = *Nested.ResultCursor;
  Query.Values.clear();
  const int Count = std::min<int>(static_cast<int>(Nested.ResultFields.size()), Result.GetFieldCount());
  for (int I = 1; I <= Count; ++I) {
    const TResultField& Field = *Nested.ResultFields[static_cast<std::size_t>(I - 1)];
    auto Value = std::make_unique<TUpdateValue>(&Query);
    Value->Text = Field.IsExpression ? Field.ExpressionText : Field.ResultName;
    TExpToken* Column = AcquireToken();
    Value->Expression.reset(Column);
    Column->Kind = kTokenColumn;
    Column->Name = Field.ResultName;
    Column->TableName = Field.CorrelationName;
    Column->FieldNo = static_cast<std::uint16_t>(I);
    Column->DataType = Result.FieldType(I);
    Column->SubType = Result.FieldSubType(I);
    Column->SetDataSize(Result.FieldSize(I));
    Column->Scale = Result.FieldScale(I);
    Query.Values.push_back(std::move(Value));
  }
}

void ExecuteInsertSelect(TDataQuery& Query) {
  TSourceTable& Table = TargetTable(Query);
  TDataCursor& Cursor = *Table.Cursor;
  TDataQuery& Nested = *Query.Statement->Queries[1];
  if (Nested.ResultCursor == nullptr || !Nested.Executed) RaiseSqlError("The statement was not prepared");
  TDataCursor& Source = *Nested.ResultCursor;
  const TLanguageSettings Settings = SessionSettings(Query);
  TResultRowReader Reader(Source);
  const TEvaluationContext Context = TargetEvaluation(Table, Settings, &Reader);
  std::vector<std::uint8_t> Row(static_cast<std::size_t>(Source.GetRecordSize()), 0);
  std::uint8_t* Record = Table.RecordBuffer.data();
  Cursor.SetNoAutoInc(Query.NoAutoInc != 0);
  Query.RowCount = 0;
  TStatementTransaction Frame(Query, Cursor);
  // A live result is a cursor on its table, which may be the target: its
  // rows are taken by record number before the first is written, so the
  // records written are never read back as rows of the source.
  const bool ByNumber = Nested.IsLive && Source.IsRecordOrder();
  std::vector<std::int32_t> Numbers;
  Source.MoveToBOF();
  if (ByNumber) {
    while (Source.GetNextRecord(Row.data()) == 0) Numbers.push_back(Source.GetCurrentRecordNumber());
  }
  TRowProgress Progress(Query, ByNumber ? Numbers.size()
                                        : static_cast<std::size_t>(Source.GetRecordCount()));
  std::size_t Next = 0;
  const auto ReadRow = [&] {
    if (!ByNumber) return Source.GetNextRecord(Row.data()) == 0;
    while (Next < Numbers.size()) {
      if (ReadRecordNumber(Source, Numbers[Next++], Row.data())) return true;
    }
    return false;
  };
  Source.MoveToBOF();
  while (!Progress.Aborted() && ReadRow()) {
    Progress.Next();
    Cursor.InitRecord(Record);
    WriteValues(Query, Context, Row.data(), Settings, TWriteKind::Insert);
    Cursor.InsertRecord(Record);
    Frame.RecordWritten();
  }
  Progress.Finish();
  Frame.Finish();
}

// The records of the target that the filters of the WHERE condition let
// through, by record number, taken before the first write: a record that a
// write moves within the walked order (a changed key) is not met again.
std::vector<std::int32_t> FilteredRecords(TSelectContext& Context) {
  TDataCursor& Cursor = *Context.Query.DrivingTable->Cursor;
  std::vector<std::int32_t> Numbers;
  for (bool Found = FirstJoinedRow(Context); Found; Found = NextJoinedRow(Context)) {
    Numbers.push_back(Cursor.GetCurrentRecordNumber());
  }
  return Numbers;
}

// UPDATE and DELETE: every record of the target for which the condition
// holds, changed or deleted in the statement's transaction frame.
void ExecuteWalk(TDataQuery& Query) {
  const bool Update = Query.StatementKind == kStatementUpdate;
  TSourceTable& Table = TargetTable(Query);
  TDataCursor& Cursor = *Table.Cursor;
  TSelectContext Context(Query);
  const TLanguageSettings Settings = SessionSettings(Query);
  DropSourceFilters(Query);
  Query.HasRowResidual = 0;
  Query.RowResidual.reset(nullptr);
  if (Query.HasCondition) Context.Resolve(Query.Condition.get(), "WHERE or JOIN clause", true);
  if (Query.HasJoinResidual) Context.Resolve(Query.JoinResidual.get(), "WHERE or JOIN clause", true);
  RefreshSourceTables(Query);
  Cursor.SetNoAutoInc(Query.NoAutoInc != 0);
  Query.RowCount = 0;
  Cursor.SwitchToIndexNo(kRecordOrderIndex);
  TInstalledConditions Installed;
  if (Query.HasCondition) {
    DistributeCondition(Context, 1, Installed);
    DistributeCondition(Context, 2, Installed);
  }
  TStatementTransaction Frame(Query, Cursor);
  const std::vector<std::int32_t> Numbers = FilteredRecords(Context);
  // The filters have done their part; the records are now visited by number.
  DropSourceFilters(Query);
  std::uint8_t* Record = Table.RecordBuffer.data();
  TRowProgress Progress(Query, Numbers.size());
  for (std::size_t I = 0; I < Numbers.size() && !Progress.Aborted(); ++I) {
    Progress.Next();
    if (!ReadRecordNumber(Cursor, Numbers[I], Record) || !ResidualsHold(Context)) continue;
    if (Update) {
      TDataCursor::TRecordLockScope Lock(Cursor, Numbers[I]);
      WriteValues(Query, Context.Evaluation, Record, Settings, TWriteKind::Update);
      Cursor.ModifyRecord(Record);
    } else {
      Cursor.DeleteRecord(Record);
    }
    Frame.RecordWritten();
  }
  Progress.Finish();
  Frame.Finish();
}

}  // namespace

void PrepareModification(TDataQuery& Query) {
  TSourceTable& Table = TargetTable(Query);
  const TLanguageSettings Settings = SessionSettings(Query);
  if (Query.StatementKind == kStatementInsert) {
    OpenTargetTable(Table);
    Query.DrivingTable = &Table;
    Table.Cursor->SwitchToIndexNo(0);
    if (Query.InsertFromSelect) ValuesFromSelect(Query);
    ResolveTargetColumns(Query, true);
    CheckValues(Query, Settings, nullptr);
    return;
  }
  // UPDATE and DELETE read their one table as a SELECT reads its sources.
  StatementDirectory(Query);
  OpenSourceTables(Query);
  AllocateRecordBuffers(Query);
  if (Query.HasCondition) ExtractJoinConditions(Query);
  SortByJoinLevel(Query);
  Query.DrivingTable = &Table;
  if (Query.StatementKind == kStatementUpdate) {
    ResolveTargetColumns(Query, false);
    TSourceColumnResolver Resolver(Query);
    CheckValues(Query, Settings, &Resolver);
  }
}

void ExecuteModification(TDataQuery& Query) {
  if (Query.DrivingTable == nullptr) PrepareModification(Query);
  if (Query.StatementKind != kStatementInsert) {
    ExecuteWalk(Query);
  } else if (Query.InsertFromSelect) {
    RefreshSourceTables(Query);
    ExecuteInsertSelect(Query);
  } else {
    ExecuteInsertValues(Query);
  }
}

}  // namespace norvik
