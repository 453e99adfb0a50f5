#pragma once

// Reads the banking tables, as open datasets positioned anywhere, into the
// rows the bank report rules compute on. Each reader walks the dataset from
// its first record in its own index and filter; a bank's rows are picked by
// BANK_ID or BANK_NO in the rules, so a link to the bank is not needed.

#include <functional>
#include <vector>

#include "reports/bank/bank_sources.h"

namespace norvik {

class TDataSet;

// BANK.DB: the bank of the current record.
TBankAccount ufReadBank(const TDataSet& Banks);
// BANK.DB: every bank the dataset shows, in its order.
std::vector<TBankAccount> ufReadBanks(TDataSet& Banks);
// Walks the banks, calling Visit while the dataset stands on each, so that
// tables linked to it follow.
void upForEachBank(TDataSet& Banks, const std::function<void(const TBankAccount&)>& Visit);
// DEPOSIT.DB.
std::vector<TBankMovement> ufReadMovements(TDataSet& Deposits);
// ARBATCH.DB or APBATCH.DB with the journal headers and lines written for
// them (JOURHD.DB, JOURDT.DB). StatusCode comes from the loaded check-status
// table; Name from NameField ("CUST_NAME" or "VEND_NAME"). With
// ChecksOnly only batches of TRAN_TYPE "C".
std::vector<TCheckBatch> ufReadBatches(TDataSet& Batches, TDataSet& JournalHeaders, TDataSet& JournalLines,
                                       const char* NameField, bool ChecksOnly);
// DEPOSIT.DB and both batch tables with their journals.
struct TBankBookSources {
  TDataSet& Deposits;
  TDataSet& CustomerBatches;
  TDataSet& VendorBatches;
  TDataSet& JournalHeaders;
  TDataSet& JournalLines;
};
TBankBooks ufReadBankBooks(const TBankBookSources& Sources, bool ChecksOnly);
// ARPHD.DB (NameField "CUST_NAME", ClearedField "FLAG1") or APPHD.DB
// ("VEND_NAME", "FLAG").
std::vector<TPaidHeader> ufReadPaidHeaders(TDataSet& Headers, const char* NameField, const char* ClearedField);
// RECON.DB.
std::vector<TReconciliation> ufReadReconciliations(TDataSet& Recons);

}  // namespace norvik
