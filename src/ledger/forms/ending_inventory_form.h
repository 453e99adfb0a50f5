#pragma once

// TfrmPhyend: the ending physical inventory. The user states an as-of date
// and, for every stocked item in every warehouse, the quantity and unit cost
// found at the end of the period; OK saves the count and its journal after a
// confirmation. The form only collects the input: the rules and the save live
// in ledger/ending_inventory.

#include <string>
#include <vector>

#include "ledger/ending_inventory.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TcDateEdit;
class TLabel;
class TStringGrid;
struct TFormClass;

class TfrmPhyend : public TForm {
 public:
  explicit TfrmPhyend(TComponent* AOwner);
  enum TColumn { colPartNo, colPartDesc, colWhNo, colQty, colCost };

  // The dispatcher's entry: shows the form modally when the set-up passes,
  // and frees it afterwards either way.
  void upExecute();
  // The set-up refusal shown and false; true when the form may open.
  bool ufCheckSetup();
  void edtAsOfDateExit(TComponent* Sender);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void btnHelpClick(TComponent* Sender);
  // Sets a quantity or cost cell as typing it does and updates the total.
  void upSetCell(int Col, int Row, const std::string& Text);
  const std::vector<TEndingRow>& Rows() const { return rows_; }

  TcDateEdit* edtAsOfDate;
  TLabel* lblLastAsOfDateDisplay;
  TLabel* lblTotalDisplay;
  TLabel* lblMessage1;
  TLabel* lblMessage2;
  TStringGrid* grdPhyend;
  TButton* btnOK;
  TButton* btnCancel;
  TButton* btnHelp;

 private:
  // The as-of date typed, 0 when the text is not a date.
  TDateTime ufAsOfDate() const;
  // Every date check; shows the first refusal and refocuses the date.
  bool ufDateAccepted();
  void upShowLastJournal();
  void upShowTotal();
  std::vector<TEndingRow> rows_;
  bool showing_ = false;
};

// The dispatcher's class of the ending physical inventory.
TFormClass ufEndingInventoryFormClass();

}  // namespace norvik
