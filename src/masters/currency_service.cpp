/*
 * Maintains the currency table behind a setup form and guards the row of the home currency. One
 * table object holds the row being edited; a second one on the same file serves lookups, so that
 * checking never moves the user off that row. Open comes first: it builds the fields and makes
 * sure the home row exists. Posting a row runs through the table's events, which check rights,
 * refuse bad rows and write the audit entry.
 */
#include "masters/currency_service.h"

#include "common/rights.h"
#include "engine/query/dataset/database.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"

namespace norvik {

namespace {

std::string Str(TDataSet& Table, const char* Name) { return Table.FieldByName(Name)->AsString(); }

}  // namespace

// Both tables are created with owner_ as their owner, which frees them, so the plain pointers need
// no delete.
TCurrencyService::TCurrencyService(TMasterEnv Env, std::string HomeCurrency)
    : env_(std::move(Env)), home_(std::move(HomeCurrency)), owner_(std::make_unique<TComponent>(nullptr)) {
  table_ = new TCTable(owner_.get());
  table_->SetDatabaseName("Norvikdbase");
  table_->SetTableName("CUR.DB");
  table_->SetIndexName("byCUR_ID");
  table_->SetCachedUpdates(true);
  query_ = new TCTable(owner_.get());
  query_->SetDatabaseName("Norvikdbase");
  query_->SetTableName("CUR.DB");
  table_->BeforePost = [this](TDataSet* D) { BeforePost(D); };
  table_->AfterPost = [this](TDataSet* D) { AfterPost(D); };
  table_->BeforeEdit = [this](TDataSet* D) { BeforeEdit(D); };
  // Inserting shares the handler of editing, so both ask for the same right.
  table_->BeforeInsert = [this](TDataSet* D) { BeforeEdit(D); };
}

TCurrencyService::~TCurrencyService() = default;

std::string TCurrencyService::T(const std::string& English) const {
  return env_.Translate ? env_.Translate(English) : English;
}

std::string TCurrencyService::HomeCaption() const {
  return homeDescription_.empty() ? home_ : home_ + " - " + homeDescription_;
}

void TCurrencyService::Open() {
  // Fields are built on the first opening only. Once a table has a field object of its own, it no
  // longer creates the others by itself, so adding the calculated one means creating all of them.
  if (table_->FieldCount() == 0) {
    // The table's own fields and the "=" shown between the two rates.
    table_->FieldDefs().Update();
    for (int i = 0; i < table_->FieldDefs().Count(); ++i) table_->FieldDefs().Items(i).CreateField(table_);
    auto* equal = new TStringField(table_);
    equal->SetSize(1);
    equal->SetFieldName("EqualSign");
    equal->SetFieldKind(fkCalculated);
    equal->SetDataSet(table_);
    table_->OnCalcFields = [](TDataSet* D) { D->FieldByName("EqualSign")->SetAsString("="); };
  }
  table_->Open();
  if (home_.empty()) return;
  if (table_->Locate("CUR_ID", Variant(home_), {})) {
    homeDescription_ = Str(*table_, "CUR_DESC");
    return;
  }
  // The program's own row: made whatever the user's rights.
  auto beforeInsert = std::move(table_->BeforeInsert);
  // A moved-from function has no guaranteed state, so it is emptied explicitly before Append could
  // call it.
  table_->BeforeInsert = {};
  table_->Append();
  table_->BeforeInsert = std::move(beforeInsert);
  table_->FieldByName("CUR_ID")->SetAsString(home_);
  // Rates of 1 are the only ones ufRowRefusal accepts for this row when it is edited later.
  table_->FieldByName("RATE_TO")->SetAsFloat(1);
  table_->FieldByName("RATE_FR")->SetAsFloat(1);
  Save();
}

void TCurrencyService::Close() {
  table_->Close();
  query_->Close();
}

bool TCurrencyService::IsHomeRow() {
  if (!table_->Active() || table_->IsEmpty() || home_.empty()) return false;
  // A row still being inserted is not the home row yet, so it goes through the duplicate check
  // like any other.
  if (table_->State() == dsInsert) return false;
  // During an edit the stored ID decides, not the typed one. With home currency USD, retyping the
  // ID as "US1" still leaves this the home row, and the change is refused.
  const std::string stored =
      table_->State() == dsEdit ? table_->FieldByName("CUR_ID")->OldValue().AsString() : Str(*table_, "CUR_ID");
  return SameText(stored, home_);
}

void TCurrencyService::BeforeEdit(TDataSet*) {
  // EAbort stops the edit or insert without an error message.
  if (!ufHasModifyRight(kRightsName, TRightAdd::AlsoAdd)) throw EAbort();
}

std::string TCurrencyService::ufRowRefusal() {
  const std::string id = Trim(Str(*table_, "CUR_ID"));
  if (id.empty()) return T("Currency ID can not be empty!");
  if (IsHomeRow()) {
    // The ID is compared exactly here, so a change of case alone is refused too.
    if (id != home_ || table_->FieldByName("RATE_TO")->AsFloat() != 1 ||
        table_->FieldByName("RATE_FR")->AsFloat() != 1) {
      return T("Can not change the ID or the rates of the Home Currency!");
    }
  } else {
    // The edited row is also found by the scan, under its old ID, and must not count as its own
    // duplicate. Changing "EUR" to "eur" therefore passes, while a new "eur" beside "EUR" is
    // refused.
    const std::string own = table_->State() == dsEdit ? table_->FieldByName("CUR_ID")->OldValue().AsString() : "";
    if (!query_->Active()) query_->Open();
    query_->Refresh();
    const std::string upper = UpperCaseText(id);
    for (query_->First(); !query_->Eof(); query_->Next()) {
      const std::string other = Str(*query_, "CUR_ID");
      if (other != own && UpperCaseText(Trim(other)) == upper) return T("Duplicated ID, Please enter an unique ID!");
    }
  }
  if (table_->FieldByName("RATE_TO")->AsFloat() <= 0 || table_->FieldByName("RATE_FR")->AsFloat() <= 0) {
    return T("Both rates must be greater than 0!");
  }
  return "";
}

void TCurrencyService::BeforePost(TDataSet*) {
  const std::string refusal = ufRowRefusal();
  if (!refusal.empty()) {
    if (env_.Inform) env_.Inform(refusal);
    throw EAbort();
  }
  table_->FieldByName("CUR_ID")->SetAsString(Trim(Str(*table_, "CUR_ID")));
  // Remembered here because the table has left the insert state by the time AfterPost needs to
  // know.
  inserting_ = table_->State() == dsInsert;
}

void TCurrencyService::AfterPost(TDataSet*) {
  if (!env_.Audit) return;
  const std::string id = Str(*table_, "CUR_ID");
  env_.Audit(T("Currency Setup"), T(inserting_ ? "Add" : "Edit"), "CUR.DB", id, id, Str(*table_, "CUR_DESC"));
}

bool TCurrencyService::New() {
  // Checked ahead of the table event, which would only abort silently, so the user gets a reason.
  if (!ufHasModifyRight(kRightsName, TRightAdd::AlsoAdd)) {
    if (env_.Inform) env_.Inform(T("You do not have the access right to add."));
    return false;
  }
  // If the open row is refused, the exception leaves here and no new row is begun.
  table_->PostIfEditing();
  table_->Append();
  return true;
}

// Looks through customers first, then vendors, and names the first one found. An empty result
// means the currency is free; a table that does not exist is skipped.
std::string TCurrencyService::ufCurrencyInUse(const std::string& CurId) {
  const std::pair<const char*, const char*> users[] = {{"CUSTOMER.DB", "CUST_NAME"}, {"VENDOR.DB", "VEND_NAME"}};
  const char* words[] = {"Customer", "Vendor"};
  for (std::size_t i = 0; i < 2; ++i) {
    TCTable table(nullptr);
    table.SetDatabaseName(table_->DatabaseName());
    table.SetTableName(users[i].first);
    if (!table.Exists()) continue;
    table.Open();
    std::string name;
    bool used = false;
    for (table.First(); !table.Eof() && !used; table.Next()) {
      if (SameText(Trim(Str(table, "CUR_ID")), CurId)) {
        used = true;
        name = Str(table, users[i].second);
      }
    }
    table.Close();
    if (used) return T("Can not delete, because it is used to setup ") + T(words[i]) + " '" + name + "'";
  }
  return "";
}

bool TCurrencyService::Delete() {
  auto tell = [this](const std::string& Text) {
    if (env_.Inform) env_.Inform(Text);
  };
  if (!ufHasDeleteRight(kRightsName)) {
    tell(T("You do not have the access right to delete."));
    return false;
  }
  if (!table_->Active() || table_->IsEmpty()) return false;
  // A row that was never posted is simply dropped, without a question or an audit entry.
  if (table_->State() == dsInsert) {
    table_->Cancel();
    return false;
  }
  if (IsHomeRow()) {
    tell(T("Can not delete Home Currency!"));
    return false;
  }
  // Ends the edit first, so the ID read next is the stored one and not something half typed.
  if (table_->State() == dsEdit) table_->Cancel();
  const std::string id = Str(*table_, "CUR_ID");
  const std::string refusal = ufCurrencyInUse(id);
  if (!refusal.empty()) {
    tell(refusal);
    return false;
  }
  // Without a Confirm hook the row is deleted unasked.
  if (env_.Confirm && !env_.Confirm(T("Are you sure you want to Delete this Record ?"))) return false;
  // Read before the deletion, since the cursor stands on another row afterwards.
  const std::string description = Str(*table_, "CUR_DESC");
  table_->Delete();
  if (env_.Audit) env_.Audit(T("Currency Setup"), T("Delete"), "CUR.DB", id, id, description);
  return true;
}

void TCurrencyService::Save() {
  table_->PostIfEditing();
  {
    TDatabaseTransaction transaction(*table_->Database());
    table_->PostIfEditing();
    transaction.Commit();
  }
  table_->CommitUpdates();
  if (!home_.empty() && query_) {
    if (!query_->Active()) query_->Open();
    query_->Refresh();
    // The description may just have been edited, and HomeCaption shows the remembered copy.
    if (query_->Locate("CUR_ID", Variant(home_), {})) homeDescription_ = Str(*query_, "CUR_DESC");
  }
}

void TCurrencyService::CancelAll() {
  // The row being typed is dropped before the pending updates are discarded.
  if (table_->State() == dsEdit || table_->State() == dsInsert) table_->Cancel();
  table_->CancelUpdates();
}

}  // namespace norvik
