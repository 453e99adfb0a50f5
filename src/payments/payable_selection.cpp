/*
 * Turns a selection of open vendor bills into stored checks, keeping two private work tables and
 * the engine's rows in app_ in step. Select fills the bill work table from a query, and
 * LoadRowsFromTable makes engine rows of it. Amounts applied in the engine go back to the table
 * through upStoreRow and upStoreRows. upBuildChecks then sorts and groups the rows into
 * checkList_, and SaveChecks writes the pending checks to the company tables in one transaction.
 * CreateWorkTables must have succeeded before any selection. The Bills of a check are positions in
 * app_.Rows(), so the order of those rows must not change between upBuildChecks and the save.
 */
#include "payments/payable_selection.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "common/counters.h"
#include "common/date_text.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "engine/query/dataset/tessel_table.h"
#include "engine/query/sql/sql_quoting.h"
#include "payments/payment_records.h"
#include "payments/vendor_payment.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kPayableRights = "mnuPayable";
// Written as the USER_ID of a check header when the program settings hold no user.
constexpr const char* kPayableNoUser = "100001";
// The check work table's mark of a check stored by Save.
constexpr const char* kPayableStoredMark = "S";

std::string PayableTr(const std::function<std::string(const std::string&)>& Translate, const std::string& English) {
  return Translate ? Translate(English) : English;
}

// The money text without its two trailing blanks: what the query takes.
std::string PayablePlainMoney(Currency Value) { return ufTrimStr(ufMoneyText(Value)); }

// Text made only of blanks counts as empty, so a range end holding just spaces adds no condition.
bool PayableEmptyText(const std::string& Text) { return ufTrimStr(Text).empty(); }

// The current row of a data set as a row of values, and back (fields the
// row lacks are left alone).
void PayableReadRow(TDataSet& Set, TDocRow& Row) {
  for (int i = 0; i < Set.FieldCount(); ++i) {
    TField* field = Set.Fields()[i];
    Row.Set(field->FieldName(), field->AsVariant());
  }
}
void PayableWriteRow(TDataSet& Set, const TDocRow& Row) {
  for (int i = 0; i < Set.FieldCount(); ++i) {
    TField* field = Set.Fields()[i];
    if (!Row.Has(field->FieldName())) continue;
    const Variant value = Row.Get(field->FieldName());
    // Null and empty values clear the field instead of being converted to its type.
    if (value.IsNull() || value.IsEmpty()) {
      field->Clear();
    } else {
      field->SetAsVariant(value);
    }
  }
}

}  // namespace

// ---- Selection criteria ----------------------------------------------------------------------

std::string ufBalanceThreshold(std::string_view Typed) {
  // Zero and negative numbers fall back to the tiny threshold, which keeps settled bills out. The
  // comparison in the query is strict: "100" gives "Balance > 100.00", so a bill of exactly 100.00
  // is not selected.
  const Currency value = ufTextToNumber(Typed);
  return value > Currency(0) ? PayablePlainMoney(value) : std::string("0.00001");
}

TThresholdExit ufBalanceOverExit(std::string_view Typed) {
  std::string message;
  const Currency value = ufTextToNumber(Typed, &message);
  // Both tests are needed: "-5" reads as a number without a message but fails the second one.
  if (message.empty() && value >= Currency(0)) return {true, ufMoneyText(value), {}};
  return {false, "0.00", "Criteria error, value must be greater than or equal to zero"};
}

std::vector<std::string> ufBuildSelectSQL(const TPayableCriteria& C, const std::string& TableName) {
  std::vector<std::string> lines;
  lines.push_back("SELECT * FROM \"" + TableName + "\"");
  lines.push_back(" WHERE ");
  lines.push_back("Balance > " + ufBalanceThreshold(C.BalanceOver));
  // Each condition takes two lines, " AND " and then its text. The threshold before it is
  // unconditional, so no condition has to check whether it is the first.
  auto add = [&](const std::string& Condition) {
    lines.push_back(" AND ");
    lines.push_back(Condition);
  };
  // Only bills the bill table's filter shows can have their balance lowered.
  if (C.Country == 14) add("Tran_Type = 'RECEIVE'");
  // The date itself is included: a bill due on DueBefore is selected.
  if (C.DueBefore > 0) add("Due_Date <= " + QuoteSqlString(ufDateToSQL(C.DueBefore)));
  // Either end may be left blank, which leaves the range open on that side, and both ends are
  // inclusive. With its switch off a range is ignored, whatever its texts hold.
  auto range = [&](bool On, const char* Field, const std::string& From, const std::string& To) {
    if (!On) return;
    if (!PayableEmptyText(From)) add(std::string(Field) + " >= " + QuoteSqlString(From));
    if (!PayableEmptyText(To)) add(std::string(Field) + " <= " + QuoteSqlString(To));
  };
  range(C.SelectedInvoices, "Invo_No", C.InvoiceFrom, C.InvoiceTo);
  range(C.SelectedVendors, "Vend_Name", C.VendorFrom, C.VendorTo);
  return lines;
}

// ---- Rules of the two pages ------------------------------------------------------------------

TApplyResult ufPayablePaidAccepted(Currency Paid, Currency Applied,
                                   const std::function<std::string(const std::string&)>& Translate) {
  // Equality passes: with 100.00 applied, 100.00 is accepted and 99.99 is refused.
  if (Paid - Applied >= Currency(0)) return {};
  return {false, PayableTr(Translate, "Paid Amount must be larger than current Applied Amount...") + "\r\r" +
                     PayableTr(Translate, "Please re-enter amount.")};
}

TApplyResult ufPayablePageLeave(int Bills, Currency Paid, Currency Applied,
                                const std::function<std::string(const std::string&)>& Translate) {
  // The missing selection is reported first, since without bills both amounts would be zero too
  // and the second message would mislead.
  if (Bills <= 0) {
    return {false, PayableTr(Translate, "No record found...") + "\r\r" +
                       PayableTr(Translate, "You must enter criteria then click OK button.")};
  }
  if (Paid != Currency(0) && Applied != Currency(0)) return {};
  return {false, PayableTr(Translate, "Paid amount or applied amount is zero...") + "\r\r" +
                     PayableTr(Translate, "You must enter paid amount ") +
                     PayableTr(Translate, " then apply payments before write check")};
}

int ufBillsPerCheck(int Country) { return Country == 14 ? 10000 : 5; }

// A new check starts when the vendor changes or the current check is full. With a Limit of 5,
// seven bills of vendor A followed by one of B give checks of 5, 2 and 1 bills. Only the previous
// vendor is remembered, so bills of A split by one of B would give A a second check.
std::vector<std::vector<std::size_t>> ufGroupChecks(const std::vector<std::pair<std::string, Currency>>& Bills,
                                                    int Limit) {
  std::vector<std::vector<std::size_t>> checks;
  std::string vendor;
  for (std::size_t i = 0; i < Bills.size(); ++i) {
    // Skipped before the vendor test, so a bill paying nothing can neither open a check nor use up
    // a place in one. No group is therefore ever empty, and upBuildChecks relies on that when it
    // takes the first bill.
    if (Bills[i].second == Currency(0)) continue;
    if (checks.empty() || Bills[i].first != vendor || static_cast<int>(checks.back().size()) >= Limit) {
      checks.emplace_back();
      vendor = Bills[i].first;
    }
    checks.back().push_back(i);
  }
  return checks;
}

// ---- The batch's store -----------------------------------------------------------------------

// The payment store's tables and transaction, for writing several checks
// as one.
class TPayableBatch::TStore : public TPaymentStore {
 public:
  using TPaymentStore::TPaymentStore;
  using TDocumentStore::CheckModifyRight;
  using TDocumentStore::CloseAll;
  using TDocumentStore::Failure;
  using TDocumentStore::InTransaction;
  using TDocumentStore::NextId;
  using TDocumentStore::T;
  using TDocumentStore::Table;
  // Makes the store's protected hook callable from the batch; SaveChecks runs it between filling a
  // row and posting it.
  void Write(std::string_view TableName) { BeforeWrite(TableName); }
  void MoveVendor(const std::string& VendId, Currency Delta) { MovePartyBalance("VENDOR.DB", VendId, Delta); }
  const TDocumentStoreEnv& Env() const { return env_; }
};

// Env has been moved into the store by the time the body runs, so the translator is read back from
// there. The work tables stay null until CreateWorkTables.
TPayableBatch::TPayableBatch(TDocumentStoreEnv Env)
    : store_(std::make_unique<TStore>(std::move(Env))),
      app_(ufApplicationPolicy(TPaymentVariant::PayableSelection)) {
  app_.SetTranslate(store_->Env().Translate);
}

TPayableBatch::~TPayableBatch() {
  for (auto* table : {bills_.get(), checks_.get()}) {
    if (table == nullptr) continue;
    // The try stands inside the loop so that a failure on one table still lets the other be
    // deleted. An exception leaving a destructor would end the program.
    try {
      if (table->Active()) table->Close();
      table->DeleteTable();
    } catch (...) {
      // A work table left behind goes with the temp folder.
    }
  }
}

std::string TPayableBatch::WorkFolder() {
  const std::string& root = ProgramSettings().gExeDir;
  return ((root.empty() ? std::filesystem::path(".") : std::filesystem::path(root)) / "temp").string();
}

bool TPayableBatch::CreateWorkTables() {
  const std::string folder = WorkFolder();
  std::error_code error;
  // The error_code form does not throw, whether the folder already exists or cannot be created.
  std::filesystem::create_directories(folder, error);
  // Copies only the structure of Source, fields and indexes, and no rows. Work and Name are the
  // members themselves, filled through references.
  auto make = [&](std::unique_ptr<TTesselTable>& Work, std::string& Name, const char* Source) {
    Name = ufGetTempTableName();
    if (Name.empty()) return false;
    TCTable& source = store_->Table(Source);
    Work = std::make_unique<TTesselTable>(nullptr);
    Work->SetDatabaseName(folder);
    Work->SetTableName(Name);
    for (int i = 0; i < source.FieldDefs().Count(); ++i) {
      const TFieldDef& field = source.FieldDefs()[i];
      Work->FieldDefs().Add(field.Name(), field.DataType(), field.Size());
    }
    // The index definitions are refreshed before they are copied, so that the work table gets
    // those the source has now.
    source.UpdateIndexDefs();
    for (int i = 0; i < source.IndexDefs().Count(); ++i) {
      const TIndexDef& index = source.IndexDefs()[i];
      Work->IndexDefs().Add(index.Name(), index.Fields(), index.Options());
    }
    // The sort orders the page offers, on the bill work table.
    if (Name == billName_) {
      for (const char* field : {"INVO_NO", "DUE_DATE", "BALANCE"}) {
        // An index the source already brought is not added twice; the name is compared without
        // regard to case. Only these three are added, so sorting by "byVend_Name" depends on an
        // index copied from the source.
        bool exists = false;
        for (int i = 0; i < Work->IndexDefs().Count(); ++i) exists = exists || SameText(Work->IndexDefs()[i].Name(), field);
        if (!exists) Work->IndexDefs().Add(field, field, {ixCaseInsensitive});
      }
    }
    Work->CreateTable();
    Work->Open();
    return true;
  };
  // When no name can be made for the bill table, the check table is not attempted. The source
  // tables were opened just for their structure and are closed either way.
  const bool made = make(bills_, billName_, "RECEHD.DB") && make(checks_, checkName_, "APPHD.DB");
  store_->CloseAll();
  return made;
}

int TPayableBatch::Select(const TPayableCriteria& Criteria) {
  // Earlier rows, amounts and checks go first, so two selections never mix.
  Clear();
  TTesselQuery query(nullptr);
  query.SetDatabaseName("Norvikdbase");
  for (const std::string& line : ufBuildSelectSQL(Criteria)) query.SQL().Add(line);
  query.Open();
  for (query.First(); !query.Eof(); query.Next()) {
    TDocRow row;
    PayableReadRow(query, row);
    // The batch's own working fields start empty whatever the file holds.
    for (const char* amount : {"ADJ_AMT", "APPL_AMT"}) row.Set(amount, Currency(0));
    row.Set("PAY_TAG", false);
    row.Set("APPHD_ID", std::string());
    bills_->Append();
    PayableWriteRow(*bills_, row);
    bills_->Post();
  }
  query.Close();
  // Besides choosing key order, this call loads the engine's rows from the table; without it the
  // count below would be 0.
  Sort("");
  return static_cast<int>(RowCount());
}

void TPayableBatch::Clear() {
  for (TTesselTable* table : {bills_.get(), checks_.get()}) {
    if (table == nullptr) continue;
    // A range still set would hide rows from the delete loop and leave them in the table.
    table->CancelRange();
    table->SetIndexName("");
    // Goes back to the first row after each delete and stops only when the table is empty.
    for (table->First(); !table->IsEmpty(); table->First()) table->Delete();
  }
  // The fresh application starts without a translator, so it is set again as in the constructor.
  app_ = TPaymentApplication(ufApplicationPolicy(TPaymentVariant::PayableSelection));
  app_.SetTranslate(store_->Env().Translate);
  checkList_.clear();
}

void TPayableBatch::LoadRowsFromTable() {
  // The engine keeps what was applied; only the order comes from the table.
  std::map<std::string, TApplyRow> kept;
  // Rows are moved out by bill key and put back in table order with their applied amounts. A bill
  // without a kept row gets a new one, and a kept row whose bill has left the table is dropped.
  for (TApplyRow& row : app_.Rows()) kept.emplace(row.Id, std::move(row));
  app_.Rows().clear();
  for (bills_->First(); !bills_->Eof(); bills_->Next()) {
    const std::string id = ufRowText(*bills_, "RECEHD_ID");
    auto found = kept.find(id);
    if (found != kept.end()) {
      app_.Rows().push_back(std::move(found->second));
      continue;
    }
    TApplyRow row;
    row.Id = id;
    PayableReadRow(*bills_, row.Document);
    row.BalanceBefore = ufRowMoney(*bills_, "BALANCE");
    // SaveChecks compares this value with the company's bill to detect a change made since the
    // selection.
    row.StoredBalance = row.BalanceBefore;
    app_.Rows().push_back(std::move(row));
  }
}

void TPayableBatch::Sort(const std::string& IndexName) {
  // An empty index name means key order, so the key field's own name is mapped to it.
  const std::string index = SameText(ufTrimStr(IndexName), "Recehd_ID") ? std::string() : ufTrimStr(IndexName);
  bills_->CancelRange();
  bills_->SetIndexName(index);
  LoadRowsFromTable();
}

Currency TPayableBatch::TotalDue() const {
  Currency sum = 0;
  for (const TApplyRow& row : app_.Rows()) sum += row.BalanceBefore;
  return sum;
}

namespace {

// Works on the row the table stands on, so the caller must position it first. BALANCE is left as
// selected; only the working fields and the note are written.
void PayableStoreValues(TTesselTable& Table, const TApplyRow& Row) {
  Table.Edit();
  Table.FieldByName("APPL_AMT")->SetAsCurrency(Row.Applied);
  Table.FieldByName("ADJ_AMT")->SetAsCurrency(Row.Discount);
  Table.FieldByName("PAY_TAG")->SetAsBoolean(Row.PaidInFull);
  Table.FieldByName("NOTE")->SetAsString(Row.Document.Text("NOTE"));
  Table.Post();
}

}  // namespace

void TPayableBatch::upStoreRow(std::size_t Row) {
  const TApplyRow& row = app_.Rows().at(Row);
  if (bills_->Locate("RECEHD_ID", Variant(row.Id), {})) PayableStoreValues(*bills_, row);
}

void TPayableBatch::upStoreRows() {
  // One walk over the table with a lookup by key, instead of a search for each row. The pointers
  // stay valid because app_.Rows() is not changed meanwhile.
  std::map<std::string, const TApplyRow*> byId;
  for (const TApplyRow& row : app_.Rows()) byId.emplace(row.Id, &row);
  // None of the fields written belongs to the sort indexes added in CreateWorkTables, so posting
  // under one of them does not move a row during the walk.
  for (bills_->First(); !bills_->Eof(); bills_->Next()) {
    auto found = byId.find(ufRowText(*bills_, "RECEHD_ID"));
    if (found != byId.end()) PayableStoreValues(*bills_, *found->second);
  }
}

void TPayableBatch::upWriteCheckRow(const TPayableCheck& Check) {
  // FindKey searches the active index, so the table must be on its key for the check's key to be
  // found. An existing row is updated and a missing one appended, which makes repeated calls
  // harmless.
  checks_->SetIndexName("");
  if (checks_->FindKey({Variant(Check.Key())})) {
    checks_->Edit();
  } else {
    checks_->Append();
  }
  PayableWriteRow(*checks_, Check.Header);
  checks_->FieldByName("FLAG")->SetAsString(Check.Stored ? kPayableStoredMark : "");
  checks_->Post();
}

TStoreResult TPayableBatch::upBuildChecks(int Country) {
  // Checks built earlier are thrown away with their work rows, and the new ones get new keys.
  for (checks_->First(); !checks_->IsEmpty(); checks_->First()) checks_->Delete();
  checkList_.clear();
  // The bills of a vendor follow each other, in key order.
  std::vector<std::size_t> order(app_.Rows().size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // ufGroupChecks needs each vendor's bills together, while the page may be sorted by due date or
  // balance. Only this list of positions is sorted; app_.Rows() keeps its order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const TApplyRow& x = app_.Rows()[a];
    const TApplyRow& y = app_.Rows()[b];
    const std::string vx = x.Document.Text("VEND_ID"), vy = y.Document.Text("VEND_ID");
    return vx != vy ? vx < vy : x.Id < y.Id;
  });
  std::vector<std::pair<std::string, Currency>> keyed;
  for (std::size_t i : order) {
    const TApplyRow& r = app_.Rows()[i];
    // A bill given only a discount rides on its vendor's check.
    keyed.emplace_back(r.Document.Text("VEND_ID"), r.Applied + r.Discount);
  }
  const std::vector<std::vector<std::size_t>> groups = ufGroupChecks(keyed, ufBillsPerCheck(Country));
  std::vector<std::string> keys;
  try {
    if (!groups.empty()) {
      // All keys are drawn in one call, and none when nothing is applied.
      keys = ufGetNextNos(store_->Table("ID.DB", true), "APPHD_ID", static_cast<int>(groups.size()));
    }
    store_->CloseAll();
  } catch (const std::exception& error) {
    store_->CloseAll();
    return store_->Failure(error);
  }
  const TDateTime today = std::floor(Date());
  const std::string& user = ProgramSettings().gUserId;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    TPayableCheck check;
    // A group holds positions in the sorted list, and order turns them into engine rows. With
    // order 2, 0, 1, a group of 0 and 1 becomes bills 2 and 0.
    for (std::size_t i : groups[g]) check.Bills.push_back(order[i]);
    const TDocRow& bill = app_.Rows()[check.Bills.front()].Document;
    TDocRow& h = check.Header;
    h.Set("APPHD_ID", keys[g]);
    h.Set("VEND_ID", bill.Text("VEND_ID"));
    h.Set("VEND_NAME", bill.Text("VEND_NAME"));
    h.Set("PAY_NAME", bill.Text("VEND_NAME"));
    for (int n = 1; n <= 4; ++n) h.Set("PAY_ADD" + std::to_string(n), bill.Text("VEND_ADD" + std::to_string(n)));
    h.Set("PAID_DATE", Variant::FromDate(today));
    h.Set("TRAN_DATE", Variant::FromDate(today));
    h.Set("PAID_TYPE", Country == 14 ? std::string() : store_->T("Check"));
    h.Set("TRAN_TYPE", store_->T("Payment"));
    h.Set("BANK_NO", std::string());
    h.Set("BAT", payment_kind::kEntered);
    h.Set("USER_ID", user.empty() ? std::string(kPayableNoUser) : user);
    h.Set("AUTO_APPLY", false);
    h.Set("CHECK_AMT", Currency(0));
    checkList_.push_back(std::move(check));
    for (std::size_t row : checkList_.back().Bills) {
      if (bills_->Locate("RECEHD_ID", Variant(app_.Rows()[row].Id), {})) {
        bills_->Edit();
        bills_->FieldByName("APPHD_ID")->SetAsString(keys[g]);
        bills_->Post();
      }
    }
    // Fills in the amounts and writes the work row, so it comes after the check is in checkList_.
    upShowCheck(checkList_.size() - 1);
  }
  return {};
}

void TPayableBatch::upShowCheck(std::size_t Check) {
  TPayableCheck& check = checkList_.at(Check);
  Currency applied = 0, discount = 0;
  for (std::size_t row : check.Bills) {
    applied += app_.Rows()[row].Applied;
    discount += app_.Rows()[row].Discount;
  }
  TDocRow& h = check.Header;
  h.Set("PAID_AMT", applied);
  // The discount is not part of PAID_AMT: a bill of 100.00 settled with 98.00 and a discount of
  // 2.00 gives PAID_AMT 98.00 and ADJ_AMT 2.00. CASH_AMT is what CHECK_AMT leaves, and equals the
  // applied sum while CHECK_AMT is 0.
  h.Set("CASH_AMT", applied - h.Money("CHECK_AMT"));
  h.Set("ADJ_AMT", discount);
  h.Set("APPLIED", applied);
  h.Set("OLD_APPL", applied);
  h.Set("BALANCE", Currency(0));
  upWriteCheckRow(check);
}

void TPayableBatch::SetCheckField(std::size_t Check, const std::string& Field, const Variant& Value) {
  TPayableCheck& check = checkList_.at(Check);
  // Totals are not worked out again here. An amount that upShowCheck derives, such as PAID_AMT, is
  // overwritten the next time it runs, at the latest in the save.
  check.Header.Set(Field, Value);
  upWriteCheckRow(check);
}

void TPayableBatch::upDeleteBill(std::size_t Check, std::size_t BillOfCheck) {
  TPayableCheck& check = checkList_.at(Check);
  const std::size_t row = check.Bills.at(BillOfCheck);
  // Out of the batch: nothing applied, its work row gone.
  app_.SetPaidFollowsApplied(false);
  app_.upClearCurrentApply(row);
  if (bills_->Locate("RECEHD_ID", Variant(app_.Rows()[row].Id), {})) bills_->Delete();
  // The engine row is zeroed but not erased, because every check refers to its bills by position
  // and erasing one would shift the rest.
  app_.Rows()[row].Applied = 0;
  app_.Rows()[row].Discount = 0;
  check.Bills.erase(check.Bills.begin() + static_cast<std::ptrdiff_t>(BillOfCheck));
  // A check without bills is not kept. upDeleteCheck erases the list entry, so the reference to it
  // must not be used afterwards.
  if (check.Bills.empty()) {
    upDeleteCheck(Check);
  } else {
    upShowCheck(Check);
  }
}

void TPayableBatch::upDeleteCheck(std::size_t Check) {
  TPayableCheck& check = checkList_.at(Check);
  while (!check.Bills.empty()) {
    const std::size_t row = check.Bills.back();
    app_.upClearCurrentApply(row);
    if (bills_->Locate("RECEHD_ID", Variant(app_.Rows()[row].Id), {})) bills_->Delete();
    check.Bills.pop_back();
  }
  checks_->SetIndexName("");
  if (checks_->FindKey({Variant(check.Key())})) checks_->Delete();
  // Later checks move up one position, so a check number held by a caller is stale after this.
  // Their Bills stay valid, as no engine row was erased.
  checkList_.erase(checkList_.begin() + static_cast<std::ptrdiff_t>(Check));
}

TStoreResult TPayableBatch::SaveAll() {
  std::vector<std::size_t> all(checkList_.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  return SaveChecks(all);
}

// Which must name each check once: a repeated one would meet its own header, stored a moment
// before, and the whole save would be refused.
TStoreResult TPayableBatch::SaveChecks(const std::vector<std::size_t>& Which) {
  TStore& s = *store_;
  if (TStoreResult refused = s.CheckModifyRight(kPayableRights, true); !refused) return refused;
  std::vector<std::size_t> pending;
  for (std::size_t c : Which) {
    if (!checkList_.at(c).Stored) pending.push_back(c);
  }
  if (pending.empty()) return {};
  const std::string reopen = s.T("Nothing was saved. Please select the bills again.");
  try {
    s.CloseAll();
    // The lines' keys before the transaction: a failed save leaves them
    // used, never handed out twice.
    int lineCount = 0;
    // Counts every bill of the pending checks, an upper limit, since a bill with nothing to pay
    // takes no line. The keys therefore cannot run out, though some may stay unused.
    for (std::size_t c : pending) lineCount += static_cast<int>(checkList_[c].Bills.size());
    const std::vector<std::string> lineKeys = ufGetNextNos(s.Table("ID.DB", true), "APPDT_ID", lineCount);
    s.Table("ID.DB", true).Close();
    const TDateTime now = Now();
    const TDateTime cutOff = ProgramSettings().gGLCutOffDate;
    const TPaymentSideDef& def = ufPaymentSide(TPaymentSide::Payable);
    // Any exception leaving this block abandons the whole batch, which is why a refusal is thrown
    // and not returned.
    s.InTransaction([&] {
      TCTable& headers = s.Table("APPHD.DB");
      headers.SetIndexName("");
      TCTable& lines = s.Table("APPDT.DB");
      TCTable& bills = s.Table("RECEHD.DB");
      bills.SetIndexName("");
      std::size_t nextLine = 0;
      for (std::size_t c : pending) {
        TPayableCheck& check = checkList_[c];
        // Brings the header totals in line with the engine's rows just before the header is
        // copied, so the header and its lines agree.
        upShowCheck(c);
        TDocRow h = check.Header;
        if (headers.FindKey({Variant(check.Key())})) {
          throw EStoreRefusal({TStoreRefusal::Changed, s.T("This payment was changed by another user.") + "\r" + reopen});
        }
        // Set on the copy only; the batch's own header does not carry the flag.
        h.Set("POST_FLAG", ufPaymentPostFlag(nullptr, h, def.PostingFields, h.Date("PAID_DATE"), cutOff));
        headers.Append();
        upWriteTableRow(headers, h);
        s.Write("APPHD.DB");
        headers.Post();
        for (std::size_t row : check.Bills) {
          const TApplyRow& bill = app_.Rows()[row];
          const Currency amount = bill.Applied + bill.Discount;
          if (amount <= Currency(0)) continue;
          // The bill must still hold the balance it had when selected: else
          // another workstation paid or changed it meanwhile.
          if (!bills.FindKey({Variant(bill.Id)})) {
            throw EStoreRefusal({TStoreRefusal::NotFound, s.T("Record was deleted by another user.") + "\r" + reopen});
          }
          bills.Edit();
          if (ufRowMoney(bills, "BALANCE") != bill.StoredBalance) {
            bills.Cancel();
            throw EStoreRefusal({TStoreRefusal::Changed, s.T("Document") + " " +
                                                             ufTrimStr(bill.Document.Text("RECE_NO")) + " " +
                                                             s.T("was changed by another user.") + "\r" + reopen});
          }
          // Discount and payment both reduce what is owed: 100.00 with 60.00 applied and 5.00
          // discount leaves 35.00.
          const Currency balance = bill.StoredBalance - amount;
          bills.FieldByName("BALANCE")->SetAsCurrency(balance);
          bills.FieldByName("OLD_BAL")->SetAsCurrency(balance);
          bills.FieldByName("TRAN_DATE")->SetAsDateTime(now);
          bills.FieldByName("NOTE")->SetAsString(bill.Document.Text("NOTE"));
          // Ticked only when the bill is settled in full. The link to the check is cleared on the
          // bill and kept by the payment line instead.
          bills.FieldByName("PAY_TAG")->SetAsBoolean(balance == Currency(0));
          bills.FieldByName("APPHD_ID")->Clear();
          s.Write("RECEHD.DB");
          bills.Post();

          TDocRow line;
          line.Set("APPDT_ID", lineKeys.at(nextLine++));
          line.Set("APPHD_ID", check.Key());
          line.Set("USER_ID", h.Text("USER_ID"));
          line.Set("TRAN_TYPE", h.Text("TRAN_TYPE"));
          line.Set("PAID_TYPE", h.Text("PAID_TYPE"));
          for (const char* field : {"REF_NO", "BANK_NO", "NOTE", "BANK_ACCT"}) line.Set(field, h.Text(field));
          for (const char* field : {"PAID_DATE", "TRAN_DATE"}) {
            // A header date that is missing or was cleared on the panel is replaced by the day of
            // the save.
            const TDateTime date = h.Date(field);
            line.Set(field, Variant::FromDate(date > 0 ? date : std::floor(now)));
          }
          line.Set("RECEHD_ID", bill.Id);
          line.Set("VEND_ID", bill.Document.Text("VEND_ID"));
          line.Set("INVO_NO", bill.Document.Text("INVO_NO"));
          line.Set("ADJ_AMT", bill.Discount);
          line.Set("APPL_AMT", bill.Applied);
          line.Set("OLD_APPL_AMT", bill.Applied);
          lines.Append();
          upWriteTableRow(lines, line);
          s.Write("APPDT.DB");
          lines.Post();
        }
        // The vendor's balance falls by payment and discount together: 98.00 paid with 2.00
        // discount moves it by -100.00.
        s.MoveVendor(h.Text("VEND_ID"), -(h.Money("PAID_AMT") + h.Money("ADJ_AMT")));
      }
    });
  } catch (const EStoreRefusal& refusal) {
    // A refusal is caught first so that its own code and message reach the caller; other errors go
    // through Failure.
    s.CloseAll();
    return refusal.result;
  } catch (const std::exception& error) {
    s.CloseAll();
    return s.Failure(error);
  }
  s.CloseAll();
  // Checks are marked only after the transaction has succeeded, so after a failure they all still
  // count as pending.
  for (std::size_t c : pending) {
    checkList_[c].Stored = true;
    upWriteCheckRow(checkList_[c]);
  }
  return {};
}

}  // namespace norvik
