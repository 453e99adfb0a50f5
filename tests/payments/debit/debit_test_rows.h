#pragma once

// Rows of the fixture company as the debit application tests seed and read
// them.

#include <string>
#include <vector>

#include "payments/debit_apply.h"
#include "support/company_tables.h"
#include "support/document_tables.h"

namespace norvik::test {

// Every row of the tables a debit application touches.
inline std::string ufDebitTables() {
  return ufCompanySnapshot({"APPHD.DB", "APPDT.DB", "APBATCH.DB", "RECEHD.DB", "VENDOR.DB"});
}

// A purchase document of the vendor at rest: a receiving (bill) above 0 or
// a debit memo below 0; Total defaults to the balance.
inline void upAddPurchaseDocument(const std::string& VendId, const std::string& Key, const char* Kind,
                                  Currency Balance, Currency Total = 0) {
  upAddTableRow("RECEHD.DB", {{"RECEHD_ID", Variant(Key)},
                              {"RECE_NO", Variant("R" + Key)},
                              {"TRAN_TYPE", Variant(Kind)},
                              {"VEND_ID", Variant(VendId)},
                              {"RECE_DATE", Variant::FromDate(EncodeDate(2026, 3, 1))},
                              {"TOTAL", Variant(Total == Currency(0) ? Balance : Total)},
                              {"BALANCE", Variant(Balance)},
                              {"OLD_BAL", Variant(Balance)},
                              {"PAY_TAG", Variant(false)}});
}

inline std::vector<Currency> ufDocumentBalances(const std::vector<std::string>& Keys) {
  std::vector<Currency> out;
  for (const std::string& k : Keys) out.push_back(ufCompanyRow("RECEHD.DB", k).Money("BALANCE"));
  return out;
}

// The CHECK_AMT of the record's batch rows, in key order; each row must be
// of kind "I".
inline std::vector<Currency> ufTakenAmounts(const std::string& RecordKey) {
  std::vector<Currency> out;
  for (const TDocRow& row : ufCompanyRowsWhere("APBATCH.DB", "APPHD_ID", RecordKey)) {
    out.push_back(row.Text("TRAN_TYPE") == "I" ? row.Money("CHECK_AMT") : Currency(-1));
  }
  return out;
}

}  // namespace norvik::test
