#pragma once

// Rows of the fixture company as the batch and credit tests read and seed
// them.

#include <string>
#include <vector>

#include "payments/ar_batch.h"
#include "support/company_tables.h"
#include "support/document_tables.h"

namespace norvik::test {

// Every row of the tables a batch or an application touches.
inline std::string ufBatchTables() {
  return ufCompanySnapshot({"ARPHD.DB", "ARPDT.DB", "ARBATCH.DB", "INVOHD.DB", "CUSTOMER.DB"});
}

inline std::vector<Currency> ufBalances(const std::vector<std::string>& Keys) {
  std::vector<Currency> out;
  for (const std::string& k : Keys) out.push_back(ufCompanyRow("INVOHD.DB", k).Money("BALANCE"));
  return out;
}

inline std::vector<Currency> ufApplied(const TPaymentApplication& Application) {
  std::vector<Currency> out;
  for (const TApplyRow& r : Application.Rows()) out.push_back(r.Applied);
  return out;
}

}  // namespace norvik::test
