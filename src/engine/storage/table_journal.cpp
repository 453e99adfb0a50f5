#include "engine/storage/table_journal.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <cstring>

#include "engine/storage/directory_journal.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/little_endian.h"
#include "engine/storage/text_utils.h"

namespace norvik {

std::uint32_t JournalChecksum(const std::uint8_t* Data, std::size_t Length) {
  // CRC-32 (reflected, polynomial 0xEDB88320), eight bytes a step: table k
  // holds the remainder of a byte followed by k zero bytes.
  static const auto tables = [] {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k) {
      for (std::size_t n = 0; n < 256; ++n) {
        t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
      }
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  std::size_t i = 0;
  for (; i + 8 <= Length; i += 8) {
    const std::uint32_t low = GetLittleEndian<std::uint32_t>(Data + i) ^ crc;
    const std::uint32_t high = GetLittleEndian<std::uint32_t>(Data + i + 4);
    crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
          tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
          tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
  }
  for (; i < Length; ++i) crc = tables[0][(crc ^ Data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

namespace {
constexpr char kCommitMark[8] = {'N', 'V', 'K', 'C', 'O', 'M', 'I', 'T'};
}  // namespace

void AppendCommitMark(std::vector<std::uint8_t>& Out, std::uint32_t Count) {
  const std::uint32_t whole = JournalChecksum(Out.data(), Out.size());
  Out.insert(Out.end(), kCommitMark, kCommitMark + sizeof kCommitMark);
  AppendJournalInt(Out, Count);
  AppendJournalInt(Out, whole);
}

bool CommitMarkSound(const std::vector<std::uint8_t>& Bytes, std::uint32_t Count) {
  if (Bytes.size() < kCommitMarkSize) return false;
  return CommitMarkSoundAt(Bytes.data(), Bytes.size() - kCommitMarkSize, Count);
}

bool CommitMarkSoundAt(const std::uint8_t* Data, std::size_t Body, std::uint32_t Count) {
  const std::uint8_t* mark = Data + Body;
  return std::memcmp(mark, kCommitMark, sizeof kCommitMark) == 0 &&
         GetLittleEndian<std::uint32_t>(mark + 8) == Count &&
         GetLittleEndian<std::uint32_t>(mark + 12) == JournalChecksum(Data, Body);
}

bool TSettledFiles::Settled(const std::string& Path, const OsFolderStamp& Stamp) {
  std::lock_guard guard(lock_);
  const auto found = files_.find(Path);
  return found != files_.end() && found->second == Stamp;
}

void TSettledFiles::Remember(const std::string& Path, const OsFolderStamp& Stamp) {
  const bool settled = Stamp.NowNs - Stamp.ModifiedNs >= kSettledNs;
  std::lock_guard guard(lock_);
  if (settled) {
    files_[Path] = Stamp;
  } else {
    files_.erase(Path);
  }
}

void TSettledFiles::Forget(const std::string& Path) {
  std::lock_guard guard(lock_);
  files_.erase(Path);
}

namespace {

// Layout (docs/file-formats.md): a 48-byte header, the before-images, then
// the 16-byte commit mark.
constexpr char kJournalMagic[8] = {'N', 'V', 'K', 'J', 'R', 'N', 'L', '1'};
constexpr std::uint32_t kJournalVersion = 1;
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kImageHeaderSize = 16;
constexpr std::size_t kChecksumSize = 4;
// Table files never grow past 2 GB; a length or offset beyond this is damage.
constexpr std::int64_t kLengthLimit = std::int64_t{1} << 40;
// A journal up to this size stays as a file for the next commit to write
// over; a larger one (a bulk change's) is deleted rather than zeroed.
constexpr std::size_t kEmptiedJournalLimit = std::size_t{256} * 1024;

void Append(std::vector<std::uint8_t>& Out, const void* Data, std::size_t Length) {
  const auto* bytes = static_cast<const std::uint8_t*>(Data);
  if (Length > 0) Out.insert(Out.end(), bytes, bytes + Length);
}

void AppendChecksum(std::vector<std::uint8_t>& Out, std::size_t From) {
  AppendJournalInt(Out, JournalChecksum(Out.data() + From, Out.size() - From));
}

// Whether a journal's first bytes are a sound header: an emptied journal's
// are zeros.
bool HeaderSound(const std::uint8_t* Header) {
  return std::memcmp(Header, kJournalMagic, sizeof kJournalMagic) == 0 &&
         GetLittleEndian<std::uint32_t>(Header + 44) == JournalChecksum(Header, 44);
}

// The journals that hold no commit as last seen (by path, with their stamps).
TSettledFiles& EmptyJournals() {
  static TSettledFiles journals;
  return journals;
}

// The journal files (path and file identity) whose folder entries this
// process made durable: a commit writing over one needs no folder flush.
class TFlushedEntries {
 public:
  bool Contains(const std::string& Path, std::uint64_t Inode) {
    std::lock_guard guard(lock_);
    return entries_.count({Path, Inode}) != 0;
  }
  void Add(const std::string& Path, std::uint64_t Inode) {
    std::lock_guard guard(lock_);
    entries_.insert({Path, Inode});
  }

 private:
  std::mutex lock_;
  std::set<std::pair<std::string, std::uint64_t>> entries_;
};

TFlushedEntries& FlushedEntries() {
  static TFlushedEntries entries;
  return entries;
}

// The identity of the file at Path now (0 when it cannot be had).
std::uint64_t InodeOf(OsEnv& Env, const std::string& Path) {
  OsFolderStamp stamp;
  return Env.StampFolder(Path, stamp) == 0 ? stamp.Inode : 0;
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
  return ExistsAt(env_, path_);
}

bool TTableJournal::ExistsAt(OsEnv& Env, const std::string& JournalPath) {
  // Every read lock looks: a journal file that held no commit at the last
  // look and has not changed since is passed with one stat.
  OsFolderStamp stamp;
  if (Env.StampFolder(JournalPath, stamp) != 0) return false;
  if (EmptyJournals().Settled(JournalPath, stamp)) return false;
  int descriptor = -1;
  const int error = Env.Open(JournalPath, OsOpenFlags{.NoFollow = true}, descriptor);
  if (error == ENOENT) return false;
  // One that cannot be read is left to the recovery, which reports it.
  if (error) return true;
  std::uint8_t header[kHeaderSize];
  const ssize_t got = Env.Read(descriptor, header, sizeof header, 0);
  Env.Close(descriptor);
  if (got < 0) return true;
  // A journal is flushed whole before any file is touched, header first: one
  // without a sound header never got that far.
  if (static_cast<std::size_t>(got) == sizeof header && HeaderSound(header)) {
    EmptyJournals().Forget(JournalPath);
    return true;
  }
  EmptyJournals().Remember(JournalPath, stamp);
  return false;
}

void TTableJournal::AppendHeader(std::vector<std::uint8_t>& Out, const TContent& Content,
                                 std::uint32_t ImageCount) {
  Append(Out, kJournalMagic, sizeof kJournalMagic);
  AppendJournalInt(Out, kJournalVersion);
  AppendJournalInt(Out, ImageCount);
  for (std::int64_t length : Content.Lengths) AppendJournalInt(Out, length);
  AppendJournalInt(Out, Content.CommitNumber);
  AppendChecksum(Out, 0);
}

std::size_t TTableJournal::AppendImageRoom(std::vector<std::uint8_t>& Out, int File,
                                           std::int64_t Offset, std::size_t Length) {
  AppendJournalInt(Out, static_cast<std::uint8_t>(File));
  Out.insert(Out.end(), 3, 0);
  AppendJournalInt(Out, Offset);
  AppendJournalInt(Out, static_cast<std::uint32_t>(Length));
  const std::size_t at = Out.size();
  Out.resize(at + Length);
  return at;
}

bool TTableJournal::Decode(const std::vector<std::uint8_t>& Bytes, TContent& Content) {
  const std::size_t size = Bytes.size();
  if (size < kHeaderSize + kCommitMarkSize) return false;
  const std::uint8_t* p = Bytes.data();
  if (std::memcmp(p, kJournalMagic, sizeof kJournalMagic) != 0) return false;
  if (GetLittleEndian<std::uint32_t>(p + 44) != JournalChecksum(p, 44)) return false;
  if (GetLittleEndian<std::uint32_t>(p + 8) != kJournalVersion) return false;
  const std::uint32_t count = GetLittleEndian<std::uint32_t>(p + 12);
  for (int i = 0; i < kJournalFileCount; ++i) {
    const auto length = GetLittleEndian<std::int64_t>(p + 16 + 8 * i);
    if (length < -1 || length > kLengthLimit) return false;
    Content.Lengths[static_cast<std::size_t>(i)] = length;
  }
  Content.CommitNumber = GetLittleEndian<std::uint32_t>(p + 40);
  // The journal ends where its images do, with the mark; the file may hold
  // an earlier, longer journal's bytes behind it.
  const std::size_t body = size - kCommitMarkSize;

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
    if (GetLittleEndian<std::uint32_t>(p + end) != JournalChecksum(p + at, end - at)) return false;
    image.Bytes.assign(p + at + kImageHeaderSize, p + end);
    Content.Images.push_back(std::move(image));
    at = end + kChecksumSize;
  }
  // The mark closes the journal and vouches for every byte before it.
  return at <= body && CommitMarkSoundAt(p, at, count);
}

int CreateJournalFile(OsEnv& Env, const std::string& Path, int& Descriptor) {
  // Created exclusively and never through a symbolic link: a journal that is
  // already there belongs to a commit that must be replayed first.
  const int error = Env.Open(
      Path, OsOpenFlags{.Write = true, .Create = true, .MustCreate = true, .NoFollow = true},
      Descriptor);
  if (error) Descriptor = -1;
  return error;
}

int PutJournalBytes(OsEnv& Env, int Descriptor, const std::string& Path,
                    const std::vector<std::uint8_t>& Bytes, TFolderFlush Folder) {
  const ssize_t put = Env.Write(Descriptor, Bytes.data(), Bytes.size(), 0);
  if (put < 0) return static_cast<int>(-put);
  if (static_cast<std::size_t>(put) != Bytes.size()) return EIO;
  if (int error = Env.Flush(Descriptor)) return error;
  return Folder == TFolderFlush::WithFile ? Env.FlushDirectory(FolderOf(Path)) : 0;
}

int WriteJournalFile(OsEnv& Env, const std::string& Path, const std::vector<std::uint8_t>& Bytes,
                     TFolderFlush Folder) {
  int descriptor = -1;
  if (int error = CreateJournalFile(Env, Path, descriptor)) return error;
  const int error = PutJournalBytes(Env, descriptor, Path, Bytes, Folder);
  Env.Close(descriptor);
  if (error) Env.Delete(Path);
  return error;
}

int ReadJournalFile(OsEnv& Env, const std::string& Path, std::vector<std::uint8_t>& Bytes) {
  int descriptor = -1;
  if (int error = Env.Open(Path, OsOpenFlags{.NoFollow = true}, descriptor)) return error;
  std::int64_t size = 0;
  int error = Env.GetSize(descriptor, size);
  if (!error && (size < 0 || size > kLengthLimit)) error = EFBIG;
  if (!error) {
    Bytes.resize(static_cast<std::size_t>(size));
    const ssize_t got = Env.Read(descriptor, Bytes.data(), Bytes.size(), 0);
    if (got < 0) {
      error = static_cast<int>(-got);
    } else {
      Bytes.resize(static_cast<std::size_t>(got));
    }
  }
  Env.Close(descriptor);
  return error;
}

int RemoveJournalFile(OsEnv& Env, const std::string& Path, TFolderFlush Folder) {
  if (int error = Env.Delete(Path)) return error == ENOENT ? 0 : error;
  return Folder == TFolderFlush::WithFile ? Env.FlushDirectory(FolderOf(Path)) : 0;
}

int TTableJournal::WriteFile(const std::vector<std::uint8_t>& Bytes, TFolderFlush Folder) {
  int descriptor = -1;
  const int opened = env_.Open(path_, OsOpenFlags{.Write = true, .NoFollow = true}, descriptor);
  if (opened == ENOENT) {
    if (int error = WriteJournalFile(env_, path_, Bytes, Folder)) return error;
    if (Folder == TFolderFlush::WithFile) NoteEntryFlushed();
    return 0;
  }
  if (opened) return opened;
  // A sound header is a commit that must be replayed first.
  std::uint8_t header[kHeaderSize];
  const ssize_t got = env_.Read(descriptor, header, sizeof header, 0);
  int error = got < 0 ? static_cast<int>(-got)
              : static_cast<std::size_t>(got) == sizeof header && HeaderSound(header) ? EEXIST
                                                                                      : 0;
  if (!error) {
    // The file's name must survive a crash before any table file is touched:
    // a file this process did not create and flush may not have been.
    const bool entryFlushed = FlushedEntries().Contains(path_, InodeOf(env_, path_));
    error = PutJournalBytes(env_, descriptor, path_, Bytes,
                            entryFlushed ? TFolderFlush::ByCaller : Folder);
    if (!error && !entryFlushed && Folder == TFolderFlush::WithFile) NoteEntryFlushed();
  }
  env_.Close(descriptor);
  // What is left of a journal that failed is deleted, as a created one is.
  if (error && error != EEXIST) env_.Delete(path_);
  return error;
}

void TTableJournal::NoteEntryFlushed() {
  if (const std::uint64_t inode = InodeOf(env_, path_)) FlushedEntries().Add(path_, inode);
}

int TTableJournal::Empty(TFolderFlush Flush) {
  // A large journal goes as a file; a small one is overwritten with zeros in
  // one write, which either happens or not: the header and the mark both go,
  // so a later journal torn while it is written over this one never finds
  // this one's mark sound behind a header that happens to read the same.
  if (journal_.size() < kHeaderSize + kCommitMarkSize || journal_.size() > kEmptiedJournalLimit) {
    return Remove(Flush);
  }
  int descriptor = -1;
  if (int error = env_.Open(path_, OsOpenFlags{.Write = true, .NoFollow = true}, descriptor)) {
    return error;
  }
  const std::vector<std::uint8_t> zeros(journal_.size());
  const ssize_t put = env_.Write(descriptor, zeros.data(), zeros.size(), 0);
  int error = put < 0 ? static_cast<int>(-put) : static_cast<std::size_t>(put) != zeros.size() ? EIO : 0;
  if (!error && Flush == TFolderFlush::WithFile) error = env_.Flush(descriptor);
  env_.Close(descriptor);
  return error;
}

int TTableJournal::ReadFile(std::vector<std::uint8_t>& Bytes) {
  return ReadJournalFile(env_, path_, Bytes);
}

int TTableJournal::Remove(TFolderFlush Folder) {
  return RemoveJournalFile(env_, path_, Folder);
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

TJournalFiles TCommitCaptures::Parts() const {
  TJournalFiles parts;
  for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = {Files[i], Captures[i].get()};
  return parts;
}

bool TTableJournal::Write(const TJournalFiles& Files, std::uint32_t CommitNumber,
                          TFolderFlush Folder) {
  files_ = Files;
  handlers_ = {};
  journal_.clear();
  TContent content;
  content.CommitNumber = CommitNumber;
  struct TPlace {
    int File;
    TFileCapture::TRange Range;
  };
  std::vector<TPlace> places;
  std::size_t total = kHeaderSize + kCommitMarkSize;
  bool anything = false;
  for (int i = 0; i < kJournalFileCount; ++i) {
    const TJournalFile& part = Files[static_cast<std::size_t>(i)];
    content.Lengths[static_cast<std::size_t>(i)] = -1;
    if (!part.File || !part.Capture || part.Capture->Empty()) continue;
    anything = true;
    handlers_[static_cast<std::size_t>(i)] = part.File;
    content.Lengths[static_cast<std::size_t>(i)] = part.Capture->OriginalSize();
    for (const TFileCapture::TRange& range : part.Capture->ChangedRanges()) {
      places.push_back({i, range});
      total += kImageHeaderSize + static_cast<std::size_t>(range.Last - range.First) + kChecksumSize;
    }
  }
  if (!anything) return false;
  // The before-images are read straight into the journal's bytes, which are
  // all that is kept of them: an undo reads them back from there.
  journal_.reserve(total);
  AppendHeader(journal_, content, static_cast<std::uint32_t>(places.size()));
  for (const TPlace& place : places) {
    const std::size_t start = journal_.size();
    const auto length = static_cast<std::size_t>(place.Range.Last - place.Range.First);
    const std::size_t at = AppendImageRoom(journal_, place.File, place.Range.First, length);
    Files[static_cast<std::size_t>(place.File)].File->ReadAt(
        place.Range.First, journal_.data() + at, static_cast<std::int32_t>(length));
    AppendChecksum(journal_, start);
  }
  AppendCommitMark(journal_, static_cast<std::uint32_t>(places.size()));
  // Until the journal is safe on disk nothing of the files is touched.
  if (WriteFile(journal_, Folder) != 0) RaiseWriteError(handlers_);
  return true;
}

void TTableJournal::Apply() {
  ApplyTogether({this});
}

void TTableJournal::ApplyTogether(const std::vector<TTableJournal*>& Journals) {
  // Every file is written first and then all are flushed at once.
  std::vector<TFileHandler*> written;
  for (TTableJournal* journal : Journals) {
    try {
      for (std::size_t i = 0; i < journal->handlers_.size(); ++i) {
        if (!journal->handlers_[i]) continue;
        journal->handlers_[i]->WriteCapture(*journal->files_[i].Capture);
        written.push_back(journal->handlers_[i]);
      }
    } catch (...) {
      RaiseWriteError(journal->handlers_);
    }
  }
  FlushTogether(written);
}

void TTableJournal::Undo() {
  try {
    TContent content;
    if (!Decode(journal_, content)) RaiseWriteError(handlers_);
    Restore(content, handlers_);
  } catch (...) {
    RaiseWriteError(handlers_);
  }
}

void TTableJournal::Commit(const TJournalFiles& Files) {
  if (!Write(Files, 0)) return;
  try {
    Apply();
    // The commit point: the emptied journal flushed.
    if (Empty() != 0) RaiseWriteError(handlers_);
  } catch (...) {
    // Back to the before-images at once; when even that fails the journal
    // stays and the next writer or opener replays it.
    try {
      Undo();
      Remove();
    } catch (...) {
    }
    RaiseWriteError(handlers_);
  }
}

std::uint32_t TTableJournal::CommitNumber() {
  std::vector<std::uint8_t> bytes;
  if (ReadFile(bytes) != 0 || bytes.size() < kHeaderSize) return 0;
  const std::uint8_t* p = bytes.data();
  if (std::memcmp(p, kJournalMagic, sizeof kJournalMagic) != 0) return 0;
  if (GetLittleEndian<std::uint32_t>(p + 44) != JournalChecksum(p, 44)) return 0;
  return GetLittleEndian<std::uint32_t>(p + 40);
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

bool TTableJournal::ShowBeforeImages(const std::array<TFileHandler*, kJournalFileCount>& Files,
                                     const std::string& Folder) {
  std::vector<std::uint8_t> bytes;
  const int error = ReadFile(bytes);
  if (error == ENOENT) return false;
  if (error) {
    for (TFileHandler* file : Files) {
      if (file) RaiseEngineError(kReadError, file->FileName);
    }
    RaiseEngineError(kReadError, std::string());
  }
  TContent content;
  // Torn: the commit never touched the files.
  if (!Decode(bytes, content)) return false;
  // Past its commit point the commit over several tables stands.
  if (content.CommitNumber != 0 &&
      env_.Exists(DirectoryJournalPath(Folder, content.CommitNumber)) != 0) {
    return false;
  }
  for (int i = 0; i < kJournalFileCount; ++i) {
    const std::int64_t length = content.Lengths[static_cast<std::size_t>(i)];
    TFileHandler* file = Files[static_cast<std::size_t>(i)];
    if (length < 0 || !file) continue;
    auto view = std::make_unique<TFileCapture>(file->GetSize());
    view->Cut(length);
    for (const TImage& image : content.Images) {
      if (image.File != i) continue;
      view->Write(image.Offset, image.Bytes.data(), static_cast<std::int32_t>(image.Bytes.size()));
    }
    file->ShowThrough(std::move(view));
  }
  return true;
}

}  // namespace norvik
