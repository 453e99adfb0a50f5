// The page cache of TIndexFile: per index slot a list of pages sorted by
// position with a most-recently-used chain, a pool of spare pages, page
// allocation from the per-index free lists, and write-back in runs.

#include <algorithm>
#include <vector>

#include "engine/storage/btree_page.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/index_file.h"

namespace norvik {

namespace {

// Pages written with one write at most (1 MB).
constexpr int kMaxFlushRun = 256;

std::int64_t PositionOf(const void* Item) {
  return static_cast<const TPage*>(Item)->PagePosition;
}

// Index of the first page of the sorted list at or above Position.
int LowerBound(const TSystemList& Pages, std::int32_t Position) {
  int low = 0;
  int high = Pages.Count();
  while (low < high) {
    const int middle = (low + high) / 2;
    if (PositionOf(Pages.Get(middle)) < Position) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

int TIndexFile::CachedPageCount(int Slot) const {
  CheckSlot(Slot);
  return Cache(Slot).Pages.Count();
}

int TIndexFile::PageCacheCapacity(int Slot) const {
  CheckSlot(Slot);
  return Cache(Slot).Capacity;
}

bool TIndexFile::AllowShortRead() const {
  return (Exclusive || owner_->InTransaction()) && owner_->DataWritten();
}

TPage* TIndexFile::FindCached(TSlotCache& Cache, std::int32_t Position) {
  // The two most recently used pages first: a descent and its leaf.
  if (Cache.Newest != nullptr) {
    if (Cache.Newest->PagePosition == Position) return Cache.Newest;
    if (Cache.Newest->Older != nullptr && Cache.Newest->Older->PagePosition == Position) {
      return Cache.Newest->Older;
    }
  }
  const int index = LowerBound(Cache.Pages, Position);
  if (index < Cache.Pages.Count() && PositionOf(Cache.Pages.Get(index)) == Position) {
    return static_cast<TPage*>(Cache.Pages.Get(index));
  }
  return nullptr;
}

void TIndexFile::InsertSorted(TSlotCache& Cache, TPage* Page) {
  Cache.Pages.Insert(LowerBound(Cache.Pages, Page->PagePosition), Page);
}

void TIndexFile::LinkAtHead(TSlotCache& Cache, TPage* Page) {
  Page->Newer = nullptr;
  Page->Older = Cache.Newest;
  if (Cache.Newest != nullptr) Cache.Newest->Newer = Page;
  Cache.Newest = Page;
  if (Cache.Oldest == nullptr) Cache.Oldest = Page;
}

void TIndexFile::Unlink(TSlotCache& Cache, TPage* Page) {
  if (Page->Newer != nullptr) {
    Page->Newer->Older = Page->Older;
  } else {
    Cache.Newest = Page->Older;
  }
  if (Page->Older != nullptr) {
    Page->Older->Newer = Page->Newer;
  } else {
    Cache.Oldest = Page->Newer;
  }
  Page->Older = Page->Newer = nullptr;
}

TPage* TIndexFile::PopSparePage() {
  if (spare_.Count() == 0) return new TPage(this);
  auto* page = static_cast<TPage*>(spare_.Last());
  spare_.Delete(spare_.Count() - 1);
  return page;
}

void TIndexFile::PushSparePage(TPage* Page) {
  if (spare_.Capacity() == 0) spare_.SetCapacity(4095);
  spare_.Add(Page);
}

void TIndexFile::PreparePage(TPage* Page, int Slot, bool Reset) {
  const std::uint8_t compression = Compression(Slot);
  if (compression > kCompressFull) RaisePageError();
  Page->Owner = this;
  Page->TakeLayout(Slot, KeyLength(Slot), Descending(Slot), Unique(Slot), compression);
  if (Reset) Page->Reset();
}

TPage* TIndexFile::FindVictim(TSlotCache& Cache) {
  for (TPage* page = Cache.Oldest; page != nullptr; page = page->Newer) {
    if (!page->Dirty && page->PinCount == 0) return page;
  }
  return nullptr;
}

TPage* TIndexFile::ObtainCacheEntry(int Slot) {
  // Refused before an entry is taken, so that none is lost on the way out.
  if (Compression(Slot) > kCompressFull) RaisePageError();
  TSlotCache& cache = Cache(Slot);
  TPage* page = nullptr;
  if (cache.Pages.Count() >= cache.Capacity) {
    page = FindVictim(cache);
    if (page == nullptr && !owner_->InTransaction()) {
      FlushPages(false);
      page = FindVictim(cache);
    }
    if (page != nullptr) {
      cache.Pages.Delete(cache.Pages.IndexOf(page));
      Unlink(cache, page);
    } else {
      // Inside a transaction every change stays cached; outside one only the
      // pages pinned along a descent remain, and a deep tree may pin more
      // pages than the normal capacity. TrimPages shrinks the cache again.
      cache.Capacity += kPageCacheGrowth;
    }
  }
  if (page == nullptr) page = PopSparePage();
  PreparePage(page, Slot, true);
  LinkAtHead(cache, page);
  return page;
}

bool TIndexFile::GetPage(TIndexCursor& Cursor, std::int32_t Position, TPage*& Page, bool Fresh) {
  Page = nullptr;
  const int slot = Cursor.IndexSlot();
  CheckSlot(slot);
  if (Position <= 0 || Position % kIndexPageSize != 0) RaisePageError();
  TSlotCache& cache = Cache(slot);
  if (Position == NextPagePosition()) {
    if (Position > kMaxPagePosition) RaiseEngineError(kTableFull, TableName());
    TPage* page = ObtainCacheEntry(slot);
    page->PagePosition = Position;
    cache.Pages.Add(page);
    SetHeaderInt(kNextPageOffset, Position + kIndexPageSize);
    SetChanged();
    ++page->PinCount;
    Page = page;
    return true;
  }
  if (TPage* page = FindCached(cache, Position)) {
    if (page != cache.Newest) {
      Unlink(cache, page);
      LinkAtHead(cache, page);
    }
    ++page->PinCount;
    Page = page;
    return true;
  }
  if (Cursor.CheckForChanges()) return false;
  if (Position > NextPagePosition()) RaisePageError();
  // The entry first: obtaining it may flush pages through the I/O buffer.
  TPage* page = ObtainCacheEntry(slot);
  page->PagePosition = Position;
  InsertSorted(cache, page);
  try {
    EnsureBufferSize(kIndexPageSize, kIndexPageSize, ioBuffer_, ioCapacity_);
    const std::int32_t got = ReadAt(Position, ioBuffer_, kIndexPageSize, AllowShortRead());
    if (got < kIndexPageSize) std::fill(ioBuffer_ + got, ioBuffer_ + kIndexPageSize, 0);
    page->Load(ioBuffer_, Fresh);
  } catch (...) {
    cache.Pages.Delete(cache.Pages.IndexOf(page));
    Unlink(cache, page);
    PushSparePage(page);
    throw;
  }
  if (page->PagePosition != Position) RaisePageError();
  ++page->PinCount;
  Page = page;
  return true;
}

void TIndexFile::ReleasePage(TPage* Page) {
  if (Page != nullptr && Page->PinCount > 0) --Page->PinCount;
}

bool TIndexFile::GetRootPage(TIndexCursor& Cursor, bool UseKeyPosition, bool& Changed,
                             TPage*& Page) {
  Changed = false;
  Page = nullptr;
  const std::int32_t root = RootPage(Cursor.IndexSlot());
  if (root == 0) return false;
  if (!GetPage(Cursor, root, Page)) {
    Changed = true;
    return false;
  }
  if (UseKeyPosition) {
    Page->KeyPosition = 1;
  } else {
    Page->ScanPosition = 1;
  }
  return true;
}

void TIndexFile::AllocatePage(TIndexCursor& Cursor, TPage*& Page) {
  const int slot = Cursor.IndexSlot();
  const std::int32_t head = FreePageHead(slot);
  if (!GetPage(Cursor, head != 0 ? head : NextPagePosition(), Page, true)) RaisePageError();
  if (head != 0) SetFreePageHead(slot, Page->Next);
  // A page cached since it was freed may still carry an earlier layout of the slot.
  PreparePage(Page, slot, false);
  Page->Clear();
  Page->Dirty = true;
}

void TIndexFile::FreePage(TIndexCursor& Cursor, TPage* Page) {
  (void)Cursor;
  const int slot = Page->IndexSlot;
  Page->Next = FreePageHead(slot);
  Page->Free = true;
  Page->EntryCount = 0;
  Page->UsedBytes = 0;
  Page->Dirty = true;
  SetFreePageHead(slot, Page->PagePosition);
}

bool TIndexFile::FlushPages(bool FlushToDisk) {
  if (SecondaryIndexCount() > 32) return false;
  // Every slot: pages of a removed index may still hold a free list.
  std::vector<TPage*, TEngineAllocator<TPage*>> dirty;
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    const TSystemList& pages = Cache(slot).Pages;
    for (int i = 0; i < pages.Count(); ++i) {
      auto* page = static_cast<TPage*>(pages.Get(i));
      if (page->Dirty && page->PinCount == 0) dirty.push_back(page);
    }
  }
  if (dirty.empty()) return false;
  std::sort(dirty.begin(), dirty.end(),
            [](const TPage* A, const TPage* B) { return A->PagePosition < B->PagePosition; });
  Lock();
  try {
    for (std::size_t first = 0; first < dirty.size();) {
      std::size_t last = first;
      while (last + 1 < dirty.size() && last + 1 - first < kMaxFlushRun &&
             dirty[last + 1]->PagePosition == dirty[last]->PagePosition + kIndexPageSize) {
        ++last;
      }
      const std::size_t count = last - first + 1;
      EnsureBufferSize(count * kIndexPageSize, kIndexPageSize, ioBuffer_, ioCapacity_);
      for (std::size_t i = 0; i < count; ++i) {
        dirty[first + i]->Store(ioBuffer_ + i * kIndexPageSize);
      }
      WriteAt(dirty[first]->PagePosition, ioBuffer_,
              static_cast<std::int32_t>(count * kIndexPageSize));
      for (std::size_t i = first; i <= last; ++i) dirty[i]->Dirty = false;
      first = last + 1;
    }
    Unlock();
  } catch (...) {
    Unlock();
    throw;
  }
  FlushIfForced(FlushToDisk);
  owner_->SetDataWritten();
  return true;
}

void TIndexFile::DropSlot(int Slot) {
  TSlotCache& cache = Cache(Slot);
  for (int i = cache.Pages.Count() - 1; i >= 0; --i) {
    auto* page = static_cast<TPage*>(cache.Pages.Get(i));
    page->Older = page->Newer = nullptr;
    PushSparePage(page);
  }
  cache.Pages.Clear();
  cache.Newest = cache.Oldest = nullptr;
  cache.Capacity = kPageCacheCapacity;
}

void TIndexFile::RotateSlotCaches(int First, int Last) {
  // The cache of First moves to Last, those after it down by one.
  for (int slot = First; slot < Last; ++slot) {
    std::swap(caches_[static_cast<std::size_t>(slot)], caches_[static_cast<std::size_t>(slot) + 1]);
  }
  for (int slot = First; slot <= Last; ++slot) {
    const TSystemList& pages = Cache(slot).Pages;
    for (int i = 0; i < pages.Count(); ++i) {
      static_cast<TPage*>(pages.Get(i))->IndexSlot = static_cast<std::uint8_t>(slot);
    }
  }
}

void TIndexFile::DropPages(bool AlsoSlot31) {
  const int last = std::min(SecondaryIndexCount(), 32);
  for (int slot = 0; slot <= last; ++slot) {
    if (slot != kDeletedSlotsIndex) DropSlot(slot);
  }
  if (AlsoSlot31) DropSlot(kDeletedSlotsIndex);
}

void TIndexFile::TrimPages(bool AlsoSlot31) {
  const int lastSlot = std::min(SecondaryIndexCount(), 32);
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    if (slot == kDeletedSlotsIndex ? !AlsoSlot31 : slot > lastSlot) continue;
    TSlotCache& cache = Cache(slot);
    // The lowest positions stay; pages above them go back to the pool unless
    // they still hold unwritten changes or a holder.
    for (int i = cache.Pages.Count() - 1; i >= kPageCacheCapacity; --i) {
      auto* page = static_cast<TPage*>(cache.Pages.Get(i));
      if (page->Dirty || page->PinCount > 0) continue;
      cache.Pages.Delete(i);
      Unlink(cache, page);
      PushSparePage(page);
    }
    cache.Capacity = std::max(kPageCacheCapacity, cache.Pages.Count());
  }
}

}  // namespace norvik
