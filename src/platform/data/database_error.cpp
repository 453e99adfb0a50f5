/*
 * Builds the framework's error messages and raises them: DatabaseErrorFmt fills in the arguments
 * and hands the text to DatabaseError, which adds the component's name if it has one.
 */
#include "platform/data/database_error.h"

#include "platform/data/component.h"

namespace norvik {

std::string FormatMessage(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string result;
  result.reserve(format.size() + 32);
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A '%' at the end, or before any other character, is copied as it stands. "%s: 5%%" with Id
    // gives "Id: 5%"; surplus arguments are ignored.
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's') {
        if (next != args.end()) result.append(*next++);
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        result.push_back('%');
        ++i;
        continue;
      }
    }
    result.push_back(format[i]);
  }
  return result;
}

void DatabaseError(std::string_view message, const TComponent* component) {
  if (component != nullptr && !component->Name().empty()) {
    throw EDatabaseError(component->Name() + ": " + std::string(message));
  }
  throw EDatabaseError(std::string(message));
}

void DatabaseErrorFmt(std::string_view format, std::initializer_list<std::string_view> args,
                      const TComponent* component) {
  DatabaseError(FormatMessage(format, args), component);
}

}  // namespace norvik
