#pragma once

// Rows of the fixture company as the batch and credit tests read and seed
// them.

#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "payments/ar_batch.h"
#include "platform/data/field.h"
#include "support/company_tables.h"

namespace norvik::test {

// Every row of the tables a batch or an application touches.
inline std::string ufBatchTables() {
  return ufCompanySnapshot({"ARPHD.DB", "ARPDT.DB", "ARBATCH.DB", "INVOHD.DB", "CUSTOMER.DB"});
}

inline TDocRow ufBatchRow(const char* Table, const std::string& Key) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  TDocRow row;
  if (table.FindKey({Variant(Key)})) upReadTableRow(table, row);
  table.Close();
  return row;
}

inline std::vector<TDocRow> ufBatchRowsWhere(const char* Table, const char* Field, const std::string& Value) {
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

// A sales document of the customer at rest: an invoice above 0 or a credit
// memo below 0.
inline void upAddSalesDocument(const std::string& CustId, const std::string& Key, const char* Kind, Currency Balance) {
  TCTable t(nullptr);
  upOpenCompanyTable(t, "INVOHD.DB");
  t.Append();
  t.FieldByName("INVOHD_ID")->SetAsString(Key);
  t.FieldByName("INVO_NO")->SetAsString("N" + Key);
  t.FieldByName("TRAN_TYPE")->SetAsString(Kind);
  t.FieldByName("CUST_ID")->SetAsString(CustId);
  t.FieldByName("INVO_DATE")->SetAsDateTime(EncodeDate(2026, 3, 1));
  t.FieldByName("TOTAL")->SetAsCurrency(Balance);
  t.FieldByName("BALANCE")->SetAsCurrency(Balance);
  t.FieldByName("OLD_BAL")->SetAsCurrency(Balance);
  t.FieldByName("CRED_TAG")->SetAsBoolean(false);
  t.Post();
  t.Close();
}

inline std::vector<Currency> ufBalances(const std::vector<std::string>& Keys) {
  std::vector<Currency> out;
  for (const std::string& k : Keys) out.push_back(ufBatchRow("INVOHD.DB", k).Money("BALANCE"));
  return out;
}

inline std::vector<Currency> ufApplied(const TPaymentApplication& Application) {
  std::vector<Currency> out;
  for (const TApplyRow& r : Application.Rows()) out.push_back(r.Applied);
  return out;
}

}  // namespace norvik::test
