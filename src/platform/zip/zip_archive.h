#pragma once

// The zip component: standard zip archives of folders below one root, stored
// with their relative paths. An archive is written under a temporary name and
// renamed over the old one only when it is complete, so a failed run keeps the
// previous archive. Extraction checks every entry name before it writes
// anything: an archive that names a place outside the target is refused whole.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace norvik::zip {

// What went wrong, with the code the backup dialog turns into its message.
class EZipError : public std::runtime_error {
 public:
  EZipError(int Code, const std::string& Message) : std::runtime_error(Message), code_(Code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// Result codes, as the dialog's result table knows them.
inline constexpr int kZipArchiveMissing = 100;
inline constexpr int kZipArchiveCorrupted = 110;
inline constexpr int kZipAborted = 190;
inline constexpr int kZipUnsafeEntry = 350;
inline constexpr int kZipAccessFailed = 400;
inline constexpr int kZipDiskFull = 150;

struct TZipOptions {
  // Deflate level 0..9; files with a stored extension are never compressed.
  int Compression = 6;
  // Called with each entry name before it is added or extracted; returning
  // false aborts the run (code kZipAborted).
  std::function<bool(const std::string& EntryName)> OnEntry = {};
  // Called with how far the work has got, 0..100: while an archive is
  // written, of the whole archive; while one is extracted, of the entry
  // last named to OnEntry.
  std::function<void(int Percent)> OnStatus = {};
  // Files below the folders for which this answers true stay out of a new
  // archive (entry names as they would be stored).
  std::function<bool(const std::string& EntryName)> Skip = {};
  // Extraction refuses an archive (kZipArchiveCorrupted) that would expand
  // beyond this many bytes in all, or, once it expands beyond RatioFloor
  // bytes, more than MaxRatio times its own size; and (kZipDiskFull) one
  // that the target's file system has no room for, with DiskReserve bytes
  // to spare. The sizes are those the archive declares; an entry that
  // yields more than it declared is refused as corrupted.
  std::uint64_t MaxExtractedSize = std::uint64_t{32} << 30;
  std::uint64_t MaxRatio = 250;
  std::uint64_t RatioFloor = std::uint64_t{64} << 20;
  std::uint64_t DiskReserve = std::uint64_t{64} << 20;
};

// Writes ArchiveName holding every file below Root/Folder for each folder
// (recursively), named by its path relative to Root with '/' separators.
// Symbolic links are never followed nor stored, so nothing outside the
// folders reaches the archive. The archive is flushed before it takes its
// name.
// Raises EZipError; the previous archive, if any, is then left as it was and
// the temporary file removed.
void upZipFolders(const std::string& ArchiveName, const std::string& Root,
                  const std::vector<std::string>& Folders, const TZipOptions& Options = {});

// True for a name that stays inside the folder it is extracted into: not
// empty, relative, no ".." or "." component, no empty component, no
// backslash, no drive letter, no control character.
bool ufIsSafeEntryName(std::string_view Name);

// The entry names of an archive, in archive order. Raises EZipError.
std::vector<std::string> ufEntryNames(const std::string& ArchiveName);

// Extracts every entry into Folder (created when missing), overwriting files.
// Every name is checked first; one unsafe name refuses the whole archive
// (kZipUnsafeEntry) before anything is written.
void upExtractAll(const std::string& ArchiveName, const std::string& Folder, const TZipOptions& Options = {});

}  // namespace norvik::zip
