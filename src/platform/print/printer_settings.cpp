#include "platform/print/printer_settings.h"

#include "platform/core/currency.h"

namespace norvik {

TQRPrinterSettings& QRPrinter() {
  static TQRPrinterSettings printer;
  return printer;
}

double PartPageHeight(double pageFraction) {
  // The paper form is defined in tenths of a millimetre: fraction x 11 inches,
  // rounded half to even (698, 1397, 2096).
  const std::int64_t tenthsOfMm = Round(pageFraction * 11.0 * 254.0);
  return static_cast<double>(tenthsOfMm) * 96.0 / 254.0;
}

}  // namespace norvik
