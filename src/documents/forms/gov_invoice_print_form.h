#pragma once

// TfrmPrintIRSInv: the print dialog of an invoice where government uniform
// invoices are used. "Print Forms" offers the invoice, the delivery order
// and the government invoice form; checking the latter opens the "IRS
// Invoice" page, which proposes the period's next number (or shows the
// document's own), tests a typed one, shows the inspect number of the chosen
// formula, and on OK assigns the number (all or nothing) before the form is
// printed. The prints go to the document print launcher.

#include <memory>
#include <string>

#include "documents/gov_invoice_assign.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioButton;
class TRadioGroup;
class TTabSheet;

class TfrmPrintIRSInv : public TForm {
 public:
  // Code: the document kind ("I", "C", "R", "D"); Key: its header's key.
  TfrmPrintIRSInv(TComponent* AOwner, const std::string& Code, const std::string& Key);

  void chkbxIRSInvoiceClick(TComponent* Sender);
  void cdtIrsDateExit(TComponent* Sender);
  void edtIRSNOExit(TComponent* Sender);
  void rgrTypeClick(TComponent* Sender);
  void upShowInspNo(TComponent* Sender);
  void bbnOKClick(TComponent* Sender);
  // Opens the document and loads the IRS page; false (after its message)
  // when the document cannot be read.
  bool upOpenDocument();
  void upLoadIrsPage();
  // The period's next number for the kind in force becomes the proposal.
  void upProposeIrsNo();
  // The tests of a number, with the message of the first it fails.
  bool ufIrsNoAcceptable(const std::string& Number);
  // What the dialog would assign.
  TGovInvoiceEntry Entry() const;
  const TGovInvoiceDocument& Document() const { return *document_; }

  TPageControl* pgCtrlPrint;
  TTabSheet* tshPrintForms;
  TTabSheet* tshIRSInvoice;
  TCheckBox* chkbxInvoice;
  TCheckBox* chkbxDeliveryOrder;
  TCheckBox* chkbxIRSInvoice;
  TLabel* lblIrsDate;
  TEdit* cdtIrsDate;
  TRadioGroup* rgrType;
  TLabel* lblIRSNO;
  TEdit* edtIRSNO;
  TLabel* lblSellerTaxID;
  TEdit* edtSellerTaxID;
  TLabel* lblBuyerTaxID;
  TEdit* edtBuyerTaxID;
  TRadioGroup* rgrTaxType;
  TGroupBox* grpInspectNo;
  TRadioButton* rbtnFormula[4];
  TLabel* lblFormula[4];
  TPanel* pnlBottom;
  TButton* bbnOK;
  TButton* bbnCancel;

 private:
  TDateTime ShownDate() const;
  int ChosenFormula() const;
  void SetFormula(int Formula);
  void FocusField(TGovField Field);
  std::string code_;
  std::string key_;
  std::unique_ptr<TGovInvoiceDocument> document_;
  bool hadNumber_ = false;
  std::string lastAccepted_;
  int kindInForce_ = 1;
  int storedKind_ = 0;
  int storedMonth_ = 0;
  int currentFormula_ = 1;
  bool loading_ = false;
};

// The print entry of the entry forms for a document code and key: an
// invoice where government uniform invoices are used (country 14, or the
// Taiwanese language) opens TfrmPrintIRSInv and gives true; otherwise false
// and the caller prints as before.
bool ufOpenGovInvoicePrint(const std::string& Code, const std::string& Key);

// Hands one document to the print launcher (code "I" invoice, "E" delivery
// order, "T" government invoice form).
void upPrintDocumentByCode(const std::string& Code, const std::string& Key);

}  // namespace norvik
