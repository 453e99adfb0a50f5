#pragma once

// The logged-in user's rights tests and the closed-period test. A rights name
// is a main-menu item's component name ("mnuInvoice"), a report category or the
// translated text "Unit Cost". While the company requires no password every
// test passes; otherwise a name passes only when the user's list holds it, so
// an empty list grants nothing.

#include <cstdint>
#include <string_view>

#include "platform/core/date_time.h"

namespace norvik {

// Whether the add right also counts as a modify right.
enum class TRightAdd : std::uint8_t { ModifyOnly, AlsoAdd };

bool ufHasAccessRight(std::string_view Name);
// With TRightAdd::AlsoAdd, also true when the add list holds the name.
bool ufHasModifyRight(std::string_view Name, TRightAdd AlsoAdd);
bool ufHasDeleteRight(std::string_view Name);

// True when Date is on or before the GL closing date.
bool ufInClosedPeriod(TDateTime Date);

}  // namespace norvik
