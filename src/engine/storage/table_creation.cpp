/*
 * Checks and corrects the field and index lists of a table definition, and carries out the
 * cursor's whole-table operations. The lists are edited in place, fields before indexes, because
 * key lengths are summed from the physical sizes the field pass settles. CreateTable works on its
 * own copies of both lists and moves the corrected ones into the definition it hands to the
 * directory. Creating, deleting, renaming and backing up a table need a closed cursor, while index
 * backup and restore, emptying and sorting need an open one. Emptying and sorting also put the
 * cursor back before the first record, since its old position no longer means anything.
 */
#include "engine/storage/table_creation.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/engine_utils.h"
#include "engine/storage/field_types.h"
#include "engine/storage/filter.h"
#include "engine/storage/language_settings.h"
#include "engine/storage/locale_text.h"
#include "engine/storage/record_fields.h"
#include "engine/storage/scramble.h"
#include "engine/storage/temporary_password.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// For these types the size given in the definition counts; for the others ValidateFieldDefinitions
// sets it to 0.
bool IsSizedType(std::uint8_t Type) {
  return Type == kFieldString || Type == kFieldBytes || Type == kFieldVarBytes;
}

// The result points into Fields, so it holds only while that vector is not resized. Null means no
// field has the number.
const TFieldDescriptor* FindFieldByNo(const std::vector<TFieldDescriptor>& Fields, int FieldNo) {
  for (const TFieldDescriptor& field : Fields) {
    if (field.FieldNo == FieldNo) return &field;
  }
  return nullptr;
}

// Fields are checked in list order, so later names are not yet cut when an earlier one is compared
// with them. Two 31-letter ASCII names that differ only in the last letter therefore pass the
// first check, and the clash shows when the second one is cut to 30 and meets the first, already
// cut.
void CheckFieldName(std::string_view TableName, std::vector<TFieldDescriptor>& Fields,
                    std::size_t Index, CodePageId CodePage) {
  TFieldDescriptor& field = Fields[Index];
  field.FieldName =
      std::string(CutToCharBoundary(Trim(field.FieldName), kMaxFieldNameLength, CodePage));
  const std::string& name = field.FieldName;
  if (name.empty() || !IsIdentStartChar(name[0])) {
    RaiseEngineError(kInvalidFieldName, TableName, name);
  }
  for (std::size_t other = 0; other < Fields.size(); ++other) {
    if (other != Index && SameText(Trim(Fields[other].FieldName), name)) {
      RaiseEngineError(kInvalidFieldName, TableName, name);
    }
  }
  // A separate pass, so that a name clash with any field is reported ahead of a number clash.
  for (std::size_t other = 0; other < Fields.size(); ++other) {
    if (other != Index && Fields[other].FieldNo == field.FieldNo) {
      RaiseEngineError(kInvalidFieldDefinition, TableName, name);
    }
  }
}

void CheckSecondaryName(std::string_view TableName, std::vector<TIndexDef>& Indexes,
                        std::size_t Index) {
  TIndexDef& index = Indexes[Index];
  index.IndexName = Trim(index.IndexName);
  const std::string upper = UpperCase(index.IndexName);
  if (upper.empty() || !IsIdentStartChar(upper[0])) {
    RaiseEngineError(kInvalidIndexName, TableName, {}, index.IndexName);
  }
  // Starts at 1 because the primary index at 0 carries no name that could clash.
  for (std::size_t other = 1; other < Indexes.size(); ++other) {
    if (other != Index && SameText(Trim(Indexes[other].IndexName), index.IndexName)) {
      RaiseEngineError(kIndexExists, TableName, {}, index.IndexName);
    }
  }
}

}  // namespace

void ValidateTableDefinition(std::string_view TableName, std::uint16_t LanguageId,
                             std::uint16_t SortId, bool Encrypted, std::string_view Password,
                             std::int32_t BlobBlockSize, std::int32_t LastAutoInc,
                             std::vector<TFieldDescriptor>& Fields, std::vector<TIndexDef>& Indexes,
                             bool AllowEmptyPrimary, bool ResultSetMode) {
  if (Encrypted) {
    // Blanks around the password do not count towards its length. CreateTable trims it the same
    // way before storing it, so what is measured here is what is kept.
    const std::string password = Trim(Password);
    if (password.empty() || password.size() > kMaxTablePasswordLength) {
      RaiseEngineError(kInvalidPassword, TableName);
    }
  }
  // Language 0 is accepted without asking whether a locale is installed.
  if (LanguageId != 0 && !IsLocaleInstalled(LanguageId, SortId)) {
    RaiseEngineError(kLanguageNotInstalled, TableName);
  }
  // -1 is the lowest last auto-increment value accepted; CreateTable passes 0.
  if (Fields.size() > static_cast<std::size_t>(kMaxFieldCount) || LastAutoInc < -1) {
    RaiseEngineError(kFieldLimits, TableName);
  }
  // The index file has slots for 30 secondary indexes; more would fail half
  // way through creating the files.
  if (Indexes.size() > static_cast<std::size_t>(kMaxSecondaryIndexes) + 1) {
    RaiseEngineError(kIndexLimits, TableName);
  }
  if (BlobBlockSize < kMinBlobBlockSize) RaiseEngineError(kBlobLimits, TableName);
  ValidateFieldDefinitions(TableName, LanguageId, SortId, true, Fields, ResultSetMode);
  ValidateIndexDefinitions(TableName, Indexes, Fields, AllowEmptyPrimary);
}

void ValidateFieldDefinitions(std::string_view TableName, std::uint16_t LanguageId,
                              std::uint16_t SortId, bool AssignOffsets,
                              std::vector<TFieldDescriptor>& Fields, bool ResultSetMode) {
  // Built for the first value text: a table without defaults or limits (a
  // statement's result) has none to check.
  std::optional<TLanguageSettings> settings;
  const CodePageId codePage = LanguageCodePage(LanguageId);
  std::int32_t offset = kRecordPrefixSize;
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    // The name comes first, so the errors below quote it already trimmed and cut.
    CheckFieldName(TableName, Fields, i, codePage);
    TFieldDescriptor& field = Fields[i];
    // Codes above the last type are as unknown to a stored file as 0 is.
    if (!IsValidFieldType(field.FieldType)) {
      RaiseEngineError(kInvalidFieldDefinition, TableName, field.FieldName);
    }
    if (IsSizedType(field.FieldType)) {
      if (field.FieldSize > kMaxSizedFieldSize) {
        RaiseEngineError(kInvalidFieldDefinition, TableName, field.FieldName);
      }
    } else {
      field.FieldSize = 0;
    }
    // Pointers, so that the three texts are not copied for each field. An empty text means there
    // is no such value and passes for every type.
    for (const std::string* text : {&field.DefaultValue, &field.MinValue, &field.MaxValue}) {
      if (text->empty()) continue;
      if (!settings) settings = BuildLanguageSettings(LanguageId, SortId);
      if (!IsValidValueText(*text, field.FieldType, *settings)) {
        RaiseEngineError(kInvalidValueText, TableName, field.FieldName);
      }
    }
    if (field.FieldType != kFieldBcd) field.FieldScale = 0;
    // Must follow the corrections of size and scale and come before the offsets, which are
    // advanced by the physical size.
    SetFieldWidth(field);
    // Outside a result set no field stays computed, so each one gets its place in the record.
    if (!ResultSetMode) field.Calculated = 0;
    // Computed fields of a result set take no room in the record, so they neither get an offset
    // nor move the next one.
    if (field.Calculated == 0 && AssignOffsets) {
      if (field.IsAutoInc()) {
        field.FieldOffset = kAutoIncFieldOffset;
      } else {
        field.FieldOffset = static_cast<std::uint16_t>(offset);
        // Each field takes one byte more than its physical size. With the first offset at 9, a
        // field of physical size 20 makes the next one start at 30. The auto-increment field has
        // its fixed place and leaves the running offset alone.
        offset += field.PhysicalSize + 1;
      }
    }
  }
}

void ValidateIndexDefinitions(std::string_view TableName, std::vector<TIndexDef>& Indexes,
                              const std::vector<TFieldDescriptor>& Fields, bool AllowEmptyPrimary) {
  for (std::size_t i = 0; i < Indexes.size(); ++i) {
    const bool primary = i == 0;
    if (primary) {
      Indexes[0].IndexName.clear();
      Indexes[0].Unique = true;
    } else {
      CheckSecondaryName(TableName, Indexes, i);
    }
    TIndexDef& index = Indexes[i];
    // Used for error messages only; the primary index's stored name stays empty.
    const std::string indexName = primary ? std::string("Primary") : index.IndexName;
    std::size_t count = 0;
    std::int32_t keyLength = 0;
    // The key ends at the first 0, so a number standing after a 0 is never looked up and is
    // cleared below.
    for (; count < kMaxKeyFields && index.FieldNumbers[count] != 0; ++count) {
      const std::uint16_t number = index.FieldNumbers[count];
      const TFieldDescriptor* field = FindFieldByNo(Fields, number);
      if (field == nullptr) {
        // Here an unknown number ends the key instead of raising. Numbers 1, 99, 2 with no field
        // 99 leave a primary index on field 1 alone, or none at all if 99 came first.
        if (primary && AllowEmptyPrimary) break;
        RaiseEngineError(kInvalidIndexField, TableName, std::to_string(number), indexName);
      }
      if (field->FieldType == kFieldBlob) {
        RaiseEngineError(kInvalidIndexFieldType, TableName, {}, indexName);
      }
      index.FieldTypes[count] = field->FieldType;
      keyLength += field->PhysicalSize + 1;
    }
    // The limit applies before the suffix of a non-unique index is added: fields adding up to 524
    // pass, and such an index then ends with a key length of 528. A length of 0 means no key field
    // was found, since each one adds at least 1.
    if (keyLength > kMaxIndexKeyLength || (keyLength == 0 && !(primary && AllowEmptyPrimary))) {
      RaiseEngineError(kInvalidKeySize, TableName, {}, indexName);
    }
    if (!index.Unique) keyLength += static_cast<std::int32_t>(kKeySuffixLength);
    // Numbers past the end of the list are not key fields.
    for (std::size_t k = count; k < kMaxKeyFields; ++k) {
      index.FieldNumbers[k] = 0;
      index.FieldTypes[k] = 0;
    }
    index.IndexFieldCount = static_cast<std::uint8_t>(count);
    index.KeyLength = static_cast<std::uint16_t>(keyLength);
    // Page numbers a caller's descriptor may still carry from an existing index are dropped.
    index.RootPage = 0;
    index.FreePageHead = 0;
  }
}

// Names and record offsets are not compared, so renaming a field or moving it within the record
// does not count as a change.
bool FieldDefinitionsDiffer(const TFieldDescriptor& Old, const TFieldDescriptor& New) {
  return Old.FieldNo != New.FieldNo || Old.FieldType != New.FieldType ||
         Old.SubType != New.SubType || Old.PhysicalSize != New.PhysicalSize ||
         Old.PhysicalScale != New.PhysicalScale || Old.Required != New.Required ||
         Old.CharCase != New.CharCase || !SameText(Old.DefaultValue, New.DefaultValue) ||
         !SameText(Old.MinValue, New.MinValue) || !SameText(Old.MaxValue, New.MaxValue);
}

bool IndexDefinitionDiffers(std::string_view TableName, const TIndexDef& Old, const TIndexDef& New,
                            const std::vector<TFieldDescriptor>& OldFields,
                            const std::vector<TFieldDescriptor>& NewFields) {
  // Key lengths and field counts are filled in by ValidateIndexDefinitions, so the new index must
  // have been through it. Equal counts also let the loop below walk the new key alone. The index
  // name plays no part.
  if (Old.KeyLength != New.KeyLength || Old.IndexFieldCount != New.IndexFieldCount ||
      Old.Descending != New.Descending || Old.CaseInsensitive != New.CaseInsensitive ||
      Old.Unique != New.Unique || Old.Compression != New.Compression) {
    return true;
  }
  for (std::size_t k = 0; k < kMaxKeyFields && New.FieldNumbers[k] != 0; ++k) {
    const std::uint16_t number = New.FieldNumbers[k];
    const TFieldDescriptor* field = FindFieldByNo(NewFields, number);
    // Looked up before the old key is compared, so a missing field raises here rather than passing
    // as a mere difference.
    if (field == nullptr) {
      RaiseEngineError(kInvalidFieldNumber, TableName, std::to_string(number));
    }
    // Position matters: a key on fields 1, 2 differs from one on 2, 1.
    if (Old.FieldNumbers[k] != number) return true;
    const TFieldDescriptor* oldField = FindFieldByNo(OldFields, number);
    if (oldField == nullptr || FieldDefinitionsDiffer(*oldField, *field)) return true;
  }
  return false;
}

// --- Table-level operations of the cursor ---

void TDataCursor::CreateTable(std::uint16_t LanguageId, std::uint16_t SortId,
                              std::uint16_t UserMajorVersion, std::uint16_t UserMinorVersion,
                              bool Encrypted, std::string_view Password,
                              std::string_view Description, std::int32_t BlobBlockSize,
                              std::vector<TFieldDescriptor> Fields, std::vector<TIndexDef> Indexes,
                              bool AllowEmptyPrimary, bool Overwrite) {
  CheckClosed();
  CheckExclusive();
  CheckWritable();
  // Declared outside the try block so that it still exists while the handler's Close runs.
  TTemporaryPassword password(*Session(), Password, Encrypted);
  try {
    ValidateTableDefinition(ErrorName(), LanguageId, SortId, Encrypted, Password, BlobBlockSize, 0,
                            Fields, Indexes, AllowEmptyPrimary, resultSetMode_);
    // Tested after the definition, so a faulty definition is reported even when the table already
    // exists.
    if (!Overwrite && directory_->TableExists(tableName_, inMemory_)) Raise(kTableExists);
    TTableDefinition definition;
    definition.LanguageId = LanguageId;
    definition.SortId = SortId;
    definition.BlobBlockSize = BlobBlockSize;
    definition.Description = std::string(Description);
    definition.Encrypted = Encrypted;
    definition.Password = Encrypted ? Trim(Password) : std::string();
    definition.UserMajorVersion = UserMajorVersion;
    definition.UserMinorVersion = UserMinorVersion;
    definition.Fields = std::move(Fields);
    definition.Indexes = std::move(Indexes);
    TDataTable* table = nullptr;
    const std::int32_t result = directory_->CreateTable(
        tableName_, definition, {.InMemory = inMemory_, .Temporary = temporary_}, table);
    // Wiped before the result is checked, because CheckResult may raise and leave this function.
    SecureWipe(definition.Password);
    CheckResult(result);
    // Handed to the cursor before anything else can fail, so that Close has the table to work on.
    table_ = table;
    if (openOnCreate_ && temporary_) {
      // Nothing is read back: the table's state is what the files (on disk
      // or in memory) will hold.
      table->DeleteCreatedFilesOnClose();
      SetUpOpenTable(true);
      return;
    }
    // Closing the new table writes its headers and descriptors and releases it.
    isOpen_ = true;
    Close(false);
  } catch (...) {
    // Reached by every failure from the validation on, even before a table was made; the caller
    // then gets the original exception.
    Close(true);
    throw;
  }
}

void TDataCursor::DeleteTable() {
  CheckClosed();
  CheckResult(directory_->DeleteTable(tableName_, inMemory_));
}

void TDataCursor::RenameTable(std::string_view NewName) {
  CheckClosed();
  CheckResult(directory_->RenameTable(tableName_, NewName, {.InMemory = inMemory_}));
}

void TDataCursor::BackupTable() {
  CheckClosed();
  // The table keeps its own name as the target; ToBackup is what sets this apart from a rename.
  CheckResult(
      directory_->RenameTable(tableName_, tableName_, {.ToBackup = true, .InMemory = inMemory_}));
}

void TDataCursor::BackupIndex() {
  CheckExclusive();
  CheckWritable();
  RequireOpen();
  table_->BackupIndexFile();
}

void TDataCursor::RestoreIndex(bool KeepCurrent, bool DeleteBackup) {
  CheckExclusive();
  RequireOpen();
  table_->RestoreIndexFile(KeepCurrent, DeleteBackup);
}

void TDataCursor::EmptyTable() {
  CheckExclusive();
  CheckWritable();
  RequireOpen();
  deferredLiveKeys_.clear();
  table_->Empty();
  StoreChangeCounts();
  // The record-order view and the filters' bitmaps described the old slots.
  visibleRecords_->SetSize(0);
  rangeRecords_->SetSize(0);
  liveRecords_->SetSize(0);
  for (const std::unique_ptr<TFilter>& filter : filters_) filter->Bitmap().SetSize(0);
  visibleCount_ = 0;
  // No records: the range is empty and the cursor before the first record.
  rangeFirst_ = 1;
  // With the first at 1 and the last at 0, last - first + 1 gives 0 records.
  rangeLast_ = 0;
  position_ = 0;
  atBOF_ = true;
  atEOF_ = false;
}

void TDataCursor::SortTable(std::span<const TFieldDescriptor> SortFields, bool CaseInsensitive) {
  TSortOptions Options;
  Options.CaseInsensitive = CaseInsensitive;
  SortTable(SortFields, Options);
}

void TDataCursor::SortTable(std::span<const TFieldDescriptor> SortFields,
                            const TSortOptions& Options) {
  CheckExclusive();
  RequireOpen();
  // A table with a primary or any secondary index is left in its present order, without an error
  // to tell the caller.
  if (!table_->IndexFile().NoPrimaryIndex() || table_->SecondaryIndexCount() > 0) return;
  // Each optional callback goes with a flag saying whether it is set, so an empty one is passed as
  // absent.
  SortRecords(table_->DataFile(), &table_->IndexFile(), Session()->GetPrivateDir(), SortFields,
              Options.HavingTest, static_cast<bool>(Options.HavingTest), Options.FinishGroup,
              static_cast<bool>(Options.FinishGroup), Options.AccumulateRow, Options.Grouping,
              Options.Query, Options.Distinct, Options.CaseInsensitive);
  // DISTINCT and grouping leave fewer slots: the record-order view and the
  // filters' bitmaps are built again over the records as they are now.
  StoreChangeCounts();
  RefreshRange();
  // The old position may now hold a different record or lie past the last one.
  position_ = 0;
  atBOF_ = true;
  atEOF_ = false;
}

}  // namespace norvik
