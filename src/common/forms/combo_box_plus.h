#pragma once

// TComboBoxPlus: a combo box whose drop-down is a multi-column string grid
// filled in code, each row carrying a hidden key in data column 0.
// TDBComboBoxPlus adds a field link, so the chosen key goes into a field.
// The edit, button, placement, keys and incremental search work as in the
// lookup combo box; the search runs over the grid's rows (sorted by the
// display column first) instead of an index.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/forms/lookup_combo.h"
#include "common/forms/string_grid_plus.h"
#include "platform/ui/db_controls.h"

namespace norvik {

class TComboBoxPlus;

namespace combo_plus {

// The drop-down of TComboBoxPlus: a free-floating tool window; its editing
// follows the combo box.
class TPopupGrid : public TStringGridP {
  Q_OBJECT
 public:
  explicit TPopupGrid(TComboBoxPlus* AOwner);
  bool CanEdit() override;

 protected:
  void MousePressed() override;
  void MouseReleased() override;

 private:
  TComboBoxPlus* combo_;
};

}  // namespace combo_plus

class TComboBoxPlus : public TLookupComboEdit {
  Q_OBJECT
 public:
  explicit TComboBoxPlus(TComponent* AOwner);
  ~TComboBoxPlus() override;

  // ---- Published ----
  TComboPlusStyle Style() const { return style_; }
  void SetStyle(TComboPlusStyle value);
  bool LookupActive() const { return grid_->LookupActive(); }
  void SetLookupActive(bool value) { grid_->SetLookupActive(value); }
  // Data columns, the key column included (the grid shows one fewer).
  int ColCount() const { return grid_->ColCount() + 1; }
  void SetColCount(int value) { grid_->SetColCount(value - 1); }
  // The rows AddRow can fill.
  int RowCount() const { return grid_->RowCount(); }
  void SetRowCount(int value) { grid_->SetRowCount(value); }
  int FixedRows() const { return grid_->FixedRows(); }
  void SetFixedRows(int value) { grid_->SetFixedRows(value); }
  int DefaultRowHeight() const { return grid_->DefaultRowHeight(); }
  void SetDefaultRowHeight(int value) { grid_->SetDefaultRowHeight(value); }
  TStringGridPOptionss Options() const { return grid_->Options(); }
  void SetOptions(TStringGridPOptionss value) { grid_->SetOptions(value); }
  bool AutoDropDown = true;
  TLeftRight DropDownAlign = TLeftRight::Right;
  int DropDownCount = 8;
  TBelowAbove DropDownTop = TBelowAbove::Below;
  int DropDownWidth = 0;

  TNotifyEvent OnDropDown;
  TNewLookUpRecEvent OnNewLookupRec;
  TNotifyEvent OnBeforeSearch;
  TNotifyEvent OnAfterSearch;

  // ---- Public ----
  void ClearRows();
  int AddRow(const std::vector<std::string>& values);
  void RefreshList();
  std::string Value() const;
  void SetValue(const std::string& v);
  std::string DisplayValue() const { return Text(); }
  void SetDisplayValue(const std::string& t);
  TStringGridP* Grid() const { return grid_; }
  bool ListVisible() const override { return grid_->isVisible(); }

  // ---- Overridable ----
  bool IsEditable() const override;
  virtual bool IsReadOnlySource() { return false; }
  bool IsTextEditable() const override;
  virtual void ResetData() { SetDisplayValue(enterText_); }
  virtual void ModifiedData() {}
  virtual void UpdateData();
  virtual void NewLookupRec();
  void DropDown() override;
  void CloseUp() override;

 protected:
  void KeyPress(char& Key) override;
  void Change() override;
  void DoEnter() override;
  void DoExit() override;
  void ListKeyDown(Word& Key, TShiftState) override { grid_->ListKeyDown(Key); }
  std::string CurrentCell(int Column) const { return grid_->Cells(Column, grid_->Row()); }

 private:
  void PrepareList();
  void Search();
  void ListItemClick();

  combo_plus::TPopupGrid* grid_;
  std::string enterText_;
};

class TDBComboBoxPlus : public TComboBoxPlus {
  Q_OBJECT
 public:
  explicit TDBComboBoxPlus(TComponent* AOwner);
  ~TDBComboBoxPlus() override;

  TDataSource* DataSource() const { return fieldLink_.DataSource(); }
  void SetDataSource(TDataSource* value) { fieldLink_.SetDataSource(value); }
  const std::string& DataField() const { return fieldLink_.FieldName(); }
  void SetDataField(const std::string& value) { fieldLink_.SetFieldName(value); }
  bool ReadOnly() const { return fieldLink_.ReadOnly(); }
  void SetReadOnly(bool value) override;
  TFieldDataLink& FieldLink() { return fieldLink_; }

  bool IsEditable() const override;
  bool IsReadOnlySource() override;
  void EditData() override { fieldLink_.Edit(); }
  bool IsTextEditable() const override;
  bool CanEdit() const override;
  void ResetData() override;
  void ModifiedData() override { fieldLink_.Modified(); }
  void UpdateData() override;

 protected:
  void Change() override;

 private:
  void DataChange();
  void WriteField();
  TFieldDataLink fieldLink_;
};

}  // namespace norvik
