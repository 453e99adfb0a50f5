#pragma once

// Painting of report pages with Qt, and the text measure that layout uses.
// Texts are code-page bytes until they are painted or measured here.

#include <QColor>
#include <QFont>
#include <QString>
#include <string_view>

#include "platform/print/page_model.h"

class QPainter;

namespace norvik {

// The Qt font of a report control: an empty name is the report font "Times
// New Roman" (a metric-compatible font where it is missing), a size of 0 is
// 8 points; sizes are points at 96 pixels per inch.
QFont ReportFont(const TFont& font);
// Colours as paper shows them: system colours become black ink or white paper.
QColor ReportColor(TColor color);
// Code-page text as Qt text, line breaks as '\n'.
QString ReportText(std::string_view text);

// Height in report pixels that the text needs in a box of that width.
double ReportTextHeight(std::string_view text, const TFont& font, double width, bool wordWrap);
// The width of one line of text in the font, in page pixels; an estimate
// from the font's size when no application (and so no font database) runs.
double ReportTextWidth(std::string_view text, const TFont& font);

// Paints one page in report pixels: the painter's transform maps report
// pixels to the device.
void PaintReportPage(QPainter& painter, const TReportPage& page);

}  // namespace norvik
