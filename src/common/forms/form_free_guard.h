#pragma once

// A form made for one modal run, freed when the scope ends.

#include "platform/ui/form.h"

namespace norvik {

class TFormFreeGuard {
 public:
  explicit TFormFreeGuard(TForm* form) : form_(form) {}
  ~TFormFreeGuard() { form_->Free(); }
  TFormFreeGuard(const TFormFreeGuard&) = delete;
  TFormFreeGuard& operator=(const TFormFreeGuard&) = delete;

 private:
  TForm* form_;
};

}  // namespace norvik
