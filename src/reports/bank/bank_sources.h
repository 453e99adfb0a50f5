#pragma once

// The banking rows the bank reports read, as the report forms hand them
// over from BANK.DB, DEPOSIT.DB, the check batch tables with their journals,
// the receipt and payment headers and RECON.DB. The figures are computed
// on these rows so that the same rules serve every report and the tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

// Check-status codes (positions in the settings list "ReportCheckStatus").
inline constexpr std::uint8_t kCheckCashed = 2;

struct TBankAccount {
  std::string BankId;
  std::string BankNo;
  std::string BankName;
  std::string BankAcctName;
  std::string BankAcctNo;
  Currency BegBal;
  TDateTime BalAsOf = 0;  // 0: no date
};

// A DEPOSIT.DB row: "D" deposit, "W" withdrawal.
struct TBankMovement {
  std::string BankId;
  TDateTime Date = 0;
  std::string TranType;
  std::string TranNo;
  std::string DebitAcct;
  std::string CreditAcct;
  Currency Amount;
  std::string Note;
  std::string ReconId;
  bool Cleared = false;  // FLAG "T"
};

// A JOURDT.DB line of the journal written for a batch.
struct TBatchJournalLine {
  std::string JourType;
  std::string JourNo;
  Currency Debit;
  Currency Credit;
};

// A customer (ARBATCH.DB) or vendor (APBATCH.DB) check batch. StatusCode is
// the status name's code in the check-status table.
struct TCheckBatch {
  std::string BankId;
  std::string Status;
  std::uint8_t StatusCode = 0;
  TDateTime LastUpdate = 0;
  TDateTime CashDate = 0;
  std::string CheckNo;
  Currency CheckAmt;
  std::string Name;           // Cust_Name or Vend_Name
  std::string JourNo;         // the batch's journal number
  std::string HeaderJourType; // Jour_Type of the linked journal header
  std::vector<TBatchJournalLine> JournalLines;
};

// A receipt (ARPHD.DB) or payment (APPHD.DB) header.
struct TPaidHeader {
  TDateTime PaidDate = 0;
  std::string AcctNo;
  std::string RefNo;
  std::string Name;  // Cust_Name or Vend_Name
  std::string Note;
  Currency PaidAmt;
  std::string ReconId;
  std::string BankNo;
  bool Cleared = false;  // FLAG1 / FLAG "T"
};

struct TReconciliation {
  std::string BankId;
  TDateTime TranDate = 0;
  std::string ReconId;
  Currency OpenBala;
  Currency EndBala;
};

struct TBankBooks {
  std::vector<TBankMovement> Movements;
  std::vector<TCheckBatch> CustomerBatches;
  std::vector<TCheckBatch> VendorBatches;
};

// Whole days: a stored time of day never moves a row across a bound.
inline double ufDay(TDateTime Date) { return DateOf(Date); }

}  // namespace norvik
