#pragma once

// TfrmMemo: the developer's editor of one coach tip. Adding appends a row
// under the key; editing finds the row (letter case ignored) and falls back
// to adding when there is none. OK stores the text, the dates and either the
// default place (unticked Pos_Tag) or the editor's own place and size.

#include <string>

#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"

namespace norvik {

class TTesselTable;

enum class TCoachEditMode : int { Adding = 0, Editing = 1 };

class TfrmMemo : public TForm {
 public:
  TfrmMemo(TComponent* AOwner, TTesselTable& Coach, std::string Key, TCoachEditMode Mode);

  TEdit* dbedtComp_Name;
  TCheckBox* chkPosition;
  TMemo* mmoCoachText;
  TButton* bbnOK;
  TButton* bbnCancel;

  TCoachEditMode Mode() const { return mode_; }

  void FormActivate(TComponent* Sender);
  void bbnOKClick(TComponent* Sender);
  void bbnCancelClick(TComponent* Sender);

 private:
  TTesselTable& coach_;
  std::string key_;
  TCoachEditMode mode_;
  bool started_ = false;
};

}  // namespace norvik
