/*
 * Keeps records in a vector of rows and serves them through the virtual methods of TDataSet, with
 * no database behind them. Each row has an id, and bookmarks, edits and record numbers find the
 * row by it, because positions shift with inserts and deletes. cursor_ is a position: -1 before
 * the first row, RowCount() after the last. GetRecord moves it and copies a row into a record
 * buffer; field reads and writes work on the buffer that the dataset's state selects, and
 * InternalPost copies the values back. Filters and searches switch state and buffer for a moment
 * to read a row that is not the active one.
 */
#include "support/memory_dataset.h"

#include <algorithm>
#include <cstring>

#include "platform/core/conversions.h"
#include "platform/data/db_messages.h"
#include "platform/data/fields.h"
#include "platform/data/saved_value.h"

namespace norvik::test {

// What stands behind the opaque TRecordBuffer pointer. The id doubles as the bookmark, values are
// indexed by FieldNo - 1, and calc holds each calculated field as a flag byte at the field's
// Offset() followed by its data.
struct TMemoryDataSet::RecordBuffer {
  std::int32_t id = 0;
  TBookmarkFlag flag = bfCurrent;
  std::vector<Value> values;
  std::vector<std::uint8_t> calc;
};

// A BLOB stream over one stored value: the record being edited (read-write)
// or a stored row (read only).
class TMemoryDataSet::BlobStream : public TStream {
 public:
  // A writable stream has a target and a read-only one a source; with neither, it reads as empty
  // and ignores writes. The pointers are not owned, so the stream must be freed before the buffer
  // or row it points into.
  BlobStream(TMemoryDataSet* dataSet, TField* field, Value* target, const Value* source)
      : dataSet_(dataSet), field_(field), target_(target), source_(source) {}

  ~BlobStream() override {
    // The change is announced once, when the stream is freed, not at each write. modified_ is set
    // only when target_ is not null, and a blob left without bytes becomes null.
    if (!modified_) return;
    target_->null = target_->data.empty();
    static_cast<TBlobField*>(field_)->SetModified(true);
    try {
      dataSet_->DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field_));
    } catch (...) {
      // A destructor must not throw; the value is stored either way.
    }
  }

  std::int64_t Read(void* buffer, std::int64_t count) override {
    const std::string& data = Data();
    if (position_ >= static_cast<std::int64_t>(data.size()) || count <= 0) return 0;
    std::int64_t n =
        std::min<std::int64_t>(count, static_cast<std::int64_t>(data.size()) - position_);
    std::memcpy(buffer, data.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }

  std::int64_t Write(const void* buffer, std::int64_t count) override {
    if (target_ == nullptr || count <= 0) return 0;
    std::string& data = target_->data;
    // Writing past the end grows the value and fills any gap with zero bytes: with 3 bytes stored,
    // position 5 and count 2, the value becomes 7 bytes long and bytes 3 and 4 are zero.
    if (static_cast<std::int64_t>(data.size()) < position_ + count) {
      data.resize(static_cast<std::size_t>(position_ + count), '\0');
    }
    std::memcpy(data.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ += count;
    modified_ = true;
    return count;
  }

  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    switch (origin) {
      case TSeekOrigin::soBeginning:
        position_ = offset;
        break;
      case TSeekOrigin::soCurrent:
        position_ += offset;
        break;
      case TSeekOrigin::soEnd:
        position_ = static_cast<std::int64_t>(Data().size()) + offset;
        break;
    }
    return position_;
  }

  void SetSize(std::int64_t newSize) override {
    if (target_ == nullptr) return;
    target_->data.resize(static_cast<std::size_t>(std::max<std::int64_t>(newSize, 0)), '\0');
    modified_ = true;
  }

 private:
  const std::string& Data() const {
    static const std::string kEmpty;
    if (target_ != nullptr) return target_->data;
    return source_ != nullptr && !source_->null ? source_->data : kEmpty;
  }

  TMemoryDataSet* dataSet_;
  TField* field_;
  Value* target_;
  const Value* source_;
  std::int64_t position_ = 0;
  bool modified_ = false;
};

TMemoryDataSet::TMemoryDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TMemoryDataSet::~TMemoryDataSet() {
  // The dataset must close here, while this class's overrides are still in place; from the base
  // destructor, virtual calls would no longer reach InternalClose.
  Destroying();
  Close();
}

TMemoryDataSet::RecordBuffer& TMemoryDataSet::Buf(TRecordBuffer buffer) const {
  return *reinterpret_cast<RecordBuffer*>(buffer);
}

// ---- Buffers ------------------------------------------------------------------------------

TRecordBuffer TMemoryDataSet::AllocRecordBuffer() {
  auto* buffer = new RecordBuffer;
  buffer->values.resize(static_cast<std::size_t>(FieldDefs().Count()));
  buffer->calc.assign(static_cast<std::size_t>(CalcFieldsSize()), 0);
  return reinterpret_cast<TRecordBuffer>(buffer);
}

void TMemoryDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  // The cast back to the real type is needed for delete to run the destructors of the two vectors.
  delete reinterpret_cast<RecordBuffer*>(buffer);
  buffer = nullptr;
}

void TMemoryDataSet::InternalInitRecord(TRecordBuffer buffer) {
  RecordBuffer& rec = Buf(buffer);
  // A new record has no row yet; InternalAddRecord writes the real id into the buffer when it is
  // posted.
  rec.id = 0;
  rec.values.assign(static_cast<std::size_t>(FieldDefs().Count()), Value{});
}

void TMemoryDataSet::ClearCalcFields(TRecordBuffer buffer) {
  Buf(buffer).calc.assign(static_cast<std::size_t>(CalcFieldsSize()), 0);
}

void TMemoryDataSet::FillBuffer(const Row& row, RecordBuffer& buffer) const {
  buffer.id = row.id;
  buffer.flag = bfCurrent;
  buffer.values = row.values;
  // Zeroed flag bytes make the calculated fields null until they are computed for this buffer.
  buffer.calc.assign(static_cast<std::size_t>(CalcFieldsSize()), 0);
}

void TMemoryDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
  std::memcpy(data, &Buf(buffer).id, sizeof(std::int32_t));
}

void TMemoryDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(&Buf(buffer).id, data, sizeof(std::int32_t));
}

TBookmarkFlag TMemoryDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return Buf(buffer).flag;
}

void TMemoryDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  Buf(buffer).flag = value;
}

// ---- Cursor -------------------------------------------------------------------------------

int TMemoryDataSet::FindRow(std::int32_t id) const {
  // A linear search, because ids are not in row order once a record has been inserted between
  // others.
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[i].id == id) return i;
  }
  return -1;
}

// Lets action read the fields of row index, which must exist, without moving the cursor. In
// dsFilter state StateBuffer returns filterBuffer_, which points to a local copy of the row here,
// so it must not be kept after the call. Calculated fields read as null meanwhile, since
// GetFieldData refuses them in this state.
void TMemoryDataSet::InRowState(int index, const std::function<void()>& action) {
  RecordBuffer candidate;
  FillBuffer(rows_[index], candidate);
  TSavedValue<RecordBuffer*> candidateBuffer(filterBuffer_, &candidate);
  TTempState inFilter(*this, dsFilter);
  action();
}

bool TMemoryDataSet::Accepts(int index) {
  // forceFilter_ applies the handler even while Filtered is off, which FindRecord needs. Without a
  // handler every row passes, and so does a row whose handler leaves accept alone.
  if (!(Filtered() || forceFilter_) || !OnFilterRecord()) return true;
  bool accept = true;
  InRowState(index, [&] { OnFilterRecord()(this, accept); });
  return accept;
}

// Moves at least one row and then on past rejected ones, ending at -1 or RowCount() when none is
// left. With 3 rows and row 1 rejected, a forward step from 0 gives 2, and the next gives 3.
int TMemoryDataSet::Step(int from, bool forward, bool useFilter) {
  TSavedValue<bool> filtering(forceFilter_, forceFilter_ || useFilter);
  int i = std::clamp(from, -1, RowCount());
  do {
    i += forward ? 1 : -1;
  } while (i >= 0 && i < RowCount() && !Accepts(i));
  // A forward step from RowCount() reaches RowCount() + 1, and a backward one from -1 reaches -2;
  // the clamp brings both back.
  return std::clamp(i, -1, RowCount());
}

TGetResult TMemoryDataSet::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool) {
  switch (getMode) {
    case gmCurrent:
      if (cursor_ < 0) return grBOF;
      if (cursor_ >= RowCount()) return grEOF;
      // A current row that the filter rejects is an error here; the cursor does not slide to a
      // neighbour.
      if (!Accepts(cursor_)) return grError;
      break;
    case gmNext:
      cursor_ = Step(cursor_, true, false);
      if (cursor_ >= RowCount()) return grEOF;
      break;
    case gmPrior:
      cursor_ = Step(cursor_, false, false);
      if (cursor_ < 0) return grBOF;
      break;
  }
  FillBuffer(rows_[cursor_], Buf(buffer));
  GetCalcFields(buffer);
  return grOK;
}

void TMemoryDataSet::InternalGotoBookmark(const void* bookmark) {
  std::int32_t id;
  std::memcpy(&id, bookmark, sizeof id);
  // An id that is no longer in the table leaves the cursor at -1, before the first row.
  cursor_ = FindRow(id);
}

void TMemoryDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  InternalGotoBookmark(&Buf(buffer).id);
}

void TMemoryDataSet::InternalInitFieldDefs() {
  // Definitions already present are kept; only when there are none are they derived from the data
  // fields.
  if (FieldDefs().Count() > 0) return;
  for (TField* field : Fields()) {
    if (field->FieldKind() == fkData) {
      FieldDefs().Add(field->FieldName(), field->DataType(), field->IsBlob() ? 0 : field->Size(),
                      field->Required());
    }
  }
}

void TMemoryDataSet::InternalOpen() {
  // The order counts: CreateFields builds the fields from the definitions, and BindFields needs
  // the fields to exist.
  InternalInitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  SetBookmarkSize(sizeof(std::int32_t));
  // Rows stay in place while the dataset is closed, and the definitions may have changed since.
  // Each row gets one value per definition, so that indexing by FieldNo - 1 stays in range.
  for (Row& row : rows_) row.values.resize(static_cast<std::size_t>(FieldDefs().Count()));
  cursor_ = -1;
  open_ = true;
}

void TMemoryDataSet::InternalClose() {
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  open_ = false;
  cursor_ = -1;
}

// ---- Editing ------------------------------------------------------------------------------

void TMemoryDataSet::InternalEdit() {
  // In edit, post and delete the hook runs before any check or change, so one that throws leaves
  // the rows as they were.
  if (BeforeCursorOperation) BeforeCursorOperation("edit");
  if (cursor_ < 0 || cursor_ >= RowCount()) DatabaseError(SRecordNotFound, this);
}

void TMemoryDataSet::InternalPost() {
  if (BeforeCursorOperation) BeforeCursorOperation("post");
  RecordBuffer& rec = Buf(ActiveBuffer());
  if (State() == dsEdit) {
    // The edited row is found by the buffer's id and not by cursor_, which need not stand on it.
    int index = FindRow(rec.id);
    if (index < 0) DatabaseError(SRecordNotFound, this);
    rows_[index].values = rec.values;
    cursor_ = index;
  } else {
    InternalAddRecord(ActiveBuffer(), rec.flag == bfEOF);
  }
}

void TMemoryDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
  Row row{nextId_++, Buf(buffer).values};
  row.values.resize(static_cast<std::size_t>(FieldDefs().Count()));
  // Without append the record goes in before the cursor row: with cursor_ at 1 of 3 rows, it takes
  // index 1 and the old row 1 moves to 2. The clamp turns -1 into 0, which also serves an empty
  // table.
  int position = append ? RowCount() : std::clamp(cursor_, 0, RowCount());
  rows_.insert(rows_.begin() + position, std::move(row));
  // The buffer takes the new id, so that its bookmark leads to the stored row from now on.
  Buf(buffer).id = rows_[position].id;
  cursor_ = position;
}

void TMemoryDataSet::InternalDelete() {
  if (BeforeCursorOperation) BeforeCursorOperation("delete");
  if (cursor_ < 0 || cursor_ >= RowCount()) DatabaseError(SRecordNotFound, this);
  // cursor_ keeps its value and so stands on the row that followed the deleted one, or at
  // RowCount() if that was the last.
  rows_.erase(rows_.begin() + cursor_);
}

void TMemoryDataSet::EmptyDataSet() {
  // A pending edit must be settled before the rows go, as its post would no longer find its row.
  // nextId_ is not reset, so old bookmarks do not match rows added later.
  if (Active()) CheckBrowseMode();
  rows_.clear();
  cursor_ = -1;
  if (Active()) Resync({});
}

// ---- Field data ---------------------------------------------------------------------------

TMemoryDataSet::RecordBuffer* TMemoryDataSet::StateBuffer() {
  // Picks the buffer that field access works on; null means there is no record to read or write.
  // dsOldValue is not served here, because its callers read the stored row directly.
  switch (State()) {
    case dsBrowse:
      return IsEmpty() ? nullptr : &Buf(ActiveBuffer());
    case dsEdit:
    case dsInsert:
    case dsNewValue:
      return &Buf(ActiveBuffer());
    case dsCalcFields:
      return CalcBuffer() != nullptr ? &Buf(CalcBuffer()) : nullptr;
    case dsFilter:
      return filterBuffer_;
    default:
      return nullptr;
  }
}

bool TMemoryDataSet::GetFieldData(TField* field, void* buffer) {
  const Value* value = nullptr;
  if (State() == dsOldValue) {
    // The stored row; a row being inserted has no old values.
    if (field->FieldNo() <= 0 || IsEmpty()) return false;
    // Edits stay in the active buffer until the post, so the stored row still has the values from
    // before them.
    int index = FindRow(Buf(ActiveBuffer()).id);
    if (index < 0) return false;
    value = &rows_[index].values[field->FieldNo() - 1];
  } else {
    RecordBuffer* rec = StateBuffer();
    if (rec == nullptr) return false;
    if (field->FieldNo() <= 0) {
      TDataSetState state = State();
      if (state != dsBrowse && state != dsEdit && state != dsInsert && state != dsCalcFields) {
        return false;
      }
      auto offset = static_cast<std::size_t>(field->Offset());
      // A flag byte of 0 means null. For a 4-byte field with Offset() 10, byte 10 is the flag and
      // bytes 11 to 14 are the data.
      if (offset >= rec->calc.size() || rec->calc[offset] == 0) return false;
      if (buffer != nullptr) {
        std::memcpy(buffer, rec->calc.data() + offset + 1,
                    static_cast<std::size_t>(field->DataSize()));
      }
      return true;
    }
    value = &rec->values[field->FieldNo() - 1];
  }
  if (value->null) return false;
  // A null buffer only asks whether the field has a value. For a blob that is also all the caller
  // learns; its bytes are read through CreateBlobStream.
  if (buffer != nullptr && !field->IsBlob()) {
    std::memcpy(buffer, value->data.data(),
                std::min(value->data.size(), static_cast<std::size_t>(field->DataSize())));
  }
  return true;
}

void TMemoryDataSet::CheckWriteState(TField* field) {
  TDataSetState state = State();
  if (state != dsEdit && state != dsInsert && state != dsCalcFields && state != dsFilter &&
      state != dsNewValue) {
    DatabaseError(SNotEditing, this);
  }
  if (field->FieldNo() > 0) {
    // While calculated fields are being computed, data fields may not be set, though the state
    // itself allows writing.
    if (state == dsCalcFields) DatabaseError(SNotEditing, this);
    if (field->ReadOnly() && state != dsFilter) {
      DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()});
    }
  }
}

void TMemoryDataSet::SetFieldData(TField* field, const void* buffer) {
  CheckWriteState(field);
  RecordBuffer* rec = StateBuffer();
  if (rec == nullptr) DatabaseError(SNotEditing, this);
  if (field->FieldNo() <= 0) {
    auto offset = static_cast<std::size_t>(field->Offset());
    auto size = static_cast<std::size_t>(field->DataSize());
    if (rec->calc.size() < offset + 1 + size) rec->calc.resize(offset + 1 + size, 0);
    rec->calc[offset] = buffer != nullptr ? 1 : 0;
    if (buffer != nullptr) std::memcpy(rec->calc.data() + offset + 1, buffer, size);
  } else {
    // Validation comes before the value is touched, so a handler that throws leaves the old value
    // in place.
    field->Validate(buffer);
    Value& value = rec->values[field->FieldNo() - 1];
    // Empty text is stored as null, so the field reads back as null, and Matches finds it with an
    // empty key.
    bool emptyText = field->DataType() == ftString && buffer != nullptr &&
                     static_cast<const char*>(buffer)[0] == '\0';
    if (buffer == nullptr || emptyText) {
      value = Value{};
    } else {
      value = Value{false, std::string(static_cast<const char*>(buffer),
                                       static_cast<std::size_t>(field->DataSize()))};
    }
  }
  TDataSetState state = State();
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue) {
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
  }
}

std::unique_ptr<TStream> TMemoryDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  if (!field->IsBlob() || field->FieldNo() <= 0)
    DatabaseErrorFmt(SFieldAccessError, {field->DisplayName(), "Blob"});
  auto* blob = static_cast<TBlobField*>(field);
  if (mode != bmRead && !blob->Modified()) {
    if (field->ReadOnly()) DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()});
    if (State() != dsEdit && State() != dsInsert) DatabaseError(SNotEditing, this);
  }
  const Value* source = nullptr;
  Value* target = nullptr;
  // In this state only source can be set, so the stream cannot write to the stored row whatever
  // the mode.
  if (State() == dsOldValue) {
    int index = IsEmpty() ? -1 : FindRow(Buf(ActiveBuffer()).id);
    if (index >= 0) source = &rows_[index].values[field->FieldNo() - 1];
  } else if (RecordBuffer* rec = StateBuffer()) {
    if (mode == bmRead) {
      source = &rec->values[field->FieldNo() - 1];
    } else {
      target = &rec->values[field->FieldNo() - 1];
    }
  }
  auto stream = std::make_unique<BlobStream>(this, field, target, source);
  // SetSize marks the stream as modified, so opening with bmWrite and writing nothing still clears
  // the blob and announces the change.
  if (mode == bmWrite) stream->SetSize(0);
  return stream;
}

bool TMemoryDataSet::GetCurrentRecord(TRecordBuffer buffer) {
  // A buffer without the bfCurrent flag stands for no stored row. The copy below comes from the
  // row itself, so changes not yet posted are missing from it.
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  if (cursor_ < 0 || cursor_ >= RowCount()) return false;
  FillBuffer(rows_[cursor_], Buf(buffer));
  return true;
}

// ---- Positions and searches ---------------------------------------------------------------------

int TMemoryDataSet::GetRecordCount() {
  CheckActive();
  int count = 0;
  // Counts only the rows the filter accepts, which runs the handler for each row on every call
  // while Filtered is on.
  for (int i = 0; i < RowCount(); ++i) count += Accepts(i) ? 1 : 0;
  return count;
}

int TMemoryDataSet::GetRecNo() {
  CheckActive();
  TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  if (buffer == nullptr || IsEmpty()) return 0;
  int index = FindRow(Buf(buffer).id);
  if (index < 0) return -1;
  int number = 0;
  // Numbers start at 1 and skip rejected rows: with rows 0 to 3 and row 1 rejected, row 3 is
  // number 3.
  for (int i = 0; i <= index; ++i) number += Accepts(i) ? 1 : 0;
  return number;
}

void TMemoryDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  if (value == RecNo()) return;
  int index = -1;
  // Finds the row by the same count as GetRecNo. A number outside the accepted rows leaves the
  // position unchanged and fires no scroll events.
  for (int i = 0, n = 0; i < RowCount(); ++i) {
    if (Accepts(i) && ++n == value) {
      index = i;
      break;
    }
  }
  if (index < 0) return;
  DoBeforeScroll();
  cursor_ = index;
  Resync({rmCenter});
  DoAfterScroll();
}

void TMemoryDataSet::SetFiltered(bool value) {
  if (!Active()) {
    TDataSet::SetFiltered(value);
    return;
  }
  // A pending edit is settled under the old filter; First then leaves a row that the new setting
  // may reject.
  CheckBrowseMode();
  TDataSet::SetFiltered(value);
  First();
}

void TMemoryDataSet::SetOnFilterRecord(TFilterRecordEvent value) {
  if (Active()) CheckBrowseMode();
  TDataSet::SetOnFilterRecord(std::move(value));
  if (Active() && Filtered()) First();
}

bool TMemoryDataSet::FindRecord(const TFindRecordOptions& options) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  // The cursor may be away from the active record because of buffered reads; this puts it back, so
  // that the search starts beside that record.
  UpdateCursorPos();
  CursorPosChanged();
  // Restart begins just outside the rows, so the first step tests row 0 or, going backward, the
  // last row.
  if (options.Restart) cursor_ = options.GoForward ? -1 : RowCount();
  int index = Step(cursor_, options.GoForward, true);
  if (index >= 0 && index < RowCount()) {
    cursor_ = index;
    Resync({rmExact, rmCenter});
    SetFound(true);
    DoAfterScroll();
  }
  return Found();
}

bool TMemoryDataSet::Matches(int index, const std::vector<TField*>& fields,
                             const Variant& keyValues, TLocateOptions options) {
  std::vector<Variant> values;
  InRowState(index, [&] {
    for (TField* field : fields) values.push_back(field->AsVariant());
  });

  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A single field may have its key given plainly or in an array; several fields need an array
    // in field order.
    const Variant& key =
        fields.size() == 1 && !keyValues.IsArray() ? keyValues : keyValues[static_cast<int>(i)];
    const Variant& value = values[i];
    bool emptyKey = key.IsNull() || key.IsEmpty() || (key.IsStr() && key.AsString().empty());
    // Null, unassigned and empty-text keys count as the same and match only a null value; a null
    // value matches no other key.
    if (emptyKey || value.IsNull()) {
      if (!(emptyKey && value.IsNull())) return false;
      continue;
    }
    if (value.IsStr()) {
      std::string text = value.AsString();
      std::string wanted = key.AsString(FormatSettings());
      // The value is cut to the key's length in bytes: the key "WID" matches "WIDGET", while a
      // value shorter than the key stays whole and fails.
      if (options.Contains(loPartialKey)) text = text.substr(0, wanted.size());
      bool same = options.Contains(loCaseInsensitive) ? SameText(text, wanted) : text == wanted;
      if (!same) return false;
      continue;
    }
    try {
      if (VarCompareValue(value, key, FormatSettings()) != TVariantRelationship::vrEqual) {
        return false;
      }
    } catch (const EVariantError&) {
      // Types that cannot be compared count as a mismatch, so the search goes on with the next
      // row.
      return false;
    }
  }
  return true;
}

int TMemoryDataSet::LocateRow(std::string_view keyFields, const Variant& keyValues,
                              TLocateOptions options) {
  CheckBrowseMode();
  std::vector<TField*> fields;
  GetFieldList(fields, keyFields);
  // Searches from the first row whatever the cursor position, passes over rows the filter rejects,
  // and moves nothing.
  for (int i = 0; i < RowCount(); ++i) {
    if (Accepts(i) && Matches(i, fields, keyValues, options)) return i;
  }
  return -1;
}

bool TMemoryDataSet::Locate(std::string_view keyFields, const Variant& keyValues,
                            TLocateOptions options) {
  DoBeforeScroll();
  int index = LocateRow(keyFields, keyValues, options);
  // A miss leaves the cursor and the buffers alone.
  if (index < 0) return false;
  cursor_ = index;
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

Variant TMemoryDataSet::Lookup(std::string_view keyFields, const Variant& keyValues,
                               std::string_view resultFields) {
  int index = LocateRow(keyFields, keyValues, {});
  if (index < 0) return Variant::Null();
  // The row goes into the temporary buffer, so the active record does not move. Reading in
  // dsCalcFields state makes StateBuffer use the calculation buffer and, unlike dsFilter, lets
  // calculated fields be results too.
  FillBuffer(rows_[index], Buf(TempBuffer()));
  TTempState inCalcFields(*this, dsCalcFields);
  CalculateFields(TempBuffer());
  return FieldValues(resultFields);
}

bool TMemoryDataSet::BookmarkValid(const TBookmark& bookmark) {
  // A bookmark is a row's id, so it survives inserts and deletes around the row and fails once the
  // row itself is gone. The filter is not asked.
  if (bookmark.size() != sizeof(std::int32_t)) return false;
  std::int32_t id;
  std::memcpy(&id, bookmark.data(), sizeof id);
  return FindRow(id) >= 0;
}

int TMemoryDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.empty() || bookmark2.empty()) {
    return TDataSet::CompareBookmarks(bookmark1, bookmark2);
  }
  std::int32_t id1;
  std::int32_t id2;
  std::memcpy(&id1, bookmark1.data(), sizeof id1);
  std::memcpy(&id2, bookmark2.data(), sizeof id2);
  // Ids are turned into positions before comparing, because an inserted row has a higher id than
  // rows after it: in a table with ids 1, 3, 2 the bookmark of 3 comes before that of 2. A deleted
  // row has position -1 and sorts first.
  int index1 = FindRow(id1);
  int index2 = FindRow(id2);
  return index1 < index2 ? -1 : (index1 > index2 ? 1 : 0);
}

}  // namespace norvik::test
