#pragma once

// The GL closing date: nothing dated on or before it may be entered,
// changed or deleted. It only moves forward, never to today or later, and
// moving it needs the modify right of its menu command. It is kept in the
// settings row "GLClosingDate" (RscData: the date serial as decimal text);
// the value 1 means none.

#include <string>
#include <string_view>

#include "platform/core/date_time.h"

namespace norvik {

inline constexpr std::string_view kClosingDateRightsName = "mnuSetGLClosingDate";
inline constexpr std::string_view kInvalidDate = "Invalid date.";
inline constexpr std::string_view kClosingDateBackwards = "New GL closing date must be after the last setting.";
inline constexpr std::string_view kClosingDateNotBeforeToday = "GL closing date must be prior to today.";
inline constexpr std::string_view kClosingDateNoRight = "You do not have the access right to modify.";

// Why NewDate may not become the closing date; empty when it may. The
// current date again is accepted.
std::string ufClosingDateRefusal(TDateTime NewDate, TDateTime Current, TDateTime Today);
// Checks the right and NewDate, then writes the settings row and the
// program-wide closing date; the refusal message (nothing written) or empty.
std::string upSetClosingDate(TDateTime NewDate, TDateTime Today);

}  // namespace norvik
