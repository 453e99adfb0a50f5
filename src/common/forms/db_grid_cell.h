#pragma once

// TDBGridCell: the program's data grid. A TDBGrid whose columns come from
// comma lists the form fills at run time (fields, captions, type names, sizes
// in characters, attribute words), with a stretched column, row and cell
// events around every move, a Boolean column shown as check marks and toggled
// by Space or a click, sorting by a title click through the column's index,
// in-cell calendar, calculator, memo box and lookup editor, and pick lists
// that are fixed or read from a table. Five switches live in the Tag as a
// five-digit word (see TGridSwitch).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "common/forms/grid_setup.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"

namespace norvik {

class TDBGridCell;
class TDataSource;
class TDataSet;
class TField;

// Whether the dataset is editing or inserting a record.
bool DataSetEditing(const TDataSet* DataSet);

using TColumnClickEvent =
    std::function<void(TComponent* Sender, int Index, TMouseButton Button, TShiftState Shift)>;
using TTagChangeEvent = std::function<void(TDBGridCell* pSender, bool pValue)>;
using TGetPropertyEvent = std::function<void(TDBGridCell* pSender)>;
using TUpdatePickListEvent =
    std::function<void(std::vector<std::string>& pList, const std::string& pField)>;
using TBeforeUpdatePickListEvent =
    std::function<void(std::vector<std::string>& pList, std::string& pValue)>;
using TColumnValidateEvent = std::function<void(TField* pSender, const std::string& pOldValue,
                                                const std::string& pNewValue)>;

// What the grid hands its in-cell lookup editor when it shows it over a cell.
struct TGridLookupBinding {
  TDataSource* DataSource = nullptr;  // the grid's
  std::string DataField;              // grid field written by the editor
  TDataSource* LookupSource = nullptr;
  std::string LookupIndex;
  std::string LookupField;
  std::string LookupDisplay;  // ';'-separated displayed lookup fields
  int DropDownRows = 5;
  int DropDownWidth = 300;
  bool Titles = false;
  bool FreeText = true;  // text not in the list is accepted
};

// The in-cell lookup editor the grid shows over a cell of a lookup field. The
// grid creates it through its factory on first use, with the grid's parent
// as owner and parent of the editor's control, and hooks the control's
// OnEnter, OnExit and OnKeyPress. The lookup combo plugs in through an
// adapter of a few lines.
class TGridLookupEditor {
 public:
  virtual ~TGridLookupEditor() = default;
  // The control placed over the cell (nullptr once it was destroyed).
  virtual TControl* Control() const = 0;
  virtual void Bind(const TGridLookupBinding& Binding) = 0;
  virtual void Unbind() = 0;
  // The lookup source changed rows (the editor re-reads its list).
  virtual void Refresh() {}
};
using TGridLookupEditorFactory =
    std::function<std::unique_ptr<TGridLookupEditor>(TDBGridCell* Grid, TControl* Parent)>;
using TLkupPlusExitEvent = std::function<void(TDBGridCell* pSender, TGridLookupEditor* pLookup)>;

class TDBGridCell : public TDBGrid {
  Q_OBJECT
 public:
  explicit TDBGridCell(TComponent* AOwner);
  ~TDBGridCell() override;

  // ---- Column lists and set-up ----
  std::string r_Fields, r_Displays, r_Types, r_Sizes, r_Attrs;
  bool rSetupGrid() const { return rSetupGrid_; }
  // False empties the lists (and closes the lookup editor), so the next
  // upSetupGrid builds everything again.
  void SetrSetupGrid(bool Value);
  bool rUseColumns = true;
  bool rStretch = false;
  std::string rStretchField;
  double rScaleFactor = 1.0;
  int rAdjustWidth = 0;
  int rDefaultSize = 10;
  bool rAlignGridHeader = false;
  int rFixedColsCount = 0;
  bool rSelectAll = false;
  bool rVerticalScroll() const { return rVerticalScroll_; }
  void SetrVerticalScroll(bool Value);
  TColor rColorHeaderFont = clWhite;
  TColor rColorReadOnly = clSilver;
  bool rGrid3D = false;
  bool rRowLines() const { return Options().Contains(dgRowLines); }
  void SetrRowLines(bool Value);
  std::string rNumberFormat = "###,##0.00";
  std::string rNumberEditFormat = "##0.00";
  int rHeightFactor = 3;
  // ---- Behaviour (switch-word digits 2 to 4) ----
  bool rUseModifiedGrids() const { return useModifiedGrids_; }
  void SetrUseModifiedGrids(bool Value);
  bool rUseExtendLines() const { return useExtendLines_; }
  void SetrUseExtendLines(bool Value);
  bool rAllowInsert() const { return allowInsert_; }
  void SetrAllowInsert(bool Value);
  bool rColAsCell = true;
  bool rFireColExit = false;
  bool rAutoNextColumn = true;
  bool rExitGridAtLast = true;
  bool rSortColumn = false;
  std::string rTagField;
  std::string rValidateFields;
  // ---- In-cell editors and pick lists ----
  bool rShowCalendar = true;
  bool rShowCalculator = true;
  bool rShowMemo = false;
  std::string rPickField;
  std::string rPickData;
  std::string rLkup_Field;
  TDataSource* rlkup_Source = nullptr;
  bool rUpdatePickList = true;
  // ---- Lookup editor ----
  std::string rLkupPlusField, rLkupPlusDataField, rLkupPlusDisplays, rLkupPlusColWidth,
      rLkupPlusLabels, rLkupPlusIndex;
  int rLkupPlusWidth = 300;
  int rLkupPlusRows = 5;
  bool rLkupPlusTitle = false;
  bool rLkupPlusEdit = true;
  TDataSource* rlkupPlusSource = nullptr;
  TDataSource* rlkupPlusSource2 = nullptr;
  TDataSource* rlkupPlusSource3 = nullptr;
  // Makes the in-cell lookup editor (the program plugs its lookup combo in here).
  TGridLookupEditorFactory LookupEditorFactory;
  std::string About;

  // True while the memo box is up.
  bool MemoShown = false;

  TNotifyEvent OnRowEnter, OnRowExit, OnCellEnter, OnCellExit;
  TColumnClickEvent OnColumnClick;
  TTagChangeEvent OnTagChange;
  TGetPropertyEvent OnGetProperty;
  TLkupPlusExitEvent OnLkupPlusExit;
  TBeforeUpdatePickListEvent OnBeforeUpdatePickList;
  TUpdatePickListEvent OnAfterUpdatePickList;
  TUpdatePickListEvent OnUpdatePickList;
  TColumnValidateEvent OnColumnValidate;

  // ---- Set-up ----
  void upSetupGrid();
  void upSetupFieldLists();
  void upDisplayColumns();
  void upStretchColumn(const std::string& pField);
  double ufCharWidth(double pScale) const { return norvik::ufCharWidth(pScale); }
  TRect upGetCellRect(int ACol, int ARow) const { return CellRect(ACol, ARow); }
  const TGridColumnLists& ColumnLists() const { return lists_; }

  // ---- Switch word ----
  bool ufGetTag(Word pPos) const;
  int ufSetTag(Word pPos, bool pValue) const;

  // ---- Navigation, check marks, sorting ----
  void upToggleTag();
  static bool ufSortByIndex(TDataSet* pDataSet, const std::string& pIndex);
  static int ufRecordNumber(TDataSet* pDataSet);
  void upMoveColumn(int pDirection);
  // The column sorted by the last title click (-1: none).
  int SortedColumn() const { return sortedColumn_; }

  // ---- In-cell editors ----
  void upCellButtonClick();
  void upShowCalendar();
  void upShowCalculator();
  void upShowMemo(const std::string& pField);
  // Closes the memo box posting (pPost) or cancelling its text. A post that
  // fails is reported and the box stays open with the text; false then.
  bool upCloseMemo(bool pPost);
  TDBMemo* MemoBox() const { return memo_; }
  void upInitializeLookupComboPlus();
  bool ufSetCurrentLookupComboPlus(const std::string& pField);
  void upShowLookupComboPlus(const std::string& pField);
  void upHideLookupComboPlus();
  TGridLookupEditor* LookupEditor() const { return lookup_.get(); }
  bool LookupEditorVisible() const;
  void upNextColumn();

  // ---- Pick lists ----
  void upSetLookupPickLists();
  void upSetPickLists();
  void upUpdatePickList(const std::string& pField);

 protected:
  virtual void DoRowEnter();
  virtual void DoRowExit();
  virtual void DoCellEnter();
  virtual void DoCellExit();
  void ColEnter() override;
  void ColExit() override;
  void EditButtonClick() override;
  void DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                      TGridDrawState State) override;
  // Cell edges: with column and row lines, rGrid3D highlights every cell's
  // left and top edge; without row lines the titles get a raised edge and a
  // black line two pixels above their bottom.
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void TitleClick(int Column, TMouseButton Button, TShiftState Shift) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  bool HandleEvent(QObject* watched, QEvent* event) override;

 public:
  void DoEnter() override;
  void DoExit() override;

 private:
  bool IsTagField(const TField* field) const;
  bool IsLookupDataField(const std::string& name) const;
  bool IsValidateField(const std::string& name) const;
  bool AtLastColumn() const;
  void FocusNextControl();
  bool SelectEditableColumn(int from, int step);
  void SetOption(TDBGridOption option, bool on);
  void MemoKeyDown(Word& Key, TShiftState Shift);
  void MemoExit();
  void PlaceLookupEditor();
  void ApplyLookupWidths(TGridLookupBinding& binding);
  TDataSource* LookupSourceAt(int index) const;
  void HookValidation();

  TGridColumnLists lists_;
  bool rSetupGrid_ = false;
  bool setupDone_ = false;
  bool rVerticalScroll_ = true;
  bool useModifiedGrids_ = false;
  bool useExtendLines_ = false;
  bool allowInsert_ = false;
  // Navigation state.
  bool columnEntered_ = false;
  bool editorActive_ = false;
  bool leftGrid_ = false;
  int lastColumn_ = -1;
  std::string lastFieldName_;
  bool movedByKey_ = false;
  bool movedByUpDown_ = false;
  int sortedColumn_ = -1;
  TColor sortedColumnColor_ = clWindowText;
  bool fromCombo_ = false;
  // Editors.
  QPointer<TDBMemo> memo_;
  std::string memoField_;
  std::unique_ptr<TGridLookupEditor> lookup_;
  bool lookupVisible_ = false;
  TDataSource* currentLookupSource_ = nullptr;
  std::vector<std::string> lkGridFields_, lkFields_, lkDisplays_, lkWidths_, lkLabels_, lkIndexes_;
  std::vector<std::string> pickFields_;
  std::vector<std::string> validateFields_;
};

}  // namespace norvik
