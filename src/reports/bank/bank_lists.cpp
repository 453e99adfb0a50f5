/*
 * Builds the rows of the deposit and withdrawal lists and groups them by ledger account. Each list
 * takes the paid headers first and the bank movements after them, both limited to the period and
 * turned into the same row type. ufBankListGroups then keeps that order inside each account while
 * it adds up subtotals and the grand total.
 */
#include "reports/bank/bank_lists.h"

namespace norvik {

namespace {

// Both end days belong to the period.
bool InPeriod(TDateTime Date, const TReportPeriod& Period) {
  return ufDay(Date) >= ufDay(Period.From) && ufDay(Date) <= ufDay(Period.To);
}

TBankListRow HeaderRow(const TPaidHeader& Header, const TAccountNameLookup& AcctName) {
  // Filled by position; the account number goes into both AcctNo and AcctNoDate.
  return {Header.AcctNo, Header.AcctNo, AcctName(Header.AcctNo), Header.PaidDate, Header.RefNo,
          Header.Name,   Header.PaidAmt, Header.Note};
}

TBankListRow MovementRow(const TBankMovement& Row, const std::string& AcctNo, const TAccountNameLookup& AcctName) {
  // The name stays empty, as a bank movement's row takes no customer or vendor.
  return {AcctNo, AcctNo, AcctName(AcctNo), Row.Date, Row.TranNo, {}, Row.Amount, Row.Note};
}

void AddMovements(std::vector<TBankListRow>& Rows, const std::vector<TBankMovement>& Movements,
                  const TReportPeriod& Period, bool Deposits, const TAccountNameLookup& AcctName) {
  for (const TBankMovement& row : Movements) {
    if (row.TranType != (Deposits ? "D" : "W") || !InPeriod(row.Date, Period)) continue;
    // A deposit is listed under the account it debits, a withdrawal under the one it credits.
    Rows.push_back(MovementRow(row, Deposits ? row.DebitAcct : row.CreditAcct, AcctName));
  }
}

}  // namespace

std::vector<TBankListRow> ufDepositListRows(const std::vector<TPaidHeader>& Receipts,
                                            const std::vector<TBankMovement>& Movements,
                                            const TReportPeriod& Period, bool English,
                                            const TAccountNameLookup& AcctName) {
  std::vector<TBankListRow> rows;
  if (!English) {
    for (const TPaidHeader& receipt : Receipts) {
      if (InPeriod(receipt.PaidDate, Period)) rows.push_back(HeaderRow(receipt, AcctName));
    }
  }
  AddMovements(rows, Movements, Period, true, AcctName);
  return rows;
}

std::vector<TBankListRow> ufWithdrawalListRows(const std::vector<TPaidHeader>& Payments,
                                               const std::vector<TBankMovement>& Movements,
                                               const TReportPeriod& Period, const TAccountNameLookup& AcctName) {
  std::vector<TBankListRow> rows;
  for (const TPaidHeader& payment : Payments) {
    // Payments without an account are left out here; receipts get no such test.
    if (!payment.AcctNo.empty() && InPeriod(payment.PaidDate, Period)) rows.push_back(HeaderRow(payment, AcctName));
  }
  AddMovements(rows, Movements, Period, false, AcctName);
  return rows;
}

std::vector<TBankListGroup> ufBankListGroups(const std::vector<TBankListRow>& Rows, Currency& Total) {
  std::vector<TBankListGroup> groups;
  // Total is cleared first, so an earlier value in the caller's variable does not count.
  Total = Currency();
  for (const TBankListRow& row : Rows) {
    TBankListGroup* group = nullptr;
    for (TBankListGroup& candidate : groups) {
      if (candidate.AcctNo == row.AcctNo) group = &candidate;
    }
    if (group == nullptr) {
      groups.push_back({row.AcctNo, row.AcctName, {}, {}});
      // The pointer holds only until the next push_back, which may move the groups; it is looked
      // up again for each row. Rows of accounts A, B, A give two groups, A with two rows and B
      // with one.
      group = &groups.back();
    }
    group->Rows.push_back(row);
    group->Subtotal += row.Amount;
    Total += row.Amount;
  }
  return groups;
}

// The two lists differ only in the name column, so the caller passes its field name.
TWorkTableDef ufBankListTableDef(const std::string& NameField) {
  return {{{"Acct_No", ftString, 16},
           {"AcctNo_Date", ftString, 16},
           {"Acct_Name", ftString, 40},
           {"Date", ftDate},
           {"Ref_No", ftString, 10},
           {NameField, ftString, 50},
           {"Amount", ftCurrency},
           {"Note", ftString, 40}},
          {{"byAcct_No", "Acct_No;Ref_No"}, {"byAcctNo_Date", "Acct_No;Date"}}};
}

}  // namespace norvik
