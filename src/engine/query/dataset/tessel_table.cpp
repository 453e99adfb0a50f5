/*
 * Presents one stored table as a dataset, with index choice, key search, ranges, a master/detail
 * link and table maintenance. Opening creates an engine cursor, reads the index definitions from
 * it and switches to the chosen index. Maintenance and definition reads use the open cursor if
 * there is one, otherwise a short-lived one from TemporaryCursor, under a database flag held for
 * that time. The master link turns master events into a range on the current index. Index
 * definitions are cached and marked stale whenever a property change or an index operation may
 * have altered them.
 */
#include "engine/query/dataset/tessel_table.h"

#include <algorithm>
#include <array>

#include "engine/query/dataset/field_type_map.h"
#include "engine/storage/data_session.h"
#include "engine/storage/engine_exception.h"
#include "platform/core/conversions.h"
#include "platform/core/string_list.h"
#include "platform/data/db_messages.h"

namespace norvik {

namespace {

constexpr const char* SNoTableName = "Missing table name.";
constexpr const char* SIncompatibleTables = "Source and destination tables are incompatible.";
// Definitions past these limits are cut off without an error: surplus fields and secondary indexes
// are dropped, and longer names are shortened.
constexpr int kMaxTableFields = 1024;
constexpr int kMaxSecondaryIndexes = 32;
constexpr std::size_t kMaxNameLength = 30;

// Table field numbers of a ';'-separated list, resolved by the definitions.
std::vector<std::uint16_t> FieldNumbersOf(TFieldDefs& defs, std::string_view names) {
  std::vector<std::uint16_t> numbers;
  for (const std::string& name : SplitFieldNames(names)) {
    numbers.push_back(static_cast<std::uint16_t>(defs.Find(name).FieldNo()));
    // An index takes at most 16 fields; names after the sixteenth are ignored.
    if (numbers.size() == 16) break;
  }
  return numbers;
}

// The result doesn't say whether the index is primary. AddIndex passes that separately, and
// CreateTable expresses it by putting the primary index in slot 0.
TCursorIndexInfo IndexInfoOf(TFieldDefs& defs, std::string_view name, std::string_view fields,
                             TIndexOptions options) {
  TCursorIndexInfo info;
  info.Name = std::string(name.substr(0, kMaxNameLength));
  info.Descending = options.Contains(ixDescending);
  info.CaseInsensitive = options.Contains(ixCaseInsensitive);
  info.Unique = options.Contains(ixUnique);
  info.FieldNumbers = FieldNumbersOf(defs, fields);
  return info;
}

}  // namespace

// ---- Master link ------------------------------------------------------------------------------

void TTesselMasterDataLink::SetFieldNames(std::string_view value) {
  if (fieldNames_ == value) return;
  fieldNames_ = std::string(value);
  // The new names must be resolved to fields again, and an open detail table moves to the matching
  // range at once.
  ActiveChanged();
}

void TTesselMasterDataLink::ActiveChanged() {
  // The list is rebuilt from nothing, and emptied again if a name can't be resolved, so no
  // half-filled list is left for the range code. Without an active master or link fields, an open
  // detail table is told to drop its range.
  fields_.clear();
  if (Active()) {
    try {
      DataSet()->GetFieldList(fields_, fieldNames_);
    } catch (...) {
      fields_.clear();
      throw;
    }
  }
  if (detailTable_->Active() &&
      !detailTable_->ComponentState().Contains(csDestroying)) {
    if (Active() && !fields_.empty()) {
      if (OnMasterChange) OnMasterChange();
    } else if (OnMasterDisable) {
      OnMasterDisable();
    }
  }
}

void TTesselMasterDataLink::CheckBrowseMode() {
  if (detailTable_->Active()) detailTable_->CheckBrowseMode();
}

void TTesselMasterDataLink::LayoutChanged() {
  ActiveChanged();
}

void TTesselMasterDataLink::RecordChanged(TField* field) {
  // While a search key is being typed into the master, its fields hold no real record to follow.
  if (DataSource() == nullptr || DataSource()->State() == dsSetKey) return;
  if (!detailTable_->Active() || fields_.empty()) return;
  // A null field means the whole record changed. A change to one field counts only if it is a link
  // field, so editing some other master column doesn't reposition the detail.
  if (field != nullptr && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) return;
  if (OnMasterChange) OnMasterChange();
}

// ---- Table ---------------------------------------------------------------------------------------

TTesselTable::TTesselTable(TComponent* AOwner)
    : TTesselDBDataSet(AOwner), indexDefs_(this), masterLink_(this) {
  // Both handlers capture this, and the destructor clears them after closing the table.
  masterLink_.OnMasterChange = [this] { MasterChanged(); };
  masterLink_.OnMasterDisable = [this] { MasterDisabled(); };
}

TTesselTable::~TTesselTable() {
  try {
    Close();
  } catch (...) {
  }
  masterLink_.OnMasterChange = nullptr;
  masterLink_.OnMasterDisable = nullptr;
}

void TTesselTable::SetTableName(std::string_view value) {
  // During loading the value is stored as it stands: no folder is split off, no event is sent and
  // the database name is untouched.
  if (ComponentState().Contains(csLoading)) {
    tableName_ = std::string(value);
    return;
  }
  if (tableName_ == value) return;
  CheckInactive();
  // A name with a folder also sets the database. "C:\data\orders" gives the database name
  // "C:\data\", separator included, and the table name "orders". For an in-memory table the folder
  // part is discarded.
  const std::size_t folderEnd = value.find_last_of(":\\/");
  if (folderEnd == std::string_view::npos) {
    tableName_ = std::string(value);
  } else {
    if (!inMemory_) SetDatabaseName(value.substr(0, folderEnd + 1));
    tableName_ = std::string(value.substr(folderEnd + 1));
  }
  DataEvent(dePropertyChange, 0);
}

void TTesselTable::SetExclusive(bool value) {
  // Setting the value it already has is allowed on an open table; only a real change requires it
  // to be closed.
  if (exclusive_ != value) CheckInactive();
  exclusive_ = value;
}

void TTesselTable::SetReadOnly(bool value) {
  if (readOnly_ != value) CheckInactive();
  readOnly_ = value;
}

void TTesselTable::SetInMemory(bool value) {
  if (inMemory_ != value) CheckInactive();
  inMemory_ = value;
  // Switching the option off again leaves the in-memory database name in place, so the caller has
  // to set another one.
  if (value) SetDatabaseName(kInMemoryDatabaseName);
}

void TTesselTable::SetMasterSource(TDataSource* value) {
  // A table that leads back to itself through its master would trigger its own updates without
  // end.
  if (value != nullptr && IsLinkedTo(value)) DatabaseError(SCircularDataLink, this);
  masterLink_.SetDataSource(value);
}

void TTesselTable::DataEvent(TDataEvent event, std::intptr_t info) {
  // Marked stale before the event is passed on, so anyone who reacts by asking for the indexes
  // gets them read afresh.
  if (event == dePropertyChange) indexDefs_.SetUpdated(false);
  TTesselDBDataSet::DataEvent(event, info);
}

// ---- Cursors -------------------------------------------------------------------------------------

std::unique_ptr<TEngineCursor> TTesselTable::TemporaryCursor(bool exclusive, bool open) {
  // The caller owns the returned cursor. With open set to false it is only configured, which
  // CreateTable and DeleteTable need because they work on a table that isn't open.
  if (tableName_.empty()) DatabaseError(SNoTableName, this);
  TDataDirectory* directory = GetDirectory();
  if (directory == nullptr) DatabaseError("Error creating table handle.", this);
  auto cursor = std::make_unique<TEngineCursor>(directory);
  cursor->SetTableName(tableName_);
  cursor->SetOptions({.Exclusive = exclusive, .ReadOnly = readOnly_, .InMemory = inMemory_});
  cursor->SetPasswordHandler(PasswordHandler());
  if (open) cursor->Open();
  return cursor;
}

std::unique_ptr<TEngineCursor> TTesselTable::CreateCursor() {
  if (tableName_.empty()) DatabaseError(SNoTableName, this);
  // A missing directory gives a null cursor here, whereas TemporaryCursor raises an error.
  if (GetDirectory() == nullptr) return nullptr;
  indexDefs_.SetUpdated(false);
  std::unique_ptr<TEngineCursor> cursor = TemporaryCursor(exclusive_, true);
  // A table that could only be opened read-only shows ReadOnly.
  readOnly_ = cursor->ReadOnly();
  // This must come before ResolveIndexName. It marks the definitions as current, so resolving the
  // name doesn't open a second cursor just to read them.
  FillIndexDefs(*cursor);
  cursor->SwitchToIndex(ResolveIndexName());
  return cursor;
}

void TTesselTable::PrepareCursor() {
  ResolveIndexName();
  ApplyMasterRange();
}

void TTesselTable::DestroyCursor() {
  // The lookup cursor is a clone of the main one and goes first.
  DestroyLookupCursor();
  TTesselDBDataSet::DestroyCursor();
}

void TTesselTable::DestroyLookupCursor() {
  lookupCursor_.reset();
  lookupKeyFields_.clear();
  lookupCaseIns_ = false;
  lookupCached_ = false;
}

TEngineCursor* TTesselTable::GetLookupCursor(std::string_view keyFields, bool caseInsensitive) {
  // A failed search is cached as well: lookupCached_ with a null lookupCursor_ means no index fits
  // these fields, and the definitions aren't searched again.
  if (lookupCached_ && lookupKeyFields_ == keyFields && lookupCaseIns_ == caseInsensitive) {
    return lookupCursor_.get();
  }
  DestroyLookupCursor();
  const TKeyBuffer& start = KeyBuffers(kiCurRangeStart);
  const TKeyBuffer& end = KeyBuffers(kiCurRangeEnd);
  // With a range in force no lookup cursor is offered. This answer isn't cached, so the next call
  // checks again.
  if (start.Modified || end.Modified) return nullptr;
  UpdateIndexDefs();
  TIndexDef* index = indexDefs_.GetIndexForFields(keyFields, caseInsensitive);
  // The index must match the requested case handling exactly. A case-sensitive index on the right
  // fields is turned down for a case-insensitive lookup.
  if (index != nullptr && index->Options().Contains(ixCaseInsensitive) == caseInsensitive) {
    // Searching on a clone leaves the position and index of the dataset's own cursor alone.
    lookupCursor_ = Handle()->Clone();
    lookupCursor_->SwitchToIndex(index->Name());
  }
  lookupKeyFields_ = std::string(keyFields);
  lookupCaseIns_ = caseInsensitive;
  lookupCached_ = true;
  return lookupCursor_.get();
}

// ---- Index definitions -------------------------------------------------------------------------

void TTesselTable::FillIndexDefs(TEngineCursor& cursor) {
  indexDefs_.Clear();
  auto addIndex = [&](int indexNo) {
    const TCursorIndexInfo info = cursor.GetIndexInfo(indexNo);
    std::string fields;
    for (std::uint16_t fieldNo : info.FieldNumbers) {
      // Field numbers count from 1, so 0 or a number past the last field names no column and is
      // skipped. With the columns Id and Name, the numbers 2 and 1 give "Name;Id".
      if (fieldNo == 0 || fieldNo > cursor.GetFieldCount()) continue;
      if (!fields.empty()) fields += ';';
      fields += cursor.GetFieldDesc(fieldNo).FieldName;
    }
    TIndexOptions options;
    if (indexNo == 0) options.Include(ixPrimary);
    if (info.Descending) options.Include(ixDescending);
    if (info.CaseInsensitive) options.Include(ixCaseInsensitive);
    if (info.Unique) options.Include(ixUnique);
    indexDefs_.Add(info.Name, fields, options);
  };
  // Index 0 is the primary one and may be absent; secondary indexes run from 1 up to and including
  // GetIndexCount.
  if (!cursor.NoPrimaryIndex()) addIndex(0);
  for (int i = 1; i <= cursor.GetIndexCount(); ++i) addIndex(i);
  indexDefs_.SetUpdated(true);
}

void TTesselTable::InitFieldDefs() {
  TDBFlagHold hold(*this, TDBFlag::FieldDefs);
  if (tableName_.empty()) DatabaseError(SNoTableName, this);
  TTesselDBDataSet::InitFieldDefs();
}

void TTesselTable::UpdateIndexDefs() {
  if (indexDefs_.Updated()) return;
  if (Handle() != nullptr) {
    FillIndexDefs(*Handle());
    return;
  }
  // Declared before the cursor and so destroyed after it: the flag is held until the temporary
  // cursor is gone.
  TDBFlagHold hold(*this, TDBFlag::IndexDefs);
  std::unique_ptr<TEngineCursor> cursor = TemporaryCursor(false, true);
  FillIndexDefs(*cursor);
}

void TTesselTable::GetIndexNames(TStringList& list) {
  UpdateIndexDefs();
  list.Clear();
  for (int i = 0; i < indexDefs_.Count(); ++i) {
    // An index may have no name, such as the blank primary entry CreateTable adds, and is left out
    // of the list.
    if (!indexDefs_[i].Name().empty()) list.Add(indexDefs_[i].Name());
  }
}

std::string TTesselTable::ResolveIndexName() {
  if (indexText_.empty()) return {};
  UpdateIndexDefs();
  // A name given directly is returned as it is; only a field list is looked up in the definitions.
  if (!indexByFieldNames_) return indexText_;
  return indexDefs_.FindIndexForFields(indexText_).Name();
}

void TTesselTable::SetIndexName(std::string_view value) {
  SetIndex(value, false);
}

void TTesselTable::SetIndexFieldNames(std::string_view value) {
  // An empty list counts as an empty index name, so clearing through either setter leads to the
  // same state.
  SetIndex(value, !value.empty());
}

void TTesselTable::SetIndex(std::string_view value, bool byFieldNames) {
  // On a closed table the choice is only stored; CreateCursor resolves it at the next open.
  if (!Active() || Handle() == nullptr) {
    indexText_ = std::string(value);
    indexByFieldNames_ = byFieldNames;
    return;
  }
  if (indexText_ == value && indexByFieldNames_ == byFieldNames) return;
  CheckBrowseMode();
  // ResolveIndexName works on the members, so the new choice has to be stored before it is known
  // to be valid. If resolving fails, the old pair is put back and the table stays on its index.
  const std::string savedText = indexText_;
  const bool savedKind = indexByFieldNames_;
  indexText_ = std::string(value);
  indexByFieldNames_ = byFieldNames;
  std::string name;
  try {
    name = ResolveIndexName();
  } catch (...) {
    indexText_ = savedText;
    indexByFieldNames_ = savedKind;
    throw;
  }
  SwitchToIndex(name);
  // The link range has to be set again for the new index before the rows are reread.
  ApplyMasterRange();
  Resync({});
}

// ---- Master/detail -------------------------------------------------------------------------------

void TTesselTable::ApplyMasterRange() {
  if (!masterLink_.Active() || masterLink_.Fields().empty()) return;
  SetLinkRange(masterLink_.Fields());
  // Unlike ApplyRange this doesn't move to the first row; positioning is left to the caller.
  ApplyCursorRange();
}

void TTesselTable::MasterChanged() {
  CheckBrowseMode();
  SetLinkRange(masterLink_.Fields());
  // Besides setting the new limits, this moves the detail to its first row for the new master
  // record.
  ApplyRange();
}

void TTesselTable::MasterDisabled() {
  CancelRange();
}

void TTesselTable::DoOnNewRecord() {
  if (masterLink_.Active() && !masterLink_.Fields().empty()) {
    const std::vector<TField*>& fields = masterLink_.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Link fields and index fields are paired by position, not by name: the first link field
      // fills the first index field. A new detail row thus starts out belonging to the current
      // master record.
      IndexFields(static_cast<int>(i))->SetAsVariant(fields[i]->AsVariant());
    }
  }
  TTesselDBDataSet::DoOnNewRecord();
}

// ---- Keys and ranges -----------------------------------------------------------------------------

void TTesselTable::SetKey() {
  BeginKeyEdit(kiLookup, true);
}

void TTesselTable::EditKey() {
  BeginKeyEdit(kiLookup, false);
}

bool TTesselTable::GotoKey() {
  CheckBrowseMode();
  DoBeforeScroll();
  CursorPosChanged();
  std::array<std::uint8_t, kCursorKeySize> key{};
  const TKeyBuffer& lookup = KeyBuffers(kiLookup);
  // The lookup buffer holds a record, and the cursor turns it into a key for its index. FieldCount
  // is passed along so that the search knows how many key fields were given.
  Handle()->BuildKey(lookup.Record.data(), key.data());
  const bool found = Handle()->FindKey(
      {.Data = key.data(), .Raw = true, .FieldCount = lookup.FieldCount}, LandingBuffer());
  // Without a match the buffers are not resynchronised and the after-scroll step is skipped.
  if (found) {
    ResyncOnLanded();
    DoAfterScroll();
  }
  return found;
}

void TTesselTable::GotoNearest() {
  CheckBrowseMode();
  CursorPosChanged();
  std::array<std::uint8_t, kCursorKeySize> key{};
  const TKeyBuffer& lookup = KeyBuffers(kiLookup);
  Handle()->BuildKey(lookup.Record.data(), key.data());
  // The result is ignored because a near position is good enough. The rows are always reread
  // around wherever the cursor has landed.
  Handle()->FindKey(
      {.Data = key.data(), .Raw = true, .FieldCount = lookup.FieldCount, .Nearest = true},
      nullptr);
  Resync({rmCenter});
  DoAfterScroll();
}

bool TTesselTable::FindKey(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  // The values replace the lookup buffer's contents, and GotoKey then searches with that buffer.
  FillKeyBuffer(kiLookup, keyValues);
  return GotoKey();
}

bool TTesselTable::FindTextKey(std::string_view keyValue) {
  CheckBrowseMode();
  FillKeyText(kiLookup, keyValue);
  return GotoKey();
}

void TTesselTable::FindNearest(const std::vector<Variant>& keyValues) {
  CheckBrowseMode();
  FillKeyBuffer(kiLookup, keyValues);
  GotoNearest();
}

void TTesselTable::SetRangeStart() {
  BeginKeyEdit(kiRangeStart, true);
}

void TTesselTable::SetRangeEnd() {
  BeginKeyEdit(kiRangeEnd, true);
}

void TTesselTable::SetRange(const std::vector<Variant>& startValues,
                            const std::vector<Variant>& endValues) {
  CheckBrowseMode();
  // Both ends are filled before ApplyRange, so the cursor goes from the old range to the new one
  // in a single step.
  FillKeyBuffer(kiRangeStart, startValues);
  FillKeyBuffer(kiRangeEnd, endValues);
  ApplyRange();
}

void TTesselTable::ApplyRange() {
  CheckBrowseMode();
  // The dataset moves to the first row only when ApplyCursorRange reports true; otherwise the
  // position is kept.
  if (ApplyCursorRange()) First();
}

void TTesselTable::CancelRange() {
  CheckBrowseMode();
  // The cursor is first put on the current record, so the reread after the limits are gone starts
  // from there.
  UpdateCursorPos();
  if (ClearCursorRange()) Resync({});
}

void TTesselTable::GotoCurrent(TTesselTable& table) {
  CheckActive();
  CheckBrowseMode();
  table.CheckBrowseMode();
  // Table names are compared without regard to case, but the directory must be the very same
  // object. Two tables with equal names in different databases are refused.
  if (!SameText(tableName_, table.tableName_) || GetDirectory() != table.GetDirectory()) {
    DatabaseError(SIncompatibleTables, this);
  }
  // The other table's cursor may have drifted from its current record; it is moved there before
  // its position is taken over.
  table.UpdateCursorPos();
  CheckEngineResult(Handle()->GotoCursor(*table.Handle()));
  DoBeforeScroll();
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

// ---- Indexes and tables ----------------------------------------------------------------------------

void TTesselTable::AddIndex(std::string_view name, std::string_view fields,
                            TIndexOptions options) {
  // Field names are resolved to numbers through the definitions, so these have to be loaded first.
  FieldDefs().Update();
  const TCursorIndexInfo info = IndexInfoOf(FieldDefs(), name, fields, options);
  TDBFlagHold hold(*this, TDBFlag::IndexDefs);
  std::unique_ptr<TEngineCursor> temporary;
  TEngineCursor* cursor = Handle();
  if (cursor != nullptr) {
    CheckBrowseMode();
    CursorPosChanged();
  } else {
    // A closed table is opened exclusively for this one operation. The cursor is declared after
    // the flag hold and is therefore gone before the flag is released.
    temporary = TemporaryCursor(true, true);
    cursor = temporary.get();
  }
  cursor->SetIndexProgressHandler([this](std::int32_t recordNo, int percent) {
    // The event is tested at every call, so a handler removed while the index is being built is no
    // longer called.
    if (OnIndexProgress) OnIndexProgress(this, recordNo, percent);
  });
  cursor->AddIndex(info, options.Contains(ixPrimary));
  indexDefs_.SetUpdated(false);
}

void TTesselTable::DeleteIndex(std::string_view name) {
  TDBFlagHold hold(*this, TDBFlag::IndexDefs);
  std::unique_ptr<TEngineCursor> temporary;
  TEngineCursor* cursor = Handle();
  if (cursor != nullptr) {
    CheckBrowseMode();
  } else {
    temporary = TemporaryCursor(true, true);
    cursor = temporary.get();
  }
  cursor->DeleteIndex(name);
  indexDefs_.SetUpdated(false);
}

void TTesselTable::CreateTable() {
  CheckInactive();
  // Explicit definitions take precedence. Only when there are none are they derived from the
  // dataset's data fields; fields of other kinds, such as calculated ones, have no column.
  if (FieldDefs().Count() == 0) {
    for (TField* field : Fields()) {
      if (field->FieldKind() == fkData) {
        FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
      }
    }
  }
  std::vector<TFieldDescriptor> fields;
  for (int i = 0; i < FieldDefs().Count() && i < kMaxTableFields; ++i) {
    const TFieldDef& def = FieldDefs()[i];
    TFieldDescriptor desc;
    desc.FieldNo = static_cast<std::int16_t>(i + 1);
    desc.FieldName = def.Name().substr(0, kMaxNameLength);
    const TEngineFieldType type = EngineFieldType(def.DataType());
    desc.FieldType = type.Type;
    desc.SubType = type.SubType;
    // Only these types take their size from the definition. For ftBCD the definition's size is the
    // number of decimals, so a size of 4 becomes a FieldScale of 4.
    if (def.DataType() == ftString || def.DataType() == ftBytes || def.DataType() == ftVarBytes) {
      desc.FieldSize = static_cast<std::uint8_t>(def.Size());
    }
    if (def.DataType() == ftBCD) desc.FieldScale = static_cast<std::uint8_t>(def.Size());
    desc.Required = def.Required() ? 1 : 0;
    fields.push_back(std::move(desc));
  }
  // The primary index goes first whatever its place in the definitions.
  std::vector<const TIndexDef*> order;
  for (int i = 0; i < indexDefs_.Count(); ++i) order.push_back(&indexDefs_[i]);
  // The partition is stable, so secondary indexes keep their order: ByName, primary, ByDate
  // becomes primary, ByName, ByDate. Pointers are sorted, which leaves indexDefs_ itself
  // unchanged.
  std::stable_partition(order.begin(), order.end(), [](const TIndexDef* index) {
    return index->Options().Contains(ixPrimary);
  });
  std::vector<TCursorIndexInfo> indexes;
  // Slot 0 is reserved for the primary index. Without one, a blank entry fills it, so that the
  // first secondary index isn't taken for the primary.
  if (order.empty() || !order.front()->Options().Contains(ixPrimary)) indexes.emplace_back();
  for (const TIndexDef* index : order) {
    indexes.push_back(IndexInfoOf(FieldDefs(), index->Name(), index->Fields(), index->Options()));
  }
  // The list has at least slot 0 here, so the subtraction can't wrap. With 40 secondary indexes it
  // holds 41 entries and is cut to 33: slot 0 and the first 32.
  if (indexes.size() - 1 > static_cast<std::size_t>(kMaxSecondaryIndexes)) {
    indexes.resize(kMaxSecondaryIndexes + 1);
  }
  TDBFlagHold hold(*this, TDBFlag::TableOperation);
  std::unique_ptr<TEngineCursor> cursor = TemporaryCursor(true, false);
  cursor->CreateTable(fields, indexes, {.InMemory = inMemory_});
}

void TTesselTable::DeleteTable() {
  CheckInactive();
  TDBFlagHold hold(*this, TDBFlag::TableOperation);
  TemporaryCursor(true, false)->DeleteTable();
}

void TTesselTable::EmptyTable() {
  if (Active()) {
    CheckBrowseMode();
    // An open table is emptied through its own cursor. The record buffers still hold deleted rows,
    // so they are cleared before the controls are told to refresh.
    Handle()->EmptyTable();
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  TDBFlagHold hold(*this, TDBFlag::TableOperation);
  TemporaryCursor(true, true)->EmptyTable();
}

bool TTesselTable::Exists() {
  if (Active()) return true;
  // A missing name answers false instead of raising the error that other operations give.
  if (tableName_.empty()) return false;
  TDBFlagHold hold(*this, TDBFlag::TableOperation);
  TDataDirectory* directory = GetDirectory();
  return directory != nullptr && directory->TableExists(tableName_, inMemory_);
}

}  // namespace norvik
