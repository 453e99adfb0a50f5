/*
 * Packs folders into a zip archive and unpacks one again through libzip. Packing collects the file
 * names, registers each with an archive at a temporary path, lets zip_close do the reading and
 * compressing, then flushes and renames the result. Unpacking checks the names and the declared
 * sizes, and only then writes entry by entry. Libzip handles and the temporary file are held by
 * owners whose destructors clean up when an exception leaves a function.
 */
#include "platform/zip/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace norvik::zip {

namespace fs = std::filesystem;

namespace {

// Extensions of files that are already compressed: stored as they are.
constexpr std::array<const char*, 5> kStoredExtensions = {".ZIP", ".LZH", ".ARC", ".ARJ", ".ZOO"};

// The extension is compared with its dot and in upper case: "docs/old.Zip" gives ".ZIP" and is
// stored, while a name without an extension gives an empty string and matches nothing.
bool StoredUncompressed(const std::string& Name) {
  std::string upper = fs::path(Name).extension().string();
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return std::find(kStoredExtensions.begin(), kStoredExtensions.end(), upper) != kStoredExtensions.end();
}

// Discards rather than closes, because zip_close would write pending changes out; an archive
// dropped by an exception must leave the disk alone.
struct TArchiveCloser {
  void operator()(zip_t* Archive) const {
    if (Archive != nullptr) zip_discard(Archive);
  }
};
using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;

struct TEntryCloser {
  void operator()(zip_file_t* File) const {
    if (File != nullptr) zip_fclose(File);
  }
};

std::string ErrorText(zip_t* Archive) { return Archive != nullptr ? zip_strerror(Archive) : "no archive"; }

TArchive OpenForReading(const std::string& ArchiveName) {
  std::error_code ignored;
  if (!fs::is_regular_file(ArchiveName, ignored)) {
    throw EZipError(kZipArchiveMissing, "Could not find the archive file.");
  }
  int error = 0;
  zip_t* archive = zip_open(ArchiveName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    zip_error_t detail;
    zip_error_init_with_code(&detail, error);
    const std::string text = zip_error_strerror(&detail);
    zip_error_fini(&detail);
    throw EZipError(kZipArchiveCorrupted, ArchiveName + ": " + text);
  }
  return TArchive(archive);
}

// The files below Root/Folder, as entry names relative to Root, sorted so that
// an archive's layout does not depend on the order of directory listing.
std::vector<std::string> FilesBelow(const fs::path& Root, const std::string& Folder, const TZipOptions& Options) {
  std::vector<std::string> names;
  const fs::path start = Root / Folder;
  std::error_code error;
  if (!fs::is_directory(start, error)) {
    throw EZipError(kZipAccessFailed, "Could not access the Zip file or one of the files to process: " +
                                          start.string());
  }
  for (auto it = fs::recursive_directory_iterator(start, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // The entry itself, not what a link points to: a link is left out.
    if (!fs::is_regular_file(it->symlink_status(error))) continue;
    // Relative to Root, not to start, so the folder stays in the name: Root /data with Folder ar
    // gives ar/x.db for /data/ar/x.db.
    std::string name = fs::relative(it->path(), Root).generic_string();
    if (!Options.Skip || !Options.Skip(name)) names.push_back(std::move(name));
  }
  if (error) throw EZipError(kZipAccessFailed, "Could not list " + start.string() + ": " + error.message());
  std::sort(names.begin(), names.end());
  return names;
}

// Removes the temporary archive unless the run got as far as renaming it.
class TTemporaryFile {
 public:
  explicit TTemporaryFile(std::string Path) : path_(std::move(Path)) {}
  ~TTemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  const std::string& Path() const { return path_; }
  // An empty path tells the destructor that nothing is left to remove.
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

// Makes a file's data or a folder's entries durable.
bool Flush(const std::string& Path, bool Folder) {
  const int descriptor = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | (Folder ? O_DIRECTORY : 0));
  if (descriptor < 0) return false;
  const bool flushed = ::fsync(descriptor) == 0;
  ::close(descriptor);
  return flushed;
}

// Refuses an archive whose declared content is too large for the limits or
// for the room left where it is to be extracted.
void CheckExtractedSize(zip_t* Archive, const std::string& ArchiveName, const fs::path& Target,
                        const TZipOptions& Options) {
  std::uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(Archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(Archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
      throw EZipError(kZipArchiveCorrupted, "The archive file is corrupted.");
    }
    // Compared before the sum, so that a declared size near the top of the
    // range cannot wrap the total round to a small number.
    if (stat.size > Options.MaxExtractedSize - total) {
      throw EZipError(kZipArchiveCorrupted, "The archive expands beyond the size a restore accepts.");
    }
    // The test above keeps total at or below MaxExtractedSize, so the unsigned subtraction in the
    // next round cannot wrap.
    total += stat.size;
  }
  std::error_code error;
  const std::uint64_t packed = std::max<std::uintmax_t>(fs::file_size(ArchiveName, error), 1);
  // Whole-number division: with the default limits, 100 MiB from a 200 KiB archive is 512 times
  // its size and refused, while 60 MiB from the same archive stays under the 64 MiB floor and
  // passes.
  if (total > Options.RatioFloor && total / packed > Options.MaxRatio) {
    throw EZipError(kZipArchiveCorrupted, "The archive expands far beyond its own size.");
  }
  // The room of the file system the target is (or will be) on.
  fs::path existing = fs::absolute(Target);
  // The target may not exist yet and statvfs needs a real path, so climb to the nearest existing
  // parent; the comparison with parent_path stops at the root, which is its own parent.
  while (!fs::exists(existing, error) && existing.has_parent_path() && existing != existing.parent_path()) {
    existing = existing.parent_path();
  }
  struct statvfs room {};
  if (::statvfs(existing.c_str(), &room) == 0 &&
      static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize < total + Options.DiskReserve) {
    throw EZipError(kZipDiskFull, "Disk full while restore.");
  }
}

}  // namespace

// Folders must not overlap: a file reached through two of them is listed twice, and zip_file_add
// refuses a name already in the archive.
void upZipFolders(const std::string& ArchiveName, const std::string& Root, const std::vector<std::string>& Folders,
                  const TZipOptions& Options) {
  std::vector<std::string> names;
  for (const std::string& folder : Folders) {
    for (std::string& name : FilesBelow(Root, folder, Options)) names.push_back(std::move(name));
  }
  if (names.empty()) throw EZipError(380, "Archive only contains directories or is empty.");

  // A unique name beside the archive, created exclusively, so the rename
  // stays on one file system.
  std::string pattern = ArchiveName + ".XXXXXX";
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) throw EZipError(280, "Problem with the temporary file.");
  ::close(descriptor);
  // Declared before the archive, so on an exception the archive is discarded first and the file
  // unlinked after it.
  TTemporaryFile temporary(pattern);

  int error = 0;
  TArchive archive(zip_open(temporary.Path().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive) throw EZipError(280, "Problem with the temporary file.");
  for (const std::string& name : names) {
    if (Options.OnEntry && !Options.OnEntry(name)) throw EZipError(kZipAborted, "backup operation was aborted.");
    const std::string file = (fs::path(Root) / name).string();
    // The contents are read only in zip_close, so the file must still exist then.
    zip_source_t* source = zip_source_file(archive.get(), file.c_str(), 0, -1);
    if (source == nullptr) throw EZipError(kZipAccessFailed, file + ": " + ErrorText(archive.get()));
    const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // A successful add hands the source to the archive; after a failed one it is still ours to
    // free.
    if (index < 0) {
      zip_source_free(source);
      throw EZipError(kZipAccessFailed, name + ": " + ErrorText(archive.get()));
    }
    const bool stored = StoredUncompressed(name) || Options.Compression <= 0;
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                             stored ? 0 : static_cast<zip_uint32_t>(std::min(Options.Compression, 9)));
  }
  // The files are read and compressed while the archive is closed, so that
  // is where the progress is reported.
  std::function<void(int)> onStatus = Options.OnStatus;
  if (onStatus) {
    // The callback gets a plain pointer to onStatus, so that local must live until zip_close
    // returns. Done runs from 0 to 1 and is rounded to whole percent: 0.126 becomes 13.
    zip_register_progress_callback_with_state(
        archive.get(), 0.01,
        [](zip_t*, double Done, void* Handler) {
          (*static_cast<std::function<void(int)>*>(Handler))(static_cast<int>(Done * 100.0 + 0.5));
        },
        nullptr, &onStatus);
  }
  if (zip_close(archive.get()) != 0) throw EZipError(kZipAccessFailed, ErrorText(archive.get()));
  // A successful zip_close has freed the archive, so the owner must let go of it; after a failed
  // close the owner still has to discard it.
  archive.release();
  // Flushed ahead of the rename, so that after a crash the archive's name does not refer to data
  // that never reached the disk.
  if (!Flush(temporary.Path(), false)) throw EZipError(kZipAccessFailed, "Cannot flush " + temporary.Path());
  if (std::rename(temporary.Path().c_str(), ArchiveName.c_str()) != 0) {
    throw EZipError(kZipAccessFailed, "Could not access the Zip file or one of the files to process");
  }
  temporary.Release();
  // Made absolute because a bare file name has an empty parent path, which could not be opened.
  const fs::path folder = fs::absolute(fs::path(ArchiveName)).parent_path();
  if (!Flush(folder.string(), true)) throw EZipError(kZipAccessFailed, "Cannot flush " + folder.string());
}

// After the character tests, each part between slashes is looked at: "a/../b" is refused at its
// second part, while "a/b/" loses its final slash and passes. "a//" loses only one slash, so its
// empty last part refuses it.
bool ufIsSafeEntryName(std::string_view Name) {
  if (Name.empty() || Name.front() == '/') return false;
  if (Name.size() >= 2 && Name[1] == ':') return false;
  for (const char c : Name) {
    if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  // A directory entry ends with '/'; every other component must be a name.
  std::string_view rest = Name.back() == '/' ? Name.substr(0, Name.size() - 1) : Name;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

std::vector<std::string> ufEntryNames(const std::string& ArchiveName) {
  TArchive archive = OpenForReading(ArchiveName);
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name == nullptr) throw EZipError(kZipArchiveCorrupted, "The archive file is corrupted.");
    names.emplace_back(name);
  }
  return names;
}

// Names, declared sizes and disk room are tested before the first folder is created. Once writing
// has begun nothing is rolled back: a failure or an abort leaves the entries already written in
// place.
void upExtractAll(const std::string& ArchiveName, const std::string& Folder, const TZipOptions& Options) {
  const std::vector<std::string> names = ufEntryNames(ArchiveName);
  for (const std::string& name : names) {
    if (!ufIsSafeEntryName(name)) throw EZipError(kZipUnsafeEntry, "Attempt to remove parent directory: " + name);
  }
  TArchive archive = OpenForReading(ArchiveName);
  const fs::path target(Folder);
  CheckExtractedSize(archive.get(), ArchiveName, target, Options);
  fs::create_directories(target);
  std::array<char, 64 * 1024> buffer{};
  // One index serves both names and archive, because ufEntryNames pushes one name per entry in
  // order.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (Options.OnEntry && !Options.OnEntry(name)) throw EZipError(kZipAborted, "restore operation was aborted.");
    const fs::path path = target / fs::path(name);
    // back() needs a non-empty name, which ufIsSafeEntryName has made sure of.
    if (name.back() == '/') {
      fs::create_directories(path);
      continue;
    }
    // An archive need not carry directory entries, and upZipFolders adds only files, so missing
    // parents are created here.
    fs::create_directories(path.parent_path());
    std::unique_ptr<zip_file_t, TEntryCloser> entry(zip_fopen_index(archive.get(), i, 0));
    if (!entry) throw EZipError(kZipArchiveCorrupted, name + ": " + ErrorText(archive.get()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw EZipError(kZipAccessFailed, "Could not write " + path.string());
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool sized = zip_stat_index(archive.get(), i, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0;
    zip_uint64_t written = 0;
    if (Options.OnStatus) Options.OnStatus(0);
    while (true) {
      const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
      if (got < 0) throw EZipError(kZipArchiveCorrupted, name + ": " + zip_file_strerror(entry.get()));
      if (got == 0) break;
      written += static_cast<zip_uint64_t>(got);
      // Tested before the write, so an entry never puts more on disk than the size it declares.
      if (!sized || written > stat.size) throw EZipError(kZipArchiveCorrupted, name + ": more data than declared");
      out.write(buffer.data(), got);
      if (Options.OnStatus && sized && stat.size > 0) {
        // With 262144 bytes declared, a first full buffer of 65536 reports 25.
        Options.OnStatus(static_cast<int>(std::min<zip_uint64_t>(written * 100 / stat.size, 100)));
      }
    }
    if (Options.OnStatus) Options.OnStatus(100);
    // Stream errors stick, so the one test after close covers the writes above as well as the
    // final flush of the buffer.
    out.close();
    if (!out) throw EZipError(kZipDiskFull, "Disk full while restore: " + path.string());
  }
}

}  // namespace norvik::zip
