#pragma once

// Registers the inventory list, stock level, valuation, bill of material,
// build document and back-order fill report forms with the print launcher,
// each under its class name ("TInventoryListRpt").

namespace norvik {

void upRegisterInventoryListReports();

}  // namespace norvik
