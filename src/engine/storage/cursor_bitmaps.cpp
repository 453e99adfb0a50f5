// The record bitmaps of a cursor in record order or with filters: the
// records inside the range, the live records, and the visible records that
// navigation walks.

#include <algorithm>
#include <cstring>

#include "engine/storage/btree.h"
#include "engine/storage/cursor_scopes.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"
#include "engine/storage/index_page_pin.h"

namespace norvik {

void TDataCursor::CollectKeysBetween(const std::uint8_t* Low, const std::uint8_t* High,
                                     TRecordsBitmap& Bitmap) {
  TKeyRange range;
  std::memcpy(range.Low.data(), Low, keyLength_);
  std::memcpy(range.High.data(), High, keyLength_);
  CollectKeyRange(range, Bitmap);
}

bool TDataCursor::CountKeyRange(const TKeyRange& Range, std::int32_t& Below, std::int32_t& Last) {
  // Entries before the range and entries up to its end.
  return CountBelow(Range.Low.data(), Range.LowExcluded, Below) &&
         CountBelow(Range.High.data(), !Range.HighExcluded, Last);
}

std::int32_t TDataCursor::CountKeysBetween(const TKeyRange& Range) {
  for (;;) {
    std::int32_t before = 0;
    std::int32_t through = 0;
    if (!CountKeyRange(Range, before, through)) continue;
    return std::max(through - before, 0);
  }
}

bool TDataCursor::MarkEntries(std::int32_t Below, std::int32_t Last, TRecordsBitmap& Bitmap) {
  if (Below >= Last) return true;
  TIndexFile& file = table_->IndexFile();
  // From the first entry of the range along the leaf chain.
  TBTree tree(file, *this);
  std::int32_t recordNo = 0;
  // The first leaf stays pinned in the cache while the walk reads it.
  TPagePin first;
  if (!tree.EntryAt(Below + 1, recordNo, nullptr, &first)) return !tree.Changed();
  const TPage* leaf = first.Get();
  TIndexPagePin pin(file);
  int slot = leaf->ScanPosition;
  for (std::int32_t remaining = Last - Below; remaining > 0; --remaining) {
    while (slot > leaf->EntryCount) {
      if (leaf->Next == 0) return true;
      if (!pin.Fetch(*this, leaf->Next)) return false;
      leaf = &*pin;
      slot = 1;
    }
    const std::int32_t record = leaf->ValueAt(slot);
    if (record >= 1 && record <= Bitmap.Size()) Bitmap.SetBit(record);
    ++slot;
  }
  return true;
}

void TDataCursor::CollectKeyRange(const TKeyRange& Range, TRecordsBitmap& Bitmap) {
  for (;;) {
    Bitmap.ClearAll();
    std::int32_t below = 0;
    std::int32_t last = 0;
    if (CountKeyRange(Range, below, last) && MarkEntries(below, last, Bitmap)) return;
  }
}

void TDataCursor::CollectComplement(const TKeyRange& Range, TRecordsBitmap& Bitmap) {
  // The keys before the range and those after it, in index order.
  TKeyRange before;
  CompleteKey(before.Low.data(), 0, descending_);
  before.High = Range.Low;
  before.HighExcluded = !Range.LowExcluded;
  TKeyRange after;
  after.Low = Range.High;
  after.LowExcluded = !Range.HighExcluded;
  CompleteKey(after.High.data(), 0, !descending_);
  CollectKeyRange(before, Bitmap);
  TScratchBitmap rest;
  rest->SetSize(Bitmap.Size());
  CollectKeyRange(after, *rest);
  Bitmap.OrWith(*rest);
  Bitmap.Invert();
}

void TDataCursor::BuildRangeBitmap() {
  if (!rangeActive_ || !RangesServed()) {
    rangeRecords_->SetSize(0);
    return;
  }
  rangeRecords_->SetSize(visibleRecords_->Size());
  // A walk in record order collects its range through the index it came from.
  TCursorIndexScope index(*this);
  const bool walking = WalkingRecordOrder();
  if (walking) index.Switch(orderIndexNo_);
  TKeyRange range;
  std::memcpy(range.Low.data(), rangeLow_.data(), keyLength_);
  std::memcpy(range.High.data(), rangeHigh_.data(), keyLength_);
  // A range over more than half of the records: the keys outside it are fewer
  // (the range's size is known in index order only).
  const std::int32_t size = rangeFirst_ > 0 && !walking ? rangeLast_ - rangeFirst_ + 1 : 0;
  if (fields_.LanguageId() == 0 && size > 0 && table_->RecordCount() - size < size) {
    CollectComplement(range, *rangeRecords_);
  } else {
    CollectKeyRange(range, *rangeRecords_);
  }
}

void TDataCursor::BuildLiveBitmap() {
  liveRecords_->SetSize(visibleRecords_->Size());
  if (liveRecords_->Size() == 0) return;
  // Records appended with their live keys kept aside, to a table whose
  // deleted-slots index is still empty (a result table being filled): no slot
  // is listed as deleted, so every one is live. The keys stay aside until
  // the index is used or the table closes.
  // Nor is one when the live records fill every slot: the deleted-slots
  // index lists every slot, and its walk would only find none flagged.
  if ((!deferredLiveKeys_.empty() && table_->IndexFile().RootPage(kDeletedSlotsIndex) == 0) ||
      table_->RecordCount() == liveRecords_->Size()) {
    liveRecords_->ClearAll();
    liveRecords_->Invert();
    return;
  }
  {
    TCursorIndexScope index(*this);
    index.Switch(static_cast<std::uint8_t>(kDeletedSlotsIndex));
    // The deleted slots are listed with the deleted flag 1.
    std::uint8_t low[5] = {1, 0, 0, 0, 0};
    std::uint8_t high[5] = {1, 255, 255, 255, 255};
    CollectKeysBetween(low, high, *liveRecords_);
  }
  liveRecords_->Invert();
}

namespace {

// A bitmap that fell behind the slots (records it was not told of) counts
// them as not shown.
void FitBitmap(TRecordsBitmap& Bitmap, std::int32_t Size) {
  const std::int32_t old = Bitmap.Size();
  if (old >= Size) return;
  Bitmap.SetSize(Size);
  for (std::int32_t n = old + 1; n <= Size; ++n) Bitmap.ClearBit(n);
}

}  // namespace

void TDataCursor::ComputeVisible() {
  if (refreshing_ || applying_ || !bitmapMode_) return;
  const std::int32_t size = visibleRecords_->Size();
  if (size == 0) {
    visibleCount_ = 0;
    return;
  }
  FitBitmap(*liveRecords_, size);
  visibleRecords_->Assign(*liveRecords_);
  visibleRecords_->SetSize(size);
  if (rangeActive_ && rangeRecords_->Size() > 0) {
    FitBitmap(*rangeRecords_, size);
    visibleRecords_->AndWith(*rangeRecords_);
  }
  for (const std::unique_ptr<TFilter>& filter : filters_) {
    if (!filter->Active()) continue;
    FitBitmap(filter->Bitmap(), size);
    visibleRecords_->AndWith(filter->Bitmap());
  }
  visibleCount_ = visibleRecords_->CountSet();
}

}  // namespace norvik
