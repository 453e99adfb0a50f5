#pragma once

// An OsEnv over the real file system that fails chosen operations or loses
// writes, for tests of the engine's handling of I/O faults.
//
// It can also simulate a crash of the process or machine: every write and
// cut of a file since that file's last flush is undone (optionally keeping
// the first part of the last write, as a torn write), and from then on every
// operation that would change a file fails, as nothing of a dead process
// reaches the disk. Revive lets the files be opened and written again.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/os_env.h"
#include "engine/storage/table_journal.h"

namespace norvik::test {

// Whether the journal file at Path holds a commit's journal: a file a commit
// emptied and kept for the next one holds none.
inline bool HoldsJournal(const std::string& Path) {
  return TTableJournal::ExistsAt(OsEnv::Default(), Path);
}

class FaultyEnv : public OsEnv {
 public:
  ~FaultyEnv() override { ForgetUnflushed(); }

  // Writes after this many succeed fail with EIO (-1: never).
  int FailWritesAfter = -1;
  // Only the write with this number (counted as Writes counts) fails with EIO.
  int FailOneWrite = -1;
  // Writes report success but change nothing.
  bool LoseWrites = false;
  bool FailFlush = false;
  // Files look read-only: CanWrite refuses and opens for writing fail.
  bool ReadOnlyFiles = false;
  // The next rename answers EXDEV, as across file systems.
  bool RenameCrossesDevices = false;
  // Deletes fail with EACCES.
  bool FailDeletes = false;
  // Table journals cannot be got rid of: deleting one, or writing zeros over
  // it (emptying it), fails with EACCES.
  bool KeepJournals = false;
  // Once this many writes, cuts and flushes have passed, the next one crashes
  // the simulated machine (-1: never).
  int CrashAfterSteps = -1;
  // A crash keeps this many leading bytes of the last unflushed write.
  std::size_t TornWriteBytes = 0;
  // While a crash is armed: files created or deleted since the last flush of
  // their folder are deleted or put back by the crash, as a machine that dies
  // keeps only the folder entries that were flushed; and deletes and folder
  // flushes count as steps, so that a crash can come between them.
  bool LoseUnflushedEntries = false;
  int Writes = 0;
  int Steps = 0;
  int Flushes = 0;
  // Only the read with this number (counted as Reads counts) fails with EIO.
  int FailOneRead = -1;
  int Reads = 0;
  // Called before a file is created, and before each write with its number
  // (as Writes counts): a test can stop or kill the process there.
  std::function<void(const std::string& Path)> BeforeCreate;
  std::function<void(int Write)> BeforeWrite;

  bool Crashed() const { return crashed_; }

  // Undoes every change not flushed yet, newest first, then fails every
  // changing operation until Revive.
  void Crash() {
    crashed_ = true;
    bool tornDone = TornWriteBytes == 0;
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
      TUndo& undo = *it;
      TFileState& state = files_[undo.File];
      std::size_t keep = 0;
      if (!tornDone && !undo.Cut) {
        keep = std::min(TornWriteBytes, undo.Written);
        tornDone = true;
      }
      if (undo.Before.size() > keep) {
        ::pwrite(state.Descriptor, undo.Before.data() + keep, undo.Before.size() - keep,
                 undo.Offset + static_cast<std::int64_t>(keep));
      }
      const std::int64_t size =
          keep > 0 ? std::max<std::int64_t>(undo.OldSize, undo.Offset + std::int64_t(keep))
                   : undo.OldSize;
      if (::ftruncate(state.Descriptor, size) != 0) continue;
    }
    undo_.clear();
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->Created) {
        ::unlink(it->Path.c_str());
      } else {
        const int fd = ::open(it->Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0) continue;
        if (::pwrite(fd, it->Bytes.data(), it->Bytes.size(), 0) < 0) {
        }
        ::close(fd);
      }
    }
    entries_.clear();
  }

  void Revive() {
    crashed_ = false;
    CrashAfterSteps = -1;
    ForgetUnflushed();
  }

  int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) override {
    if (ReadOnlyFiles && Flags.Write) return EACCES;
    if (crashed_ && (Flags.Write || Flags.Create)) return EIO;
    if (Flags.Create && BeforeCreate) BeforeCreate(Path);
    const bool created = Flags.Create && TracksEntries() && base().Exists(Path) != 0;
    const int error = base().Open(Path, Flags, Descriptor);
    if (error == 0 && created) entries_.push_back({Path, true, {}});
    if (error == 0 && IsJournal(Path)) journals_.insert(Descriptor);
    return error;
  }
  int Close(int Descriptor) override {
    journals_.erase(Descriptor);
    return base().Close(Descriptor);
  }
  ssize_t Read(int Descriptor, void* Buffer, std::size_t Count, std::int64_t Offset) override {
    if (crashed_) return -EIO;
    if (Reads++ == FailOneRead) return -EIO;
    return base().Read(Descriptor, Buffer, Count, Offset);
  }
  ssize_t Write(int Descriptor, const void* Buffer, std::size_t Count,
                std::int64_t Offset) override {
    if (BeforeWrite) BeforeWrite(Writes);
    if (KeepJournals && journals_.count(Descriptor) != 0 && AllZero(Buffer, Count)) return -EACCES;
    if (FailWritesAfter >= 0 && Writes >= FailWritesAfter) return -EIO;
    if (Step()) return -EIO;
    if (FailOneWrite >= 0 && Writes == FailOneWrite) {
      ++Writes;
      return -EIO;
    }
    ++Writes;
    if (LoseWrites) return static_cast<ssize_t>(Count);
    if (CrashAfterSteps >= 0) Remember(Descriptor, Offset, Count, false);
    return base().Write(Descriptor, Buffer, Count, Offset);
  }
  // While a crash is armed, durability is the simulation's: flushes only
  // mark the file's changes as safe, which keeps crash tests fast.
  int Flush(int Descriptor) override {
    if (FailFlush) return EIO;
    if (Step()) return EIO;
    ++Flushes;
    if (CrashAfterSteps >= 0) {
      Flushed(Descriptor);
      return 0;
    }
    return base().Flush(Descriptor);
  }
  int FlushDirectory(const std::string& Path) override {
    if (crashed_) return EIO;
    if (TracksEntries()) {
      if (Step()) return EIO;
      std::erase_if(entries_, [&](const TEntry& Entry) { return SameFolder(Entry.Path, Path); });
    }
    if (CrashAfterSteps >= 0) return 0;
    return base().FlushDirectory(Path);
  }
  int Truncate(int Descriptor, std::int64_t Size) override {
    if (Step()) return EIO;
    if (CrashAfterSteps >= 0) Remember(Descriptor, Size, 0, true);
    return base().Truncate(Descriptor, Size);
  }
  int GetSize(int Descriptor, std::int64_t& Size) override {
    return base().GetSize(Descriptor, Size);
  }
  int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) override {
    return base().Lock(Descriptor, Offset, Length, Kind);
  }
  int LockHeldElsewhere(int Descriptor, std::int64_t Offset, std::int64_t Length, bool& Held) override {
    return base().LockHeldElsewhere(Descriptor, Offset, Length, Held);
  }
  int Rename(const std::string& From, const std::string& To) override {
    if (crashed_) return EIO;
    if (RenameCrossesDevices) {
      RenameCrossesDevices = false;
      return EXDEV;
    }
    return base().Rename(From, To);
  }
  int Delete(const std::string& Path) override {
    if (crashed_) return EIO;
    if (FailDeletes || (KeepJournals && IsJournal(Path))) return EACCES;
    if (!TracksEntries()) return base().Delete(Path);
    if (Step()) return EIO;
    TEntry entry{Path, false, ReadWhole(Path)};
    const int error = base().Delete(Path);
    if (error == 0) entries_.push_back(std::move(entry));
    return error;
  }
  int Exists(const std::string& Path) override { return base().Exists(Path); }
  int CanWrite(const std::string& Path) override {
    return ReadOnlyFiles ? EACCES : base().CanWrite(Path);
  }
  int ListDirectory(const std::string& Path, std::vector<std::string>& Names) override {
    return base().ListDirectory(Path, Names);
  }
  int RealPath(const std::string& Path, std::string& Resolved) override {
    return base().RealPath(Path, Resolved);
  }

 private:
  using TFileId = std::pair<dev_t, ino_t>;
  // A descriptor of its own per file, so that the undo outlives the engine's.
  struct TFileState {
    int Descriptor = -1;
  };
  struct TUndo {
    TFileId File;
    std::int64_t Offset = 0;
    std::int64_t OldSize = 0;
    std::vector<char> Before;  // the bytes the change overwrote, within OldSize
    std::size_t Written = 0;
    bool Cut = false;
  };

  // A folder entry created or deleted since its folder was last flushed.
  struct TEntry {
    std::string Path;
    bool Created = false;
    std::string Bytes;  // a deleted file's content
  };

  static OsEnv& base() { return OsEnv::Default(); }

  static bool IsJournal(const std::string& Path) { return Path.ends_with(".JNL"); }
  static bool AllZero(const void* Buffer, std::size_t Count) {
    const auto* bytes = static_cast<const unsigned char*>(Buffer);
    return Count > 0 && std::all_of(bytes, bytes + Count, [](unsigned char b) { return b == 0; });
  }

  bool TracksEntries() const { return LoseUnflushedEntries && CrashAfterSteps >= 0 && !crashed_; }

  static std::string FolderName(const std::string& Path) {
    std::error_code error;
    std::string name = std::filesystem::weakly_canonical(Path.empty() ? "." : Path, error).string();
    if (error) name = Path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
  }
  static bool SameFolder(const std::string& File, const std::string& Folder) {
    return FolderName(std::filesystem::path(File).parent_path().string()) == FolderName(Folder);
  }

  static std::string ReadWhole(const std::string& Path) {
    std::string bytes;
    const int fd = ::open(Path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
    ::close(fd);
    return bytes;
  }

  // True when this step is the crash (or comes after it).
  bool Step() {
    if (crashed_) return true;
    if (CrashAfterSteps >= 0 && Steps++ >= CrashAfterSteps) {
      Crash();
      return true;
    }
    return false;
  }

  bool IdOf(int Descriptor, TFileId& Id) {
    struct stat st;
    if (::fstat(Descriptor, &st) != 0) return false;
    Id = {st.st_dev, st.st_ino};
    return true;
  }

  void Remember(int Descriptor, std::int64_t Offset, std::size_t Count, bool Cut) {
    TFileId id;
    if (!IdOf(Descriptor, id)) return;
    TFileState& state = files_[id];
    if (state.Descriptor < 0) state.Descriptor = ::dup(Descriptor);
    struct stat st;
    ::fstat(Descriptor, &st);
    TUndo undo{id, Offset, st.st_size, {}, Count, Cut};
    const std::int64_t end = Cut ? st.st_size : std::min<std::int64_t>(Offset + Count, st.st_size);
    if (end > Offset) {
      undo.Before.resize(static_cast<std::size_t>(end - Offset));
      const ssize_t got = ::pread(Descriptor, undo.Before.data(), undo.Before.size(), Offset);
      undo.Before.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    undo_.push_back(std::move(undo));
  }

  void Flushed(int Descriptor) {
    TFileId id;
    if (!IdOf(Descriptor, id)) return;
    std::erase_if(undo_, [&](const TUndo& undo) { return undo.File == id; });
  }

  void ForgetUnflushed() {
    undo_.clear();
    entries_.clear();
    for (auto& [id, state] : files_) {
      if (state.Descriptor >= 0) ::close(state.Descriptor);
    }
    files_.clear();
  }

  bool crashed_ = false;
  std::set<int> journals_;
  std::vector<TEntry> entries_;
  std::map<TFileId, TFileState> files_;
  std::vector<TUndo> undo_;
};

}  // namespace norvik::test
