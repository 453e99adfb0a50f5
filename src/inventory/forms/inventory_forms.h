#pragma once

// The inventory operation forms in the dispatcher's registry: inventory
// transactions, the physical count and assembly builds. Their menu commands
// are enabled once they are registered. Called after the master forms'
// registration, it also gives the item card its Quantity and History pages.

namespace norvik {

struct TShellServices;

void upRegisterInventoryForms(TShellServices& Services);

}  // namespace norvik
