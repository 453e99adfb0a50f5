#pragma once

// TEngineCursor: the dataset layer's hold on one engine cursor (TDataCursor).
// It offers the cursor operations the dataset components use behind a header
// that leaves out the engine's own index-definition and BLOB-field types,
// whose names the dataset framework uses for its classes too: a unit can
// include this header and the framework's side by side.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/data_file.h"
#include "engine/storage/filter.h"
#include "engine/storage/key_encoding.h"
#include "engine/storage/record_fields.h"

namespace norvik {

class TDataCursor;
class TDataDirectory;

// Room of one key of any index, its record-number suffix included.
inline constexpr std::size_t kCursorKeySize = kMaxKeyFieldsLength + kKeySuffixLength;

// A key search: Data holds a record (Raw false) or a key of the current index.
struct TCursorKeySearch {
  const std::uint8_t* Data = nullptr;
  bool Raw = false;
  int FieldCount = 0;
  int PartialLength = 0;
  bool Nearest = false;
};

// An index as the dataset layer describes it.
struct TCursorIndexInfo {
  std::string Name;
  std::vector<std::uint16_t> FieldNumbers;  // table field numbers in key order
  bool Descending = false;
  bool CaseInsensitive = false;
  bool Unique = false;
};

// How a table is opened.
struct TCursorOpenOptions {
  bool Exclusive = false;
  bool ReadOnly = false;
  bool InMemory = false;
};

// What CreateTable is given beyond fields and indexes.
struct TCursorCreateOptions {
  bool InMemory = false;
  bool AllowEmptyPrimary = true;
  bool Overwrite = false;
};

class TEngineCursor {
 public:
  // A closed cursor of the directory.
  explicit TEngineCursor(TDataDirectory* directory);
  // Takes a cursor made elsewhere; Owned false leaves it to its owner.
  TEngineCursor(TDataCursor* cursor, bool owned);
  ~TEngineCursor();
  TEngineCursor(const TEngineCursor&) = delete;
  TEngineCursor& operator=(const TEngineCursor&) = delete;

  TDataCursor& Cursor() const { return *cursor_; }

  // --- Table ---
  void SetTableName(std::string_view name);
  void SetOptions(const TCursorOpenOptions& options);
  void SetPasswordHandler(std::function<bool(bool)> handler);
  void SetIndexProgressHandler(std::function<void(std::int32_t, int)> handler);
  void Open();
  void Close(bool discardTemporary);
  bool ReadOnly() const;
  bool ResultSetMode() const;
  void CreateTable(const std::vector<TFieldDescriptor>& fields,
                   const std::vector<TCursorIndexInfo>& indexes, const TCursorCreateOptions& options);
  void DeleteTable();
  void EmptyTable();

  // --- Fields and records ---
  int GetRecordSize() const;
  int GetFieldCount() const;
  const TFieldDescriptor& GetFieldDesc(int fieldNo) const;
  void GetField(int fieldNo, const std::uint8_t* record, bool& isNull, std::uint8_t* value) const;
  // The cursor's field list, whose field reads are inline: a dataset reading
  // the fields of a record one by one calls nothing per field.
  const TRecordFields& Fields() const { return *fields_; }
  void PutField(int fieldNo, std::uint8_t* record, const std::uint8_t* value);
  void InitRecord(std::uint8_t* record);
  void ClearRecordBuffer(std::uint8_t* record) const;

  // --- Indexes ---
  bool IsRecordOrder() const;
  std::uint8_t IndexNo() const;
  std::uint16_t KeyLength() const;
  int GetIndexCount() const;
  bool NoPrimaryIndex() const;
  TCursorIndexInfo GetIndexInfo(int indexNo) const;
  void SwitchToIndex(std::string_view name);
  // Record order for a walk, the index kept for ranges (TDataCursor).
  void EnterRecordOrder();
  void LeaveRecordOrder();
  bool WalkingRecordOrder() const;
  void AddIndex(const TCursorIndexInfo& index, bool primary);
  void DeleteIndex(std::string_view name);

  // --- Positions ---
  std::uint16_t GetBookmarkSize() const;
  void MoveToBOF();
  void MoveToEOF();
  std::uint16_t GetCurrentRecord(std::uint8_t* record);
  // With the record lock taken (8708 when the record changed since Record was read).
  std::uint16_t GetCurrentRecordLocked(std::uint8_t* record);
  std::uint16_t GetNextRecord(std::uint8_t* record);
  std::uint16_t GetPriorRecord(std::uint8_t* record);
  std::int32_t GetRecordNo() const;
  std::int32_t GetRecordCount() const;
  void SetRecordNo(std::int32_t recordNo);
  void GetBookmark(std::uint8_t* bookmark) const;
  bool GotoBookmark(const std::uint8_t* bookmark);
  int CompareBookmarks(const std::uint8_t* a, const std::uint8_t* b) const;
  std::uint16_t GotoCursor(TEngineCursor& other);
  std::unique_ptr<TEngineCursor> Clone();
  // True when the cursor found a change: another process's commit or a
  // write through a sibling cursor.
  bool RefreshIfChanged();
  // True when this process opened the table exclusively.
  bool Exclusive() const;

  // --- Keys and ranges ---
  void BuildKey(const std::uint8_t* record, std::uint8_t* key) const;
  bool FindKey(const TCursorKeySearch& search, std::uint8_t* out);
  // Raw keys; nullptr for an open end.
  void SetRange(const std::uint8_t* startKey, int startFields, const std::uint8_t* endKey,
                int endFields);
  void CancelRange();

  // --- Editing ---
  void InsertRecord(std::uint8_t* record);
  // Releases the record lock GetCurrentRecordLocked took.
  void ModifyRecord(std::uint8_t* record);
  void DeleteRecord(const std::uint8_t* record);
  void UnlockRecord();
  // Frees the BLOB buffers the engine opened for itself.
  void FreeEngineBlobs();
  std::uint16_t CopyRecord(std::uint8_t* record);

  // --- BLOBs of a record buffer, opened by the dataset ---
  std::uint16_t OpenBlob(int fieldNo, std::uint8_t* record, bool change);
  std::uint16_t FreeBlob(int fieldNo, std::uint8_t* record);
  std::uint16_t ReadBlob(int fieldNo, std::uint8_t* record, std::uint32_t& count,
                         std::uint32_t length, std::uint8_t* destination, std::uint32_t offset);
  std::uint16_t WriteBlob(int fieldNo, std::uint8_t* record, std::uint32_t length,
                          const std::uint8_t* source, std::uint32_t offset);
  std::uint16_t TruncateBlob(int fieldNo, std::uint8_t* record, std::int64_t size);
  std::uint16_t GetBlobSize(int fieldNo, std::uint8_t* record, std::uint32_t& size);

  // --- Filters ---
  TFilter* AddExpressionFilter(std::string_view text, bool caseInsensitive, bool noPartialCompare);
  TFilter* AddCallbackFilter(TFilterCallback callback, void* userData);
  void DropFilter(TFilter* filter);
  void ActivateFilter(TFilter* filter);
  void DeactivateFilter(TFilter* filter);

 private:
  TDataCursor* cursor_;
  const TRecordFields* fields_;  // the cursor's own, as long as it lives
  bool owned_;
};

}  // namespace norvik
