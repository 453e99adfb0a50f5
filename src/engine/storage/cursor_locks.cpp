// The cursor's side of locking: the table read, held-read and write locks,
// record locks, and the refresh that follows another process's change.
//
// A lock that re-reads the table's headers may find that another process
// wrote: the table has then dropped its caches, and the cursor rebuilds its
// range and bitmaps and goes back to the bookmark it took before the lock.

#include <algorithm>
#include <cstring>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/engine_exception.h"
#include "platform/data/saved_value.h"

namespace norvik {

// --- Refresh and return ---

TDataCursor::TSavedPlace TDataCursor::SavePlace() const {
  TSavedPlace place;
  place.Bookmark.assign(std::max<std::size_t>(GetBookmarkSize(), 4), 0);
  GetBookmark(place.Bookmark.data());
  place.AtBOF = atBOF_;
  place.AtEOF = atEOF_;
  return place;
}

bool TDataCursor::RefreshAndReturn(const TSavedPlace& Place) {
  // Reads inside the refresh only look for changes; they do not start
  // another refresh.
  TSavedValue<bool> running(inRefresh_, true);
  RefreshRange();
  if (Place.AtBOF && Place.AtEOF) {
    ClearPosition();
    return false;
  }
  // A cursor before the first record (or after the last) stays there: put on
  // the nearest record instead, its next step would pass the first record.
  if (Place.AtBOF || Place.AtEOF) {
    if (Place.AtBOF) {
      GoFirst();
      MoveBy(-1);
    } else {
      GoLast();
      MoveBy(1);
    }
    LoadCurrentRecord(Place.AtBOF ? TReadDirection::Forward : TReadDirection::Backward);
    return false;
  }
  return GotoBookmark(Place.Bookmark.data(),
                      TBookmarkOptions{.Nearest = true, .NoReadCheck = true});
}

// --- Table locks ---

// The place is the cursor's own copy (bookmark and ends), which the table's
// locks leave as it is: it is saved only when a refresh is to follow.

bool TDataCursor::BeginRead() {
  RequireOpen();
  const bool reread = table_->BeginRead();
  // The counters are taken over in either case.
  const bool counted = ChangeCountsChanged();
  if (!reread && !counted) return false;
  RefreshAndReturn(SavePlace());
  return true;
}

bool TDataCursor::LookForChanges() {
  RequireOpen();
  if (exclusive_ || filesReadOnly_) return false;
  try {
    return BeginRead();
  } catch (const ETesselEngineError& error) {
    // A writer busy with its commit keeps the read lock out: until it is
    // done, what the caches hold is the last commit there is to see.
    if (error.ErrorCode() != kGeneralLockFailure) throw;
    return false;
  }
}

bool TDataCursor::HoldReadLock() {
  RequireOpen();
  const bool reread = table_->HoldReadLock();
  const bool counted = ChangeCountsChanged();
  if (!reread && !counted) return false;
  return RefreshAndReturn(SavePlace());
}

void TDataCursor::ReleaseReadLock() {
  RequireOpen();
  table_->ReleaseHeldReadLock();
}

bool TDataCursor::BeginWrite() {
  RequireOpen();
  // The write range covers this process's own reader slot too.
  EndRead();
  const bool reread = table_->BeginEditWrite();
  const bool counted = ChangeCountsChanged();
  if (!reread && !counted) return false;
  try {
    RefreshAndReturn(SavePlace());
  } catch (...) {
    try {
      table_->EndWrite();
    } catch (...) {
    }
    throw;
  }
  return true;
}

void TDataCursor::EndWrite() {
  RequireOpen();
  table_->EndWrite();
}

// --- Record locks ---

bool TDataCursor::HoldsRecordLock(std::int32_t RecordNo) const {
  return std::find(heldRecordLocks_.begin(), heldRecordLocks_.end(), RecordNo) !=
         heldRecordLocks_.end();
}

bool TDataCursor::LockRecord(std::int32_t RecordNo) {
  RequireOpen();
  const std::int32_t number = RecordNo == 0 ? GetRecordNumber(recordBuffer_->Data()) : RecordNo;
  // No record, or another cursor of this process (or this one) holds it:
  // refused at once.
  if (number <= 0 || table_->HasCursorLock(number)) Raise(kRecordInUse);
  const bool reread = table_->LockRecord(number);
  table_->MarkCursorLock(number);
  heldRecordLocks_.push_back(number);
  const bool counted = ChangeCountsChanged();
  if (!reread && !counted) return false;
  RefreshAndReturn(SavePlace());
  return true;
}

void TDataCursor::UnlockRecord(std::int32_t RecordNo) {
  RequireOpen();
  const std::int32_t number = RecordNo == 0 ? GetRecordNumber(recordBuffer_->Data()) : RecordNo;
  table_->UnlockRecord(number);
  table_->ClearCursorLock(number);
  const auto held = std::find(heldRecordLocks_.begin(), heldRecordLocks_.end(), number);
  if (held != heldRecordLocks_.end()) heldRecordLocks_.erase(held);
}

// --- Writing ---

void TDataCursor::WriteChanges(const TWriteChangesOptions& Options) {
  RequireOpen();
  const TTableHeaders headers{.Data = Options.Data, .Index = Options.Index, .Blob = Options.Blob};
  if (!exclusive_ || Options.Force) {
    table_->FlushBuffers({.ForceHeaders = headers, .FlushOS = Options.Flush});
  } else {
    table_->MarkHeadersChanged(headers);
    table_->EditDone();
  }
  // The cursor's own write is not another process's change.
  StoreChangeCounts();
}

// --- Scoped locks ---

TDataCursor::TWriteLockScope::TWriteLockScope(TDataCursor& Cursor) : cursor_(Cursor) {
  const bool heldBefore = Cursor.Table()->WriteLockHeld();
  changed_ = Cursor.BeginWrite();
  owned_ = !heldBefore && Cursor.Table()->WriteLockHeld();
}

TDataCursor::TWriteLockScope::~TWriteLockScope() {
  if (!owned_) return;
  try {
    cursor_.EndWrite();
  } catch (...) {
    // The lock goes with the file; the scope's own outcome is what counts.
  }
}

void TDataCursor::TWriteLockScope::Release() {
  if (!owned_) return;
  owned_ = false;
  cursor_.EndWrite();
}

TDataCursor::TRecordLockScope::TRecordLockScope(TDataCursor& Cursor, std::int32_t RecordNo,
                                                TRecordLockTaking Taking)
    : cursor_(Cursor), recordNo_(RecordNo) {
  if (Taking == TRecordLockTaking::Take || !Cursor.HoldsRecordLock(RecordNo)) {
    Cursor.LockRecord(RecordNo);
  }
  owned_ = true;
}

TDataCursor::TRecordLockScope::~TRecordLockScope() {
  if (!owned_) return;
  try {
    cursor_.UnlockRecord(recordNo_);
  } catch (...) {
    // The byte is freed with the file at the latest.
  }
}

void TDataCursor::TRecordLockScope::Release() {
  if (!owned_) return;
  owned_ = false;
  cursor_.UnlockRecord(recordNo_);
}

}  // namespace norvik
