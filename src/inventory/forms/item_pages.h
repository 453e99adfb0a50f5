#pragma once

// The item card's Quantity and History pages and the bill-of-material cost
// roll-up, added to an item card from outside it (the inventory forms'
// registration does so for every card it creates).
// The Quantity page lists the item's quantities in every warehouse (zeros
// where the item has no row); the History page shows the last purchase and
// sale and the month- and year-to-date figures; leaving the Bill of
// Material page with the modify right sets the assembly's unit cost to the
// sum of its components' cost.

#include <string>
#include <vector>

#include "platform/ui/containers.h"
#include "platform/ui/std_controls.h"
#include "platform/ui/string_grid.h"

namespace norvik {

class TfrmInventory;

class TItemPages : public TComponent {
 public:
  explicit TItemPages(TfrmInventory& Form);

  TTabSheet* tshQuantity;
  TStringGrid* grdQuantity;
  TTabSheet* tshHistory;
  TLabel* lblLastPurchase;
  TLabel* lblLastSale;
  TLabel* lblPurchaseTotals;
  TLabel* lblSalesTotals;

  // Fill the pages for the item shown.
  void upFillQuantities();
  void upShowHistory();
  // The assembly's unit cost from its bill of material (modify right).
  void upCalcAssemblyCost();
  // A location typed on the Quantity page's row: the item's warehouse row
  // takes it (a missing row is added); saved or cancelled with the item.
  void upSetLocation(int Row, const std::string& Location);

 private:
  void PageChanging(bool& AllowChange);
  // Double clicks on the figures open the inquiry lists behind them.
  void upAttachInquiries();
  void RecordShown();
  std::string ShownId();
  std::vector<std::string> shownWarehouses_;  // WHHD_ID by quantity row
  bool filling_ = false;
  TfrmInventory& form_;
};

// Adds the pages to the card; they belong to it.
TItemPages* upAttachItemPages(TfrmInventory& Form);

}  // namespace norvik
