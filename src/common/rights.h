#pragma once

// The logged-in user's rights tests and the closed-period test. A rights name
// is a main-menu item's component name ("mnuInvoice"), a report category or the
// translated text "Unit Cost". While the company requires no password every
// test passes; otherwise a name passes only when the user's list holds it, so
// an empty list grants nothing.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/date_time.h"
#include "platform/core/string_list.h"

namespace norvik {

// Whether the add right also counts as a modify right.
enum class TRightAdd : std::uint8_t { ModifyOnly, AlsoAdd };

bool ufHasAccessRight(std::string_view Name);
// With TRightAdd::AlsoAdd, also true when the add list holds the name.
bool ufHasModifyRight(std::string_view Name, TRightAdd AlsoAdd);
bool ufHasDeleteRight(std::string_view Name);

// The one command every user may use, whatever the lists say.
inline constexpr std::string_view kQuitRight = "mnuQuit";
// Whether a menu command may run: Quit always, any other only with the access
// right. The menu filter, the toolbar and drill-down ask the same question.
bool ufCommandAllowed(std::string_view Name);

// The four lists of one user.
struct TUserRights {
  TStringList Access;
  TStringList Modify;
  TStringList Delete;
  TStringList Add;
};
// Delete implies Modify and Modify implies Add: the missing items are
// appended to the lists they are implied in, in order.
void upApplyRightImplications(TUserRights& Rights);
// Makes the program-wide lists the user's (implications applied).
void upSetProgramRights(const TUserRights& Rights);

// The explicit rights of the built-in manager "100001": every command of the
// main menu, "Unit Cost" and the delivered report categories. An empty list
// grants nothing, so the manager's row holds these by name.
inline constexpr std::string_view kManagerUserId = "100001";
const std::vector<std::string_view>& ManagerRights();

// True when Date is on or before the GL closing date.
bool ufInClosedPeriod(TDateTime Date);

}  // namespace norvik
