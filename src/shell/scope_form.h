#pragma once

// TfrmScope: the export's criteria dialog. It builds one filter condition on
// one field (equal to, greater than, less than, between, not between) from
// the values typed; every value reaches the condition through the one
// quoting helper.

#include <string>

#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TfrmScope : public TForm {
 public:
  explicit TfrmScope(TComponent* AOwner);

  TLabel* lblFieldCaption;
  TGroupBox* intFilterEditgbx;
  TRadioButton* EditEqualRbn;
  TEdit* EditEqualEdit;
  TRadioButton* EditGtrbn;
  TEdit* EditGtedit;
  TRadioButton* EditLtRbn;
  TEdit* EditLtEdit;
  TRadioButton* EditBtwRbn;
  TEdit* EditBtwstartEdit;
  TEdit* EditBtwEndEdit;
  TRadioButton* EditNBtwRbn;
  TEdit* EditNBtwStartEdit;
  TEdit* EditNBtwEndEdit;
  TButton* EditDonebtn;
  TButton* EditCancelbtn;

  // The condition built; empty after Cancel.
  std::string Criteria;
  // Set by the caller: "STRING" or "NUMBER".
  std::string FieldKind;
  // 1 greater, 2 lesser, 3 between, 4 not between, 7 equal.
  int CurrentOption = 7;

  void FormShow(TComponent* Sender);
  void ButtonGrayOut(int Option);
  void ButtonUnGray(int Option);
  // Chooses an option as its radio button does.
  void OptionClick(int Option);
  // Value checked for its kind ("integer", "float", "date", "string"); a
  // wrong value shows its error box.
  bool ufErrTypeChecking(const std::string& Value, const std::string& Kind);
  void setCriteria();
  // Up and Down in an option's edit go to the radio button of the option
  // above or below (none past the first or last) and are swallowed.
  void EditKeyDown(int Option, Word& Key);
  // Enter moves to the next control; a focused button is clicked by it.
  void FormKeyPress(TComponent* Sender, char& Key);
  void EditDonebtnClick(TComponent* Sender);
  void EditCancelbtnClick(TComponent* Sender);

 private:
  struct TOptionControls {
    int Option;
    TRadioButton* Button;
    TEdit* First;
    TEdit* Second;
  };
  const TOptionControls* Controls(int Option) const;
  std::vector<TOptionControls> options_;
};

}  // namespace norvik
