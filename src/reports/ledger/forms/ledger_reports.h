#pragma once

// Registers the ledger report forms (TTrialBalanceRpt, TGeneralLedgerRpt and
// the account-tree statements and analyses) with the print launcher, so their report keys
// run them.

namespace norvik {

void upRegisterLedgerReports();

}  // namespace norvik
