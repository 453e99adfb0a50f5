// The result columns of a SELECT and its canned result table: names, types,
// `*` expanded, the table created in the private directory, and one row per
// qualifying joined row. Grouping, DISTINCT and ORDER BY sort this table
// afterwards.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "engine/query/sql/select_plan.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/expr/expression_values.h"
#include "engine/storage/field_types.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

constexpr std::size_t kMaxResultColumns = 1024;
constexpr std::size_t kMaxResultName = 30;

std::string LastChars(const std::string& Text, std::size_t Count) {
  return Text.size() <= Count ? Text : Text.substr(Text.size() - Count);
}

std::string NumberedName(const std::string& Base, int Counter) {
  const std::string Suffix = "_" + std::to_string(Counter);
  if (Base.size() + Suffix.size() <= kMaxResultName) return Base + Suffix;
  return LastChars(Base, kMaxResultName - Suffix.size()) + Suffix;
}

// The default name of an aggregate over Column ("Expr" for an expression).
std::string AggregateName(std::uint8_t Aggregate, const std::string& Column) {
  static const char* const kPrefixes[] = {"", "Sum Of ", "Min Of ", "Max Of ", "Average Of ",
                                          "Count Of "};
  return kPrefixes[Aggregate] + (Column.empty() ? std::string("Expr") : Column);
}

// A result name that no other column has.
std::string MakeResultName(const TDataQuery& Query, const TResultField& Field,
                           const std::string& Column, const std::string& AsName) {
  std::string Base = AsName.empty() ? Column : LastChars(AsName, kMaxResultName);
  if (AsName.empty() && Field.Aggregate != kAggregateNone) {
    Base = AggregateName(Field.Aggregate, Column);
  } else if (AsName.empty() && Column.empty()) {
    Base = "Expression";
  }
  std::string Candidate = Base;
  for (int Counter = 1;; ++Counter) {
    const bool Taken = std::any_of(Query.ResultFields.begin(), Query.ResultFields.end(),
                                   [&](const auto& Other) {
                                     return Other.get() != &Field &&
                                            SameText(Other->ResultName, Candidate);
                                   });
    if (!Taken) return Candidate;
    Candidate = NumberedName(Base, Counter);
  }
}

void TakeType(TResultField& Field, const TExpToken& Tree) {
  Field.DataType = Tree.DataType;
  Field.SubType = Tree.SubType;
  Field.DataSize = static_cast<std::uint8_t>(std::min<std::int32_t>(Tree.DataSize, 255));
  Field.Scale = Tree.Scale;
}

// An aggregate's result type: AVG is a float; a SUM over 16-bit integers is
// summed in 32 bits, so that it neither overflows nor wraps at 65536.
void TakeAggregateType(TResultField& Field, const TExpToken& Tree) {
  TakeType(Field, Tree);
  const bool Small = Field.DataType == kFieldSmallInt || Field.DataType == kFieldWord;
  if (Field.Aggregate == kAggregateAvg) {
    Field.DataType = kFieldFloat;
    Field.SubType = 0;
    Field.DataSize = 8;
    Field.Scale = 0;
  } else if ((Field.Aggregate == kAggregateSum && Small) || Field.Aggregate == kAggregateCount) {
    Field.DataType = kFieldInteger;
    Field.SubType = 0;
    Field.DataSize = 4;
    Field.Scale = 0;
  }
}

// Replaces the "*" column at Place by every field of Table.
std::size_t ExpandStar(TDataQuery& Query, std::size_t Place, TSourceTable& Table,
                       std::uint16_t& Number) {
  TDataCursor& Cursor = *Table.Cursor;
  const int Count = Cursor.FieldCount();
  // The list grows once for the table's fields, not field by field.
  Query.ResultFields.reserve(Query.ResultFields.size() + static_cast<std::size_t>(std::max(Count, 0)));
  for (int FieldNo = 1; FieldNo <= Count; ++FieldNo) {
    auto Field = std::make_unique<TResultField>(&Query);
    const TFieldDescriptor& Descriptor = Cursor.GetTableFieldDesc(FieldNo);
    Field->SourceTable = &Table;
    Field->CorrelationName = Table.CorrelationName;
    Field->ColumnName = Descriptor.FieldName;
    Field->ExpressionText = Descriptor.FieldName;
    Field->FieldNo = static_cast<std::uint16_t>(FieldNo);
    Field->ResultFieldNo = ++Number;
    TExpToken* Column = AcquireToken();
    Column->Kind = kTokenColumn;
    Column->Name = Descriptor.FieldName;
    Column->TableName = Table.CorrelationName;
    Field->Expression.reset(Column);
    Query.ResultFields.insert(Query.ResultFields.begin() + static_cast<std::ptrdiff_t>(Place),
                              std::move(Field));
    ++Place;
  }
  return Place;
}

[[noreturn]] void RaiseInvalidColumn(const std::string& Name, const std::string& Correlation) {
  RaiseSqlError("Invalid column name '" + Name + "'" + " or table correlation name " + "'" +
                Correlation + "'" + " specified in source columns");
}

}  // namespace

void ResolveResultFields(TSelectContext& Context) {
  TDataQuery& Query = Context.Query;
  std::uint16_t Number = 0;
  for (std::size_t Place = 0; Place < Query.ResultFields.size();) {
    TResultField& Field = *Query.ResultFields[Place];
    if (Field.CountAll) {
      // COUNT(*) is bound to the first field of its table.
      TSourceTable* Table = Query.FindSourceTable(Field.CorrelationName);
      if (Table == nullptr) RaiseInvalidColumn("*", Field.CorrelationName);
      Field.SourceTable = Table;
      Field.CorrelationName = Table->CorrelationName;
      Field.FieldNo = 1;
      Field.ResultFieldNo = ++Number;
      ++Place;
      continue;
    }
    if (Field.ColumnName == "*" && !Field.IsExpression) {
      if (!Field.DefaultName) {
        RaiseSqlError("Invalid use of column correlation name '" + Field.ResultName + "'" +
                      " for " + "'" + "*" + "'" + " specified in source columns");
      }
      const std::string Correlation = Field.CorrelationName;
      Query.ResultFields.erase(Query.ResultFields.begin() + static_cast<std::ptrdiff_t>(Place));
      if (!Correlation.empty()) {
        TSourceTable* Table = Query.FindSourceTable(Correlation);
        if (Table == nullptr) RaiseInvalidColumn("*", Correlation);
        Place = ExpandStar(Query, Place, *Table, Number);
      } else {
        std::vector<TSourceTable*> Written;
        for (const auto& Table : Query.SourceTables) Written.push_back(Table.get());
        std::stable_sort(Written.begin(), Written.end(),
                         [](const TSourceTable* A, const TSourceTable* B) {
                           return A->Position < B->Position;
                         });
        for (TSourceTable* Table : Written) Place = ExpandStar(Query, Place, *Table, Number);
      }
      continue;
    }
    if (!Field.IsExpression) {
      const TColumnSource Source = Query.FindSourceTable(Field.CorrelationName, Field.ColumnName);
      if (Source.Table == nullptr || Source.FieldNo == 0) {
        RaiseInvalidColumn(Field.ColumnName, Field.CorrelationName);
      }
      Field.SourceTable = Source.Table;
      Field.CorrelationName = Source.Table->CorrelationName;
      Field.FieldNo = Source.FieldNo;
    }
    Field.ResultFieldNo = ++Number;
    ++Place;
  }
  if (Query.ResultFields.size() > kMaxResultColumns) {
    RaiseSqlError("Maximum number of columns (" + std::to_string(kMaxResultColumns) +
                  ") in result set exceeded");
  }
  for (auto& Item : Query.ResultFields) {
    TResultField& Field = *Item;
    TExpToken* Tree = Field.Expression.get();
    Context.Resolve(Tree, "source columns", false);
    if (Field.Aggregate != kAggregateNone) {
      TakeAggregateType(Field, *Tree);
      continue;
    }
    if (Field.IsExpression && Tree->Kind == kTokenColumn) {
      Field.IsExpression = 0;
      Field.SourceTable = static_cast<TSourceTable*>(Tree->SourceTable);
      Field.CorrelationName = Field.SourceTable->CorrelationName;
      Field.ColumnName = Tree->Name;
      Field.FieldNo = Tree->FieldNo;
    }
    TakeType(Field, *Tree);
    const bool Text = Tree->DataType == kFieldString;
    const bool Bytes = Tree->DataType == kFieldBytes || Tree->DataType == kFieldVarBytes;
    if (Field.IsExpression && ((Text && Tree->DataSize > 251) || (Bytes && Tree->DataSize > 250))) {
      RaiseSqlError("Column expression '" + Field.ExpressionText + "'" +
                    " exceeds the maximum allowable field size");
    }
    if (Field.IsExpression && Tree->DataType == kFieldBlob) Query.HasBlobExpression = 1;
    if (Tree->DataType == kFieldBlob) Query.HasBlobColumns = 1;
  }
  std::vector<std::string> AsNames;
  for (auto& Item : Query.ResultFields) {
    AsNames.push_back(Item->DefaultName ? std::string() : Item->ResultName);
    Item->ResultName.clear();
  }
  for (std::size_t I = 0; I < Query.ResultFields.size(); ++I) {
    TResultField& Field = *Query.ResultFields[I];
    const std::string& AsName = AsNames[I];
    const std::string Column =
        Field.CountAll ? std::string("*") : Field.IsExpression ? std::string() : Field.ColumnName;
    Field.ResultName = MakeResultName(Query, Field, Column, AsName);
  }
}

namespace {

class TSessionPasswordGuard {
 public:
  TSessionPasswordGuard(TDataSession& Session, std::string Password)
      : session_(Session), password_(std::move(Password)) {
    added_ = !password_.empty() && !session_.PasswordExists(password_);
    if (added_) session_.AddPassword(password_);
  }
  ~TSessionPasswordGuard() {
    if (added_) session_.RemovePassword(password_);
  }
  TSessionPasswordGuard(const TSessionPasswordGuard&) = delete;
  TSessionPasswordGuard& operator=(const TSessionPasswordGuard&) = delete;

 private:
  TDataSession& session_;
  std::string password_;
  bool added_ = false;
};

// A folder that is missing or not writable must not pass for every
// temporary name being taken.
[[noreturn]] void RaiseNoResultName(const std::string& Folder, int Error) {
  if (Error == 0 || Error == EEXIST) {
    RaiseSqlError("Internal error: no name for the result table is left");
  }
  RaiseSqlError("Cannot create the result table in the folder '" + Folder +
                "': " + std::strerror(Error));
}

}  // namespace

namespace {

// The result table's columns: each result column's field (a plain column
// keeps its source field's definition), then each AVG's hidden count column.
std::vector<TFieldDescriptor> ResultTableFields(TDataQuery& Query) {
  std::vector<TFieldDescriptor> Fields;
  // Built in place: a descriptor is large enough for its copies to count.
  Fields.reserve(Query.ResultFields.size() * 2);
  for (const auto& Item : Query.ResultFields) {
    const TResultField& Field = *Item;
    TFieldDescriptor& Descriptor =
        Field.IsExpression
            ? Fields.emplace_back()
            : Fields.emplace_back(Field.SourceTable->Cursor->GetTableFieldDesc(Field.FieldNo));
    const bool OwnType = Field.IsExpression || Descriptor.FieldType != Field.DataType ||
                         (Field.Aggregate != kAggregateNone && Descriptor.SubType != Field.SubType);
    if (OwnType) {
      Descriptor = TFieldDescriptor();
      Descriptor.FieldType = Field.DataType;
      Descriptor.SubType = Field.SubType;
      Descriptor.FieldScale = Field.Scale;
      if (Field.DataType == kFieldString) {
        Descriptor.FieldSize = static_cast<std::uint8_t>(Field.DataSize - 1);
      } else if (Field.DataType == kFieldBytes || Field.DataType == kFieldVarBytes) {
        Descriptor.FieldSize = Field.DataSize;
      }
    }
    if (Descriptor.FieldType == kFieldInteger && Descriptor.SubType == kSubTypeAutoInc) {
      Descriptor.SubType = 0;
    }
    Descriptor.FieldNo = static_cast<std::int16_t>(Field.ResultFieldNo);
    Descriptor.FieldName = Field.ResultName.substr(0, kMaxResultName);
    Descriptor.FieldOffset = 0;
    Descriptor.Calculated = 0;
    Descriptor.CalcLink = 0;
    Descriptor.Required = 0;
    Descriptor.CharCase = 0;
    Descriptor.MinValue.clear();
    Descriptor.MaxValue.clear();
    Descriptor.DefaultValue.clear();
  }
  // Each AVG keeps the number of values it averaged in a hidden column.
  Query.AverageCountColumns = 0;
  for (const auto& Item : Query.ResultFields) {
    if (Item->Aggregate != kAggregateAvg) continue;
    TFieldDescriptor& Count = Fields.emplace_back();
    Count.FieldType = kFieldInteger;
    Count.FieldNo = static_cast<std::int16_t>(Fields.size());
    Count.FieldName = "Sys__Avg__Count" + std::to_string(Fields.size());
    Count.HiddenColumn = 1;
    Item->CountFieldNo = static_cast<std::uint16_t>(Fields.size());
    ++Query.AverageCountColumns;
  }
  return Fields;
}

// Creates the result table Name in Query.ResultDirectory and opens it on a
// new Query.ResultCursor. A temporary one goes with its cursor.
void OpenNewResultTable(TDataQuery& Query, const std::string& Name, bool Temporary, bool InMemory) {
  TDataSession& Session = *Query.ResultDirectory->Session();
  Query.ResultBytes = 0;
  Query.ResultCursor = new TDataCursor(Query.ResultDirectory);
  TDataCursor& Cursor = *Query.ResultCursor;
  Cursor.SetTableName(Name);
  Cursor.SetExclusive(true);
  Cursor.SetInMemory(InMemory);
  Cursor.SetResultSetMode(true);
  // Temporary from its creation on: made without flushes, left open by its
  // creation, its files go when the statement closes it.
  if (Temporary) {
    Cursor.SetTemporary(true);
    Cursor.SetOpenOnCreate(true);
  }
  const bool Encrypted = Query.Encrypted != 0 && !Query.Password.empty();
  Cursor.CreateTable(Query.LanguageId, Query.SortId, Query.UserMajorVersion,
                     Query.UserMinorVersion, Encrypted, Encrypted ? Query.Password : "",
                     Query.Description, Query.BlobBlockSize, ResultTableFields(Query), {}, true, true);
  // An encrypted result opens with its own password, which the session
  // holds only for that opening unless it knew it already.
  TSessionPasswordGuard Password(Session, Encrypted ? Query.Password : std::string());
  Cursor.Open();  // nothing when its creation left it open
  Query.ResultCopiesFor = nullptr;
}

// A new temporary table name in Directory, the folder Folder.
std::string TemporaryResultName(TDataDirectory& Directory, bool InMemory, const std::string& Folder) {
  errno = 0;
  std::string Name = Directory.GetTempTableName(InMemory);
  if (Name.empty()) RaiseNoResultName(Folder, errno);
  return Name;
}

// Copies every record of From, in record order, into To, a table of the same
// columns; each BLOB gets a copy of its own in To.
void CopyResultRecords(const TDataQuery& Query, TDataCursor& From, TDataCursor& To) {
  std::vector<std::uint8_t> Row(static_cast<std::size_t>(From.GetRecordSize()), 0);
  std::vector<std::uint8_t> Bytes;
  // The rows were appended without following each: the view takes them in.
  From.RefreshRange();
  From.MoveToBOF();
  while (From.GetNextRecord(Row.data()) == 0) {
    for (const auto& Item : Query.ResultFields) {
      if (!Query.HasBlobColumns || Item->DataType != kFieldBlob) continue;
      const TBlobField Blob{Item->ResultFieldNo, Row.data(), TFieldNumbering::CursorList};
      bool IsNull = true;
      From.GetField(Item->ResultFieldNo, Row.data(), IsNull, nullptr);
      if (IsNull) continue;
      std::uint32_t Size = 0;
      std::uint32_t Count = 0;
      std::uint16_t Code = From.OpenBlob(Blob, TBlobOwner::Engine, TBlobMode::Read);
      if (Code == 0) Code = From.GetBlobSize(Blob, Size);
      Bytes.resize(Size);
      if (Code == 0 && Size > 0) Code = From.ReadBlob(Blob, Count, Size, Bytes.data(), 0);
      From.FreeBlobBuffers(TBlobRelease::EngineOwned);
      // The copy starts from an empty BLOB of To.
      To.PutField(Item->ResultFieldNo, Row.data(), true, nullptr);
      if (Code == 0) Code = To.OpenBlob(Blob, TBlobOwner::Engine, TBlobMode::Change);
      if (Code == 0 && Count > 0) Code = To.WriteBlob(Blob, Count, Bytes.data(), 0);
      if (Code != 0) RaiseEngineError(Code, To.TableName());
    }
    To.InsertRecord(Row.data(), {.Resync = false, .DeferLiveKey = true});
    To.FreeBlobBuffers(TBlobRelease::EngineOwned);
  }
}

}  // namespace

void CreateResultTable(TDataQuery& Query) {
  TDataDirectory* Home = Query.Statement->Directory;
  TDataSession& Session = *Home->Session();
  const std::string Private = Session.GetPrivateDir();
  // INTO names a table that stays: in memory, in the folder its name gives,
  // or in the private directory. Without INTO the table is a temporary one,
  // held in memory while it is small (SpillResultTable moves it to disk).
  const std::string& Into = Query.TargetName;
  const std::size_t Separator = Into.find_last_of(":\\/");
  std::string Name = Separator == std::string::npos ? Into : Into.substr(Separator + 1);
  if (Into.empty()) {
    Query.ResultDirectory = Session.OpenDirectory(kMemoryDatabaseName, "");
    Name = TemporaryResultName(*Query.ResultDirectory, true, std::string(kMemoryDatabaseName));
  } else if (Query.IntoMemory) {
    Query.ResultDirectory = Session.OpenDirectory(kMemoryDatabaseName, "");
  } else if (Separator != std::string::npos) {
    const std::string Folder = Into.substr(0, Separator + 1);
    Query.ResultDirectory = Session.OpenDirectory(Folder, Folder);
  } else {
    Query.ResultDirectory = Session.OpenDirectory(Private, Private);
  }
  OpenNewResultTable(Query, Name, Into.empty(), Into.empty());
}

bool ResultHeldInMemory(const TDataQuery& Query) {
  return Query.TargetName.empty() && Query.ResultCursor != nullptr && !Query.IsLive &&
         Query.ResultCursor->InMemory();
}

void SpillResultTable(TDataQuery& Query) {
  TDataCursor* Memory = Query.ResultCursor;
  TDataDirectory* MemoryDirectory = Query.ResultDirectory;
  TDataSession& Session = *MemoryDirectory->Session();
  const std::string Private = Session.GetPrivateDir();
  Query.ResultCursor = nullptr;
  Query.ResultDirectory = Session.OpenDirectory(Private, Private);
  try {
    OpenNewResultTable(Query, TemporaryResultName(*Query.ResultDirectory, false, Private), true, false);
    CopyResultRecords(Query, *Memory, *Query.ResultCursor);
  } catch (...) {
    // The result stays in memory, as it was.
    delete Query.ResultCursor;  // temporary: its files go with it
    Session.CloseDirectory(Query.ResultDirectory);
    Query.ResultCursor = Memory;
    Query.ResultDirectory = MemoryDirectory;
    throw;
  }
  delete Memory;
  Session.CloseDirectory(MemoryDirectory);
}

bool ResultOverMemoryLimit(const TDataQuery& Query) {
  return ResultHeldInMemory(Query) &&
         Query.ResultBytes > Query.ResultDirectory->Session()->ResultMemoryLimit;
}

void KeepResultWithinMemoryLimit(TDataQuery& Query) {
  if (ResultOverMemoryLimit(Query)) SpillResultTable(Query);
}

void AppendResultRow(TDataQuery& Query, std::uint8_t* Row, bool DeferLiveKey) {
  Query.ResultCursor->InsertRecord(Row, {.Resync = false, .DeferLiveKey = DeferLiveKey});
  Query.ResultBytes += Query.ResultCursor->GetRecordSize();
}

namespace {

void CheckBlobCode(std::uint16_t Code, const TSourceTable& Source) {
  if (Code != 0) RaiseEngineError(Code, Source.TableName);
}

// A BLOB is copied by content: the result row gets a BLOB of its own.
void CopyBlobColumn(const TResultField& Field, TDataCursor& Result, std::uint8_t* Row) {
  TSourceTable& Source = *Field.SourceTable;
  TDataCursor& From = *Source.Cursor;
  bool IsNull = true;
  From.GetTableField(Field.FieldNo, Source.RecordBuffer.data(), IsNull, nullptr);
  if (IsNull) return;
  const TBlobField Read{Field.FieldNo, Source.RecordBuffer.data(), TFieldNumbering::Table};
  if (From.OpenBlob(Read, TBlobOwner::Engine, TBlobMode::Read) != 0) {
    RaiseEngineError(kBlobBuffersCorrupt, Source.TableName);
  }
  std::uint32_t Size = 0;
  CheckBlobCode(From.GetBlobSize(Read, Size), Source);
  std::vector<std::uint8_t> Bytes(Size);
  std::uint32_t Count = 0;
  if (Size > 0) CheckBlobCode(From.ReadBlob(Read, Count, Size, Bytes.data(), 0), Source);
  const TBlobField Write{Field.ResultFieldNo, Row, TFieldNumbering::CursorList};
  CheckBlobCode(Result.OpenBlob(Write, TBlobOwner::Engine, TBlobMode::Change), Source);
  if (Count > 0) CheckBlobCode(Result.WriteBlob(Write, Count, Bytes.data(), 0), Source);
  Field.Query->ResultBytes += Count;
}

// A computed BLOB value is written into a new BLOB of the result row; a
// null value leaves the column null. Text keeps its characters, not its
// terminating zero.
void WriteComputedBlob(const TResultField& Field, const TExpToken& Value, TDataCursor& Result,
                       std::uint8_t* Row) {
  if (Value.IsNull) return;
  std::uint32_t Length = static_cast<std::uint32_t>(std::max(Value.DataSize, 0));
  if (IsTextValue(&Value) && Length > 0) Length = static_cast<std::uint32_t>(Value.AsText().size());
  const TBlobField Write{Field.ResultFieldNo, Row, TFieldNumbering::CursorList};
  std::uint16_t Code = Result.OpenBlob(Write, TBlobOwner::Engine, TBlobMode::Change);
  if (Code == 0 && Length > 0) Code = Result.WriteBlob(Write, Length, Value.Data, 0);
  if (Code != 0) RaiseEngineError(Code, Result.TableName());
  Field.Query->ResultBytes += Length;
}

// The BLOB buffers a row opened go, also when the row failed.
class TRowBlobs {
 public:
  explicit TRowBlobs(TDataQuery& Query) : query_(Query) {}
  ~TRowBlobs() {
    if (!query_.HasBlobColumns) return;
    for (const auto& Table : query_.SourceTables) {
      Table->Cursor->RestoreBlobFields(Table->RecordBuffer.data(), TFieldNumbering::Table);
      Table->Cursor->FreeBlobBuffers(TBlobRelease::EngineOwned);
    }
    query_.ResultCursor->FreeBlobBuffers(TBlobRelease::EngineOwned);
  }
  TRowBlobs(const TRowBlobs&) = delete;
  TRowBlobs& operator=(const TRowBlobs&) = delete;

 private:
  TDataQuery& query_;
};

}  // namespace

void RenewResultTable(TDataQuery& Query) {
  // An emptied table left the cursor's place in its old records (the next
  // read failed with 8965), so a run after the first starts on a new table.
  delete Query.ResultCursor;  // temporary: its files go with it
  Query.ResultCursor = nullptr;
  if (Query.ResultDirectory != nullptr) {
    Query.ResultDirectory->Session()->CloseDirectory(Query.ResultDirectory);
    Query.ResultDirectory = nullptr;
  }
  CreateResultTable(Query);
}

namespace {

// How Field moves into a row of Result: by offset when its source field and
// its result field store the value alike (same type and size, neither an
// auto-increment nor a BLOB, the result field no computed or case-folded
// one), else through the field routines, which convert.
TResultCopy PlanResultCopy(const TResultField& Field, const TDataCursor& Result) {
  TResultCopy Copy;
  if (Field.IsExpression || Field.Aggregate != kAggregateNone || Field.DataType == kFieldBlob) {
    return Copy;
  }
  const TFieldDescriptor& From = Field.SourceTable->Cursor->GetTableFieldDesc(Field.FieldNo);
  const TFieldDescriptor& To = Result.GetFieldDesc(Field.ResultFieldNo);
  const bool Alike = From.FieldType == To.FieldType && From.PhysicalSize == To.PhysicalSize &&
                     !From.IsAutoInc() && !To.IsAutoInc() && To.Calculated == 0 &&
                     To.CharCase == 0 && From.FieldType != kFieldBlob &&
                     From.FieldType != kFieldBoolean && From.PhysicalSize > 0;
  if (!Alike) return Copy;
  Copy.Kind = From.FieldType == kFieldString ? TResultCopy::Text : TResultCopy::Bytes;
  Copy.Size = From.PhysicalSize;
  Copy.From = From.FieldOffset;
  Copy.To = To.FieldOffset;
  return Copy;
}

void PlanResultCopies(TDataQuery& Query) {
  const TDataCursor& Result = *Query.ResultCursor;
  Query.ResultCopies.clear();
  // A computed result field would have to follow every write.
  bool Computed = false;
  for (int FieldNo = 1; FieldNo <= Result.FieldCount(); ++FieldNo) {
    if (Result.GetFieldDesc(FieldNo).Calculated != 0) Computed = true;
  }
  for (const auto& Item : Query.ResultFields) {
    Query.ResultCopies.push_back(Computed ? TResultCopy() : PlanResultCopy(*Item, Result));
  }
  Query.ResultCopiesFor = &Result;
}

// Copies a value of the source record to the row as the field routines
// would store it; false when they have to (text to trim or to cut).
bool CopyResultValue(const TResultCopy& Copy, const std::uint8_t* Source, std::uint8_t* Row) {
  const std::uint8_t* From = Source + Copy.From;
  std::uint8_t* To = Row + Copy.To;
  // A null value leaves the column as the cleared row has it.
  if (From[0] == 0) return true;
  if (Copy.Kind == TResultCopy::Text) {
    const std::size_t Length = strnlen(reinterpret_cast<const char*>(From + 1), Copy.Size);
    // Unterminated text is cut at a character, trailing blanks are trimmed.
    if (Length == Copy.Size || (Length > 0 && From[Length] == ' ')) return false;
    // Empty text stays null; the rest of the cleared row's field stays zero.
    if (Length == 0) return true;
    To[0] = 1;
    std::memcpy(To + 1, From + 1, Length);
    return true;
  }
  To[0] = 1;
  std::memcpy(To + 1, From + 1, Copy.Size);
  return true;
}

}  // namespace

void BuildResultRow(TSelectContext& Context, std::uint8_t* Row) {
  TDataQuery& Query = Context.Query;
  TDataCursor& Result = *Query.ResultCursor;
  if (Query.ResultCopiesFor != &Result || Query.ResultCopies.size() != Query.ResultFields.size()) {
    PlanResultCopies(Query);
  }
  Result.InitRecord(Row);
  std::size_t Place = 0;
  for (const auto& Item : Query.ResultFields) {
    const TResultField& Field = *Item;
    const TResultCopy& Copy = Query.ResultCopies[Place++];
    if (Copy.Kind != TResultCopy::Fields &&
        CopyResultValue(Copy, Field.SourceTable->RecordBuffer.data(), Row)) {
      continue;
    }
    if (Field.Aggregate != kAggregateNone) {
      PutAggregateShare(Context, Field, Row);
      continue;
    }
    if (!Field.IsExpression && Field.DataType == kFieldBlob) {
      CopyBlobColumn(Field, Result, Row);
      continue;
    }
    if (!Field.IsExpression) {
      TSourceTable& Source = *Field.SourceTable;
      Context.Value.assign(static_cast<std::size_t>(Source.Cursor->FieldSize(Field.FieldNo)) + 8, 0);
      bool IsNull = false;
      Source.Cursor->GetTableField(Field.FieldNo, Source.RecordBuffer.data(), IsNull,
                                   Context.Value.data());
      if (!IsNull) Result.PutField(Field.ResultFieldNo, Row, true, Context.Value.data());
      continue;
    }
    TExpToken* Computed = EvaluateExpression(Field.Expression.get(), nullptr, Context.Evaluation);
    if (Field.DataType == kFieldBlob) {
      WriteComputedBlob(Field, *Computed, Result, Row);
    } else {
      Result.PutField(Field.ResultFieldNo, Row, true, Computed->IsNull ? nullptr : Computed->Data);
    }
    ReleaseToken(Computed);
  }
}

namespace {

// A shared source table checks for other processes' changes before every
// record it reads from its files: two lock calls, the header reads and a
// look for a journal, several times the read itself. The fill holds each
// shared source table's read lock over a stretch of joined rows instead
// (a stretch lasts a fixed time, however many rows it reads), so the reads
// inside it make no check; taking the lock makes it (a change drops the
// caches and brings the cursor back to its record, as a per-read check
// would). Between two stretches the fill gives the locks back and waits,
// reading nothing, for two of a writer's lock retries: another process's
// writer, which retries every few milliseconds, then lands a retry while
// the tables are free and gets its turn, also on a busy machine where
// merely giving the locks back for a moment would let the fill take them
// again before the writer next looks. Only when someone may be waiting:
// another process has a source table open, or a lock request of this
// process met one of the held locks during the stretch. Otherwise no one
// can write meanwhile, and the next stretch goes on holding the locks
// without the wait. A progress handler is called without the locks: it may
// write to a source table.
class TFillReadLocks {
 public:
  explicit TFillReadLocks(TDataQuery& Query) : query_(Query) {
    // WITH LOCKS holds them for the whole fill already.
    enabled_ = !Query.WithLocks;
    // Writers retry as this session does (the program's sessions share
    // their lock settings).
    int Pause = kProtocolLockAttempts.PauseMilliseconds;
    if (Query.Statement->Directory != nullptr && Query.Statement->Directory->Session() != nullptr) {
      Pause = Query.Statement->Directory->Session()->ProtocolLockAttempts.PauseMilliseconds;
    }
    freeTime_ = std::chrono::milliseconds(2 * std::max(1, Pause));
    // The wait costs at most about a ninth of the fill's time.
    heldTime_ = std::max<std::chrono::steady_clock::duration>(kMinHeldTime, 8 * freeTime_);
  }
  ~TFillReadLocks() {
    try {
      Release();
    } catch (...) {
    }
  }
  TFillReadLocks(const TFillReadLocks&) = delete;
  TFillReadLocks& operator=(const TFillReadLocks&) = delete;

  // Counts one joined row; at a stretch's end gives the locks back, lets a
  // waiting writer in and takes them again.
  void Row() {
    if (!enabled_) return;
    // The clock is read every few rows while the locks are held.
    if (!held_.empty() && ++rows_ % kRowsPerClockRead != 0) return;
    const auto Now = std::chrono::steady_clock::now();
    if (held_.empty()) {
      if (Now - since_ >= freeTime_) Take();
    } else if (Now - since_ >= heldTime_) {
      if (!Contended()) {
        since_ = Now;
        return;
      }
      Release();
      std::this_thread::sleep_for(freeTime_);
      Take();
    }
  }
  // Around a progress call: given back, and taken again after it while
  // the stretch lasts.
  void Pause() {
    paused_ = !held_.empty();
    ReleaseLocks();
  }
  void Resume() {
    if (!paused_) return;
    paused_ = false;
    if (std::chrono::steady_clock::now() - since_ < heldTime_) {
      TakeLocks();
    } else {
      since_ = std::chrono::steady_clock::now();
    }
  }
  void Take() {
    since_ = std::chrono::steady_clock::now();
    TakeLocks();
  }
  void Release() {
    if (held_.empty()) return;
    since_ = std::chrono::steady_clock::now();
    ReleaseLocks();
  }

 private:
  void TakeLocks() {
    rows_ = 0;
    if (!enabled_) return;
    for (const auto& Source : query_.SourceTables) {
      TDataCursor& Cursor = *Source->Cursor;
      TDataTable* Table = Cursor.Table();
      // A table read by two cursors (a self-join) is held once.
      if (Table == nullptr || Cursor.Exclusive() || Table->HeldReadLock()) continue;
      Cursor.HoldReadLock();
      if (Table->HeldReadLock()) held_.push_back(&Cursor);
    }
    refusals_ = Refusals();
  }
  std::uint64_t Refusals() const {
    std::uint64_t Count = 0;
    for (const TDataCursor* Cursor : held_) Count += Cursor->Table()->LockRefusals();
    return Count;
  }
  // Whether a writer may be waiting for the held locks.
  bool Contended() const {
    if (Refusals() != refusals_) return true;
    return std::any_of(held_.begin(), held_.end(),
                       [](const TDataCursor* Cursor) { return Cursor->Table()->OpenElsewhere(); });
  }
  // Every lock is given back even when one fails; the first failure raises.
  void ReleaseLocks() {
    std::exception_ptr Failure;
    for (TDataCursor* Cursor : held_) {
      try {
        Cursor->ReleaseReadLock();
      } catch (...) {
        if (!Failure) Failure = std::current_exception();
      }
    }
    held_.clear();
    if (Failure) std::rethrow_exception(Failure);
  }

  static constexpr auto kMinHeldTime = std::chrono::milliseconds(10);
  static constexpr std::int32_t kRowsPerClockRead = 32;
  std::chrono::steady_clock::duration heldTime_{};
  std::chrono::steady_clock::duration freeTime_{};
  TDataQuery& query_;
  bool enabled_ = true;
  bool paused_ = false;
  std::int32_t rows_ = 0;
  std::uint64_t refusals_ = 0;  // of the held tables when their locks were taken
  std::chrono::steady_clock::time_point since_;  // when the locks were taken or given back
  std::vector<TDataCursor*> held_;
};

}  // namespace

void ForEachQualifyingRow(TSelectContext& Context, const std::function<bool()>& OnRow) {
  TDataQuery& Query = Context.Query;
  TDataCursor& Driving = *Query.DrivingTable->Cursor;
  const std::int32_t DrivingCount = Driving.GetRecordCount();
  std::int32_t Counter = 0;
  std::int32_t LastRecord = -1;
  bool Abort = false;
  TFillReadLocks Locks(Query);
  Locks.Take();
  for (bool Found = FirstJoinedRow(Context); Found; Found = NextJoinedRow(Context)) {
    Locks.Row();
    const std::int32_t Current = Driving.GetCurrentRecordNumber();
    if (Current != LastRecord) {
      LastRecord = Current;
      ++Counter;
      const std::int32_t Percent =
          DrivingCount > 0 ? static_cast<std::int32_t>((Counter * 100.0) / DrivingCount + 0.5) : 100;
      if (Query.ProgressHandler) {
        Locks.Pause();
        Query.ReportProgress(Counter, Percent, Abort);
        Locks.Resume();
      }
      if (Abort) break;
    }
    TRowBlobs Blobs(Query);
    if (!ResidualsHold(Context)) continue;
    if (!OnRow()) break;
  }
  if (Counter != DrivingCount) Query.ReportProgress(DrivingCount, 100, Abort);
}

namespace {

// The rows of a result that is read as it is filled (no sort, no grouping
// afterwards, no BLOB column) go into its table a batch at a time: a
// private result table takes a batch in one write past its record cache
// (TDataCursor::AppendRecords). A sort would have found the records in the
// cache, so a result to be sorted takes its rows one at a time.
class TResultBatch {
 public:
  TResultBatch(TDataQuery& Query, bool Partial) : query_(Query) {
    const bool sorted = Query.Distinct || (Query.HasGroupBy && !Query.AggregateOnly) ||
                        (Query.HasOrderBy && !Query.OrderBySatisfied);
    size_ = static_cast<std::size_t>(Query.ResultCursor->GetRecordSize());
    capacity_ = 1;
    if (!Partial && !sorted && !Query.HasBlobColumns && Query.ResultCursor->CanAppendRecords()) {
      const std::size_t fits = kBatchBytes / std::max<std::size_t>(size_, 1);
      capacity_ = static_cast<std::int32_t>(std::max<std::size_t>(2, fits));
    }
    rows_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_ *
                                                           static_cast<std::size_t>(capacity_));
  }
  // The buffer of the next row, uncleared: BuildResultRow clears it first.
  std::uint8_t* Row() { return rows_.get() + static_cast<std::size_t>(held_) * size_; }
  // The row built in Row() is counted; a full batch goes to the table.
  void Add() {
    query_.ResultBytes += static_cast<std::int64_t>(size_);
    if (capacity_ == 1) {
      query_.ResultCursor->InsertRecord(Row(), {.Resync = false, .DeferLiveKey = true});
      return;
    }
    if (++held_ == capacity_) Flush();
  }
  void Flush() {
    if (held_ == 0) return;
    const std::int32_t count = held_;
    held_ = 0;
    TDataCursor& result = *query_.ResultCursor;
    // A result of a few rows keeps them in the record cache: its table's
    // file is then never written, nor read back.
    if (!flushed_ && count < std::min(kFewRows, capacity_)) {
      for (std::int32_t i = 0; i < count; ++i) {
        result.InsertRecord(rows_.get() + static_cast<std::size_t>(i) * size_,
                            {.Resync = false, .DeferLiveKey = true});
      }
      return;
    }
    flushed_ = true;
    result.AppendRecords(rows_.get(), count);
  }

 private:
  static constexpr std::size_t kBatchBytes = 32768;
  static constexpr std::int32_t kFewRows = 64;
  TDataQuery& query_;
  std::size_t size_ = 0;
  std::int32_t capacity_ = 1;
  std::int32_t held_ = 0;
  bool flushed_ = false;  // a batch went to the table
  std::unique_ptr<std::uint8_t[]> rows_;
};

}  // namespace

void FillResult(TSelectContext& Context) {
  TDataQuery& Query = Context.Query;
  std::vector<std::uint8_t> Row(static_cast<std::size_t>(Query.ResultCursor->GetRecordSize()), 0);
  std::int32_t Inserted = 0;
  TPartialGroups Partials(Query);
  TResultBatch Batch(Query, Partials.Enabled());
  ForEachQualifyingRow(Context, [&] {
    // MaxRowCount limits the joined rows, before grouping and ordering.
    if (Query.MaxRowCount >= 0 && Inserted >= Query.MaxRowCount) return false;
    // Before the row is built: its BLOBs are written into the table it goes
    // to. The rows built so far go first into the table that spills.
    if (ResultOverMemoryLimit(Query)) {
      Batch.Flush();
      SpillResultTable(Query);
    }
    ++Inserted;
    if (Partials.Enabled()) {
      BuildResultRow(Context, Row.data());
      Partials.Add(Row.data());
    } else {
      // Appended without following each row: the view is built once afterwards.
      BuildResultRow(Context, Batch.Row());
      Batch.Add();
    }
    return true;
  });
  Batch.Flush();
  Partials.Flush();
  Query.ResultCursor->RefreshRange();
}

}  // namespace norvik
