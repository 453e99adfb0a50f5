#include "engine/storage/os_env.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace norvik {
namespace {

// Repeats a partial pread or pwrite until Count bytes moved, the end of the
// file was reached (reads) or an error other than an interruption came.
template <class Step>
ssize_t Transfer(std::size_t Count, Step&& Move) {
  std::size_t done = 0;
  while (done < Count) {
    const ssize_t n = Move(done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

class PosixEnv final : public OsEnv {
 public:
  int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) override {
    int mode = (Flags.Write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (Flags.Create) mode |= O_CREAT;
    if (Flags.Create && Flags.MustCreate) mode |= O_EXCL;
    if (Flags.NoFollow) mode |= O_NOFOLLOW;
    const int fd = ::open(Path.c_str(), mode, 0666);
    if (fd < 0) return errno;
    Descriptor = fd;
    return 0;
  }

  int Close(int Descriptor) override { return ::close(Descriptor) == 0 ? 0 : errno; }

  ssize_t Read(int Descriptor, void* Buffer, std::size_t Count, std::int64_t Offset) override {
    return Transfer(Count, [&](std::size_t Done) {
      return ::pread(Descriptor, static_cast<char*>(Buffer) + Done, Count - Done, Offset + Done);
    });
  }

  ssize_t Write(int Descriptor, const void* Buffer, std::size_t Count,
                std::int64_t Offset) override {
    return Transfer(Count, [&](std::size_t Done) {
      return ::pwrite(Descriptor, static_cast<const char*>(Buffer) + Done, Count - Done,
                      Offset + Done);
    });
  }

  // One system call for up to kBatch pieces (within every system's
  // IOV_MAX); a partial write goes on from the piece it stopped in.
  ssize_t WriteGathered(int Descriptor, const OsPiece* Pieces, std::size_t Count,
                        std::int64_t Offset) override {
    constexpr std::size_t kBatch = 256;
    iovec vectors[kBatch];
    std::size_t done = 0;
    std::size_t next = 0;
    std::size_t skip = 0;  // bytes of Pieces[next] already written
    while (next < Count) {
      std::size_t n = 0;
      for (std::size_t i = next; i < Count && n < kBatch; ++i, ++n) {
        const std::size_t from = i == next ? skip : 0;
        vectors[n].iov_base = const_cast<char*>(static_cast<const char*>(Pieces[i].Data) + from);
        vectors[n].iov_len = Pieces[i].Count - from;
      }
      const ssize_t put =
          ::pwritev(Descriptor, vectors, static_cast<int>(n), Offset + static_cast<std::int64_t>(done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return -errno;
      }
      if (put == 0) break;
      done += static_cast<std::size_t>(put);
      std::size_t left = static_cast<std::size_t>(put);
      while (next < Count && left >= Pieces[next].Count - skip) {
        left -= Pieces[next].Count - skip;
        skip = 0;
        ++next;
      }
      skip += left;
    }
    return static_cast<ssize_t>(done);
  }

  // The data and what is needed to read it back (the file's length), not the
  // times: no one reads a table file's times, and leaving them out spares a
  // metadata write per flush of a file overwritten in place.
  int Flush(int Descriptor) override { return ::fdatasync(Descriptor) == 0 ? 0 : errno; }
  // Flushes from several threads measured slower than one after the other on
  // the file systems tried (ext4 without a journal, each flush writing its
  // inode and folder blocks synchronously): one at a time.
  bool FlushesConcurrently() const override { return false; }

  int FlushDirectory(const std::string& Path) override {
    const int fd = ::open(Path.empty() ? "." : Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot flush a folder; their entries are as durable as they get.
    return error == EINVAL || error == EROFS ? 0 : error;
  }

  int Truncate(int Descriptor, std::int64_t Size) override {
    return ::ftruncate(Descriptor, Size) == 0 ? 0 : errno;
  }

  int GetSize(int Descriptor, std::int64_t& Size) override {
    struct stat st;
    if (::fstat(Descriptor, &st) != 0) return errno;
    Size = st.st_size;
    return 0;
  }

  int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) override {
    struct flock fl = {};
    fl.l_type = Kind == OsLockKind::Shared      ? F_RDLCK
                : Kind == OsLockKind::Exclusive ? F_WRLCK
                                                : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = Offset;
    fl.l_len = Length;
    fl.l_pid = 0;
    if (::fcntl(Descriptor, F_OFD_SETLK, &fl) == 0) return 0;
    return errno == EACCES ? EAGAIN : errno;
  }

  int LockHeldElsewhere(int Descriptor, std::int64_t Offset, std::int64_t Length, bool& Held) override {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = Offset;
    fl.l_len = Length;
    fl.l_pid = 0;
    Held = true;
    if (::fcntl(Descriptor, F_OFD_GETLK, &fl) != 0) return errno;
    Held = fl.l_type != F_UNLCK;
    return 0;
  }

  int Rename(const std::string& From, const std::string& To) override {
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot refuse to replace: check first.
    struct stat st;
    if (::lstat(To.c_str(), &st) == 0) return EEXIST;
    return ::rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
  }

  int Delete(const std::string& Path) override { return ::unlink(Path.c_str()) == 0 ? 0 : errno; }

  int Exists(const std::string& Path) override {
    struct stat st;
    return ::stat(Path.c_str(), &st) == 0 ? 0 : errno;
  }

  int CanWrite(const std::string& Path) override {
    return ::access(Path.c_str(), W_OK) == 0 ? 0 : errno;
  }

  int ListDirectory(const std::string& Path, std::vector<std::string>& Names) override {
    DIR* dir = ::opendir(Path.empty() ? "." : Path.c_str());
    if (!dir) return errno;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") Names.push_back(name);
    }
    ::closedir(dir);
    return 0;
  }

  int RealPath(const std::string& Path, std::string& Resolved) override {
    char buffer[PATH_MAX];
    if (!::realpath(Path.c_str(), buffer)) return errno;
    Resolved = buffer;
    return 0;
  }
};

}  // namespace

ssize_t OsEnv::WriteGathered(int Descriptor, const OsPiece* Pieces, std::size_t Count,
                             std::int64_t Offset) {
  std::size_t done = 0;
  for (std::size_t i = 0; i < Count; ++i) {
    const ssize_t put = Write(Descriptor, Pieces[i].Data, Pieces[i].Count,
                              Offset + static_cast<std::int64_t>(done));
    if (put < 0) return done > 0 ? static_cast<ssize_t>(done) : put;
    done += static_cast<std::size_t>(put);
    if (static_cast<std::size_t>(put) < Pieces[i].Count) break;
  }
  return static_cast<ssize_t>(done);
}

int OsEnv::StampFolder(const std::string& Path, OsFolderStamp& Stamp) {
  struct stat st;
  if (::stat(Path.empty() ? "." : Path.c_str(), &st) != 0) return errno;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  constexpr std::int64_t kNs = 1000000000;
  Stamp.Device = static_cast<std::uint64_t>(st.st_dev);
  Stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
  Stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec;
  Stamp.ChangedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec;
  Stamp.NowNs = static_cast<std::int64_t>(now.tv_sec) * kNs + now.tv_nsec;
  return 0;
}

OsEnv& OsEnv::Default() {
  static PosixEnv env;
  return env;
}

}  // namespace norvik
