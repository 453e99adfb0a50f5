/*
 * Registers a factory for each of the two customer statement forms under its class name, so that
 * the launcher can create a form by that string; each call makes a new form for the given owner.
 */
#include "reports/statements/forms/customer_statements.h"

#include "reporting/forms/print_launcher.h"
#include "reports/statements/forms/customer_statement_report.h"
#include "reports/statements/forms/summary_statement_report.h"

namespace norvik {

void upRegisterCustomerStatements() {
  RegisterReportClass("TCustomerStatementRpt",
                      [](TComponent* Owner) -> TForm* { return new TCustomerStatementRpt(Owner); });
  RegisterReportClass("TSummaryCustStatementRpt",
                      [](TComponent* Owner) -> TForm* { return new TSummaryCustStatementRpt(Owner); });
}

}  // namespace norvik
