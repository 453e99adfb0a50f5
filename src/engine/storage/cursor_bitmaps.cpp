// The record bitmaps of a cursor in record order or with filters: the
// records inside the range, the live records, and the visible records that
// navigation walks.

#include <cstring>

#include "engine/storage/btree.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"
#include "engine/storage/index_page_pin.h"

namespace norvik {

void TDataCursor::CollectKeysBetween(const std::uint8_t* Low, const std::uint8_t* High,
                                     TRecordsBitmap& Bitmap) {
  TIndexFile& file = table_->IndexFile();
  for (;;) {
    Bitmap.ClearAll();
    std::int32_t below = 0;
    std::int32_t last = 0;
    if (!CountBelow(Low, false, below) || !CountBelow(High, true, last)) continue;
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

void TDataCursor::BuildRangeBitmap() {
  if (!rangeActive_ || IsRecordOrder()) {
    rangeRecords_->SetSize(0);
    return;
  }
  rangeRecords_->SetSize(visibleRecords_->Size());
  CollectKeysBetween(rangeLow_.data(), rangeHigh_.data(), *rangeRecords_);
}

void TDataCursor::BuildLiveBitmap() {
  liveRecords_->SetSize(visibleRecords_->Size());
  if (liveRecords_->Size() == 0) return;
  const std::uint8_t saved = indexNo_;
  try {
    SetIndexNo(static_cast<std::uint8_t>(kDeletedSlotsIndex));
    // The deleted slots are listed with the deleted flag 1.
    std::uint8_t low[5] = {1, 0, 0, 0, 0};
    std::uint8_t high[5] = {1, 255, 255, 255, 255};
    CollectKeysBetween(low, high, *liveRecords_);
  } catch (...) {
    SetIndexNo(saved);
    throw;
  }
  SetIndexNo(saved);
  liveRecords_->Invert();
}

void TDataCursor::ComputeVisible() {
  if (refreshing_ || !bitmapMode_) return;
  if (visibleRecords_->Size() == 0) {
    visibleCount_ = 0;
    return;
  }
  visibleRecords_->Assign(*liveRecords_);
  if (rangeActive_ && rangeRecords_->Size() > 0) visibleRecords_->AndWith(*rangeRecords_);
  visibleCount_ = visibleRecords_->CountSet();
}

}  // namespace norvik
