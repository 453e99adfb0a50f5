/*
 * Reads, checks, writes and deletes documents stored as a header row with line rows, and moves the
 * stock and party balances that follow from them. Tables are opened on first use and shared by
 * name, so their cursors are common state: WriteDocument edits the header row on which ReadStored
 * stopped. Checks that need a second position in a table use a name with a suffix and get their
 * own cursor. Work runs inside InTransaction, where a refusal is thrown so that the changes roll
 * back; the outer methods turn it into a TStoreResult.
 */
#include "documents/document_store.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "common/counters.h"
#include "common/money.h"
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
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kLockedMessage = "Record locked by another user.";

bool IsLockError(int Code) {
  return Code == kTableLocked || Code == kGeneralLockFailure || Code == kRecordInUse;
}

// The transaction of one database, whether its tables are bound by name or
// to an engine directory.
class TDirectoryTransaction {
 public:
  // The directory is asked for just when the table has no database, and the other methods choose
  // between the two by database_ being null. database_ must stay declared before directory_, whose
  // initializer reads it.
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

std::string TimeText() { return TimeToStr(Now(), ProgramSettings().FormatSettings); }

// What a row remembers of its load is kept under this prefix, a name no
// table has, so it is never written.
constexpr std::string_view kLoadedPrefix = "~LOADED:";

// The amounts of a document header that other workstations move: its
// receipts or payments change BALANCE, an edit of its lines TOTAL.
constexpr std::initializer_list<const char*> kDocumentAmounts = {"TOTAL", "BALANCE"};

}  // namespace

// A blank amount is remembered as 0, the same value Money later gives for a blank stored field, so
// the two compare equal.
void upRememberLoaded(TDocRow& Row, std::initializer_list<const char*> Fields) {
  for (const char* field : Fields) Row.Set(std::string(kLoadedPrefix) + field, Row.Money(field));
}

void upRememberDocumentAmounts(TDocRow& Header) { upRememberLoaded(Header, kDocumentAmounts); }

// Compares the remembered amounts, not the ones now in the row, which the user's own edits may
// have changed. Loaded with BALANCE 100 and stored now with 60, the row counts as changed. A row
// with nothing remembered, such as one never loaded, gives false.
bool ufChangedSinceLoad(const TDocRow& Row, const TDocRow& Stored) {
  for (const auto& [name, value] : Row.Values()) {
    if (name.compare(0, kLoadedPrefix.size(), kLoadedPrefix) != 0) continue;
    if (Stored.Money(std::string_view(name).substr(kLoadedPrefix.size())) != Row.Money(name)) return true;
  }
  return false;
}

// The stored values win over those in memory, so a save does not put back posting fields as they
// were at load. Fields the stored row lacks stay as they are in Row.
void upKeepPostingFields(TDocRow& Row, const TDocRow& Stored) {
  for (const char* field : kPostingOwnedFields) {
    if (Stored.Has(field)) Row.Set(field, Stored.Get(field));
  }
}

TStoreResult ufChangedRefusal(const std::function<std::string(const std::string&)>& Translate, const char* Caption,
                              const std::string& Number) {
  // Without a translator the English text is used. The phrases are translated one by one and the
  // number is joined in between, so it never passes through Translate.
  const auto t = [&](const std::string& English) { return Translate ? Translate(English) : English; };
  return {TStoreRefusal::Changed, t(Caption) + " " + t("No.") + " " + ufTrimStr(Number) + " " +
                                      t("was changed by another user since it was loaded.") + "\r" +
                                      t("Please load it again.")};
}

void upReadTableRow(TCTable& Table, TDocRow& Row) {
  for (int i = 0; i < Table.Fields().Count(); ++i) {
    TField* field = Table.Fields()[i];
    Row.Set(field->FieldName(), field->AsVariant());
  }
}

void upWriteTableRow(TCTable& Table, const TDocRow& Row) {
  for (int i = 0; i < Table.Fields().Count(); ++i) {
    TField* field = Table.Fields()[i];
    if (!Row.Has(field->FieldName())) continue;
    const Variant value = Row.Get(field->FieldName());
    // The row can hold a field with an Unassigned value, for which Has is true. That leaves the
    // table's field as it is, unlike Null, which clears it.
    if (value.IsEmpty()) continue;
    if (value.IsNull()) {
      field->Clear();
    } else {
      field->SetAsVariant(value);
    }
  }
}

// Decides the posting flag a saved document gets. It is raised for a new document, or when one of
// the compared header or line fields differs or a line was added or removed. Other edits keep the
// flag, as does a date for which ufTakesPostFlag is false.
std::string ufPostFlagAfterSave(const TDocRow* Stored, const std::vector<TDocRow>& StoredLines, const TDocRow& Header,
                                const std::vector<TDocRow>& Lines, const char* LineKey, TDateTime DocDate) {
  // For a stored document the flag comes from the table, since the copy in memory may be older.
  std::string flag = Stored ? Stored->Text("POST_FLAG") : Header.Text("POST_FLAG");
  if (!ufTakesPostFlag(DocDate)) return flag;
  bool changed = Stored == nullptr;
  for (const char* field : {"TOTAL", "SUBTOTAL", "DISC_AMT", "TAX_RATE", "CHAR_AMT", "JOB_NO"}) {
    // Values are compared as text, so a blank DISC_AMT against a 0 counts as a change.
    if (Stored && Stored->Text(field) != Header.Text(field)) changed = true;
  }
  std::set<std::string> keys;
  for (const TDocRow& line : Lines) {
    const std::string lineKey = line.Text(LineKey);
    keys.insert(lineKey);
    auto old = std::find_if(StoredLines.begin(), StoredLines.end(),
                            [&](const TDocRow& s) { return s.Text(LineKey) == lineKey; });
    if (old == StoredLines.end()) {
      changed = true;
      continue;
    }
    for (const char* field : {"PART_NO", "QTY", "UNIT_PRICE", "DISC_PCT"}) {
      if (old->Text(field) != line.Text(field)) changed = true;
    }
  }
  for (const TDocRow& s : StoredLines) {
    if (!keys.count(s.Text(LineKey))) changed = true;
  }
  return changed ? ufRaisedPostFlag(flag) : flag;
}

TDocumentStore::TDocumentStore(TDocumentStoreEnv Env, std::string CompanyTable)
    : env_(std::move(Env)), owner_(std::make_unique<TComponent>(nullptr)), companyTable_(std::move(CompanyTable)) {}

TDocumentStore::~TDocumentStore() {
  try {
    CloseAll();
  } catch (...) {
    // A destructor reports nothing.
  }
}

std::string TDocumentStore::T(const std::string& English) const {
  return env_.Translate ? env_.Translate(English) : English;
}

// The part of the name after '|' tells cursors apart and is not part of the file name:
// "WHHD.DB|no" opens WHHD.DB a second time, with its own index and position. The full name is kept
// in tables_ for the lookup. The table is created under owner_, and tables_ holds plain pointers.
TCTable& TDocumentStore::NewTable(std::string_view Name, bool IdDatabase) {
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

// The name must match exactly, suffix included. IdDatabase counts just at the first call for a
// name, when the table is bound. CloseAll closes tables without removing them, so a closed one is
// opened again here and its index has to be chosen by the caller before a search.
TCTable& TDocumentStore::Table(std::string_view Name, bool IdDatabase) {
  TCTable* table = nullptr;
  for (auto& [name, t] : tables_) {
    if (name == Name) table = t;
  }
  if (table == nullptr) table = &NewTable(Name, IdDatabase);
  if (!table->Active()) table->Open();
  return *table;
}

void TDocumentStore::CloseAll() {
  for (auto& [name, table] : tables_) {
    // A half-made edit or insert is dropped before closing, so nothing unfinished is left pending
    // in the table.
    if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
    table->Close();
  }
}

void TDocumentStore::BeforeWrite(std::string_view TableName) {
  if (env_.BeforeWrite) env_.BeforeWrite(std::string(TableName));
}

// Runs Work in a transaction on the company database and one on the id database, which holds the
// audit log. A transaction already active is joined: it is neither committed nor rolled back here,
// and its starter stays in charge. An exception from Work undoes what was started here and goes on
// to the caller.
void TDocumentStore::InTransaction(const std::function<void()>& Work) {
  TDirectoryTransaction company(Table(companyTable_ + "|tx"));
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
    // The two commits are separate, the company's first. If the second fails, the document is
    // already stored while its audit row is rolled back; ReadForSave allows for that state when
    // the save is tried again.
    if (ownCompany) company.Commit();
    if (ownIds) ids.Commit();
  } catch (...) {
    // The Active tests keep this from rolling back a transaction that never started or has already
    // been committed.
    if (ownIds && ids.Active()) ids.Rollback();
    if (ownCompany && company.Active()) company.Rollback();
    // Cursors read what the files hold again.
    CloseAll();
    throw;
  }
}

// Lock errors get their own refusal, so a caller can tell a busy record from a real failure. Other
// errors keep their own text, which is not translated.
TStoreResult TDocumentStore::Failure(const std::exception& Error) {
  if (const auto* engine = dynamic_cast<const ETesselEngineError*>(&Error)) {
    if (IsLockError(engine->ErrorCode())) return {TStoreRefusal::Locked, T(kLockedMessage)};
  }
  return {TStoreRefusal::Failed, Error.what()};
}

// The callbacks hold this store's address, so the context must not outlive the store. Each Audit
// call draws its own LOG_ID.
TSaveContext TDocumentStore::SaveContext() {
  TSaveContext context;
  context.Table = [this](std::string_view Name) -> TCTable& { return Table(Name); };
  context.BeforeWrite = [this](std::string_view Name) { BeforeWrite(Name); };
  context.Audit = [this](const TStoreAuditRow& Row) {
    WriteAudit(Row, ufGetNextNo(Table("ID.DB", true), "LOG_ID"));
  };
  return context;
}

// Document and Stored are kept as pointers and have to live as long as the context. The Changed
// refusal is built now, with the document number as it stands at this moment.
TSaveContext TDocumentStore::SaveContext(TDocRow& Document, const TDocRow* Stored, int Sign, const TDocTables& Def) {
  TSaveContext context = SaveContext();
  context.Document = &Document;
  context.Stored = Stored;
  context.Sign = Sign;
  context.Changed = ufChangedRefusal(env_.Translate, Def.Caption, Document.Text(Def.NumberField));
  return context;
}

// Has to run before the document is written and inside its transaction, as the refusal is thrown
// to undo the work. The amounts are compared first; the stored posting fields then replace those
// in Header.
void TDocumentStore::CheckStoredSinceLoad(const TDocTables& Def, TDocRow& Header, const TDocRow& Stored) {
  if (ufChangedSinceLoad(Header, Stored)) {
    throw EStoreRefusal(ufChangedRefusal(env_.Translate, Def.Caption, Header.Text(Def.NumberField)));
  }
  upKeepPostingFields(Header, Stored);
}

// False means no document of this kind under the key: a row of another TRAN_TYPE counts as absent,
// since kinds can share a table. Lines are added to what the vector holds, so it should come in
// empty. On success the header cursor stays on the row found, and WriteDocument depends on that.
bool TDocumentStore::ReadStored(const TDocTables& Def, const std::string& Key, TDocRow& Header,
                                std::vector<TDocRow>& Lines) {
  TCTable& headers = Table(Def.HeaderTable);
  headers.SetIndexName("");
  if (Key.empty() || !headers.FindKey({Variant(Key)}) ||
      !SameText(ufTrimStr(headers.FieldByName("TRAN_TYPE")->AsString()), Def.TranType)) {
    return false;
  }
  upReadTableRow(headers, Header);
  TCTable& lines = Table(Def.LineTable);
  lines.SetIndexName("");
  // Searching by the header key alone lands on the document's first line. Lines of one document
  // stand together in this index, so reading ends at the first other key.
  if (lines.FindKey({Variant(Key)})) {
    for (; !lines.Eof() && lines.FieldByName(Def.HeaderKey)->AsString() == Key; lines.Next()) {
      Lines.emplace_back();
      upReadTableRow(lines, Lines.back());
    }
  }
  return true;
}

bool TDocumentStore::NumberExists(const TDocTables& Def, const std::string& Number, const std::string& Key) {
  // A separate cursor, because the search changes index and position and would otherwise move the
  // header table off the row ReadStored found.
  TCTable& headers = Table(std::string(Def.HeaderTable) + "|no");
  headers.SetIndexName(Def.NumberIndex);
  if (!headers.FindKey({Variant(Number)})) return false;
  for (; !headers.Eof() && headers.FieldByName(Def.NumberField)->AsString() == Number; headers.Next()) {
    // Kinds that share a table each number their own documents.
    if (!SameText(ufTrimStr(headers.FieldByName("TRAN_TYPE")->AsString()), Def.TranType)) continue;
    // The document's own row is no duplicate: saving it again under the same number must pass.
    if (headers.FieldByName(Def.HeaderKey)->AsString() != Key) return true;
  }
  return false;
}

TStoreResult TDocumentStore::CheckWarehouses(std::vector<TDocRow>& Lines) {
  if (!ProgramSettings().gMultipleWarehouse) return {};
  TCTable& warehouses = Table("WHHD.DB|no");
  warehouses.SetIndexName("byWH_NO");
  for (TDocRow& line : Lines) {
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

std::string TDocumentStore::DrawNumber(const char* Counter, const std::string& Numbering) {
  TCTable& ids = Table("ID.DB", true);
  // An empty setting counts as sequential; text other than "Sequential", in any case, gives a
  // number by date.
  const bool sequential = SameText(Numbering, "Sequential") || Numbering.empty();
  return sequential ? ufGetNextNo(ids, Counter) : ufGetNextDateNo(ids, Counter);
}

std::string TDocumentStore::DrawNumber(const char* Counter, std::string TProgramSettings::*Numbering) {
  return DrawNumber(Counter, ProgramSettings().*Numbering);
}

std::string TDocumentStore::NextId(const char* Counter) { return ufGetNextNo(Table("ID.DB", true), Counter); }

void TDocumentStore::ReturnNumber(const char* Counter, const std::string& Number) {
  ufSalvageLastNo("Set", Table("ID.DB", true), Counter, Number);
}

TStoreResult TDocumentStore::Guarded(const std::function<TStoreResult()>& Work) {
  try {
    return Work();
  } catch (const std::exception& error) {
    return Failure(error);
  }
}

TStoreResult TDocumentStore::CheckModifyRight(const std::string& Rights, bool IsNew) {
  if (ufHasModifyRight(Rights, IsNew ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) return {};
  return {TStoreRefusal::NoRight,
          T(IsNew ? "You do not have the access right to add." : "You do not have the access right to modify.")};
}

TStoreResult TDocumentStore::ClosedPeriodRefusal(const char* Action) {
  return {TStoreRefusal::ClosedPeriod, T(Action) + "\r" + T("Transaction date is prior to GL closing date.")};
}

TStoreResult TDocumentStore::CheckSave(const std::string& Rights, bool IsNew, TDateTime DocDate) {
  // A TStoreResult tests true when nothing was refused, so !refused means there is a refusal to
  // pass on.
  if (TStoreResult refused = CheckModifyRight(Rights, IsNew); !refused) return refused;
  if (ufInClosedPeriod(DocDate)) return ClosedPeriodRefusal("You cannot change this record.");
  return {};
}

// Gives new lines their keys and ties each line to the header. A line that has a key keeps it,
// which lets WriteDocument find and edit its stored row instead of adding another. The value
// returned is the LOG_ID for the save's audit row, not a document key.
std::string TDocumentStore::DrawSaveKeys(std::vector<TDocRow>& Lines, const char* LineKey, const char* LineCounter,
                                         const char* HeaderKey, const std::string& Key) {
  TCTable& ids = Table("ID.DB", true);
  for (TDocRow& line : Lines) {
    if (ufTrimStr(line.Text(LineKey)).empty()) line.Set(LineKey, ufGetNextNo(ids, LineCounter));
    line.Set(HeaderKey, Key);
  }
  return ufGetNextNo(ids, "LOG_ID");
}

// Checks a save against what the tables hold now and throws on refusal, so it belongs inside
// InTransaction. Returns whether the header row exists, which is what WriteDocument takes as
// Exists.
bool TDocumentStore::ReadForSave(const TDocTables& Def, const char* DateField, bool IsNew, const std::string& Key,
                                 const std::string& Number, TDocRow& Stored, std::vector<TDocRow>& StoredLines) {
  const bool exists = ReadStored(Def, Key, Stored, StoredLines);
  if (!IsNew && !exists) {
    throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
  }
  // Keys come from a counter, so a stored row of a new document's key is
  // this document, written by a save whose audit commit then failed.
  if (exists && ufInClosedPeriod(Stored.Date(DateField))) {
    throw EStoreRefusal(ClosedPeriodRefusal("You cannot change this record."));
  }
  if (NumberExists(Def, Number, Key)) {
    throw EStoreRefusal({TStoreRefusal::NumberExists, T("No.") + " " + ufTrimStr(Number) + " " +
                                                          T("already exist.") + "\r" +
                                                          T("Please enter a different number.")});
  }
  return exists;
}

// With the same party just the difference moves: an old balance of 100 and a new one of 130 adds
// 30. With the party changed, the old one loses 100 and the new one gains 130. For a new document
// OldBalance has to be 0, so that its whole balance is added.
void TDocumentStore::MoveBalanceAfterSave(const char* PartyTable, const char* PartyField, bool Exists,
                                          const TDocRow& Stored, const TDocRow& Header, Currency OldBalance) {
  const std::string oldParty = Exists ? Stored.Text(PartyField) : std::string();
  const std::string party = Header.Text(PartyField);
  if (Exists && oldParty != party) {
    MovePartyBalance(PartyTable, oldParty, -OldBalance);
    MovePartyBalance(PartyTable, party, Header.Money("BALANCE"));
  } else {
    MovePartyBalance(PartyTable, party, Header.Money("BALANCE") - OldBalance);
  }
}

TStoreResult TDocumentStore::DeleteStored(
    const TDocTables& Def, const std::string& Rights, const char* DateField, bool IsNew, const std::string& Key,
    bool RoundTotal, const std::function<void(const TDocRow& Stored, const std::vector<TDocRow>& Lines)>& TakeBack) {
  if (!ufHasDeleteRight(Rights)) {
    return {TStoreRefusal::NoRight, T("You do not have the access right to delete.")};
  }
  if (IsNew) return {TStoreRefusal::NotFound, T("Record was deleted by another user.")};
  try {
    CloseAll();
    // The audit number is drawn, and the counter table closed, before the transaction starts, so a
    // refused deletion does not undo the draw and just leaves that number unused.
    const std::string logId = NextId("LOG_ID");
    Table("ID.DB", true).Close();
    InTransaction([&] {
      TDocRow stored;
      std::vector<TDocRow> storedLines;
      if (!ReadStored(Def, Key, stored, storedLines)) {
        throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
      }
      // Each refusal says its own cause.
      if (ufInClosedPeriod(stored.Date(DateField))) {
        throw EStoreRefusal(ClosedPeriodRefusal("You cannot delete this record."));
      }
      // BALANCE equals TOTAL while nothing has been paid: a total of 50 with a balance of 20 is
      // refused. RoundTotal rounds the total first, so a fraction that BALANCE lacks is not taken
      // for a payment.
      const Currency total = RoundTotal ? ufRoundMoney(stored.Money("TOTAL")) : stored.Money("TOTAL");
      if (total != stored.Money("BALANCE")) {
        throw EStoreRefusal({TStoreRefusal::HasPayments,
                             T("This transaction had payments.") + "\r" + T("Please delete the payments first.")});
      }
      WriteAudit(Def, stored, "Delete", logId);
      // TakeBack works from the rows read above and runs before they are deleted. Audit row,
      // reversal and deletion share the transaction, so an exception in one undoes them together.
      TakeBack(stored, storedLines);
      DeleteDocument(Def, Key);
    });
  } catch (const EStoreRefusal& refusal) {
    return refusal.result;
  } catch (const std::exception& error) {
    return Failure(error);
  }
  return {};
}

// Adds Delta, which may be negative, to an item's quantity in one warehouse and returns the stock
// row's LOCATION, or an empty string when nothing was moved. An item with no row in that warehouse
// gets one first; WhdtId is used just for that new row.
std::string TDocumentStore::MoveStock(const std::string& InventId, const std::string& WhhdId, double Delta,
                                      const std::string& WhdtId) {
  TCTable& stock = Table("WHDT.DB");
  stock.SetIndexName("cpWH_PART_ID");
  if (!stock.FindKey({Variant(InventId), Variant(WhhdId)})) {
    TCTable& items = Table("INVENTOR.DB");
    items.SetIndexName("");
    if (!items.FindKey({Variant(InventId)})) return {};  // no such item: nothing to move
    // The new row starts as a copy of the item, and upWriteTableRow takes from it the fields the
    // stock table has. Its quantity is set to 0 because Delta is added further down: a first move
    // of 5 ends at 5, whatever the item record says.
    TDocRow row;
    upReadTableRow(items, row);
    row.Set("QTY_ONHAND", 0.0);
    row.Set("WHHD_ID", WhhdId);
    row.Set("WHDT_ID", WhdtId);
    TCTable& warehouses = Table("WHHD.DB");
    warehouses.SetIndexName("");
    row.Set("WH_NO", warehouses.FindKey({Variant(WhhdId)}) ? warehouses.FieldByName("WH_NO")->AsString()
                                                           : std::string());
    row.Set("LOCATION", "");
    stock.Append();
    upWriteTableRow(stock, row);
    BeforeWrite("WHDT.DB");
    stock.Post();
    // Searched again so that the edit below works on the row just posted.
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

// A blank id, a zero Delta or an unknown party is passed over without an error, and no write takes
// place.
void TDocumentStore::MovePartyBalance(const char* PartyTable, const std::string& Id, Currency Delta) {
  if (Id.empty() || Delta == Currency(0)) return;
  TCTable& parties = Table(PartyTable);
  parties.SetIndexName("");
  if (!parties.FindKey({Variant(Id)})) return;
  parties.Edit();
  TField* balance = parties.FieldByName("CURR_BAL");
  balance->SetAsCurrency(balance->AsCurrency() + Delta);
  BeforeWrite(PartyTable);
  parties.Post();
}

void TDocumentStore::WriteAudit(const TDocTables& Def, const TDocRow& Header, const char* Kind,
                                const std::string& LogId) {
  // The note joins the first 30 characters of the party's name with the total, so the entry can
  // still be read after the document is deleted.
  WriteAudit({Def.Caption, Kind, Def.HeaderTable, Header.Text(Def.HeaderKey), Header.Text(Def.NumberField),
              ufLeftStr(Header.Text(Def.PartyName), 30) + ", " + ToString(Header.Money("TOTAL"))},
             LogId);
}

void TDocumentStore::WriteAudit(const TStoreAuditRow& Row, const std::string& LogId) {
  TCTable& audit = Table("AUDITLOG.DB", true);
  audit.Append();
  audit.FieldByName("LOG_ID")->SetAsString(LogId);
  audit.FieldByName("user_id")->SetAsString(ProgramSettings().gUserId);
  audit.FieldByName("log_time")->SetAsString(TimeText());
  // The whole part of a date value is the day and the fraction the time: 45000.75 is stored as
  // 45000. The time goes into log_time as text.
  audit.FieldByName("log_date")->SetAsDateTime(std::floor(Now()));
  audit.FieldByName("form_name")->SetAsString(T(Row.FormName));
  audit.FieldByName("type")->SetAsString(T(Row.Kind));
  // The extension is cut off, so "WHDT.DB" is logged as WHDT.
  audit.FieldByName("table_name")->SetAsString(UpperCaseText(Row.Table.substr(0, Row.Table.find('.'))));
  audit.FieldByName("record_id")->SetAsString(Row.RecordId);
  audit.FieldByName("doc_no")->SetAsString(Row.DocNo);
  audit.FieldByName("note")->SetAsString(Row.Note);
  BeforeWrite("AUDITLOG.DB");
  audit.Post();
}

// Writes the header, then removes stored lines no longer present, then edits or adds the rest. Key
// and line keys must already be filled, as DrawSaveKeys does for the lines.
void TDocumentStore::WriteDocument(const TDocTables& Def, bool Exists, TDocRow& Header, std::vector<TDocRow>& Lines,
                                   const std::vector<TDocRow>& StoredLines) {
  const std::string key = Header.Text(Def.HeaderKey);
  TCTable& headers = Table(Def.HeaderTable);
  if (Exists) {
    // There is no search here: the header cursor must still be on the row ReadStored found, or
    // another document would be overwritten.
    headers.Edit();
  } else {
    headers.Append();
  }
  upWriteTableRow(headers, Header);
  BeforeWrite(Def.HeaderTable);
  headers.Post();
  TDocRow full;
  // The posted row is read back so that full also has the fields Header did not hold. The lines
  // then take each field name they share with the header, replacing their own value, which keeps
  // copies such as TRAN_TYPE in step.
  upReadTableRow(headers, full);
  TCTable& lines = Table(Def.LineTable);
  lines.SetIndexName("");
  std::set<std::string> keep;
  for (TDocRow& line : Lines) {
    for (int i = 0; i < lines.Fields().Count(); ++i) {
      const std::string& name = lines.Fields()[i]->FieldName();
      if (full.Has(name)) line.Set(name, full.Get(name));
    }
    keep.insert(line.Text(Def.LineKey));
  }
  for (const TDocRow& s : StoredLines) {
    const std::string lineKey = s.Text(Def.LineKey);
    if (keep.count(lineKey)) continue;
    // Both keys are given, so a stored line that is already gone is skipped and no neighbouring
    // line is deleted in its place.
    if (lines.FindKey({Variant(key), Variant(lineKey)})) {
      BeforeWrite(Def.LineTable);
      lines.Delete();
    }
  }
  for (const TDocRow& line : Lines) {
    if (lines.FindKey({Variant(key), Variant(line.Text(Def.LineKey))})) {
      lines.Edit();
    } else {
      lines.Append();
    }
    upWriteTableRow(lines, line);
    BeforeWrite(Def.LineTable);
    lines.Post();
  }
  // The caller's header becomes the row as stored. Names no table has, such as the amounts
  // remembered at load, are lost with this and must be remembered again before a later check can
  // use them.
  Header = std::move(full);
}

void TDocumentStore::DeleteDocument(const TDocTables& Def, const std::string& Key) {
  TCTable& lines = Table(Def.LineTable);
  lines.SetIndexName("");
  // Each pass searches again instead of stepping on, so it does not matter where the cursor stands
  // after a delete; the loop ends when the key finds no more lines.
  while (lines.FindKey({Variant(Key)})) {
    BeforeWrite(Def.LineTable);
    lines.Delete();
  }
  TCTable& headers = Table(Def.HeaderTable);
  headers.SetIndexName("");
  if (headers.FindKey({Variant(Key)})) {
    BeforeWrite(Def.HeaderTable);
    headers.Delete();
  }
}

}  // namespace norvik
