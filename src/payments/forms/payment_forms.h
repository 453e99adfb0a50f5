#pragma once

// The payment and banking forms in the dispatcher's registry (receipts, bank
// accounts, deposits, withdrawals) and the total bank balance the main
// window's snapshot shows.

namespace norvik {

struct TShellServices;

void upRegisterPaymentForms(TShellServices& Services);

}  // namespace norvik
