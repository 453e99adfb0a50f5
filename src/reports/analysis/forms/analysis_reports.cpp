/*
 * Connects the class names of the analysis reports with functions that create the forms, by way of
 * RegisterReportClass. One call of upRegisterAnalysisReports makes the entries, and no form is
 * constructed until a registered function is called. The yearly reports join through a
 * registration function of their own.
 */
#include "reports/analysis/forms/analysis_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/analysis/forms/summary_report_forms.h"
#include "reports/analysis/forms/two_level_report_forms.h"
#include "reports/analysis/forms/cross_report_forms.h"
#include "reports/analysis/forms/product_report_forms.h"
#include "reports/analysis/forms/salesrep_list_form.h"
#include "reports/analysis/forms/gross_profit_report_forms.h"
#include "reports/analysis/forms/product_gross_profit_forms.h"
#include "reports/analysis/forms/commission_report_form.h"
#include "reports/analysis/forms/ranking_report_forms.h"
#include "reports/analysis/forms/yearly_report_forms.h"

namespace norvik {

namespace {

// TReport has to convert to TForm and be constructible from an owner, which the compiler checks
// for each use. It can't check that ClassName matches the type, so renaming a class means changing
// both the template argument and the string.
template <class TReport>
void Register(const char* ClassName) {
  // Each call returns a new form. A constructor may do real work: TCommissionReportRpt, for
  // example, opens its source tables there, so a failure to open them surfaces while the form is
  // being created.
  RegisterReportClass(ClassName, [](TComponent* Owner) -> TForm* { return new TReport(Owner); });
}

}  // namespace

// A new report needs its header included above and one line here.
void upRegisterAnalysisReports() {
  Register<TSACustomerSummaryRpt>("TSACustomerSummaryRpt");
  Register<TSARegionSummaryRpt>("TSARegionSummaryRpt");
  Register<TSASalesRepSummaryRpt>("TSASalesRepSummaryRpt");
  Register<TPAVendorSummaryRpt>("TPAVendorSummaryRpt");
  Register<TSACustomerDetailRpt>("TSACustomerDetailRpt");
  Register<TSARegionDetailRpt>("TSARegionDetailRpt");
  Register<TSASalesRepDetailRpt>("TSASalesRepDetailRpt");
  Register<TPAVendorDetailRpt>("TPAVendorDetailRpt");
  Register<TSAProductCustomerRpt>("TSAProductCustomerRpt");
  Register<TSAProductTypeCustomerRpt>("TSAProductTypeCustomerRpt");
  Register<TPAProductVendorRpt>("TPAProductVendorRpt");
  Register<TPAProductTypeVendorRpt>("TPAProductTypeVendorRpt");
  Register<TSASalesRepRegionRpt>("TSASalesRepRegionRpt");
  Register<TSASalesRepCustomerRpt>("TSASalesRepCustomerRpt");
  Register<TSASalesRepProductRpt>("TSASalesRepProductRpt");
  Register<TSARegionCustomerRpt>("TSARegionCustomerRpt");
  Register<TSARegionProductRpt>("TSARegionProductRpt");
  Register<TSAProductRpt>("TSAProductRpt");
  Register<TPAPrSummaryRpt>("TPAPrSummaryRpt");
  Register<TSalesRepListRpt>("TSalesRepListRpt");
  Register<TGPACustomerRpt>("TGPACustomerRpt");
  Register<TGPARegionRpt>("TGPARegionRpt");
  Register<TGPASalesRepRpt>("TGPASalesRepRpt");
  Register<TGPAInvoiceRpt>("TGPAInvoiceRpt");
  Register<TGPAProductSummaryRpt>("TGPAProductSummaryRpt");
  Register<TGPAProductDetailRpt>("TGPAProductDetailRpt");
  Register<TGPAProductCustomerRpt>("TGPAProductCustomerRpt");
  Register<TGPAProductSalesRepRpt>("TGPAProductSalesRepRpt");
  Register<TCommissionReportRpt>("TCommissionReportRpt");
  Register<TGPARCustomerRpt>("TGPARCustomerRpt");
  Register<TGPARProductRpt>("TGPARProductRpt");
  Register<TGPARSalesRepRpt>("TGPARSalesRepRpt");
  Register<TSARCustomerRpt>("TSARCustomerRpt");
  Register<TSARSalesRepRpt>("TSARSalesRepRpt");
  Register<TPARVendorRpt>("TPARVendorRpt");
  Register<TTopSalesQuantityRpt>("TTopSalesQuantityRpt");
  Register<TTopSalesValueRpt>("TTopSalesValueRpt");
  Register<TBottomSalesQuantityRpt>("TBottomSalesQuantityRpt");
  Register<TBottomSalesValueRpt>("TBottomSalesValueRpt");
  Register<TTopItmQuantityRpt>("TTopItmQuantityRpt");
  Register<TTopItmValueRpt>("TTopItmValueRpt");
  // The yearly forms are absent from the list above, so leaving out this call would drop them from
  // the launcher.
  upRegisterYearlyReports();
}

}  // namespace norvik
