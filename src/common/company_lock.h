#pragma once

// Company-wide locks: a small file in the company folder opened through the
// engine's file layer, shared by those who merely use the company and
// exclusively by one operation that needs the company to itself. The engine's
// open markers are byte-range locks, so a lock holds across workstations and
// processes and goes with its holder when that process dies; within one
// process the engine's registry refuses a conflicting open just the same.
//
// The company hold is one such lock: every program that opens a company holds
// its hold file shared while the company is open; backup, restore, structure
// upgrade and company delete hold it exclusively from their first check to
// their end. The run lock is another: a run that must have the company's
// books to itself holds its own file exclusively. Further company-wide locks
// use TCompanyLockFile with a file name of their own.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvik {

class TComponent;
class TFileHandler;

// A refusal because a company lock is held elsewhere, with the message shown.
class ECompanyHeld : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The hold file in every company folder.
inline constexpr const char* kCompanyHoldFile = "COMPANY.LCK";

// The run lock file in every company folder.
inline constexpr const char* kCompanyRunLockFile = "RUN.LCK";

// A run refused because another run holds the company's run lock.
class ECompanyRunLocked : public ECompanyHeld {
 public:
  using ECompanyHeld::ECompanyHeld;
};

// The runs that take the run lock, by the names their refusals show.
inline constexpr const char* kRunPostToGL = "Post To GL";
inline constexpr const char* kRunRecalculateBalance = "Recalculate Balance";
inline constexpr const char* kRunRecalculateOnHand = "Recalculate On Hand Quantity";
inline constexpr const char* kRunYearEndClose = "Year-End Close";
inline constexpr const char* kRunCalculateCost = "Calculate Cost";
inline constexpr const char* kRunEndingPhysicalInventory = "Ending Physical Inventory";

// Messages of the hold.
inline constexpr const char* kMsgCompanyOpenElsewhere =
    "The company is open on another workstation. Close it there and try again.";
inline constexpr const char* kMsgCompanyHeldBy = "The company is in use by another workstation for: ";
inline constexpr const char* kMsgTryAgainLater = "Please try again when it is done.";
// Messages of the run lock: the first is followed by the holder's run name.
inline constexpr const char* kMsgRunInProgress = "Another run is in progress on this company: ";
inline constexpr const char* kMsgSomeRunInProgress = "Another run is in progress on this company.";

// One lock file, held shared or exclusively until Release or destruction.
class TCompanyLockFile {
 public:
  TCompanyLockFile();
  ~TCompanyLockFile();
  TCompanyLockFile(const TCompanyLockFile&) = delete;
  TCompanyLockFile& operator=(const TCompanyLockFile&) = delete;

  // Opens Path (created empty when missing; its folder must exist). False
  // when another holder's open conflicts: an exclusive holder for a shared
  // request, any holder for an exclusive one. Other failures raise.
  bool TryAcquire(const std::string& Path, bool Exclusive);
  // An exclusive holder names what it is doing, for the refusals of others.
  void SetHolderText(const std::string& Text);
  void Release() noexcept;
  bool Held() const;
  const std::string& Path() const { return path_; }

 private:
  std::unique_ptr<TFileHandler> file_;
  std::string path_;
  bool exclusive_ = false;
};

// True for a path whose file name is a company lock file (any "*.LCK"):
// lock files belong to the folder they are in and stay out of backups.
bool ufIsLockFileName(const std::string& Path);

// What the exclusive holder of a lock file wrote; empty when nothing.
std::string ufLockHolderText(const std::string& Path);

// The message for a company whose lock file is held exclusively elsewhere.
std::string ufCompanyHeldMessage(const std::string& LockPath);

// The company folder's hold, taken exclusively by an operation on the
// company's files. The opens of this very process (its data modules'
// marks, see upMarkCompanyOpen) step aside while the hold lives and come
// back after it, so the program may work on the company it has open once
// its tables are closed. Raises ECompanyHeld when another operation holds
// the company or another program has it open.
class TCompanyHold {
 public:
  // CompanyFolder must exist; Operation names the work for others' messages.
  TCompanyHold(const std::string& CompanyFolder, const std::string& Operation);
  ~TCompanyHold();
  TCompanyHold(const TCompanyHold&) = delete;
  TCompanyHold& operator=(const TCompanyHold&) = delete;

 private:
  TCompanyLockFile lock_;
  std::string holdPath_;  // the hold file
  // This process's open marks that stepped aside.
  std::vector<TComponent*> moved_;
};

// The company run lock: one company-wide exclusive lock, held from the start
// of a run that must have the books to itself (posting, the recalculations,
// the year-end close, the cost run, the ending physical inventory) to its
// end. It holds across workstations and processes and goes with its holder
// when that process dies. A second run, here or elsewhere, is refused with
// ECompanyRunLocked naming the run that holds the lock.
class TCompanyRunLock {
 public:
  // CompanyFolder must exist; RunName names the run in others' refusals.
  TCompanyRunLock(const std::string& CompanyFolder, const std::string& RunName);
  ~TCompanyRunLock() = default;
  TCompanyRunLock(const TCompanyRunLock&) = delete;
  TCompanyRunLock& operator=(const TCompanyRunLock&) = delete;

 private:
  TCompanyLockFile lock_;
};

// The refusal for a run lock file held elsewhere.
std::string ufCompanyRunMessage(const std::string& LockPath);

// Marks the company of CompanyFolder as open by this program for as long as
// Owner lives; a later call with the same owner moves the mark to the
// company opened then. Raises ECompanyHeld (with the operation's name) when
// an operation holds the company.
void upMarkCompanyOpen(TComponent& Owner, const std::string& CompanyFolder);

}  // namespace norvik
