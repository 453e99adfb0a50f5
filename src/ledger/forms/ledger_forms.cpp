/*
 * Gives the shell the ledger's forms, each under the name it is registered by, and the command
 * that recalculates balances.
 */
#include "ledger/forms/ledger_forms.h"

#include "ledger/forms/cost_run_form.h"
#include "ledger/forms/ending_inventory_form.h"
#include "ledger/forms/gl_account_form.h"
#include "ledger/forms/gl_beginning_form.h"
#include "ledger/forms/gl_close_form.h"
#include "ledger/forms/gl_inquiry_form.h"
#include "ledger/forms/journal_form.h"
#include "ledger/forms/recalc_form.h"
#include "ledger/forms/year_end_form.h"
#include "shell/shell_services.h"

namespace norvik {

// The lambdas run only when a form is asked for, so registering creates none of their forms.
void upRegisterLedgerForms(TShellServices& Services) {
  Services.Forms.Register("frmJournal", {[](TComponent* Owner) -> TForm* { return new TfrmJournal(Owner); }, {}, {}});
  Services.Forms.Register("frmGlAcct", {[](TComponent* Owner) -> TForm* { return new TfrmGlAcct(Owner); }, {}, {}});
  Services.Forms.Register("frmGlBeg", {[](TComponent* Owner) -> TForm* { return new TfrmGlBeg(Owner); }, {}, {}});
  Services.Forms.Register("frmGlInqu", {[](TComponent* Owner) -> TForm* { return new TfrmGlInqu(Owner); }, {}, {}});
  // This entry, frmCalStock and frmYearEnd take a ready registration from a function; the others
  // pass a creation lambda and leave the remaining two members empty.
  Services.Forms.Register("frmPhyend", ufEndingInventoryFormClass());
  Services.Forms.Register("frmCalCost", {[](TComponent* Owner) -> TForm* { return new TfrmCalCost(Owner); }, {}, {}});
  Services.Forms.Register("frmGLClose", {[](TComponent* Owner) -> TForm* { return new TfrmGLClose(Owner); }, {}, {}});
  Services.Forms.Register("frmCalStock", ufCalStockFormClass());
  Services.Forms.Register("frmYearEnd", ufYearEndFormClass());
  // A command and not a form, so it is assigned directly and replaces what the member held.
  Services.RecalculateBalances = upRecalculateBalancesCommand;
}

}  // namespace norvik
