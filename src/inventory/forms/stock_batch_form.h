#pragma once

// TfrmStockBatch: what the inventory transactions and the physical count
// forms share. Lines are typed into a grid over a private work table; Save
// hands them to the rules, which write the whole batch in one transaction.
// A refused or failed save shows why, keeps every line and puts the cursor
// on the line and column at fault; a successful one empties the grid.

#include <string>
#include <tuple>
#include <vector>

#include "common/forms/db_grid_cell.h"
#include "inventory/inventory_store.h"
#include "platform/data/db_types.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/containers.h"

namespace norvik {

class TCTable;
class TDataSource;

// One field of a work table: name, type, size.
using TWorkField = std::tuple<const char*, TFieldType, int>;

// The inventory forms' environment: translated texts and audit rows
// through the main window's data module.
TInventoryEnv ufInventoryFormEnv();
// An inventory child form fills the main window's work area when shown...
void upFitToWorkArea(TForm& Form);
// ...and tells the main window when it closes (it is freed).
void upInventoryChildClose(TForm& Form, TCloseAction& Action);

class TfrmStockBatch : public TForm {
  Q_OBJECT
 public:
  ~TfrmStockBatch() override;

  TPanel* pnlTop;
  TPanel* pnlRight;
  TDBGridCell* grdLines;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnHelp;
  TButton* btnClose;
  TCTable* tblWork = nullptr;
  TDataSource* srcWork;

  void btnNewClick(TComponent* Sender);
  void btnSaveClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnDeleteClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);

  // The lines of the work table in entry order.
  int LineCount();
  // Whether the work table holds lines or an unposted edit.
  bool HasLines();
  // Empties the work table.
  void upEmptyLines();

 protected:
  TfrmStockBatch(TComponent* AOwner, const std::string& Name, const std::string& Caption, int HelpContext,
                 const std::vector<TWorkField>& Fields);
  // Saves the lines of the work table; the rules' result.
  virtual TInventoryResult SaveLines() = 0;
  // What a save through the Save button tells when it is done; empty: nothing.
  virtual std::string SavedMessage() const { return {}; }
  // Puts the grid's column lists for the form's current state.
  virtual void SetupColumns() = 0;
  // Calls Read for each line of the work table (its position in entry order).
  void ForEachLine(const std::function<void(TCTable& Work, int Index)>& Read);
  // Shows a refusal and puts the cursor on its line and column.
  void ShowRefusal(const TInventoryResult& Result);
  // Rebuilds the grid's columns from SetupColumns.
  void upSetupGrid();
  TOptionalNumber OptionalNumber(const char* Field);
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);

 private:
  std::string workName_;
};

}  // namespace norvik
