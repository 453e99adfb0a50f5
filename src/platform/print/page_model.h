#pragma once

// The pages of a generated report. A report is laid out once into this model;
// the preview, the printer and PDF export paint it, and tests read it. A page
// holds the band instances printed on it, top to bottom, and each band
// instance the controls it printed, with their final texts (code-page bytes)
// and rectangles in page pixels (96 per inch).

#include <string>
#include <string_view>
#include <vector>

#include "platform/print/print_types.h"

namespace norvik {

struct TPrintedControl {
  std::string Name;
  TQRComponentKind Kind = TQRComponentKind::Label;
  TQRRect Rect;
  // Text controls: the text after OnPrint, its look.
  std::string Text;
  TFont Font;
  TAlignment Alignment = taLeftJustify;
  bool WordWrap = false;
  TColor Color = clWhite;
  bool Transparent = true;
  TQRFrame Frame;
  // Shapes.
  TQRShapeType Shape = qrsRectangle;
  TQRPen Pen;
  TQRBrush Brush;
};

struct TPrintedBand {
  std::string Name;
  TQRBandType BandType = rbDetail;
  TQRRect Rect;
  // Number of the main record being printed (1 for the first), 0 before it.
  int RecordNumber = 0;
  TColor Color = clWhite;
  TQRFrame Frame;
  std::vector<TPrintedControl> Controls;

  // The printed control of that name (without regard to case), or nullptr.
  const TPrintedControl* Control(std::string_view name) const;
};

struct TReportPage {
  int Number = 0;
  double Width = 0;
  double Height = 0;
  std::vector<TPrintedBand> Bands;

  // The occurrence-th instance (from 0) of the band on this page, or nullptr.
  const TPrintedBand* Band(std::string_view name, int occurrence = 0) const;
  // How many times the band printed on this page.
  int BandCount(std::string_view name) const;
};

class TPageModel {
 public:
  std::vector<TReportPage> Pages;

  int PageCount() const { return static_cast<int>(Pages.size()); }
  // Page by number (1 for the first); raises std::out_of_range.
  const TReportPage& Page(int number) const { return Pages.at(number - 1); }

  // The render log as text: one line per page, per band instance (name, kind,
  // rectangle, record number) and per printed control (name, kind, rectangle,
  // quoted text). Line breaks in texts show as \n.
  std::string Dump() const;
  // The band instances in print order, one "page:name" per line.
  std::string BandSequence() const;
};

// Name of a band kind in the render log ("PageHeader", "Detail", ...).
const char* BandTypeName(TQRBandType type);
// Name of a component kind in the render log ("Label", "DBText", ...).
const char* ComponentKindName(TQRComponentKind kind);

}  // namespace norvik
