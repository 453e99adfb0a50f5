#pragma once

// The address composer: TfrmAddress builds an address line from the states,
// cities and roads kept as pick lists in ADDRESS.DB; TAddressButton opens it
// beside an address box and writes the confirmed line back. The table
// routines and the 5-row pick grid serve the name composer as well.

#include <string>
#include <vector>

#include "common/locale.h"
#include "platform/core/string_list.h"
#include "platform/data/data_link.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

class TTesselTable;

// Rows per column of a composer grid.
inline constexpr int kComposerRows = 5;

// The text of FieldName in the row (Key1, Key2) of the primary index; empty
// when there is no such row.
std::string ufGetMemoText(TTesselTable* Table, const std::string& Key1, const std::string& FieldName,
                          const std::string& Key2);
// Writes Text into FieldName of the row (Key1, Key2); false (with a message)
// when the row is missing.
bool ufPutMemoText(TTesselTable* Table, const std::string& Key1, const std::string& Text,
                   const std::string& FieldName, const std::string& Key2);
// The grid emptied and filled with the list, column by column; cell 0,0 selected.
void upFillComposerGrid(TStringGrid& Grid, const TStringList& List);
// Whether a composer button has its box and table; a message names what is missing.
bool ufComposerReady(const TEdit* EditBox, const TTesselTable* DataSet);
// The separator after a part picked from a grid: none in Japanese and Taiwanese.
std::string ufPartSeparator(TLanguages Language);

class TfrmAddress : public TForm {
 public:
  explicit TfrmAddress(TComponent* AOwner);

  TPanel* pnlResult;
  TEdit* edtResult;
  TPageControl* PageControl;
  TTabSheet *tabState, *tabCity, *tabRoad;
  TStringGrid *grdState, *grdCity, *grdRoad;
  TPanel* pnlStatus;
  TProgressBar* ProgressBar;
  TPanel* pnlButtons;
  TButton *btnOK, *btnCancel, *btnFind, *btnAdd, *btnEdit, *btnDelete, *btnHelp;
  TDataSource* srcAddress;

  std::string Result;
  std::string CurrentState, CurrentCity, CurrentRoad;
  TStringList StateList, CityList, RoadList;
  TStringGrid* CurrentGrid = nullptr;
  bool StateChanged = false, CityChanged = false;
  int SavedCaret = 0;
  TLanguages Language = English;

  void FormShow(TComponent* Sender);
  void PageControlChange(TComponent* Sender);
  void upLoadList(TStringGrid& Grid, TStringList& List, const std::string& Kind);
  // Rebuilds the state summary ("State") or the current state's city summary
  // ("City") from the rows of the table.
  void upUpdateMemoFields(const std::string& Kind);
  // Inserts Part after the first SavedCaret characters of the result box.
  void upInsertPart(const std::string& Part, bool FromGrid);
  // A click on a cell of one of the three grids.
  void GridSelect(TStringGrid& Grid);
  // A double click (Space, Enter) in one of the three grids.
  void GridPick(TStringGrid& Grid);
  void btnOKClick(TComponent* Sender);

 private:
  TTesselTable* Table() const;
  void upShowStatus();
  void ActivateTab(TTabSheet* Tab);
};

enum class TFormPositions { fpCenter, fpAbove, fpBelow };

class TAddressButton : public TBitBtn {
 public:
  explicit TAddressButton(TComponent* AOwner);

  TTesselTable* rDataSet = nullptr;
  TEdit* rEditBox = nullptr;
  TLanguages rLanguage = English;
  TFormPositions rFormPosition = TFormPositions::fpCenter;

  void Click() override;
};

}  // namespace norvik
