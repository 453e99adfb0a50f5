#pragma once

// The rules of the company list: ids of new companies, the folder a company
// lives in, creating a company from the dictionary and the default data, and
// deleting one. Free of Qt; the company dialog calls them. Every routine that
// touches a folder first proves that the folder is a direct child of the data
// root named by a valid id, so no row of COMPANY.DB can point it elsewhere.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/company_lock.h"
#include "shell/company_work.h"

namespace norvik {

// A refusal, with the message the dialog shows.
class ECompanyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Messages of the refusals.
inline constexpr const char* kMsgCannotDeleteStartup = "Cannot delete startup company.";
inline constexpr const char* kMsgCannotDeleteCurrent = "Cannot delete current company.";
inline constexpr const char* kMsgInvalidCompanyId = "The company has no valid id.";
inline constexpr const char* kMsgCompanyInUse = "The company is in use on another workstation.";
inline constexpr const char* kMsgCompanyFolderNotEmpty = "The company folder already holds files.";
inline constexpr const char* kMsgCompanyFolderMissing = "The company folder does not exist.";

// Decimal digits only, at least two.
bool ufIsValidCompanyId(std::string_view Id);

// The id of the next new company: the highest numeric id of the list plus 1,
// at least two digits, moved on past any id whose folder exists below the
// data root. Ids that are not numbers are passed over.
std::string ufNextCompanyId(const std::vector<std::string>& Ids, const std::string& DataRoot);

// The company's folder, DataRoot + Id + "/", after checking that Id is valid
// and that the folder, if present, is a real folder directly below the root.
// Raises ECompanyError with kMsgInvalidCompanyId.
std::string ufCompanyFolder(const std::string& DataRoot, const std::string& Id);

// The DefData language folder of a language list index; empty when the index
// has none.
std::string ufLanguageFolder(int LanguageIndex);

// True while a table of the folder (or of its ID subfolder) is open anywhere
// else: its exclusive open fails.
bool ufCompanyInUse(const std::string& Folder);

// What deleting a company would meet: empty when it may go, else the message.
struct TCompanyDeleteRequest {
  std::string CompanyId;
  bool StartUp = false;
  std::string CurrentCompanyId;  // gCompanyId
};
std::string ufDeleteCompanyRefusal(const TCompanyDeleteRequest& Request);

// Takes the company hold of Folder (which must exist) for Operation and
// proves that no other program has a table of it open; raises ECompanyError
// with the message to show otherwise. The hold lasts while the result lives.
std::unique_ptr<TCompanyHold> upHoldCompany(const std::string& Folder, const std::string& Operation);

// Deletes the company's folder with everything in it and its row of
// SysData's COMPANY.DB, under the company hold: the folder leaves its place
// in one rename first, so a crash finds the company whole or gone with its
// row (the next start-up finishes). Raises ECompanyError for an invalid id,
// a folder outside the root or a company in use elsewhere; of a company
// without a folder only the row goes. OnStep is for tests.
void upDeleteCompanyFolder(const std::string& DataRoot, const std::string& Id, const TWorkStepHook& OnStep = {});
// Finishes (the folder had left its place) or undoes a dead delete run.
bool upResolveDeleteWork(const std::string& DataRoot, const std::string& WorkFolder, const TWorkMarker& Marker);

// Removes the company's rows from SysData's COMPANY.DB.
void upDeleteCompanyRow(const std::string& DataRoot, const std::string& Id);

// The first table of a company folder (with its ID subfolder) that is
// missing or does not open through the engine (header and indexes), as a
// message naming it; empty when every table opens. The tables a company must
// have are those of the data dictionary in SysDataFolder (none when it is
// empty) plus the counters; every other table present must open too.
std::string ufDamagedTableMessage(const std::string& CompanyFolder, const std::string& SysDataFolder);

// Builds the folder of a new company: the folder and its ID subfolder, every
// dictionary table of SysData, then the files of DefData/Common and of the
// language folder (those named "ID.*" into ID). Refuses a folder that already
// holds files, so that a live company is never overwritten. Reports each table
// and file through OnProgress when given.
struct TNewCompanyOptions {
  int LanguageIndex = 2;
  std::function<void(const std::string& Name)> OnProgress = {};
};
void upCreateCompanyFolder(const std::string& DataRoot, const std::string& Id, const TNewCompanyOptions& Options);

}  // namespace norvik
