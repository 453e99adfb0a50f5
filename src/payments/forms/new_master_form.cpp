/*
 * Builds a vertical set of record buttons and a client-aligned background panel, and passes the
 * clicks on to virtual handlers that a derived form supplies. Closing is the one button action
 * handled here.
 */
#include "payments/forms/new_master_form.h"

#include "common/forms/message_helpers.h"
#include "ledger/forms/ledger_form_helpers.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"

namespace norvik {

TfrmNewMaster::TfrmNewMaster(TComponent* AOwner) : TForm(AOwner, fsMDIChild) {
  SetCaption("Master Repository Form");
  SetClientWidth(720);
  SetClientHeight(420);
  pnlButtons = MakeButtonPanel(this);
  // The clicks go through the virtual table: the derived form answers them.
  btnNext = AddSideButton(this, pnlButtons, "btnNext", "Nex&t", [this](TComponent* S) { btnNextClick(S); });
  btnPrior = AddSideButton(this, pnlButtons, "btnPrior", "Prio&r", [this](TComponent* S) { btnPriorClick(S); });
  btnFind = AddSideButton(this, pnlButtons, "btnFind", "&Find", [this](TComponent* S) { btnFindClick(S); });
  btnNew = AddSideButton(this, pnlButtons, "btnNew", "&New", [this](TComponent* S) { btnNewClick(S); });
  btnSave = AddSideButton(this, pnlButtons, "btnSave", "&Save", [this](TComponent* S) { btnSaveClick(S); });
  btnCancel = AddSideButton(this, pnlButtons, "btnCancel", "&Cancel", [this](TComponent* S) { btnCancelClick(S); });
  btnDelete = AddSideButton(this, pnlButtons, "btnDelete", "D&elete", [this](TComponent* S) { btnDeleteClick(S); });
  // Print gets no click handler and starts disabled, so a derived form that prints has to supply
  // the handler and enable the button.
  btnPrint = AddSideButton(this, pnlButtons, "btnPrint", "&Print", {});
  btnPrint->SetEnabled(false);
  btnHelp = AddSideButton(this, pnlButtons, "btnHelp", "&Help", [this](TComponent* S) { btnHelpClick(S); });
  btnClose = AddSideButton(this, pnlButtons, "btnClose", "Cl&ose", Handler(this, &TfrmNewMaster::btnCloseClick));
  pnlBackground = MakeControl<TPanel>(this, this, "pnlBackground", 0, 0, 560, 420);
  pnlBackground->SetAlign(alClient);
  OnShow = [this](TComponent*) { upFillWorkArea(this); };
  OnKeyPress = [this](TComponent*, char& Key) { upEnterAsTab(this, Key); };
  // caFree has the form destroyed once it closes, so a pointer kept to it elsewhere must not be
  // used afterwards.
  OnClose = [](TComponent*, TCloseAction& Action) { Action = caFree; };
  // Key preview gives the form the key before the focused control sees it, which the Enter
  // handling in OnKeyPress depends on.
  SetKeyPreview(true);
}

void TfrmNewMaster::btnCloseClick(TComponent* /*Sender*/) { Close(); }

}  // namespace norvik
