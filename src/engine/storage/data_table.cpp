#include "engine/storage/data_table.h"

#include <array>
#include <chrono>
#include <exception>
#include <thread>

#include "engine/storage/data_session.h"
#include "engine/storage/directory_journal.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/lock_layout.h"
#include "engine/storage/table_journal.h"
#include "engine/storage/text_utils.h"
#include "platform/data/saved_value.h"

namespace norvik {

namespace {

constexpr std::int32_t kInitialBitmapRecords = 8192;
// What an exclusive table holds back before an edit's end commits it.
constexpr std::size_t kHeldWritesLimit = std::size_t{16} << 20;

// Runs every step, also after one fails, and raises the first failure at the
// end: used where a failure must not keep later resources from being freed.
class TFirstFailure {
 public:
  template <typename Step>
  void Run(Step&& step) {
    try {
      step();
    } catch (...) {
      if (!failure_) failure_ = std::current_exception();
    }
  }
  void RaiseIfAny() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::exception_ptr failure_;
};

void ClearBitmap(TRecordsBitmap& Bitmap, std::int32_t Size) {
  Bitmap.SetSize(Size);
  Bitmap.ClearAll();
}

// Holds back the writes of the table's open files while a commit is gathered
// (joining a capture already running); whatever is still held at the end is
// dropped.
class TCaptureScope {
 public:
  explicit TCaptureScope(const std::array<TFileHandler*, kJournalFileCount>& Files)
      : files_(Files) {
    for (TFileHandler* file : files_) {
      if (file) file->BeginCapture();
    }
  }
  ~TCaptureScope() {
    for (TFileHandler* file : files_) {
      if (file) file->EndCapture();
    }
  }
  TCaptureScope(const TCaptureScope&) = delete;
  TCaptureScope& operator=(const TCaptureScope&) = delete;

  std::array<std::unique_ptr<TFileCapture>, kJournalFileCount> End() {
    std::array<std::unique_ptr<TFileCapture>, kJournalFileCount> captures;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (files_[i]) captures[i] = files_[i]->EndCapture();
    }
    return captures;
  }

 private:
  std::array<TFileHandler*, kJournalFileCount> files_;
};

// Grows a bitmap to Size records; the records added start cleared.
void GrowBitmap(TRecordsBitmap& Bitmap, std::int32_t Size) {
  const std::int32_t old = Bitmap.Size();
  if (old >= Size) return;
  Bitmap.SetSize(Size);
  for (std::int32_t record = old + 1; record <= Size; ++record) Bitmap.ClearBit(record);
}

}  // namespace

TDataTable::TDataTable(TDataDirectory* Directory) : directory_(Directory) {
  TFileList* registry = Directory ? &Directory->Session()->Registry() : nullptr;
  dataFile_ = std::make_unique<TDataFile>(this, registry);
  indexFile_ = std::make_unique<TIndexFile>(this, registry);
  blobFile_ = std::make_unique<TBlobFile>(this, registry);
  ClearBitmap(lockedRecords_, kInitialBitmapRecords);
  ClearBitmap(cursorLockedRecords_, kInitialBitmapRecords);
  ClearBitmap(deferredUnlocks_, kInitialBitmapRecords);
}

TDataTable::~TDataTable() {
  TFirstFailure steps;
  steps.Run([&] { Rollback(); });
  // The last user may have gone during a transaction: the files close now.
  if (isOpen_) steps.Run([&] { CloseFiles(true); });
}

TDataSession* TDataTable::Session() const {
  return directory_ ? directory_->Session() : nullptr;
}

void TDataTable::SetTableName(std::string_view Name) {
  std::string name = ForceFileExtension(Name, ".DAT");
  if (name != tableName_) tableName_ = std::move(name);
}

bool TDataTable::ForceBufferFlush() const {
  const TDataSession* session = Session();
  return session && session->ForceBufferFlush;
}

bool TDataTable::StrictChangeDetection() const {
  const TDataSession* session = Session();
  return session && session->StrictChangeDetection;
}

std::int32_t TDataTable::IndexPageCacheSize() const {
  const TDataSession* session = Session();
  return session ? session->IndexPageCacheSize : 0;
}

bool TDataTable::HasPrimaryIndex() const {
  if (!indexFile_->IsOpen()) return true;
  return !indexFile_->NoPrimaryIndex() && indexFile_->KeyLength(0) != 0;
}

TLockAttempts TDataTable::ProtocolAttempts() const {
  const TDataSession* session = Session();
  return session ? session->ProtocolLockAttempts : kProtocolLockAttempts;
}

void TDataTable::Raise(std::uint16_t Code) const {
  RaiseEngineError(Code, ExtractBareTableName(tableName_));
}

// ---------------------------------------------------------------------------
// Files

void TDataTable::AssignFileNames() {
  const std::string folder = inMemory_ || !directory_ ? std::string() : directory_->Path();
  const struct {
    TFileHandler* File;
    const char* Extension;
  } files[] = {{dataFile_.get(), ".DAT"}, {indexFile_.get(), ".IDX"}, {blobFile_.get(), ".BLB"}};
  for (const auto& entry : files) {
    entry.File->FileName = folder + ForceFileExtension(tableName_, entry.Extension);
    entry.File->Exclusive = exclusive_;
    entry.File->InMemory = inMemory_;
    entry.File->DeleteOnClose = temporary_;
    entry.File->Scratch = temporary_;
  }
}

void TDataTable::Open() {
  openCount_ = 1;
  if (isOpen_) return;
  indexRecreated_ = false;
  isOpen_ = true;
  AssignFileNames();
  try {
    dataFile_->Open();
    try {
      indexFile_->Open();
    } catch (const ETesselEngineError& error) {
      if (error.ErrorCode() != kInvalidPath) throw;
      // A lost index file: an empty one lets the records be reached again;
      // the caller sees IndexRecreated and rebuilds what it knows.
      indexRecreated_ = true;
      indexFile_->CreateFile();
      indexFile_->WriteHeader(true, false);
      indexFile_->Close();
      indexFile_->Open();
    }
    if (HasBlobFields()) {
      blobFile_->SetBlockSize(dataFile_->BlobBlockSize());
      blobFile_->Open();
    }
    filesReadOnly_ = dataFile_->ReadOnly() || indexFile_->ReadOnly() ||
                     (blobFile_->IsOpen() && blobFile_->ReadOnly());
    if (filesReadOnly_) {
      ShowStateBeforeLeftCommit();
    } else {
      RecoverJournalLocked();
      if (UsesJournal()) RemoveAbandonedDirectoryJournals(dataFile_->Registry(), JournalFolder());
    }
    changeFailed_ = false;
    if (HoldsWritesBack()) BeginWriteCapture();
  } catch (...) {
    try {
      CloseFiles(true);
    } catch (...) {
    }
    openCount_ = 0;
    throw;
  }
  if (filesReadOnly_) readOnly_ = true;
  readSlot_ = readBlobSlot_ = heldReadSlot_ = heldReadBlobSlot_ = 0;
}

void TDataTable::Close(bool DiscardTemporary) {
  if (!isOpen_) return;
  const std::int32_t before = openCount_;
  openCount_ = before - 1;
  if (inTransaction_ || before != 1) return;
  CloseFiles(DiscardTemporary);
}

void TDataTable::CloseFiles(bool DiscardTemporary) {
  TFirstFailure steps;
  if (exclusive_ && !readOnly_) {
    if (DiscardTemporary && temporary_) {
      steps.Run([&] { DiscardBuffers({.Trim = true}); });
    } else {
      steps.Run([&] { FlushBuffers({.Trim = true}); });
    }
  }
  steps.Run([&] { UnlockAllRecords(false); });
  cursorLockedRecords_.ClearAll();
  steps.Run([&] { EndRead(); });
  steps.Run([&] { ReleaseHeldReadLock(); });
  steps.Run([&] { EndWrite(); });
  if (semaphoreHeld_) steps.Run([&] { UnlockSemaphore(); });
  readSlot_ = readBlobSlot_ = heldReadSlot_ = heldReadBlobSlot_ = 0;
  // What a capture still holds goes with the files.
  writeCapture_ = false;
  transactionCapture_ = false;
  transactionCaptureDue_ = false;
  steps.Run([&] { indexFile_->Close(); });
  steps.Run([&] { blobFile_->Close(); });
  steps.Run([&] { dataFile_->Close(); });
  isOpen_ = false;
  indexRecreated_ = false;
  modified_ = false;
  steps.RaiseIfAny();
}

void TDataTable::CreateFiles(const TTableDefinition& Definition) {
  openCount_ = 1;
  isOpen_ = true;
  filesReadOnly_ = readOnly_ = false;
  AssignFileNames();
  // A temporary table is made as scratch files (never flushed, as nothing of
  // it must survive a crash) that stay after this creation closes them; its
  // own opening deletes them at its close.
  for (TFileHandler* file : {static_cast<TFileHandler*>(dataFile_.get()),
                             static_cast<TFileHandler*>(indexFile_.get()),
                             static_cast<TFileHandler*>(blobFile_.get())}) {
    file->DeleteOnClose = false;
  }
  try {
    dataFile_->CreateTable(Definition.LanguageId, Definition.SortId,
                           static_cast<std::uint16_t>(Definition.Fields.size()), Definition.Fields,
                           Definition.BlobBlockSize, Definition.Description, Definition.Encrypted,
                           Definition.Password, Definition.UserMajorVersion,
                           Definition.UserMinorVersion);
    indexFile_->CreateFile();
    if (Definition.Indexes.empty()) indexFile_->SetNoPrimaryIndex(true);
    for (std::size_t i = 0; i < Definition.Indexes.size(); ++i) {
      TIndexDef def = Definition.Indexes[i];
      // Key field types come from the fields, so that a BLOB key is refused.
      for (std::size_t k = 0; k < def.IndexFieldCount && k < kMaxKeyFields; ++k) {
        TFieldDescriptor field;
        if (dataFile_->FindFieldDescriptor(def.FieldNumbers[k], field)) {
          def.FieldTypes[k] = field.FieldType;
        }
      }
      if (i == 0) {
        indexFile_->DefinePrimaryIndex(def);
      } else {
        indexFile_->AddSecondaryIndex(def);
      }
    }
    if (HasBlobFields()) {
      blobFile_->SetBlockSize(Definition.BlobBlockSize);
      blobFile_->CreateFile();
    }
    if (!inMemory_) TTableJournal(dataFile_->Registry().Env(), JournalPath()).Remove();
    // What its creator writes into it before it lets go is one commit too.
    if (HoldsWritesBack()) BeginWriteCapture();
  } catch (...) {
    // Nothing half made stays open; what the files hold was never flushed.
    const bool wasTemporary = temporary_;
    temporary_ = true;
    try {
      CloseFiles(true);
    } catch (...) {
    }
    temporary_ = wasTemporary;
    openCount_ = 0;
    throw;
  }
}

void TDataTable::DeleteCreatedFilesOnClose() {
  if (!temporary_) return;
  for (TFileHandler* file : {static_cast<TFileHandler*>(dataFile_.get()),
                             static_cast<TFileHandler*>(indexFile_.get()),
                             static_cast<TFileHandler*>(blobFile_.get())}) {
    file->SetDeleteOnClose(true);
  }
}

void TDataTable::DeleteFiles() {
  AssignFileNames();
  // A journal left by a crash must not outlive its table, or it would be
  // replayed over a new table of the same name.
  if (!inMemory_) {
    const std::string journal = JournalPath();
    dataFile_->DeleteFile();
    TTableJournal(dataFile_->Registry().Env(), journal).Remove();
  } else {
    dataFile_->DeleteFile();
  }
  indexFile_->DeleteFile();
  if (blobFile_->Exists()) blobFile_->DeleteFile();
}

void TDataTable::RenameFiles(std::string_view NewName, bool AsBackup) {
  AssignFileNames();
  const bool hasFolder = NewName.find_first_of(":\\/") != std::string_view::npos;
  const std::string target = hasFolder || inMemory_ || !directory_
                                 ? std::string(NewName)
                                 : directory_->Path() + std::string(NewName);
  const struct {
    TFileHandler* File;
    const char* Extension;
    const char* BackupExtension;
  } files[] = {{dataFile_.get(), ".DAT", ".DBK"},
               {indexFile_.get(), ".IDX", ".IBK"},
               {blobFile_.get(), ".BLB", ".BBK"}};
  // A journal left by a crash goes with its table; a backup is never replayed.
  const std::string journal = inMemory_ || AsBackup ? std::string() : JournalPath();
  for (const auto& entry : files) {
    const std::string name =
        ForceFileExtension(target, AsBackup ? entry.BackupExtension : entry.Extension);
    TFileList& registry = entry.File->Registry();
    if (AsBackup && registry.FileExists(name, inMemory_)) {
      const std::int32_t result = registry.DeleteFile(name, inMemory_);
      if (result < 0) RaiseEngineError(static_cast<std::uint16_t>(-result), name);
    }
    if (entry.File->Exists()) entry.File->RenameFile(name);
  }
  OsEnv& env = dataFile_->Registry().Env();
  if (!journal.empty() && env.Exists(journal) == 0) {
    const std::string moved = ForceFileExtension(ResolveFileName(env, dataFile_->FileName), ".JNL");
    if (int error = env.Rename(journal, moved)) RaiseEngineError(MapOSError(error), moved);
  }
}

void TDataTable::Empty() {
  dataFile_->Empty();
  indexFile_->Empty();
  if (HasBlobFields()) blobFile_->Empty();
  DiscardBuffers({.Trim = true});
}

std::string TDataTable::IndexBackupName() const {
  const std::string folder = inMemory_ || !directory_ ? std::string() : directory_->Path();
  return folder + ForceFileExtension(tableName_, ".IBK");
}

void TDataTable::BackupIndexFile() {
  FlushBuffers();
  indexFile_->CopyToFile(IndexBackupName());
}

void TDataTable::RestoreIndexFile(bool KeepCurrent, bool DeleteBackup) {
  const std::string backup = IndexBackupName();
  if (!KeepCurrent) {
    // The copy replaces the file's bytes past any capture: what the capture
    // held back for the index file goes.
    if (indexFile_->Capturing()) {
      indexFile_->EndCapture();
      indexFile_->BeginCapture();
    }
    indexFile_->CopyFromFile(backup);
    // The cached pages and header describe the replaced file.
    indexFile_->DropPages(true);
    indexFile_->ReadHeader();
  }
  TFileList& registry = indexFile_->Registry();
  if (DeleteBackup && registry.FileExists(backup, inMemory_)) {
    const std::int32_t result = registry.DeleteFile(backup, inMemory_);
    if (result < 0) RaiseEngineError(static_cast<std::uint16_t>(-result), backup);
  }
}

void TDataTable::ValidateHeaders() {
  dataFile_->ValidateHeader();
  if (!indexRecreated_) {
    std::vector<KeyFieldDesc> fields(static_cast<std::size_t>(dataFile_->FieldCount()));
    for (std::int32_t i = 0; i < dataFile_->FieldCount(); ++i) {
      TFieldDescriptor field;
      dataFile_->GetFieldDescriptor(i + 1, field);
      fields[static_cast<std::size_t>(i)].FieldType = field.FieldType;
      fields[static_cast<std::size_t>(i)].PhysicalSize = field.PhysicalSize;
    }
    indexFile_->ValidateHeader(fields);
    indexFile_->ValidateRecordCount(dataFile_->RecordCount());
  }
  if (HasBlobFields()) blobFile_->ValidateHeader();
}

bool TDataTable::RefreshHeaders() {
  bool changed = false;
  if (indexFile_->ReadHeaderIfChanged()) {
    indexFile_->DropPages(true);
    dataFile_->ReadHeader();
    dataFile_->DropRecords();
    changed = true;
  } else if (dataFile_->ReadHeaderIfChanged()) {
    dataFile_->DropRecords();
    changed = true;
  }
  if (BlobFileInUse() && blobFile_->ReadHeaderIfChanged()) {
    blobFile_->DropBlocks();
    changed = true;
  }
  return changed;
}

// ---------------------------------------------------------------------------
// Record locks

void TDataTable::SizeBitmaps(std::int32_t RecordNo) {
  const std::int32_t size = std::max(dataFile_->RecordCount() + 1, RecordNo);
  GrowBitmap(lockedRecords_, size);
  GrowBitmap(cursorLockedRecords_, size);
  GrowBitmap(deferredUnlocks_, size);
  GrowBitmap(reservedRecords_, size);
}

bool TDataTable::LockRecord(std::int32_t RecordNo) {
  if ((exclusive_ && !semaphoreHeld_) || filesReadOnly_) return false;
  if (RecordNo <= 0) Raise(kRecordInUse);
  SizeBitmaps(RecordNo);
  if (semaphoreHeld_ && lockedRecords_.GetBit(RecordNo)) {
    // Held already for this transaction; a new lock keeps it past an
    // intermediate commit.
    deferredUnlocks_.ClearBit(RecordNo);
    return false;
  }
  // A record past the end of the files, added in this transaction, exists
  // for no other process until the commit writes it, and the semaphore keeps
  // every other writer out until then: its lock is held in this process only
  // and becomes a system lock before anything reaches the files.
  const bool reserve = inTransaction_ && semaphoreHeld_ && RecordNo >= dataFile_->NextRecordNo();
  // The record lock is waited for without a reader slot: its holder needs the
  // write range, which covers every reader slot, to post and let it go. A
  // waiter holding a slot would keep the holder waiting for as long as it
  // waits itself, and several such waiters would keep every one of them
  // waiting for good. The headers are compared once the lock is held, so the
  // record read afterwards is the one its last holder wrote.
  const bool readLockBefore = readLockHeld_;
  const bool checkChanges = readLockBefore || (!exclusive_ && !StrictChangeDetection());
  const TDataSession* session = Session();
  const int retries = session ? session->LockRetryCount : 15;
  const int pause = session ? session->LockWaitTime : 100;
  for (int tries = 0;;) {
    if (reserve ? dataFile_->ReserveRecord(RecordNo) : dataFile_->LockRecord(RecordNo)) {
      NoteRecordLocked(RecordNo);
      deferredUnlocks_.ClearBit(RecordNo);
      if (reserve) {
        reservedRecords_.SetBit(RecordNo);
        ++reservedCount_;
      }
      if (!checkChanges || readLockHeld_) return false;
      try {
        return BeginRead();
      } catch (...) {
        // A lock whose header check failed is not held.
        NoteRecordUnlocked(RecordNo);
        if (reservedRecords_.GetBit(RecordNo)) {
          ForgetReserved(RecordNo);
        } else {
          dataFile_->UnlockRecord(RecordNo);
        }
        throw;
      }
    }
    if (++tries > retries) break;
    if (readLockHeld_) EndRead();
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
  Raise(kRecordInUse);
}

void TDataTable::UnlockRecord(std::int32_t RecordNo) {
  if ((exclusive_ && !semaphoreHeld_) || filesReadOnly_) return;
  if (RecordNo <= 0) Raise(kUnlockFailed);
  SizeBitmaps(RecordNo);
  if (!lockedRecords_.GetBit(RecordNo)) Raise(kUnlockFailed);
  if (semaphoreHeld_) {
    deferredUnlocks_.SetBit(RecordNo);
    return;
  }
  if (!dataFile_->UnlockRecord(RecordNo)) Raise(kUnlockFailed);
  NoteRecordUnlocked(RecordNo);
  ForgetReserved(RecordNo);
}

void TDataTable::NoteRecordLocked(std::int32_t RecordNo) {
  if (lockedRecords_.GetBit(RecordNo)) return;
  lockedRecords_.SetBit(RecordNo);
  ++lockedCount_;
}

void TDataTable::NoteRecordUnlocked(std::int32_t RecordNo) {
  if (!lockedRecords_.GetBit(RecordNo)) return;
  lockedRecords_.ClearBit(RecordNo);
  --lockedCount_;
}

void TDataTable::ForgetReserved(std::int32_t RecordNo) {
  if (reservedCount_ == 0 || !reservedRecords_.GetBit(RecordNo)) return;
  reservedRecords_.ClearBit(RecordNo);
  --reservedCount_;
}

bool TDataTable::TakeReservedRecords() {
  if (reservedCount_ == 0) return true;
  const TDataSession* session = Session();
  const int retries = session ? session->LockRetryCount : 15;
  const int pause = session ? session->LockWaitTime : 100;
  // Neighbouring records go in one request.
  std::int32_t record = 0;
  std::int32_t counter = 0;
  std::int32_t runFirst = 0;
  std::int32_t runCount = 0;
  const auto takeRun = [&] {
    if (runCount == 0) return true;
    for (int tries = 0;;) {
      if (dataFile_->TakeRecords(runFirst, runCount)) break;
      if (++tries > retries) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    for (std::int32_t r = runFirst; r < runFirst + runCount; ++r) reservedRecords_.ClearBit(r);
    reservedCount_ -= runCount;
    runCount = 0;
    return true;
  };
  while (reservedRecords_.FindNext(record, 1, counter)) {
    if (runCount > 0 && record != runFirst + runCount && !takeRun()) return false;
    if (runCount == 0) runFirst = record;
    ++runCount;
  }
  return takeRun();
}

void TDataTable::RequireReservedRecordsTaken() {
  if (!TakeReservedRecords()) Raise(kRecordInUse);
}

void TDataTable::UnlockAllRecords(bool DeferredOnly) {
  // Most tables of a transaction lock no record: their bitmap is not searched.
  if (lockedCount_ == 0) return;
  bool failed = false;
  // Consecutive records go in one unlock: a transaction that added or
  // changed many neighbouring records lets them go with one system call.
  std::int32_t runFirst = 0;
  std::int32_t runCount = 0;
  const auto releaseRun = [&] {
    if (runCount == 0) return;
    if (!filesReadOnly_ && !dataFile_->UnlockRecords(runFirst, runCount)) {
      // One at a time, so that a lock that cannot go spoils no other.
      for (std::int32_t r = runFirst; r < runFirst + runCount; ++r) {
        if (!dataFile_->UnlockRecord(r)) failed = true;
      }
    }
    runCount = 0;
  };
  std::int32_t record = 0;
  std::int32_t counter = 0;
  while (lockedRecords_.FindNext(record, 1, counter)) {
    if (DeferredOnly && !deferredUnlocks_.GetBit(record)) continue;
    if (runCount > 0 && record != runFirst + runCount) releaseRun();
    if (runCount == 0) runFirst = record;
    ++runCount;
    NoteRecordUnlocked(record);
    deferredUnlocks_.ClearBit(record);
    ForgetReserved(record);
  }
  releaseRun();
  if (failed) Raise(kUnlockFailed);
}

void TDataTable::MarkCursorLock(std::int32_t RecordNo) {
  SizeBitmaps(RecordNo);
  cursorLockedRecords_.SetBit(RecordNo);
}

void TDataTable::ClearCursorLock(std::int32_t RecordNo) {
  SizeBitmaps(RecordNo);
  cursorLockedRecords_.ClearBit(RecordNo);
}

bool TDataTable::HasCursorLock(std::int32_t RecordNo) {
  SizeBitmaps(RecordNo);
  return cursorLockedRecords_.GetBit(RecordNo);
}

bool TDataTable::IsRecordLocked(std::int32_t RecordNo) {
  SizeBitmaps(RecordNo);
  return lockedRecords_.GetBit(RecordNo);
}

bool TDataTable::IsUnlockDeferred(std::int32_t RecordNo) {
  SizeBitmaps(RecordNo);
  return deferredUnlocks_.GetBit(RecordNo);
}

// ---------------------------------------------------------------------------
// Read and write locks

void TDataTable::TakeReaderSlots(std::uint16_t& IndexSlot, std::uint16_t& BlobSlot) {
  const TLockAttempts attempts = ProtocolAttempts();
  if (!LockReaderSlot(*indexFile_, IndexSlot, attempts)) Raise(kGeneralLockFailure);
  BlobSlot = 0;
  if (BlobFileInUse() && !blobFile_->LockReaderSlot(BlobSlot, attempts)) {
    UnlockReaderSlot(*indexFile_, IndexSlot);
    IndexSlot = 0;
    Raise(kGeneralLockFailure);
  }
}

void TDataTable::ReleaseReaderSlots(std::uint16_t& IndexSlot, std::uint16_t& BlobSlot) {
  bool released = true;
  if (BlobSlot != 0 && blobFile_->IsOpen()) released = blobFile_->UnlockReaderSlot(BlobSlot);
  if (IndexSlot != 0) released = UnlockReaderSlot(*indexFile_, IndexSlot) && released;
  IndexSlot = BlobSlot = 0;
  if (!released) Raise(kUnlockFailed);
}

bool TDataTable::TakeReadLock(bool& Held, std::uint16_t& IndexSlot, std::uint16_t& BlobSlot) {
  if (readLockHeld_ || heldReadLock_ || semaphoreHeld_ || writeLockHeld_ || LocksDisabled()) {
    return false;
  }
  TakeReaderSlots(IndexSlot, BlobSlot);
  Held = true;
  try {
    bool replayed = false;
    if (JournalLeft()) {
      // A live committer holds the write range, which covers every reader
      // slot, until its journals are gone (of every table of its commit): a
      // journal seen here was left by a commit cut short, and the files may
      // disagree. It is replayed under the write lock first.
      Held = false;
      ReleaseReaderSlots(IndexSlot, BlobSlot);
      // The replay changes no cache this transaction would have to write.
      const TSavedValue<bool> touched(transactionTouched_, transactionTouched_);
      TTableWriteLock lock(*this);
      replayed = lock.Changed();
      lock.Release();
      TakeReaderSlots(IndexSlot, BlobSlot);
      Held = true;
    }
    return RefreshHeaders() || replayed;
  } catch (...) {
    // A lock whose header check failed is not held: the caller sees the error only.
    Held = false;
    try {
      ReleaseReaderSlots(IndexSlot, BlobSlot);
    } catch (...) {
    }
    throw;
  }
}

void TDataTable::DropReadLock(bool& Held, std::uint16_t& IndexSlot, std::uint16_t& BlobSlot) {
  if (!Held || LocksDisabled()) return;
  Held = false;
  ReleaseReaderSlots(IndexSlot, BlobSlot);
}

bool TDataTable::BeginRead() {
  return TakeReadLock(readLockHeld_, readSlot_, readBlobSlot_);
}

void TDataTable::EndRead() {
  DropReadLock(readLockHeld_, readSlot_, readBlobSlot_);
}

bool TDataTable::HoldReadLock() {
  return TakeReadLock(heldReadLock_, heldReadSlot_, heldReadBlobSlot_);
}

std::uint64_t TDataTable::LockRefusals() const {
  std::uint64_t refusals = 0;
  for (const TFileHandler* file : {static_cast<const TFileHandler*>(dataFile_.get()),
                                   static_cast<const TFileHandler*>(indexFile_.get()),
                                   static_cast<const TFileHandler*>(blobFile_.get())}) {
    if (file->FileObject() != nullptr) refusals += file->FileObject()->Refusals();
  }
  return refusals;
}

bool TDataTable::OpenElsewhere() const {
  // Every process that opens the table opens its data file.
  return dataFile_->FileObject() == nullptr || dataFile_->FileObject()->OpenElsewhere();
}

void TDataTable::ReleaseHeldReadLock() {
  DropReadLock(heldReadLock_, heldReadSlot_, heldReadBlobSlot_);
}

bool TDataTable::BeginWrite() {
  return BeginWrite(ProtocolAttempts());
}

bool TDataTable::LockWriteRanges(const TLockAttempts& Attempts) {
  if (!LockWriteRange(*indexFile_, Attempts)) return false;
  if (BlobFileInUse() && !blobFile_->LockWrite(Attempts)) {
    UnlockWriteRange(*indexFile_);
    return false;
  }
  return true;
}

bool TDataTable::UnlockWriteRanges() {
  bool released = true;
  if (BlobFileInUse()) released = blobFile_->UnlockWrite();
  return UnlockWriteRange(*indexFile_) && released;
}

bool TDataTable::BeginEditWrite() {
  if (inTransaction_) transactionTouched_ = true;
  if (writeLockHeld_ || LocksDisabled()) return false;
  if (!inTransaction_ || !semaphoreHeld_) return BeginWrite();
  writeLockHeld_ = true;
  writeRangesDeferred_ = true;
  return false;
}

void TDataTable::BeforeFileChange() {
  if (transactionCaptureDue_) {
    // The transaction's first change: the capture begun now takes this write
    // and every later one.
    StartTransactionCapture();
    return;
  }
  if (!writeRangesDeferred_ && reservedCount_ == 0) return;
  if (writeRangesDeferred_) {
    if (!LockWriteRanges(ProtocolAttempts())) Raise(kGeneralLockFailure);
    writeRangesDeferred_ = false;
  }
  RequireReservedRecordsTaken();
}

bool TDataTable::BeginWrite(const TLockAttempts& Attempts) {
  // Whoever takes the write lock inside a transaction may change the caches.
  if (inTransaction_) transactionTouched_ = true;
  if (writeLockHeld_ || LocksDisabled()) return false;
  const bool takeSemaphore = !semaphoreHeld_;
  if (takeSemaphore && !dataFile_->LockSemaphore(Attempts)) Raise(kGeneralLockFailure);
  if (!LockWriteRanges(Attempts)) {
    if (takeSemaphore) dataFile_->UnlockSemaphore();
    Raise(kGeneralLockFailure);
  }
  writeLockHeld_ = true;
  try {
    // A commit cut short elsewhere is undone before anything is read or written.
    const bool changed = takeSemaphore && (RecoverJournal() || RefreshHeaders());
    // The records this transaction added become visible with the write.
    RequireReservedRecordsTaken();
    BeginWriteCapture();
    return changed;
  } catch (...) {
    try {
      EndWrite();
    } catch (...) {
    }
    throw;
  }
}

void TDataTable::EndWrite() {
  if (!writeLockHeld_ || LocksDisabled()) return;
  TFirstFailure steps;
  // Still under the lock, so that the caches reread what no one else changes.
  steps.Run([&] { DropWriteCapture(); });
  writeLockHeld_ = false;
  const bool rangesHeld = !writeRangesDeferred_;
  writeRangesDeferred_ = false;
  steps.Run([&] {
    bool released = !rangesHeld || UnlockWriteRanges();
    if (!semaphoreHeld_) released = dataFile_->UnlockSemaphore() && released;
    if (!released) Raise(kGeneralLockFailure);
  });
  steps.RaiseIfAny();
}

void TDataTable::StartCapture(bool& Running) {
  Running = true;
  for (TFileHandler* file : JournalHandlers()) {
    if (file) file->BeginCapture();
  }
}

void TDataTable::BeginWriteCapture() {
  if (inTransaction_ || !UsesJournal() || filesReadOnly_) return;
  StartCapture(writeCapture_);
}

void TDataTable::DropWriteCapture() {
  if (!writeCapture_) return;
  writeCapture_ = false;
  bool held = false;
  for (TFileHandler* file :
       {static_cast<TFileHandler*>(dataFile_.get()), static_cast<TFileHandler*>(indexFile_.get()),
        static_cast<TFileHandler*>(blobFile_.get())}) {
    const std::unique_ptr<TFileCapture> capture = file->EndCapture();
    if (capture && !capture->Empty()) held = true;
  }
  if (held) DiscardBuffers({.Reread = true});
}

void TDataTable::BeginTransactionCapture() {
  // An exclusive table's own capture already holds everything back.
  if (!inTransaction_ || exclusive_ || !UsesJournal() || filesReadOnly_) return;
  // Most tables of a transaction are never written: their capture, which
  // asks each file for its size, waits for the first write. The semaphore
  // keeps every other writer out meanwhile, so the sizes are the same then.
  transactionCaptureDue_ = true;
}

void TDataTable::StartTransactionCapture() {
  // Due until every file holds its writes back: a write after a failed start
  // tries again instead of reaching the file.
  StartCapture(transactionCapture_);
  transactionCaptureDue_ = false;
}

void TDataTable::DropTransactionCapture() {
  transactionCaptureDue_ = false;
  if (!transactionCapture_) return;
  transactionCapture_ = false;
  for (TFileHandler* file : JournalHandlers()) {
    if (file) file->EndCapture();
  }
}

void TDataTable::LockSemaphore() { LockSemaphore(ProtocolAttempts()); }

void TDataTable::LockSemaphore(const TLockAttempts& Attempts) {
  if (semaphoreHeld_ || filesReadOnly_) return;
  if (!dataFile_->LockSemaphore(Attempts)) Raise(kGeneralLockFailure);
  semaphoreHeld_ = true;
  if (exclusive_) return;
  try {
    RecoverJournalLocked();
    RefreshHeaders();
  } catch (...) {
    semaphoreHeld_ = false;
    dataFile_->UnlockSemaphore();
    throw;
  }
}

void TDataTable::UnlockSemaphore() {
  if (!semaphoreHeld_ || filesReadOnly_) return;
  if (!dataFile_->UnlockSemaphore()) Raise(kGeneralLockFailure);
  semaphoreHeld_ = false;
  if (!exclusive_) UnlockAllRecords(true);
  // A lock a cursor still holds on a record a rollback took away: the record
  // is past the end again, and the lock becomes a system one when it can.
  TakeReservedRecords();
}

// ---------------------------------------------------------------------------
// Transactions

void TDataTable::StartTransaction() { StartTransaction(ProtocolAttempts()); }

void TDataTable::StartTransaction(const TLockAttempts& Attempts) {
  if (readOnly_ || inTransaction_) return;
  if (exclusive_) FlushBuffers();
  inTransaction_ = true;
  changeFailed_ = false;
  transactionTouched_ = false;
  semaphoreHeld_ = false;
  try {
    LockSemaphore(Attempts);
  } catch (...) {
    inTransaction_ = false;
    throw;
  }
  // Under the semaphore no other process writes the files until the commit.
  BeginTransactionCapture();
}

void TDataTable::Rollback() {
  if (readOnly_ || !inTransaction_) return;
  inTransaction_ = false;
  changeFailed_ = false;
  transactionTouched_ = false;
  TFirstFailure steps;
  // What the transaction's caches gave up goes with them; an exclusive
  // table's capture holds nothing older than the transaction (its start
  // wrote everything back) and starts afresh.
  DropTransactionCapture();
  if (writeCapture_ && exclusive_) {
    steps.Run([&] {
      DropWriteCapture();
      BeginWriteCapture();
    });
  }
  steps.Run([&] { DiscardBuffers({.Trim = true, .Reread = true}); });
  steps.Run([&] { UnlockSemaphore(); });
  steps.RaiseIfAny();
}

void TDataTable::Commit(bool Final) {
  if (readOnly_ || !inTransaction_) return;
  RequireCompleteChanges();
  TTableWriteLock lock(*this);
  {
    // The write goes out as outside a transaction; a failure keeps the
    // transaction, its record locks and its caches for the rollback.
    TSavedValue<bool> outside(inTransaction_, false);
    WriteBack({.Trim = Final, .FlushOS = true});
  }
  CompleteCommit(Final, lock);
}

TCommitCaptures TDataTable::CaptureCommit(bool Final) {
  RequireCompleteChanges();
  TSavedValue<bool> outside(inTransaction_, false);
  return CaptureCaches({.Trim = Final, .FlushOS = true});
}

void TDataTable::CompleteCommit(bool Final, TTableWriteLock& Lock) {
  // The commit wrote what the transaction's capture held.
  changeFailed_ = false;
  transactionTouched_ = false;
  if (!Final) {
    TSavedValue<bool> semaphoreFree(semaphoreHeld_, false);
    UnlockAllRecords(true);
  }
  Lock.Release();
  if (!Final) {
    BeginTransactionCapture();
    return;
  }
  inTransaction_ = false;
  UnlockSemaphore();
}

bool TDataTable::TransactionUntouched() const {
  // An exclusive table's commit also writes back what it held before the
  // transaction: it always takes the full path.
  if (!inTransaction_ || exclusive_ || readOnly_ || transactionTouched_ || changeFailed_ ||
      writeLockHeld_ || reservedCount_ != 0) {
    return false;
  }
  if ((dataFile_->IsOpen() && (dataFile_->HeaderChanged() || dataFile_->DescriptorsChanged())) ||
      (indexFile_->IsOpen() && indexFile_->IndexHeaderChanged()) ||
      (BlobFileInUse() && blobFile_->BlobHeaderChanged())) {
    return false;
  }
  for (TFileHandler* file : JournalHandlers()) {
    if (file && file->Capture() && !file->Capture()->Empty()) return false;
  }
  return true;
}

void TDataTable::CommitUntouched(bool Final) {
  if (!Final) {
    // As CompleteCommit: the record locks whose unlock waited for the commit go.
    TSavedValue<bool> semaphoreFree(semaphoreHeld_, false);
    UnlockAllRecords(true);
    return;
  }
  DropTransactionCapture();
  inTransaction_ = false;
  changeFailed_ = false;
  UnlockSemaphore();
}

// ---------------------------------------------------------------------------
// Caches

void TDataTable::FlushBuffers(const TFlushOptions& Options) {
  if (readOnly_) return;
  if (inTransaction_) {
    MarkHeadersChanged(Options.ForceHeaders);
    return;
  }
  if (changeFailed_) {
    // An exclusive table's changes since its last write-back were dropped
    // with a failed one: said once, so that none is taken for written.
    changeFailed_ = false;
    Raise(kTransactionIncomplete);
  }
  try {
    WriteBack(Options);
  } catch (...) {
    // The files kept what they had: the caches follow them, so that nothing
    // claims to be written that is not.
    try {
      DiscardBuffers({.Reread = true});
    } catch (...) {
    }
    throw;
  }
}

std::array<TFileHandler*, kJournalFileCount> TDataTable::JournalHandlers() const {
  return {dataFile_.get(), indexFile_->IsOpen() ? indexFile_.get() : nullptr,
          BlobFileInUse() ? blobFile_.get() : nullptr};
}

void TDataTable::WriteBack(const TFlushOptions& Options) {
  if (!UsesJournal()) {
    WriteCaches(Options);
    return;
  }
  // The write lock's capture goes into this commit and starts afresh after
  // it, whether the commit succeeded or not.
  const bool resume = writeCapture_;
  try {
    CommitCaches(Options);
  } catch (...) {
    if (resume) {
      try {
        BeginWriteCapture();
      } catch (...) {
      }
    }
    throw;
  }
  if (resume) BeginWriteCapture();
}

TCommitCaptures TDataTable::CaptureCaches(const TFlushOptions& Options) {
  TCommitCaptures result;
  result.Files = JournalHandlers();
  // A transaction's capture becomes this commit's, whatever comes of it.
  // Units the caches gave up into it are then in this commit only: until the
  // commit completes, the transaction's changes are incomplete anywhere
  // else, and a second commit must not go out without them.
  transactionCaptureDue_ = false;
  if (transactionCapture_) {
    transactionCapture_ = false;
    for (TFileHandler* file : result.Files) {
      if (file && file->Capture() && !file->Capture()->Empty()) changeFailed_ = true;
    }
  }
  TCaptureScope capture(result.Files);
  WriteCaches(Options);
  result.Captures = capture.End();
  return result;
}

void TDataTable::CommitCaches(const TFlushOptions& Options) {
  const TCommitCaptures captures = CaptureCaches(Options);
  TTableJournal(dataFile_->Registry().Env(), JournalPath()).Commit(captures.Parts());
}

void TDataTable::WriteCaches(const TFlushOptions& Options) {
  const bool flushOS = Options.FlushOS;
  if (dataFile_->IsOpen()) {
    dataFile_->FlushRecords(flushOS);
    dataFile_->WriteHeader(Options.ForceHeaders.Data, flushOS);
    dataFile_->WriteFieldDescriptors();
    if (Options.Trim) dataFile_->TrimCache();
  }
  if (indexFile_->IsOpen()) {
    indexFile_->FlushPages(flushOS);
    indexFile_->WriteHeader(Options.ForceHeaders.Index, flushOS);
    if (Options.Trim) indexFile_->TrimPages(true);
  }
  if (BlobFileInUse()) {
    blobFile_->FlushBlocks(flushOS);
    blobFile_->WriteHeader(Options.ForceHeaders.Blob, flushOS);
    if (Options.Trim) blobFile_->TrimBlocks();
  }
}

void TDataTable::AbandonChanges() {
  if (inTransaction_) {
    changeFailed_ = true;
    transactionTouched_ = true;
    // What the caches gave up goes with them.
    if (transactionCapture_) {
      DropTransactionCapture();
      BeginTransactionCapture();
    }
  } else if (exclusive_) {
    // Without a capture (a temporary or in-memory table) the earlier changes
    // are nowhere but in the caches: they stay.
    if (!writeCapture_) return;
    changeFailed_ = true;
  }
  // The caches go first, without touching the files; then the headers are
  // read again.
  DiscardBuffers({.Uncommitted = true});
  try {
    DiscardBuffers({.Reread = true});
  } catch (...) {
    // The change's own failure is the one to report.
  }
}

void TDataTable::RequireCompleteChanges() const {
  if (changeFailed_ && inTransaction_) Raise(kTransactionIncomplete);
}

void TDataTable::EditDone() {
  if (!writeCapture_ || !exclusive_ || inTransaction_) return;
  std::size_t held = 0;
  for (TFileHandler* file : JournalHandlers()) {
    if (file && file->Capture()) held += file->Capture()->HeldBytes();
  }
  if (held >= kHeldWritesLimit) FlushBuffers();
}

void TDataTable::MarkHeadersChanged(const TTableHeaders& Headers) {
  if (Headers.Data && dataFile_->IsOpen()) dataFile_->MarkHeaderChanged();
  if (Headers.Index && indexFile_->IsOpen()) indexFile_->MarkHeaderChanged();
  if (Headers.Blob && BlobFileInUse()) blobFile_->MarkHeaderChanged();
  modified_ = true;
  if (inTransaction_) transactionTouched_ = true;
}

void TDataTable::DiscardBuffers(const TDiscardOptions& Options) {
  if (Options.Uncommitted && writeCapture_ && !inTransaction_) {
    // The held writes go with the caches: the files still hold the last commit.
    DropWriteCapture();
    BeginWriteCapture();
  }
  if (dataFile_->IsOpen()) {
    dataFile_->DropRecords();
    if (Options.Trim) dataFile_->TrimCache();
    if (Options.Reread) dataFile_->ReadHeader();
  }
  if (indexFile_->IsOpen()) {
    indexFile_->DropPages(true);
    if (Options.Trim) indexFile_->TrimPages(true);
    if (Options.Reread) indexFile_->ReadHeader();
  }
  if (BlobFileInUse()) {
    blobFile_->DropBlocks();
    if (Options.Trim) blobFile_->TrimBlocks();
    if (Options.Reread) blobFile_->ReadHeader();
  }
}

// ---------------------------------------------------------------------------
// Rollback journal

bool TDataTable::RecoverJournal() {
  if (!UsesJournal() || filesReadOnly_) return false;
  TTableJournal journal(dataFile_->Registry().Env(), JournalPath());
  if (!journal.Exists()) return false;
  // The replay goes straight to the files, past the write lock's capture.
  const bool resume = writeCapture_;
  DropWriteCapture();
  const std::array<TFileHandler*, kJournalFileCount> files = {
      dataFile_.get(), indexFile_->IsOpen() ? indexFile_.get() : nullptr,
      blobFile_->IsOpen() ? blobFile_.get() : nullptr};
  // A journal of a commit over several tables is recovered together with
  // the others of that commit.
  const std::uint32_t commit = journal.CommitNumber();
  const TJournalRecovery result =
      commit == 0 ? journal.Recover(files)
                  : RecoverCommit(dataFile_->Registry(), JournalFolder(), commit,
                                  {journal.Path(), files}, ProtocolAttempts());
  if (resume) BeginWriteCapture();
  if (result != TJournalRecovery::Replayed) return false;
  DiscardBuffers({.Trim = true, .Reread = true});
  // A restructure's commit cut short may have renamed fields.
  dataFile_->ReadFieldDescriptors();
  return true;
}

std::string TDataTable::JournalPath() const {
  const std::string data = dataFile_->IsOpen() && dataFile_->FileObject()
                               ? dataFile_->FileObject()->FileName
                               : ResolveFileName(dataFile_->Registry().Env(), dataFile_->FileName);
  return ForceFileExtension(data, ".JNL");
}

std::string TDataTable::JournalFolder() const {
  return directory_ ? directory_->Path() : FolderOf(JournalPath());
}

void TDataTable::ShowStateBeforeLeftCommit() {
  if (inMemory_ || temporary_) return;
  TTableJournal journal(dataFile_->Registry().Env(), JournalPath());
  if (!journal.Exists()) return;
  // Nobody who may not write can replay the journal: the before-images are
  // laid over the files instead, for as long as the table is open.
  if (!journal.ShowBeforeImages(JournalHandlers(), JournalFolder())) return;
  DiscardBuffers({.Trim = true, .Reread = true});
  dataFile_->ReadFieldDescriptors();
}

bool TDataTable::JournalLeft() const {
  if (!UsesJournal() || filesReadOnly_) return false;
  // Every read lock looks: the path is made again only when the file's name changed.
  const std::string& data = dataFile_->FileObject() ? dataFile_->FileObject()->FileName
                                                    : dataFile_->FileName;
  if (data != journalPathOf_) {
    journalPath_ = JournalPath();
    journalPathOf_ = data;
  }
  return TTableJournal::ExistsAt(dataFile_->Registry().Env(), journalPath_);
}

void TDataTable::RecoverJournalLocked() {
  if (!JournalLeft()) return;
  if (exclusive_) {
    RecoverJournal();
    return;
  }
  // Taking the write lock waits for a commit that is still running; a
  // journal that outlives it was left by a commit cut short. The replay
  // changes no cache this transaction would have to write.
  const TSavedValue<bool> touched(transactionTouched_, transactionTouched_);
  TTableWriteLock lock(*this);
  RecoverJournal();
  lock.Release();
}

TTableWriteLock::TTableWriteLock(TDataTable& Table) : table_(Table) {
  const bool heldBefore = Table.WriteLockHeld();
  changed_ = Table.BeginWrite();
  owned_ = !heldBefore && Table.WriteLockHeld();
}

TTableWriteLock::TTableWriteLock(TDataTable& Table, const TLockAttempts& Attempts)
    : table_(Table) {
  const bool heldBefore = Table.WriteLockHeld();
  changed_ = Table.BeginWrite(Attempts);
  owned_ = !heldBefore && Table.WriteLockHeld();
}

TTableWriteLock::~TTableWriteLock() {
  if (!owned_) return;
  try {
    table_.EndWrite();
  } catch (...) {
  }
}

void TTableWriteLock::Release() {
  if (!owned_) return;
  owned_ = false;
  table_.EndWrite();
}

}  // namespace norvik
