// Execution of INSERT, UPDATE and DELETE: the one target table is opened for
// writing, the target columns are bound to its fields, the values are typed
// and checked, and each value is converted to its column's stored form when
// it is written. INSERT ... SELECT, UPDATE and DELETE need the SELECT
// machinery (the nested result, the WHERE condition and the row walk); until
// it is there they answer "not available". Their transaction frame is
// TStatementTransaction.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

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
  return Session != nullptr ? BuildLanguageSettings(Session->LanguageID, Session->SortID)
                            : BuildLanguageSettings(0, 0);
}

TSourceTable& TargetTable(TDataQuery& Query) {
  return *Query.SourceTables.front();
}

// What is written for each kind until its unit is built.
void RefuseUnbuilt(const TDataQuery& Query) {
  if (Query.StatementKind == kStatementUpdate) {
    RaiseSqlError("UPDATE statements are not available");
  }
  if (Query.StatementKind == kStatementDelete) {
    RaiseSqlError("DELETE statements are not available");
  }
  if (Query.InsertFromSelect) RaiseSqlError("INSERT ... SELECT statements are not available");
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

// Types each value and refuses a constant its column cannot take.
void CheckValues(TDataQuery& Query, const TLanguageSettings& Settings) {
  TTypingContext Typing;
  Typing.ErrorCode = kSqlError;
  Typing.TableName = TargetTable(Query).TableName;
  Typing.ContextText = "update values";
  Typing.Settings = &Settings;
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

void WriteBlobValue(TSourceTable& Table, const TUpdateField& Column, const TExpToken& Value) {
  TDataCursor& Cursor = *Table.Cursor;
  const TBlobField Field{Column.FieldNo, Table.RecordBuffer.data()};
  std::uint32_t Length = static_cast<std::uint32_t>(std::max(Value.DataSize, 0));
  // Text keeps its characters, not its terminating zero.
  if (Value.DataType == kFieldString && Length > 0) Length = static_cast<std::uint32_t>(Value.AsText().size());
  std::uint16_t Code = Cursor.OpenBlob(Field, TBlobOwner::Engine, TBlobMode::Change);
  if (Code == 0 && Length > 0) Code = Cursor.WriteBlob(Field, Length, Value.Data, 0);
  if (Code != 0) RaiseEngineError(Code, Table.TableName);
}

// Evaluates one value and writes it, converted to the column's stored form,
// into the target's record buffer.
void WriteValue(const TUpdateField& Column, const TUpdateValue& Value,
                const TEvaluationContext& Context, const TLanguageSettings& Settings,
                const char* StatementName) {
  TSourceTable& Table = *Column.TargetTable;
  TDataCursor& Cursor = *Table.Cursor;
  std::uint8_t* Record = Table.RecordBuffer.data();
  TValueHolder Result{EvaluateExpression(Value.Expression.get(), nullptr, Context)};
  const TExpToken& Token = *Result.Token;
  if (Token.IsNull) {
    Cursor.PutField(Column.FieldNo, Record, false, nullptr);
    return;
  }
  if (Column.DataType == kFieldBlob) {
    WriteBlobValue(Table, Column, Token);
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
                    Value.Text + " in " + StatementName + " statement");
    }
  }
  // A string keeps at most its column's characters.
  if (Column.DataType == kFieldString && Column.DataSize > 0) Work[Column.DataSize - 1u] = 0;
  Cursor.PutField(Column.FieldNo, Record, false, Work.data());
}

void ExecuteInsertValues(TDataQuery& Query) {
  TSourceTable& Table = TargetTable(Query);
  TDataCursor& Cursor = *Table.Cursor;
  const TLanguageSettings Settings = SessionSettings(Query);
  TEvaluationContext Context;
  Context.LanguageId = Cursor.LanguageId();
  Context.SortId = Cursor.SortId();
  Context.Settings = &Settings;
  Context.ErrorCode = kSqlError;
  Context.TableName = Table.TableName;
  Cursor.SetNoAutoInc(Query.NoAutoInc != 0);
  Query.RowCount = 0;
  std::uint8_t* Record = Table.RecordBuffer.data();
  Cursor.InitRecord(Record);
  for (std::size_t I = 0; I < Query.Values.size(); ++I) {
    WriteValue(*Query.TargetColumns[I], *Query.Values[I], Context, Settings, "INSERT");
  }
  // A single record needs no transaction of its own: it is written whole or
  // not at all, and inside the caller's transaction it stays part of it.
  Cursor.InsertRecord(Record);
  Query.RowCount = 1;
}

}  // namespace

void PrepareModification(TDataQuery& Query) {
  RefuseUnbuilt(Query);
  TSourceTable& Table = TargetTable(Query);
  OpenTargetTable(Table);
  Query.DrivingTable = &Table;
  Table.Cursor->SwitchToIndexNo(0);
  ResolveTargetColumns(Query, true);
  CheckValues(Query, SessionSettings(Query));
}

void ExecuteModification(TDataQuery& Query) {
  RefuseUnbuilt(Query);
  if (Query.DrivingTable == nullptr) PrepareModification(Query);
  ExecuteInsertValues(Query);
}

}  // namespace norvik
