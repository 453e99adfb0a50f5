/*
 * Owns a dataset's index definitions and searches them by name or by fields. Name lookups take the
 * list as it stands, while a search by fields first has the dataset refresh it. Find and
 * FindIndexForFields turn a miss into a database error.
 */
#include "platform/data/index_defs.h"

#include "platform/core/conversions.h"
#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/db_messages.h"

namespace norvik {

TIndexDef& TIndexDefs::Items(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(SFieldIndexError);
  return *items_[index];
}

TIndexDef& TIndexDefs::Add(std::string_view name, std::string_view fields, TIndexOptions options) {
  if (!name.empty() && IndexOf(name) >= 0) {
    DatabaseErrorFmt(SDuplicateIndexName, {name}, dataSet_);
  }
  // Each definition has its own heap block, so references handed out earlier survive growth of the
  // vector; Delete and Clear end them.
  items_.push_back(std::make_unique<TIndexDef>(std::string(name), std::string(fields), options));
  return *items_.back();
}

void TIndexDefs::Clear() {
  items_.clear();
}

void TIndexDefs::Delete(int index) {
  // Called for its range check alone: a bad index raises here, before erase gets an iterator
  // outside the vector.
  Items(index);
  items_.erase(items_.begin() + index);
}

int TIndexDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(items_[i]->Name(), name)) return i;
  }
  return -1;
}

TIndexDef& TIndexDefs::Find(std::string_view name) const {
  int index = IndexOf(name);
  if (index < 0) DatabaseErrorFmt(SIndexNotFound, {name}, dataSet_);
  return *items_[index];
}

TIndexDef* TIndexDefs::GetIndexForFields(std::string_view fields, bool caseInsensitive) {
  Update();
  // Whole matches get a pass of their own: for "A", with indexes "A;B" and "A" in that order, the
  // second wins.
  for (bool exact : {true, false}) {
    for (const auto& def : items_) {
      TIndexOptions options = def->Options();
      if (options.Contains(ixDescending) || options.Contains(ixExpression)) continue;
      if (caseInsensitive && !options.Contains(ixCaseInsensitive)) continue;
      const std::string& list = def->Fields();
      // The prefix must end at a field boundary: "Cust" fits "Cust;Date" but not "CustNo", where
      // list[4] is 'N'.
      if (exact) {
        if (SameText(list, fields)) return def.get();
      } else if (list.size() >= fields.size() &&
                 SameText(std::string_view(list).substr(0, fields.size()), fields) &&
                 (list.size() == fields.size() || list[fields.size()] == ';')) {
        return def.get();
      }
    }
  }
  return nullptr;
}

TIndexDef& TIndexDefs::FindIndexForFields(std::string_view fields) {
  TIndexDef* def = GetIndexForFields(fields, false);
  if (def == nullptr) {
    DatabaseErrorFmt(SNoIndexForFields,
                     {dataSet_ != nullptr ? dataSet_->Name() : std::string(), fields});
  }
  return *def;
}

void TIndexDefs::Update() {
  if (dataSet_ != nullptr) dataSet_->UpdateIndexDefs();
}

}  // namespace norvik
