// Keys of the current index, key search, ranges, record positions and the
// switch between indexes.

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/storage/btree.h"
#include "engine/storage/cursor_scopes.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/field_types.h"
#include "engine/storage/index_page_pin.h"
#include "engine/storage/text_utils.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

using TReadBracket = TReadBracketOf<TDataCursor>;

// Descents deeper than this come from pages that point back up the tree.
constexpr int kMaxDescentDepth = 64;

// A key field's encoding (EncodeKeyField) reads exactly its stored width
// from the value and writes every byte of its part: a number of its type's
// own width, a string or raw bytes of any. A value stored otherwise is read
// through a zeroed buffer instead.
bool KeyValueWidthExact(std::uint8_t FieldType, std::size_t Width) {
  switch (FieldType) {
    case kFieldDate:
    case kFieldInteger:
    case kFieldTime:
      return Width == 4;
    case kFieldBoolean:
    case kFieldWord:
    case kFieldSmallInt:
      return Width == 2;
    case kFieldFloat:
    case kFieldTimeStamp:
    case kFieldBcd:
      return Width == 8;
    case kFieldString:
    case kFieldBytes:
    case kFieldFourBytes:
    case kFieldVarBytes:
    case kFieldExtended:
      return true;
    default:
      // A type outside the lists gets false, so LayoutOf leaves KeyFromRecord unset for an index
      // that uses it and its keys go through BuildKeyOf's buffer.
      return false;
  }
}

}  // namespace

// --- Keys ---

void TDataCursor::BuildKey(const std::uint8_t* Record, std::uint8_t* Key) const {
  // LoadIndexInfo leaves keyLayout_ without fields for this index, so the general builder would
  // have nothing to encode.
  if (indexNo_ == kDeletedSlotsIndex) {
    BuildDeletedSlotKey(Record, Key);
    return;
  }
  BuildKeyOf(keyLayout_, keyFieldNumbers_, Record, Key);
}

// Works from the layout passed in rather than the current index's members, so BuildKeyOfEntry can
// use it for a key of any cached index.
void TDataCursor::BuildKeyOf(const IndexKeyDesc& Layout,
                             const std::array<std::uint16_t, kMaxKeyFields>& FieldNumbers,
                             const std::uint8_t* Record, std::uint8_t* Key) const {
  // Each field's value in its own zeroed part of one buffer kept by the cursor.
  const std::size_t count = Layout.Fields.size();
  std::array<std::size_t, kMaxKeyFields> offsets{};
  std::size_t total = 0;
  for (std::size_t k = 0; k < count; ++k) {
    offsets[k] = total;
    // A part has room for at least 8 value bytes plus one, whatever the field's own width. A
    // 2-byte word followed by a 20-byte string gives offsets 0 and 9 and a total of 30.
    total += std::max<std::size_t>(Layout.Fields[k].PhysicalSize, 8) + 1;
  }
  // The buffer gets its final size before the pointers into it are taken; growing it inside the
  // loop below could leave earlier pointers dangling.
  keyValues_.assign(total, 0);
  std::array<const std::uint8_t*, kMaxKeyFields> pointers{};
  for (std::size_t k = 0; k < count; ++k) {
    const TFieldDescriptor& field = fields_.GetTableFieldDesc(FieldNumbers[k]);
    std::uint8_t* value = keyValues_.data() + offsets[k];
    bool isNull = true;
    fields_.ReadField(field, Record, isNull, value);
    pointers[k] = isNull ? nullptr : value;
  }
  BuildRecordKey(Layout, std::span(pointers.data(), count), GetRecordAutoIncValue(Record),
                 fields_.LanguageId(), fields_.SortId(), Key);
}

void TDataCursor::BuildKeyOfEntry(const TIndexLayoutEntry& Entry, const std::uint8_t* Record,
                                  std::uint8_t* Key) const {
  // KeyFromRecord is set by LayoutOf when each value can be encoded straight from the record
  // bytes. Without it the key takes the buffered path, which handles the other field kinds and
  // widths.
  if (!Entry.KeyFromRecord) {
    BuildKeyOf(Entry.Layout, Entry.FieldNumbers, Record, Key);
    return;
  }
  // BuildRecordKey's parts without its checks (the entry made them once) and
  // without clearing the key first: each part's encoding writes every byte
  // of a value of its type's own width, which the entry asked for. A null
  // field's value is nullptr, as ReadField's caller makes it.
  const IndexKeyDesc& layout = Entry.Layout;
  const std::uint16_t languageId = fields_.LanguageId();
  const std::uint16_t sortId = fields_.SortId();
  std::uint8_t* part = Key;
  const std::size_t count = layout.Fields.size();
  for (std::size_t k = 0; k < count; ++k) {
    const KeyFieldDesc& field = layout.Fields[k];
    const TIndexLayoutEntry::TKeyValue& value = Entry.Values[k];
    const std::uint8_t* at = Record + value.Offset;
    // A value with a flag starts with one byte that is 0 for null, and its data follows that byte.
    // An auto-increment field has no flag, so its data starts at the offset itself and it is never
    // null here.
    const std::uint8_t* bytes = !value.HasFlag ? at : at[0] == 0 ? nullptr : at + 1;
    part[0] = bytes != nullptr ? 1 : 0;
    // A field's own descending mark counts only in an index that is not descending as a whole;
    // otherwise the order would be turned round twice.
    EncodeKeyField(field, bytes, part, sortId, languageId, field.Descending && !layout.Descending,
                   layout.CaseInsensitive);
    // The step is the value's width plus the leading flag byte, the same stride that CompleteKey
    // and LeadingLength assume.
    part += field.PhysicalSize + 1u;
  }
  // A key that need not be unique ends with the record's auto-increment value, which tells records
  // with equal field values apart. FindKey and MakeRangeKey allow for this tail by not matching it
  // exactly.
  if (!layout.Unique) EncodeIntegerKey(GetRecordAutoIncValue(Record), part);
}

void TDataCursor::BuildDeletedSlotKey(const std::uint8_t* Record, std::uint8_t* Key) {
  // Any nonzero first byte becomes 1, so records with different nonzero values there still fall
  // into one group of the index, ordered by auto-increment value.
  Key[0] = Record[0] != 0 ? 1 : 0;
  EncodeIntegerKey(GetRecordAutoIncValue(Record), Key + 1);
}

std::uint16_t TDataCursor::GetBookmarkSize() const {
  // In record order the size is a fixed 4 bytes; in an index it is the full key length, so it
  // changes when the cursor switches index.
  return IsRecordOrder() ? 4 : keyLength_;
}

// Fills the key from byte From to its end so that it sorts at the low or high end of the entries
// sharing the first From bytes. A From at or past the key length leaves the key as it is.
void TDataCursor::CompleteKey(std::uint8_t* Key, std::size_t From, bool High) const {
  const std::uint8_t fill = High ? 255 : 0;
  if (From >= keyLength_) return;
  std::memset(Key + From, fill, keyLength_ - From);
  if (fields_.LanguageId() == 0 || indexNo_ == kDeletedSlotsIndex) return;
  // With a language, string characters take the language's lowest or
  // highest character.
  const std::uint8_t character = languageMaps_[High ? 255 : 0];
  std::size_t pos = 0;
  for (const KeyFieldDesc& field : keyLayout_.Fields) {
    // The pos + 1 steps over the field's flag byte, which keeps the plain fill. With a 4-byte
    // integer before a 10-byte string, the string's flag is byte 5 and its characters are 6 to 15;
    // From = 9 keeps the flag and three characters and fills 9 to 15.
    const std::size_t first = std::max(pos + 1, From);
    const std::size_t end = pos + 1 + field.PhysicalSize;
    if (field.FieldType == kFieldString && first < end) {
      std::memset(Key + first, character, end - first);
    }
    pos = end;
  }
}

std::size_t TDataCursor::LeadingLength(int Fields, int Partial) const {
  // A partial length refers to the field after the whole ones, so it is refused when no such field
  // is left.
  if (Fields < 0 || Fields > keyFieldCount_ || Partial < 0 ||
      (Partial > 0 && Fields >= keyFieldCount_)) {
    RaiseEngineError(kInvalidKeySize, ErrorName(), {}, indexName_);
  }
  std::size_t length = 0;
  for (int k = 0; k < Fields; ++k) length += keyLayout_.Fields[k].PhysicalSize + 1u;
  if (Partial > 0) {
    if (Partial > keyLayout_.Fields[Fields].PhysicalSize) {
      RaiseEngineError(kInvalidKeySize, ErrorName(), {}, indexName_);
    }
    // The extra byte is the partial field's flag. One whole 4-byte integer and 3 characters of the
    // next string give 5 + 4 = 9 bytes.
    length += static_cast<std::size_t>(Partial) + 1;
  }
  return length;
}

bool TDataCursor::KeyBelowRange(const std::uint8_t* Key) const {
  return CompareKeys(Key, rangeLow_.data(), keyLength_) < 0;
}

bool TDataCursor::KeyAboveRange(const std::uint8_t* Key) const {
  return CompareKeys(Key, rangeHigh_.data(), keyLength_) > 0;
}

// --- Descents ---

bool TDataCursor::CountBelow(const std::uint8_t* Key, bool OrEqual, std::int32_t& Count) {
  // Count may be used only when the result is true. False means the tree changed during the
  // descent, and the callers then start their whole calculation again.
  TBTree tree(table_->IndexFile(), *this);
  Count = OrEqual ? tree.CountNotAbove(Key) : tree.CountBelow(Key);
  return !tree.Changed();
}

bool TDataCursor::TotalEntries(std::int32_t& Count) {
  TBTree tree(table_->IndexFile(), *this);
  Count = tree.TotalCount();
  return !tree.Changed();
}

// Goes down to the entry with this 1-based number in the whole index, not in the range, using the
// subtree counts. False asks the caller to retry; true with Found false means that there is no
// such entry.
bool TDataCursor::EnterOrdinal(std::int32_t Ordinal, bool& Found) {
  Found = false;
  TIndexFile& file = table_->IndexFile();
  std::int32_t page = file.RootPage(indexNo_);
  if (page == 0 || Ordinal < 1) return true;
  std::int32_t remaining = Ordinal;
  TIndexPagePin pin(file);
  for (int depth = 0;; ++depth) {
    // Page links that form a loop would otherwise keep this descent running for ever.
    if (depth >= kMaxDescentDepth) file.RaisePageError();
    if (!pin.Fetch(*this, page)) return false;
    const TPage& node = *pin;
    if (node.IsLeaf()) {
      if (remaining < 1 || remaining > node.EntryCount) return true;
      current_ = TEntryPlace{node.PagePosition, remaining};
      TakeEntry(node, remaining);
      position_ = Ordinal;
      Found = true;
      return true;
    }
    if (node.EntryCount == 0) file.RaisePageError();
    // The last child is the default and its count is not read. With counts 10 and 20 before a
    // third child, ordinal 25 becomes 15 and enters child 2, while ordinal 35 becomes 5 and enters
    // child 3.
    int child = node.EntryCount;
    for (int i = 1; i < node.EntryCount; ++i) {
      const std::int32_t count = node.SubtreeCountAt(i);
      if (remaining <= count) {
        child = i;
        break;
      }
      remaining -= count;
    }
    page = node.ValueAt(child);
  }
}

// Enters the first entry not below the key, or the last entry with PastEnd set when every entry is
// below it. The result and Found mean the same as in EnterOrdinal, and an empty index gives true
// with Found false.
bool TDataCursor::EnterKey(const std::uint8_t* Key, bool& PastEnd, bool& Found) {
  Found = PastEnd = false;
  {
    TBTree tree(table_->IndexFile(), *this);
    TBTree::TKeyPlace place;
    if (tree.SeekKey(Key, place)) {
      if (tree.Changed()) return false;
      if (!place.Leaf) return true;
      current_ = TEntryPlace{place.Leaf->PagePosition, place.Slot};
      TakeEntry(*place.Leaf, place.Slot);
      position_ = place.Ordinal;
      PastEnd = place.PastEnd;
      Found = true;
      return true;
    }
  }
  // The descent could not tell the last entry: by the counts.
  std::int32_t below = 0;
  std::int32_t total = 0;
  if (!CountBelow(Key, false, below) || !TotalEntries(total)) return false;
  // With 10 entries and 4 below the key, entry 5 is entered. With 10 below, PastEnd is set and
  // entry 10 is entered.
  PastEnd = below >= total;
  return EnterOrdinal(PastEnd ? total : below + 1, Found);
}

void TDataCursor::TakeEntry(const TPage& Leaf, int Slot) {
  // The key and record number are copied out of the page, so the cursor can go on using them after
  // the page is released.
  std::memcpy(currentKey_.data(), Leaf.KeyAt(Slot), keyLength_);
  currentRecordNo_ = Leaf.ValueAt(Slot);
}

void TDataCursor::ClearPosition() {
  position_ = 0;
  recordNo_ = 0;
  // Both flags together mean that there is no current record. FindKey, GotoPosition and SearchKey
  // test for this pair to tell an empty result from standing at one end.
  atBOF_ = atEOF_ = true;
  current_ = TEntryPlace{};
  std::fill(currentKey_.begin(), currentKey_.end(), 0);
  currentRecordNo_ = 0;
}

bool TDataCursor::RecordVisible(std::int32_t RecordNo) const {
  if (!bitmapMode_) return true;
  // The bounds are tested before the bit is read, so a record number of 0 or one beyond the bitmap
  // counts as hidden.
  return RecordNo >= 1 && RecordNo <= visibleRecords_->Size() && visibleRecords_->GetBit(RecordNo);
}

// --- Search ---

bool TDataCursor::SearchKey(const std::uint8_t* Key, TSearchOptions Options) {
  // A copy: the key may be the cursor's own current key. Key searches come
  // once per joined row, so the copies live on the stack.
  std::array<std::uint8_t, kRangeKeySize> key{};
  std::memcpy(key.data(), Key, keyLength_);
  // Another pass starts when the tree changed during a descent or a step. The record count is read
  // again each time, since the change may have emptied the table.
  for (;;) {
    if (GetRecordCount() == 0) {
      ClearPosition();
      return false;
    }
    const bool wasBOF = atBOF_;
    const bool wasEOF = atEOF_;
    bool found = false;
    // A key outside the range cannot be found, so the cursor goes to the nearer end of the range.
    // This happens even without Nearest.
    if (rangeActive_ && KeyBelowRange(key.data())) {
      GoFirst();
    } else if (rangeActive_ && KeyAboveRange(key.data())) {
      GoLast();
    } else {
      // EnterKey overwrites the place, key, record number and position. They are kept so that an
      // exact search that fails can leave the cursor where it was.
      const TEntryPlace savedPlace = current_;
      std::array<std::uint8_t, kRangeKeySize> savedKey;
      std::memcpy(savedKey.data(), currentKey_.data(), kRangeKeySize);
      const std::int32_t savedRecord = currentRecordNo_;
      const std::int32_t savedPosition = position_;
      const auto restore = [&] {
        current_ = savedPlace;
        std::memcpy(currentKey_.data(), savedKey.data(), kRangeKeySize);
        currentRecordNo_ = savedRecord;
        position_ = savedPosition;
        atBOF_ = wasBOF;
        atEOF_ = wasEOF;
      };
      bool entered = false;
      bool pastEnd = false;
      if (!EnterKey(key.data(), pastEnd, entered)) continue;
      if (!entered) {
        ClearPosition();
        return false;
      }
      // No range test is needed for a match: the search key passed both range checks above, and
      // the entry equals it. An entry whose record is hidden by the bitmap does not count as
      // found.
      found = !pastEnd && CompareKeys(currentKey_.data(), key.data(), keyLength_) == 0 &&
              RecordVisible(currentRecordNo_);
      const bool outside = rangeActive_ && KeyAboveRange(currentKey_.data());
      if (found) {
        atBOF_ = atEOF_ = false;
      } else if (!Options.Nearest) {
        restore();
      } else if (pastEnd || outside) {
        // Every key lies below the search key: the cursor stands after the last record.
        if (outside || bitmapMode_) GoLast();
        // Only the end flag is set, while the cursor's entry stays on a real record. FindKey
        // relies on this when it turns the state into the last record.
        atBOF_ = false;
        atEOF_ = true;
      } else {
        atBOF_ = atEOF_ = false;
        // The nearest entry may belong to a hidden record, so the walk goes forward to a visible
        // one and stops at the end of the index or of the range.
        if (!RecordVisible(currentRecordNo_)) {
          bool changed = false;
          bool visible = false;
          while (!visible && StepEntry(true, changed) &&
                 !(rangeActive_ && KeyAboveRange(currentKey_.data()))) {
            visible = RecordVisible(currentRecordNo_);
          }
          // A change during the steps makes the place reached unreliable, so the search starts
          // over from the key.
          if (changed) continue;
          if (!visible) {
            GoLast();
            if (GetRecordCount() > 0 && !(atBOF_ && atEOF_)) {
              atBOF_ = false;
              atEOF_ = true;
            }
          }
        }
      }
    }
    if (Options.KeepBofEof) {
      // The old flag survives only if it still holds. One step back tests for an earlier record;
      // if there is one, the cursor steps forward again and is no longer at the beginning. The end
      // flag is tested the same way in the other direction.
      if (wasBOF) {
        MoveBy(-1);
        if (!atBOF_) MoveBy(1);
      } else {
        atBOF_ = false;
      }
      if (wasEOF) {
        MoveBy(1);
        if (!atEOF_) MoveBy(-1);
      } else {
        atEOF_ = false;
      }
    }
    return found;
  }
}

// Returns whether a matching record was found, but loads a record either way: after a failed
// search the buffer and Out hold the one the cursor ended on. In record order, or without search
// data, it returns false and leaves Out untouched.
bool TDataCursor::FindKey(const TKeySearch& Search, std::uint8_t* Out) {
  RequireOpen();
  if (IsRecordOrder()) return false;
  TReadBracket bracket(*this);
  if (Search.Data == nullptr) return false;
  // The record found is the one last committed, also when it and its index
  // pages are cached (with strict detection the bracket looked already).
  // Under the read lock of a read transaction there is nothing to look for:
  // taking the lock looked, no other process commits while it is held, and
  // the bracket took over the counters of this process's writes.
  if (!*strictChangeDetection_ && !table_->HeldReadLock()) LookForChanges();
  std::array<std::uint8_t, kRangeKeySize> key{};
  if (Search.Source == TKeySource::RawKey) {
    std::memcpy(key.data(), Search.Data, keyLength_);
  } else {
    BuildKey(Search.Data, key.data());
  }
  // These searches compare only the first bytes of the key: fewer fields than the index has, part
  // of the first field, or an index that is not unique, whose keys end in a value the caller need
  // not know.
  const bool leading = (Search.FieldCount >= 1 && Search.FieldCount < keyFieldCount_) ||
                       !unique_ || (Search.FieldCount == 0 && Search.PartialLength > 0);
  // Bad counts are refused before anything moves.
  const std::size_t length = LeadingLength(
      !unique_ && Search.FieldCount == 0 && Search.PartialLength == 0 ? keyFieldCount_
                                                                      : Search.FieldCount,
      Search.PartialLength);
  bool result;
  if (leading) {
    // The rest is filled with what comes first in index order, low bytes normally and high ones
    // when descending, so the nearest entry is the first of its group. Searching one 4-byte
    // integer of a longer key keeps bytes 0 to 4, and the comparison below covers those 5 bytes.
    CompleteKey(key.data(), length, descending_);
    SearchKey(key.data(), TSearchOptions{.Nearest = true});
    result = GetRecordCount() > 0 && !atBOF_ && !atEOF_ &&
             CompareKeys(currentKey_.data(), key.data(), length) == 0 &&
             RecordVisible(currentRecordNo_);
  } else {
    result = SearchKey(key.data(), TSearchOptions{.Nearest = Search.Nearest});
  }
  // A search that ran past the end leaves the cursor after the last record, so it is brought onto
  // that record before loading.
  if (atEOF_ && !atBOF_) GoLast();
  LoadCurrentRecord(TReadDirection::Forward);
  if (Out != nullptr) std::memcpy(Out, recordBuffer_->Data(), static_cast<std::size_t>(GetRecordSize()));
  return result;
}

bool TDataCursor::GetNextRecordOfLead(std::uint8_t* Buffer, int Fields) {
  RequireOpen();
  // In record order, or with a field count the key does not have, this acts as a plain step to the
  // next record.
  if (!InRecordOrder() && Fields >= 1 && Fields <= keyFieldCount_) {
    TReadBracket bracket(*this);
    // Looked at after the bracket, which may have put the cursor back on its entry.
    if (!atBOF_ && !atEOF_ && current_.Page != 0) {
      const std::size_t length = LeadingLength(Fields, 0);
      std::array<std::uint8_t, kRangeKeySize> lead;
      // The leading bytes are saved before the move, which replaces currentKey_ with the next
      // entry's key.
      std::memcpy(lead.data(), currentKey_.data(), length);
      MoveInOrder(1, false);
      if (!atEOF_ && CompareKeys(currentKey_.data(), lead.data(), length) != 0) {
        // The cursor has already moved onto the first record of the next group. Only the caller's
        // buffer is cleared.
        if (Buffer != nullptr) std::memset(Buffer, 0, static_cast<std::size_t>(GetRecordSize()));
        return false;
      }
      return HandOverRecord(Buffer, atEOF_ ? kEndOfFile : 0, TReadDirection::Forward, TRecordMove::Step) == 0;
    }
  }
  return GetNextRecord(Buffer) == 0;
}

// --- Ranges ---

void TDataCursor::MakeRangeKey(TKeySource Source, TRangeBound Bound, bool Upper,
                               std::uint8_t* Key) const {
  // The end of the index order: high for an end bound, reversed when descending.
  const bool high = Upper != descending_;
  std::memset(Key, 0, kRangeKeySize);
  // A bound without data leaves that side open: the whole key becomes the lowest or highest one.
  if (Bound.Data == nullptr) {
    CompleteKey(Key, 0, high);
    return;
  }
  if (Source == TKeySource::RawKey) {
    std::memcpy(Key, Bound.Data, keyLength_);
  } else {
    BuildKey(Bound.Data, Key);
  }
  if ((Bound.FieldCount >= 1 && Bound.FieldCount < keyFieldCount_) || !unique_) {
    const int fields = Bound.FieldCount == 0 ? keyFieldCount_ : Bound.FieldCount;
    // Everything after the given fields is filled, so entries that agree on them fall inside the
    // bound. For a 4-byte first field, bytes from 5 on become 0 at the start and 255 at the end of
    // an ascending index. In an index that is not unique this also takes in the auto-increment
    // tail, and with it all duplicates.
    CompleteKey(Key, LeadingLength(fields, 0), high);
  } else {
    LeadingLength(Bound.FieldCount, 0);  // refuses more fields than the key has
  }
}

void TDataCursor::SetRange(TKeySource Source, TRangeBound Start, TRangeBound End) {
  RequireOpen();
  if (!RangesServed()) return;
  TReadBracket bracket(*this);
  {
    // The keys are the range index's, also while the walk is in record order.
    TCursorIndexScope index(*this);
    // The three range setters below do nothing in record order, so the index the walk came from
    // must be current while they run.
    if (WalkingRecordOrder()) index.Switch(orderIndexNo_);
    std::array<std::uint8_t, kRangeKeySize> low{};
    std::array<std::uint8_t, kRangeKeySize> high{};
    // Both keys are built before either is stored, so a bound refused for its field count leaves
    // the previous range in force.
    MakeRangeKey(Source, Start, false, low.data());
    MakeRangeKey(Source, End, true, high.data());
    SetRangeLow(low.data());
    SetRangeHigh(high.data());
    MarkRangeActive();
  }
  // The ordinals and bitmaps must match the new range before Resync, which searches and counts by
  // them.
  RefreshRange();
  Resync();
}

void TDataCursor::CancelRange() {
  RequireOpen();
  if (!RangesServed()) return;
  TReadBracket bracket(*this);
  ClearRange();
  RefreshRange();
  Resync();
}

void TDataCursor::SetRangeLow(const std::uint8_t* Key) {
  if (IsRecordOrder()) return;
  // The array is cleared first so that no bytes of a longer key from an earlier index remain
  // behind the new one.
  rangeLow_.fill(0);
  std::memcpy(rangeLow_.data(), Key, keyLength_);
}

void TDataCursor::SetRangeHigh(const std::uint8_t* Key) {
  if (IsRecordOrder()) return;
  rangeHigh_.fill(0);
  std::memcpy(rangeHigh_.data(), Key, keyLength_);
}

void TDataCursor::MarkRangeActive() {
  if (!IsRecordOrder()) rangeActive_ = true;
}

void TDataCursor::ClearRange() {
  rangeLow_.fill(0);
  rangeHigh_.fill(255);
  rangeFirst_ = 1;
  rangeLast_ = table_->RecordCount();
  rangeActive_ = false;
}

void TDataCursor::ComputeRange() {
  if (IsRecordOrder() || !rangeActive_) {
    rangeFirst_ = 1;
    rangeLast_ = table_->RecordCount();
    return;
  }
  // Bounds in the wrong order give an empty range, marked by zeros that GetRecordCount reads as no
  // records.
  if (CompareKeys(rangeLow_.data(), rangeHigh_.data(), keyLength_) > 0) {
    rangeFirst_ = rangeLast_ = 0;
    return;
  }
  for (;;) {
    std::int32_t below = 0;
    std::int32_t notAbove = 0;
    std::int32_t total = 0;
    // One interrupted count discards all three, because they make sense only together.
    if (!CountBelow(rangeLow_.data(), false, below) ||
        !CountBelow(rangeHigh_.data(), true, notAbove) || !TotalEntries(total)) {
      continue;
    }
    // With 100 entries, 20 below the low key and 50 not above the high one, the range is 21 to 50.
    // If all entries lie below the low key there is no first one, and 0 marks the range as empty.
    rangeFirst_ = below < total ? below + 1 : 0;
    rangeLast_ = notAbove;
    return;
  }
}

void TDataCursor::RefreshRange() {
  // Stops a nested refresh while the ordinals and bitmaps are being built. The flag is also
  // cleared when an exception passes through, or else every later refresh would return here at
  // once.
  if (refreshing_) return;
  refreshing_ = true;
  try {
    ComputeRange();
    if (IsRecordOrder() || bitmapMode_) {
      // The bitmap is sized by record slots, not by the record count, because its bits are
      // addressed by record number.
      visibleRecords_->SetSize(table_->RecordSlotCount());
      BuildLiveBitmap();
      BuildRangeBitmap();
    }
  } catch (...) {
    refreshing_ = false;
    throw;
  }
  refreshing_ = false;
  if (IsRecordOrder() || bitmapMode_) {
    // Every active filter is rebuilt over the records as they are now.
    ApplyAllFilters();
    ComputeVisible();
  }
}

// --- Positions ---

std::int32_t TDataCursor::GetRecordNo() const {
  if (IsRecordOrder()) return position_;
  // position_ counts from the start of the index, so the range's start is taken off: position 25
  // in a range starting at 21 is record 5. Without a range rangeFirst_ is 1 and nothing changes.
  return position_ == 0 ? 0 : position_ - rangeFirst_ + 1;
}

std::int32_t TDataCursor::GetRecordCount() const {
  if (!isOpen_) return 0;
  // The visible count comes first because in bitmap mode the range's ordinals would also count
  // hidden records.
  if (bitmapMode_) return visibleCount_;
  if (IsRecordOrder() || !rangeActive_) return table_->RecordCount();
  if (rangeFirst_ == 0 || rangeLast_ == 0) return 0;
  // A range that falls between two entries has its last ordinal one below its first, such as 21
  // and 20, which gives 0.
  return std::max(rangeLast_ - rangeFirst_ + 1, 0);
}

std::int32_t TDataCursor::GetTableRecordCount() const {
  RequireOpen();
  return table_->RecordCount();
}

std::int32_t TDataCursor::GetCurrentRecordNumber() const {
  if (GetRecordCount() == 0) return 0;
  return IsRecordOrder() ? recordNo_ : currentRecordNo_;
}

// In record order N counts visible records; in an index it counts entries of the range, hidden
// ones included. An N outside the possible values leaves the cursor at the nearer end with that
// end's flag set.
void TDataCursor::GotoPosition(std::int32_t N) {
  if (GetRecordCount() == 0) {
    ClearPosition();
    return;
  }
  if (IsRecordOrder()) {
    if (N < 1) {
      GoFirst();
      atBOF_ = true;
      return;
    }
    std::int32_t record = 0;
    std::int32_t counter = 0;
    if (visibleRecords_->FindNext(record, N, counter)) {
      recordNo_ = record;
      position_ = N;
      atBOF_ = atEOF_ = false;
    } else {
      GoLast();
      atEOF_ = true;
      atBOF_ = false;
    }
    return;
  }
  GoFirst();
  if (atBOF_ && atEOF_) return;
  if (N < position_ - rangeFirst_ + 1) {
    atBOF_ = true;
    return;
  }
  GoLast();
  if (N > position_ - rangeFirst_ + 1) {
    atEOF_ = true;
    return;
  }
  for (;;) {
    bool found = false;
    // In a range starting at ordinal 21, N = 5 asks for ordinal 25. A false result means the tree
    // changed, so the entry is looked up again.
    if (!EnterOrdinal(rangeFirst_ + N - 1, found)) continue;
    if (!found) {
      ClearPosition();
      return;
    }
    break;
  }
  atBOF_ = atEOF_ = false;
  // The entry may belong to a hidden record, so the cursor moves on to the next one, or back when
  // there is none after it.
  if (!RecordVisible(currentRecordNo_)) {
    MoveBy(1);
    if (atEOF_) MoveBy(-1);
  }
}

void TDataCursor::GotoRecordNumber(std::int32_t N) {
  if (!IsRecordOrder() || N == 0) return;
  atBOF_ = atEOF_ = false;
  // The inner maximum keeps the upper limit at 1 or more for a table without slots, since
  // std::clamp needs its limits in order.
  recordNo_ = std::clamp(N, 1, std::max(table_->RecordSlotCount(), 1));
  // The wanted slot may be hidden, so the record can change here. The position is therefore
  // counted afterwards, and only if a record was found.
  SeekVisibleRecord();
  if (recordNo_ != 0) position_ = visibleRecords_->CountSetBefore(recordNo_) + 1;
}

// --- Switching the index ---

void TDataCursor::ResetIndexInfo() {
  // The field list keeps its storage: editing switches indexes per record.
  keyLayout_.Fields.clear();
  keyLayout_.Unique = keyLayout_.Descending = keyLayout_.CaseInsensitive = false;
  keyFieldNumbers_.fill(0);
  keyLength_ = 0;
  keyFieldCount_ = 0;
  descending_ = unique_ = caseInsensitive_ = false;
}

void TDataCursor::LoadIndexInfo() {
  if (indexNo_ == kRecordOrderIndex) {
    // A walk in record order builds keys (ranges, written records) of the
    // index it came from.
    if (WalkingRecordOrder()) LoadKeyInfo(orderIndexNo_);
    // Plain record order returns before the reset, so the key details of the last index stay in
    // the members.
    return;
  }
  ResetIndexInfo();
  if (indexNo_ == kDeletedSlotsIndex) {
    // Deleted flag and auto-increment value, compared as bytes.
    keyLength_ = table_->IndexFile().KeyLength(kDeletedSlotsIndex);
    unique_ = true;
    keyLayout_.Unique = true;
    // Whoever uses the index finds every entry in it.
    if (!deferredLiveKeys_.empty()) WriteDeferredLiveKeys();
    return;
  }
  if (IsRecordOrder()) return;
  LoadKeyInfo(indexNo_);
}

// Returns the cached layout of an index, rebuilt when its definition bytes in the index file or
// the generation of the field list differ from those it was made from. The reference points into
// the cursor's own vector, which is sized only once, but a later call for the same index may
// rewrite the entry.
const TDataCursor::TIndexLayoutEntry& TDataCursor::LayoutOf(std::uint8_t IndexNo) {
  TIndexFile& file = table_->IndexFile();
  const std::span<const std::uint8_t> bytes = file.KeyLayoutBytes(IndexNo);
  if (indexLayouts_.empty()) indexLayouts_.resize(kIndexSlotCount);
  TIndexLayoutEntry& entry = indexLayouts_[IndexNo];
  if (!entry.Known || entry.FieldsGeneration != fields_.Generation() ||
      !std::equal(bytes.begin(), bytes.end(), entry.Bytes.begin(), entry.Bytes.end())) {
    // Known stays false until the last step, so an exception midway leaves the entry to be rebuilt
    // at the next call.
    entry.Known = false;
    const TIndexDef& def = file.IndexDef(IndexNo);
    // The cap matches the fixed key buffers of the searches and ranges, which copy keyLength_
    // bytes into arrays of this size.
    entry.KeyLength = std::min<std::uint16_t>(def.KeyLength, kRangeKeySize);
    entry.KeyFieldCount = def.IndexFieldCount;
    entry.FieldNumbers = def.FieldNumbers;
    entry.Layout.Unique = def.Unique;
    entry.Layout.Descending = def.Descending;
    entry.Layout.CaseInsensitive = def.CaseInsensitive;
    entry.Layout.Fields.clear();
    entry.FieldBytes.clear();
    bool inRecordBytes = true;
    bool valuesCovered = true;
    for (std::size_t k = 0; k < def.IndexFieldCount && k < kMaxKeyFields; ++k) {
      const TFieldDescriptor& field = fields_.GetTableFieldDesc(def.FieldNumbers[k]);
      entry.Layout.Fields.push_back(
          KeyFieldDesc{field.FieldType, field.PhysicalSize, def.FieldDescending[k]});
      if (field.Calculated || field.FieldType == kFieldBlob) inRecordBytes = false;
      if (!KeyValueWidthExact(field.FieldType, field.PhysicalSize)) valuesCovered = false;
      // The length includes the null flag byte, which auto-increment fields do not have: a 4-byte
      // integer covers 5 bytes, an auto-increment field of the same width 4.
      entry.FieldBytes.push_back({static_cast<std::uint32_t>(field.FieldOffset),
                                  static_cast<std::uint32_t>(field.PhysicalSize + (field.IsAutoInc() ? 0 : 1))});
      entry.Values[k] = {static_cast<std::uint32_t>(field.FieldOffset), !field.IsAutoInc()};
    }
    // The size comparison fails when the definition names more fields than the loop takes in, so a
    // shortened layout is not treated as the whole key.
    entry.KeyInRecordBytes = inRecordBytes && !entry.Layout.Fields.empty() &&
                             entry.Layout.Fields.size() == entry.KeyFieldCount;
    // Every field inside the cursor's record (BuildKeyOf reads no further).
    for (const TIndexLayoutEntry::TFieldBytes& bytes : entry.FieldBytes) {
      // The sum is made in 64 bits, so a large offset cannot wrap round and appear to fit.
      if (std::int64_t{bytes.Offset} + bytes.Length > fields_.RecordSize()) valuesCovered = false;
    }
    entry.KeyFromRecord = entry.KeyInRecordBytes && valuesCovered &&
                          IsValidKeyLayout(entry.Layout);
    entry.Bytes.assign(bytes.begin(), bytes.end());
    entry.FieldsGeneration = fields_.Generation();
    entry.Known = true;
  }
  return entry;
}

void TDataCursor::LoadKeyInfo(std::uint8_t IndexNo) {
  const TIndexLayoutEntry& entry = LayoutOf(IndexNo);
  keyLength_ = entry.KeyLength;
  keyFieldCount_ = entry.KeyFieldCount;
  descending_ = entry.Layout.Descending;
  unique_ = entry.Layout.Unique;
  caseInsensitive_ = entry.Layout.CaseInsensitive;
  keyFieldNumbers_ = entry.FieldNumbers;
  keyLayout_.Unique = entry.Layout.Unique;
  keyLayout_.Descending = entry.Layout.Descending;
  keyLayout_.CaseInsensitive = entry.Layout.CaseInsensitive;
  keyLayout_.Fields.assign(entry.Layout.Fields.begin(), entry.Layout.Fields.end());
}

void TDataCursor::SetIndexNo(std::uint8_t IndexNo) {
  indexNo_ = IndexNo;
  // Visibility in record order is decided by the bitmap, so that mode must be on.
  if (IsRecordOrder()) bitmapMode_ = true;
  if (IndexNo != kRecordOrderIndex || WalkingRecordOrder()) LoadIndexInfo();
}

void TDataCursor::EnterIndex(std::uint8_t IndexNo, std::string_view Name, bool KeepRange) {
  if (!KeepRange) ClearRange();
  // Record order kept from an index remembers it for the range's keys.
  const std::uint8_t from = indexNo_;
  // The index being left is remembered only when record order is entered with its range kept; any
  // other switch resets the memory. This must use the number saved before indexNo_ is overwritten.
  orderIndexNo_ = KeepRange && IndexNo == kRecordOrderIndex ? from : kRecordOrderIndex;
  // Record order keeps the name of the index it came from, which LeaveRecordOrder passes back.
  // That argument is a view of indexName_ itself, so a separate string is made before the
  // assignment.
  if (IndexNo != kRecordOrderIndex) indexName_ = std::string(Name);
  indexNo_ = IndexNo;
  LoadIndexInfo();
  UpdateFilterFlag();
  if (!bitmapMode_) {
    visibleRecords_->SetSize(0);
    rangeRecords_->SetSize(0);
    liveRecords_->SetSize(0);
    visibleCount_ = 0;
  }
  if (!KeepRange) ClearRange();
  RefreshRange();
  Resync();
}

void TDataCursor::EnterRecordOrder() {
  RequireOpen();
  if (IsRecordOrder()) return;
  TReadBracket bracket(*this);
  EnterIndex(kRecordOrderIndex, indexName_, true);
}

void TDataCursor::LeaveRecordOrder() {
  RequireOpen();
  if (!WalkingRecordOrder()) return;
  TReadBracket bracket(*this);
  EnterIndex(orderIndexNo_, indexName_, true);
}

void TDataCursor::SwitchToIndex(std::string_view Name) {
  RequireOpen();
  // During a walk in record order the name still matches although the index is not in use, so the
  // name alone is not enough to skip the switch.
  if (SameText(Name, indexName_) && !WalkingRecordOrder()) return;
  TReadBracket bracket(*this);
  TIndexFile& file = table_->IndexFile();
  // The limit is inclusive because slot 0 is searched in addition to the secondary indexes. A name
  // that no slot has raises the error with the current index unchanged.
  for (int slot = 0; slot <= file.SecondaryIndexCount(); ++slot) {
    if (SameText(Name, file.GetIndexDef(slot).IndexName)) {
      EnterIndex(static_cast<std::uint8_t>(slot), Name);
      return;
    }
  }
  RaiseEngineError(kInvalidIndexName, ErrorName(), {}, Name);
}

void TDataCursor::SwitchToIndexNo(std::uint8_t IndexNo) {
  RequireOpen();
  if (IndexNo == indexNo_) return;
  TReadBracket bracket(*this);
  const std::string name =
      IndexNo == kRecordOrderIndex ? indexName_ : table_->IndexFile().GetIndexDef(IndexNo).IndexName;
  EnterIndex(IndexNo, name);
}

void TDataCursor::Resync() {
  if (IsRecordOrder()) {
    // The record buffer still holds the row from before the switch or range change. Its number is
    // used only when the cursor has no record number of its own.
    const std::int32_t own = GetRecordNumber(recordBuffer_->Data());
    if (recordNo_ == 0 && own > 0) recordNo_ = own;
    SeekVisibleRecord();
    if (recordNo_ != 0 && !sourceTableMode_) {
      position_ = visibleRecords_->CountSetBefore(recordNo_) + 1;
    }
  } else {
    std::array<std::uint8_t, kRangeKeySize> key;
    std::memset(key.data(), 0, keyLength_);
    BuildKey(recordBuffer_->Data(), key.data());
    // The key of the buffered row is built for the index now current and searched with Nearest, so
    // a row that is gone or outside the range leaves the cursor on a neighbour.
    SearchKey(key.data(), TSearchOptions{.Nearest = true, .KeepBofEof = true});
  }
  // The search may have ended on another record than the buffered one, so the buffer is loaded
  // again.
  LoadCurrentRecord(TReadDirection::Forward);
}

}  // namespace norvik
