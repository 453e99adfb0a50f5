#include "common/rights.h"

#include "common/program_settings.h"

namespace norvik {

namespace {

// The list's own case-insensitive search; a failing lookup counts as no right.
bool ListHolds(const TStringList& list, std::string_view name) noexcept {
  try {
    return list.IndexOf(name) >= 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool ufHasAccessRight(std::string_view Name) {
  const TProgramSettings& s = ProgramSettings();
  return !s.gPasswordRequired || ListHolds(s.gAccessRights, Name);
}

bool ufHasModifyRight(std::string_view Name, TRightAdd AlsoAdd) {
  const TProgramSettings& s = ProgramSettings();
  return !s.gPasswordRequired || ListHolds(s.gModifyRights, Name) ||
         (AlsoAdd == TRightAdd::AlsoAdd && ListHolds(s.gAddRights, Name));
}

bool ufHasDeleteRight(std::string_view Name) {
  const TProgramSettings& s = ProgramSettings();
  return !s.gPasswordRequired || ListHolds(s.gDeleteRights, Name);
}

bool ufInClosedPeriod(TDateTime Date) { return Date <= ProgramSettings().gGLClosingDate; }

}  // namespace norvik
