#pragma once

// Registers the receivable and payable report forms with the print launcher,
// each under its class name.

namespace norvik {

void upRegisterReceivablesReports();

}  // namespace norvik
