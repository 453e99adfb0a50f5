#pragma once

// Readers and writers of a company's tables for tests: a row's field as
// text, a stock quantity, every row of a few tables to compare before and
// after, fields set as another writer would set them. Each opens a table of
// its own on the default session's databases and closes it again, so it
// reads what the files hold now.

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik::test {

// Whether a table lives in the id database rather than the company's.
inline bool ufIsIdTable(std::string_view Name) { return Name == "AUDITLOG.DB" || Name == "ID.DB"; }

// Opens Name of the company (or of the id database) in Table.
inline void upOpenCompanyTable(TCTable& Table, std::string_view Name) {
  Table.SetDatabaseName(ufIsIdTable(Name) ? kIdDatabaseName : std::string_view("Norvikdbase"));
  Table.SetTableName(std::string(Name));
  Table.Open();
}

// A field as text: money without trailing zeros ("70"), else as stored.
inline std::string ufFieldText(TField& Field) {
  return Field.DataType() == ftCurrency ? ToString(Field.AsCurrency()) : Field.AsString();
}

// A field of the row Key (primary index) of a company table, read afresh
// from the files; "(none)" when there is no such row.
inline std::string ufCompanyField(const char* Table, const std::string& Key, const char* Name) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  std::string value = "(none)";
  if (table.FindKey({Variant(Key)})) value = ufFieldText(*table.FieldByName(Name));
  table.Close();
  return value;
}

// QTY_ONHAND of an item in a warehouse; -9999 without a row.
inline double ufStockOnHand(const std::string& InventId, const std::string& WhhdId) {
  TCTable stock(nullptr);
  stock.SetIndexName("cpWH_PART_ID");
  upOpenCompanyTable(stock, "WHDT.DB");
  const double qty =
      stock.FindKey({Variant(InventId), Variant(WhhdId)}) ? stock.FieldByName("QTY_ONHAND")->AsFloat() : -9999;
  stock.Close();
  return qty;
}

// Every row of the tables named, field by field: what a test compares
// before and after a save that must write nothing.
inline std::string ufCompanySnapshot(std::initializer_list<const char*> Tables) {
  std::ostringstream out;
  for (const char* name : Tables) {
    TCTable table(nullptr);
    upOpenCompanyTable(table, name);
    out << name << ":\n";
    for (table.First(); !table.Eof(); table.Next()) {
      for (int i = 0; i < table.Fields().Count(); ++i) out << table.Fields()[i]->AsString() << '|';
      out << '\n';
    }
    table.Close();
  }
  return out.str();
}

// The field Name of the first row of Table whose KeyField, trimmed, is Key
// (by scanning, for tables without an index on KeyField); "(none)" when no
// row has it.
inline std::string ufCompanyFieldWhere(const char* Table, const char* KeyField, const std::string& Key,
                                       const char* Name) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  std::string value = "(none)";
  for (table.First(); !table.Eof(); table.Next()) {
    if (ufTrimStr(table.FieldByName(KeyField)->AsString()) != Key) continue;
    value = ufFieldText(*table.FieldByName(Name));
    break;
  }
  table.Close();
  return value;
}

// Sets fields of the row Key (primary index) of a company table, as another
// writer (a workstation, the posting, the check details) leaves them.
inline void upSetCompanyFields(const char* Table, const std::string& Key,
                               const std::vector<std::pair<const char*, Variant>>& Values) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  ASSERT_TRUE(table.FindKey({Variant(Key)})) << Table << " " << Key;
  table.Edit();
  for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsVariant(value);
  table.Post();
  table.Close();
}

// Appends a row to a company table: field, value pairs, set as text.
inline void upAddCompanyRow(std::string_view Table, const std::vector<std::pair<std::string, std::string>>& Values) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  table.Append();
  for (const auto& [field, value] : Values) table.FieldByName(field)->SetAsString(value);
  table.Post();
  table.Close();
}

}  // namespace norvik::test
