#pragma once

// What the import and export windows share: the file edit, the table combo,
// and the two lists from which the user picks the fields of the file's
// columns and their order, each list beside its parallel list of field names.

#include <functional>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TfrmFieldPicker : public TForm {
 public:
  TfrmFieldPicker(TComponent* AOwner, const std::string& Name, const std::string& Caption);

  TLabel* lblFrom;
  TEdit* EdtFrom;
  TButton* btnBrowse;
  TLabel* lblTo;
  TComboBox* cboTo;
  TLabel* lblFieldDesc;
  TListBox* strLstFieldDesc;
  TLabel* lblSelFieldDesc;
  TListBox* strlstSelFieldDesc;
  TButton* btnForthward;
  TButton* btnAllForthward;
  TButton* btnBackward;
  TButton* btnAllBackward;
  TEdit* EdtDataType;
  TPanel* pnlButtons;
  TDBGrid* dbgrdImport;
  TDataSource* srcImport;
  TCTable* tblImport;
  // FIELDS.DB of the installed dictionary.
  TCTable* tblFields;

  // The open table's field names without its first (the key), as far as the
  // dictionary lists them, parallel to the available list.
  std::vector<std::string> FieldNames;
  // The chosen field names in order, parallel to the selected list.
  std::vector<std::string> SelectedNames;

  // Showing: the window fills the main window's client area (scaled for the
  // screen the first time), the grid is hidden and the first control focused.
  void FormShow(TComponent* Sender);
  void btnBrowseClick(TComponent* Sender);
  void cboToChange(TComponent* Sender);
  void strLstFieldDescClick(TComponent* Sender);
  void btnForthwardClick(TComponent* Sender);
  void btnAllForthwardClick(TComponent* Sender);
  void btnBackwardClick(TComponent* Sender);
  void btnAllBackwardClick(TComponent* Sender);

  // Opens the table of the chosen item (closed first).
  void upSelectTable();
  void upFillFieldList();
  // TypeDesc of the dictionary row of the field; '' when not found.
  std::string ufFieldTypeDesc(const std::string& FieldName);
  // A file dialog's answer; tests set it instead of the dialog.
  std::function<std::string()> OnChooseFile;

 protected:
  // The tables of the combo, by item index.
  virtual std::string ufTableOfItem(int Index) const = 0;
  // The button that acts on the selection (Import, Export).
  virtual TButton* ActionButton() const = 0;
  virtual std::string BrowseFolder() const { return {}; }
  // Whether Browse may name a file that does not exist yet (the export's).
  virtual bool BrowsesForNewFile() const { return false; }
  // The control that has the focus when the window shows.
  virtual TControl* FirstControl() const = 0;
  void SetPickButtons(bool CanAdd, bool CanRemove);
  // The current table's dictionary rows: (FieldName, TypeDesc).
  std::vector<std::pair<std::string, std::string>> DictionaryFields();
  std::string tableName_;

 private:
  bool scaled_ = false;
};

}  // namespace norvik
