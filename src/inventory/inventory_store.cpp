/*
 * Gives the inventory rules their access to the stock tables, plus the shared rounding, costing
 * and closing-date helpers. Tables are opened on first use and kept by name, so the methods work
 * together through cursor positions: FindItem and FindWarehouse select the records, then StockRow,
 * MoveStock and SetStock act on that pair. Writes are meant to run inside InTransaction, which
 * closes every cursor when the work throws. The environment's hooks for translation, auditing and
 * the moment before a write are optional.
 */
#include "inventory/inventory_store.h"

#include <exception>

#include "common/counters.h"
#include "common/date_text.h"
#include "common/rights.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

std::string ufFieldText(TCTable& Table, const char* Name) { return Table.FieldByName(Name)->AsString(); }
double ufFieldFloat(TCTable& Table, const char* Name) { return Table.FieldByName(Name)->AsFloat(); }

// Weights both costs by quantity: 4 on hand at 10 plus 2 at 16 gives (40 + 32) / 6 = 12. The total
// is rounded to 6 decimals before the zero test, so a tiny floating-point remainder is not used as
// a divisor. A zero total yields cost 0.
double ufMovingAverageCost(double Cost, double Q, double Price, double D) {
  const double total = Q + D;
  if (ufRoundTo(6, total) == 0) return 0;
  return ufRoundTo(ufMoneyDecimals(TMoneyKind::UnitPrice), (Cost * Q + Price * D) / total);
}

double ufRoundQty(double Qty) { return ufRoundTo(ufMoneyDecimals(TMoneyKind::Amount), Qty); }

TInventoryResult ufClosedDateCheck(TDateTime Date, int Row, const std::string& Field,
                                   const TTranslate& Translate) {
  if (!ufInClosedPeriod(Date)) return {};
  const std::string text = "Transaction date must be after the GL closing date.";
  // The date is added after translation, so the text looked up stays the same whatever the closing
  // date is.
  return TInventoryResult::Refused(Row, Field,
                                   (Translate ? Translate(text) : text) + " " +
                                       ufDateToText(ProgramSettings().gDateFormat, ProgramSettings().gGLClosingDate));
}

std::string ufQtyNote(const std::string& Type, double Qty) {
  return Type + "," + FloatToStr(Qty, ProgramSettings().FormatSettings);
}

TInventoryStore::TInventoryStore(TInventoryEnv Env)
    : env_(std::move(Env)), owner_(std::make_unique<TComponent>(nullptr)) {}

TInventoryStore::~TInventoryStore() {
  try {
    CloseAll();
  } catch (...) {
    // A destructor reports nothing.
  }
}

std::string TInventoryStore::T(const std::string& English) const {
  return env_.Translate ? env_.Translate(English) : English;
}

// Text after '|' names a separate cursor on the same file: "WHDT.DB|total" opens WHDT.DB with its
// own index, range and position. The list holds pointers, so a returned reference stays good when
// more tables are added.
TCTable& TInventoryStore::Table(std::string_view Name) {
  TCTable* table = nullptr;
  for (auto& [name, t] : tables_) {
    if (name == Name) table = t;
  }
  if (table == nullptr) {
    table = new TCTable(owner_.get());
    table->SetDatabaseName(Name.substr(0, 3) == "ID." ? kIdDatabaseName : std::string_view("Norvikdbase"));
    table->SetTableName(std::string(Name.substr(0, Name.find('|'))));
    tables_.emplace_back(std::string(Name), table);
  }
  // Tables closed by CloseAll stay in the list and are reopened here on their next use.
  if (!table->Active()) table->Open();
  return *table;
}

void TInventoryStore::CloseAll() {
  for (auto& [name, table] : tables_) {
    // Cancelling first drops a half-filled row instead of leaving it to the close.
    if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
    table->Close();
  }
}

// On success the INVENTOR.DB cursor stands on the item, and StockRow and OnHand read it from
// there. The cursor also moves when the item is found but refused for its type, so check the
// result before using the record. Countable additionally refuses type "S".
bool TInventoryStore::FindItem(const std::string& PartNo, bool Countable) {
  const std::string wanted = UpperCaseText(Trim(PartNo));
  if (wanted.empty()) return false;
  TCTable& items = Table("INVENTOR.DB");
  items.SetIndexName("byPART_NO");
  if (!items.FindKey({Variant(wanted)})) return false;
  const std::string type = Trim(ufFieldText(items, "PART_TYPE"));
  if (type == "B") return false;  // the beginning-balance item is the program's own
  return !(Countable && type == "S");
}

bool TInventoryStore::FindWarehouse(const std::string& WhNo) {
  const std::string wanted = Trim(WhNo);
  if (wanted.empty()) return false;
  TCTable& warehouses = Table("WHHD.DB");
  warehouses.SetIndexName("byWH_NO");
  return warehouses.FindKey({Variant(wanted)});
}

double TInventoryStore::TotalOnHand(const std::string& InventId) {
  // Uses its own cursor so that the range and index do not disturb the row other methods have
  // selected in WHDT.DB.
  TCTable& stock = Table("WHDT.DB|total");
  stock.SetIndexName("INVENT_ID");
  stock.SetRange({Variant(InventId)}, {Variant(InventId)});
  double sum = 0;
  for (stock.First(); !stock.Eof(); stock.Next()) sum += ufFieldFloat(stock, "QTY_ONHAND");
  stock.CancelRange();
  return sum;
}

// Returns 0 for an unknown item, an unknown warehouse or a missing stock row alike, so 0 does not
// prove that a row exists.
double TInventoryStore::OnHand(const std::string& WhNo, const std::string& PartNo) {
  if (!FindItem(PartNo, false) || !FindWarehouse(WhNo)) return 0;
  TCTable& stock = Table("WHDT.DB");
  stock.SetIndexName("cpWH_PART_ID");
  if (!stock.FindKey({Variant(ufFieldText(Table("INVENTOR.DB"), "INVENT_ID")),
                      Variant(ufFieldText(Table("WHHD.DB"), "WHHD_ID"))})) {
    return 0;
  }
  return ufFieldFloat(stock, "QTY_ONHAND");
}

// Needs the item and warehouse cursors already placed by FindItem and FindWarehouse. Returns true
// when it added the row with Qty, and false when the row existed, whose quantity is then
// untouched. Either way the WHDT.DB cursor ends on the row.
bool TInventoryStore::StockRow(double Qty) {
  TCTable& items = Table("INVENTOR.DB");
  TCTable& warehouses = Table("WHHD.DB");
  TCTable& stock = Table("WHDT.DB");
  stock.SetIndexName("cpWH_PART_ID");
  const std::string inventId = ufFieldText(items, "INVENT_ID");
  const std::string whhdId = ufFieldText(warehouses, "WHHD_ID");
  if (stock.FindKey({Variant(inventId), Variant(whhdId)})) return false;
  const std::string whdtId = NextId("WHDT_ID");
  stock.Append();
  stock.FieldByName("WHDT_ID")->SetAsString(whdtId);
  stock.FieldByName("WHHD_ID")->SetAsString(whhdId);
  stock.FieldByName("WH_NO")->SetAsString(ufFieldText(warehouses, "WH_NO"));
  stock.FieldByName("INVENT_ID")->SetAsString(inventId);
  stock.FieldByName("PART_NO")->SetAsString(ufFieldText(items, "PART_NO"));
  stock.FieldByName("PART_TYPE")->SetAsString(ufFieldText(items, "PART_TYPE"));
  stock.FieldByName("ASSEMBLY")->SetAsString(ufFieldText(items, "ASSEMBLY"));
  stock.FieldByName("QTY_ONHAND")->SetAsFloat(Qty);
  BeforeWrite("WHDT.DB");
  stock.Post();
  // Looks the new row up again so that callers can read it, as MoveStock does for LOCATION.
  stock.FindKey({Variant(inventId), Variant(whhdId)});
  return true;
}

// Returns the quantity before the move. With 10 on hand and Delta -3 it writes 7 and returns 10;
// with no row it adds one holding -3 and returns 0. Nothing here stops stock from going negative.
double TInventoryStore::MoveStock(double Delta, std::string* Location) {
  TCTable& stock = Table("WHDT.DB");
  double old = 0;
  if (!StockRow(Delta)) {
    old = ufFieldFloat(stock, "QTY_ONHAND");
    stock.Edit();
    stock.FieldByName("QTY_ONHAND")->SetAsFloat(old + Delta);
    BeforeWrite("WHDT.DB");
    stock.Post();
  }
  if (Location) *Location = ufFieldText(stock, "LOCATION");
  return old;
}

// Replaces the quantity instead of adding to it: 10 on hand set to 8 writes 8 and returns 10, from
// which a caller can work out the difference.
double TInventoryStore::SetStock(double Qty) {
  TCTable& stock = Table("WHDT.DB");
  double old = 0;
  if (!StockRow(Qty)) {
    old = ufFieldFloat(stock, "QTY_ONHAND");
    stock.Edit();
    stock.FieldByName("QTY_ONHAND")->SetAsFloat(Qty);
    BeforeWrite("WHDT.DB");
    stock.Post();
  }
  return old;
}

std::string TInventoryStore::NextId(std::string_view Key) {
  TCTable ids(nullptr);
  ids.SetDatabaseName(kIdDatabaseName);
  ids.SetTableName("ID.DB");
  return ufGetNextNo(ids, Key);
}

void TInventoryStore::InTransaction(const std::function<void()>& Work) {
  // This table is opened only to reach the database object; without one, Work runs with no
  // transaction around it.
  TCTable& anchor = Table("ADJUST.DB|tx");
  TTesselDatabase* database = anchor.Database();
  try {
    if (database) {
      upRunInTransaction(*database, Work);
    } else {
      Work();
    }
  } catch (...) {
    // Cursors read what the files hold again.
    CloseAll();
    // Rethrown so the caller learns of the failure; the tables reopen when next asked for.
    throw;
  }
}

void TInventoryStore::BeforeWrite(std::string_view TableName) {
  if (env_.BeforeWrite) env_.BeforeWrite(std::string(TableName));
}

void TInventoryStore::WriteAudit(const std::string& FormName, bool Added, const std::string& TableName,
                                 const std::string& RecordId, const std::string& DocNo,
                                 const std::string& Note) {
  if (env_.Audit) env_.Audit(FormName, T(Added ? "Add" : "Edit"), TableName, RecordId, DocNo, Note);
}

// Row -1 marks an error that belongs to no line, so the form shows the message without moving to
// another row.
TInventoryResult TInventoryStore::Failure(const std::exception& Error) {
  return TInventoryResult::Refused(-1, "", Error.what());
}

}  // namespace norvik
