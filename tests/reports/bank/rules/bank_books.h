/*
 * Builds single rows and the March 2026 period from which the rule tests assemble their books.
 * Each row builder fills in bank "B1" and the fields that make the row count, and leaves the rest
 * at their defaults for a test to overwrite, so changing a value here shifts the expected results
 * of several tests.
 */
#pragma once

// Small banking books for the bank report rules' tests.

#include "reports/bank/account_register.h"
#include "reports/bank/bank_sources.h"

namespace norvik::bank_test {

inline TDateTime Day(int Year, int Month, int DayOfMonth) { return EncodeDate(Year, Month, DayOfMonth); }

inline Currency Money(int Whole) { return Currency(Whole); }

inline const TReportPeriod kMarch{EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)};

// Account numbers and reconciliation fields stay at their defaults; tests that need them set them
// on the returned row.
inline TBankMovement Movement(const char* Type, TDateTime Date, int Amount, const char* TranNo = "") {
  TBankMovement row;
  row.BankId = "B1";
  row.TranType = Type;
  row.Date = Date;
  row.Amount = Money(Amount);
  row.TranNo = TranNo;
  return row;
}

// A batch with the cashed status, a journal number and a "GE" journal.
inline TCheckBatch CashedCheck(TDateTime Date, int Amount, const char* CheckNo = "") {
  TCheckBatch batch;
  batch.BankId = "B1";
  batch.Status = "Cashed";
  batch.StatusCode = kCheckCashed;
  batch.LastUpdate = Date;
  batch.CheckNo = CheckNo;
  batch.CheckAmt = Money(Amount);
  batch.JourNo = "J1";
  batch.HeaderJourType = "GE";
  return batch;
}

// Dated by CashDate, where CashedCheck uses LastUpdate, and left without a journal. The status
// text is the same for any Code.
inline TCheckBatch OutstandingCheck(std::uint8_t Code, TDateTime CashDate, int Amount, const char* CheckNo) {
  TCheckBatch batch;
  batch.BankId = "B1";
  batch.Status = "Post-dated";
  batch.StatusCode = Code;
  batch.CashDate = CashDate;
  batch.CheckNo = CheckNo;
  batch.CheckAmt = Money(Amount);
  return batch;
}

}  // namespace norvik::bank_test
