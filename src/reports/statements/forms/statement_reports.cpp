/*
 * Registers the two statement forms under text names, each with a function that creates the form
 * for the owner it is given, so print code can ask for them by name.
 */
#include "reports/statements/forms/statement_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/statements/forms/customer_statement_report.h"
#include "reports/statements/forms/summary_statement_report.h"

namespace norvik {

void upRegisterStatementReports() {
  RegisterReportClass("TCustomerStatementRpt",
                      [](TComponent* Owner) -> TForm* { return new TCustomerStatementRpt(Owner); });
  RegisterReportClass("TSummaryCustStatementRpt",
                      [](TComponent* Owner) -> TForm* { return new TSummaryCustStatementRpt(Owner); });
}

}  // namespace norvik
