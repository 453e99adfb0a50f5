#pragma once

// TfrmExport: writes the records of one of ten company tables into a
// comma-separated text file with the fields the user picks. A filter built
// with the criteria dialog or typed by hand limits the records once Preview
// has applied it; for the chart of accounts each line ends with the
// account's balance.

#include "shell/import_field_picker.h"

namespace norvik {

class TfrmExport : public TfrmFieldPicker {
 public:
  explicit TfrmExport(TComponent* AOwner);

  TLabel* lblCriterial;
  TEdit* edtCriterial;
  TButton* btnExport;
  TButton* btnCriterial;
  TButton* btnPreview;
  TButton* btnClose;
  TCTable* tblJourDt;
  TCTable* tblGlChart;

  void FormCreate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnCriterialClick(TComponent* Sender);
  void btnPreviewClick(TComponent* Sender);
  void btnExportClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);

  // Writes the file from the table in its current state; the number of
  // records written, -1 when the table could not be opened with its filter.
  int upExportTextFile(const std::vector<std::string>& Names, const std::string& FileName);

 protected:
  std::string ufTableOfItem(int Index) const override;
  TButton* ActionButton() const override { return btnExport; }
  TControl* FirstControl() const override { return cboTo; }
  bool BrowsesForNewFile() const override { return true; }

 private:
  void ClearFilter();
};

}  // namespace norvik
