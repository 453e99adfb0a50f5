#pragma once

// The report printer: the printer, copies and paper that the next report
// output uses. The program's printer set-up writes the one program-wide
// instance (QRPrinter()); reports read it when they generate and print.

#include <string>

namespace norvik {

struct TQRPrinterSettings {
  // Empty: the system's default printer.
  std::string PrinterName;
  int Copies = 1;
  // Part pages: 0.25, 0.5 or 0.75 print on paper of letter width and that
  // fraction of 11 inches, each page drawn at 95% of the printable area;
  // 1 prints full pages on the report's own paper.
  double PageFraction = 1.0;
};

// The program-wide report printer.
TQRPrinterSettings& QRPrinter();

// Height in report pixels of a part page of the given fraction (of 11 inches).
double PartPageHeight(double pageFraction);
// Width in report pixels of part-page paper (8.5 inches).
inline constexpr double kPartPageWidth = 816.0;

}  // namespace norvik
