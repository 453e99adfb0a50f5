#pragma once

// The bank reconciliation's lines for one bank on the reconciliation date:
// the reconciliation side (groups A1 to A5) from the statement's opening
// balance through the items cleared by the reconciliation made on that date,
// and the adjustment side (B1, B3, B4, B5) from the statement's ending
// balance through the items not yet cleared to the balance in the books.
//
// Lines print by group, then by DateIndex. An item's DateIndex carries its
// date as yyyy-mm-dd, so items of one group print in date order across
// months and years.

#include <optional>
#include <string>
#include <vector>

#include "reports/bank/bank_sources.h"
#include "reports/common/work_tables.h"

namespace norvik {

struct TReconLine {
  std::string BankId;
  std::string ReconId;
  std::string FirstIndex;
  std::string DateIndex;
  std::string Messages;
  TDateTime Date = 0;  // 0: no date
  std::string RefNo;
  std::string Note;
  std::optional<Currency> Amount1;
  std::optional<Currency> Amount2;
};

// Captions of the groups, translated by the caller.
struct TReconTexts {
  std::string OpenBalance = "Reconcile Open Balance";
  std::string ClearedDeposits = "Add: Cleared Deposits";
  std::string ClearedPayments = "Less: Cleared Payments";
  std::string ClearedWithdraws = "Less: Cleared Non-AP Withdraws";
  std::string StatementEnding = "Ending Balance as per Bank Statement";
  std::string StatementBalance = "Balance as per Bank Statement";
  std::string DepositsNotCredited = "Add: Deposit not credited by bank";
  std::string UnpresentedChecks = "Less: Unpresented Checks";
  std::string UnpresentedWithdraws = "Less: Unpresented Non-AP Withdraw";
  std::string BookBalance = "Balance as per Bank Account";
};

struct TReconSources {
  const std::vector<TBankMovement>& Movements;
  const std::vector<TPaidHeader>& Receipts;
  const std::vector<TPaidHeader>& Payments;
  const std::vector<TReconciliation>& Reconciliations;
};

// The reconciliation of the bank made on Date, if any.
const TReconciliation* ufFindReconciliation(const std::vector<TReconciliation>& Reconciliations,
                                            const std::string& BankId, TDateTime Date);

// RECON.DB's filter for the bank's reconciliation on Date, the date written
// year-month-day and the id quoted.
std::string ufReconFilter(const std::string& BankId, TDateTime Date);

// The bank's lines in print order. None for a bank without id or number.
std::vector<TReconLine> ufReconciliationLines(const TBankAccount& Bank, const TReconSources& Sources,
                                              TDateTime ReconDate, const TReconTexts& Texts = {});

// "dbtblTemp", index "byIndexing" on "BANK_ID;FirstIndex;DateIndex".
TWorkTableDef ufReconciliationTableDef();

}  // namespace norvik
