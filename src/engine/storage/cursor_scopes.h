#pragma once

// Scoped guards of the cursor's own code: the current index put back when an
// operation that switches between indexes ends, a data-file record pinned for
// a scope, and a pooled bitmap borrowed for one step of an evaluation.

#include <cstdint>
#include <memory>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_file.h"
#include "engine/storage/records_bitmap.h"

namespace norvik {

// Puts the cursor's index back (without moving) when the scope ends, also on
// failure; Restore does it earlier.
class TCursorIndexScope {
 public:
  explicit TCursorIndexScope(TDataCursor& Cursor) : cursor_(Cursor), saved_(Cursor.IndexNo()) {}
  ~TCursorIndexScope() {
    try {
      Restore();
    } catch (...) {
      // The index being restored was readable when the operation began.
    }
  }
  TCursorIndexScope(const TCursorIndexScope&) = delete;
  TCursorIndexScope& operator=(const TCursorIndexScope&) = delete;

  void Switch(std::uint8_t IndexNo) { cursor_.SetIndexNo(IndexNo); }
  void Restore() {
    if (cursor_.IndexNo() != saved_) cursor_.SetIndexNo(saved_);
  }

 private:
  TDataCursor& cursor_;
  std::uint8_t saved_;
};

// A record of the data file pinned until the scope ends or Release.
class TRecordPin {
 public:
  explicit TRecordPin(TDataFile& File) : file_(File) {}
  ~TRecordPin() { Release(); }
  TRecordPin(const TRecordPin&) = delete;
  TRecordPin& operator=(const TRecordPin&) = delete;
  TRecord*& Slot() { return record_; }
  TRecord* Get() const { return record_; }
  TRecord* operator->() const { return record_; }
  void Release() {
    if (record_ != nullptr) file_.ReleaseRecord(record_);
    record_ = nullptr;
  }

 private:
  TDataFile& file_;
  TRecord* record_ = nullptr;
};

// A bitmap from the pool for one step of an evaluation.
class TScratchBitmap {
 public:
  TScratchBitmap() : bitmap_(AcquireRecordsBitmap()) {}
  explicit TScratchBitmap(const TRecordsBitmap& Source) : TScratchBitmap() {
    bitmap_->Assign(Source);
  }
  ~TScratchBitmap() { ReleaseRecordsBitmap(bitmap_); }
  TScratchBitmap(const TScratchBitmap&) = delete;
  TScratchBitmap& operator=(const TScratchBitmap&) = delete;
  TRecordsBitmap& operator*() { return *bitmap_; }
  TRecordsBitmap* operator->() { return bitmap_.get(); }

 private:
  std::unique_ptr<TRecordsBitmap> bitmap_;
};

}  // namespace norvik
