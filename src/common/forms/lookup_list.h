#pragma once

// TDBLUPlusList: a read-only, row-select grid over a lookup table. It shows
// the LookupDisplay fields as columns, keeps a current value (the text of
// the record's LookupField) with its display text, finds the record of a
// value or a display text by an exact key search on the table's current
// index, and draws the row of the current value as selected. Through its own
// field link it can write the value into a field of a second dataset.
//
// The grid reads only the rows it shows: its link's window over the lookup
// table (as many records as there are visible rows), never the whole table.
//
// TPopupGrid is the free-floating drop-down of TDBLookupComboPlus.

#include <QTableWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/forms/lookup_keys.h"
#include "platform/data/enum_set.h"
#include "platform/ui/control.h"
#include "platform/ui/db_controls.h"

namespace norvik {

class TCTable;
class TDataSet;
class TDBLookupComboPlus;
class TField;


// Replaces a search; RecFound tells whether a record was found.
using TTranslateEvent = std::function<void(TComponent* Sender, bool& RecFound)>;

class TDBLUPlusList : public TWinControlT<QTableWidget> {
  Q_OBJECT
 public:
  explicit TDBLUPlusList(TComponent* AOwner);
  ~TDBLUPlusList() override;

  // Raises "Unable to use duplicate DataSource and LookupSource" for the
  // edited source, "LookupSource must be connected to TTable component"
  // for a dataset that is not a program table.
  TDataSource* LookupSource() const;
  void SetLookupSource(TDataSource* value);
  const std::string& LookupField() const { return lookupField_; }
  void SetLookupField(const std::string& value);
  // ';'-separated; the first name is the display field.
  const std::string& LookupDisplay() const { return lookupDisplay_; }
  void SetLookupDisplay(const std::string& value);
  TDataSource* DataSource() const { return fieldLink_.DataSource(); }
  void SetDataSource(TDataSource* value);
  const std::string& DataField() const { return fieldLink_.FieldName(); }
  void SetDataField(const std::string& value) { fieldLink_.SetFieldName(value); }
  TDBLUPlusListOptions Options() const { return options_; }
  void SetOptions(TDBLUPlusListOptions value);
  bool ReadOnly() const { return fieldLink_.ReadOnly(); }
  void SetReadOnly(bool value) { fieldLink_.SetReadOnly(value); }

  const std::string& Value() const { return value_; }
  virtual void SetValue(const std::string& NewValue);
  const std::string& DisplayValue() const { return displayValue_; }
  virtual void SetDisplayValue(const std::string& NewValue);
  // Finds the value and display fields; with Raise a missing one raises
  // "FieldNotFound " + its name.
  void InitFields(bool Raise);
  // Puts the lookup table on the record of Value (only while hidden).
  void DoLookup();
  // The user picked the current row: value and display text follow it.
  virtual void ListClick();
  // True without a DataSource or while its field link edits.
  virtual bool CanEdit();

  TField* ValueField() const { return valueField_; }
  TField* DisplayField() const { return displayField_; }
  bool FoundValue() const { return foundValue_; }
  // A replaced search (OnSearchKeyPress) reports its result here.
  void SetFoundValue(bool value) { foundValue_ = value; }
  // The visible data row drawn as selected, -1 for none.
  int HiliteRow() const { return hiliteRow_; }
  // 1 with loTitles: the grid row of the first record.
  int TitleOffset() const { return titleOffset_; }
  // Key fields the searches use (master fields + 1 on a detail table).
  int KeyCount = 0;
  TTranslateEvent OnTranslate;
  TTranslateEvent OnSearchKeyPress;

  // Visible data rows: the records the list reads at a time.
  int VisibleRows() const { return visibleRows_; }
  void SetVisibleRows(int value);
  // Grid row of the lookup table's current record (TitleOffset for the first shown).
  int CurrentRow() const;
  // Data rows that hold records, and their cell texts (column of LookupDisplay).
  int DataRowCount() const;
  std::string CellText(int DataRow, int Column) const;
  int ColumnCount() const { return static_cast<int>(columnFields_.size()); }
  int DefaultRowHeight() const;
  TFieldDataLink& FieldLink() { return fieldLink_; }
  // The lookup table, or nullptr when the source holds none.
  TCTable* LookupTable() const;
  // The list's own key handling (also fed by the combo box while it is shown);
  // Key becomes 0 when handled.
  void ListKeyDown(Word& Key, TShiftState Shift);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  bool HandleEvent(QObject* watched, QEvent* event) override;
  void Resized() override;
  void DoEnter() override;
  void DoExit() override;
  // The lookup table opened or closed.
  virtual void LinkActive(bool Active);
  // Whether the grid may handle a navigation key (false refuses it).
  bool CanGridAcceptKey(Word Key);
  // The mouse pressed on a data row (before tracking starts).
  virtual void MousePressed() {}
  virtual void MouseReleased() { ListClick(); }
  // False for a drop-down: its cells are filled only while it is shown.
  bool fillCellsWhileHidden_ = true;
  void NewLayout();
  void DataChange();
  // Rebuilds columns and rows from the link's window.
  void Refill();

  bool tracking_ = false;
  bool inKeyDown_ = false;

 private:
  class GridLink;
  friend class GridLink;
  void CheckDuplicate(TDataSource* dataSource, TDataSource* lookupSource) const;
  void UpdateColumns();
  void SizeColumns();
  void ComputeHilite();
  int RowAt(int y) const;

  std::unique_ptr<GridLink> gridLink_;
  TFieldDataLink fieldLink_;
  std::string lookupField_;
  std::string lookupDisplay_;
  std::vector<std::string> columnFields_;
  TDBLUPlusListOptions options_;
  std::string value_;
  std::string displayValue_;
  TField* valueField_ = nullptr;
  TField* displayField_ = nullptr;
  bool foundValue_ = false;
  int hiliteRow_ = -1;
  int titleOffset_ = 0;
  int visibleRows_ = 4;
  bool refilling_ = false;
  bool destroying_ = false;
  // Set when a refill left a hidden drop-down's cells for its next show.
  bool cellsStale_ = false;
};

// The drop-down of the lookup combo box: no tab stop, a frameless tool
// window of its own at run time; its editing follows the combo box.
class TPopupGrid : public TDBLUPlusList {
  Q_OBJECT
 public:
  explicit TPopupGrid(TDBLookupComboPlus* AOwner);
  TDBLookupComboPlus* Combo() const { return combo_; }
  bool CanEdit() override;

 protected:
  void LinkActive(bool Active) override;
  void MousePressed() override;
  void MouseReleased() override;

 private:
  TDBLookupComboPlus* combo_;
};

}  // namespace norvik
