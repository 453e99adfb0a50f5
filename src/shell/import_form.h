#pragma once

// TfrmImport: appends the records of a comma-separated text file to one of
// six master tables of the open company, with the fields the user picks for
// its columns. The rows are written at once with cached updates and kept with
// Save or undone with Cancel; closing with unsaved rows asks, and "No" undoes
// them.

#include "shell/import_field_picker.h"

namespace norvik {

class TfrmImport : public TfrmFieldPicker {
 public:
  explicit TfrmImport(TComponent* AOwner);

  TButton* btnCancel;
  TButton* btnImport;
  TButton* btnSave;
  TButton* btnClose;
  // The company's counters (ID.DB) the keys are drawn from.
  TCTable* tblID;

  // Rows imported and neither saved nor undone yet.
  bool ImportPending = false;

  void FormCreate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void cboToEnter(TComponent* Sender);
  void btnImportClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);

  void upImportTextFile(const std::vector<std::string>& Names, const std::string& FileName);
  // Keeps the imported rows; a failure undoes them and is passed on.
  void upSaveImport();

 protected:
  std::string ufTableOfItem(int Index) const override;
  TButton* ActionButton() const override { return btnImport; }
  std::string BrowseFolder() const override;
  TControl* FirstControl() const override { return EdtFrom; }

 private:
  // Shows the field picking again after the grid.
  void ShowPicking();
};

}  // namespace norvik
