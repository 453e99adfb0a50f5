#pragma once

// TCompanyDialog: what the company list's dialog and the open-company dialog
// share: COMPANY.DB with its name index, the name combo, the start-up check
// box, the address edits, the language and country combos and the button
// panel; the data module's company table stays closed while one is open.

#include <string>

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "shell/company_switch.h"

namespace norvik {

class TCompanyDialog : public TForm {
  Q_OBJECT
 public:
  TCompanyDialog(TComponent* AOwner, const TCompanyHost& Host);

  TCTable* tblCompany;
  TCTable* tblLookupCompanyName;
  TDataSource* srcCompany;

  TComboBox* dbcboCompanyName;
  TLabel* lblStartup;
  TDBCheckBox* dbchkStartup;
  TDBEdit* dbedtADD1;
  TDBEdit* dbedtADD2;
  TDBEdit* dbedtADD3;
  TDBEdit* dbedtADD4;
  TDBEdit* dbedtPHONE;
  TDBEdit* dbedtFAX;
  TLabel* lblROC_NO;
  TDBEdit* dbedtROC_NO;
  TDBComboBox* DBComboBoxPlusLanguage;
  TDBComboBox* DBComboBoxPlusCountry;
  TPanel* pnlControls;

  // Leaving the start-up box checked: no other company starts up any more.
  void dbchkStartupExit(TComponent* Sender);

 protected:
  // The creation both dialogs share: the data module's company table closed,
  // the dialog placed, the language and country lists loaded, translated.
  void upCreateCompanyDialog();
  // Closing: the dialog's tables closed, the data module's company table
  // opened again when it was open, the form freed.
  void upCloseCompanyDialog(TCloseAction& Action);
  // Fills the name combo with the names of the list, in name order.
  void upFillNames();
  // The shown buttons of the button panel in one centred row inside the
  // dialog, at the size they have (grown on large screens).
  void upArrangeButtons();
  // The start-up flag can be set, never cleared by hand.
  void upUpdateStartupBox();
  // A row being edited or inserted.
  bool ufEditing() const;
  // The trimmed text of a field of the current row.
  std::string ufRowText(const char* FieldName) const;

  // The top of the area below the combos, where a dialog adds its own controls.
  int ufOwnControlsTop() const { return ownControlsTop_; }

  TCompanyHost host_;
  bool companyTableWasOpen_ = false;

 private:
  int ownControlsTop_ = 0;
};

}  // namespace norvik
