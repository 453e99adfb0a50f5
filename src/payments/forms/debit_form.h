#pragma once

// TfrmDebit: a vendor's debit memos tagged on tab "Debit Memo Select" make
// up a total that tab "Debit Memo Apply" applies to the vendor's open bills,
// by hand, by tagging bills or by Auto Apply, without money changing hands.
// A record is a payment header of kind "D" with one batch row "I" per memo
// taken and one application line per bill.
//
// While a record is open the memos' balances and tags and the bills'
// applications live in the form (the selection and the payment engine); the
// save writes them with the header in one transaction, refused when another
// workstation changed one of the documents meanwhile.

#include <memory>
#include <string>
#include <vector>

#include "payments/debit_apply.h"
#include "payments/forms/address_list_box.h"
#include "payments/forms/ap_master_form.h"
#include "platform/ui/containers.h"

namespace norvik {

class TfrmDebit : public TfrmAPMaster {
  Q_OBJECT
 public:
  explicit TfrmDebit(TComponent* AOwner);
  ~TfrmDebit() override;

  // A new store over Env (translation, injected write failures).
  void upSetStoreEnv(TDocumentStoreEnv Env);
  TDebitApplyStore& Store() { return *store_; }
  TOpenPayment& Record() { return payment_; }
  TPaymentApplication& Application() { return payment_.Application; }
  TDebitSelection& Debits() { return debits_; }
  bool HasRecord() const { return !payment_.Key().empty(); }
  // The totals the header carries: the tagged debit, what is applied, the
  // discount.
  Currency DebitTotal() const { return payment_.Application.PaidTotal(); }
  Currency AppliedTotal() const { return payment_.Application.AppliedTotal(); }
  Currency AdjTotal() const { return payment_.Application.AdjTotal(); }

  // --- Form values ---
  bool TableEmpty = true;
  bool Typing = false;
  // The grid that is the active part (Delete clears its row), null for the header.
  TStringGrid* ActiveGrid = nullptr;

  // --- Handlers ---
  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void tabControlChanging(TComponent* Sender, bool& AllowChange);
  void tabControlChange(TComponent* Sender);
  void dblkpNameExit(TComponent* Sender);
  void dbedtPaid_DateEnter(TComponent* Sender);
  // The tag of memo Row (0 first) switched in the memo grid.
  void grdDebitTagChange(int Row, bool Tagged);
  void grdDebitEnter(TComponent* Sender);
  void grdDebitExit(TComponent* Sender);
  // The tag of bill Row switched in the bill grid.
  void grdDetailsTagChange(int Row, bool Tagged);
  // Text typed into Field ("Adj_Amt", "Appl_Amt") of bill Row.
  void grdDetailsColumnValidate(int Row, const std::string& Field, const std::string& Text);
  void grdDetailsEnter(TComponent* Sender);
  void grdDetailsExit(TComponent* Sender);
  void chkAutoApplyClick(TComponent* Sender);
  void btnNewClick(TComponent* Sender) override;
  void btnSaveClick(TComponent* Sender) override;
  void btnCancelClick(TComponent* Sender) override;
  void btnNextClick(TComponent* Sender) override;
  void btnPriorClick(TComponent* Sender) override;
  void btnFindClick(TComponent* Sender) override;
  void btnDeleteClick(TComponent* Sender) override;
  void btnHelpClick(TComponent* Sender) override;

  // --- Record cycle ---
  // Shows the stored record Key for editing; when it cannot be shown,
  // moves on as the button Sender that led here says.
  void upShowCurrent(const std::string& Key, TComponent* Sender);
  // Settles the record shown before another one is shown: saved when
  // modified, else undone (a new one with content after asking). False when
  // the save failed and the record stays.
  bool upSaveOrCancel();
  // Saves the record in one transaction; false (nothing written, the record
  // still shown) when it was refused or failed.
  bool upCommit();
  void upCancelAll();
  void upClearDebitMemo(int Row);
  void upClearBillApply(int Row);
  void upUpdateApphd();
  // The keys of the stored debit apply records, in key order.
  std::vector<std::string> RecordKeys();

  // --- Components ---
  TPanel* pnlVendor;
  TComboBox* dblkpName;
  TDBAddress* lstAddress;
  TLabel* lblDebit;
  TLabel* lblPaid_Amt;
  TEdit* dbedtPaid_Amt;
  TLabel* lblPaid_Date;
  TEdit* dbedtPaid_Date;
  TLabel* lblNote;
  TEdit* dbedtNote;
  TCheckBox* chkAutoApply;
  TPageControl* tabControl;
  TTabSheet* tabDebitSelect;
  TTabSheet* tabDebitApply;
  TStringGrid* grdDebit;
  TEdit* dbedtTota_Debit;
  TEdit* dbedtApplied;
  TEdit* dbedtTo_Apply;

 private:
  bool upShowRecord(const std::string& Key, std::string& Refusal);
  void upStartNew();
  void upShowGrid();
  void upReadControls();
  void upRefresh();
  void FillDebitGrid();
  void FillBillGrid();
  void ShowTotals();
  void ShowButtons();
  bool ufEditable() const;
  void ShowAt(int Index, TComponent* Sender);
  void SetupGrid(TStringGrid* Grid, const char* Fields, const char* CaptionsRow, const char* Captions,
                 const std::vector<int>& Sizes, std::vector<std::string>& Columns);

  std::unique_ptr<TDebitApplyStore> store_;
  TOpenPayment payment_;
  TDebitSelection debits_;
  TDocRow typedHeader_;
  std::vector<TDocRow> vendors_;
  std::vector<std::string> debitFields_;
  std::vector<std::string> billFields_;
  bool filling_ = false;
  bool closing_ = false;
};

}  // namespace norvik
