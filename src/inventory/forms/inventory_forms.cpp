#include "inventory/forms/inventory_forms.h"

#include "inventory/forms/build_form.h"
#include "inventory/forms/inventory_transaction_form.h"
#include "inventory/forms/physical_count_form.h"
#include "shell/shell_services.h"

namespace norvik {

void upRegisterInventoryForms(TShellServices& Services) {
  Services.Forms.Register("frmInvTran", {[](TComponent* Owner) -> TForm* { return new TfrmInvTran(Owner); }, {}, {}});
  Services.Forms.Register("frmPhyCont", {[](TComponent* Owner) -> TForm* { return new TfrmPhyCont(Owner); }, {}, {}});
  Services.Forms.Register("frmBuild", {[](TComponent* Owner) -> TForm* { return new TfrmBuild(Owner); }, {}, {}});
}

}  // namespace norvik
