/*
 * Maps the class name of each printable document form to a function that builds it, so a print
 * launcher can create a form from its name without including the form's header. Registration
 * itself creates no form and opens no table; that work waits until a stored function is called
 * with an owner. The mapping lives outside this code, which keeps no state of its own.
 */
#include "reports/documents/forms/document_forms.h"

#include "reporting/forms/print_launcher.h"
#include "reports/documents/forms/count_sheet_form.h"
#include "reports/documents/forms/gov_invoice_form.h"
#include "reports/documents/forms/slip_forms.h"
#include "reports/documents/forms/invoice_form.h"
#include "reports/documents/forms/lending_forms.h"
#include "reports/documents/forms/purchase_forms.h"
#include "reports/documents/forms/sales_forms.h"

namespace norvik {

// Call this before a form listed here is requested by name. The functions capture nothing, so they
// can be kept and called long after this one has returned. Each passes the caller's Owner to the
// constructor and hands back the new form as a plain TForm pointer. A new form needs both its
// header above and a line here, and the string is matched as text: the compiler doesn't check it
// against the class beside it, so renaming a class means changing both.
void upRegisterDocumentForms() {
  RegisterReportClass("TInvoiceFormRpt", [](TComponent* Owner) -> TForm* { return new TInvoiceFormRpt(Owner); });
  RegisterReportClass("TSaleOrderFormRpt", [](TComponent* Owner) -> TForm* { return new TSaleOrderFormRpt(Owner); });
  RegisterReportClass("TQuotationOrderRpt", [](TComponent* Owner) -> TForm* { return new TQuotationOrderRpt(Owner); });
  RegisterReportClass("TDeliveryOrderFormRpt",
                      [](TComponent* Owner) -> TForm* { return new TDeliveryOrderFormRpt(Owner); });
  RegisterReportClass("TCreditMemoFormRpt", [](TComponent* Owner) -> TForm* { return new TCreditMemoFormRpt(Owner); });
  RegisterReportClass("TDebitMemoFormRpt", [](TComponent* Owner) -> TForm* { return new TDebitMemoFormRpt(Owner); });
  RegisterReportClass("TReceivingFormRpt", [](TComponent* Owner) -> TForm* { return new TReceivingFormRpt(Owner); });
  RegisterReportClass("TPurchaseOrderRpt", [](TComponent* Owner) -> TForm* { return new TPurchaseOrderRpt(Owner); });
  RegisterReportClass("TLendFormRpt", [](TComponent* Owner) -> TForm* { return new TLendFormRpt(Owner); });
  RegisterReportClass("TReturnLendingFormRpt",
                      [](TComponent* Owner) -> TForm* { return new TReturnLendingFormRpt(Owner); });
  RegisterReportClass("TBorrowFormRpt", [](TComponent* Owner) -> TForm* { return new TBorrowFormRpt(Owner); });
  RegisterReportClass("TReturnBorrowingFormRpt",
                      [](TComponent* Owner) -> TForm* { return new TReturnBorrowingFormRpt(Owner); });
  RegisterReportClass("TReceiptRpt", [](TComponent* Owner) -> TForm* { return new TReceiptRpt(Owner); });
  RegisterReportClass("TCashReceiptJournalRpt",
                      [](TComponent* Owner) -> TForm* { return new TCashReceiptJournalRpt(Owner); });
  RegisterReportClass("TDepositRpt", [](TComponent* Owner) -> TForm* { return new TDepositRpt(Owner); });
  RegisterReportClass("TWithdrawalRpt", [](TComponent* Owner) -> TForm* { return new TWithdrawalRpt(Owner); });
  RegisterReportClass("TIRSInvoiceRpt", [](TComponent* Owner) -> TForm* { return new TIRSInvoiceRpt(Owner); });
  RegisterReportClass("TPhyInvRecRPT", [](TComponent* Owner) -> TForm* { return new TPhyInvRecRPT(Owner); });
}

}  // namespace norvik
