/*
 * Replaces one company's folder with the copy in an archive so that an interrupted run can be
 * completed or undone. The archive's names are checked, then it is unpacked into a work folder and
 * its tables are tested, all before the live data is touched. A marker is written next, the
 * folders are swapped, and the company's row is merged into the live list. If the run stops in
 * between, upResolveRestoreWork compares the live folder with the marker to see which side of the
 * swap it is on. Failures caught on the way become a result with an outcome and a message.
 */
#include "shell/restore_rules.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/text_helpers.h"
#include "engine/query/dataset/tessel_table.h"
#include "shell/company_rules.h"
#include "shell/data_root.h"
#include "shell/table_builder.h"

namespace norvik {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStageFolder = "stage";
constexpr const char* kAsideFolder = "previous";

bool SameName(std::string_view A, std::string_view B) {
  // The characters pass as unsigned char because toupper() is undefined for negative values, which
  // a plain char above 127 may have.
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](unsigned char a, unsigned char b) {
           return std::toupper(a) == std::toupper(b);
         });
}

// A name without a slash comes back whole, since find() then gives npos: "ACME/A.DB" gives "ACME"
// and "A.DB" gives "A.DB".
std::string FirstComponent(const std::string& Name) { return Name.substr(0, Name.find('/')); }

// Positions Table on the row of the company; false when it has none.
bool FindCompanyRow(TTesselTable& Table, const std::string& Id) {
  for (Table.First(); !Table.Eof(); Table.Next()) {
    if (ufTrimStr(Table.FieldByName("CompanyId")->AsString()) == Id) return true;
  }
  return false;
}

// The system folder's company list, open for the merge of one row.
void OpenCompanyList(TTesselTable& Live, const std::string& DataRoot) {
  Live.SetTableName(ufResolveName(DataRoot + kSysDataFolder + "/COMPANY.DB"));
  Live.Open();
}

// Takes the company's row from the restored COMPANY.DB into the live one.
void MergeCompanyRow(const fs::path& StagedSysData, TTesselTable& Live, const std::string& Id) {
  if (!fs::exists(ufResolveName((StagedSysData / ufDataFileName("COMPANY.DB")).string()))) return;
  TTesselTable staged(nullptr);
  staged.SetTableName(ufResolveName((StagedSysData / "COMPANY.DB").string()));
  staged.SetReadOnly(true);
  staged.Open();
  // An archive whose list lacks the company leaves the live list as it is.
  if (!FindCompanyRow(staged, Id)) return;
  // The search also places Live on the row, which Edit() then changes. A repeated merge therefore
  // edits the row added the first time and doesn't add a second.
  const bool present = FindCompanyRow(Live, Id);
  if (present) {
    Live.Edit();
  } else {
    Live.Append();
  }
  try {
    for (int i = 0; i < Live.FieldCount(); ++i) {
      TField* field = Live.Fields().Fields(i);
      // The start-up flag belongs to this installation: an existing row keeps its own, and a new
      // row starts with false, whatever the archive holds.
      if (SameName(field->FieldName(), "StartUp")) {
        if (!present) field->SetAsVariant(Variant(false));
        continue;
      }
      // Fields are matched by name, so the two lists may differ in structure. A field found only
      // in the live list keeps its value.
      if (TField* from = staged.FindField(field->FieldName())) field->SetAsVariant(from->AsVariant());
    }
    Live.Post();
  } catch (...) {
    // Ends the pending edit so that the list isn't left with a half-filled row, then lets the
    // caller see the failure.
    Live.Cancel();
    throw;
  }
}

// The staged company's folder and system folder inside a work folder.
fs::path StagedCompany(const std::string& WorkFolder, const std::string& Id) {
  // The folder name is appended directly, so WorkFolder must end in a separator.
  return ufResolveName(WorkFolder + kStageFolder + "/" + Id);
}
fs::path StagedSysData(const std::string& WorkFolder) {
  return ufResolveName(WorkFolder + kStageFolder + "/" + kSysDataFolder);
}

// The restore after the swap: the company's row, then the old folder goes.
void FinishRestore(const std::string& WorkFolder, const std::string& Id, TTesselTable& List) {
  // The merge reads from the stage folder, so it must come before the removal. Errors in the
  // removal are ignored, as leftovers don't undo a completed restore.
  MergeCompanyRow(StagedSysData(WorkFolder), List, Id);
  std::error_code ignored;
  fs::remove_all(WorkFolder + kStageFolder, ignored);
  fs::remove_all(WorkFolder + kAsideFolder, ignored);
}

TRestoreResult Outcome(TRestoreOutcome Kind, std::string Message) { return {Kind, std::move(Message)}; }

void Step(const TRestoreOptions& Options, const std::string& Name) {
  if (Options.OnStep) Options.OnStep(Name);
}

}  // namespace

TRestoreResult ufRestoreCompany(const std::string& DataRoot, const std::string& Id, const std::string& ArchiveName,
                                const TRestoreOptions& Options) {
  std::string folder;
  std::vector<std::string> names;
  try {
    folder = ufCompanyFolder(DataRoot, Id);
    names = zip::ufEntryNames(ArchiveName);
  } catch (const ECompanyError& error) {
    return Outcome(TRestoreOutcome::Refused, error.what());
  } catch (const zip::EZipError& error) {
    if (error.Code() == zip::kZipArchiveMissing) return Outcome(TRestoreOutcome::ArchiveMissing, kMsgArchiveMissing);
    return Outcome(TRestoreOutcome::Failed, "The archive file is corrupted.");
  }
  // Every entry must be a safe name inside the company's or the system folder.
  bool hasCompany = false;
  // The whole list is checked before anything is unpacked, so one bad name refuses the archive
  // with nothing written.
  for (const std::string& name : names) {
    const std::string first = FirstComponent(name);
    const bool company = SameName(first, Id);
    if (!zip::ufIsSafeEntryName(name) || (!company && !SameName(first, kSysDataFolder))) {
      return Outcome(TRestoreOutcome::Refused, kMsgArchiveOutsideCompany);
    }
    // Something must follow the slash. For the id "ACME", the entry "ACME/" has 5 characters and
    // fails 5 > 5, while "ACME/A.DB" passes with 9.
    hasCompany = hasCompany || (company && name.size() > first.size() + 1);
  }
  if (!hasCompany) return Outcome(TRestoreOutcome::Refused, "Archive only contains directories or is empty.");
  // For a path ending in a slash, parent_path() drops just the slash: "data/ACME/" gives
  // "data/ACME". This gives the company's folder only while ufCompanyFolder ends its result that
  // way.
  const fs::path live = fs::path(folder).parent_path();
  try {
    // From the first check to the end no other program has the company open.
    std::unique_ptr<TCompanyHold> hold;
    std::error_code ignored;
    if (fs::exists(live, ignored)) hold = upHoldCompany(live.string(), "Restore");
    TCompanyWork work(DataRoot, Id);
    const std::string stage = work.Folder() + kStageFolder;
    zip::upExtractAll(ArchiveName, stage, Options.Zip);
    const fs::path restored = StagedCompany(work.Folder(), Id);
    // A damaged archive never replaces a working company.
    const std::string damaged = ufDamagedTableMessage(restored.string(), DataRoot + kSysDataFolder);
    if (!damaged.empty()) return Outcome(TRestoreOutcome::Refused, std::string(kMsgArchiveDamaged) + "\n" + damaged);
    // The staged list is opened just to prove it readable, because the merge needs it after the
    // swap, when refusing would be too late. The block closes it again before the folders move.
    if (fs::exists(ufResolveName((StagedSysData(work.Folder()) / ufDataFileName("COMPANY.DB")).string()))) {
      TTesselTable list(nullptr);
      list.SetTableName(ufResolveName((StagedSysData(work.Folder()) / "COMPANY.DB").string()));
      list.SetReadOnly(true);
      try {
        list.Open();
      } catch (const std::exception& failure) {
        return Outcome(TRestoreOutcome::Refused, std::string(kMsgArchiveDamaged) + "\n" + failure.what());
      }
    }
    upFlushTree(stage);
    // The company list must take the row before anything is swapped.
    TTesselTable list(nullptr);
    OpenCompanyList(list, DataRoot);
    if (hold && ufCompanyInUse(live.string())) return Outcome(TRestoreOutcome::InUse, kMsgCompanyInUse);
    // The marker stores the identity of the staged folder before the swap. Finding that identity
    // at the live path later proves that the swap took place.
    work.WriteMarker({kWorkRestore, {{"company", Id}, {"staged", ufFolderIdentity(restored.string())}}});
    Step(Options, "marked");
    upSwapFolders(live.string(), restored.string(), work.Folder() + kAsideFolder);
    Step(Options, "swapped");
    FinishRestore(work.Folder(), Id, list);
    Step(Options, "finished");
    work.Done();
  } catch (const ECompanyError& error) {
    return Outcome(TRestoreOutcome::InUse, error.what());
  } catch (const ECompanyHeld& error) {
    return Outcome(TRestoreOutcome::InUse, error.what());
  } catch (const zip::EZipError& error) {
    return Outcome(TRestoreOutcome::Failed, error.what());
  } catch (const std::exception& error) {
    return Outcome(TRestoreOutcome::Failed, error.what());
  }
  return Outcome(TRestoreOutcome::Restored, {});
}

bool upResolveRestoreWork(const std::string& DataRoot, const std::string& WorkFolder, const TWorkMarker& Marker) {
  const std::string id = Marker.Value("company");
  // False tells the caller that the marker names no valid company and that nothing was done.
  if (!ufIsValidCompanyId(id)) return false;
  const std::string live = ufResolveName(DataRoot + id);
  // An empty recorded identity is never taken as a match, so such a marker can't lead to finishing
  // a swap that didn't happen.
  if (!Marker.Value("staged").empty() && ufFolderIdentity(live) == Marker.Value("staged")) {
    // Swapped: the restore is finished.
    TTesselTable list(nullptr);
    OpenCompanyList(list, DataRoot);
    FinishRestore(WorkFolder, id, list);
    return true;
  }
  // Not swapped: the live folder is put back where two renames were cut short.
  const std::string aside = WorkFolder + kAsideFolder;
  std::error_code ignored;
  // A missing live folder with an old one still set aside means the run stopped between the two
  // renames, so the old folder goes back. If the live folder exists, nothing is moved.
  if (!fs::exists(live, ignored) && fs::exists(aside, ignored)) upMoveFolder(aside, DataRoot + id);
  return true;
}

// Returns the one company folder the archive names, or an empty string when there is none, more
// than one, or an invalid id. Entries without a folder and those of the system folder are skipped.
// Ids are compared exactly here, so "ACME/A.DB" with "Acme/B.DB" counts as two. An unreadable
// archive raises its zip error to the caller.
std::string ufArchiveCompanyId(const std::string& ArchiveName) {
  std::string id;
  for (const std::string& name : zip::ufEntryNames(ArchiveName)) {
    const std::string first = FirstComponent(name);
    if (first == name || SameName(first, kSysDataFolder)) continue;
    if (!id.empty() && first != id) return {};
    id = first;
  }
  return ufIsValidCompanyId(id) ? id : std::string();
}

std::string ufRestoreAuditNote(const std::string& Id, const TRestoreResult& Result) {
  if (Result.Succeeded()) return "Company " + Id + " restored";
  return "Company " + Id + " not restored: " + Result.Message;
}

}  // namespace norvik
