#pragma once

// Registers the ledger report forms (TTrialBalanceRpt, TGeneralLedgerRpt,
// the account-tree statements and the analyses) with the print launcher, so
// their report keys run them.

namespace norvik {

void upRegisterLedgerReports();

}  // namespace norvik
