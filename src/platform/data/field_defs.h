#pragma once

// TFieldDef and TFieldDefs: the physical fields a dataset offers (name, type,
// size, required, field number), from which default field objects are made
// and tables are created.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/db_types.h"

namespace norvik {

class TComponent;
class TFieldDefs;
class TStringList;

class TFieldDef {
 public:
  TFieldDef(TFieldDefs* owner, std::string name, TFieldType dataType, int size, bool required,
            int fieldNo);

  const std::string& Name() const { return name_; }
  void SetName(std::string value) { name_ = std::move(value); }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType value) { dataType_ = value; }
  // Characters for strings, bytes for binary fields, the scale for BCD.
  int Size() const { return size_; }
  void SetSize(int value) { size_ = value; }
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  // 1-based physical number.
  int FieldNo() const { return fieldNo_; }
  void SetFieldNo(int value) { fieldNo_ = value; }
  int Precision() const { return precision_; }
  void SetPrecision(int value) { precision_ = value; }
  bool InternalCalcField() const { return internalCalcField_; }
  void SetInternalCalcField(bool value) { internalCalcField_ = value; }
  // Position in the definitions.
  int Index() const;

  // A field object of the type's class, bound to the definitions' dataset and
  // owned by owner.
  TField* CreateField(TComponent* owner) const;

 private:
  TFieldDefs* owner_;
  std::string name_;
  TFieldType dataType_;
  int size_;
  bool required_;
  int fieldNo_;
  int precision_ = 0;
  bool internalCalcField_ = false;
};

class TFieldDefs {
 public:
  explicit TFieldDefs(TDataSet* dataSet) : dataSet_(dataSet) {}
  TFieldDefs(const TFieldDefs&) = delete;
  TFieldDefs& operator=(const TFieldDefs&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TFieldDef& Items(int index) const;
  TFieldDef& operator[](int index) const { return Items(index); }

  // Adds a definition numbered after the last; a name already present raises
  // "Duplicate field name '%s'".
  TFieldDef& Add(std::string_view name, TFieldType dataType, int size = 0, bool required = false);
  // Same, without the duplicate check (for builders that resolve names themselves).
  TFieldDef& AddFieldDef();
  void Clear();
  void Delete(int index);
  // Case-insensitive; -1 when missing.
  int IndexOf(std::string_view name) const;
  // Raises "Field '%s' not found" (prefixed with the dataset's name).
  TFieldDef& Find(std::string_view name) const;
  void GetItemNames(TStringList& list) const;

  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }
  // Refreshes the definitions from the dataset when they are not up to date.
  void Update();

 private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
  bool updated_ = false;
};

}  // namespace norvik
