#pragma once

// TfrmARMaster: the tabbed base of the AR check batch and credit memo
// application forms. It adds to the AR payment base form a tab control, a
// second grid for the form's own rows (checks, credit memos) and the record
// cycle both forms share: every move, New, Save and closing saves the
// current header in one transaction; Cancel undoes everything since the last
// save; a header that cannot be loaded leads to the recovery moves; Delete
// removes a whole header or one of the form's rows.

#include <string>
#include <vector>

#include "payments/ar_batch.h"
#include "payments/forms/master_form.h"
#include "platform/ui/containers.h"

namespace norvik {

class TfrmARMaster : public TfrmMasterForm {
  Q_OBJECT
 public:
  TfrmARMaster(TComponent* AOwner, const char* Name, const char* Caption, TPaymentVariant Variant);
  ~TfrmARMaster() override;

  // A new store over Env (translation, injected write failures).
  void upSetStoreEnv(TDocumentStoreEnv Env);
  TArBatchStore& BatchStore() { return static_cast<TArBatchStore&>(*store_); }

  // The form's scale factor and its tab control's tab height.
  double ScaleFactor = 1.0;
  int TabHeight = 23;
  // Whether the form's own grid is the active part (Delete acts on its row).
  bool DetailActive = false;

  // --- Handlers ---
  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void tabControlChange(TComponent* Sender);
  void tabControlChanging(TComponent* Sender, bool& AllowChange);
  void grdDetailsEnter(TComponent* Sender);
  void grdDetailsExit(TComponent* Sender);
  void btnNewClick(TComponent* Sender) override;
  void btnSaveClick(TComponent* Sender) override;
  void btnCancelClick(TComponent* Sender) override;
  void btnNextClick(TComponent* Sender) override;
  void btnPriorClick(TComponent* Sender) override;
  void btnFindClick(TComponent* Sender) override;
  void btnDeleteClick(TComponent* Sender) override;
  void btnPrintClick(TComponent* Sender) override;
  void btnHelpClick(TComponent* Sender) override;

  // --- Record cycle ---
  // Shows Shown (the form's grid or the invoice grid) in the grid area and
  // hides Hidden; the totals show with the invoice grid only.
  void upShowDetailGrid(TStringGrid* Shown, TStringGrid* Hidden);
  void upAutoSave();
  // Saves the current header in one transaction; false (nothing written,
  // the header still shown) when it was refused or failed.
  bool upCommit();
  void upCancelAll();
  // Shows the stored header Key; when it cannot be loaded, moves on as the
  // button Sender that led here says.
  void upShowCurrent(const std::string& Key, TComponent* Sender) override;
  // The keys of this form's headers, in key order.
  std::vector<std::string> HeaderKeys();
  void upRefresh() override;

  TPageControl* tabControl;
  TTabSheet* tabFirst;
  TTabSheet* tabSecond;
  TStringGrid* grdDetails;
  TLabel* lblPaid_Amt;
  TLabel* dblblPaid_Amt;

 protected:
  // What differs between the two forms.
  virtual void upPrepareTables() {}
  virtual void upSetupDetailGrid() = 0;
  virtual void FillDetails() = 0;
  // Before the save: the form's rows into the payment.
  virtual void upPrepareCommit() {}
  // After a header was loaded or saved.
  virtual void upAfterLoad() {}
  // The form's own row Row was confirmed for deletion.
  virtual void upDeleteDetail(int Row) = 0;
  virtual std::string DetailDeleteQuestion() const = 0;
  // Before a whole header is deleted.
  virtual void upBeforeDeleteAll() {}
  virtual std::string TabQuestion() const = 0;
  virtual int HelpContext(int Tab) const = 0;
  // A customer typed into the lookup that exists; null (after telling the
  // user and starting over) when none has that name.
  const TDocRow* ufChosenCustomer();
  // Leaving the customer lookup: towards the tabs before a customer was
  // accepted, TabQuestion asks whether to show the first header (else the
  // new one is cancelled); on a new header with a typed customer that
  // exists, a payment is started for it. The customer, or null when there
  // is nothing more to do.
  const TDocRow* ufCustomerLeft(const char* TabQuestion);
  // The customer is accepted: the lookup is locked and the header shown.
  void upCustomerAccepted();
  // The form's grid laid out over Fields: captions from the settings row
  // TitlesRow (else Titles), widths of Sizes characters.
  void upSetupFieldGrid(const char* TitlesRow, const char* Fields, const char* Titles, const int* Sizes,
                        std::vector<std::string>& Columns);
  // The current row of the form's grid (-1: none).
  int DetailRow() const;
  void ShowPaidLabel();

  bool headerPending_ = false;
  bool closing_ = false;
  bool detailFilling_ = false;

 private:
  // Shows the header at Index of the keys as last read (clamped).
  void ShowAt(int Index, TComponent* Sender);
  // The headers as the form last read them: Next and Prior move through
  // them as a cursor does, so a header deleted elsewhere meanwhile is met.
  const std::vector<std::string>& BrowseKeys();
  std::vector<std::string> keys_;
  int CurrentIndex(const std::vector<std::string>& Keys) const;
  // The recovery moves after the header Key could not be loaded.
  void upRecover(const std::string& Key, TComponent* Sender);
};

}  // namespace norvik
