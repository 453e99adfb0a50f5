// BLOBs read and written through a cursor: open buffers stand in the record
// buffer as negative handles until the record is posted.
//
// A handle is the negated serial of one open: every open takes the next
// serial of the cursor, so a handle left in a copy of a record buffer after
// its BLOB was freed, or one of another cursor, names no open buffer and
// gives an error code instead of someone else's BLOB.

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/storage/data_cursor.h"
#include "engine/storage/data_table.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/field_types.h"
#include "engine/storage/index_page_pin.h"

namespace norvik {

namespace {

using TReadBracket = TReadBracketOf<TDataCursor>;

// The cap counts the buffers in blobBuffers_, so it holds per cursor. OpenBlob tests it only when
// a new buffer is needed; opening a field that is already open still succeeds at 64.
constexpr std::size_t kMaxOpenBlobs = 64;
// Serials stay within the positive range of a 32-bit signed integer, so the negated serial fits:
// handles run from -1 to -2147483647 and 0 is left free.
constexpr std::uint32_t kLargestBlobSerial = std::numeric_limits<std::int32_t>::max();
// No BLOB outgrows the BLOB file, which ends at this position.
constexpr std::uint64_t kLargestBlobSize = static_cast<std::uint64_t>(kMaxBlockPosition);

// A BLOB field in the record is one null byte, four bytes of reference and then four bytes of
// stamp. A negative reference is the handle of an open buffer, 0 means no chain, and other values
// name the first block. The bytes are copied out because the offset need not be aligned for an
// integer.
std::int32_t FieldReference(const TFieldDescriptor& Field, const std::uint8_t* Record) {
  std::int32_t reference;
  std::memcpy(&reference, Record + Field.FieldOffset + 1, sizeof reference);
  return reference;
}

std::int32_t FieldStamp(const TFieldDescriptor& Field, const std::uint8_t* Record) {
  std::int32_t stamp;
  std::memcpy(&stamp, Record + Field.FieldOffset + 5, sizeof stamp);
  return stamp;
}

// Frees an engine-owned BLOB at the end of a scope, also on failure.
class TEngineBlobHold {
 public:
  // The hold does not open anything: create it only after OpenBlob has succeeded for the same
  // field and record. The record buffer must outlive it, since the destructor writes the reference
  // back there.
  TEngineBlobHold(TDataCursor& Cursor, TBlobField Field) : cursor_(Cursor), field_(Field) {}
  ~TEngineBlobHold() {
    try {
      cursor_.FreeBlob(field_, TBlobOwner::Engine);
    } catch (...) {
      // Computed fields evaluated on the way failed; the buffer is freed all the same.
    }
  }
  TEngineBlobHold(const TEngineBlobHold&) = delete;
  TEngineBlobHold& operator=(const TEngineBlobHold&) = delete;

 private:
  TDataCursor& cursor_;
  TBlobField field_;
};

}  // namespace

// --- Handles and buffers ---

std::uint32_t TDataCursor::FirstBlobSerial(const void* Cursor) {
  // Mixed so that cursors allocated side by side start far apart.
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(Cursor));
  // The product wraps modulo 2^64, and the shift by 33 keeps its top 31 bits, where the address
  // bits are mixed best. The remainder then gives 0 to 2147483646, and NewBlobHandle adds 1 before
  // the first use.
  const std::uint64_t mixed = (address >> 4) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::uint32_t>(mixed >> 33) % kLargestBlobSerial;
}

std::int32_t TDataCursor::NewBlobHandle() {
  // After 2^31 - 1 opens the serials come round again; one still open is passed.
  for (;;) {
    // The remainder comes before the addition so that 0 is never a serial: after 5 comes 6, and
    // after 2147483647 the remainder is 0 and the next serial is 1.
    blobSerial_ = blobSerial_ % kLargestBlobSerial + 1;
    const std::int32_t handle = -static_cast<std::int32_t>(blobSerial_);
    if (FindOpenBlob(handle) == nullptr) return handle;
  }
}

// Destroys the buffer, so a caller must copy out what it still needs before the call; FreeBlob
// does so with the first block.
void TDataCursor::DropBlob(const TBlobBuffer* Blob) {
  std::erase_if(blobBuffers_, [&](const std::unique_ptr<TBlobBuffer>& Buffer) {
    return Buffer.get() == Blob;
  });
}

// Under CursorList numbering FieldNo is a 1-based position in the cursor's field list, otherwise
// it is matched against the table's own field number. In a list holding table fields 3 and 7,
// position 2 and table number 7 both find the second entry. Descriptor is set only when the result
// is 0.
std::uint16_t TDataCursor::BlobFieldDesc(TBlobField Field,
                                         const TFieldDescriptor*& Descriptor) const {
  Descriptor = nullptr;
  if (!isOpen_ || Field.Record == nullptr || Field.FieldNo <= 0) return kInvalidBlobField;
  const std::vector<TFieldDescriptor>& fields = fields_.Fields();
  const TFieldDescriptor* found = nullptr;
  if (Field.Numbering == TFieldNumbering::CursorList) {
    if (static_cast<std::size_t>(Field.FieldNo) <= fields.size()) {
      found = &fields[static_cast<std::size_t>(Field.FieldNo - 1)];
    }
  } else {
    const auto match = std::find_if(fields.begin(), fields.end(), [&](const TFieldDescriptor& F) {
      return F.FieldNo == Field.FieldNo;
    });
    if (match != fields.end()) found = &*match;
  }
  if (found == nullptr || found->FieldType != kFieldBlob) return kInvalidBlobField;
  Descriptor = found;
  return 0;
}

// Finds the buffer of a field that is already open. A field that still holds a block reference
// gives kInvalidBlobHandle, because handles are negative and stored references are not.
std::uint16_t TDataCursor::FieldBlob(TBlobField Field, TBlobBuffer*& Blob) const {
  Blob = nullptr;
  const TFieldDescriptor* descriptor = nullptr;
  if (const std::uint16_t code = BlobFieldDesc(Field, descriptor)) return code;
  TBlobBuffer* buffer = FindOpenBlob(FieldReference(*descriptor, Field.Record));
  // A handle copied into another field would let one BLOB stand for two.
  if (buffer == nullptr || buffer->FieldNo != descriptor->FieldNo) return kInvalidBlobHandle;
  Blob = buffer;
  return 0;
}

// --- Opening and freeing ---

std::uint16_t TDataCursor::OpenBlob(TBlobField Field, TBlobOwner Owner, TBlobMode Mode) {
  const TFieldDescriptor* descriptor = nullptr;
  if (const std::uint16_t code = BlobFieldDesc(Field, descriptor)) return code;
  const TReadBracket bracket(*this);
  const bool engineOwned = Owner == TBlobOwner::Engine;
  std::int32_t reference = FieldReference(*descriptor, Field.Record);
  // The field is already open, so its buffer is reused and Mode has no effect. An engine open
  // takes the buffer over; an open by another owner does not take it back.
  if (reference < 0) {
    TBlobBuffer* open = FindOpenBlob(reference);
    if (open == nullptr || open->FieldNo != descriptor->FieldNo) return kInvalidBlobOffset;
    if (engineOwned) open->EngineOwned = true;
    return 0;
  }
  if (blobBuffers_.size() >= kMaxOpenBlobs) return kTooManyBlobsOpen;
  // A null field has no chain, whatever its reference word holds.
  if (Field.Record[descriptor->FieldOffset] == 0) reference = 0;

  auto buffer = std::make_unique<TBlobBuffer>(table_->BlobFile(), this);
  buffer->FieldNo = descriptor->FieldNo;
  buffer->FirstBlock = reference;
  buffer->OpenMode = static_cast<std::uint8_t>(Mode);
  buffer->EngineOwned = engineOwned;
  buffer->Stamp = FieldStamp(*descriptor, Field.Record);
  // CommitChangedBlobs compares these numbers to make sure that one post writes the BLOBs of one
  // record only.
  buffer->RecordNo = GetRecordNumber(Field.Record);
  // Neither the record nor blobBuffers_ has been touched yet, so a failed load leaves the field
  // with its old reference and the new buffer simply goes away.
  try {
    buffer->Load();
  } catch (const ETesselEngineError& error) {
    return static_cast<std::uint16_t>(error.ErrorCode());
  }
  // Content just loaded counts as unchanged; otherwise a BLOB opened only for reading would be
  // stamped and written again at the next post.
  buffer->Changed = false;
  buffer->Handle = NewBlobHandle();
  // Copied out first, because buffer is empty once it has been moved into the list.
  const std::int32_t handle = buffer->Handle;
  blobBuffers_.push_back(std::move(buffer));
  fields_.WriteField(*descriptor, Field.Record, true, reinterpret_cast<const std::uint8_t*>(&handle));
  return 0;
}

// Closes the field's buffer and puts the first block back in place of the handle. Nothing is saved
// here: changes have to go through CommitChangedBlobs before.
std::uint16_t TDataCursor::FreeBlob(TBlobField Field, TBlobOwner Owner) {
  TBlobBuffer* blob = nullptr;
  if (const std::uint16_t code = FieldBlob(Field, blob)) return code;
  const TFieldDescriptor* descriptor = nullptr;
  // The code can be ignored, as FieldBlob has just resolved the same field successfully.
  BlobFieldDesc(Field, descriptor);
  if (blob->EngineOwned != (Owner == TBlobOwner::Engine)) {
    // The other owner still uses it.
    fields_.WriteField(*descriptor, Field.Record, true,
                       reinterpret_cast<const std::uint8_t*>(&blob->Handle));
    return 0;
  }
  const std::int32_t reference = blob->FirstBlock;
  DropBlob(blob);
  fields_.WriteField(*descriptor, Field.Record, true,
                     reinterpret_cast<const std::uint8_t*>(&reference));
  return 0;
}

// --- Content ---

std::uint16_t TDataCursor::ReadBlob(TBlobField Field, std::uint32_t& Count, std::uint32_t Length,
                                    std::uint8_t* Destination, std::uint32_t Offset) {
  Count = 0;
  TBlobBuffer* blob = nullptr;
  if (const std::uint16_t code = FieldBlob(Field, blob)) return code;
  const std::uint64_t size = blob->Size();
  // Added in 64 bits: offset 4294967295 with length 1 would wrap to 0 in 32 bits and pass the size
  // check below.
  const std::uint64_t end = static_cast<std::uint64_t>(Offset) + Length;
  std::uint16_t result = 0;
  // A short read still delivers what there is. With size 10, offset 8 and length 5, the end is 13,
  // so Count becomes 2 and the code is kBlobEndedEarly; at offset 12 Count is 0.
  if (end > size) {
    Count = Offset >= size ? 0 : static_cast<std::uint32_t>(size - Offset);
    result = kBlobEndedEarly;
  } else {
    Count = Length;
  }
  if (Count > 0) std::memcpy(Destination, blob->Data() + Offset, Count);
  return result;
}

std::uint16_t TDataCursor::WriteBlob(TBlobField Field, std::uint32_t Length,
                                     const std::uint8_t* Source, std::uint32_t Offset) {
  TBlobBuffer* blob = nullptr;
  if (const std::uint16_t code = FieldBlob(Field, blob)) return code;
  const std::uint64_t end = static_cast<std::uint64_t>(Offset) + Length;
  // Refused before the buffer is resized, so the content stays as it was.
  if (end > kLargestBlobSize) return kInvalidBlobLength;
  // A write only ever grows the BLOB: 3 bytes at offset 2 of a 10-byte BLOB leave its size at 10,
  // while at offset 9 they raise it to 12.
  if (end > blob->Size()) blob->SetSize(static_cast<std::uint32_t>(end));
  if (Length > 0) std::memcpy(blob->Data() + Offset, Source, Length);
  blob->Changed = true;
  return 0;
}

std::uint16_t TDataCursor::TruncateBlob(TBlobField Field, std::int64_t NewSize) {
  TBlobBuffer* blob = nullptr;
  if (const std::uint16_t code = FieldBlob(Field, blob)) return code;
  if (NewSize > static_cast<std::int64_t>(kLargestBlobSize)) return kInvalidBlobLength;
  // A negative size counts as 0. The limit was checked above on the signed 64-bit value, before
  // the narrowing cast could cut it.
  blob->SetSize(static_cast<std::uint32_t>(std::max<std::int64_t>(NewSize, 0)));
  return 0;
}

std::uint16_t TDataCursor::GetBlobSize(TBlobField Field, std::uint32_t& Size) {
  Size = 0;
  TBlobBuffer* blob = nullptr;
  if (const std::uint16_t code = FieldBlob(Field, blob)) return code;
  Size = blob->Size();
  return 0;
}

// Compares addresses without looking into Blob, so a pointer to a buffer already freed may be
// asked about.
bool TDataCursor::IsOpenBlob(const TBlobBuffer* Blob) const {
  return std::any_of(blobBuffers_.begin(), blobBuffers_.end(),
                     [&](const std::unique_ptr<TBlobBuffer>& Buffer) { return Buffer.get() == Blob; });
}

// --- Posting ---
//
// A record buffer takes stamps and references only into the fields that hold
// a buffer's handle: another record's open BLOB must not end up in it.

void TDataCursor::StampChangedBlobs(std::uint8_t* Record, TFieldNumbering) {
  // Has to run before CommitChangedBlobs, which clears the Changed flags, and before
  // RestoreBlobFields, which replaces the handles compared here. Every changed buffer gets a new
  // stamp, even when Record does not hold its handle.
  for (const std::unique_ptr<TBlobBuffer>& blob : blobBuffers_) {
    if (!blob->Changed) continue;
    blob->Stamp = NextBlobStamp();
    const TFieldDescriptor& field = fields_.GetTableFieldDesc(blob->FieldNo);
    if (FieldReference(field, Record) == blob->Handle) {
      SetBlobStamp(blob->FieldNo, Record, true, blob->Stamp);
    }
  }
}

bool TDataCursor::CommitChangedBlobs() {
  const TBlobBuffer* first = nullptr;
  for (const std::unique_ptr<TBlobBuffer>& blob : blobBuffers_) {
    if (!blob->Changed) continue;
    if (first == nullptr) first = blob.get();
    // One post writes one record's BLOBs; checked before any block is touched.
    if (blob->RecordNo != first->RecordNo) Raise(kBlobBuffersCorrupt);
  }
  bool written = false;
  for (const std::unique_ptr<TBlobBuffer>& blob : blobBuffers_) {
    if (!blob->Changed) continue;
    if (blob->Size() == 0) {
      blob->FreeChain();
    } else {
      blob->Save();
    }
    // Cleared only after this BLOB is written, so when a write throws, it and those after it still
    // count as changed.
    blob->Changed = false;
    written = true;
  }
  return written;
}

// Runs after the commit so that the record receives the first blocks as the commit left them.
// Unchanged buffers are handled too, since their handles must not reach the file either. The
// buffers themselves stay open.
void TDataCursor::RestoreBlobFields(std::uint8_t* Record, TFieldNumbering) {
  for (const std::unique_ptr<TBlobBuffer>& blob : blobBuffers_) {
    const TFieldDescriptor& field = fields_.GetTableFieldDesc(blob->FieldNo);
    if (FieldReference(field, Record) != blob->Handle) continue;
    fields_.WriteField(field, Record, true, reinterpret_cast<const std::uint8_t*>(&blob->FirstBlock));
  }
}

void TDataCursor::FreeBlobBuffers(TBlobRelease Release) {
  // Goes from the back, because erasing moves later elements down and would make a forward index
  // skip one. Record buffers are not touched, so their references must be restored beforehand.
  for (std::size_t i = blobBuffers_.size(); i-- > 0;) {
    if (Release == TBlobRelease::All || blobBuffers_[i]->EngineOwned) {
      blobBuffers_.erase(blobBuffers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// Only empties the BLOBs in their buffers; the chains are freed when the caller runs
// CommitChangedBlobs, which treats size 0 that way. Opening writes handles into Record, which is
// why DeleteRecord passes a copy.
void TDataCursor::ReleaseBlobsOfRecord(std::uint8_t* Record) {
  for (const TFieldDescriptor& field : fields_.Fields()) {
    if (field.FieldType != kFieldBlob || field.Calculated != 0) continue;
    const TBlobField blob{.FieldNo = field.FieldNo, .Record = Record,
                          .Numbering = TFieldNumbering::Table};
    std::uint16_t code = OpenBlob(blob, TBlobOwner::Engine, TBlobMode::Change);
    if (code == 0) code = TruncateBlob(blob, 0);
    if (code != 0) Raise(code);
  }
}

// --- BLOB file ---

std::int32_t TDataCursor::BlobBlocksFor(std::int64_t Bytes) const {
  if (Bytes <= 0 || table_ == nullptr) return 0;
  const std::int64_t dataSize = table_->BlobFile().BlockDataSize();
  // Rounds up: with 500 data bytes to a block, 500 bytes take 999 / 500 = 1 block and 501 bytes
  // take 1000 / 500 = 2.
  return static_cast<std::int32_t>((Bytes + dataSize - 1) / dataSize);
}

std::int32_t TDataCursor::GetBlobFileSize() const {
  if (table_ == nullptr || !table_->HasBlobFields()) return 0;
  return table_->BlobFile().NextBlockPosition();
}

// --- Record copy ---

std::uint16_t TDataCursor::CopyRecord(std::uint8_t* Buffer) {
  RequireOpen();
  if (atBOF_ && atEOF_) return kNoCurrentRecord;
  const TReadBracket bracket(*this);
  LoadCurrentRecord(TReadDirection::Forward);
  std::uint8_t* current = recordBuffer_->Data();
  // Cleared first, as null fields are skipped below and would otherwise keep what the caller's
  // buffer held.
  fields_.ClearRecordBuffer(Buffer);
  std::vector<std::uint8_t> value;
  for (int n = 1; n <= fields_.Count(); ++n) {
    const TFieldDescriptor& field = fields_.GetFieldDesc(n);
    // The auto-increment word is the copy's own unless the caller keeps values.
    if (field.IsAutoInc()) continue;
    bool isNull = true;
    fields_.GetField(n, current, isNull, nullptr);
    if (isNull) continue;
    if (field.FieldType == kFieldBlob) {
      const TBlobField source{.FieldNo = n, .Record = current};
      const TBlobField target{.FieldNo = n, .Record = Buffer};
      if (const std::uint16_t code = OpenBlob(source, TBlobOwner::Engine, TBlobMode::Read)) {
        Raise(code);
      }
      // Opening the source put a handle into the cursor's own record buffer; the hold puts the
      // block reference back at the end of this pass, also when a step below raises.
      const TEngineBlobHold hold(*this, source);
      TBlobBuffer* from = nullptr;
      std::uint16_t code = FieldBlob(source, from);
      // The pointer from stays valid although this open may grow blobBuffers_: the list holds
      // owning pointers, so only those move. The target is left open on purpose, and Buffer
      // carries its handle until the record is posted.
      if (code == 0) code = OpenBlob(target, TBlobOwner::Engine, TBlobMode::Change);
      if (code == 0) code = WriteBlob(target, from->Size(), from->Data(), 0);
      if (code != 0) Raise(code);
      continue;
    }
    // One vector serves all fields; refilling it with zeros keeps bytes of an earlier, longer
    // value out of this one.
    value.assign(static_cast<std::size_t>(field.PhysicalSize) + 1, 0);
    fields_.GetField(n, current, isNull, value.data());
    fields_.PutField(n, Buffer, false, value.data());
  }
  if (noAutoInc_) SetRecordAutoIncValue(Buffer, GetRecordAutoIncValue(current));
  return 0;
}

}  // namespace norvik
