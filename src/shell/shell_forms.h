#pragma once

// The shell's own forms entered in the dispatcher's registry: the pick-list
// form, form preferences and access control. Later subsystems register
// theirs the same way.

#include <functional>

namespace norvik {

class TMainMenu;
struct TShellServices;

// Registered before the main window is made, so that its first pass over the
// commands finds them. Access control lists the main window's menu items as
// its rights items: MainMenu gives that menu when the form opens.
void upRegisterShellForms(TShellServices& Services, std::function<TMainMenu*()> MainMenu);

}  // namespace norvik
