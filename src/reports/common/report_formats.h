#pragma once

// The print formats every report form shares. Amounts are Currency and print
// with the currency decimals of the workstation (gCurrencyDecimals, which is
// the settings object's gPrintDecimals) in one of two forms:
//   - the number format: thousand separators, a leading minus sign;
//   - the currency format: the workstation's currency pattern with an empty
//     symbol (loading a company clears it), so a positive amount prints as
//     its digits laid out by that pattern.
// A line amount prints blank when it is zero; a total prints in the currency
// format when zero or positive and in the number format when negative, or
// blank when zero for the totals a report marks so. Quantities, unit prices
// and percentages print blank when zero, else through the float formatting
// with precision 15 (quantities with gQtyDecimals = gDecimal, prices with
// gPriceDecimals = gDecimalUP) or 7 (percentages, 2 decimals).

#include <cstdint>
#include <string>
#include <string_view>

#include "common/locale.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"

namespace norvik {

struct TProgramSettings;

struct TReportFormats {
  // Separators and currency patterns; the currency symbol is always empty.
  TFormatSettings Locale;
  int CurrencyDecimals = 2;
  int QtyDecimals = 1;
  int PriceDecimals = 1;
  TDateFormat DateFormat = dfAmerican;
};

// The formats of the loaded company: the settings object's regional settings
// without a currency symbol, gPrintDecimals, gDecimal, gDecimalUP (an empty
// "Decimal" or "DecimalUP" counts as 1) and gDateFormat.
TReportFormats ufReportFormats(const TProgramSettings& Settings);
TReportFormats ufReportFormats();

// Amount of a record: "" for zero, else the number format.
std::string ufLineAmountText(Currency Amount, const TReportFormats& Formats);
// Amount in the number format, zero included ("0.00").
std::string ufNumberText(Currency Amount, const TReportFormats& Formats);
// Amount in the currency format (the pattern for its sign, no symbol).
std::string ufCurrencyText(Currency Amount, const TReportFormats& Formats);

enum class TZeroTotal : std::uint8_t { Prints, Blank };
// Total: the currency format when zero or positive, the number format when
// negative; "" for zero with TZeroTotal::Blank.
std::string ufTotalText(Currency Total, const TReportFormats& Formats,
                        TZeroTotal Zero = TZeroTotal::Prints);
// Count of lines or checks: the integer in digits.
std::string ufCountText(std::int64_t Count);
// Quantity, unit price and percentage: "" for zero.
std::string ufQtyText(double Qty, const TReportFormats& Formats);
std::string ufPriceText(double Price, const TReportFormats& Formats);
std::string ufPercentText(double Percent, const TReportFormats& Formats);

// A sum kept as a float (ten-thousandths as a fraction) turned back into an
// exact amount: the nearest whole count of ten-thousandths.
Currency ufSumToCurrency(double Sum);

// The period label's text: Prefix (the translated "Period : ") + from +
// " ~ " + to, each date the workstation's short date text rewritten in the
// company date format. A period never read keeps zero: 30 December 1899.
std::string ufPeriodText(std::string_view Prefix, TDateTime FromDate, TDateTime ToDate,
                         const TReportFormats& Formats);

}  // namespace norvik
