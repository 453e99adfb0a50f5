#pragma once

// The deposit and withdrawal lists by bank account: money that came into or
// left each bank's ledger account in the period, with account subtotals and
// a grand total.

#include <functional>
#include <string>
#include <vector>

#include "reports/bank/account_register.h"
#include "reports/bank/bank_sources.h"
#include "reports/common/work_tables.h"

namespace norvik {

struct TBankListRow {
  std::string AcctNo;
  std::string AcctNoDate;
  std::string AcctName;
  TDateTime Date = 0;
  std::string RefNo;
  std::string Name;  // Cust_Name or Vend_Name
  Currency Amount;
  std::string Note;
};

// The chart's Acct_Name of an account ("" when not found).
using TAccountNameLookup = std::function<std::string(const std::string& AcctNo)>;

// Deposit list: the customer receipts of the period only when the language
// is not English, then the bank deposits ("D") of the period on Debit_Acct.
std::vector<TBankListRow> ufDepositListRows(const std::vector<TPaidHeader>& Receipts,
                                            const std::vector<TBankMovement>& Movements,
                                            const TReportPeriod& Period, bool English,
                                            const TAccountNameLookup& AcctName);

// Withdrawal list: the vendor payments of the period with an account, then
// the bank withdrawals ("W") of the period on Credit_Acct.
std::vector<TBankListRow> ufWithdrawalListRows(const std::vector<TPaidHeader>& Payments,
                                               const std::vector<TBankMovement>& Movements,
                                               const TReportPeriod& Period, const TAccountNameLookup& AcctName);

struct TBankListGroup {
  std::string AcctNo;
  std::string AcctName;
  std::vector<TBankListRow> Rows;
  Currency Subtotal;
};

// The rows grouped by account in the order of their first row, with the
// account subtotals; Total receives the grand total.
std::vector<TBankListGroup> ufBankListGroups(const std::vector<TBankListRow>& Rows, Currency& Total);

// "dbtblDepositLst" (NameField "Cust_Name") or "dbtblWithdrawalLst"
// ("Vend_Name").
TWorkTableDef ufBankListTableDef(const std::string& NameField);

}  // namespace norvik
