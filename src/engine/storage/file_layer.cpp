#include "engine/storage/file_layer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_errors.h"
#include "engine/storage/text_utils.h"

namespace norvik {
namespace {

constexpr std::int32_t kCopyPieceSize = 65535;
constexpr std::int64_t kMemoryFileStep = 4096;
constexpr std::int64_t kMaxMemoryFileSize = 0x7FFFFFFF;

std::string TrimBlanks(std::string_view Text) {
  std::string text(Text);
  TrimChar(text, ' ');
  return text;
}

char FoldCase(char C) {
  return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
}

bool SameTextIgnoringCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (FoldCase(A[i]) != FoldCase(B[i])) return false;
  }
  return true;
}

bool HasOuterBlank(std::string_view Name) {
  return !Name.empty() && (Name.front() == ' ' || Name.back() == ' ');
}

bool SameFileName(std::string_view A, std::string_view B) {
  // Names without a blank at either end are their own trimmed form (a last
  // byte that is no blank ends a character that is none): compared as they
  // are, without a trimmed copy of each on every lookup.
  if (!HasOuterBlank(A) && !HasOuterBlank(B)) return SameTextIgnoringCase(A, B);
  return SameTextIgnoringCase(TrimBlanks(A), TrimBlanks(B));
}

// The name without its folder and extension, trimmed.
std::string BareName(const std::string& Name) {
  std::string file = Name;
  const std::size_t slash = file.find_last_of("/\\:");
  if (slash != std::string::npos) file = file.substr(slash + 1);
  const std::size_t dot = file.find_last_of('.');
  if (dot != std::string::npos) file = file.substr(0, dot);
  return TrimBlanks(file);
}

std::int32_t Negated(std::uint16_t Code) {
  return -static_cast<std::int32_t>(Code);
}

std::int32_t MappedError(int Error) {
  return Negated(MapOSError(Error));
}

// Copies a disk file to a new one (the fallback of a rename across file
// systems); the copy is on disk before the caller removes the source.
int CopyDiskFile(OsEnv& Env, const std::string& From, const std::string& To) {
  int source = -1;
  if (int error = Env.Open(From, OsOpenFlags{}, source)) return error;
  int target = -1;
  if (int error =
          Env.Open(To, OsOpenFlags{.Write = true, .Create = true, .MustCreate = true}, target)) {
    Env.Close(source);
    return error;
  }
  std::vector<char> buffer(kCopyPieceSize);
  std::int64_t offset = 0;
  int error = 0;
  for (;;) {
    const ssize_t got = Env.Read(source, buffer.data(), buffer.size(), offset);
    if (got < 0) {
      error = static_cast<int>(-got);
      break;
    }
    if (got == 0) break;
    const ssize_t put = Env.Write(target, buffer.data(), static_cast<std::size_t>(got), offset);
    if (put != got) {
      error = put < 0 ? static_cast<int>(-put) : EIO;
      break;
    }
    offset += got;
  }
  if (!error) error = Env.Flush(target);
  Env.Close(target);
  Env.Close(source);
  if (!error) error = Env.FlushDirectory(FolderOf(To));
  if (error) Env.Delete(To);
  return error;
}

// Opens a disk file for a delete, rename or create and takes its open marker
// exclusively: fails with EAGAIN when another process has it open.
int OpenUnshared(OsEnv& Env, const std::string& Path, bool Create, int& Descriptor) {
  if (int error = Env.Open(Path, OsOpenFlags{.Write = true, .Create = Create}, Descriptor)) {
    return error;
  }
  if (int error = Env.Lock(Descriptor, kOpenMarkerPosition, 1, OsLockKind::Exclusive)) {
    Env.Close(Descriptor);
    Descriptor = -1;
    return error == EAGAIN ? EBUSY : error;
  }
  return 0;
}

// Copies from the source handle's position to the target handle's, 65535
// bytes at a time: 0, or the negated code of a failed read or write.
std::int32_t CopyPieces(TAbstractFile& Source, std::int32_t SourceNumber, TAbstractFile& Target,
                        std::int32_t TargetNumber) {
  std::vector<std::uint8_t> buffer(kCopyPieceSize);
  for (;;) {
    const std::int32_t got = Source.Read(SourceNumber, buffer.data(), kCopyPieceSize);
    if (got < 0) return Negated(kReadError);
    if (got > 0 && Target.Write(TargetNumber, buffer.data(), got) != got)
      return Negated(kWriteError);
    if (got < kCopyPieceSize) return 0;
  }
}

std::string JoinPath(const std::string& Directory, const std::string& Name) {
  if (Directory.empty()) return Name;
  if (Directory.back() == '/' || Directory.back() == '\\') return Directory + Name;
  return Directory + "/" + Name;
}

}  // namespace

std::uint16_t MapOSError(int Error) {
  switch (Error) {
    case ENOENT:
    case ENOTDIR:
      return kInvalidPath;
    case EMFILE:
    case ENFILE:
      return kTooManyFilesOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return kAccessDenied;
    case EBADF:
      return kInvalidFileHandle;
    case ENOMEM:
      return kInsufficientMemory;
    case ENODEV:
    case ENXIO:
      return kDeviceAccessDenied;
    case EXDEV:
      return kTableMoved;
    default:
      return kUnknownOsError;
  }
}

namespace {

// The name in Folder that equals Part but for case; empty when none does.
std::string NameInFolder(OsEnv& Env, const std::string& Folder, const std::string& Part) {
  std::vector<std::string> names;
  Env.ListDirectory(Folder, names);
  auto match = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
    return SameTextIgnoringCase(name, Part);
  });
  return match == names.end() ? std::string() : *match;
}

}  // namespace

std::string ResolveFileName(OsEnv& Env, const std::string& Path) {
  if (Path.empty() || Env.Exists(Path) == 0) return Path;
  // Most often the folder is named as it is and only the file is missing or
  // named in another case: the folder alone is looked through.
  const std::size_t slash = Path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && slash + 1 < Path.size() &&
      Env.Exists(Path.substr(0, slash)) == 0) {
    const std::string match = NameInFolder(Env, Path.substr(0, slash), Path.substr(slash + 1));
    return match.empty() ? Path : Path.substr(0, slash + 1) + match;
  }
  std::string resolved = Path.front() == '/' ? "/" : "";
  std::size_t start = Path.front() == '/' ? 1 : 0;
  while (start <= Path.size()) {
    std::size_t end = Path.find('/', start);
    if (end == std::string::npos) end = Path.size();
    const std::string part = Path.substr(start, end - start);
    const std::string rest = end < Path.size() ? Path.substr(end) : std::string();
    if (!part.empty()) {
      std::string candidate = resolved + part;
      if (Env.Exists(candidate) != 0) {
        const std::string match = NameInFolder(Env, resolved.empty() ? "." : resolved, part);
        if (match.empty()) return resolved + part + rest;
        candidate = resolved + match;
      }
      resolved = candidate;
    }
    if (end >= Path.size()) break;
    resolved += "/";
    start = end + 1;
  }
  return resolved;
}

// ---------------------------------------------------------------------------
// TAbstractFile

TAbstractFile::TAbstractFile(std::string Name) : FileName(std::move(Name)) {}

TAbstractFile::~TAbstractFile() = default;

int TAbstractFile::FindHandle(std::int32_t Number) {
  std::lock_guard guard(FileLock);
  for (std::size_t i = 0; i < Handles.size(); ++i) {
    if (Handles[i].Number == Number) return static_cast<int>(i);
  }
  return -1;
}

TAbstractFile::THandleEntry* TAbstractFile::FindEntry(std::int32_t Number) {
  const int index = FindHandle(Number);
  return index < 0 ? nullptr : &Handles[static_cast<std::size_t>(index)];
}

std::int32_t TAbstractFile::OpenFile() {
  std::lock_guard guard(FileLock);
  // The lowest number no open handle uses: the first handle is number 1.
  std::int32_t number = 1;
  while (FindHandle(number) >= 0) ++number;
  Handles.push_back(THandleEntry{number, 0});
  return number;
}

std::int32_t TAbstractFile::CreateFile() {
  std::lock_guard guard(FileLock);
  const std::int32_t number = TAbstractFile::OpenFile();
  Size = 0;
  return number;
}

int TAbstractFile::CloseHandle(std::int32_t Number) {
  std::lock_guard guard(FileLock);
  const int index = FindHandle(Number);
  if (index >= 0) Handles.erase(Handles.begin() + index);
  return 0;
}

std::int32_t TAbstractFile::Rename(const std::string& NewName) {
  std::lock_guard guard(FileLock);
  FileName = NewName;
  return 0;
}

std::int32_t TAbstractFile::Delete() {
  return 0;
}

std::int32_t TAbstractFile::Read(std::int32_t Number, void*, std::int32_t Count) {
  std::lock_guard guard(FileLock);
  THandleEntry* entry = FindEntry(Number);
  if (!entry || entry->Position < 0 || entry->Position > Size || Count <= 0) return 0;
  const std::int32_t count =
      static_cast<std::int32_t>(std::min<std::int64_t>(Count, Size - entry->Position));
  entry->Position += count;
  return count;
}

std::int32_t TAbstractFile::Write(std::int32_t Number, const void*, std::int32_t Count) {
  std::lock_guard guard(FileLock);
  THandleEntry* entry = FindEntry(Number);
  if (!entry || Count < 0) return 0;
  if (Count == 0) {
    Size = entry->Position;
    return 0;
  }
  Size = std::max(Size, entry->Position + Count);
  entry->Position += Count;
  return Count;
}

bool TAbstractFile::Flush() {
  return true;
}

std::int64_t TAbstractFile::Seek(std::int32_t Number, std::int64_t Offset, int Origin) {
  std::lock_guard guard(FileLock);
  THandleEntry* entry = FindEntry(Number);
  if (!entry) return 0;
  switch (Origin) {
    case kSeekFromStart:
      entry->Position = Offset;
      break;
    case kSeekFromCurrent:
      entry->Position += Offset;
      break;
    case kSeekFromEnd:
      entry->Position = Size - Offset;
      break;
    default:
      break;
  }
  return entry->Position;
}

// One-byte ranges are kept as runs: an entry of Length 1 stands for a
// one-byte range at each of its bytes First .. Last, all reserved or all
// taken (a transaction holds one per changed record, and a long change's
// records lie side by side), so that a million record locks take one entry
// rather than a million.
namespace {

// The entry holding Offset, or the end.
template <typename TLocks>
auto EntryHolding(TLocks& Locks, std::int64_t Offset) {
  auto it = Locks.upper_bound(Offset);
  if (it == Locks.begin()) return Locks.end();
  --it;
  return it->second.Last >= Offset ? it : Locks.end();
}

// Cuts the run holding Position (if any) so that an entry starts there.
template <typename TLocks>
void SplitRunAt(TLocks& Locks, std::int64_t Position) {
  const auto it = EntryHolding(Locks, Position);
  if (it == Locks.end() || it->first == Position || it->second.Length != 1) return;
  TLockRange tail = it->second;
  tail.First = Position;
  it->second.Last = Position - 1;
  Locks.emplace_hint(std::next(it), Position, tail);
}

// Adds the range when it overlaps none held; a byte next to a run of its
// kind joins it.
template <typename TLocks>
bool AddHeldRange(TLocks& Locks, std::int64_t Offset, std::int64_t Length, bool Reserved) {
  const std::int64_t last = Offset + Length - 1;
  // Held ranges never overlap: only the nearest one on each side can.
  const auto after = Locks.upper_bound(Offset);
  if (after != Locks.end() && after->second.First <= last) return false;
  if (after != Locks.begin() && std::prev(after)->second.Last >= Offset) return false;
  if (Length == 1) {
    const auto joins = [Reserved](const TLockRange& Range) {
      return Range.Length == 1 && Range.Reserved == Reserved;
    };
    const bool joinsNext = after != Locks.end() && after->first == Offset + 1 && joins(after->second);
    if (after != Locks.begin()) {
      const auto before = std::prev(after);
      if (before->second.Last == Offset - 1 && joins(before->second)) {
        before->second.Last = joinsNext ? after->second.Last : Offset;
        if (joinsNext) Locks.erase(after);
        return true;
      }
    }
    if (joinsNext) {
      auto node = Locks.extract(after);
      node.key() = Offset;
      node.mapped().First = Offset;
      Locks.insert(std::move(node));
      return true;
    }
  }
  Locks.emplace_hint(after, Offset, TLockRange{Offset, last, Length, Reserved});
  return true;
}

}  // namespace

bool TAbstractFile::AddLockRange(std::int64_t Offset, std::int64_t Length) {
  if (AddHeldRange(Locks, Offset, Length, false)) return true;
  refusals_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

bool TAbstractFile::HoldsLockRange(std::int64_t Offset, std::int64_t Length) const {
  if (Length == 1) {
    const auto held = EntryHolding(Locks, Offset);
    return held != Locks.end() && held->second.Length == 1;
  }
  const auto held = Locks.find(Offset);
  return held != Locks.end() && held->second.Length == Length;
}

bool TAbstractFile::RemoveLockRange(std::int64_t Offset, std::int64_t Length) {
  if (!HoldsLockRange(Offset, Length)) return false;
  if (Length == 1) {
    RemoveByteRun(Offset, 1);
  } else {
    Locks.erase(Offset);
  }
  return true;
}

bool TAbstractFile::HoldsByteRun(std::int64_t Offset, std::int64_t Count) const {
  if (Count <= 0) return false;
  for (std::int64_t at = Offset; at < Offset + Count;) {
    const auto held = EntryHolding(Locks, at);
    if (held == Locks.end() || held->second.Length != 1) return false;
    at = held->second.Last + 1;
  }
  return true;
}

void TAbstractFile::RemoveByteRun(std::int64_t Offset, std::int64_t Count) {
  SplitRunAt(Locks, Offset);
  SplitRunAt(Locks, Offset + Count);
  auto it = Locks.lower_bound(Offset);
  while (it != Locks.end() && it->first < Offset + Count) it = Locks.erase(it);
}

bool TAbstractFile::LockRange(std::int64_t Offset, std::int64_t Length) {
  std::lock_guard guard(FileLock);
  if (Length <= 0) return false;
  return AddLockRange(Offset, Length);
}

bool TAbstractFile::UnlockRange(std::int64_t Offset, std::int64_t Length) {
  std::lock_guard guard(FileLock);
  return RemoveLockRange(Offset, Length);
}

bool TAbstractFile::UnlockByteRun(std::int64_t Offset, std::int64_t Count) {
  std::lock_guard guard(FileLock);
  if (!HoldsByteRun(Offset, Count)) return false;
  RemoveByteRun(Offset, Count);
  return true;
}

bool TAbstractFile::ReserveByte(std::int64_t Offset) {
  std::lock_guard guard(FileLock);
  if (AddHeldRange(Locks, Offset, 1, true)) return true;
  refusals_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

bool TAbstractFile::ReservedOnly(std::int64_t Offset, std::int64_t Count) const {
  for (std::int64_t at = Offset; at < Offset + Count;) {
    const auto held = EntryHolding(Locks, at);
    if (held == Locks.end() || !held->second.Reserved) return false;
    at = held->second.Last + 1;
  }
  return true;
}

void TAbstractFile::MarkTaken(std::int64_t Offset, std::int64_t Count) {
  // The bytes' part of a run is cut out of it first.
  SplitRunAt(Locks, Offset);
  SplitRunAt(Locks, Offset + Count);
  for (auto it = Locks.lower_bound(Offset); it != Locks.end() && it->first < Offset + Count; ++it) {
    it->second.Reserved = false;
  }
}

bool TAbstractFile::TakeByteRun(std::int64_t Offset, std::int64_t Count) {
  std::lock_guard guard(FileLock);
  if (!HoldsByteRun(Offset, Count)) return false;
  MarkTaken(Offset, Count);
  return true;
}

// ---------------------------------------------------------------------------
// TMemoryFile

std::vector<std::uint8_t> TMemoryBlocks::Take(std::size_t Capacity) {
  std::lock_guard guard(lock_);
  // The smallest kept block that holds Capacity bytes.
  for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
    if (it->capacity() < Capacity) continue;
    std::vector<std::uint8_t> block = std::move(*it);
    blocks_.erase(std::next(it).base());
    kept_ -= block.capacity();
    block.clear();
    return block;
  }
  return {};
}

void TMemoryBlocks::Give(std::vector<std::uint8_t>&& Block) {
  const std::size_t capacity = Block.capacity();
  if (capacity < kSmallest || capacity > kMostBytes) return;
  std::lock_guard guard(lock_);
  const auto place = std::find_if(blocks_.begin(), blocks_.end(),
                                  [&](const auto& Kept) { return Kept.capacity() < capacity; });
  blocks_.insert(place, std::move(Block));
  kept_ += capacity;
  // The smallest go first.
  while (blocks_.size() > kMostBlocks || kept_ > kMostBytes) {
    kept_ -= blocks_.back().capacity();
    blocks_.pop_back();
  }
}

std::size_t TMemoryBlocks::KeptBytes() {
  std::lock_guard guard(lock_);
  return kept_;
}

TMemoryFile::~TMemoryFile() {
  SetDataSize(0);
}

void TMemoryFile::SetDataSize(std::int64_t N) {
  std::lock_guard guard(FileLock);
  if (N < 1) {
    std::vector<std::uint8_t> block;
    block.swap(Data);
    if (blocks_ != nullptr) blocks_->Give(std::move(block));
    return;
  }
  const std::int64_t rounded = (N + kMemoryFileStep - 1) / kMemoryFileStep * kMemoryFileStep;
  const auto size = static_cast<std::size_t>(rounded);
  if (Data.size() >= size) return;
  if (blocks_ != nullptr && size > Data.capacity() && size >= TMemoryBlocks::kSmallest) {
    // A kept block, at least twice as large as now, as the growth would be.
    std::vector<std::uint8_t> block = blocks_->Take(std::max(size, 2 * Data.capacity()));
    if (block.capacity() >= size) {
      block.assign(Data.begin(), Data.end());
      block.swap(Data);
      blocks_->Give(std::move(block));
    }
  }
  Data.resize(size, 0);
}

std::int32_t TMemoryFile::CreateFile() {
  std::lock_guard guard(FileLock);
  SetDataSize(0);
  return TAbstractFile::CreateFile();
}

std::int32_t TMemoryFile::Read(std::int32_t Number, void* Buffer, std::int32_t Count) {
  std::lock_guard guard(FileLock);
  THandleEntry* entry = FindEntry(Number);
  if (!entry) return 0;
  const std::int64_t position = entry->Position;
  const std::int32_t count = TAbstractFile::Read(Number, Buffer, Count);
  if (count > 0) std::memcpy(Buffer, Data.data() + position, static_cast<std::size_t>(count));
  return count;
}

std::int32_t TMemoryFile::Write(std::int32_t Number, const void* Buffer, std::int32_t Count) {
  std::lock_guard guard(FileLock);
  THandleEntry* entry = FindEntry(Number);
  if (!entry || entry->Position < 0) return 0;
  const std::int64_t position = entry->Position;
  if (Count > 0 && position + Count > kMaxMemoryFileSize) return 0;
  const std::int64_t oldSize = Size;
  const std::int32_t count = TAbstractFile::Write(Number, Buffer, Count);
  const std::int64_t end = Count == 0 ? position : position + Count;
  if (end > oldSize) SetDataSize(end);
  // Growing leaves the gap as zero bytes, also where the block still holds
  // bytes of a file that was cut shorter.
  if (position > oldSize) {
    std::memset(Data.data() + oldSize, 0, static_cast<std::size_t>(position - oldSize));
  }
  if (Count == 0) {
    SetDataSize(position);
    return 0;
  }
  std::memcpy(Data.data() + position, Buffer, static_cast<std::size_t>(count));
  return count;
}

// ---------------------------------------------------------------------------
// TPhysicalFile

TPhysicalFile::TPhysicalFile(std::string Name, OsEnv& Env)
    : TAbstractFile(std::move(Name)), Env(Env) {}

TPhysicalFile::~TPhysicalFile() {
  CloseDescriptor();
}

void TPhysicalFile::CloseDescriptor() {
  if (Descriptor >= 0) Env.Close(Descriptor);
  Descriptor = -1;
  Position = 0;
  // Closing the descriptor gives up every lock taken through it.
  Locks.clear();
}

std::int32_t TPhysicalFile::OpenFile() {
  std::lock_guard guard(FileLock);
  if (Handles.empty()) {
    ReadOnlyAttribute = false;
    const std::string path = ResolveFileName(Env, FileName);
    if (int error = Env.Exists(path)) return MappedError(error);
    if (int error = Env.CanWrite(path)) {
      if (error != EACCES && error != EROFS && error != EPERM) return MappedError(error);
      ReadOnly = true;
      ReadOnlyAttribute = true;
    }
    CloseDescriptor();
    if (int error = Env.Open(path, OsOpenFlags{.Write = !ReadOnly}, Descriptor)) {
      Descriptor = -1;
      return MappedError(error);
    }
    // The open marker: shared while others may open the file too, exclusive
    // for an exclusive open (a read-only descriptor can only hold it shared).
    const OsLockKind kind = Exclusive && !ReadOnly ? OsLockKind::Exclusive : OsLockKind::Shared;
    if (int error = Env.Lock(Descriptor, kOpenMarkerPosition, 1, kind)) {
      CloseDescriptor();
      return error == EAGAIN ? Negated(kAccessDenied) : MappedError(error);
    }
    FileName = path;
  }
  return TAbstractFile::OpenFile();
}

std::int32_t TPhysicalFile::CreateFile() {
  std::lock_guard guard(FileLock);
  CloseDescriptor();
  const std::string path = ResolveFileName(Env, FileName);
  // Create or reuse the file without cutting it, so that a file another
  // process has open is refused before anything of it is lost.
  if (int error = OpenUnshared(Env, path, true, Descriptor)) {
    Descriptor = -1;
    return MappedError(error);
  }
  // An empty file is left as it is: on some file systems cutting a file to
  // nothing makes its close write all that was written since to the disk.
  std::int64_t size = 0;
  int cut = Env.GetSize(Descriptor, size);
  if (cut == 0 && size != 0) cut = Env.Truncate(Descriptor, 0);
  if (cut != 0) {
    CloseDescriptor();
    return MappedError(cut);
  }
  // The new name must survive a crash before anything relies on the file.
  if (int error = Durable() ? Env.FlushDirectory(FolderOf(path)) : 0) {
    CloseDescriptor();
    return MappedError(error);
  }
  FileName = path;
  ReadOnly = false;
  ReadOnlyAttribute = false;
  Position = 0;
  return TAbstractFile::CreateFile();
}

int TPhysicalFile::CloseHandle(std::int32_t Number) {
  std::lock_guard guard(FileLock);
  TAbstractFile::CloseHandle(Number);
  if (!Handles.empty() || Descriptor < 0) return 0;
  // A temporary file goes with its last handle, removed while its marker is
  // still held.
  const int error = DeleteOnClose ? Env.Delete(FileName) : 0;
  CloseDescriptor();
  return error;
}

std::int32_t TPhysicalFile::Rename(const std::string& NewName) {
  std::lock_guard guard(FileLock);
  const std::string path = ResolveFileName(Env, FileName);
  int descriptor = -1;
  int error = OpenUnshared(Env, path, false, descriptor);
  if (error == EACCES || error == EROFS) {
    // A file we may not write can still be renamed; only its exclusive holders
    // can be seen.
    error = Env.Open(path, OsOpenFlags{}, descriptor);
    if (!error) {
      error = Env.Lock(descriptor, kOpenMarkerPosition, 1, OsLockKind::Shared);
      if (error) {
        Env.Close(descriptor);
        descriptor = -1;
        if (error == EAGAIN) error = EBUSY;
      }
    }
  }
  if (error) return MappedError(error);
  // The new name's folders resolve without regard to case too, and a file
  // of that name, in any case, is never replaced.
  std::string target = ResolveFileName(Env, NewName);
  if (target == path) {
    // The same file: only the case of its name changes.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t newSlash = NewName.find_last_of('/');
    target = path.substr(0, slash == std::string::npos ? 0 : slash + 1) +
             NewName.substr(newSlash == std::string::npos ? 0 : newSlash + 1);
    if (target == path) {
      Env.Close(descriptor);
      return TAbstractFile::Rename(target);
    }
  } else if (Env.Exists(target) == 0) {
    error = EEXIST;
  }
  if (!error) error = Env.Rename(path, target);
  if (error == EXDEV) {
    error = CopyDiskFile(Env, path, target);
    if (!error) error = Env.Delete(path);
  }
  Env.Close(descriptor);
  if (!error) error = Env.FlushDirectory(FolderOf(target));
  if (!error && FolderOf(target) != FolderOf(path)) error = Env.FlushDirectory(FolderOf(path));
  if (error) return MappedError(error);
  return TAbstractFile::Rename(target);
}

std::int32_t TPhysicalFile::Delete() {
  std::lock_guard guard(FileLock);
  const std::string path = ResolveFileName(Env, FileName);
  int descriptor = -1;
  int error = OpenUnshared(Env, path, false, descriptor);
  if (!error) {
    error = Env.Delete(path);
    Env.Close(descriptor);
  }
  return error ? MappedError(error) : 0;
}

std::int32_t TPhysicalFile::Read(std::int32_t Number, void* Buffer, std::int32_t Count) {
  std::lock_guard guard(FileLock);
  if (Descriptor < 0 || Count < 0) return -1;
  const ssize_t got = Env.Read(Descriptor, Buffer, static_cast<std::size_t>(Count), Position);
  if (got < 0) return -1;
  Position += got;
  return static_cast<std::int32_t>(got);
}

std::int32_t TPhysicalFile::Write(std::int32_t Number, const void* Buffer, std::int32_t Count) {
  std::lock_guard guard(FileLock);
  if (Descriptor < 0 || Count < 0) return -1;
  if (Count == 0) return Env.Truncate(Descriptor, Position) == 0 ? 0 : -1;
  const ssize_t put = Env.Write(Descriptor, Buffer, static_cast<std::size_t>(Count), Position);
  if (put < 0) return -1;
  Position += put;
  return static_cast<std::int32_t>(put);
}

bool TPhysicalFile::Flush() {
  std::lock_guard guard(FileLock);
  return Descriptor >= 0 && (!Durable() || Env.Flush(Descriptor) == 0);
}

std::int64_t TPhysicalFile::Seek(std::int32_t Number, std::int64_t Offset, int Origin) {
  std::lock_guard guard(FileLock);
  if (Descriptor < 0) return 0;
  switch (Origin) {
    case kSeekFromStart:
      Position = Offset;
      break;
    case kSeekFromCurrent:
      Position += Offset;
      break;
    case kSeekFromEnd: {
      std::int64_t size = 0;
      if (Env.GetSize(Descriptor, size) != 0) return -1;
      Position = size + Offset;
      break;
    }
    default:
      break;
  }
  return Position;
}

bool TPhysicalFile::LockRange(std::int64_t Offset, std::int64_t Length) {
  std::lock_guard guard(FileLock);
  if (Descriptor < 0 || Length <= 0) return false;
  // Ranges held through this descriptor first: the operating system would let
  // the same description lock them again.
  if (!AddLockRange(Offset, Length)) return false;
  if (Env.Lock(Descriptor, Offset, Length, OsLockKind::Exclusive) != 0) {
    RemoveLockRange(Offset, Length);
    return false;
  }
  return true;
}

bool TPhysicalFile::UnlockRange(std::int64_t Offset, std::int64_t Length) {
  std::lock_guard guard(FileLock);
  if (Descriptor < 0 || !HoldsLockRange(Offset, Length)) return false;
  // A reserved range has no system lock to release.
  if (!ReservedOnly(Offset, 1) && Env.Lock(Descriptor, Offset, Length, OsLockKind::Unlock) != 0) {
    return false;
  }
  return RemoveLockRange(Offset, Length);
}

bool TPhysicalFile::UnlockByteRun(std::int64_t Offset, std::int64_t Count) {
  std::lock_guard guard(FileLock);
  // Every byte of the run is held through this description, so one unlock
  // of the whole span releases exactly them (reserved bytes hold nothing
  // there, and an unlock of them is none).
  if (Descriptor < 0 || !HoldsByteRun(Offset, Count)) return false;
  if (!ReservedOnly(Offset, Count) &&
      Env.Lock(Descriptor, Offset, Count, OsLockKind::Unlock) != 0) {
    return false;
  }
  RemoveByteRun(Offset, Count);
  return true;
}

bool TPhysicalFile::TakeByteRun(std::int64_t Offset, std::int64_t Count) {
  std::lock_guard guard(FileLock);
  // A byte taken already is held through this description: taking it again
  // with the others changes nothing for it.
  if (Descriptor < 0 || !HoldsByteRun(Offset, Count)) return false;
  if (Env.Lock(Descriptor, Offset, Count, OsLockKind::Exclusive) != 0) return false;
  MarkTaken(Offset, Count);
  return true;
}

bool TPhysicalFile::OpenElsewhere() {
  std::lock_guard guard(FileLock);
  if (Descriptor < 0) return true;
  bool held = true;
  return Env.LockHeldElsewhere(Descriptor, kOpenMarkerPosition, 1, held) != 0 || held;
}

// ---------------------------------------------------------------------------
// TFileList

TFileList::TFileList(OsEnv& Env) : OsEnvironment(Env) {}

TFileList::~TFileList() {
  std::lock_guard guard(RegistryLock);
  while (!Files.empty()) Files.pop_back();
}

TAbstractFile* TFileList::Find(const std::string& Name, bool InMemory) {
  for (const auto& file : Files) {
    if (file->InMemory() == InMemory && SameFileName(file->FileName, Name)) return file.get();
  }
  return nullptr;
}

void TFileList::Unregister(TAbstractFile* FileObject) {
  auto it = std::find_if(Files.begin(), Files.end(),
                         [&](const auto& file) { return file.get() == FileObject; });
  if (it != Files.end()) Files.erase(it);
}

std::size_t TFileList::RegisteredCount() {
  std::lock_guard guard(RegistryLock);
  return Files.size();
}

std::int32_t TFileList::CreateFile(const std::string& Name, bool InMemory,
                                   const TNewFileOptions& Options, TAbstractFile*& FileObject) {
  std::lock_guard guard(RegistryLock);
  if (BareName(Name).empty()) return Negated(kInvalidPath);
  TAbstractFile* file = Find(Name, InMemory);
  if (file) {
    if (file->HandleCount() > 0) return Negated(kAccessDenied);
  } else {
    if (InMemory) {
      Files.push_back(std::make_unique<TMemoryFile>(TrimBlanks(Name), &MemoryBlocks));
    } else {
      Files.push_back(std::make_unique<TPhysicalFile>(TrimBlanks(Name), OsEnvironment));
    }
    file = Files.back().get();
  }
  std::int32_t number = 0;
  {
    std::lock_guard fileGuard(file->FileLock);
    file->Exclusive = true;
    file->DeleteOnClose = Options.DeleteOnClose;
    file->Scratch = Options.Scratch;
    number = file->CreateFile();
  }
  if (number < 0) {
    // A disk file that could not be created leaves no registered object.
    if (!InMemory) Unregister(file);
    return number;
  }
  FileObject = file;
  return number;
}

std::int32_t TFileList::OpenFile(const std::string& Name, bool InMemory, bool DeleteOnClose,
                                 bool Exclusive, bool& ReadOnly, TAbstractFile*& FileObject) {
  std::lock_guard guard(RegistryLock);
  TAbstractFile* file = Find(Name, InMemory);
  if (file) {
    std::lock_guard fileGuard(file->FileLock);
    if (file->HandleCount() == 0) {
      file->Exclusive = Exclusive;
      file->DeleteOnClose = DeleteOnClose;
      file->Scratch = false;
    } else if (file->Exclusive || Exclusive) {
      return Negated(kAccessDenied);
    }
  } else {
    if (InMemory) return Negated(kInvalidPath);
    Files.push_back(std::make_unique<TPhysicalFile>(TrimBlanks(Name), OsEnvironment));
    file = Files.back().get();
    file->Exclusive = Exclusive;
    file->DeleteOnClose = DeleteOnClose;
  }
  std::int32_t number = 0;
  {
    std::lock_guard fileGuard(file->FileLock);
    number = file->OpenFile();
  }
  if (number < 0) {
    // A disk file that could not be opened leaves no registered object.
    if (!InMemory && file->HandleCount() == 0) Unregister(file);
    return number;
  }
  ReadOnly = file->ReadOnlyAttribute;
  FileObject = file;
  return number;
}

std::int32_t TFileList::CloseFile(TAbstractFile* FileObject, bool InMemory, std::int32_t Number) {
  std::lock_guard guard(RegistryLock);
  auto it = std::find_if(Files.begin(), Files.end(),
                         [&](const auto& file) { return file.get() == FileObject; });
  if (it == Files.end() || FileObject->InMemory() != InMemory || FileObject->HandleCount() == 0) {
    return Negated(kInvalidPath);
  }
  int error = 0;
  {
    std::lock_guard fileGuard(FileObject->FileLock);
    error = FileObject->CloseHandle(Number);
    if (FileObject->HandleCount() > 0) return 0;
  }
  if (InMemory) {
    if (FileObject->DeleteOnClose) Unregister(FileObject);
  } else {
    Unregister(FileObject);
  }
  return error ? MappedError(error) : 0;
}

std::int32_t TFileList::RenameFile(const std::string& Name, bool InMemory,
                                   const std::string& NewName) {
  std::lock_guard guard(RegistryLock);
  TAbstractFile* file = Find(Name, InMemory);
  if (file) {
    if (file->HandleCount() > 0) return Negated(kAccessDenied);
    TAbstractFile* other = Find(NewName, InMemory);
    if (other && other != file) return Negated(MapOSError(EEXIST));
    return file->Rename(InMemory ? TrimBlanks(NewName) : NewName);
  }
  if (InMemory) return Negated(kInvalidPath);
  TPhysicalFile transient(TrimBlanks(Name), OsEnvironment);
  return transient.Rename(NewName);
}

std::int32_t TFileList::DeleteFile(const std::string& Name, bool InMemory) {
  std::lock_guard guard(RegistryLock);
  TAbstractFile* file = Find(Name, InMemory);
  if (file) {
    if (file->HandleCount() > 0) return Negated(kAccessDenied);
    const std::int32_t result = file->Delete();
    Unregister(file);
    return result;
  }
  if (InMemory) return Negated(kInvalidPath);
  TPhysicalFile transient(TrimBlanks(Name), OsEnvironment);
  return transient.Delete();
}

bool TFileList::FileExists(const std::string& Name, bool InMemory) {
  std::lock_guard guard(RegistryLock);
  if (Find(Name, InMemory)) return true;
  if (InMemory || BareName(Name).empty()) return false;
  return OsEnvironment.Exists(ResolveFileName(OsEnvironment, TrimBlanks(Name))) == 0;
}

std::int32_t TFileList::CopyToFile(TAbstractFile* Source, std::int32_t SourceNumber,
                                   const std::string& DestName, bool InMemory) {
  std::lock_guard guard(RegistryLock);
  TAbstractFile* dest = nullptr;
  const std::int32_t destNumber = CreateFile(DestName, InMemory, {}, dest);
  if (destNumber < 0) return destNumber;
  std::int32_t result = 0;
  {
    std::lock_guard sourceGuard(Source->FileLock);
    Source->Seek(SourceNumber, 0, kSeekFromStart);
    result = CopyPieces(*Source, SourceNumber, *dest, destNumber);
  }
  CloseFile(dest, InMemory, destNumber);
  return result;
}

std::int32_t TFileList::CopyFromFile(TAbstractFile* Target, std::int32_t TargetNumber,
                                     const std::string& SourceName, bool InMemory) {
  std::lock_guard guard(RegistryLock);
  TAbstractFile* source = nullptr;
  bool readOnly = false;
  const std::int32_t sourceNumber = OpenFile(SourceName, InMemory, false, true, readOnly, source);
  if (sourceNumber < 0) return sourceNumber;
  std::int32_t result = 0;
  {
    std::lock_guard targetGuard(Target->FileLock);
    source->Seek(sourceNumber, 0, kSeekFromStart);
    // The target becomes a copy of the source: written from its start and cut
    // after the copied bytes.
    Target->Seek(TargetNumber, 0, kSeekFromStart);
    result = CopyPieces(*source, sourceNumber, *Target, TargetNumber);
    if (result == 0 && Target->Write(TargetNumber, nullptr, 0) != 0) result = Negated(kWriteError);
  }
  CloseFile(source, InMemory, sourceNumber);
  return result;
}

std::string TFileList::ReserveTempFile(const std::string& Directory, const std::string& Prefix,
                                       const std::string& Extension, bool InMemory) {
  std::lock_guard guard(RegistryLock);
  for (std::uint32_t n = 0; n <= 0xFFFF; ++n) {
    const std::string candidate = JoinPath(Directory, Prefix + std::to_string(n) + Extension);
    if (Find(candidate, InMemory)) continue;
    if (InMemory) {
      Files.push_back(std::make_unique<TMemoryFile>(candidate, &MemoryBlocks));
      return candidate;
    }
    if (OsEnvironment.Exists(ResolveFileName(OsEnvironment, candidate)) == 0) continue;
    int descriptor = -1;
    const int error = OsEnvironment.Open(
        candidate, OsOpenFlags{.Write = true, .Create = true, .MustCreate = true}, descriptor);
    if (error == EEXIST) continue;
    if (error) {
      errno = error;  // the caller can say why no name was reserved
      return std::string();
    }
    OsEnvironment.Close(descriptor);
    return candidate;
  }
  errno = EEXIST;
  return std::string();
}

TFileList& EngineFileList() {
  static TFileList registry;
  return registry;
}

// ---------------------------------------------------------------------------
// TFileHandler

TFileHandler::TFileHandler(TFileList* Registry) : Files(Registry ? Registry : &EngineFileList()) {}

TFileHandler::~TFileHandler() {
  if (!Opened) return;
  try {
    TFileHandler::Close();
  } catch (...) {
  }
}

void TFileHandler::Open() {
  if (Opened) return;
  if (!Files->FileExists(FileName, InMemory)) RaiseEngineError(kInvalidPath, FileName);
  OpenedReadOnly = false;
  TAbstractFile* file = nullptr;
  bool readOnly = false;
  const std::int32_t number =
      Files->OpenFile(FileName, InMemory, DeleteOnClose, Exclusive, readOnly, file);
  if (number < 0) RaiseEngineError(static_cast<std::uint16_t>(-number), FileName);
  Object = file;
  HandleNumber = number;
  OpenedReadOnly = readOnly;
  Opened = true;
}

void TFileHandler::Close() {
  std::int32_t result = 0;
  if (HandleNumber > 0 && Object) result = Files->CloseFile(Object, InMemory, HandleNumber);
  Object = nullptr;
  HandleNumber = 0;
  Opened = false;
  capture_.reset();
  // A temporary file that could not be removed is reported, not left silently.
  if (result < 0) RaiseEngineError(static_cast<std::uint16_t>(-result), FileName);
}

void TFileHandler::CreateFile() {
  TAbstractFile* file = nullptr;
  const std::int32_t number = Files->CreateFile(FileName, InMemory, {.DeleteOnClose = DeleteOnClose, .Scratch = Scratch}, file);
  if (number < 0) RaiseEngineError(static_cast<std::uint16_t>(-number), FileName);
  Object = file;
  HandleNumber = number;
  OpenedReadOnly = false;
  Opened = true;
}

std::int32_t TFileHandler::DeleteFile() {
  const std::int32_t result = Files->DeleteFile(FileName, InMemory);
  if (result < 0) RaiseEngineError(static_cast<std::uint16_t>(-result), FileName);
  return result;
}

void TFileHandler::RenameFile(const std::string& NewName) {
  const std::int32_t result = Files->RenameFile(FileName, InMemory, NewName);
  if (result < 0) RaiseEngineError(static_cast<std::uint16_t>(-result), FileName);
  FileName = NewName;
}

void TFileHandler::CopyToFile(const std::string& DestName) {
  if (!Opened || !Object) return;
  const std::int32_t result = Files->CopyToFile(Object, HandleNumber, DestName, InMemory);
  if (result < 0) RaiseEngineError(static_cast<std::uint16_t>(-result), FileName);
}

void TFileHandler::CopyFromFile(const std::string& SourceName) {
  if (!Opened || !Object) return;
  const std::int32_t result = Files->CopyFromFile(Object, HandleNumber, SourceName, InMemory);
  if (result < 0) RaiseEngineError(static_cast<std::uint16_t>(-result), FileName);
}

std::int32_t TFileHandler::Read(void* Buffer, std::int32_t Count, bool AllowShort) {
  if (!Object) RaiseEngineError(kReadError, FileName);
  std::int32_t got = 0;
  if (capture_) {
    std::lock_guard guard(Object->FileLock);
    const std::int64_t position = Object->Seek(HandleNumber, 0, kSeekFromCurrent);
    got = Object->Read(HandleNumber, Buffer, Count);
    if (got >= 0) {
      got = capture_->Overlay(position, static_cast<std::uint8_t*>(Buffer), Count, got);
      if (got >= 0) Object->Seek(HandleNumber, position + got, kSeekFromStart);
    }
  } else {
    got = Object->Read(HandleNumber, Buffer, Count);
  }
  if (got == Count || (AllowShort && got >= 0)) return got;
  RaiseEngineError(kReadError, FileName);
}

std::int32_t TFileHandler::Write(const void* Buffer, std::int32_t Count) {
  if (!Object) RaiseEngineError(kWriteError, FileName);
  // The owner may start holding the writes back on the first change.
  const bool heldBefore = capture_ != nullptr;
  if (!heldBefore) BeforeFileChange();
  if (capture_ && Count >= 0) {
    std::lock_guard guard(Object->FileLock);
    const std::int64_t position = Object->Seek(HandleNumber, 0, kSeekFromCurrent);
    if (Count == 0) {
      capture_->Cut(position);
    } else {
      capture_->Write(position, Buffer, Count);
      Object->Seek(HandleNumber, position + Count, kSeekFromStart);
    }
    return Count;
  }
  if (heldBefore) BeforeFileChange();
  const std::int32_t put = Object->Write(HandleNumber, Buffer, Count);
  if (put != Count) RaiseEngineError(kWriteError, FileName);
  return put;
}

void TFileHandler::SetDeleteOnClose(bool Flag) {
  DeleteOnClose = Flag;
  if (!Object) return;
  std::lock_guard guard(Object->FileLock);
  Object->DeleteOnClose = Flag;
}

void TFileHandler::Flush() {
  if (!TryFlush()) RaiseEngineError(kWriteError, FileName);
}

bool TFileHandler::TryFlush() {
  // A held commit reaches the disk, and is flushed, only when it is applied.
  if (capture_) return true;
  return !Object || Object->Flush();
}

void TFileHandler::BeginCapture() {
  // A capture already running goes on: what it holds is part of the same commit.
  if (capture_) return;
  capture_ = std::make_unique<TFileCapture>(GetSize());
  // A long change of a file on disk keeps its memory within the budget.
  if (Object && !Object->InMemory() && Object->Durable()) {
    capture_->SpillInto(Files->Env(), FolderOf(Object->FileName), TFileCapture::SpillBudget());
  }
}

std::unique_ptr<TFileCapture> TFileHandler::EndCapture() {
  return std::move(capture_);
}

void TFileHandler::ShowThrough(std::unique_ptr<TFileCapture> View) {
  capture_ = std::move(View);
}

void TFileHandler::ApplyCapture(const TFileCapture& Capture) {
  WriteCapture(Capture);
  Flush();
}

namespace {

// Writes that follow one another in a file, gathered into one write: a commit
// of many records holds each record apart, and a system call for each costs
// more than the copy that joins them.
class TJoinedWrites {
 public:
  explicit TJoinedWrites(TFileHandler& File) : file_(File) {}
  void Add(std::int64_t Offset, const std::uint8_t* Bytes, std::size_t Count) {
    if (!bytes_.empty() && (Offset != at_ + static_cast<std::int64_t>(bytes_.size()) ||
                            bytes_.size() + Count > kJoinLimit)) {
      Put();
    }
    if (bytes_.empty() && Count >= kJoinLimit) {
      file_.WriteAt(Offset, Bytes, static_cast<std::int32_t>(Count));
      return;
    }
    if (bytes_.empty()) at_ = Offset;
    bytes_.insert(bytes_.end(), Bytes, Bytes + Count);
  }
  // Writes what was gathered.
  void Put() {
    if (bytes_.empty()) return;
    file_.WriteAt(at_, bytes_.data(), static_cast<std::int32_t>(bytes_.size()));
    bytes_.clear();
  }

 private:
  static constexpr std::size_t kJoinLimit = std::size_t{1} << 20;
  TFileHandler& file_;
  std::int64_t at_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// Held writes that follow one another in a file, handed to Put (offset,
// pieces, byte count) together: written in one gathered system call from
// where the capture keeps them, the bytes of a commit's pages are not copied
// once more to join them.
template <typename TPut>
class TGatheredWrites {
 public:
  explicit TGatheredWrites(TPut Put) : put_(std::move(Put)) {}
  void Add(std::int64_t Offset, const std::uint8_t* Bytes, std::size_t Count) {
    if (!pieces_.empty() &&
        (Offset != at_ + static_cast<std::int64_t>(bytes_) || bytes_ + Count > kJoinLimit)) {
      Put();
    }
    if (pieces_.empty()) at_ = Offset;
    pieces_.push_back({Bytes, Count});
    bytes_ += Count;
  }
  // Writes what was gathered.
  void Put() {
    if (pieces_.empty()) return;
    put_(at_, pieces_, bytes_);
    pieces_.clear();
    bytes_ = 0;
  }

 private:
  static constexpr std::size_t kJoinLimit = std::size_t{1} << 20;
  TPut put_;
  std::int64_t at_ = 0;
  std::size_t bytes_ = 0;
  std::vector<OsPiece> pieces_;
};

}  // namespace

void TFileHandler::WriteCapture(const TFileCapture& Capture) {
  const std::vector<TFileCapture::TOperation> operations = Capture.Operations();
  // Several pieces go in one gathered system call where the file is on disk
  // through the real system and no capture takes its writes. Otherwise they
  // are joined by copying, so that an environment that stands in for the
  // system (a test's, which counts or fails writes) sees the same writes as
  // before; one piece is written as any write is.
  auto* physical = dynamic_cast<TPhysicalFile*>(Object);
  const bool gather = physical != nullptr && &Files->Env() == &OsEnv::Default();
  const auto writeTogether = [&](std::int64_t At, const std::vector<OsPiece>& Pieces,
                                 std::size_t Bytes) {
    if (!gather) return false;
    std::lock_guard guard(physical->FileLock);
    // As a write does: the owner may start holding the writes back on the
    // first change, and then they go into its capture one by one.
    if (!capture_) BeforeFileChange();
    if (capture_ || physical->OSHandle() < 0) return false;
    const ssize_t put =
        Files->Env().WriteGathered(physical->OSHandle(), Pieces.data(), Pieces.size(), At);
    if (put != static_cast<ssize_t>(Bytes)) RaiseEngineError(kWriteError, FileName);
    // The file's position is where a write of the joined bytes leaves it.
    physical->Seek(HandleNumber, At + put, kSeekFromStart);
    return true;
  };
  TGatheredWrites gathered(
      [&](std::int64_t At, const std::vector<OsPiece>& Pieces, std::size_t Bytes) {
        if (Pieces.size() == 1) {
          WriteAt(At, Pieces.front().Data, static_cast<std::int32_t>(Pieces.front().Count));
          return;
        }
        if (writeTogether(At, Pieces, Bytes)) return;
        TJoinedWrites joined(*this);
        for (const OsPiece& piece : Pieces) {
          joined.Add(At, static_cast<const std::uint8_t*>(piece.Data), piece.Count);
          At += static_cast<std::int64_t>(piece.Count);
        }
        joined.Put();
      });
  // A cut is a write of no bytes, in its place among the others.
  const auto put = [&](const TFileCapture::TOperation& Operation) {
    if (Operation.Cut) {
      gathered.Put();
      WriteAt(Operation.Offset, Operation.Bytes.data(), 0);
    } else {
      gathered.Add(Operation.Offset, Operation.Bytes.data(), Operation.Bytes.size());
    }
  };
  // The first cut comes before every write; the spilled bytes are older than
  // the ones in memory, which may lie over them. They are read back in
  // pieces into a buffer used again, so they are joined by copying.
  std::size_t next = 0;
  if (!operations.empty() && operations.front().Cut) put(operations[next++]);
  TJoinedWrites joined(*this);
  const bool copied =
      Capture.CopySpilled([&](std::int64_t Offset, const std::uint8_t* Bytes, std::size_t Count) {
        joined.Add(Offset, Bytes, Count);
      });
  if (!copied) RaiseEngineError(kWriteError, FileName);
  // The spilled bytes reach the file before the held ones that lie over them.
  joined.Put();
  for (; next < operations.size(); ++next) put(operations[next]);
  gathered.Put();
}

void FlushTogether(const std::vector<TFileHandler*>& Files) {
  std::vector<TFileHandler*> files;
  for (TFileHandler* file : Files) {
    if (file) files.push_back(file);
  }
  const bool together =
      files.size() > 1 && std::all_of(files.begin(), files.end(), [](TFileHandler* File) {
        return File->Registry().Env().FlushesConcurrently();
      });
  if (!together) {
    for (TFileHandler* file : files) file->Flush();
    return;
  }
  // The helpers only flush; a failure is raised here, on the caller's thread.
  std::vector<char> flushed(files.size(), 0);
  const auto flush = [&](std::size_t Index) { flushed[Index] = files[Index]->TryFlush() ? 1 : 0; };
  std::vector<std::thread> helpers;
  helpers.reserve(files.size() - 1);
  std::size_t next = 1;
  try {
    for (; next < files.size(); ++next) helpers.emplace_back(flush, next);
  } catch (...) {
    // No thread to be had: the rest are flushed here, one after the other.
    for (; next < files.size(); ++next) flush(next);
  }
  flush(0);
  for (std::thread& helper : helpers) helper.join();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!flushed[i]) RaiseEngineError(kWriteError, files[i]->FileName);
  }
}

std::int64_t TFileHandler::Seek(std::int64_t Offset, int Origin) {
  if (!Object) return 0;
  if (capture_ && Origin == kSeekFromEnd) {
    return Object->Seek(HandleNumber, capture_->Size() + Offset, kSeekFromStart);
  }
  return Object->Seek(HandleNumber, Offset, Origin);
}

std::int64_t TFileHandler::GetSize() {
  if (!Object) return 0;
  std::lock_guard guard(Object->FileLock);
  const std::int64_t position = Seek(0, kSeekFromCurrent);
  const std::int64_t size = Seek(0, kSeekFromEnd);
  Seek(position, kSeekFromStart);
  return size;
}

bool TFileHandler::LockRange(std::int64_t Offset, std::int64_t Length, bool Acquire) {
  if (!Object) return false;
  return Acquire ? Object->LockRange(Offset, Length) : Object->UnlockRange(Offset, Length);
}

bool TFileHandler::UnlockByteRun(std::int64_t Offset, std::int64_t Count) {
  return Object && Object->UnlockByteRun(Offset, Count);
}

bool TFileHandler::ReserveByte(std::int64_t Offset) {
  return Object && Object->ReserveByte(Offset);
}

bool TFileHandler::TakeByteRun(std::int64_t Offset, std::int64_t Count) {
  return Object && Object->TakeByteRun(Offset, Count);
}

bool TFileHandler::Exists() {
  return Files->FileExists(FileName, InMemory);
}

void TFileHandler::Lock() {
  if (Object) Object->FileLock.lock();
}

void TFileHandler::Unlock() {
  if (Object) Object->FileLock.unlock();
}

std::int32_t TFileHandler::ReadAt(std::int64_t Offset, void* Buffer, std::int32_t Count,
                                  bool AllowShort) {
  if (!Object) RaiseEngineError(kReadError, FileName);
  std::lock_guard guard(Object->FileLock);
  Seek(Offset, kSeekFromStart);
  return Read(Buffer, Count, AllowShort);
}

void TFileHandler::WriteAt(std::int64_t Offset, const void* Buffer, std::int32_t Count) {
  if (!Object) RaiseEngineError(kWriteError, FileName);
  std::lock_guard guard(Object->FileLock);
  Seek(Offset, kSeekFromStart);
  Write(Buffer, Count);
}

bool EngineFileExists(const std::string& Name, bool InMemory, TFileList* Registry) {
  return (Registry ? *Registry : EngineFileList()).FileExists(Name, InMemory);
}

std::string GetUniversalName(const std::string& LocalPath, OsEnv& Env) {
  std::string resolved;
  if (Env.RealPath(LocalPath, resolved) != 0) return std::string();
  return resolved;
}

std::string FolderOf(const std::string& Path) {
  const std::size_t slash = Path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : Path.substr(0, slash);
}

// ---------------------------------------------------------------------------
// TFileCapture

void TFileCapture::Clear(std::int64_t First, std::int64_t Last) {
  auto it = extents_.lower_bound(First);
  if (it != extents_.begin()) {
    auto before = std::prev(it);
    const std::int64_t end = before->first + std::int64_t(before->second.size());
    if (end > First) {
      if (end > Last) {
        extents_.emplace_hint(it, Last,
                              std::vector<std::uint8_t>(before->second.begin() + (Last - before->first),
                                                        before->second.end()));
      }
      heldBytes_ -= before->second.size() - static_cast<std::size_t>(First - before->first);
      if (end > Last) heldBytes_ += static_cast<std::size_t>(end - Last);
      before->second.resize(static_cast<std::size_t>(First - before->first));
    }
  }
  it = extents_.lower_bound(First);
  while (it != extents_.end() && it->first < Last) {
    const std::int64_t end = it->first + std::int64_t(it->second.size());
    heldBytes_ -= it->second.size();
    if (end > Last) {
      std::vector<std::uint8_t> tail(it->second.begin() + (Last - it->first), it->second.end());
      heldBytes_ += tail.size();
      it = extents_.erase(it);
      extents_.emplace_hint(it, Last, std::move(tail));
      break;
    }
    it = extents_.erase(it);
  }
}

namespace {

// What a capture keeps in memory before it spills: the part of a table's
// memory budget a change holds beside its caches. Past it a long change's
// new pages and records go to the scratch file in a few gathered writes and
// are copied into the file at the commit, which a transaction of some
// megabytes (a document with thousands of lines) hardly notices.
std::atomic<std::size_t>& CaptureSpillBudget() {
  static std::atomic<std::size_t> budget{std::size_t{1} << 20};
  return budget;
}

}  // namespace

TFileCapture::~TFileCapture() {
  if (scratch_ >= 0) spillEnv_->Close(scratch_);
}

std::size_t TFileCapture::SpillBudget() {
  return CaptureSpillBudget().load(std::memory_order_relaxed);
}

void TFileCapture::SetSpillBudget(std::size_t Budget) {
  CaptureSpillBudget().store(Budget, std::memory_order_relaxed);
}

void TFileCapture::SpillInto(OsEnv& Env, const std::string& Folder, std::size_t Budget) {
  spillEnv_ = &Env;
  spillFolder_ = Folder;
  spillBudget_ = Budget;
  spillAt_ = heldBytes_ + Budget;
}

bool TFileCapture::OpenScratch() {
  static std::atomic<unsigned> counter{0};
  const std::string prefix = spillFolder_ + "/~NVK" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100 && scratch_ < 0; ++attempt) {
    const std::string path = prefix + std::to_string(counter.fetch_add(1)) + ".SPL";
    int descriptor = -1;
    const int error = spillEnv_->Open(
        path, OsOpenFlags{.Write = true, .Create = true, .MustCreate = true, .NoFollow = true},
        descriptor);
    if (error == EEXIST) continue;
    if (error) break;
    // Nameless from now on: only this capture reaches it, and it goes with
    // the descriptor (or the process).
    if (spillEnv_->Delete(path) != 0) {
      spillEnv_->Close(descriptor);
      spillEnv_->Delete(path);
      break;
    }
    scratch_ = descriptor;
  }
  if (scratch_ < 0) scratchFailed_ = true;
  return scratch_ >= 0;
}

bool TFileCapture::ReadScratch(std::int64_t Offset, std::uint8_t* Buffer, std::size_t Count) const {
  while (Count > 0) {
    const ssize_t got = spillEnv_->Read(scratch_, Buffer, Count, Offset);
    if (got <= 0) return false;
    Buffer += got;
    Offset += got;
    Count -= static_cast<std::size_t>(got);
  }
  return true;
}

void TFileCapture::AddSpilled(std::int64_t First, std::int64_t Last) {
  auto it = spilled_.upper_bound(First);
  if (it != spilled_.begin() && std::prev(it)->second >= First) --it;
  while (it != spilled_.end() && it->first <= Last) {
    First = std::min(First, it->first);
    Last = std::max(Last, it->second);
    spilledBytes_ -= static_cast<std::size_t>(it->second - it->first);
    it = spilled_.erase(it);
  }
  spilled_.emplace_hint(it, First, Last);
  spilledBytes_ += static_cast<std::size_t>(Last - First);
}

void TFileCapture::CutSpilled(std::int64_t From) {
  auto it = spilled_.lower_bound(From);
  if (it != spilled_.begin()) {
    auto before = std::prev(it);
    if (before->second > From) {
      spilledBytes_ -= static_cast<std::size_t>(before->second - From);
      before->second = From;
    }
  }
  while (it != spilled_.end()) {
    spilledBytes_ -= static_cast<std::size_t>(it->second - it->first);
    it = spilled_.erase(it);
  }
}

void TFileCapture::Spill() {
  if (scratchFailed_ || (scratch_ < 0 && !OpenScratch())) {
    // Kept in memory, as without spilling.
    spillAt_ = std::numeric_limits<std::size_t>::max();
    return;
  }
  // Bytes within the original length stay: the journal takes their
  // before-images from what they change. An extent reaching past the
  // original length is cut there.
  auto it = extents_.lower_bound(originalSize_);
  if (it != extents_.begin()) {
    auto before = std::prev(it);
    const std::int64_t end = before->first + std::int64_t(before->second.size());
    if (end > originalSize_) {
      const auto keep = static_cast<std::size_t>(originalSize_ - before->first);
      it = extents_.emplace_hint(
          it, originalSize_,
          std::vector<std::uint8_t>(before->second.begin() + keep, before->second.end()));
      before->second.resize(keep);
    }
  }
  // Neighbouring extents go out in one gathered write each run, straight
  // from where they are held.
  std::vector<OsPiece> pieces;
  while (it != extents_.end()) {
    const std::int64_t first = it->first;
    auto last = it;
    std::int64_t end = first;
    pieces.clear();
    for (; last != extents_.end() && last->first == end; ++last) {
      pieces.push_back(OsPiece{last->second.data(), last->second.size()});
      end += std::int64_t(last->second.size());
    }
    const ssize_t put = spillEnv_->WriteGathered(scratch_, pieces.data(), pieces.size(), first);
    if (put < 0 || put < end - first) {
      // The rest stays in memory; what was written before stands.
      scratchFailed_ = true;
      spillAt_ = std::numeric_limits<std::size_t>::max();
      return;
    }
    AddSpilled(first, end);
    for (; it != last; it = extents_.erase(it)) heldBytes_ -= it->second.size();
  }
  spillAt_ = heldBytes_ + spillBudget_;
}

void TFileCapture::Write(std::int64_t Offset, const void* Buffer, std::int32_t Count) {
  if (Count <= 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
  // Bytes within one held extent are overwritten where they are: a long
  // change writes the same pages and records again and again, and cutting
  // a large extent apart each time would copy its tail.
  if (auto it = extents_.upper_bound(Offset); it != extents_.begin()) {
    --it;
    if (Offset + Count <= it->first + std::int64_t(it->second.size())) {
      std::memcpy(it->second.data() + (Offset - it->first), bytes, std::size_t(Count));
      return;
    }
  }
  Clear(Offset, Offset + Count);
  extents_.emplace(Offset, std::vector<std::uint8_t>(bytes, bytes + Count));
  heldBytes_ += static_cast<std::size_t>(Count);
  size_ = std::max(size_, Offset + Count);
  if (spillEnv_ && heldBytes_ >= spillAt_) Spill();
}

void TFileCapture::Cut(std::int64_t Offset) {
  Clear(Offset, std::numeric_limits<std::int64_t>::max());
  CutSpilled(Offset);
  lowestCut_ = lowestCut_ < 0 ? Offset : std::min(lowestCut_, Offset);
  size_ = Offset;
}

std::vector<TFileCapture::TOperation> TFileCapture::Operations() const {
  std::vector<TOperation> operations;
  if (lowestCut_ >= 0) operations.push_back(TOperation{lowestCut_, {}, true});
  for (const auto& [offset, bytes] : extents_) operations.push_back(TOperation{offset, bytes, false});
  // The final length, also when a cut lengthened the file beyond its last write.
  if (lowestCut_ >= 0) operations.push_back(TOperation{size_, {}, true});
  return operations;
}

std::int32_t TFileCapture::Overlay(std::int64_t Offset, std::uint8_t* Buffer, std::int32_t Count,
                                   std::int32_t Got) const {
  const std::int64_t end = std::min<std::int64_t>(Offset + Count, std::max(size_, Offset));
  const auto readable = static_cast<std::int32_t>(end - Offset);
  // Bytes beyond what the file gave are zero until an operation sets them.
  if (readable > Got) std::memset(Buffer + std::max(Got, 0), 0, std::size_t(readable - Got));
  if (lowestCut_ >= 0) {
    const std::int64_t from = std::max(lowestCut_, Offset);
    if (from < end) std::memset(Buffer + (from - Offset), 0, std::size_t(end - from));
  }
  // The spilled bytes first: the ones in memory are newer where they meet.
  if (!spilled_.empty()) {
    auto range = spilled_.upper_bound(Offset);
    if (range != spilled_.begin()) --range;
    for (; range != spilled_.end() && range->first < end; ++range) {
      const std::int64_t first = std::max(range->first, Offset);
      const std::int64_t last = std::min(range->second, end);
      if (first < last &&
          !ReadScratch(first, Buffer + (first - Offset), static_cast<std::size_t>(last - first))) {
        return -1;
      }
    }
  }
  auto it = extents_.upper_bound(Offset);
  if (it != extents_.begin()) --it;
  for (; it != extents_.end() && it->first < end; ++it) {
    const std::int64_t first = std::max(it->first, Offset);
    const std::int64_t last = std::min<std::int64_t>(it->first + std::int64_t(it->second.size()), end);
    if (first < last) {
      std::memcpy(Buffer + (first - Offset), it->second.data() + (first - it->first),
                  std::size_t(last - first));
    }
  }
  return readable;
}

std::vector<TFileCapture::TRange> TFileCapture::ChangedRanges() const {
  std::vector<TRange> ranges;
  for (const TOperation& operation : Operations()) {
    const std::int64_t last =
        operation.Cut ? originalSize_
                      : std::min<std::int64_t>(operation.Offset + operation.Bytes.size(),
                                               originalSize_);
    if (operation.Offset < last) ranges.push_back(TRange{operation.Offset, last});
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const TRange& A, const TRange& B) { return A.First < B.First; });
  std::vector<TRange> merged;
  for (const TRange& range : ranges) {
    if (!merged.empty() && range.First <= merged.back().Last) {
      merged.back().Last = std::max(merged.back().Last, range.Last);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

std::string MakeTempFileName(const std::string& Directory, const std::string& Extension,
                             bool InMemory, TFileList* Registry) {
  const std::string prefix =
      std::to_string(std::llabs(static_cast<long long>(::gettid()))).substr(0, 5);
  return (Registry ? *Registry : EngineFileList())
      .ReserveTempFile(Directory, prefix, Extension, InMemory);
}

}  // namespace norvik
