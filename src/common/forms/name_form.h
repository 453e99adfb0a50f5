#pragma once

// The name composer: TfrmName builds a name or short description from pick
// lists kept in NAME.DB, one tab per part; TNameButton opens it beside a name
// box. The rows of a kind's tabs are keyed by the tab's English name, so the
// lists stay the same whatever language the captions are shown in.

#include <string>

#include "common/forms/address_form.h"
#include "common/locale.h"
#include "platform/core/string_list.h"
#include "platform/data/data_link.h"
#include "platform/ui/containers.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

class TTesselTable;
class TTranslator;

class TfrmName : public TForm {
 public:
  explicit TfrmName(TComponent* AOwner);

  TPanel* pnlResult;
  TEdit* edtResult;
  TPageControl* tabControl;
  TStringGrid* grdMain;
  TPanel* pnlStatus;
  TPanel* pnlButtons;
  TButton *btnOK, *btnCancel, *btnFind, *btnAdd, *btnEdit, *btnDelete, *btnHelp;
  TDataSource* srcName;
  TTranslator* rTranslator = nullptr;

  std::string Result;
  std::string KindKey, TabSetKey;
  int HelpIndex = 0;
  int CurrentTab = -1;
  bool SkipKeyUp = false;
  int SavedCaret = 0;
  TLanguages Language = English;
  TStringList ItemList;
  TStringList TabSelection;
  // The English name of each tab, the key of its pick-list row.
  TStringList TabNames;

  void FormShow(TComponent* Sender);
  void upLoadTabs();
  void tabControlChange(TComponent* Sender);
  void GridSelect();
  // A double click (Space, Enter) in the grid.
  void GridPick();
  void grdMainKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  void edtResultEnter(TComponent* Sender);
  void edtResultKeyUp(TComponent* Sender, Word& Key, TShiftState Shift);
  void btnFindClick(TComponent* Sender);
  void btnAddClick(TComponent* Sender);
  void btnEditClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnOKClick(TComponent* Sender);

 private:
  TTesselTable* Table() const;
  // The caption of the tab in use, as shown.
  std::string TabCaption() const;
  bool HasTab() const { return CurrentTab >= 0 && CurrentTab < TabNames.Count(); }
  // ItemList into the current tab's row; nothing is stored when the row is missing.
  void upWriteItems();
};

class TNameButton : public TComposerButton {
 public:
  explicit TNameButton(TComponent* AOwner);

  std::string rKeyName_1 = "Names";
  std::string rKeyName_2 = "List Names Long";
  std::string rTitle = "Name Components";
  int rHelpIndex = 0;
  int rColumnWidth = 100;

  bool ufPrepareForm(TfrmName& Form, TFormPositions Position);
  void Click() override;
};

}  // namespace norvik
