#pragma once

// Rows of the banking and payment tables as other writers leave them, for
// the reconciliation suite's tests: bank B00001 ("B1") and its rows.

#include <string>
#include <utility>
#include <vector>

#include "support/document_tables.h"

namespace norvik::test {

using TRowValues = TTableRowValues;

inline Variant Day(int Year, int Month, int DayOfMonth) {
  return Variant::FromDate(EncodeDate(Year, Month, DayOfMonth));
}

// A customer receipt of bank B1 (ARPHD.DB).
inline void AddReceipt(const std::string& Id, int Amount, const char* Flag1,
                       const std::string& DepositNo = "") {
  upAddTableRow("ARPHD.DB", {{"ARPHD_ID", Variant(Id)},
                             {"PAID_NO", Variant("P" + Id)},
                             {"REF_NO", Variant("REF" + Id)},
                             {"CUST_NAME", Variant("Acme")},
                             {"BANK_NO", Variant("B1")},
                             {"PAID_AMT", Variant(Currency(Amount))},
                             {"PAID_DATE", Day(2026, 2, 10)},
                             {"TRAN_DATE", Day(2026, 2, 10)},
                             {"FLAG1", Variant(Flag1)},
                             {"Deposit_No", Variant(DepositNo)}});
}

// A DEPOSIT.DB row of bank B00001.
inline void AddDepositRow(const std::string& Id, const char* Type, int Amount,
                          const TRowValues& More = {}) {
  upAddTableRow("DEPOSIT.DB", ufWithValues({{"DEPOSIT_ID", Variant(Id)},
                                            {"TRAN_NO", Variant("T" + Id)},
                                            {"TRAN_TYPE", Variant(Type)},
                                            {"BANK_ID", Variant("B00001")},
                                            {"AMOUNT", Variant(Currency(Amount))},
                                            {"DATE", Day(2026, 2, 1)},
                                            {"FLAG", Variant("F")}},
                                           More));
}

// Bank account B00001, number "B1", ledger account 1120, beginning balance
// 1,000 as of 1 January 2026.
inline void AddReconBank() {
  upAddTableRow("BANK.DB", {{"BANK_ID", Variant("B00001")},
                            {"BANK_NO", Variant("B1")},
                            {"BANK_NAME", Variant("First Bank")},
                            {"ACCT_NO", Variant("1120")},
                            {"BEG_BAL", Variant(Currency(1000))},
                            {"BAL_ASOF", Day(2026, 1, 1)}});
}

// The user may open the command Name but neither add, change nor delete.
inline void upDenyRights(const char* Name) {
  upSetTestRights({Name}, {}, {});
}

}  // namespace norvik::test
