#pragma once

// TDataCursor: the engine's cursor, one open view of one table with its own
// current index, position and record buffer. The dataset layer, the SQL
// executor and the engine itself create cursors, set their options while they
// are closed, open them on the shared open table of their directory
// (data_table.h), and close and free them.
//
// Opening checks the table's file headers on the table's first open, asks
// for the password of a scrambled table until the session holds it, and
// installs the cursor's field list (record_fields.h). A cursor that is closed
// answers header questions (language, versions, BLOB block size, description)
// by reading the data file's header from disk.
//
// The cursor is what the lower layers read through: the record cache, the
// B-tree and the BLOB file ask it to look for other processes' changes, and
// filters and SQL read its fields through TRecordFieldSource.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/blob_file.h"
#include "engine/storage/btree_page.h"
#include "engine/storage/data_file.h"
#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/expression_typing.h"
#include "engine/storage/index_file.h"
#include "engine/storage/key_encoding.h"
#include "engine/storage/languages.h"
#include "engine/storage/record_fields.h"
#include "engine/storage/record_sort.h"
#include "engine/storage/record_store.h"
#include "engine/storage/records_bitmap.h"

namespace norvik {

class TDataDirectory;
class TDataSession;
class TDataTable;

// Index numbers of a cursor beyond the table's indexes.
inline constexpr std::uint8_t kRecordOrderIndex = 255;

// Asked for a password while a scrambled table is opened; called with the
// flag false. True: the session's password list is to be tried again.
using TPasswordHandler = std::function<bool(bool Flag)>;
// Told the record number and percentage while an index is built.
using TIndexProgressHandler = std::function<void(std::int32_t RecordNo, int Percent)>;

class TDataCursor : public TEngineObject,
                    public TRecordCursor,
                    public TBlobCursor,
                    public TIndexCursor,
                    public TRecordFieldSource,
                    public TRecordFieldsHost {
 public:
  // A closed cursor of the directory (not owned).
  explicit TDataCursor(TDataDirectory* Directory);
  // Closes (discarding a temporary table) and frees everything the cursor owns.
  virtual ~TDataCursor();
  TDataCursor(const TDataCursor&) = delete;
  TDataCursor& operator=(const TDataCursor&) = delete;

  // --- Options (10031 when changed on an open cursor) ---
  void SetExclusive(bool Flag);
  void SetJoinExclusive(bool Flag);
  void SetReadOnly(bool Flag);
  void SetInMemory(bool Flag);
  // Trimmed, with the extension ".DAT".
  void SetTableName(std::string_view Name);
  // Only 10031 when the value changes.
  void SetSourceTableMode(bool Flag);
  void SetTemporary(bool Flag);
  // Stored only while the open table has an auto-increment field.
  void SetNoAutoInc(bool Flag);
  // At any time.
  void SetResultSetMode(bool Flag) { resultSetMode_ = Flag; }
  // Set by the restructure while it opens the old and the new table: the
  // first-open header check is skipped.
  void SetRestructuring(bool Flag) { restructuring_ = Flag; }
  // The handlers hold until the next Close.
  void SetPasswordHandler(TPasswordHandler Handler) { passwordHandler_ = std::move(Handler); }
  void SetIndexProgressHandler(TIndexProgressHandler Handler) {
    indexProgressHandler_ = std::move(Handler);
  }
  // The answer of the password handler; false without one.
  bool AskPassword();

  TDataDirectory* Directory() const { return directory_; }
  TDataSession* Session() const;
  TDataTable* Table() const { return table_; }
  const std::string& TableName() const { return tableName_; }
  bool IsOpen() const { return isOpen_; }
  bool Exclusive() const { return exclusive_; }
  bool JoinExclusive() const { return joinExclusive_; }
  bool ReadOnly() const { return readOnly_; }
  bool FilesReadOnly() const { return filesReadOnly_; }
  bool InMemory() const { return inMemory_; }
  bool ResultSetMode() const { return resultSetMode_; }
  bool SourceTableMode() const { return sourceTableMode_; }
  bool Temporary() const { return temporary_; }
  bool NoAutoInc() const { return noAutoInc_; }

  // --- Lifecycle ---
  // Nothing when open. 10498 when a scrambled table's password is not given;
  // the header check of the table's first open raises 12035, 15878 or 8961.
  // Any failure after the table was obtained leaves the cursor closed.
  void Open();
  // Nothing when closed. Releases the table (DiscardTemporary: a temporary
  // table's cached changes are dropped) and clears the handlers.
  void Close(bool DiscardTemporary);

  // --- Guards of the table-level operations ---
  void CheckExclusive() const;  // 10253 unless exclusive
  void CheckWritable() const;   // 11013 when read-only
  void CheckClosed() const;     // 10031 when open

  // --- Change counters ---
  void StoreChangeCounts();
  // False for a cursor that alone uses the table or whose files are
  // read-only; otherwise whether the table's header counters moved since the
  // cursor last saw them (its copies then take the new values).
  bool ChangeCountsChanged();
  // Releases the table read lock that a read of this operation took.
  void EndRead();

  // --- Index ---
  std::uint8_t IndexNo() const { return indexNo_; }
  const std::string& IndexName() const { return indexName_; }
  std::uint16_t KeyLength() const { return keyLength_; }
  std::uint8_t KeyFieldCount() const { return keyFieldCount_; }
  bool IsRecordOrder() const;
  // The table's index file was lost and made anew at open: the table has no
  // index definitions until the program defines them again.
  bool IndexRecreated() const;
  bool NoPrimaryIndex() const;
  // The index descriptor (120 bytes); number 255 gives zeros.
  void GetIndexDesc(int IndexNo, TIndexDescriptorImage& Descriptor) const;
  // The field numbers of an index in key order.
  std::vector<std::uint16_t> GetIndexFields(int IndexNo) const;

  // --- Header information (the open table's, else read from disk) ---
  std::uint16_t GetBlobBlockSize();
  // The bytes of a block that carry data.
  std::uint16_t GetBlobDataSize();
  std::uint16_t GetLanguageId();
  std::uint16_t GetSortId();
  std::uint16_t GetUserMajorVersion();
  std::uint16_t GetUserMinorVersion();
  std::string GetDescription();
  bool IsEncrypted();
  // Empty unless the table is scrambled.
  std::string GetPassword();
  // The 127-byte header: the open table's copy, or read from disk (asking
  // for the password of a scrambled table), with the stored description and
  // password in clear.
  TDataFileHeader ReadHeader();
  // The header checks of the open table's three files.
  void ValidateHeaders();

  // --- Data header values of the open table ---
  std::int32_t GetLastAutoInc() const;
  // Marks the header changed only when the value differs.
  void SetLastAutoInc(std::int32_t Value);
  // The data header's BLOB stamp advanced; 1 follows 2147483647.
  std::int32_t NextBlobStamp();
  // The record number the next insert takes.
  std::int32_t GetNextInsertRecordNo() const;
  // The highest record number in use, deleted slots included.
  std::int32_t GetTotalRecordSlots() const;

  // --- Record buffers ---
  // The stamp word of a BLOB field (after its has-value byte and reference),
  // the field found in the cursor's list or, ByTableNo, by table field number.
  std::int32_t GetBlobStamp(int FieldNo, const std::uint8_t* Buffer, bool ByTableNo) const;
  void SetBlobStamp(int FieldNo, std::uint8_t* Buffer, bool ByTableNo, std::int32_t Stamp) const;
  static std::int32_t GetRecordAutoIncValue(const std::uint8_t* Buffer);
  static void SetRecordAutoIncValue(std::uint8_t* Buffer, std::int32_t Value);
  static std::int32_t GetRecordNumber(const std::uint8_t* Buffer);
  // The bytes of the cursor's copy of the current record.
  std::uint8_t* GetRecordBufferData();

  // --- Fields (record_fields.h) ---
  TRecordFields& Fields() { return fields_; }
  const TRecordFields& Fields() const { return fields_; }
  void GetField(int FieldNo, const std::uint8_t* Buffer, bool& IsNull, std::uint8_t* Value) const {
    fields_.GetField(FieldNo, Buffer, IsNull, Value);
  }
  void PutField(int FieldNo, std::uint8_t* Buffer, bool Force, const std::uint8_t* Value) {
    fields_.PutField(FieldNo, Buffer, Force, Value);
  }
  void GetTableField(int FieldNo, const std::uint8_t* Buffer, bool& IsNull,
                     std::uint8_t* Value) const {
    fields_.GetTableField(FieldNo, Buffer, IsNull, Value);
  }
  void PutTableField(int FieldNo, std::uint8_t* Buffer, const std::uint8_t* Value) {
    fields_.PutTableField(FieldNo, Buffer, Value);
  }
  const TFieldDescriptor& GetFieldDesc(int FieldNo) const { return fields_.GetFieldDesc(FieldNo); }
  const TFieldDescriptor& GetFieldDescByIndex(int Index) const {
    return fields_.GetFieldDesc(Index);
  }
  const TFieldDescriptor& GetTableFieldDesc(int FieldNo) const {
    return fields_.GetTableFieldDesc(FieldNo);
  }
  bool GetFieldDescByName(std::string_view Name, TFieldDescriptor& Descriptor) const {
    return fields_.GetFieldDescByName(Name, Descriptor);
  }
  void ClearRecordBuffer(std::uint8_t* Buffer) const { fields_.ClearRecordBuffer(Buffer); }
  void InitRecord(std::uint8_t* Buffer) { fields_.InitRecord(Buffer); }
  void ValidateRecord(const std::uint8_t* Buffer) { fields_.ValidateRecord(Buffer); }
  std::int32_t GetRecordSize() const { return fields_.RecordSize(); }
  int GetFieldCount() const { return fields_.Count(); }
  int GetBlobFieldCount() const;

  // --- Result fields ---
  // The field list of an SQL result (or of a clone) on an open cursor: the
  // descriptors are checked like a new table's, without record offsets;
  // computed fields, and fields numbered beyond the table's own, are placed
  // one after another behind the record. Expressions[i], when given, is the
  // expression of a computed field i + 1; the statement keeps it alive.
  void DefineResultFields(std::vector<TFieldDescriptor> Descriptors,
                          std::vector<const TExpToken*> Expressions = {});
  // The table's bare name, ".", and the field name (at most 100 characters).
  const std::string& GetFieldSourceText(int FieldNo) const;
  // Evaluates every computed field that has an expression for the record in
  // Buffer and writes its value (null for a null result).
  void CalculateFields(std::uint8_t* Buffer) override;

  // --- Table-level operations (table_creation.cpp) ---
  // Creates the three files of TableName from the definition on an exclusive,
  // writable, closed cursor, which stays closed. Indexes[0] is the primary
  // index. 13060 when the table exists and Overwrite is false.
  void CreateTable(std::uint16_t LanguageId, std::uint16_t SortId, std::uint16_t UserMajorVersion,
                   std::uint16_t UserMinorVersion, bool Encrypted, std::string_view Password,
                   std::string_view Description, std::int32_t BlobBlockSize,
                   std::vector<TFieldDescriptor> Fields, std::vector<TIndexDef> Indexes,
                   bool AllowEmptyPrimary, bool Overwrite);
  // On a closed cursor: delete the files; rename them; rename them to the
  // backup extensions .DBK, .IBK, .BBK, replacing older backups.
  void DeleteTable();
  void RenameTable(std::string_view NewName);
  void BackupTable();
  // On an open exclusive cursor: copy the index file to .IBK and back.
  void BackupIndex();
  void RestoreIndex(bool KeepCurrent, bool DeleteBackup);
  // On an open exclusive writable cursor: every record removed; header,
  // field descriptors and index definitions stay.
  void EmptyTable();
  // On an open exclusive cursor of a table without indexes: the data file's
  // records sorted in place by the fields (their byte 253 the descending flag).
  void SortTable(std::span<const TFieldDescriptor> SortFields, bool CaseInsensitive);

  // --- TRecordCursor, TBlobCursor, TIndexCursor ---
  bool CheckForChanges() override;
  std::int32_t ReadAheadCount(TReadDirection Direction) override;
  int IndexSlot() const override { return indexNo_; }
  int CompareKeys(const std::uint8_t* A, const std::uint8_t* B, std::size_t Length) const override;

  // --- TRecordFieldSource ---
  int FieldCount() const override { return fields_.Count(); }
  int FieldNumber(std::string_view Name) const override { return fields_.FieldPlace(Name); }
  std::uint8_t FieldType(int FieldNo) const override;
  std::uint8_t FieldSubType(int FieldNo) const override;
  std::int32_t FieldSize(int FieldNo) const override;
  std::uint8_t FieldScale(int FieldNo) const override;
  bool ReadFieldValue(const std::uint8_t* Record, int FieldNo, std::uint8_t* Value) const override;
  std::uint16_t LanguageId() const override { return fields_.LanguageId(); }
  std::uint16_t SortId() const override { return fields_.SortId(); }

 private:
  // Reads the columns of computed fields' expressions from the record being
  // calculated; a BLOB column is read whole.
  class TComputedFieldReader : public TColumnReader {
   public:
    explicit TComputedFieldReader(TDataCursor& Cursor) : cursor_(Cursor) {}
    void ReadColumn(const std::uint8_t* Record, TExpToken& Value) override;

   private:
    TDataCursor& cursor_;
  };

  // The open BLOB buffer a negative reference stands for; nullptr for none.
  const TBlobBuffer* OpenBlob(std::int32_t Reference) const;
  // TRecordFieldsHost
  bool OpenBlobSize(std::int32_t Reference, std::uint32_t& Size) const override;

  void OpenTable();
  void RequireOpen() const;
  // Until the session holds Stored, the password handler is asked; 10498
  // when it refuses, or accepts without having added a password.
  void CheckPassword(const std::string& Stored);
  void LoadFields();
  void SelectIndex(std::uint8_t IndexNo);
  std::string ErrorName() const;
  [[noreturn]] void Raise(std::uint16_t Code) const;
  // Raises the positive code of a negated engine result.
  void CheckResult(std::int32_t Result) const;

  TDataDirectory* directory_;
  TDataTable* table_ = nullptr;
  std::string tableName_;
  std::int32_t dataChangeCount_ = 0;
  std::int32_t indexChangeCount_ = 0;
  std::int32_t blobChangeCount_ = 0;
  bool isOpen_ = false;
  bool exclusive_ = false;
  bool joinExclusive_ = false;
  bool readOnly_ = false;
  bool filesReadOnly_ = false;
  bool inMemory_ = false;
  bool resultSetMode_ = false;
  bool temporary_ = false;
  bool restructuring_ = false;
  bool noAutoInc_ = false;
  bool sourceTableMode_ = false;
  std::unique_ptr<TRecord> recordBuffer_;
  TPasswordHandler passwordHandler_;
  TIndexProgressHandler indexProgressHandler_;

  // Navigation state, set at open.
  std::int32_t position_ = 0;
  std::int32_t rangeFirst_ = 0;
  std::int32_t rangeLast_ = 0;
  bool rangeActive_ = false;
  bool atBOF_ = false;
  bool atEOF_ = false;

  // The current index.
  std::string indexName_;
  std::uint8_t indexNo_ = 0;
  std::uint16_t keyLength_ = 0;
  std::uint8_t keyFieldCount_ = 0;
  bool descending_ = false;
  bool unique_ = false;
  bool caseInsensitive_ = false;
  IndexKeyDesc keyLayout_;

  std::unique_ptr<TRecordsBitmap> visibleRecords_;
  std::unique_ptr<TRecordsBitmap> rangeRecords_;
  std::unique_ptr<TRecordsBitmap> liveRecords_;
  // Open BLOB buffers; a record holds the handle -(place + 1).
  std::vector<TBlobBuffer*> blobBuffers_;
  TRecordFields fields_;
  TLanguageCharMap languageMaps_{};
  // Of result fields: their source texts, and the expressions of computed
  // fields, which a descriptor's CalcLink numbers from 1.
  std::vector<std::string> sourceTexts_;
  std::vector<const TExpToken*> expressions_;
  TComputedFieldReader fieldReader_{*this};
  bool inFieldReader_ = false;
};

}  // namespace norvik
