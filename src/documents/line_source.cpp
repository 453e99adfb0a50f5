/*
 * Answers the line entry's questions from tables that are opened on first use and kept open. A
 * read asks Table for the cached table under the index it needs, places the cursor by key or at
 * the first row, and copies what it finds into plain values. Cursor and index belong to the shared
 * table object, so one read must be done with it before another read of the same name starts.
 * Refresh closes the tables, and the next read opens its own again.
 */
#include "documents/line_source.h"

#include <algorithm>

#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The values are copied out, so the row stays good after the cursor moves on.
TSalesRow RowOf(TCTable& Table) {
  TSalesRow row;
  for (int i = 0; i < Table.Fields().Count(); ++i) {
    TField* field = Table.Fields()[i];
    row.Set(field->FieldName(), field->AsVariant());
  }
  return row;
}

std::string TextOf(TCTable& Table, const char* Field) { return ufTrimStr(Table.FieldByName(Field)->AsString()); }

}  // namespace

TTableLineSource::TTableLineSource(std::function<void(TCTable&)> Bind)
    : bind_(std::move(Bind)), owner_(std::make_unique<TComponent>(nullptr)) {}

// The tables are closed while owner_ and tables_ still exist; an exception leaving a destructor
// would end the program.
TTableLineSource::~TTableLineSource() {
  try {
    Refresh();
  } catch (...) {
    // A destructor reports nothing.
  }
}

void TTableLineSource::Refresh() {
  for (auto& [name, table] : tables_) table->Close();
}

// Name is the cache key, and what follows a bar only tells entries apart: "INVODT.DB|history"
// opens INVODT.DB through a second table object with a cursor of its own.
TCTable& TTableLineSource::Table(const std::string& Name, const std::string& Index) {
  TCTable* table = nullptr;
  for (auto& [name, t] : tables_) {
    if (name == Name) table = t;
  }
  if (table == nullptr) {
    table = new TCTable(owner_.get());
    if (bind_) {
      bind_(*table);
    } else {
      table->SetDatabaseName("Norvikdbase");
    }
    table->SetTableName(Name.substr(0, Name.find('|')));
    tables_.emplace_back(Name, table);
  }
  if (!table->Active()) table->Open();
  // Set on each call, since the last read may have left another index: INVENTOR.DB is read both by
  // part number and by item key.
  table->SetIndexName(Index);
  return *table;
}

std::optional<TSalesRow> TTableLineSource::FindItem(const std::string& PartNo) {
  const std::string number = ufTrimStr(PartNo);
  if (number.empty()) return std::nullopt;
  TCTable& items = Table("INVENTOR.DB", "byPART_NO");
  // The row found is compared again, so a hit on a different part number counts as unknown.
  if (!items.FindKey({Variant(number)}) || !SameText(TextOf(items, "PART_NO"), number)) return std::nullopt;
  return RowOf(items);
}

std::optional<TSalesRow> TTableLineSource::ItemById(const std::string& InventId) {
  TCTable& items = Table("INVENTOR.DB", "");
  if (InventId.empty() || !items.FindKey({Variant(InventId)})) return std::nullopt;
  return RowOf(items);
}

Currency TTableLineSource::HistoryPrice(const std::string& CustId, const std::string& PartNo) {
  if (CustId.empty() || PartNo.empty()) return Currency(0);
  TCTable& lines = Table("INVODT.DB", "byHistory");
  // The key leads to the first row of this customer and part, and the loop ends where either
  // changes. The first INVOICE row wins: a credit row at 80 followed by invoices at 95 and 90
  // gives 95.
  if (!lines.FindKey({Variant(CustId), Variant(PartNo)})) return Currency(0);
  for (; !lines.Eof(); lines.Next()) {
    if (TextOf(lines, "CUST_ID") != ufTrimStr(CustId) || !SameText(TextOf(lines, "PART_NO"), ufTrimStr(PartNo))) break;
    if (SameText(TextOf(lines, "TRAN_TYPE"), "INVOICE")) {
      return Currency::FromDouble(lines.FieldByName("UNIT_PRICE")->AsFloat());
    }
  }
  return Currency(0);
}

std::vector<std::pair<std::string, double>> TTableLineSource::OnHandRows(const std::string& InventId) {
  std::vector<std::pair<std::string, double>> rows;
  TCTable& stock = Table("WHDT.DB", "cpWH_PART_ID");
  if (InventId.empty() || !stock.FindKey({Variant(InventId)})) return rows;
  // The key named only the item, so the walk stops where the next item begins. InventId must come
  // trimmed, as it is compared with trimmed text.
  for (; !stock.Eof() && TextOf(stock, "INVENT_ID") == InventId; stock.Next()) {
    rows.emplace_back(TextOf(stock, "WH_NO"), stock.FieldByName("QTY_ONHAND")->AsFloat());
  }
  return rows;
}

double TTableLineSource::ItemOnHand(const std::string& InventId) {
  double total = 0;
  for (const auto& row : OnHandRows(InventId)) total += row.second;
  return total;
}

double TTableLineSource::WarehouseOnHand(const std::string& InventId, const std::string& WhhdId) {
  TCTable& stock = Table("WHDT.DB", "cpWH_PART_ID");
  // Item and warehouse together lead to a single row of the index that OnHandRows enters by item
  // alone.
  if (!stock.FindKey({Variant(InventId), Variant(WhhdId)})) return 0;
  return stock.FieldByName("QTY_ONHAND")->AsFloat();
}

std::string TTableLineSource::WarehouseNo(const std::string& WhhdId) {
  TCTable& warehouses = Table("WHHD.DB", "");
  return warehouses.FindKey({Variant(WhhdId)}) ? TextOf(warehouses, "WH_NO") : std::string();
}

std::string TTableLineSource::WarehouseId(const std::string& WhNo) {
  TCTable& warehouses = Table("WHHD.DB", "byWH_NO");
  if (!warehouses.FindKey({Variant(WhNo)}) || !SameText(TextOf(warehouses, "WH_NO"), ufTrimStr(WhNo))) return {};
  return TextOf(warehouses, "WHHD_ID");
}

double TTableLineSource::TaxRate(const std::string& TaxCode) {
  TCTable& taxes = Table("TAX.DB", "byTAX_CODE");
  if (TaxCode.empty() || !taxes.FindKey({Variant(TaxCode)})) return 0;
  return taxes.FieldByName("TAX_RATE")->AsFloat();
}

std::vector<std::vector<std::string>> TTableLineSource::ListRows(const std::string& Table,
                                                                 const std::string& Index,
                                                                 const std::vector<std::string>& Fields) {
  TCTable& table = this->Table(Table, Index);
  std::vector<TField*> fields;
  // A missing field keeps its place as a null pointer and gives an empty text below, so the
  // columns stay lined up with Fields.
  for (const std::string& name : Fields) fields.push_back(table.FindField(name));
  std::vector<std::vector<std::string>> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::vector<std::string> row;
    for (TField* field : fields) row.push_back(field == nullptr ? std::string() : ufTrimStr(field->AsString()));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<TSalesRow> TTableLineSource::PriceHistory(const std::string& CustId, const std::string& InventId) {
  std::vector<TSalesRow> rows;
  TCTable& lines = Table("INVODT.DB|history", "cpInveDate");
  if (InventId.empty() || !lines.FindKey({Variant(InventId)})) return rows;
  for (; !lines.Eof() && TextOf(lines, "INVENT_ID") == InventId; lines.Next()) {
    // The search key names only the item, so another customer's row is skipped and does not end
    // the walk.
    if (TextOf(lines, "CUST_ID") == CustId && SameText(TextOf(lines, "TRAN_TYPE"), "INVOICE")) {
      rows.push_back(RowOf(lines));
    }
  }
  return rows;
}

std::vector<TSalesRow> TTableLineSource::ShipTos(const std::string& CustId) {
  std::vector<TSalesRow> rows;
  TCTable& shipTos = Table("SHIPTO.DB", "");
  for (shipTos.First(); !shipTos.Eof(); shipTos.Next()) {
    if (TextOf(shipTos, "CUST_ID") == CustId) rows.push_back(RowOf(shipTos));
  }
  // Ship-tos with equal descriptions keep the order in which they were read.
  std::stable_sort(rows.begin(), rows.end(), [](const TSalesRow& A, const TSalesRow& B) {
    return CompareText(A.Text("SHIPTO_DESC"), B.Text("SHIPTO_DESC")) < 0;
  });
  return rows;
}

}  // namespace norvik
