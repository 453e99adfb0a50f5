#pragma once

// Start-up registration of the customised layouts: the seven customisable
// document forms by class name, for the print launchers.

namespace norvik {

void upRegisterLayoutForms();

}  // namespace norvik
