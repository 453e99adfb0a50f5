/*
 * Sizes, colours and paints the single-line edits and draws the glyphs of the button inside them.
 * The constructors remove the frame, make the background transparent and then derive the height
 * from the font. On a paint, a focused edit first lets its base class draw, after which
 * upPaintFlatEdit adds the line; without the focus upPaintFlatEdit draws the text itself, taking
 * it from ShownText so that password characters stay masked.
 */
#include "common/forms/underlined_edit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

// The system's border height (a one-pixel line).
constexpr int kBorderHeight = 1;

// Small pictures for the buttons: dots for a drill-down, a sheet with a dark
// heading for the calendar, a keypad for the calculator.
QPixmap GlyphPixmap(const std::string& name) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  // The name is searched case-sensitively, date before calculator, so "CDATEEDIT" gets the sheet,
  // while "VELEDIT" matches neither and falls through to the dots.
  if (name.find("DATE") != std::string::npos) {
    p.drawRect(1, 2, 11, 10);
    p.fillRect(1, 2, 12, 3, Qt::black);
    for (int y = 6; y <= 10; y += 2)
      for (int x = 3; x <= 10; x += 2) p.drawPoint(x, y);
  } else if (name.find("CALC") != std::string::npos) {
    p.drawRect(2, 0, 9, 13);
    p.drawRect(4, 2, 5, 2);
    for (int y = 6; y <= 11; y += 2)
      for (int x = 4; x <= 9; x += 2) p.drawPoint(x, y);
  } else {
    for (int x = 2; x <= 10; x += 4) p.fillRect(x, 9, 2, 2, Qt::black);
  }
  return pixmap;
}

// Only the Text role changes, for all colour groups, so a background that upApplyUnderLine put in
// the same palette survives.
void SetTextColour(QWidget* widget, TColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Text, ToQColor(colour));
  widget->setPalette(palette);
}

}  // namespace

// --- TPopButton ---

TPopButton::TPopButton(TComponent* AOwner) : TSpeedButton(AOwner) {
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setIconSize(QSize(14, 14));
  SetTabStop(false);
}

void TPopButton::SetGlyphName(const std::string& value) {
  glyphName_ = value;
  setIcon(QIcon(GlyphPixmap(value)));
}

void TPopButton::Click() {
  if (OnPress) OnPress();
  TSpeedButton::Click();
}

// --- shared look ---

int ufFlatEditHeight(const QWidget* edit) {
  // With text heights of 16 for the edit and 13 for the screen font the result is 4 + 16 + 13 / 4
  // = 23; the integer division drops the remainder.
  const int own = QFontMetrics(edit->font()).height();
  const int screen = QFontMetrics(QApplication::font()).height();
  return 4 * kBorderHeight + own + std::min(screen, own) / 4;
}

std::string ufMaskedText(const std::string& Text, char PasswordChar) {
  if (PasswordChar == 0) return Text;
  // The length comes from the QString, not from the bytes of Text, so a multi-byte character does
  // not produce several password characters.
  return std::string(ToQString(Text).size(), PasswordChar);
}

void upPlaceEditButton(TControl* Edit, TControl* Button, bool Inset) {
  const int side = Edit->Height() - 2;
  // An edit 100 wide and 22 high gets a square of 20, at left 77 with Inset and at 78 without.
  const int left = Edit->Width() - Edit->Height() - (Inset ? 1 : 0);
  Button->SetBounds(left, Inset ? 1 : 0, side, side);
  Button->Invalidate();
}

void upApplyUnderLine(QLineEdit* Edit, bool UnderLine) {
  Edit->setFrame(!UnderLine);
  QPalette palette = Edit->palette();
  palette.setColor(QPalette::Base,
                   UnderLine ? QColor(Qt::transparent) : QApplication::palette().color(QPalette::Base));
  Edit->setPalette(palette);
  Edit->update();
}

void upPaintFlatEdit(QLineEdit* Edit, const std::string& Text, TColor TextColor, bool Line) {
  QPainter painter(Edit);
  const QRect client = Edit->rect();
  if (!Edit->hasFocus()) {
    painter.setFont(Edit->font());
    painter.setPen(ToQColor(TextColor));
    painter.setClipRect(client);
    painter.drawText(client, Qt::AlignLeft | Qt::AlignTop, ToQString(Text));
  }
  if (Line) {
    painter.setPen(QColor(Qt::black));
    // Coordinates start at 0, so height - 1 is the last visible row; a line drawn at height would
    // be clipped away.
    painter.drawLine(0, client.height() - 1, client.width() - 1, client.height() - 1);
  }
}

// --- TuEdit ---

TuEdit::TuEdit(TComponent* AOwner) : TEdit(AOwner) {
  SetrEnabled(true);
  upApplyUnderLine(this, true);
  SetHeight(ufFlatEditHeight(this));
}

void TuEdit::SetrEnabled(bool value) {
  rEnabled_ = value;
  SetEnabled(value);
  TFont font = Font();
  font.Color = value ? clWindowText : clGray;
  SetFont(font);
  // The palette keeps a colour once set; put the window-text colour back too.
  SetTextColour(this, font.Color);
  update();
}

std::string TuEdit::ShownText() const {
  return ufMaskedText(Text(), PasswordChar());
}

void TuEdit::paintEvent(QPaintEvent* event) {
  if (hasFocus()) TEdit::paintEvent(event);
  upPaintFlatEdit(this, ShownText(), Font().Color, true);
}

// --- TuDBEdit ---

TuDBEdit::TuDBEdit(TComponent* AOwner) : TDBEdit(AOwner) {
  upApplyUnderLine(this, true);
  SetHeight(ufFlatEditHeight(this) - 4);
}

std::string TuDBEdit::ShownText() const {
  return ufMaskedText(Text(), PasswordChar());
}

void TuDBEdit::paintEvent(QPaintEvent* event) {
  if (hasFocus()) TDBEdit::paintEvent(event);
  upPaintFlatEdit(this, ShownText(), Font().Color, true);
}

}  // namespace norvik
