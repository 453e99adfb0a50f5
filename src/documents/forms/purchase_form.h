#pragma once

// TfrmPurchase: the purchase document form over the document base form, for
// receivings, debit memos and purchase orders. The vendor takes the
// customer's place; a new receiving imports the open lines of the vendor's
// purchase orders or borrowings (TfrmGetPO); on a purchase order the
// received quantity of a line lists the receivings that took it
// (TfrmQtyRece).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/forms/line_dialogs.h"
#include "documents/forms/payment_page.h"
#include "documents/forms/trans_form.h"
#include "documents/purchase_payments.h"
#include "documents/purchase_trans_document.h"

namespace norvik {

struct TShellServices;

class TfrmPurchase : public TfrmTrans {
  Q_OBJECT
 public:
  TfrmPurchase(TComponent* AOwner, TPurchaseKind Kind);
  ~TfrmPurchase() override;

  TPurchaseTransDocument& PurchaseDocument() { return *purchase_; }
  // The receiving with its payments; null for the other kinds.
  TReceivingTransDocument* ReceivingDocument() { return receiving_; }

  void upRefresh() override;
  void btnSaveClick(TComponent* Sender) override;
  void ItemsGridDblClick(TComponent* Sender) override;
  // Select Orders: the open orders (or borrowings) of the vendor into a new
  // receiving.
  void btnPOClick(TComponent* Sender);
  // The receivings of a purchase order line (its QTY_RECE column).
  void upShowLineQuantities(const std::string& PodtId, const std::string& Caption);

  // The earlier receiving prices of a line's item; OK puts the chosen one
  // into the line.
  void upShowHistoryPrice(std::size_t Line);

  TButton* btnPO = nullptr;  // receivings only
  // The Payment page; receivings only.
  std::unique_ptr<TPurchasePaymentPage> PaymentPage;

 private:
  // Builds the receiving's Payment page.
  void CreatePaymentPage();
  TPurchaseTransDocument* purchase_;
  TReceivingTransDocument* receiving_ = nullptr;
};

// The open purchase orders or borrowings of the receiving's vendor: the
// documents above (several may be chosen), the open lines of the current
// one below.
class TfrmGetPO : public TLineDialog {
  Q_OBJECT
 public:
  TfrmGetPO(TComponent* AOwner, TPurchaseStore& Store, const std::string& VendId);
  // Lists the vendor's open documents of the chosen kind.
  void upLoadDocuments();
  void rbPOClick(TComponent* Sender);
  // The keys of the chosen documents, in list order; the current one when
  // none is marked.
  std::vector<std::string> SelectedKeys() const;
  bool Borrowing() const { return rbBO->Checked(); }
  std::size_t DocumentCount() const { return documents_.size(); }

  TRadioButton* rbPO;
  TRadioButton* rbBO;
  TStringGrid* grdHeader;
  TStringGrid* grdItems;

 private:
  void ShowLines();
  TPurchaseStore& store_;
  std::string vendId_;
  std::vector<TDocRow> documents_;
};

// The receiving (or return) lines that took a purchase order (or
// borrowing) line.
class TfrmQtyRece : public TLineDialog {
  Q_OBJECT
 public:
  TfrmQtyRece(TComponent* AOwner, TPurchaseStore& Store);
  // Fills the dialog; false (after the notice) when nothing was received.
  bool upSetLine(const std::string& PodtId, const std::string& Caption);
  TLabel* lblDesc;
  TStringGrid* grdItems;

 private:
  TPurchaseStore& store_;
};

// The receiving prices of an item, every vendor's, newest first.
class TfrmRPrice : public TLineDialog {
  Q_OBJECT
 public:
  TfrmRPrice(TComponent* AOwner, TPurchaseStore& Store);
  // Fills the dialog; false (after the notice) when the item was never
  // received.
  bool upSetItem(const std::string& InventId);
  // The price of the chosen row; none without one.
  std::optional<double> ChosenPrice() const;
  TLabel* lblDesc;
  TStringGrid* grdHistoryPrice;

 private:
  TPurchaseStore& store_;
  std::vector<TDocRow> rows_;
};

// Registers the receiving, debit memo and purchase order forms for their
// menu commands.
void upRegisterPurchaseForms(TShellServices& Services);

}  // namespace norvik
