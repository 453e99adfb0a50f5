/*
 * Ties each report's class name to a function that creates the form, so that the launcher can make
 * a report from its name alone.
 */
#include "reports/receivables/forms/receivables_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/receivables/forms/aging_reports.h"
#include "reports/receivables/forms/balance_detail_reports.h"
#include "reports/receivables/forms/balance_summary_reports.h"
#include "reports/receivables/forms/open_item_reports.h"

namespace norvik {

namespace {

// The name is passed as text beside the type, and nothing checks that the two agree, so a renamed
// class needs its string changed as well. The new form is handed to Owner, which frees it as a
// component.
template <class TReport>
void Register(const char* ClassName) {
  RegisterReportClass(ClassName, [](TComponent* Owner) -> TForm* { return new TReport(Owner); });
}

}  // namespace

// A new report form of this group needs its own line here.
void upRegisterReceivablesReports() {
  Register<TCustomerAgingDetailRpt>("TCustomerAgingDetailRpt");
  Register<TCustomerAgingSummaryRpt>("TCustomerAgingSummaryRpt");
  Register<TVendorAgingDetailRpt>("TVendorAgingDetailRpt");
  Register<TVendorAgingSummaryRpt>("TVendorAgingSummaryRpt");
  Register<TOpenInvoiceCustomerRpt>("TOpenInvoiceCustomerRpt");
  Register<TUnpaidBillVendorRPT>("TUnpaidBillVendorRPT");
  Register<TAccountsReceivableDetailRpt>("TAccountsReceivableDetailRpt");
  Register<TAccountsPayableDetailRpt>("TAccountsPayableDetailRpt");
  Register<TAccountsReceivableSummaryRpt>("TAccountsReceivableSummaryRpt");
  Register<TAccountsPayableSummaryRpt>("TAccountsPayableSummaryRpt");
  Register<TAcctsReceivableSumSalesRepRpt>("TAcctsReceivableSumSalesRepRpt");
}

}  // namespace norvik
