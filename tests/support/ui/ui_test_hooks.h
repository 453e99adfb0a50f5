#pragma once

// Helpers for tests that drive forms without a display (QT_QPA_PLATFORM=
// offscreen): the Qt and program application objects, showing a form as the
// active window, typing, key presses, clicks, tabbing, and a screenshot to a
// PNG file for looking at. The scripted message answerer is TScriptedAnswerer
// (message_service.h); modal forms are driven through SetModalHook (form.h).

#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

class QWidget;

namespace norvik {

class TControl;
class TForm;
class TDBGrid;

// Creates the QApplication and `Application` once for the test program.
void EnsureTestApplication();
// Handles the waiting events, forms released included.
void ProcessEvents();
// Shows the form and makes it the active window, with its events handled.
void ShowFormForTest(TForm* form);
// Focuses the control (as a click would) and handles the events.
void FocusControlForTest(TControl* control);
// Types code-page text into the focused widget, one character per key press.
void TypeText(const std::string& text);
// Focuses the control and types into it.
void TypeInto(TControl* control, const std::string& text);
// Presses and releases a key (VK_ code) on the focused widget.
void PressKey(Word key, TShiftState shift = {});
// Presses and releases the left mouse button over the control's centre (or a point of it).
void ClickControl(TControl* control);
void ClickWidgetAt(QWidget* widget, int x, int y, bool doubleClick = false);
// Tab (or Shift+Tab) from the focused widget.
void PressTab(bool forward = true);
// The control that has the focus, or nullptr.
TControl* FocusedControl();
// Paints the form into a PNG file; false when it cannot be written.
bool SaveScreenshot(QWidget* widget, const std::string& fileName);

// The texts of one grid column as the grid shows them, top to bottom.
std::vector<std::string> GridColumn(TDBGrid* grid, int column);

}  // namespace norvik
