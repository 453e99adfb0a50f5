#pragma once

// The beginning-balance journal ("000000", type "BB"): one line per detail
// account with its opening debit or credit. It is edited in memory and
// saved whole in one transaction of the company database: header totals
// (the sums of the lines), lines, and each account's BEG_BAL (net by the
// account's nature) and BAL_ASOF from the saved lines. Nothing reaches the
// chart before the save, so dropping the changes leaves BEG_BAL as it was.
// Editing, saving and (un)confirming need the modify right.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"

namespace norvik {

class TCTable;
class TLedgerTableSet;

// The beginning balances are edited under the chart of accounts' menu command.
inline constexpr std::string_view kBegBalRightsName = "mnuGlAcct";
inline constexpr std::string_view kBegBalUnbalanced =
    "Invalid accounts distribution.\nTotal Credit Amount must equal Total Debit Amount.";
inline constexpr std::string_view kBegBalConfirmed = "Confirmed, can not edit!";
inline constexpr std::string_view kBegBalNoRight = "You do not have the access right to modify.";
inline constexpr std::string_view kBegBalUnconfirmByOther =
    "Only the user who confirmed the beginning balances can unconfirm them.";
inline constexpr std::string_view kBegBalBothSides = "A line can not have both a debit and a credit amount.";

class EBegBalRefused : public Exception {
 public:
  using Exception::Exception;
};

struct TBegBalLine {
  std::string JourDtId;  // empty until saved
  std::string GlChartId, AcctNo, AcctName;
  bool DebitNatured = true;
  TDateTime AsOf = 0;
  std::optional<Currency> Debit, Credit;
};

struct TBegBalJournal {
  std::string Note, EntryBy, ConfirmBy;
  Currency TotalDebit, TotalCredit;
  std::vector<TBegBalLine> Lines;  // in account-number order
};

// The account request of the chart form: number, nature, as-of date, key and name.
struct TBegBalRequest {
  std::string AcctNo;
  bool DebitNatured = true;
  TDateTime AsOf = 0;
  std::string GlChartId, AcctName;
};
std::string ufBegBalRequestText(const TBegBalRequest& Request);
// Parses a request text naming "frmGlBeg"; false otherwise.
bool ufParseBegBalRequest(std::string_view Text, TBegBalRequest& Request);

// The header totals as the sums of the lines.
void upRecomputeBegBalTotals(TBegBalJournal& Journal);

struct TBegBalContext {
  TDateTime Now = 0;
  std::string UserId, UserName;
  std::string BeginningBalanceText{"Beginning Balance"};
  static TBegBalContext Current();
};

class TBeginningBalances {
 public:
  TBeginningBalances();
  ~TBeginningBalances();
  TBeginningBalances(const TBeginningBalances&) = delete;
  TBeginningBalances& operator=(const TBeginningBalances&) = delete;

  // The journal as stored; its lines carry their accounts' nature.
  TBegBalJournal ufLoad();
  // The index of the request's account line, appended (empty) when missing.
  std::size_t upLineFor(TBegBalJournal& Journal, const TBegBalRequest& Request);
  // Saves the journal (see above). Refused (EBegBalRefused, nothing
  // written): no modify right, a confirmed journal, a line with both sides,
  // unequal totals.
  void upSave(TBegBalJournal& Journal, const TBegBalContext& Context);
  // Confirms (empty Confirm_By) or unconfirms (only by the confirming user)
  // the stored journal.
  void upToggleConfirm(TBegBalJournal& Journal, const TBegBalContext& Context);

 private:
  void OpenTables();
  void CloseTables();
  void Write(TBegBalJournal& Journal, const TBegBalContext& Context);
  std::unique_ptr<TLedgerTableSet> tables_;
  TCTable* jourHd_;
  TCTable* jourDt_;
  TCTable* chart_;
  TCTable* ids_;
};

}  // namespace norvik
