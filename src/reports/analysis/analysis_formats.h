#pragma once

// The value formats of the analysis reports. Every format prints a zero
// value as an empty cell; otherwise:
//   Amount     the number format with the report amount decimals;
//   Total      the currency format (no symbol) when above zero, the number
//              format when below;
//   Currency   the currency format whatever the sign;
//   Quantity   the number format, 15 significant digits, "Decimal" decimals;
//   UnitPrice  the same with the "DecimalUP" decimals;
//   Fixed4, Fixed7, Fixed15
//              fixed point without separators, two decimals, after rounding
//              to 4, 7 or 15 significant digits; a value whose integer part
//              has more digits than that prints in scientific notation;
//   Number2, Number27
//              the number format with two decimals, after rounding to 15 or
//              7 significant digits.
// Key cells of subtotal lines frame their key with "<<" and ">>", with two,
// one or no blanks between mark and key.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/currency.h"
#include "reports/common/report_formats.h"

namespace norvik {

enum class TValueFormat : std::uint8_t {
  Amount,
  Total,
  Currency,
  Quantity,
  UnitPrice,
  Fixed4,
  Fixed7,
  Fixed15,
  Number2,
  Number27,
};

// The text of an amount or a float value in Format.
std::string ufValueText(TValueFormat Format, Currency Value, const TReportFormats& Formats);
std::string ufValueText(TValueFormat Format, double Value, const TReportFormats& Formats);

// "<<" Key ">>" with Blanks (0, 1 or 2) blanks inside each mark.
std::string ufKeyMarkText(std::string_view Key, int Blanks);

}  // namespace norvik
