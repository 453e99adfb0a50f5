// The page cache of TIndexFile: per index slot a write-back cache of pages,
// a pool of spare pages, page allocation from the per-index free lists, and
// write-back in runs.

#include <algorithm>
#include <vector>

#include "engine/storage/btree_page.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/index_file.h"

namespace norvik {

// Pages are cached by their position.
struct TPageCacheTraits : TUnitMemberTraits<TPage, &TPage::PagePosition> {};

namespace {

using TPageCache = TWriteBackCache<TPage, TPageCacheTraits>;

// Pages written with one write at most (1 MB).
constexpr std::size_t kMaxFlushRun = 256;

}  // namespace

TIndexFile::TSlotCache::TSlotCache()
    : Pages({.RecentLookups = 4, .Growth = kPageCacheGrowth, .Capacity = kPageCacheCapacity}) {}

TIndexFile::TSlotCache::~TSlotCache() = default;

int TIndexFile::CachedPageCount(int Slot) const {
  CheckSlot(Slot);
  return Cache(Slot).Pages.Count();
}

int TIndexFile::PageCacheCapacity(int Slot) const {
  CheckSlot(Slot);
  return Cache(Slot).Pages.Capacity();
}

void TIndexFile::ReservePages(int Slot, int Pages) {
  CheckSlot(Slot);
  TPageCache& cache = Cache(Slot).Pages;
  cache.SetCapacity(std::max(cache.Capacity(), Pages));
}

int TIndexFile::NormalPageCapacity(int Slot, int Extra) const {
  int others = 0;
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    if (slot != Slot) others += Cache(slot).Pages.Count();
  }
  return std::max<int>(kPageCacheCapacity, owner_->IndexPageCacheSize() + Extra - others);
}

bool TIndexFile::AllowShortRead() const {
  return (Exclusive || owner_->InTransaction()) && owner_->DataWritten();
}

std::unique_ptr<TPage> TIndexFile::PopSparePage() {
  if (spare_.Count() == 0) return std::unique_ptr<TPage>(new TPage(this));
  std::unique_ptr<TPage> page(static_cast<TPage*>(spare_.Last()));
  spare_.Delete(spare_.Count() - 1);
  return page;
}

void TIndexFile::PushSparePage(std::unique_ptr<TPage> Page) {
  // The list grows with the pages it holds: a short-lived table (a SELECT's
  // result) drops a few pages, and a list sized for thousands up front was a
  // zero-filled allocation on every close.
  spare_.Add(Page.get());
  Page.release();
}

void TIndexFile::PreparePage(TPage* Page, int Slot, bool Reset) {
  const std::uint8_t compression = Compression(Slot);
  if (compression > kCompressFull) RaisePageError();
  Page->Owner = this;
  Page->TakeLayout(Slot, KeyLength(Slot), Descending(Slot), Unique(Slot), compression);
  if (Reset) Page->Reset();
}

std::unique_ptr<TPage> TIndexFile::ObtainCacheEntry(int Slot) {
  // Refused before an entry is taken, so that none is lost on the way out.
  if (Compression(Slot) > kCompressFull) RaisePageError();
  TPageCache& cache = Cache(Slot).Pages;
  Cache(Slot).LastMiss = ++missesSoFar_;
  const bool mayFlush = owner_->MayFlushInTransaction();
  // The table's indexes share one budget, one growth step larger inside a
  // transaction. A slot's capacity was its share when it was last set (the
  // whole budget while the others were empty): while its changes can be
  // written back it keeps no more than what the others leave, or a long
  // load into several indexes held each one's full budget at once.
  if (mayFlush) {
    cache.SetCapacity(NormalPageCapacity(Slot, owner_->InTransaction() ? kPageCacheGrowth : 0));
  }
  if (cache.Count() >= cache.Capacity()) TakePageFromIdleSlot(Slot);
  // The session's budget may have grown since the slot was last trimmed.
  if (const int normal = NormalPageCapacity(Slot); cache.Capacity() < normal) {
    cache.SetCapacity(normal);
  }
  // Inside a transaction whose writes are not held back every change stays
  // cached; otherwise only the pages pinned along a descent remain, and a
  // deep tree may pin more pages than the normal capacity. Either way the
  // slot grows; TrimPages shrinks it again.
  std::unique_ptr<TPage> page = cache.Obtain(
      {.MayFlush = mayFlush, .MayGrow = true}, [&] { return FlushPages(false); },
      [&] { return PopSparePage(); });
  PreparePage(page.get(), Slot, true);
  return page;
}

bool TIndexFile::GetPage(TIndexCursor& Cursor, std::int32_t Position, TPage*& Page, bool Fresh) {
  Page = nullptr;
  const int slot = Cursor.IndexSlot();
  CheckSlot(slot);
  if (Position <= 0 || Position % kIndexPageSize != 0) RaisePageError();
  TPageCache& cache = Cache(slot).Pages;
  if (Position == NextPagePosition()) {
    if (Position > kMaxPagePosition) RaiseEngineError(kTableFull, TableName());
    std::unique_ptr<TPage> page = ObtainCacheEntry(slot);
    page->PagePosition = Position;
    ++page->PinCount;
    Page = page.get();
    cache.Insert(std::move(page));
    SetHeaderInt(kNextPageOffset, Position + kIndexPageSize);
    SetChanged();
    return true;
  }
  if (TPage* page = cache.Find(Position)) {
    ++page->PinCount;
    Page = page;
    return true;
  }
  if (Cursor.CheckForChanges()) return false;
  Page = ReadPage(slot, Position, Fresh, 1, true);
  return true;
}

bool TIndexFile::GetSteppingLeaf(TIndexCursor& Cursor, std::int32_t Position, TPage*& Page,
                                 bool Forward) {
  Page = nullptr;
  const int slot = Cursor.IndexSlot();
  CheckSlot(slot);
  if (Position <= 0 || Position % kIndexPageSize != 0 || Position >= NextPagePosition()) {
    return GetPage(Cursor, Position, Page);
  }
  if (TPage* page = Cache(slot).Pages.Find(Position)) {
    ++page->PinCount;
    Page = page;
    return true;
  }
  if (Cursor.CheckForChanges()) return false;
  // The leaves after it are found by their links in the bytes read, so a
  // scrambled table reads one page; so does one with changes not yet
  // written, which a page read ahead must never stand in for.
  const bool readAhead = !Owner().Encrypted() && !AnyDirtyPage();
  Page = ReadPage(slot, Position, false, readAhead ? kLeafReadAheadPages : 1, Forward);
  return true;
}

const TPage* TIndexFile::PeekPage(int Slot, std::int32_t Position) const {
  CheckSlot(Slot);
  return Cache(Slot).Pages.Peek(Position);
}

bool TIndexFile::AnyDirtyPage() const {
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    const TPageCache& cache = Cache(slot).Pages;
    if (cache.Count() == 0) continue;
    bool dirty = false;
    cache.ForEach([&](const TPage& Page) { dirty = dirty || Page.Dirty; });
    if (dirty) return true;
  }
  return false;
}

TPage* TIndexFile::ReadPage(int Slot, std::int32_t Position, bool Fresh, std::int32_t Pages,
                            bool Forward) {
  if (Position > NextPagePosition()) RaisePageError();
  // The entry first: obtaining it may flush pages, which must not meet the
  // page just read.
  std::unique_ptr<TPage> page = ObtainCacheEntry(Slot);
  page->PagePosition = Position;
  // Position and up to Pages - 1 pages after it (before it, stepping
  // backward) that the file has, in one read.
  std::int32_t first = Position;
  std::int32_t count = 1;
  if (Pages > 1) {
    if (Forward) {
      count = std::min<std::int32_t>(Pages, (NextPagePosition() - Position) / kIndexPageSize);
    } else {
      count = std::min<std::int32_t>(Pages, Position / kIndexPageSize);
      first = Position - (std::max(count, 1) - 1) * kIndexPageSize;
    }
    count = std::max(count, 1);
  }
  const std::int32_t length = count * kIndexPageSize;
  const std::int32_t offset = Position - first;
  try {
    EnsureBufferSize(static_cast<std::size_t>(length), kIndexPageSize, ioBuffer_, ioCapacity_);
    // A read ahead may end short of the pages asked for; the page itself
    // is read as a read of it alone would be.
    const std::int32_t got = ReadAt(first, ioBuffer_, length, count > 1 || AllowShortRead());
    if (got < offset + kIndexPageSize && !AllowShortRead()) RaiseEngineError(kReadError, FileName);
    if (got < length) std::fill(ioBuffer_ + std::max(got, 0), ioBuffer_ + length, 0);
    if (count > 1) count = std::max(got, 0) / kIndexPageSize;
    page->Load(ioBuffer_ + offset, Fresh);
  } catch (...) {
    PushSparePage(std::move(page));
    throw;
  }
  ++page->PinCount;
  TPage* result = page.get();
  Cache(Slot).Pages.Insert(std::move(page));
  if (count > 1 && result->IsLeaf()) TakeLeavesRead(Slot, *result, first, count, Forward);
  return result;
}

void TIndexFile::TakeLeavesRead(int Slot, const TPage& Page, std::int32_t First, std::int32_t Count,
                                bool Forward) {
  TPageCache& cache = Cache(Slot).Pages;
  const std::int64_t end = std::int64_t{First} + std::int64_t{Count} * kIndexPageSize;
  auto inRead = [&](std::int32_t Position) {
    return Position >= First && Position < end && (Position - First) % kIndexPageSize == 0;
  };
  // The chain through the bytes read, as far as it stays in them and
  // reaches leaves not cached.
  std::vector<std::int32_t> chain;
  std::int32_t link = Forward ? Page.Next : Page.Previous;
  while (static_cast<std::int32_t>(chain.size()) < Count - 1 && inRead(link) && !cache.Contains(link) &&
         std::find(chain.begin(), chain.end(), link) == chain.end()) {
    const std::uint8_t* bytes = ioBuffer_ + (link - First);
    if (bytes[0] != kLeafPage) break;
    chain.push_back(link);
    link = GetLittleEndian<std::int32_t>(bytes + (Forward ? 7 : 3));
  }
  // Every entry is taken before any goes in, from clean pages the slot
  // holds beyond them, without a write and without growing: a read ahead
  // never pushes out another one, nor anything not yet written.
  std::vector<std::unique_ptr<TPage>> fresh;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    std::unique_ptr<TPage> entry;
    if (cache.Count() + static_cast<std::int32_t>(fresh.size()) < cache.Capacity()) {
      entry = PopSparePage();
    } else {
      entry = cache.Obtain({.MayFlush = false, .MayGrow = false}, [] { return false; },
                           [&] { return PopSparePage(); });
    }
    if (!entry) break;
    PreparePage(entry.get(), Slot, true);
    fresh.push_back(std::move(entry));
  }
  // The farthest ends as the least recently used, so that the pages the
  // steps reach last go first.
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    std::unique_ptr<TPage>& entry = fresh[i];
    entry->PagePosition = chain[i];
    try {
      entry->Load(ioBuffer_ + (chain[i] - First), false);
    } catch (...) {
      // A damaged page is reported when a step reaches it, as without the read ahead.
      for (std::size_t j = i; j < fresh.size(); ++j) PushSparePage(std::move(fresh[j]));
      return;
    }
    cache.InsertOldest(std::move(entry));
  }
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
  std::vector<TPage*> dirty;
  for (int slot = 0; slot < kIndexSlotCount; ++slot) Cache(slot).Pages.CollectDirty(dirty);
  std::sort(dirty.begin(), dirty.end(),
            [](const TPage* A, const TPage* B) { return A->PagePosition < B->PagePosition; });
  // The runs of one write-back reach the file with no other transfer between.
  const TFileLock lock(*this);
  return TPageCache::WriteBack(
      dirty, {.KeyStep = kIndexPageSize, .UnitBytes = kIndexPageSize, .MaxRunUnits = kMaxFlushRun},
      writeBuffer_, [](TPage& Page, std::uint8_t* Target) { Page.Store(Target); },
      [&](std::int64_t First, const std::uint8_t* Bytes, std::size_t Length) {
        WriteAt(First, Bytes, static_cast<std::int32_t>(Length));
        owner_->SetDataWritten();
      },
      [&] { FlushIfForced(FlushToDisk); });
}

void TIndexFile::DropSlot(int Slot) {
  TPageCache& cache = Cache(Slot).Pages;
  cache.DropAll([&](std::unique_ptr<TPage> Page) { PushSparePage(std::move(Page)); });
  cache.SetCapacity(NormalPageCapacity(Slot));
}

void TIndexFile::DropAllSlots() {
  // Most of a table's slots never held a page (a result table uses one or
  // two of them): only those that did hand theirs back.
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    TPageCache& cache = Cache(slot).Pages;
    if (cache.Count() > 0) {
      cache.DropAll([&](std::unique_ptr<TPage> Page) { PushSparePage(std::move(Page)); });
    }
  }
  // With every slot empty, each one's normal share is the whole budget.
  const int normal = std::max<int>(kPageCacheCapacity, owner_->IndexPageCacheSize());
  for (int slot = 0; slot < kIndexSlotCount; ++slot) Cache(slot).Pages.SetCapacity(normal);
}

void TIndexFile::RotateSlotCaches(int First, int Last) {
  // The cache of First moves to Last, those after it down by one.
  for (int slot = First; slot < Last; ++slot) {
    std::swap(caches_[static_cast<std::size_t>(slot)], caches_[static_cast<std::size_t>(slot) + 1]);
  }
  for (int slot = First; slot <= Last; ++slot) {
    Cache(slot).Pages.ForEach(
        [slot](TPage& Page) { Page.IndexSlot = static_cast<std::uint8_t>(slot); });
  }
}

void TIndexFile::DropPages(bool AlsoSlot31) {
  const int last = std::min(SecondaryIndexCount(), 32);
  for (int slot = 0; slot <= last; ++slot) {
    if (slot != kDeletedSlotsIndex) DropSlot(slot);
  }
  if (AlsoSlot31) DropSlot(kDeletedSlotsIndex);
}

void TIndexFile::TakePageFromIdleSlot(int Slot) {
  int idle = -1;
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    if (slot == Slot || Cache(slot).Pages.Count() <= kPageCacheCapacity) continue;
    if (idle < 0 || Cache(slot).LastMiss < Cache(idle).LastMiss) idle = slot;
  }
  if (idle < 0) return;
  // Only a page without changes or a holder goes; the others stay where they
  // are. A bounded look: inside a transaction the idle slot may hold
  // nothing but changes.
  Cache(idle).Pages.ShedOne([&](std::unique_ptr<TPage> Page) { PushSparePage(std::move(Page)); });
}

void TIndexFile::TrimPages(bool AlsoSlot31) {
  const int lastSlot = std::min(SecondaryIndexCount(), 32);
  // Over the table's budget, each index keeps its share of it in proportion
  // to what it holds (never below the file's own capacity).
  const std::int64_t budget = std::max<int>(kPageCacheCapacity, owner_->IndexPageCacheSize());
  std::int64_t total = 0;
  for (int slot = 0; slot < kIndexSlotCount; ++slot) total += Cache(slot).Pages.Count();
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    if (slot == kDeletedSlotsIndex ? !AlsoSlot31 : slot > lastSlot) continue;
    TPageCache& cache = Cache(slot).Pages;
    const std::int64_t held = cache.Count();
    const auto normal = static_cast<int>(std::max<std::int64_t>(
        kPageCacheCapacity, total <= budget ? held : budget * held / total));
    // The lowest positions stay; pages above them go back to the pool unless
    // they still hold unwritten changes or a holder.
    cache.Trim(normal, [&](std::unique_ptr<TPage> Page) { PushSparePage(std::move(Page)); });
  }
}

}  // namespace norvik
