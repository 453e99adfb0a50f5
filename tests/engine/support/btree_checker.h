#pragma once

// Structural checks of the B+-trees of an index file, and of their agreement
// with the records of the data file, for the engine's tests: the tree itself,
// index maintenance, record editing, builds and SQL changes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/btree_page.h"
#include "engine/storage/data_file.h"
#include "engine/storage/index_file.h"
#include "engine/storage/key_encoding.h"

namespace norvik::test {

// A cursor on one index slot whose keys compare as bytes, reversed for a
// descending index (the order of a table without a language).
class TByteOrderCursor : public TIndexCursor {
 public:
  explicit TByteOrderCursor(int Slot = 0, bool Descending = false)
      : slot_(Slot), descending_(Descending) {}
  int IndexSlot() const override { return slot_; }
  int CompareKeys(const std::uint8_t* A, const std::uint8_t* B, std::size_t Length) const override;

 private:
  int slot_;
  bool descending_;
};

// One leaf entry as the tree holds it.
struct TTreeEntry {
  std::vector<std::uint8_t> Key;
  std::int32_t RecordNo = 0;
  bool operator==(const TTreeEntry&) const = default;
};

struct TBTreeReport {
  // Empty when every check passed, else the first fault found.
  std::string Fault;
  // Entries in order, from the walk of the tree.
  std::vector<TTreeEntry> Entries;
  int TreePages = 0;
  int FreePages = 0;
  int Depth = 0;  // levels; 0 for an empty tree
  // Positions of the tree's pages and of its free list's, as met.
  std::vector<std::int32_t> TreePagePositions;
  std::vector<std::int32_t> FreePagePositions;
};

// Walks the tree of the cursor's index and its free list and checks:
// - page types (root 0 or 3, inner 1, leaf 2), all leaves on one level, no
//   free or empty page in the tree, no page reached twice;
// - key order within and across pages (strict for a unique index), each
//   separator equal to its child's first key, each subtree count equal to the
//   records under the child;
// - the fill of every page: at most its capacity (compressed leaves: a packed
//   size within the payload), and at least half of it below the root except
//   on compressed leaves;
// - each level's chain of previous/next links, left to right, ending in 0;
// - that every page packs and unpacks to the same entries;
// - the free list: pages not in the tree, without entries, without cycles.
TBTreeReport CheckBTree(TIndexFile& File, TIndexCursor& Cursor);

// The key layout of an index slot of the files (not "Sys Deleted"), its
// fields' types and sizes taken from the data file.
IndexKeyDesc IndexKeyLayout(const TDataFile& Data, const TIndexFile& Index, int Slot);

// Checks every index in use (primary, secondaries, "Sys Deleted") with
// CheckBTree, comparing keys as the table's language does, and then:
// - no page in two trees, or free in one index and used in another;
// - every live record has exactly one entry in each index, holding the key
//   built from the record; no entry names a deleted or missing record;
// - "Sys Deleted" has one entry per record slot, keyed by the deleted flag and
//   the auto-increment value;
// - the index header's live-record count equals the live records;
// - the data file's free list runs through deleted slots only, each once.
// Answers the first fault, or an empty text.
std::string CheckTableIndexes(TDataFile& Data, TIndexFile& Index);

}  // namespace norvik::test
