#pragma once

// Backup of one company: its folder (with the ID subfolder) and the system
// folder in one zip archive below the data root's "backup" folder. The
// archive is replaced only by a complete one, so a failed backup keeps the
// previous archive. Free of Qt; the backup dialog calls it.

#include <string>

#include "platform/zip/zip_archive.h"

namespace norvik {

// DataRoot + "backup/" + Id + "/".
std::string ufBackupFolder(const std::string& DataRoot, const std::string& Id);
// The backup folder + Id + ".zip".
std::string ufBackupArchiveName(const std::string& DataRoot, const std::string& Id);

// Writes the company's archive, creating the backup folders when missing.
// Raises ECompanyError for an invalid id and zip::EZipError when the archive
// cannot be written.
void upBackupCompany(const std::string& DataRoot, const std::string& Id, const zip::TZipOptions& Options = {});
// The same into an archive of the caller's choice (a folder the user picked);
// its folder must exist.
void upBackupCompanyTo(const std::string& DataRoot, const std::string& Id, const std::string& ArchiveName,
                       const zip::TZipOptions& Options = {});

}  // namespace norvik
