#pragma once

// TfrmOpenCo: picks another company of the list, edits its address and
// start-up flag, and switches the running program to it. Only companies of
// the list can be picked, and one whose folder is missing (or whose row has
// no valid id) is refused with a message: the program stays where it is.

#include "shell/company_dialog_form.h"

namespace norvik {

class TfrmOpenCo : public TCompanyDialog {
  Q_OBJECT
 public:
  TfrmOpenCo(TComponent* AOwner, const TCompanyHost& Host);

  TDBEdit* dbedtHOME_CUR_ID;
  TButton* btnOpen;
  TButton* btnClose;

  void FormCreate(TComponent* Sender);
  void FormShow(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  // Moves to the company chosen in the combo.
  void dbcboCompanyNameChange(TComponent* Sender);
  void dbcboCompanyNameExit(TComponent* Sender);
  void btnOpenClick(TComponent* Sender);
  void btnCloseClick(TComponent* Sender);

 private:
  // Posts a changed row and takes the program-wide company header from it.
  void upPostHeader();
};

}  // namespace norvik
