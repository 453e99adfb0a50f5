#pragma once

// Post-dated checks of both sides (ARBATCH.DB customer checks, APBATCH.DB
// vendor checks): the eight status names, the changes a status allows, the
// journal, history row and interest withdrawal each change writes, and the
// roll back of the last change.
//
// A change or a roll back is one transaction: the history row, the journal
// (or its deletion), the DEPOSIT.DB withdrawal of a discount (or its
// deletion) and the check itself are written together or not at all. The
// check is read again inside the transaction; one another workstation moved
// since it was shown is refused and nothing is written.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/document_store.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

struct TProgramSettings;

// Status positions in "CHECK_STATUS_STR"; an action is named by the status
// it leads to.
enum TCheckStatus : int {
  csBounce = 0,
  csCash = 1,
  csDeposit = 2,
  csDiscount = 3,
  csIssued = 4,
  csReceived = 5,
  csTransfer = 6,
  csUnknown = 7,
};

inline constexpr const char* kCheckStatusRsc = "CHECK_STATUS_STR";
inline constexpr const char* kDefaultCheckStatusList = "Bounce, Cash, Deposit, Discount, Issued, Received, Transfer, Unknown";
inline constexpr const char* kCheckStatusListFault = "For developer only: CHECK_STATUS_STR in table Sysrsc is incorect.";
inline constexpr const char* kUnableToChange = "Unable to change check status...";
inline constexpr const char* kCheckManagementRights = "mnuCheckManagement";
inline constexpr const char* kCheckEntryRights = "mnuCheckEntry";
inline constexpr const char* kTaiwaneseOnly = "This Check Management option is for Taiwanese version only";
inline constexpr const char* kChkHistTable = "CHKHIST.DB";
// STATUS of ARBATCH.DB and APBATCH.DB holds this many bytes.
inline constexpr std::size_t kStatusFieldWidth = 10;

enum class TCheckSide { Receivable, Payable };

// The tables and fields of one side.
struct TCheckSideDef {
  TCheckSide Side;
  const char* Kind;         // "AR" / "AP"
  const char* CheckTable;   // "ARBATCH.DB"
  const char* HeaderTable;  // "ARPHD.DB"
  const char* HeaderKey;    // "ARPHD_ID"
  const char* PartyTable;   // "CUSTOMER.DB"
  const char* PartyKey;     // "CUST_ID"
  const char* PartyName;    // "CUST_NAME"
  const char* NotesAccount; // the party's "AcctNotesReceivable" / "AcctNotesPayable"
  TCheckStatus FirstStatus; // Received / Issued
};
const TCheckSideDef& ufCheckSide(TCheckSide Side);

// The eight names of "CHECK_STATUS_STR", kept whole: a name longer than
// the STATUS field is cut at a character boundary of the installation's
// code page when it is written, and compared the same way.
class TCheckStatusNames {
 public:
  // The names of a comma list (items trimmed, empty items dropped); an empty
  // list gives the defaults. Valid() is false unless it gives exactly eight.
  static TCheckStatusNames FromList(std::string_view List);
  // From the company's settings row.
  static TCheckStatusNames Load();

  bool Valid() const { return names_.size() == 8; }
  // The name stored for the status (empty when the list is not valid).
  std::string Name(int Status) const;
  // The position of Name, upper-cased character by character, among the
  // upper-cased names; -1 when none matches.
  int Find(std::string_view Name) const;

 private:
  std::vector<std::string> names_;
};

// Name cut to the STATUS field at a character boundary.
std::string ufFitStatusName(std::string_view Name);

// Asks for a corrected status text ("Please enter correct check status."),
// prefilled with Text; false when cancelled.
using TStatusPrompt = std::function<bool(std::string& Text)>;
// The status of Name: a match other than Unknown, else the prompt's answer
// classified again until it matches or is cancelled (Unknown).
int ufCheckStatusIndex(const TCheckStatusNames& Names, std::string Name, const TStatusPrompt& Prompt);
// The status of a check's STATUS text: empty is Unknown without asking.
int ufCheckStatusOf(const TCheckStatusNames& Names, std::string_view Status, const TStatusPrompt& Prompt);

// The actions a status offers: Received: Deposit, Discount, Transfer;
// Deposit, Discount, Issued: Bounce, Cash; any other none.
std::vector<int> ufAllowedActions(int Status);
bool ufActionAllowed(int Status, int Action);

// The manager's default cash-date range for Today: from the first day of
// the previous month to the next day four months on (31 March 2004 gives
// 1 February 2004 to 2 July 2004).
std::pair<TDateTime, TDateTime> ufDefaultCashDateRange(TDateTime Today);
// The list filter over a check table: cash dates From to To, Tran_Type "C"
// and, unless Status is empty (All), that status; values quoted.
std::string ufCheckListFilter(TDateTime From, TDateTime To, std::string_view Status);

// ---- The check status dialog ---------------------------------------------------

// A row of the dialog, in the order shown.
enum class TChkDialogRow { Date, Amount, Account1, Account2 };

struct TChkDialogSetup {
  std::string Caption;
  std::vector<TChkDialogRow> Rows{TChkDialogRow::Date};
  std::string AmountLabel, Account1Label, Account2Label;
  std::string Account1, Account2;  // prefills
  bool Account2IsVendor = false;   // the transfer's vendor
  int Height = 100;
  // Not empty: a default account is missing and the dialog is not shown.
  std::string Refusal;
  bool Has(TChkDialogRow Row) const;
};
// How the dialog looks for Action on a check of status Status whose offset
// account is OffsetAcct, with the company's account settings.
TChkDialogSetup ufChkDialogSetup(int Action, int Status, std::string_view OffsetAcct, const TProgramSettings& Settings);

// Reads the dialog's amount text; gives the message that refuses it (a
// negative number, or a text that is not a number), empty when accepted.
std::string ufChkDialogAmountRefusal(std::string_view Text, Currency& Amount);
inline constexpr const char* kDiscountAboveAmount =
    "Discount interest must not be bigger than the check amount... Please re-enter it.";
inline constexpr const char* kVendorRequired = "You must select Vendor Number for Transfering process...";

// What the dialog gives for one change.
struct TStatusChange {
  int Action = csUnknown;
  TDateTime LastUpdate = 0;
  std::string Account1, Account2;
  Currency Amount;  // discount interest or guarantee-letter fee
  std::string VendName, VendId;
};

// ---- The store ------------------------------------------------------------------

// The note of a check a vendor payment took (Post_Flag "9"): the text
// between its first "[" and first "]", trimmed (the whole note trimmed
// when a bracket is missing).
std::string ufTransferVendorOfNote(std::string_view Note);

class TCheckStatusStore : public TDocumentStore {
 public:
  TCheckStatusStore(TCheckSide Side, TDocumentStoreEnv Env = {});

  const TCheckSideDef& Def() const { return ufCheckSide(side_); }
  // The stored check BatId; false when there is none.
  bool ReadCheck(const std::string& BatId, TDocRow& Check);
  // The history rows of a check, oldest first.
  std::vector<TDocRow> History(const std::string& BatId);

  // One status change of the check as loaded (Loaded), from status From:
  // the history row, the change's journal and check fields, the new status
  // and Last_Update. Refused, writing nothing, without the modify right, for
  // an action the status does not offer, an empty notes account the change
  // needs, or a check another workstation changed since it was loaded.
  TStoreResult ChangeStatus(const TDocRow& Loaded, int From, const TStatusChange& Change,
                            const TCheckStatusNames& Names);

  // What refuses the roll back of the check's last change before its
  // question: no delete right, no history row, a transfer a vendor payment
  // took. Gives the history row's status name in FromName.
  TStoreResult CheckRollBack(const TDocRow& Loaded, int Current, std::string& FromName);
  // Rolls the last change back: the journal and check fields as the
  // history row recorded them, the status and Last_Update back, the
  // history row deleted. From is the history row's status. A journal the
  // check named that is no longer there is passed over: the roll back goes on
  // and the result carries the developer notice as its Message.
  TStoreResult RollBack(const TDocRow& Loaded, int Current, int From, const TCheckStatusNames& Names);

  // Called before each row a change or roll back writes (tests inject failures).
  void SetBeforeWrite(std::function<void(const std::string& TableName)> Hook) { env_.BeforeWrite = std::move(Hook); }

 private:
  TCheckSide side_;
};

// Fields of a check whose change by another workstation refuses a change
// made on the row as loaded.
bool ufCheckChangedSinceLoad(const TDocRow& Loaded, const TDocRow& Stored);

// The user id written on rows: the current user, "100001" when none.
std::string ufCheckUserId();

// The description of journal type Type from the settings rows "JournalType"
// and "JournalTypeDesc" (their defaults when either is empty).
std::string ufCheckJournalTypeDesc(std::string_view Type);

}  // namespace norvik
