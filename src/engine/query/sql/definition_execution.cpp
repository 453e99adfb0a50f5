// Execution of CREATE TABLE, ALTER TABLE, DROP TABLE, CREATE INDEX and DROP
// INDEX: the statement's column and index definitions become the engine's
// field and index descriptors and go to the cursor's table operations.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/query/sql/definition_restructure.h"
#include "engine/query/sql/statement_execution.h"
#include "engine/query/sql/statement_model.h"
#include "engine/query/sql/statement_target.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/field_types.h"
#include "engine/storage/index_file.h"
#include "engine/storage/text_utils.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

constexpr std::size_t kMaxFieldNameLength = 30;
constexpr std::size_t kMaxIndexNameLength = 30;
constexpr std::size_t kMaxFieldTextLength = 50;

std::string Cut(std::string_view Text, std::size_t Length) {
  return std::string(Text.substr(0, Length));
}

// A declared size the descriptor's one byte cannot hold is refused, not cut.
std::uint8_t DescriptorSize(const TCreateField& Field, std::string_view TableName) {
  if (Field.Size > 255) RaiseEngineError(kFieldLimits, TableName, Field.Name);
  return static_cast<std::uint8_t>(Field.Size);
}

// Type, subtype, size and scale of a column definition into a descriptor.
void ApplyType(const TCreateField& Field, TFieldDescriptor& Descriptor,
               std::string_view TableName) {
  Descriptor.FieldType = Field.DataType;
  Descriptor.SubType = Field.SubType;
  Descriptor.FieldSize = 0;
  Descriptor.FieldScale = 0;
  if (Field.DataType == kFieldString || Field.DataType == kFieldBytes ||
      Field.DataType == kFieldVarBytes) {
    Descriptor.FieldSize = DescriptorSize(Field, TableName);
  } else if (Field.DataType == kFieldBcd) {
    Descriptor.FieldScale = Field.Scale;
  }
}

TFieldDescriptor FieldDescriptor(const TCreateField& Field, std::string_view TableName) {
  TFieldDescriptor Descriptor;
  Descriptor.FieldNo = static_cast<std::int16_t>(Field.FieldNo);
  Descriptor.FieldName = Cut(Field.Name, kMaxFieldNameLength);
  Descriptor.FieldDescription = Cut(Field.Description, kMaxFieldTextLength);
  ApplyType(Field, Descriptor, TableName);
  Descriptor.Required = Field.Required;
  Descriptor.CharCase = Field.CharCase;
  Descriptor.MinValue = Cut(Field.MinValue, kMaxFieldTextLength);
  Descriptor.MaxValue = Cut(Field.MaxValue, kMaxFieldTextLength);
  Descriptor.DefaultValue = Cut(Field.DefaultValue, kMaxFieldTextLength);
  Descriptor.Calculated = 0;
  return Descriptor;
}

// An index definition against the fields it is built on (in field order).
// A column name that matches no field gives 0, which ends the key's fields.
TIndexDef IndexDescriptor(TCreateIndex& Index, const std::vector<TFieldDescriptor>& Fields,
                          std::string_view TableName) {
  Index.CollectFieldNames();
  // The descriptor holds 16 field numbers: a longer key is refused before
  // anything is built.
  if (Index.FieldNames.size() > kMaxKeyFields) {
    RaiseEngineError(kIndexLimits, TableName, {}, Index.Name);
  }
  TIndexDef Descriptor;
  Descriptor.IndexName = Cut(Index.Name, kMaxIndexNameLength);
  Descriptor.Descending = Index.Descending != 0;
  Descriptor.CaseInsensitive = Index.NoCase != 0;
  Descriptor.Unique = Index.Unique != 0;
  Descriptor.Compression = Index.Compression;
  Descriptor.IndexFieldCount = static_cast<std::uint8_t>(Index.FieldNames.size());
  for (std::size_t K = 0; K < Index.FieldNames.size(); ++K) {
    for (const TFieldDescriptor& Field : Fields) {
      if (SameText(Trim(Field.FieldName), Trim(Index.FieldNames[K]))) {
        Descriptor.FieldNumbers[K] = static_cast<std::uint16_t>(Field.FieldNo);
        break;
      }
    }
  }
  return Descriptor;
}

std::vector<TFieldDescriptor> TableFields(const TDataCursor& Cursor) {
  std::vector<TFieldDescriptor> Fields;
  for (int I = 1; I <= Cursor.GetFieldCount(); ++I) Fields.push_back(Cursor.GetFieldDesc(I));
  return Fields;
}

// Runs Work on the opened cursor and closes it afterwards, also on failure.
template <typename TWork>
void WithOpenCursor(TDataCursor& Cursor, TWork&& Work) {
  Cursor.Open();
  try {
    Work();
  } catch (...) {
    try {
      Cursor.Close(false);
    } catch (...) {  // the first failure is the one to report
    }
    throw;
  }
  Cursor.Close(false);
}

void ExecuteCreateTable(TDataQuery& Query, TDataCursor& Cursor) {
  if (Query.ColumnDefinitions.size() > static_cast<std::size_t>(kMaxFieldCount)) {
    RaiseEngineError(kFieldLimits, Query.TargetName);
  }
  std::vector<TFieldDescriptor> Fields;
  std::uint16_t Number = 0;
  for (auto& Column : Query.ColumnDefinitions) {
    Column->ApplyTypeToken(++Number);
    Fields.push_back(FieldDescriptor(*Column, Query.TargetName));
  }
  // Without a primary key clause the primary slot stays empty: records in
  // record order. No secondary index is defined here.
  std::vector<TIndexDef> Indexes(1);
  if (!Query.IndexDefinitions.empty()) {
    Indexes[0] = IndexDescriptor(*Query.IndexDefinitions.front(), Fields, Query.TargetName);
    Indexes[0].IndexName.clear();
  }
  // A written primary key whose first column is unknown has no key: it is
  // refused rather than leaving the table without the primary index asked for.
  const bool AllowEmptyPrimary = Query.IndexDefinitions.empty();
  Cursor.CreateTable(Query.LanguageId, Query.SortId, Query.UserMajorVersion,
                     Query.UserMinorVersion, Query.Encrypted != 0, Query.Password,
                     Query.Description, Query.BlobBlockSize, std::move(Fields),
                     std::move(Indexes), AllowEmptyPrimary, /*Overwrite=*/false);
}

void ExecuteCreateIndex(TDataQuery& Query, TDataCursor& Cursor) {
  WithOpenCursor(Cursor, [&] {
    TCreateIndex& Index = *Query.IndexDefinitions.front();
    Cursor.AddIndex(IndexDescriptor(Index, TableFields(Cursor), Query.TargetName));
  });
}

void ExecuteDropIndex(TDataQuery& Query, TDataCursor& Cursor) {
  WithOpenCursor(Cursor, [&] {
    // PRIMARY names the primary index, whose name is empty.
    Cursor.DeleteIndex(SameText(Trim(Query.IndexName), "PRIMARY") ? std::string_view()
                                                                    : Query.IndexName);
  });
}

// --- ALTER TABLE ---------------------------------------------------------------

std::size_t FindColumn(const std::vector<TFieldDescriptor>& Fields, const std::string& Name) {
  for (std::size_t I = 0; I < Fields.size(); ++I) {
    if (SameText(Trim(Fields[I].FieldName), Trim(Name))) return I;
  }
  RaiseSqlError("Column " + Name + " not found");
}

// AT n names a place of the list as it stands before the item.
void CheckPosition(const TCreateField& Column, std::size_t Length) {
  if (Column.Position == 0) return;
  if (Column.Position > Length) {
    RaiseSqlError("AT column position must be between 1 and " + std::to_string(Length));
  }
}

template <typename T>
void MoveItem(std::vector<T>& List, std::size_t From, std::size_t To) {
  if (From == To) return;
  T Item = std::move(List[From]);
  List.erase(List.begin() + static_cast<std::ptrdiff_t>(From));
  List.insert(List.begin() + static_cast<std::ptrdiff_t>(To), std::move(Item));
}

void RedefineColumn(TCreateField& Column, std::vector<TFieldDescriptor>& Fields,
                    std::string_view TableName) {
  Column.ApplyTypeToken(0);
  std::size_t Place = FindColumn(Fields, Column.Name);
  Column.ApplyTypeToken(static_cast<std::uint16_t>(Fields[Place].FieldNo));
  if (Column.Position != 0) {
    MoveItem(Fields, Place, Column.Position - 1u);
    Place = Column.Position - 1u;
  }
  TFieldDescriptor& Field = Fields[Place];
  if (Column.DataType != 0) ApplyType(Column, Field, TableName);
  if (!Column.NewName.empty()) Field.FieldName = Cut(Column.NewName, kMaxFieldNameLength);
  if (Column.DescriptionGiven) {
    Field.FieldDescription = Cut(Column.Description, kMaxFieldTextLength);
  }
  if (Column.RequiredGiven) Field.Required = Column.Required;
  if (Column.CharCaseGiven) Field.CharCase = Column.CharCase;
  if (Column.DefaultGiven) Field.DefaultValue = Cut(Column.DefaultValue, kMaxFieldTextLength);
  if (Column.MinGiven) Field.MinValue = Cut(Column.MinValue, kMaxFieldTextLength);
  if (Column.MaxGiven) Field.MaxValue = Cut(Column.MaxValue, kMaxFieldTextLength);
  Field.Calculated = 0;
}

// The table options the statement did not write come from the table.
void TakeTableOptions(TDataQuery& Query, TDataCursor& Cursor) {
  if (!Query.EncryptionGiven) {
    Query.Encrypted = Cursor.IsEncrypted() ? 1 : 0;
    Query.Password = Cursor.GetPassword();
  }
  if (!Query.LanguageGiven) Query.LanguageId = Cursor.GetLanguageId();
  if (!Query.SortGiven) Query.SortId = Cursor.GetSortId();
  if (!Query.BlobBlockSizeGiven) Query.BlobBlockSize = Cursor.GetBlobBlockSize();
  if (!Query.DescriptionGiven) Query.Description = Cursor.GetDescription();
  if (!Query.UserMajorGiven) Query.UserMajorVersion = Cursor.GetUserMajorVersion();
  if (!Query.UserMinorGiven) Query.UserMinorVersion = Cursor.GetUserMinorVersion();
}

void ExecuteAlterTable(TDataQuery& Query, TDataCursor& Cursor) {
  TRestructureRequest Request;
  WithOpenCursor(Cursor, [&] { Request = BuildAlteredStructure(Query, Cursor); });
  RestructureForAlter(Cursor, Request);
}

}  // namespace

TRestructureRequest BuildAlteredStructure(TDataQuery& Query, TDataCursor& Cursor) {
  TakeTableOptions(Query, Cursor);
  TRestructureRequest Request;
  TTableDefinition& Definition = Request.Definition;
  std::vector<TFieldDescriptor>& Fields = Definition.Fields;
  Fields = TableFields(Cursor);
  std::int32_t HighestNumber = 0;
  for (const TFieldDescriptor& Field : Fields) {
    HighestNumber = std::max<std::int32_t>(HighestNumber, Field.FieldNo);
  }

  for (auto& Column : Query.ColumnDefinitions) {
    CheckPosition(*Column, Fields.size());
    if (Column->AddColumn) {
      if (Fields.size() >= static_cast<std::size_t>(kMaxFieldCount)) {
        RaiseEngineError(kFieldLimits, Query.TargetName);
      }
      Column->ApplyTypeToken(static_cast<std::uint16_t>(Fields.size() + 1));
      // Numbers of dropped fields are not given out again within one statement.
      Column->FieldNo = static_cast<std::uint16_t>(++HighestNumber);
      const std::size_t Place = Column->Position != 0 ? Column->Position - 1u : Fields.size();
      Fields.insert(Fields.begin() + static_cast<std::ptrdiff_t>(Place),
                    FieldDescriptor(*Column, Query.TargetName));
    } else if (Column->RedefineColumn) {
      RedefineColumn(*Column, Fields, Query.TargetName);
    } else if (Column->DropColumn) {
      Column->ApplyTypeToken(0);
      Fields.erase(Fields.begin() + static_cast<std::ptrdiff_t>(FindColumn(Fields, Column->Name)));
    }
  }

  // The table's indexes as they are, primary slot first.
  const TIndexFile& IndexFile = Cursor.Table()->IndexFile();
  for (int Slot = 0; Slot <= IndexFile.SecondaryIndexCount(); ++Slot) {
    Definition.Indexes.push_back(IndexFile.GetIndexDef(Slot));
  }
  for (auto& Index : Query.IndexDefinitions) {
    if (Index->AddPrimary && !Cursor.NoPrimaryIndex()) {
      RaiseSqlError("Cannot REDEFINE the primary key using the ADD keyword");
    }
    TIndexDef Primary;
    if (!Index->DropPrimary) Primary = IndexDescriptor(*Index, Fields, Query.TargetName);
    Primary.IndexName.clear();
    Definition.Indexes.front() = Primary;
  }
  Definition.LanguageId = Query.LanguageId;
  Definition.SortId = Query.SortId;
  Definition.BlobBlockSize = Query.BlobBlockSize;
  Definition.Description = Query.Description;
  Definition.Encrypted = Query.Encrypted != 0;
  Definition.Password = Query.Password;
  Definition.UserMajorVersion = Query.UserMajorVersion;
  Definition.UserMinorVersion = Query.UserMinorVersion;
  Request.NoBackup = Query.NoBackup != 0;
  Request.LastAutoInc = Query.LastAutoInc;
  return Request;
}

void PrepareDefinition(TDataQuery& Query) {
  if (Query.ResultCursor != nullptr) return;
  // The target's name is split as a source table's is: "Memory", a written
  // folder, or the statement's own directory.
  // DROP INDEX with a bare index name names no table: the target is then
  // looked for in the session's private directory under no name, which fails.
  TSourceTable Target(&Query);
  Target.InMemory = Query.IntoMemory;
  Target.SetTableName(Query.TargetName);
  if (Query.TargetName.empty()) {
    TDataDirectory* Home = Query.Statement->Directory;
    Target.DatabaseName = Home != nullptr && Home->Session() != nullptr
                              ? Home->Session()->GetPrivateDir()
                              : std::string();
    Target.TableName.clear();
  }
  if (Query.ResultDirectory == nullptr) {
    Query.ResultDirectory = OpenTargetDirectory(Query, Target.DatabaseName, Query.IntoMemory != 0);
  }
  auto* Cursor = new TDataCursor(Query.ResultDirectory);
  Query.ResultCursor = Cursor;
  Cursor->SetTableName(Target.TableName);
}

void ExecuteDefinition(TDataQuery& Query) {
  if (Query.ResultCursor == nullptr) PrepareDefinition(Query);
  TDataCursor& Cursor = *Query.ResultCursor;
  if (Cursor.IsOpen()) Cursor.Close(false);
  Cursor.SetExclusive(true);
  Cursor.SetInMemory(Query.IntoMemory != 0);
  Cursor.SetTemporary(false);
  Cursor.SetResultSetMode(false);
  // Closing drops the handler: it is given again for every run.
  if (Query.PasswordHandler) Cursor.SetPasswordHandler(Query.PasswordHandler);
  switch (Query.StatementKind) {
    case kStatementCreateTable:
      ExecuteCreateTable(Query, Cursor);
      break;
    case kStatementAlterTable:
      ExecuteAlterTable(Query, Cursor);
      break;
    case kStatementDropTable:
      Cursor.DeleteTable();
      break;
    case kStatementCreateIndex:
      ExecuteCreateIndex(Query, Cursor);
      break;
    case kStatementDropIndex:
      ExecuteDropIndex(Query, Cursor);
      break;
    default:
      break;
  }
}

}  // namespace norvik
