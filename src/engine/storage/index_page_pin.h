#pragma once

// A page of an index file pinned for the length of a scope.

#include <cstdint>

#include "engine/storage/btree_page.h"
#include "engine/storage/index_file.h"

namespace norvik {

class TIndexPagePin {
 public:
  explicit TIndexPagePin(TIndexFile& File) : file_(File) {}
  ~TIndexPagePin() { Release(); }
  TIndexPagePin(const TIndexPagePin&) = delete;
  TIndexPagePin& operator=(const TIndexPagePin&) = delete;

  // Pins the page at Position instead of the one held; false when the cursor
  // found another process's changes before the read.
  bool Fetch(TIndexCursor& Cursor, std::int32_t Position) {
    Release();
    return file_.GetPage(Cursor, Position, page_);
  }
  // Fetch for a step from the held leaf to its neighbour at Position, which
  // reads the leaves after it along (TIndexFile::GetSteppingLeaf).
  bool FetchStepping(TIndexCursor& Cursor, std::int32_t Position, bool Forward) {
    Release();
    return file_.GetSteppingLeaf(Cursor, Position, page_, Forward);
  }
  void Release() {
    if (page_ != nullptr) file_.ReleasePage(page_);
    page_ = nullptr;
  }
  TPage& operator*() const { return *page_; }
  TPage* operator->() const { return page_; }

 private:
  TIndexFile& file_;
  TPage* page_ = nullptr;
};

// Guards a cursor operation: the read check first, the table read lock
// released at the end, also on failure.
template <typename Cursor>
class TReadBracketOf {
 public:
  explicit TReadBracketOf(Cursor& C) : cursor_(C) {
    try {
      cursor_.BeginOperation();
    } catch (...) {
      cursor_.EndRead();
      throw;
    }
  }
  ~TReadBracketOf() {
    try {
      cursor_.EndRead();
    } catch (...) {
      // A failed unlock cannot be reported from here; the lock byte goes with the file.
    }
  }
  TReadBracketOf(const TReadBracketOf&) = delete;
  TReadBracketOf& operator=(const TReadBracketOf&) = delete;

 private:
  Cursor& cursor_;
};

}  // namespace norvik
