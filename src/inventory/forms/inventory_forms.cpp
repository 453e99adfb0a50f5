/*
 * Registers a factory for each stock form under its name, then wraps the factory of an item card
 * registered earlier so that the cards it makes get extra pages.
 */
#include "inventory/forms/inventory_forms.h"

#include "inventory/forms/build_form.h"
#include "inventory/forms/inventory_transaction_form.h"
#include "inventory/forms/item_pages.h"
#include "masters/forms/inventory_form.h"
#include "inventory/forms/physical_count_form.h"
#include "shell/shell_services.h"

namespace norvik {

void upRegisterInventoryForms(TShellServices& Services) {
  Services.Forms.Register("frmInvTran", {[](TComponent* Owner) -> TForm* { return new TfrmInvTran(Owner); }, {}, {}});
  Services.Forms.Register("frmPhyCont", {[](TComponent* Owner) -> TForm* { return new TfrmPhyCont(Owner); }, {}, {}});
  Services.Forms.Register("frmBuild", {[](TComponent* Owner) -> TForm* { return new TfrmBuild(Owner); }, {}, {}});
  // The item card, when registered, gets its Quantity and History pages.
  if (const TFormClass* card = Services.Forms.Find("frmInventory")) {
    // The entry is copied and the old factory captured by value, so registering the wrapper under
    // the same name cannot make it call itself or lose the card's other settings.
    TFormClass withPages = *card;
    withPages.Create = [create = card->Create](TComponent* Owner) -> TForm* {
      TForm* form = create(Owner);
      if (auto* items = dynamic_cast<TfrmInventory*>(form)) upAttachItemPages(*items);
      return form;
    };
    Services.Forms.Register("frmInventory", std::move(withPages));
  }
}

}  // namespace norvik
