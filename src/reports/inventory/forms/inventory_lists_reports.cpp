/*
 * Registers a fixed set of inventory report forms with the print launcher, pairing each name
 * string with a factory that builds the form. No form is created during registration: the launcher
 * receives a lambda that makes one for the owner it is given. A form has to be listed in
 * upRegisterInventoryListReports to be registered from here.
 */
#include "reports/inventory/forms/inventory_lists_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/inventory/forms/back_order_fill_form.h"
#include "reports/inventory/forms/build_documents_forms.h"
#include "reports/inventory/forms/inventory_lists_forms.h"
#include "reports/inventory/forms/stock_levels_forms.h"
#include "reports/inventory/forms/valuation_forms.h"

namespace norvik {

namespace {

// The name and the type are independent arguments, so the compiler does not notice when a string
// and its template argument disagree; change them together. TReport must convert to TForm and have
// a constructor that takes a TComponent*.
template <class TReport>
void upRegisterInventoryReport(const char* ClassName) {
  RegisterReportClass(ClassName, [](TComponent* Owner) -> TForm* { return new TReport(Owner); });
}

}  // namespace

void upRegisterInventoryListReports() {
  upRegisterInventoryReport<TInventoryListRpt>("TInventoryListRpt");
  upRegisterInventoryReport<TMultiLevelPriceListRpt>("TMultiLevelPriceListRpt");
  upRegisterInventoryReport<TWarehouseListRpt>("TWarehouseListRpt");
  upRegisterInventoryReport<TInventoryPhysicalWorkSheetRpt>("TInventoryPhysicalWorkSheetRpt");
  upRegisterInventoryReport<TInventoryAdjustmentDetailRpt>("TInventoryAdjustmentDetailRpt");
  upRegisterInventoryReport<TReorderAdviceRpt>("TReorderAdviceRpt");
  upRegisterInventoryReport<TInventoryLowStockReportRpt>("TInventoryLowStockReportRpt");
  upRegisterInventoryReport<TInventoryOverStockReportRpt>("TInventoryOverStockReportRpt");
  upRegisterInventoryReport<TBillOfMaterialReportRpt>("TBillOfMaterialReportRpt");
  upRegisterInventoryReport<TPickListRpt>("TPickListRpt");
  upRegisterInventoryReport<TBinTicketRpt>("TBinTicketRpt");
  upRegisterInventoryReport<TItemValReportRpt>("TItemValReportRpt");
  upRegisterInventoryReport<TInventoryQuantityListRpt>("TInventoryQuantityListRpt");
  upRegisterInventoryReport<TBackOrderFillReportRpt>("TBackOrderFillReportRpt");
}

}  // namespace norvik
