#pragma once

// TfrmNewMaster ("Master Repository Form"): the small record-form base of
// check entry. A column of buttons (Next, Prior, Find, New, Save, Cancel,
// Delete, Print, Help, Close) beside a background panel; the form fills the
// main window's work area and Enter moves to the next control. What the
// buttons do is the derived form's.

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TPanel;

class TfrmNewMaster : public TForm {
 public:
  explicit TfrmNewMaster(TComponent* AOwner);

  virtual void btnNextClick(TComponent* Sender) = 0;
  virtual void btnPriorClick(TComponent* Sender) = 0;
  virtual void btnFindClick(TComponent* Sender) = 0;
  virtual void btnNewClick(TComponent* Sender) = 0;
  virtual void btnSaveClick(TComponent* Sender) = 0;
  virtual void btnCancelClick(TComponent* Sender) = 0;
  virtual void btnDeleteClick(TComponent* Sender) = 0;
  virtual void btnHelpClick(TComponent* Sender) = 0;
  void btnCloseClick(TComponent* Sender);

  TPanel* pnlButtons;
  TButton* btnNext;
  TButton* btnPrior;
  TButton* btnFind;
  TButton* btnNew;
  TButton* btnSave;
  TButton* btnCancel;
  TButton* btnDelete;
  TButton* btnPrint;
  TButton* btnHelp;
  TButton* btnClose;
  TPanel* pnlBackground;
};

}  // namespace norvik
