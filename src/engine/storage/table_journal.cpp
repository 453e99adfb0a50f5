#include "engine/storage/table_journal.h"

#include <cerrno>
#include <cstring>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/text_utils.h"

namespace norvik {
namespace {

// Layout (docs/file-formats.md): a 48-byte header, the before-images, then
// the 16-byte commit mark.
constexpr char kJournalMagic[8] = {'N', 'V', 'K', 'J', 'R', 'N', 'L', '1'};
constexpr char kCommitMark[8] = {'N', 'V', 'K', 'C', 'O', 'M', 'I', 'T'};
constexpr std::uint32_t kJournalVersion = 1;
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kImageHeaderSize = 16;
constexpr std::size_t kChecksumSize = 4;
constexpr std::size_t kMarkSize = 16;
// Table files never grow past 2 GB; a length or offset beyond this is damage.
constexpr std::int64_t kLengthLimit = std::int64_t{1} << 40;

std::uint32_t Crc32(const std::uint8_t* Data, std::size_t Length,
                    std::uint32_t Crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  Crc = ~Crc;
  for (std::size_t i = 0; i < Length; ++i) Crc = table[(Crc ^ Data[i]) & 0xFF] ^ (Crc >> 8);
  return ~Crc;
}

void Append(std::vector<std::uint8_t>& Out, const void* Data, std::size_t Length) {
  const std::size_t at = Out.size();
  Out.resize(at + Length);
  if (Length > 0) std::memcpy(Out.data() + at, Data, Length);
}

template <typename T>
void AppendInt(std::vector<std::uint8_t>& Out, T Value) {
  std::uint8_t bytes[sizeof(T)];
  PutLittleEndian(bytes, Value);
  Append(Out, bytes, sizeof bytes);
}

void AppendChecksum(std::vector<std::uint8_t>& Out, std::size_t From) {
  AppendInt(Out, Crc32(Out.data() + From, Out.size() - From));
}

// Raises the write error of the first file taking part.
[[noreturn]] void RaiseWriteError(const std::array<TFileHandler*, kJournalFileCount>& Files) {
  for (TFileHandler* file : Files) {
    if (file) RaiseEngineError(kWriteError, file->FileName);
  }
  RaiseEngineError(kWriteError, std::string());
}

}  // namespace

TTableJournal::TTableJournal(OsEnv& Env, const std::string& DataFilePath)
    : env_(Env), path_(ForceFileExtension(DataFilePath, ".JNL")) {}

bool TTableJournal::Exists() const {
  return env_.Exists(path_) == 0;
}

std::vector<std::uint8_t> TTableJournal::Encode(const TContent& Content) {
  std::vector<std::uint8_t> out;
  Append(out, kJournalMagic, sizeof kJournalMagic);
  AppendInt(out, kJournalVersion);
  AppendInt(out, static_cast<std::uint32_t>(Content.Images.size()));
  for (std::int64_t length : Content.Lengths) AppendInt(out, length);
  AppendInt(out, std::uint32_t{0});
  AppendChecksum(out, 0);
  for (const TImage& image : Content.Images) {
    const std::size_t start = out.size();
    AppendInt(out, static_cast<std::uint8_t>(image.File));
    out.insert(out.end(), 3, 0);
    AppendInt(out, image.Offset);
    AppendInt(out, static_cast<std::uint32_t>(image.Bytes.size()));
    Append(out, image.Bytes.data(), image.Bytes.size());
    AppendChecksum(out, start);
  }
  const std::uint32_t whole = Crc32(out.data(), out.size());
  Append(out, kCommitMark, sizeof kCommitMark);
  AppendInt(out, static_cast<std::uint32_t>(Content.Images.size()));
  AppendInt(out, whole);
  return out;
}

bool TTableJournal::Decode(const std::vector<std::uint8_t>& Bytes, TContent& Content) {
  const std::size_t size = Bytes.size();
  if (size < kHeaderSize + kMarkSize) return false;
  const std::uint8_t* p = Bytes.data();
  if (std::memcmp(p, kJournalMagic, sizeof kJournalMagic) != 0) return false;
  if (GetLittleEndian<std::uint32_t>(p + 44) != Crc32(p, 44)) return false;
  if (GetLittleEndian<std::uint32_t>(p + 8) != kJournalVersion) return false;
  const std::uint32_t count = GetLittleEndian<std::uint32_t>(p + 12);
  for (int i = 0; i < kJournalFileCount; ++i) {
    const auto length = GetLittleEndian<std::int64_t>(p + 16 + 8 * i);
    if (length < -1 || length > kLengthLimit) return false;
    Content.Lengths[static_cast<std::size_t>(i)] = length;
  }
  // The mark closes the journal and vouches for every byte before it.
  const std::size_t body = size - kMarkSize;
  const std::uint8_t* mark = p + body;
  if (std::memcmp(mark, kCommitMark, sizeof kCommitMark) != 0) return false;
  if (GetLittleEndian<std::uint32_t>(mark + 8) != count) return false;
  if (GetLittleEndian<std::uint32_t>(mark + 12) != Crc32(p, body)) return false;

  std::size_t at = kHeaderSize;
  Content.Images.clear();
  for (std::uint32_t n = 0; n < count; ++n) {
    if (body - at < kImageHeaderSize + kChecksumSize) return false;
    TImage image;
    image.File = p[at];
    image.Offset = GetLittleEndian<std::int64_t>(p + at + 4);
    const std::uint32_t length = GetLittleEndian<std::uint32_t>(p + at + 12);
    if (image.File >= kJournalFileCount || length == 0 ||
        length > body - at - kImageHeaderSize - kChecksumSize) {
      return false;
    }
    const std::int64_t fileLength = Content.Lengths[static_cast<std::size_t>(image.File)];
    // A before-image lies within the file's original length.
    if (image.Offset < 0 || fileLength < 0 || image.Offset > fileLength - std::int64_t{length}) {
      return false;
    }
    const std::size_t end = at + kImageHeaderSize + length;
    if (GetLittleEndian<std::uint32_t>(p + end) != Crc32(p + at, end - at)) return false;
    image.Bytes.assign(p + at + kImageHeaderSize, p + end);
    Content.Images.push_back(std::move(image));
    at = end + kChecksumSize;
  }
  return at == body;
}

int TTableJournal::WriteFile(const std::vector<std::uint8_t>& Bytes) {
  int descriptor = -1;
  // Created exclusively and never through a symbolic link: a journal that is
  // already there belongs to a commit that must be replayed first.
  if (int error = env_.Open(
          path_, OsOpenFlags{.Write = true, .Create = true, .MustCreate = true, .NoFollow = true},
          descriptor)) {
    return error;
  }
  int error = 0;
  const ssize_t put = env_.Write(descriptor, Bytes.data(), Bytes.size(), 0);
  if (put < 0) {
    error = static_cast<int>(-put);
  } else if (static_cast<std::size_t>(put) != Bytes.size()) {
    error = EIO;
  }
  if (!error) error = env_.Flush(descriptor);
  env_.Close(descriptor);
  if (!error) error = env_.FlushDirectory(FolderOf(path_));
  if (error) env_.Delete(path_);
  return error;
}

int TTableJournal::ReadFile(std::vector<std::uint8_t>& Bytes) {
  int descriptor = -1;
  if (int error = env_.Open(path_, OsOpenFlags{.NoFollow = true}, descriptor)) return error;
  std::int64_t size = 0;
  int error = env_.GetSize(descriptor, size);
  if (!error && (size < 0 || size > kLengthLimit)) error = EFBIG;
  if (!error) {
    Bytes.resize(static_cast<std::size_t>(size));
    const ssize_t got = env_.Read(descriptor, Bytes.data(), Bytes.size(), 0);
    if (got < 0) {
      error = static_cast<int>(-got);
    } else {
      Bytes.resize(static_cast<std::size_t>(got));
    }
  }
  env_.Close(descriptor);
  return error;
}

int TTableJournal::Remove() {
  if (int error = env_.Delete(path_)) return error == ENOENT ? 0 : error;
  return env_.FlushDirectory(FolderOf(path_));
}

void TTableJournal::Restore(const TContent& Content,
                            const std::array<TFileHandler*, kJournalFileCount>& Files) {
  for (const TImage& image : Content.Images) {
    TFileHandler* file = Files[static_cast<std::size_t>(image.File)];
    if (!file) RaiseWriteError(Files);
    file->WriteAt(image.Offset, image.Bytes.data(), static_cast<std::int32_t>(image.Bytes.size()));
  }
  for (int i = 0; i < kJournalFileCount; ++i) {
    const std::int64_t length = Content.Lengths[static_cast<std::size_t>(i)];
    TFileHandler* file = Files[static_cast<std::size_t>(i)];
    if (length < 0) continue;
    if (!file) RaiseWriteError(Files);
    if (file->GetSize() != length) file->WriteAt(length, nullptr, 0);
    file->Flush();
  }
}

void TTableJournal::Commit(const TJournalFiles& Files) {
  std::array<TFileHandler*, kJournalFileCount> handlers{};
  TContent content;
  bool anything = false;
  for (int i = 0; i < kJournalFileCount; ++i) {
    const TJournalFile& part = Files[static_cast<std::size_t>(i)];
    content.Lengths[static_cast<std::size_t>(i)] = -1;
    if (!part.File || !part.Capture || part.Capture->Empty()) continue;
    anything = true;
    handlers[static_cast<std::size_t>(i)] = part.File;
    content.Lengths[static_cast<std::size_t>(i)] = part.Capture->OriginalSize();
    for (const TFileCapture::TRange& range : part.Capture->ChangedRanges()) {
      TImage image;
      image.File = i;
      image.Offset = range.First;
      image.Bytes.resize(static_cast<std::size_t>(range.Last - range.First));
      part.File->ReadAt(range.First, image.Bytes.data(),
                        static_cast<std::int32_t>(image.Bytes.size()));
      content.Images.push_back(std::move(image));
    }
  }
  if (!anything) return;
  // Until the journal is safe on disk nothing of the files is touched.
  if (WriteFile(Encode(content)) != 0) RaiseWriteError(handlers);
  try {
    for (int i = 0; i < kJournalFileCount; ++i) {
      if (handlers[static_cast<std::size_t>(i)]) {
        handlers[static_cast<std::size_t>(i)]->ApplyCapture(*Files[static_cast<std::size_t>(i)].Capture);
      }
    }
    if (Remove() != 0) RaiseWriteError(handlers);
  } catch (...) {
    // Back to the before-images at once; when even that fails the journal
    // stays and the next writer or opener replays it.
    try {
      Restore(content, handlers);
      Remove();
    } catch (...) {
    }
    RaiseWriteError(handlers);
  }
}

TJournalRecovery TTableJournal::Recover(const std::array<TFileHandler*, kJournalFileCount>& Files) {
  std::vector<std::uint8_t> bytes;
  const int error = ReadFile(bytes);
  if (error == ENOENT) return TJournalRecovery::None;
  TContent content;
  if (error == 0 && !Decode(bytes, content)) {
    // Torn or incomplete: the commit never touched the files.
    if (Remove() != 0) RaiseWriteError(Files);
    return TJournalRecovery::Discarded;
  }
  if (error) RaiseWriteError(Files);
  Restore(content, Files);
  if (Remove() != 0) RaiseWriteError(Files);
  return TJournalRecovery::Replayed;
}

}  // namespace norvik
