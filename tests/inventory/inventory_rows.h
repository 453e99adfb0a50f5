#pragma once

// Rows the inventory tests put on top of the fixture company: an item's cost
// and count date, a warehouse quantity set or removed, extra items, and the
// ADJUST.DB, BUILDHD.DB and BUILDDT.DB rows read back.

#include <map>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"

namespace norvik::test::inventory {

// A company table, open, closed when it goes.
class TRowsTable {
 public:
  explicit TRowsTable(const char* Name, const char* Index = "") : table_(nullptr) {
    table_.SetDatabaseName("Norvikdbase");
    table_.SetTableName(Name);
    table_.SetIndexName(Index);
    table_.Open();
  }
  ~TRowsTable() { table_.Close(); }
  TRowsTable(const TRowsTable&) = delete;
  TRowsTable& operator=(const TRowsTable&) = delete;
  TCTable* operator->() { return &table_; }
  TCTable& operator*() { return table_; }

 private:
  TCTable table_;
};

// Sets float fields of the item PartNo.
inline void SetItemNumbers(const std::string& PartNo, const std::map<std::string, double>& Values) {
  TRowsTable items("INVENTOR.DB");
  if (!items->Locate("PART_NO", Variant(PartNo), {})) throw std::runtime_error("no item " + PartNo);
  items->Edit();
  for (const auto& [field, value] : Values) items->FieldByName(field)->SetAsFloat(value);
  items->Post();
}

inline void SetItemText(const std::string& PartNo, const std::string& Field, const std::string& Value) {
  TRowsTable items("INVENTOR.DB");
  if (!items->Locate("PART_NO", Variant(PartNo), {})) throw std::runtime_error("no item " + PartNo);
  items->Edit();
  items->FieldByName(Field)->SetAsString(Value);
  items->Post();
}

inline void SetItemDate(const std::string& PartNo, const std::string& Field, TDateTime Value) {
  TRowsTable items("INVENTOR.DB");
  if (!items->Locate("PART_NO", Variant(PartNo), {})) throw std::runtime_error("no item " + PartNo);
  items->Edit();
  items->FieldByName(Field)->SetAsDateTime(Value);
  items->Post();
}

inline double ItemNumber(const std::string& PartNo, const std::string& Field) {
  TRowsTable items("INVENTOR.DB");
  if (!items->Locate("PART_NO", Variant(PartNo), {})) return -1;
  return items->FieldByName(Field)->AsFloat();
}

// The WHDT row of (PartNo, WhNo): its quantity, or -1 when there is none.
inline double StockQty(const std::string& PartNo, const std::string& WhNo) {
  TRowsTable stock("WHDT.DB", "cpWH_PART_NO");
  if (!stock->FindKey({Variant(WhNo), Variant(PartNo)})) return -1;
  return stock->FieldByName("QTY_ONHAND")->AsFloat();
}

// Sets the quantity of an existing WHDT row; a negative Qty deletes the row.
inline void SetStockQty(const std::string& PartNo, const std::string& WhNo, double Qty) {
  TRowsTable stock("WHDT.DB", "cpWH_PART_NO");
  if (!stock->FindKey({Variant(WhNo), Variant(PartNo)})) throw std::runtime_error("no stock row");
  if (Qty < 0) {
    stock->Delete();
    return;
  }
  stock->Edit();
  stock->FieldByName("QTY_ONHAND")->SetAsFloat(Qty);
  stock->Post();
}

// A new item (no warehouse rows).
inline void AddItem(const std::string& Id, const std::string& PartNo, const std::string& Type,
                    const std::string& Assembly, double UnitCost) {
  TRowsTable items("INVENTOR.DB");
  items->Append();
  items->FieldByName("INVENT_ID")->SetAsString(Id);
  items->FieldByName("PART_NO")->SetAsString(PartNo);
  items->FieldByName("PART_DESC")->SetAsString(PartNo + " item");
  items->FieldByName("PART_SPEC")->SetAsString(PartNo + " item");
  items->FieldByName("PART_TYPE")->SetAsString(Type);
  items->FieldByName("ASSEMBLY")->SetAsString(Assembly);
  items->FieldByName("UNIT_MEAS")->SetAsString("EA");
  items->FieldByName("UNIT_COST")->SetAsFloat(UnitCost);
  items->Post();
}

inline void AddComponentRow(const std::string& Id, const std::string& AssemblyId, const std::string& ComponentId,
                            const std::string& PartNo, double Qty) {
  TRowsTable bill("ASMDT.DB");
  bill->Append();
  bill->FieldByName("ASMDT_ID")->SetAsString(Id);
  bill->FieldByName("LINK_ID")->SetAsString(AssemblyId);
  bill->FieldByName("INVENT_ID")->SetAsString(ComponentId);
  bill->FieldByName("PART_NO")->SetAsString(PartNo);
  bill->FieldByName("QTY")->SetAsFloat(Qty);
  bill->Post();
}

// A stored number's text read back (empty: 0).
inline double Num(const std::string& Text) { return Text.empty() ? 0 : std::stod(Text); }

// The rows of a table as field texts, in key order.
using TRow = std::map<std::string, std::string>;
inline std::vector<TRow> Rows(const char* Table) {
  std::vector<TRow> rows;
  TRowsTable table(Table);
  for (table->First(); !table->Eof(); table->Next()) {
    TRow row;
    for (int i = 0; i < table->Fields().Count(); ++i) {
      TField* field = table->Fields()[i];
      row[field->FieldName()] = field->AsString();
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace norvik::test::inventory
