#pragma once

// The shell's own forms entered in the dispatcher's registry: the pick-list
// form, form preferences, access control, setup,
// the company dialogs and backup/restore. Later subsystems register
// theirs the same way.

#include <functional>

namespace norvik {

class TfrmMain;
struct TShellServices;

// Registered before the main window is made, so that its first pass over the
// commands finds them. MainWindow gives the main window when a form opens:
// access control lists its menu items as rights items, and the company
// dialogs work on it and its data module.
void upRegisterShellForms(TShellServices& Services, std::function<TfrmMain*()> MainWindow);

}  // namespace norvik
