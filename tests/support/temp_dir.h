#pragma once

// A fresh, empty folder for one test, removed with everything in it afterwards.

#include <filesystem>
#include <string>

namespace norvik::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Path of a file or folder inside the temporary folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Every byte of a file, or "" when it cannot be opened. Read in one piece:
// a character-by-character stream read is slow in the test build and some
// tests read whole companies' files many times.
std::string FileBytes(const std::filesystem::path& Path);

// Fixes LocalNow() to the given local moment for the lifetime of the object.
class FixedClock {
 public:
  FixedClock(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
  ~FixedClock();
};

}  // namespace norvik::test
