#include "reports/analysis/forms/analysis_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/analysis/forms/summary_report_forms.h"

namespace norvik {

namespace {

template <class TReport>
void Register(const char* ClassName) {
  RegisterReportClass(ClassName, [](TComponent* Owner) -> TForm* { return new TReport(Owner); });
}

}  // namespace

void upRegisterAnalysisReports() {
  Register<TSACustomerSummaryRpt>("TSACustomerSummaryRpt");
  Register<TSARegionSummaryRpt>("TSARegionSummaryRpt");
  Register<TSASalesRepSummaryRpt>("TSASalesRepSummaryRpt");
  Register<TPAVendorSummaryRpt>("TPAVendorSummaryRpt");
}

}  // namespace norvik
