/*
 * Checks a requested GL closing date against the current one and today, and stores an accepted one
 * as a whole-day serial in both the company settings and the running program.
 */
#include "ledger/closing_date.h"

#include <cmath>

#include "common/program_settings.h"
#include "common/rights.h"
#include "ledger/ledger_tables.h"

namespace norvik {

std::string ufClosingDateRefusal(TDateTime NewDate, TDateTime Current, TDateTime Today) {
  const TDateTime day = std::floor(NewDate);
  if (day <= 0) return std::string(kInvalidDate);
  // Time of day is floored away, so only an earlier day counts as moving backwards.
  if (Current > 1 && day < std::floor(Current)) return std::string(kClosingDateBackwards);
  if (day >= std::floor(Today)) return std::string(kClosingDateNotBeforeToday);
  return {};
}

std::string upSetClosingDate(TDateTime NewDate, TDateTime Today) {
  if (!ufHasModifyRight(kClosingDateRightsName, TRightAdd::ModifyOnly)) return std::string(kClosingDateNoRight);
  if (std::string refusal = ufClosingDateRefusal(NewDate, ProgramSettings().gGLClosingDate, Today);
      !refusal.empty()) {
    return refusal;
  }
  const auto serial = static_cast<long long>(std::floor(NewDate));
  // The row goes first: if writing it throws, the program-wide date keeps its old value.
  upSetCompanySetting("GLClosingDate", "RscData", std::to_string(serial));
  ProgramSettings().gGLClosingDate = static_cast<TDateTime>(serial);
  return {};
}

}  // namespace norvik
