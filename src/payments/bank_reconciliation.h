#pragma once

// Bank reconciliation: one bank account against its statement.
//
// The account's unreconciled deposits and withdrawals (DEPOSIT.DB), vendor
// payments (APPHD.DB) and customer receipts (ARPHD.DB) are listed; the
// ticks, the statement ending balance and the bank's own charge, interest
// and adjustment live in memory until the save. The cleared balance is
//   opening - service charge + interest + adjustment
//           + cleared deposits (deposits and receipts)
//           - cleared withdrawals - cleared payments,
// the discrepancy the statement ending balance less it. A save needs a
// statement ending balance, a discrepancy of exactly 0 and an account for
// every entry that is not 0. It runs in one transaction: every ticked row is
// read again and refused when another workstation reconciled or changed it
// since it was loaded (and so is the account when another reconciliation
// moved its LAST_BAL); then the rows are stamped (FLAG or FLAG1 "T", CLEAR,
// RECON_ID), the entries written as reconciled DEPOSIT.DB rows, LAST_BAL
// set to the statement ending balance and a RECON.DB row written.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/locale.h"
#include "documents/document_store.h"
#include "platform/core/currency.h"

namespace norvik {

inline constexpr const char* kReconRights = "mnuAcctRec";
inline constexpr const char* kReconCaption = "Bank Reconciliation";
inline constexpr const char* kDiscrepancyNotZero = "The Discrepency is not Zero, Could not Save.";
inline constexpr const char* kStatementRequired = "Please input Statement Ending Balance!";

// The four lists, in the order of the form's tabs.
enum class TReconList : std::uint8_t { Deposits, Withdrawals, Payments, Receipts };
inline constexpr std::size_t kReconLists = 4;

// The bank's own entries, in the order of the form's lines.
enum class TReconEntryKind : std::uint8_t { ServiceCharge, Interest, Adjustment };
inline constexpr std::size_t kReconEntries = 3;

struct TReconRow {
  TDocRow Row;  // as loaded
  bool Ticked = false;
};

struct TReconEntry {
  std::optional<Currency> Amount;  // empty: nothing typed
  std::string Account;
  TDateTime Date = 0;
};

struct TReconTotals {
  Currency Deposits, Withdrawals, Payments;
  int DepositCount = 0, WithdrawalCount = 0, PaymentCount = 0;
  Currency ClearedBalance;
  // Empty while no statement ending balance is typed.
  std::optional<Currency> Discrepancy;
};

struct TOpenReconciliation {
  std::string BankId, BankNo, BankAcctNo;
  // LAST_BAL as loaded; the opening balance is fixed to it unless it is 0.
  Currency LastBal;
  bool OpeningFixed = false;
  std::optional<Currency> Opening;
  std::optional<Currency> StatementEnd;
  std::array<TReconEntry, kReconEntries> Entries;
  std::array<std::vector<TReconRow>, kReconLists> Lists;

  bool Chosen() const { return !BankId.empty(); }
  std::vector<TReconRow>& List(TReconList Which) { return Lists[static_cast<std::size_t>(Which)]; }
  const std::vector<TReconRow>& List(TReconList Which) const { return Lists[static_cast<std::size_t>(Which)]; }
  TReconEntry& Entry(TReconEntryKind Kind) { return Entries[static_cast<std::size_t>(Kind)]; }
  const TReconEntry& Entry(TReconEntryKind Kind) const { return Entries[static_cast<std::size_t>(Kind)]; }
  // A row is ticked or an amount typed since the account was chosen.
  bool HasWork() const;
  TReconTotals Totals() const;
};

// The amount a listed row counts with: AMOUNT of deposits and withdrawals,
// PAID_AMT of payments and receipts.
Currency ufReconAmount(TReconList List, const TDocRow& Row);
// The key field and the reference shown of a list's rows.
const char* ufReconKeyField(TReconList List);
const char* ufReconRefField(TReconList List);

// The message an entry is refused with on leaving its box (negative service
// charge or interest); empty when it is taken.
std::string ufReconEntryRefusal(TReconEntryKind Kind, Currency Amount);
// The message of an entry whose amount is not 0 but has no account.
const char* ufReconAccountMissing(TReconEntryKind Kind);

// The DEPOSIT.DB row an entry is written as (without keys and numbers):
// TRAN_TYPE, DEBIT_ACCT, CREDIT_ACCT, AMOUNT and NOTE (English). A negative
// adjustment is a withdrawal of its absolute value.
TDocRow ufReconEntryRow(TReconEntryKind Kind, const TReconEntry& Entry, const std::string& BankAcctNo);

class TReconciliationStore : public TDocumentStore {
 public:
  explicit TReconciliationStore(TDocumentStoreEnv Env = {});

  // The account BankNo with its unreconciled rows (receipts not in country
  // 15); entry dates today. NotFound for an unknown account.
  TStoreResult Open(const std::string& BankNo, TCountry Country, TOpenReconciliation& Recon);
  // The modify right; refusals carry no message.
  TStoreResult CheckEdit() const;
  TStoreResult Tick(TOpenReconciliation& Recon, TReconList List, std::size_t Row, bool Ticked);
  // Every row of the list ticked (Mark All) or unticked (UnMark All).
  TStoreResult MarkAll(TOpenReconciliation& Recon, TReconList List, bool Ticked);
  // Why Recon cannot be saved (the first reason); empty when it can.
  std::string ufSaveRefusal(const TOpenReconciliation& Recon) const;
  // Saves in one transaction (see above); Recon is emptied afterwards.
  // Gives the reconciliation number drawn in Number.
  TStoreResult Save(TOpenReconciliation& Recon, std::string* Number = nullptr);

  void SetBeforeWrite(std::function<void(const std::string& TableName)> Hook) { env_.BeforeWrite = std::move(Hook); }

 private:
  // Reads the stored row Key of the list's table; false when there is none.
  bool ReadRow(TReconList List, const std::string& Key, TDocRow& Row);
};

}  // namespace norvik
