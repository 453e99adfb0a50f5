// BLOBs read and written through a cursor: open buffers stand in the record
// buffer as negative handles until the record is posted.

#include "engine/storage/data_cursor.h"
#include "engine/storage/engine_error_codes.h"

namespace norvik {

// Placeholders until the BLOB buffers through the cursor are built.
std::uint16_t TDataCursor::OpenBlob(TBlobField, TBlobOwner, TBlobMode) { return kInvalidBlobField; }
std::uint16_t TDataCursor::FreeBlob(TBlobField, TBlobOwner) { return kInvalidBlobField; }
std::uint16_t TDataCursor::ReadBlob(TBlobField, std::uint32_t& Count, std::uint32_t, std::uint8_t*,
                                    std::uint32_t) {
  Count = 0;
  return kInvalidBlobField;
}
std::uint16_t TDataCursor::WriteBlob(TBlobField, std::uint32_t, const std::uint8_t*, std::uint32_t) {
  return kInvalidBlobField;
}
std::uint16_t TDataCursor::TruncateBlob(TBlobField, std::int64_t) { return kInvalidBlobField; }
std::uint16_t TDataCursor::GetBlobSize(TBlobField, std::uint32_t& Size) {
  Size = 0;
  return kInvalidBlobField;
}
bool TDataCursor::IsOpenBlob(const TBlobBuffer*) const { return false; }
void TDataCursor::StampChangedBlobs(std::uint8_t*, TFieldNumbering) {}
bool TDataCursor::CommitChangedBlobs() { return false; }
void TDataCursor::RestoreBlobFields(std::uint8_t*, TFieldNumbering) {}
void TDataCursor::FreeBlobBuffers(TBlobRelease) {}
void TDataCursor::ReleaseBlobsOfRecord(std::uint8_t*) {}
std::int32_t TDataCursor::BlobBlocksFor(std::int64_t) const { return 0; }
std::int32_t TDataCursor::GetBlobFileSize() const { return 0; }
std::uint16_t TDataCursor::CopyRecord(std::uint8_t*) { return kNoCurrentRecord; }

}  // namespace norvik
