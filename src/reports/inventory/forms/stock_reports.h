#pragma once

// Registers the stock movement report forms with the print launcher, each
// under its class name ("TStockCardRpt").

namespace norvik {

void upRegisterStockReports();

}  // namespace norvik
