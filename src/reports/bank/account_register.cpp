/*
 * Works out a bank's register for a period, once line by line and once as a single summary row.
 * Both paths first fix the date bounds from the beginning balance, then gather the bank's
 * movements and cashed checks into one list of signed moves, and carry forward those before the
 * period. The detail then sorts the period's lines and runs a balance through them, while the
 * summary adds them up by kind. Sharing the bounds and the list is what keeps the two results
 * equal.
 */
#include "reports/bank/account_register.h"

#include <algorithm>

namespace norvik {

// Both ends are excluded: a movement on LowerBound is already in the starting balance, and one on
// PeriodFrom belongs to the period.
bool TRegisterBounds::BroughtForward(TDateTime Date) const {
  const double day = ufDay(Date);
  return (!HasLowerBound || day > LowerBound) && day < PeriodFrom;
}

bool TRegisterBounds::InPeriod(TDateTime Date) const {
  const double day = ufDay(Date);
  // With a balance as of the 10th and a period from the 1st to the 31st, movements up to and
  // including the 10th are dropped and the 11th is the first to count.
  if (PeriodAfterLower && day <= LowerBound) return false;
  return day >= PeriodFrom && day <= PeriodTo;
}

TRegisterBounds ufRegisterBounds(const TBankAccount& Bank, const TReportPeriod& Period) {
  TRegisterBounds bounds;
  bounds.PeriodFrom = ufDay(Period.From);
  bounds.PeriodTo = ufDay(Period.To);
  // A zero beginning balance counts as none: BalAsOf is ignored, the start is zero and everything
  // dated before the period is brought forward.
  if (Bank.BegBal == Currency()) return bounds;
  const double asOf = ufDay(Bank.BalAsOf);
  // Set for a balance dated after the period as well. Start then stays zero and no date can be
  // both after LowerBound and before PeriodFrom, so the previous balance is zero and the whole
  // period is listed.
  bounds.HasLowerBound = true;
  bounds.LowerBound = asOf;
  if (asOf < bounds.PeriodFrom) {
    // With 500.00 as of 31 December and a period from 1 February, January's movements are added to
    // the 500.00.
    bounds.Start = Bank.BegBal;
  } else if (asOf <= bounds.PeriodTo) {
    // BEG_BAL already holds the movements up to the end of BAL_ASOF.
    bounds.Start = Bank.BegBal;
    bounds.PeriodAfterLower = true;
    bounds.ShowBeginning = true;
  }
  return bounds;
}

bool ufCashedRegisterCheck(const TCheckBatch& Batch) {
  return Batch.StatusCode == kCheckCashed && !Batch.JourNo.empty() && Batch.HeaderJourType == "GE";
}

namespace {

// Every movement of the bank with its signed effect, in the books' order.
struct TRegisterMove {
  TRegisterLine Line;
  bool Counts = true;  // a DEPOSIT.DB row of another type lists but moves nothing
  bool Check = false;  // a cashed check rather than a bank movement
};

// Does not filter by date; the callers do that with the bounds. The order of adding (bank
// movements, customer checks, vendor checks) decides how lines of one date print.
std::vector<TRegisterMove> RegisterMoves(const TBankAccount& Bank, const TBankBooks& Books,
                                         const TRegisterTexts& Texts) {
  std::vector<TRegisterMove> moves;
  for (const TBankMovement& row : Books.Movements) {
    if (row.BankId != Bank.BankId) continue;
    TRegisterMove move;
    move.Line.BankId = Bank.BankId;
    move.Line.Date = row.Date;
    move.Line.TranNo = row.TranNo;
    if (row.TranType == "D") {
      move.Line.TransactionDesc = Texts.Deposit;
      move.Line.Deposit = row.Amount;
    } else if (row.TranType == "W") {
      move.Line.TransactionDesc = Texts.Withdrawal;
      move.Line.Withdraw = row.Amount;
    } else {
      // Such a row keeps an empty description and zero amounts.
      move.Counts = false;
    }
    moves.push_back(move);
  }
  const auto checks = [&](const std::vector<TCheckBatch>& Batches, bool MoneyIn) {
    for (const TCheckBatch& batch : Batches) {
      if (batch.BankId != Bank.BankId || !ufCashedRegisterCheck(batch)) continue;
      TRegisterMove move;
      move.Line.BankId = Bank.BankId;
      // A check enters the register on the date of its batch's last update.
      move.Line.Date = batch.LastUpdate;
      move.Line.TransactionDesc = batch.Status;
      move.Line.CheckNo = batch.CheckNo;
      move.Check = true;
      (MoneyIn ? move.Line.Deposit : move.Line.Withdraw) = batch.CheckAmt;
      moves.push_back(move);
    }
  };
  checks(Books.CustomerBatches, true);
  checks(Books.VendorBatches, false);
  return moves;
}

Currency BroughtForward(const TRegisterBounds& Bounds, const std::vector<TRegisterMove>& Moves) {
  Currency balance = Bounds.Start;
  for (const TRegisterMove& move : Moves) {
    if (move.Counts && Bounds.BroughtForward(move.Line.Date)) {
      balance += move.Line.Deposit - move.Line.Withdraw;
    }
  }
  return balance;
}

}  // namespace

TRegisterDetail ufRegisterDetail(const TBankAccount& Bank, const TBankBooks& Books,
                                 const TReportPeriod& Period, const TRegisterTexts& Texts) {
  const TRegisterBounds bounds = ufRegisterBounds(Bank, Period);
  const std::vector<TRegisterMove> moves = RegisterMoves(Bank, Books, Texts);
  TRegisterDetail detail;
  detail.BankId = Bank.BankId;
  detail.PreviousBalance = BroughtForward(bounds, moves);
  // Counts is not tested here, so rows of other types are listed too; their amounts are zero and
  // leave the balance alone.
  for (const TRegisterMove& move : moves) {
    if (bounds.InPeriod(move.Line.Date)) detail.Lines.push_back(move.Line);
  }
  // The lines print by "Bank_ID;DATE"; rows of one date keep their order.
  std::stable_sort(detail.Lines.begin(), detail.Lines.end(),
                   [](const TRegisterLine& a, const TRegisterLine& b) { return ufDay(a.Date) < ufDay(b.Date); });
  // Has to run after the sort, as each balance builds on the line before. From 100.00, a deposit
  // of 50.00 and a withdrawal of 30.00 give 150.00 and 120.00. Without lines the ending balance
  // equals the previous one.
  Currency balance = detail.PreviousBalance;
  for (TRegisterLine& line : detail.Lines) {
    balance += line.Deposit - line.Withdraw;
    line.Balance = balance;
    detail.SumDeposit += line.Deposit;
    detail.SumWithdraw += line.Withdraw;
  }
  detail.EndingBalance = balance;
  return detail;
}

TRegisterSummary ufRegisterSummary(const TBankAccount& Bank, const TBankBooks& Books,
                                   const TReportPeriod& Period) {
  const TRegisterBounds bounds = ufRegisterBounds(Bank, Period);
  // The default texts will do, since the summary uses no descriptions.
  const std::vector<TRegisterMove> moves = RegisterMoves(Bank, Books, {});
  TRegisterSummary summary;
  summary.BankId = Bank.BankId;
  summary.PreviousBalance = BroughtForward(bounds, moves);
  for (const TRegisterMove& move : moves) {
    if (!move.Counts || !bounds.InPeriod(move.Line.Date)) continue;
    if (move.Check) {
      summary.DepCash += move.Line.Deposit;
      summary.CheckCash += move.Line.Withdraw;
    } else {
      summary.Deposit += move.Line.Deposit;
      summary.Withdrawal += move.Line.Withdraw;
    }
  }
  // Adds and subtracts the same amounts as the detail's running balance, only grouped by kind.
  summary.Balance =
      summary.PreviousBalance + summary.Deposit + summary.DepCash - summary.Withdrawal - summary.CheckCash;
  return summary;
}

TWorkTableDef ufRegisterLinesTableDef() {
  return {{{"Bank_ID", ftString, 6},
           {"DATE", ftDate},
           {"Transaction_Desc", ftString, 10},
           {"Check_No", ftString, 20},
           {"Tran_No", ftString, 10},
           {"Deposit", ftCurrency},
           {"Withdraw", ftCurrency}},
          {{"byBank_ID", "Bank_ID;DATE"}}};
}

// One previous balance per bank, kept apart from the lines so that a bank without lines can still
// have one.
TWorkTableDef ufRegisterPreviousBalanceTableDef() {
  return {{{"Bank_ID", ftString, 6}, {"PreviousBalance", ftCurrency}}, {}};
}

TWorkTableDef ufRegisterSummaryTableDef() {
  return {{{"Bank_ID", ftString, 6},
           {"PreviousBalance", ftCurrency},
           {"Deposit", ftCurrency},
           {"DepCash", ftCurrency},
           {"Withdrawal", ftCurrency},
           {"CheckCash", ftCurrency},
           {"Balance", ftCurrency}},
          {}};
}

}  // namespace norvik
