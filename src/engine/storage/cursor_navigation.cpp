// Cursor navigation: first and last record, moves by a distance, next and
// prior record, positions, bookmarks, another cursor's record and clones.
//
// In index order the cursor stands on a leaf entry (page, slot, and copies of
// the key and record number); in record order on a set bit of the visible
// records.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/storage/btree.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/index_page_pin.h"
#include "engine/storage/scramble.h"

namespace norvik {

namespace {

using TReadBracket = TReadBracketOf<TDataCursor>;

}  // namespace

// --- Change checks ---

inline bool TDataCursor::CountersQuiet() const {
  if (exclusive_ || filesReadOnly_) return true;
  // The BLOB counter is 0 without BLOB fields: asked of the table only with them.
  return dataChangeCount_ == table_->DataChangeCount() &&
         indexChangeCount_ == table_->IndexChangeCount() &&
         blobChangeCount_ == (table_->HasBlobFields() ? table_->BlobChangeCount() : 0);
}

inline bool TDataCursor::QuietOperation() const {
  return isOpen_ && !*strictChangeDetection_ && CountersQuiet();
}

void TDataCursor::BeginOperation() {
  // Most operations find nothing to do; that answer is cheap.
  if (QuietOperation()) return;
  RequireOpen();
  if (table_->StrictChangeDetection()) {
    BeginRead();
    return;
  }
  RefreshIfChanged();
}

void TDataCursor::RefreshIfChanged() {
  if (exclusive_ || filesReadOnly_) return;
  // The check only compares counters: the caches were dropped by whichever
  // lock re-read the headers, and the cursor's bookmark is its own copy.
  if (!ChangeCountsChanged()) return;
  RefreshAndReturn(SavePlace());
}

void TDataCursor::EndRead() {
  if (table_ != nullptr && table_->ReadLockHeld()) table_->EndRead();
}

// --- First and last ---

void TDataCursor::GoFirst() {
  GoToEnd(false);
}

void TDataCursor::GoLast() {
  GoToEnd(true);
}

// The first (or last) visible entry within the range; the search starts
// again when another process changed the index on the way.
void TDataCursor::GoToEnd(bool Last) {
  if (GetRecordCount() == 0) {
    ClearPosition();
    return;
  }
  if (IsRecordOrder()) {
    atBOF_ = atEOF_ = false;
    if (Last) {
      position_ = visibleCount_ + 1;
      recordNo_ = table_->RecordSlotCount() + 1;
      visibleRecords_->FindPrior(recordNo_, 1, position_);
    } else {
      position_ = 0;
      recordNo_ = 0;
      visibleRecords_->FindNext(recordNo_, 1, position_);
    }
    return;
  }
  for (;;) {
    bool found = false;
    if (rangeActive_ && !Last) {
      // The first entry of the range by one descent to its low bound.
      bool pastEnd = false;
      if (!EnterKey(rangeLow_.data(), pastEnd, found)) continue;
      if (!found || pastEnd || KeyAboveRange(currentKey_.data())) {
        ClearPosition();
        return;
      }
    } else {
      std::int32_t first = 1;
      std::int32_t last = 0;
      if (rangeActive_) {
        std::int32_t below = 0;
        if (!CountBelow(rangeLow_.data(), false, below) ||
            !CountBelow(rangeHigh_.data(), true, last)) {
          continue;
        }
        first = below + 1;
      } else if (!TotalEntries(last)) {
        continue;
      }
      if (first > last) {
        ClearPosition();
        return;
      }
      if (!EnterOrdinal(Last ? last : first, found)) continue;
      if (!found) {
        ClearPosition();
        return;
      }
    }
    atBOF_ = atEOF_ = false;
    if (RecordVisible(currentRecordNo_)) return;
    bool changed = false;
    while (StepEntry(!Last, changed)) {
      if (rangeActive_ &&
          (Last ? KeyBelowRange(currentKey_.data()) : KeyAboveRange(currentKey_.data()))) {
        break;
      }
      if (RecordVisible(currentRecordNo_)) return;
    }
    if (changed) continue;
    ClearPosition();
    return;
  }
}

// --- Steps in index order ---

bool TDataCursor::StepEntry(bool Forward, bool& Changed) {
  TIndexPagePin pin(table_->IndexFile());
  return StepEntry(Forward, Changed, pin);
}

bool TDataCursor::StepEntry(bool Forward, bool& Changed, TIndexPagePin& Pin) {
  Changed = false;
  if (current_.Page == 0) return false;
  TIndexFile& file = table_->IndexFile();
  const TPage* held = Pin.operator->();
  if ((held == nullptr || held->PagePosition != current_.Page) &&
      !Pin.Fetch(*this, current_.Page)) {
    Changed = true;
    return false;
  }
  int slot = current_.Slot + (Forward ? 1 : -1);
  // Leaves are chained; an empty one (a compressed leaf on its way out) is passed.
  for (int guard = 0; slot < 1 || slot > Pin->EntryCount; ++guard) {
    const std::int32_t neighbour = Forward ? Pin->Next : Pin->Previous;
    if (neighbour == 0) return false;
    if (guard > 1000000) file.RaisePageError();
    if (!Pin.FetchStepping(*this, neighbour, Forward)) {
      Changed = true;
      return false;
    }
    if (!Pin->IsLeaf()) file.RaisePageError();
    slot = Forward ? 1 : Pin->EntryCount;
  }
  current_ = TEntryPlace{Pin->PagePosition, slot};
  TakeEntry(*Pin, slot);
  position_ += Forward ? 1 : -1;
  return true;
}

void TDataCursor::CheckCurrentEntry(TIndexPagePin* Keep) {
  if (current_.Page == 0) return;
  TIndexFile& file = table_->IndexFile();
  TIndexPagePin own(file);
  TIndexPagePin& pin = Keep != nullptr ? *Keep : own;
  for (;;) {
    if (!pin.Fetch(*this, current_.Page)) continue;
    if (pin->IsLeaf() && current_.Slot >= 1 && current_.Slot <= pin->EntryCount &&
        pin->ValueAt(current_.Slot) == currentRecordNo_ &&
        std::memcmp(pin->KeyAt(current_.Slot), currentKey_.data(), keyLength_) == 0) {
      return;
    }
    pin.Release();
    // The index changed under the cursor: find its entry again, or the
    // nearest one when it is gone.
    TBTree tree(file, *this);
    std::int32_t ordinal = tree.OrdinalOf(currentKey_.data(), currentRecordNo_);
    if (tree.Changed()) continue;
    if (ordinal == 0) {
      std::int32_t below = 0;
      std::int32_t total = 0;
      if (!CountBelow(currentKey_.data(), false, below) || !TotalEntries(total)) continue;
      ordinal = std::min(below + 1, total);
    }
    bool found = false;
    if (!EnterOrdinal(ordinal, found)) continue;
    if (!found) ClearPosition();
    return;
  }
}

void TDataCursor::MoveByIndex(std::int32_t Distance) {
  const bool forward = Distance > 0;
  std::int64_t remaining = std::llabs(static_cast<std::int64_t>(Distance));
  // The current page stays pinned from the check into the steps.
  TIndexPagePin pin(table_->IndexFile());
  CheckCurrentEntry(&pin);
  if (current_.Page == 0) {
    pin.Release();
    if (forward) {
      GoFirst();
    } else {
      GoLast();
    }
    if (atBOF_ && atEOF_) return;
    --remaining;
  }
  bool end = false;
  while (remaining > 0) {
    bool changed = false;
    if (!StepEntry(forward, changed, pin)) {
      if (changed) {
        CheckCurrentEntry(&pin);
        continue;
      }
      end = true;
      break;
    }
    if (rangeActive_ &&
        (forward ? KeyAboveRange(currentKey_.data()) : KeyBelowRange(currentKey_.data()))) {
      end = true;
      break;
    }
    if (RecordVisible(currentRecordNo_)) --remaining;
  }
  if (!end) {
    atBOF_ = atEOF_ = false;
    return;
  }
  atBOF_ = !forward;
  atEOF_ = forward;
  if (bitmapMode_ && !rangeActive_ && !RecordVisible(currentRecordNo_)) {
    // Rest on the nearest visible record at the end.
    bool changed = false;
    while (StepEntry(!forward, changed, pin)) {
      if (RecordVisible(currentRecordNo_)) return;
    }
    ClearPosition();
  }
}

void TDataCursor::MoveByRecords(std::int32_t Distance) {
  const std::int32_t count = Distance > 0 ? Distance : -Distance;
  if (Distance > 0) {
    if (visibleRecords_->FindNext(recordNo_, count, position_)) {
      atBOF_ = atEOF_ = false;
    } else {
      atEOF_ = true;
      atBOF_ = false;
    }
  } else {
    if (visibleRecords_->FindPrior(recordNo_, count, position_)) {
      atBOF_ = atEOF_ = false;
    } else {
      atBOF_ = true;
      atEOF_ = false;
    }
  }
}

void TDataCursor::MoveBy(std::int32_t Distance) {
  if (Distance == 0) return;
  if (GetRecordCount() == 0) {
    ClearPosition();
    return;
  }
  if (IsRecordOrder()) {
    MoveByRecords(Distance);
  } else {
    MoveByIndex(Distance);
  }
}

void TDataCursor::MoveInOrder(std::int32_t Distance, bool RecordOrder) {
  if (!RecordOrder) {
    // As MoveBy, in index order.
    if (Distance == 0) return;
    if (GetRecordCount() == 0) {
      ClearPosition();
      return;
    }
    MoveByIndex(Distance);
    return;
  }
  // As MoveBy: the record count of record order is the visible records'.
  if ((bitmapMode_ ? visibleCount_ : table_->RecordCount()) == 0) {
    ClearPosition();
    return;
  }
  MoveByRecords(Distance);
}

void TDataCursor::SeekVisibleRecord() {
  if (visibleCount_ <= 0) {
    ClearPosition();
    return;
  }
  std::int32_t record = std::max(recordNo_, 1) - 1;
  std::int32_t counter = 0;
  if (visibleRecords_->FindNext(record, 1, counter)) {
    recordNo_ = record;
    return;
  }
  record = std::min(recordNo_, visibleRecords_->Size() + 1);
  if (visibleRecords_->FindPrior(record, 1, counter)) {
    recordNo_ = record;
    return;
  }
  ClearPosition();
}

std::int32_t TDataCursor::CountVisibleRun(std::int32_t Limit, bool Forward) const {
  if (recordNo_ < 1) return 0;
  if (Limit <= 1) return 1;
  return 1 + visibleRecords_->CountRun(recordNo_ + (Forward ? 1 : -1), Limit - 1, Forward);
}

std::int32_t TDataCursor::CountReadAhead(std::int32_t Limit, TReadDirection Direction) {
  const bool forward = Direction == TReadDirection::Forward;
  if (IsRecordOrder()) return CountVisibleRun(Limit, forward);
  if (current_.Page == 0 || Limit < 1) return 0;
  TIndexPagePin pin(table_->IndexFile());
  if (!pin.Fetch(*this, current_.Page)) return 0;
  if (!pin->IsLeaf() || current_.Slot < 1 || current_.Slot > pin->EntryCount) return 0;
  pin->KeyPosition = static_cast<std::uint16_t>(current_.Slot);
  std::int32_t run = pin->ConsecutiveRun(Limit, forward);
  // A run that reaches the end of the leaf goes on into the leaves after it
  // that are cached (a step's read takes them along), so that a scan reads
  // its records in runs longer than one leaf's.
  const TPage* leaf = pin.operator->();
  const int step = forward ? 1 : -1;
  bool atLeafEnd = current_.Slot + step * (run - 1) == (forward ? leaf->EntryCount : 1);
  std::int32_t expected = leaf->ValueAt(current_.Slot) + step * run;
  while (run < Limit && atLeafEnd) {
    const std::int32_t neighbour = forward ? leaf->Next : leaf->Previous;
    if (neighbour == 0) break;
    leaf = table_->IndexFile().PeekPage(IndexSlot(), neighbour);
    if (leaf == nullptr || !leaf->IsLeaf() || leaf->EntryCount == 0) break;
    const int first = forward ? 1 : leaf->EntryCount;
    int slot = first;
    while (slot >= 1 && slot <= leaf->EntryCount && run < Limit && leaf->ValueAt(slot) == expected) {
      ++run;
      expected += step;
      slot += step;
    }
    atLeafEnd = slot != first && (slot < 1 || slot > leaf->EntryCount);
  }
  return run;
}

std::int32_t TDataCursor::ReadAheadCount(TReadDirection Direction) {
  if (!isOpen_) return 0;
  // The first read after a jump takes a few records (the lines of one
  // document after a key search); while the cursor keeps stepping, each read
  // takes twice the records of the one before, up to the table's read size.
  // A shared cursor looks for changes before each read from the file: its
  // reads grow on to kMostReadAheadRuns read sizes, so that a scan makes
  // fewer checks.
  std::int32_t runs = 1;
  if (!exclusive_ && !filesReadOnly_ && !*strictChangeDetection_) runs = kMostReadAheadRuns;
  const std::int32_t most = table_->DataFile().RecordsPerRead() * runs;
  const std::int32_t count = std::min(readAheadRecords_, most);
  readAheadRecords_ = std::min(count * 2, most);
  return CountReadAhead(std::max(count, 1), Direction);
}

void TDataCursor::UpcomingRecords(TReadDirection Direction, std::vector<std::int32_t>& Numbers) {
  Numbers.clear();
  // Only a shared cursor looks for changes before each read from the file.
  if (!isOpen_ || exclusive_ || filesReadOnly_ || *strictChangeDetection_ || IsRecordOrder() ||
      current_.Page == 0) {
    return;
  }
  TIndexPagePin pin(table_->IndexFile());
  if (!pin.Fetch(*this, current_.Page)) return;
  if (!pin->IsLeaf() || current_.Slot < 1 || current_.Slot > pin->EntryCount) return;
  const bool forward = Direction == TReadDirection::Forward;
  // The entries of this leaf the steps reach: within the range, visible.
  for (int slot = current_.Slot; slot >= 1 && slot <= pin->EntryCount &&
                                 static_cast<std::int32_t>(Numbers.size()) < upcomingBatch_;
       slot += forward ? 1 : -1) {
    const std::uint8_t* key = pin->KeyAt(slot);
    if (rangeActive_ && (forward ? KeyAboveRange(key) : KeyBelowRange(key))) break;
    const std::int32_t number = pin->ValueAt(slot);
    if (slot == current_.Slot || RecordVisible(number)) Numbers.push_back(number);
  }
  upcomingBatch_ = std::min(upcomingBatch_ * 2, kMostUpcomingBatch);
}

// --- Reading the current record ---

void TDataCursor::LoadCurrentRecord(TReadDirection Direction, TRecordMove Move) {
  const bool recordOrder = InRecordOrder();
  const std::int32_t number = recordOrder ? recordNo_ : currentRecordNo_;
  std::uint8_t* buffer = recordBuffer_->Data();
  if (number <= 0 || position_ == 0) {
    std::memset(buffer, 0, recordBuffer_->Size());
    if (fields_.HasComputedFields()) CalculateFields(buffer);
    return;
  }
  if (Move != TRecordMove::Step) {
    upcomingBatch_ = kFirstUpcomingBatch;
    readAheadRecords_ = kFirstReadAhead;
  }
  TDataFile& file = table_->DataFile();
  // An entry naming a slot the data file does not have would append one.
  if (number > file.RecordCount())
    RaiseEngineError(kIndexPagesCorrupt, ErrorName(), {}, indexName_);
  TRecord* record = nullptr;
  bool read = true;
  if (Move == TRecordMove::Step) {
    read = file.CopyRecordStepping(this, number, Direction, buffer, recordBuffer_->Size());
  } else if (const std::uint8_t* bytes = file.SteppingRunRecord(number)) {
    // A jump into the run the last steps read (a lookup of the records that
    // follow): taken from there, as from the cache, and the run stays valid
    // for the steps after it.
    std::memcpy(buffer, bytes,
                std::min<std::size_t>(static_cast<std::size_t>(file.RecordSize()),
                                      recordBuffer_->Size()));
  } else {
    read = file.GetRecord(this, number, record, Direction);
  }
  if (!read) {
    // Another process changed the table: the cursor found its place again.
    const std::int32_t again = IsRecordOrder() ? recordNo_ : currentRecordNo_;
    if (again <= 0 || again > file.RecordCount() || !file.GetRecord(this, again, record)) {
      std::memset(buffer, 0, recordBuffer_->Size());
      return;
    }
  }
  if (record != nullptr) {
    const std::size_t size = std::min<std::size_t>(record->Size(), recordBuffer_->Size());
    std::memcpy(buffer, record->Data(), size);
    file.ReleaseRecord(record);
  }
  if (fields_.HasComputedFields()) CalculateFields(buffer);
}

void TDataCursor::MoveToBOF() {
  TReadBracket bracket(*this);
  GoFirst();
  MoveBy(-1);
  LoadCurrentRecord(TReadDirection::Forward);
}

void TDataCursor::MoveToEOF() {
  TReadBracket bracket(*this);
  GoLast();
  MoveBy(1);
  LoadCurrentRecord(TReadDirection::Backward);
}

void TDataCursor::SetRecordNo(std::int32_t N) {
  TReadBracket bracket(*this);
  GotoPosition(N);
  LoadCurrentRecord(TReadDirection::Forward);
}

namespace {

// The code of a cursor with no current record, 0 with one.
std::uint16_t EndCode(bool AtBOF, bool AtEOF) {
  if (AtBOF && AtEOF) return kNoCurrentRecord;
  if (AtBOF) return kBeginningOfFile;
  if (AtEOF) return kEndOfFile;
  return 0;
}

}  // namespace

std::uint16_t TDataCursor::GetCurrentRecord(std::uint8_t* Buffer) {
  TReadBracket bracket(*this);
  return HandOverRecord(Buffer, EndCode(atBOF_, atEOF_), TReadDirection::Forward,
                        TRecordMove::Jump);
}

std::uint16_t TDataCursor::GetCurrentRecord(std::uint8_t* Buffer, TCurrentRecordOptions Options) {
  if (!Options.Lock) return GetCurrentRecord(Buffer);
  TReadBracket bracket(*this);
  const std::uint16_t code = EndCode(atBOF_, atEOF_);
  if (code == 0) {
    // The lock re-reads the headers: a record another process changed comes
    // back into the record buffer before the comparison.
    const std::int32_t noted = exclusive_ ? 0 : GetRecordNumber(recordBuffer_->Data());
    LockRecord(0);
    if (!exclusive_ && Buffer != nullptr &&
        std::memcmp(recordBuffer_->Data(), Buffer, static_cast<std::size_t>(GetRecordSize())) !=
            0) {
      UnlockRecord(noted);
      Raise(kRecordChanged);
    }
  }
  return HandOverRecord(Buffer, EndCode(atBOF_, atEOF_), TReadDirection::Forward,
                        TRecordMove::Jump);
}

inline bool TDataCursor::HandOverFromRun(std::uint8_t* Buffer, bool RecordOrder) {
  // Only where the record buffer holds the stored record and nothing else.
  if (position_ == 0 || fields_.HasComputedFields()) return false;
  TDataFile& file = table_->DataFile();
  const std::int32_t size = file.RecordSize();
  if (fields_.RecordSize() != size || recordBuffer_.Size() != size) return false;
  const std::int32_t number = RecordOrder ? recordNo_ : currentRecordNo_;
  if (number <= 0 || number > file.RecordCount()) return false;
  const std::uint8_t* bytes = file.SteppingRunRecord(number);
  if (bytes == nullptr) return false;
  std::memcpy(Buffer, bytes, static_cast<std::size_t>(size));
  recordBuffer_.Defer(file.SteppingRunBlock(), bytes);
  return true;
}

[[gnu::always_inline]] inline bool TDataCursor::StretchContinues(std::int32_t Next) const {
  // Next == stretch.Next: the cursor stands where the stretch's last step
  // left it (Next is at least 2 there, so not before the first record), and
  // it is open (closing ends the stretch). The record buffer still waits on
  // the run (a use of it in between fills it and lets the run go), so the
  // step only moves its place. No call is made: the step saves no registers.
  const TRunStretch& stretch = runStretch_;
  if (Next != stretch.Next || Next > stretch.Last || indexNo_ != kRecordOrderIndex || atBOF_ ||
      atEOF_ || position_ == -1 || *strictChangeDetection_ ||
      !recordBuffer_.Holds(stretch.Block.get())) {
    return false;
  }
  return CountersQuiet() && fields_.Generation() == stretch.Generation &&
         table_->DataFile().SteppingRunCurrent(stretch.Block.get()) &&
         Next <= visibleRecords_->Size() && visibleRecords_->GetBit(Next);
}

inline const std::uint8_t* TDataCursor::TakeFromStretch(std::int32_t Next) {
  TRunStretch& stretch = runStretch_;
  const std::uint8_t* bytes = stretch.Bytes;
  stretch.Bytes = bytes + stretch.RecordSize;
  stretch.Next = Next + 1;
  recordNo_ = Next;
  ++position_;
  recordBuffer_.DeferHeld(bytes);
  if (table_->ReadLockHeld()) [[unlikely]] return EndReadHanding(bytes);
  return bytes;
}

[[gnu::noinline]] const std::uint8_t* TDataCursor::EndReadHanding(const std::uint8_t* Bytes) {
  EndRead();
  return Bytes;
}

inline const std::uint8_t* TDataCursor::StepWithinRun() {
  const std::int32_t next = recordNo_ + 1;
  return StretchContinues(next) ? TakeFromStretch(next) : EnterRunStretch();
}

const std::uint8_t* TDataCursor::EnterRunStretch() {
  // The run's buffer is let go first, so that the next read may reuse it.
  runStretch_ = TRunStretch{};
  if (indexNo_ != kRecordOrderIndex || atBOF_ || atEOF_ || !QuietOperation() ||
      (bitmapMode_ ? visibleCount_ : table_->RecordCount()) == 0) {
    return nullptr;
  }
  const std::int32_t next = recordNo_ + 1;
  TDataFile& file = table_->DataFile();
  const std::int32_t size = file.RecordSize();
  if (recordNo_ < 0 || next > visibleRecords_->Size() || next > file.RecordCount() ||
      position_ == -1 || fields_.HasComputedFields() || fields_.RecordSize() != size ||
      recordBuffer_.Size() != size || !visibleRecords_->GetBit(next)) {
    return nullptr;
  }
  const std::uint8_t* bytes = file.SteppingRunRecord(next);
  // A deleted record whose visible bit another cursor's delete left set is
  // the general step's to pass.
  if (bytes == nullptr || bytes[0] != 0) return nullptr;
  recordNo_ = next;
  ++position_;
  recordBuffer_.Defer(file.SteppingRunBlock(), bytes);
  std::int32_t last = std::min(file.SteppingRunUncachedLast(next), file.RecordCount());
  // The steps within the stretch look at the visible bit only. An exclusive
  // cursor's bits miss the deletes of the cursors that joined it, so its
  // stretch ends before the run's next deleted record.
  if (exclusive_ && table_->OpenCount() > 1) {
    const std::uint8_t* probe = bytes;
    for (std::int32_t number = next + 1; number <= last; ++number) {
      probe += size;
      if (probe[0] != 0) {
        last = number - 1;
        break;
      }
    }
  }
  if (last > next) {
    runStretch_ = TRunStretch{.Block = file.SteppingRunBlock(),
                              .Bytes = bytes + size,
                              .Next = next + 1,
                              .Last = last,
                              .RecordSize = size,
                              .Generation = fields_.Generation()};
  }
  EndRead();
  return bytes;
}

const std::uint8_t* TDataCursor::NextRecordInPlace(std::uint16_t& Code) {
  // The step within a stretch inline; anything else in a call of its own.
  const std::int32_t next = recordNo_ + 1;
  if (!StretchContinues(next)) return NextRecordInPlaceOutsideStretch(Code);
  Code = 0;
  return TakeFromStretch(next);
}

std::int32_t TDataCursor::NextRecordsInPlace(TRecordsInPlace& Records, std::uint16_t& Code) {
  const std::uint8_t* first = NextRecordInPlace(Code);
  Records =
      TRecordsInPlace{.First = first, .Count = first != nullptr ? 1 : 0, .Stride = GetRecordSize()};
  if (first == nullptr) return 0;
  // The stretch's records after the first, as far as their visible bits
  // are set in a row: what a step within the stretch checks is the same for
  // all of them at this call, and the bits are read a word at a time.
  // (A record handed over by the general step started no stretch.)
  TRunStretch& stretch = runStretch_;
  const std::int32_t next = recordNo_ + 1;
  if (stretch.Bytes != first + stretch.RecordSize || !StretchContinues(next)) return 1;
  const std::int32_t more = visibleRecords_->CountRun(next, stretch.Last - next + 1, true);
  const std::uint8_t* last =
      stretch.Bytes + static_cast<std::ptrdiff_t>(more - 1) * stretch.RecordSize;
  stretch.Bytes = last + stretch.RecordSize;
  stretch.Next = next + more;
  recordNo_ = next + more - 1;
  position_ += more;
  recordBuffer_.DeferHeld(last);
  if (table_->ReadLockHeld()) EndRead();
  Records.Count = 1 + more;
  return Records.Count;
}

// Kept out of the step within a stretch, which then saves no registers.
[[gnu::noinline]] const std::uint8_t* TDataCursor::NextRecordInPlaceOutsideStretch(
    std::uint16_t& Code) {
  if (const std::uint8_t* bytes = EnterRunStretch()) {
    Code = 0;
    return bytes;
  }
  // Any other step loads the record buffer, which is then the place.
  Code = GetNextRecord(nullptr);
  return Code == 0 ? recordBuffer_->Data() : nullptr;
}

std::uint16_t TDataCursor::GetNextRecord(std::uint8_t* Buffer) {
  // A scan's step in record order is handed over from the data file's run,
  // as the general step below would, with fewer checks.
  if (Buffer != nullptr) {
    if (const std::uint8_t* bytes = StepWithinRun()) {
      std::memcpy(Buffer, bytes, recordBuffer_.Size());
      return 0;
    }
  }
  TReadBracket bracket(*this);
  return StepAndHandOver(Buffer, TReadDirection::Forward);
}

std::uint16_t TDataCursor::GetPriorRecord(std::uint8_t* Buffer) {
  TReadBracket bracket(*this);
  return StepAndHandOver(Buffer, TReadDirection::Backward);
}

std::uint16_t TDataCursor::StepAndHandOver(std::uint8_t* Buffer, TReadDirection Direction) {
  const bool recordOrder = InRecordOrder();
  const bool forward = Direction == TReadDirection::Forward;
  for (;;) {
    if (forward ? atBOF_ : atEOF_) {
      GoToEnd(!forward);
    } else {
      MoveInOrder(forward ? 1 : -1, recordOrder);
    }
    const bool end = forward ? atEOF_ : atBOF_;
    if (!end && Buffer != nullptr && HandOverFromRun(Buffer, recordOrder)) {
      // Buffer holds the stored record (the record buffer is not filled).
      if (!recordOrder || Buffer[0] == 0) return 0;
    } else {
      const std::uint16_t code = HandOverRecord(
          Buffer, end ? (forward ? kEndOfFile : kBeginningOfFile) : 0, Direction, TRecordMove::Step);
      if (code != 0 || !recordOrder || !StoredRecordDeleted()) return code;
    }
    // Another cursor of this process deleted the record after this one took
    // its visible records (an exclusive cursor does not look at the change
    // counters): it leaves them, and the step goes on past it.
    RemoveRecordFromBitmaps(recordNo_);
    if (recordNo_ >= 1 && recordNo_ <= visibleRecords_->Size() &&
        visibleRecords_->GetBit(recordNo_)) {
      // Bitmaps not recomputed in the middle of a refresh or an edit: the
      // visible bit goes all the same, or the step would come back to it.
      visibleRecords_->ClearBit(recordNo_);
      --visibleCount_;
    }
    if (forward) --position_;
  }
}

bool TDataCursor::StoredRecordDeleted() {
  // Only where the record buffer holds the stored record's prefix.
  return fields_.RecordSize() == table_->DataFile().RecordSize() && recordBuffer_->Data()[0] != 0;
}

std::uint16_t TDataCursor::HandOverRecord(std::uint8_t* Buffer, std::uint16_t Code,
                                          TReadDirection Direction, TRecordMove Move) {
  const auto size = static_cast<std::size_t>(GetRecordSize());
  if (Code != 0) {
    if (Buffer != nullptr) std::memset(Buffer, 0, size);
    return Code;
  }
  LoadCurrentRecord(Direction, Move);
  if (Buffer != nullptr) std::memcpy(Buffer, recordBuffer_->Data(), size);
  return 0;
}

// --- Bookmarks ---

void TDataCursor::GetBookmark(std::uint8_t* Bookmark) const {
  if (IsRecordOrder()) {
    std::memcpy(Bookmark, &recordNo_, sizeof recordNo_);
    return;
  }
  std::memcpy(Bookmark, currentKey_.data(), keyLength_);
}

bool TDataCursor::GotoBookmark(const std::uint8_t* Bookmark, TBookmarkOptions Options) {
  RequireOpen();
  std::optional<TReadBracket> bracket;
  if (!Options.NoReadCheck) bracket.emplace(*this);
  if (IsRecordOrder()) {
    std::int32_t number;
    std::memcpy(&number, Bookmark, sizeof number);
    if (number != 0) {
      atBOF_ = atEOF_ = false;
      recordNo_ = std::clamp(number, 1, std::max(table_->RecordSlotCount(), 1));
      SeekVisibleRecord();
      if (recordNo_ != 0) position_ = visibleRecords_->CountSetBefore(recordNo_) + 1;
    }
  } else {
    SearchKey(Bookmark, TSearchOptions{.Nearest = Options.Nearest});
  }
  LoadCurrentRecord(TReadDirection::Forward);
  if (GetRecordCount() == 0) return false;
  if (Options.Nearest) return true;
  std::vector<std::uint8_t> now(std::max<std::size_t>(GetBookmarkSize(), 4), 0);
  GetBookmark(now.data());
  return CompareBookmarks(now.data(), Bookmark) == 0;
}

int TDataCursor::CompareBookmarks(const std::uint8_t* A, const std::uint8_t* B) const {
  if (IsRecordOrder()) {
    std::int32_t first;
    std::int32_t second;
    std::memcpy(&first, A, sizeof first);
    std::memcpy(&second, B, sizeof second);
    return second < first ? 1 : (second > first ? -1 : 0);
  }
  return CompareKeys(A, B, keyLength_);
}

// --- Other cursors ---

std::uint16_t TDataCursor::GotoCursor(TDataCursor& Other) {
  TReadBracket bracket(*this);
  if (Other.atBOF_ || Other.atEOF_) {
    // The other cursor stands at an end: so does this one.
    if (Other.atBOF_ && Other.atEOF_) {
      ClearPosition();
    } else if (Other.atBOF_) {
      GoFirst();
      MoveBy(-1);
    } else {
      GoLast();
      MoveBy(1);
    }
    LoadCurrentRecord(TReadDirection::Forward);
    return 0;
  }
  std::uint16_t code = 0;
  if (IsRecordOrder()) {
    const std::int32_t number = Other.GetCurrentRecordNumber();
    atBOF_ = atEOF_ = false;
    recordNo_ = number;
    SeekVisibleRecord();
    if (recordNo_ != 0) position_ = visibleRecords_->CountSetBefore(recordNo_) + 1;
    if (recordNo_ != number) code = kRecordNotFound;
  } else {
    std::vector<std::uint8_t> key(kRangeKeySize, 0);
    BuildKey(Other.recordBuffer_->Data(), key.data());
    if (!SearchKey(key.data(), TSearchOptions{})) code = kRecordNotFound;
  }
  LoadCurrentRecord(TReadDirection::Forward);
  return code;
}

std::unique_ptr<TDataCursor> TDataCursor::Clone() {
  RequireOpen();
  auto clone = std::make_unique<TDataCursor>(directory_);
  TDataSession& session = *Session();
  std::string password = table_->Encrypted() ? table_->Password() : std::string();
  const bool lend = table_->Encrypted() && !session.PasswordExists(password);
  if (lend) session.AddPassword(password);
  try {
    clone->tableName_ = tableName_;
    clone->exclusive_ = exclusive_;
    clone->joinExclusive_ = exclusive_ || joinExclusive_;
    clone->readOnly_ = readOnly_;
    clone->inMemory_ = inMemory_;
    clone->Open();
    if (!sourceTexts_.empty()) {
      std::vector<TFieldDescriptor> descriptors;
      for (int n = 1; n <= fields_.Count(); ++n) descriptors.push_back(fields_.GetFieldDesc(n));
      clone->DefineResultFields(std::move(descriptors), expressions_);
    }
    if (IsRecordOrder() && !WalkingRecordOrder()) {
      clone->SwitchToIndexNo(indexNo_);
    } else {
      // A walk in record order: its index first, for the range's keys.
      clone->SwitchToIndex(indexName_);
    }
    if (rangeActive_) {
      clone->SetRangeLow(rangeLow_.data());
      clone->SetRangeHigh(rangeHigh_.data());
      clone->MarkRangeActive();
      clone->RefreshRange();
    }
    for (const std::unique_ptr<TFilter>& filter : filters_) {
      TAddFilterOptions options;
      options.UserData = filter->UserData();
      options.Flags = filter->Flags();
      if (filter->IsCallback()) {
        options.Callback = filter->Callback();
      } else {
        options.Tree = CopyExpression(filter->Tree());
        options.Flags.OwnsTree = true;
      }
      TFilter* copy = clone->AddFilter(options);
      if (filter->Active()) clone->ActivateFilter(copy);
    }
    if (WalkingRecordOrder()) clone->EnterRecordOrder();
    clone->GotoCursor(*this);
  } catch (...) {
    if (lend) session.RemovePassword(password);
    SecureWipe(password);
    throw;
  }
  if (lend) session.RemovePassword(password);
  SecureWipe(password);
  return clone;
}

}  // namespace norvik
