#pragma once

// Registers the printed business document forms with the print launchers.

namespace norvik {

void upRegisterDocumentForms();

}  // namespace norvik
