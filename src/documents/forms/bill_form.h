#pragma once

// TfrmBills: the bill form over the document base form. The Bill page
// spreads the due amount (the footer's total, typed here) over expense
// accounts and jobs in the line grid; the Payment page enters payments and
// adjustments on the bill, saved with it; the History page lists them.

#include <memory>
#include <string>
#include <vector>

#include "documents/bill_trans_document.h"
#include "documents/forms/payment_page.h"
#include "documents/forms/trans_form.h"

namespace norvik {

struct TShellServices;

class TfrmBills : public TfrmTrans {
  Q_OBJECT
 public:
  explicit TfrmBills(TComponent* AOwner);
  ~TfrmBills() override;

  TBillTransDocument& BillDocument() { return *bill_; }

  void btnSaveClick(TComponent* Sender) override;
  void upRefresh() override;
  void FormCreate(TComponent* Sender);
  // A value typed into the expense grid. Typed into the new line before the
  // due amount, it is kept in its cell (the bill takes it once the due
  // amount is given) and the message leaves the focus where it was.
  void ItemsGridSetEditText(TComponent* Sender, int ACol, int ARow, const std::string& Value);
  // Leaving the due amount: a given amount takes the values kept.
  void dbedtTOTALExit(TComponent* Sender);

  // The Payment page, shared with the receiving.
  std::unique_ptr<TPurchasePaymentPage> PaymentPage;

 private:
  TComponent* FooterLabel(const char* EditName);
  // A value typed into the new line before the due amount: its column and
  // text, with the bill it was typed into.
  struct TKeptCell {
    int Col;
    std::string Text;
  };
  void ShowKeptCells();
  TBillTransDocument* bill_;
  std::vector<TKeptCell> kept_;
  std::string keptFor_;
  bool showingKept_ = false;
};

// Registers the bill form for its menu commands.
void upRegisterBillForms(TShellServices& Services);

}  // namespace norvik
