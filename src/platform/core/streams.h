#pragma once

// The class library's streams: TStream with its buffer helpers, a memory
// stream, a file stream (POSIX files) and a string stream. Other code derives
// its own (the dataset layer's BLOB stream) by overriding Read, Write, Seek
// and SetSize.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/exceptions.h"

namespace norvik {

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
// "Cannot create file %s".
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// "Cannot open file %s".
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFilerError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// "Stream read error".
class EReadError : public EFilerError {
 public:
  using EFilerError::EFilerError;
};
// "Stream write error".
class EWriteError : public EFilerError {
 public:
  using EFilerError::EFilerError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Transfer up to count bytes; return how many were transferred.
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  // Raise EReadError / EWriteError when fewer than count bytes move.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);

  std::int64_t Position();
  void SetPosition(std::int64_t position);
  // By default found by seeking to the end and back.
  virtual std::int64_t Size();
  // Streams that cannot change their size ignore it (as the library's TStream).
  virtual void SetSize(std::int64_t newSize);

  // Copies count bytes from source's current position; count 0 copies the whole
  // source from its start. Returns the bytes copied; EReadError/EWriteError on a short transfer.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

class TMemoryStream : public TStream {
 public:
  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Writing past the end grows the stream; a gap left by seeking beyond the end reads as zeros.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Any position >= 0 may be set, also past the end (reads there return 0 bytes).
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
  // Keeps the position unless it would lie past the new end.
  void SetSize(std::int64_t newSize) override;

  void Clear();
  char* Memory() { return data_.data(); }
  const char* Memory() const { return data_.data(); }
  // The whole contents (the stream's position is untouched).
  std::string_view View() const { return {data_.data(), data_.size()}; }

  // Replace the contents with the whole of a stream or file; position 0.
  void LoadFromStream(TStream& source);
  void LoadFromFile(const std::string& fileName);
  // Write the whole contents (whatever the position).
  void SaveToStream(TStream& target);
  void SaveToFile(const std::string& fileName);

 private:
  std::vector<char> data_;
  std::int64_t position_ = 0;
};

// File open modes: fmCreate, or one of the access modes combined with a share
// mode. Share modes are accepted and not enforced here (the engine's file
// layer emulates them where the design needs it).
inline constexpr unsigned fmCreate = 0xFFFF;
inline constexpr unsigned fmOpenRead = 0x0000;
inline constexpr unsigned fmOpenWrite = 0x0001;
inline constexpr unsigned fmOpenReadWrite = 0x0002;
inline constexpr unsigned fmShareCompat = 0x0000;
inline constexpr unsigned fmShareExclusive = 0x0010;
inline constexpr unsigned fmShareDenyWrite = 0x0020;
inline constexpr unsigned fmShareDenyRead = 0x0030;
inline constexpr unsigned fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
 public:
  // fmCreate creates or truncates the file (EFCreateError "Cannot create file
  // <name>"); the open modes need an existing file (EFOpenError "Cannot open file <name>").
  TFileStream(const std::string& fileName, unsigned mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SetSize(std::int64_t newSize) override;

  const std::string& FileName() const { return fileName_; }
  int Handle() const { return fd_; }

 private:
  std::string fileName_;
  int fd_ = -1;
};

// A stream over a string of bytes.
class TStringStream : public TStream {
 public:
  explicit TStringStream(std::string data = {});

  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Overwrites from the position and, as the library's, cuts the string at the
  // end of what was written.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Positions are clamped to 0..Size.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
  void SetSize(std::int64_t newSize) override;

  const std::string& DataString() const { return data_; }
  // Up to count bytes from the position.
  std::string ReadString(std::int64_t count);
  void WriteString(std::string_view text);

 private:
  std::string data_;
  std::int64_t position_ = 0;
};

}  // namespace norvik
