/*
 * Manages the header of an index file, held in memory as one byte image with a change counter at
 * its start and a fixed-size descriptor per index slot. Slot 0 is the primary index, slots from 1
 * up to the secondary count are the named ones, and kDeletedSlotsIndex holds "Sys Deleted".
 * Setters edit the image and mark it changed; WriteHeader later stores it with a raised counter,
 * which ReadHeaderIfChanged compares to notice another process's change. Open checks only the
 * index count, because the full check in ValidateHeader needs the table's field list.
 */
#include "engine/storage/index_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/storage/btree_page.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/engine_utils.h"
#include "engine/storage/field_types.h"
#include "engine/storage/scramble.h"
#include "engine/storage/text_utils.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// Offsets within an index descriptor.
constexpr int kNameOffset = 0;
// One length byte and up to 30 characters.
constexpr int kNameSize = 31;
constexpr int kMaxIndexNameLength = 30;
constexpr int kKeyLengthOffset = 31;
constexpr int kDescendingOffset = 33;
constexpr int kCaseOffset = 34;
constexpr int kUniqueOffset = 35;
constexpr int kCompressionOffset = 36;
constexpr int kFieldCountOffset = 37;
// One byte per key field, 38 to 53, which makes room for 16 fields.
constexpr int kFieldDescendingOffset = 38;
// Two bytes per key field, 54 to 85. Field numbers count from 1, and a 0 ends the list.
constexpr int kFieldNumbersOffset = 54;
// Root and free list head are byte positions in the file, not page ordinals; 0 means there is
// none.
constexpr int kRootPageOffset = 86;
constexpr int kFreePageOffset = 90;
constexpr int kReservedOffset = 94;
static_assert(kNameOffset + kNameSize == kKeyLengthOffset, "the name field ends at the key length");

constexpr std::size_t kMaxKeyFieldsBytes = kMaxKeyFieldsLength;

std::string LoadShortString(const std::uint8_t* P, int MaxLength) {
  // The length byte comes from the file, so it is capped: a stored 200 with a maximum of 30 yields
  // 30 characters instead of running into the next descriptor fields.
  const int length = std::min<int>(P[0], MaxLength);
  return std::string(reinterpret_cast<const char*>(P + 1), static_cast<std::size_t>(length));
}

void StoreShortString(std::uint8_t* P, std::string_view S, int MaxLength) {
  const auto length = std::min<std::size_t>(S.size(), static_cast<std::size_t>(MaxLength));
  // The whole field is zeroed first so that no tail of a longer former name stays behind the new
  // one.
  std::memset(P, 0, static_cast<std::size_t>(MaxLength) + 1);
  P[0] = static_cast<std::uint8_t>(length);
  std::memcpy(P + 1, S.data(), length);
}

// A secondary index name must start with a letter, "_" or a byte 129..254.
bool ValidIndexNameStart(std::string_view TrimmedName) {
  return !TrimmedName.empty() && IsIdentStartChar(TrimmedName.front());
}

}  // namespace

// A null Table is replaced by the built-in default owner, so the other methods use owner_ without
// a null check.
TIndexFile::TIndexFile(TTableFileOwner* Table, TFileList* Registry)
    : TFileHandler(Registry), owner_(Table != nullptr ? Table : &defaultOwner_) {
  cacheStore_ = std::make_unique<TSlotCache[]>(kIndexSlotCount);
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    caches_[static_cast<std::size_t>(slot)] = &cacheStore_[slot];
  }
}

TIndexFile::~TIndexFile() {
  DropAllSlots();
  // The list hands out untyped pointers; the cast is needed for the page's own destructor to run.
  for (int i = spare_.Count() - 1; i >= 0; --i) delete static_cast<TPage*>(spare_.Get(i));
  spare_.Clear();
  EngineFreeMem(ioBuffer_);
}

std::string TIndexFile::TableName() const {
  return ExtractBareTableName(FileName);
}

void TIndexFile::RaisePageError() const {
  RaiseEngineError(kIndexPagesCorrupt, TableName());
}

// Guards the descriptor arithmetic. A slot above the secondary count still passes, since unused
// slots have descriptors too and are read and written when indexes are added or removed.
void TIndexFile::CheckSlot(int Slot) const {
  if (Slot < 0 || Slot >= kIndexSlotCount) RaiseEngineError(kHeaderCorrupt, TableName());
}

// --- File and header ---

void TIndexFile::CreateFile() {
  TFileHandler::CreateFile();
  header_.fill(0);
  header_[kFileVersionOffset] = kIndexFileVersion;
  // No page exists yet, so the first one will be placed directly behind the header.
  SetHeaderInt(kNextPageOffset, kIndexHeaderSize);
  TIndexDef deleted;
  deleted.IndexName = kDeletedSlotsIndexName;
  // ValidateHeader insists on this length for "Sys Deleted": one byte for the flag and four for
  // the auto-increment value.
  deleted.KeyLength = 5;
  WriteDef(kDeletedSlotsIndex, deleted);
  SetChanged();
}

void TIndexFile::Open() {
  if (IsOpen()) return;
  TFileHandler::Open();
  try {
    ReadHeader();
    if (SecondaryIndexCount() > 32) RaiseEngineError(kHeaderCorrupt, TableName());
  } catch (...) {
    // Closed again on failure, so that an open file is one whose header was read.
    TFileHandler::Close();
    throw;
  }
}

void TIndexFile::Close() {
  DropAllSlots();
  if (IsOpen()) TFileHandler::Close();
}

void TIndexFile::ReadHeader() {
  // Read into a local image, so a failed read leaves the header in memory as it was.
  std::array<std::uint8_t, kIndexHeaderSize> image{};
  ReadAt(0, image.data(), kIndexHeaderSize);
  if (owner_->Encrypted()) UnscrambleTableData(image.data(), kIndexHeaderSize);
  header_ = image;
  // The changed mark is itself a byte of the image and WriteHeader stores it before clearing it,
  // so a header fresh from the file may carry it set.
  header_[kHeaderChangedOffset] = 0;
}

bool TIndexFile::ReadHeaderIfChanged() {
  // Every lock and every transaction's start looks, and most find the
  // header as they left it: the counter alone is read first, the whole
  // header (a page) only when it moved. A scrambled header is read whole.
  if (!owner_->Encrypted()) {
    std::array<std::uint8_t, 4> counter{};
    ReadAt(0, counter.data(), static_cast<std::int32_t>(counter.size()));
    if (GetLittleEndian<std::int32_t>(counter.data()) == ChangeCount()) return false;
  }
  std::array<std::uint8_t, kIndexHeaderSize> image{};
  ReadAt(0, image.data(), kIndexHeaderSize);
  if (owner_->Encrypted()) UnscrambleTableData(image.data(), kIndexHeaderSize);
  // For a scrambled header this is the first comparison, because its counter can't be read on its
  // own. Past this point the stored header replaces the one in memory, including any change not
  // yet written.
  if (GetLittleEndian<std::int32_t>(image.data()) == ChangeCount()) return false;
  header_ = image;
  header_[kHeaderChangedOffset] = 0;
  return true;
}

void TIndexFile::WriteHeader(bool Force, bool FlushToDisk) {
  if (!Force && !IndexHeaderChanged()) return;
  // The counter is raised before the image is copied, so that the stored header carries the new
  // value, and the old one is kept for the failure path.
  const std::int32_t stored = ChangeCount();
  SetHeaderInt(0, RaisedChangeCount(stored));
  // Scrambling works on a copy; header_ itself stays readable for the rest of the class.
  std::array<std::uint8_t, kIndexHeaderSize> image = header_;
  if (owner_->Encrypted()) ScrambleTableData(image.data(), kIndexHeaderSize);
  try {
    WriteAt(0, image.data(), kIndexHeaderSize);
  } catch (...) {
    // The file keeps the old counter: a raised one in memory would make the
    // next change check take this header, still to be written, for another
    // process's change and reread it from the file.
    SetHeaderInt(0, stored);
    throw;
  }
  FlushIfForced(FlushToDisk);
  owner_->SetDataWritten();
  header_[kHeaderChangedOffset] = 0;
}

void TIndexFile::MarkHeaderChanged() {
  SetHeaderInt(0, RaisedChangeCount(ChangeCount()));
  SetChanged();
  if (owner_->InTransaction()) owner_->SetDataWritten();
}

// With false the decision is left to the owner's own setting.
void TIndexFile::FlushIfForced(bool FlushToDisk) {
  if (FlushToDisk || owner_->ForceBufferFlush()) Flush();
}

// Drops every page but keeps the index definitions. The header is changed in memory only and still
// has to be written.
void TIndexFile::Empty() {
  DropAllSlots();
  {
    const TFileLock lock(*this);
    Seek(kIndexHeaderSize, kSeekFromStart);
    Write(nullptr, 0);
  }
  FlushIfForced(false);
  header_[kFileVersionOffset] = kIndexFileVersion;
  SetHeaderInt(kNextPageOffset, kIndexHeaderSize);
  SetHeaderInt(kRecordCountOffset, 0);
  // Slots not in use are included: a free list left there by a removed index would otherwise be
  // taken over by AddSecondaryIndex and lead to pages that are gone. Root and free list must be 0
  // anyway once the next page position is back at the header's end, or ValidateHeader rejects the
  // file.
  for (int slot = 0; slot <= kDeletedSlotsIndex; ++slot) {
    PutLittleEndian<std::int32_t>(Descriptor(slot) + kRootPageOffset, 0);
    PutLittleEndian<std::int32_t>(Descriptor(slot) + kFreePageOffset, 0);
  }
  SetChanged();
}

void TIndexFile::SetHeaderInt(int Offset, std::int32_t Value) {
  PutLittleEndian<std::int32_t>(&header_[static_cast<std::size_t>(Offset)], Value);
}

// Checks the header against the table's fields, where Fields[0] describes field number 1. The
// first contradiction raises an error, and nothing is repaired.
void TIndexFile::ValidateHeader(std::span<const KeyFieldDesc> Fields) {
  if (FileVersion() != kIndexFileVersion) RaiseEngineError(kWrongFileVersion, TableName());
  const auto corrupt = [this] { RaiseEngineError(kHeaderCorrupt, TableName()); };
  const int secondaries = SecondaryIndexCount();
  if (secondaries > 32) corrupt();
  const std::int32_t next = NextPagePosition();
  // The next page position is where the file's pages end, so it can't lie inside the header or in
  // the middle of a page.
  if (next < kIndexHeaderSize || next % kIndexPageSize != 0) corrupt();
  for (int slot = 0; slot <= secondaries; ++slot) {
    const std::uint8_t* d = Descriptor(slot);
    const std::string name = LoadShortString(d + kNameOffset, kMaxIndexNameLength);
    if (slot == 0) {
      if (!name.empty()) corrupt();
      // The primary index has no name and must be unique, unless the table is marked as having
      // none.
      if (!NoPrimaryIndex() && d[kUniqueOffset] == 0) corrupt();
    } else {
      const std::string trimmed = UpperCase(Trim(name));
      if (!ValidIndexNameStart(trimmed)) corrupt();
      // Names are compared trimmed and without regard to case, the same way AddSecondaryIndex
      // looks for duplicates.
      for (int other = 1; other <= secondaries; ++other) {
        if (other != slot &&
            SameText(trimmed, Trim(LoadShortString(Descriptor(other), kMaxIndexNameLength)))) {
          corrupt();
        }
      }
    }
    if (d[kFieldCountOffset] > kMaxKeyFields) corrupt();
    std::size_t keyBytes = 0;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < kMaxKeyFields; ++i) {
      const std::uint16_t fieldNo = GetLittleEndian<std::uint16_t>(d + kFieldNumbersOffset + 2 * i);
      if (fieldNo == 0) break;
      ++listed;
      if (fieldNo > Fields.size()) {
        // Without a primary index the leftover field numbers of slot 0 build no key, so an unknown
        // one is passed over.
        if (slot == 0 && NoPrimaryIndex()) continue;
        corrupt();
      }
      const KeyFieldDesc& field = Fields[fieldNo - 1];
      if (field.FieldType == kFieldBlob) corrupt();
      // Each field takes one byte more than its data. Fields of 4 and 20 bytes give 5 + 21 = 26
      // key bytes.
      keyBytes += field.PhysicalSize + 1u;
    }
    if (keyBytes > kMaxKeyFieldsBytes) corrupt();
    if (keyBytes == 0 && !(slot == 0 && NoPrimaryIndex())) corrupt();
    // Keys are built from the listed fields and compared over the key length:
    // a length or field count that disagrees would overrun the key buffers.
    if (!(slot == 0 && NoPrimaryIndex())) {
      // Keys of a non-unique index carry a suffix, so the 26 bytes above are the full length only
      // for a unique index; otherwise kKeySuffixLength is added.
      const std::size_t expected = keyBytes + (d[kUniqueOffset] != 0 ? 0 : kKeySuffixLength);
      if (KeyLength(slot) != expected || d[kFieldCountOffset] != listed) corrupt();
    }
  }
  // "Sys Deleted" keys are the deleted flag and the auto-increment value.
  if (KeyLength(kDeletedSlotsIndex) != 5) corrupt();
  // Roots and free lists of every slot in use, "Sys Deleted" included.
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    if (slot > secondaries && slot != kDeletedSlotsIndex) continue;
    for (const std::int32_t page : {RootPage(slot), FreePageHead(slot)}) {
      // With no pages in the file, any root or free list is wrong. Otherwise a position must be
      // page aligned and at most one page before the end, since the last page starts there.
      if (next == kIndexHeaderSize) {
        if (page != 0) corrupt();
      } else if (page != 0 && (page < kIndexHeaderSize || page > next - kIndexPageSize ||
                               page % kIndexPageSize)) {
        corrupt();
      }
    }
  }
}

// --- Definitions ---

void TIndexFile::WriteDef(int Slot, const TIndexDef& Def) {
  // Replaces everything in the descriptor except the free list. The root page becomes 0, and the
  // RootPage and FreePageHead of Def are ignored, so an index defined this way starts without
  // pages.
  std::uint8_t* d = Descriptor(Slot);
  const std::int32_t freeHead = GetLittleEndian<std::int32_t>(d + kFreePageOffset);
  std::memset(d, 0, kIndexDescriptorSize);
  StoreShortString(d + kNameOffset, Def.IndexName, kMaxIndexNameLength);
  PutLittleEndian<std::uint16_t>(d + kKeyLengthOffset, Def.KeyLength);
  d[kDescendingOffset] = Def.Descending ? 1 : 0;
  d[kCaseOffset] = Def.CaseInsensitive ? 1 : 0;
  d[kUniqueOffset] = Def.Unique ? 1 : 0;
  d[kCompressionOffset] = Def.Compression;
  d[kFieldCountOffset] = Def.IndexFieldCount;
  for (std::size_t i = 0; i < kMaxKeyFields; ++i) {
    d[kFieldDescendingOffset + i] = Def.FieldDescending[i] ? 1 : 0;
    PutLittleEndian<std::uint16_t>(d + kFieldNumbersOffset + 2 * i, Def.FieldNumbers[i]);
  }
  // The free list belongs to the slot's pages, not to the definition.
  PutLittleEndian<std::int32_t>(d + kFreePageOffset, freeHead);
  SetChanged();
}

void TIndexFile::ClearSlot(int Slot) {
  // The secondary count is left alone; a caller that drops a slot from use has to lower it.
  std::uint8_t* d = Descriptor(Slot);
  // Name, key layout and root; the free list and reserved byte 95 stay.
  std::memset(d, 0, kFreePageOffset);
  d[kReservedOffset] = 0;
  std::memset(d + kReservedOffset + 2, 0, kIndexDescriptorSize - kReservedOffset - 2);
  SetChanged();
}

// Looks at Def.FieldTypes, which the caller must have filled in: a definition read back by
// IndexDef has zeros there, because descriptors don't store types.
void TIndexFile::CheckIndexFields(const TIndexDef& Def, std::string_view IndexName) const {
  for (std::size_t i = 0; i < kMaxKeyFields && i < Def.IndexFieldCount; ++i) {
    if (Def.FieldTypes[i] == kFieldBlob) {
      RaiseEngineError(kInvalidIndexFieldType, TableName(), {}, IndexName);
    }
  }
}

void TIndexFile::DefinePrimaryIndex(const TIndexDef& Def) {
  // A key length other than 0 is what marks the primary index as defined.
  if (GetLittleEndian<std::uint16_t>(Descriptor(0) + kKeyLengthOffset) != 0) {
    RaiseEngineError(kPrimaryAlreadyDefined, TableName());
  }
  if (Def.IndexFieldCount > kMaxKeyFields) RaiseEngineError(kIndexLimits, TableName());
  if (Def.IndexFieldCount == 0) {
    SetNoPrimaryIndex(true);
    return;
  }
  // Refused before anything changes, so that a failure leaves the table as it was.
  CheckIndexFields(Def, "Primary");
  header_[kNoPrimaryIndexOffset] = 0;
  // Name and uniqueness are forced on a copy, because ValidateHeader accepts slot 0 only unnamed
  // and unique.
  TIndexDef primary = Def;
  primary.IndexName.clear();
  primary.Unique = true;
  WriteDef(0, primary);
  PutLittleEndian<std::int32_t>(Descriptor(0) + kRootPageOffset, 0);
}

// Appends the index behind the existing ones; with three secondaries it goes to slot 4. All checks
// come before the first change, so a refused definition leaves the header untouched.
void TIndexFile::AddSecondaryIndex(const TIndexDef& Def) {
  const int count = SecondaryIndexCount();
  if (count >= kMaxSecondaryIndexes || Def.IndexFieldCount > kMaxKeyFields) {
    RaiseEngineError(kIndexLimits, TableName());
  }
  const std::string trimmed = Trim(Def.IndexName);
  if (trimmed.empty()) RaiseEngineError(kIndexNameMissing, TableName());
  if (!ValidIndexNameStart(trimmed)) {
    RaiseEngineError(kInvalidIndexName, TableName(), {}, Def.IndexName);
  }
  for (int slot = 1; slot <= count; ++slot) {
    if (SameText(trimmed, Trim(LoadShortString(Descriptor(slot), kMaxIndexNameLength)))) {
      RaiseEngineError(kIndexExists, TableName(), {}, Def.IndexName);
    }
  }
  CheckIndexFields(Def, Def.IndexName);
  const int slot = count + 1;
  header_[kSecondaryCountOffset] = static_cast<std::uint8_t>(slot);
  WriteDef(slot, Def);
  // The slot may hold a descriptor left behind by a removal, with the free
  // list of the removed index: the new index takes it over, unless it is a
  // copy of a list that an index in use still owns ("Sys Deleted" is copied
  // into slot 30 when the slots move down).
  const std::int32_t freeHead = FreePageHead(slot);
  // Two indexes sharing one free list could both take the same page and overwrite each other's
  // keys.
  for (int other = 0; freeHead != 0 && other < kIndexSlotCount; ++other) {
    if (other != slot && (other <= count || other == kDeletedSlotsIndex) &&
        FreePageHead(other) == freeHead) {
      SetFreePageHead(slot, 0);
    }
  }
}

// With Shift the later indexes move down and the count drops, so slot numbers held elsewhere for
// them become stale. Without it the slot is only emptied and the numbering stays.
void TIndexFile::RemoveIndex(int Slot, bool Shift) {
  CheckSlot(Slot);
  if (Slot == 0) {
    // This also clears the descriptor of slot 0, while its free list stays.
    SetNoPrimaryIndex(true);
    return;
  }
  const int count = SecondaryIndexCount();
  if (!Shift || Slot > count) {
    ClearSlot(Slot);
    return;
  }
  // Cached pages follow their descriptors.
  RotateSlotCaches(Slot, count);
  // Saved because the first copy below overwrites it.
  TIndexDescriptorImage removed;
  std::memcpy(removed.data(), Descriptor(Slot), kIndexDescriptorSize);
  // Slots after it move down by one, up to "Sys Deleted", which keeps its
  // content because the move copies.
  for (int slot = Slot; slot < kDeletedSlotsIndex; ++slot) {
    std::memcpy(Descriptor(slot), Descriptor(slot + 1), kIndexDescriptorSize);
  }
  // Removing slot 2 of 4 moves 3 to 2 and 4 to 3, then parks the removed descriptor in slot 4,
  // just behind the new count of 3. That is the slot AddSecondaryIndex uses next, which is how the
  // freed pages find a new owner.
  std::memcpy(Descriptor(count), removed.data(), kIndexDescriptorSize);
  header_[kSecondaryCountOffset] = static_cast<std::uint8_t>(count - 1);
  SetChanged();
}

// Redefining a slot also resets its root page to 0; only the free list survives.
void TIndexFile::SetIndexDescriptor(int Slot, const TIndexDef& Def) {
  CheckSlot(Slot);
  WriteDef(Slot, Def);
}

// Takes the name and the field numbers from Def and nothing else. Root page, key length and flags
// stay, so the index keeps its pages.
void TIndexFile::RenameIndex(int Slot, const TIndexDef& Def) {
  CheckSlot(Slot);
  std::uint8_t* d = Descriptor(Slot);
  StoreShortString(d + kNameOffset, Def.IndexName, kMaxIndexNameLength);
  for (std::size_t i = 0; i < kMaxKeyFields; ++i) {
    PutLittleEndian<std::uint16_t>(d + kFieldNumbersOffset + 2 * i, Def.FieldNumbers[i]);
  }
  SetChanged();
}

void TIndexFile::GetIndexDescriptor(int Slot, TIndexDescriptorImage& D) const {
  CheckSlot(Slot);
  std::memcpy(D.data(), Descriptor(Slot), kIndexDescriptorSize);
}

TIndexDef TIndexFile::GetIndexDef(int Slot) const { return IndexDef(Slot); }

// Bytes 31 to 85, 55 in all: key length, flags, compression and fields, without name, root or free
// list. The span points into the live header, so it shows later changes.
std::span<const std::uint8_t> TIndexFile::KeyLayoutBytes(int Slot) const {
  CheckSlot(Slot);
  return {Descriptor(Slot) + kKeyLengthOffset,
          static_cast<std::size_t>(kRootPageOffset - kKeyLengthOffset)};
}

// Decodes the descriptor once and reuses the result while the descriptor's bytes are unchanged.
// Comparing the bytes means that setters and header reads needn't invalidate anything. The
// reference points into the slot's cache and is overwritten by a later decode there; GetIndexDef
// returns a copy instead.
const TIndexDef& TIndexFile::IndexDef(int Slot) const {
  CheckSlot(Slot);
  const std::uint8_t* d = Descriptor(Slot);
  TSlotCache& cache = Cache(Slot);
  if (cache.DefKnown && std::memcmp(cache.DefImage.data(), d, kIndexDescriptorSize) == 0) {
    return cache.Def;
  }
  // Marked unknown while it is being refilled, so an exception in between can't leave a
  // half-filled definition in use.
  cache.DefKnown = false;
  TIndexDef& def = cache.Def;
  def.IndexName = LoadShortString(d + kNameOffset, kMaxIndexNameLength);
  def.KeyLength = GetLittleEndian<std::uint16_t>(d + kKeyLengthOffset);
  def.Descending = d[kDescendingOffset] != 0;
  def.CaseInsensitive = d[kCaseOffset] != 0;
  def.Unique = d[kUniqueOffset] != 0;
  def.Compression = d[kCompressionOffset];
  def.IndexFieldCount = d[kFieldCountOffset];
  def.FieldTypes.fill(0);
  for (std::size_t i = 0; i < kMaxKeyFields; ++i) {
    def.FieldDescending[i] = d[kFieldDescendingOffset + i] != 0;
    def.FieldNumbers[i] = GetLittleEndian<std::uint16_t>(d + kFieldNumbersOffset + 2 * i);
  }
  def.RootPage = GetLittleEndian<std::int32_t>(d + kRootPageOffset);
  def.FreePageHead = GetLittleEndian<std::int32_t>(d + kFreePageOffset);
  std::memcpy(cache.DefImage.data(), d, kIndexDescriptorSize);
  cache.DefKnown = true;
  return def;
}

void TIndexFile::GetIndexFieldNumbers(int Slot, std::array<std::uint16_t, kMaxKeyFields>& F) const {
  F = GetIndexDef(Slot).FieldNumbers;
}

// Changes only the number; the descriptors that come into or drop out of use are not touched.
void TIndexFile::SetSecondaryIndexCount(int N) {
  if (N < 0 || N > kMaxSecondaryIndexes) RaiseEngineError(kIndexLimits, TableName());
  if (header_[kSecondaryCountOffset] == N) return;
  header_[kSecondaryCountOffset] = static_cast<std::uint8_t>(N);
  SetChanged();
}

void TIndexFile::SetNoPrimaryIndex(bool Flag) {
  // Done even when the flag is already set, so slot 0 ends up empty in either case. Passing false
  // only lifts the flag and defines no index.
  if (Flag) ClearSlot(0);
  if ((header_[kNoPrimaryIndexOffset] != 0) == Flag) return;
  header_[kNoPrimaryIndexOffset] = Flag ? 1 : 0;
  SetChanged();
}

// --- Counters, roots and free lists ---

void TIndexFile::SetIndexRecordCount(std::int32_t N) {
  // An unchanged count doesn't mark the header, which spares a write and a reread by other
  // processes.
  if (IndexRecordCount() == N) return;
  SetHeaderInt(kRecordCountOffset, N);
  SetChanged();
}

// The count may be lower than SlotCount but never higher, as each counted record needs a slot.
void TIndexFile::ValidateRecordCount(std::int32_t SlotCount) const {
  const std::int32_t count = IndexRecordCount();
  if (count < 0 || count > SlotCount) RaiseEngineError(kHeaderCorrupt, TableName());
}

void TIndexFile::IncIndexRecordCount() {
  const std::int32_t count = IndexRecordCount();
  // Checked before adding, because signed overflow is undefined.
  if (count == std::numeric_limits<std::int32_t>::max()) RaiseEngineError(kTableFull, TableName());
  SetIndexRecordCount(count + 1);
}

void TIndexFile::DecIndexRecordCount() {
  const std::int32_t count = IndexRecordCount();
  // No live record left to count off: the header disagrees with the records.
  if (count <= 0) RaiseEngineError(kHeaderCorrupt, TableName());
  SetIndexRecordCount(count - 1);
}

std::int32_t TIndexFile::RootPage(int Slot) const {
  CheckSlot(Slot);
  return GetLittleEndian<std::int32_t>(Descriptor(Slot) + kRootPageOffset);
}

void TIndexFile::SetDescriptorInt(int Slot, int Offset, std::int32_t Value) {
  CheckSlot(Slot);
  // Storing the same value again must not mark the header as changed.
  if (GetLittleEndian<std::int32_t>(Descriptor(Slot) + Offset) == Value) return;
  PutLittleEndian<std::int32_t>(Descriptor(Slot) + Offset, Value);
  SetChanged();
}

void TIndexFile::SetRootPage(int Slot, std::int32_t P) {
  SetDescriptorInt(Slot, kRootPageOffset, P);
}

std::int32_t TIndexFile::FreePageHead(int Slot) const {
  CheckSlot(Slot);
  return GetLittleEndian<std::int32_t>(Descriptor(Slot) + kFreePageOffset);
}

// Answers where a new page can go: the first free page, or the end of the file when the list is
// empty. Nothing is reserved here; the free list head or the next page position must be moved on
// by the caller.
std::int32_t TIndexFile::FreePageOrEnd(int Slot) const {
  const std::int32_t head = FreePageHead(Slot);
  return head != 0 ? head : NextPagePosition();
}

void TIndexFile::SetFreePageHead(int Slot, std::int32_t P) {
  SetDescriptorInt(Slot, kFreePageOffset, P);
}

// This and the getters below read the descriptor directly, without decoding a whole definition or
// touching the slot's cache.
std::uint16_t TIndexFile::KeyLength(int Slot) const {
  CheckSlot(Slot);
  return GetLittleEndian<std::uint16_t>(Descriptor(Slot) + kKeyLengthOffset);
}

bool TIndexFile::Descending(int Slot) const {
  CheckSlot(Slot);
  return Descriptor(Slot)[kDescendingOffset] != 0;
}

bool TIndexFile::Unique(int Slot) const {
  CheckSlot(Slot);
  return Descriptor(Slot)[kUniqueOffset] != 0;
}

std::uint8_t TIndexFile::Compression(int Slot) const {
  CheckSlot(Slot);
  return Descriptor(Slot)[kCompressionOffset];
}

}  // namespace norvik
