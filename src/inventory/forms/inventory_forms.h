#pragma once

// The inventory operation forms in the dispatcher's registry: inventory
// transactions, the physical count and assembly builds. Their menu commands
// are enabled once they are registered.

namespace norvik {

struct TShellServices;

void upRegisterInventoryForms(TShellServices& Services);

}  // namespace norvik
