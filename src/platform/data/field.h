#pragma once

// TField: one column of a dataset as the program's code and controls see it.
// The value lives in the dataset's record buffers; a field reads and writes it
// through TDataSet::GetFieldData / SetFieldData in the field's native form
// (the descendants in fields.h define it) and converts to and from strings,
// numbers, dates, booleans and variants. TFields is a dataset's list of them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"
#include "platform/core/variant.h"
#include "platform/data/component.h"
#include "platform/data/db_types.h"

namespace norvik {

class TStringList;

using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, std::string& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const std::string& Text)>;

class TField : public TComponent {
 public:
  explicit TField(TComponent* AOwner);
  ~TField() override;

  // ---- Binding --------------------------------------------------------------------
  TDataSet* DataSet() const { return dataSet_; }
  // Moves the field into a dataset's field list; the dataset must be closed.
  void SetDataSet(TDataSet* value);
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string_view value);
  // Positive for data fields; 0 or less for calculated and lookup fields.
  int FieldNo() const { return fieldNo_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind value);
  bool Calculated() const { return fieldKind_ == fkCalculated; }
  void SetCalculated(bool value) { SetFieldKind(value ? fkCalculated : fkData); }
  bool Lookup() const { return fieldKind_ == fkLookup; }
  void SetLookup(bool value) { SetFieldKind(value ? fkLookup : fkData); }
  TFieldType DataType() const { return dataType_; }
  int Size() const { return size_; }
  virtual void SetSize(int value);
  // Bytes of the native value in a record buffer.
  virtual int DataSize() const { return 0; }
  // Place of a calculated or lookup field in the calculated-field area
  // (its has-value byte), or of a BLOB field among the BLOB fields.
  int Offset() const { return offset_; }
  // Position in the dataset's field list; setting it moves the field.
  int Index() const;
  void SetIndex(int value);
  virtual bool IsBlob() const { return false; }
  bool IsIndexField() const;
  bool CanModify() const;

  // ---- Presentation -----------------------------------------------------------------
  const std::string& DisplayLabel() const {
    return displayLabel_.empty() ? fieldName_ : displayLabel_;
  }
  void SetDisplayLabel(std::string_view value);
  // The label, else the field name: the name used in messages.
  const std::string& DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultWidth(); }
  void SetDisplayWidth(int value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool Required() const { return required_; }
  void SetRequired(bool value);
  const std::string& EditMask() const { return editMask_; }
  void SetEditMask(std::string_view value);

  // ---- Lookup definition --------------------------------------------------------------
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  // Raises "Circular datalinks are not allowed" for the field's own dataset.
  void SetLookupDataSet(TDataSet* value);
  const std::string& KeyFields() const { return keyFields_; }
  void SetKeyFields(std::string_view value) { keyFields_ = std::string(value); }
  const std::string& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(std::string_view value) { lookupKeyFields_ = std::string(value); }
  const std::string& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(std::string_view value) { lookupResultField_ = std::string(value); }

  // ---- Values ----------------------------------------------------------------------------
  virtual bool IsNull() const;
  virtual void Clear();
  virtual std::string AsString() const;
  virtual void SetAsString(std::string_view value);
  virtual int AsInteger() const;
  virtual void SetAsInteger(int value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual Currency AsCurrency() const;
  virtual void SetAsCurrency(Currency value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  // Null when the field has no value.
  virtual Variant AsVariant() const;
  // Null clears the field.
  void SetAsVariant(const Variant& value);
  Variant Value() const { return AsVariant(); }
  void SetValue(const Variant& value) { SetAsVariant(value); }
  // The value before the current edit (dsOldValue), and the value being edited (dsNewValue).
  Variant OldValue();
  Variant NewValue();

  // The text a control shows (OnGetText, else the display format) and the
  // text it edits; SetText goes through OnSetText, else SetAsString.
  std::string DisplayText() const;
  std::string Text() const;
  void SetText(std::string_view value);

  // ---- Native access (used by datasets, descendants and controls) ------------------------
  // Reads the native value into buffer (may be nullptr); false when null.
  // While OnValidate runs, the value being validated is read.
  bool GetData(void* buffer) const;
  // Writes the native value; nullptr clears. Raises "Field '%s' has no dataset".
  void SetData(const void* buffer);
  // Runs OnValidate with buffer as the field's value; called by the dataset
  // before it stores a value. An exception leaves the record unchanged.
  void Validate(const void* buffer);
  // Fires OnChange (the dataset calls it after a value changed).
  virtual void Change();
  // Asks the controls bound to this field to take the focus.
  void FocusControl();
  // Computes a lookup field's value from its lookup dataset.
  void CalcLookupValue();

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

 protected:
  TField(TComponent* AOwner, TFieldType dataType);
  void SetDataType(TFieldType value) { dataType_ = value; }
  // The text of the value: display text when displayText, else edit text.
  virtual void GetText(std::string& text, bool displayText) const;
  virtual void SetVarValue(const Variant& value);
  virtual int DefaultWidth() const { return 10; }
  // Raises "Cannot access field '%s' as type %s".
  [[noreturn]] void AccessError(std::string_view typeName) const;
  // "(Memo)" style name of the field's class; upper case when it has a value.
  std::string ClassDesc() const;
  virtual std::string_view ClassTypeName() const { return "Field"; }
  // The dataset's format settings (the library defaults without a dataset).
  const TFormatSettings& Settings() const;
  void CheckInactive() const;
  // Raises "Invalid value for field '%s'".
  [[noreturn]] void ValueError() const;

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  friend class TFields;

  // Called by the dataset when it frees the field buffers after post or cancel.
  // Only a BLOB field (IsBlob) holds buffers: the dataset calls it on those.
  virtual void FreeBuffers() {}
  // Bound to (or released from) the dataset's field definitions at open and close.
  virtual void Bind(bool binding);

  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  int fieldNo_ = 0;
  TFieldKind fieldKind_ = fkData;
  TFieldType dataType_ = ftUnknown;
  int size_ = 0;
  int offset_ = 0;
  std::string displayLabel_;
  int displayWidth_ = 0;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  std::string editMask_;
  TDataSet* lookupDataSet_ = nullptr;
  std::string keyFields_;
  std::string lookupKeyFields_;
  std::string lookupResultField_;
  const void* valueBuffer_ = nullptr;
  bool validating_ = false;
};

// A dataset's fields in display order.
class TFields {
 public:
  explicit TFields(TDataSet* dataSet) : dataSet_(dataSet) {}
  TFields(const TFields&) = delete;
  TFields& operator=(const TFields&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(list_.size()); }
  // Raises "Field index out of range".
  TField* Fields(int index) const;
  TField* operator[](int index) const { return Fields(index); }
  int IndexOf(const TField* field) const;
  // Case-insensitive; nullptr when missing.
  TField* FindField(std::string_view fieldName) const;
  // Raises "Field '%s' not found" (prefixed with the dataset's name).
  TField* FieldByName(std::string_view fieldName) const;
  // The field with that physical number, or nullptr.
  TField* FieldByNumber(int fieldNo) const;
  void GetFieldNames(TStringList& list) const;

  void Add(TField* field);
  void Remove(TField* field);
  // Frees every field.
  void Clear();

  std::vector<TField*>::const_iterator begin() const { return list_.begin(); }
  std::vector<TField*>::const_iterator end() const { return list_.end(); }

  // The fields a post looks at, in list order: those marked Required (the
  // post checks them for a value) and the BLOB fields (whose buffers it
  // frees). Taken again after the list or a field's Required changes, so a
  // post does not visit every field.
  const std::vector<TField*>& RequiredFields() const {
    if (!postListsValid_) MakePostLists();
    return required_;
  }
  const std::vector<TField*>& BlobFields() const {
    if (!postListsValid_) MakePostLists();
    return blobs_;
  }

 private:
  friend class TField;
  void Move(int curIndex, int newIndex);
  void MakePostLists() const;
  TDataSet* dataSet_;
  std::vector<TField*> list_;
  mutable std::vector<TField*> required_;
  mutable std::vector<TField*> blobs_;
  mutable bool postListsValid_ = false;
};

}  // namespace norvik
