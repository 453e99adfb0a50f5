#pragma once

// The top and bottom item graphs: the N best and worst sellers by value and
// by quantity, and the N items with the highest stock value or quantity on
// hand over all warehouses. The legend is the item number.

namespace norvik {

// Registers TGraphTSV, TGraphTSQ, TGraphBSV, TGraphBSQ, TGraphTIV, TGraphTIQ.
void upRegisterItemGraphs();

}  // namespace norvik
