#include "shell/backup_rules.h"

#include <filesystem>

#include "shell/company_rules.h"
#include "shell/data_root.h"

namespace norvik {

namespace fs = std::filesystem;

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
  // The folders as they are spelled on disk, relative to the root.
  const std::string sysData = fs::path(ufResolveName(DataRoot + kSysDataFolder)).filename().string();
  zip::upZipFolders(ArchiveName, DataRoot, {company.filename().string(), sysData}, Options);
}

}  // namespace norvik
