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

class TDictionary;
class TTesselTable;
class TTranslator;

// Rows per column of a composer grid.
inline constexpr int kComposerRows = 5;

// The text of FieldName in the row (Key1, Key2) of the primary index; empty
// when there is no such row.
std::string ufGetMemoText(TTesselTable* Table, const std::string& Key1, const std::string& FieldName,
                          const std::string& Key2);
// Whether the row (Key1, Key2) exists; the table stands on it when it does.
bool ufFindMemoRow(TTesselTable* Table, const std::string& Key1, const std::string& Key2);
// Writes Text into FieldName of the row (Key1, Key2); false (with a message)
// when the row is missing.
bool ufPutMemoText(TTesselTable* Table, const std::string& Key1, const std::string& Text,
                   const std::string& FieldName, const std::string& Key2);
// The grid emptied and filled with the list, column by column; cell 0,0 selected.
void upFillComposerGrid(TStringGrid& Grid, const TStringList& List);
// Puts Name into the first empty cell after the list's other names (a column
// is added when needed) and selects that cell; Position is its list position.
void upPutInNextCell(TStringGrid& Grid, int Position, const std::string& Name);
// Selects the cell of list position Position.
void upSelectPosition(TStringGrid& Grid, int Position);
// Position of the first name of List that contains Text, case ignored; 0
// when none does.
int ufFindInList(const TStringList& List, const std::string& Text);
// Position of Name in List, case ignored; -1 when absent.
int ufIndexOfName(const TStringList& List, const std::string& Name);
// False, after the "is already exist!" message, when List holds Name (case ignored).
bool ufNewName(const TStringList& List, const std::string& Name);
// False, after the "is not exist!" message, when List lacks Name; else
// whether the user confirms deleting it.
bool ufConfirmDeleteName(const TStringList& List, const std::string& Name);
// The separator after a part picked from a grid: none in Japanese and Taiwanese.
std::string ufPartSeparator(TLanguages Language);
// Inserts Part into Box after the first Caret characters, focuses the box and
// puts the caret after the part (CaretAfter) or leaves it at Caret; returns
// the new caret.
int ufInsertIntoBox(TEdit& Box, int Caret, const std::string& Part, bool CaretAfter);

// The result box of a composer: entered with no saved caret, the caret goes
// to the end; Enter confirms, except for the release of the key that opened
// the form (SkipKeyUp).
void upComposerBoxEnter(TEdit& Box, int SavedCaret);
bool ufComposerBoxConfirms(bool& SkipKeyUp, Word Key);

// The help file of the composers, below the data root.
inline constexpr const char* kComposerHelpFile = "Help/Composer.hlp";

class TfrmAddress : public TForm {
 public:
  explicit TfrmAddress(TComponent* AOwner);

  static constexpr int kPadButtons = 9;
  static constexpr int kNumerals = 11;

  TPanel* pnlResult;
  TEdit* edtResult;
  TPanel* pnlHeader;
  TSpeedButton* spbX[kPadButtons];
  TSpeedButton* spbY[kPadButtons];
  TSpeedButton* spbN[kNumerals];
  TSpeedButton* spbNumber;
  TPageControl* PageControl;
  TTabSheet *tabState, *tabCity, *tabRoad;
  TStringGrid *grdState, *grdCity, *grdRoad;
  TPanel* pnlStatus;
  TProgressBar* ProgressBar;
  TPanel* pnlButtons;
  TButton *btnOK, *btnCancel, *btnFind, *btnAdd, *btnEdit, *btnDelete, *btnHelp;
  TDataSource* srcAddress;
  TTranslator* rTranslator = nullptr;

  std::string Result;
  std::string CurrentState, CurrentCity, CurrentRoad;
  TStringList StateList, CityList, RoadList;
  TStringGrid* CurrentGrid = nullptr;
  bool StateChanged = false, CityChanged = false;
  bool SkipKeyUp = false;
  int SavedCaret = 0;
  TLanguages Language = English;
  bool LanguagePad = false;
  int XCount = 0, YCount = 0;

  void FormShow(TComponent* Sender);
  void PageControlChange(TComponent* Sender);
  void upLoadList(TStringGrid& Grid, TStringList& List, const std::string& Kind);
  // Rebuilds the state summary ("State") or the current state's city summary
  // ("City") from the rows of the table.
  void upUpdateMemoFields(const std::string& Kind);
  // Deletes the row (State, City), which holds the city's roads.
  void upDeleteCity(const std::string& State, const std::string& City);
  // Inserts Part after the first SavedCaret characters of the result box.
  void upInsertPart(const std::string& Part, bool FromGrid);
  // Shows XCount and YCount pad words (by language when LanguagePad).
  void upShowPad();
  // A click on a cell of one of the three grids.
  void GridSelect(TStringGrid& Grid);
  // A double click (Space, Enter) in one of the three grids.
  void GridPick(TStringGrid& Grid);
  // Space and Enter pick; F5 and Ctrl+F5 rebuild the summaries.
  void GridKeyDown(TStringGrid& Grid, Word& Key, TShiftState Shift);
  void PadClick(TSpeedButton& Button);
  void spbNumberClick(TComponent* Sender);
  void edtResultEnter(TComponent* Sender);
  void edtResultKeyUp(TComponent* Sender, Word& Key, TShiftState Shift);
  void btnOKClick(TComponent* Sender);
  void btnFindClick(TComponent* Sender);
  void btnAddClick(TComponent* Sender);
  void btnEditClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);

 private:
  // The list, grid and name kind of the page in use.
  struct TTabParts {
    TStringList* List;
    TStringGrid* Grid;
    std::string* Current;
  };
  TTabParts ActiveParts();
  TTesselTable* Table() const;
  void upShowStatus();
  void ActivateTab(TTabSheet* Tab);
  void SelectInGrid(TStringGrid& Grid, int Position);
  void upWriteRoads();
  void upRenameState(const std::string& OldName, const std::string& NewName);
};

enum class TFormPositions { fpCenter, fpAbove, fpBelow };

// What the address and name buttons share: the box they fill (a plain or a
// data-aware edit or memo), the table, the translation and where the
// composer opens.
class TComposerButton : public TBitBtn {
 public:
  explicit TComposerButton(TComponent* AOwner);

  TTesselTable* rDataSet = nullptr;
  TControl* rEditBox = nullptr;
  TDictionary* rDictTable = nullptr;
  TTranslator* rTranslator = nullptr;
  TLanguages rLanguage = English;
  TFormPositions rFormPosition = TFormPositions::fpCenter;
  std::string About;
  // The data source of a data-aware box, found on each click.
  TDataSource* EditSource = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Checks the box and the table (a message names what is missing) and
  // places the form: centred, or borderless above or below the box with the
  // result panel next to it.
  bool ufPlaceForm(TForm& Form, TPanel& ResultPanel);
  // The box's text, and the confirmed line written back into the box or its field.
  std::string BoxText() const;
  void upWriteBack(const std::string& Line);
  // Translates the form when a dictionary and a translator are set.
  void upTranslate(TForm& Form);
};

class TAddressButton : public TComposerButton {
 public:
  explicit TAddressButton(TComponent* AOwner);

  bool rButtonLanguage = true;
  int rButtonsTop = 9, rButtonsBottom = 9;

  bool ufPrepareForm(TfrmAddress& Form, TFormPositions Position);
  void Click() override;
};

}  // namespace norvik
