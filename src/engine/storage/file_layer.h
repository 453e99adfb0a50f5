#pragma once

// The engine's file layer: shared file objects in one process-wide registry,
// handlers that reach them by handle number, and byte-range locks.
//
// Every table file (data, index and BLOB file, backups, sort runs) is reached
// through a TFileHandler. The handler holds a handle number into a shared
// TAbstractFile that the registry TFileList finds by kind and name. A file on
// disk is a TPhysicalFile with one operating-system descriptor for all its
// handles; an in-memory table's file is a TMemoryFile.
//
// Byte-range locks are the engine's only means of locking across sessions and
// processes. A lock request fails when any holder, in this process or another,
// holds an overlapping range: each file object keeps a table of the ranges it
// holds, checked first, and a disk file also takes an open-file-description
// lock so other processes see it. Disk files emulate exclusive sharing with a
// lock on a marker byte far beyond every protocol lock: a shared open holds it
// shared, an exclusive open or a create holds it exclusively, and delete,
// rename and create of a file that another process has open fail with 11013.
//
// Names compare after trimming blanks and without regard to ASCII case; on disk
// a name that does not exist as written is looked for without regard to case.
//
// Registry operations answer handle numbers or 0 on success and negated engine
// codes on failure; handler operations raise engine errors.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/node_pool.h"
#include "engine/storage/os_env.h"

namespace norvik {

class TFileList;

// Writes and cuts of one file held back while a commit is gathered, so that
// the file is touched only after its journal is safe. Reads through the
// capturing handler see the held operations over the file's own bytes.
// A capture may run through a long change: bytes written again replace the
// ones held, so it grows with the bytes changed, not with the writes.
//
// A capture that may spill (SpillInto) keeps at most a budget of bytes in
// memory: past it, the held bytes beyond the file's original length (a long
// change's new pages, which no before-image is ever taken of) move to a
// scratch file of this process, made beside the file and deleted at once, so
// that nothing but this capture reaches it and a crash leaves nothing behind.
// The file itself is untouched until the commit applies the capture, as
// without spilling. Bytes written again after a spill are held in memory
// over the older ones in the scratch file until the next spill.
class TFileCapture {
 public:
  // One operation that gives the file its captured content: Bytes written at
  // Offset, or the file cut (or zero-extended) to Offset.
  struct TOperation {
    std::int64_t Offset = 0;
    std::span<const std::uint8_t> Bytes;
    bool Cut = false;
  };
  // A range of the original file, bytes First .. Last - 1.
  struct TRange {
    std::int64_t First = 0;
    std::int64_t Last = 0;
  };

  explicit TFileCapture(std::int64_t OriginalSize)
      : originalSize_(OriginalSize), size_(OriginalSize) {}
  ~TFileCapture();
  TFileCapture(const TFileCapture&) = delete;
  TFileCapture& operator=(const TFileCapture&) = delete;

  // From now on held bytes past Budget in memory spill into a scratch file
  // made in Folder through Env. When the scratch file cannot be made or
  // written, the bytes stay in memory, as without spilling.
  void SpillInto(OsEnv& Env, const std::string& Folder, std::size_t Budget);
  // The memory budget of the captures the file handlers begin (bytes).
  static std::size_t SpillBudget();
  static void SetSpillBudget(std::size_t Budget);

  void Write(std::int64_t Offset, const void* Buffer, std::int32_t Count);
  void Cut(std::int64_t Offset);
  // Buffer holds Got bytes the file itself has at Offset (Count asked): lays
  // the held operations over them and answers the bytes readable there, or
  // -1 when the scratch file cannot be read.
  std::int32_t Overlay(std::int64_t Offset, std::uint8_t* Buffer, std::int32_t Count,
                       std::int32_t Got) const;

  bool Empty() const { return extents_.empty() && lowestCut_ < 0 && spilled_.empty(); }
  // The bytes the held writes keep, in memory or spilled.
  std::size_t HeldBytes() const { return heldBytes_ + spilledBytes_; }
  // The bytes of them in memory.
  std::size_t MemoryBytes() const { return heldBytes_; }
  std::int64_t OriginalSize() const { return originalSize_; }
  std::int64_t Size() const { return size_; }
  // The lowest length a cut gave the file, -1 when none.
  std::int64_t LowestCut() const { return lowestCut_; }
  // The operations held in memory, in the order to carry them out; valid
  // while the capture is unchanged. Spilled bytes are written after the first
  // cut and before these (CopySpilled); they all lie beyond the original
  // length, so that no before-image is needed of them.
  std::vector<TOperation> Operations() const;
  // Hands the spilled bytes to Put (Offset, bytes, count) in pieces, in
  // order of offset; false when the scratch file cannot be read.
  template <typename TPut>
  bool CopySpilled(TPut&& Put) const;
  bool Spilled() const { return !spilled_.empty(); }
  // The ranges of the original file that the operations change, sorted and
  // merged: what a rollback must put back besides the length.
  std::vector<TRange> ChangedRanges() const;

 private:
  // Takes the bytes First .. Last - 1 out of the held extents.
  void Clear(std::int64_t First, std::int64_t Last);
  // Moves the held extents beyond the original length into the scratch file.
  void Spill();
  bool OpenScratch();
  // Records First .. Last - 1 as held in the scratch file; forgets what of
  // the scratch file lies from From on.
  void AddSpilled(std::int64_t First, std::int64_t Last);
  void CutSpilled(std::int64_t From);
  // Reads Count bytes of the scratch file at Offset; false on failure.
  bool ReadScratch(std::int64_t Offset, std::uint8_t* Buffer, std::size_t Count) const;

  std::int64_t originalSize_;
  std::int64_t size_;
  // The lowest length a cut gave the file, -1 when none: beyond it the file
  // holds zeros and the extents.
  std::int64_t lowestCut_ = -1;
  // The bytes written, by offset; extents never overlap.
  std::map<std::int64_t, std::vector<std::uint8_t>> extents_;
  std::size_t heldBytes_ = 0;
  // Spilling: where to make the scratch file, its descriptor (-1 before it
  // is made), the memory held when the next spill is due, and the ranges
  // the scratch file holds (first byte to one past the last; at the same
  // offsets as in the file), none overlapping.
  OsEnv* spillEnv_ = nullptr;
  std::string spillFolder_;
  int scratch_ = -1;
  bool scratchFailed_ = false;
  std::size_t spillBudget_ = 0;
  std::size_t spillAt_ = 0;
  std::map<std::int64_t, std::int64_t> spilled_;
  std::size_t spilledBytes_ = 0;
};

template <typename TPut>
bool TFileCapture::CopySpilled(TPut&& Put) const {
  if (spilled_.empty()) return true;
  constexpr std::int64_t kPiece = std::int64_t{1} << 20;
  std::vector<std::uint8_t> piece;
  for (const auto& [first, last] : spilled_) {
    for (std::int64_t at = first; at < last; at += kPiece) {
      const auto count = static_cast<std::size_t>(std::min(kPiece, last - at));
      piece.resize(count);
      if (!ReadScratch(at, piece.data(), count)) return false;
      Put(at, piece.data(), count);
    }
  }
  return true;
}

// Origins of Seek.
inline constexpr int kSeekFromStart = 0;
inline constexpr int kSeekFromCurrent = 1;
inline constexpr int kSeekFromEnd = 2;

// The byte whose lock stands for "this file is open here", far beyond every
// lock position of the table protocol.
inline constexpr std::int64_t kOpenMarkerPosition = std::int64_t{1} << 40;

// A locked range: bytes First .. Last.
struct TLockRange {
  std::int64_t First = 0;
  std::int64_t Last = 0;
  std::int64_t Length = 0;
  // Held in this process only: the system lock is taken by TakeByteRun.
  bool Reserved = false;
};

// A shared file: its handles, positions and held lock ranges. Every operation
// runs under FileLock.
class TAbstractFile {
 public:
  explicit TAbstractFile(std::string Name);
  virtual ~TAbstractFile();
  TAbstractFile(const TAbstractFile&) = delete;
  TAbstractFile& operator=(const TAbstractFile&) = delete;

  virtual bool InMemory() const = 0;

  // Index of the handle entry with that number, -1 when none.
  virtual int FindHandle(std::int32_t Number);
  // A new handle at position 0: its number, or a negated engine code.
  virtual std::int32_t CreateFile();
  virtual std::int32_t OpenFile();
  // 0, or the errno value of a delete-on-close file that could not be removed.
  virtual int CloseHandle(std::int32_t Number);
  // 0 or a negated engine code.
  virtual std::int32_t Rename(const std::string& NewName);
  virtual std::int32_t Delete();
  virtual std::int32_t Read(std::int32_t Number, void* Buffer, std::int32_t Count);
  // Count 0 cuts the file at the handle's position.
  virtual std::int32_t Write(std::int32_t Number, const void* Buffer, std::int32_t Count);
  virtual bool Flush();
  virtual std::int64_t Seek(std::int32_t Number, std::int64_t Offset, int Origin);
  virtual bool LockRange(std::int64_t Offset, std::int64_t Length);
  virtual bool UnlockRange(std::int64_t Offset, std::int64_t Length);
  // Releases Count held one-byte ranges at Offset, Offset + 1, ... at once;
  // false, and nothing released, unless every one of them is held.
  virtual bool UnlockByteRun(std::int64_t Offset, std::int64_t Count);
  // Holds a one-byte range against this process's other requests only; no
  // other process sees it until TakeByteRun. Unlocks release it as any other.
  bool ReserveByte(std::int64_t Offset);
  // Takes the system lock of Count held one-byte ranges at Offset, Offset + 1,
  // ... (reserved or taken already) in one request; false, and nothing
  // changed, when one is not held here or another process holds one.
  virtual bool TakeByteRun(std::int64_t Offset, std::int64_t Count);

  std::int32_t HandleCount() const { return static_cast<std::int32_t>(Handles.size()); }
  // Lock requests of this process refused because a range held here overlapped
  // them: a holder can tell whether someone here waited for it.
  std::uint64_t Refusals() const { return refusals_.load(std::memory_order_relaxed); }
  // Whether another process (or another registry) has the file open: its
  // open marker has another holder. A file it cannot tell of says true.
  virtual bool OpenElsewhere() { return false; }

  std::recursive_mutex FileLock;
  bool Exclusive = false;
  bool ReadOnly = false;
  bool ReadOnlyAttribute = false;
  bool DeleteOnClose = false;
  // Holds nothing that must outlive a crash (a temporary table): never
  // flushed to disk. A file deleted on close is treated alike.
  bool Scratch = false;
  bool Durable() const { return !Scratch && !DeleteOnClose; }
  std::string FileName;
  std::int64_t Size = 0;

 protected:
  struct THandleEntry {
    std::int32_t Number = 0;
    std::int64_t Position = 0;
  };

  // The in-process table of held ranges: AddLockRange adds the range when it
  // overlaps none; a range is found and removed by its first byte and length.
  // Each costs O(log n) in the ranges held.
  bool AddLockRange(std::int64_t Offset, std::int64_t Length);
  bool HoldsLockRange(std::int64_t Offset, std::int64_t Length) const;
  bool RemoveLockRange(std::int64_t Offset, std::int64_t Length);
  bool HoldsByteRun(std::int64_t Offset, std::int64_t Count) const;
  void RemoveByteRun(std::int64_t Offset, std::int64_t Count);
  // Whether every byte of a held run is only reserved; marks a run taken.
  bool ReservedOnly(std::int64_t Offset, std::int64_t Count) const;
  void MarkTaken(std::int64_t Offset, std::int64_t Count);
  THandleEntry* FindEntry(std::int32_t Number);

  std::vector<THandleEntry> Handles;
  std::atomic<std::uint64_t> refusals_{0};
  // By first byte: a transaction holds one range per changed record.
  TNodePool LockNodes;
  std::map<std::int64_t, TLockRange, std::less<std::int64_t>,
           TNodePoolAllocator<std::pair<const std::int64_t, TLockRange>>>
      Locks{TNodePoolAllocator<std::pair<const std::int64_t, TLockRange>>(&LockNodes)};
};

// The blocks of in-memory files that went, kept for the next memory file
// that grows past a few pages. A statement's result of a few megabytes is a
// memory file made anew each time; every page of a new block costs a fault
// when first written, which cost more than the statement's own work (some
// 900 faults for a 3 MB result, each dearer than filling its page). A kept
// block's pages are mapped already.
class TMemoryBlocks {
 public:
  // A kept block of at least Capacity bytes, emptied (its size 0); a block
  // without room when none is kept that large.
  std::vector<std::uint8_t> Take(std::size_t Capacity);
  // Keeps Block when it is large enough to be worth it, within the limits:
  // the largest blocks stay.
  void Give(std::vector<std::uint8_t>&& Block);
  std::size_t KeptBytes();

  // Blocks smaller than this come from the heap cheaply enough.
  static constexpr std::size_t kSmallest = std::size_t{64} << 10;
  static constexpr std::size_t kMostBytes = std::size_t{8} << 20;
  static constexpr std::size_t kMostBlocks = 2;

 private:
  std::mutex lock_;
  std::vector<std::vector<std::uint8_t>> blocks_;  // largest first
  std::size_t kept_ = 0;
};

// An in-memory table's file: its bytes live in this process only.
class TMemoryFile final : public TAbstractFile {
 public:
  // Blocks, when given, lends its kept blocks to the file's growth and takes
  // the file's block back when the file is emptied or goes.
  explicit TMemoryFile(std::string Name, TMemoryBlocks* Blocks = nullptr)
      : TAbstractFile(std::move(Name)), blocks_(Blocks) {}
  ~TMemoryFile() override;

  bool InMemory() const override { return true; }
  std::int32_t CreateFile() override;
  std::int32_t Read(std::int32_t Number, void* Buffer, std::int32_t Count) override;
  std::int32_t Write(std::int32_t Number, const void* Buffer, std::int32_t Count) override;

  // Grows the data block in 4096-byte steps (zero-filled); 0 frees it.
  void SetDataSize(std::int64_t N);
  std::int64_t DataCapacity() const { return static_cast<std::int64_t>(Data.size()); }

 private:
  TMemoryBlocks* blocks_ = nullptr;
  std::vector<std::uint8_t> Data;
};

// A file on disk, reached through one descriptor whatever its handle count;
// all handles share one file position, as they share one descriptor.
class TPhysicalFile final : public TAbstractFile {
 public:
  TPhysicalFile(std::string Name, OsEnv& Env);
  ~TPhysicalFile() override;

  bool InMemory() const override { return false; }
  std::int32_t CreateFile() override;
  std::int32_t OpenFile() override;
  int CloseHandle(std::int32_t Number) override;
  std::int32_t Rename(const std::string& NewName) override;
  std::int32_t Delete() override;
  std::int32_t Read(std::int32_t Number, void* Buffer, std::int32_t Count) override;
  std::int32_t Write(std::int32_t Number, const void* Buffer, std::int32_t Count) override;
  bool Flush() override;
  std::int64_t Seek(std::int32_t Number, std::int64_t Offset, int Origin) override;
  bool LockRange(std::int64_t Offset, std::int64_t Length) override;
  bool UnlockRange(std::int64_t Offset, std::int64_t Length) override;
  bool UnlockByteRun(std::int64_t Offset, std::int64_t Count) override;
  bool TakeByteRun(std::int64_t Offset, std::int64_t Count) override;
  bool OpenElsewhere() override;

  int OSHandle() const { return Descriptor; }

 private:
  void CloseDescriptor();

  OsEnv& Env;
  int Descriptor = -1;
  std::int64_t Position = 0;
};

// The process's registry of file objects. Every operation runs under
// RegistryLock, which is always taken before a file object's FileLock.
// How a file is created: deleted when its last handle closes; scratch (see
// TAbstractFile::Scratch).
struct TNewFileOptions {
  bool DeleteOnClose = false;
  bool Scratch = false;
};

class TFileList {
 public:
  explicit TFileList(OsEnv& Env = OsEnv::Default());
  ~TFileList();
  TFileList(const TFileList&) = delete;
  TFileList& operator=(const TFileList&) = delete;

  std::int32_t CreateFile(const std::string& Name, bool InMemory, const TNewFileOptions& Options,
                          TAbstractFile*& FileObject);
  std::int32_t OpenFile(const std::string& Name, bool InMemory, bool DeleteOnClose, bool Exclusive,
                        bool& ReadOnly, TAbstractFile*& FileObject);
  std::int32_t CloseFile(TAbstractFile* FileObject, bool InMemory, std::int32_t Number);
  std::int32_t RenameFile(const std::string& Name, bool InMemory, const std::string& NewName);
  std::int32_t DeleteFile(const std::string& Name, bool InMemory);
  bool FileExists(const std::string& Name, bool InMemory);
  std::int32_t CopyToFile(TAbstractFile* Source, std::int32_t SourceNumber,
                          const std::string& DestName, bool InMemory);
  std::int32_t CopyFromFile(TAbstractFile* Target, std::int32_t TargetNumber,
                            const std::string& SourceName, bool InMemory);

  // Reserves the first free name Directory/<Prefix><N><Extension> (N = 0, 1,
  // 2, ...) by creating it exclusively, so that no other thread or process can
  // take the same name; empty when every candidate is taken (errno EEXIST) or
  // a file cannot be created there (errno the system error).
  std::string ReserveTempFile(const std::string& Directory, const std::string& Prefix,
                              const std::string& Extension, bool InMemory);

  OsEnv& Env() { return OsEnvironment; }
  std::size_t RegisteredCount();

 private:
  TAbstractFile* Find(const std::string& Name, bool InMemory);
  void Unregister(TAbstractFile* FileObject);

  OsEnv& OsEnvironment;
  std::recursive_mutex RegistryLock;
  // Before Files: the memory files give their blocks back as they go.
  TMemoryBlocks MemoryBlocks;
  std::vector<std::unique_ptr<TAbstractFile>> Files;
};

// The process-wide registry over the real file system.
TFileList& EngineFileList();

// Reaches one file of the registry by handle number. Failures raise engine
// errors with FileName as the table name.
class TFileHandler {
 public:
  // A handler on the given registry (the process-wide one when nullptr).
  explicit TFileHandler(TFileList* Registry = nullptr);
  virtual ~TFileHandler();
  TFileHandler(const TFileHandler&) = delete;
  TFileHandler& operator=(const TFileHandler&) = delete;

  virtual void Open();
  virtual void Close();
  virtual void CreateFile();
  virtual std::int32_t DeleteFile();
  virtual void RenameFile(const std::string& NewName);
  virtual void CopyToFile(const std::string& DestName);
  virtual void CopyFromFile(const std::string& SourceName);
  // Bytes read; fewer than Count only when AllowShort, else 9217.
  virtual std::int32_t Read(void* Buffer, std::int32_t Count, bool AllowShort = false);
  // Count 0 cuts the file at the current position.
  virtual std::int32_t Write(const void* Buffer, std::int32_t Count);
  virtual void Flush();
  // The same, answering false instead of raising when the flush fails.
  bool TryFlush();

  // From now on writes, cuts and flushes of this handler are held in memory
  // (reads see them) until EndCapture hands them over; nothing reaches the file.
  // A capture already running is kept as it is.
  void BeginCapture();
  std::unique_ptr<TFileCapture> EndCapture();
  bool Capturing() const { return capture_ != nullptr; }
  // The running capture, nullptr when none.
  const TFileCapture* Capture() const { return capture_.get(); }
  // Reads see the file through View from now on, as if its operations had
  // been carried out (a reader that may not write shows a state the file
  // does not hold); it replaces a running capture and goes at the close.
  void ShowThrough(std::unique_ptr<TFileCapture> View);
  // Carries the held operations out on the file, in order, and flushes it.
  void ApplyCapture(const TFileCapture& Capture);
  // The same without the flush, for a caller that flushes several files at once.
  void WriteCapture(const TFileCapture& Capture);

  // The open file goes (or stays) when its last handle closes.
  void SetDeleteOnClose(bool Flag);

  std::int64_t Seek(std::int64_t Offset, int Origin);
  std::int64_t GetSize();
  bool LockRange(std::int64_t Offset, std::int64_t Length, bool Acquire);
  // Releases the held one-byte ranges Offset .. Offset + Count - 1 at once.
  bool UnlockByteRun(std::int64_t Offset, std::int64_t Count);
  // See TAbstractFile::ReserveByte and TakeByteRun.
  bool ReserveByte(std::int64_t Offset);
  bool TakeByteRun(std::int64_t Offset, std::int64_t Count);
  bool Exists();
  // Hold the file object's lock across a Seek and the transfer after it.
  void Lock();
  void Unlock();

  // Positioned transfers under the file's lock: a Seek and a Read or Write.
  std::int32_t ReadAt(std::int64_t Offset, void* Buffer, std::int32_t Count,
                      bool AllowShort = false);
  void WriteAt(std::int64_t Offset, const void* Buffer, std::int32_t Count);

  // Requested before opening or creating.
  std::string FileName;
  bool InMemory = false;
  bool Exclusive = false;
  bool DeleteOnClose = false;
  // Created as a scratch file (TAbstractFile::Scratch).
  bool Scratch = false;

  bool IsOpen() const { return Opened; }
  bool ReadOnly() const { return OpenedReadOnly; }
  std::int32_t Handle() const { return HandleNumber; }
  TAbstractFile* FileObject() const { return Object; }
  TFileList& Registry() const { return *Files; }

 protected:
  // Called before a write or cut reaches the file (not a captured one); a
  // capture begun here takes the write.
  virtual void BeforeFileChange() {}

 private:
  TFileList* Files;
  TAbstractFile* Object = nullptr;
  std::int32_t HandleNumber = 0;
  bool Opened = false;
  bool OpenedReadOnly = false;
  std::unique_ptr<TFileCapture> capture_;
};

// Holds a handler's file lock for a scope (TFileHandler::Lock and Unlock).
class TFileLock {
 public:
  explicit TFileLock(TFileHandler& File) : file_(File) { file_.Lock(); }
  ~TFileLock() { file_.Unlock(); }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  TFileHandler& file_;
};

// Whether the registry knows the file or, on disk, the file exists.
bool EngineFileExists(const std::string& Name, bool InMemory, TFileList* Registry = nullptr);

// The canonical form of a folder (symbolic links and ".." resolved), so that
// one folder reached under two names is recognised; empty on failure.
std::string GetUniversalName(const std::string& LocalPath, OsEnv& Env = OsEnv::Default());

// The folder part of a path ("." when it has none), for flushing its entries.
std::string FolderOf(const std::string& Path);

// Flushes every file (nullptr entries are skipped) and returns when all are
// on disk. Where the system allows, the flushes run at the same time, so
// that the file system can put them into one write to the disk instead of
// one after the other. Raises the first file's write error (9218) when any
// flush fails, after all have ended.
void FlushTogether(const std::vector<TFileHandler*>& Files);

// A new temporary file name Directory/<first five digits of the thread id><N>
// <Extension>. The file is created empty and exclusively (on disk and in the
// registry), so the name is this caller's alone.
std::string MakeTempFileName(const std::string& Directory, const std::string& Extension,
                             bool InMemory, TFileList* Registry = nullptr);

// The engine code for an errno value.
std::uint16_t MapOSError(int Error);

// The path of an existing file or folder whose name matches Path without
// regard to case, component by component; Path itself when it exists or
// nothing matches.
std::string ResolveFileName(OsEnv& Env, const std::string& Path);

}  // namespace norvik
