/*
 * Streams one BLOB field through the cursor's buffer for the active record. The constructor opens
 * the BLOB, or reuses the one a modified field still holds; reads and writes then work at a
 * position kept here, and the destructor either frees the BLOB or leaves it to the dataset.
 * Without an active record the stream stays unopened: reads and writes return 0 and truncating
 * does nothing.
 */
#include "engine/query/dataset/blob_stream.h"

#include <cstring>

#include "engine/query/dataset/tessel_dataset.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"
#include "platform/data/db_messages.h"
#include "platform/data/fields.h"

namespace norvik {

TTesselBlobStream::TTesselBlobStream(TField* field, TBlobStreamMode mode)
    : field_(field), dataSet_(static_cast<TTesselDataSet*>(field->DataSet())) {
  fieldNo_ = field->FieldNo();
  record_ = dataSet_->ActiveRecordBuffer();
  if (record_ == nullptr) return;
  auto* blobField = static_cast<TBlobField*>(field);
  const bool writing = mode != bmRead;
  // A modified field still has its BLOB open from an earlier stream, so opening it again is
  // skipped, and with it the checks for a writable field and an editing state.
  if (!blobField->Modified()) {
    if (writing) {
      if (field->ReadOnly()) DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, dataSet_);
      if (dataSet_->State() != dsEdit && dataSet_->State() != dsInsert) {
        DatabaseError(SNotEditing, dataSet_);
      }
    }
    CheckEngineResult(dataSet_->Handle()->OpenBlob(fieldNo_, record_, writing));
  }
  opened_ = true;
  // The position is 0 here, so everything is cut. This also marks the stream modified, so a
  // bmWrite stream that writes nothing still changes the field.
  if (mode == bmWrite) Truncate();
}

TTesselBlobStream::~TTesselBlobStream() {
  if (!opened_) return;
  auto* blobField = static_cast<TBlobField*>(field_);
  // Must precede the test below, or the BLOB just written would be freed.
  if (modified_) blobField->SetModified(true);
  TEngineCursor* cursor = dataSet_->Handle();
  if (!blobField->Modified()) {
    cursor->FreeBlob(fieldNo_, record_);
  } else {
    // The record keeps the BLOB until the post or cancel closes it; by then
    // the record may hold the stored reference instead of the handle, so the
    // dataset remembers the handle.
    bool isNull = true;
    std::int32_t handle = 0;
    cursor->GetField(fieldNo_, record_, isNull, reinterpret_cast<std::uint8_t*>(&handle));
    // Only a negative value is a handle to remember.
    if (handle < 0) dataSet_->RememberBlob(fieldNo_, handle);
  }
  if (modified_) {
    // An exception must not leave a destructor, so one raised by the change event goes to the
    // dataset's handler.
    try {
      dataSet_->DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field_));
    } catch (...) {
      dataSet_->InternalHandleException();
    }
  }
}

std::uint32_t TTesselBlobStream::BlobSize() const {
  std::uint32_t size = 0;
  if (opened_) dataSet_->Handle()->GetBlobSize(fieldNo_, record_, size);
  return size;
}

std::int64_t TTesselBlobStream::Read(void* buffer, std::int64_t count) {
  if (!opened_ || count <= 0 || position_ < 0) return 0;
  std::uint32_t read = 0;
  const std::uint16_t code =
      dataSet_->Handle()->ReadBlob(fieldNo_, record_, read, static_cast<std::uint32_t>(count),
                                   static_cast<std::uint8_t*>(buffer),
                                   static_cast<std::uint32_t>(position_));
  // A BLOB that ends before count bytes is no error: the caller gets the shorter number, and the
  // position moves by that much.
  if (code != 0 && code != kBlobEndedEarly) RaiseEngineException(code);
  position_ += read;
  return read;
}

std::int64_t TTesselBlobStream::Write(const void* buffer, std::int64_t count) {
  if (!opened_ || count <= 0) return 0;
  CheckEngineResult(dataSet_->Handle()->WriteBlob(
      fieldNo_, record_, static_cast<std::uint32_t>(count), static_cast<const std::uint8_t*>(buffer),
      static_cast<std::uint32_t>(position_)));
  position_ += count;
  modified_ = true;
  return count;
}

// The new position is not checked against the size. With 100 bytes stored, an offset of -10 from
// the end gives 90; a negative result is kept, and Read then returns 0.
std::int64_t TTesselBlobStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ += offset; break;
    case TSeekOrigin::soEnd: position_ = offset + BlobSize(); break;
  }
  return position_;
}

void TTesselBlobStream::Truncate() {
  if (!opened_) return;
  CheckEngineResult(dataSet_->Handle()->TruncateBlob(fieldNo_, record_, position_));
  modified_ = true;
}

}  // namespace norvik
