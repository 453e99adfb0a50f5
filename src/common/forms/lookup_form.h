#pragma once

// The modal window behind the record lookup component: a read-only grid over
// a table or query, a box of sort orders, a search box that finds records as
// the user types, and a "&Find..." button that searches a text in every grid
// column (TfrmDBTextSearch, with a progress bar and Cancel), a date box for
// date orders and a read-only viewer for memo fields (TfrmDBMemoEdit).

#include <functional>
#include <memory>
#include <string>

#include "common/locale.h"
#include "platform/core/date_time.h"
#include "platform/core/string_list.h"
#include "platform/data/data_link.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TDataSet;
class TTesselTable;
class TcDateEdit;

enum TLookupSearchKind { skDate, skMemo, skNumber, skText, skUnknown };

// The search kind of a field's data type; a name that is no field gives skUnknown.
TLookupSearchKind ufSearchKind(TDataSet* DataSet, const std::string& FieldName);

class TfrmDBTextSearch : public TForm {
 public:
  explicit TfrmDBTextSearch(TComponent* AOwner);

  TLabel* lblSearchText;
  TComboBox* cbxSearchText;
  TSpeedButton* spbSearch;
  TSpeedButton* spbCancel;
  TProgressBar* ProgressBar;
  TDataSource* srcFind;

  bool Cancelled = false;
  std::string SearchText;
  std::string FoundField;
  TStringList SearchFieldList;
  // Runs after each step of the progress bar, once pending events have run.
  std::function<void(TfrmDBTextSearch* Sender)> OnProgress;

  // 1-based position of Text in the first record (from the current one, or
  // the first when StartAtFirst) whose FieldName text contains it, case
  // ignored; 0 when none (the dataset goes back where it was); -1 for bad
  // arguments.
  int ufSearchField(TDataSet* DataSet, const std::string& FieldName, bool StartAtFirst,
                    const std::string& Text);
  // Field by field in SearchFieldList order from Start records on; the first
  // field that contains Text in any record wins.
  int ufSearchTable(TDataSet* DataSet, const std::string& Text, int Start);
  void upFindNext(const std::string& Text);

  void FormActivate(TComponent* Sender);
  void cbxSearchTextChange(TComponent* Sender);
  void spbSearchClick(TComponent* Sender);
  void spbCancelClick(TComponent* Sender);

 private:
  void AddToHistory(const std::string& Text);
};

class TfrmLookup : public TForm {
 public:
  explicit TfrmLookup(TComponent* AOwner);
  ~TfrmLookup() override;

  TPanel* pnlTextBox;
  TPanel* pnlSearch;
  TLabel* lblSearch;
  TEdit* edtSearch;
  TcDateEdit* edtDateSearch;
  TSpeedButton* spbGoSearch;
  TPanel* pnlSort;
  TLabel* lblOrders;
  TComboBox* cbxOrders;
  TPanel* pnlGrid;
  TDBGrid* grdMain;
  TDataSource* srcMain;
  TPanel* pnlButtons;
  TButton* btnFindText;
  TButton* btnShowMemo;
  TButton* btnCancel;
  TButton* btnOK;

  TStringList FieldList, FieldLabelList, FieldWidthList, OrderList, OrderLabelList;
  std::string CaptionText;
  TLanguages Language = English;
  TDateFormat DateFormat = dfAmerican;
  std::string SearchField;
  TLookupSearchKind SearchKind = skUnknown;
  bool Incremental = false;
  bool Indexed = false;
  std::string LastFindText;
  // The characters typed into the search box since it was entered, and the
  // caret position after the last key search.
  std::string TypedText;
  int TypedCount = 0;

  void upPrepareForm();
  void upDisplayColumn();
  void cbxOrdersChange(TComponent* Sender);
  bool ufSwitchIndex(TTesselTable& Table, const std::string& IndexName);
  bool ufMoveFieldFirst(const std::string& FieldName);
  void upSetSearchKind(TLookupSearchKind Kind);
  void upSearch(const std::string& Text);
  void upSearchDate(TDateTime Date);
  // A typed character (Backspace: '\b') in the search box.
  void edtSearchKeyPress(char& Key);
  void edtSearchKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void edtSearchEnter(TComponent* Sender);
  void edtSearchExit(TComponent* Sender);
  void spbGoSearchClick(TComponent* Sender);
  void edtDateSearchEnter(TComponent* Sender);
  void edtDateSearchExit(TComponent* Sender);
  void edtDateSearchKeyUp(TComponent* Sender, Word& Key, TShiftState Shift);
  void FormActivate(TComponent* Sender);
  void btnFindTextClick(TComponent* Sender);
  // F3 in the grid or on the find button: the last found text again.
  void btnFindTextKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void grdMainKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void grdMainDblClick(TComponent* Sender);
  void grdMainEditButtonClick(TComponent* Sender);
  void btnShowMemoClick(TComponent* Sender);
  // The find-text window, made on first use and kept with this form.
  TfrmDBTextSearch* TextSearchForm();

 protected:
  // Keeps the window at least 200 by 260 and lays the search boxes out.
  void Resized() override;

 private:
  enum class TMemoCaptions { Translated, AsDesigned };
  void ShowMemoViewer(TMemoCaptions Captions);
  void LayoutSearchBoxes();
  void ResetTyped();
  void FocusIfShowing(TControl* Control);
  // The current record's SearchField date in the date box.
  void ShowCurrentDate();

  TfrmDBTextSearch* textSearch_ = nullptr;
  bool constructed_ = false;
};

}  // namespace norvik
