/*
 * Runs the parts of a dataset that do not depend on where its records come from: opening and
 * closing, state changes, binding fields to definitions, calculated fields and telling data
 * sources. Opening and closing call the Internal hooks for the actual cursor and go through
 * SetState, which sends deUpdateState. DataEvent passes events on to the sources but is muted
 * while disableCount_ is above zero; EnableControls then catches them up. The buffer count follows
 * the widest link window, so it is recomputed when a source or link comes or goes.
 */
#include "platform/data/dataset.h"

#include <algorithm>
#include <cstring>

#include "platform/core/conversions.h"
#include "platform/core/string_list.h"
#include "platform/data/data_link.h"
#include "platform/data/db_messages.h"
#include "platform/data/saved_value.h"

namespace norvik {

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      fields_(std::make_unique<TFields>(this)),
      fieldDefs_(std::make_unique<TFieldDefs>(this)),
      formatSettings_(&DefaultFormatSettings()) {}

TDataSet::~TDataSet() {
  Destroying();
  while (!dataSources_.empty()) RemoveDataSource(dataSources_.back());
  fields_->Clear();
}

// ---- Opening and closing ---------------------------------------------------------------

void TDataSet::SetActive(bool value) {
  if (ComponentState().Contains(csReading)) {
    streamedActive_ = value;
    return;
  }
  if (Active() == value) return;
  if (value) {
    OpenNow();
  } else {
    CloseNow();
  }
}

void TDataSet::OpenNow() {
  // Outside the try: if BeforeOpen throws, nothing has been opened and nothing needs undoing. An
  // exception from AfterOpen, after the try, leaves the dataset open.
  DoBeforeOpen();
  try {
    OpenCursor(false);
    SetState(dsBrowse);
  } catch (...) {
    SetState(dsInactive);
    CloseCursor();
    throw;
  }
  DoAfterOpen();
  if (!IsEmpty()) DoAfterScroll();
}

void TDataSet::CloseNow() {
  bool destroying = ComponentState().Contains(csDestroying);
  if (!destroying) DoBeforeClose();
  // Sources and links go inactive first, so they have let go of the buffers before CloseCursor
  // clears them.
  SetState(dsInactive);
  CloseCursor();
  if (!destroying) DoAfterClose();
}

void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery) {
    InternalInitFieldDefs();
    return;
  }
  // Taken before InternalOpen, so it records whether the dataset came without fields of its own.
  defaultFields_ = FieldCount() == 0;
  InternalOpen();
  internalOpenComplete_ = true;
  UpdateBufferCount();
  bof_ = true;
}

void TDataSet::CloseCursor() {
  internalOpenComplete_ = false;
  FreeFieldBuffers();
  ClearBuffers();
  SetBufListSize(0);
  // Also reached after an InternalOpen that threw halfway and after a definitions-only query, so
  // the hook must cope with a cursor that was never fully opened.
  InternalClose();
  bufferCount_ = 0;
  defaultFields_ = false;
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  try {
    OpenCursor(true);
  } catch (...) {
    CloseCursor();
    throw;
  }
  CloseCursor();
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  // Works only after the inherited Loaded has cleared csReading; before that, SetActive would just
  // store the value again.
  if (streamedActive_) SetActive(true);
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() {
  if (!Active()) return;
  if (ComponentState().Contains(csUpdating) || ComponentState().Contains(csDesigning)) {
    Close();
  } else {
    DatabaseError(SDataSetOpen, this);
  }
}

void TDataSet::CheckCanModify() {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, this);
}

void TDataSet::InternalHandleException() {
  // Without an application object there is no one to show the error to; the
  // callers that use this hook (notifications during destruction of a BLOB
  // stream) must not throw, so the exception ends here.
}

// ---- State -------------------------------------------------------------------------------

void TDataSet::SetState(TDataSetState value) {
  if (state_ == value) return;
  state_ = value;
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

// Switches state without an event and mutes the sources. modified_ goes on a stack, so nested
// pairs each get their own value back; the caller must hand the returned state to RestoreState.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
  TDataSetState previous = state_;
  savedModified_.push_back(modified_);
  state_ = value;
  ++disableCount_;
  modified_ = false;
  return previous;
}

void TDataSet::RestoreState(TDataSetState value) {
  state_ = value;
  --disableCount_;
  if (!savedModified_.empty()) {
    modified_ = savedModified_.back();
    savedModified_.pop_back();
  }
}

void TDataSet::SetFormatSettings(const TFormatSettings* value) {
  formatSettings_ = value != nullptr ? value : &DefaultFormatSettings();
}

// ---- Fields ------------------------------------------------------------------------------

void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_->Count(); ++i) {
    const TFieldDef& def = fieldDefs_->Items(i);
    if (def.DataType() != ftUnknown) def.CreateField(this);
  }
}

void TDataSet::DestroyFields() {
  fields_->Clear();
}

namespace {

// Blob types match one another, as do ftInteger and ftAutoInc; any other pair must be equal.
bool CompatibleTypes(TFieldType fieldType, TFieldType defType) {
  if (fieldType == defType) return true;
  if (IsBlobType(fieldType) && IsBlobType(defType)) return true;
  auto integer = [](TFieldType t) { return t == ftInteger || t == ftAutoInc; };
  return integer(fieldType) && integer(defType);
}

}  // namespace

void TDataSet::BindFields(bool binding) {
  calcFieldsSize_ = 0;
  int blobCount = 0;
  for (TField* field : *fields_) {
    if (binding) {
      if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
        field->fieldNo_ = -1;
        // Calculated and lookup fields are packed one after another, each with one byte more than
        // its data. Sizes 4 and 8 give offsets 0 and 5 and a total of 14.
        field->offset_ = calcFieldsSize_;
        calcFieldsSize_ += field->DataSize() + 1;
      } else {
        int index = fieldDefs_->IndexOf(field->FieldName());
        if (index < 0) DatabaseErrorFmt(SFieldNotFound, {field->DisplayName()}, this);
        const TFieldDef& def = fieldDefs_->Items(index);
        if (!CompatibleTypes(field->DataType(), def.DataType())) {
          DatabaseErrorFmt(SFieldTypeMismatch,
                           {field->DisplayName(), FieldTypeName(field->DataType()),
                            FieldTypeName(def.DataType())},
                           this);
        }
        field->fieldNo_ = def.FieldNo();
        if (field->IsBlob()) {
          field->size_ = def.Size();
          // For blobs the offset is a running number, 0, 1, 2, rather than a byte position.
          field->offset_ = blobCount++;
        }
      }
    }
    field->Bind(binding);
  }
}

void TDataSet::GetFieldList(std::vector<TField*>& list, std::string_view fieldNames) const {
  for (const std::string& name : SplitFieldNames(fieldNames)) list.push_back(FieldByName(name));
}

void TDataSet::GetFieldNames(TStringList& list) {
  list.Clear();
  if (fields_->Count() > 0) {
    fields_->GetFieldNames(list);
  } else {
    fieldDefs_->Update();
    fieldDefs_->GetItemNames(list);
  }
}

Variant TDataSet::FieldValues(std::string_view fieldNames) const {
  std::vector<TField*> list;
  GetFieldList(list, fieldNames);
  // One name gives the plain value, several an array in the order named. SetFieldValues expects
  // the same shapes back.
  if (list.size() == 1) return list[0]->AsVariant();
  std::vector<Variant> values;
  values.reserve(list.size());
  for (TField* field : list) values.push_back(field->AsVariant());
  return VarArrayOf(std::move(values));
}

void TDataSet::SetFieldValues(std::string_view fieldNames, const Variant& value) {
  std::vector<TField*> list;
  GetFieldList(list, fieldNames);
  if (list.size() == 1) {
    list[0]->SetAsVariant(value);
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->SetAsVariant(value[static_cast<int>(i)]);
}

void TDataSet::CheckRequiredFields() {
  // The first required field without a value, in the fields' order; it is
  // focused after the walk, which leaves the list before any control runs.
  TField* missing = nullptr;
  for (TField* field : fields_->RequiredFields()) {
    if (!field->ReadOnly() && field->FieldKind() == fkData && field->IsNull()) {
      missing = field;
      break;
    }
  }
  if (missing == nullptr) return;
  missing->FocusControl();
  DatabaseErrorFmt(SFieldRequired, {missing->DisplayName()});
}

void TDataSet::FreeFieldBuffers() {
  for (TField* field : fields_->BlobFields()) field->FreeBuffers();
}

bool TDataSet::GetFieldData(TField*, void*) {
  return false;
}

void TDataSet::SetFieldData(TField*, const void*) {}

bool TDataSet::BCDToCurr(const void* bcd, Currency& value) {
  // Despite the name, the buffer holds the raw 64-bit Currency value. memcpy makes no demand on
  // the buffer's alignment.
  std::int64_t raw;
  std::memcpy(&raw, bcd, sizeof raw);
  value = Currency::FromRaw(raw);
  return true;
}

bool TDataSet::CurrToBCD(Currency value, void* bcd, int, int decimals) {
  // Only 0 to 3 decimals need rounding: 12.3456 with 2 is stored as 12.35, with 4 unchanged.
  if (decimals >= 0 && decimals < 4) value = RoundCurrency(value, decimals);
  std::int64_t raw = value.Raw();
  std::memcpy(bcd, &raw, sizeof raw);
  return true;
}

Variant TDataSet::GetStateFieldValue(TDataSetState state, TField* field) {
  if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc) return Variant::Null();
  // state_ is swapped directly, not through SetState, so no source hears of it, and the old state
  // returns even if reading the value throws.
  TSavedValue<TDataSetState> inState(state_, state);
  return field->AsVariant();
}

void TDataSet::SetStateFieldValue(TDataSetState state, TField* field, const Variant& value) {
  if (field->FieldKind() != fkData) return;
  TSavedValue<TDataSetState> inState(state_, state);
  field->SetAsVariant(value);
}

int TDataSet::Translate(const char* src, char* dest, bool) {
  std::size_t length = std::strlen(src);
  if (src != dest) std::memcpy(dest, src, length + 1);
  return static_cast<int>(length);
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField*, TBlobStreamMode) {
  return nullptr;
}

bool TDataSet::GetCurrentRecord(TRecordBuffer) {
  return false;
}

bool TDataSet::Locate(std::string_view, const Variant&, TLocateOptions) {
  return false;
}

Variant TDataSet::Lookup(std::string_view, const Variant&, std::string_view) {
  return Variant::Null();
}

// ---- Calculated fields ----------------------------------------------------------------------

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (calcFieldsSize_ == 0) return;
  TSavedValue<TDataSetState> inState(state_, dsCalcFields);
  CalculateFields(buffer);
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  calcBuffer_ = buffer;
  // In dsInternalCalc existing values are kept and only the handler runs. Otherwise lookups are
  // filled before OnCalcFields, so the handler can use them.
  if (state_ != dsInternalCalc) {
    ClearCalcFields(calcBuffer_);
    for (TField* field : *fields_) {
      if (field->FieldKind() == fkLookup) field->CalcLookupValue();
    }
  }
  DoOnCalcFields();
}

// ---- Data events and links -------------------------------------------------------------------

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
  switch (event) {
    case deFieldChange: {
      auto* field = reinterpret_cast<TField*>(info);
      if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) SetModified(true);
      // Values typed as a search key are not record data: nothing is recalculated and Change is
      // not called.
      if (state_ != dsSetKey) {
        // Calculated fields are refreshed before Change, so a change handler sees current results.
        if (field->FieldKind() == fkData && calcFieldsSize_ != 0 && autoCalcFields_) {
          CalculateFields(ActiveBuffer());
        }
        field->Change();
      }
      break;
    }
    case dePropertyChange:
      fieldDefs_->SetUpdated(false);
      break;
    default:
      break;
  }
  if (disableCount_ == 0) {
    // The sources are told from a copy of the list, which a source may change
    // while it is told; a single source needs no list.
    if (dataSources_.size() == 1) {
      TDataSource* source = dataSources_.front();
      source->DataEvent(event, info);
    } else if (!dataSources_.empty()) {
      std::vector<TDataSource*> sources = dataSources_;
      for (TDataSource* source : sources) source->DataEvent(event, info);
    }
  } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
    // While muted, events are dropped. A close or a layout change is remembered by raising the
    // event sent on enabling from deDataSetChange to deLayoutChange.
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::DisableControls() {
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ != 0) return;
  // Closing and reopening while disabled leaves disableState_ and state_ both dsBrowse, so only
  // the stored deLayoutChange is sent. If the dataset was inactive at just one end, only the state
  // event goes out.
  if (disableState_ != state_) DataEvent(deUpdateState, 0);
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
}

TDataSet::TDisabledControls::~TDisabledControls() noexcept(false) {
  // An equal count means the scope ended normally, and an error may leave the destructor. During
  // unwinding a second exception would end the program, so it is swallowed.
  if (std::uncaught_exceptions() == uncaughtOnEntry_) {
    dataSet_.EnableControls();
    return;
  }
  try {
    dataSet_.EnableControls();
  } catch (...) {
  }
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) const {
  while (dataSource != nullptr) {
    TDataSet* dataSet = dataSource->DataSet();
    if (dataSet == nullptr) break;
    if (dataSet == this) return true;
    dataSource = dataSet->GetDataSource();
  }
  return false;
}

void TDataSet::AddDataSource(TDataSource* dataSource) {
  dataSources_.push_back(dataSource);
  dataSource->dataSet_ = this;
  // The buffers are sized before the source is told the state, because links that turn active fit
  // their windows to the buffer count.
  UpdateBufferCount();
  dataSource->DataEvent(deUpdateState, 0);
}

void TDataSet::RemoveDataSource(TDataSource* dataSource) {
  dataSource->dataSet_ = nullptr;
  dataSources_.erase(std::find(dataSources_.begin(), dataSources_.end(), dataSource));
  // Sent straight to the source: it is no longer in the list, and it must go inactive even while
  // controls are disabled.
  dataSource->DataEvent(deUpdateState, 0);
  UpdateBufferCount();
}

void TDataSet::UpdateBufferCount() {
  if (ComponentState().Contains(csDestroying) || !IsCursorOpen()) return;
  // The widest window wins: links of 1, 12 and 5 rows ask for 12 buffers, and no links for 1.
  // Links of disabled sources count too.
  int maxCount = 1;
  for (TDataSource* source : dataSources_) {
    for (TDataLink* link : source->dataLinks_) maxCount = std::max(maxCount, link->bufferCount_);
  }
  SetBufferCount(maxCount);
}

void TDataSet::AdjustFirstRecords(int delta) {
  if (delta == 0) return;
  for (TDataSource* source : dataSources_) {
    for (TDataLink* link : source->dataLinks_) {
      // Inactive links keep the start of 0 that deactivation gave them; active ones move silently,
      // without a notice.
      if (link->Active()) link->firstRecord_ += delta;
    }
  }
}

// ---- Event dispatchers -------------------------------------------------------------------------

namespace {
void Fire(const TDataSetNotifyEvent& event, TDataSet* dataSet) {
  // Calling an empty std::function would throw, so an unset event is skipped.
  if (event) event(dataSet);
}
}  // namespace

void TDataSet::DoBeforeOpen() {
  Fire(BeforeOpen, this);
}
void TDataSet::DoAfterOpen() {
  Fire(AfterOpen, this);
}
// Runs before any state has changed, so a handler that throws keeps the dataset open. CloseNow
// skips it during destruction.
void TDataSet::DoBeforeClose() {
  Fire(BeforeClose, this);
}
void TDataSet::DoAfterClose() {
  Fire(AfterClose, this);
}
void TDataSet::DoBeforeInsert() {
  Fire(BeforeInsert, this);
}
void TDataSet::DoAfterInsert() {
  Fire(AfterInsert, this);
}
void TDataSet::DoBeforeEdit() {
  Fire(BeforeEdit, this);
}
void TDataSet::DoAfterEdit() {
  Fire(AfterEdit, this);
}
void TDataSet::DoBeforePost() {
  Fire(BeforePost, this);
}
void TDataSet::DoAfterPost() {
  Fire(AfterPost, this);
}
void TDataSet::DoBeforeCancel() {
  Fire(BeforeCancel, this);
}
void TDataSet::DoAfterCancel() {
  Fire(AfterCancel, this);
}
void TDataSet::DoBeforeDelete() {
  Fire(BeforeDelete, this);
}
void TDataSet::DoAfterDelete() {
  Fire(AfterDelete, this);
}
void TDataSet::DoBeforeScroll() {
  Fire(BeforeScroll, this);
}
void TDataSet::DoAfterScroll() {
  Fire(AfterScroll, this);
}
// Last step of CalculateFields, so calcBuffer_ already points at the record being calculated.
void TDataSet::DoOnCalcFields() {
  Fire(OnCalcFields, this);
}
void TDataSet::DoOnNewRecord() {
  Fire(OnNewRecord, this);
}

}  // namespace norvik
