/*
 * Keeps the typed password between edit events and passes it to the session on a button click,
 * filling the old text with zeros before it is replaced or dropped.
 */
#include "engine/query/dataset/password.h"

#include <algorithm>

#include "engine/query/dataset/session.h"

namespace norvik {

TPasswordDialogLogic::~TPasswordDialogLogic() {
  ClearText();
}

void TPasswordDialogLogic::EditChange(std::string_view Text) {
  ClearText();
  text_ = std::string(Text);
}

// A typed password does not linger in freed memory.
void TPasswordDialogLogic::ClearText() {
  std::fill(text_.begin(), text_.end(), '\0');
  text_.clear();
}

void TPasswordDialogLogic::AddButtonClick() {
  session_.AddPassword(text_);
  passwordAdded_ = true;
  ClearText();
}

void TPasswordDialogLogic::RemoveButtonClick() {
  session_.RemovePassword(text_);
  ClearText();
}

void TPasswordDialogLogic::RemoveAllButtonClick() {
  session_.RemoveAllPasswords();
}

// The text stays in place here; the destructor clears it.
void TPasswordDialogLogic::OKButtonClick() {
  session_.AddPassword(text_);
}

}  // namespace norvik
