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

constexpr const char* kLockedMessage = "Record locked by another user.";

// A refusal found inside the transaction: rolls it back, then is reported.
class ERefusal : public EAbort {
 public:
  explicit ERefusal(TStoreResult Result) : result(std::move(Result)) {}
  TStoreResult result;
};

bool IsLockError(int Code) {
  return Code == kTableLocked || Code == kGeneralLockFailure || Code == kRecordInUse;
}

// The transaction of one database, whether its tables are bound by name or
// to an engine directory.
class TDirectoryTransaction {
 public:
  explicit TDirectoryTransaction(TCTable& Table)
      : database_(Table.Database()), directory_(database_ ? nullptr : Table.DataDirectory()) {}
  bool Active() const {
    return database_ ? database_->InTransaction() : directory_->InTransaction();
  }
  void Start() { database_ ? database_->StartTransaction() : directory_->StartTransaction(); }
  void Commit() { database_ ? database_->Commit() : directory_->Commit(true); }
  void Rollback() {
    try {
      database_ ? database_->Rollback() : directory_->Rollback();
    } catch (...) {
      // The failure that led here is the one reported.
    }
  }

 private:
  TTesselDatabase* database_;
  TDataDirectory* directory_;
};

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

std::string TimeText() { return TimeToStr(Now(), ProgramSettings().FormatSettings); }

}  // namespace

TSalesStore::TSalesStore(TSalesStoreEnv Env)
    : env_(std::move(Env)), owner_(std::make_unique<TComponent>(nullptr)) {}

TSalesStore::~TSalesStore() {
  try {
    CloseAll();
  } catch (...) {
    // A destructor reports nothing.
  }
}

std::string TSalesStore::T(const std::string& English) const {
  return env_.Translate ? env_.Translate(English) : English;
}

TCTable& TSalesStore::NewTable(std::string_view Name, bool IdDatabase) {
  auto* table = new TCTable(owner_.get());
  const std::string name(Name.substr(0, Name.find('|')));
  if (env_.Bind) {
    env_.Bind(*table, IdDatabase);
  } else {
    table->SetDatabaseName(IdDatabase ? kIdDatabaseName : std::string_view("Norvikdbase"));
  }
  table->SetTableName(name);
  tables_.emplace_back(std::string(Name), table);
  return *table;
}

// A table of the store by name, open; "NAME|purpose" names a second cursor.
TCTable& TSalesStore::Table(std::string_view Name, bool IdDatabase) {
  TCTable* table = nullptr;
  for (auto& [name, t] : tables_) {
    if (name == Name) table = t;
  }
  if (table == nullptr) table = &NewTable(Name, IdDatabase);
  if (!table->Active()) table->Open();
  return *table;
}

void TSalesStore::CloseAll() {
  for (auto& [name, table] : tables_) {
    if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
    table->Close();
  }
}

void upReadTableRow(TCTable& Table, TSalesRow& Row) {
  for (int i = 0; i < Table.Fields().Count(); ++i) {
    TField* field = Table.Fields()[i];
    Row.Set(field->FieldName(), field->AsVariant());
  }
}

void TSalesStore::ReadRow(TCTable& Table, TSalesRow& Row) { upReadTableRow(Table, Row); }

void TSalesStore::WriteRow(TCTable& Table, const TSalesRow& Row) { upWriteTableRow(Table, Row); }

void upWriteTableRow(TCTable& Table, const TSalesRow& Row) {
  for (int i = 0; i < Table.Fields().Count(); ++i) {
    TField* field = Table.Fields()[i];
    if (!Row.Has(field->FieldName())) continue;
    const Variant value = Row.Get(field->FieldName());
    if (value.IsEmpty()) continue;
    if (value.IsNull()) {
      field->Clear();
    } else {
      field->SetAsVariant(value);
    }
  }
}

void TSalesStore::BeforeWrite(std::string_view TableName) {
  if (env_.BeforeWrite) env_.BeforeWrite(std::string(TableName));
}

void TSalesStore::InTransaction(const std::function<void()>& Work) {
  TDirectoryTransaction company(Table("INVOHD.DB|tx"));
  TDirectoryTransaction ids(Table("AUDITLOG.DB", true));
  const bool ownCompany = !company.Active();
  const bool ownIds = !ids.Active();
  try {
    if (ownCompany) company.Start();
    try {
      if (ownIds) ids.Start();
    } catch (...) {
      if (ownCompany) company.Rollback();
      throw;
    }
    Work();
    if (ownCompany) company.Commit();
    if (ownIds) ids.Commit();
  } catch (...) {
    if (ownIds && ids.Active()) ids.Rollback();
    if (ownCompany && company.Active()) company.Rollback();
    // Cursors read what the files hold again.
    CloseAll();
    throw;
  }
}

TStoreResult TSalesStore::Failure(const std::exception& Error) {
  if (const auto* engine = dynamic_cast<const ETesselEngineError*>(&Error)) {
    if (IsLockError(engine->ErrorCode())) return {TStoreRefusal::Locked, T(kLockedMessage)};
  }
  return {TStoreRefusal::Failed, Error.what()};
}

bool TSalesStore::ReadStored(const TSalesKindDef& Def, const std::string& Key, TSalesRow& Header,
                             std::vector<TSalesRow>& Lines) {
  TCTable& headers = Table(Def.HeaderTable);
  headers.SetIndexName("");
  if (Key.empty() || !headers.FindKey({Variant(Key)}) ||
      !SameText(ufTrimStr(headers.FieldByName("TRAN_TYPE")->AsString()), Def.TranType)) {
    return false;
  }
  ReadRow(headers, Header);
  TCTable& lines = Table(Def.LineTable);
  lines.SetIndexName("");
  if (lines.FindKey({Variant(Key)})) {
    for (; !lines.Eof() && lines.FieldByName(Def.HeaderKey)->AsString() == Key; lines.Next()) {
      Lines.emplace_back();
      ReadRow(lines, Lines.back());
    }
  }
  return true;
}

bool TSalesStore::ufDocumentNoExists(const TSalesDocument& Doc) {
  const TSalesKindDef& def = Doc.Def();
  const std::string number = Doc.Number();
  TCTable& headers = Table(std::string(def.HeaderTable) + "|no");
  headers.SetIndexName(def.NumberIndex);
  if (!headers.FindKey({Variant(number)})) return false;
  for (; !headers.Eof() && headers.FieldByName(def.NumberField)->AsString() == number;
       headers.Next()) {
    // Invoices and credit memos share the table; each kind numbers its own.
    if (!SameText(ufTrimStr(headers.FieldByName("TRAN_TYPE")->AsString()), def.TranType)) continue;
    if (headers.FieldByName(def.HeaderKey)->AsString() != Doc.Key()) return true;
  }
  return false;
}

TStoreResult TSalesStore::NewDocument(TSalesKind Kind, TSalesDocument& Doc) {
  const TSalesKindDef& def = ufSalesKind(Kind);
  if (!ufHasModifyRight(def.RightsMenuName(), TRightAdd::AlsoAdd)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to add.")};
  }
  try {
    Doc = TSalesDocument{};
    Doc.Kind = Kind;
    TCTable& ids = Table("ID.DB", true);
    Doc.Header.Set(def.HeaderKey, ufGetNextNo(ids, def.HeaderCounter));
    const bool sequential = SameText(ProgramSettings().*def.NumberingSetting, "Sequential") ||
                            (ProgramSettings().*def.NumberingSetting).empty();
    Doc.Header.Set(def.NumberField, sequential ? ufGetNextNo(ids, def.NumberCounter)
                                               : ufGetNextDateNo(ids, def.NumberCounter));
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
    if (!ReadStored(loaded.Def(), std::string(Key), loaded.Header, loaded.Lines)) {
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
    ReadRow(customers, customer);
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

TStoreResult TSalesStore::CheckWarehouses(TSalesDocument& Doc) {
  if (!ProgramSettings().gMultipleWarehouse) return {};
  TCTable& warehouses = Table("WHHD.DB|no");
  warehouses.SetIndexName("byWH_NO");
  for (TSalesRow& line : Doc.Lines) {
    const std::string whNo = ufTrimStr(line.Text("WH_NO"));
    if (whNo.empty()) {
      if (SameText(ufTrimStr(line.Text("PART_TYPE")), "I")) {
        return {TStoreRefusal::WarehouseRequired, T("Please select a Warehouse for this item.")};
      }
      continue;
    }
    if (!warehouses.FindKey({Variant(whNo)})) {
      return {TStoreRefusal::UnknownWarehouse, T("Please select a Warehouse for this item.")};
    }
    line.Set("WHHD_ID", warehouses.FieldByName("WHHD_ID")->AsString());
  }
  return {};
}

std::string TSalesStore::MoveStock(const std::string& InventId, const std::string& WhhdId,
                                   double Delta, const std::string& WhdtId) {
  TCTable& stock = Table("WHDT.DB");
  stock.SetIndexName("cpWH_PART_ID");
  if (!stock.FindKey({Variant(InventId), Variant(WhhdId)})) {
    TCTable& items = Table("INVENTOR.DB");
    items.SetIndexName("");
    if (!items.FindKey({Variant(InventId)})) return {};  // no such item: nothing to move
    TSalesRow row;
    ReadRow(items, row);
    row.Set("QTY_ONHAND", 0.0);
    row.Set("WHHD_ID", WhhdId);
    row.Set("WHDT_ID", WhdtId);
    TCTable& warehouses = Table("WHHD.DB");
    warehouses.SetIndexName("");
    row.Set("WH_NO", warehouses.FindKey({Variant(WhhdId)})
                         ? warehouses.FieldByName("WH_NO")->AsString()
                         : std::string());
    row.Set("LOCATION", "");
    stock.Append();
    WriteRow(stock, row);
    BeforeWrite("WHDT.DB");
    stock.Post();
    if (!stock.FindKey({Variant(InventId), Variant(WhhdId)})) return {};
  }
  if (!SameText(ufTrimStr(stock.FieldByName("PART_TYPE")->AsString()), "I")) return {};
  stock.Edit();
  TField* onHand = stock.FieldByName("QTY_ONHAND");
  onHand->SetAsFloat(onHand->AsFloat() + Delta);
  BeforeWrite("WHDT.DB");
  stock.Post();
  return stock.FieldByName("LOCATION")->AsString();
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

void TSalesStore::MoveCustomerBalance(const std::string& CustId, Currency Delta) {
  if (CustId.empty() || Delta == Currency(0)) return;
  TCTable& customers = Table("CUSTOMER.DB");
  customers.SetIndexName("");
  if (!customers.FindKey({Variant(CustId)})) return;
  customers.Edit();
  TField* balance = customers.FieldByName("CURR_BAL");
  balance->SetAsCurrency(balance->AsCurrency() + Delta);
  BeforeWrite("CUSTOMER.DB");
  customers.Post();
}

void TSalesStore::WriteAudit(const TSalesKindDef& Def, const TSalesRow& Header, const char* Kind,
                             const std::string& LogId) {
  TCTable& audit = Table("AUDITLOG.DB", true);
  const std::string table(Def.HeaderTable);
  audit.Append();
  audit.FieldByName("LOG_ID")->SetAsString(LogId);
  audit.FieldByName("user_id")->SetAsString(ProgramSettings().gUserId);
  audit.FieldByName("log_time")->SetAsString(TimeText());
  audit.FieldByName("log_date")->SetAsDateTime(std::floor(Now()));
  audit.FieldByName("form_name")->SetAsString(T(Def.Caption));
  audit.FieldByName("type")->SetAsString(T(Kind));
  audit.FieldByName("table_name")->SetAsString(UpperCaseText(table.substr(0, table.find('.'))));
  audit.FieldByName("record_id")->SetAsString(Header.Text(Def.HeaderKey));
  audit.FieldByName("doc_no")->SetAsString(Header.Text(Def.NumberField));
  audit.FieldByName("note")->SetAsString(ufLeftStr(Header.Text("CUST_NAME"), 30) + ", " +
                                         ToString(Header.Money("TOTAL")));
  BeforeWrite("AUDITLOG.DB");
  audit.Post();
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
    if (TStoreResult refused = CheckWarehouses(Doc); !refused) return refused;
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
      const bool exists = ReadStored(def, key, stored, storedLines);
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
      // open year, is marked for the next posting ("" -> "0", "1" -> "2").
      std::string flag = exists ? stored.Text("POST_FLAG") : Doc.Header.Text("POST_FLAG");
      if (def.TakesPostFlag && ufTakesPostFlag(Doc.DocDate())) {
        bool changed = !exists;
        for (const char* field : {"TOTAL", "SUBTOTAL", "DISC_AMT", "TAX_RATE", "CHAR_AMT", "JOB_NO"}) {
          if (exists && stored.Text(field) != Doc.Header.Text(field)) changed = true;
        }
        std::set<std::string> keys;
        for (const TSalesRow& line : Doc.Lines) {
          const std::string lineKey = line.Text(def.LineKey);
          keys.insert(lineKey);
          auto old = std::find_if(storedLines.begin(), storedLines.end(), [&](const TSalesRow& s) {
            return s.Text(def.LineKey) == lineKey;
          });
          if (old == storedLines.end()) {
            changed = true;
            continue;
          }
          for (const char* field : {"PART_NO", "QTY", "UNIT_PRICE", "DISC_PCT"}) {
            if (old->Text(field) != line.Text(field)) changed = true;
          }
        }
        for (const TSalesRow& s : storedLines) {
          if (!keys.count(s.Text(def.LineKey))) changed = true;
        }
        if (changed) flag = ufRaisedPostFlag(flag);
      }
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
        const TSaveContext context{[this](std::string_view Name) -> TCTable& { return Table(Name); },
                                   [this](std::string_view Name) { BeforeWrite(Name); }};
        if (TStoreResult refused = AlsoWrite(Doc, context); !refused) throw ERefusal(refused);
      }

      // The header, then its lines carrying every field they share with it.
      TCTable& headers = Table(def.HeaderTable);
      if (exists) {
        headers.Edit();
      } else {
        headers.Append();
      }
      WriteRow(headers, Doc.Header);
      BeforeWrite(def.HeaderTable);
      headers.Post();
      TSalesRow full;
      ReadRow(headers, full);
      TCTable& lines = Table(def.LineTable);
      lines.SetIndexName("");
      std::set<std::string> keep;
      for (TSalesRow& line : Doc.Lines) {
        for (int i = 0; i < lines.Fields().Count(); ++i) {
          const std::string& name = lines.Fields()[i]->FieldName();
          if (full.Has(name)) line.Set(name, full.Get(name));
        }
        keep.insert(line.Text(def.LineKey));
      }
      for (const TSalesRow& s : storedLines) {
        const std::string lineKey = s.Text(def.LineKey);
        if (keep.count(lineKey)) continue;
        if (lines.FindKey({Variant(key), Variant(lineKey)})) {
          BeforeWrite(def.LineTable);
          lines.Delete();
        }
      }
      for (const TSalesRow& line : Doc.Lines) {
        if (lines.FindKey({Variant(key), Variant(line.Text(def.LineKey))})) {
          lines.Edit();
        } else {
          lines.Append();
        }
        WriteRow(lines, line);
        BeforeWrite(def.LineTable);
        lines.Post();
      }

      if (def.MovesCustomerBalance) {
        const std::string oldCustomer = exists ? stored.Text("CUST_ID") : std::string();
        const std::string customer = Doc.Header.Text("CUST_ID");
        if (exists && oldCustomer != customer) {
          MoveCustomerBalance(oldCustomer, -oldBalance);
          MoveCustomerBalance(customer, Doc.Header.Money("BALANCE"));
        } else {
          MoveCustomerBalance(customer, Doc.Header.Money("BALANCE") - oldBalance);
        }
      }
      WriteAudit(def, Doc.Header, exists ? "Edit" : "Add", logId);
      Doc.Header = std::move(full);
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
      if (!ReadStored(def, key, stored, storedLines)) {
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
      WriteAudit(def, stored, "Delete", logId);
      if (def.LogsDeletion) {
        BeforeWrite("DELHIST.DB");
        upLogDeletion(stored.Text("JOURHD_ID"), stored.Text("JOUR_NO"), ProgramSettings().gUserId,
                      stored.Text("IRS_NO"), stored.Text(def.NumberField), key, "", "");
      }
      if (def.MovesCustomerBalance) {
        MoveCustomerBalance(stored.Text("CUST_ID"), -stored.Money("BALANCE"));
      }
      std::map<TStockKey, double> moves;
      AddStock(moves, def, storedLines, -1);
      for (const auto& [pair, delta] : moves) {
        if (std::fabs(delta) >= 1e-9) MoveStock(pair.first, pair.second, delta, {});
      }
      MoveOrderLines(def, storedLines, -1);
      TCTable& lines = Table(def.LineTable);
      lines.SetIndexName("");
      while (lines.FindKey({Variant(key)})) {
        BeforeWrite(def.LineTable);
        lines.Delete();
      }
      TCTable& headers = Table(def.HeaderTable);
      headers.SetIndexName("");
      if (headers.FindKey({Variant(key)})) {
        BeforeWrite(def.HeaderTable);
        headers.Delete();
      }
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
