#pragma once

// An OsEnv over the real file system that fails chosen operations or loses
// writes, for tests of the engine's handling of I/O faults.

#include <cerrno>
#include <string>

#include "engine/storage/os_env.h"

namespace norvik::test {

class FaultyEnv : public OsEnv {
 public:
  // Writes after this many succeed fail with EIO (-1: never).
  int FailWritesAfter = -1;
  // Writes report success but change nothing.
  bool LoseWrites = false;
  bool FailFlush = false;
  // Files look read-only: CanWrite refuses and opens for writing fail.
  bool ReadOnlyFiles = false;
  // The next rename answers EXDEV, as across file systems.
  bool RenameCrossesDevices = false;
  int Writes = 0;

  int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) override {
    if (ReadOnlyFiles && Flags.Write) return EACCES;
    return base().Open(Path, Flags, Descriptor);
  }
  int Close(int Descriptor) override { return base().Close(Descriptor); }
  ssize_t Read(int Descriptor, void* Buffer, std::size_t Count, std::int64_t Offset) override {
    return base().Read(Descriptor, Buffer, Count, Offset);
  }
  ssize_t Write(int Descriptor, const void* Buffer, std::size_t Count,
                std::int64_t Offset) override {
    if (FailWritesAfter >= 0 && Writes >= FailWritesAfter) return -EIO;
    ++Writes;
    if (LoseWrites) return static_cast<ssize_t>(Count);
    return base().Write(Descriptor, Buffer, Count, Offset);
  }
  int Flush(int Descriptor) override { return FailFlush ? EIO : base().Flush(Descriptor); }
  int Truncate(int Descriptor, std::int64_t Size) override {
    return base().Truncate(Descriptor, Size);
  }
  int GetSize(int Descriptor, std::int64_t& Size) override {
    return base().GetSize(Descriptor, Size);
  }
  int Lock(int Descriptor, std::int64_t Offset, std::int64_t Length, OsLockKind Kind) override {
    return base().Lock(Descriptor, Offset, Length, Kind);
  }
  int Rename(const std::string& From, const std::string& To) override {
    if (RenameCrossesDevices) {
      RenameCrossesDevices = false;
      return EXDEV;
    }
    return base().Rename(From, To);
  }
  int Delete(const std::string& Path) override { return base().Delete(Path); }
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
  static OsEnv& base() { return OsEnv::Default(); }
};

}  // namespace norvik::test
