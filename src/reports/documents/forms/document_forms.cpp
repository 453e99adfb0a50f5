#include "reports/documents/forms/document_forms.h"

#include "reporting/forms/print_launcher.h"
#include "reports/documents/forms/count_sheet_form.h"
#include "reports/documents/forms/gov_invoice_form.h"
#include "reports/documents/forms/slip_forms.h"
#include "reports/documents/forms/invoice_form.h"

namespace norvik {

void upRegisterDocumentForms() {
  RegisterReportClass("TInvoiceFormRpt", [](TComponent* Owner) -> TForm* { return new TInvoiceFormRpt(Owner); });
  RegisterReportClass("TReceiptRpt", [](TComponent* Owner) -> TForm* { return new TReceiptRpt(Owner); });
  RegisterReportClass("TCashReceiptJournalRpt",
                      [](TComponent* Owner) -> TForm* { return new TCashReceiptJournalRpt(Owner); });
  RegisterReportClass("TDepositRpt", [](TComponent* Owner) -> TForm* { return new TDepositRpt(Owner); });
  RegisterReportClass("TWithdrawalRpt", [](TComponent* Owner) -> TForm* { return new TWithdrawalRpt(Owner); });
  RegisterReportClass("TIRSInvoiceRpt", [](TComponent* Owner) -> TForm* { return new TIRSInvoiceRpt(Owner); });
  RegisterReportClass("TPhyInvRecRPT", [](TComponent* Owner) -> TForm* { return new TPhyInvRecRPT(Owner); });
}

}  // namespace norvik
