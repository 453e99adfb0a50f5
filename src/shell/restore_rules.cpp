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

bool SameName(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](unsigned char a, unsigned char b) {
           return std::toupper(a) == std::toupper(b);
         });
}

std::string FirstComponent(const std::string& Name) { return Name.substr(0, Name.find('/')); }

// Removes the staging folder, with whatever it still holds, at the end.
class TStagingFolder {
 public:
  explicit TStagingFolder(const std::string& Temp) {
    fs::create_directories(Temp);
    std::string pattern = Temp + "/restore-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("Problem with the temporary file.");
    path_ = pattern;
  }
  ~TStagingFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Positions Table on the row of the company; false when it has none.
bool FindCompanyRow(TTesselTable& Table, const std::string& Id) {
  for (Table.First(); !Table.Eof(); Table.Next()) {
    if (ufTrimStr(Table.FieldByName("CompanyId")->AsString()) == Id) return true;
  }
  return false;
}

// Takes the company's row from the restored COMPANY.DB into the live one.
void MergeCompanyRow(const fs::path& StagedSysData, const std::string& LiveSysData, const std::string& Id) {
  if (!fs::exists(ufResolveName((StagedSysData / ufDataFileName("COMPANY.DB")).string()))) return;
  TTesselTable staged(nullptr);
  staged.SetTableName((StagedSysData / "COMPANY.DB").string());
  staged.SetReadOnly(true);
  staged.Open();
  if (!FindCompanyRow(staged, Id)) return;
  TTesselTable live(nullptr);
  live.SetTableName(ufResolveName(LiveSysData + "/COMPANY.DB"));
  live.Open();
  const bool present = FindCompanyRow(live, Id);
  if (present) {
    live.Edit();
  } else {
    live.Append();
  }
  try {
    for (int i = 0; i < live.FieldCount(); ++i) {
      TField* field = live.Fields().Fields(i);
      if (SameName(field->FieldName(), "StartUp")) {
        if (!present) field->SetAsVariant(Variant(false));
        continue;
      }
      if (TField* from = staged.FindField(field->FieldName())) field->SetAsVariant(from->AsVariant());
    }
    live.Post();
  } catch (...) {
    live.Cancel();
    throw;
  }
}

TRestoreResult Outcome(TRestoreOutcome Kind, std::string Message) { return {Kind, std::move(Message)}; }

}  // namespace

TRestoreResult ufRestoreCompany(const std::string& DataRoot, const std::string& Id, const std::string& ArchiveName,
                                const zip::TZipOptions& Options) {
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
  for (const std::string& name : names) {
    const std::string first = FirstComponent(name);
    const bool company = SameName(first, Id);
    if (!zip::ufIsSafeEntryName(name) || (!company && !SameName(first, kSysDataFolder))) {
      return Outcome(TRestoreOutcome::Refused, kMsgArchiveOutsideCompany);
    }
    hasCompany = hasCompany || (company && name.size() > first.size() + 1);
  }
  if (!hasCompany) return Outcome(TRestoreOutcome::Refused, "Archive only contains directories or is empty.");
  const fs::path live = fs::path(folder).parent_path();
  if (ufCompanyInUse(live.string())) return Outcome(TRestoreOutcome::InUse, kMsgCompanyInUse);

  try {
    TStagingFolder staging(ufResolveName(DataRoot + kTempFolder));
    zip::upExtractAll(ArchiveName, staging.Path().string(), Options);
    const fs::path restored = ufResolveName((staging.Path() / Id).string());
    const fs::path previous = staging.Path() / "previous";
    const bool hadFolder = fs::exists(live);
    // Swap: the live folder steps aside into the staging folder, the restored
    // one takes its place; any failure puts the live folder back.
    if (hadFolder) fs::rename(live, previous);
    try {
      fs::rename(restored, live);
      MergeCompanyRow(ufResolveName((staging.Path() / kSysDataFolder).string()),
                      ufResolveName(DataRoot + kSysDataFolder), Id);
    } catch (...) {
      std::error_code ignored;
      if (fs::exists(live) && fs::exists(restored) == false) fs::rename(live, restored, ignored);
      if (hadFolder) fs::rename(previous, live, ignored);
      throw;
    }
  } catch (const zip::EZipError& error) {
    return Outcome(TRestoreOutcome::Failed, error.what());
  } catch (const std::exception& error) {
    return Outcome(TRestoreOutcome::Failed, error.what());
  }
  return Outcome(TRestoreOutcome::Restored, {});
}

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
