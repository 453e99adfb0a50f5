#pragma once

// TfrmPayable: "Payable Select / Write Check". On its first page the user
// selects open bills by criteria, enters one total and applies it to the
// bills by hand or with Auto Pay; on the second the applied bills are
// grouped into checks, one vendor per check, shown one at a time and
// stored with Save (the check shown) or Select (every check). The batch
// and its work tables are TPayableBatch (payable_selection.h); nothing
// reaches the company's tables before Save or Select.

#include <memory>
#include <string>
#include <vector>

#include "payments/forms/ap_master_form.h"
#include "payments/payable_selection.h"
#include "platform/ui/containers.h"

namespace norvik {

class TAddressButton;
class TDataSource;
class TDBLookupComboBox;
class TfrmSplash;

class TfrmPayable : public TfrmAPMaster {
  Q_OBJECT
 public:
  explicit TfrmPayable(TComponent* AOwner);
  ~TfrmPayable() override;

  // Tests inject failures and other workstations through the store's
  // environment; it holds for the next batch (the next first show).
  void upSetStoreEnv(TDocumentStoreEnv Env) { env_ = std::move(Env); }
  TPayableBatch* Batch() { return batch_.get(); }
  bool OnCheckPage() const { return onCheckPage_; }
  bool PageReady() const { return pageReady_; }
  // The check shown on the Write Check page.
  std::size_t CurrentCheck() const { return current_; }
  // The engine rows the grid shows, in grid order.
  const std::vector<std::size_t>& GridRows() const { return gridRows_; }

  // --- Handlers ---
  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void rboAllInvoicesClick(TComponent* Sender);
  void rboOnlyInvoicesClick(TComponent* Sender);
  void rboAllVendorsClick(TComponent* Sender);
  void rboOnlyVendorsClick(TComponent* Sender);
  void edtInvoBalanceExit(TComponent* Sender);
  void btnOkClick(TComponent* Sender);
  void btnClearClick(TComponent* Sender);
  void cbxSortByChange(TComponent* Sender);
  void edtPaidAmtEnter(TComponent* Sender);
  void edtPaidAmtExit(TComponent* Sender);
  void chkAutoPayClick(TComponent* Sender);
  void grdDetailsTagChange(int Row, bool Checked);
  // A cell of the grid typed (Row counts the bills from 0).
  void upSetGridCell(int Row, const std::string& Field, const std::string& Text);
  void grdDetailsEnter(TComponent* Sender);
  void pnlCheckEnter(TComponent* Sender);
  void PageControlChanging(TComponent* Sender, bool& AllowChange);
  void PageControlChange(TComponent* Sender);
  // Leaves for the other page as the user's click on its tab does; false
  // when the page refused.
  bool upGoToPage(bool CheckPage);
  void btnNextClick(TComponent* Sender) override;
  void btnPriorClick(TComponent* Sender) override;
  void btnFindClick(TComponent* Sender) override;
  void btnCancelClick(TComponent* Sender) override;
  void btnDeleteClick(TComponent* Sender) override;
  void btnSaveClick(TComponent* Sender) override;
  void btnBatchSaveClick(TComponent* Sender);
  void btnPrintClick(TComponent* Sender) override;
  void btnHelpClick(TComponent* Sender) override;
  // A field of the check panel left: its text into the check.
  void upReadCheckPanel();
  // "Pay by" left with a text not in its list: asks whether to add it and
  // writes the whole list back to the settings row "ApPaidType".
  void dbcbxPaid_TypeExit(TComponent* Sender);
  // Esc hides the check-number lookup.
  void lkpApphdIDKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
  // The progress window of creation and first show; null once shown.
  TfrmSplash* Splash() const { return splash_; }

  // --- Components ---
  TPageControl* PageControl;
  TTabSheet* tabPayable;
  TTabSheet* tabCheck;
  TGroupBox* gbxDateRange;
  TEdit* edtDueDate;
  TEdit* edtInvoBalance;
  TGroupBox* gbxInvoiceRange;
  TRadioButton* rboAllInvoices;
  TRadioButton* rboOnlyInvoices;
  TComboBox* lkpInvoFrom;
  TComboBox* lkpInvoTo;
  TGroupBox* gbxVendorRange;
  TRadioButton* rboAllVendors;
  TRadioButton* rboOnlyVendors;
  TComboBox* lkpVendFrom;
  TComboBox* lkpVendTo;
  TButton* btnOk;
  TButton* btnClear;
  TEdit* edtPaidAmt;
  TCheckBox* chkAutoPay;
  TComboBox* cbxSortBy;
  TPanel* pnlNumOfInvoice;
  TPanel* pnlTotalDueAmt;
  TPanel* pnlTotalApplAmt;
  TPanel* pnlPaidAmtBalance;
  TPanel* pnlCheck;
  TEdit* dbedtPay_Name;
  TEdit* dbedtPay_Add1;
  TEdit* dbedtPay_Add2;
  TEdit* dbedtPay_Add3;
  TEdit* dbedtPay_Add4;
  TAddressButton* abBILL_ADD1;
  TEdit* edtAmountWords;
  TLabel* lblDollars;
  TEdit* dbedtRef_No;
  TEdit* dbedtPaid_Date;
  TEdit* dbedtPaid_Amt;
  TComboBox* dbcbxPaid_Type;
  TComboBox* dblkpBank_No;
  TEdit* dbedtNote;
  TButton* btnBatchSave;
  TDataSource* srcApphdLookup;
  TDBLookupComboBox* lkpApphdID;

 private:
  void upResetCriteria();
  void upSetupGrid();
  void FillGrid();
  void upShowTotals();
  void upShowCheck();
  void upEnableCheckButtons();
  void upSetupBankCombo();
  TPayableCriteria ufCriteria() const;
  // Stores the checks Which; a refusal is shown. True when stored.
  bool upSave(const std::vector<std::size_t>& Which);
  std::string Tr(const std::string& English) const;
  void StepSplash();
  void FreeSplash();

  TDocumentStoreEnv env_;
  std::unique_ptr<TPayableBatch> batch_;
  std::vector<std::string> sortIndexes_, sortDisplays_;
  std::vector<std::string> selectFields_, checkFields_;
  std::vector<std::size_t> gridRows_;
  std::size_t current_ = 0;
  Currency paidOnEntry_ = 0;
  bool onCheckPage_ = false;
  bool pageReady_ = false;
  bool gridActive_ = false;
  bool filling_ = false;
  TfrmSplash* splash_ = nullptr;
};

}  // namespace norvik
