#pragma once

// The selection dialogs of the documents that take their lines from earlier
// ones: TfrmGetPQ ("Select Orders": the open quotations, sales orders or
// lendings of one customer, several chosen at once), TfrmGetLE (the open
// lendings, one chosen) and TfrmQtyShip (the invoice or return lines that
// took quantity from one order or lending line). They only read; the caller
// copies what was chosen (order_rules.h).

#include <string>
#include <vector>

#include "documents/forms/line_dialogs.h"
#include "documents/order_document.h"
#include "documents/order_rules.h"

namespace norvik {

// A dialog of open documents: the documents in the upper grid, the open
// lines of the current one below, OK and Cancel.
class TfrmGetOpenDocs : public TLineDialog {
  Q_OBJECT
 public:
  TfrmGetOpenDocs(TComponent* AOwner, const std::string& Name, const std::string& Caption);

  // The customer whose documents are listed (every customer when empty).
  void SetCustomer(const std::string& CustId) { custId_ = CustId; }
  const std::vector<TSourceDocument>& Documents() const { return documents_; }
  bool Empty() const { return documents_.empty(); }
  // The document the user stands on; nullptr when there is none.
  const TSourceDocument* Current() const;

  TStringGrid* grdHeader;
  TStringGrid* grdLines;

 protected:
  // Reads the open documents of Kind and shows them with these columns
  // ("Title:field:width").
  void upLoad(TSourceKind Kind, const std::vector<std::string>& HeaderColumns,
              const std::vector<std::string>& LineColumns);
  // Shows Documents with these columns.
  void upShow(std::vector<TSourceDocument> Documents, const std::vector<std::string>& HeaderColumns,
              const std::vector<std::string>& LineColumns);
  const std::string& Customer() const { return custId_; }
  void upShowLines();
  TSourceKind kind_ = TSourceKind::SalesOrder;

 private:
  std::string CellText(const TSalesRow& Row, const std::string& Field) const;
  std::string custId_;
  std::vector<TSourceDocument> documents_;
  std::vector<std::pair<std::string, std::string>> headerColumns_, lineColumns_;
};

class TfrmGetPQ : public TfrmGetOpenDocs {
  Q_OBJECT
 public:
  explicit TfrmGetPQ(TComponent* AOwner);
  // Lists the open documents of the chosen kind for the caller: the sales
  // order ("frmSO") may choose quotations only.
  void upPrepare(const std::string& CallerName);
  void rbSOClick(TComponent* Sender);
  // The chosen documents in the list's order.
  std::vector<const TSourceDocument*> Selected() const;

  TRadioButton* rbPQ;
  TRadioButton* rbSO;
  TRadioButton* rbLend;

 private:
  std::string caller_;
};

class TfrmGetLE : public TfrmGetOpenDocs {
  Q_OBJECT
 public:
  explicit TfrmGetLE(TComponent* AOwner);
  void upPrepare(const std::string& CallerName);
};

class TfrmQtyShip : public TLineDialog {
  Q_OBJECT
 public:
  explicit TfrmQtyShip(TComponent* AOwner);
  // The lines that took quantity from the order or lending line SodtId of
  // Kind; "Shipped Quantity" lists invoice lines, any other caption the
  // returns of lending. Shows the dialog, or the notice when there are none.
  void upShowLines(TSourceKind Kind, const std::string& SodtId, const std::string& PartDesc,
                   const std::string& Caption);
  TLabel* lblDesc;
  TStringGrid* grdShip;
};

}  // namespace norvik
