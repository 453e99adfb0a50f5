/*
 * Walks one index's tree level by level from the root and then its free list, and reports the
 * first broken rule as text instead of asserting. Read copies a page into an image and releases
 * it, and Walk judges that image. The entries of an inner level become the next level's page list,
 * together with the key and count each child has to show; the leaf level supplies the report's
 * entries. Both walks share the set of visited positions, so the tree must be walked first for the
 * free list check to notice a page that is in both.
 */
#include "engine/storage/support/btree_checker.h"

#include <array>
#include <cstring>
#include <set>
#include <sstream>

#include "engine/storage/key_encoding.h"

namespace norvik::test {

int TByteOrderCursor::CompareKeys(const std::uint8_t* A, const std::uint8_t* B,
                                  std::size_t Length) const {
  return CompareBytes(A, B, Length, descending_);
}

namespace {

// What the checker keeps of one page after releasing it.
struct TPageImage {
  std::int32_t Position = 0;
  std::uint8_t Type = 0;
  std::int32_t Previous = 0;
  std::int32_t Next = 0;
  bool Leaf = false;
  bool CompressedLeaf = false;
  int Capacity = 0;
  std::uint16_t UsedBytes = 0;
  std::vector<TTreeEntry> Entries;  // RecordNo holds the child on inner pages
  // Parallel to Entries: the record count the page stores for each entry. Walk uses it on inner
  // pages as the total expected of the child.
  std::vector<std::int32_t> Counts;
  std::int32_t Total = 0;
};

// Good for one run, because Run moves the report out and the visited set is never cleared.
class TChecker {
 public:
  TChecker(TIndexFile& File, TIndexCursor& Cursor) : file_(File), cursor_(Cursor) {}

  TBTreeReport Run() {
    try {
      Walk();
      if (report_.Fault.empty()) WalkFreeList();
    } catch (const std::exception& error) {
      // An exception from the engine becomes a fault like any other, so a test sees text in the
      // report rather than an aborted check.
      Fail(std::string("raised: ") + error.what());
    }
    return std::move(report_);
  }

 private:
  template <typename... T>
  void Fail(const T&... Parts) {
    // The first fault wins, so callers may report several in a row without hiding the earliest.
    if (!report_.Fault.empty()) return;
    std::ostringstream text;
    (text << ... << Parts);
    report_.Fault = text.str();
  }

  bool Read(std::int32_t Position, TPageImage& Image) {
    TPage* page = nullptr;
    if (!file_.GetPage(cursor_, Position, page) || page == nullptr) {
      Fail("page ", Position, " could not be read");
      return false;
    }
    Image.Position = Position;
    Image.Type = page->PageType;
    Image.Previous = page->Previous;
    Image.Next = page->Next;
    Image.Leaf = page->IsLeaf();
    Image.CompressedLeaf = page->IsCompressedLeaf();
    Image.Capacity = page->Capacity();
    Image.UsedBytes = page->UsedBytes;
    Image.Total = page->TotalCount();
    // The flag and the round-trip result are kept in locals and reported after ReleasePage, so
    // that a failed check does not leave the page held.
    const bool free = page->Free;
    // Page entries count from 1, the image's vectors from 0.
    for (int i = 1; i <= page->EntryCount; ++i) {
      Image.Entries.push_back(
          {std::vector<std::uint8_t>(page->KeyAt(i), page->KeyAt(i) + page->KeyLength),
           page->ValueAt(i)});
      Image.Counts.push_back(page->SubtreeCountAt(i));
    }
    // The stored form must give back the same entries.
    std::array<std::uint8_t, kIndexPageSize> buffer{};
    TPage copy(&file_);
    // The copy takes the original's key length and flags before Load, so that any difference found
    // below comes from packing.
    copy.Setup(page->IndexSlot, page->KeyLength, page->Descending, page->Unique, page->Compression);
    std::string roundTrip;
    if (!free) {
      page->Store(buffer.data());
      copy.Load(buffer.data(), false);
      if (copy.EntryCount != page->EntryCount || copy.PageType != page->PageType ||
          copy.UsedBytes != page->UsedBytes) {
        roundTrip = "header";
      }
      // A header mismatch skips this loop, so the copy is not asked for entries beyond its own
      // count.
      for (int i = 1; roundTrip.empty() && i <= page->EntryCount; ++i) {
        if (std::memcmp(copy.KeyAt(i), page->KeyAt(i), page->KeyLength) != 0 ||
            copy.ValueAt(i) != page->ValueAt(i) ||
            copy.SubtreeCountAt(i) != page->SubtreeCountAt(i)) {
          roundTrip = "entry";
        }
      }
    }
    file_.ReleasePage(page);
    if (free) Fail("page ", Position, " is in the tree but marked free");
    if (!roundTrip.empty()) Fail("page ", Position, " does not pack and unpack (", roundTrip, ")");
    return report_.Fault.empty();
  }

  void Walk() {
    const int slot = cursor_.IndexSlot();
    const std::int32_t root = file_.RootPage(slot);
    // A root position of 0 is an empty tree: depth and entries stay at zero, and the free list is
    // still checked.
    if (root == 0) return;
    std::vector<std::int32_t> level{root};
    std::vector<TTreeEntry> separators;  // expected first key and total per page
    bool leafLevel = false;
    while (!level.empty() && !leafLevel) {
      ++report_.Depth;
      std::vector<std::int32_t> children;
      std::vector<TTreeEntry> childSeparators;
      for (std::size_t i = 0; i < level.size(); ++i) {
        TPageImage page;
        if (!Read(level[i], page)) return;
        ++report_.TreePages;
        // Stopping at a repeated page also keeps a cycle among child positions from being followed
        // forever.
        if (!seen_.insert(page.Position).second) return Fail("page ", page.Position, " twice");
        const bool isRoot = report_.Depth == 1;
        const std::uint8_t expected = isRoot ? (page.Leaf ? kRootLeafPage : kRootInnerPage)
                                             : (page.Leaf ? kLeafPage : kInnerPage);
        // The unary plus turns the byte into an int; a stream would print a uint8_t as a
        // character.
        if (page.Type != expected) return Fail("page ", page.Position, " has type ", +page.Type);
        // The first page of a level decides whether it is the leaf level, and the others must
        // agree with it.
        if (i > 0 && page.Leaf != leafLevel) return Fail("leaves on different levels");
        leafLevel = page.Leaf;
        if (page.Entries.empty()) return Fail("page ", page.Position, " is empty");
        // Division rounds down, so a page with room for 7 entries needs 3. The root may hold
        // fewer, and compressed leaves are judged by packed bytes instead.
        if (!isRoot && !page.CompressedLeaf &&
            static_cast<int>(page.Entries.size()) < page.Capacity / 2) {
          return Fail("page ", page.Position, " holds ", page.Entries.size(), " of ",
                      page.Capacity);
        }
        if (page.CompressedLeaf && page.UsedBytes > kPagePayloadSize) {
          return Fail("page ", page.Position, " packs to ", page.UsedBytes, " bytes");
        }
        // Neighbours are taken from the whole level, across parents: in a level {4, 9, 6}, page 9
        // must link to 4 and 6, page 4 back to 0 and page 6 on to 0.
        if (page.Previous != (i > 0 ? level[i - 1] : 0) ||
            page.Next != (i + 1 < level.size() ? level[i + 1] : 0)) {
          return Fail("page ", page.Position, " is linked to ", page.Previous, " and ", page.Next);
        }
        if (!isRoot) {
          // Filled in step with the level's positions, so index i names the same child in both.
          // The root has no parent and therefore no separator.
          const TTreeEntry& separator = separators[i];
          if (separator.Key != page.Entries.front().Key) {
            return Fail("separator of page ", page.Position, " differs from its first key");
          }
          // In a separator, RecordNo carries the subtree count from the parent, not a record
          // number.
          if (separator.RecordNo != page.Total) {
            return Fail("page ", page.Position, " holds ", page.Total, " records, its parent says ",
                        separator.RecordNo);
          }
        }
        for (std::size_t e = 0; e < page.Entries.size(); ++e) {
          if (page.Leaf) {
            report_.Entries.push_back(page.Entries[e]);
          } else {
            children.push_back(page.Entries[e].RecordNo);
            childSeparators.push_back({page.Entries[e].Key, page.Counts[e]});
          }
        }
      }
      level = std::move(children);
      separators = std::move(childSeparators);
    }
    const bool unique = file_.Unique(cursor_.IndexSlot());
    // The entries of all leaves are in one sequence here, so this covers the borders between pages
    // too. Equal neighbours are a fault in a unique index alone.
    for (std::size_t i = 1; i < report_.Entries.size(); ++i) {
      const auto& a = report_.Entries[i - 1].Key;
      const auto& b = report_.Entries[i].Key;
      const int c = cursor_.CompareKeys(a.data(), b.data(), a.size());
      if (c > 0 || (unique && c == 0)) return Fail("keys out of order at entry ", i + 1);
    }
  }

  void WalkFreeList() {
    const std::int32_t limit = (file_.NextPagePosition() - kIndexHeaderSize) / kIndexPageSize;
    for (std::int32_t position = file_.FreePageHead(cursor_.IndexSlot()); position != 0;) {
      if (report_.FreePages > limit) return Fail("the free list has a cycle");
      if (seen_.count(position)) return Fail("free page ", position, " is in use");
      // Free pages join the visited set as well, so a position met a second time ends the loop.
      seen_.insert(position);
      TPage* page = nullptr;
      if (!file_.GetPage(cursor_, position, page) || page == nullptr) {
        return Fail("free page ", position, " could not be read");
      }
      // Count and link are read before the release, after which the page must not be touched.
      const std::uint16_t count = page->EntryCount;
      position = page->Next;
      file_.ReleasePage(page);
      if (count != 0) return Fail("a free page holds entries");
      ++report_.FreePages;
    }
  }

  TIndexFile& file_;
  TIndexCursor& cursor_;
  TBTreeReport report_;
  std::set<std::int32_t> seen_;
};

}  // namespace

TBTreeReport CheckBTree(TIndexFile& File, TIndexCursor& Cursor) {
  return TChecker(File, Cursor).Run();
}

}  // namespace norvik::test
