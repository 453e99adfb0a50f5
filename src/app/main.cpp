// The program's entry: the Qt application with the program's exception
// handling, the class library's Application, the subsystems' forms and runs,
// then the start of the program. No command-line arguments are read, except
// a hidden "--screenshot <file>" that paints the main window into a PNG file
// once it has shown and ends the program (used by the screenshot script).

#include <unistd.h>

#include <climits>
#include <string>

#include "documents/forms/bill_form.h"
#include "documents/forms/gov_invoice_ranges_form.h"
#include "documents/forms/order_forms.h"
#include "documents/forms/purchase_form.h"
#include "documents/forms/sale_form.h"
#include "masters/forms/master_forms.h"
#include "payments/forms/payment_forms.h"
#include "inventory/forms/inventory_forms.h"
#include "ledger/forms/ledger_forms.h"
#include "ledger/forms/post_to_gl_form.h"
#include "platform/ui/application.h"
#include "reports/ledger/forms/ledger_reports.h"
#include "reports/receivables/forms/receivables_reports.h"
#include "reporting/forms/report_catalog_form.h"
#include "shell/exception_handler.h"
#include "shell/program.h"
#include "shell/shell_services.h"
#include "reports/documents/forms/document_forms.h"
#include "reports/analysis/forms/analysis_reports.h"
#include "reports/orders/forms/order_reports.h"
#include "reports/checks/check_management_report.h"
#include "reports/bank/forms/bank_reconciliation_report.h"
#include "reports/statements/forms/customer_statements.h"
#include "reports/payments/forms/payment_reports.h"
#include "reports/lists/list_reports.h"
#include "snapshot/forms/snapshot_form.h"
#include "graphs/forms/graph_catalog_form.h"
#include "reports/inventory/forms/stock_reports.h"
#include "reports/checks/payment_voucher.h"
#include "reports/labels/label_forms.h"
#include "reports/inventory/forms/inventory_lists_reports.h"
#include "reports/layouts/layout_forms.h"
#include "graphs/balance_graphs.h"
#include "graphs/ledger_graphs.h"
#include "graphs/ranking_graphs.h"
#include "graphs/item_graphs.h"
#include "common/forms/dictionary.h"

namespace {

// The folder of the program file.
std::string ProgramFolder(const char* Argv0) {
  // The /proc/self/exe link names the running program file itself, even when the program was found
  // through PATH and argv[0] holds just a bare name.
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminating zero, so the string is built from the returned length. A result
  // of -1 (the link cannot be read) or 0 falls back to the name the program was started with.
  std::string file = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : Argv0;
  const std::size_t slash = file.rfind('/');
  // For /opt/app/bin/prog this gives /opt/app/bin, without a slash at the end. A bare name such as
  // prog gives the current folder.
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

}  // namespace

// Control runs straight down: the two application objects, the options, the registrations, then
// RunProgram. These objects are locals of main, so they live through the whole run and are
// destroyed in reverse order after it returns.
int main(int argc, char** argv) {
  norvik::TShellApplication app(argc, argv);
  norvik::TApplication application;

  norvik::TProgramOptions options;
  options.Places = norvik::TDataRootPlaces::FromEnvironment(ProgramFolder(argv[0]));
  // The bound i + 1 < argc guarantees an argument after the switch: a "--screenshot" in last place
  // is ignored instead of taking the null that ends argv. When the switch is given twice, the
  // later file wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--screenshot") {
      options.ScreenshotFile = argv[i + 1];
      // Changed only together with the file name, so an ordinary start keeps the default of this
      // option.
      options.RunLoop = false;
    }
  }

  // The subsystems add their forms and runs here as they come.
  norvik::TShellServices services;
  // The registrations have to be done before RunProgram, which is handed the filled services.
  // Calls without that argument cannot reach this local object, so what they register is kept
  // elsewhere.
  norvik::upRegisterMasterForms(services);
  norvik::upRegisterInventoryForms(services);
  norvik::upRegisterPostToGL(services);
  norvik::upRegisterLedgerForms(services);
  norvik::upRegisterSaleForms(services);
  norvik::upRegisterBillForms(services);
  norvik::upRegisterGovInvoiceForms(services);
  norvik::upRegisterOrderForms(services);
  norvik::upRegisterPurchaseForms(services);
  norvik::upRegisterPaymentForms(services);
  norvik::upRegisterLedgerReports();
  norvik::upRegisterReceivablesReports();
  norvik::upRegisterReportForms(services);
  norvik::upRegisterDocumentForms();
  norvik::upRegisterAnalysisReports();
  norvik::upRegisterCheckReports();
  norvik::upRegisterBankReports();
  norvik::upRegisterCustomerStatements();
  norvik::upRegisterPaymentReports();
  norvik::upRegisterListReports();
  norvik::upRegisterSnapshotForms(services);
  norvik::upRegisterGraphForms(services);
  norvik::upRegisterStockReports();
  norvik::upRegisterCheckForms();
  norvik::upRegisterLabelForms();
  norvik::upRegisterInventoryListReports();
  norvik::upRegisterLayoutForms();
  // These two graph groups are handed the translating function; the ranking and item graphs below
  // take no argument.
  norvik::upRegisterLedgerGraphs(norvik::ufTranslateText);
  norvik::upRegisterBalanceGraphs(norvik::ufTranslateText);
  norvik::upRegisterRankingGraphs();
  norvik::upRegisterItemGraphs();
  norvik::upRegisterOrderReports();
  // The value returned by RunProgram becomes the exit status of the process.
  return norvik::RunProgram(options, services);
}
