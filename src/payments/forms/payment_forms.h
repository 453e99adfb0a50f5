#pragma once

// The banking forms in the dispatcher's registry (bank accounts, deposits,
// withdrawals) and the total bank balance the main window's snapshot shows.

namespace norvik {

struct TShellServices;

void upRegisterPaymentForms(TShellServices& Services);

}  // namespace norvik
