#include "shell/backup_rules.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "common/company_lock.h"
#include "shell/company_rules.h"
#include "shell/company_work.h"
#include "shell/data_root.h"

namespace norvik {

namespace fs = std::filesystem;

namespace {

// The archive being written: removed unless it gets its final name.
class TPartFile {
 public:
  explicit TPartFile(std::string Path) : path_(std::move(Path)) {}
  ~TPartFile() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove(path_, ignored);
  }
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;
  const std::string& Path() const { return path_; }
  void MoveTo(const std::string& Name) {
    std::error_code error;
    fs::rename(path_, Name, error);
    if (error) throw zip::EZipError(zip::kZipAccessFailed, "Could not access the Zip file: " + error.message());
    path_.clear();
    upFlushFolder(fs::absolute(fs::path(Name)).parent_path().string());
  }

 private:
  std::string path_;
};

// A fresh folder below Temp, removed with all it holds at the end.
class TScratchFolder {
 public:
  explicit TScratchFolder(const std::string& Temp) {
    fs::create_directories(Temp);
    std::string pattern = Temp + "/check-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw zip::EZipError(280, "Problem with the temporary file.");
    path_ = pattern;
  }
  ~TScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

std::string ufBackupFolder(const std::string& DataRoot, const std::string& Id) {
  return DataRoot + "backup/" + Id + "/";
}

std::string ufBackupArchiveName(const std::string& DataRoot, const std::string& Id) {
  return ufBackupFolder(DataRoot, Id) + Id + ".zip";
}

void upBackupCompany(const std::string& DataRoot, const std::string& Id, const zip::TZipOptions& Options) {
  ufCompanyFolder(DataRoot, Id);
  std::error_code error;
  fs::create_directories(ufBackupFolder(DataRoot, Id), error);
  if (error) throw zip::EZipError(zip::kZipAccessFailed, "Cannot create directory: backup/" + Id);
  upBackupCompanyTo(DataRoot, Id, ufBackupArchiveName(DataRoot, Id), Options);
}

void upBackupCompanyTo(const std::string& DataRoot, const std::string& Id, const std::string& ArchiveName,
                       const zip::TZipOptions& Options) {
  const fs::path company = fs::path(ufCompanyFolder(DataRoot, Id)).parent_path();
  std::error_code missing;
  if (!fs::is_directory(company, missing)) throw ECompanyError(kMsgCompanyFolderMissing);
  // Nobody else has the company open from here to the end: its files stand
  // still while they are read.
  const std::unique_ptr<TCompanyHold> hold = upHoldCompany(company.string(), "Backup");
  const std::string sysDataFolder = ufResolveName(DataRoot + kSysDataFolder);
  const std::string damaged = ufDamagedTableMessage(company.string(), {});
  if (!damaged.empty()) throw ECompanyError(std::string(kMsgCompanyNotBackedUp) + "\n" + damaged);
  // The folders as they are spelled on disk, relative to the root.
  const std::string sysData = fs::path(sysDataFolder).filename().string();
  zip::TZipOptions options = Options;
  options.Skip = [](const std::string& Name) { return ufIsLockFileName(Name); };
  // The archive takes its name only once it has been read back whole.
  TPartFile part(ArchiveName + ".part");
  zip::upZipFolders(part.Path(), DataRoot, {company.filename().string(), sysData}, options);
  upCheckBackupArchive(part.Path(), DataRoot, Id);
  part.MoveTo(ArchiveName);
}

void upCheckBackupArchive(const std::string& ArchiveName, const std::string& DataRoot, const std::string& Id) {
  TScratchFolder scratch(ufResolveName(DataRoot + kTempFolder));
  std::string problem;
  try {
    // Reading every entry to its end checks its CRC.
    zip::upExtractAll(ArchiveName, scratch.Path().string());
    const fs::path company = fs::path(ufCompanyFolder(DataRoot, Id)).parent_path();
    const fs::path root = company.parent_path();
    // Every file of the company is in the archive, at its size.
    for (auto it = fs::recursive_directory_iterator(company); it != fs::recursive_directory_iterator(); ++it) {
      if (!fs::is_regular_file(it->symlink_status()) || ufIsLockFileName(it->path().string())) continue;
      const fs::path name = fs::relative(it->path(), root);
      std::error_code error;
      const std::uintmax_t packed = fs::file_size(scratch.Path() / name, error);
      if (error || packed != fs::file_size(it->path())) {
        problem = "The archive does not hold " + name.generic_string() + " as the company has it.";
        break;
      }
    }
    if (problem.empty()) problem = ufDamagedTableMessage((scratch.Path() / company.filename()).string(), {});
  } catch (const zip::EZipError& error) {
    problem = error.what();
  }
  if (!problem.empty()) throw zip::EZipError(kZipTestFailed, "Test failed - Errors in the archive.\n" + problem);
}

}  // namespace norvik
