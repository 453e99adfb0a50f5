#pragma once

// The check details dialog: one grid row per check that makes up the check
// part of a payment (number, dates, type, bank, amount) and a running total.
// TfrmCheckAR serves customer receipts (ARBATCH rows), TfrmCheckAP vendor
// payments (APBATCH rows). The dialog works on the caller's check rows; the
// caller's own save makes them final. Checks whose status has moved on in
// the check manager are read-only here.

#include <functional>
#include <string>
#include <vector>

#include "documents/document_row.h"
#include "platform/core/currency.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

class TfrmCheck : public TForm {
  Q_OBJECT
 public:
  TfrmCheck(TComponent* AOwner, const char* Name, const char* Caption);
  ~TfrmCheck() override;

  // --- What the caller sets before showing, and reads after ---
  // The payment's checks (the dialog's data set).
  std::vector<TDocRow>* Checks = nullptr;
  // The checks as the payment last saved them: Cancel goes back to them.
  std::vector<TDocRow> SavedChecks;
  // A new check row of the payment (its key drawn, its defaults set).
  std::function<TDocRow()> NewRow;
  // The bank table's rows (BANK_NO, BANK_NAME, BANK_ID, BANK_ACCT_NAME).
  std::vector<TDocRow> Banks;
  Currency PaymentCheckAmt = 0;
  Currency CheckTotal = 0;

  bool Showing = true;
  bool Modified = false;
  bool BlockClose = false;
  bool MessageArmed = false;

  // The grid's columns (field names as the settings list gives them).
  const std::vector<std::string>& Fields() const { return fields_; }
  // The check under the grid's cursor (-1: none).
  int CurrentRow() const;
  void SetCurrentRow(int Row);
  // Whether the current row may be changed.
  bool RowEditable() const { return editable_; }

  // A value typed into a cell of check Row (0 first), as the grid hands it
  // over when the cell is left: amounts are checked, a bank number fills
  // the bank's name and id.
  void upSetCell(int Row, const std::string& Field, const std::string& Text);

  void FormShow(TComponent* Sender);
  void FormCloseQuery(TComponent* Sender, bool& CanClose);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void grdDetailsCellEnter(int Row);
  // FocusToCancel: the focus is going to Cancel.
  void grdDetailsCellExit(int Row, bool FocusToCancel);
  void grdDetailsLkupPlusExit(int Row, const std::string& BankNo);
  void grdDetailsColumnValidate(int Row, const std::string& Field, const std::string& OldText,
                                const std::string& NewText);
  void btnDeleteClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  static void upRemoveZeroRows(std::vector<TDocRow>& Table, const char* FieldName);

  TStringGrid* grdDetails;
  TLabel* lblCheckAmt;
  TPanel* pnlButtons;
  TButton* btnOK;
  TButton* btnDelete;
  TButton* btnCancel;
  TButton* btnClose;

 protected:
  // The variant's grid set-up: the settings rows named Prefix + "-grdDetails-
  // Displays" / "-Fields" / "-Sizes", with their defaults; the fixed cells'
  // colour.
  void upSetupColumns(const std::string& Prefix, const char* DefaultCaptions, TColor HeaderColour);

 private:
  void MissingNumberRefusal();
  void ShowTotal();
  void FillGrid();
  void GridSetEditText(TComponent* Sender, int ACol, int ARow, const std::string& Value);
  std::string CellText(const TDocRow& Row, const std::string& Field) const;
  std::vector<std::string> fields_;
  std::vector<std::string> captions_;
  std::vector<int> sizes_;
  bool editable_ = true;
  bool filling_ = false;
};

// Customer checks of a receipt.
class TfrmCheckAR : public TfrmCheck {
  Q_OBJECT
 public:
  explicit TfrmCheckAR(TComponent* AOwner);
  void FormShow(TComponent* Sender);
};

// Vendor checks of a vendor payment.
class TfrmCheckAP : public TfrmCheck {
  Q_OBJECT
 public:
  explicit TfrmCheckAP(TComponent* AOwner);
  void FormShow(TComponent* Sender);
};

// Shows the check dialog of kind Dialog over a payment's checks until Accept
// takes the check total it gives back (a refused total shows it again).
template <class Dialog>
void upRunCheckDialog(TComponent* Owner, std::vector<TDocRow>& Checks, const std::vector<TDocRow>& SavedChecks,
                      const std::vector<TDocRow>& Banks, Currency PaymentCheckAmt,
                      const std::function<TDocRow()>& NewRow, const std::function<bool(Currency)>& Accept) {
  for (;;) {
    auto* dialog = new Dialog(Owner);
    dialog->Checks = &Checks;
    dialog->SavedChecks = SavedChecks;
    dialog->Banks = Banks;
    dialog->NewRow = NewRow;
    dialog->PaymentCheckAmt = PaymentCheckAmt;
    dialog->ShowModal();
    const Currency total = dialog->CheckTotal;
    dialog->Free();
    if (Accept(total)) return;
  }
}

}  // namespace norvik
