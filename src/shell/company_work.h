#pragma once

// Work on a company's files outside the engine (restore, company delete,
// structure upgrade), all or nothing also across crashes. Each run builds
// its result in a work folder beside the company folders (DataRoot + name +
// ".work/", on the same file system, so one rename swaps it in), flushes
// what it built, then writes a marker that says what the swap will be; the
// swap itself is one rename. A run that dies leaves its work folder: the
// next start-up (upRecoverCompanyWork) finishes the run when its swap had
// happened and undoes it when not, so a company is found as it was before or
// after, never between. A lock file in the work folder, held while the run
// lives, keeps recovery away from a run that is still going. Free of Qt.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/company_lock.h"

namespace norvik {

// Told the name of each step as a run reaches it, so tests can end the
// process there; nothing in the program sets it.
using TWorkStepHook = std::function<void(const std::string& Step)>;

// The marker of a run: the operation and what its recovery needs to know.
struct TWorkMarker {
  std::string Operation;
  std::map<std::string, std::string> Values;
  std::string Value(const std::string& Key) const;
};

// The marker's operations.
inline constexpr const char* kWorkRestore = "restore";
inline constexpr const char* kWorkDelete = "delete";
inline constexpr const char* kWorkUpgrade = "upgrade";

// Makes a file's data, or a folder's entries, durable; raises on failure.
void upFlushFile(const std::string& Path);
void upFlushFolder(const std::string& Path);
// Every file and folder below Folder, then Folder itself.
void upFlushTree(const std::string& Folder);

// "device:inode" of an existing folder (a folder keeps it across renames on
// one file system), empty when there is none.
std::string ufFolderIdentity(const std::string& Path);

// Puts Staged in Live's place with one rename: an exchange where the file
// system offers it (Live's old folder is then at Staged), else Live moves
// to Aside and Staged to Live. A missing Live is a plain rename. The folders
// above are flushed.
void upSwapFolders(const std::string& Live, const std::string& Staged, const std::string& Aside);

// Renames a folder and flushes the folders above both names.
void upMoveFolder(const std::string& From, const std::string& To);

// The work folder of one run, DataRoot + Name + ".work/", locked while the
// object lives. Whatever a dead run left there is finished or undone first.
// Raises ECompanyHeld when a run of another process (or of this one) holds it.
class TCompanyWork {
 public:
  TCompanyWork(const std::string& DataRoot, const std::string& Name);
  // Resolves what is left as a restart would: a run with a marker is
  // finished when its swap happened and undone when not; without a marker
  // the work folder just goes.
  ~TCompanyWork();
  TCompanyWork(const TCompanyWork&) = delete;
  TCompanyWork& operator=(const TCompanyWork&) = delete;

  // Ends in '/'.
  const std::string& Folder() const { return folder_; }
  // Writes the marker durably; from now on a crash is finished or undone.
  void WriteMarker(const TWorkMarker& Marker);
  // The run is complete: marker and folder go.
  void Done();

 private:
  std::string root_;
  std::string folder_;
  TCompanyLockFile lock_;
};

// The work folder of Name below DataRoot.
std::string ufWorkFolder(const std::string& DataRoot, const std::string& Name);
// The marker of a work folder, if it has one.
std::optional<TWorkMarker> ufReadWorkMarker(const std::string& WorkFolder);

// Finishes or undoes every run a dead process left below DataRoot; a run
// still going (its lock held) is left alone, and so is one whose finishing
// needs a company that is open elsewhere (the next start-up takes it up).
// Called once at program start, before any company opens.
void upRecoverCompanyWork(const std::string& DataRoot);

}  // namespace norvik
