/*
 * Carries work on folders through a crash with a marker and a lock file kept in a work folder of
 * its own. A new TCompanyWork takes the lock, settles what an earlier run left and empties the
 * folder; WriteMarker then records the operation, and Done or the destructor clears up. Start-up
 * recovery goes the same way for the work folders it finds: lock, resolve by the marker's
 * operation, remove. The resolving is handed to the restore, delete and upgrade rules. What lasts
 * depends on order: a new marker is flushed before it is renamed into place, and renames are
 * followed by a flush of the folders they changed.
 */
#include "shell/company_work.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "shell/company_rules.h"
#include "shell/restore_rules.h"
#include "shell/structure_upgrade_rules.h"

namespace norvik {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWorkSuffix = ".work";
constexpr const char* kMarkerFile = "MARKER";
constexpr const char* kLockFile = "WORK.LCK";

// Takes its reason from errno, so the failing call's value must still be there when this runs.
[[noreturn]] void RaiseSystemError(const std::string& What, const std::string& Path) {
  throw std::runtime_error(What + " \"" + Path + "\": " + std::strerror(errno));
}

void FlushPath(const std::string& Path, int Flags) {
  const int descriptor = ::open(Path.c_str(), Flags | O_CLOEXEC);
  if (descriptor < 0) RaiseSystemError("Cannot open", Path);
  const int result = ::fsync(descriptor);
  // close may overwrite errno, so the value fsync left is kept and put back for the message.
  const int error = errno;
  ::close(descriptor);
  errno = error;
  if (result != 0) RaiseSystemError("Cannot flush", Path);
}

// A path ending in '/' has no file name, and its first parent_path only drops the slash:
// "/data/01.work/" becomes "/data/01.work", then "/data".
std::string Parent(const std::string& Path) {
  fs::path path(Path);
  if (!path.has_filename()) path = path.parent_path();
  return path.parent_path().string();
}

void Rename(const std::string& From, const std::string& To) {
  if (std::rename(From.c_str(), To.c_str()) != 0) RaiseSystemError("Cannot rename \"" + From + "\" to", To);
}

// Resolves one run's work folder; false when it has to wait.
bool ResolveWork(const std::string& DataRoot, const std::string& Folder) {
  const std::optional<TWorkMarker> marker = ufReadWorkMarker(Folder);
  if (!marker) return true;
  if (marker->Operation == kWorkRestore) return upResolveRestoreWork(DataRoot, Folder, *marker);
  if (marker->Operation == kWorkDelete) return upResolveDeleteWork(DataRoot, Folder, *marker);
  if (marker->Operation == kWorkUpgrade) return upResolveUpgradeWork(DataRoot, Folder, *marker);
  // A marker of no known run is left for a person to look at.
  return false;
}

// Removes a resolved work folder: the marker first, so that a crash while the
// rest goes leaves a folder without a marker, which is simply removed.
void RemoveWorkFolder(const std::string& Folder) {
  std::error_code error;
  fs::remove(Folder + kMarkerFile, error);
  // Makes the marker's removal durable before the rest goes; otherwise a crash could leave a
  // marker over a half-emptied folder. A marker that was not there sets no error either.
  if (!error) upFlushFolder(Folder);
  fs::remove_all(Folder, error);
  if (error) throw std::runtime_error("Cannot remove \"" + Folder + "\": " + error.message());
  upFlushFolder(Parent(Folder));
}

}  // namespace

std::string TWorkMarker::Value(const std::string& Key) const {
  const auto found = Values.find(Key);
  return found == Values.end() ? std::string() : found->second;
}

void upFlushFile(const std::string& Path) { FlushPath(Path, O_RDONLY); }

void upFlushFolder(const std::string& Path) { FlushPath(Path, O_RDONLY | O_DIRECTORY); }

void upFlushTree(const std::string& Folder) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Folder)) {
    // The two tests below follow links, so without this a link would have its target flushed,
    // perhaps outside the tree.
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      upFlushFolder(entry.path().string());
    } else if (entry.is_regular_file()) {
      upFlushFile(entry.path().string());
    }
  }
  upFlushFolder(Folder);
}

std::string ufFolderIdentity(const std::string& Path) {
  struct stat info {};
  // lstat looks at the name itself, so a link to a folder also gives the empty result.
  if (::lstat(Path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

void upSwapFolders(const std::string& Live, const std::string& Staged, const std::string& Aside) {
  std::error_code ignored;
  if (!fs::exists(fs::symlink_status(Live, ignored))) {
    Rename(Staged, Live);
  } else if (::renameat2(AT_FDCWD, Staged.c_str(), AT_FDCWD, Live.c_str(), RENAME_EXCHANGE) != 0) {
    // These errors mean that the exchange is not offered here; others are raised before any folder
    // has moved.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) RaiseSystemError("Cannot swap", Live);
    // No exchange on this file system: two renames, which the marker's
    // recovery puts right when a crash falls between them.
    Rename(Live, Aside);
    Rename(Staged, Live);
    upFlushFolder(Parent(Aside));
  }
  upFlushFolder(Parent(Live));
  upFlushFolder(Parent(Staged));
}

void upMoveFolder(const std::string& From, const std::string& To) {
  Rename(From, To);
  upFlushFolder(Parent(To));
  upFlushFolder(Parent(From));
}

std::string ufWorkFolder(const std::string& DataRoot, const std::string& Name) {
  return DataRoot + Name + kWorkSuffix + "/";
}

std::optional<TWorkMarker> ufReadWorkMarker(const std::string& WorkFolder) {
  std::ifstream in(WorkFolder + kMarkerFile);
  if (!in) return std::nullopt;
  TWorkMarker marker;
  std::string line;
  // An empty first line counts as no marker, and the run is then treated as one that never reached
  // its swap.
  if (!std::getline(in, marker.Operation) || marker.Operation.empty()) return std::nullopt;
  while (std::getline(in, line)) {
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c"; lines without one are
    // passed over.
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) marker.Values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return marker;
}

TCompanyWork::TCompanyWork(const std::string& DataRoot, const std::string& Name)
    : root_(DataRoot), folder_(ufWorkFolder(DataRoot, Name)) {
  fs::create_directories(folder_);
  if (!lock_.TryAcquire(folder_ + kLockFile, true)) {
    throw ECompanyHeld(ufCompanyHeldMessage(folder_ + kLockFile));
  }
  // A dead run's leftovers are settled before this run starts.
  if (!ResolveWork(root_, folder_)) {
    lock_.Release();
    throw ECompanyHeld(kMsgCompanyOpenElsewhere);
  }
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    // The lock file stays because this run holds it; an old marker goes, so it cannot speak for
    // the new run.
    if (entry.path().filename() != kLockFile) fs::remove_all(entry.path(), ignored);
  }
  upFlushFolder(folder_);
  upFlushFolder(Parent(folder_));
}

TCompanyWork::~TCompanyWork() {
  // After Done the lock is no longer held and nothing is left to settle.
  if (!lock_.Held()) return;
  try {
    if (ResolveWork(root_, folder_)) RemoveWorkFolder(folder_);
  } catch (const std::exception&) {
    // The folder stays for the next start-up.
  }
  lock_.Release();
}

void TCompanyWork::WriteMarker(const TWorkMarker& Marker) {
  std::ostringstream text;
  text << Marker.Operation << "\n";
  for (const auto& [key, value] : Marker.Values) text << key << "=" << value << "\n";
  const std::string next = folder_ + kMarkerFile + ".new";
  {
    std::ofstream out(next, std::ios::binary | std::ios::trunc);
    out << text.str();
    // Closed before the test, so an error in writing out the buffer shows in the stream's state.
    out.close();
    if (!out) throw std::runtime_error("Cannot write \"" + next + "\"");
  }
  upFlushFile(next);
  Rename(next, folder_ + kMarkerFile);
  upFlushFolder(folder_);
}

// Does not ask the marker, so it may be called only once the swap is in place. If the removal
// raises, the lock is still held and the destructor settles the folder.
void TCompanyWork::Done() {
  RemoveWorkFolder(folder_);
  lock_.Release();
}

void upRecoverCompanyWork(const std::string& DataRoot) {
  std::error_code error;
  // Collected first, since resolving and removing change the folder being listed.
  std::vector<std::string> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(DataRoot, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && !entry.is_symlink() && name.size() > 5 &&
        name.compare(name.size() - 5, 5, kWorkSuffix) == 0) {
      folders.push_back(entry.path().string() + "/");
    }
  }
  for (const std::string& folder : folders) {
    // Lock and try block belong to one folder, so one that cannot be settled does not stop the
    // others.
    TCompanyLockFile lock;
    try {
      // A run that still holds its lock is alive.
      if (!lock.TryAcquire(folder + kLockFile, true)) continue;
      if (ResolveWork(DataRoot, folder)) RemoveWorkFolder(folder);
    } catch (const std::exception&) {
      // Left for the next start-up; the program opens what is whole.
    }
  }
}

}  // namespace norvik
