/*
 * Paints through the attached QPainter, turning the canvas's own colours, pen and font into Qt's
 * just before drawing. With no painter attached the drawing methods paint nothing, though the pen
 * position still moves and text can still be measured, against the application's font.
 */
#include "platform/ui/canvas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "platform/ui/control.h"
#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

QRect ToQRect(const TRect& r) {
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

}  // namespace

void TCanvas::ApplyFont() const {
  painter_->setFont(ToQFont(Font, painter_->font()));
  painter_->setPen(ToQColor(Font.Color));
}

void TCanvas::FillRect(const TRect& rect) {
  if (painter_ == nullptr) return;
  painter_->fillRect(ToQRect(rect), ToQColor(Brush.Color));
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (painter_ == nullptr) return;
  painter_->setPen(QPen(ToQColor(Pen.Color), Pen.Width));
  painter_->setBrush(ToQColor(Brush.Color));
  // Qt draws a one-pixel outline one pixel beyond the given size, so the 1 is taken off: corners 0
  // and 10 cover pixels 0 to 9.
  painter_->drawRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
}

void TCanvas::MoveTo(int X, int Y) {
  penX_ = X;
  penY_ = Y;
}

void TCanvas::LineTo(int X, int Y) {
  if (painter_ != nullptr) {
    painter_->setPen(QPen(ToQColor(Pen.Color), Pen.Width));
    painter_->drawLine(penX_, penY_, X, Y);
  }
  MoveTo(X, Y);
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  if (painter_ == nullptr) return;
  ApplyFont();
  const QFontMetrics metrics(painter_->font());
  // Y is the top of the text, while drawText expects the baseline, hence the ascent.
  painter_->drawText(X, Y + metrics.ascent(), ToQString(Text));
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const std::string& Text) {
  if (painter_ == nullptr) return;
  // The restore below undoes the clip and also the font and pen that TextOut sets.
  painter_->save();
  painter_->setClipRect(ToQRect(Rect));
  painter_->fillRect(ToQRect(Rect), ToQColor(Brush.Color));
  TextOut(X, Y, Text);
  painter_->restore();
}

int TCanvas::TextWidth(const std::string& Text) const {
  const QFont base = painter_ != nullptr ? painter_->font() : QApplication::font();
  return QFontMetrics(ToQFont(Font, base)).horizontalAdvance(ToQString(Text));
}

int TCanvas::TextHeight(const std::string& Text) const {
  const QFont base = painter_ != nullptr ? painter_->font() : QApplication::font();
  return QFontMetrics(ToQFont(Font, base)).height();
}

}  // namespace norvik
