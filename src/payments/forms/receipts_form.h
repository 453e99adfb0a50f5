#pragma once

// TfrmReceipts: customer receipts entered and applied to the customer's
// open invoices and credit memos. It adds to the AR payment base form the
// receipt's own fields (reference, pay type, amounts, deposit bank), the
// receipt's checks (through the check details dialog), the choice between a
// new receipt and an open pre-payment, the currency line, saving on every
// move away, deletion and printing.

#include <string>
#include <vector>

#include "payments/forms/master_form.h"

namespace norvik {

struct TShellServices;

class TfrmReceipts : public TfrmMasterForm {
  Q_OBJECT
 public:
  explicit TfrmReceipts(TComponent* AOwner);
  ~TfrmReceipts() override;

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
  void dblkpCust_NameExit(TComponent* Sender);
  void dbedtPaid_AmtEnter(TComponent* Sender);
  void dbedtPaid_AmtExit(TComponent* Sender);
  void dbedtCashEnter(TComponent* Sender);
  void dbedtCashExit(TComponent* Sender);
  void dbedtCheckEnter(TComponent* Sender);
  void dbedtCheckExit(TComponent* Sender);
  void spbCheckClick(TComponent* Sender);
  void dbcbxPaid_TypeChange(TComponent* Sender);
  void dbcbxPaid_TypeExit(TComponent* Sender);
  // The grid's edit button on document Row: drills into its invoice or
  // credit memo.
  void grdInvohdEditButtonClick(int Row);

  // --- Own operations ---
  void upSetupLayout(TLanguages Language);
  void upLoadPaidTypes();
  void upAutoSave();
  // Saves the receipt in one transaction; false (nothing written, the
  // receipt still on screen) when it failed.
  bool upCommit();
  void upCancelAll();
  // Shows the receipt Key; when it cannot be shown, offers the moves on.
  void upShowCurrent(const std::string& Key, TComponent* Sender) override;
  void upShowCurrency();
  void upEditChecks();
  bool ufAcceptCheckTotal(Currency CheckTotal);
  void upMarkForDeposit();
  bool ufDepositBankGiven();
  void upReadControls() override;
  void upRefresh() override;

  // The document filter of the layout: credit memos listed too.
  bool CreditsListed() const { return creditsListed_; }
  std::string ReceiptCurrency;

  TLabel* lblRef_No;
  TEdit* dbedtRef_No;
  TLabel* lblPaid_Type;
  TComboBox* dbcbxPaid_Type;
  TLabel* lblPaid_Amt;
  TEdit* dbedtPaid_Amt;
  TLabel* lblCash;
  TEdit* dbedtCash;
  TLabel* lblCheck;
  TEdit* dbedtCheck;
  TButton* spbCheck;
  TLabel* lblDepTo;
  TComboBox* dbcbolkpDepTo;
  TEdit* dbEdtApphdId;
  TLabel* lblCurrency;

 private:
  // Moves to Index of the receipts' keys (clamped) and shows it.
  void ShowAt(int Index, TComponent* Sender);
  int CurrentIndex(const std::vector<std::string>& Keys) const;
  void ApplyHeaderTotals() override;
  // The amount received (Field PAID_AMT) or its cash part (CASH_AMT) typed
  // into Edit: checked against what is applied, refused under Title.
  void ReceivedAmountExit(TEdit* Edit, const char* Field, const char* Title);
  void ShowPayTypeRules();
  // The check amount when its edit began.
  Currency oldCheck_ = 0;
  bool creditsListed_ = true;
  bool firstActivation_ = true;
  bool closing_ = false;
  std::vector<TDocRow> banks_;
};

}  // namespace norvik
