#pragma once

// TfrmChkDialog: the small modal dialog the check manager shows before a
// status change. It asks for the date of the change and, by the change, one
// or two accounts, a discount interest or guarantee-letter fee, or the
// vendor a check is transferred to (payments/check_status.h gives its shape
// and prefills).

#include <string>
#include <vector>

#include "payments/check_status.h"
#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TcDateEdit;
class TComboBox;
class TEdit;
class TLabel;

// The column Field of a company table in the order of Index, trimmed; with
// DetailOnly, the chart's detail accounts only. Empty when the table is missing.
std::vector<std::string> ufCheckListColumn(const char* Table, const char* Index, const char* Field,
                                           bool DetailOnly = false);

class TfrmChkDialog : public TForm {
 public:
  explicit TfrmChkDialog(TComponent* AOwner);

  // Set by the manager before the set-up.
  std::string OffsetAcct;
  int CheckStatus = csUnknown;
  int Action = csUnknown;
  // The check's amount: a discount interest may not exceed it.
  Currency CheckAmt;

  // Shapes the dialog; raises Exception with the message of a missing
  // default account (the dialog is then not shown).
  void upSetupForAction();
  // Validates unless the dialog closes with Cancel.
  void FormCloseQuery(TComponent* Sender, bool& CanClose);
  void edtInterestKeyPress(TComponent* Sender, char& Key);

  // What the manager reads afterwards.
  TStatusChange Change() const;
  Currency Amount;
  std::string VendName, VendId;

  TLabel* lblLastUpDate;
  TcDateEdit* edtLastUpDate;
  TLabel* lblInterest;
  TEdit* edtInterest;
  TLabel* lblAccount1;
  TComboBox* cbxAccount1;
  TLabel* lblAccount2;
  TComboBox* cbxAccount2;
  TButton* btnOK;
  TButton* btnCancel;

 private:
  void upPlaceRow(TLabel* Label, TControl* Control, int Row);
  TChkDialogSetup setup_;
};

}  // namespace norvik
