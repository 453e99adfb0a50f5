/*
 * Draws one laid-out page with Qt and measures text for the layout. Painting goes band by band,
 * first the band's fill and frame and then its controls, each as a shape or a text. Measuring and
 * painting share the same font, text conversion and alignment flags, so a height computed for
 * layout matches what is drawn later; a change to one of these helpers affects both.
 */
#include "platform/print/report_painter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/code_page.h"

namespace norvik {

namespace {

constexpr const char* kReportFontName = "Times New Roman";
constexpr int kReportFontSize = 8;

int TextFlags(TAlignment alignment, bool wordWrap) {
  int flags = Qt::AlignTop;
  switch (alignment) {
    case taLeftJustify:
      flags |= Qt::AlignLeft;
      break;
    case taRightJustify:
      flags |= Qt::AlignRight;
      break;
    case taCenter:
      flags |= Qt::AlignHCenter;
      break;
  }
  if (wordWrap) flags |= Qt::TextWordWrap;
  return flags;
}

QRectF ToQRect(const TQRRect& r) {
  return QRectF(r.Left, r.Top, r.Width, r.Height);
}

void PaintFrame(QPainter& painter, const TQRRect& r, const TQRFrame& frame) {
  // Leaves the painter's pen and brush untouched when no side is drawn.
  if (!frame.Any()) return;
  painter.setPen(QPen(ReportColor(frame.Color), frame.Width));
  painter.setBrush(Qt::NoBrush);
  if (frame.DrawTop) painter.drawLine(QPointF(r.Left, r.Top), QPointF(r.Right(), r.Top));
  if (frame.DrawBottom)
    painter.drawLine(QPointF(r.Left, r.Bottom()), QPointF(r.Right(), r.Bottom()));
  if (frame.DrawLeft) painter.drawLine(QPointF(r.Left, r.Top), QPointF(r.Left, r.Bottom()));
  if (frame.DrawRight) painter.drawLine(QPointF(r.Right(), r.Top), QPointF(r.Right(), r.Bottom()));
}

void PaintShape(QPainter& painter, const TPrintedControl& c) {
  const TQRRect& r = c.Rect;
  // A clear pen also hides the line shapes, since they consist of nothing but pen strokes.
  if (c.Pen.Style == psClear) {
    painter.setPen(Qt::NoPen);
  } else {
    painter.setPen(QPen(ReportColor(c.Pen.Color), c.Pen.Width));
  }
  // Brush styles other than solid leave the shape unfilled.
  if (c.Brush.Style == bsSolid) {
    painter.setBrush(ReportColor(c.Brush.Color));
  } else {
    painter.setBrush(Qt::NoBrush);
  }
  // The single-line shapes run through the middle of their box, not along an edge.
  const double midX = r.Left + r.Width / 2;
  const double midY = r.Top + r.Height / 2;
  switch (c.Shape) {
    case qrsRectangle:
      painter.drawRect(ToQRect(r));
      break;
    case qrsCircle:
      painter.drawEllipse(ToQRect(r));
      break;
    case qrsVertLine:
      painter.drawLine(QPointF(midX, r.Top), QPointF(midX, r.Bottom()));
      break;
    case qrsHorLine:
      painter.drawLine(QPointF(r.Left, midY), QPointF(r.Right(), midY));
      break;
    case qrsTopAndBottom:
      painter.drawLine(QPointF(r.Left, r.Top), QPointF(r.Right(), r.Top));
      painter.drawLine(QPointF(r.Left, r.Bottom()), QPointF(r.Right(), r.Bottom()));
      break;
    case qrsRightAndLeft:
      painter.drawLine(QPointF(r.Left, r.Top), QPointF(r.Left, r.Bottom()));
      painter.drawLine(QPointF(r.Right(), r.Top), QPointF(r.Right(), r.Bottom()));
      break;
  }
}

void PaintText(QPainter& painter, const TPrintedControl& c) {
  const QRectF rect = ToQRect(c.Rect);
  // The background goes first and the frame last, so the frame lies over both fill and text. An
  // empty text still gets its background and frame.
  if (!c.Transparent) painter.fillRect(rect, ReportColor(c.Color));
  if (!c.Text.empty()) {
    painter.setFont(ReportFont(c.Font));
    painter.setPen(ReportColor(c.Font.Color));
    painter.drawText(rect, TextFlags(c.Alignment, c.WordWrap), ReportText(c.Text));
  }
  PaintFrame(painter, c.Rect, c.Frame);
}

}  // namespace

QFont ReportFont(const TFont& font) {
  QFont q(font.Name.empty() ? QString(kReportFontName) : ReportText(font.Name));
  const int points = font.Size > 0 ? font.Size : kReportFontSize;
  // Sized in pixels, not points, so that the painter's scale alone decides the size on the device.
  // The default 8 points give 8 * 96 / 72 = 10.67, rounded to 11 pixels.
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
  q.setBold(font.Style.Contains(fsBold));
  q.setItalic(font.Style.Contains(fsItalic));
  q.setUnderline(font.Style.Contains(fsUnderline));
  q.setStrikeOut(font.Style.Contains(fsStrikeOut));
  return q;
}

QColor ReportColor(TColor color) {
  // The top bit marks a system colour, whose low bytes are no RGB value. The listed background
  // colours become white paper and the others black ink.
  if ((color & 0x80000000u) != 0) {
    switch (color) {
      case clWindow:
      case clBtnFace:
      case clInfoBk:
      case clHighlightText:
        return Qt::white;
      default:
        return Qt::black;
    }
  }
  // Red sits in the lowest byte: 0x0000FF gives red 255, green 0, blue 0.
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QString ReportText(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Drops the CR of a CR LF pair, as its LF follows in the next turn; a lone CR becomes a line
      // break. "a\r\nb\rc" ends as three lines.
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      lines += '\n';
    } else {
      lines += text[i];
    }
  }
  return QString::fromStdString(CodePageToUtf8(lines));
}

double ReportTextHeight(std::string_view text, const TFont& font, double width, bool wordWrap) {
  if (text.empty()) return 0;
  const QFont q = ReportFont(font);
  if (QGuiApplication::instance() == nullptr) {
    // No font database without an application: count the lines alone.
    const double lines = 1 + std::count(text.begin(), text.end(), '\n');
    // The width plays no part in this estimate. At 11 pixels a line takes 12.65, rounded up to 13,
    // so a text with one line break needs 26.
    return lines * std::ceil(q.pixelSize() * 1.15);
  }
  const QFontMetricsF metrics(q);
  const int flags = TextFlags(taLeftJustify, wordWrap);
  // The box is far taller than a text needs, so only the width limits the wrapping; a width of 0
  // or less counts as 1.
  return std::ceil(
      metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), flags, ReportText(text))
          .height());
}

double ReportTextWidth(std::string_view text, const TFont& font) {
  if (text.empty()) return 0;
  const QFont q = ReportFont(font);
  // Takes 0.6 of the font's pixel size for each byte: 10 bytes at 11 pixels make 66.
  if (QGuiApplication::instance() == nullptr) return static_cast<double>(text.size()) * q.pixelSize() * 0.6;
  return std::ceil(QFontMetricsF(q).horizontalAdvance(ReportText(text)));
}

void PaintReportPage(QPainter& painter, const TReportPage& page) {
  // Gives the caller's painter back with its own pen, brush, font and hints.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const TPrintedBand& band : page.Bands) {
    // White bands need no fill on white paper.
    if (band.Color != clWhite) painter.fillRect(ToQRect(band.Rect), ReportColor(band.Color));
    PaintFrame(painter, band.Rect, band.Frame);
    // Controls are painted in list order, so a later one covers an earlier one where they overlap.
    for (const TPrintedControl& c : band.Controls) {
      if (c.Kind == TQRComponentKind::Shape) {
        PaintShape(painter, c);
      } else {
        PaintText(painter, c);
      }
    }
  }
  painter.restore();
}

}  // namespace norvik
