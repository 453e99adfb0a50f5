/*
 * Works out a bank's current balance from its movements and cashed checks, then carries it forward
 * through the outstanding checks. One forecast lists check by check, the other adds up each cash
 * date. Both begin with the same balance and apply the same tests for bank, status and due date,
 * so for the same input they end on the same figure. The work tables' indexes follow the order in
 * which the running balances are built.
 */
#include "reports/bank/cash_flow.h"

#include <algorithm>
#include <map>

namespace norvik {

namespace {

// Adds one side of the batch's "GE" lines that carry a journal number. With debits of 100 on a
// numbered "GE" line, 40 on a "GE" line without number and 60 on a line of another type, the
// result is 100.
Currency JournalSum(const TCheckBatch& Batch, bool Debit) {
  Currency sum;
  for (const TBatchJournalLine& line : Batch.JournalLines) {
    if (line.JourType != "GE" || line.JourNo.empty()) continue;
    sum += Debit ? line.Debit : line.Credit;
  }
  return sum;
}

// Compares whole days, so a check dated 15:00 on the as-of day is due. A check without a cash date
// has 0 and counts as due as well.
bool DueBy(const TCheckBatch& Batch, TDateTime AsOf) { return ufDay(Batch.CashDate) <= ufDay(AsOf); }

}  // namespace

bool ufOutstandingCustomerCheck(std::uint8_t StatusCode) { return StatusCode == 3 || StatusCode == 5; }

bool ufOutstandingVendorCheck(std::uint8_t StatusCode) { return StatusCode == 7; }

// AsOf decides only whether the beginning balance is used; it sets no upper bound for the
// movements. With 1000 as of May 10 and AsOf May 31, a deposit of 200 on May 9 is left out, while
// a deposit of 300 on May 10 and a withdrawal of 50 on May 12 give 1250.
Currency ufCurrentBalance(const TBankAccount& Bank, const TBankBooks& Books, TDateTime AsOf) {
  Currency balance;
  bool fromAsOf = false;
  // A zero beginning balance counts as none, so its date then excludes no movement.
  if (Bank.BegBal != Currency() && ufDay(Bank.BalAsOf) <= ufDay(AsOf)) {
    balance = Bank.BegBal;
    fromAsOf = true;
  }
  for (const TBankMovement& row : Books.Movements) {
    if (row.BankId != Bank.BankId) continue;
    if (fromAsOf && ufDay(row.Date) < ufDay(Bank.BalAsOf)) continue;
    if (row.TranType == "D") balance += row.Amount;
    if (row.TranType == "W") balance -= row.Amount;
  }
  // Cashed checks count by their journal lines, not by CheckAmt; a batch without "GE" lines leaves
  // the balance as it is.
  for (const TCheckBatch& batch : Books.CustomerBatches) {
    if (batch.BankId == Bank.BankId && batch.StatusCode == kCheckCashed) balance += JournalSum(batch, true);
  }
  for (const TCheckBatch& batch : Books.VendorBatches) {
    if (batch.BankId == Bank.BankId && batch.StatusCode == kCheckCashed) balance -= JournalSum(batch, false);
  }
  return balance;
}

// Collects the checks, sorts them, and only then runs the balance, since each line's balance
// depends on the lines above it. Check numbers compare as text, so "10" comes before "9".
TForecastByAccount ufForecastByAccount(const TBankAccount& Bank, const TBankBooks& Books, TDateTime AsOf) {
  TForecastByAccount forecast;
  forecast.BankId = Bank.BankId;
  forecast.CurrentBalance = ufCurrentBalance(Bank, Books, AsOf);
  for (const TCheckBatch& batch : Books.CustomerBatches) {
    if (batch.BankId != Bank.BankId || !ufOutstandingCustomerCheck(batch.StatusCode) || !DueBy(batch, AsOf)) continue;
    forecast.Lines.push_back({Bank.BankId, batch.CashDate, batch.CheckNo, batch.Name, batch.CheckAmt, {}, {}});
  }
  for (const TCheckBatch& batch : Books.VendorBatches) {
    if (batch.BankId != Bank.BankId || !ufOutstandingVendorCheck(batch.StatusCode) || !DueBy(batch, AsOf)) continue;
    forecast.Lines.push_back({Bank.BankId, batch.CashDate, batch.CheckNo, batch.Name, {}, batch.CheckAmt, {}});
  }
  // The lines print by "Bank_ID;Check_No"; equal numbers keep their order.
  std::stable_sort(forecast.Lines.begin(), forecast.Lines.end(),
                   [](const TForecastCheckLine& a, const TForecastCheckLine& b) { return a.CheckNo < b.CheckNo; });
  // From 1000, a receivable of 200 gives 1200 and a payable of 500 then gives 700, which is also
  // the ending forecast. Without lines the forecast ends on the current balance.
  Currency balance = forecast.CurrentBalance;
  for (TForecastCheckLine& line : forecast.Lines) {
    balance += line.NotesReceivable - line.NotesPayable;
    line.Balance = balance;
    forecast.SumReceivable += line.NotesReceivable;
    forecast.SumPayable += line.NotesPayable;
  }
  forecast.EndingForecast = balance;
  return forecast;
}

TForecastByDate ufForecastByDate(const TBankAccount& Bank, const TBankBooks& Books, TDateTime AsOf) {
  TForecastByDate forecast;
  forecast.BankId = Bank.BankId;
  forecast.CurrentBalance = ufCurrentBalance(Bank, Books, AsOf);
  // One line per cash date, adding every check of that date wherever it
  // stands in the batch table.
  std::map<double, TForecastDateLine> byDate;
  // Finds the line of the check's cash date or creates it at the first check. The key is the whole
  // day, so times of day do not split a date. The returned reference stays valid when later dates
  // are added to the map.
  const auto lineOf = [&](const TCheckBatch& Batch) -> TForecastDateLine& {
    TForecastDateLine& line = byDate[ufDay(Batch.CashDate)];
    line.BankId = Bank.BankId;
    line.CashDate = ufDay(Batch.CashDate);
    return line;
  };
  for (const TCheckBatch& batch : Books.CustomerBatches) {
    if (batch.BankId != Bank.BankId || !ufOutstandingCustomerCheck(batch.StatusCode) || !DueBy(batch, AsOf)) continue;
    TForecastDateLine& line = lineOf(batch);
    line.NotesReceivable += batch.CheckAmt;
    ++line.NoOfCheckReceivable;
  }
  for (const TCheckBatch& batch : Books.VendorBatches) {
    if (batch.BankId != Bank.BankId || !ufOutstandingVendorCheck(batch.StatusCode) || !DueBy(batch, AsOf)) continue;
    TForecastDateLine& line = lineOf(batch);
    line.NotesPayable += batch.CheckAmt;
    ++line.NoOfCheckPayable;
  }
  // The map yields its days in ascending order, so no sort is needed before the balance runs. With
  // 1000 to start, receivables of 300 and 200 and a payable of 100 on one day make a single line
  // with counts 2 and 1 and a balance of 1400.
  Currency balance = forecast.CurrentBalance;
  for (auto& [day, line] : byDate) {
    balance += line.NotesReceivable - line.NotesPayable;
    line.Balance = balance;
    forecast.SumReceivable += line.NotesReceivable;
    forecast.SumPayable += line.NotesPayable;
    forecast.CountReceivable += line.NoOfCheckReceivable;
    forecast.CountPayable += line.NoOfCheckPayable;
    forecast.Lines.push_back(line);
  }
  forecast.EndingForecast = balance;
  return forecast;
}

TForecastGrandTotal ufForecastGrandTotal(const std::vector<TForecastByAccount>& Banks) {
  TForecastGrandTotal total;
  for (const TForecastByAccount& bank : Banks) {
    if (bank.Lines.empty()) continue;  // a bank without outstanding checks does not print
    total.CurrentBalance += bank.CurrentBalance;
    total.EndingForecast += bank.EndingForecast;
  }
  // For balances of 1000 and 400 and forecasts of 1200 and 300 the difference is 100. Skipped
  // banks are missing from both sums, so they cannot distort it.
  total.Difference = total.EndingForecast - total.CurrentBalance;
  return total;
}

// The index repeats the sort of ufForecastByAccount. The running balance has no field here, so
// printing in another order would not match the balances computed there.
TWorkTableDef ufForecastCheckTableDef() {
  return {{{"Bank_ID", ftString, 6},
           {"CASH_DATE", ftDate},
           {"Check_No", ftString, 20},
           {"Name", ftString, 30},
           {"Notes_Receivable", ftCurrency},
           {"Notes_Payable", ftCurrency}},
          {{"byBank_ID", "Bank_ID;Check_No"}}};
}

// Bank and cash date give the same order as the map in ufForecastByDate, on which its running
// balances depend.
TWorkTableDef ufForecastDateTableDef() {
  return {{{"Bank_ID", ftString, 6},
           {"CASH_DATE", ftDate},
           {"Notes_Receivable", ftCurrency},
           {"Notes_Payable", ftCurrency},
           {"NoOfCheckReceivable", ftInteger},
           {"NoOfCheckPayable", ftInteger}},
          {{"byBank_ID", "Bank_ID;CASH_DATE"}}};
}

TWorkTableDef ufCurrentBalanceTableDef() { return {{{"Bank_ID", ftString, 6}, {"Current_Balance", ftCurrency}}, {}}; }

}  // namespace norvik
