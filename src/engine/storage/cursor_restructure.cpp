// Table restructure: a table takes a new definition with its records kept.
//
// Three ways, the cheapest that serves: when no field and no index changes,
// only the descriptors and header values are rewritten; when the fields stay
// but indexes change, only those indexes are built again in place; otherwise
// a new table is built beside the old one, in the old table's own folder
// under a temporary name, every record is copied and converted, and the new
// files take the old ones' place.
//
// The in-place ways run in one transaction of the table, so that an
// abandoned or failed restructure leaves the files as they were. The full
// rebuild touches the old files only at the end, by renames that are undone
// when one of them fails; renames never leave the folder, so they never
// cross file systems.

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/cursor_scopes.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/field_types.h"
#include "engine/storage/file_layer.h"
#include "engine/storage/language_settings.h"
#include "engine/storage/scramble.h"
#include "engine/storage/table_creation.h"
#include "engine/storage/temporary_password.h"
#include "engine/storage/text_utils.h"
#include "engine/storage/value_conversion.h"
#include "platform/core/conversions.h"
#include "platform/data/saved_value.h"

namespace norvik {

namespace {

enum class TRestructureWay { DescriptorsOnly, Indexes, Full };

constexpr std::array<const char*, 3> kTableExtensions = {".DAT", ".IDX", ".BLB"};
constexpr std::array<const char*, 3> kBackupExtensions = {".DBK", ".IBK", ".BBK"};

// The name a problem or an error gives for an index.
std::string IndexNameOf(std::string_view Name) {
  return Name.empty() ? std::string("Primary") : std::string(Name);
}

// The problem an engine error of one record is; none for failures of the
// files themselves (reading, writing, locks, damage, the operating system),
// which end the restructure.
std::optional<TRestructureProblem> ProblemOf(std::uint16_t Code) {
  switch (Code) {
    case kDuplicateKey:
      return TRestructureProblem::DuplicateKey;
    case kBelowMinimum:
    case kAboveMaximum:
    case kValueRequired:
      return TRestructureProblem::FieldRule;
    default:
      break;
  }
  const bool fileFailure = (Code >= kHeaderCorrupt && Code <= kIndexPagesCorrupt) ||
                           (Code >= kReadError && Code <= kHeaderAccessError) ||
                           Code == kTableFull || (Code >= kTableLocked && Code <= kRecordInUse) ||
                           (Code >= kInvalidPath && Code <= kUnknownOsError);
  if (fileFailure) return std::nullopt;
  return TRestructureProblem::WriteFailed;
}

// Renames of table files, undone newest first unless kept, so that a
// failure half-way through putting the new table in place puts the old one
// back.
class TFileMoves {
 public:
  TFileMoves(TFileList& Registry, bool InMemory) : registry_(Registry), inMemory_(InMemory) {}
  ~TFileMoves() {
    if (kept_) return;
    for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
      registry_.RenameFile(move->To, inMemory_, move->From);
    }
  }
  TFileMoves(const TFileMoves&) = delete;
  TFileMoves& operator=(const TFileMoves&) = delete;

  void Move(const std::string& From, const std::string& To) {
    const std::int32_t result = registry_.RenameFile(From, inMemory_, To);
    if (result < 0) {
      RaiseEngineError(static_cast<std::uint16_t>(-result), ExtractBareTableName(From));
    }
    moves_.push_back({From, To});
  }
  void Keep() { kept_ = true; }

 private:
  struct TMove {
    std::string From;
    std::string To;
  };
  TFileList& registry_;
  bool inMemory_;
  std::vector<TMove> moves_;
  bool kept_ = false;
};

// Deletes whichever of a table's files exist, a rollback journal left by a
// failed write included; failures are ignored (what is left is a table
// nobody uses).
void DeleteFilesQuietly(TFileList& Registry, const std::string& Base, bool InMemory) {
  for (const char* extension : {".DAT", ".IDX", ".BLB", ".JNL"}) {
    const std::string name = ForceFileExtension(Base, extension);
    if (Registry.FileExists(name, InMemory)) Registry.DeleteFile(name, InMemory);
  }
}

void RaiseIfCode(std::uint16_t Code, std::string_view TableName) {
  if (Code != 0) RaiseEngineError(Code, TableName);
}

}  // namespace

// Tells the problem handler while it listens. Outside the file-local
// namespace, as a member of the restructure class below.
class TProblemReports {
 public:
  explicit TProblemReports(const TRestructureProblemHandler& Handler) : handler_(Handler) {}

  // Whether the restructure goes on. Without a handler only a dropped field
  // does: the caller asked for it, while any other problem would lose or
  // change a record unnoticed.
  bool GoOn(TRestructureProblem Kind, std::string_view Name) {
    if (!handler_) return Kind == TRestructureProblem::FieldDropped;
    if (stopReporting_) return true;
    bool goOn = true;
    handler_(Kind, Name, stopReporting_, goOn);
    return goOn;
  }
  // No handler decides: a problem that stops the restructure is its failure.
  bool Unattended() const { return !handler_; }

 private:
  const TRestructureProblemHandler& handler_;
  bool stopReporting_ = false;
};

// The steps of one restructure on the open cursor of the old table.
class TTableRestructure {
 public:
  TTableRestructure(TDataCursor& Cursor, TRestructureOptions& Options)
      : cursor_(Cursor),
        table_(*Cursor.table_),
        options_(Options),
        definition_(Options.Definition),
        oldFields_(Cursor.fields_.Fields()),
        reports_(Cursor.restructureProblemHandler_) {}

  void Run() {
    if (options_.LastAutoInc == -1) options_.LastAutoInc = cursor_.GetLastAutoInc();
    if (definition_.Indexes.empty()) definition_.Indexes.emplace_back();
    ValidateTableDefinition(cursor_.ErrorName(), definition_.LanguageId, definition_.SortId,
                            definition_.Encrypted, definition_.Password, definition_.BlobBlockSize,
                            options_.LastAutoInc, definition_.Fields, definition_.Indexes, true);
    std::string password = definition_.Encrypted ? Trim(definition_.Password) : std::string();
    SecureWipe(definition_.Password);
    definition_.Password = std::move(password);
    const TRestructureWay way = ChooseWay();
    if (way == TRestructureWay::Full) {
      FullRebuild();
    } else {
      RestructureInPlace(way == TRestructureWay::Indexes);
    }
  }

 private:
  // --- Choosing the way ---

  TRestructureWay ChooseWay() const {
    const std::int32_t oldBlockSize =
        table_.BlobBlockSize() == 0 ? kDefaultBlobBlockSize : table_.BlobBlockSize();
    if (definition_.Encrypted != table_.Encrypted() || definition_.BlobBlockSize != oldBlockSize ||
        definition_.LanguageId != table_.LanguageId() || definition_.SortId != table_.SortId() ||
        definition_.Fields.size() != oldFields_.size()) {
      return TRestructureWay::Full;
    }
    for (std::size_t i = 0; i < oldFields_.size(); ++i) {
      if (FieldDefinitionsDiffer(oldFields_[i], definition_.Fields[i]))
        return TRestructureWay::Full;
    }
    const int oldCount = table_.SecondaryIndexCount();
    if (oldCount != NewIndexCount()) return TRestructureWay::Indexes;
    for (int slot = 0; slot <= oldCount; ++slot) {
      if (IndexSlotDiffers(slot)) return TRestructureWay::Indexes;
    }
    return TRestructureWay::DescriptorsOnly;
  }

  int NewIndexCount() const { return static_cast<int>(definition_.Indexes.size()) - 1; }

  bool IndexSlotDiffers(int Slot) const {
    const TIndexFile& file = table_.IndexFile();
    const TIndexDef& wanted = definition_.Indexes[static_cast<std::size_t>(Slot)];
    if (Slot == 0) {
      const bool had = !file.NoPrimaryIndex();
      if (had != (wanted.IndexFieldCount > 0)) return true;
      if (!had) return false;
    }
    return IndexDefinitionDiffers(cursor_.ErrorName(), file.GetIndexDef(Slot), wanted, oldFields_,
                                  definition_.Fields);
  }

  // --- Descriptors only, and indexes in place ---

  void RestructureInPlace(bool RebuildIndexes) {
    bool done = false;
    try {
      if (RebuildIndexes) cursor_.BackupIndex();
      // Joined to a running transaction, the changes go with it.
      std::optional<TTableTransaction> transaction;
      if (!table_.InTransaction()) transaction.emplace(table_);
      done = !RebuildIndexes || RebuildChangedIndexes();
      if (done) {
        RewriteDescriptors();
        if (transaction) transaction->Commit();
      }
    } catch (...) {
      ForgetChanges(RebuildIndexes);
      throw;
    }
    if (!done) {
      ForgetChanges(RebuildIndexes);
      return;
    }
    if (RebuildIndexes && options_.NoBackup) cursor_.RestoreIndex(true, true);
  }

  // After a rollback, or a commit that failed: the transaction kept every
  // change from the files (a commit cut short leaves its journal for the
  // next open), so the caches read them again and nothing is left to be
  // written on close; the index file's backup copy goes.
  void ForgetChanges(bool IndexBackupMade) {
    try {
      cursor_.DiscardBuffers(true);
    } catch (...) {
    }
    if (!IndexBackupMade) return;
    try {
      cursor_.RestoreIndex(true, true);
    } catch (...) {
    }
  }

  void RewriteDescriptors() {
    TDataFile& data = table_.DataFile();
    for (std::size_t i = 0; i < definition_.Fields.size(); ++i) {
      data.UpdateFieldDescriptor(static_cast<std::int32_t>(i + 1), definition_.Fields[i]);
    }
    RenameIndexes();
    data.SetTableInfo(definition_.Password, definition_.Description, definition_.UserMajorVersion,
                      definition_.UserMinorVersion, options_.LastAutoInc);
    table_.MarkHeadersChanged({.Data = true, .Index = true});
  }

  // Names and key field numbers of the indexes the table has.
  void RenameIndexes() {
    const int count = std::min(table_.SecondaryIndexCount(), NewIndexCount());
    for (int slot = 0; slot <= count; ++slot) {
      if (slot == 0 && table_.IndexFile().NoPrimaryIndex()) continue;
      cursor_.WriteIndexFields(slot, definition_.Indexes[static_cast<std::size_t>(slot)]);
    }
  }

  // False when abandoned.
  bool RebuildChangedIndexes() {
    TIndexFile& file = table_.IndexFile();
    const int oldCount = file.SecondaryIndexCount();
    const int newCount = NewIndexCount();
    const int common = std::min(oldCount, newCount);
    std::vector<bool> differs(static_cast<std::size_t>(common) + 1);
    for (int slot = 0; slot <= common; ++slot) {
      differs[static_cast<std::size_t>(slot)] = IndexSlotDiffers(slot);
    }
    for (int slot = oldCount; slot > newCount; --slot) {
      cursor_.DeleteIndexNo(slot, TIndexRemoval::RemoveDefinition);
    }
    std::vector<std::uint8_t> building;
    for (int slot = 0; slot <= common; ++slot) {
      const TIndexDef& wanted = definition_.Indexes[static_cast<std::size_t>(slot)];
      if (!differs[static_cast<std::size_t>(slot)]) continue;
      cursor_.DeleteIndexNo(slot, TIndexRemoval::KeepDefinition);
      if (slot == 0) {
        cursor_.SetNoPrimaryIndex(wanted.IndexFieldCount == 0);
        if (wanted.IndexFieldCount == 0) continue;
      }
      cursor_.WriteIndexDescriptor(slot, wanted);
      building.push_back(static_cast<std::uint8_t>(slot));
    }
    // Renamed first, so that an added index may take a name an old one gives up.
    RenameIndexes();
    for (int slot = oldCount + 1; slot <= newCount; ++slot) {
      file.AddSecondaryIndex(definition_.Indexes[static_cast<std::size_t>(slot)]);
      building.push_back(static_cast<std::uint8_t>(slot));
    }
    cursor_.SetIndexCount(newCount);
    return BuildIndexes(building);
  }

  bool BuildIndexes(const std::vector<std::uint8_t>& Building) {
    TDataFile& data = table_.DataFile();
    const std::int32_t slots = data.RecordCount();
    if (Building.empty() || slots == 0) return true;
    TCursorIndexScope index(cursor_);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(data.RecordSize()));
    std::vector<std::uint8_t> key(kRangeKeySize, 0);
    for (std::int32_t n = 1; n <= slots; ++n) {
      data.CopyRecordStepping(nullptr, n, TReadDirection::Forward, record.data(), record.size());
      if (record[0] == 0 && !KeyRecord(n, record.data(), key.data(), Building, index)) {
        return false;
      }
      Progress(n, slots);
    }
    table_.MarkHeadersChanged({.Index = true});
    return true;
  }

  // Every unique index being built is checked before any takes the key; a
  // record that breaks one is removed when the restructure goes on.
  bool KeyRecord(std::int32_t RecordNo, const std::uint8_t* Record, std::uint8_t* Key,
                 const std::vector<std::uint8_t>& Building, TCursorIndexScope& Index) {
    for (const std::uint8_t slot : Building) {
      Index.Switch(slot);
      if (!cursor_.unique_) continue;
      cursor_.BuildKey(Record, Key);
      if (!cursor_.KeyExists(Key)) continue;
      const std::string name = IndexNameOf(definition_.Indexes[slot].IndexName);
      if (!reports_.GoOn(TRestructureProblem::DuplicateKey, name)) {
        if (reports_.Unattended()) RaiseEngineError(kDuplicateKey, cursor_.ErrorName(), {}, name);
        return false;
      }
      cursor_.RemoveRecordForViolation(RecordNo, Record, Building);
      return true;
    }
    for (const std::uint8_t slot : Building) {
      Index.Switch(slot);
      cursor_.BuildKey(Record, Key);
      cursor_.InsertKey(Key, RecordNo);
    }
    return true;
  }

  void Progress(std::int32_t RecordNo, std::int32_t Slots) const {
    if (!cursor_.restructureProgressHandler_) return;
    cursor_.restructureProgressHandler_(RecordNo,
                                        static_cast<int>(std::int64_t{RecordNo} * 100 / Slots));
  }

  // --- Full rebuild ---

  void FullRebuild() {
    TDataDirectory& directory = *cursor_.directory_;
    const bool inMemory = cursor_.inMemory_;
    TFileList& registry = cursor_.Session()->Registry();
    const std::string newName = directory.GetTempTableName(inMemory);
    if (newName.empty()) cursor_.Raise(kTableExists);
    const std::string folder = inMemory ? std::string() : directory.Path();
    TDataCursor target(&directory);
    bool placed = false;
    try {
      target.SetTableName(newName);
      target.SetExclusive(true);
      target.SetInMemory(inMemory);
      target.SetRestructuring(true);
      CreateNewTable(target);
      // The copy may hold a password the user has not entered.
      const TTemporaryPassword password(*cursor_.Session(), definition_.Password,
                                        definition_.Encrypted);
      target.Open();
      target.SetNoAutoInc(true);
      if (!CopyRecords(target)) {
        target.Close(true);
        DeleteFilesQuietly(registry, folder + newName, inMemory);
        return;
      }
      target.SetLastAutoInc(options_.LastAutoInc);
      target.Close(false);
      cursor_.Close(false);
      PutInPlace(folder + newName);
      placed = true;
    } catch (...) {
      if (!placed) {
        try {
          target.Close(true);
        } catch (...) {
        }
        DeleteFilesQuietly(registry, folder + newName, inMemory);
      }
      throw;
    }
  }

  // The new table's fields are numbered by their place and its indexes
  // follow; NewNumbers_ maps a field number of the definition to the new one.
  void CreateNewTable(TDataCursor& Target) {
    std::vector<TFieldDescriptor> fields = definition_.Fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      fields[i].FieldNo = static_cast<std::int16_t>(i + 1);
    }
    std::vector<TIndexDef> indexes = definition_.Indexes;
    for (TIndexDef& index : indexes) {
      for (std::size_t k = 0; k < index.IndexFieldCount; ++k) {
        index.FieldNumbers[k] = static_cast<std::uint16_t>(NewPlace(index.FieldNumbers[k]) + 1);
      }
    }
    Target.CreateTable(definition_.LanguageId, definition_.SortId, definition_.UserMajorVersion,
                       definition_.UserMinorVersion, definition_.Encrypted, definition_.Password,
                       definition_.Description, definition_.BlobBlockSize, std::move(fields),
                       std::move(indexes), true, true);
  }

  // The place (0-based) in the new definition of the field numbered FieldNo
  // there; -1 for none.
  int NewPlace(int FieldNo) const {
    for (std::size_t i = 0; i < definition_.Fields.size(); ++i) {
      if (definition_.Fields[i].FieldNo == FieldNo) return static_cast<int>(i);
    }
    return -1;
  }

  // What becomes of one old field: nullptr when it is dropped.
  struct TFieldCopy {
    const TFieldDescriptor* Old = nullptr;
    const TFieldDescriptor* New = nullptr;
  };

  // False when abandoned.
  bool CopyRecords(TDataCursor& Target) {
    std::vector<TFieldCopy> copies;
    for (const TFieldDescriptor& old : cursor_.fields_.Fields()) {
      const int place = NewPlace(old.FieldNo);
      copies.push_back({&old, place < 0 ? nullptr : &Target.fields_.GetTableFieldDesc(place + 1)});
    }
    const TLanguageSettings settings =
        BuildLanguageSettings(definition_.LanguageId, definition_.SortId);
    TDataFile& data = table_.DataFile();
    std::vector<std::uint8_t> oldRecord(static_cast<std::size_t>(data.RecordSize()));
    std::vector<std::uint8_t> newRecord(static_cast<std::size_t>(Target.GetRecordSize()));
    const std::int32_t slots = data.RecordCount();
    for (std::int32_t n = 1; n <= slots; ++n) {
      data.CopyRecordStepping(nullptr, n, TReadDirection::Forward, oldRecord.data(),
                              oldRecord.size());
      if (oldRecord[0] == 0 &&
          !CopyRecord(Target, copies, settings, oldRecord.data(), newRecord.data())) {
        return false;
      }
      Progress(n, slots);
    }
    return true;
  }

  // False when abandoned; raises when no handler decides and the record would
  // lose a value.
  bool CopyRecord(TDataCursor& Target, const std::vector<TFieldCopy>& Copies,
                  const TLanguageSettings& Settings, std::uint8_t* OldRecord,
                  std::uint8_t* NewRecord) {
    Target.InitRecord(NewRecord);
    bool autoIncCarried = false;
    std::array<std::uint8_t, kMaxFieldValueSize + 5> value{};
    const auto conversionFailed = [&](const TFieldDescriptor& Field) {
      if (reports_.GoOn(TRestructureProblem::ConversionFailed, Field.FieldName)) return true;
      if (reports_.Unattended()) {
        RaiseEngineError(kInvalidFieldDefinition, cursor_.ErrorName(), Field.FieldName);
      }
      return false;
    };
    for (const TFieldCopy& copy : Copies) {
      const TFieldDescriptor& old = *copy.Old;
      if (copy.New == nullptr) {
        if (!reports_.GoOn(TRestructureProblem::FieldDropped, old.FieldName)) return false;
        continue;
      }
      const TFieldDescriptor& field = *copy.New;
      bool isNull = true;
      value.fill(0);
      cursor_.fields_.ReadField(old, OldRecord, isNull, value.data());
      if (isNull) continue;
      if (old.FieldType == kFieldBlob || field.FieldType == kFieldBlob) {
        // A BLOB goes only into a BLOB; any other value would be taken for a
        // block reference.
        if (old.FieldType == field.FieldType) {
          CopyBlob(Target, old, field, OldRecord, NewRecord);
        } else if (!conversionFailed(field)) {
          return false;
        }
        continue;
      }
      if ((old.FieldType != field.FieldType || old.PhysicalSize != field.PhysicalSize ||
           old.PhysicalScale != field.PhysicalScale) &&
          !ConvertFieldValue(old.FieldType, old.PhysicalSize, old.PhysicalScale, field.FieldType,
                             field.PhysicalSize, field.PhysicalScale, value, Settings) &&
          !conversionFailed(field)) {
        return false;
      }
      // Written as far as it converted.
      Target.fields_.WriteField(field, NewRecord, true, value.data());
      if (field.IsAutoInc()) autoIncCarried = true;
    }
    if (!autoIncCarried) {
      TDataCursor::SetRecordAutoIncValue(NewRecord, TDataCursor::GetRecordAutoIncValue(OldRecord));
    }
    try {
      Target.InsertRecord(NewRecord, {.Resync = false});
    } catch (const ETesselEngineError& error) {
      Target.FreeBlobBuffers(TBlobRelease::EngineOwned);
      const std::optional<TRestructureProblem> kind =
          ProblemOf(static_cast<std::uint16_t>(error.ErrorCode()));
      if (!kind) throw;
      const std::string name = *kind == TRestructureProblem::DuplicateKey
                                   ? IndexNameOf(GetErrorContextName(kErrorContextIndex))
                               : *kind == TRestructureProblem::FieldRule
                                   ? GetErrorContextName(kErrorContextField)
                                   : std::string();
      if (!reports_.GoOn(*kind, name)) {
        if (reports_.Unattended()) throw;
        return false;
      }
    }
    return true;
  }

  void CopyBlob(TDataCursor& Target, const TFieldDescriptor& Old, const TFieldDescriptor& New,
                std::uint8_t* OldRecord, std::uint8_t* NewRecord) {
    const std::string tableName = cursor_.ErrorName();
    const TBlobField from{
        .FieldNo = Old.FieldNo, .Record = OldRecord, .Numbering = TFieldNumbering::Table};
    RaiseIfCode(cursor_.OpenBlob(from, TBlobOwner::Engine, TBlobMode::Read), tableName);
    std::vector<std::uint8_t> content;
    try {
      std::uint32_t size = 0;
      RaiseIfCode(cursor_.GetBlobSize(from, size), tableName);
      content.resize(size);
      std::uint32_t count = 0;
      if (size > 0) {
        RaiseIfCode(cursor_.ReadBlob(from, count, size, content.data(), 0), tableName);
      }
    } catch (...) {
      cursor_.FreeBlob(from, TBlobOwner::Engine);
      throw;
    }
    cursor_.FreeBlob(from, TBlobOwner::Engine);
    const TBlobField to{
        .FieldNo = New.FieldNo, .Record = NewRecord, .Numbering = TFieldNumbering::Table};
    RaiseIfCode(Target.OpenBlob(to, TBlobOwner::Engine, TBlobMode::Change), tableName);
    if (!content.empty()) {
      RaiseIfCode(
          Target.WriteBlob(to, static_cast<std::uint32_t>(content.size()), content.data(), 0),
          tableName);
    }
  }

  // The old files step aside (to the backups, or to a temporary name when
  // they are not kept), then the new files take the table's name; a failure
  // on the way moves every file back.
  void PutInPlace(const std::string& NewBase) {
    TDataDirectory& directory = *cursor_.directory_;
    TFileList& registry = cursor_.Session()->Registry();
    const bool inMemory = cursor_.inMemory_;
    const std::string folder = inMemory ? std::string() : directory.Path();
    const std::string oldBase = folder + cursor_.tableName_;
    const bool keepOld = !inMemory && !options_.NoBackup;
    std::string asideBase = oldBase;
    const std::array<const char*, 3>& asideExtensions =
        keepOld ? kBackupExtensions : kTableExtensions;
    if (keepOld) {
      for (const char* extension : kBackupExtensions) {
        const std::string backup = ForceFileExtension(oldBase, extension);
        if (!registry.FileExists(backup, inMemory)) continue;
        const std::int32_t result = registry.DeleteFile(backup, inMemory);
        if (result < 0) RaiseEngineError(static_cast<std::uint16_t>(-result), backup);
      }
    } else {
      const std::string reserved = directory.GetTempTableName(inMemory);
      if (reserved.empty()) cursor_.Raise(kTableExists);
      asideBase = folder + reserved;
      // The name was reserved by creating its .DAT; a rename never replaces a file.
      registry.DeleteFile(asideBase, inMemory);
    }
    {
      TFileMoves moves(registry, inMemory);
      for (std::size_t i = 0; i < kTableExtensions.size(); ++i) {
        const std::string name = ForceFileExtension(oldBase, kTableExtensions[i]);
        if (registry.FileExists(name, inMemory)) {
          moves.Move(name, ForceFileExtension(asideBase, asideExtensions[i]));
        }
      }
      for (const char* extension : kTableExtensions) {
        const std::string name = ForceFileExtension(NewBase, extension);
        if (registry.FileExists(name, inMemory)) {
          moves.Move(name, ForceFileExtension(oldBase, extension));
        }
      }
      moves.Keep();
    }
    if (!keepOld) DeleteFilesQuietly(registry, asideBase, inMemory);
  }

  TDataCursor& cursor_;
  TDataTable& table_;
  TRestructureOptions& options_;
  TTableDefinition& definition_;
  // The old table's fields, as the cursor opened them.
  std::vector<TFieldDescriptor> oldFields_;
  TProblemReports reports_;
};

void TDataCursor::RestructureTable(TRestructureOptions Options) {
  CheckClosed();
  CheckExclusive();
  CheckWritable();
  struct TWipe {
    std::string& Secret;
    ~TWipe() { SecureWipe(Secret); }
  } wipe{Options.Definition.Password};
  const TSavedValue<bool> restructuring(restructuring_, true);
  Open();
  try {
    TTableRestructure(*this, Options).Run();
  } catch (...) {
    try {
      Close(false);
    } catch (...) {
      // The restructure's own failure is the one to report.
    }
    throw;
  }
  Close(false);
}

void TDataCursor::RemoveRecordForViolation(std::int32_t RecordNo, const std::uint8_t* Record,
                                           std::span<const std::uint8_t> IndexesBeingBuilt) {
  RequireOpen();
  TDataFile& file = table_->DataFile();
  if (table_->HasBlobFields()) {
    // Cutting every BLOB to nothing frees its blocks; the copy keeps the
    // record's own references.
    std::vector<std::uint8_t> copy(Record, Record + file.RecordSize());
    ReleaseBlobsOfRecord(copy.data());
    CommitChangedBlobs();
    FreeBlobBuffers(TBlobRelease::EngineOwned);
  }
  TCursorIndexScope index(*this);
  std::vector<std::uint8_t> key(kRangeKeySize, 0);
  const auto holdsKey = [&](int Slot) {
    if (Slot == 0 && table_->IndexFile().NoPrimaryIndex()) return false;
    return std::find(IndexesBeingBuilt.begin(), IndexesBeingBuilt.end(), Slot) ==
           IndexesBeingBuilt.end();
  };
  for (int slot = 0; slot <= table_->SecondaryIndexCount(); ++slot) {
    if (!holdsKey(slot)) continue;
    index.Switch(static_cast<std::uint8_t>(slot));
    BuildKey(Record, key.data());
    DeleteKeyChecked(key.data(), RecordNo);
  }
  index.Switch(static_cast<std::uint8_t>(kDeletedSlotsIndex));
  std::uint8_t liveKey[5];
  std::uint8_t freeKey[5];
  BuildDeletedSlotKey(Record, liveKey);
  liveKey[0] = 0;
  std::memcpy(freeKey, liveKey, sizeof freeKey);
  freeKey[0] = 1;
  ReplaceKey(liveKey, freeKey, RecordNo);
  TRecordPin record(file);
  while (!file.GetRecord(this, RecordNo, record.Slot())) {
  }
  file.DeleteRecord(record.Get());
  record->MarkDirty();
  record.Release();
  DecrementRecordCount();
  table_->MarkHeadersChanged({.Data = true, .Index = true});
}

void TDataCursor::SetIndexCount(int Count) {
  RequireOpen();
  table_->IndexFile().SetSecondaryIndexCount(Count);
  table_->MarkHeadersChanged({.Index = true});
}

void TDataCursor::SetNoPrimaryIndex(bool Flag) {
  RequireOpen();
  table_->IndexFile().SetNoPrimaryIndex(Flag);
  table_->MarkHeadersChanged({.Index = true});
}

void TDataCursor::DiscardBuffers(bool Reread) {
  RequireOpen();
  table_->DiscardBuffers({.Reread = Reread, .Uncommitted = true});
  if (Reread) table_->DataFile().ReadFieldDescriptors();
  StoreChangeCounts();
}

}  // namespace norvik
