#pragma once

// Registers the analysis report forms with the print launcher, each under
// its class name ("TSACustomerSummaryRpt").

namespace norvik {

void upRegisterAnalysisReports();

}  // namespace norvik
