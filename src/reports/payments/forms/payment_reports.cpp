/*
 * Ties the class name of each payment and check report to a function that creates the form, so
 * that the launcher can build a report from its name alone. upRegisterPaymentReports has to run
 * before one of these reports is asked for by name.
 */
#include "reports/payments/forms/payment_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/payments/forms/apply_detail_reports.h"
#include "reports/payments/forms/check_reports.h"
#include "reports/payments/forms/payment_summary_reports.h"

namespace norvik {

namespace {

// The lambda captures nothing and returns the new form as a TForm*, so one signature serves each
// report class. TReport needs a constructor that takes just the owner.
template <class TReport>
void RegisterPaymentReport(const char* ClassName) {
  RegisterReportClass(ClassName, [](TComponent* Owner) -> TForm* { return new TReport(Owner); });
}

}  // namespace

void upRegisterPaymentReports() {
  // The string repeats the class name by hand, and the compiler doesn't check that the two agree.
  RegisterPaymentReport<TPaymentApplyDetailByDateRpt>("TPaymentApplyDetailByDateRpt");
  RegisterPaymentReport<TRecPaymentApplyDetailByDateRpt>("TRecPaymentApplyDetailByDateRpt");
  RegisterPaymentReport<TPaymentApplyDetailByVendorRpt>("TPaymentApplyDetailByVendorRpt");
  RegisterPaymentReport<TReceivablePayApplyDetCustomerRpt>("TReceivablePayApplyDetCustomerRpt");
  RegisterPaymentReport<TPaymentSummarybyVendorRpt>("TPaymentSummarybyVendorRpt");
  RegisterPaymentReport<TPaymentReceiptSumCustomerRpt>("TPaymentReceiptSumCustomerRpt");
  RegisterPaymentReport<TAPPaymentMethodRpt>("TAPPaymentMethodRpt");
  RegisterPaymentReport<TARPaymentMethodRpt>("TARPaymentMethodRpt");
  RegisterPaymentReport<TAPCheckDetailRpt>("TAPCheckDetailRpt");
  RegisterPaymentReport<TARCheckDetailRpt>("TARCheckDetailRpt");
  RegisterPaymentReport<TAPCheckAnalysisRpt>("TAPCheckAnalysisRpt");
  RegisterPaymentReport<TARCheckAnalysisRpt>("TARCheckAnalysisRpt");
}

}  // namespace norvik
