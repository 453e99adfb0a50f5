#pragma once

// Rows of the fixture company as the debit application tests seed and read
// them.

#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "payments/debit_apply.h"
#include "platform/data/field.h"
#include "support/company_tables.h"

namespace norvik::test {

// Every row of the tables a debit application touches.
inline std::string ufDebitTables() {
  return ufCompanySnapshot({"APPHD.DB", "APPDT.DB", "APBATCH.DB", "RECEHD.DB", "VENDOR.DB"});
}

inline TDocRow ufDebitRow(const char* Table, const std::string& Key) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  TDocRow row;
  if (table.FindKey({Variant(Key)})) upReadTableRow(table, row);
  table.Close();
  return row;
}

inline std::vector<TDocRow> ufDebitRowsWhere(const char* Table, const char* Field, const std::string& Value) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  std::vector<TDocRow> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName(Field)->AsString() != Value) continue;
    rows.emplace_back();
    upReadTableRow(table, rows.back());
  }
  table.Close();
  return rows;
}

// A purchase document of the vendor at rest: a receiving (bill) above 0 or
// a debit memo below 0; Total defaults to the balance.
inline void upAddPurchaseDocument(const std::string& VendId, const std::string& Key, const char* Kind,
                                  Currency Balance, Currency Total = 0) {
  TCTable t(nullptr);
  upOpenCompanyTable(t, "RECEHD.DB");
  t.Append();
  t.FieldByName("RECEHD_ID")->SetAsString(Key);
  t.FieldByName("RECE_NO")->SetAsString("R" + Key);
  t.FieldByName("TRAN_TYPE")->SetAsString(Kind);
  t.FieldByName("VEND_ID")->SetAsString(VendId);
  t.FieldByName("RECE_DATE")->SetAsDateTime(EncodeDate(2026, 3, 1));
  t.FieldByName("TOTAL")->SetAsCurrency(Total == Currency(0) ? Balance : Total);
  t.FieldByName("BALANCE")->SetAsCurrency(Balance);
  t.FieldByName("OLD_BAL")->SetAsCurrency(Balance);
  t.FieldByName("PAY_TAG")->SetAsBoolean(false);
  t.Post();
  t.Close();
}

inline std::vector<Currency> ufDocumentBalances(const std::vector<std::string>& Keys) {
  std::vector<Currency> out;
  for (const std::string& k : Keys) out.push_back(ufDebitRow("RECEHD.DB", k).Money("BALANCE"));
  return out;
}

// The CHECK_AMT of the record's batch rows, in key order; each row must be
// of kind "I".
inline std::vector<Currency> ufTakenAmounts(const std::string& RecordKey) {
  std::vector<Currency> out;
  for (const TDocRow& row : ufDebitRowsWhere("APBATCH.DB", "APPHD_ID", RecordKey)) {
    out.push_back(row.Text("TRAN_TYPE") == "I" ? row.Money("CHECK_AMT") : Currency(-1));
  }
  return out;
}

}  // namespace norvik::test
