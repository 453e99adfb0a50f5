#pragma once

// The access list applied to the main window: its menu commands and its
// toolbar buttons. The main window calls ApplyMenuRights after every login
// (and after a company re-open); the toolbar asks ufToolButtonRight for the
// command behind each of its buttons.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/string_list.h"

namespace norvik {

class TMainMenu;
class TControl;

// The rights item of a toolbar button: "mnu" + the button's name from its
// fourth character on; the check-manager buttons stand for
// "mnuCheckManagement" and "spbInvT" for "mnuInvTran".
std::string ufToolButtonRight(std::string_view ButtonName);

// Whether the command Name is granted by Rights: always without a required
// password and for Quit; otherwise only when Rights holds it (an empty list
// holds nothing).
bool ufRightGranted(std::string_view Name, const TStringList& Rights, bool PasswordRequired);

struct TMenuRightsTargets {
  TMainMenu* Menu = nullptr;
  // The created toolbar buttons; each is shown only when its command is granted.
  std::vector<TControl*> ToolButtons;
  // Takes the enabled state of "mnuSnapshot" when given.
  TControl* SnapshotButton = nullptr;
};

// For every top-level menu except the last (the Window menu) and each of its
// direct items (items of sub-menus keep their state): enabled exactly when
// granted. Separators are left alone.
void ApplyMenuRights(const TMenuRightsTargets& Targets, const TStringList& Rights,
                     bool PasswordRequired);

}  // namespace norvik
