#pragma once

// Registers the ledger's forms with the shell: journal entry, chart of
// accounts, beginning balances, account inquiry and the GL closing date.

namespace norvik {

struct TShellServices;

void upRegisterLedgerForms(TShellServices& Services);

}  // namespace norvik
