#include "reports/inventory/forms/stock_reports.h"

#include "reporting/forms/print_launcher.h"
#include "reports/inventory/forms/stock_card_form.h"

namespace norvik {

void upRegisterStockReports() {
  RegisterReportClass("TStockCardRpt", [](TComponent* Owner) -> TForm* { return new TStockCardRpt(Owner); });
}

}  // namespace norvik
