/*
 * Fills the shell's form registry with one factory for each payment and banking form, so that a
 * form can be opened by its name alone. Each factory is a lambda without captures that makes the
 * form for the owner it is handed, so registering creates no window and reads no data. The same
 * pass gives the shell its function for the total bank balance.
 */
#include "payments/forms/payment_forms.h"

#include "payments/bank_balance.h"
#include "payments/forms/ap_apply_form.h"
#include "payments/forms/bank_account_form.h"
#include "payments/forms/batch_form.h"
#include "payments/forms/credit_form.h"
#include "payments/forms/deposit_forms.h"
#include "payments/forms/receipts_form.h"
#include "payments/forms/ar_deposit_form.h"
#include "payments/forms/bank_reconciliation_form.h"
#include "payments/forms/payable_selection_form.h"
#include "shell/shell_services.h"
#include "payments/forms/debit_form.h"
#include "payments/forms/check_entry_form.h"
#include "payments/forms/check_manager_form.h"

namespace norvik {

// A registered name has to stay the same text wherever the form uses it. TfrmReceipts, for one,
// hands "frmReceipts" to its base constructor and again to upChildFormClose, so a rename here
// alone would split them. The two empty braces leave the remaining members of an entry at their
// defaults.
void upRegisterPaymentForms(TShellServices& Services) {
  Services.Forms.Register("frmReceipts", {[](TComponent* Owner) -> TForm* { return new TfrmReceipts(Owner); }, {}, {}});
  Services.Forms.Register("frmBankAccount",
                          {[](TComponent* Owner) -> TForm* { return new TfrmBankAccount(Owner); }, {}, {}});
  Services.Forms.Register("frmDeposit", {[](TComponent* Owner) -> TForm* { return new TfrmDeposit(Owner); }, {}, {}});
  Services.Forms.Register("frmWithdrawal",
                          {[](TComponent* Owner) -> TForm* { return new TfrmWithdrawal(Owner); }, {}, {}});
  Services.Forms.Register("frmARDep", {[](TComponent* Owner) -> TForm* { return new TfrmARDep(Owner); }, {}, {}});
  Services.Forms.Register("frmAcctRec", {[](TComponent* Owner) -> TForm* { return new TfrmAcctRec(Owner); }, {}, {}});
  // The balance is worked out anew on each call; nothing is computed or kept at registration.
  Services.GetTotalBankBalance = [] { return ufGetTotalBankBalanceValue(); };
  Services.Forms.Register("frmBatch", {[](TComponent* Owner) -> TForm* { return new TfrmBatch(Owner); }, {}, {}});
  Services.Forms.Register("frmCredit", {[](TComponent* Owner) -> TForm* { return new TfrmCredit(Owner); }, {}, {}});
  Services.Forms.Register("frmApApply", {[](TComponent* Owner) -> TForm* { return new TfrmApApply(Owner); }, {}, {}});
  Services.Forms.Register("frmDebit", {[](TComponent* Owner) -> TForm* { return new TfrmDebit(Owner); }, {}, {}});
  Services.Forms.Register("frmChkManagerAR",
                          {[](TComponent* Owner) -> TForm* { return new TfrmChkManagerAR(Owner); }, {}, {}});
  Services.Forms.Register("frmChkManagerAP",
                          {[](TComponent* Owner) -> TForm* { return new TfrmChkManagerAP(Owner); }, {}, {}});
  Services.Forms.Register("frmCheckEntryAR",
                          {[](TComponent* Owner) -> TForm* { return new TfrmCheckEntryAR(Owner); }, {}, {}});
  Services.Forms.Register("frmCheckEntryAP",
                          {[](TComponent* Owner) -> TForm* { return new TfrmCheckEntryAP(Owner); }, {}, {}});
  Services.Forms.Register("frmPayable", {[](TComponent* Owner) -> TForm* { return new TfrmPayable(Owner); }, {}, {}});
}

}  // namespace norvik
