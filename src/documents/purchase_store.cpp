/*
 * Creates, loads, saves, cancels and deletes purchase documents, and answers the lookups their
 * dialogs need: open orders, past prices and received lines. Save carries a document's effects
 * into stock, item costs, order lines and the vendor's balance within one transaction, by taking
 * the stored version's effects out and putting the edited version's in; Delete only takes out.
 * Both go through MoveLines and MoveOrderLines, whose Sign gives the direction. ImportOrders links
 * a receiving to its order lines through PODT_ID and IMPORTED, which a later save reads to update
 * the quantities on those orders.
 */
#include "documents/purchase_store.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "common/counters.h"
#include "common/money.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

using TPurchaseStockKey = std::pair<std::string, std::string>;  // INVENT_ID, WHHD_ID
using TNewStockIds = std::vector<std::pair<TPurchaseStockKey, std::string>>;

TDocTables PurchaseTables(const TPurchaseKindDef& Def) { return ufPurchaseTables(Def); }

std::string Trimmed(const TDocRow& Row, const char* Field) { return ufTrimStr(Row.Text(Field)); }

// Whether a line moves stock and costs as it did when saved: same item,
// warehouse, quantity, amount and price at the same rates.
bool SameEffect(const TDocRow& Stored, const TDocRow& StoredHeader, const TDocRow& Line, const TDocRow& Header) {
  // Quantities, prices and rates are doubles and compare within a tolerance, while money compares
  // exactly. The rate and currency belong to the header, so changing the rate from 1.0 to 1.1
  // makes each line differ even when no line was edited, and Save then recosts them all.
  return Trimmed(Stored, "INVENT_ID") == Trimmed(Line, "INVENT_ID") &&
         Trimmed(Stored, "WHHD_ID") == Trimmed(Line, "WHHD_ID") &&
         std::fabs(Stored.Number("QTY") - Line.Number("QTY")) < 1e-9 &&
         Stored.Money("EXT_PRICE") == Line.Money("EXT_PRICE") &&
         std::fabs(Stored.Number("UNIT_PRICE") - Line.Number("UNIT_PRICE")) < 1e-9 &&
         std::fabs(ufPurchaseExchangeFactor(StoredHeader) - ufPurchaseExchangeFactor(Header)) < 1e-12 &&
         Trimmed(StoredHeader, "CUR_ID") == Trimmed(Header, "CUR_ID");
}

// Compares the key text exactly, without trimming. The pointer refers into Lines, so it holds only
// until that vector changes. In Save a null result means the line was added or removed since the
// last save.
const TDocRow* FindLine(const std::vector<TDocRow>& Lines, const char* LineKey, const std::string& Key) {
  for (const TDocRow& line : Lines) {
    if (line.Text(LineKey) == Key) return &line;
  }
  return nullptr;
}

}  // namespace

TDocTables ufPurchaseTables(const TPurchaseKindDef& Def) { return ufKindTables(Def, "VEND_NAME"); }

TPurchaseStore::TPurchaseStore(TDocumentStoreEnv Env) : TDocumentStore(std::move(Env), "RECEHD.DB") {}

bool TPurchaseStore::ufDocumentNoExists(const TPurchaseDocument& Doc) {
  return NumberExists(PurchaseTables(Doc.Def()), Doc.Number(), Doc.Key());
}

TStoreResult TPurchaseStore::NewDocument(TPurchaseKind Kind, TPurchaseDocument& Doc) {
  return NewDocumentOf(Kind, ufPurchaseKind(Kind).RightsName, Doc,
                       [](TPurchaseDocument& D) { upPurchaseHeaderDefaults(D, Now()); });
}

TStoreResult TPurchaseStore::NewLine(TPurchaseDocument& Doc, TDocRow*& Line) {
  return NewLineOf(Doc, Line, [&] { return ufNewPurchaseLine(Doc, Now()); });
}

TStoreResult TPurchaseStore::Load(TPurchaseKind Kind, std::string_view Key, TPurchaseDocument& Doc) {
  return LoadOf(PurchaseTables(ufPurchaseKind(Kind)), Kind, Key, Doc, [](TPurchaseDocument& Loaded) {
    // While it is edited the applied amount is what its payments took.
    Loaded.Header.Set("APPL_AMT", Loaded.Header.Money("TOTAL") - Loaded.Header.Money("BALANCE"));
  });
}

TStoreResult TPurchaseStore::SelectVendor(TPurchaseDocument& Doc, std::string_view Name) {
  try {
    TCTable& vendors = Table("VENDOR.DB|name");
    vendors.SetIndexName("byVend_Name");
    if (!vendors.FindKey({Variant(std::string(Name))})) {
      // An unknown name still changes the document: the vendor entered before is cleared, so the
      // old vendor's data cannot remain beside a name that was not found.
      upClearVendor(Doc);
      return {TStoreRefusal::NotFound, T("Vendor not found.")};
    }
    TDocRow vendor;
    upReadTableRow(vendors, vendor);
    // Stays empty when the vendor has no currency or CUR.DB has no row for it. That is different
    // from a rate of zero, and upApplyVendor has to handle the missing case.
    std::optional<TCurrencyRates> rates;
    const std::string currency = ufTrimStr(vendor.Text("CUR_ID"));
    if (!currency.empty()) {
      TCTable& currencies = Table("CUR.DB");
      currencies.SetIndexName("");
      if (currencies.Locate("CUR_ID", Variant(currency), {})) {
        rates = TCurrencyRates{currencies.FieldByName("RATE_FR")->AsFloat(),
                               currencies.FieldByName("RATE_TO")->AsFloat()};
      }
    }
    upApplyVendor(Doc, vendor, rates);
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Adds QTY_ONHAND over the item's rows in WHDT.DB. The INVENT_ID index keeps those rows together,
// so the walk stops at the first other item. InventId must be passed trimmed because it is
// compared with trimmed text; an item without rows gives 0.
double TPurchaseStore::TotalOnHand(const std::string& InventId) {
  TCTable& stock = Table("WHDT.DB");
  stock.SetIndexName("INVENT_ID");
  double total = 0;
  if (stock.FindKey({Variant(InventId)})) {
    for (; !stock.Eof() && ufTrimStr(stock.FieldByName("INVENT_ID")->AsString()) == InventId; stock.Next()) {
      total += stock.FieldByName("QTY_ONHAND")->AsFloat();
    }
  }
  return total;
}

// Applies the lines to stock and item costs, with Sign 1 to put them in and -1 to take them out.
// Header must be the one the lines were saved or are being saved with, since its rates turn their
// amounts into home currency. NewStockIds holds the keys drawn for item and warehouse pairs that
// had no stock row; lines without an item are skipped.
void TPurchaseStore::MoveLines(const TPurchaseKindDef& Def, const TDocRow& Header, const std::vector<TDocRow>& Lines,
                               double Sign, const TNewStockIds& NewStockIds) {
  const int decimals = ufMoneyDecimals(TMoneyKind::UnitPrice);
  for (const TDocRow& line : Lines) {
    const std::string item = Trimmed(line, "INVENT_ID");
    if (item.empty()) continue;
    TCTable& items = Table("INVENTOR.DB");
    items.SetIndexName("");
    const bool known = items.FindKey({Variant(item)});
    const std::string warehouse = Trimmed(line, "WHHD_ID");
    // Sign reverses quantity and amount together. If the kind's delta for a line is 5 and its
    // EXT_PRICE is 50.00, taking it out gives a quantity of -5 and an amount of -50.00.
    const double qty = Sign * ufPurchaseStockDelta(Def, line.Number("QTY"));
    if (Def.Stock != TPurchaseStockRule::None && !warehouse.empty() && std::fabs(qty) >= 1e-9) {
      const double amount = Sign * line.Money("EXT_PRICE").ToDouble();
      // Only a known item with PART_TYPE "I" and a nonzero amount is averaged. The amount is
      // converted first: 50.00 at a factor of 1.2 enters the average as 60.
      if (Def.AverageCost && known && amount != 0 &&
          SameText(ufTrimStr(items.FieldByName("PART_TYPE")->AsString()), "I")) {
        // The average over all warehouses, taken before this movement;
        // a line taken out unwinds its share of it.
        const double onHand = TotalOnHand(item);
        TField* cost = items.FieldByName("UNIT_COST");
        const double average =
            ufMovingAverageCost(cost->AsFloat(), onHand, qty, amount * ufPurchaseExchangeFactor(Header), decimals);
        if (average != cost->AsFloat()) {
          items.Edit();
          cost->SetAsFloat(average);
          BeforeWrite("INVENTOR.DB");
          items.Post();
        }
      }
      // Remains empty when the stock row was already there as Save looked, and also on Delete,
      // which passes no new keys.
      std::string whdtId;
      for (const auto& [key, id] : NewStockIds) {
        if (key == TPurchaseStockKey{item, warehouse}) whdtId = id;
      }
      MoveStock(item, warehouse, qty, whdtId);
    }
    // This stands outside the stock test, so a line without a warehouse also sets PURC_COST. When
    // an item is on several lines the last one decides. Taking a line out leaves PURC_COST as it
    // is, because the cost before it is not kept.
    if (Def.LastPurchaseCost && Sign > 0) {
      TCTable& costs = Table("INVENTOR.DB");
      costs.SetIndexName("");
      if (costs.FindKey({Variant(item)})) {
        costs.Edit();
        costs.FieldByName("PURC_COST")->SetAsFloat(ufHomeUnitPrice(Header, line.Number("UNIT_PRICE")));
        BeforeWrite("INVENTOR.DB");
        costs.Post();
      }
    }
  }
}

void TPurchaseStore::MoveOrderLines(const TPurchaseKindDef& Def, const std::vector<TDocRow>& Lines, double Sign) {
  if (Def.OrderLines == TPurchaseOrderRule::None) return;
  for (const TDocRow& line : Lines) {
    const std::string source = Trimmed(line, "PODT_ID");
    const double qty = line.Number("QTY");
    if (source.empty() || qty == 0) continue;
    // Three cases choose the row and field: a kind that returns borrowed goods adds to QTY_RECE in
    // PODTLB.DB, a line imported from a borrowing ("BO") adds to QTY_INVO in the same table, and
    // other lines add to QTY_RECE in PODT.DB.
    const bool returned = Def.OrderLines == TPurchaseOrderRule::BorrowingReturned;
    const bool borrowed = returned || SameText(Trimmed(line, "IMPORTED"), "BO");
    const char* tableName = borrowed ? "PODTLB.DB" : "PODT.DB";
    const char* field = borrowed && !returned ? "QTY_INVO" : "QTY_RECE";
    TCTable& orders = Table(tableName);
    orders.SetIndexName("PODT_ID");
    if (!orders.FindKey({Variant(source)})) continue;  // a source line that is gone is skipped
    orders.Edit();
    TField* f = orders.FieldByName(field);
    f->SetAsFloat(f->AsFloat() + Sign * qty);
    BeforeWrite(tableName);
    orders.Post();
  }
}

TStoreResult TPurchaseStore::Save(TPurchaseDocument& Doc, const TPurchaseSaveWriter& AlsoWrite) {
  const TPurchaseKindDef& def = Doc.Def();
  const TDocTables tables = PurchaseTables(def);
  // A TStoreResult tests true on success, so the negated test is the refusal branch, here and in
  // the similar checks below.
  if (TStoreResult refused = CheckSave(def.RightsName, Doc.IsNew, Doc.DocDate()); !refused) return refused;
  // A refused or failed save leaves the header as it was.
  const TDocRow before = Doc.Header;
  try {
    // The transaction reads what the files hold, not what earlier reads kept.
    CloseAll();
    if (TStoreResult refused = CheckWarehouses(Doc.Lines); !refused) return refused;
    upRecalcPurchaseDocument(Doc);
    const std::string key = Doc.Key();
    // Keys are drawn before the transaction begins, and ID.DB is closed again ahead of it, so the
    // counters are not touched by the work inside.
    const std::string logId = DrawSaveKeys(Doc.Lines, def.LineKey, def.LineCounter, def.HeaderKey, key);
    TCTable& ids = Table("ID.DB", true);
    TNewStockIds newStockIds;
    if (def.Stock != TPurchaseStockRule::None) {
      TCTable& stock = Table("WHDT.DB");
      stock.SetIndexName("cpWH_PART_ID");
      for (const TDocRow& line : Doc.Lines) {
        const TPurchaseStockKey pair{Trimmed(line, "INVENT_ID"), Trimmed(line, "WHHD_ID")};
        if (pair.first.empty() || pair.second.empty()) continue;
        // Each missing pair gets one key however many lines use it. Two lines of item A in
        // warehouse W, with no stock row yet, draw a single WHDT_ID; a second key would have no
        // row to belong to.
        const bool drawn = std::any_of(newStockIds.begin(), newStockIds.end(),
                                       [&](const auto& Entry) { return Entry.first == pair; });
        if (!drawn && !stock.FindKey({Variant(pair.first), Variant(pair.second)})) {
          newStockIds.emplace_back(pair, ufGetNextNo(ids, "WHDT_ID"));
        }
      }
    }
    ids.Close();

    InTransaction([&] {
      TDocRow stored;
      std::vector<TDocRow> storedLines;
      const bool exists = ReadForSave(tables, def.DateField, Doc.IsNew, key, Doc.Number(), stored, storedLines);
      // What another workstation changed since the load refuses the save;
      // what the posting run wrote is kept.
      if (exists) CheckStoredSinceLoad(tables, Doc.Header, stored);

      // The payments entered on the document come first: what they apply is
      // settled against the balance the file holds.
      if (AlsoWrite) {
        const TSaveContext context = SaveContext(Doc.Header, exists ? &stored : nullptr, 1, tables);
        // The lambda has no result to return, so a refusal leaves as an exception. The handler
        // below restores the header and hands the same refusal to the caller.
        if (TStoreResult refused = AlsoWrite(Doc, context); !refused) throw EStoreRefusal(refused);
      }
      // Comes after the payments because they may change the header's amounts, and the flag is
      // decided by comparing the stored document with the final one.
      if (def.TakesPostFlag) {
        Doc.Header.Set("POST_FLAG", ufPostFlagAfterSave(exists ? &stored : nullptr, storedLines, Doc.Header,
                                                        Doc.Lines, def.LineKey, Doc.DocDate()));
      }
      // The balance in the file, not the one in memory, is the starting point for the vendor's
      // balance below; a new document starts from 0. OLD_BAL, in contrast, receives the new
      // balance.
      const Currency oldBalance = exists ? stored.Money("BALANCE") : Currency(0);
      Doc.Header.Set("OLD_BAL", Doc.Header.Money("BALANCE"));
      // Order quantities are always reversed in full and applied again, without the SameEffect
      // test. A line changed from 4 to 6 subtracts 4 and adds 6, so the order gains 2.
      MoveOrderLines(def, storedLines, -1);
      MoveOrderLines(def, Doc.Lines, 1);

      // Stock and costs move for the lines whose effect changed: the saved
      // version is taken out, the new one put in.
      std::vector<TDocRow> takenOut, putIn;
      // A removed line lands only in takenOut, an added one only in putIn, a changed one in both,
      // and an unchanged one in neither. Unchanged lines therefore leave the average cost alone
      // when, say, only a note was edited.
      for (const TDocRow& s : storedLines) {
        const TDocRow* now = FindLine(Doc.Lines, def.LineKey, s.Text(def.LineKey));
        if (now == nullptr || !SameEffect(s, stored, *now, Doc.Header)) takenOut.push_back(s);
      }
      for (const TDocRow& line : Doc.Lines) {
        const TDocRow* was = FindLine(storedLines, def.LineKey, line.Text(def.LineKey));
        if (was == nullptr || !SameEffect(*was, stored, line, Doc.Header)) putIn.push_back(line);
      }
      // The old lines go out first, at the stored header's rates, so the average is unwound with
      // the figures it was built from. In the other order the new lines would be averaged over
      // stock that still contains the old ones.
      MoveLines(def, stored, takenOut, -1, newStockIds);
      MoveLines(def, Doc.Header, putIn, 1, newStockIds);
      // Must follow MoveLines, which gives missing stock rows their new keys, and precede
      // WriteDocument, so the location is stored with the line. A line without a matching row
      // keeps the location it had.
      if (def.Stock != TPurchaseStockRule::None) {
        // Lines take their warehouse row's bin location.
        TCTable& stock = Table("WHDT.DB");
        stock.SetIndexName("cpWH_PART_ID");
        for (TDocRow& line : Doc.Lines) {
          if (stock.FindKey({Variant(Trimmed(line, "INVENT_ID")), Variant(Trimmed(line, "WHHD_ID"))})) {
            line.Set("LOCATION", stock.FieldByName("LOCATION")->AsString());
          }
        }
      }

      // A saved document keeps what its payments applied as TOTAL - BALANCE.
      const Currency applied = Doc.Header.Money("APPL_AMT");
      // Zero only for the write: the amount is put back right after, so the document can go on
      // being edited. If the write throws, the handler restores it with the whole header.
      Doc.Header.Set("APPL_AMT", Currency(0));
      WriteDocument(tables, exists, Doc.Header, Doc.Lines, storedLines);
      Doc.Header.Set("APPL_AMT", applied);

      if (def.MovesVendorBalance) {
        MoveBalanceAfterSave("VENDOR.DB", "VEND_ID", exists, stored, Doc.Header, oldBalance);
      }
      WriteAudit(tables, Doc.Header, exists ? "Edit" : "Add", logId);
    });
  } catch (const EStoreRefusal& refusal) {
    Doc.Header = before;
    return refusal.result;
  } catch (const std::exception& error) {
    Doc.Header = before;
    return Failure(error);
  }
  upRememberDocumentAmounts(Doc.Header);
  // Reached only when the transaction has succeeded. From here the next save treats the document
  // as an edit of a stored one.
  Doc.IsNew = false;
  return {};
}

TStoreResult TPurchaseStore::Cancel(TPurchaseDocument& Doc) {
  // Reloading goes through this class's Load, so APPL_AMT is derived again from the stored
  // balance.
  return CancelOf(Doc, [this](TPurchaseKind Kind, const std::string& Key, TPurchaseDocument& D) {
    return Load(Kind, Key, D);
  });
}

TStoreResult TPurchaseStore::Delete(TPurchaseDocument& Doc) {
  const TPurchaseKindDef& def = Doc.Def();
  const std::string key = Doc.Key();
  const TStoreResult deleted = DeleteStored(
      PurchaseTables(def), def.RightsName, def.DateField, Doc.IsNew, key, true,
      [&](const TDocRow& Stored, const std::vector<TDocRow>& StoredLines) {
        if (def.LogsDeletion) {
          BeforeWrite("DELHIST.DB");
          upLogDeletion(Stored.Text("JOURHD_ID"), Stored.Text("JOUR_NO"), ProgramSettings().gUserId,
                        Stored.Text("IRS_NO"), "", "", Stored.Text(def.NumberField), key);
        }
        if (def.MovesVendorBalance) MovePartyBalance("VENDOR.DB", Stored.Text("VEND_ID"), -Stored.Money("BALANCE"));
        MoveLines(def, Stored, StoredLines, -1, {});
        MoveOrderLines(def, StoredLines, -1);
      });
  if (!deleted) return deleted;
  // Only a successful deletion empties Doc. The kind is set again because the fresh document would
  // otherwise lose it.
  Doc = TPurchaseDocument{};
  Doc.Kind = def.Kind;
  return {};
}

// Lists the lines of one order that still have something to receive, with the open quantity added
// to each copy as QTY_UNRECE. Errors are not caught here; OpenOrders and ImportOrders handle them
// in their own ways.
std::vector<TDocRow> TPurchaseStore::OpenOrderLines(const std::string& PohdId, bool Borrowing) {
  std::vector<TDocRow> open;
  TCTable& lines = Table(Borrowing ? "PODTLB.DB|open" : "PODT.DB|open");
  lines.Refresh();
  lines.SetIndexName("");
  if (PohdId.empty() || !lines.FindKey({Variant(PohdId)})) return open;
  for (; !lines.Eof() && lines.FieldByName("POHD_ID")->AsString() == PohdId; lines.Next()) {
    TDocRow line;
    upReadTableRow(lines, line);
    const double qty = ufOpenOrderQty(line, Borrowing);
    // A remainder such as 1e-12, left by floating-point arithmetic, counts as fully received, as
    // does a negative one.
    if (qty <= 1e-9) continue;
    line.Set("QTY_UNRECE", qty);
    open.push_back(std::move(line));
  }
  return open;
}

std::vector<TDocRow> TPurchaseStore::OpenOrders(const std::string& VendId, bool Borrowing) {
  std::vector<TDocRow> orders;
  try {
    TCTable& headers = Table(Borrowing ? "POHDLB.DB|open" : "POHD.DB|open");
    headers.Refresh();
    headers.SetIndexName("PO_NO");
    const char* kind = Borrowing ? "BORROW" : "PO";
    for (headers.First(); !headers.Eof(); headers.Next()) {
      // The cheap tests on kind and vendor come first, since the next check reads the lines of
      // each order that passes them. Walking by PO_NO gives the result in order of number.
      if (!SameText(ufTrimStr(headers.FieldByName("TRAN_TYPE")->AsString()), kind)) continue;
      if (ufTrimStr(headers.FieldByName("VEND_ID")->AsString()) != ufTrimStr(VendId)) continue;
      const std::string key = headers.FieldByName("POHD_ID")->AsString();
      if (OpenOrderLines(key, Borrowing).empty()) continue;
      orders.emplace_back();
      upReadTableRow(headers, orders.back());
    }
  } catch (const std::exception&) {
    // Nothing can be listed: the dialog says there is nothing open.
    CloseAll();
    orders.clear();
  }
  return orders;
}

TStoreResult TPurchaseStore::ImportOrders(TPurchaseDocument& Doc, const std::vector<std::string>& OrderKeys,
                                          bool Borrowing, const std::string& NotePrefix) {
  // Another kind of document, or an empty choice, counts as success and changes nothing. Otherwise
  // the imported lines replace the ones already entered.
  if (Doc.Kind != TPurchaseKind::Receiving || OrderKeys.empty()) return {};
  try {
    TCTable& headers = Table(Borrowing ? "POHDLB.DB|import" : "POHD.DB|import");
    headers.Refresh();
    headers.SetIndexName("");
    Doc.Lines.clear();
    std::string numbers;
    bool first = true;
    for (const std::string& orderKey : OrderKeys) {
      if (!headers.FindKey({Variant(orderKey)})) continue;
      TDocRow order;
      upReadTableRow(headers, order);
      if (first) {
        // The receiving takes the first order's header fields, keeping its
        // own key, number, date and kind.
        const TPurchaseKindDef& def = Doc.Def();
        for (const auto& [field, value] : order.Values()) {
          if (SameText(field, def.HeaderKey) || SameText(field, def.NumberField) || SameText(field, def.DateField) ||
              SameText(field, "NOTE")) {
            continue;
          }
          Doc.Header.Set(field, value);
        }
        // The loop above also copied the order's own totals. They are cleared here, and the
        // recalculation at the end works from the imported lines.
        for (const char* field : {"TAX_TOTAL", "Li_Tax_Total", "OLD_BAL", "SUBTOTAL", "TAX_ABLE", "TAX_EXEMPT",
                                  "APPL_AMT"}) {
          Doc.Header.Set(field, Currency(0));
        }
        // Needed after the copy, which brought over the order's own TRAN_TYPE. Later orders add
        // only their number and lines.
        Doc.Header.Set("TRAN_TYPE", Doc.Def().TranType);
        first = false;
      }
      numbers += ufTrimStr(order.Text("PO_NO")) + ", ";
      for (const TDocRow& open : OpenOrderLines(orderKey, Borrowing)) {
        TDocRow* line = nullptr;
        if (TStoreResult made = NewLine(Doc, line); !made) return made;
        // The copy brings PODT_ID along, which ties the line to its order. It also brings the
        // order's kind and quantities, so the settings below must come after it. With 4 still open
        // of 10 ordered, both QTY and QTY_ORDER become 4.
        for (const auto& [field, value] : open.Values()) {
          if (SameText(field, "QTY_UNRECE")) continue;
          line->Set(field, value);
        }
        line->Set("TRAN_TYPE", Doc.Def().TranType);
        line->Set("QTY", open.Number("QTY_UNRECE"));
        line->Set("QTY_ORDER", open.Number("QTY_UNRECE"));
        // MoveOrderLines reads this mark on save to choose between the purchase order and the
        // borrowing tables.
        line->Set("IMPORTED", Borrowing ? "BO" : "PO");
      }
    }
    // Drops the last separator: "A1, A2, " becomes "A1, A2". The length test covers the case where
    // no order was found.
    if (numbers.size() >= 2) numbers.resize(numbers.size() - 2);
    Doc.Header.Set("NOTE", NotePrefix + ": " + numbers);
    upRecalcPurchaseDocument(Doc);
    return {};
  } catch (const std::exception& error) {
    CloseAll();
    return Failure(error);
  }
}

std::vector<TDocRow> TPurchaseStore::HistoryPrices(const std::string& InventId) {
  std::vector<TDocRow> rows;
  // Blankness is tested on trimmed text, but the search and the loop use InventId as passed, so it
  // must match the stored text exactly.
  if (ufTrimStr(InventId).empty()) return rows;
  try {
    TCTable& lines = Table("RECEDT.DB|history");
    lines.Refresh();
    lines.SetIndexName("INVENT_ID");
    TCTable& vendors = Table("VENDOR.DB|history");
    vendors.Refresh();
    vendors.SetIndexName("");
    if (!lines.FindKey({Variant(InventId)})) return rows;
    for (; !lines.Eof() && lines.FieldByName("INVENT_ID")->AsString() == InventId; lines.Next()) {
      if (!SameText(ufTrimStr(lines.FieldByName("TRAN_TYPE")->AsString()), "RECEIVE")) continue;
      TDocRow row;
      upReadTableRow(lines, row);
      // Lines of a vendor that is gone are left out, as a join leaves them.
      if (!vendors.FindKey({Variant(row.Text("VEND_ID"))})) continue;
      row.Set("VEND_NAME", vendors.FieldByName("VEND_NAME")->AsString());
      rows.push_back(std::move(row));
    }
  } catch (const std::exception&) {
    CloseAll();
    rows.clear();
  }
  // Newest receivings first, then vendor, number and price ascending. Rows equal in all four keep
  // the order in which the table gave them.
  std::stable_sort(rows.begin(), rows.end(), [](const TDocRow& A, const TDocRow& B) {
    if (A.Date("RECE_DATE") != B.Date("RECE_DATE")) return A.Date("RECE_DATE") > B.Date("RECE_DATE");
    if (A.Text("VEND_NAME") != B.Text("VEND_NAME")) return A.Text("VEND_NAME") < B.Text("VEND_NAME");
    if (A.Text("RECE_NO") != B.Text("RECE_NO")) return A.Text("RECE_NO") < B.Text("RECE_NO");
    return A.Number("UNIT_PRICE") < B.Number("UNIT_PRICE");
  });
  return rows;
}

// Lists what was received against one order line, or what was returned against a borrowing line
// when Returns is set. An error gives an empty list, not a partial one.
std::vector<TReceivedLine> TPurchaseStore::ReceivedLines(const std::string& PodtId, bool Returns) {
  std::vector<TReceivedLine> received;
  if (ufTrimStr(PodtId).empty()) return received;
  try {
    TCTable& lines = Table(Returns ? "RECEDTLB.DB|podt" : "RECEDT.DB|podt");
    lines.Refresh();
    lines.SetIndexName("PODT_ID");
    if (!lines.FindKey({Variant(PodtId)})) return received;
    for (; !lines.Eof() && lines.FieldByName("PODT_ID")->AsString() == PodtId; lines.Next()) {
      TReceivedLine line;
      line.ReceNo = ufTrimStr(lines.FieldByName("RECE_NO")->AsString());
      line.ReceDate = lines.FieldByName("RECE_DATE")->AsDateTime();
      line.Qty = lines.FieldByName("QTY")->AsFloat();
      line.WhNo = ufTrimStr(lines.FieldByName("WH_NO")->AsString());
      const std::string desc = lines.FieldByName("PART_DESC")->AsString();
      // Keeps the first line of the description: "Bolt\r\nzinc" gives "Bolt". Without a line break
      // the search returns npos and the whole text is kept.
      line.PartDesc = desc.substr(0, desc.find_first_of("\r\n"));
      received.push_back(std::move(line));
    }
  } catch (const std::exception&) {
    CloseAll();
    received.clear();
  }
  return received;
}

}  // namespace norvik
