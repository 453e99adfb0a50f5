#pragma once

// The Bill of Material and the build documents without Qt.
//
// Bill of Material: per assembly item (stock item with ASSEMBLY "Y" that has
// component lines) its components with the quantity required and the
// component's unit cost, and the assembly's total cost.
//
// Pick List and Bin Ticket: a build's (or unbuild's) header with the
// assembly, the warehouse and the quantity, and its component lines with the
// unit of measure of each line's item.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"

namespace norvik {

struct TBillComponent {
  std::string PartNo, PartDesc, QtyText;
  double Qty = 0;
  bool Found = false;  // the component is in the item table
  double UnitCost = 0;
};

struct TBillAssembly {
  std::string InventId, PartNo, PartDesc;
  std::vector<TBillComponent> Components;
  Currency TotalCost;  // sum of Qty x the component's UNIT_COST, four decimals each
};

// The designed query with the report Key's criteria spliced in.
std::vector<TBillAssembly> ufBillOfMaterial(std::string_view Key);

// Which build documents: a pick list prints builds, a bin ticket unbuilds.
enum class TBuildDocumentKind { PickList, BinTicket };

// The header filter of a build document ("Tran_Type = 'BUILD'" ...).
const char* ufBuildDocumentFilter(TBuildDocumentKind Kind);

}  // namespace norvik
