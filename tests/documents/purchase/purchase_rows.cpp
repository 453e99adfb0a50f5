/*
 * Adds an item by copying an existing row, and reads stored rows back as text or counts. The
 * readers go to the tables directly, so tests compare what was written, not what a document holds
 * in memory.
 */
#include "purchase_rows.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"

namespace norvik::test {

std::string upAddNewItem() {
  TCTable items(nullptr);
  upOpenCompanyTable(items, "INVENTOR.DB");
  items.SetIndexName("byPART_NO");
  if (!items.FindKey({Variant(std::string(fixture::kStockItem))})) return {};
  TDocRow row;
  upReadTableRow(items, row);
  // The key is fixed, and AddLine in purchase_store_test.cpp repeats it as its default InventId,
  // so both must change together.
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

std::string ufOnHandText(const std::string& InventId, const std::string& WhhdId) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, "WHDT.DB");
  table.SetIndexName("cpWH_PART_ID");
  std::string value = "(none)";
  if (table.FindKey({Variant(InventId), Variant(WhhdId)})) value = table.FieldByName("QTY_ONHAND")->AsString();
  table.Close();
  return value;
}

int ufRowCount(const char* Table) {
  TCTable table(nullptr);
  upOpenCompanyTable(table, Table);
  int rows = 0;
  for (table.First(); !table.Eof(); table.Next()) ++rows;
  table.Close();
  return rows;
}

std::string ufPurchaseSnapshot() {
  // A table left out of this list could keep a half-finished write without the before-and-after
  // comparisons noticing.
  return ufCompanySnapshot({"RECEHD.DB", "RECEDT.DB", "WHDT.DB", "INVENTOR.DB", "VENDOR.DB", "PODT.DB",
                            "PODTLB.DB", "DELHIST.DB", "AUDITLOG.DB"});
}

}  // namespace norvik::test
