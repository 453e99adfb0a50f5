#pragma once

// The master forms in the dispatcher's registry: items, warehouses and
// currencies. Their menu commands are enabled once they are registered.

namespace norvik {

struct TShellServices;

void upRegisterMasterForms(TShellServices& Services);

}  // namespace norvik
