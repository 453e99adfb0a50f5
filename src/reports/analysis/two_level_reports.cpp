/*
 * Turns a group's sums into printed figure text and finds a two-level definition by key across the
 * three report families.
 */
#include "reports/analysis/two_level_reports.h"

#include <stdexcept>

namespace norvik {

bool ufIsQuantity(TFigure Figure) { return Figure == TFigure::QtySold || Figure == TFigure::QtyReturned; }

// Actual prints its own sum, while SignedTotal is added here: sold 100 and returned -20 print as
// 80.
std::string ufFigureText(TFigure Figure, const TSoldReturned& Sums, TValueFormat AmountFormat,
                         const TReportFormats& Formats) {
  switch (Figure) {
    case TFigure::QtySold:
      return ufValueText(TValueFormat::Quantity, Sums.QtySold, Formats);
    case TFigure::QtyReturned:
      return ufValueText(TValueFormat::Quantity, Sums.QtyReturned, Formats);
    case TFigure::AmountSold:
      return ufValueText(AmountFormat, Sums.Sold, Formats);
    case TFigure::AmountReturned:
      return ufValueText(AmountFormat, Sums.Returned, Formats);
    case TFigure::Actual:
      return ufValueText(AmountFormat, Sums.Actual, Formats);
    case TFigure::SignedTotal:
      return ufValueText(AmountFormat, Sums.Sold + Sums.Returned, Formats);
  }
  return {};
}

// The loop holds pointers to the family lists, so nothing is copied and the returned reference
// points into the list itself. The first match wins.
const TTwoLevelReportDef& ufTwoLevelReportDef(std::string_view Key) {
  for (const auto* family : {&ufDetailReportDefs(), &ufPartnerReportDefs(), &ufSignedCrossReportDefs()}) {
    for (const TTwoLevelReportDef& def : *family) {
      if (def.Key == Key) return def;
    }
  }
  throw std::out_of_range("no two-level analysis " + std::string(Key));
}

}  // namespace norvik
