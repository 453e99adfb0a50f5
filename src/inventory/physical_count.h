#pragma once

// The physical count: counted quantities per item and warehouse make the
// books agree. Applying a count sets the warehouse quantity to the count
// (creating a missing row), revalues the item's moving average cost with the
// counted stock at the entered cost, stores the item's count figures and
// writes one "ADJUST" row per line holding the difference. An item's first
// count is stored as posted (it sets the opening quantity and makes no
// journal); whether a row is a first count is decided per row, by its item.
// The whole count is one transaction; a line with an unknown item or
// warehouse refuses it and names the line.

#include <string>
#include <vector>

#include "inventory/inventory_store.h"

namespace norvik {

struct TCountLine {
  std::string PartNo;
  std::string PartSpec;
  std::string InventId;
  std::string WhNo;
  TOptionalNumber Qty;
  TDateTime CountDate = 0;  // 0: empty
  TOptionalNumber Cost;
};

bool ufCountLineBlank(const TCountLine& Line);
// The line checks in their order; Ok for a complete or blank line.
TInventoryResult ufCountLineCheck(const TCountLine& Line, int Index,
                                  const TTranslate& Translate = {});

class TPhysicalCount : public TInventoryStore {
 public:
  explicit TPhysicalCount(TInventoryEnv Env = {});

  // A part picked: the item's key, short description, the count date default and
  // its unit cost; warehouse and quantity cleared. "Invalid item number."
  // for an item that cannot be counted.
  TInventoryResult upPartDefaults(TCountLine& Line, int Index = -1);
  // A warehouse picked: the book quantity of the item there (0 without a row).
  void upWarehouseDefaults(TCountLine& Line);

  // Applies the count in one transaction. Empty dates and costs of the lines
  // are filled in (today or the day after the closing date; 0).
  TInventoryResult Save(std::vector<TCountLine>& Lines);
};

}  // namespace norvik
