#pragma once

// Rows written straight into a company table for the list report tests.

#include <functional>

#include "engine/query/dataset/program_table.h"
#include "support/company_tables.h"

namespace norvik::test {

// Appends one row to a company table; Fill sets its fields.
inline void AppendRow(const char* Table, const std::function<void(TCTable&)>& Fill) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  Fill(table);
  table.Post();
  table.Close();
}

// Empties a company table, so a report over it has nothing to print.
inline void EmptyRows(const char* Table) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  while (!table.Eof()) table.Delete();
  table.Close();
}

// A journal line of March 2026; its journal header id is its journal number.
inline void AddJournalLine(const char* JourNo, const char* Type, int Day, const char* Acct, int Debit, int Credit) {
  static int lineId = 0;
  const std::string id = std::to_string(++lineId);
  AppendRow("JOURDT.DB", [&](TCTable& t) {
    t.FieldByName("JourHd_Id")->SetAsString(JourNo);
    t.FieldByName("JourDt_Id")->SetAsString(id);
    t.FieldByName("Jour_No")->SetAsString(JourNo);
    t.FieldByName("Jour_Type")->SetAsString(Type);
    t.FieldByName("Jour_Date")->SetAsDateTime(EncodeDate(2026, 3, Day));
    t.FieldByName("ACCT_NO")->SetAsString(Acct);
    t.FieldByName("Debit_Amt")->SetAsCurrency(Currency(Debit));
    t.FieldByName("Credit_Amt")->SetAsCurrency(Currency(Credit));
  });
}

}  // namespace norvik::test
