// The record bitmaps of a cursor in record order or with filters: the
// records inside the range, the live records, and the visible records that
// navigation walks.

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

std::int32_t TDataCursor::CountKeysBetween(const TKeyRange& Range) {
  for (;;) {
    // Entries before the range and entries up to its end.
    std::int32_t before = 0;
    std::int32_t through = 0;
    if (!CountBelow(Range.Low.data(), Range.LowExcluded, before) ||
        !CountBelow(Range.High.data(), !Range.HighExcluded, through)) {
      continue;
    }
    return std::max(through - before, 0);
  }
}

void TDataCursor::CollectKeyRange(const TKeyRange& Range, TRecordsBitmap& Bitmap) {
  TIndexFile& file = table_->IndexFile();
  for (;;) {
    Bitmap.ClearAll();
    std::int32_t below = 0;
    std::int32_t last = 0;
    if (!CountBelow(Range.Low.data(), Range.LowExcluded, below) ||
        !CountBelow(Range.High.data(), !Range.HighExcluded, last)) {
      continue;
    }
    if (below >= last) return;
    // From the first entry of the range along the leaf chain.
    TBTree tree(file, *this);
    std::int32_t recordNo = 0;
    TPage* leaf = nullptr;
    std::unique_ptr<TPage> first = std::make_unique<TPage>(&file);
    if (!tree.EntryAt(below + 1, recordNo, nullptr, first.get())) {
      if (tree.Changed()) continue;
      return;
    }
    leaf = first.get();
    TIndexPagePin pin(file);
    int slot = leaf->ScanPosition;
    bool changed = false;
    for (std::int32_t remaining = last - below; remaining > 0; --remaining) {
      while (slot > leaf->EntryCount) {
        if (leaf->Next == 0) return;
        if (!pin.Fetch(*this, leaf->Next)) {
          changed = true;
          break;
        }
        leaf = &*pin;
        slot = 1;
      }
      if (changed) break;
      const std::int32_t record = leaf->ValueAt(slot);
      if (record >= 1 && record <= Bitmap.Size()) Bitmap.SetBit(record);
      ++slot;
    }
    if (!changed) return;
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
  if (!deferredLiveKeys_.empty() && table_->IndexFile().RootPage(kDeletedSlotsIndex) == 0) {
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
