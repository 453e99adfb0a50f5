#pragma once

// The Back Order Fill Report without Qt: the sales-order lines shipped in
// part and still open, an assembly's lines spread over its components (an
// item is an assembly only when ASSEMBLY is "Y"), per item its stock on hand
// and its total on back orders, and each item's back orders oldest first with
// the stock left after each.

#include <string>
#include <vector>

#include "platform/core/date_time.h"

namespace norvik {

struct TBackOrderRow {
  std::string PartNo, InventId, PartDesc, SoNo, CustName;
  TDateTime SoDate = 0, ExpectDate = 0;  // 0: null
  double BoQty = 0;
  double Available = 0;  // the running available after this row
};

struct TBackOrderItem {
  std::string PartNo, InventId, PartDesc;
  double OnHand = 0;
  double OnOrder = 0;  // "Total On Back Orders"
  std::vector<TBackOrderRow> Rows;
  double FinalAvailable = 0;
};

// The back-order rows of every stock item's partly shipped "SO" lines.
std::vector<TBackOrderRow> ufBackOrderRows();
// Keeps the rows that pass RowFilter (a filter over the row fields PART_NO,
// INVENT_ID, PART_DESC, SO_NO, Cust_Name, So_Date, Expect_Date, BO_Qty;
// empty keeps all) and folds them per stock item: by item number, each item's
// rows by order date (equal dates in the order written), with the running
// available from the item's stock on hand. A row whose item is not a stock
// item has no summary and is left out.
std::vector<TBackOrderItem> ufBackOrderFill(const std::vector<TBackOrderRow>& Rows, const std::string& RowFilter);

}  // namespace norvik
