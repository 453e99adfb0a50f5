#pragma once

// TfrmDBMemoEdit: a small window showing a memo field of a data source in a
// data-aware memo, with OK and Cancel below it. The lookup window opens it
// read-only, for one showing.

#include "platform/ui/db_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TfrmDBMemoEdit : public TForm {
 public:
  explicit TfrmDBMemoEdit(TComponent* AOwner);

  TDBMemo* dbMemo;
  TPanel* pnlButtons;
  TBitBtn* btnCancel;
  TBitBtn* btnOK;
};

}  // namespace norvik
