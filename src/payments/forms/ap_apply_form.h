#pragma once

// TfrmApApply: a payment to a vendor, entered and applied to the vendor's
// open receivings, debit memos and bills. It adds to the AP payment base
// the vendor choice, the payment's fields (reference, date, pay type,
// amounts, bank, voucher number), the checks of the payment, a customer
// check passed on to the vendor (countries 14 and 7), the currency line,
// saving on every move away, deletion, drill-down and check printing.
//
// The open payment lives in the application engine: the grid shows its
// rows and nothing reaches the stored documents, the vendor or the customer
// checks before the save, which writes everything in one transaction.

#include <memory>
#include <string>
#include <vector>

#include "payments/forms/address_list_box.h"
#include "payments/forms/ap_master_form.h"
#include "payments/forms/payment_amounts.h"
#include "payments/vendor_payment.h"

namespace norvik {

class TfrmApApply : public TfrmAPMaster {
  Q_OBJECT
 public:
  explicit TfrmApApply(TComponent* AOwner);
  ~TfrmApApply() override;

  // The store's environment (translation, database binding, injected write
  // failures); a new store is made over it.
  void upSetStoreEnv(TDocumentStoreEnv Env);
  TVendorPaymentStore& Store() { return *store_; }
  TOpenPayment& Payment() { return payment_; }
  TPaymentApplication& Application() { return payment_.Application; }
  bool HasPayment() const { return !payment_.Key().empty(); }

  // --- Form values ---
  bool Busy = false;
  bool Deleting = false;
  bool TableEmpty = true;
  bool Typing = false;
  std::string EnterText;
  std::string PaymentCurrency;
  Currency OldPaidAmt = 0, OldCashAmt = 0, OldCheckAmt = 0;
  // Whether the document grid is the active part.
  bool GridActive = false;

  // --- Handlers ---
  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormActivate(TComponent* Sender);
  void FormDeactivate(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void btnNewClick(TComponent* Sender) override;
  void btnSaveClick(TComponent* Sender) override;
  void btnCancelClick(TComponent* Sender) override;
  void btnNextClick(TComponent* Sender) override;
  void btnPriorClick(TComponent* Sender) override;
  void btnFindClick(TComponent* Sender) override;
  void btnDeleteClick(TComponent* Sender) override;
  void btnPrintClick(TComponent* Sender) override;
  void btnHelpClick(TComponent* Sender) override;
  void dblkpNameExit(TComponent* Sender);
  // A row chosen in the vendor lookup's list (not while typing there).
  void dblkpNameLookupRecChanged(TComponent* Sender);
  void dblkpNameKeyPress(TComponent* Sender, char& Key);
  void dblkpNameMouseUp(TComponent* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void dbedtRef_NoEnter(TComponent* Sender);
  void dbedtRef_NoExit(TComponent* Sender);
  void dbedtPaid_AmtEnter(TComponent* Sender);
  void dbedtPaid_AmtExit(TComponent* Sender);
  void dbedtCashEnter(TComponent* Sender);
  void dbedtCashExit(TComponent* Sender);
  void dbedtCheckEnter(TComponent* Sender);
  void dbedtCheckExit(TComponent* Sender);
  void spbCheckClick(TComponent* Sender);
  void dbcbxPaid_TypeChange(TComponent* Sender);
  void dbcbxPaid_TypeExit(TComponent* Sender);
  void dblkpcbopBankExit(TComponent* Sender);
  void chkAutoApplyClick(TComponent* Sender);
  void chkTransferClick(TComponent* Sender);
  void dblkpCheckEnter(TComponent* Sender);
  void dblkpCheckExit(TComponent* Sender);
  void grdDetailsTagChange(int Row, bool Checked);
  void grdDetailsEnter(TComponent* Sender);
  void grdDetailsExit(TComponent* Sender);
  // The grid's edit button on document Row: drills into its receiving,
  // debit memo or bill.
  void grdDetailsEditButtonClick(int Row);

  // --- Own operations ---
  void upSetupLayout(TLanguages Language, int Country);
  void upLoadPaidTypes();
  // FromDeactivate: the window only lost the focus.
  void upAutoSave(bool FromDeactivate = false);
  // Saves the payment in one transaction; false (nothing written, the
  // payment still on screen) when it failed.
  bool upCommit();
  void upCancelAll();
  void upShowCurrent(const std::string& Key, TComponent* Sender);
  void upShowCurrency();
  void upUpdateApphd();
  void upSetBusy(bool On);
  void upStartProgress(int Min, int Max, int Step);
  void upStepProgress();
  void upHideProgress();
  void upEditChecks();
  bool ufAcceptCheckTotal(Currency CheckTotal);
  bool ufBankChosen(int Country);
  void upSetFlag();
  // Offers the vendor's transfer checks (countries 14 and 7).
  void upOfferTransferChecks();
  // A value typed into a grid cell of document Row (0 first).
  void upSetGridCell(int Row, const std::string& Field, const std::string& Text);
  void upReadControls();
  void upRefresh();
  // The customer checks the transfer lookup lists.
  const std::vector<TDocRow>& TransferChecks() const { return transferChecks_; }
  const std::vector<std::string>& GridFields() const { return gridFields_; }

  // --- Components ---
  TPanel* pnlVendor;
  TComboBox* dblkpName;
  TDBAddress* lstAddress;
  TLabel* lblRef_No;
  TEdit* dbedtRef_No;
  TLabel* lblPaid_Date;
  TEdit* dbedtPaid_Date;
  TLabel* lblNote;
  TEdit* dbedtNote;
  TLabel* lblPaid_Type;
  TComboBox* dbcbxPaid_Type;
  TLabel* lblPaid_Amt;
  TEdit* dbedtPaid_Amt;
  TLabel* lblCash;
  TEdit* dbedtCash;
  TLabel* lblCheck;
  TEdit* dbedtCheck;
  TButton* spbCheck;
  TCheckBox* chkAutoApply;
  TLabel* lblVoucherNo;
  TEdit* dbEdtVoucherNo;
  TLabel* lblBank;
  TComboBox* dblkpcbopBank;
  TCheckBox* chkTransfer;
  TComboBox* dblkpCheck;
  TLabel* lblTransfer;
  TLabel* lblMsg;
  TLabel* lblCurrency;
  TEdit* dbedtTota_Cred;
  TEdit* dbedtApplied;
  TEdit* dbedtTo_Apply;
  TPanel* pnlProgress;
  TProgressBar* pbProgress;

 private:
  bool upNewForVendor(const std::string& VendId);
  bool upShowPayment(const std::string& Key, std::string& Refusal);
  void upStartNew();
  // Undoes the payment and starts a fresh one, giving a never stored
  // payment's voucher number back.
  void upDropNew();
  void ShowAt(int Index, TComponent* Sender);
  int CurrentIndex(const std::vector<std::string>& Keys) const;
  std::vector<std::string> PaymentKeys();
  void FillGrid();
  void ShowTotals();
  void ShowButtons();
  void ShowPayTypeRules();
  bool ufHeaderEditable() const;
  void ShowTransferControls();
  std::unique_ptr<TVendorPaymentStore> store_;
  TOpenPayment payment_;
  TDocRow typedHeader_;
  std::vector<TDocRow> vendors_;
  std::vector<TDocRow> banks_;
  std::vector<TDocRow> transferChecks_;
  std::vector<std::string> gridFields_;
  bool filling_ = false;
  TPaymentAmounts amounts_;
  bool closing_ = false;
  bool firstActivation_ = true;
};

}  // namespace norvik
