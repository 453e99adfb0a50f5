/*
 * Pairs the class name of each order and lending report with a factory that builds the form, and
 * hands both to RegisterReportClass in one call.
 */
#include "reports/orders/forms/order_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/orders/forms/order_report_forms.h"

namespace norvik {

namespace {

// TReport must be constructible from an owner alone and convert to TForm*. A form that also needs
// a side or document type, such as TOrderSummaryReportForm, won't compile here; its twins will.
template <class TReport>
void RegisterOrderReport(const char* ClassName) {
  RegisterReportClass(ClassName, [](TComponent* Owner) -> TForm* { return new TReport(Owner); });
}

}  // namespace

void upRegisterOrderReports() {
  // The compiler doesn't check the string against the type, so renaming a class leaves its
  // registered name unchanged.
  RegisterOrderReport<TQuotationSummaryReportRpt>("TQuotationSummaryReportRpt");
  RegisterOrderReport<TSalesOrderSummaryRpt>("TSalesOrderSummaryRpt");
  RegisterOrderReport<TQuotationDetailReportRpt>("TQuotationDetailReportRpt");
  RegisterOrderReport<TSalesOrderDetailRpt>("TSalesOrderDetailRpt");
  RegisterOrderReport<TInvoiceSummaryRpt>("TInvoiceSummaryRpt");
  RegisterOrderReport<TShippingReportRpt>("TShippingReportRpt");
  RegisterOrderReport<TPartOnOrderReportRpt>("TPartOnOrderReportRpt");
  RegisterOrderReport<TBackOrderbyCustomerRpt>("TBackOrderbyCustomerRpt");
  RegisterOrderReport<TBackOrderReportRpt>("TBackOrderReportRpt");
  RegisterOrderReport<TBrowStatusDetailRpt>("TBrowStatusDetailRpt");
  RegisterOrderReport<TLndingStatusDetailRpt>("TLndingStatusDetailRpt");
  RegisterOrderReport<TBorowReturnDetailRpt>("TBorowReturnDetailRpt");
  RegisterOrderReport<TLendingRtnDetailRpt>("TLendingRtnDetailRpt");
  RegisterOrderReport<TBorrowRtnScheduleRpt>("TBorrowRtnScheduleRpt");
  RegisterOrderReport<TLendReturnScheduleRpt>("TLendReturnScheduleRpt");
}

}  // namespace norvik
