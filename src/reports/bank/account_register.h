#pragma once

// The account registers' figures: each bank's balance brought forward and
// its movements in the period (bank deposits and withdrawals, cashed
// customer and vendor checks).
//
// BEG_BAL is the bank's balance at the end of BAL_ASOF, so a movement dated
// on BAL_ASOF is already in it and is never counted again. When BAL_ASOF lies
// inside the period both registers start from BEG_BAL and take only the
// movements after it; the detail register's ending balance thus always equals
// the summary register's Balance.

#include <string>
#include <vector>

#include "reports/bank/bank_sources.h"
#include "reports/common/work_tables.h"

namespace norvik {

struct TReportPeriod {
  TDateTime From = 0;
  TDateTime To = 0;
};

// Which movements go into the balance brought forward and which into the
// period, for one bank (the four beginning-balance cases).
struct TRegisterBounds {
  Currency Start;           // balance the brought-forward starts at
  bool HasLowerBound = false;
  double LowerBound = 0;    // excluded
  double PeriodFrom = 0;    // included
  bool PeriodAfterLower = false;  // period movements only after LowerBound
  double PeriodTo = 0;      // included
  bool ShowBeginning = false;     // "Beginning Balance As of" shows

  bool BroughtForward(TDateTime Date) const;
  bool InPeriod(TDateTime Date) const;
};

TRegisterBounds ufRegisterBounds(const TBankAccount& Bank, const TReportPeriod& Period);

// A cashed check: status code 2 with a journal number and a "GE" journal.
bool ufCashedRegisterCheck(const TCheckBatch& Batch);

// One line of the detail register ("dbtblAccountRegister").
struct TRegisterLine {
  std::string BankId;
  TDateTime Date = 0;
  std::string TransactionDesc;
  std::string CheckNo;
  std::string TranNo;
  Currency Deposit;
  Currency Withdraw;
  Currency Balance;  // running balance after the line
};

struct TRegisterDetail {
  std::string BankId;
  Currency PreviousBalance;
  std::vector<TRegisterLine> Lines;  // in date order
  Currency SumDeposit;
  Currency SumWithdraw;
  Currency EndingBalance;
};

// Texts of bank movements, translated by the caller.
struct TRegisterTexts {
  std::string Deposit = "Deposit";
  std::string Withdrawal = "Withdrawal";
};

TRegisterDetail ufRegisterDetail(const TBankAccount& Bank, const TBankBooks& Books,
                                 const TReportPeriod& Period, const TRegisterTexts& Texts = {});

// One row of the summary register.
struct TRegisterSummary {
  std::string BankId;
  Currency PreviousBalance;
  Currency Deposit;
  Currency DepCash;
  Currency Withdrawal;
  Currency CheckCash;
  Currency Balance;
};

TRegisterSummary ufRegisterSummary(const TBankAccount& Bank, const TBankBooks& Books,
                                   const TReportPeriod& Period);

// The work tables (IND and PrimaryIndex are added by TWorkTables).
TWorkTableDef ufRegisterLinesTableDef();
TWorkTableDef ufRegisterPreviousBalanceTableDef();
TWorkTableDef ufRegisterSummaryTableDef();

}  // namespace norvik
