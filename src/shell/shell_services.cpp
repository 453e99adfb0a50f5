/*
 * Keeps form classes under upper-cased names, so both registering and finding ignore case;
 * registering a name again replaces its earlier class.
 */
#include "shell/shell_services.h"

#include "platform/core/conversions.h"

namespace norvik {

void TFormRegistry::Register(const std::string& FormName, TFormClass Class) {
  classes_[UpperCase(FormName)] = std::move(Class);
}

const TFormClass* TFormRegistry::Find(std::string_view FormName) const {
  auto found = classes_.find(UpperCase(FormName));
  return found == classes_.end() ? nullptr : &found->second;
}

}  // namespace norvik
