#pragma once

// TfrmImport: appends the records of a comma-separated text file to one of
// six master tables of the open company, with the fields the user picks for
// its columns. The rows are written in one transaction that Save commits and
// Cancel rolls back; closing with unsaved rows asks, and "No" rolls them back.
// A window freed with unsaved rows rolls them back too.

#include <memory>

#include "shell/import_field_picker.h"
#include "shell/import_table.h"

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
  // Drops every unsaved imported row.
  void upUndoImport();

 protected:
  std::string ufTableOfItem(int Index) const override;
  TButton* ActionButton() const override { return btnImport; }
  std::string BrowseFolder() const override;
  TControl* FirstControl() const override { return EdtFrom; }

 private:
  // Shows the field picking again after the grid.
  void ShowPicking();

  // The transaction of the unsaved imported rows; null when there are none.
  std::unique_ptr<TImportTransaction> pending_;
};

}  // namespace norvik
