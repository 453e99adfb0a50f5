#pragma once

// The choices asked before an invoice prints: in Chile the government number
// the document takes (TfrmPrintSVInv), elsewhere whether the invoice, the
// delivery order (packing list in the USA) or both print (TfrmPrintDO_Invo).

#include <functional>
#include <string>

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TCheckBox;
class TCTable;
class TEdit;
class TGroupBox;
class TLabel;

// Chile: stores the typed government number as the document's number (with
// the prefix of its type) and prints it. Header and lines are renumbered in
// one transaction; the print follows the commit; a failure is shown and
// leaves the document as it was.
class TfrmPrintSVInv : public TForm {
 public:
  explicit TfrmPrintSVInv(TComponent* AOwner);
  ~TfrmPrintSVInv() override;

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void bbnOKClick(TComponent* Sender);
  void edtIRSNOExit(TComponent* Sender);
  void edtIRSNOKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  // Prints the document by the code of its type.
  void upPrintDoc();
  void upRefreshTbl();

  // The header's INVOHD_ID; set before the dialog shows.
  std::string DocumentId;
  // Called inside the renumbering transaction once the header is stored
  // (tests make the lines' part fail with it).
  std::function<void()> AfterHeaderStored;

  TLabel* lblDocType;
  TLabel* lblIRSNO;
  TEdit* edtIRSNO;
  TButton* bbnOK;
  TButton* bbnCancel;
  TCTable* tblInvohd;
  TCTable* tblInvodt;

 private:
  bool ufStoreNumber(const std::string& Number);
  // "I", "V" or "S" once FormShow found a valid document; empty otherwise.
  std::string docType_;
};

// Invoice and delivery order: which of the two print.
class TfrmPrintDO_Invo : public TForm {
 public:
  explicit TfrmPrintDO_Invo(TComponent* AOwner);

  void FormCreate(TComponent* Sender);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void chkTopChkBoxClick(TComponent* Sender);
  void chkBottomChkBoxClick(TComponent* Sender);

  // The choices after the dialog closed.
  bool Invoice = true;
  bool DeliveryOrder = false;

  TGroupBox* gboChkBox;
  TCheckBox* chkTopChkBox;
  TCheckBox* chkBottomChkBox;
  TButton* btnOK;
  TButton* btnCancel;

 private:
  void upCopyChoices();
};

// Frees a form of one run (a dialog, a printed form) when the run ends, also
// by an exception.
class TFormRelease {
 public:
  explicit TFormRelease(TForm* Form) : form_(Form) {}
  ~TFormRelease() {
    if (form_ != nullptr) form_->Free();
  }
  TFormRelease(const TFormRelease&) = delete;
  TFormRelease& operator=(const TFormRelease&) = delete;

 private:
  TForm* form_;
};

// What upPrintDocument does for an invoice in Chile and in the countries
// without a government number: shows the dialog modally, then prints.
void upRunChileInvoicePrint(const std::string& DocumentId);
void upRunInvoiceOrDeliveryPrint(const std::string& DocumentId);

}  // namespace norvik
