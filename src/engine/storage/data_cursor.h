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
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/blob_file.h"
#include "engine/storage/btree_page.h"
#include "engine/storage/data_file.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_heap.h"
#include "engine/storage/expr/expression_eval.h"
#include "engine/storage/expr/expression_typing.h"
#include "engine/storage/filter.h"
#include "engine/storage/index_file.h"
#include "engine/storage/index_page_pin.h"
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
// Room of a range key: the field parts and the suffix of a non-unique key.
inline constexpr std::size_t kRangeKeySize = kMaxKeyFieldsLength + kKeySuffixLength;

// What FindKey and SetRange are given: a record buffer whose key is built, or
// a key as the current index holds it.
enum class TKeySource { Record, RawKey };

// A key search: Data is a record buffer or a raw key (nullptr finds nothing).
// FieldCount 1..KeyFieldCount-1 compares the leading fields only;
// PartialLength > 0 also the first PartialLength characters of the next
// string field.
struct TKeySearch {
  TKeySource Source = TKeySource::Record;
  const std::uint8_t* Data = nullptr;
  int FieldCount = 0;
  int PartialLength = 0;
  bool Nearest = false;
};

// One bound of a range: nullptr for the end of the index; FieldCount as in
// TKeySearch.
struct TRangeBound {
  const std::uint8_t* Data = nullptr;
  int FieldCount = 0;
};

struct TSearchOptions {
  bool Nearest = false;
  // A cursor before the first or after the last record stays there.
  bool KeepBofEof = false;
};

struct TBookmarkOptions {
  bool Nearest = false;
  bool NoReadCheck = false;
};

// How the cursor came to its current record: stepping to a neighbour, or
// jumping to it (a key, a bookmark, a position).
enum class TRecordMove { Jump, Step };

// Whether deleting an index also removes its definition.
enum class TIndexRemoval { RemoveDefinition, KeepDefinition };

// A BLOB field of a record buffer: FieldNo counts in the cursor's field list
// or in the table's numbering.
enum class TFieldNumbering { CursorList, Table };
struct TBlobField {
  int FieldNo = 0;
  std::uint8_t* Record = nullptr;
  TFieldNumbering Numbering = TFieldNumbering::CursorList;
};
// Records a scan is handed at once, where the cursor has them: Count
// records from First, each Stride bytes after the one before.
struct TRecordsInPlace {
  const std::uint8_t* First = nullptr;
  std::int32_t Count = 0;
  std::int32_t Stride = 0;
  const std::uint8_t* operator[](std::int32_t Index) const {
    return First + static_cast<std::ptrdiff_t>(Index) * Stride;
  }
};

// Who opened a BLOB: the dataset's BLOB stream, or the engine's own code
// (record copy, delete, filters, restructure).
enum class TBlobOwner { Dataset, Engine };
enum class TBlobMode : std::uint8_t { Read = 1, Change = 2 };
// Which open BLOB buffers FreeBlobBuffers frees.
enum class TBlobRelease { EngineOwned, All };

// What AddFilter is given. Expression, when set, is parsed (an empty text is
// an error); else Tree is used as it is; else Callback makes a callback filter.
struct TAddFilterOptions {
  void* UserData = nullptr;
  std::optional<std::string_view> Expression;
  // A string constant ending in '*' is compared whole, not as a prefix.
  bool NoPartialCompare = false;
  bool CaseInsensitive = false;
  TFilterFlags Flags;
  TFilterCallback Callback;
  TExpToken* Tree = nullptr;
};

// A cursor's copy of its current record. A scan step that handed a record
// straight from the data file's read-ahead run to the caller leaves the copy
// to be filled from that run when it is first used: every use goes through
// ->, which fills it first, so it always holds what the caller was given.
class TCursorRecordBuffer {
 public:
  TCursorRecordBuffer& operator=(std::unique_ptr<TRecord> Record) {
    Forget();
    record_ = std::move(Record);
    return *this;
  }
  void reset() {
    Forget();
    record_.reset();
  }
  explicit operator bool() const { return record_ != nullptr; }
  TRecord* operator->() const {
    if (pending_ != nullptr) Fill();
    return record_.get();
  }
  // The size without filling.
  std::uint16_t Size() const { return record_->Size(); }
  // Size() bytes at Bytes, inside Block, are the record's content from now on.
  void Defer(const std::shared_ptr<std::vector<std::uint8_t>>& Block, const std::uint8_t* Bytes) {
    if (block_.get() != Block.get()) Hold(Block);
    pending_ = Bytes;
  }
  // Whether the copy waits on a record of Block: Defer within it is then
  // DeferHeld, without a call.
  bool Holds(const std::vector<std::uint8_t>* Block) const { return block_.get() == Block; }
  void DeferHeld(const std::uint8_t* Bytes) { pending_ = Bytes; }

 private:
  // Out of line: a scan's step within one run only compares the blocks.
  [[gnu::noinline]] void Hold(const std::shared_ptr<std::vector<std::uint8_t>>& Block) {
    block_ = Block;
  }
  void Fill() const {
    std::memcpy(record_->Data(), pending_, record_->Size());
    Forget();
  }
  // The run's buffer is let go, so that the data file can read into it again.
  void Forget() const {
    pending_ = nullptr;
    block_.reset();
  }

  std::unique_ptr<TRecord> record_;
  mutable std::shared_ptr<const std::vector<std::uint8_t>> block_;
  mutable const std::uint8_t* pending_ = nullptr;
};

// Asked for a password while a scrambled table is opened; called with the
// flag false. True: the session's password list is to be tried again.
using TPasswordHandler = std::function<bool(bool Flag)>;
// Told the record number and percentage while an index is built.
using TIndexProgressHandler = std::function<void(std::int32_t RecordNo, int Percent)>;

// What went wrong with one record while a table is restructured.
enum class TRestructureProblem : std::uint8_t {
  WriteFailed = 0,       // the record could not be written for another reason
  DuplicateKey = 1,      // it breaks a unique index (named)
  FieldRule = 2,         // it breaks a field's required, minimum or maximum rule (named)
  FieldDropped = 3,      // an old field (named) has no field of its number any more
  ConversionFailed = 4,  // a value does not convert to its field's new type (named)
};
// Told each problem while StopReporting stays false (it may set it); clearing
// Continue abandons the restructure and leaves the table as it was.
using TRestructureProblemHandler = std::function<void(
    TRestructureProblem Kind, std::string_view Name, bool& StopReporting, bool& Continue)>;
// Told the record slot and the percentage while records are copied or keyed.
using TRestructureProgressHandler = std::function<void(std::int32_t RecordNo, int Percent)>;

// What RestructureTable is given: the new definition (checked and laid out
// there) and how the old table is replaced. A field keeps its values through
// its FieldNo: a new field with the number of an old one takes over that
// field's values. Definition.Indexes empty means no index at all.
struct TRestructureOptions {
  TTableDefinition Definition;
  // The old files are deleted instead of kept as .DBK, .IBK and .BBK.
  bool NoBackup = false;
  // The header's last auto-increment value; -1 keeps the table's.
  std::int32_t LastAutoInc = -1;
};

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
  // CreateTable leaves a temporary table open on this cursor, as Open would,
  // instead of closing its new files and opening them again.
  void SetOpenOnCreate(bool Flag) { openOnCreate_ = Flag; }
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
  // The restructure's handlers hold until they are set again.
  void SetRestructureProblemHandler(TRestructureProblemHandler Handler) {
    restructureProblemHandler_ = std::move(Handler);
  }
  void SetRestructureProgressHandler(TRestructureProgressHandler Handler) {
    restructureProgressHandler_ = std::move(Handler);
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
  // The read check at the start of every reading operation: another
  // cursor's or process's changes put the cursor back on its bookmark.
  void BeginOperation();
  void RefreshIfChanged();

  // --- Keys, key search, ranges and positions (cursor_keys.cpp) ---
  // The current index's key of the record (KeyLength bytes).
  void BuildKey(const std::uint8_t* Record, std::uint8_t* Key) const;
  // The 5-byte key of the deleted-slots index: deleted flag, auto-increment.
  static void BuildDeletedSlotKey(const std::uint8_t* Record, std::uint8_t* Key);
  // 4 in record order, else the key length.
  std::uint16_t GetBookmarkSize() const;
  // False in record order. 10026 when the fields or characters searched run
  // past the key. The found (or nearest) record is read and copied into Out.
  bool FindKey(const TKeySearch& Search, std::uint8_t* Out = nullptr);
  // Nothing in record order.
  void SetRange(TKeySource Source, TRangeBound Start, TRangeBound End);
  void CancelRange();
  bool RangeActive() const { return rangeActive_; }
  // 1-based place of the current record among those the cursor shows.
  std::int32_t GetRecordNo() const;
  std::int32_t GetRecordCount() const;
  // Live records of the table.
  std::int32_t GetTableRecordCount() const;
  // Record number of the current record, 0 without one.
  std::int32_t GetCurrentRecordNumber() const;
  // The current entry's key (KeyLength bytes; zeros without an entry).
  const std::uint8_t* GetCurrentKey() const { return currentKey_.data(); }
  // Goes to the n-th record shown (1-based); before the first or after the
  // last when n lies outside.
  void GotoPosition(std::int32_t N);
  // Record order only: the visible record at or else before record N.
  void GotoRecordNumber(std::int32_t N);
  // Positions on the first entry not below Key; true when its key equals Key.
  bool SearchKey(const std::uint8_t* Key, TSearchOptions Options);
  // Record order for a walk that needs no order: the records in the order
  // they are stored, read in long runs beside the record cache. The index the
  // cursor stood in stays the one ranges are made on: its range, and any
  // SetRange or CancelRange meanwhile, still limits the records (kept as a
  // bitmap). Filters, deleted records, this process's own unwritten changes
  // and other processes' commits are seen as in index order. Nothing when
  // the cursor is in record order already. Key searches need index order.
  void EnterRecordOrder();
  // Back to the index EnterRecordOrder left, with the range now in force, on
  // the same record. Nothing unless the cursor entered record order that way.
  void LeaveRecordOrder();
  // In record order through EnterRecordOrder.
  bool WalkingRecordOrder() const { return orderIndexNo_ != kRecordOrderIndex; }
  // 10022 when the table has no index of that name (the primary's is "").
  void SwitchToIndex(std::string_view Name);
  void SwitchToIndexNo(std::uint8_t IndexNo);
  // Switches without touching range or position (index builds, searches).
  void SetIndexNo(std::uint8_t IndexNo);
  void LoadIndexInfo();
  // The key information of index IndexNo (a table index) made current.
  void LoadKeyInfo(std::uint8_t IndexNo);
  void SetRangeLow(const std::uint8_t* Key);
  void SetRangeHigh(const std::uint8_t* Key);
  void MarkRangeActive();
  void ClearRange();
  void ComputeRange();
  void RefreshRange();
  // Back onto the record held in the record buffer.
  void Resync();
  std::int32_t Position() const { return position_; }
  std::int32_t RangeFirst() const { return rangeFirst_; }
  std::int32_t RangeLast() const { return rangeLast_; }
  bool AtBOF() const { return atBOF_; }
  bool AtEOF() const { return atEOF_; }
  bool BitmapMode() const { return bitmapMode_; }
  const TRecordsBitmap& VisibleRecords() const { return *visibleRecords_; }
  const TRecordsBitmap& LiveRecords() const { return *liveRecords_; }
  const TRecordsBitmap& RangeRecords() const { return *rangeRecords_; }

  // --- Navigation (cursor_navigation.cpp) ---
  void MoveToBOF();
  void MoveToEOF();
  void SetRecordNo(std::int32_t N);
  void MoveBy(std::int32_t Distance);
  // 0, or 8709 without a current record, 8705 before the first, 8706 after
  // the last (Buffer then zero-filled).
  std::uint16_t GetCurrentRecord(std::uint8_t* Buffer);
  std::uint16_t GetNextRecord(std::uint8_t* Buffer);
  std::uint16_t GetPriorRecord(std::uint8_t* Buffer);
  // GetNextRecord within the entries whose first Fields key fields are those
  // of the entry the cursor stands on: true with the next record copied into
  // Buffer; false at the end or on an entry of another lead, whose record is
  // not read (Buffer zero-filled; the cursor on that entry). In record order,
  // or off any entry, as GetNextRecord (true when it read one).
  bool GetNextRecordOfLead(std::uint8_t* Buffer, int Fields);
  // GetNextRecord without the copy into a buffer of the caller's: the next
  // record's bytes where the cursor has them (a scan in record order hands
  // them straight from the data file's read-ahead run), valid until the
  // cursor's next operation. nullptr at the end, Code then as GetNextRecord's.
  const std::uint8_t* NextRecordInPlace(std::uint16_t& Code);
  // NextRecordInPlace for a scan that reads several records at a time: the
  // next record and, in record order, the visible records after it that the
  // data file's read-ahead run holds in a row, handed over together, the
  // checks of a step made once for them all. The cursor stands on the last
  // one (its record number, position and own copy are that record's). They
  // are the records as they were at the call, valid until the cursor's next
  // operation: a change made while reading them, through any cursor, shows
  // from the next call on. The count handed over; 0 at the end, Code then
  // as GetNextRecord's. In an index order one record a call.
  std::int32_t NextRecordsInPlace(TRecordsInPlace& Records, std::uint16_t& Code);
  // GetBookmarkSize bytes: the record number, or the current key.
  void GetBookmark(std::uint8_t* Bookmark) const;
  // True when the cursor ended on exactly that record (or Nearest was asked).
  bool GotoBookmark(const std::uint8_t* Bookmark, TBookmarkOptions Options = {});
  int CompareBookmarks(const std::uint8_t* A, const std::uint8_t* B) const;
  // 0, or 8710 when the other cursor's record is not found.
  std::uint16_t GotoCursor(TDataCursor& Other);
  // A second cursor on the same table, set up and positioned like this one.
  std::unique_ptr<TDataCursor> Clone();
  // Records to read in one go in Direction, at most Limit.
  std::int32_t CountReadAhead(std::int32_t Limit, TReadDirection Direction);
  // Reads the current record into the record buffer. A cursor stepping
  // through the records reads ahead in Direction; one that jumped to a record
  // reads only that one.
  void LoadCurrentRecord(TReadDirection Direction, TRecordMove Move = TRecordMove::Jump);
  // Code 0: loads the current record and copies it to Buffer; otherwise
  // zero-fills Buffer. Returns Code.
  std::uint16_t HandOverRecord(std::uint8_t* Buffer, std::uint16_t Code, TReadDirection Direction,
                               TRecordMove Move);

  // --- Record editing (cursor_editing.cpp) ---
  // Resync: the cursor is left on the written record (after a delete on its
  // neighbour) with its bitmaps brought up to date; without it the position
  // is not touched. Unlock (ModifyRecord only): the record lock the caller
  // took with GetCurrentRecord is released.
  // DeferLiveKey (InsertRecord): on a temporary table this exclusive cursor
  // fills, an appended record's entry in the deleted-slots index is kept
  // aside and written with the others, in one bottom-up load when that index
  // is empty, as soon as anything uses that index or the table is closed
  // without being discarded.
  struct TEditOptions {
    bool Unlock = false;
    bool Resync = true;
    bool DeferLiveKey = false;
  };
  // Every check that ordinary input can fail (read-only 11013, field rules,
  // 9729 for a duplicate key, 8708 for a changed record, 10258) comes before
  // the first change; a later failure leaves the table as it was, unless the
  // table is exclusive and outside a transaction.
  // Buffer: the new record; its auto-increment word is drawn unless NoAutoInc.
  void InsertRecord(std::uint8_t* Buffer) { InsertRecord(Buffer, TEditOptions{}); }
  void InsertRecord(std::uint8_t* Buffer, TEditOptions Options);
  // Inserts Count new records (Rows: whole record buffers one after the
  // other; the images are used up) as InsertRecord with DeferLiveKey and no
  // Resync would, one after the other. On a temporary table this cursor
  // fills exclusively outside a transaction, with no index of its own, no
  // BLOB field and no free slot (CanAppendRecords), they are written to the
  // data file in one write past the record cache, their live keys kept
  // aside; otherwise each is inserted. The cursor's position is not touched.
  void AppendRecords(std::uint8_t* Rows, std::int32_t Count);
  bool CanAppendRecords() const;
  // Replaces the current record; its auto-increment value stays unless NoAutoInc.
  void ModifyRecord(std::uint8_t* Buffer) { ModifyRecord(Buffer, TEditOptions{}); }
  void ModifyRecord(std::uint8_t* Buffer, TEditOptions Options);
  // Buffer: the caller's copy of the current record (8708 when the record
  // changed since it was read).
  void DeleteRecord(const std::uint8_t* Buffer) { DeleteRecord(Buffer, TEditOptions{}); }
  void DeleteRecord(const std::uint8_t* Buffer, TEditOptions Options);

  // --- Cursor locks and change detection (cursor_locks.cpp) ---
  // Each lock that may find another process's changes answers true when it
  // did; the cursor has then rebuilt its range and bitmaps and gone back to
  // its bookmark (or the nearest record).
  bool BeginRead();
  // Looks for other processes' committed writes now, also where the session
  // compares change counters only: cached records and pages hide a change
  // that only rewrote records in place. Through BeginRead, so the read lock
  // stays until EndRead. A lookup by key and a refresh begin with it.
  bool LookForChanges();
  // A read lock held across a whole SQL statement; true when a change was
  // found and the cursor came back on exactly its record.
  bool HoldReadLock();
  void ReleaseReadLock();
  // The table write lock around one insert, update or delete.
  bool BeginWrite();
  void EndWrite();
  // RecordNo 0: the record in the record buffer. 10258 when another cursor
  // of this process holds it, or another process after the retries.
  bool LockRecord(std::int32_t RecordNo = 0);
  // 10242 when the release fails.
  void UnlockRecord(std::int32_t RecordNo = 0);
  // Whether this cursor holds the lock of the record.
  bool HoldsRecordLock(std::int32_t RecordNo) const;
  struct TWriteChangesOptions {
    // Written also on an exclusive cursor, which otherwise only marks the headers.
    bool Force = false;
    // Every file flushed to the operating system.
    bool Flush = false;
    bool Blob = false;
    bool Index = false;
    bool Data = true;
  };
  void WriteChanges(const TWriteChangesOptions& Options);
  // GetCurrentRecord with Lock: the current record is locked and compared
  // with Buffer, the caller's earlier copy; 8708 (the lock given back) when
  // it changed since.
  struct TCurrentRecordOptions {
    bool Lock = false;
  };
  std::uint16_t GetCurrentRecord(std::uint8_t* Buffer, TCurrentRecordOptions Options);

  // The cursor's write lock for a scope: taken through BeginWrite unless the
  // table holds it already, given back at the end (errors ignored) or by Release.
  class TWriteLockScope {
   public:
    explicit TWriteLockScope(TDataCursor& Cursor);
    ~TWriteLockScope();
    TWriteLockScope(const TWriteLockScope&) = delete;
    TWriteLockScope& operator=(const TWriteLockScope&) = delete;
    bool Changed() const { return changed_; }
    void Release();

   private:
    TDataCursor& cursor_;
    bool owned_ = false;
    bool changed_ = false;
  };

  // A record lock for a scope. Adopt: a lock this cursor holds already is
  // taken over instead of refused. Given back at the end (errors ignored)
  // unless Keep was called.
  enum class TRecordLockTaking { Take, Adopt };
  class TRecordLockScope {
   public:
    TRecordLockScope(TDataCursor& Cursor, std::int32_t RecordNo,
                     TRecordLockTaking Taking = TRecordLockTaking::Take);
    ~TRecordLockScope();
    TRecordLockScope(const TRecordLockScope&) = delete;
    TRecordLockScope& operator=(const TRecordLockScope&) = delete;
    void Release();
    // The lock stays with the cursor.
    void Keep() { owned_ = false; }

   private:
    TDataCursor& cursor_;
    std::int32_t recordNo_;
    bool owned_ = false;
  };

  // --- BLOBs through the cursor (cursor_blobs.cpp) ---
  // Every operation answers 0 or an engine error code: 10753 for a field
  // that is not a BLOB field; all but OpenBlob 10030 when the field holds no
  // open handle of this cursor.
  std::uint16_t OpenBlob(TBlobField Field, TBlobOwner Owner, TBlobMode Mode);
  std::uint16_t FreeBlob(TBlobField Field, TBlobOwner Owner);
  // Count: the bytes copied; 8711 when Offset + Length runs past the end.
  std::uint16_t ReadBlob(TBlobField Field, std::uint32_t& Count, std::uint32_t Length,
                         std::uint8_t* Destination, std::uint32_t Offset);
  std::uint16_t WriteBlob(TBlobField Field, std::uint32_t Length, const std::uint8_t* Source,
                          std::uint32_t Offset);
  std::uint16_t TruncateBlob(TBlobField Field, std::int64_t NewSize);
  std::uint16_t GetBlobSize(TBlobField Field, std::uint32_t& Size);
  bool IsOpenBlob(const TBlobBuffer* Blob) const;
  // Used by record editing, over the cursor's open BLOB buffers.
  void StampChangedBlobs(std::uint8_t* Record, TFieldNumbering Numbering);
  // True when a buffer was written.
  bool CommitChangedBlobs();
  void RestoreBlobFields(std::uint8_t* Record, TFieldNumbering Numbering);
  void FreeBlobBuffers(TBlobRelease Release);
  // Opens every BLOB field of the record engine-owned for change and cuts
  // it to 0, so that the next commit frees its blocks.
  void ReleaseBlobsOfRecord(std::uint8_t* Record);
  // Blocks that Bytes need.
  std::int32_t BlobBlocksFor(std::int64_t Bytes) const;
  // The BLOB file's length (0 without BLOB fields): the bound for a block position.
  std::int32_t GetBlobFileSize() const;
  // 0 or 8709: the current record with private copies of its BLOBs.
  std::uint16_t CopyRecord(std::uint8_t* Buffer);

  // --- Filters (filter.h, cursor_filters.cpp) ---
  // Creates an inactive filter and puts it into the list: from Expression
  // (parsed and typed against the cursor's fields), else from Tree as it is,
  // else a callback filter. 9482 with 64 filters; 10051 for a bad expression.
  // A Tree given with OwnsTree belongs to the cursor from the call on: it is
  // freed when adding fails.
  TFilter* AddFilter(const TAddFilterOptions& Options);
  // nullptr: every filter. 10050 for a filter not in the list.
  void DropFilter(TFilter* Filter);
  void ActivateFilter(TFilter* Filter);
  void DeactivateFilter(TFilter* Filter);
  // 10050 unless the filter is in the list and active.
  void ReplaceFilterTree(TExpToken* NewTree, TFilter* Filter);
  int FilterCount() const { return static_cast<int>(filters_.size()); }
  TFilter* FilterAt(int Index) const { return filters_[static_cast<std::size_t>(Index)].get(); }
  // The optimisation level of Node (0 none, 1 partly, 2 fully answered from
  // indexes), also stored in the node. With Counting, a condition below
  // ParentOp whose keys cover more than 0.9 of the records gets 0.
  std::uint8_t GetConditionOptimization(std::uint8_t ParentOp, TExpToken* Node, bool Counting);
  // Records read by per-record filter evaluation since the cursor was made.
  std::int64_t FilterRecordReads() const { return filterRecordReads_; }
  // After an insert or update of record RecordNo: the range, live and filter
  // bitmaps take the record as Record now holds it.
  void UpdateBitmapsForRecord(std::int32_t RecordNo, const std::uint8_t* Record);
  // After a delete.
  void RemoveRecordFromBitmaps(std::int32_t RecordNo);

  // --- Index maintenance (index_maintenance.cpp) ---
  bool KeyExists(const std::uint8_t* Key);
  bool IsDuplicateKey(const std::uint8_t* Key);
  [[noreturn]] void RaiseDuplicateKey() const;
  void InsertKey(const std::uint8_t* Key, std::int32_t RecordNo);
  // RecordNo 0: the first entry of Key.
  void DeleteKey(const std::uint8_t* Key, std::int32_t RecordNo = 0);
  // 8965 when the key is not in the index.
  void DeleteKeyChecked(const std::uint8_t* Key, std::int32_t RecordNo = 0);
  void ReplaceKey(const std::uint8_t* OldKey, const std::uint8_t* NewKey, std::int32_t RecordNo);
  void IncrementRecordCount();
  void DecrementRecordCount();
  // On an exclusive writable cursor. A unique index over duplicate keys is
  // refused with 9729 and removed again; no record is touched.
  void AddPrimaryIndex(TIndexDef Descriptor);
  void AddIndex(TIndexDef Descriptor);
  void DeleteIndex(std::string_view Name);
  void DeleteIndexNo(int IndexNo, TIndexRemoval Removal = TIndexRemoval::RemoveDefinition);
  void FreeIndexPages(std::int32_t Page);
  // After the index file was recreated: the record count and the
  // deleted-slots index from the records, then the given definitions (the
  // first, when it has fields, as the primary index) built again.
  void RebuildIndexes(std::span<const TIndexDef> Definitions = {});
  int GetIndexCount() const;
  void WriteIndexDescriptor(int IndexNo, const TIndexDef& Descriptor);
  void WriteIndexFields(int IndexNo, const TIndexDef& Descriptor);

  // --- Visible records (cursor_bitmaps.cpp) ---
  // Records whose current-index key lies within [Low, High].
  void CollectKeysBetween(const std::uint8_t* Low, const std::uint8_t* High,
                          TRecordsBitmap& Bitmap);
  void BuildRangeBitmap();
  void BuildLiveBitmap();
  void ComputeVisible();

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
  // The same with DISTINCT (records whose sort fields repeat are dropped) or
  // grouping (each group folded into one record through the callbacks).
  struct TSortOptions {
    bool CaseInsensitive = false;
    bool Distinct = false;
    bool Grouping = false;
    TAccumulateRow AccumulateRow;
    TFinishGroup FinishGroup;  // optional
    THavingTest HavingTest;    // optional
    void* Query = nullptr;     // handed to every callback
  };
  void SortTable(std::span<const TFieldDescriptor> SortFields, const TSortOptions& Options);

  // --- Table restructure (cursor_restructure.cpp) ---
  // Gives the table the new definition, keeping its records, on a closed,
  // exclusive, writable cursor, which is opened here and closed at the end,
  // also on failure. Only descriptors and header values are rewritten when no
  // field and no index changes; only the changed indexes are rebuilt when the
  // fields stay; otherwise a new table is built beside the old one in its
  // folder, every record copied and converted, and the new files take the
  // old ones' place. Any failure, and an abandoned restructure, leave the
  // table as it was. Without a problem handler a record that would be lost or
  // changed fails the restructure (a dropped field is not such a problem).
  void RestructureTable(TRestructureOptions Options);
  // While the indexes IndexesBeingBuilt are built: removes record RecordNo
  // (Record its image) from the table, its BLOBs and its keys in every other
  // index included.
  void RemoveRecordForViolation(std::int32_t RecordNo, const std::uint8_t* Record,
                                std::span<const std::uint8_t> IndexesBeingBuilt);
  // The number of secondary indexes in the index header.
  void SetIndexCount(int Count);
  // True clears the primary index descriptor as well.
  void SetNoPrimaryIndex(bool Flag);
  // Drops the table's unwritten records, pages and blocks; Reread reads the
  // headers and the field descriptors again.
  void DiscardBuffers(bool Reread);

  // --- TRecordCursor, TBlobCursor, TIndexCursor ---
  bool CheckForChanges() override;
  std::int32_t ReadAheadCount(TReadDirection Direction) override;
  void UpcomingRecords(TReadDirection Direction, std::vector<std::int32_t>& Numbers) override;
  int IndexSlot() const override { return indexNo_; }
  int CompareKeys(const std::uint8_t* A, const std::uint8_t* B, std::size_t Length) const override;
  int KeyByteOrder() const override;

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
  // The key fields of the index in Slot (and the auto-increment word that
  // ends a key) hold the same bytes in both records: the key is the same,
  // with no key built and the index not switched to (cursor_editing.cpp).
  bool SameKeyFields(std::uint8_t Slot, const std::uint8_t* A, const std::uint8_t* B);
  // The key of Record under a key layout and its fields (BuildKey's, for
  // the current index or for another index's layout entry).
  void BuildKeyOf(const IndexKeyDesc& Layout, const std::array<std::uint16_t, kMaxKeyFields>& FieldNumbers,
                  const std::uint8_t* Record, std::uint8_t* Key) const;
  // Reads the columns of computed fields' expressions from the record being
  // calculated; a BLOB column is read whole.
  class TComputedFieldReader : public TColumnReader {
   public:
    explicit TComputedFieldReader(TDataCursor& Cursor) : cursor_(Cursor) {}
    void ReadColumn(const std::uint8_t* Record, TExpToken& Value) override;

   private:
    TDataCursor& cursor_;
  };

  // The open BLOB buffer whose handle Reference is; nullptr for none.
  TBlobBuffer* FindOpenBlob(std::int32_t Reference) const;
  // TRecordFieldsHost
  bool OpenBlobSize(std::int32_t Reference, std::uint32_t& Size) const override;

  void OpenTable();
  // Everything of Open after the table is open. A table this cursor has
  // just created from a checked definition holds nothing its headers' check
  // could find: Created leaves that check out.
  void SetUpOpenTable(bool Created = false);
  void RequireOpen() const;
  // Until the session holds Stored, the password handler is asked; 10498
  // when it refuses, or accepts without having added a password.
  void CheckPassword(const std::string& Stored);
  void LoadFields();

  // Where the current entry lies in index order.
  struct TEntryPlace {
    std::int32_t Page = 0;
    int Slot = 0;
  };
  // Keys (cursor_keys.cpp).
  std::uint8_t* RangeLowKey() { return rangeLow_.data(); }
  std::uint8_t* RangeHighKey() { return rangeHigh_.data(); }
  // Fills Key from byte From to the key length with the lowest (High: the
  // highest) value of the index order.
  void CompleteKey(std::uint8_t* Key, std::size_t From, bool High) const;
  // Length of the first Fields key fields, plus Partial + 1 bytes when
  // Partial is above 0; 10026 past the key.
  std::size_t LeadingLength(int Fields, int Partial) const;
  // The bound key of SetRange; Upper for the end bound.
  void MakeRangeKey(TKeySource Source, TRangeBound Bound, bool Upper, std::uint8_t* Key) const;
  // Descents of the current index; false when a page read found changes.
  bool CountBelow(const std::uint8_t* Key, bool OrEqual, std::int32_t& Count);
  bool TotalEntries(std::int32_t& Count);
  // Makes the entry at Ordinal current; false when a page read found changes
  // (or, Found false, there is no such entry).
  bool EnterOrdinal(std::int32_t Ordinal, bool& Found);
  // Makes the first entry not below Key current, by one descent; PastEnd
  // when every entry lies below Key (the last one is then current). False
  // when a page read found changes; Found false for an empty index.
  bool EnterKey(const std::uint8_t* Key, bool& PastEnd, bool& Found);
  // Copies the key and record number of the entry at Place.
  void TakeEntry(const TPage& Leaf, int Slot);
  void ClearPosition();
  bool RecordVisible(std::int32_t RecordNo) const;
  bool KeyBelowRange(const std::uint8_t* Key) const;
  bool KeyAboveRange(const std::uint8_t* Key) const;
  void ResetIndexInfo();
  // Makes index IndexNo, named Name, current and puts the cursor back on its record.
  // KeepRange: the range stays (entering or leaving record order).
  void EnterIndex(std::uint8_t IndexNo, std::string_view Name, bool KeepRange = false);
  // Ranges can be set: in index order, or in record order entered from an index.
  bool RangesServed() const { return !IsRecordOrder() || WalkingRecordOrder(); }
  // Navigation (cursor_navigation.cpp).
  void GoFirst();
  void GoLast();
  void GoToEnd(bool Last);
  // One step in index order from the current entry; false at the end of the
  // leaf chain or when a page read found changes (Changed set).
  bool StepEntry(bool Forward, bool& Changed);
  // The same with the caller's pin, which may hold the current page already
  // and holds the new current page after a step.
  bool StepEntry(bool Forward, bool& Changed, TIndexPagePin& Pin);
  // The current page and slot still hold the current key; otherwise the
  // cursor searches its key again. Keep, when given, holds the current page
  // pinned when the entry was found in place.
  void CheckCurrentEntry(TIndexPagePin* Keep = nullptr);
  void MoveByIndex(std::int32_t Distance);
  void MoveByRecords(std::int32_t Distance);
  void SeekVisibleRecord();
  std::int32_t CountVisibleRun(std::int32_t Limit, bool Forward) const;
  // Index builds (index_maintenance.cpp).
  void CheckIndexKeyLength(TIndexDef& Descriptor, std::string_view Name);
  void BuildIndex(std::uint8_t IndexNo);
  void RemoveFailedIndex(std::uint8_t IndexNo);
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
  bool openOnCreate_ = false;
  bool restructuring_ = false;
  bool noAutoInc_ = false;
  bool sourceTableMode_ = false;
  TCursorRecordBuffer recordBuffer_;
  TPasswordHandler passwordHandler_;
  TIndexProgressHandler indexProgressHandler_;
  TRestructureProblemHandler restructureProblemHandler_;
  TRestructureProgressHandler restructureProgressHandler_;

  // Navigation state, set at open.
  std::int32_t position_ = 0;
  std::int32_t recordNo_ = 0;
  // CurrentPage: the leaf and slot of the current entry with copies of its
  // key and record number.
  TEntryPlace current_;
  std::vector<std::uint8_t> currentKey_ = std::vector<std::uint8_t>(kRangeKeySize, 0);
  std::int32_t currentRecordNo_ = 0;
  std::array<std::uint8_t, kRangeKeySize> rangeLow_{};
  std::array<std::uint8_t, kRangeKeySize> rangeHigh_{};
  bool bitmapMode_ = false;
  std::int32_t visibleCount_ = 0;
  bool refreshing_ = false;
  std::int32_t rangeFirst_ = 0;
  std::int32_t rangeLast_ = 0;
  bool rangeActive_ = false;
  bool atBOF_ = false;
  bool atEOF_ = false;

  // The current index.
  std::string indexName_;
  std::uint8_t indexNo_ = 0;
  // In record order entered from an index: that index, whose keys ranges and
  // BuildKey use (its key information stays loaded; reading its B-tree needs
  // it switched to, TCursorIndexScope); otherwise kRecordOrderIndex.
  std::uint8_t orderIndexNo_ = kRecordOrderIndex;
  std::uint16_t keyLength_ = 0;
  std::uint8_t keyFieldCount_ = 0;
  bool descending_ = false;
  bool unique_ = false;
  bool caseInsensitive_ = false;
  IndexKeyDesc keyLayout_;
  // The table field numbers of the current index's key fields, in key order,
  // and the buffer BuildKey reads their values into.
  std::array<std::uint16_t, kMaxKeyFields> keyFieldNumbers_{};
  mutable std::vector<std::uint8_t> keyValues_;
  // The key layouts of the indexes the cursor switched to, each decoded once
  // and kept with the descriptor bytes and the field list it came from:
  // editing switches between the table's indexes several times a record.
  struct TIndexLayoutEntry {
    bool Known = false;
    std::uint32_t FieldsGeneration = 0;
    std::vector<std::uint8_t> Bytes;
    std::uint16_t KeyLength = 0;
    std::uint8_t KeyFieldCount = 0;
    std::array<std::uint16_t, kMaxKeyFields> FieldNumbers{};
    IndexKeyDesc Layout;
    // Where the key fields' bytes lie in a record (a field's null flag and
    // value, or the bare auto-increment value), when the key is made of
    // those bytes alone: no computed or BLOB field, every field in the list.
    struct TFieldBytes {
      std::uint32_t Offset;
      std::uint32_t Length;
    };
    bool KeyInRecordBytes = false;
    std::vector<TFieldBytes> FieldBytes;
    // Where each key field's value lies in a record (past its has-value
    // byte, or the bare auto-increment value), when every field's stored
    // width covers what its encoding reads: the key is then encoded from
    // the record's bytes, as from the field's read into a zeroed buffer.
    struct TKeyValue {
      std::uint32_t Offset;
      bool HasFlag;
    };
    bool KeyFromRecord = false;
    std::array<TKeyValue, kMaxKeyFields> Values{};
  };
  std::vector<TIndexLayoutEntry> indexLayouts_;
  // The record before an update, kept between updates so that each one
  // needs no allocation.
  std::vector<std::uint8_t> editBefore_;
  // The index's layout entry, decoded again when its descriptor or the
  // field list changed.
  const TIndexLayoutEntry& LayoutOf(std::uint8_t IndexNo);
  // The key of Record under an index's layout entry: from the record's
  // bytes where the entry allows it, else as BuildKeyOf.
  void BuildKeyOfEntry(const TIndexLayoutEntry& Entry, const std::uint8_t* Record,
                       std::uint8_t* Key) const;

  std::unique_ptr<TRecordsBitmap> visibleRecords_;
  std::unique_ptr<TRecordsBitmap> rangeRecords_;
  std::unique_ptr<TRecordsBitmap> liveRecords_;
  // Open BLOB buffers in the order they were opened; a record buffer holds
  // a buffer's handle while it is open.
  std::vector<std::unique_ptr<TBlobBuffer>> blobBuffers_;
  TRecordFields fields_;
  TLanguageCharMap languageMaps_{};
  // Of result fields: their source texts, and the expressions of computed
  // fields, which a descriptor's CalcLink numbers from 1.
  std::vector<std::string> sourceTexts_;
  std::vector<const TExpToken*> expressions_;
  TComputedFieldReader fieldReader_{*this};
  bool inFieldReader_ = false;

  // BLOB buffers.
  // The descriptor of a BLOB field of the cursor; 10753 for a field that is
  // not one (or no record buffer).
  std::uint16_t BlobFieldDesc(TBlobField Field, const TFieldDescriptor*& Descriptor) const;
  // The open buffer whose handle the field holds; 10753 or 10030.
  std::uint16_t FieldBlob(TBlobField Field, TBlobBuffer*& Blob) const;
  // A handle no open buffer has.
  std::int32_t NewBlobHandle();
  // Takes the buffer off the list and frees it.
  void DropBlob(const TBlobBuffer* Blob);
  // Where handles of this cursor start counting: drawn from its address, so
  // that the handles of two cursors lie far apart.
  static std::uint32_t FirstBlobSerial(const void* Cursor);
  // The serial of the last handle handed out (the handle is its negation).
  std::uint32_t blobSerial_ = FirstBlobSerial(this);

  // The restructure's steps (cursor_restructure.cpp).
  friend class TTableRestructure;

  // Filters.
  friend class TFilter;
  // Binds a filter's column names to the cursor's fields (table numbering).
  class TFilterColumnResolver : public TColumnResolver {
   public:
    explicit TFilterColumnResolver(const TDataCursor& Cursor) : cursor_(Cursor) {}
    bool ResolveColumn(TExpToken& Node) override;

   private:
    const TDataCursor& cursor_;
  };
  class TFilterFieldReader : public TColumnReader {
   public:
    explicit TFilterFieldReader(TDataCursor& Cursor) : cursor_(Cursor) {}
    void ReadColumn(const std::uint8_t* Record, TExpToken& Value) override {
      cursor_.ReadFilterField(Record, Value);
    }

   private:
    TDataCursor& cursor_;
  };
  // Keys of the current index from Low to High in index order; an excluded
  // bound leaves out the keys equal to it.
  struct TKeyRange {
    std::array<std::uint8_t, kRangeKeySize> Low{};
    std::array<std::uint8_t, kRangeKeySize> High{};
    bool LowExcluded = false;
    bool HighExcluded = false;
  };
  // The records of one index-answered condition: the keys of Ranges and
  // EqualKeys (all with a value in the field), inverted when Negate; records
  // whose field is null then join or leave as NullsMatch says. An IN list's
  // values are kept as EqualKeys, each the first EqualLength bytes of a key
  // (keyLength_ bytes stored), sorted and without repeats: a range of its own
  // for each would take two full-size keys per value.
  struct TConditionPlan {
    std::vector<TKeyRange> Ranges;
    std::vector<std::uint8_t> EqualKeys;
    std::size_t EqualLength = 0;
    bool Negate = false;
    bool NullsMatch = false;
  };
  // Calls Visit with each range of Plan, the ranges of its EqualKeys made one
  // at a time.
  template <typename TVisit>
  void ForEachPlanRange(const TConditionPlan& Plan, TVisit Visit) const;
  // The range of the keys from Low to High in ascending terms (a null bound
  // is the lowest or highest key with a value); the bounds are padded beyond
  // their lengths so that every key sharing an excluded bound's prefix lies
  // on its far side, and swapped for a descending index.
  TKeyRange KeyRangeOf(const std::uint8_t* Low, std::size_t LowLength, bool LowExcluded,
                       const std::uint8_t* High, std::size_t HighLength, bool HighExcluded) const;
  TExpToken* ParseFilter(std::string_view Text);
  void ResolveFilter(TExpToken* Tree);
  static void NormalizeComparison(TExpToken* Node);
  void UpdateFilterFlag();
  std::size_t FilterPlace(const TFilter* Filter) const;
  void ApplyFilter(TFilter& Filter);
  void ApplyAllFilters();
  // Applies again the active filters from place From on that start from the
  // records of the filters before them.
  void ReapplyLaterFilters(std::size_t From);
  // One pass over Filter; true when it must start again.
  bool ApplyPass(TFilter& Filter);
  const TEvaluationContext& FilterContext();
  // True when the index or the records changed under the walk.
  bool EvaluateFilter(TFilter& Filter);
  bool EvaluateNode(TFilter& Filter, const TExpToken* Node, TRecordsBitmap& Bitmap,
                    std::uint8_t ParentOp);
  bool EvaluateOverRecords(TFilter& Filter, TRecordsBitmap& Bitmap, const TExpToken* Node,
                           std::uint8_t ParentOp);
  void EvaluateRecord(TFilter& Filter, const TExpToken* Node, const std::uint8_t* Buffer,
                      std::int32_t RecordNo, TRecordsBitmap& Bitmap);
  void ReadFilterField(const std::uint8_t* Buffer, TExpToken& Node);
  std::uint8_t OptimizationLevel(std::uint8_t ParentOp, TExpToken* Node, bool Counting,
                                 int Depth);
  // The level of a single condition on a column; 0 when no index answers it.
  std::uint8_t ConditionLevel(const TExpToken* Node);
  // Switches to the index (without moving) that answers Node; false for none.
  bool FindConditionIndex(const TExpToken* Node);
  bool FindIndexForField(std::uint16_t FieldNo, bool CaseInsensitive, bool AnyCase);
  // Collects the records of a level-2 condition into Bitmap.
  void CollectCondition(const TFilter& Filter, const TExpToken* Node, TRecordsBitmap& Bitmap);
  // The key ranges of a condition on the first field of the current index.
  void BuildConditionKeyRange(const TExpToken* Node, TConditionPlan& Plan);
  std::int32_t CountKeysBetween(const TKeyRange& Range);
  // The entries before Range and those up to its end; false when another
  // process's changes were found on the way (the counts then stand for nothing).
  bool CountKeyRange(const TKeyRange& Range, std::int32_t& Below, std::int32_t& Last);
  // Sets the bits of the records of entries Below + 1 to Last; false when
  // changes were found on the way (the bitmap then holds a part).
  bool MarkEntries(std::int32_t Below, std::int32_t Last, TRecordsBitmap& Bitmap);
  void CollectKeyRange(const TKeyRange& Range, TRecordsBitmap& Bitmap);
  // Collects the keys outside Range and inverts the result.
  void CollectComplement(const TKeyRange& Range, TRecordsBitmap& Bitmap);
  // Every byte from From on becomes the lowest (highest) value of the index order.
  void PadKeyLow(std::uint8_t* Key, std::size_t From) const { CompleteKey(Key, From, false); }
  void PadKeyHigh(std::uint8_t* Key, std::size_t From) const { CompleteKey(Key, From, true); }

  std::vector<std::unique_ptr<TFilter>> filters_;
  bool applying_ = false;
  std::int64_t filterRecordReads_ = 0;
  TEvaluationContext filterContext_;
  TFilterFieldReader filterReader_{*this};

  // Editing and locks.
  // Where the cursor stood before a lock that may find changes.
  struct TSavedPlace {
    std::vector<std::uint8_t> Bookmark;
    bool AtBOF = false;
    bool AtEOF = false;
  };
  TSavedPlace SavePlace() const;
  // The reaction to another process's change: range and bitmaps rebuilt,
  // back on the saved place (nearest). True when on exactly that record.
  bool RefreshAndReturn(const TSavedPlace& Place);
  // After a failure part-way through an edit: the caches drop what the edit
  // changed, so that they agree with the files again.
  void DiscardEdit();
  // The frame of an edit after its checks: Change alters the caches and
  // writes them; a failure drops what it changed, restores the index and,
  // with ResyncAfter, the position, and passes on. After success the index
  // is restored and, with ResyncAfter, Follow brings the bitmaps up to date
  // before the cursor goes back to its record, unless PlaceKept: the edit
  // left the cursor's own entry where it stood (see ModifyRecord).
  void ApplyEdit(const std::function<void()>& Change, const std::function<void()>& RestoreIndex,
                 const std::function<void()>& Follow, bool ResyncAfter, bool PlaceKept = false);
  // After an edit that failed, or one written whose resynchronisation failed:
  // the bitmaps rebuilt and the cursor back on its record buffer's record;
  // when that fails too, without a position (errors ignored).
  void ResyncAfterFailure();
  // After an insert or update: the bitmaps take the record, and the cursor
  // is made ready to stand on it.
  void FollowWrittenRecord(std::int32_t RecordNo);
  // The number of the record an update or delete works on; 8709 without one.
  std::int32_t EditedRecordNumber() const;
  // The record numbers whose locks this cursor holds.
  std::vector<std::int32_t> heldRecordLocks_;
  // Deleted-slots entries of appended records not yet in their index: per
  // entry the key and then the record number (native order).
  static constexpr std::size_t kDeferredKeySize = 5;
  static constexpr std::size_t kDeferredEntrySize = kDeferredKeySize + 4;
  std::vector<std::uint8_t> deferredLiveKeys_;
  // Writes them into the deleted-slots index.
  void WriteDeferredLiveKeys();
  // A refresh is running: reads inside it only look for changes.
  bool inRefresh_ = false;

  // Scan speed.
  // IsRecordOrder without a call in the plain record order of a scan.
  bool InRecordOrder() const { return indexNo_ == kRecordOrderIndex || IsRecordOrder(); }
  // MoveBy(Distance) for a cursor whose order is already known.
  void MoveInOrder(std::int32_t Distance, bool RecordOrder);
  // The read check has nothing to do: the cursor is open, change detection
  // is not strict, and the counters show no change it has not seen.
  bool QuietOperation() const;
  // QuietOperation's counters: no change the cursor has not seen.
  bool CountersQuiet() const;
  // A step's hand-over in one copy: the current record straight from the
  // data file's read-ahead run into Buffer, the record buffer filled from the
  // run when first used. False where that would differ from loading it.
  bool HandOverFromRun(std::uint8_t* Buffer, bool RecordOrder);
  // GetNextRecord's and GetPriorRecord's step and hand-over past the read
  // check: a record found deleted in record order is passed.
  std::uint16_t StepAndHandOver(std::uint8_t* Buffer, TReadDirection Direction);
  // The record buffer holds a record whose stored deleted flag is set.
  bool StoredRecordDeleted();
  // A scan's step in record order with no change to look for: the cursor on
  // the next record and its bytes in the run the data file read last, when
  // it is visible and there; nullptr, the cursor untouched, otherwise.
  const std::uint8_t* StepWithinRun();
  // StepWithinRun with every check made, out of line: at the first step into
  // a run, or where the stretch below does not reach. A record handed over
  // starts a new stretch after it.
  const std::uint8_t* EnterRunStretch();
  // NextRecordInPlace past the stretch: the checked step or the general one.
  const std::uint8_t* NextRecordInPlaceOutsideStretch(std::uint16_t& Code);
  // The records after the one a record-order step handed over from the data
  // file's run, up to Last: in that run (Block, which the stretch holds so
  // that the file reads no other run into it; Bytes the record Next's) and
  // not in the record cache when the stretch began, with the record sizes
  // and the field list (Generation) checked then. A step within it still
  // looks for changes, at the run (the file's current one, the cache's keys
  // unchanged) and at the record's visible bit, each time: filters, ranges
  // and deletes change those bits without a step.
  struct TRunStretch {
    std::shared_ptr<std::vector<std::uint8_t>> Block;
    const std::uint8_t* Bytes = nullptr;
    std::int32_t Next = 0;
    std::int32_t Last = -1;
    std::int32_t RecordSize = 0;
    std::uint32_t Generation = 0;
  };
  TRunStretch runStretch_;
  // The step to record Next within the stretch can be taken, and takes it.
  bool StretchContinues(std::int32_t Next) const;
  const std::uint8_t* TakeFromStretch(std::int32_t Next);
  // EndRead for a step that holds the read lock of an operation still open;
  // Bytes back, so that the step ends in the call.
  const std::uint8_t* EndReadHanding(const std::uint8_t* Bytes);
  // The session's setting, read at each operation.
  const bool* strictChangeDetection_ = nullptr;
  // Entries whose records the next read in index order fetches together:
  // doubled with each such read while the cursor steps, back to the first
  // size when it jumps.
  std::int32_t upcomingBatch_ = kFirstUpcomingBatch;
  static constexpr std::int32_t kFirstUpcomingBatch = 8;
  static constexpr std::int32_t kMostUpcomingBatch = 512;
  // The records of the next stepping read (ReadAheadCount): a few after a
  // jump, doubled with each read while the cursor steps.
  static constexpr std::int32_t kFirstReadAhead = 16;
  std::int32_t readAheadRecords_ = kFirstReadAhead;
  static constexpr std::int32_t kMostReadAheadRuns = 4;
};

}  // namespace norvik
