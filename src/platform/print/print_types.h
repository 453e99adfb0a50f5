#pragma once

// Values shared by the report components, the page model and the painters:
// band kinds, frames, pens and brushes, shapes, system data kinds, and the
// unit of every report geometry (pixels at 96 per inch). Colours, fonts and
// text alignment are the forms' own, so the translator and the layout
// routines treat report controls and form controls alike.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/std_controls.h"
#include "platform/ui/ui_types.h"

namespace norvik {

// Report geometry is in logical pixels, 96 to the inch, on every output.
inline constexpr double kReportPixelsPerInch = 96.0;

enum TQRBandType : std::uint8_t {
  rbTitle,
  rbPageHeader,
  rbDetail,
  rbPageFooter,
  rbSummary,
  rbGroupHeader,
  rbGroupFooter,
  rbSubDetail,
  rbColumnHeader,
};

// Lines drawn around a band or a control.
struct TQRFrame {
  bool DrawTop = false;
  bool DrawBottom = false;
  bool DrawLeft = false;
  bool DrawRight = false;
  TColor Color = clBlack;
  int Width = 1;
  bool Any() const { return DrawTop || DrawBottom || DrawLeft || DrawRight; }
  bool operator==(const TQRFrame&) const = default;
};

enum TQRPenStyle : std::uint8_t { psSolid, psClear };
struct TQRPen {
  TColor Color = clBlack;
  int Width = 1;
  TQRPenStyle Style = psSolid;
  bool operator==(const TQRPen&) const = default;
};

enum TQRBrushStyle : std::uint8_t { bsSolid, bsClear };
struct TQRBrush {
  TColor Color = clWhite;
  TQRBrushStyle Style = bsClear;
  bool operator==(const TQRBrush&) const = default;
};

enum TQRShapeType : std::uint8_t {
  qrsRectangle,
  qrsCircle,
  qrsVertLine,
  qrsHorLine,
  qrsTopAndBottom,
  qrsRightAndLeft,
};

// What a system-data control prints after its Text.
enum TQRSysDataType : std::uint8_t {
  qrsTime,
  qrsDate,
  qrsDateTime,
  qrsPageNumber,
  qrsReportTitle,
  qrsDetailNo,
};

enum TQRCalcOperation : std::uint8_t { qrcSUM };

// What a component of a report form is, for code that walks the form's
// components (layouts, translation, column set-up).
enum class TQRComponentKind : std::uint8_t {
  Other,
  Report,
  Band,
  Group,
  DetailLink,
  Label,
  DBText,
  DBCalc,
  SysData,
  Shape,
  DataSet,
  DataSource,
};

// A rectangle in report pixels.
struct TQRRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  double Right() const { return Left + Width; }
  double Bottom() const { return Top + Height; }
  bool operator==(const TQRRect&) const = default;
};

enum TQRPrinterOrientation : std::uint8_t { poPortrait, poLandscape };

enum TQRPaperSize : std::uint8_t { qrpsLetter, qrpsLegal, qrpsA4, qrpsCustom };

class TQRBand;

// Event signatures of the report components.
using TQRReportBeforePrintEvent = std::function<void(TComponent* Sender, bool& PrintReport)>;
using TQRBandBeforePrintEvent = std::function<void(TQRBand* Sender, bool& PrintBand)>;
using TQRBandAfterPrintEvent = std::function<void(TQRBand* Sender, bool BandPrinted)>;
using TQRPrintEvent = std::function<void(TComponent* Sender, std::string& Value)>;
using TQRFilterEvent = std::function<void(bool& PrintRecord)>;

}  // namespace norvik
