// The buffer window of TDataSet: the record buffers around the current row,
// navigation, resynchronisation and bookmarks.

#include <algorithm>

#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/data/db_messages.h"

namespace norvik {

TRecordBuffer TDataSet::TempBuffer() const {
  // The pool holds bufferCount_ + 1 buffers, so the one at recordCount_ exists even when the
  // window is full. It is the spare that records are read into.
  return buffers_.empty() ? nullptr : buffers_[recordCount_];
}

void TDataSet::SetBufListSize(int value) {
  int current = static_cast<int>(buffers_.size());
  if (value == current) return;
  if (value < current) {
    for (int i = value; i < current; ++i) FreeRecordBuffer(buffers_[i]);
    buffers_.resize(value);
    return;
  }
  // Reserving first means push_back cannot fail to grow the vector and lose a buffer just
  // allocated.
  buffers_.reserve(value);
  while (static_cast<int>(buffers_.size()) < value) buffers_.push_back(AllocRecordBuffer());
}

void TDataSet::SetBufferCount(int value) {
  if (bufferCount_ == value) return;
  if (recordCount_ > value) {
    // Drop rows from the top only as far as needed to keep the current row in
    // the window, then cut the rest from the bottom.
    int dropTop = std::min(std::max(0, activeRecord_ - (value - 1)), recordCount_ - value);
    // Dropped rows rotate to the tail, where SetBufListSize frees them. Shrinking five rows to
    // three with active index 4 drops min(4 - 2, 5 - 3) = 2 from the top, and the row becomes
    // index 2. With active index 1 nothing is dropped from the top.
    for (int i = 0; i < dropTop; ++i) MoveBuffer(0, static_cast<int>(buffers_.size()) - 1);
    activeRecord_ -= dropTop;
    recordCount_ = value;
    AdjustFirstRecords(-dropTop);
    CursorPosChanged();
  }
  SetBufListSize(value + 1);
  bufferCount_ = value;
  GetNextRecords();
  // Rows added above push the others down, so the links' first rows shift by the same number.
  AdjustFirstRecords(GetPriorRecords());
}

// Bof and Eof both true describe an empty dataset. The buffers themselves stay allocated for
// reuse.
void TDataSet::ClearBuffers() {
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

void TDataSet::ActivateBuffers() {
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  bof_ = false;
  eof_ = false;
}

// Rotates the pointers between the two indexes; no record is copied. Moving 0 to 3 turns a b c d
// into b c d a, and moving 3 to 0 turns it into d a b c.
void TDataSet::MoveBuffer(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  TRecordBuffer buffer = buffers_[curIndex];
  if (curIndex < newIndex) {
    std::move(buffers_.begin() + curIndex + 1, buffers_.begin() + newIndex + 1,
              buffers_.begin() + curIndex);
  } else {
    std::move_backward(buffers_.begin() + newIndex, buffers_.begin() + curIndex,
                       buffers_.begin() + curIndex + 1);
  }
  buffers_[newIndex] = buffer;
}

void TDataSet::SetCurrentRecord(int index) {
  // Trusts currentRecord_, so code that moves the cursor by other means must call
  // CursorPosChanged, or the cursor stays where it was.
  if (currentRecord_ == index) return;
  TRecordBuffer buffer = buffers_[index];
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      // For an inserted row this uses the bookmark Insert copied into it, which leads to the row
      // it goes before.
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (recordCount_ > 0) {
    SetCurrentRecord(recordCount_ - 1);
    // A row being inserted at the end is not in the cursor yet: the row after
    // it is the one the cursor stands on.
    if (state_ == dsInsert && currentRecord_ == activeRecord_ &&
        GetBookmarkFlag(ActiveBuffer()) == bfCurrent) {
      mode = gmCurrent;
    }
  }
  // Reading into the spare leaves the rows in the window intact on failure. The cursor may have
  // moved, though, so its place is forgotten.
  if (GetRecord(buffers_[recordCount_], mode, true) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBuffers();
  } else if (recordCount_ < bufferCount_) {
    ++recordCount_;
  } else {
    // In a full window the top row's buffer becomes the spare and the new row is last. The active
    // index does not change, so it now names the following record; MoveBy relies on this.
    MoveBuffer(0, recordCount_);
  }
  currentRecord_ = recordCount_ - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (recordCount_ > 0) SetCurrentRecord(0);
  if (GetRecord(buffers_[recordCount_], gmPrior, true) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(recordCount_, 0);
    if (recordCount_ < bufferCount_) {
      ++recordCount_;
      // The active index follows its row down while the window grows. In a full window it stays,
      // and so names the record before.
      ++activeRecord_;
    }
  }
  currentRecord_ = 0;
  return true;
}

int TDataSet::GetNextRecords() {
  int count = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++count;
  return count;
}

int TDataSet::GetPriorRecords() {
  int count = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++count;
  return count;
}

void TDataSet::Resync(TResyncMode mode) {
  if (mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(buffers_[recordCount_], gmCurrent, true) != grOK) {
      DatabaseError(SRecordNotFound, this);
    }
  } else if (GetRecord(buffers_[recordCount_], gmCurrent, false) != grOK &&
             GetRecord(buffers_[recordCount_], gmNext, false) != grOK &&
             GetRecord(buffers_[recordCount_], gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // Rows wanted above the current one: with 11 buffers, rmCenter asks for 5, otherwise as many as
  // there were before.
  int count = mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
  MoveBuffer(recordCount_, 0);
  // Clears Bof and Eof even when the row is the first or last record. They come back only when a
  // later move runs into the end.
  ActivateBuffers();
  try {
    while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    // Makes up for records missing below. With five buffers, active index 1 and the last record
    // current, one row is read above, none below, then three more above.
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    bof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  // Set again because reading the first row clears it through ActivateBuffers.
  bof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    // The last row is read first, and each earlier one pushes it and the active index down, so the
    // last row stays current.
    GetPriorRecord();
    GetPriorRecords();
  } catch (...) {
    eof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  eof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int result = 0;
  DoBeforeScroll();
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = false;
    eof_ = false;
    // How far the window itself moved over the records: the links' distance.
    int scrollCount = 0;
    auto finish = [&] { DataEvent(deDataSetScroll, scrollCount); };
    try {
      while (distance > 0) {
        if (activeRecord_ < recordCount_ - 1) {
          ++activeRecord_;
        } else {
          // Worked out before the read, which may itself raise recordCount_. Only a full window
          // scrolls: with three rows, active index 2 and two records beyond, MoveBy(2) returns 2
          // with a scrollCount of -2.
          int shift = recordCount_ < bufferCount_ ? 0 : 1;
          if (!GetNextRecord()) {
            // Eof is set by trying to pass the last row, not by reaching it. The result then
            // counts only the steps made.
            eof_ = true;
            break;
          }
          scrollCount -= shift;
          if (activeRecord_ < recordCount_ - 1) ++activeRecord_;
        }
        --distance;
        ++result;
      }
      while (distance < 0) {
        if (activeRecord_ > 0) {
          --activeRecord_;
        } else {
          int shift = recordCount_ < bufferCount_ ? 0 : 1;
          if (!GetPriorRecord()) {
            bof_ = true;
            break;
          }
          scrollCount += shift;
          if (activeRecord_ > 0) --activeRecord_;
        }
        ++distance;
        --result;
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
    DoAfterScroll();
  }
  return result;
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  // Puts the cursor on the active row, since Resync rebuilds around wherever the cursor stands.
  UpdateCursorPos();
  try {
    InternalRefresh();
  } catch (...) {
    Resync({});
    throw;
  }
  Resync({});
}

// ---- Bookmarks ---------------------------------------------------------------------------

bool TDataSet::BookmarkAvailable() {
  // A row being inserted carries another flag than bfCurrent, so it yields no bookmark.
  return (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) && !IsEmpty() &&
         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() {
  TBookmark bookmark;
  if (BookmarkAvailable() && bookmarkSize_ > 0) {
    bookmark.resize(bookmarkSize_);
    GetBookmarkData(ActiveBuffer(), bookmark.data());
  }
  return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  // A bookmark taken under another bookmark size (another index) names no
  // record, and the descendant would read past its end.
  if (static_cast<int>(bookmark.size()) != bookmarkSize_) DatabaseError(SRecordNotFound, this);
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark.data());
  // If the record is gone this raises before the window is rebuilt, so the old rows stay.
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) {
  return false;
}

int TDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.empty() && bookmark2.empty()) return 0;
  if (bookmark1.empty()) return 1;
  if (bookmark2.empty()) return -1;
  // For two non-empty bookmarks the base knows no order, so 0 here does not mean they name the
  // same record.
  return 0;
}

}  // namespace norvik
