#pragma once

// The engine's one door to the operating system's files.
//
// Every file operation of the table engine (open, read, write, flush, lock,
// rename, delete, truncate) goes through an OsEnv, so that tests can put a
// wrapper in between that fails chosen operations or loses writes. Results are
// 0 or a positive errno value; transfers return the byte count or a negated
// errno value. Descriptors are plain POSIX descriptors.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace norvik {

enum class OsLockKind { Shared, Exclusive, Unlock };

// What tells one state of a folder's entries from another: the folder's
// identity and the times its entries last changed (creating, removing or
// renaming an entry moves them), with the system's clock at the look.
struct OsFolderStamp {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t ModifiedNs = 0;
  std::int64_t ChangedNs = 0;
  std::int64_t NowNs = 0;  // the clock when the stamp was taken (not compared)
  bool operator==(const OsFolderStamp& Other) const {
    return Device == Other.Device && Inode == Other.Inode && ModifiedNs == Other.ModifiedNs &&
           ChangedNs == Other.ChangedNs;
  }
};

// How Open treats the file.
struct OsOpenFlags {
  bool Write = false;       // read-write access, else read-only
  bool Create = false;      // create the file when missing
  bool MustCreate = false;  // together with Create: fail with EEXIST when it exists
  bool NoFollow = false;    // a symbolic link in the last component fails with ELOOP
};

// One piece of a gathered write: Count bytes at Data.
struct OsPiece {
  const void* Data = nullptr;
  std::size_t Count = 0;
};

class OsEnv {
 public:
  virtual ~OsEnv() = default;

  // The environment over the real system calls.
  static OsEnv& Default();

  virtual int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) = 0;
  virtual int Close(int Descriptor) = 0;
  virtual ssize_t Read(int Descriptor, void* Buffer, std::size_t Count, std::int64_t Offset) = 0;
  virtual ssize_t Write(int Descriptor, const void* Buffer, std::size_t Count,
                        std::int64_t Offset) = 0;
  // Writes the pieces one after the other from Offset, as one Write of them
  // joined would: the byte count written or a negated errno value. This
  // default writes piece by piece through Write.
  virtual ssize_t WriteGathered(int Descriptor, const OsPiece* Pieces, std::size_t Count,
                                std::int64_t Offset);
  virtual int Flush(int Descriptor) = 0;
  // Makes the folder's entries durable: a file created, renamed or deleted in
  // it survives a crash only after this.
  virtual int FlushDirectory(const std::string& Path) = 0;
  // Whether Flush may run for several descriptors on several threads at
  // once. The real system's may; a wrapper that keeps books of the flushes
  // (a test's) says no, and is called one flush at a time.
  virtual bool FlushesConcurrently() const { return false; }
  virtual int Truncate(int Descriptor, std::int64_t Size) = 0;
  virtual int GetSize(int Descriptor, std::int64_t& Size) = 0;

  // A non-blocking open-file-description lock on Length bytes at Offset.
  // A conflict with another description answers EAGAIN.
  virtual int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) = 0;
  // Whether another description holds a lock overlapping Length bytes at
  // Offset (Held), without taking one. An environment that cannot tell says
  // Held, which keeps a caller on its careful path.
  virtual int LockHeldElsewhere(int Descriptor, std::int64_t Offset, std::int64_t Length, bool& Held) {
    (void)Descriptor, (void)Offset, (void)Length;
    Held = true;
    return 0;
  }

  // Fails with EEXIST when To exists: a rename never replaces a file.
  virtual int Rename(const std::string& From, const std::string& To) = 0;
  virtual int Delete(const std::string& Path) = 0;

  // 0 when the path names an existing file or folder.
  virtual int Exists(const std::string& Path) = 0;
  // 0 when this process may write the file.
  virtual int CanWrite(const std::string& Path) = 0;
  // The names in a folder (without "." and "..").
  virtual int ListDirectory(const std::string& Path, std::vector<std::string>& Names) = 0;
  // The canonical absolute form of an existing path.
  virtual int RealPath(const std::string& Path, std::string& Resolved) = 0;
  // The folder's stamp (over stat of the real file system unless replaced).
  virtual int StampFolder(const std::string& Path, OsFolderStamp& Stamp);
};

}  // namespace norvik
