#pragma once

// The index file (.IDX) of a table: a 4096-byte header, then 4096-byte B-tree
// pages at positions 4096, 8192, ... (0 means "no page").
//
//   header   ChangeCount, FileVersion 4, NextPagePosition, SecondaryIndexCount,
//            33 index descriptors of 120 bytes, IndexRecordCount, NoPrimaryIndex
//   slot 0   primary index; slots 1..n secondary indexes in definition order;
//   slot 31  "Sys Deleted": every record slot keyed by (deleted flag, auto-increment)
//
// All integers are little-endian. docs/file-formats.md has the byte layout.
//
// TIndexFile owns the open .IDX file of one shared open table: the header in
// memory, the index descriptors, and per index slot a cache of pages with the
// free-page list (page_cache.cpp). The pages themselves are TPage
// (btree_page.h); the descent through a tree is TBTree (btree.h).

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/storage/file_layer.h"
#include "engine/storage/key_encoding.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/system_list.h"
#include "engine/storage/table_file_owner.h"
#include "engine/storage/write_back_cache.h"

namespace norvik {

class TPage;
class TIndexCursor;
struct TPageCacheTraits;

inline constexpr std::int32_t kIndexHeaderSize = 4096;
inline constexpr std::int32_t kIndexPageSize = 4096;
inline constexpr std::int32_t kPageHeaderSize = 13;
inline constexpr std::int32_t kPagePayloadSize = kIndexPageSize - kPageHeaderSize;  // 4083
inline constexpr std::int32_t kIndexDescriptorSize = 120;
inline constexpr int kIndexSlotCount = 33;
inline constexpr int kDeletedSlotsIndex = 31;
inline constexpr int kMaxSecondaryIndexes = 30;
inline constexpr std::uint8_t kIndexFileVersion = 4;
inline constexpr std::int64_t kMaxPagePosition = 2000000000;
// Pages cached per index when no session sets more; a session's
// IndexPageCacheSize gives the table's indexes more to share (a memory budget
// only: nothing on disk changes).
inline constexpr int kPageCacheCapacity = 15;
inline constexpr int kPageCacheGrowth = 64;
// Pages read at once when a stepping cursor reaches a leaf not cached.
inline constexpr int kLeafReadAheadPages = 16;
inline constexpr const char* kDeletedSlotsIndexName = "Sys Deleted";

// Leaf-page compression of an index (its Compression byte).
inline constexpr std::uint8_t kCompressNone = 0;
inline constexpr std::uint8_t kCompressDupBytes = 1;    // shared leading bytes
inline constexpr std::uint8_t kCompressTrailBytes = 2;  // trailing zero bytes
inline constexpr std::uint8_t kCompressFull = 3;        // both, one byte each

// An index definition: what a descriptor holds, decoded. FieldTypes is not
// stored; the caller fills it from the data file so that BLOB key fields are
// refused.
struct TIndexDef {
  std::string IndexName;  // at most 30 characters; empty for the primary index
  std::uint16_t KeyLength = 0;
  bool Descending = false;
  bool CaseInsensitive = false;
  bool Unique = false;
  std::uint8_t Compression = kCompressNone;
  std::uint8_t IndexFieldCount = 0;
  std::array<bool, kMaxKeyFields> FieldDescending{};
  std::array<std::uint16_t, kMaxKeyFields> FieldNumbers{};
  std::array<std::uint8_t, kMaxKeyFields> FieldTypes{};
  // Read back only; definitions never set them.
  std::int32_t RootPage = 0;
  std::int32_t FreePageHead = 0;
};

using TIndexDescriptorImage = std::array<std::uint8_t, kIndexDescriptorSize>;

class TIndexFile : public TFileHandler {
 public:
  // An index file of the owner table (a neutral owner when nullptr) on the
  // given registry (the process-wide one when nullptr); no file is opened.
  explicit TIndexFile(TTableFileOwner* Table = nullptr, TFileList* Registry = nullptr);
  ~TIndexFile() override;

  // Creates the file and a new header in memory (written by the next flush).
  void CreateFile() override;
  // Opens and reads the header (nothing when open); 8961 for more than 32
  // secondary indexes. ValidateHeader is a separate call.
  void Open() override;
  // Drops every cached page unwritten and closes.
  void Close() override;

  void ReadHeader();
  // Reads the stored header; copies it and answers true only when its
  // ChangeCount differs from the one in memory.
  bool ReadHeaderIfChanged();
  void WriteHeader(bool Force, bool FlushToDisk);
  void MarkHeaderChanged();
  // Cuts the file to its header and empties every index; definitions stay.
  void Empty();
  // 12035 for a wrong version, 8961 for any other inconsistency. Fields are
  // the data file's fields: field number n is Fields[n - 1].
  void ValidateHeader(std::span<const KeyFieldDesc> Fields);

  // --- Definitions ---
  void DefinePrimaryIndex(const TIndexDef& Def);
  void AddSecondaryIndex(const TIndexDef& Def);
  void RemoveIndex(int Slot, bool Shift);
  void SetIndexDescriptor(int Slot, const TIndexDef& Def);
  void RenameIndex(int Slot, const TIndexDef& Def);
  void GetIndexDescriptor(int Slot, TIndexDescriptorImage& D) const;
  TIndexDef GetIndexDef(int Slot) const;
  // As GetIndexDef without the copy; valid until the slot's descriptor changes.
  const TIndexDef& IndexDef(int Slot) const;
  // The bytes of a slot's descriptor its key layout comes from (key length,
  // flags, compression and key fields; not the name, the root or the free
  // list): what was derived from them still holds while they stay the same.
  std::span<const std::uint8_t> KeyLayoutBytes(int Slot) const;
  void GetIndexFieldNumbers(int Slot, std::array<std::uint16_t, kMaxKeyFields>& F) const;
  void SetSecondaryIndexCount(int N);
  void SetNoPrimaryIndex(bool Flag);
  bool NoPrimaryIndex() const { return header_[kNoPrimaryIndexOffset] != 0; }
  int SecondaryIndexCount() const { return header_[kSecondaryCountOffset]; }

  // --- Counters, roots and free lists ---
  std::int32_t IndexRecordCount() const {
    return GetLittleEndian<std::int32_t>(&header_[kRecordCountOffset]);
  }
  void SetIndexRecordCount(std::int32_t N);
  // 8961 unless the live-record count lies between 0 and the data file's
  // record slots.
  void ValidateRecordCount(std::int32_t SlotCount) const;
  // The count never wraps: 9479 past 2147483647 (the table is full), 8961
  // below 0 (the header disagrees with the records); it stays as it was.
  void IncIndexRecordCount();
  void DecIndexRecordCount();
  // Every operation of a shared cursor compares it: one load where the
  // machine's order is the file's.
  std::int32_t ChangeCount() const {
    if constexpr (std::endian::native == std::endian::little) {
      std::int32_t value = 0;
      std::memcpy(&value, header_.data(), sizeof value);
      return value;
    }
    return GetLittleEndian<std::int32_t>(&header_[0]);
  }
  std::uint8_t FileVersion() const { return header_[kFileVersionOffset]; }
  std::int32_t NextPagePosition() const { return GetLittleEndian<std::int32_t>(&header_[kNextPageOffset]); }
  std::int32_t RootPage(int Slot) const;
  void SetRootPage(int Slot, std::int32_t P);
  std::int32_t FreePageHead(int Slot) const;
  // FreePageHead, or NextPagePosition when the free list is empty.
  std::int32_t FreePageOrEnd(int Slot) const;
  void SetFreePageHead(int Slot, std::int32_t P);
  bool IndexHeaderChanged() const { return header_[kHeaderChangedOffset] != 0; }
  // Key layout of a slot as its pages take it over.
  std::uint16_t KeyLength(int Slot) const;
  bool Descending(int Slot) const;
  bool Unique(int Slot) const;
  std::uint8_t Compression(int Slot) const;

  // --- Page cache and allocation (page_cache.cpp) ---

  // The page at Position, cached under the cursor's current index and pinned
  // once; release it with ReleasePage. Position = NextPagePosition appends a
  // page (nothing is read). False, Page nullptr, when the cursor found
  // changes by other processes before a read. Fresh: the page is not
  // unpacked (it counts as empty). 8965 for position 0, 9479 past the limit.
  bool GetPage(TIndexCursor& Cursor, std::int32_t Position, TPage*& Page, bool Fresh = false);
  // GetPage for a cursor stepping from one leaf to its neighbour: a read
  // from the file takes the leaves that follow in the step's direction
  // with it, as far as they lie in one read of kLeafReadAheadPages pages
  // and the slot's cache has room for them without writing anything.
  bool GetSteppingLeaf(TIndexCursor& Cursor, std::int32_t Position, TPage*& Page, bool Forward);
  // The cached page at Position of the cursor's index, unpinned and its
  // place in the cache as it was; nullptr when not cached.
  const TPage* PeekPage(int Slot, std::int32_t Position) const;
  void ReleasePage(TPage* Page);
  // The root of the cursor's index, pinned; false, Page nullptr, when the
  // index is empty or (Changed set) the cursor found changes.
  bool GetRootPage(TIndexCursor& Cursor, bool UseKeyPosition, bool& Changed, TPage*& Page);
  // A cleared page from the index's free list or appended, pinned.
  void AllocatePage(TIndexCursor& Cursor, TPage*& Page);
  // Puts the page at the head of its index's free list.
  void FreePage(TIndexCursor& Cursor, TPage* Page);
  // Writes dirty, unpinned pages in runs of adjacent positions; true when
  // anything was written.
  bool FlushPages(bool FlushToDisk);
  void DropPages(bool AlsoSlot31);
  void TrimPages(bool AlsoSlot31);
  int CachedPageCount(int Slot) const;
  int PageCacheCapacity(int Slot) const;
  // The pages Slot may keep: the session's budget for the table (and Extra)
  // less what the other indexes keep, never below kPageCacheCapacity.
  int NormalPageCapacity(int Slot, int Extra = 0) const;
  // Lets the slot's cache hold at least Pages pages (an index build's
  // working set); TrimPages brings it back to the normal capacity.
  void ReservePages(int Slot, int Pages);

  TTableFileOwner& Owner() const { return *owner_; }
  // The table's name for error texts: the file name without folder and extension.
  std::string TableName() const;
  // 8965 for this table.
  [[noreturn]] void RaisePageError() const;

 protected:
  void BeforeFileChange() override { owner_->BeforeFileChange(); }

 private:
  friend class TPage;

  static constexpr int kFileVersionOffset = 8;
  static constexpr int kNextPageOffset = 9;
  static constexpr int kSecondaryCountOffset = 13;
  static constexpr int kDescriptorsOffset = 14;
  static constexpr int kRecordCountOffset = 3974;
  static constexpr int kNoPrimaryIndexOffset = 3978;
  static constexpr int kHeaderChangedOffset = 3979;

  // One slot's cache of pages; the four most recent pages are looked at
  // before the search of the tree: a descent finds the root, the inner pages
  // and the leaf of the one before it there (each found page becomes the
  // most recent, so a path of three pages needs three). TPageCacheTraits is
  // page_cache.cpp's.
  struct TSlotCache {
    TSlotCache();
    ~TSlotCache();
    TWriteBackCache<TPage, TPageCacheTraits> Pages;
    // When the slot last took a new page (missesSoFar_ then).
    std::uint64_t LastMiss = 0;
    // The slot's descriptor as last decoded, and the image it came from:
    // every key edit asks for it, and it changes far less often.
    bool DefKnown = false;
    TIndexDescriptorImage DefImage{};
    TIndexDef Def;
  };
  // An index at its share of the table's budget takes a page from the index
  // that took one longest ago (above the file's own capacity), so that the
  // index in use gets the budget that idle ones hold.
  void TakePageFromIdleSlot(int Slot);
  std::uint64_t missesSoFar_ = 0;

  std::uint8_t* Descriptor(int Slot) {
    return &header_[kDescriptorsOffset + kIndexDescriptorSize * Slot];
  }
  const std::uint8_t* Descriptor(int Slot) const {
    return &header_[kDescriptorsOffset + kIndexDescriptorSize * Slot];
  }
  void CheckSlot(int Slot) const;
  void SetChanged() { header_[kHeaderChangedOffset] = 1; }
  void SetHeaderInt(int Offset, std::int32_t Value);
  // A 32-bit field of a descriptor; the header is marked changed when it differs.
  void SetDescriptorInt(int Slot, int Offset, std::int32_t Value);
  void ClearSlot(int Slot);
  void WriteDef(int Slot, const TIndexDef& Def);
  void CheckIndexFields(const TIndexDef& Def, std::string_view IndexName) const;
  void FlushIfForced(bool FlushToDisk);

  // Page cache internals (page_cache.cpp).
  std::unique_ptr<TPage> ObtainCacheEntry(int Slot);
  // Key layout of the slot; Reset also empties the page for a new cache entry.
  void PreparePage(TPage* Page, int Slot, bool Reset);
  void RotateSlotCaches(int First, int Last);
  std::unique_ptr<TPage> PopSparePage();
  void PushSparePage(std::unique_ptr<TPage> Page);
  void DropSlot(int Slot);
  // Every slot's pages, and each slot's capacity back to its share.
  void DropAllSlots();
  bool AllowShortRead() const;

  TTableFileOwner defaultOwner_;
  TTableFileOwner* owner_;
  std::array<std::uint8_t, kIndexHeaderSize> header_{};
  TSlotCache& Cache(int Slot) const { return *caches_[static_cast<std::size_t>(Slot)]; }
  // A miss of GetPage: the page read into a new cache entry, pinned.
  TPage* ReadPage(int Slot, std::int32_t Position, bool Fresh, std::int32_t Pages, bool Forward);
  // The chained leaves after Page that the read of First .. First + Count
  // pages holds, into the cache as the least recently used.
  void TakeLeavesRead(int Slot, const TPage& Page, std::int32_t First, std::int32_t Count, bool Forward);
  bool AnyDirtyPage() const;

  // Every slot's cache, made in one block (most of them stay empty); the
  // slots point into it, and a slot rotation swaps the pointers.
  std::unique_ptr<TSlotCache[]> cacheStore_;
  std::array<TSlotCache*, kIndexSlotCount> caches_{};
  // TPageStack: spare pages for reuse.
  TSystemList spare_;
  std::uint8_t* ioBuffer_ = nullptr;
  std::size_t ioCapacity_ = 0;
  std::vector<std::uint8_t> writeBuffer_;
};

}  // namespace norvik
