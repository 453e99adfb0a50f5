#include "payments/forms/payment_forms.h"

#include "payments/bank_balance.h"
#include "payments/forms/ap_apply_form.h"
#include "payments/forms/bank_account_form.h"
#include "payments/forms/deposit_forms.h"
#include "payments/forms/receipts_form.h"
#include "shell/shell_services.h"

namespace norvik {

void upRegisterPaymentForms(TShellServices& Services) {
  Services.Forms.Register("frmReceipts", {[](TComponent* Owner) -> TForm* { return new TfrmReceipts(Owner); }, {}, {}});
  Services.Forms.Register("frmBankAccount",
                          {[](TComponent* Owner) -> TForm* { return new TfrmBankAccount(Owner); }, {}, {}});
  Services.Forms.Register("frmDeposit", {[](TComponent* Owner) -> TForm* { return new TfrmDeposit(Owner); }, {}, {}});
  Services.Forms.Register("frmWithdrawal",
                          {[](TComponent* Owner) -> TForm* { return new TfrmWithdrawal(Owner); }, {}, {}});
  Services.GetTotalBankBalance = [] { return ufGetTotalBankBalanceValue(); };
  Services.Forms.Register("frmApApply", {[](TComponent* Owner) -> TForm* { return new TfrmApApply(Owner); }, {}, {}});
}

}  // namespace norvik
