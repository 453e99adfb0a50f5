/*
 * Ties the names of seven master forms to factories in the shell's form registry, then has the
 * inquiry forms add theirs to the same registry. Registering builds no form here: a form comes
 * into being when its factory is called with an owner.
 */
#include "masters/forms/master_forms.h"

#include "masters/forms/currency_form.h"
#include "masters/forms/customer_form.h"
#include "masters/forms/inquiry_forms.h"
#include "masters/forms/inventory_form.h"
#include "masters/forms/vendor_form.h"
#include "masters/forms/warehouse_form.h"
// Sales reps and jobs.
#include "masters/forms/job_form.h"
#include "masters/forms/salesrep_form.h"
#include "shell/shell_services.h"

namespace norvik {

void upRegisterMasterForms(TShellServices& Services) {
  // The name is the lookup key and the lambda makes a new form, owned by Owner, on each call. The
  // two empty braces leave the entry's remaining members at their defaults.
  Services.Forms.Register("frmInventory", {[](TComponent* Owner) -> TForm* { return new TfrmInventory(Owner); }, {}, {}});
  Services.Forms.Register("frmWarehouse", {[](TComponent* Owner) -> TForm* { return new TfrmWarehouse(Owner); }, {}, {}});
  Services.Forms.Register("frmSalesMan", {[](TComponent* Owner) -> TForm* { return new TfrmSalesMan(Owner); }, {}, {}});
  Services.Forms.Register("frmJob", {[](TComponent* Owner) -> TForm* { return new TfrmJob(Owner); }, {}, {}});
  Services.Forms.Register("frmCurrency", {[](TComponent* Owner) -> TForm* { return new TfrmCurrency(Owner); }, {}, {}});
  Services.Forms.Register("frmCustomer", {[](TComponent* Owner) -> TForm* { return new TfrmCustomer(Owner); }, {}, {}});
  Services.Forms.Register("frmVendor", {[](TComponent* Owner) -> TForm* { return new TfrmVendor(Owner); }, {}, {}});
  upRegisterInquiryForms(Services);
}

}  // namespace norvik
