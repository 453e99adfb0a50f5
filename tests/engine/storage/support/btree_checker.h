#pragma once

// Structural checks of one index's B+-tree, for tests of the tree and of
// everything that changes it (index maintenance, record editing, builds).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/btree_page.h"
#include "engine/storage/index_file.h"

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
};

// Walks the tree of the cursor's index and its free list and checks:
// - page types (root 0 or 3, inner 1, leaf 2), all leaves on one level, no
//   free or empty page in the tree, no page reached twice;
// - key order within and across pages (strict for a unique index), each
//   separator equal to its child's first key, each subtree count equal to the
//   records under the child;
// - minimum fill of every non-root page except compressed leaves, and the
//   packed size of compressed leaves;
// - each level's chain of previous/next links, left to right, ending in 0;
// - that every page packs and unpacks to the same entries;
// - the free list: pages not in the tree, without entries, without cycles.
TBTreeReport CheckBTree(TIndexFile& File, TIndexCursor& Cursor);

}  // namespace norvik::test
