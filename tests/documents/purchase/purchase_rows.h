#pragma once

// Rows the purchase tests add to the fixture company, and readers of what
// the purchase store writes.

#include <string>

#include "documents/purchase_store.h"

namespace norvik::test {

// A stock item with no warehouse row, no cost and no purchase cost.
inline constexpr const char* kNewItem = "PARTA";

// Adds kNewItem (a copy of the fixture's stock item) and gives its key.
std::string upAddNewItem();

// QTY_ONHAND of an item in a warehouse; "(none)" without a row.
std::string ufOnHandText(const std::string& InventId, const std::string& WhhdId);
// The number of rows of a company table.
int ufRowCount(const char* Table);
// Every row of the tables a purchase save may write, field by field.
std::string ufPurchaseSnapshot();

}  // namespace norvik::test
