#pragma once

// The first day of a fiscal year, apart from any company's settings.

#include "platform/core/date_time.h"

namespace norvik {

// The first day of the fiscal year that holds Day, for a fiscal year that
// begins on the first of StartingMonth (outside 1..12: January).
TDateTime ufFiscalYearStart(TDateTime Day, int StartingMonth);

}  // namespace norvik
