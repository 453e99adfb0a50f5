#pragma once

// TfrmCompany: the company list's dialog. In new mode it creates a company
// (its folder, the tables of the dictionary and the default data), makes it
// the start-up company and switches the program to it; in delete mode it
// deletes a company that is neither the start-up nor the open one. A new
// company's folder is built before its row is kept, so a failed creation
// leaves neither.

#include <string>

#include "shell/company_dialog_form.h"

namespace norvik {

class TfrmCompany : public TCompanyDialog {
  Q_OBJECT
 public:
  TfrmCompany(TComponent* AOwner, const TCompanyHost& Host);

  // Prepares the dialog for its mode and shows it modally.
  void upExecute(bool NewMode);
  // The preparation alone (the caption and the controls of the mode).
  void upPrepare(bool NewMode);
  bool NewMode() const { return newMode_; }

  TCTable* tblCur;
  TDataSource* srcCur;
  TDBLookupComboBox* DBComboBoxPlusHOME_CUR_ID;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnDelete;
  TButton* btnClose;

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void tblCompanyNewRecord(TDataSet* DataSet);
  // Takes the typed name: new mode starts a row with the next id (an existing
  // name is refused), delete mode moves to the company of that name.
  void dbcboCompanyNameExit(TComponent* Sender);
  void dbcboCompanyNameChange(TComponent* Sender);
  void btnNewClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);

 private:
  // False (after its message) when the name exists in new mode.
  bool TakeName(const std::string& Name);
  // The folder, tables and data of the row's company; in new mode then the
  // switch to it. False when something stopped it (its message shown).
  bool SaveCompany();
  // The chart-of-accounts wizard of a new company, modally.
  void RunWizard();
  void ShowCurrentName();
  void LogAudit(const std::string& Type, const std::string& Note);

  bool newMode_ = true;
  std::string nextId_;
};

}  // namespace norvik
