#include "purchase_rows.h"

#include <sstream>
#include <utility>

#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"
#include "support/fixture_company.h"

namespace norvik::test {

namespace {

TCTable& OpenTable(TCTable& Table, const char* Name, bool Id = false) {
  Table.SetDatabaseName(Id ? kIdDatabaseName : std::string_view("Norvikdbase"));
  Table.SetTableName(Name);
  Table.Open();
  return Table;
}

}  // namespace

std::string upAddNewItem() {
  TCTable items(nullptr);
  OpenTable(items, "INVENTOR.DB");
  items.SetIndexName("byPART_NO");
  if (!items.FindKey({Variant(std::string(fixture::kStockItem))})) return {};
  TDocRow row;
  upReadTableRow(items, row);
  const std::string key = "P52A01";
  row.Set("INVENT_ID", key);
  row.Set("PART_NO", kNewItem);
  row.Set("PART_DESC", "Part A");
  row.Set("UNIT_COST", 0.0);
  row.Set("PURC_COST", 0.0);
  row.Set("QTY_MAX", 0.0);
  items.Append();
  upWriteTableRow(items, row);
  items.Post();
  items.Close();
  return key;
}

std::string ufRowField(const char* Table, const std::string& Key, const char* Name) {
  TCTable table(nullptr);
  OpenTable(table, Table);
  std::string value = "(none)";
  if (table.FindKey({Variant(Key)})) {
    TField* field = table.FieldByName(Name);
    value = field->DataType() == ftCurrency ? ToString(field->AsCurrency()) : field->AsString();
  }
  table.Close();
  return value;
}

std::string ufOnHandText(const std::string& InventId, const std::string& WhhdId) {
  TCTable table(nullptr);
  OpenTable(table, "WHDT.DB");
  table.SetIndexName("cpWH_PART_ID");
  std::string value = "(none)";
  if (table.FindKey({Variant(InventId), Variant(WhhdId)})) value = table.FieldByName("QTY_ONHAND")->AsString();
  table.Close();
  return value;
}

std::string ufPurchaseSnapshot() {
  std::ostringstream out;
  for (auto [name, id] : {std::pair{"RECEHD.DB", false}, {"RECEDT.DB", false}, {"WHDT.DB", false},
                          {"INVENTOR.DB", false}, {"VENDOR.DB", false}, {"PODT.DB", false}, {"PODTLB.DB", false},
                          {"DELHIST.DB", false}, {"AUDITLOG.DB", true}}) {
    TCTable table(nullptr);
    OpenTable(table, name, id);
    out << name << ":\n";
    for (table.First(); !table.Eof(); table.Next()) {
      for (int i = 0; i < table.Fields().Count(); ++i) out << table.Fields()[i]->AsString() << '|';
      out << '\n';
    }
    table.Close();
  }
  return out.str();
}

}  // namespace norvik::test
