#pragma once

// Restore of one company from its backup archive. All or nothing: every
// entry name is checked first (only the company's folder and the system
// folder may appear, each inside the data root); the company hold is taken,
// so no other program has the company open until the end; the archive is
// extracted into the company's work folder beside it, every table of the
// extracted company must open, and only then is it swapped in whole with one
// rename (see company_work.h for what a crash leaves). Of the system folder only the
// company's own row of COMPANY.DB is taken over (added or updated; the
// start-up flag stays as it is), so the users, the dictionary and the other
// companies are left alone. Free of Qt; the backup dialog calls it.

#include <string>

#include "platform/zip/zip_archive.h"
#include "shell/company_work.h"

namespace norvik {

enum class TRestoreOutcome { Restored, ArchiveMissing, Refused, InUse, Failed };

struct TRestoreResult {
  TRestoreOutcome Outcome = TRestoreOutcome::Failed;
  std::string Message;  // empty when restored
  bool Succeeded() const { return Outcome == TRestoreOutcome::Restored; }
};

// Messages of the refusals.
inline constexpr const char* kMsgArchiveMissing = "Could not find the archive file.";
inline constexpr const char* kMsgArchiveOutsideCompany = "The archive holds files outside the company.";
inline constexpr const char* kMsgArchiveDamaged =
    "The backup is damaged and was not restored; the company is left as it was.";

struct TRestoreOptions {
  zip::TZipOptions Zip = {};
  TWorkStepHook OnStep = {};
};

TRestoreResult ufRestoreCompany(const std::string& DataRoot, const std::string& Id, const std::string& ArchiveName,
                                const TRestoreOptions& Options = {});

// Finishes (the restored folder is in place) or undoes a dead restore run.
bool upResolveRestoreWork(const std::string& DataRoot, const std::string& WorkFolder, const TWorkMarker& Marker);

// The company an archive holds: the one folder besides the system folder
// its entries name. Empty when there is none, more than one, or the name is
// no company id; raises zip::EZipError when the archive cannot be read.
std::string ufArchiveCompanyId(const std::string& ArchiveName);

// The note of the audit row that records a restore: what happened.
std::string ufRestoreAuditNote(const std::string& Id, const TRestoreResult& Result);

}  // namespace norvik
