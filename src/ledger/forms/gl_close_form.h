#pragma once

// TfrmGLClose: the modal dialog that moves the GL closing date forward.

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TcDateEdit;
class TMemo;

class TfrmGLClose : public TForm {
 public:
  explicit TfrmGLClose(TComponent* AOwner);
  void btnOKClick(TComponent* Sender);
  void btnCancelClick(TComponent* Sender);

  TcDateEdit* GLClosingDate;
  TMemo* mmoGLClosingDate;
  TButton* btnOK;
  TButton* btnCancel;

 private:
  void upShowCurrent();
};

}  // namespace norvik
