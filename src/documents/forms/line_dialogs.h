#pragma once

// The small modal dialogs of document lines: the on-hand quantity per
// warehouse (TfrmQty), the unit cost (TfrmCost), the item's five price
// levels (TfrmPrice), the customer's earlier prices of the item (TfrmHPrice)
// and the customer's ship-to addresses (TfrmShipto). Each is made by its
// caller, shown once and freed; they read through the line source and hand
// back what was chosen.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/line_source.h"
#include "documents/trans_document.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

// The comma list of a settings row ("RscMemo"), read through the main
// window's data module; empty without one.
std::string ufSettingsMemo(std::string_view RscName);

// A dialog centred on its parent with OK and Cancel at the bottom right.
class TLineDialog : public TForm {
  Q_OBJECT
 public:
  TLineDialog(TComponent* AOwner, const std::string& Name, const std::string& Caption, int Width, int Height);
  TButton* btnOK;
  TButton* btnCancel;

 protected:
  // A dialog that only shows something: OK alone, in Cancel's place, closes
  // it on Enter and on Esc.
  void ShowOkOnly();
};

class TfrmQty : public TLineDialog {
  Q_OBJECT
 public:
  TfrmQty(TComponent* AOwner, TTableLineSource& Source);
  // Fills the dialog for the item; ShowOnHand then shows it, or the notice
  // when the item has no warehouse rows.
  void upSetItem(const std::string& InventId);
  void upShowOnHand();
  double ufTotalOnHand() const;
  TLabel* lblDesc;
  TStringGrid* grdQty;

 private:
  TTableLineSource& source_;
  std::vector<std::pair<std::string, double>> rows_;
};

class TfrmCost : public TLineDialog {
  Q_OBJECT
 public:
  explicit TfrmCost(TComponent* AOwner);
  void upSetItem(const std::string& PartNo, const std::string& Description);
  // The accepted cost (home currency), after OK.
  std::optional<double> Cost() const { return cost_; }
  // Tests the typed text; false (with the notice) when it is not a number
  // above 0.
  bool ufCheckCost();
  TLabel* lblCurrency;
  TLabel* lblPartNo;
  TLabel* lblDesc;
  TEdit* edtUnit_Cost;

 private:
  std::optional<double> cost_;
};

class TfrmPrice : public TLineDialog {
  Q_OBJECT
 public:
  TfrmPrice(TComponent* AOwner, TTableLineSource& Source);
  // False when the item is not found. Level: "A".."E" presets its button,
  // anything else the first.
  bool ufShowPrices(const std::string& InventId, const std::string& Level);
  int ChosenLevel() const { return grbPrice_Level->ItemIndex(); }
  TSalesRow Item() const { return item_; }
  TRadioGroup* grbPrice_Level;

 private:
  TTableLineSource& source_;
  TSalesRow item_;
};

class TfrmHPrice : public TLineDialog {
  Q_OBJECT
 public:
  TfrmHPrice(TComponent* AOwner, TTableLineSource& Source);
  void upOpenHistory(const std::string& CustId, const std::string& InventId);
  bool Empty() const { return rows_.empty(); }
  // The chosen row's unit price.
  double ChosenPrice() const;
  TStringGrid* grdHistory;

 private:
  TTableLineSource& source_;
  std::vector<TSalesRow> rows_;
};

class TfrmShipto : public TLineDialog {
  Q_OBJECT
 public:
  TfrmShipto(TComponent* AOwner, TTableLineSource& Source);
  void upOpenForCustomer(const std::string& CustId);
  bool Empty() const { return rows_.empty(); }
  // The chosen ship-to row.
  const TSalesRow* Chosen() const;
  void dbcboCompanyNameChange(TComponent* Sender);
  TComboBox* dbcboCompanyName;
  TEdit* edtAdd[4];

 private:
  TTableLineSource& source_;
  std::vector<TSalesRow> rows_;
};

// The callers' side of the price, history and ship-to dialogs on a document
// line or header. Each returns whether the document took a value.
// The price dialog at the header's price level: on OK the line takes the
// chosen level's price converted into the document's currency.
bool upChoosePriceLevel(TComponent* Owner, TTransDocument& Doc, std::size_t Line, TTableLineSource& Source);
// The customer's earlier prices of the line's item: on OK the line takes the
// chosen price as it is; "There is no history price for this item." when none.
bool upChooseHistoryPrice(TComponent* Owner, TTransDocument& Doc, std::size_t Line, TTableLineSource& Source);
// The customer's ship-to addresses: on OK the header takes the chosen one;
// "No ship to address for this customer." when none.
bool upChooseShipTo(TComponent* Owner, TTransDocument& Doc, TTableLineSource& Source);

}  // namespace norvik
