/*
 * Builds the memo window in code: a button panel along the bottom edge and a data-aware memo
 * filling the rest, which is not yet bound to a data source or field.
 */
#include "common/forms/db_memo_edit.h"

#include "platform/ui/control_builders.h"

namespace norvik {

TfrmDBMemoEdit::TfrmDBMemoEdit(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmDBMemoEdit");
  SetCaption("Editing memo content");
  SetPosition(poScreenCenter);
  SetClientWidth(338);
  SetClientHeight(184);
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, 148, 338, 36);
  pnlButtons->SetAlign(alBottom);
  btnCancel = MakeControl<TBitBtn>(this, pnlButtons, "btnCancel", 174, 6, 75, 25);
  btnCancel->SetKind(bkCancel);
  btnCancel->SetCaption("&Cancel");
  btnOK = MakeControl<TBitBtn>(this, pnlButtons, "btnOK", 256, 6, 75, 25);
  btnOK->SetKind(bkOK);
  btnOK->SetCaption("&OK");
  // The memo's 148 pixels and the panel's 36 add up to the client height of 184.
  dbMemo = MakeControl<TDBMemo>(this, this, "dbMemo", 0, 0, 338, 148);
  dbMemo->SetAlign(alClient);
}

}  // namespace norvik
