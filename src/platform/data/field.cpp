/*
 * Connects a field to its dataset and gives the default value conversions. Reads and writes funnel
 * through GetData and SetData to the dataset, and the base accessors mostly raise an access error
 * until a descendant overrides them. TFields keeps its list and each field's dataSet_ pointer in
 * step, so membership changes go through Add, Remove or Clear. Renaming a field or changing its
 * kind, size or dataset needs a closed dataset, while presentation changes are announced with
 * deLayoutChange. Changes to the list or to Required drop the cached lists that a post uses.
 */
#include "platform/data/field.h"

#include <algorithm>
#include <cstring>

#include "platform/core/conversions.h"
#include "platform/core/string_list.h"
#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/db_messages.h"
#include "platform/data/saved_value.h"

namespace norvik {

// ---- TField --------------------------------------------------------------------------------

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::TField(TComponent* AOwner, TFieldType dataType) : TComponent(AOwner), dataType_(dataType) {}

// Leaves the list so that the dataset keeps no pointer to a freed field. TFields::Clear resets
// dataSet_ before deleting, which skips this step.
TField::~TField() {
  if (dataSet_ != nullptr) dataSet_->fields_->Remove(this);
}

void TField::CheckInactive() const {
  if (dataSet_ != nullptr) dataSet_->CheckInactive();
}

// Both datasets are checked before either list changes. Remove and Add update dataSet_ themselves.
void TField::SetDataSet(TDataSet* value) {
  if (value == dataSet_) return;
  CheckInactive();
  if (value != nullptr) value->CheckInactive();
  if (dataSet_ != nullptr) dataSet_->fields_->Remove(this);
  if (value != nullptr) value->fields_->Add(this);
}

void TField::SetFieldName(std::string_view value) {
  CheckInactive();
  if (dataSet_ != nullptr && !value.empty()) {
    TField* other = dataSet_->FindField(value);
    // The match may be this field itself, as when its own name is set again, and that is allowed.
    // An empty name passes here, but TFields::Add refuses it.
    if (other != nullptr && other != this) {
      DatabaseErrorFmt(SDuplicateFieldName, {value}, dataSet_);
    }
  }
  fieldName_ = std::string(value);
}

void TField::SetFieldKind(TFieldKind value) {
  if (fieldKind_ == value) return;
  CheckInactive();
  fieldKind_ = value;
}

void TField::SetSize(int value) {
  CheckInactive();
  size_ = value;
}

int TField::Index() const {
  return dataSet_ != nullptr ? dataSet_->fields_->IndexOf(this) : -1;
}

void TField::SetIndex(int value) {
  if (dataSet_ == nullptr) return;
  int count = dataSet_->fields_->Count();
  // Out-of-range positions go to the nearest end: among 5 fields, 9 becomes 4 and -2 becomes 0.
  value = std::clamp(value, 0, count - 1);
  int current = Index();
  if (current == value) return;
  dataSet_->fields_->Move(current, value);
  dataSet_->DataEvent(deLayoutChange, 0);
}

bool TField::IsIndexField() const {
  return dataSet_ != nullptr && fieldNo_ > 0 &&
         dataSet_->GetIsIndexField(const_cast<TField*>(this));
}

bool TField::CanModify() const {
  if (dataSet_ == nullptr || fieldNo_ <= 0) return false;
  // While a search key is being entered, being an index field decides alone; the read-only flag
  // and the dataset's CanModify are not consulted.
  if (dataSet_->State() == dsSetKey) return IsIndexField();
  return !readOnly_ && dataSet_->CanModify();
}

void TField::SetDisplayLabel(std::string_view value) {
  // A label equal to the field name is stored as empty, so the shown label keeps following the
  // name if the field is renamed later.
  std::string label(value == fieldName_ ? std::string_view() : value);
  if (label == displayLabel_) return;
  displayLabel_ = std::move(label);
  if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetDisplayWidth(int value) {
  if (displayWidth_ == value) return;
  displayWidth_ = value;
  if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetRequired(bool value) {
  required_ = value;
  // Required decides membership in the cached RequiredFields list, so the next request has to
  // rebuild it.
  if (dataSet_ != nullptr) dataSet_->fields_->postListsValid_ = false;
}

void TField::SetReadOnly(bool value) {
  if (readOnly_ == value) return;
  readOnly_ = value;
  if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetEditMask(std::string_view value) {
  editMask_ = std::string(value);
  if (dataSet_ != nullptr) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetLookupDataSet(TDataSet* value) {
  if (value != nullptr && value == dataSet_) DatabaseError(SCircularDataLink, this);
  if (value == lookupDataSet_) return;
  CheckInactive();
  // The notification request moves with the pointer; through it Notification can reset
  // lookupDataSet_ when that dataset is removed.
  if (lookupDataSet_ != nullptr) RemoveFreeNotification(lookupDataSet_);
  lookupDataSet_ = value;
  if (value != nullptr) FreeNotification(value);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == lookupDataSet_) lookupDataSet_ = nullptr;
}

void TField::Bind(bool binding) {
  // Releasing a field or binding one of another kind needs no lookup settings.
  if (!binding || fieldKind_ != fkLookup) return;
  if (lookupDataSet_ == nullptr || keyFields_.empty() || lookupKeyFields_.empty() ||
      lookupResultField_.empty()) {
    DatabaseErrorFmt(SLookupInfoError, {DisplayName()});
  }
  // The key fields must exist in this dataset.
  std::vector<TField*> keys;
  dataSet_->GetFieldList(keys, keyFields_);
}

const TFormatSettings& TField::Settings() const {
  return dataSet_ != nullptr ? dataSet_->FormatSettings() : DefaultFormatSettings();
}

void TField::AccessError(std::string_view typeName) const {
  DatabaseErrorFmt(SFieldAccessError, {DisplayName(), typeName});
}

void TField::ValueError() const {
  DatabaseErrorFmt(SFieldValueError, {DisplayName()});
}

std::string TField::ClassDesc() const {
  std::string desc = "(" + std::string(ClassTypeName()) + ")";
  // With the class name "Memo", an empty field gives "(Memo)" and one with a value "(MEMO)".
  if (!IsNull()) desc = UpperCase(desc);
  return desc;
}

// ---- Native access --------------------------------------------------------------------------

bool TField::GetData(void* buffer) const {
  if (dataSet_ == nullptr) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  // During OnValidate the answer comes from the proposed value, not the record. A null
  // valueBuffer_ then means the field is being cleared, so it reads as null.
  if (validating_) {
    if (valueBuffer_ != nullptr && buffer != nullptr) {
      std::memcpy(buffer, valueBuffer_, static_cast<std::size_t>(DataSize()));
    }
    return valueBuffer_ != nullptr;
  }
  return dataSet_->GetFieldData(const_cast<TField*>(this), buffer);
}

void TField::SetData(const void* buffer) {
  if (dataSet_ == nullptr) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  dataSet_->SetFieldData(this, buffer);
}

void TField::Validate(const void* buffer) {
  if (!OnValidate) return;
  // Both settings are needed: the flag diverts GetData from the record and the pointer supplies
  // the proposed value, so a handler that reads the field sees what is about to be stored.
  TSavedValue<const void*> validatedBuffer(valueBuffer_, buffer);
  TSavedValue<bool> validating(validating_, true);
  OnValidate(this);
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

void TField::FocusControl() {
  if (dataSet_ == nullptr || !dataSet_->Active()) return;
  // The event carries the address of this local pointer, which a control sets to nullptr when it
  // takes the focus. The address is valid just until DataEvent returns, so receivers must not keep
  // it.
  TField* field = this;
  dataSet_->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
}

void TField::CalcLookupValue() {
  // With no lookup dataset, or a closed one, the field's value is left untouched.
  if (lookupDataSet_ != nullptr && lookupDataSet_->Active()) {
    // This dataset's key values are searched in the lookup dataset's key fields, and the result
    // field's value is stored here. A null result clears the field through SetAsVariant.
    SetAsVariant(lookupDataSet_->Lookup(lookupKeyFields_, dataSet_->FieldValues(keyFields_),
                                        lookupResultField_));
  }
}

// ---- Values ------------------------------------------------------------------------------------

bool TField::IsNull() const {
  // A null buffer asks whether a value exists without copying it.
  return !GetData(nullptr);
}

void TField::Clear() {
  SetData(nullptr);
}

std::string TField::AsString() const {
  return ClassDesc();
}
void TField::SetAsString(std::string_view) {
  AccessError("String");
}
int TField::AsInteger() const {
  // AccessError does not return, so no result is needed here or in the similar accessors below.
  AccessError("Integer");
}
void TField::SetAsInteger(int) {
  AccessError("Integer");
}
double TField::AsFloat() const {
  AccessError("Float");
}
void TField::SetAsFloat(double) {
  AccessError("Float");
}
Currency TField::AsCurrency() const {
  // Currency goes through the float accessors, so a descendant that overrides those gets currency
  // access as well.
  return Currency::FromDouble(AsFloat());
}
void TField::SetAsCurrency(Currency value) {
  SetAsFloat(value.ToDouble());
}
bool TField::AsBoolean() const {
  AccessError("Boolean");
}
void TField::SetAsBoolean(bool) {
  AccessError("Boolean");
}
TDateTime TField::AsDateTime() const {
  AccessError("DateTime");
}
void TField::SetAsDateTime(TDateTime) {
  AccessError("DateTime");
}
Variant TField::AsVariant() const {
  AccessError("Variant");
}
void TField::SetVarValue(const Variant&) {
  AccessError("Variant");
}

void TField::SetAsVariant(const Variant& value) {
  // Null is handled here, so SetVarValue overrides reached this way receive a non-null variant.
  if (value.IsNull()) {
    Clear();
  } else {
    SetVarValue(value);
  }
}

Variant TField::OldValue() {
  return dataSet_->GetStateFieldValue(dsOldValue, this);
}

Variant TField::NewValue() {
  return dataSet_->GetStateFieldValue(dsNewValue, this);
}

// The base form ignores the display flag, giving the same text for showing and editing.
void TField::GetText(std::string& text, bool) const {
  text = AsString();
}

std::string TField::DisplayText() const {
  std::string text;
  // A handler replaces GetText entirely; if it leaves the text alone, the result is empty. The
  // final true asks for display text, where Text passes false for edit text.
  if (OnGetText) {
    OnGetText(const_cast<TField*>(this), text, true);
  } else {
    GetText(text, true);
  }
  return text;
}

std::string TField::Text() const {
  std::string text;
  if (OnGetText) {
    OnGetText(const_cast<TField*>(this), text, false);
  } else {
    GetText(text, false);
  }
  return text;
}

void TField::SetText(std::string_view value) {
  // With a handler assigned nothing is stored here; the handler has to write the value itself.
  if (OnSetText) {
    OnSetText(this, std::string(value));
  } else {
    SetAsString(value);
  }
}

// ---- TFields
// -------------------------------------------------------------------------------------

TField* TFields::Fields(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(SFieldIndexError);
  return list_[index];
}

int TFields::IndexOf(const TField* field) const {
  auto it = std::find(list_.begin(), list_.end(), field);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

TField* TFields::FindField(std::string_view fieldName) const {
  for (TField* field : list_) {
    if (SameText(field->FieldName(), fieldName)) return field;
  }
  return nullptr;
}

TField* TFields::FieldByName(std::string_view fieldName) const {
  TField* field = FindField(fieldName);
  if (field == nullptr) DatabaseErrorFmt(SFieldNotFound, {fieldName}, dataSet_);
  return field;
}

TField* TFields::FieldByNumber(int fieldNo) const {
  for (TField* field : list_) {
    if (field->FieldNo() == fieldNo) return field;
  }
  return nullptr;
}

void TFields::GetFieldNames(TStringList& list) const {
  for (TField* field : list_) list.Add(field->FieldName());
}

// The name checks come before any change, so a rejected field leaves the list as it was. The field
// is attached before the event goes out, so receivers see the finished state.
void TFields::Add(TField* field) {
  if (field->FieldName().empty()) DatabaseError(SFieldNameMissing, dataSet_);
  TField* other = FindField(field->FieldName());
  if (other != nullptr && other != field) {
    DatabaseErrorFmt(SDuplicateFieldName, {field->FieldName()}, dataSet_);
  }
  list_.push_back(field);
  postListsValid_ = false;
  field->dataSet_ = dataSet_;
  dataSet_->DataEvent(deFieldListChange, 0);
}

void TFields::Remove(TField* field) {
  auto it = std::find(list_.begin(), list_.end(), field);
  // A field that is not in the list is ignored, and its dataSet_ stays unchanged.
  if (it == list_.end()) return;
  list_.erase(it);
  postListsValid_ = false;
  field->dataSet_ = nullptr;
  // A dataset in destruction sends no list event.
  if (!dataSet_->ComponentState().Contains(csDestroying)) {
    dataSet_->DataEvent(deFieldListChange, 0);
  }
}

void TFields::Clear() {
  postListsValid_ = false;
  while (!list_.empty()) {
    TField* field = list_.back();
    list_.pop_back();
    // Must precede the delete: with dataSet_ still set, the field's destructor would call Remove
    // on this list.
    field->dataSet_ = nullptr;
    delete field;
  }
}

// newIndex is the final position, applied after the field is taken out: moving 0 to 2 in A, B, C
// leaves B, C and then gives B, C, A. Indexes are not checked here; SetIndex clamps them first.
void TFields::Move(int curIndex, int newIndex) {
  TField* field = list_[curIndex];
  list_.erase(list_.begin() + curIndex);
  list_.insert(list_.begin() + newIndex, field);
  postListsValid_ = false;
}

// Builds both lists in one pass when either is requested after a change. It is const because the
// caches are mutable, and list order is kept.
void TFields::MakePostLists() const {
  required_.clear();
  blobs_.clear();
  for (TField* field : list_) {
    if (field->Required()) required_.push_back(field);
    if (field->IsBlob()) blobs_.push_back(field);
  }
  postListsValid_ = true;
}

}  // namespace norvik
