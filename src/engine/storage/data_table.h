#pragma once

// TDataTable: the one object per open table, process and directory through
// which every cursor of the table reaches its three files, the data file
// (.DAT), the index file (.IDX) and the BLOB file (.BLB). It names, opens,
// creates, renames, deletes and empties them together, and carries the
// table's half of the locking protocol between processes (lock_layout.h):
//
//   read lock    a reader slot in the .IDX (and the .BLB with BLOB fields)
//   write lock   the .DAT semaphore, then the write ranges of .IDX and .BLB,
//                which cover every reader slot: writers wait for readers and
//                readers for a writer
//   record lock  the record's lock byte in the .DAT, retried LockRetryCount
//                times LockWaitTime ms apart (10258 when it stays taken)
//   transaction  the .DAT semaphore held throughout; writes stay in the
//                caches until the final commit, a rollback drops them
//
// A commit reaches the three files all or none: the caches write into
// captures of the files, the before-images go to the rollback journal
// (table_journal.h), and only then are the files written. Outside a
// transaction the capture starts with the write lock, so that units a full
// cache gives up during a change wait for the same commit; a write lock that
// ends without one drops them and rereads the caches. A journal left by a
// commit that was cut short is replayed by whoever next takes the write lock
// or opens the table. A transaction's commit over several tables ties their
// journals together (directory_journal.h): a journal of such a commit rolls
// back every table of it, or none once the commit point was passed.
//
// Every lock taken after a time without one compares the file headers' change
// counters with the cached ones; when another process wrote, the caches are
// dropped and the lock answers true so that the cursor repositions itself.
//
// An exclusive table takes no lock bytes outside a transaction and may keep
// its writes cached until close; a disk table's capture then runs from one
// write-back to the next, so that each of them is one commit too. A table
// whose files are read-only takes no locks and writes nothing; when a commit
// cut short left its journal, it shows the files as they were before that
// commit.
//
// A change that fails part-way leaves the caches incomplete. Inside a
// transaction the transaction is then marked failed: its commit raises 10259
// until it is rolled back, so that no commit ever goes out with part of its
// changes lost.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/blob_file.h"
#include "engine/storage/data_file.h"
#include "engine/storage/engine_heap.h"
#include "engine/storage/index_file.h"
#include "engine/storage/lock_layout.h"
#include "engine/storage/records_bitmap.h"
#include "engine/storage/table_file_owner.h"
#include "engine/storage/table_journal.h"

namespace norvik {

class TDataDirectory;
class TDataSession;
class TTableWriteLock;

// Everything a new table's files are created from (validated by the caller).
struct TTableDefinition {
  std::uint16_t LanguageId = 0;
  std::uint16_t SortId = 0;
  std::int32_t BlobBlockSize = kDefaultBlobBlockSize;
  std::string Description;
  bool Encrypted = false;
  std::string Password;
  std::uint16_t UserMajorVersion = 1;
  std::uint16_t UserMinorVersion = 0;
  // Numbered, sized and placed in the record.
  std::vector<TFieldDescriptor> Fields;
  // The first is the primary index (no key fields: the table has none), the
  // others secondary indexes in their order. Empty: no primary index.
  std::vector<TIndexDef> Indexes;
};

// Which of the three headers.
struct TTableHeaders {
  bool Data = false;
  bool Index = false;
  bool Blob = false;
};

struct TFlushOptions {
  // Cut the caches back to their capacity afterwards.
  bool Trim = false;
  // Headers written even when unchanged.
  TTableHeaders ForceHeaders{};
  // Every write also flushes the operating system's buffers.
  bool FlushOS = false;
};

struct TDiscardOptions {
  bool Trim = false;
  // Read the headers from disk again.
  bool Reread = false;
  // Also what an exclusive table holds back since its last write-back.
  bool Uncommitted = false;
};

class TDataTable : public TEngineObject, public TTableFileOwner {
 public:
  // A closed table of the directory with its three file objects on the
  // session's registry.
  explicit TDataTable(TDataDirectory* Directory);
  // Close(true), then frees the bitmaps and the file objects.
  ~TDataTable() override;
  TDataTable(const TDataTable&) = delete;
  TDataTable& operator=(const TDataTable&) = delete;

  // --- Identity and flags ---
  void SetExclusive(bool Flag) { exclusive_ = Flag; }
  void SetInMemory(bool Flag) { inMemory_ = Flag; }
  void SetTemporary(bool Flag) { temporary_ = Flag; }
  // Trimmed, with the extension ".DAT" forced.
  void SetTableName(std::string_view Name);
  // One more cursor uses the table.
  void AddReference() { ++openCount_; }

  TDataDirectory* Directory() const { return directory_; }
  TDataSession* Session() const;
  const std::string& TableName() const { return tableName_; }
  std::int32_t OpenCount() const { return openCount_; }
  bool IsOpen() const { return isOpen_; }
  bool Exclusive() const { return exclusive_; }
  bool ReadOnly() const { return readOnly_; }
  bool FilesReadOnly() const { return filesReadOnly_; }
  bool InMemory() const { return inMemory_; }
  bool Temporary() const { return temporary_; }
  // The .IDX was missing at open and was created empty: the table has lost
  // its index definitions, which the program rebuilds from its dictionary.
  bool IndexRecreated() const { return indexRecreated_; }
  bool Modified() const { return modified_; }
  // A change failed part-way since the transaction began (or, on an
  // exclusive table, since its last write-back).
  bool ChangeFailed() const { return changeFailed_; }
  bool ReadLockHeld() const { return readLockHeld_; }
  bool HeldReadLock() const { return heldReadLock_; }
  // Whether anyone may be waiting for a held read lock: the lock requests of
  // this process refused on the table's files so far (a count to compare),
  // and whether another process has the table open.
  std::uint64_t LockRefusals() const;
  bool OpenElsewhere() const;
  bool WriteLockHeld() const { return writeLockHeld_; }
  bool SemaphoreHeld() const { return semaphoreHeld_; }
  bool HasBlobFields() const { return dataFile_->BlobFieldCount() > 0; }

  TDataFile& DataFile() const { return *dataFile_; }
  TIndexFile& IndexFile() const { return *indexFile_; }
  TBlobFile& BlobFile() const { return *blobFile_; }

  // --- Files ---
  // The three file names (directory path in front for a disk table) and the
  // file objects' flags from the table's.
  void AssignFileNames();
  // Opens the three files (the .BLB only with BLOB fields); a missing .IDX is
  // recreated empty and IndexRecreated set. Any other failure closes what was
  // opened and raises.
  void Open();
  // One cursor less; the last one (outside a transaction) writes an
  // exclusive table's cache (drops it for a temporary table when
  // DiscardTemporary), releases every lock and closes the files.
  void Close(bool DiscardTemporary);
  // Creates the three files from the definition; open once afterwards.
  void CreateFiles(const TTableDefinition& Definition);
  // A temporary table's new files, kept open instead of closed and opened
  // again, are deleted at their close as an opened temporary table's are.
  void DeleteCreatedFilesOnClose();
  void DeleteFiles();
  // NewName with a folder is taken as it is; otherwise it goes into the
  // directory. AsBackup: the names take .DBK, .IBK, .BBK, replacing older backups.
  void RenameFiles(std::string_view NewName, bool AsBackup);
  // Cuts all three files back to their headers.
  void Empty();
  // Copies the index file to <table>.IBK, and back.
  void BackupIndexFile();
  void RestoreIndexFile(bool KeepCurrent, bool DeleteBackup);
  // The header checks of the three files (the .IDX unless recreated).
  void ValidateHeaders();
  // Reads the headers again; when another process changed a file, its cached
  // records, pages or blocks are dropped and the answer is true.
  bool RefreshHeaders();

  // --- Record locks ---
  // True when another process had changed the table (caches dropped).
  bool LockRecord(std::int32_t RecordNo);
  // Inside a transaction the byte stays locked until it ends.
  void UnlockRecord(std::int32_t RecordNo);
  void UnlockAllRecords(bool DeferredOnly);
  void MarkCursorLock(std::int32_t RecordNo);
  void ClearCursorLock(std::int32_t RecordNo);
  bool HasCursorLock(std::int32_t RecordNo);
  bool IsRecordLocked(std::int32_t RecordNo);
  // The record's unlock waits for the end of the transaction.
  bool IsUnlockDeferred(std::int32_t RecordNo);

  // --- Read and write locks (true: another process had changed the table) ---
  // A cursor ends its read lock before it asks for the write lock: the write
  // range covers its own reader slot too.
  bool BeginRead();
  void EndRead();
  // The read lock held across a whole SQL statement.
  bool HoldReadLock();
  void ReleaseHeldReadLock();
  bool BeginWrite();
  // The same with its own tries for the semaphore and the write ranges.
  bool BeginWrite(const TLockAttempts& Attempts);
  // The write lock of a record edit. Inside a transaction the semaphore
  // already keeps every other writer out and the edit only changes the
  // caches, so the write ranges (which keep other processes' readers out
  // while the files change) are taken only if a file is about to change.
  bool BeginEditWrite();
  void EndWrite();
  void LockSemaphore();
  // The same with its own tries for the semaphore byte.
  void LockSemaphore(const TLockAttempts& Attempts);
  void UnlockSemaphore();

  // --- Transactions ---
  void StartTransaction();
  // The same with its own tries for the semaphore (10249 when not obtained).
  void StartTransaction(const TLockAttempts& Attempts);
  void Rollback();
  // Final: writes the cached changes and ends the transaction. Otherwise the
  // changes are written and the transaction goes on with the semaphore held.
  void Commit(bool Final);
  // The same in steps, for a commit over several tables: with the write lock
  // held, CaptureCommit writes the cached changes into captures of the files,
  // which stay untouched; once the caller has applied them, CompleteCommit
  // does the rest of the commit and gives the write lock back.
  TCommitCaptures CaptureCommit(bool Final);
  void CompleteCommit(bool Final, TTableWriteLock& Lock);
  // Whether the transaction has changed nothing of this shared table since
  // it began or since its last intermediate commit: no edit or write lock,
  // no header marked, nothing written into its capture, no record added.
  // Such a table has nothing to journal, write or flush at the commit.
  bool TransactionUntouched() const;
  // The commit of a table TransactionUntouched: a final one ends the
  // transaction (records and semaphore given back), an intermediate one
  // lets the deferred record locks go, as a commit with changes does.
  void CommitUntouched(bool Final);
  // A change failed part-way and the caches hold part of it: they are
  // dropped. Inside a transaction the transaction is marked failed; on an
  // exclusive table the changes since its last write-back go too (the files
  // never saw them) and the next write-back reports it.
  void AbandonChanges();
  // Raises 10259 when the transaction's changes are incomplete.
  void RequireCompleteChanges() const;
  // Whether commits go through the rollback journal (a disk table's).
  bool Journaled() const { return UsesJournal(); }
  // The journal beside the data file as named now, open or not.
  std::string JournalPath() const;

  // --- Caches ---
  // Writes the changed records, pages and blocks and the changed (or forced)
  // headers, all or none; inside a transaction only advances and marks the
  // headers. When the write fails the caches are dropped: the files and the
  // table stay as they were before.
  void FlushBuffers(const TFlushOptions& Options = {});
  void MarkHeadersChanged(const TTableHeaders& Headers);
  // Drops every cached record, page and block unwritten.
  void DiscardBuffers(const TDiscardOptions& Options = {});
  // Replays or deletes a rollback journal left by a commit that was cut
  // short; the caller holds the write lock or the table exclusively. True
  // when the files were rolled back (the caches are then dropped).
  bool RecoverJournal();
  // After an edit of an exclusive table: what it holds back is committed
  // once it grows large, so that memory stays bounded.
  void EditDone();

  // --- Forwarders to the files ---
  std::int32_t FieldCount() const { return dataFile_->FieldCount(); }
  std::int32_t BlobFieldCount() const { return dataFile_->BlobFieldCount(); }
  std::int32_t RecordSize() const { return dataFile_->RecordSize(); }
  std::int32_t BlobBlockSize() const { return dataFile_->BlobBlockSize(); }
  std::uint16_t LanguageId() const { return dataFile_->LanguageId(); }
  std::uint16_t SortId() const { return dataFile_->SortId(); }
  std::uint16_t UserMajorVersion() const { return dataFile_->UserMajorVersion(); }
  std::uint16_t UserMinorVersion() const { return dataFile_->UserMinorVersion(); }
  std::string Description() const { return dataFile_->GetTableDescription(); }
  std::string Password() const { return dataFile_->GetTablePassword(); }
  // Record slots, deleted ones included.
  std::int32_t RecordSlotCount() const { return dataFile_->RecordCount(); }
  // Live records, as the index file counts them.
  std::int32_t RecordCount() const { return indexFile_->IndexRecordCount(); }
  int SecondaryIndexCount() const { return indexFile_->SecondaryIndexCount(); }
  // The three header change counters (the BLOB one is 0 without BLOB fields).
  std::int32_t DataChangeCount() const { return dataFile_->ChangeCount(); }
  std::int32_t IndexChangeCount() const { return indexFile_->ChangeCount(); }
  std::int32_t BlobChangeCount() const { return BlobFileInUse() ? blobFile_->ChangeCount() : 0; }

  // --- TTableFileOwner ---
  bool InTransaction() const override { return inTransaction_; }
  bool ForceBufferFlush() const override;
  bool StrictChangeDetection() const override;
  std::int32_t IndexPageCacheSize() const override;
  bool HasPrimaryIndex() const override;
  bool Encrypted() const override { return dataFile_->Encrypted(); }
  bool DataWritten() const override { return modified_; }
  bool TransactionWritesHeld() const override {
    return inTransaction_ && (transactionCapture_ || transactionCaptureDue_ || writeCapture_);
  }
  void SetDataWritten() override {
    modified_ = true;
    if (inTransaction_) transactionTouched_ = true;
  }

 private:
  bool BlobFileInUse() const { return HasBlobFields() && blobFile_->IsOpen(); }
  bool LocksDisabled() const { return exclusive_ || filesReadOnly_; }
  // The session's tries for the semaphore, write ranges and reader slots.
  TLockAttempts ProtocolAttempts() const;
  // Steps 2 to 5 of closing: caches written (or dropped), locks released,
  // files closed.
  void CloseFiles(bool DiscardTemporary);
  std::string IndexBackupName() const;
  // Grows the three bitmaps to the record slots plus one.
  void SizeBitmaps(std::int32_t RecordNo);
  // Reader slots in the .IDX and, with BLOB fields, the .BLB; 10249 when not obtained.
  void TakeReaderSlots(std::uint16_t& IndexSlot, std::uint16_t& BlobSlot);
  void ReleaseReaderSlots(std::uint16_t& IndexSlot, std::uint16_t& BlobSlot);
  // The per-operation or the held read lock, by its flag and slots.
  bool TakeReadLock(bool& Held, std::uint16_t& IndexSlot, std::uint16_t& BlobSlot);
  void DropReadLock(bool& Held, std::uint16_t& IndexSlot, std::uint16_t& BlobSlot);
  // Raises the engine error with this table's name.
  [[noreturn]] void Raise(std::uint16_t Code) const;
  // Disk tables keep a rollback journal; in-memory ones vanish with the
  // process, and temporary ones (private, deleted on close) with their cursor.
  bool UsesJournal() const { return !inMemory_ && !temporary_ && dataFile_->IsOpen(); }
  // The caches written into captures of the files, then applied all or none.
  void WriteBack(const TFlushOptions& Options);
  void CommitCaches(const TFlushOptions& Options);
  // The table's files in journal order, nullptr for one not in use.
  std::array<TFileHandler*, kJournalFileCount> JournalHandlers() const;
  // Outside a transaction, every write to a disk table's files under the
  // write lock (on an exclusive table: at any time) is held back until a
  // write-back commits it.
  void BeginWriteCapture();
  // Sets Running and lets the journaled files hold back their writes.
  void StartCapture(bool& Running);
  void BeforeFileChange() override;
  // The write ranges of the index and BLOB files; false when one is not free.
  bool LockWriteRanges(const TLockAttempts& Attempts);
  // The system locks of the records locked in this process only, taken in
  // runs (false when another process holds one); the second raises instead.
  bool TakeReservedRecords();
  void RequireReservedRecordsTaken();
  void ForgetReserved(std::int32_t RecordNo);
  // lockedRecords_ and lockedCount_ together.
  void NoteRecordLocked(std::int32_t RecordNo);
  void NoteRecordUnlocked(std::int32_t RecordNo);
  bool UnlockWriteRanges();
  // Ends the write lock's capture; what it still held is dropped and the
  // caches, which gave those units up, are read again.
  void DropWriteCapture();
  // A transaction of a journaled table holds back every write to its files
  // from its start to its commit, so that its caches can give dirty units
  // up (into memory that holds them as the files will) instead of growing
  // without bound. A commit takes the capture over; a rollback drops it.
  void BeginTransactionCapture();
  void StartTransactionCapture();
  void DropTransactionCapture();
  void WriteCaches(const TFlushOptions& Options);
  // A journal left behind, replayed under the write lock when one is found.
  void RecoverJournalLocked();
  // Whether a journal lies beside the table's writable disk files.
  bool JournalLeft() const;
  // The folder of the table's journals.
  std::string JournalFolder() const;
  // Files that cannot be written with a journal beside them: reads show the
  // state before the commit the journal belongs to.
  void ShowStateBeforeLeftCommit();
  // An exclusive disk table holds back every write between write-backs.
  bool HoldsWritesBack() const { return exclusive_ && !readOnly_ && !filesReadOnly_; }
  // The caches written into captures of the journaled files.
  TCommitCaptures CaptureCaches(const TFlushOptions& Options);

  TDataDirectory* directory_;
  std::int32_t openCount_ = 0;
  std::string tableName_;
  bool isOpen_ = false;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool filesReadOnly_ = false;
  bool inMemory_ = false;
  bool temporary_ = false;
  std::unique_ptr<TDataFile> dataFile_;
  std::unique_ptr<TIndexFile> indexFile_;
  std::unique_ptr<TBlobFile> blobFile_;
  bool indexRecreated_ = false;
  TRecordsBitmap lockedRecords_;
  // Set bits of lockedRecords_.
  std::int32_t lockedCount_ = 0;
  TRecordsBitmap cursorLockedRecords_;
  TRecordsBitmap deferredUnlocks_;
  // Record locks held in this process only (LockRecord), and how many.
  TRecordsBitmap reservedRecords_;
  std::int32_t reservedCount_ = 0;
  bool heldReadLock_ = false;
  bool readLockHeld_ = false;
  bool writeLockHeld_ = false;
  // The write lock is held without its write ranges (BeginEditWrite).
  bool writeRangesDeferred_ = false;
  // The write lock's capture (an exclusive table's: the one between
  // write-backs) is running.
  bool writeCapture_ = false;
  // The transaction's capture is running (BeginTransactionCapture).
  bool transactionCapture_ = false;
  // It starts with the first write to one of the files (BeforeFileChange).
  bool transactionCaptureDue_ = false;
  std::uint16_t readSlot_ = 0;
  std::uint16_t readBlobSlot_ = 0;
  std::uint16_t heldReadSlot_ = 0;
  std::uint16_t heldReadBlobSlot_ = 0;
  bool semaphoreHeld_ = false;
  bool inTransaction_ = false;
  bool modified_ = false;
  bool changeFailed_ = false;
  // The transaction changed the table since it began or since its last
  // intermediate commit (TransactionUntouched).
  bool transactionTouched_ = false;
  // JournalPath for the data file name journalPathOf_.
  mutable std::string journalPathOf_;
  mutable std::string journalPath_;
};

// One table's transaction for a scope: rolled back at the end (errors
// ignored) unless Commit succeeded.
class TTableTransaction {
 public:
  explicit TTableTransaction(TDataTable& Table) : table_(Table) { Table.StartTransaction(); }
  ~TTableTransaction() {
    if (ended_) return;
    try {
      table_.Rollback();
    } catch (...) {
    }
  }
  TTableTransaction(const TTableTransaction&) = delete;
  TTableTransaction& operator=(const TTableTransaction&) = delete;

  // The final commit; when it fails the transaction stays for the rollback.
  void Commit() {
    table_.Commit(true);
    ended_ = true;
  }

 private:
  TDataTable& table_;
  bool ended_ = false;
};

// The table's write lock for a scope: taken at construction when not held
// already, given back by Release or, ignoring errors, at the end; a lock the
// caller held before is left to the caller.
class TTableWriteLock {
 public:
  explicit TTableWriteLock(TDataTable& Table);
  // With its own tries for the lock bytes.
  TTableWriteLock(TDataTable& Table, const TLockAttempts& Attempts);
  ~TTableWriteLock();
  TTableWriteLock(const TTableWriteLock&) = delete;
  TTableWriteLock& operator=(const TTableWriteLock&) = delete;

  // True when taking the lock found the files changed by another process.
  bool Changed() const { return changed_; }
  void Release();

 private:
  TDataTable& table_;
  bool owned_ = false;
  bool changed_ = false;
};

}  // namespace norvik
