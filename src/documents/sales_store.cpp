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

bool Blank(const std::string& Text) { return ufTrimStr(Text).empty(); }

using TStockKey = std::pair<std::string, std::string>;  // INVENT_ID, WHHD_ID

// Net on-hand change per item and warehouse of Lines under Kind's rule.
void AddStock(std::map<TStockKey, double>& Moves, const TSalesKindDef& Kind,
              const std::vector<TSalesRow>& Lines, double Sign) {
  if (Kind.Stock == TStockRule::None) return;
  for (const TSalesRow& line : Lines) {
    const std::string item = ufTrimStr(line.Text("INVENT_ID"));
    const std::string warehouse = ufTrimStr(line.Text("WHHD_ID"));
    if (item.empty() || warehouse.empty()) continue;
    Moves[{item, warehouse}] += Sign * ufStockDelta(Kind, line.Number("QTY"));
  }
}

}  // namespace

TDocTables ufSalesTables(const TSalesKindDef& Def) {
  return {Def.Caption, Def.TranType, Def.HeaderTable, Def.LineTable, Def.HeaderKey,
          Def.LineKey, Def.NumberField, Def.NumberIndex, "CUST_NAME"};
}

TSalesStore::TSalesStore(TSalesStoreEnv Env) : TDocumentStore(std::move(Env), "INVOHD.DB") {}

bool TSalesStore::ufDocumentNoExists(const TSalesDocument& Doc) {
  return NumberExists(Tables(Doc.Def()), Doc.Number(), Doc.Key());
}

TStoreResult TSalesStore::NewDocument(TSalesKind Kind, TSalesDocument& Doc) {
  const TSalesKindDef& def = ufSalesKind(Kind);
  if (!ufHasModifyRight(def.RightsMenuName(), TRightAdd::AlsoAdd)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to add.")};
  }
  try {
    Doc = TSalesDocument{};
    Doc.Kind = Kind;
    Doc.Header.Set(def.HeaderKey, ufGetNextNo(Table("ID.DB", true), def.HeaderCounter));
    Doc.Header.Set(def.NumberField, DrawNumber(def.NumberCounter, ProgramSettings().*def.NumberingSetting));
    upSalesHeaderDefaults(Doc, Now());
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TSalesStore::NewLine(TSalesDocument& Doc, TSalesRow*& Line) {
  try {
    TSalesRow line = ufNewSalesLine(Doc, Now());
    line.Set(Doc.Def().LineKey, ufGetNextNo(Table("ID.DB", true), Doc.Def().LineCounter));
    Doc.Lines.push_back(std::move(line));
    Line = &Doc.Lines.back();
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TSalesStore::Load(TSalesKind Kind, std::string_view Key, TSalesDocument& Doc) {
  try {
    TSalesDocument loaded;
    loaded.Kind = Kind;
    if (!ReadStored(Tables(loaded.Def()), std::string(Key), loaded.Header, loaded.Lines)) {
      return {TStoreRefusal::NotFound, T("Cannot drill down to seleted number.")};
    }
    loaded.IsNew = false;
    for (const TSalesRow& line : loaded.Lines) {
      loaded.OldLines[line.Text(loaded.Def().LineKey)] = ufOldLineOf(line);
    }
    Doc = std::move(loaded);
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TSalesStore::SelectCustomer(TSalesDocument& Doc, std::string_view Name) {
  try {
    TCTable& customers = Table("CUSTOMER.DB|name");
    customers.SetIndexName("byCust_Name");
    if (!customers.FindKey({Variant(std::string(Name))})) {
      upClearCustomer(Doc);
      return {TStoreRefusal::NotFound, T("Customer not found.")};
    }
    TSalesRow customer;
    upReadTableRow(customers, customer);
    double commission = 0;
    if (!customer.Text("SALE_ID").empty()) {
      TCTable& reps = Table("SALESMAN.DB");
      reps.SetIndexName("");
      if (reps.FindKey({Variant(customer.Text("SALE_ID"))})) {
        commission = reps.FieldByName("COMM_RATE")->AsFloat();
      }
    }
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
    for (TSalesRow& line : Doc.Lines) line.Set("CUST_ID", Doc.Header.Text("CUST_ID"));
    return {};
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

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
  if (!ufHasModifyRight(def.RightsMenuName(),
                        Doc.IsNew ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) {
    return {TStoreRefusal::NoRight, T(Doc.IsNew ? "You do not have the access right to add."
                                                : "You do not have the access right to modify.")};
  }
  const auto closed = [&] {
    return TStoreResult{TStoreRefusal::ClosedPeriod,
                        T("You cannot change this record.") + "\r" +
                            T("Transaction date is prior to GL closing date.")};
  };
  if (ufInClosedPeriod(Doc.DocDate())) return closed();
  try {
    // The transaction reads what the files hold, not what earlier reads kept.
    CloseAll();
    if (TStoreResult refused = CheckWarehouses(Doc.Lines); !refused) return refused;
    upRecalcSalesDocument(Doc);
    const std::string key = Doc.Key();
    // Keys come from the id database before the transaction: a failed save
    // leaves them used, never handed out twice.
    TCTable& ids = Table("ID.DB", true);
    for (TSalesRow& line : Doc.Lines) {
      if (Blank(line.Text(def.LineKey))) line.Set(def.LineKey, ufGetNextNo(ids, def.LineCounter));
      line.Set(def.HeaderKey, key);
    }
    const std::string logId = ufGetNextNo(ids, "LOG_ID");
    std::map<TStockKey, double> moves;
    AddStock(moves, def, Doc.Lines, 1);
    std::map<TStockKey, std::string> newStockIds;
    {
      TCTable& stock = Table("WHDT.DB");
      stock.SetIndexName("cpWH_PART_ID");
      for (const auto& [pair, delta] : moves) {
        if (!stock.FindKey({Variant(pair.first), Variant(pair.second)})) {
          newStockIds[pair] = ufGetNextNo(ids, "WHDT_ID");
        }
      }
    }
    ids.Close();

    InTransaction([&] {
      TSalesRow stored;
      std::vector<TSalesRow> storedLines;
      const bool exists = ReadStored(Tables(def), key, stored, storedLines);
      if (!Doc.IsNew && !exists) {
        throw ERefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      // Keys come from a counter, so a stored row of a new document's key is
      // this document, written by a save whose audit commit then failed.
      if (exists && ufInClosedPeriod(stored.Date(def.DateField))) throw ERefusal(closed());
      if (ufDocumentNoExists(Doc)) {
        throw ERefusal({TStoreRefusal::NumberExists,
                        T("No.") + " " + ufTrimStr(Doc.Number()) + " " + T("already exist.") +
                            "\r" + T("Please enter a different number.")});
      }

      // The posting flag: a changed document of a posted kind, dated in the
      // open year, is marked for the next posting.
      const std::string flag =
          def.TakesPostFlag ? ufPostFlagAfterSave(exists ? &stored : nullptr, storedLines, Doc.Header, Doc.Lines,
                                                  def.LineKey, Doc.DocDate())
                            : (exists ? stored.Text("POST_FLAG") : Doc.Header.Text("POST_FLAG"));
      Doc.Header.Set("POST_FLAG", flag);
      const Currency oldBalance = exists ? stored.Money("BALANCE") : Currency(0);
      Doc.Header.Set("OLD_BAL", Doc.Header.Money("BALANCE"));

      // Stock and source order lines move by the difference to the saved version.
      AddStock(moves, def, storedLines, -1);
      for (const auto& [pair, delta] : moves) {
        if (std::fabs(delta) < 1e-9) continue;
        auto id = newStockIds.find(pair);
        const std::string location =
            MoveStock(pair.first, pair.second, delta, id == newStockIds.end() ? std::string() : id->second);
        // Lines that moved stock take the warehouse row's bin location.
        for (TSalesRow& line : Doc.Lines) {
          if (ufTrimStr(line.Text("INVENT_ID")) == pair.first && ufTrimStr(line.Text("WHHD_ID")) == pair.second &&
              !location.empty()) {
            line.Set("LOCATION", location);
          }
        }
      }
      MoveOrderLines(def, storedLines, -1);
      MoveOrderLines(def, Doc.Lines, 1);

      if (AlsoWrite) {
        if (TStoreResult refused = AlsoWrite(Doc, SaveContext()); !refused) throw ERefusal(refused);
      }

      // The header, then its lines carrying every field they share with it.
      WriteDocument(Tables(def), exists, Doc.Header, Doc.Lines, storedLines);

      if (def.MovesCustomerBalance) {
        const std::string oldCustomer = exists ? stored.Text("CUST_ID") : std::string();
        const std::string customer = Doc.Header.Text("CUST_ID");
        if (exists && oldCustomer != customer) {
          MovePartyBalance("CUSTOMER.DB", oldCustomer, -oldBalance);
          MovePartyBalance("CUSTOMER.DB", customer, Doc.Header.Money("BALANCE"));
        } else {
          MovePartyBalance("CUSTOMER.DB", customer, Doc.Header.Money("BALANCE") - oldBalance);
        }
      }
      WriteAudit(Tables(def), Doc.Header, exists ? "Edit" : "Add", logId);
    });
  } catch (const ERefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
  Doc.IsNew = false;
  Doc.OldLines.clear();
  for (const TSalesRow& line : Doc.Lines) Doc.OldLines[line.Text(def.LineKey)] = ufOldLineOf(line);
  return {};
}

TStoreResult TSalesStore::Cancel(TSalesDocument& Doc) {
  const TSalesKindDef& def = Doc.Def();
  try {
    if (Doc.IsNew) {
      // The number drawn for the document goes back for the next one.
      ufSalvageLastNo("Set", Table("ID.DB", true), def.NumberCounter, Doc.Number());
      Doc = TSalesDocument{};
      Doc.Kind = def.Kind;
      return {};
    }
    return Load(def.Kind, Doc.Key(), Doc);
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TSalesStore::Delete(TSalesDocument& Doc) {
  const TSalesKindDef& def = Doc.Def();
  if (!ufHasDeleteRight(def.RightsMenuName())) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to delete.")};
  }
  if (Doc.IsNew) return {TStoreRefusal::NotFound, T("Record was deleted by another user.")};
  try {
    CloseAll();
    const std::string key = Doc.Key();
    const std::string logId = ufGetNextNo(Table("ID.DB", true), "LOG_ID");
    Table("ID.DB", true).Close();
    InTransaction([&] {
      TSalesRow stored;
      std::vector<TSalesRow> storedLines;
      if (!ReadStored(Tables(def), key, stored, storedLines)) {
        throw ERefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      // Each refusal says its own cause.
      if (ufInClosedPeriod(stored.Date(def.DateField))) {
        throw ERefusal({TStoreRefusal::ClosedPeriod, T("You cannot delete this record.") + "\r" +
                                                         T("Transaction date is prior to GL closing date.")});
      }
      if (stored.Money("TOTAL") != stored.Money("BALANCE")) {
        throw ERefusal({TStoreRefusal::HasPayments, T("This transaction had payments.") + "\r" +
                                                        T("Please delete the payments first.")});
      }
      WriteAudit(Tables(def), stored, "Delete", logId);
      if (def.LogsDeletion) {
        BeforeWrite("DELHIST.DB");
        upLogDeletion(stored.Text("JOURHD_ID"), stored.Text("JOUR_NO"), ProgramSettings().gUserId,
                      stored.Text("IRS_NO"), stored.Text(def.NumberField), key, "", "");
      }
      if (def.MovesCustomerBalance) {
        MovePartyBalance("CUSTOMER.DB", stored.Text("CUST_ID"), -stored.Money("BALANCE"));
      }
      std::map<TStockKey, double> moves;
      AddStock(moves, def, storedLines, -1);
      for (const auto& [pair, delta] : moves) {
        if (std::fabs(delta) >= 1e-9) MoveStock(pair.first, pair.second, delta, {});
      }
      MoveOrderLines(def, storedLines, -1);
      DeleteDocument(Tables(def), key);
    });
  } catch (const ERefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
  Doc = TSalesDocument{};
  Doc.Kind = def.Kind;
  return {};
}

}  // namespace norvik
