/*
 * Connects the platform's TDataSet framework to an engine cursor held in handle_. Opening creates
 * the cursor, builds field definitions from its descriptors and sizes the record buffers; after
 * that, navigation, edits, bookmarks and field access become cursor calls on those buffers. A
 * record buffer holds the engine record, the calculated fields, a small info block and the
 * bookmark, in that order, and the offsets must be recomputed whenever the record or bookmark size
 * changes. The dataset state decides which buffer a field read or write goes to. Engine result
 * codes become framework results or exceptions.
 */
#include "engine/query/dataset/tessel_dataset.h"

#include <algorithm>
#include <cstring>

#include "engine/query/dataset/blob_stream.h"
#include "engine/query/dataset/field_type_map.h"
#include "engine/storage/bcd.h"
#include "engine/storage/record_fields.h"
#include "engine/storage/engine_error_codes.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/field_types.h"
#include "engine/storage/filter.h"
#include "platform/core/conversions.h"
#include "platform/data/db_messages.h"
#include "platform/data/fields.h"

namespace norvik {

namespace {

constexpr const char* SErrorCreatingHandle = "Error creating table handle.";
// Bytes set aside between the calculated fields and the bookmark. Five are used: a 32-bit record
// number, then one byte for the bookmark flag.
constexpr int kRecInfoSize = 8;

}  // namespace

TTesselDataSet::TTesselDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TTesselDataSet::~TTesselDataSet() {
  // The base's destructor cannot reach the overrides that free the cursor.
  try {
    // An exception that leaves a destructor ends the program, so a failing close is swallowed.
    Close();
  } catch (...) {
  }
}

// Only switching on touches existing fields; switching off leaves the labels already given.
// Calculated fields (FieldNo 0 or less) have no engine descriptor and are skipped, as are empty
// descriptions, which would blank the label.
void TTesselDataSet::SetAutoDisplayLabels(bool value) {
  if (autoDisplayLabels_ == value) return;
  autoDisplayLabels_ = value;
  if (!handle_ || handle_->ResultSetMode() || !value) return;
  for (TField* field : Fields()) {
    if (field->FieldNo() <= 0) continue;
    const std::string& text = handle_->GetFieldDesc(field->FieldNo()).FieldDescription;
    if (!text.empty()) field->SetDisplayLabel(text);
  }
}

// ---- Opening and closing ---------------------------------------------------------------

void TTesselDataSet::OpenCursor(bool infoQuery) {
  // InternalOpen uses handle_ without a check, so the cursor has to exist before the base's
  // opening work starts.
  handle_ = CreateCursor();
  if (!handle_) DatabaseError(SErrorCreatingHandle, this);
  TDataSet::OpenCursor(infoQuery);
}

void TTesselDataSet::CloseCursor() {
  // The base goes first, while the cursor is still there for whatever its closing work calls on
  // it.
  TDataSet::CloseCursor();
  if (handle_) DestroyCursor();
  handle_.reset();
}

void TTesselDataSet::DestroyCursor() {
  if (!handle_) return;
  // An SQL result belongs to its statement, which closes it.
  if (!handle_->ResultSetMode()) handle_->Close(true);
  handle_.reset();
}

// Reads sizes and index data from the cursor, then creates and binds the fields. The order
// matters: labels need the fields, the offsets need the bookmark size, and the key buffers need
// the offsets.
void TTesselDataSet::InternalOpen() {
  recordSize_ = handle_->GetRecordSize();
  SetBookmarkSize(handle_->GetBookmarkSize());
  canModify_ = !handle_->ReadOnly();
  InternalInitFieldDefs();
  ReadIndexInfo();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  if (autoDisplayLabels_) {
    // The setter returns at once when the value does not change, so the flag is dropped first to
    // make it label the fields just created.
    autoDisplayLabels_ = false;
    SetAutoDisplayLabels(true);
  }
  ComputeOffsets();
  AllocateKeyBuffers();
  handle_->MoveToBOF();
  PrepareCursor();
  // Both filters are built even when Filtered is off, so that they exist if it is switched on
  // later. Activation comes last because it needs them.
  if (!Filter().empty()) exprFilter_ = MakeExprFilter(Filter(), FilterOptions());
  if (OnFilterRecord()) callbackFilter_ = MakeCallbackFilter();
  if (Filtered()) SetFiltersActive(true);
}

void TTesselDataSet::InternalClose() {
  // The cursor drops its filters when it closes.
  exprFilter_ = nullptr;
  callbackFilter_ = nullptr;
  DestroyLookupCursor();
  // keyBuffer_ points at one of these buffers, so it is cleared together with them;
  // ActiveRecordBuffer then answers null in dsSetKey.
  for (TKeyBuffer& buffer : keyBuffers_) buffer = TKeyBuffer{};
  keyBuffer_ = nullptr;
  oldValueBuffer_.clear();
  openBlobs_.clear();
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  indexFieldCount_ = 0;
  keySize_ = 0;
  canModify_ = false;
  caseInsIndex_ = false;
}

// Builds one definition for each cursor column that is visible and has a framework type. Skipped
// columns still use up their number: with column 2 hidden, columns 1 and 3 keep the field numbers
// 1 and 3, which is what the cursor expects in later calls.
void TTesselDataSet::InternalInitFieldDefs() {
  FieldDefs().Clear();
  const int count = handle_->GetFieldCount();
  for (int n = 1; n <= count; ++n) {
    const TFieldDescriptor& desc = handle_->GetFieldDesc(n);
    // Hidden columns are the count columns SQL adds for averages.
    if (desc.HiddenColumn != 0) continue;
    const TFieldType type = FrameworkFieldType(desc.FieldType, desc.SubType);
    if (type == ftUnknown) continue;
    std::string name = desc.FieldName;
    // Field names must be unique, but a query may return the same name twice. Three columns called
    // Total become Total, Total_1 and Total_2.
    for (int i = 1; FieldDefs().IndexOf(name) >= 0; ++i) {
      name = desc.FieldName + "_" + std::to_string(i);
    }
    // Size is given for strings and byte fields as a length, for BCD fields as the number of
    // decimals. Other types keep 0.
    int size = 0;
    if (type == ftString || type == ftBytes || type == ftVarBytes) size = desc.FieldSize;
    if (type == ftBCD) size = desc.FieldScale;
    TFieldDef& def = FieldDefs().Add(name, type, size, desc.Required != 0);
    def.SetFieldNo(n);
    def.SetInternalCalcField(false);
    if (type == ftBCD) def.SetPrecision(20);
  }
}

// Lays out the buffer tail. With a 100-byte record, 20 bytes of calculated fields and a 12-byte
// bookmark, the info block starts at 120, the bookmark at 128, and the buffer is 140 bytes long.
void TTesselDataSet::ComputeOffsets() {
  recInfoOffset_ = recordSize_ + CalcFieldsSize();
  bookmarkOffset_ = recInfoOffset_ + kRecInfoSize;
  recordBufferSize_ = bookmarkOffset_ + BookmarkSize();
}

void TTesselDataSet::AllocateKeyBuffers() {
  oldValueBuffer_.assign(static_cast<std::size_t>(recordBufferSize_), 0);
  for (TKeyBuffer& buffer : keyBuffers_) {
    // Key buffers hold the bare engine record without the tail, so calculated fields must not be
    // read or written through them. GetFieldData and SetFieldData both refuse that in dsSetKey.
    buffer.Record.assign(static_cast<std::size_t>(recordSize_), 0);
    ClearKeyBuffer(buffer);
  }
}

// Result sets and cursors in record order have no index to describe, so everything stays zero for
// them. Otherwise the list ends at the first zero or after 16 fields: the numbers 3, 1, 0 give a
// count of 2 and the map 3, 1.
void TTesselDataSet::ReadIndexInfo() {
  indexFieldCount_ = 0;
  keySize_ = 0;
  caseInsIndex_ = false;
  indexFieldMap_.fill(0);
  if (handle_->ResultSetMode() || handle_->IsRecordOrder()) return;
  const TCursorIndexInfo info = handle_->GetIndexInfo(handle_->IndexNo());
  caseInsIndex_ = info.CaseInsensitive;
  for (std::uint16_t fieldNo : info.FieldNumbers) {
    if (fieldNo == 0 || indexFieldCount_ >= 16) break;
    indexFieldMap_[static_cast<std::size_t>(indexFieldCount_++)] = fieldNo;
  }
  keySize_ = handle_->KeyLength();
}

// The range belongs to the old index and is cleared before the switch. Bookmark size can differ
// between indexes, so the buffers are rebuilt before the new index information is read. Unlike
// SetRecordOrder, this does not resync the buffers with the cursor.
void TTesselDataSet::SwitchToIndex(std::string_view indexName) {
  ClearCursorRange();
  UpdateCursorPos();
  handle_->SwitchToIndex(indexName);
  keySize_ = 0;
  caseInsIndex_ = false;
  indexFieldCount_ = 0;
  RebuildRecordBuffers();
  ReadIndexInfo();
}

void TTesselDataSet::RebuildRecordBuffers() {
  // The count is saved before the list is emptied. The old buffers must go before the sizes
  // change, because AllocRecordBuffer allocates by recordBufferSize_ and the accessors find the
  // tail through the new offsets.
  const int count = BufferCount();
  ClearBuffers();
  SetBufListSize(0);
  recordSize_ = handle_->GetRecordSize();
  SetBookmarkSize(handle_->GetBookmarkSize());
  ComputeOffsets();
  try {
    SetBufListSize(count + 1);
  } catch (...) {
    // Without buffers the dataset cannot stay open, so it is made inactive and its cursor closed
    // before the error goes on to the caller.
    SetState(dsInactive);
    CloseCursor();
    throw;
  }
}

// Does nothing without a cursor or when the order is already as asked. The cursor is first put on
// the active record, so that the final Resync fills the new buffers from the same place.
void TTesselDataSet::SetRecordOrder(bool value) {
  if (!handle_ || value == RecordOrder()) return;
  CheckBrowseMode();
  UpdateCursorPos();
  // The index information stays: keys and ranges are still made on the index.
  if (value) {
    handle_->EnterRecordOrder();
  } else {
    handle_->LeaveRecordOrder();
  }
  RebuildRecordBuffers();
  Resync({});
}

TRecordOrderScope::TRecordOrderScope(TTesselDataSet& DataSet) : dataSet_(DataSet) {
  dataSet_.SetRecordOrder(true);
}

TRecordOrderScope::~TRecordOrderScope() {
  try {
    // The dataset may have been closed inside the scope, for example by a failed buffer rebuild;
    // then there is no order to restore.
    if (dataSet_.Active()) dataSet_.SetRecordOrder(false);
  } catch (...) {
    // A scope that ends while an error unwinds must not raise a second one.
  }
}

// ---- Record buffers ------------------------------------------------------------------------

TRecordBuffer TTesselDataSet::AllocRecordBuffer() {
  // The trailing parentheses zero the memory, so calculated fields start out as null. The array
  // form must match the delete[] in FreeRecordBuffer.
  return new std::uint8_t[static_cast<std::size_t>(recordBufferSize_)]();
}

void TTesselDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

// Fills the buffer from the cursor and, on success, completes its tail. Beginning and end of file
// are ordinary results; any other code raises when doCheck is set and otherwise returns grError.
TGetResult TTesselDataSet::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) {
  std::uint16_t code = 0;
  switch (getMode) {
    case gmCurrent:
      if (landed_) {
        // The record the key search just loaded and handed over.
        landed_ = false;
        std::memcpy(buffer, landedRecord_.data(), static_cast<std::size_t>(recordSize_));
        break;
      }
      code = handle_->GetCurrentRecord(buffer);
      break;
    case gmNext: code = handle_->GetNextRecord(buffer); break;
    case gmPrior: code = handle_->GetPriorRecord(buffer); break;
  }
  switch (code) {
    case 0: {
      SetBookmarkFlag(buffer, bfCurrent);
      // The number goes in before GetCalcFields, because GetRecNo reads it from the calculation
      // buffer while fields are being calculated.
      SetRecordNumber(buffer, handle_->GetRecordNo());
      GetCalcFields(buffer);
      handle_->GetBookmark(buffer + bookmarkOffset_);
      return grOK;
    }
    case kBeginningOfFile: return grBOF;
    case kEndOfFile: return grEOF;
    default:
      if (doCheck) RaiseEngineException(code);
      return grError;
  }
}

void TTesselDataSet::InternalInitRecord(TRecordBuffer buffer) {
  handle_->InitRecord(buffer);
}

void TTesselDataSet::InitRecord(TRecordBuffer buffer) {
  TDataSet::InitRecord(buffer);
  // A new record has no number yet, so GetRecNo reports -1 for it. The bfInserted flag makes
  // GetCurrentRecord refuse it and makes its old values read as empty.
  SetRecordNumber(buffer, -1);
  SetBookmarkFlag(buffer, bfInserted);
}

void TTesselDataSet::ClearCalcFields(TRecordBuffer buffer) {
  // Each calculated field starts with a byte that tells whether it has a value, so zeroing the
  // area makes them all null.
  std::memset(buffer + recordSize_, 0, static_cast<std::size_t>(CalcFieldsSize()));
}

std::int32_t TTesselDataSet::RecordNumberOf(TRecordBuffer buffer) const {
  std::int32_t value;
  // Copied bytewise because the offset follows from the record size and need not be aligned for a
  // 32-bit integer.
  std::memcpy(&value, buffer + recInfoOffset_, sizeof value);
  return value;
}

void TTesselDataSet::SetRecordNumber(TRecordBuffer buffer, std::int32_t value) const {
  std::memcpy(buffer + recInfoOffset_, &value, sizeof value);
}

void TTesselDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
  std::memcpy(data, buffer + bookmarkOffset_, static_cast<std::size_t>(BookmarkSize()));
}

void TTesselDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(buffer + bookmarkOffset_, data, static_cast<std::size_t>(BookmarkSize()));
}

TBookmarkFlag TTesselDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  // The flag is the byte right after the 32-bit record number in the info block.
  return static_cast<TBookmarkFlag>(buffer[recInfoOffset_ + sizeof(std::int32_t)]);
}

void TTesselDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  buffer[recInfoOffset_ + sizeof(std::int32_t)] = value;
}

void TTesselDataSet::InternalGotoBookmark(const void* bookmark) {
  handle_->GotoBookmark(static_cast<const std::uint8_t*>(bookmark));
}

void TTesselDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  InternalGotoBookmark(buffer + bookmarkOffset_);
}

void TTesselDataSet::InternalFirst() {
  handle_->MoveToBOF();
}

void TTesselDataSet::InternalLast() {
  handle_->MoveToEOF();
}

// ---- Editing ---------------------------------------------------------------------------------

void TTesselDataSet::InternalAddRecord(TRecordBuffer buffer, bool) {
  handle_->InsertRecord(buffer);
}

void TTesselDataSet::InternalDelete() {
  handle_->DeleteRecord(ActiveBuffer());
}

// Any state other than dsEdit is posted as an insert.
void TTesselDataSet::InternalPost() {
  if (State() == dsEdit) {
    handle_->ModifyRecord(ActiveBuffer());
  } else {
    handle_->InsertRecord(ActiveBuffer());
  }
}

void TTesselDataSet::InternalCancel() {
  // Only an edit has locked a record, in InternalEdit; an insert has nothing to unlock.
  if (State() == dsEdit) handle_->UnlockRecord();
  handle_->FreeEngineBlobs();
}

void TTesselDataSet::InternalEdit() {
  // Reads the record again while locking it, so editing starts from what the table holds now and
  // not from an older buffered copy.
  CheckEngineResult(handle_->GetCurrentRecordLocked(ActiveBuffer()));
}

void TTesselDataSet::InternalRefresh() {
  handle_->RefreshIfChanged();
}

bool TTesselDataSet::TableChanged() {
  CheckActive();
  if (handle_->Exclusive()) return true;
  return handle_->RefreshIfChanged();
}

void TTesselDataSet::DoOnNewRecord() {
  if (copyOnAppend_) {
    // The copy is taken from the cursor's record, so the cursor must first stand on the active
    // one. The base runs afterwards, so values set by its new-record handling replace copied ones.
    UpdateCursorPos();
    if (std::uint8_t* buffer = ActiveRecordBuffer()) CheckEngineResult(handle_->CopyRecord(buffer));
  }
  TDataSet::DoOnNewRecord();
}

// ---- Counts and positions -----------------------------------------------------------------

int TTesselDataSet::GetRecordCount() {
  CheckActive();
  return handle_->GetRecordCount();
}

int TTesselDataSet::GetRecNo() {
  CheckActive();
  TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  // An empty dataset has no number. The emptiness test is left out while calculating, when the
  // calculation buffer is the one that counts.
  if (buffer == nullptr || (State() != dsCalcFields && IsEmpty())) return -1;
  return RecordNumberOf(buffer);
}

void TTesselDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  // Asking for the current number returns early, without scroll events or a resync.
  if (value == RecNo()) return;
  DoBeforeScroll();
  handle_->SetRecordNo(value);
  Resync({rmCenter});
  DoAfterScroll();
}

// ---- Bookmarks -----------------------------------------------------------------------------------

bool TTesselDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!handle_) return false;
  // A bookmark of another index (another key length) names no record here.
  if (bookmark.size() != static_cast<std::size_t>(BookmarkSize())) return false;
  // The test really moves the cursor, so the base is told that it may no longer match the active
  // buffer.
  CursorPosChanged();
  return handle_->GotoBookmark(bookmark.data());
}

// An empty bookmark sorts after a filled one. Without a cursor, or with bookmarks of different
// lengths, the answer is 0, so 0 alone does not prove that both name the same record. An engine
// result of 2 is also passed on as 0.
int TTesselDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.empty() && bookmark2.empty()) return 0;
  if (bookmark1.empty()) return 1;
  if (bookmark2.empty()) return -1;
  if (!handle_ || bookmark1.size() != bookmark2.size()) return 0;
  const int result = handle_->CompareBookmarks(bookmark1.data(), bookmark2.data());
  return result == 2 ? 0 : result;
}

bool TTesselDataSet::GetCurrentRecord(TRecordBuffer buffer) {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  return handle_->GetCurrentRecord(buffer) == 0;
}

// ---- Field data --------------------------------------------------------------------------------

std::uint8_t* TTesselDataSet::ActiveRecordBuffer() {
  switch (State()) {
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue: return ActiveBuffer();
    case dsSetKey: return keyBuffer_ != nullptr ? keyBuffer_->Record.data() : nullptr;
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return filterBuffer_;
    case dsOldValue:
      if (oldValueBuffer_.empty()) return nullptr;
      // Such a record has no stored version, so its old values are those of a cleared record. For
      // others the stored record is read again through the cursor, and changes in the active
      // buffer do not show.
      if (GetBookmarkFlag(ActiveBuffer()) == bfInserted ||
          GetBookmarkFlag(ActiveBuffer()) == bfEOF || GetBookmarkFlag(ActiveBuffer()) == bfBOF) {
        handle_->ClearRecordBuffer(oldValueBuffer_.data());
      } else {
        UpdateCursorPos();
        handle_->GetCurrentRecord(oldValueBuffer_.data());
      }
      return oldValueBuffer_.data();
    default: return nullptr;
  }
}

// Returns whether the field has a value; a null buffer asks just that. Positive field numbers are
// read from the engine record, the rest from the calculated area behind it.
bool TTesselDataSet::GetFieldData(TField* field, void* buffer) {
  // Browsing (the usual state of a read) takes the active buffer straight.
  std::uint8_t* record = State() != dsBrowse ? ActiveRecordBuffer()
                         : IsEmpty()         ? nullptr
                                             : ActiveBuffer();
  if (record == nullptr) return false;
  const int fieldNo = field->FieldNo();
  if (fieldNo > 0) {
    // A BLOB field tells only whether it has a value.
    if (buffer != nullptr && field->IsBlob()) buffer = nullptr;
    std::size_t held = 0;
    return ReadDataField(handle_->Fields(), record, fieldNo, buffer,
                         buffer != nullptr ? static_cast<std::size_t>(field->DataSize()) : 0, held);
  }
  const TDataSetState state = State();
  if (state != dsBrowse && state != dsEdit && state != dsInsert && state != dsCalcFields) {
    return false;
  }
  // A calculated field takes one byte for the has-value mark, followed by its data.
  const std::uint8_t* calc = record + recordSize_ + field->Offset();
  if (calc[0] == 0) return false;
  if (buffer != nullptr) std::memcpy(buffer, calc + 1, static_cast<std::size_t>(field->DataSize()));
  return true;
}

bool TTesselDataSet::ReadDataField(const TRecordFields& Fields, const std::uint8_t* Record, int FieldNo,
                                   void* Buffer, std::size_t Size, std::size_t& Held) {
  // The cursor's field list reads inline, without a call per field.
  // Whether there is a value first: a null field leaves the buffer as it is.
  bool isNull = true;
  Fields.GetField(FieldNo, Record, isNull, nullptr);
  Held = 0;
  if (isNull || Buffer == nullptr) return !isNull;
  // The engine writes the field's whole stored width (PhysicalSize): into
  // the caller's buffer when that holds it, else into room of the widest
  // field, of which the buffer takes what it holds. The read above raised
  // for a number outside the list, so the descriptor is there.
  const std::size_t width = Fields.Fields()[static_cast<std::size_t>(FieldNo - 1)].PhysicalSize;
  auto* out = static_cast<std::uint8_t*>(Buffer);
  if (Size >= width) {
    Fields.GetField(FieldNo, Record, isNull, out);
    Held = width;
  } else {
    // For a stored width of 30 and a caller's buffer of 10, all 30 bytes land here, the first 10
    // are copied and Held becomes 10.
    std::array<std::uint8_t, kMaxFieldValueSize + 8> value;
    Fields.GetField(FieldNo, Record, isNull, value.data());
    std::memcpy(out, value.data(), Size);
    Held = Size;
  }
  return true;
}

// Checks state and field first, then writes to the record or the calculated area. A null buffer
// makes a calculated field null.
void TTesselDataSet::SetFieldData(TField* field, const void* buffer) {
  const TDataSetState state = State();
  if (state != dsEdit && state != dsInsert && state != dsSetKey && state != dsCalcFields &&
      state != dsFilter && state != dsNewValue) {
    DatabaseError(SNotEditing, this);
  }
  // A search key takes index fields only. When no index fields are known, any engine field is
  // accepted.
  if (state == dsSetKey &&
      (field->FieldNo() <= 0 || (indexFieldCount_ > 0 && !GetIsIndexField(field)))) {
    DatabaseErrorFmt(SNotIndexField, {field->DisplayName()}, this);
  }
  // Editing (the usual state of a set) writes the active buffer straight.
  std::uint8_t* record = state == dsEdit || state == dsInsert ? ActiveBuffer() : ActiveRecordBuffer();
  if (record == nullptr) DatabaseError(SNotEditing, this);
  if (field->FieldNo() <= 0) {
    std::uint8_t* calc = record + recordSize_ + field->Offset();
    calc[0] = buffer != nullptr ? 1 : 0;
    if (buffer != nullptr) {
      std::memcpy(calc + 1, buffer, static_cast<std::size_t>(field->DataSize()));
    }
  } else {
    // While fields are being calculated, the stored ones must not change.
    if (state == dsCalcFields) DatabaseError(SNotEditing, this);
    // Search keys and filter values are not stored in the table, so read-only fields may be set
    // there.
    if (field->ReadOnly() && state != dsSetKey && state != dsFilter) {
      DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, this);
    }
    // Validation comes before the write, so a handler that raises leaves the record as it was.
    if (field->OnValidate) field->Validate(buffer);
    handle_->PutField(field->FieldNo(), record, static_cast<const std::uint8_t*>(buffer));
  }
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue) {
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
  }
}

bool TTesselDataSet::BCDToCurr(const void* bcd, Currency& value) {
  std::int64_t stored;
  // The stored form is a 64-bit integer; copying it avoids any demand on the caller's alignment.
  std::memcpy(&stored, bcd, sizeof stored);
  value = BcdCompToCurrency(stored);
  return true;
}

bool TTesselDataSet::CurrToBCD(Currency value, void* bcd, int, int decimals) {
  const std::int64_t stored = CurrencyToBcdComp(static_cast<std::uint8_t>(decimals), value);
  std::memcpy(bcd, &stored, sizeof stored);
  return true;
}

bool TTesselDataSet::GetIsIndexField(TField* field) {
  if (field->FieldNo() <= 0) return false;
  for (int i = 0; i < indexFieldCount_; ++i) {
    if (indexFieldMap_[static_cast<std::size_t>(i)] == field->FieldNo()) return true;
  }
  return false;
}

// The index counts positions within the key, not within Fields: for an index on columns 3 and 1,
// position 0 gives the field numbered 3.
TField* TTesselDataSet::IndexFields(int index) const {
  if (index < 0 || index >= indexFieldCount_) DatabaseError(SFieldIndexError, this);
  const int fieldNo = indexFieldMap_[static_cast<std::size_t>(index)];
  TField* field = FieldByNumber(fieldNo);
  if (field == nullptr) {
    // The key column may have no field component, so the name for the message is looked up in the
    // field definitions.
    std::string name;
    for (int i = 0; i < const_cast<TTesselDataSet*>(this)->FieldDefs().Count(); ++i) {
      const TFieldDef& def = const_cast<TTesselDataSet*>(this)->FieldDefs().Items(i);
      if (def.FieldNo() == fieldNo) name = def.Name();
    }
    DatabaseErrorFmt(SCannotAccessIndexField, {name}, this);
  }
  return field;
}

void TTesselDataSet::SetIndexFields(int index, TField* value) {
  IndexFields(index)->SetAsVariant(value->AsVariant());
}

void TTesselDataSet::SetStateFieldValue(TDataSetState state, TField* field,
                                        const Variant& value) {
  if (state == dsOldValue) DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, this);
  TDataSet::SetStateFieldValue(state, field, value);
}

// ---- BLOBs ------------------------------------------------------------------------------------

std::unique_ptr<TStream> TTesselDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  if (!field->IsBlob()) DatabaseErrorFmt(SFieldAccessError, {field->DisplayName(), "Blob"}, this);
  return std::make_unique<TTesselBlobStream>(field, mode);
}

std::int32_t TTesselDataSet::RememberedBlob(int fieldNo) const {
  auto found = openBlobs_.find(fieldNo);
  return found == openBlobs_.end() ? 0 : found->second;
}

// Frees the engine's BLOB for the handle remembered under this field, if there is one; 0 stands
// for none.
void TTesselDataSet::CloseBlob(TField* field) {
  // A post has put the stored reference back into the record, so the BLOB
  // is freed through a copy of the record that holds the remembered handle.
  const std::int32_t handle = RememberedBlob(field->FieldNo());
  // Forgotten before it is freed, so that an error while freeing cannot lead to a second attempt
  // with the same handle.
  ForgetBlob(field->FieldNo());
  if (handle == 0 || !handle_) return;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(recordSize_), 0);
  const TFieldDescriptor& desc = handle_->GetFieldDesc(field->FieldNo());
  // Builds the field as the engine stores it: a byte marking a value, then the 4-byte handle. At
  // field offset 40 the mark is byte 40 and the handle fills bytes 41 to 44.
  record[desc.FieldOffset] = 1;
  std::memcpy(record.data() + desc.FieldOffset + 1, &handle, sizeof handle);
  handle_->FreeBlob(field->FieldNo(), record.data());
}

}  // namespace norvik
