#pragma once

namespace norvik {

// Registers the two customer statements with the report launcher.
void upRegisterCustomerStatements();

}  // namespace norvik
