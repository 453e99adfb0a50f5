#pragma once

// Rows of the banking tables as other writers leave them, for the bank
// suite's tests.

#include <string>

#include "support/document_tables.h"

namespace norvik::test {

using TBankRowValues = TTableRowValues;

// A DEPOSIT.DB row of the type for the bank account, dated in the fixture's
// open year, with the fields More adds.
inline void upAddStoredDeposit(const std::string& Id, const char* Type, const std::string& BankId,
                               Currency Amount, TDateTime Date, const TBankRowValues& More = {}) {
  upAddTableRow("DEPOSIT.DB", ufWithValues({{"DEPOSIT_ID", Variant(Id)},
                                            {"TRAN_NO", Variant("T" + Id)},
                                            {"TRAN_TYPE", Variant(Type)},
                                            {"BANK_ID", Variant(BankId)},
                                            {"AMOUNT", Variant(Amount)},
                                            {"STAFF", Variant("Ann")},
                                            {"DATE", Variant::FromDate(Date)}},
                                           More));
}

}  // namespace norvik::test
