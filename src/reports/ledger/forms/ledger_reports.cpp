/*
 * Registers the trial balance and general ledger forms by class name and calls the registration
 * functions of the statement, profit and income analysis reports, so one call at start-up makes
 * the whole ledger set available to the print launcher.
 */
#include "reports/ledger/forms/ledger_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/ledger/forms/income_analysis_reports.h"
#include "reports/ledger/forms/general_ledger_report.h"
#include "reports/ledger/forms/item_type_profit_report.h"
#include "reports/ledger/forms/statement_reports.h"
#include "reports/ledger/forms/trial_balance_report.h"

namespace norvik {

void upRegisterLedgerReports() {
  RegisterReportClass("TTrialBalanceRpt", [](TComponent* Owner) -> TForm* { return new TTrialBalanceRpt(Owner); });
  RegisterReportClass("TGeneralLedgerRpt", [](TComponent* Owner) -> TForm* { return new TGeneralLedgerRpt(Owner); });
  upRegisterStatementReports();
  upRegisterProfitReports();
  upRegisterIncomeAnalysisReports();
}

}  // namespace norvik
