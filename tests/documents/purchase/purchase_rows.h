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

// A field of the row Key (primary index) of a company table, as text;
// "(none)" when there is no such row.
std::string ufRowField(const char* Table, const std::string& Key, const char* Name);
// QTY_ONHAND of an item in a warehouse; "(none)" without a row.
std::string ufOnHandText(const std::string& InventId, const std::string& WhhdId);
// Every row of the tables a purchase save may write, field by field.
std::string ufPurchaseSnapshot();

}  // namespace norvik::test
