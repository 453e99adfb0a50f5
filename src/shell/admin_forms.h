#pragma once

// What the administration windows share: the import and export windows
// fill the main window's client area below its toolbar, their top left at
// its top left; the company dialogs' button panels grow on large screens;
// Enter moves from field to field.

#include <QRect>

namespace norvik {

class TControl;
class TForm;
class TfrmMain;

// The main window's client area below its toolbar, in screen coordinates,
// less 4 pixels across and down.
QRect ufMainClientArea(TfrmMain& Main);
// Puts Form on the main window's client area (ufMainClientArea).
void upPlaceInMainClient(TForm* Form, TfrmMain& Main);
// The main window's scale factor on this screen: forms are laid out for 640
// pixels across and grow with the screen up to 1024.
double ufMainScale();
// Control grows by M/D where it stands; the controls on it move and grow by
// as much.
void upScaleBy(TControl& Control, int M, int D);
// For a form's key press: Enter moves to the next control, except on a
// focused button, which Enter clicks.
void upEnterAsTabBesideButtons(TForm* Form, char& Key);

}  // namespace norvik
