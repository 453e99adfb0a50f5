#pragma once

// Answers the modal forms shown during its lifetime with a function, from
// inside their modal loop; counts them.

#include <functional>

#include "platform/ui/form.h"

namespace norvik::test {

template <class Form>
class ModalScript {
 public:
  explicit ModalScript(std::function<void(Form*)> answer)
      : previous_(SetModalHook([this, answer](TForm* form) {
          ++shown;
          answer(static_cast<Form*>(form));
        })) {}
  ~ModalScript() { SetModalHook(previous_); }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;
  int shown = 0;

 private:
  TModalHook previous_;
};

}  // namespace norvik::test
