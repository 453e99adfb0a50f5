/*
 * Keeps one page of an index's B+-tree in memory as unpacked entries of equal size, and converts
 * them from and to the stored page image, compressed or not. Searches leave their result in
 * KeyPosition or ScanPosition, and the changing methods work at KeyPosition. They climb through
 * Parent and need the parent's KeyPosition to still name the child that was descended into. An
 * overfull page splits and inserts into its parent; an underfilled one shares or merges with a
 * neighbour, and a merge deletes from the parent, so changes recurse upward. UsedBytes and the
 * entries' lead and trail must be current before a compressed leaf is stored.
 */
#include "engine/storage/btree_page.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "engine/storage/engine_utils.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/records_bitmap.h"
#include "engine/storage/scramble.h"

namespace norvik {

namespace {

// Offsets within an unpacked entry after its key.
constexpr std::size_t kValueOffset = 0;
// ValueAt (btree_page.h) reads the value right after the key.
static_assert(kValueOffset == 0);
// Entries below the child of an inner entry. Leaf entries have the field too, but SubtreeCountAt
// answers 1 for a leaf without reading it.
constexpr std::size_t kCountOffset = 4;
// Bytes a compressed leaf entry leaves out: the prefix shared with the entry before it, and a run
// of zeros further on. PackedSize writes both fields; Store and RecompressFrom read them instead
// of comparing keys again.
constexpr std::size_t kLeadOffset = 8;
constexpr std::size_t kTrailOffset = 10;
// Unpacked entries grow in steps of this many bytes: a page holds about what
// its entries need, not a fixed 8 KB (half-full pages after a split are common,
// and a transaction's cache keeps every page it changed).
constexpr std::size_t kEntryBufferStep = 1024;

// A stored 32-bit word as one load on a little-endian machine.
std::uint32_t LoadWord(const std::uint8_t* P) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t word;
    std::memcpy(&word, P, sizeof word);
    return word;
  } else {
    return GetLittleEndian<std::uint32_t>(P);
  }
}

// Size bytes, most often a short key with its value or a key's stored part:
// sizes of 8 to 32 move as two overlapping words, without a call (a call of
// the general copy per entry costs more than the copy).
inline void CopyShort(std::uint8_t* Target, const std::uint8_t* Source, std::size_t Size) {
  // For 20 bytes the two moves cover bytes 0-15 and 4-19. Above 32 they would leave a gap in the
  // middle, so longer sizes take the general copy. Source and target must not overlap.
  if (Size >= 16 && Size <= 32) {
    std::memcpy(Target, Source, 16);
    std::memcpy(Target + Size - 16, Source + Size - 16, 16);
  } else if (Size >= 8 && Size < 16) {
    std::memcpy(Target, Source, 8);
    std::memcpy(Target + Size - 8, Source + Size - 8, 8);
  } else {
    std::memcpy(Target, Source, Size);
  }
}

// Count blocks of Size bytes, one every SourceStep bytes of Source, to one
// every TargetStep bytes of Target: a page's entries unpacked from its stored
// image (packed) or packed into it.
void MoveStrided(std::uint8_t* Target, std::size_t TargetStep, const std::uint8_t* Source,
                 std::size_t SourceStep, std::size_t Size, int Count) {
  for (int i = 0; i < Count; ++i, Target += TargetStep, Source += SourceStep) {
    CopyShort(Target, Source, Size);
  }
}

// Turns a page that cannot be had into a page error, so callers use the pin without testing it.
// For changes and their upkeep, where giving up halfway is not an answer as it is for a reading
// descent.
TPagePin RequirePage(TIndexFile& File, TIndexCursor& Cursor, std::int32_t Position) {
  TPage* page = nullptr;
  if (!File.GetPage(Cursor, Position, page) || page == nullptr) File.RaisePageError();
  return TPagePin(File, page);
}

}  // namespace

TPage::TPage(TIndexFile* File) : Owner(File) {}

TPage::~TPage() {
  EngineFreeMem(entries_);
}

// The layout comes from the index, not from the page image, so it must be set before Load, which
// needs KeyLength, Unique and Compression to read entries.
void TPage::Setup(int Slot, std::uint16_t Key, bool Desc, bool Uniq, std::uint8_t Compress) {
  TakeLayout(Slot, Key, Desc, Uniq, Compress);
  Reset();
}

void TPage::TakeLayout(int Slot, std::uint16_t Key, bool Desc, bool Uniq, std::uint8_t Compress) {
  IndexSlot = static_cast<std::uint8_t>(Slot);
  KeyLength = Key;
  Descending = Desc;
  Unique = Uniq;
  Compression = Compress;
}

// Forgets pins, position and list links, so the page must not be in use by anyone. The entry
// buffer and the layout stay for the next page held in this object.
void TPage::Reset() {
  Dirty = false;
  PinCount = 0;
  PagePosition = 0;
  Parent = 0;
  Older = Newer = nullptr;
  Clear();
}

void TPage::Clear() {
  EntryCount = 0;
  UsedBytes = 0;
  PageType = kRootInnerPage;
  Previous = Next = 0;
  Free = false;
  KeyPosition = ScanPosition = 1;
}

void TPage::EnsureEntries(int Count) {
  // A page of fixed-size entries gets room for all it can hold (and the one
  // over that a split then cuts) at once, a compressed leaf half as much
  // again as it has: inserts do not reallocate the entries one step at a time.
  int wanted = std::max(Count, 1);
  // PageType, KeyLength and Compression must already be right here, as they decide the branch and
  // the entry size. A compressed leaf with 100 entries asked for 101 gets room for 150; asked for
  // 160 it gets 160.
  if (!IsCompressedLeaf()) {
    wanted = std::max(wanted, Capacity() + 1);
  } else if (wanted > EntryCount) {
    wanted = std::max(wanted, EntryCount + EntryCount / 2);
  }
  EnsureBufferSize(static_cast<std::size_t>(wanted) * EntrySize(), kEntryBufferStep, entries_,
                   capacity_);
}

void TPage::SetEntry(int Position, const std::uint8_t* Key, std::int32_t Value,
                     std::int32_t Count) {
  std::uint8_t* e = Entry(Position);
  // The move allows Key to overlap the entry being written. Lead and trail start at 0, meaning
  // nothing left out, until PackedSize works them out for a compressed leaf.
  std::memmove(e, Key, KeyLength);
  PutLittleEndian<std::int32_t>(e + KeyLength + kValueOffset, Value);
  PutLittleEndian<std::int32_t>(e + KeyLength + kCountOffset, Count);
  PutLittleEndian<std::uint16_t>(e + KeyLength + kLeadOffset, 0);
  PutLittleEndian<std::uint16_t>(e + KeyLength + kTrailOffset, 0);
}

void TPage::MakeRoom(int Position, int Count) {
  // An insert into a page with room (most of them) works out no growth.
  if (static_cast<std::size_t>(EntryCount + Count) * EntrySize() > capacity_) {
    EnsureEntries(EntryCount + Count);
  }
  // With 10 entries, Position 4 and Count 1, the 7 entries 4-10 move to 5-11. Position EntryCount
  // + 1 moves none and simply appends. The opened places hold old bytes, but EntryCount already
  // includes them, so the caller must fill them at once.
  const std::size_t tail = static_cast<std::size_t>(EntryCount - Position + 1) * EntrySize();
  std::memmove(Entry(Position + Count), Entry(Position), tail);
  EntryCount = static_cast<std::uint16_t>(EntryCount + Count);
}

void TPage::RemoveEntries(int Position, int Count) {
  // With 10 entries, Position 4 and Count 2, the 5 entries 6-10 move down to 4-8. First keys in
  // the parent and UsedBytes are left to the caller.
  const std::size_t tail =
      static_cast<std::size_t>(EntryCount - Position - Count + 1) * EntrySize();
  std::memmove(Entry(Position), Entry(Position + Count), tail);
  EntryCount = static_cast<std::uint16_t>(EntryCount - Count);
}

// --- Compression ---

int TPage::PackedSize(int Position) {
  // Works out how entry Position is stored after the one before it, and keeps lead and trail in
  // the entry. A unique 10-byte key under full compression that shares 4 bytes with its
  // predecessor and ends in 3 zeros takes 2 + 10 - 4 - 3 + 4 = 9 bytes: the two lengths, 3 key
  // bytes and the record number.
  std::uint8_t* k = Entry(Position);
  const int length = KeyLength;
  const std::uint8_t* previous = Position > 1 ? Entry(Position - 1) : nullptr;
  int lead = 0;
  int trail = 0;
  // The zero run before the auto-increment tail of a non-unique key, or at
  // the key's end, within the bytes from From on.
  const auto zeroRun = [&](int From) {
    // The suffix of a non-unique key is stored in full behind the zero run, so the run is looked
    // for just before it.
    const int end = Unique ? length : length - static_cast<int>(kKeySuffixLength);
    if (end - From <= 0) return 0;
    return static_cast<int>(ZeroRunBackwards(k + end - 1, static_cast<std::size_t>(end - From)));
  };
  switch (Compression) {
    case kCompressDupBytes:
      if (previous) lead = static_cast<int>(SamePrefixLength(k, previous, length));
      break;
    case kCompressTrailBytes:
      trail = zeroRun(0);
      break;
    default:
      // Full compression stores each length in one byte, hence the limit of 255. The zero run is
      // sought only behind the shared prefix, so no key byte is counted as left out twice.
      if (previous) lead = std::min(static_cast<int>(SamePrefixLength(k, previous, length)), 255);
      if (Unique || length - lead >= 5) trail = std::min(zeroRun(lead), 255);
      break;
  }
  PutLittleEndian<std::uint16_t>(k + length + kLeadOffset, static_cast<std::uint16_t>(lead));
  PutLittleEndian<std::uint16_t>(k + length + kTrailOffset, static_cast<std::uint16_t>(trail));
  return 2 + length - lead - trail + 4;
}

void TPage::Recompress() {
  if (!IsCompressedLeaf()) {
    UsedBytes = 0;
    return;
  }
  RecompressFrom(1);
}

void TPage::RecompressFrom(int Position) {
  int used = 0;
  // An entry's lead depends only on its own key and the one before it, so entries before Position
  // keep their stored lengths and are just added up. After an insert or delete at Position, the
  // entry there and its successor are measured anew.
  for (int i = 1; i < Position; ++i) {
    const std::uint8_t* e = Entry(i) + KeyLength;
    used += 2 + KeyLength - GetLittleEndian<std::uint16_t>(e + kLeadOffset) -
            GetLittleEndian<std::uint16_t>(e + kTrailOffset) + 4;
  }
  for (int i = Position; i <= EntryCount; ++i) used += PackedSize(i);
  // UsedBytes has 16 bits. A larger sum is held at the top value, so that it still reads as an
  // overflow instead of wrapping to a small size.
  UsedBytes = static_cast<std::uint16_t>(std::min(used, 0xFFFF));
}

bool TPage::Overflows() const {
  if (IsCompressedLeaf()) return UsedBytes > kPagePayloadSize;
  return EntryCount > Capacity();
}

int TPage::Capacity() const {
  // A compressed leaf has no fixed count and answers 0, so callers must sort that case out first,
  // as Overflows and DeleteEntry do. For other pages the divisor is two bytes more than Store
  // writes per entry, so a page within Capacity always fits the payload.
  if (IsCompressedLeaf()) return 0;
  return kPagePayloadSize / (KeyLength + (IsLeaf() ? 6 : 10));
}

// --- Stored form ---

void TPage::Load(std::uint8_t* Buffer, bool Fresh) {
  // Unscrambles the caller's buffer in place, before any header field is read from it.
  if (Owner->Owner().Encrypted()) UnscrambleTableData(Buffer, kIndexPageSize);
  PageType = Buffer[0];
  EntryCount = GetLittleEndian<std::uint16_t>(Buffer + 1);
  Previous = GetLittleEndian<std::int32_t>(Buffer + 3);
  Next = GetLittleEndian<std::int32_t>(Buffer + 7);
  UsedBytes = 0;
  Parent = 0;
  Free = false;
  KeyPosition = ScanPosition = 1;
  // A fresh page takes its type and links from the buffer but starts without entries, whatever
  // count the buffer holds.
  if (Fresh) {
    EntryCount = 0;
    return;
  }
  if (PageType > kRootLeafPage) Owner->RaisePageError();
  const int count = EntryCount;
  // The least an entry can take: in a compressed leaf 2 bytes of lengths and 4 of record number,
  // when the whole key is shared with the one before. The count is held against this before memory
  // is taken for it.
  const std::int64_t smallestEntry = !IsLeaf() ? KeyLength + 8 : (Compression ? 6 : KeyLength + 4);
  // 64 bits: a damaged key length times a damaged count must not wrap.
  if (count * smallestEntry > kPagePayloadSize) Owner->RaisePageError();
  EnsureEntries(count);
  const int length = KeyLength;
  const std::uint8_t* p = Buffer + kPageHeaderSize;
  const std::uint8_t* end = p + kPagePayloadSize;
  const auto need = [&](int Bytes) {
    if (Bytes < 0 || end - p < Bytes) Owner->RaisePageError();
  };
  if (!IsLeaf() || Compression == kCompressNone) {
    // Stored entries are unpacked ones without the counts these pages never
    // read (a leaf's subtree count, lead and trail): copy them whole.
    // One pass with a stride, each entry moved by a few word moves of its
    // size (a call of the general copy per entry costs more than the copy).
    const std::size_t stored = static_cast<std::size_t>(length) + (IsLeaf() ? 4 : 8);
    MoveStrided(entries_, EntrySize(), p, stored, stored, count);
    return;
  }
  for (int i = 1; i <= count; ++i) {
    std::uint8_t* k = Entry(i);
    int lead = 0;
    int trail = 0;
    if (Compression == kCompressDupBytes) {
      need(2);
      lead = GetLittleEndian<std::uint16_t>(p);
      p += 2;
    } else if (Compression == kCompressTrailBytes) {
      need(2);
      trail = GetLittleEndian<std::uint16_t>(p);
      p += 2;
    } else if (Compression == kCompressFull) {
      need(2);
      lead = p[0];
      trail = p[1];
      p += 2;
    }
    // Only a key with a zero run has its suffix split off; without one the suffix is simply the
    // end of the body. A stored trail of 0 therefore needs no special case below.
    const int tailLength = (trail > 0 && !Unique) ? static_cast<int>(kKeySuffixLength) : 0;
    // The parts left out and the suffix must fit into the key, and the first entry has no
    // predecessor to share a prefix with.
    if (lead + trail + tailLength > length || (i == 1 && lead > 0)) Owner->RaisePageError();
    const int stored = length - lead - trail;
    need(stored + 4);
    // The entry before is already unpacked, so its bytes can be taken directly; entries can only
    // be unpacked in order. With a unique 10-byte key, lead 4 and trail 3, bytes 0-3 come from
    // there, the 3 stored bytes fill 4-6 and zeros fill 7-9.
    if (lead > 0) std::memcpy(k, Entry(i - 1), static_cast<std::size_t>(lead));
    const int body = stored - tailLength;
    std::memcpy(k + lead, p, static_cast<std::size_t>(body));
    ZeroBytes(k + lead + body, static_cast<std::size_t>(trail));
    std::memcpy(k + lead + body + trail, p + body, static_cast<std::size_t>(tailLength));
    p += stored;
    PutLittleEndian<std::int32_t>(k + length + kValueOffset, GetLittleEndian<std::int32_t>(p));
    PutLittleEndian<std::int32_t>(k + length + kCountOffset, 0);
    p += 4;
  }
  // The loop does not fill the entries' lead and trail fields. They and UsedBytes are worked out
  // from the keys here, so that a later RecompressFrom or Store finds them set.
  Recompress();
}

void TPage::Store(std::uint8_t* Buffer) {
  // Clears the whole image first, so the space behind the last entry holds zeros and not the
  // buffer's former content.
  std::memset(Buffer, 0, kIndexPageSize);
  Buffer[0] = PageType;
  // A freed page is written without entries, even if some are still in memory.
  const int count = Free ? 0 : EntryCount;
  PutLittleEndian<std::uint16_t>(Buffer + 1, static_cast<std::uint16_t>(count));
  PutLittleEndian<std::int32_t>(Buffer + 3, Previous);
  PutLittleEndian<std::int32_t>(Buffer + 7, Next);
  const bool compressed = IsCompressedLeaf() && count > 0;
  PutLittleEndian<std::uint16_t>(Buffer + 11, compressed ? UsedBytes : 0);
  std::uint8_t* p = Buffer + kPageHeaderSize;
  const std::uint8_t* end = p + kPagePayloadSize;
  const int length = KeyLength;
  const int fixed = IsLeaf() ? length + 4 : length + 8;
  // Checked before the first entry is written, as the loops below do not test the room for each
  // one. For a compressed leaf this relies on UsedBytes matching the lead and trail now in the
  // entries.
  if (compressed ? UsedBytes > kPagePayloadSize
                 : std::int64_t{count} * fixed > kPagePayloadSize) {
    Owner->RaisePageError();
  }
  if (!compressed) {
    // Entries are stored as they are kept, without the counts a page never
    // stores: one strided pass, as the load's.
    const auto size = static_cast<std::size_t>(fixed);
    MoveStrided(p, size, entries_, EntrySize(), size, count);
    if (Owner->Owner().Encrypted()) ScrambleTableData(Buffer, kIndexPageSize);
    return;
  }
  for (int i = 1; i <= count; ++i) {
    const std::uint8_t* k = Entry(i);
    const int lead = GetLittleEndian<std::uint16_t>(k + length + kLeadOffset);
    const int trail = GetLittleEndian<std::uint16_t>(k + length + kTrailOffset);
    if (Compression == kCompressDupBytes) {
      PutLittleEndian<std::uint16_t>(p, static_cast<std::uint16_t>(lead));
    } else if (Compression == kCompressTrailBytes) {
      PutLittleEndian<std::uint16_t>(p, static_cast<std::uint16_t>(trail));
    } else {
      p[0] = static_cast<std::uint8_t>(lead);
      p[1] = static_cast<std::uint8_t>(trail);
    }
    p += 2;
    const int tailLength = (trail > 0 && !Unique) ? static_cast<int>(kKeySuffixLength) : 0;
    const int body = length - lead - trail - tailLength;
    CopyShort(p, k + lead, static_cast<std::size_t>(body));
    // Skips the zero run: the suffix is taken from the key's end and written straight after the
    // body, where Load expects it.
    if (tailLength > 0) std::memcpy(p + body, k + length - kKeySuffixLength, kKeySuffixLength);
    p += body + tailLength;
    std::memcpy(p, k + length + kValueOffset, 4);
    p += 4;
  }
  if (p > end) Owner->RaisePageError();
  if (Owner->Owner().Encrypted()) ScrambleTableData(Buffer, kIndexPageSize);
}

// --- Entries ---

std::int32_t TPage::SubtreeCountAt(int Position) const {
  if (IsLeaf()) return 1;
  return GetLittleEndian<std::int32_t>(Entry(Position) + KeyLength + kCountOffset);
}

std::int32_t TPage::SubtreeCount() const {
  if (IsLeaf()) return 1;
  return EntryCount ? SubtreeCountAt(KeyPosition) : 0;
}

std::int32_t TPage::ScanSubtreeCount() const {
  if (IsLeaf()) return 1;
  return EntryCount ? SubtreeCountAt(ScanPosition) : 0;
}

void TPage::SetValue(std::int32_t V) {
  PutLittleEndian<std::int32_t>(Entry(KeyPosition) + KeyLength + kValueOffset, V);
  Dirty = true;
}

void TPage::SetSubtreeCount(std::int32_t Count) {
  SetSubtreeCountAt(KeyPosition, Count);
}

void TPage::SetSubtreeCountAt(int Position, std::int32_t Count) {
  // Leaf entries keep no count, so the call changes nothing there and does not mark the page
  // dirty.
  if (IsLeaf()) return;
  PutLittleEndian<std::int32_t>(Entry(Position) + KeyLength + kCountOffset, Count);
  Dirty = true;
}

std::int32_t TPage::TotalCount() const {
  // For a leaf the number of its entries, for an inner page the sum of its subtree counts. Either
  // way this is the count the parent's entry for this page should hold.
  return CountBefore(EntryCount + 1);
}

std::int32_t TPage::CountBefore(int Position) const {
  // With subtree counts 40, 35 and 50, CountBefore(3) is 75 on an inner page; on a leaf it is 2,
  // as each entry counts for itself.
  if (IsLeaf()) return std::max(Position - 1, 0);
  const int entries = std::min(Position - 1, static_cast<int>(EntryCount));
  if (entries <= 0) return 0;
  // The counts of the entries before Position, summed as unsigned words: the
  // same wrapping sum as AddCount, without a check per entry. Four sums let
  // the additions overlap.
  const std::size_t step = EntrySize();
  const std::uint8_t* at = entries_ + KeyLength + kCountOffset;
  std::uint32_t sums[4] = {};
  int i = 0;
  for (; i + 3 < entries; i += 4, at += 4 * step) {
    sums[0] += LoadWord(at);
    sums[1] += LoadWord(at + step);
    sums[2] += LoadWord(at + 2 * step);
    sums[3] += LoadWord(at + 3 * step);
  }
  for (; i < entries; ++i, at += step) sums[0] += LoadWord(at);
  return static_cast<std::int32_t>(sums[0] + sums[1] + sums[2] + sums[3]);
}

void TPage::SetKeyAtKeyPosition(const std::uint8_t* Key) {
  std::memmove(Entry(KeyPosition), Key, KeyLength);
  // The following entry's shared prefix depends on this key as well, so the lengths cannot be kept
  // when a key is replaced.
  if (IsCompressedLeaf()) Recompress();
  Dirty = true;
}

// --- Searches ---

namespace {

// The order of unsigned bytes, as memcmp gives it: eight bytes at a time,
// then one by one (keys are short: a call to memcmp costs more).
int CompareBytesInPlace(const std::uint8_t* A, const std::uint8_t* B, std::size_t Length) {
  std::size_t i = 0;
  for (; i + 8 <= Length; i += 8) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, A + i, sizeof a);
    std::memcpy(&b, B + i, sizeof b);
    if (a == b) continue;
    // A little-endian load makes the first byte the least significant. Bytes 00 01 would load as
    // 256 and 01 00 as 1, the wrong way round; swapped, the first byte weighs most, as in memcmp.
    if constexpr (std::endian::native == std::endian::little) {
      a = __builtin_bswap64(a);
      b = __builtin_bswap64(b);
    }
    return a < b ? -1 : 1;
  }
  for (; i < Length; ++i) {
    if (A[i] != B[i]) return A[i] < B[i] ? -1 : 1;
  }
  return 0;
}

// The cursor's comparison of keys of one page's length, made once per
// search: where the order is the bytes' own, the keys are compared in place
// without a call through the cursor per probe.
class TKeyComparer {
 public:
  TKeyComparer(const TIndexCursor& Cursor, std::size_t Length)
      : cursor_(Cursor), length_(Length), bytes_(Cursor.KeyByteOrder()) {}

  // -1, 0 or 1, as TIndexCursor::CompareKeys answers.
  int operator()(const std::uint8_t* A, const std::uint8_t* B) const {
    // 0 stands for an order that only the cursor's own comparison knows. A negative value is a
    // descending index, where the byte order is turned round.
    if (bytes_ == 0) return cursor_.CompareKeys(A, B, length_);
    const int sign = CompareBytesInPlace(A, B, length_);
    return bytes_ > 0 ? sign : -sign;
  }

 private:
  const TIndexCursor& cursor_;
  std::size_t length_;
  int bytes_;
};

}  // namespace

int TPage::CountEntriesBelow(const TIndexCursor& Cursor, const std::uint8_t* Key,
                             bool OrEqual) const {
  const TKeyComparer compare(Cursor, KeyLength);
  // Halving that remembers the last entry known to qualify; the keys must be in the cursor's
  // order. For keys 10, 20, 20, 30 and Key 20 the answer is 1, or 3 with OrEqual. 0 means that no
  // entry qualifies.
  int low = 1;
  int high = EntryCount;
  int found = 0;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = compare(KeyAt(middle), Key);
    if (c < 0 || (OrEqual && c == 0)) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

int TPage::CountNotAboveFromLast(const TIndexCursor& Cursor, const std::uint8_t* Key,
                                 bool& LastEqual) const {
  LastEqual = false;
  if (EntryCount == 0) return 0;
  // Keys added in ascending order (numbers, dates, auto-increment values)
  // land after the last entry of every page on their path: one comparison
  // tells, where the search takes one per halving.
  const TKeyComparer compare(Cursor, KeyLength);
  const int c = compare(KeyAt(EntryCount), Key);
  if (c <= 0) {
    LastEqual = c == 0;
    return EntryCount;
  }
  // The last entry is known to lie above Key, so the search leaves it out. LastEqual stays false
  // here, even if an equal key is found further down.
  int low = 1;
  int high = EntryCount - 1;
  int found = 0;
  while (low <= high) {
    const int middle = (low + high) / 2;
    if (compare(KeyAt(middle), Key) <= 0) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

bool TPage::FindExact(const TIndexCursor& Cursor, const std::uint8_t* Key) {
  bool lastEqual = false;
  const int position = CountNotAboveFromLast(Cursor, Key, lastEqual);
  // On an inner page this is the child to descend into. A key below every entry still leads to the
  // first child, hence at least 1.
  KeyPosition = static_cast<std::uint16_t>(std::max(position, 1));
  if (!IsLeaf() || position < 1) return false;
  // Position is the last entry not above Key, so only that one can be equal. If it is the page's
  // last entry, LastEqual already holds the answer; otherwise one more comparison is needed.
  return (position == EntryCount && lastEqual) ||
         (position < EntryCount && TKeyComparer(Cursor, KeyLength)(KeyAt(position), Key) == 0);
}

void TPage::FindInsertPosition(const TIndexCursor& Cursor, const std::uint8_t* Key) {
  bool lastEqual = false;
  // InsertEntry puts the new entry behind KeyPosition: for keys 10, 20, 20, 30 and Key 20 this
  // gives 3, and the new entry becomes the fourth. 0 means that it opens the page.
  KeyPosition = static_cast<std::uint16_t>(CountNotAboveFromLast(Cursor, Key, lastEqual));
}

void TPage::FindDeletePosition(const TIndexCursor& Cursor, const std::uint8_t* Key) {
  bool lastEqual = false;
  // Lands on the last entry not above Key without saying whether it is equal; the caller has to
  // check. At least 1, so that on an inner page it names a child.
  KeyPosition = static_cast<std::uint16_t>(std::max(CountNotAboveFromLast(Cursor, Key, lastEqual), 1));
}

bool TPage::SeekOrdinal(const TIndexCursor& Cursor, const std::uint8_t* Key, bool FirstAtOrAbove,
                        std::int32_t& Ordinal) {
  if (EntryCount == 0) {
    ScanPosition = 1;
    return false;
  }
  int position;
  if (IsLeaf() && FirstAtOrAbove) {
    // With every key below Key there is no entry at or above it, and the place is the last entry
    // instead. The result is then false, as that key is not equal.
    position = std::min<int>(CountEntriesBelow(Cursor, Key, false) + 1, EntryCount);
  } else {
    position = std::max(CountEntriesBelow(Cursor, Key, true), 1);
  }
  ScanPosition = static_cast<std::uint16_t>(position);
  // Ordinal comes in as the ordinal of this page's first entry and goes out as that of the place
  // found. A leaf that starts at ordinal 41 gives 43 for its third entry.
  Ordinal = AddCount(Ordinal, CountBefore(position));
  return TKeyComparer(Cursor, KeyLength)(KeyAt(position), Key) == 0;
}

bool TPage::SeekFirstAtOrAbove(const TIndexCursor& Cursor, const std::uint8_t* Key,
                               std::int32_t& Ordinal) {
  return SeekOrdinal(Cursor, Key, true, Ordinal);
}

bool TPage::SeekLastAtOrBelow(const TIndexCursor& Cursor, const std::uint8_t* Key,
                              std::int32_t& Ordinal) {
  return SeekOrdinal(Cursor, Key, false, Ordinal);
}

void TPage::SeekFirst(std::int32_t& Ordinal) {
  ScanPosition = 1;
  // Set, not added to: nothing lies to the left of the path through the first entries.
  Ordinal = 1;
}

void TPage::SeekLast(std::int32_t& Ordinal) {
  ScanPosition = EntryCount;
  Ordinal = AddCount(Ordinal, CountBefore(EntryCount));
}

bool TPage::ScanToKey(const TIndexCursor& Cursor, const std::uint8_t* Low, const std::uint8_t* High,
                      bool StopAbove, std::int32_t& Ordinal) {
  // Ordinal takes the count of every entry the scan leaves behind.
  for (int i = 1; i <= EntryCount; ++i) {
    ScanPosition = static_cast<std::uint16_t>(i);
    const int low = Cursor.CompareKeys(KeyAt(i), Low, KeyLength);
    // On an inner page an equal key only names the child to go on with, so true is left to the
    // leaf.
    if (low == 0) return IsLeaf();
    if (low < 0 && i == EntryCount) return false;
    if (low > 0 && IsLeaf() && StopAbove) return false;
    if (low > 0 || Cursor.CompareKeys(KeyAt(i), High, KeyLength) > 0) {
      if (i > 1) {
        ScanPosition = static_cast<std::uint16_t>(i - 1);
        // The scan has gone one entry too far and steps back, taking that entry's count out again.
        // With first keys 10, 20, 30, counts 5, 6, 7 and Low 25, it adds 5 and 6, meets 30 and
        // takes 6 off: Ordinal grows by 5, for the second child.
        Ordinal = SubtractCount(Ordinal, SubtreeCountAt(i - 1));
      }
      return false;
    }
    Ordinal = AddCount(Ordinal, SubtreeCountAt(i));
  }
  return false;
}

int TPage::ConsecutiveRun(int Max, bool Forward) const {
  if (EntryCount == 0 || KeyPosition < 1 || KeyPosition > EntryCount) Owner->RaisePageError();
  // Counts how many neighbouring entries have record numbers that go up by one each, or down when
  // moving backward. From the first of 7, 8, 9, 20 the forward run is 3. The entry at KeyPosition
  // always counts, so the answer is at least 1.
  const std::int32_t first = ValueAt(KeyPosition);
  int run = 1;
  for (int i = KeyPosition; run < Max;) {
    i += Forward ? 1 : -1;
    if (i < 1 || i > EntryCount) break;
    if (ValueAt(i) != (Forward ? first + run : first - run)) break;
    ++run;
  }
  return run;
}

namespace {

bool Marked(const TRecordsBitmap& Bitmap, std::int32_t RecordNo) {
  // The range test must come first: a record number outside the bitmap counts as not marked and is
  // not looked up.
  return RecordNo >= 1 && RecordNo <= Bitmap.Size() && Bitmap.GetBit(RecordNo);
}

}  // namespace

bool TPage::SkipToMarked(const TRecordsBitmap& Bitmap, bool Forward, std::int32_t& Ordinal) {
  return SkipEntries(nullptr, Bitmap, nullptr, Forward, Ordinal);
}

bool TPage::SkipToMarkedBounded(const TIndexCursor& Cursor, const TRecordsBitmap& Bitmap,
                                const std::uint8_t* Key, bool Forward, std::int32_t& Ordinal) {
  return SkipEntries(&Cursor, Bitmap, Key, Forward, Ordinal);
}

bool TPage::SkipEntries(const TIndexCursor* Cursor, const TRecordsBitmap& Bitmap,
                        const std::uint8_t* Key, bool Forward, std::int32_t& Ordinal) {
  const int step = Forward ? 1 : -1;
  while (ScanPosition >= 1 && ScanPosition <= EntryCount) {
    if (Key != nullptr) {
      const int c = Cursor->CompareKeys(KeyAt(ScanPosition), Key, KeyLength);
      if (Forward ? c > 0 : c < 0) return false;
    }
    if (Marked(Bitmap, ValueAt(ScanPosition))) return true;
    // Moved even when the page ends with this entry. If a leaf holds ordinals 41-43 and nothing
    // from 42 on is marked, the answer is false with Ordinal 44, the first entry of the next leaf,
    // while ScanPosition stays on the last entry here. Stopping at the bound Key leaves Ordinal at
    // the entry beyond it.
    Ordinal = AddCount(Ordinal, step);
    const int next = ScanPosition + step;
    if (next < 1 || next > EntryCount) return false;
    ScanPosition = static_cast<std::uint16_t>(next);
  }
  return false;
}

bool TPage::MarkRange(const TIndexCursor& Cursor, TRecordsBitmap& Bitmap, const std::uint8_t* Key) {
  // Starts at ScanPosition but does not move it. True means that the page ended before a key above
  // Key was met, so the range may go on in the next leaf; false means that it ended here.
  for (int i = std::max<int>(ScanPosition, 1); i <= EntryCount; ++i) {
    if (Cursor.CompareKeys(KeyAt(i), Key, KeyLength) > 0) return false;
    const std::int32_t record = ValueAt(i);
    if (record >= 1 && record <= Bitmap.Size()) Bitmap.SetBit(record);
  }
  return true;
}

void TPage::Assign(const TPage& Other) {
  // The key length decides the entry size, so it must be taken over before room is made and
  // entries are copied. PinCount, Older and Newer are not copied: they belong to this object, not
  // to its content.
  KeyLength = Other.KeyLength;
  EnsureEntries(Other.EntryCount);
  std::memcpy(entries_, Other.entries_, static_cast<std::size_t>(Other.EntryCount) * EntrySize());
  Owner = Other.Owner;
  Dirty = Other.Dirty;
  PagePosition = Other.PagePosition;
  Parent = Other.Parent;
  UsedBytes = Other.UsedBytes;
  EntryCount = Other.EntryCount;
  KeyPosition = Other.KeyPosition;
  ScanPosition = Other.ScanPosition;
  IndexSlot = Other.IndexSlot;
  Descending = Other.Descending;
  Unique = Other.Unique;
  Compression = Other.Compression;
  Previous = Other.Previous;
  Next = Other.Next;
  PageType = Other.PageType;
  Free = Other.Free;
}

// --- Changes with tree upkeep ---

TPagePin TPage::GetParent(TIndexCursor& Cursor) {
  if (Parent == 0) Owner->RaisePageError();
  TPagePin parent = RequirePage(*Owner, Cursor, Parent);
  // The parent must still stand on the entry for this page. Code that moves a parent's KeyPosition
  // has to put it back before a child climbs through it again.
  if (parent->IsLeaf() || parent->KeyPosition < 1 || parent->KeyPosition > parent->EntryCount ||
      parent->Value() != PagePosition) {
    Owner->RaisePageError();
  }
  return parent;
}

void TPage::PropagateFirstKey(TIndexCursor& Cursor) {
  TPage* page = this;
  TPagePin held;
  // An inner entry carries the first key of its child. A new first key goes into the parent's
  // entry, and further up only while that entry is itself the parent's first. If the parent stands
  // on entry 3, one step is enough.
  while (page->Parent != 0 && page->EntryCount > 0) {
    TPagePin parent = page->GetParent(Cursor);
    parent->SetKeyAtKeyPosition(page->KeyAt(1));
    // Keeps the parent pinned while page points to it in the next round.
    held = std::move(parent);
    page = held.Get();
    if (page->KeyPosition != 1) break;
  }
}

void TPage::InsertEntry(TIndexCursor& Cursor, const std::uint8_t* Key, std::int32_t SubtreeCount,
                        std::int32_t Value) {
  if (KeyPosition > EntryCount) Owner->RaisePageError();
  const int position = KeyPosition + 1;
  MakeRoom(position, 1);
  SetEntry(position, Key, Value, SubtreeCount);
  // The new entry becomes the current one. When a child's split inserts here, that is the entry of
  // the new right page.
  KeyPosition = static_cast<std::uint16_t>(position);
  if (IsCompressedLeaf()) RecompressFrom(position);
  Dirty = true;
  // Must come before the split, which updates only the count of this page's entry in the parent
  // and not its key.
  if (position == 1) PropagateFirstKey(Cursor);
  if (Overflows()) Split(Cursor);
}

bool TPage::AppendEntry(const std::uint8_t* Key, std::int32_t Value, std::int32_t SubtreeCount,
                        int Budget) {
  const int position = EntryCount + 1;
  MakeRoom(position, 1);
  SetEntry(position, Key, Value, SubtreeCount);
  if (IsCompressedLeaf()) {
    // MakeRoom has already counted the entry, and only its own size is added, so a bulk load does
    // not measure the page again for each entry. Budget limits compressed leaves only; for other
    // pages the caller must watch the count.
    const int used = UsedBytes + PackedSize(position);
    if (used > Budget) {
      // Takes the entry back by lowering the count; UsedBytes was not touched yet, so the page is
      // as before.
      EntryCount = static_cast<std::uint16_t>(EntryCount - 1);
      return false;
    }
    UsedBytes = static_cast<std::uint16_t>(used);
  }
  Dirty = true;
  return true;
}

void TPage::Split(TIndexCursor& Cursor) {
  // Read now, because the page's type is changed below before the root case is handled.
  const bool wasRoot = IsRoot();
  TPage* right = nullptr;
  Owner->AllocatePage(Cursor, right);
  TPagePin rightPin(*Owner, right);
  const int total = EntryCount;
  // Of 7 entries, 4 stay and 3 move to the new right page.
  const int moved = total / 2;
  const int kept = total - moved;
  right->EnsureEntries(moved);
  std::memcpy(right->entries_, Entry(kept + 1), static_cast<std::size_t>(moved) * EntrySize());
  right->EntryCount = static_cast<std::uint16_t>(moved);
  EntryCount = static_cast<std::uint16_t>(kept);
  PageType = right->PageType = IsLeaf() ? kLeafPage : kInnerPage;
  right->Previous = PagePosition;
  right->Next = Next;
  if (Next != 0) {
    TPagePin neighbour = RequirePage(*Owner, Cursor, Next);
    neighbour->Previous = right->PagePosition;
    neighbour->Dirty = true;
  }
  Next = right->PagePosition;
  right->Parent = Parent;
  if (IsCompressedLeaf()) {
    // The right half's first entry has lost its predecessor and must store its prefix again, so
    // the two sizes can add up to more than before.
    Recompress();
    right->Recompress();
    // The halves hold equal counts; move the cut until both fit.
    while (UsedBytes > kPagePayloadSize && EntryCount > 1) {
      // Moves the cut by one entry at a time. Both halves are measured again each round, since the
      // entry that opens the right page is stored without a shared prefix.
      right->MakeRoom(1, 1);
      std::memcpy(right->Entry(1), Entry(EntryCount), EntrySize());
      --EntryCount;
      Recompress();
      right->Recompress();
    }
    while (right->UsedBytes > kPagePayloadSize && right->EntryCount > 1) {
      EnsureEntries(EntryCount + 1);
      std::memcpy(Entry(EntryCount + 1), right->Entry(1), EntrySize());
      ++EntryCount;
      right->RemoveEntries(1, 1);
      Recompress();
      right->Recompress();
    }
    if (UsedBytes > kPagePayloadSize || right->UsedBytes > kPagePayloadSize) {
      Owner->RaisePageError();
    }
  }
  Dirty = right->Dirty = true;
  if (wasRoot) {
    // The tree grows by one level. The old root keeps its position as the left half, and the new
    // page above it holds one entry for each half.
    TPage* root = nullptr;
    Owner->AllocatePage(Cursor, root);
    TPagePin rootPin(*Owner, root);
    root->PageType = kRootInnerPage;
    root->EnsureEntries(2);
    root->EntryCount = 2;
    root->SetEntry(1, KeyAt(1), PagePosition, TotalCount());
    root->SetEntry(2, right->KeyAt(1), right->PagePosition, right->TotalCount());
    root->Dirty = true;
    Owner->SetRootPage(IndexSlot, root->PagePosition);
    Parent = right->Parent = root->PagePosition;
    return;
  }
  TPagePin parent = GetParent(Cursor);
  // The entry for this page must lose what moved before the right half gets its own. For 101 leaf
  // entries, 101 becomes 51 and the new entry gets 50, so the sum seen further up does not change.
  // The insert may split the parent in turn.
  parent->SetSubtreeCount(TotalCount());
  parent->InsertEntry(Cursor, right->KeyAt(1), right->TotalCount(), right->PagePosition);
}

void TPage::DeleteEntry(TIndexCursor& Cursor) {
  const int position = KeyPosition;
  if (position < 1 || position > EntryCount) Owner->RaisePageError();
  RemoveEntries(position, 1);
  if (KeyPosition > EntryCount) KeyPosition = EntryCount;
  // The entry that moved up into this place has a new predecessor, so its shared prefix may
  // differ.
  if (IsCompressedLeaf()) RecompressFrom(position);
  Dirty = true;
  // An emptied page has no first key to pass on; its entry in the parent is dealt with below.
  if (EntryCount > 0 && position == 1) PropagateFirstKey(Cursor);
  if (IsCompressedLeaf()) {
    // A compressed leaf is not merged or refilled: it stays in the tree until its last entry goes.
    if (EntryCount == 0) FreeEmptyCompressedLeaf(Cursor);
    return;
  }
  if (IsRoot()) {
    if (EntryCount == 0) {
      Owner->SetRootPage(IndexSlot, 0);
      Owner->FreePage(Cursor, this);
    } else if (PageType == kRootInnerPage && EntryCount == 1) {
      CollapseRoot(Cursor);
    }
    return;
  }
  // With a Capacity of 100, a page left with 50 entries stays as it is, and one with 49 is
  // rebalanced.
  if (EntryCount >= Capacity() / 2) return;
  Rebalance(Cursor);
}

void TPage::FreeEmptyCompressedLeaf(TIndexCursor& Cursor) {
  if (PageType == kRootLeafPage) {
    Owner->SetRootPage(IndexSlot, 0);
    Owner->FreePage(Cursor, this);
    return;
  }
  // The parent is fetched and the neighbours are joined while this page's fields are still valid.
  // After FreePage only the pinned parent is used; it still stands on this page's entry, which its
  // DeleteEntry removes.
  TPagePin parent = GetParent(Cursor);
  Unlink(Cursor);
  Owner->FreePage(Cursor, this);
  parent->DeleteEntry(Cursor);
}

void TPage::Unlink(TIndexCursor& Cursor) {
  if (Previous != 0) {
    TPagePin left = RequirePage(*Owner, Cursor, Previous);
    left->Next = Next;
    left->Dirty = true;
  }
  if (Next != 0) {
    TPagePin right = RequirePage(*Owner, Cursor, Next);
    right->Previous = Previous;
    right->Dirty = true;
  }
  Previous = Next = 0;
}

// The root's only child takes its place and the tree loses a level. The child had no neighbours,
// so its links become 0. If it is an inner page with a single entry, the same is done again.
void TPage::CollapseRoot(TIndexCursor& Cursor) {
  TPagePin child = RequirePage(*Owner, Cursor, ValueAt(1));
  child->PageType = child->IsLeaf() ? kRootLeafPage : kRootInnerPage;
  child->Parent = 0;
  child->Previous = child->Next = 0;
  child->Dirty = true;
  Owner->SetRootPage(IndexSlot, child->PagePosition);
  Owner->FreePage(Cursor, this);
  if (child->PageType == kRootInnerPage && child->EntryCount == 1) child->CollapseRoot(Cursor);
}

void TPage::Rebalance(TIndexCursor& Cursor) {
  TPagePin parent = GetParent(Cursor);
  const int position = parent->KeyPosition;
  // An only child has no neighbour to work with; its parent is a root that
  // the next delete collapses.
  if (parent->EntryCount < 2) return;
  // The left neighbour is used where there is one; only a first child turns to the right.
  const bool withRight = position == 1;
  const int neighbourPosition = withRight ? 2 : position - 1;
  const std::int32_t neighbourPage = parent->ValueAt(neighbourPosition);
  // The sibling links and the parent must agree on the neighbour before entries move between the
  // pages.
  if (neighbourPage != (withRight ? Next : Previous)) Owner->RaisePageError();
  TPagePin neighbour = RequirePage(*Owner, Cursor, neighbourPage);
  TPage* left = withRight ? this : neighbour.Get();
  TPage* right = withRight ? neighbour.Get() : this;
  const int leftPosition = withRight ? 1 : position - 1;
  const int total = EntryCount + neighbour->EntryCount;
  // Below Capacity, not at it, so the merged page can take one more entry without a split. With a
  // Capacity of 100, 49 and 50 entries merge, while 49 and 51 are shared out as 50 and 50.
  if (total < Capacity()) {
    // Merge into the neighbour; this page leaves the tree.
    if (withRight) {
      // MakeRoom raises the count itself; the other branch appends and has to set it by hand.
      right->MakeRoom(1, EntryCount);
      std::memcpy(right->entries_, entries_, static_cast<std::size_t>(EntryCount) * EntrySize());
    } else {
      left->EnsureEntries(total);
      std::memcpy(left->Entry(left->EntryCount + 1), entries_,
                  static_cast<std::size_t>(EntryCount) * EntrySize());
      left->EntryCount = static_cast<std::uint16_t>(total);
    }
    neighbour->Dirty = true;
    Unlink(Cursor);
    Owner->FreePage(Cursor, this);
    // The parent first moves to the neighbour's entry to renew its key and count, then back to
    // this page's entry, because DeleteEntry removes the one at KeyPosition. That delete may leave
    // the parent underfilled and rebalance it too.
    parent->KeyPosition = static_cast<std::uint16_t>(neighbourPosition);
    parent->SetKeyAtKeyPosition(neighbour->KeyAt(1));
    parent->SetSubtreeCount(neighbour->TotalCount());
    parent->KeyPosition = static_cast<std::uint16_t>(position);
    parent->DeleteEntry(Cursor);
    return;
  }
  // Share the entries of both pages in key order.
  const int leftCount = withRight ? total / 2 : (total + 1) / 2;
  // An odd entry goes to the neighbour: of 101, this page gets 50 on whichever side it lies.
  if (left->EntryCount > leftCount) {
    const int shift = left->EntryCount - leftCount;
    right->MakeRoom(1, shift);
    std::memcpy(right->entries_, left->Entry(leftCount + 1),
                static_cast<std::size_t>(shift) * EntrySize());
    left->EntryCount = static_cast<std::uint16_t>(leftCount);
  } else if (left->EntryCount < leftCount) {
    const int shift = leftCount - left->EntryCount;
    left->EnsureEntries(leftCount);
    std::memcpy(left->Entry(left->EntryCount + 1), right->entries_,
                static_cast<std::size_t>(shift) * EntrySize());
    left->EntryCount = static_cast<std::uint16_t>(leftCount);
    right->RemoveEntries(1, shift);
  }
  left->Dirty = right->Dirty = true;
  // Both entries are renewed, as entries moved across the border change the right page's first key
  // and both counts. SetKeyAtKeyPosition and SetSubtreeCount work at KeyPosition, so it is moved
  // to each in turn.
  parent->KeyPosition = static_cast<std::uint16_t>(leftPosition + 1);
  parent->SetKeyAtKeyPosition(right->KeyAt(1));
  parent->SetSubtreeCount(right->TotalCount());
  parent->KeyPosition = static_cast<std::uint16_t>(leftPosition);
  parent->SetKeyAtKeyPosition(left->KeyAt(1));
  parent->SetSubtreeCount(left->TotalCount());
  // The left entry is then the parent's first key, which the levels above hold as well.
  if (leftPosition == 1) parent->PropagateFirstKey(Cursor);
}

}  // namespace norvik
