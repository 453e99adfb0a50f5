#include "engine/storage/btree.h"

#include <array>
#include <cstring>

namespace norvik {

namespace {

// The pages of one descent, pinned until the descent is done.
class TPathPins {
 public:
  explicit TPathPins(TIndexFile& File) : file_(File) {}
  ~TPathPins() {
    for (int i = count_ - 1; i >= 0; --i) file_.ReleasePage(pages_[static_cast<std::size_t>(i)]);
  }
  TPathPins(const TPathPins&) = delete;
  TPathPins& operator=(const TPathPins&) = delete;

  TPage* Add(TPage* Page) {
    if (count_ == static_cast<int>(pages_.size())) {
      file_.ReleasePage(Page);
      file_.RaisePageError();
    }
    pages_[static_cast<std::size_t>(count_++)] = Page;
    return Page;
  }

 private:
  TIndexFile& file_;
  std::array<TPage*, 64> pages_{};
  int count_ = 0;
};

// Record counts come from the file; a damaged one must not overflow the sums
// made of it, so counting wraps as 32-bit arithmetic does.
std::int32_t AddCount(std::int32_t A, std::int32_t B) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}
std::int32_t SubtractCount(std::int32_t A, std::int32_t B) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}

// Levels a descent may pass: far more than 2^31 records need, so a deeper
// descent can only come from pages that point back up the tree.
constexpr int kMaxDepth = 64;

// An inner page without entries, or a descent deeper than any tree, comes from
// a damaged file: 8965, with the page released.
void CheckDescent(TIndexFile& File, TPage* Page, int Depth, bool Pinned) {
  if (Depth < kMaxDepth && (Page->IsLeaf() || Page->EntryCount > 0)) return;
  if (!Pinned) File.ReleasePage(Page);
  File.RaisePageError();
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

}  // namespace

TBTree::TBTree(TIndexFile& File, TIndexCursor& Cursor)
    : file_(File), cursor_(Cursor), slot_(Cursor.IndexSlot()) {}

TPage* TBTree::Fetch(std::int32_t Position) {
  TPage* page = nullptr;
  if (!file_.GetPage(cursor_, Position, page)) {
    changed_ = true;
    return nullptr;
  }
  return page;
}

bool TBTree::KeyExists(const std::uint8_t* Key) {
  changed_ = false;
  std::int32_t position = file_.RootPage(slot_);
  for (int depth = 0; position != 0; ++depth) {
    TPage* page = Fetch(position);
    if (page == nullptr) return false;
    CheckDescent(file_, page, depth, false);
    const bool found = page->FindExact(cursor_, Key);
    position = page->IsLeaf() ? 0 : page->Value();
    file_.ReleasePage(page);
    if (found) return true;
  }
  return false;
}

bool TBTree::EntryExists(const std::uint8_t* Key, std::int32_t RecordNo) {
  return OrdinalOf(Key, RecordNo) != 0;
}

void TBTree::InsertKey(const std::uint8_t* Key, std::int32_t RecordNo) {
  TPathPins pins(file_);
  const std::int32_t root = file_.RootPage(slot_);
  if (root == 0) {
    TPage* page = nullptr;
    file_.AllocatePage(cursor_, page);
    pins.Add(page);
    page->PageType = kRootLeafPage;
    page->KeyPosition = 0;
    file_.SetRootPage(slot_, page->PagePosition);
    page->InsertEntry(cursor_, Key, 1, RecordNo);
    return;
  }
  TPage* page = Fetch(root);
  if (page == nullptr) file_.RaisePageError();
  pins.Add(page);
  page->Parent = 0;
  for (int depth = 0; !page->IsLeaf(); ++depth) {
    CheckDescent(file_, page, depth, true);
    page->FindDeletePosition(cursor_, Key);
    page->SetSubtreeCount(AddCount(page->SubtreeCount(), 1));
    TPage* child = Fetch(page->Value());
    if (child == nullptr) file_.RaisePageError();
    pins.Add(child);
    child->Parent = page->PagePosition;
    page = child;
  }
  page->FindInsertPosition(cursor_, Key);
  page->InsertEntry(cursor_, Key, 1, RecordNo);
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
  TPage* page = Fetch(root);
  if (page == nullptr) file_.RaisePageError();
  pins.Add(page);
  page->Parent = 0;
  std::int32_t remaining = Ordinal;
  for (int depth = 0; !page->IsLeaf(); ++depth) {
    CheckDescent(file_, page, depth, true);
    page->KeyPosition = static_cast<std::uint16_t>(ChildForOrdinal(*page, remaining));
    page->SetSubtreeCount(SubtractCount(page->SubtreeCount(), 1));
    TPage* child = Fetch(page->Value());
    if (child == nullptr) file_.RaisePageError();
    pins.Add(child);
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
  TPage* page = Fetch(root);
  if (page == nullptr) return 0;
  const std::int32_t total = page->TotalCount();
  file_.ReleasePage(page);
  return total;
}

TPage* TBTree::DescendTo(const std::uint8_t* Key, bool OrEqual, std::int32_t& Count,
                         int& Position) {
  // At each level the child of the last separator below Key (OrEqual: not
  // above it): a run of keys equal to Key may begin at the end of that child.
  changed_ = false;
  Count = 0;
  Position = 0;
  std::int32_t page = file_.RootPage(slot_);
  for (int depth = 0; page != 0; ++depth) {
    TPage* current = Fetch(page);
    if (current == nullptr) return nullptr;
    CheckDescent(file_, current, depth, false);
    const int entries = current->CountEntriesBelow(cursor_, Key, OrEqual);
    if (current->IsLeaf()) {
      Count = AddCount(Count, entries);
      Position = entries;
      return current;
    }
    const int child = entries > 0 ? entries : 1;
    Count = AddCount(Count, current->CountBefore(child));
    page = current->ValueAt(child);
    file_.ReleasePage(current);
  }
  return nullptr;
}

std::int32_t TBTree::CountBelow(const std::uint8_t* Key) {
  std::int32_t count = 0;
  int position = 0;
  file_.ReleasePage(DescendTo(Key, false, count, position));
  return changed_ ? 0 : count;
}

std::int32_t TBTree::CountNotAbove(const std::uint8_t* Key) {
  std::int32_t count = 0;
  int position = 0;
  file_.ReleasePage(DescendTo(Key, true, count, position));
  return changed_ ? 0 : count;
}

std::int32_t TBTree::OrdinalOf(const std::uint8_t* Key, std::int32_t RecordNo) {
  // From the first entry not below Key along the leaf chain through the
  // entries equal to Key.
  std::int32_t ordinal = 0;
  int position = 0;
  TPage* leaf = DescendTo(Key, false, ordinal, position);
  ordinal = AddCount(ordinal, 1);
  ++position;
  while (leaf != nullptr) {
    if (position > leaf->EntryCount) {
      const std::int32_t next = leaf->Next;
      file_.ReleasePage(leaf);
      leaf = next != 0 ? Fetch(next) : nullptr;
      position = 1;
      if (leaf != nullptr && leaf->EntryCount == 0) break;
      continue;
    }
    if (cursor_.CompareKeys(leaf->KeyAt(position), Key, leaf->KeyLength) != 0) break;
    if (leaf->ValueAt(position) == RecordNo) {
      file_.ReleasePage(leaf);
      return ordinal;
    }
    ++position;
    ordinal = AddCount(ordinal, 1);
  }
  file_.ReleasePage(leaf);
  return 0;
}

bool TBTree::EntryAt(std::int32_t Ordinal, std::int32_t& RecordNo, std::uint8_t* Key, TPage* Leaf) {
  changed_ = false;
  RecordNo = 0;
  std::int32_t position = file_.RootPage(slot_);
  std::int32_t remaining = Ordinal;
  if (position == 0 || Ordinal < 1) return false;
  for (int depth = 0; position != 0; ++depth) {
    TPage* page = Fetch(position);
    if (page == nullptr) return false;
    CheckDescent(file_, page, depth, false);
    if (page->IsLeaf()) {
      const bool inside = remaining <= page->EntryCount;
      if (inside) {
        page->ScanPosition = static_cast<std::uint16_t>(remaining);
        RecordNo = page->ScanValue();
        if (Key != nullptr) std::memcpy(Key, page->KeyAt(remaining), page->KeyLength);
        if (Leaf != nullptr) Leaf->Assign(*page);
      }
      file_.ReleasePage(page);
      return inside;
    }
    if (remaining > page->TotalCount()) {
      file_.ReleasePage(page);
      return false;
    }
    page->ScanPosition = static_cast<std::uint16_t>(ChildForOrdinal(*page, remaining));
    position = page->ScanValue();
    file_.ReleasePage(page);
  }
  return false;
}

void TBTree::FreeIndexPages(std::int32_t Position) {
  FreeSubtree(Position, 0);
}

void TBTree::FreeSubtree(std::int32_t Position, int Depth) {
  TPathPins pins(file_);
  TPage* page = Fetch(Position);
  if (page == nullptr) file_.RaisePageError();
  pins.Add(page);
  CheckDescent(file_, page, Depth, true);
  if (!page->IsLeaf()) {
    for (int i = 1; i <= page->EntryCount; ++i) FreeSubtree(page->ValueAt(i), Depth + 1);
  }
  file_.FreePage(cursor_, page);
}

}  // namespace norvik
