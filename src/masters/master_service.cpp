/*
 * Runs the life of a master form: opening, moving, searching, editing, saving and deleting the
 * records of one table with its details. table_ holds the record shown; query_ is a second,
 * unfiltered cursor for lookups. Moves first settle unsaved changes through ufConfirmSave and
 * Save. Save checks the fields, posts master and details in one transaction through upPostRecord,
 * writes the audit entry and shows a record again. ChangeRecord is the usual end of these paths
 * and informs the derived class and the listener. While addMode_ is set, a save leads straight to
 * the next blank record.
 */
#include "masters/master_service.h"

#include <utility>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/database.h"
#include "masters/master_errors.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kMasterDatabase = "Norvikdbase";

bool Editing(const TDataSet& Table) { return Table.State() == dsEdit || Table.State() == dsInsert; }

// The trimmed, non-empty items of a comma list.
std::vector<std::string> ListItems(std::string_view Text) {
  std::vector<std::string> items;
  for (const std::string& item : CommaListItems(Text)) {
    const std::string trimmed = Trim(item);
    if (!trimmed.empty()) items.push_back(trimmed);
  }
  return items;
}

}  // namespace

const char* ufAuditKindText(TAuditKind Kind) {
  switch (Kind) {
    case TAuditKind::Add:
      return "Add";
    case TAuditKind::Edit:
      return "Edit";
    case TAuditKind::Delete:
      return "Delete";
  }
  return "";
}

// "D", "T" and "USER" give "D T (USER)" with a line break; an empty user name drops the brackets
// as well.
std::string ufMemoStampText(std::string_view DateText, std::string_view TimeText, std::string_view UserName) {
  std::string stamp = std::string(DateText) + " " + std::string(TimeText);
  if (!UserName.empty()) stamp += " (" + std::string(UserName) + ")";
  return stamp + "\r\n";
}

std::size_t ufFindMemoText(std::u16string_view Memo, std::u16string_view Text, std::size_t Caret, bool Down,
                           bool OnMatch) {
  // An empty text finds nothing. Returning on a longer one also keeps the unsigned subtraction for
  // the last position from wrapping.
  if (Text.empty() || Text.size() > Memo.size()) return std::u16string_view::npos;
  // Only the letters a to z are folded; other characters must match exactly.
  auto upper = [](char16_t C) { return C >= u'a' && C <= u'z' ? static_cast<char16_t>(C - u'a' + u'A') : C; };
  auto matchesAt = [&](std::size_t Pos) {
    for (std::size_t i = 0; i < Text.size(); ++i) {
      const char16_t c = Memo[Pos + i];
      // A line break in the memo never matches, so a hit lies within one line.
      if (c == u'\r' || c == u'\n' || upper(c) != upper(Text[i])) return false;
    }
    return true;
  };
  const std::size_t last = Memo.size() - Text.size();
  Caret = std::min(Caret, Memo.size());
  if (Down) {
    // OnMatch steps off the hit the caret stands on. Searching "abc" in "abcabc" from caret 0
    // starts at 1 and finds 3; without the step it would find 0 again.
    for (std::size_t pos = Caret + (OnMatch ? 1 : 0); pos <= last; ++pos) {
      if (matchesAt(pos)) return pos;
    }
    return std::u16string_view::npos;
  }
  // Upwards a hit must end at or before the caret, so there has to be room for the whole text.
  if (Caret < Text.size()) return std::u16string_view::npos;
  // Testing and then decrementing lets the unsigned position reach 0 without wrapping. For "abc"
  // in "abcabc" with the caret at 6 the start value is 4 and position 3 is tested first; with the
  // caret at 3 only position 0 is tested.
  for (std::size_t pos = std::min(Caret - Text.size(), last) + 1; pos-- > 0;) {
    if (matchesAt(pos)) return pos;
  }
  return std::u16string_view::npos;
}

std::string ufFilterQuote(std::string_view Text) { return QuotedStr(Text); }

// Walks from the front because a character may take several bytes and its start is not certain
// when read from the back. One single-byte and one two-byte character leave the first byte; an
// empty text stays empty.
std::string ufWithoutLastChar(std::string_view Text) {
  std::size_t pos = 0;
  std::size_t last = 0;
  while (pos < Text.size()) {
    last = pos;
    pos += std::max<std::size_t>(1, CharLength(Text, pos));
  }
  return std::string(Text.substr(0, last));
}

TMasterService::TMasterService(TMasterDef Def, TMasterEnv Env)
    : def_(std::move(Def)), env_(std::move(Env)), owner_(std::make_unique<TComponent>(nullptr)) {
  // "frmInventory" becomes "mnuInventory", the name the rights are looked up under. A form name of
  // three characters or fewer is used whole.
  rightsName_ = "mnu" + (def_.FormName.size() > 3 ? def_.FormName.substr(3) : def_.FormName);
  table_ = MakeTable(def_.TableName, true);
  // Has neither cached updates nor a filter: it serves lookups and leaves the position of the
  // record shown alone.
  query_ = MakeTable(def_.TableName, false);
  table_->BeforeEdit = [this](TDataSet* DataSet) { TableBeforeEdit(DataSet); };
  table_->OnNewRecord = [this](TDataSet*) { InitNewRecord(); };
  // The fields are made anew with every opening.
  table_->AfterOpen = [this](TDataSet*) { GuardTextLimits(); };
  // Another user's change found when the edit takes the record's lock.
  table_->OnEditError = [this](TDataSet*, EDatabaseError& E, TDataAction& Action) {
    // Other edit errors keep the action they came with. For a changed record the abort makes the
    // failure silent, since the user is told by the report that follows.
    if (!ufIsChangedRecordError(E)) return;
    Action = daAbort;
    upReportChangedRecord();
  };
}

TMasterService::~TMasterService() = default;

void TMasterService::GuardTextLimits() {
  for (const auto& [name, limit] : def_.TextLimits) {
    TField* field = table_->FindField(name);
    if (field == nullptr) continue;
    // The limit is copied into the handler because the handler outlives this loop. It counts
    // bytes, not characters. After the message EAbort ends the entry, and Save catches it so that
    // the record stays on screen.
    field->OnSetText = [this, limit = limit](TField* Sender, const std::string& Text) {
      if (Text.size() > limit) {
        Tell("Maximum size is " + std::to_string(limit) + " bytes.");
        throw EAbort();
      }
      Sender->SetAsString(Text);
    };
  }
}

// The table belongs to owner_ and lives as long as the service, so callers keep plain pointers and
// never delete them. With Cached set, CancelUpdates can take changes back until CommitUpdates
// accepts them.
TCTable* TMasterService::MakeTable(std::string_view TableName, bool Cached) {
  auto* table = new TCTable(owner_.get());
  table->SetDatabaseName(kMasterDatabase);
  table->SetTableName(TableName);
  table->SetCachedUpdates(Cached);
  return table;
}

std::string TMasterService::T(const std::string& English) const {
  return env_.Translate ? env_.Translate(English) : English;
}

// Without a Confirm callback the answer is yes, so saves and deletes go ahead unasked.
bool TMasterService::Ask(const std::string& English) const {
  return env_.Confirm ? env_.Confirm(T(English)) : true;
}

void TMasterService::Tell(const std::string& English) const {
  if (env_.Inform) env_.Inform(T(English));
}

// ---- Opening --------------------------------------------------------------------------------

void TMasterService::LoadSortKeys() {
  sortTitles_.clear();
  sortFields_.clear();
  TCTable rsc(nullptr);
  rsc.SetDatabaseName(kMasterDatabase);
  rsc.SetTableName("SYSRSC.DB");
  std::vector<std::string> titles;
  std::vector<std::string> fields;
  if (!def_.SortKeyRscName.empty() && rsc.Exists()) {
    titles = ListItems(ufGetRsc(rsc, def_.SortKeyRscName + "Title", "RscMemo"));
    fields = ListItems(ufGetRsc(rsc, def_.SortKeyRscName + "Data", "RscMemo"));
    rsc.Close();
  }
  // A field without a caption shows under its own name; the field list decides.
  if (fields.empty()) {
    // The titles are replaced together with the fields, or stored captions would be paired with
    // default fields.
    titles = ListItems(def_.DefaultSortTitles);
    fields = ListItems(def_.DefaultSortFields);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    sortFields_.push_back(fields[i]);
    // Fields "PART_NO, CATAGORY" with the single title "Part No" give the captions "Part No" and
    // "CATAGORY".
    sortTitles_.push_back(i < titles.size() ? titles[i] : fields[i]);
  }
  // Guarantees at least one sort key, which ApplySortKey needs for index 0.
  if (sortFields_.empty()) {
    sortFields_.push_back(def_.NoField);
    sortTitles_.push_back(def_.NoField);
  }
}

void TMasterService::ApplySortKey() {
  const bool active = table_->Active();
  if (active) table_->Close();
  // Sort field "PART_NO" selects the index "byPART_NO", so a sort field is usable only if the
  // table has an index named this way.
  table_->SetIndexName("by" + sortFields_.at(sortKey_));
  table_->SetFilter(def_.Filter);
  table_->SetFiltered(!def_.Filter.empty());
  table_->Open();
}

void TMasterService::Open() {
  LoadSortKeys();
  sortKey_ = 0;
  searchText_.clear();
  ApplySortKey();
  // The details are opened before the first record is shown, because upRecordShown may limit only
  // those that are active.
  for (TCTable* detail : DetailTables()) {
    if (!detail->Active()) detail->Open();
  }
  if (!table_->IsEmpty()) {
    // The form starts on the last record in sort order. An empty table starts a new record
    // instead, without a message if the right to add is missing.
    table_->Last();
    addMode_ = false;
    ChangeRecord();
  } else {
    New(false);
  }
}

void TMasterService::Close() {
  for (TCTable* detail : DetailTables()) detail->Close();
  table_->Close();
  query_->Close();
}

void TMasterService::ChangeRecord() {
  // Remembered so that TableScrolled can tell whether the cursor has left the record shown.
  shownKey_ = table_->Active() && !table_->IsEmpty() ? table_->FieldByName(def_.IdField)->AsString() : "";
  changingRecord_ = true;
  // The flag keeps TableScrolled from starting a second change while the handlers move the cursor.
  // The guard clears it even when a handler throws.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{changingRecord_};
  upRecordShown();
  if (OnRecordChanged) OnRecordChanged();
}

// Catches up with a cursor that moved without ChangeRecord. Edits and inserts are passed over, and
// an unchanged key ends the call, so repeated notices for one record do no work.
void TMasterService::TableScrolled() {
  if (changingRecord_ || !table_->Active() || table_->State() != dsBrowse || table_->IsEmpty()) return;
  if (table_->FieldByName(def_.IdField)->AsString() == shownKey_) return;
  addMode_ = false;
  ChangeRecord();
}

// ---- State ------------------------------------------------------------------------------------

bool TMasterService::Modified() const {
  if (!table_->Active()) return false;
  // An edit or insert in which no field was changed does not count, so an untouched new record can
  // be left without a question.
  if (Editing(*table_) && table_->Modified()) return true;
  // DetailTables is not a const method; the cast only makes it callable, and the tables are merely
  // read here.
  for (TCTable* detail : const_cast<TMasterService*>(this)->DetailTables()) {
    if (detail->Active() && Editing(*detail) && detail->Modified()) return true;
  }
  return false;
}

// False means that the changes have been dropped, not that something failed, so callers carry on
// with their move.
bool TMasterService::ufConfirmSave() {
  if (Ask("Do you want to save this record?")) return true;
  Cancel();
  return false;
}

void TMasterService::TableBeforeEdit(TDataSet*) {
  // Without the right no field changes; the edit ends silently.
  if (!ufHasModifyRight(rightsName_, TRightAdd::ModifyOnly)) throw EAbort();
}

bool TMasterService::ufStampAllowed() const { return ufWriteAllowed(); }

bool TMasterService::ufWriteAllowed() const {
  const bool inserting = table_->Active() && table_->State() == dsInsert;
  return ufHasModifyRight(rightsName_, inserting ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly);
}

// ---- New, save, cancel ------------------------------------------------------------------------

std::string TMasterService::NextKey(std::string_view CounterKey) {
  TCTable id(nullptr);
  id.SetDatabaseName(kMasterDatabase);
  id.SetTableName("ID.DB");
  return ufGetNextNo(id, CounterKey);
}

void TMasterService::InitNewRecord() {
  // The key is set as soon as the record begins, so detail rows can link to it before it is saved.
  if (!def_.CounterKey.empty()) table_->FieldByName(def_.IdField)->SetAsString(NextKey(def_.CounterKey));
}

bool TMasterService::New(bool FromUser) {
  if (!ufHasModifyRight(rightsName_, TRightAdd::AlsoAdd)) {
    if (FromUser) Tell("You do not have the access right to add.");
    return false;
  }
  if (Modified()) {
    // A refused save keeps the current record on screen. After a No the changes are already
    // cancelled and the new record follows.
    if (ufConfirmSave() && !Save()) return false;
  } else if (Editing(*table_)) {
    Cancel();
  }
  // Set only after the steps above, because Cancel clears it.
  addMode_ = true;
  table_->Append();
  ChangeRecord();
  return true;
}

// Returns true when the number must be refused. It also writes the trimmed, and where required
// upper-case, number back to the field, so the stored value is the one compared.
bool TMasterService::ufNumberInvalid() {
  if (def_.NoField.empty()) return false;
  TField* field = table_->FieldByName(def_.NoField);
  std::string number = Trim(field->AsString());
  if (def_.UpperCaseNo && number != UpperCaseText(number)) {
    number = UpperCaseText(number);
  }
  // An equal value is not written again.
  if (number != field->AsString()) field->SetAsString(number);
  if (number.empty()) {
    Tell(def_.EmptyNoMessage);
    return true;
  }
  // The record's own row is also met in the walk below; the key keeps it from counting as a
  // duplicate.
  const std::string id = table_->FieldByName(def_.IdField)->AsString();
  // Every row, the hidden ones too: filters are off on the second cursor.
  if (!query_->Active()) query_->Open();
  query_->Refresh();
  // Case and outer blanks are ignored even when the number is stored as typed: "ab1" collides with
  // "AB1 ".
  const std::string upper = UpperCaseText(number);
  for (query_->First(); !query_->Eof(); query_->Next()) {
    if (UpperCaseText(Trim(query_->FieldByName(def_.NoField)->AsString())) == upper &&
        query_->FieldByName(def_.IdField)->AsString() != id) {
      Tell(def_.DuplicateNoMessage);
      return true;
    }
  }
  return false;
}

std::string TMasterService::AuditNote() const {
  std::string note;
  for (std::size_t i = 0; i < def_.NoteFields.size(); ++i) {
    if (i > 0) note += ",";
    note += table_->FieldByName(def_.NoteFields[i])->AsString();
  }
  return note;
}

void TMasterService::WriteAudit(TAuditKind Kind, const std::string& RecordId, const std::string& DocNo,
                                const std::string& Note) {
  if (env_.Audit) env_.Audit(T(def_.Caption), T(ufAuditKindText(Kind)), def_.TableName, RecordId, DocNo, Note);
}

void TMasterService::upPostRecord(const std::function<void()>& Body) {
  try {
    TTesselDatabase* database = nullptr;
    if (!table_->Active()) table_->Open();
    database = table_->Database();
    // Leaving the block without Commit rolls back, and this happens before the handler below runs.
    TDatabaseTransaction transaction(*database);
    // The body runs inside the transaction and ahead of the posts, so what it deletes stands or
    // falls with the rest.
    if (Body) Body();
    table_->PostIfEditing();
    for (TCTable* detail : DetailTables()) {
      if (detail->Active()) detail->PostIfEditing();
    }
    transaction.Commit();
  } catch (...) {
    // The transaction rolled back; what the tables logged is undone too.
    Cancel();
    throw;
  }
  // Accepted only after the database commit. Accepting earlier would leave Cancel nothing to undo
  // if a later post failed.
  table_->CommitUpdates();
  for (TCTable* detail : DetailTables()) detail->CommitUpdates();
}

bool TMasterService::Save() {
  if (!table_->Active()) return false;
  // Read before posting, which ends the insert; the rights check and the audit kind depend on it.
  const bool inserting = table_->State() == dsInsert;
  if (Editing(*table_) &&
      !ufHasModifyRight(rightsName_, inserting ? TRightAdd::AlsoAdd : TRightAdd::ModifyOnly)) {
    return false;
  }
  if (Editing(*table_)) {
    // What the controls still hold goes into the fields first: an entry the
    // fields refuse keeps the record on screen, unsaved but not lost.
    try {
      table_->UpdateRecord();
    } catch (const EAbort&) {
      return false;
    }
    // The order matters: the number is normalised and checked first, then the derived class may
    // correct or refuse the record, and only then are dependent fields filled.
    if (ufNumberInvalid()) return false;
    if (!ufRecordValid()) return false;
    upBeforePost();
  }
  // Also taken before posting. When only detail rows were changed it is false and no audit entry
  // is written.
  const bool wroteMaster = Editing(*table_);
  const TAuditKind kind = inserting ? TAuditKind::Add : TAuditKind::Edit;
  upPostRecord();
  if (wroteMaster) {
    WriteAudit(kind, table_->FieldByName(def_.IdField)->AsString(),
               def_.NoField.empty() ? "" : table_->FieldByName(def_.NoField)->AsString(), AuditNote());
  }
  // Comes before the next record is shown, because the derived class may still hold state of this
  // one, such as a pending file.
  upAfterSave();
  if (addMode_) {
    New(false);
  } else {
    ChangeRecord();
  }
  return true;
}

bool TMasterService::SaveWithoutQuestion() {
  if (!Modified()) return true;
  return Save();
}

// Takes back the logged changes of the master and the open details, leaves add mode and shows the
// current record again. upPostRecord relies on it after a failure, before it throws on.
void TMasterService::Cancel() {
  if (table_->Active()) table_->CancelUpdates();
  for (TCTable* detail : DetailTables()) {
    if (detail->Active()) detail->CancelUpdates();
  }
  addMode_ = false;
  ChangeRecord();
}

// ---- Delete ------------------------------------------------------------------------------------

bool TMasterService::Delete() {
  if (!ufHasDeleteRight(rightsName_)) {
    Tell("You do not have the access right to delete.");
    return false;
  }
  if (!table_->Active()) return false;
  if (table_->State() == dsInsert) {
    // A record never saved only goes away.
    Cancel();
    if (table_->IsEmpty()) New(false);
    // False here too, because no stored record was deleted.
    return false;
  }
  if (table_->IsEmpty()) return false;
  const std::string refusal = ufDeleteRefusal();
  if (!refusal.empty()) {
    if (env_.Inform) env_.Inform(refusal);
    return false;
  }
  if (!def_.DeleteQuestion.empty() && !Ask(def_.DeleteQuestion)) return false;
  // An unfinished edit is dropped first, so the audit values below are the stored ones.
  if (table_->State() == dsEdit) table_->Cancel();
  // Key, number and note are read now, since after the delete the cursor stands on another record
  // or none.
  const std::string id = table_->FieldByName(def_.IdField)->AsString();
  const std::string number = def_.NoField.empty() ? "" : table_->FieldByName(def_.NoField)->AsString();
  const std::string note = AuditNote();
  // The edit takes the record's lock and finds another user's change or
  // delete (reported by the edit-error handler): then nothing is deleted.
  try {
    // The EAbort needs no handling of its own, as the state test below decides. Other exceptions
    // pass on to the caller.
    table_->Edit();
  } catch (const EAbort&) {
  }
  if (table_->State() != dsEdit) return false;
  upPostRecord([&] {
    // Dependants go first, while the master row is still current and its fields can be read.
    upDeleteDependants();
    table_->Delete();
  });
  WriteAudit(TAuditKind::Delete, id, number, note);
  upAfterDelete();
  // With nothing left to show, or when the delete came in add mode, a blank record is started.
  if (addMode_ || table_->IsEmpty()) {
    addMode_ = false;
    New(false);
  } else {
    ChangeRecord();
  }
  return true;
}

// Clears the field only within the edit; the stored text stays until Save. Although it edits the
// record, it asks for the right to delete.
bool TMasterService::ClearNote(const std::string& Field) {
  if (!ufHasDeleteRight(rightsName_)) {
    Tell("You do not have the access right to delete.");
    return false;
  }
  if (!table_->Active() || (table_->IsEmpty() && table_->State() != dsInsert)) return false;
  if (!Ask("Are you sure to delete all the Note ?")) return false;
  if (!Editing(*table_)) {
    try {
      table_->Edit();
    } catch (const EAbort&) {
      return false;
    }
  }
  if (!Editing(*table_)) return false;
  table_->FieldByName(Field)->Clear();
  return true;
}

void TMasterService::upReportChangedRecord() {
  // Stops a second report from starting while the first is still running; the guard clears the
  // flag on every way out.
  if (reporting_) return;
  reporting_ = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{reporting_};
  // Read before the cancel and refresh below, which may leave the cursor on another record.
  const std::string id = table_->FieldByName(def_.IdField)->AsString();
  if (!query_->Active()) query_->Open();
  query_->Refresh();
  // The unfiltered second cursor shows whether the record still exists, so one that is merely
  // hidden by the filter is not reported as deleted.
  const bool deleted = !query_->Locate(def_.IdField, Variant(id), {});
  if (deleted) {
    Tell("Record deleted by other user");
  } else {
    if (env_.Inform) {
      env_.Inform(T("Could not perform the edit because another user changed the record.") + " " +
                  T("New update will be cancelled!"));
    }
  }
  if (table_->State() == dsEdit || table_->State() == dsInsert) table_->Cancel();
  // The edit that failed was logged before it reached the record; played
  // back, that entry would put our old values over the other user's.
  // Nothing else is logged while a record is only shown.
  table_->CommitUpdates();
  addMode_ = false;
  // The other user's values are shown.
  table_->Refresh();
  if (!deleted) table_->Locate(def_.IdField, Variant(id), {});
  ChangeRecord();
}

// ---- Moving ------------------------------------------------------------------------------------

namespace {

// Saves after the question (No cancels); false when a save was refused.
bool SettleChanges(TMasterService& Service) {
  if (!Service.Modified()) return true;
  // After a No the changes are already cancelled, so the move may go on.
  if (!Service.ufConfirmSave()) return true;
  return Service.Save();
}

}  // namespace

bool TMasterService::MoveOutOfAddMode(void (TDataSet::*Move)()) {
  if (!SettleChanges(*this)) return false;
  // Drops an untouched new record, and also the blank one that a save in add mode has just
  // started, so that the move begins from a stored row.
  if (table_->State() == dsInsert) Cancel();
  addMode_ = false;
  (table_->*Move)();
  ChangeRecord();
  return true;
}

bool TMasterService::Prior() { return MoveOutOfAddMode(&TDataSet::Prior); }
bool TMasterService::First() { return MoveOutOfAddMode(&TDataSet::First); }
bool TMasterService::Last() { return MoveOutOfAddMode(&TDataSet::Last); }

bool TMasterService::Next() {
  if (!SettleChanges(*this)) return false;
  // In add mode the step forward is another blank record. If the user answered No, Cancel has
  // cleared the mode and the cursor moves to the next stored row.
  if (addMode_) return New(false);
  table_->Next();
  ChangeRecord();
  return true;
}

bool TMasterService::ShowRecord(const std::string& Value, const std::string& FieldName) {
  if (!SettleChanges(*this)) return false;
  if (table_->State() == dsInsert) Cancel();
  addMode_ = false;
  // An empty field name searches by the key field. When nothing is found, the record under the
  // cursor is shown and false is returned.
  const bool found = table_->Locate(FieldName.empty() ? def_.IdField : FieldName, Variant(Value),
                                    TLocateOptions{loCaseInsensitive});
  ChangeRecord();
  return found;
}

bool TMasterService::Bof() const { return table_->Bof(); }
bool TMasterService::Eof() const { return table_->Eof(); }

// ---- Sort keys and search ----------------------------------------------------------------------

void TMasterService::SetSortKey(int Index) {
  // An index outside the list falls back to the first sort key instead of making the lookup in
  // ApplySortKey throw.
  if (Index < 0 || Index >= static_cast<int>(sortFields_.size())) Index = 0;
  if (Modified() && ufConfirmSave()) {
    if (!Save()) return;
  }
  if (table_->State() == dsInsert) Cancel();
  addMode_ = false;
  // ApplySortKey closes and reopens the table, which loses the position; the key brings the same
  // record back in the new order.
  const std::string id = table_->IsEmpty() ? "" : table_->FieldByName(def_.IdField)->AsString();
  sortKey_ = Index;
  ApplySortKey();
  if (!id.empty()) table_->Locate(def_.IdField, Variant(id), {});
  searchText_.clear();
  ChangeRecord();
}

void TMasterService::SearchNearest() {
  if (table_->State() == dsInsert) Cancel();
  addMode_ = false;
  // Searches in the index of the current sort key, so the same text looks in another field once
  // the sort key changes.
  table_->FindNearest({Variant(searchText_)});
  ChangeRecord();
}

void TMasterService::SearchKey(std::string_view Character) {
  if (Character.empty() || Character == "\t" || Character == "\r" || Character == "\x1b") return;
  if (!SettleChanges(*this)) return;
  // The text grows with each key: "A" and then "B" searches for "AB". It is extended only after
  // unsaved changes are settled, so a refused save leaves it unchanged.
  searchText_ += Character;
  SearchNearest();
}

void TMasterService::SearchBackspace() {
  if (!SettleChanges(*this)) return;
  // With no text left, a further backspace goes to the first record.
  if (searchText_.empty()) {
    if (table_->State() == dsInsert) Cancel();
    addMode_ = false;
    table_->First();
    ChangeRecord();
    return;
  }
  searchText_ = ufWithoutLastChar(searchText_);
  SearchNearest();
}

// ---- Helpers for other forms -------------------------------------------------------------------

bool TMasterService::ufTransactionExist(std::string_view TableName, std::string_view KeyFields,
                                        std::string_view Value) {
  // An empty value would otherwise match rows whose key field is blank.
  if (Value.empty()) return false;
  try {
    TCTable table(nullptr);
    table.SetDatabaseName(kMasterDatabase);
    table.SetTableName(TableName);
    if (!table.Exists()) return false;
    table.Open();
    const bool found = table.Locate(KeyFields, Variant(std::string(Value)), {});
    table.Close();
    return found;
  } catch (const std::exception&) {
    return false;
  }
}

double TMasterService::ufGetInvtQty(std::string_view InventId) {
  try {
    TCTable whdt(nullptr);
    whdt.SetDatabaseName(kMasterDatabase);
    whdt.SetTableName("WHDT.DB");
    if (!whdt.Exists()) return 0;
    whdt.SetIndexName("INVENT_ID");
    whdt.Open();
    // The range needs the INVENT_ID index set above and limits the loop to the rows of one item:
    // warehouses holding 5, 3 and 0 give 8.
    whdt.SetRange({Variant(std::string(InventId))}, {Variant(std::string(InventId))});
    double sum = 0;
    for (whdt.First(); !whdt.Eof(); whdt.Next()) sum += whdt.FieldByName("QTY_ONHAND")->AsFloat();
    whdt.Close();
    return sum;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace norvik
