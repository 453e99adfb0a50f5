#pragma once

// TTesselBlobStream: a stream over one BLOB field of the dataset's current
// record buffer, read and written through the engine cursor's BLOB buffer.

#include <cstdint>

#include "platform/core/streams.h"
#include "platform/data/db_types.h"

namespace norvik {

class TTesselDataSet;

class TTesselBlobStream : public TStream {
 public:
  // Write modes need a writable field and the edit or insert state; a write
  // stream starts with the BLOB cut to 0 bytes.
  TTesselBlobStream(TField* field, TBlobStreamMode mode);
  ~TTesselBlobStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // Cuts the BLOB at the current position.
  void Truncate();

 private:
  std::uint32_t BlobSize() const;

  TField* field_;
  TTesselDataSet* dataSet_;
  std::uint8_t* record_ = nullptr;
  int fieldNo_ = 0;
  bool opened_ = false;
  bool modified_ = false;
  std::int64_t position_ = 0;
};

}  // namespace norvik
