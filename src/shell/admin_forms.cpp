/*
 * Computes window geometry from the main window and the screen, and filters Enter for forms with
 * buttons. Placement starts from one rectangle in screen co-ordinates, which is converted only for
 * a form that sits in an MDI sub-window.
 */
#include "shell/admin_forms.h"

#include <QMdiSubWindow>
#include <algorithm>

#include "common/forms/message_helpers.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "shell/main_window.h"

namespace norvik {

QRect ufMainClientArea(TfrmMain& Main) {
  const int toolBar = Main.pnlToolBar != nullptr && Main.pnlToolBar->Visible() ? Main.pnlToolBar->Height() : 0;
  const QPoint origin = Main.ClientWidget()->mapToGlobal(QPoint(0, toolBar));
  // A client area of 800 by 600 with a 40 pixel toolbar gives 796 by 556; a very small window
  // gives 0, not a negative size.
  return {origin.x(), origin.y(), std::max(Main.ClientWidth() - 4, 0), std::max(Main.ClientHeight() - toolBar - 4, 0)};
}

void upPlaceInMainClient(TForm* Form, TfrmMain& Main) {
  QRect area = ufMainClientArea(Main);
  // A child in the main window's work area is placed in the area's co-ordinates.
  if (QMdiSubWindow* window = Form->MDISubWindow()) {
    area.moveTopLeft(window->parentWidget()->mapFromGlobal(area.topLeft()));
  }
  Form->SetPosition(poDesigned);
  Form->SetBounds(area.x(), area.y(), area.width(), area.height());
}

double ufMainScale() {
  if (Screen == nullptr || Screen->Width() <= 0) return 1.0;
  // A width of 800 gives 1.25, and 1024 or more gives 1.6.
  return std::min(Screen->Width(), 1024) / 640.0;
}

void upScaleBy(TControl& Control, int M, int D) {
  // Multiplying before the integer division keeps the fraction: 75 * 8 / 5 is 120, while 75 * (8 /
  // 5) would stay 75.
  Control.SetBounds(Control.Left(), Control.Top(), Control.Width() * M / D, Control.Height() * M / D);
  for (int i = 0; i < Control.ControlCount(); ++i) {
    TControl& child = *Control.Controls(i);
    child.SetBounds(child.Left() * M / D, child.Top() * M / D, child.Width() * M / D, child.Height() * M / D);
  }
}

void upEnterAsTabBesideButtons(TForm* Form, char& Key) {
  if (dynamic_cast<TButton*>(Form->ActiveControl()) != nullptr) return;
  upEnterAsTab(Form, Key);
}

}  // namespace norvik
