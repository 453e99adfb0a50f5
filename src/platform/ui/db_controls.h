#pragma once

// Data-aware controls. Each follows one field of its TDataSource through a
// TFieldDataLink: a record or field change reloads the control, typing puts
// the dataset in edit mode (when the source's AutoEdit allows it), and the
// control writes its value into the field (UpdateData) when the dataset asks
// for pending values (before a post or scroll) and when the focus leaves it.
// A write the field refuses (OnValidate raising, a bad value) is shown once
// and the focus stays in the control. A control is read-only while its field,
// its dataset or its own ReadOnly says so.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/data_link.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TField;

// The link of a control that shows one field.
class TFieldDataLink : public TDataLink {
 public:
  TFieldDataLink() { SetVisualControl(true); }

  TControl* Control() const { return control_; }
  void SetControl(TControl* value) { control_ = value; }
  const std::string& FieldName() const { return fieldName_; }
  // Looks the field up again; raises when an open dataset lacks it.
  void SetFieldName(std::string_view value);
  TField* Field() const { return field_; }
  // Not read-only, and the field (with its dataset) can be changed.
  bool CanModify() const;
  // Puts the dataset in edit mode when it can; true when the control may edit.
  bool Edit();
  bool Editing() const { return editing_; }
  // The control's value changed: UpdateData will write it.
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  // Reloads the control from the field, dropping what was typed.
  void Reset() { RecordChanged(nullptr); }

  std::function<void()> OnDataChange;
  std::function<void()> OnEditingChange;
  std::function<void()> OnUpdateData;
  std::function<void()> OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TFieldRef field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

 private:
  void UpdateField();
  void SetField(TField* value);

  TControl* control_ = nullptr;
  std::string fieldName_;
  TField* field_ = nullptr;
  bool editing_ = false;
  bool modified_ = false;
};

// What every data-aware control offers: its source, its field and its link.
class TFieldDataControl {
 public:
  TDataSource* DataSource() const { return dataLink_.DataSource(); }
  void SetDataSource(TDataSource* value) { dataLink_.SetDataSource(value); }
  const std::string& DataField() const { return dataLink_.FieldName(); }
  void SetDataField(std::string_view value) { dataLink_.SetFieldName(value); }
  TField* Field() const { return dataLink_.Field(); }
  TFieldDataLink& DataLink() { return dataLink_; }

 protected:
  TFieldDataLink dataLink_;
};

class TDBEdit : public TEdit, public TFieldDataControl {
  Q_OBJECT
 public:
  explicit TDBEdit(TComponent* AOwner);
  ~TDBEdit() override;
  bool ReadOnly() const { return dataLink_.ReadOnly(); }
  void SetReadOnly(bool value) override { dataLink_.SetReadOnly(value); }

 protected:
  bool HandleEvent(QObject* watched, QEvent* event) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;
  void DoEnter() override;
  void DoExit() override;

 private:
  void DataChange();
  bool focused_ = false;
};

class TDBText : public TLabel, public TFieldDataControl {
  Q_OBJECT
 public:
  explicit TDBText(TComponent* AOwner);
  ~TDBText() override;

 private:
};

class TDBMemo : public TMemo, public TFieldDataControl {
  Q_OBJECT
 public:
  explicit TDBMemo(TComponent* AOwner);
  ~TDBMemo() override;
  bool ReadOnly() const { return dataLink_.ReadOnly(); }
  void SetReadOnly(bool value) override { dataLink_.SetReadOnly(value); }

 protected:
  bool HandleEvent(QObject* watched, QEvent* event) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;
  void DoExit() override;

 private:
};

class TDBCheckBox : public TCheckBox, public TFieldDataControl {
  Q_OBJECT
 public:
  explicit TDBCheckBox(TComponent* AOwner);
  ~TDBCheckBox() override;
  bool ReadOnly() const { return dataLink_.ReadOnly(); }
  void SetReadOnly(bool value) { dataLink_.SetReadOnly(value); }
  // The field texts for checked and unchecked, ';'-separated alternatives; the
  // first one is written. Boolean fields use their value.
  const std::string& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const std::string& value);
  const std::string& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const std::string& value);

 protected:
  bool CanToggle() override;
  void StateChanged() override;
  void DoExit() override;

 private:
  void DataChange();
  TCheckBoxState FieldState() const;
  std::string valueChecked_ = "True";
  std::string valueUnchecked_ = "False";
  bool loading_ = false;
};

class TDBComboBox : public TComboBox, public TFieldDataControl {
  Q_OBJECT
 public:
  explicit TDBComboBox(TComponent* AOwner);
  ~TDBComboBox() override;
  bool ReadOnly() const { return dataLink_.ReadOnly(); }
  void SetReadOnly(bool value) { dataLink_.SetReadOnly(value); }

 protected:
  bool HandleEvent(QObject* watched, QEvent* event) override;
  void KeyPress(char& Key) override;
  void Change() override;
  void Select(int Index) override;
  void DoExit() override;

 private:
  void DataChange();
  void EditingChange();
  bool loading_ = false;
};

class TDBRadioGroup : public TRadioGroup, public TFieldDataControl {
  Q_OBJECT
 public:
  explicit TDBRadioGroup(TComponent* AOwner);
  ~TDBRadioGroup() override;
  bool ReadOnly() const { return dataLink_.ReadOnly(); }
  void SetReadOnly(bool value) { dataLink_.SetReadOnly(value); }
  // The field texts of the items, in item order; without them the items' own texts.
  const std::vector<std::string>& Values() const { return values_; }
  void SetValues(const std::vector<std::string>& value);
  // The field text of the checked item.
  const std::string& Value() const { return value_; }
  void Click() override;

 protected:
  bool CanModify() override { return dataLink_.Edit(); }
  void DoExit() override;

 private:
  void DataChange();
  std::string ButtonValue(int index) const;
  std::vector<std::string> values_;
  std::string value_;
  bool loading_ = false;
};

// Shows, for the key in DataField, the ListField text of the ListSource row
// whose KeyField matches; choosing a row writes its key into DataField.
class TDBLookupComboBox : public TComboBox, public TFieldDataControl {
  Q_OBJECT
 public:
  explicit TDBLookupComboBox(TComponent* AOwner);
  ~TDBLookupComboBox() override;
  bool ReadOnly() const { return dataLink_.ReadOnly(); }
  void SetReadOnly(bool value) { dataLink_.SetReadOnly(value); }
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* value);
  const std::string& KeyField() const { return keyField_; }
  void SetKeyField(const std::string& value);
  // ';'-separated; the first field is the one shown.
  const std::string& ListField() const { return listField_; }
  void SetListField(const std::string& value);
  // The key of the row shown (as text), empty for none.
  std::string KeyValue() const;
  // Reads the list rows again (after the list dataset changed).
  void LoadList();

 protected:
  void Select(int Index) override;

 private:
  class ListLink;
  void DataChange();
  std::unique_ptr<ListLink> listLink_;
  std::string keyField_;
  std::string listField_;
  std::vector<std::string> keys_;
  bool loading_ = false;
};

}  // namespace norvik
