/*
 * Loads, saves and deletes sales documents together with what they move elsewhere: warehouse
 * stock, source order lines and the customer's balance. A save checks and draws keys first, then
 * opens one transaction that rereads the stored version, lets the receipts writer run, and books
 * the difference between stored and new lines. A delete books the stored version in reverse.
 * Refusals inside the save's transaction travel as exceptions and come back as results, with the
 * header put back. After success the document in memory becomes the baseline for the next change.
 */
#include "documents/sales_store.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

using ERefusal = EStoreRefusal;

TDocTables Tables(const TSalesKindDef& Def) { return ufSalesTables(Def); }

using TStockKey = std::pair<std::string, std::string>;  // INVENT_ID, WHHD_ID

// Net on-hand change per item and warehouse of Lines under Kind's rule.
void AddStock(std::map<TStockKey, double>& Moves, const TSalesKindDef& Kind,
              const std::vector<TSalesRow>& Lines, double Sign) {
  if (Kind.Stock == TStockRule::None) return;
  for (const TSalesRow& line : Lines) {
    const std::string item = ufTrimStr(line.Text("INVENT_ID"));
    const std::string warehouse = ufTrimStr(line.Text("WHHD_ID"));
    if (item.empty() || warehouse.empty()) continue;
    // Changes add up per item and warehouse, so several lines of one item yield one movement.
    // Called with 1 for the new lines and -1 for the stored ones, the map ends up holding the net
    // change.
    Moves[{item, warehouse}] += Sign * ufStockDelta(Kind, line.Number("QTY"));
  }
}

}  // namespace

TDocTables ufSalesTables(const TSalesKindDef& Def) { return ufKindTables(Def, "CUST_NAME"); }

TSalesStore::TSalesStore(TSalesStoreEnv Env) : TDocumentStore(std::move(Env), "INVOHD.DB") {}

bool TSalesStore::ufDocumentNoExists(const TSalesDocument& Doc) {
  return NumberExists(Tables(Doc.Def()), Doc.Number(), Doc.Key());
}

TStoreResult TSalesStore::NewDocument(TSalesKind Kind, TSalesDocument& Doc) {
  return NewDocumentOf(Kind, ufSalesKind(Kind).RightsMenuName(), Doc,
                       [](TSalesDocument& D) { upSalesHeaderDefaults(D, Now()); });
}

TStoreResult TSalesStore::NewLine(TSalesDocument& Doc, TSalesRow*& Line) {
  return NewLineOf(Doc, Line, [&] { return ufNewSalesLine(Doc, Now()); });
}

// Save stores APPL_AMT as 0 for kinds that move the customer's balance, so it is worked out again
// on load: TOTAL 100 with BALANCE 70 gives 30. OldLines is filled by line key, as it is after a
// save.
TStoreResult TSalesStore::Load(TSalesKind Kind, std::string_view Key, TSalesDocument& Doc) {
  return LoadOf(Tables(ufSalesKind(Kind)), Kind, Key, Doc, [](TSalesDocument& Loaded) {
    // While it is edited the applied amount is what its receipts took.
    Loaded.Header.Set("APPL_AMT", Loaded.Header.Money("TOTAL") - Loaded.Header.Money("BALANCE"));
    for (const TSalesRow& line : Loaded.Lines) Loaded.OldLines[line.Text(Loaded.Def().LineKey)] = ufOldLineOf(line);
  });
}

TStoreResult TSalesStore::SelectCustomer(TSalesDocument& Doc, std::string_view Name) {
  try {
    TCTable& customers = Table("CUSTOMER.DB|name");
    customers.SetIndexName("byCust_Name");
    if (!customers.FindKey({Variant(std::string(Name))})) {
      // An unknown name does not keep the previous customer: the document is cleared of it before
      // the refusal is returned.
      upClearCustomer(Doc);
      return {TStoreRefusal::NotFound, T("Customer not found.")};
    }
    TSalesRow customer;
    upReadTableRow(customers, customer);
    // Stays 0 when the customer has no SALE_ID or the salesman's row is not found.
    double commission = 0;
    if (!customer.Text("SALE_ID").empty()) {
      TCTable& reps = Table("SALESMAN.DB");
      reps.SetIndexName("");
      if (reps.FindKey({Variant(customer.Text("SALE_ID"))})) {
        commission = reps.FieldByName("COMM_RATE")->AsFloat();
      }
    }
    // Must come before the currency lookup, which reads CUR_ID from the header as it stands after
    // the customer is applied.
    upApplyCustomer(Doc, customer, std::nullopt, commission);
    const std::string currency = Doc.Header.Text("CUR_ID");
    if (!currency.empty()) {
      TCTable& currencies = Table("CUR.DB");
      currencies.SetIndexName("");
      if (currencies.Locate("CUR_ID", Variant(currency), {})) {
        Doc.Header.Set("RATE_FR", currencies.FieldByName("RATE_FR")->AsFloat());
        Doc.Header.Set("RATE_TO", currencies.FieldByName("RATE_TO")->AsFloat());
      }
    }
    // Lines entered before the customer was chosen would otherwise keep the earlier CUST_ID.
    for (TSalesRow& line : Doc.Lines) line.Set("CUST_ID", Doc.Header.Text("CUST_ID"));
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

// Adds Sign times each line's quantity to its source line. Returned lendings go to QTY_SHIP in
// SODTLB.DB, lines imported as "LE" to QTY_INVO in the same table, and the others to QTY_SHIP in
// SODT.DB. Lines without a source or with quantity 0 move nothing.
void TSalesStore::MoveOrderLines(const TSalesKindDef& Def, const std::vector<TSalesRow>& Lines,
                                 double Sign) {
  if (Def.OrderLines == TOrderLineRule::None) return;
  for (const TSalesRow& line : Lines) {
    const std::string source = ufTrimStr(line.Text("SODT_ID"));
    const double qty = line.Number("QTY");
    if (source.empty() || qty == 0) continue;
    const bool lending =
        Def.OrderLines == TOrderLineRule::LendingReturned || SameText(line.Text("IMPORTED"), "LE");
    const char* tableName = lending ? "SODTLB.DB" : "SODT.DB";
    const char* field =
        Def.OrderLines == TOrderLineRule::LendingReturned ? "QTY_SHIP" : (lending ? "QTY_INVO" : "QTY_SHIP");
    TCTable& orders = Table(tableName);
    orders.SetIndexName("SODT_ID");
    if (!orders.FindKey({Variant(source)})) continue;  // a source line that is gone is skipped
    orders.Edit();
    TField* f = orders.FieldByName(field);
    f->SetAsFloat(f->AsFloat() + Sign * qty);
    BeforeWrite(tableName);
    orders.Post();
  }
}

TStoreResult TSalesStore::Save(TSalesDocument& Doc, const TSaveWriter& AlsoWrite) {
  const TSalesKindDef& def = Doc.Def();
  if (TStoreResult refused = CheckSave(def.RightsMenuName(), Doc.IsNew, Doc.DocDate()); !refused) return refused;
  // A refused or failed save leaves the header as it was.
  const TSalesRow before = Doc.Header;
  try {
    // The transaction reads what the files hold, not what earlier reads kept.
    CloseAll();
    // Comes before any key is drawn, so a refused warehouse uses up no numbers.
    if (TStoreResult refused = CheckWarehouses(Doc.Lines); !refused) return refused;
    upRecalcSalesDocument(Doc);
    const std::string key = Doc.Key();
    // Keys for the lines and the audit row are drawn before the transaction starts, as are the
    // stock keys below, so the writes inside it find their keys ready.
    const std::string logId = DrawSaveKeys(Doc.Lines, def.LineKey, def.LineCounter, def.HeaderKey, key);
    TCTable& ids = Table("ID.DB", true);
    std::map<TStockKey, double> moves;
    // Holds only the new lines so far; the stored ones are subtracted inside the transaction, once
    // they have been read again.
    AddStock(moves, def, Doc.Lines, 1);
    std::map<TStockKey, std::string> newStockIds;
    {
      TCTable& stock = Table("WHDT.DB");
      stock.SetIndexName("cpWH_PART_ID");
      for (const auto& [pair, delta] : moves) {
        // A pair without a warehouse row gets a WHDT_ID now, which MoveStock receives later.
        if (!stock.FindKey({Variant(pair.first), Variant(pair.second)})) {
          newStockIds[pair] = ufGetNextNo(ids, "WHDT_ID");
        }
      }
    }
    ids.Close();

    InTransaction([&] {
      TSalesRow stored;
      std::vector<TSalesRow> storedLines;
      const bool exists =
          ReadForSave(Tables(def), def.DateField, Doc.IsNew, key, Doc.Number(), stored, storedLines);
      // What another workstation changed since the load refuses the save;
      // what the posting run wrote is kept.
      if (exists) CheckStoredSinceLoad(Tables(def), Doc.Header, stored);

      // The receipts entered on the document come first: what they apply is
      // settled against the balance the file holds.
      if (AlsoWrite) {
        const TSaveContext context = SaveContext(Doc.Header, exists ? &stored : nullptr,
                                                 def.Kind == TSalesKind::CreditMemo ? -1 : 1, Tables(def));
        // The lambda returns nothing, so a plain return would look like success to InTransaction.
        // Throwing leaves it, and the handler below hands the refusal back to the caller.
        if (TStoreResult refused = AlsoWrite(Doc, context); !refused) throw ERefusal(refused);
      }

      // The posting flag: a changed document of a posted kind, dated in the
      // open year, is marked for the next posting.
      const std::string flag =
          def.TakesPostFlag ? ufPostFlagAfterSave(exists ? &stored : nullptr, storedLines, Doc.Header, Doc.Lines,
                                                  def.LineKey, Doc.DocDate())
                            : (exists ? stored.Text("POST_FLAG") : Doc.Header.Text("POST_FLAG"));
      // Set after the receipts writer, so the comparison sees the header as the receipts left it.
      // Kinds that take no flag keep the stored value.
      Doc.Header.Set("POST_FLAG", flag);
      // Taken from the row just read, not from memory, so it is the balance on file right now; a
      // new document counts as 0.
      const Currency oldBalance = exists ? stored.Money("BALANCE") : Currency(0);
      // Also after the receipts, which may have moved BALANCE. ufCreditLimitExceeded later
      // subtracts this value as the part the customer's balance already contains.
      Doc.Header.Set("OLD_BAL", Doc.Header.Money("BALANCE"));

      // Stock and source order lines move by the difference to the saved version.
      AddStock(moves, def, storedLines, -1);
      // If a line went from quantity 5 to 8, only the movement for 3 is left here. If it changed
      // warehouse, the old pair is reversed in full and the new pair booked in full.
      for (const auto& [pair, delta] : moves) {
        // Sums of doubles rarely cancel exactly: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which must
        // not count as a movement.
        if (std::fabs(delta) < 1e-9) continue;
        // Pairs found only on stored lines were not looked up before the transaction, so they pass
        // an empty id.
        auto id = newStockIds.find(pair);
        const std::string location =
            MoveStock(pair.first, pair.second, delta, id == newStockIds.end() ? std::string() : id->second);
        // Lines that moved stock take the warehouse row's bin location.
        for (TSalesRow& line : Doc.Lines) {
          // An empty location leaves the line's own value alone, and so does a pair whose net
          // change was zero, as it never gets here.
          if (ufTrimStr(line.Text("INVENT_ID")) == pair.first && ufTrimStr(line.Text("WHHD_ID")) == pair.second &&
              !location.empty()) {
            line.Set("LOCATION", location);
          }
        }
      }
      // The stored quantities come off before the new ones go on, so a line changed from 4 to 6
      // raises its source by 2, and a removed line gives its quantity back.
      MoveOrderLines(def, storedLines, -1);
      MoveOrderLines(def, Doc.Lines, 1);

      // A document that moves the customer's balance keeps what its receipts
      // applied only as TOTAL - BALANCE: its APPL_AMT is stored 0.
      const Currency applied = Doc.Header.Money("APPL_AMT");
      if (def.MovesCustomerBalance) Doc.Header.Set("APPL_AMT", Currency(0));
      // The header, then its lines carrying every field they share with it.
      WriteDocument(Tables(def), exists, Doc.Header, Doc.Lines, storedLines);
      // Put back for further editing: with TOTAL 100 and 30 applied, the file holds APPL_AMT 0 and
      // BALANCE 70, while memory keeps 30.
      Doc.Header.Set("APPL_AMT", applied);

      if (def.MovesCustomerBalance) {
        MoveBalanceAfterSave("CUSTOMER.DB", "CUST_ID", exists, stored, Doc.Header, oldBalance);
      }
      WriteAudit(Tables(def), Doc.Header, exists ? "Edit" : "Add", logId);
    });
  } catch (const ERefusal& refusal) {
    Doc.Header = before;
    return refusal.result;
  } catch (const std::exception& error) {
    Doc.Header = before;
    return Failure(error);
  }
  // Reached only when the transaction went through. The amounts, IsNew and OldLines now describe
  // the saved state, against which the next change is measured.
  upRememberDocumentAmounts(Doc.Header);
  Doc.IsNew = false;
  // Cleared first, because keys of lines removed since the load would otherwise linger.
  Doc.OldLines.clear();
  for (const TSalesRow& line : Doc.Lines) Doc.OldLines[line.Text(def.LineKey)] = ufOldLineOf(line);
  return {};
}

TStoreResult TSalesStore::Cancel(TSalesDocument& Doc) {
  // Load is handed over so that a reload also rebuilds APPL_AMT and OldLines.
  return CancelOf(Doc, [this](TSalesKind Kind, const std::string& Key, TSalesDocument& D) { return Load(Kind, Key, D); });
}

TStoreResult TSalesStore::Delete(TSalesDocument& Doc) {
  const TSalesKindDef& def = Doc.Def();
  const std::string key = Doc.Key();
  // The callback works on the stored header and lines, so unsaved edits in Doc do not affect what
  // is reversed.
  const TStoreResult deleted = DeleteStored(
      Tables(def), def.RightsMenuName(), def.DateField, Doc.IsNew, key, false,
      [&](const TSalesRow& Stored, const std::vector<TSalesRow>& StoredLines) {
        if (def.LogsDeletion) {
          BeforeWrite("DELHIST.DB");
          upLogDeletion(Stored.Text("JOURHD_ID"), Stored.Text("JOUR_NO"), ProgramSettings().gUserId,
                        Stored.Text("IRS_NO"), Stored.Text(def.NumberField), key, "", "");
        }
        if (def.MovesCustomerBalance) {
          // A stored balance of 70 takes 70 off the customer, and a credit memo's negative balance
          // adds its amount back.
          MovePartyBalance("CUSTOMER.DB", Stored.Text("CUST_ID"), -Stored.Money("BALANCE"));
        }
        std::map<TStockKey, double> moves;
        AddStock(moves, def, StoredLines, -1);
        for (const auto& [pair, delta] : moves) {
          // No new stock id was prepared here, so an empty one is passed.
          if (std::fabs(delta) >= 1e-9) MoveStock(pair.first, pair.second, delta, {});
        }
        MoveOrderLines(def, StoredLines, -1);
      });
  // On a refusal Doc stays as it was, still open for editing.
  if (!deleted) return deleted;
  Doc = TSalesDocument{};
  // The fresh document carries a default kind, so the deleted one's kind is set again for whatever
  // is entered next.
  Doc.Kind = def.Kind;
  return {};
}

}  // namespace norvik
