/*
 * Turns a list of granted command names into enabled menu items and visible toolbar buttons. Both
 * go through ufRightGranted, the buttons after their names are mapped to menu item names. Each run
 * sets the states afresh from the list, so nothing carries over from an earlier login.
 */
#include "shell/access_rights_menu.h"

#include "common/rights.h"
#include "platform/core/conversions.h"
#include "platform/ui/control.h"
#include "platform/ui/menus.h"
#include "shell/command_table.h"

namespace norvik {

std::string ufToolButtonRight(std::string_view ButtonName) {
  // The same item the dispatcher's gate asks for when the button is pressed.
  return ufToolButtonRightsItem(ButtonName);
}

bool ufRightGranted(std::string_view Name, const TStringList& Rights, bool PasswordRequired) {
  return !PasswordRequired || SameText(Name, kQuitRight) || Rights.IndexOf(Name) >= 0;
}

void ApplyMenuRights(const TMenuRightsTargets& Targets, const TStringList& Rights,
                     bool PasswordRequired) {
  // Stays true when there is no menu or no such item, which leaves the snapshot button enabled.
  bool snapshotEnabled = true;
  if (Targets.Menu != nullptr) {
    TMenuItem* root = Targets.Menu->Items();
    // With four top-level menus this visits 0 to 2; with none, 1 < 0 fails at once.
    for (int top = 0; top + 1 < root->Count(); ++top) {
      TMenuItem* menu = root->Items(top);
      for (int i = 0; i < menu->Count(); ++i) {
        TMenuItem* item = menu->Items(i);
        if (item->IsLine()) continue;
        item->SetEnabled(ufRightGranted(item->Name(), Rights, PasswordRequired));
        if (item->Name() == "mnuSnapshot") snapshotEnabled = item->Enabled();
      }
    }
  }
  if (Targets.SnapshotButton != nullptr) Targets.SnapshotButton->SetEnabled(snapshotEnabled);
  for (TControl* button : Targets.ToolButtons) {
    button->SetVisible(
        ufRightGranted(ufToolButtonRight(button->Name()), Rights, PasswordRequired));
  }
}

}  // namespace norvik
