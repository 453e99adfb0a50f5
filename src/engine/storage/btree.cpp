#include "engine/storage/btree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"

namespace norvik {

namespace {

// The pages of one descent, pinned until the descent is done. Only the pins
// taken are held and given back: a descent passes a few levels of the 64 it
// has room for.
class TPathPins {
 public:
  explicit TPathPins(TIndexFile& File) : file_(File) {}
  ~TPathPins() {
    // Last to first.
    while (count_ > 0) file_.ReleasePage(pages_[static_cast<std::size_t>(--count_)]);
  }
  TPathPins(const TPathPins&) = delete;
  TPathPins& operator=(const TPathPins&) = delete;

  // Holds the pin; answers its page (nullptr for an empty pin).
  TPage* Add(TPagePin Page) {
    if (count_ == static_cast<int>(pages_.size())) file_.RaisePageError();
    TPage* page = Page.Detach();
    pages_[static_cast<std::size_t>(count_++)] = page;
    return page;
  }
  int Count() const { return count_; }
  // The page at Level, 0 being the root.
  TPage* At(int Level) const { return pages_[static_cast<std::size_t>(Level)]; }

 private:
  TIndexFile& file_;
  // Pinned pages; the first Count are set.
  std::array<TPage*, 64> pages_;
  int count_ = 0;
};

// Levels a descent may pass: far more than 2^31 records need, so a deeper
// descent can only come from pages that point back up the tree.
constexpr int kMaxDepth = 64;
// Leaves a walk along the chain may pass before the chain counts as a loop.
constexpr int kMaxLeafWalk = 1000000;

// An inner page without entries, or a descent deeper than any tree, comes from
// a damaged file: 8965.
void CheckDescent(TIndexFile& File, const TPage* Page, int Depth) {
  if (Depth < kMaxDepth && (Page->IsLeaf() || Page->EntryCount > 0)) return;
  File.RaisePageError();
}

// Whether one more entry may make the page split. A compressed leaf is judged
// by bytes: the new entry packs to at most its whole key, and the entry after
// it loses at most its lead.
bool MaySplitOnInsert(const TPage& Page) {
  if (Page.IsCompressedLeaf()) {
    return Page.UsedBytes + 2 * Page.KeyLength + 6 > kPagePayloadSize;
  }
  return Page.EntryCount + 1 > Page.Capacity();
}

// New pages an insert below the path may take: one per page that splits, from
// the leaf up, and one more for a new root when the root splits.
int PagesForInsert(const TPathPins& Path) {
  int pages = 0;
  for (int level = Path.Count() - 1; level >= 0; --level) {
    if (!MaySplitOnInsert(*Path.At(level))) break;
    pages += level == 0 ? 2 : 1;
  }
  return pages;
}

// The entry of an inner page whose subtree holds the Remaining-th record
// under the page; Remaining becomes the place within that subtree.
int ChildForOrdinal(const TPage& Page, std::int32_t& Remaining) {
  for (int i = 1; i < Page.EntryCount; ++i) {
    const std::int32_t count = Page.SubtreeCountAt(i);
    if (Remaining <= count) return i;
    Remaining = SubtractCount(Remaining, count);
  }
  return Page.EntryCount;
}

// Pages for Count entries of a level whose pages hold at most Capacity: filled
// to about nine tenths, leaving room for later inserts, and each at least
// half full, as deletes keep them.
std::int64_t PagesForLevel(std::int64_t Count, int Capacity) {
  const std::int64_t target = std::max(1, Capacity * 9 / 10);
  std::int64_t pages = (Count + target - 1) / target;
  const std::int64_t half = Capacity / 2;
  if (pages > 1 && half > 0 && Count / pages < half) pages = std::max<std::int64_t>(1, Count / half);
  return pages;
}

// Packed bytes a bulk load puts into a compressed leaf, with the same room.
constexpr int kLoadLeafBudget = kPagePayloadSize * 9 / 10;

}  // namespace

int KeyByteOrderOf(const IndexKeyDesc& Layout, std::uint16_t LanguageId) {
  // Without a language CompareKeys compares the bytes.
  if (LanguageId != 0) return 0;
  return Layout.Descending ? -1 : 1;
}

// The entries a level of a bulk load hands to the level above: per page its
// first key, position and records.
struct TBTree::TLevel {
  std::vector<std::uint8_t> Keys;
  std::vector<std::int32_t> Pages;
  std::vector<std::int32_t> Counts;
};

TBTree::TBTree(TIndexFile& File, TIndexCursor& Cursor)
    : file_(File), cursor_(Cursor), slot_(Cursor.IndexSlot()) {}

TPagePin TBTree::Fetch(std::int32_t Position) {
  TPage* page = nullptr;
  if (!file_.GetPage(cursor_, Position, page)) {
    changed_ = true;
    return {};
  }
  return TPagePin(file_, page);
}

void TBTree::RequireFreePages(int Count) {
  if (Count == 0) return;
  const std::int64_t next = file_.NextPagePosition();
  std::int64_t available = next > kMaxPagePosition ? 0 : (kMaxPagePosition - next) / kIndexPageSize + 1;
  for (std::int32_t position = file_.FreePageHead(slot_); available < Count && position != 0;
       ++available) {
    const TPagePin page = Fetch(position);
    if (!page) file_.RaisePageError();
    position = page->Next;
  }
  if (available < Count) RaiseEngineError(kTableFull, file_.TableName());
}

bool TBTree::KeyExists(const std::uint8_t* Key) {
  changed_ = false;
  std::int32_t position = file_.RootPage(slot_);
  for (int depth = 0; position != 0; ++depth) {
    const TPagePin page = Fetch(position);
    if (!page) return false;
    CheckDescent(file_, page.Get(), depth);
    if (page->FindExact(cursor_, Key)) return true;
    position = page->IsLeaf() ? 0 : page->Value();
  }
  return false;
}

bool TBTree::KeyExistsSettled(TIndexFile& File, TIndexCursor& Cursor, const std::uint8_t* Key) {
  for (;;) {
    TBTree tree(File, Cursor);
    const bool exists = tree.KeyExists(Key);
    if (!tree.Changed()) return exists;
  }
}

bool TBTree::EntryExists(const std::uint8_t* Key, std::int32_t RecordNo) {
  return OrdinalOf(Key, RecordNo) != 0;
}

void TBTree::InsertKey(const std::uint8_t* Key, std::int32_t RecordNo, TInsertedPlace* Place) {
  if (Place != nullptr) *Place = TInsertedPlace{};
  TPathPins pins(file_);
  const std::int32_t root = file_.RootPage(slot_);
  if (root == 0) {
    TPage* page = nullptr;
    file_.AllocatePage(cursor_, page);
    pins.Add(TPagePin(file_, page));
    page->PageType = kRootLeafPage;
    page->KeyPosition = 0;
    file_.SetRootPage(slot_, page->PagePosition);
    page->InsertEntry(cursor_, Key, 1, RecordNo);
    return;
  }
  TPage* page = pins.Add(Fetch(root));
  if (page == nullptr) file_.RaisePageError();
  page->Parent = 0;
  // Entries in the subtrees left of the path: the new entry's ordinal less
  // its slot in the leaf.
  std::int32_t before = 0;
  for (int depth = 0; !page->IsLeaf(); ++depth) {
    CheckDescent(file_, page, depth);
    page->FindDeletePosition(cursor_, Key);
    if (Place != nullptr) before = AddCount(before, page->CountBefore(page->KeyPosition));
    TPage* child = pins.Add(Fetch(page->Value()));
    if (child == nullptr) file_.RaisePageError();
    child->Parent = page->PagePosition;
    page = child;
  }
  // Nothing changes before the pages for every split are known to be there:
  // an insert refused for a full file leaves the tree as it was.
  RequireFreePages(PagesForInsert(pins));
  for (int level = 0; level + 1 < pins.Count(); ++level) {
    TPage* inner = pins.At(level);
    inner->SetSubtreeCount(AddCount(inner->SubtreeCount(), 1));
  }
  page->FindInsertPosition(cursor_, Key);
  const int entries = page->EntryCount;
  page->InsertEntry(cursor_, Key, 1, RecordNo);
  if (Place == nullptr) return;
  // Without a split the entry stays on this leaf, at the key position.
  const int slot = page->KeyPosition;
  if (page->EntryCount != entries + 1 || slot < 2 || slot > page->EntryCount) return;
  if (cursor_.CompareKeys(page->KeyAt(slot - 1), Key, page->KeyLength) >= 0) return;
  *Place = TInsertedPlace{page->PagePosition, slot, AddCount(before, slot)};
}

void TBTree::DeleteKey(const std::uint8_t* Key, std::int32_t RecordNo) {
  const std::int32_t ordinal = OrdinalOf(Key, RecordNo);
  if (ordinal == 0) file_.RaisePageError();
  DeleteAt(ordinal);
}

void TBTree::DeleteAt(std::int32_t Ordinal) {
  TPathPins pins(file_);
  const std::int32_t root = file_.RootPage(slot_);
  if (root == 0) file_.RaisePageError();
  TPage* page = pins.Add(Fetch(root));
  if (page == nullptr) file_.RaisePageError();
  page->Parent = 0;
  std::int32_t remaining = Ordinal;
  for (int depth = 0; !page->IsLeaf(); ++depth) {
    CheckDescent(file_, page, depth);
    page->KeyPosition = static_cast<std::uint16_t>(ChildForOrdinal(*page, remaining));
    page->SetSubtreeCount(SubtractCount(page->SubtreeCount(), 1));
    TPage* child = pins.Add(Fetch(page->Value()));
    if (child == nullptr) file_.RaisePageError();
    child->Parent = page->PagePosition;
    page = child;
  }
  if (remaining < 1 || remaining > page->EntryCount) file_.RaisePageError();
  page->KeyPosition = static_cast<std::uint16_t>(remaining);
  page->DeleteEntry(cursor_);
}

std::int32_t TBTree::TotalCount() {
  changed_ = false;
  const std::int32_t root = file_.RootPage(slot_);
  if (root == 0) return 0;
  const TPagePin page = Fetch(root);
  return page ? page->TotalCount() : 0;
}

TPagePin TBTree::DescendTo(const std::uint8_t* Key, bool OrEqual, std::int32_t& Count,
                           int& Position) {
  // At each level the child of the last separator below Key (OrEqual: not
  // above it): a run of keys equal to Key may begin at the end of that child.
  changed_ = false;
  Count = 0;
  Position = 0;
  std::int32_t page = file_.RootPage(slot_);
  for (int depth = 0; page != 0; ++depth) {
    TPagePin current = Fetch(page);
    if (!current) return {};
    CheckDescent(file_, current.Get(), depth);
    const int entries = current->CountEntriesBelow(cursor_, Key, OrEqual);
    if (current->IsLeaf()) {
      Count = AddCount(Count, entries);
      Position = entries;
      return current;
    }
    const int child = entries > 0 ? entries : 1;
    Count = AddCount(Count, current->CountBefore(child));
    page = current->ValueAt(child);
  }
  return {};
}

std::int32_t TBTree::CountBelow(const std::uint8_t* Key) {
  std::int32_t count = 0;
  int position = 0;
  DescendTo(Key, false, count, position);
  return changed_ ? 0 : count;
}

std::int32_t TBTree::CountNotAbove(const std::uint8_t* Key) {
  std::int32_t count = 0;
  int position = 0;
  DescendTo(Key, true, count, position);
  return changed_ ? 0 : count;
}

bool TBTree::SeekKey(const std::uint8_t* Key, TKeyPlace& Place) {
  Place = TKeyPlace{};
  std::int32_t below = 0;
  int position = 0;
  TPagePin leaf = DescendTo(Key, false, below, position);
  if (!leaf) return true;
  // All of the leaf may lie below Key: the entry then opens a following
  // leaf (an emptied compressed leaf on its way out is passed).
  int slot = position + 1;
  for (int guard = 0; slot > leaf->EntryCount && leaf->Next != 0; ++guard) {
    if (guard > kMaxLeafWalk) file_.RaisePageError();
    TPagePin following = Fetch(leaf->Next);
    if (!following) return true;
    if (!following->IsLeaf()) file_.RaisePageError();
    leaf = std::move(following);
    slot = 1;
  }
  if (slot > leaf->EntryCount) {
    if (leaf->EntryCount == 0) return false;
    Place.PastEnd = true;
    Place.Slot = leaf->EntryCount;
    Place.Ordinal = below;
  } else {
    Place.Slot = slot;
    Place.Ordinal = AddCount(below, 1);
  }
  Place.Leaf = std::move(leaf);
  return true;
}

std::int32_t TBTree::OrdinalOf(const std::uint8_t* Key, std::int32_t RecordNo) {
  // From the first entry not below Key along the leaf chain through the
  // entries equal to Key.
  std::int32_t ordinal = 0;
  int position = 0;
  TPagePin leaf = DescendTo(Key, false, ordinal, position);
  ordinal = AddCount(ordinal, 1);
  ++position;
  while (leaf) {
    if (position > leaf->EntryCount) {
      const std::int32_t next = leaf->Next;
      leaf.Release();
      if (next != 0) leaf = Fetch(next);
      position = 1;
      if (leaf && leaf->EntryCount == 0) break;
      continue;
    }
    if (cursor_.CompareKeys(leaf->KeyAt(position), Key, leaf->KeyLength) != 0) break;
    if (leaf->ValueAt(position) == RecordNo) return ordinal;
    ++position;
    ordinal = AddCount(ordinal, 1);
  }
  return 0;
}

bool TBTree::EntryAt(std::int32_t Ordinal, std::int32_t& RecordNo, std::uint8_t* Key, TPagePin* Leaf) {
  changed_ = false;
  RecordNo = 0;
  std::int32_t position = file_.RootPage(slot_);
  std::int32_t remaining = Ordinal;
  if (position == 0 || Ordinal < 1) return false;
  for (int depth = 0; position != 0; ++depth) {
    TPagePin page = Fetch(position);
    if (!page) return false;
    CheckDescent(file_, page.Get(), depth);
    if (page->IsLeaf()) {
      if (remaining > page->EntryCount) return false;
      page->ScanPosition = static_cast<std::uint16_t>(remaining);
      RecordNo = page->ScanValue();
      if (Key != nullptr) std::memcpy(Key, page->KeyAt(remaining), page->KeyLength);
      if (Leaf != nullptr) *Leaf = std::move(page);
      return true;
    }
    if (remaining > page->TotalCount()) return false;
    page->ScanPosition = static_cast<std::uint16_t>(ChildForOrdinal(*page, remaining));
    position = page->ScanValue();
  }
  return false;
}

void TBTree::FreeIndexPages(std::int32_t Position) {
  FreeSubtree(Position, 0);
}

void TBTree::FreeSubtree(std::int32_t Position, int Depth) {
  const TPagePin page = Fetch(Position);
  if (!page) file_.RaisePageError();
  CheckDescent(file_, page.Get(), Depth);
  if (!page->IsLeaf()) {
    for (int i = 1; i <= page->EntryCount; ++i) FreeSubtree(page->ValueAt(i), Depth + 1);
  }
  file_.FreePage(cursor_, page.Get());
}

template <typename TEntryAt>
void TBTree::LoadLevel(std::int64_t Count, bool Leaf, TEntryAt&& EntryAt, TLevel& Above,
                       std::vector<std::int32_t>& Taken) {
  const std::uint16_t keyLength = file_.KeyLength(slot_);
  const bool compressed = Leaf && file_.Compression(slot_) != kCompressNone;
  // Fixed-size pages share the entries evenly; compressed leaves fill by bytes.
  const std::int64_t pages =
      compressed ? 0 : PagesForLevel(Count, kPagePayloadSize / (keyLength + (Leaf ? 6 : 10)));
  TPagePin previous;
  std::int64_t next = 0;
  for (std::int64_t page = 0; next < Count; ++page) {
    TPage* raw = nullptr;
    file_.AllocatePage(cursor_, raw);
    TPagePin current(file_, raw);
    Taken.push_back(current->PagePosition);
    current->PageType = Leaf ? kLeafPage : kInnerPage;
    if (previous) {
      previous->Next = current->PagePosition;
      current->Previous = previous->PagePosition;
    }
    const std::int64_t share =
        compressed ? Count : Count / pages + (page < Count % pages ? 1 : 0);
    std::int32_t records = 0;
    for (std::int64_t end = std::min(Count, next + share); next < end; ++next) {
      const std::uint8_t* key = nullptr;
      std::int32_t value = 0;
      std::int32_t subtree = 1;
      EntryAt(next, key, value, subtree);
      if (!current->AppendEntry(key, value, subtree, kLoadLeafBudget)) break;
      records = AddCount(records, subtree);
    }
    if (current->EntryCount == 0) file_.RaisePageError();
    Above.Keys.insert(Above.Keys.end(), current->KeyAt(1), current->KeyAt(1) + keyLength);
    Above.Pages.push_back(current->PagePosition);
    Above.Counts.push_back(records);
    previous = std::move(current);
  }
  if (Above.Pages.size() == 1) previous->PageType = Leaf ? kRootLeafPage : kRootInnerPage;
}

void TBTree::LoadSorted(const TSortedEntries& Entries) {
  if (file_.RootPage(slot_) != 0) file_.RaisePageError();
  if (Entries.Order.empty()) return;
  const std::uint16_t keyLength = file_.KeyLength(slot_);
  std::vector<std::int32_t> taken;
  try {
    TLevel level;
    LoadLevel(
        static_cast<std::int64_t>(Entries.Order.size()), true,
        [&](std::int64_t I, const std::uint8_t*& Key, std::int32_t& Value, std::int32_t&) {
          Key = Entries.Entries + Entries.Order[static_cast<std::size_t>(I)] * Entries.Stride;
          std::memcpy(&Value, Key + keyLength, sizeof Value);
        },
        level, taken);
    while (level.Pages.size() > 1) {
      TLevel above;
      LoadLevel(
          static_cast<std::int64_t>(level.Pages.size()), false,
          [&](std::int64_t I, const std::uint8_t*& Key, std::int32_t& Value,
              std::int32_t& Subtree) {
            const auto i = static_cast<std::size_t>(I);
            Key = level.Keys.data() + i * keyLength;
            Value = level.Pages[i];
            Subtree = level.Counts[i];
          },
          above, taken);
      level = std::move(above);
    }
    file_.SetRootPage(slot_, level.Pages.front());
  } catch (...) {
    // Back to the free list, so that the file keeps no page outside a tree.
    try {
      for (const std::int32_t position : taken) {
        const TPagePin page = Fetch(position);
        if (page) file_.FreePage(cursor_, page.Get());
      }
    } catch (...) {
    }
    throw;
  }
}

}  // namespace norvik
