#pragma once

// Start-up registration of the customised layouts: the seven customisable
// document forms by class name, for the print launchers, and the layout
// editor behind the company setup's "Customize..." buttons.

namespace norvik {

void upRegisterLayoutForms();

}  // namespace norvik
