#pragma once

// The "Access Control" form TfrmAccess: the program's users and the four
// rights lists of each, shown as ticks on tabs named after the main menu.
// Stored passwords are never loaded into the edits: a password typed here
// replaces the stored hash, an empty one keeps it. Save works only on a
// selected or newly named user.

#include <array>
#include <functional>
#include <string>

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/ui/containers.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TMainMenu;

class TfrmAccess : public TForm {
  Q_OBJECT
 public:
  // Menu: the main window's menu, whose items are the rights items.
  TfrmAccess(TComponent* AOwner, TMainMenu* Menu);

  TPanel* pnlHeader;
  TComboBox* cboUser_Name;
  TEdit* edtPassword;
  TEdit* edtPassword2;
  TEdit* edtUser_FullName;
  TEdit* edtUser_Id;
  TButton* btnAccessEquivalent;
  TPageControl* tnbAccess;
  static constexpr int kTabs = 9;
  // tsFile, tsMaintain, tsActivities, tsReporting, tsReportCategory,
  // tsUtility, tsHelp, tsOthers, tsDrillDown (hidden), each with its grid.
  std::array<TTabSheet*, kTabs> Tabs{};
  // One row per rights item: "Name", then the Access, Add, Modify and Delete
  // boxes (ticked by a click or Space). Add, Modify and Delete can be ticked
  // only on the Maintain and Activities tabs.
  std::array<TDBGrid*, kTabs> Grids{};
  TPanel* pnlButtons;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnHelp;
  TButton* btnClose;
  TCTable* tblUsers;
  TCTable* tblAccess;
  TCTable* tblNorvikId;
  TCTable* tblRsc;
  TDataSource* scrAccess;

  // The user whose rights are shown; empty for none or a new name.
  const std::string& EditedUserId() const { return editedUserId_; }
  // False when the work table was in use elsewhere and the form closed.
  bool Opened() const { return opened_; }
  // Something was ticked or typed since the user's rights were shown or saved.
  bool Changed() const;

  // The main window's screen scale factor; above 1 the button panel grows
  // by 6/5 when the form is created. Taken from the screen by default.
  double MainScale;
  // Whether the box of Flag ("Access", "Add", "Modify", "Delete") can be
  // ticked on tab Tab.
  static bool ufBoxEnabled(int Tab, const std::string& Flag);
  // Ticks or unticks the box of the current row under the grid's current
  // column, when that box can be ticked on the grid's tab.
  void upToggleBox(TDBGrid* Grid);

  // Runs after the logged-in user's own rights were saved (the main window
  // applies the access list to its menu).
  std::function<void()> OnOwnRightsSaved;

  void FormCreate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void tnbAccessChange(TComponent* Sender);
  // Picks the user whose login name the combo shows, or starts a new one.
  void cboUser_NameChange(TComponent* Sender);
  void btnNewClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);
  void btnAccessEquivalentClick(TComponent* Sender);
  // Shows the rights of the edited user (none for a new one).
  void upLoadUserRights();

 private:
  // Saves the edited user; false (nothing written) after a refusal.
  bool SaveUser();
  // Asks "Save changes?" when there are changes: Yes saves, No drops them.
  // False when the save was refused.
  bool SaveChangesFirst();
  void tblAccessBeforePost(TDataSet* DataSet);
  // A row the grid starts to insert is dropped at once.
  void tblAccessAfterInsert(TDataSet* DataSet);
  void SetUpGrid(int Tab, TDBGrid* Grid);
  // Ticking Delete ticks Modify, ticking Modify ticks Add; Access on the
  // Reports row shows or hides the Report Categories tab.
  void upWatchAccessFlags();
  void MarkChanged();
  void UpdateButtons();
  void FillUserNames();
  void ClearPasswords();
  // Shows the user the combo names, or a new one, with the stored rights.
  void upShowPickedUser();
  TMainMenu* menu_;
  std::string editedUserId_;
  bool opened_ = false;
  bool changed_ = false;
  // Rows and edits being filled by the form itself: nothing was changed.
  int building_ = 0;
};

// "Assign Access Equivalent": picks another user.
class TfrmAssign : public TForm {
  Q_OBJECT
 public:
  explicit TfrmAssign(TComponent* AOwner);
  TListBox* lbxUser_Name;
  TButton* btnOK;
  TButton* btnCancel;
};

}  // namespace norvik
