#pragma once

// Rows of the banking tables as other writers leave them, for the bank
// suite's tests.

#include <string>
#include <utility>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "support/company_tables.h"

namespace norvik::test {

using TBankRowValues = std::vector<std::pair<const char*, Variant>>;

// Appends a row to a company table, each value set as its field takes it.
inline void upAddBankTestRow(const char* Table, const TBankRowValues& Values) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsVariant(value);
  table.Post();
  table.Close();
}

// A DEPOSIT.DB row of the type for the bank account, dated in the fixture's
// open year, with the fields More adds.
inline void upAddStoredDeposit(const std::string& Id, const char* Type, const std::string& BankId, Currency Amount,
                               TDateTime Date, const TBankRowValues& More = {}) {
  TBankRowValues values{{"DEPOSIT_ID", Variant(Id)},      {"TRAN_NO", Variant("T" + Id)},
                        {"TRAN_TYPE", Variant(Type)},     {"BANK_ID", Variant(BankId)},
                        {"AMOUNT", Variant(Amount)},      {"STAFF", Variant("Ann")},
                        {"DATE", Variant::FromDate(Date)}};
  for (const auto& value : More) {
    bool replaced = false;
    for (auto& existing : values) {
      if (std::string(existing.first) == value.first) {
        existing.second = value.second;
        replaced = true;
      }
    }
    if (!replaced) values.push_back(value);
  }
  upAddBankTestRow("DEPOSIT.DB", values);
}

}  // namespace norvik::test
