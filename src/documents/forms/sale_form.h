#pragma once

// TfrmSale: the sales document form over the document base form. It adds
// the receipts page (receipts entered on the document, saved with it; a
// credit memo's refund page is hidden) and, on invoices, the credit-limit
// question before every save, the document type in Chile and the customer
// closing date in Taiwan.

#include <memory>

#include "documents/forms/trans_form.h"
#include "documents/sales_receipts.h"
#include "documents/sales_trans_document.h"

namespace norvik {

struct TShellServices;

// A sales document with the receipts entered on it: they are loaded with
// the document and written in its save's transaction.
class TSaleReceiptsDocument : public TSalesTransDocument {
 public:
  explicit TSaleReceiptsDocument(TSalesKind Kind);
  std::string New() override;
  std::string Save() override;
  std::string Cancel() override;
  bool Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) override;
  bool LocateNumber(const std::string& Number) override;

  TSalesReceipts& Receipts() { return receipts_; }
  const TReceiptEnv& ReceiptEnv() const { return env_; }
  // A new receipt entry with keys drawn from their counters; its index.
  std::size_t AddReceipt();
  void LoadReceipts();

 private:
  TSalesStore store_;
  TSalesReceipts receipts_;
  TReceiptEnv env_;
};

class TfrmSale : public TfrmTrans {
  Q_OBJECT
 public:
  explicit TfrmSale(TComponent* AOwner, TSalesKind Kind = TSalesKind::Invoice);

  TSaleReceiptsDocument& SaleDocument() { return *sale_; }

  void btnSaveClick(TComponent* Sender) override;
  void upRefresh() override;
  // Whether the save may go on: on an invoice whose customer would pass
  // the credit limit, the user is asked.
  bool ufSaveAccepted() override;
  bool ufCreditLimitAccepted();

  void btnNewReceiptClick(TComponent* Sender);
  void btnDeleteReceiptClick(TComponent* Sender);
  void cboReceiptTypeChange(TComponent* Sender);
  void edtReceiptAmountExit(TComponent* Sender);
  void ReceiptsGridClick(TComponent* Sender);
  // "Select Orders": the open quotations, orders and lendings of the customer.
  void btnPQClick(TComponent* Sender);
  void dbcboDOC_TYPEChange(TComponent* Sender);
  void dbedtCLOSE_DATEDropDown(TComponent* Sender);
  void dbedtCLOSE_DATEExit(TComponent* Sender);

  TPanel* pnlReceipts;
  TButton* btnNewReceipt;
  TButton* btnDeleteReceipt;
  TLabel* lblReceiptType;
  TComboBox* cboReceiptType;
  TLabel* lblReceiptAmount;
  TEdit* edtReceiptAmount;
  TStringGrid* ReceiptsGrid;
  TButton* btnPQ;
  // Chile: the document type; Taiwan: the customer closing date.
  TLabel* lblDOC_TYPE;
  TComboBox* dbcboDOC_TYPE;
  TLabel* lblCLOSE_DATE;
  TComboBox* dbedtCLOSE_DATE;

 private:
  int CurrentReceipt() const;
  void FillReceipts();
  TSaleReceiptsDocument* sale_;
  bool askingCredit_ = false;
  bool showing_ = false;
};

// Registers the sales invoice form for its menu command.
void upRegisterSaleForms(TShellServices& Services);

}  // namespace norvik
