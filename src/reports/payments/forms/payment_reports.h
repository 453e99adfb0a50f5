#pragma once

// Registers the payment application, payment summary, payment method and
// check report forms with the print launcher, each under its class name.

namespace norvik {

void upRegisterPaymentReports();

}  // namespace norvik
