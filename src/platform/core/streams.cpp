/*
 * Moves bytes between caller buffers and three kinds of storage: a growing byte vector, a POSIX
 * file descriptor and a string. The base class builds its helpers on the virtual Read, Write and
 * Seek; those report a short transfer as a count, which ReadBuffer and WriteBuffer turn into an
 * exception. Reads and writes share one position per stream and continue where the last call left
 * it. CopyFrom and the load and save methods go through the checked helpers, so a source that ends
 * early raises an error.
 */
#include "platform/core/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace norvik {

// ---- TStream ---------------------------------------------------------------------

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  // A count of 0 returns without calling Read. After a short read the streams here have already
  // moved their position past the bytes that did arrive, so a caller that catches the error must
  // seek back before trying again.
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::Position() { return Seek(0, TSeekOrigin::soCurrent); }

void TStream::SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

std::int64_t TStream::Size() {
  // The position is saved before the seek to the end and put back afterwards, because the next
  // Read or Write starts from it.
  const std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t) {}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // The source is rewound for a whole copy, but this stream is not: the bytes land at its current
  // position. An empty source leaves count at 0, so the loop is skipped and 0 is returned.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const std::int64_t result = count;
  constexpr std::int64_t kChunk = 61440;  // the library's buffer size
  std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kChunk)));
  while (count > 0) {
    // Copying 100000 bytes takes two rounds, 61440 and then 38560; if the second fails, the first
    // is already in the target.
    const std::int64_t n = std::min(count, kChunk);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return result;
}

// ---- TMemoryStream ------------------------------------------------------------------

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t size = Size();
  if (position_ < 0 || count <= 0 || position_ >= size) return 0;
  // With 10 bytes held, position 8 and count 5, n is 2. The test above keeps the difference
  // positive.
  const std::int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (position_ < 0 || count <= 0) return 0;
  const std::int64_t end = position_ + count;
  // Growing happens before the copy so that the target range exists. With 3 bytes held, position 5
  // and count 2, the size becomes 7 and bytes 3 and 4 are zero. A write that ends inside the data
  // leaves the size alone.
  if (end > Size()) data_.resize(static_cast<std::size_t>(end), '\0');
  std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

// The position is stored unclamped. After a seek to a negative position, Read and Write move
// nothing and return 0.
std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ += offset; break;
    case TSeekOrigin::soEnd: position_ = Size() + offset; break;
  }
  return position_;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) newSize = 0;
  data_.resize(static_cast<std::size_t>(newSize), '\0');
  if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::Clear() {
  data_.clear();
  // Clearing a vector keeps its capacity; this asks for the memory to be given back too.
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const std::int64_t count = source.Size();
  // The old contents are resized and overwritten in place, so if the read fails they are not
  // restored.
  SetSize(count);
  if (count != 0) source.ReadBuffer(data_.data(), count);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) {
  if (!data_.empty()) target.WriteBuffer(data_.data(), Size());
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// ---- TFileStream -------------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName) {
  // fmCreate must be tested as a whole value first: its low two bits are 3, which the switch below
  // would treat as read-only. The share modes lie above those two bits and are masked off there.
  if (mode == fmCreate) {
    fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EFCreateError("Cannot create file " + fileName);
    return;
  }
  int flags = O_CLOEXEC;
  switch (mode & 0x3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  fd_ = ::open(fileName.c_str(), flags);
  if (fd_ >= 0) {
    struct stat st;
    // POSIX lets a directory be opened for reading, so it is turned away here. The descriptor is
    // closed by hand because the destructor does not run when a constructor throws; setting -1
    // leads to the shared error below.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ < 0) throw EFOpenError("Cannot open file " + fileName);
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  char* p = static_cast<char*>(buffer);
  while (done < count) {
    // One call may deliver less than asked, so the loop continues until count is reached. A signal
    // (EINTR) just repeats the call, while end of file and other errors stop it; the caller sees
    // both as a short count.
    const ssize_t n = ::read(fd_, p + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  const char* p = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fd_, p + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = SEEK_SET;
  if (origin == TSeekOrigin::soCurrent) whence = SEEK_CUR;
  if (origin == TSeekOrigin::soEnd) whence = SEEK_END;
  // lseek gives -1 when it fails, for example on a pipe, and that value is returned as the
  // position.
  const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return static_cast<std::int64_t>(r);
}

void TFileStream::SetSize(std::int64_t newSize) {
  // ftruncate does not move the file offset, so a position past the new end is pulled back by
  // hand.
  const std::int64_t pos = Position();
  if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0)
    throw EStreamError(std::string("Cannot change the size of ") + fileName_ + ": " +
                       std::strerror(errno));
  if (pos > newSize) Seek(newSize, TSeekOrigin::soBeginning);
}

// ---- TStringStream -------------------------------------------------------------------

TStringStream::TStringStream(std::string data) : data_(std::move(data)) {}

std::int64_t TStringStream::Read(void* buffer, std::int64_t count) {
  // Seek and SetSize keep position_ within 0..Size, so the difference is not negative; the outer
  // max turns a negative count into 0.
  const std::int64_t n = std::max<std::int64_t>(0, std::min(count, Size() - position_));
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TStringStream::Write(const void* buffer, std::int64_t count) {
  if (count < 0) return 0;
  // The resize both grows and cuts: writing "XY" at position 2 of "abcdef" leaves "abXY". A count
  // of 0 cuts the string at the position.
  data_.resize(static_cast<std::size_t>(position_ + count));
  if (count > 0) std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
  position_ += count;
  return count;
}

std::int64_t TStringStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ += offset; break;
    case TSeekOrigin::soEnd: position_ = Size() + offset; break;
  }
  position_ = std::clamp<std::int64_t>(position_, 0, Size());
  return position_;
}

void TStringStream::SetSize(std::int64_t newSize) {
  data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(newSize, 0)));
  if (position_ > Size()) position_ = Size();
}

std::string TStringStream::ReadString(std::int64_t count) {
  const std::int64_t n = std::max<std::int64_t>(0, std::min(count, Size() - position_));
  // substr throws when its start lies past the end; the range kept for position_ rules that out.
  std::string s = data_.substr(static_cast<std::size_t>(position_), static_cast<std::size_t>(n));
  position_ += n;
  return s;
}

void TStringStream::WriteString(std::string_view text) {
  Write(text.data(), static_cast<std::int64_t>(text.size()));
}

}  // namespace norvik
