#pragma once

// Hand journals: the rules of the journal entry form apart from its controls.
// A journal is edited as a TJournalEntry in memory and written whole (header
// and lines) in one transaction of the company database, or not at all.
//
// Before anything is written, the totals are recomputed from the lines (the
// running totals of an editor are never trusted), every line that carries an
// amount must name a detail account of the chart and carry one side only,
// and the two totals must agree. Journals the posting wrote (posting code
// other than "GL"), confirmed journals and journals dated on or before the
// GL closing date are read-only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/journal.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

class TCTable;
class TDataSet;
class TLedgerTableSet;

// ---- Messages (the form translates them) ------------------------------------------------
inline constexpr std::string_view kJournalRightsName = "mnuJournal";
inline constexpr std::string_view kOutOfBalance =
    "Out of Balance.\nTotal Credit Amount must equal Total Debit Amount.";
inline constexpr std::string_view kLineWithoutAccount = "Please select an account for every line with an amount.";
inline constexpr std::string_view kLineNotDetailAccount = "is not a detail account of the chart.";
inline constexpr std::string_view kLineBothSides = "A line can not have both a debit and a credit amount.";
inline constexpr std::string_view kJournalNoEmpty = "Journal No. can not be empty!";
inline constexpr std::string_view kJournalTypeEmpty = "Please Enter Journal Type.";
inline constexpr std::string_view kAfterClosingDate = "Transaction date must be after the GL closing date.";
inline constexpr std::string_view kBeforeFiscalYear = "Cannot enter Journal before this fiscal year starting date:";
inline constexpr std::string_view kBeforeCutOff = "Cannot enter Journal before GL cutoff date:";
inline constexpr std::string_view kNoModifyRight = "You do not have the access right to modify.";
inline constexpr std::string_view kNoDeleteRight = "You do not have the access right to delete.";
inline constexpr std::string_view kDeleteClosed =
    "You can not delete this record.\nTrasaction date is prior to GL closing date.";
inline constexpr std::string_view kSystemJournal = "System generated journal entry, can not edit!";
inline constexpr std::string_view kConfirmedJournal = "Confirmed journal entry, can not edit!";
inline constexpr std::string_view kClosedJournal = "Transaction date is prior to GL closing date, can not edit!";
inline constexpr std::string_view kUnconfirmByOther = "Only the user who confirmed the journal can unconfirm it.";

// A refusal: nothing was written; the message says why.
class EJournalEntryRefused : public Exception {
 public:
  using Exception::Exception;
};

// One line as the editor holds it; a side without an amount is empty (null).
struct TEntryLine {
  std::string JourDtId;  // empty until the line is first saved
  std::string GlChartId, AcctNo, AcctName, JourDesc, JobNo;
  std::optional<Currency> Debit, Credit;
  bool operator==(const TEntryLine&) const = default;
};

struct TJournalEntry {
  std::string JourHdId, JourNo, JourType, JourTypeDesc;
  std::string PostCode{kPostCodeHand};
  std::string HeaderId, Note, UserId, EntryBy, ConfirmBy;
  TDateTime JourDate = 0, TranDate = 0;
  Currency TotalDebit, TotalCredit;
  std::vector<TEntryLine> Lines;
  // Not yet saved: its key and number were drawn when it was started.
  bool New = true;
};

// The dates that bound a journal's date.
struct TJournalDates {
  TDateTime Today = 0;
  TDateTime ClosingDate = 0;      // gGLClosingDate; nothing on or before it
  TDateTime FiscalYearStart = 0;  // "LastYearEndCloseDate"; 0 when none
  TDateTime CutOffDate = 0;       // gGLCutOffDate
  // The program-wide values and today's date.
  static TJournalDates Current();
};

// The journal type at a position of the type list: the code at the same
// position of TypeCodes (the settings row "JournalType"), or, without it,
// "CR", "CD", "GE", "AD"; empty for any other position.
std::string ufJournalTypeAt(int Position, const std::vector<std::string>& TypeCodes);
// A new journal's date: today when after the closing date, else the day
// after it; raised to the fiscal-year start and to the cut-off date.
TDateTime ufNewJournalDate(const TJournalDates& Dates);
// Why Date may not be a journal's date (closed period, before the fiscal
// year, before the cut-off; with the date as DateText gives it); empty when it may.
std::string ufJournalDateRefusal(TDateTime Date, const TJournalDates& Dates,
                                 const std::function<std::string(TDateTime)>& DateText);

// The header totals as the sums of the lines.
void upRecomputeTotals(TJournalEntry& Entry);
// The line checks and the balance of a journal about to be saved, totals
// recomputed first; the refusal message or empty. Account existence is
// checked by the service against the chart.
std::string ufEntryRefusal(TJournalEntry& Entry);

// What the form may do with a journal.
enum class TEntryEditState { Editable, Posted, Confirmed, Closed };
TEntryEditState ufEntryEditState(const TJournalEntry& Entry, TDateTime ClosingDate);
// The message the form shows for a read-only journal; empty when editable.
std::string_view ufEditStateMessage(TEntryEditState State);
// Whether UserName may press Confirm/Unconfirm on the journal.
bool ufMayToggleConfirm(const TJournalEntry& Entry, std::string_view UserName, TDateTime ClosingDate);

// Who writes, and where audit rows go.
struct TEntryContext {
  TDateTime Now = 0;
  std::string UserId;
  std::string UserName;
  // One audit row: kind ("Add", "Edit", "Delete"), table, record id, number, note.
  std::function<void(const std::string& Kind, const std::string& Table, const std::string& RecordId,
                     const std::string& DocNo, const std::string& Note)>
      Audit;
  static TEntryContext Current();
};

class TJournalEntryService {
 public:
  // Binds its tables to "Norvikdbase" and the counters of "dbaseID".
  TJournalEntryService();
  ~TJournalEntryService();
  TJournalEntryService(const TJournalEntryService&) = delete;
  TJournalEntryService& operator=(const TJournalEntryService&) = delete;

  // A new hand journal: key from "JOURHD_ID", number from "JOUR_NO"
  // (sequential or a date number, by "JournalNo"), dated by ufNewJournalDate.
  TJournalEntry upNewJournal(const TJournalDates& Dates, const TEntryContext& Context);
  // Gives the number of a journal that is dropped unsaved back to the counter.
  void upReleaseNumber(const TJournalEntry& Entry);

  // The keys of the journals the form shows (not "BB"), in key order.
  std::vector<std::string> ufJournalKeys();
  // The journal under JourHdId; nullopt when there is none (or it is "BB").
  std::optional<TJournalEntry> ufLoad(std::string_view JourHdId);
  // The key of the journal (not "BB") carrying JourNo, compared ignoring
  // case; empty when none.
  std::string ufFindNumber(std::string_view JourNo);
  // The number check: empty, or carried by another journal.
  std::string ufNumberRefusal(const TJournalEntry& Entry);

  // Saves the journal in one transaction with its audit row. Refused
  // (EJournalEntryRefused, nothing written): no right, a read-only journal,
  // the number, the date, the line checks, a line account that is not a
  // detail account. On success the entry holds what was written (line keys,
  // names from the chart, totals) and is no longer new.
  void upSave(TJournalEntry& Entry, const TJournalDates& Dates, const TEntryContext& Context);
  // Confirm (empty Confirm_By) or unconfirm (only by the confirming user),
  // then save.
  void upToggleConfirm(TJournalEntry& Entry, const TJournalDates& Dates, const TEntryContext& Context);
  // Deletes the journal's header and lines in one transaction with an audit
  // row of kind "Delete". Refused: no delete right, a closed date, a posted
  // or confirmed journal.
  void upDelete(const TJournalEntry& Entry, const TJournalDates& Dates, const TEntryContext& Context);

 private:
  void OpenTables();
  void CloseTables();
  // Checks every line's account against the detail chart and fills its
  // chart key and name.
  void upResolveAccounts(TJournalEntry& Entry);
  // Writes the checked journal: line keys drawn, old rows replaced, header
  // and lines in one transaction, then its audit row.
  void upWrite(TJournalEntry& Entry, const TEntryContext& Context);

  std::unique_ptr<TLedgerTableSet> tables_;
  TCTable* jourHd_;
  TCTable* jourDt_;
  TCTable* chart_;
  TCTable* ids_;
};

// The JOURDT.DB row of Line under the header fields of Header.
TJournalLineRow ufJournalLineRow(const TJournalEntry& Header, const TEntryLine& Line);
// Appends and posts the JOURHD.DB row of Entry's header fields.
void upAppendJournalHeader(TDataSet& JourHd, const TJournalEntry& Entry);

// Whether a journal may still be changed, as the service's save checks it.
std::string ufEntryWriteRefusal(const TJournalEntry& Entry, const TJournalDates& Dates);

}  // namespace norvik
