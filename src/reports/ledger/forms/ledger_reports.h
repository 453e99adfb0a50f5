#pragma once

// Registers the ledger report forms (TTrialBalanceRpt, TGeneralLedgerRpt)
// with the print launcher, so the report keys "TrialBalance" and
// "GeneralLedger" run them.

namespace norvik {

void upRegisterLedgerReports();

}  // namespace norvik
