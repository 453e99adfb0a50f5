#pragma once

// Backup of one company: its folder (with the ID subfolder) and the system
// folder in one zip archive below the data root's "backup" folder. The
// company hold is taken first, so no other program has the company open while
// its files are read, and every table must open. The archive is read back
// (every entry's CRC, the company's file sizes, every table of it opened)
// before it replaces the previous one, so a failed backup keeps the previous
// archive. Free of Qt; the backup dialog calls it.

#include <string>

#include "platform/zip/zip_archive.h"

namespace norvik {

// DataRoot + "backup/" + Id + "/".
std::string ufBackupFolder(const std::string& DataRoot, const std::string& Id);
// The backup folder + Id + ".zip".
std::string ufBackupArchiveName(const std::string& DataRoot, const std::string& Id);

inline constexpr const char* kMsgCompanyNotBackedUp = "The company was not backed up.";
// The result code of an archive that does not read back whole.
inline constexpr int kZipTestFailed = 200;

// Writes the company's archive, creating the backup folders when missing.
// Raises ECompanyError for an invalid id, a company in use elsewhere or one
// whose tables do not open, and zip::EZipError when the archive cannot be
// written or does not read back whole.
void upBackupCompany(const std::string& DataRoot, const std::string& Id, const zip::TZipOptions& Options = {});
// The same into an archive of the caller's choice (a folder the user picked);
// its folder must exist.
void upBackupCompanyTo(const std::string& DataRoot, const std::string& Id, const std::string& ArchiveName,
                       const zip::TZipOptions& Options = {});

// Reads an archive of company Id back: every entry extracted (which checks
// its CRC) into a scratch folder, every file of the company folder there at
// its size, and every table of the company opened. Raises
// zip::EZipError (kZipTestFailed) saying what is wrong.
void upCheckBackupArchive(const std::string& ArchiveName, const std::string& DataRoot, const std::string& Id);

}  // namespace norvik
