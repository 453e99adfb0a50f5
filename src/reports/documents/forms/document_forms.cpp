#include "reports/documents/forms/document_forms.h"

#include "reporting/forms/print_launcher.h"
#include "reports/documents/forms/invoice_form.h"

namespace norvik {

void upRegisterDocumentForms() {
  RegisterReportClass("TInvoiceFormRpt", [](TComponent* Owner) -> TForm* { return new TInvoiceFormRpt(Owner); });
}

}  // namespace norvik
