#pragma once

// One B+-tree page of an index file in memory, and every page-level
// operation: searches, counting, inserting with splits and deleting with
// merges.
//
// Leaf pages hold (key, record number) entries in key order and are chained
// left to right; inner pages hold per child its smallest key, its position
// and the number of records in its subtree, so ordinals come from one
// descent. On disk a page is a 13-byte header and 4083 bytes of packed
// entries; in memory every entry is unpacked to KeyLength + 12 bytes: key,
// value (record number or child position), subtree count, lead and trail
// counts of compressed leaves.
//
// Positions within a page are 1-based; 0 stands before the first entry. A
// page keeps two of them: the key position (inserts, deletes, tree upkeep,
// set by the descent) and the scan position (navigation, ordinal searches).

#include <cstddef>
#include <cstdint>

#include "engine/storage/engine_heap.h"
#include "engine/storage/index_file.h"
#include "engine/storage/little_endian.h"

namespace norvik {

class TPagePin;
class TRecordsBitmap;

// Record counts come from the file; a damaged one must not overflow the sums
// made of it, so counting wraps as 32-bit arithmetic does.
inline std::int32_t AddCount(std::int32_t A, std::int32_t B) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}
inline std::int32_t SubtractCount(std::int32_t A, std::int32_t B) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}

// What the B-tree asks of the cursor that works on it.
class TIndexCursor {
 public:
  virtual ~TIndexCursor() = default;
  // The index slot the cursor works on: 0 primary, 1..30 secondary, 31.
  virtual int IndexSlot() const = 0;
  // -1, 0 or 1: the first Length bytes of A against B in the index's order.
  virtual int CompareKeys(const std::uint8_t* A, const std::uint8_t* B,
                          std::size_t Length) const = 0;
  // 1 when CompareKeys is the order of the keys' bytes, -1 when it is that
  // order reversed, 0 when it compares otherwise (a language's collation).
  // Page searches then compare the bytes in place instead of calling it.
  virtual int KeyByteOrder() const { return 0; }
  // Before a page is read from the file: looks for changes by other
  // processes; true when it found some (it then dropped the caches and will
  // resynchronise itself).
  virtual bool CheckForChanges() { return false; }
};

// Page types.
inline constexpr std::uint8_t kRootInnerPage = 0;
inline constexpr std::uint8_t kInnerPage = 1;
inline constexpr std::uint8_t kLeafPage = 2;
inline constexpr std::uint8_t kRootLeafPage = 3;

class TPage : public TEngineObject {
 public:
  explicit TPage(TIndexFile* Owner);
  ~TPage();
  TPage(const TPage&) = delete;
  TPage& operator=(const TPage&) = delete;

  // --- State ---
  TIndexFile* Owner;
  bool Dirty = false;
  std::uint16_t PinCount = 0;
  std::int32_t PagePosition = 0;
  // The parent page as last descended through; 0 for the root or a page not
  // reached by a descent.
  std::int32_t Parent = 0;
  std::uint16_t UsedBytes = 0;
  std::uint16_t EntryCount = 0;
  std::uint16_t KeyPosition = 1;
  std::uint16_t ScanPosition = 1;
  std::uint16_t KeyLength = 0;
  std::uint8_t IndexSlot = 0;
  bool Descending = false;
  bool Unique = false;
  std::uint8_t Compression = kCompressNone;
  std::int32_t Previous = 0;
  std::int32_t Next = 0;
  std::uint8_t PageType = kRootInnerPage;
  bool Free = false;
  // Links of the cache's most-recently-used chain.
  TPage* Older = nullptr;
  TPage* Newer = nullptr;

  bool IsLeaf() const { return PageType == kLeafPage || PageType == kRootLeafPage; }
  bool IsRoot() const { return PageType == kRootInnerPage || PageType == kRootLeafPage; }
  bool IsCompressedLeaf() const { return IsLeaf() && Compression != kCompressNone; }
  // Bytes per unpacked entry.
  std::size_t EntrySize() const { return std::size_t{KeyLength} + 12; }

  // Takes key length and flags of an index slot.
  void TakeLayout(int Slot, std::uint16_t Key, bool Desc, bool Uniq, std::uint8_t Compress);
  // Not dirty, not pinned, no position, no parent, not in a chain; cleared.
  void Reset();
  // Both: a page set up for an index slot.
  void Setup(int Slot, std::uint16_t Key, bool Desc, bool Uniq, std::uint8_t Compress);
  // No entries, type 0, no neighbours, not free, positions 1.
  void Clear();

  // --- Stored form ---
  // Unpacks a 4096-byte image (unscrambled first when the table is
  // encrypted; the image is changed). Fresh: only the header is taken over.
  // A page whose entries do not fit the payload raises 8965.
  void Load(std::uint8_t* Buffer, bool Fresh);
  // Packs the page into 4096 bytes, scrambled when the table is encrypted.
  void Store(std::uint8_t* Buffer);
  void Recompress();

  // --- Entries ---
  // Inner page: 4083 div (KeyLength + 10); uncompressed leaf: 4083 div
  // (KeyLength + 6); compressed leaf: 0 (limited by bytes only).
  int Capacity() const;
  const std::uint8_t* KeyAt(int Position) const { return Entry(Position); }
  // The record number of an entry: inline, as every step and descent asks it.
  std::int32_t ValueAt(int Position) const {
    return GetLittleEndian<std::int32_t>(Entry(Position) + KeyLength);
  }
  std::int32_t SubtreeCountAt(int Position) const;
  std::int32_t Value() const { return EntryCount ? ValueAt(KeyPosition) : 0; }
  std::int32_t ScanValue() const { return EntryCount ? ValueAt(ScanPosition) : 0; }
  std::int32_t SubtreeCount() const;
  std::int32_t ScanSubtreeCount() const;
  void SetValue(std::int32_t V);
  void SetSubtreeCount(std::int32_t Count);
  void SetSubtreeCountAt(int Position, std::int32_t Count);
  // Records under the page.
  std::int32_t TotalCount() const;
  // Records before the position in this page.
  std::int32_t CountBefore(int Position) const;
  void SetKeyAtKeyPosition(const std::uint8_t* Key);

  // --- Searches (comparisons are the cursor's) ---
  // Entries below Key (OrEqual: not above Key); entries are in key order.
  int CountEntriesBelow(const TIndexCursor& Cursor, const std::uint8_t* Key, bool OrEqual) const;
  // Key position on the last entry not above Key (at least 1); true only on
  // a leaf that holds an equal entry.
  bool FindExact(const TIndexCursor& Cursor, const std::uint8_t* Key);
  // Key position on the last entry not above Key, 0 when Key is below all.
  void FindInsertPosition(const TIndexCursor& Cursor, const std::uint8_t* Key);
  // The same, but at least 1.
  void FindDeletePosition(const TIndexCursor& Cursor, const std::uint8_t* Key);
  // Scan position on the last entry not above Key (at least 1), or on a leaf
  // with FirstAtOrAbove the first entry not below Key (the last entry when
  // all are below); Ordinal += CountBefore. True when an equal entry was met.
  bool SeekOrdinal(const TIndexCursor& Cursor, const std::uint8_t* Key, bool FirstAtOrAbove,
                   std::int32_t& Ordinal);
  bool SeekFirstAtOrAbove(const TIndexCursor& Cursor, const std::uint8_t* Key,
                          std::int32_t& Ordinal);
  bool SeekLastAtOrBelow(const TIndexCursor& Cursor, const std::uint8_t* Key,
                         std::int32_t& Ordinal);
  void SeekFirst(std::int32_t& Ordinal);
  void SeekLast(std::int32_t& Ordinal);
  bool ScanToKey(const TIndexCursor& Cursor, const std::uint8_t* Low, const std::uint8_t* High,
                 bool StopAbove, std::int32_t& Ordinal);
  // Number of entries from the key position whose record numbers run
  // n, n+1, ... (forward) or n, n-1, ... (backward), at most Max.
  int ConsecutiveRun(int Max, bool Forward) const;
  bool SkipToMarked(const TRecordsBitmap& Bitmap, bool Forward, std::int32_t& Ordinal);
  bool SkipToMarkedBounded(const TIndexCursor& Cursor, const TRecordsBitmap& Bitmap,
                           const std::uint8_t* Key, bool Forward, std::int32_t& Ordinal);
  bool MarkRange(const TIndexCursor& Cursor, TRecordsBitmap& Bitmap, const std::uint8_t* Key);
  void Assign(const TPage& Other);

  // Position helpers.
  void KeyPositionFromScan() { KeyPosition = ScanPosition; }
  void FirstKeyPosition() { KeyPosition = 1; }
  void LastKeyPosition() { KeyPosition = EntryCount; }
  void FirstScanPosition() { ScanPosition = 1; }
  void LastScanPosition() { ScanPosition = EntryCount; }

  // --- Changes with tree upkeep ---
  // Puts the entry after the key position (which moves onto it); splits the
  // page when it overflows, which may split the parents up to the root.
  void InsertEntry(TIndexCursor& Cursor, const std::uint8_t* Key, std::int32_t SubtreeCount,
                   std::int32_t Value);
  // Removes the entry at the key position; an underflowing page merges with
  // or borrows from a neighbour, an emptied root is freed or collapsed.
  void DeleteEntry(TIndexCursor& Cursor);

  // --- Bulk loading (no tree upkeep) ---
  // Puts an entry after the last one. A compressed leaf refuses it, and stays
  // as it was, when its packed payload would pass Budget bytes; the caller
  // keeps other pages within Capacity.
  bool AppendEntry(const std::uint8_t* Key, std::int32_t Value, std::int32_t SubtreeCount,
                   int Budget);

 private:
  std::uint8_t* Entry(int Position) const {
    return entries_ + static_cast<std::size_t>(Position - 1) * EntrySize();
  }
  void EnsureEntries(int Count);
  void SetEntry(int Position, const std::uint8_t* Key, std::int32_t Value, std::int32_t Count);
  void MakeRoom(int Position, int Count);
  void RemoveEntries(int Position, int Count);
  // Packed bytes of the entry at Position, its lead and trail recomputed.
  int PackedSize(int Position);
  void RecompressFrom(int Position);
  bool Overflows() const;
  // Entries not above Key, the last entry compared first; LastEqual tells
  // whether the last entry equals Key.
  int CountNotAboveFromLast(const TIndexCursor& Cursor, const std::uint8_t* Key,
                            bool& LastEqual) const;
  void PropagateFirstKey(TIndexCursor& Cursor);
  void Split(TIndexCursor& Cursor);
  void Rebalance(TIndexCursor& Cursor);
  void FreeEmptyCompressedLeaf(TIndexCursor& Cursor);
  void Unlink(TIndexCursor& Cursor);
  void CollapseRoot(TIndexCursor& Cursor);
  TPagePin GetParent(TIndexCursor& Cursor);
  bool SkipEntries(const TIndexCursor* Cursor, const TRecordsBitmap& Bitmap,
                   const std::uint8_t* Key, bool Forward, std::int32_t& Ordinal);

  std::uint8_t* entries_ = nullptr;
  std::size_t capacity_ = 0;
};

// One pin of a cached page, released when the holder goes out of scope, also
// on the way out of a raise. Empty when it holds no page.
class TPagePin {
 public:
  TPagePin() = default;
  // Takes over a pin already held on Page (nullptr: empty).
  TPagePin(TIndexFile& File, TPage* Page) : file_(&File), page_(Page) {}
  ~TPagePin() { Release(); }
  TPagePin(TPagePin&& Other) noexcept : file_(Other.file_), page_(Other.page_) {
    Other.page_ = nullptr;
  }
  TPagePin& operator=(TPagePin&& Other) noexcept {
    if (this != &Other) {
      Release();
      file_ = Other.file_;
      page_ = Other.page_;
      Other.page_ = nullptr;
    }
    return *this;
  }
  TPagePin(const TPagePin&) = delete;
  TPagePin& operator=(const TPagePin&) = delete;

  TPage* Get() const { return page_; }
  TPage* operator->() const { return page_; }
  TPage& operator*() const { return *page_; }
  explicit operator bool() const { return page_ != nullptr; }
  // Hands the pin over to the caller, who releases it; the holder is empty.
  TPage* Detach() {
    TPage* page = page_;
    page_ = nullptr;
    return page;
  }
  // Unpins now; the holder is empty afterwards.
  void Release() {
    if (page_ != nullptr) file_->ReleasePage(page_);
    page_ = nullptr;
  }

 private:
  TIndexFile* file_ = nullptr;
  TPage* page_ = nullptr;
};

}  // namespace norvik
