#pragma once

// The chart of accounts over its tables: GLCHART.DB, the journal lines of
// JOURDT.DB (and of the history JOURHIDT.DB when it exists) and the
// beginning-balance journal "000000"/"BEGBAL" in JOURHD.DB.
//
// Every change that writes several rows (an account with the journal lines it
// carries along, the first load of the beginning balances) runs in one
// transaction of the company database. Refusals raise EChartError with the
// chart form's message and write nothing.
//
// Journal lines are never lost through the chart: an account with journal
// lines (other than its empty "BB" line) neither becomes a summary account
// nor is deleted.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ledger/chart_rules.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/exceptions.h"

namespace norvik {

class TCTable;
class TComponent;

class EChartError : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr std::string_view kNoDeleteCurrentEarnings = "Can not delete Current Earnings account!";
inline constexpr std::string_view kNoDeleteRetainedEarnings = "Can not delete Retained Earnings account!";
inline constexpr std::string_view kNoDeleteLevel1 = "Can not delete Level 1 account!";
inline constexpr std::string_view kNoDeleteBeginningBalance =
    "Cannot delete, because Beginning Balance not equal to 0!";
inline constexpr std::string_view kNoDeleteJournalLines =
    "Cannot delete, because journal entry record exist!";
inline constexpr std::string_view kNoDeleteSubAccounts =
    "Can not delete this record, because detail account exist!";

// Who writes and when, for the rows the chart adds to the journals.
struct TChartWriteContext {
  TDateTime Now = 0;
  std::string UserId;
  std::string UserName;
  // The translated "Beginning Balance" (type description and line text).
  std::string BeginningBalanceText{"Beginning Balance"};
};

class TChartOfAccounts {
 public:
  // Binds its tables to "Norvikdbase" and the counters of "dbaseID".
  TChartOfAccounts();
  ~TChartOfAccounts();
  TChartOfAccounts(const TChartOfAccounts&) = delete;
  TChartOfAccounts& operator=(const TChartOfAccounts&) = delete;

  // Every account in number order.
  TChart LoadChart();

  // Sum over the account's journal lines of Debit_Amt - Credit_Amt for a
  // debit-natured account, Credit_Amt - Debit_Amt otherwise.
  Currency ufAccountBalance(std::string_view AcctNo, bool DebitNatured);
  // Whether the account has lines other than an empty "BB" line (also in the
  // history), and whether its balance is not zero.
  TAccountLines ufAccountLines(std::string_view AcctNo, bool DebitNatured);
  // True when some journal line of type "BB" exists: the beginning balances
  // have been loaded once.
  bool ufBeginningBalancesLoaded();

  // The refusal of deleting Account (the settings' current-earnings and
  // retained-earnings accounts, level 1, a beginning balance, journal lines,
  // sub-accounts); empty when it may be deleted.
  std::string ufDeleteRefusal(const TChartAccount& Account);

  // Saves a new account (Before null) or the changes of Before into Account,
  // in one transaction with what they carry into the journal lines: a detail
  // account gets its "BB" line when it has none, a new summary account loses
  // its empty one, a renumbered account's lines take the new number, a
  // renamed account's lines the new name. Refused (EChartError): an empty or
  // duplicate number, a number out of its range, a detail account below
  // level 1 without a summary account, a renumbered summary account with
  // sub-accounts, a refused type change.
  void upSaveAccount(const TChartAccount& Account, const TChartAccount* Before,
                     const TChartWriteContext& Context);
  // Deletes the account and its "BB" line, unless ufDeleteRefusal refuses.
  void upDeleteAccount(const TChartAccount& Account);

  // The first-time load: the "000000"/"BEGBAL" header when no "BB" header
  // exists, and for every detail account without one its "BB" line dated
  // CutOffDate, with the account's BAL_ASOF := CutOffDate. Gives the number
  // of lines added.
  int upLoadBeginningBalances(TDateTime CutOffDate, const TChartWriteContext& Context);

  // The component on JOURDT.DB, for callers that read the lines it writes.
  TCTable& JourDt() { return *jourDt_; }

 private:
  // upRunInTransaction on the company database; on failure the tables are
  // closed, so that they read the rolled-back state when used again.
  void InTransaction(const std::function<void()>& Work);
  void OpenTables();
  void CloseTables();
  // JOURDT.DB restricted to the lines of AcctNo (index byACCT_NO).
  void RangeOnAccount(std::string_view AcctNo);
  bool HasBeginningBalanceLine(std::string_view AcctNo);
  void AppendBeginningBalanceLine(const TChartAccount& Account, TDateTime JourDate,
                                  const std::string& JourDtId, const TChartWriteContext& Context);
  // Deletes the account's "BB" lines; they must be empty.
  void DeleteBeginningBalanceLines(std::string_view AcctNo);
  void CarryNumber(std::string_view OldNo, const std::string& NewNo);
  void CarryName(std::string_view AcctNo, const std::string& NewName);
  void WriteAccountRow(const TChartAccount& Account, bool New, const TChartWriteContext& Context);

  std::unique_ptr<TComponent> owner_;
  TCTable* chart_ = nullptr;
  TCTable* jourHd_ = nullptr;
  TCTable* jourDt_ = nullptr;
  TCTable* history_ = nullptr;
  TCTable* ids_ = nullptr;
};

}  // namespace norvik
