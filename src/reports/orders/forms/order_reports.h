#pragma once

// Registers the order and lending report forms with the print launcher,
// each under its class name ("TShippingReportRpt").

namespace norvik {

void upRegisterOrderReports();

}  // namespace norvik
