/*
 * Registers four stock report forms with the print launcher, each through a lambda that creates
 * the form for the given owner. The name string and the class created beside it are not checked
 * against each other, so a renamed class needs both changed.
 */
#include "reports/inventory/forms/stock_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/inventory/forms/stock_card_form.h"
#include "reports/inventory/forms/stock_status_forms.h"
#include "reports/inventory/forms/transaction_register_form.h"

namespace norvik {

void upRegisterStockReports() {
  RegisterReportClass("TStockCardRpt", [](TComponent* Owner) -> TForm* { return new TStockCardRpt(Owner); });
  RegisterReportClass("TStockStatItemRpt", [](TComponent* Owner) -> TForm* { return new TStockStatItemRpt(Owner); });
  RegisterReportClass("TStockStatusVendorRpt",
                      [](TComponent* Owner) -> TForm* { return new TStockStatusVendorRpt(Owner); });
  RegisterReportClass("TInventoryTransactionRegisterRpt",
                      [](TComponent* Owner) -> TForm* { return new TInventoryTransactionRegisterRpt(Owner); });
}

}  // namespace norvik
