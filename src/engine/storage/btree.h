#pragma once

// Descents through one index's B+-tree, from the root to a leaf: testing for
// a key, inserting and deleting the key of a record, counting the keys below
// or up to a key, and finding the entry at an ordinal. The cursor's key
// search, ranges, positions and index maintenance are built on these.
//
// Ordinals are 1-based positions in the whole index: the subtree counts of
// the entries left of the descent path plus the place in the leaf. Inserts
// and deletes keep those counts exact on the way down.
//
// Equal keys may occur in a non-unique index whose auto-increment values
// repeat (tables filled without auto-increment, or a wrapped counter); a
// delete therefore removes the entry of the given record number, never just
// the first entry of an equal key.
//
// Every page of a changing descent stays pinned until the change, with its
// splits and merges up the path, is done.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/storage/btree_page.h"
#include "engine/storage/index_file.h"

namespace norvik {

// Entries for a bulk load: Order lists them in key order, each naming an
// entry of Entries that holds the key (the index's KeyLength bytes) and then
// the record number (4 bytes, native order), Stride bytes apart.
struct TSortedEntries {
  const std::uint8_t* Entries = nullptr;
  std::size_t Stride = 0;
  std::span<const std::uint32_t> Order;
};

// TIndexCursor::KeyByteOrder for keys of Layout: their bytes' order without
// a language (reversed for a descending index), 0 with one (its collation).
int KeyByteOrderOf(const IndexKeyDesc& Layout, std::uint16_t LanguageId);

class TBTree {
 public:
  // The tree of the cursor's current index in File.
  TBTree(TIndexFile& File, TIndexCursor& Cursor);

  // True when a descent for reading met a page read after which the cursor
  // found changes by another process; the answer is then 0 or false and the
  // caller starts over.
  bool Changed() const { return changed_; }

  // Whether an entry with exactly Key exists; false for an empty index.
  bool KeyExists(const std::uint8_t* Key);
  // KeyExists in the index of Cursor, the descent started over until it
  // meets no change by another process.
  static bool KeyExistsSettled(TIndexFile& File, TIndexCursor& Cursor, const std::uint8_t* Key);
  // Whether the entry of Key belonging to RecordNo exists.
  bool EntryExists(const std::uint8_t* Key, std::int32_t RecordNo);
  // Where an insert put its entry, as a key search for it would find it:
  // the leaf, the slot and the ordinal (1-based). Page 0 when the insert
  // cannot tell by itself: the leaf split, or the entry opens its leaf, or an
  // equal key lies before it (the search would land on that one).
  struct TInsertedPlace {
    std::int32_t Page = 0;
    int Slot = 0;
    std::int32_t Ordinal = 0;
  };
  // Inserts Key with RecordNo after every equal key; an empty index gets a
  // root leaf. 9479, the tree unchanged, when the file cannot take the pages
  // the splits need. With Place, the new entry's place is told into it.
  void InsertKey(const std::uint8_t* Key, std::int32_t RecordNo, TInsertedPlace* Place = nullptr);
  // Removes the entry of Key belonging to RecordNo; 8965 when there is none.
  void DeleteKey(const std::uint8_t* Key, std::int32_t RecordNo);

  // Entries in the index.
  std::int32_t TotalCount();
  // Entries below Key, and entries not above Key.
  std::int32_t CountBelow(const std::uint8_t* Key);
  std::int32_t CountNotAbove(const std::uint8_t* Key);
  // Where a key search lands: the first entry not below the key, in one
  // descent that adds up the subtree counts on its way (no separate count).
  struct TKeyPlace {
    // The leaf holding the entry, pinned; empty when the index is empty or a
    // change was found (Changed).
    TPagePin Leaf;
    int Slot = 0;
    std::int32_t Ordinal = 0;
    // Every entry lies below the key: the place is the last entry.
    bool PastEnd = false;
  };
  // False only when the descent cannot tell the place by itself (every
  // entry below the key and the last leaf left empty); the caller then
  // counts. An empty index or a change found answer true with no leaf.
  bool SeekKey(const std::uint8_t* Key, TKeyPlace& Place);
  // Ordinal of the entry of Key belonging to RecordNo, 0 when there is none.
  std::int32_t OrdinalOf(const std::uint8_t* Key, std::int32_t RecordNo);
  // The entry at Ordinal (1-based): its record number, and its key into Key
  // and its leaf, pinned, into Leaf when given (its scan position on the
  // entry). False when Ordinal is outside 1 .. TotalCount.
  bool EntryAt(std::int32_t Ordinal, std::int32_t& RecordNo, std::uint8_t* Key = nullptr,
               TPagePin* Leaf = nullptr);

  // Frees the page at Position and every page below it, children first.
  void FreeIndexPages(std::int32_t Position);

  // Fills an empty index from entries in key order, bottom-up: leaves left
  // to right, then each level of inner pages over the one below, until one
  // page is left as the root. Pages come from the index's free list first.
  // A failure frees the pages taken and leaves the index empty.
  void LoadSorted(const TSortedEntries& Entries);

 private:
  // The page pinned; empty when the cursor found changes (Changed is set).
  TPagePin Fetch(std::int32_t Position);
  // 9479 unless Count pages can still be allocated for the index: from its
  // free list or appended below the file size limit.
  void RequireFreePages(int Count);
  // The leaf where Key belongs, pinned, with Count the entries before it
  // that are below Key (OrEqual: not above Key) and Position those of the
  // leaf; empty for an empty index or a change found.
  TPagePin DescendTo(const std::uint8_t* Key, bool OrEqual, std::int32_t& Count, int& Position);
  void DeleteAt(std::int32_t Ordinal);
  struct TLevel;
  // One level of a bulk load from Count entries of the level below; the
  // entries for the level above are added to Above.
  template <typename TEntryAt>
  void LoadLevel(std::int64_t Count, bool Leaf, TEntryAt&& EntryAt, TLevel& Above,
                 std::vector<std::int32_t>& Taken);
  void FreeSubtree(std::int32_t Position, int Depth);

  TIndexFile& file_;
  TIndexCursor& cursor_;
  int slot_;
  bool changed_ = false;
};

}  // namespace norvik
