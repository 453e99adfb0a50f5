/*
 * Keeps a dataset's ordered list of field definitions and turns a definition into a field object.
 * The list owns its definitions, and each one points back to the list, through which it finds its
 * own position and the dataset that a new field is bound to. Adding, deleting or clearing marks
 * the list as out of date, so the next Update asks the dataset to fill it again.
 */
#include "platform/data/field_defs.h"

#include <algorithm>

#include "platform/core/conversions.h"
#include "platform/core/string_list.h"
#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/db_messages.h"
#include "platform/data/fields.h"

namespace norvik {

TFieldDef::TFieldDef(TFieldDefs* owner, std::string name, TFieldType dataType, int size,
                     bool required, int fieldNo)
    : owner_(owner),
      name_(std::move(name)),
      dataType_(dataType),
      size_(size),
      required_(required),
      fieldNo_(fieldNo) {}

// Compares addresses, not names, so a definition that is unnamed or shares its name still finds
// itself.
int TFieldDef::Index() const {
  for (int i = 0; i < owner_->Count(); ++i) {
    if (&owner_->Items(i) == this) return i;
  }
  return -1;
}

TField* TFieldDef::CreateField(TComponent* owner) const {
  TField* field = CreateFieldOfType(dataType_, owner);
  if (field == nullptr) return nullptr;
  try {
    // Only these types take their size from the definition; the others keep what their constructor
    // set.
    switch (dataType_) {
      case ftString:
      case ftBytes:
      case ftVarBytes:
      case ftBCD:
        field->SetSize(size_);
        break;
      default:
        break;
    }
    if (auto* bcd = dynamic_cast<TBCDField*>(field)) bcd->SetPrecision(precision_);
    field->SetFieldName(name_);
    field->SetRequired(required_);
    if (internalCalcField_) field->SetFieldKind(fkInternalCalc);
    field->SetDataSet(owner_->DataSet());
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

TFieldDef& TFieldDefs::Items(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(SFieldIndexError);
  return *items_[index];
}

TFieldDef& TFieldDefs::Add(std::string_view name, TFieldType dataType, int size, bool required) {
  if (name.empty()) DatabaseError(SFieldNameMissing, dataSet_);
  if (IndexOf(name) >= 0) DatabaseErrorFmt(SDuplicateFieldName, {name}, dataSet_);
  // The number is taken before the insertion, so the first definition gets 1.
  items_.push_back(
      std::make_unique<TFieldDef>(this, std::string(name), dataType, size, required, Count() + 1));
  if (dataType == ftBCD) items_.back()->SetPrecision(20);
  updated_ = false;
  return *items_.back();
}

TFieldDef& TFieldDefs::AddFieldDef() {
  items_.push_back(
      std::make_unique<TFieldDef>(this, std::string(), ftUnknown, 0, false, Count() + 1));
  updated_ = false;
  return *items_.back();
}

void TFieldDefs::Clear() {
  items_.clear();
  updated_ = false;
}

void TFieldDefs::Delete(int index) {
  // Called only for its range check, which raises before erase could get a bad position.
  Items(index);
  items_.erase(items_.begin() + index);
  updated_ = false;
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(items_[i]->Name(), name)) return i;
  }
  return -1;
}

TFieldDef& TFieldDefs::Find(std::string_view name) const {
  int index = IndexOf(name);
  if (index < 0) DatabaseErrorFmt(SFieldNotFound, {name}, dataSet_);
  return *items_[index];
}

void TFieldDefs::GetItemNames(TStringList& list) const {
  for (const auto& def : items_) list.Add(def->Name());
}

void TFieldDefs::Update() {
  if (updated_ || dataSet_ == nullptr) return;
  dataSet_->InitFieldDefs();
  // Set after the call, because Add and Clear reset the flag while the dataset fills the list.
  updated_ = true;
}

}  // namespace norvik
