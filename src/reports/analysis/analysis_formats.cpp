/*
 * Turns a value into the text of a report cell. The formats fall into two groups: the money
 * formats work on Currency and use the shared report texts, the others work on double and use
 * FloatToStrF. Each ufValueText overload converts its value when the format belongs to the other
 * group, so the format decides the path, not the type the caller holds.
 */
#include "reports/analysis/analysis_formats.h"

#include <string>

#include "platform/core/conversions.h"

namespace norvik {

namespace {

constexpr int kWidePrecision = 15;
constexpr int kNarrowPrecision = 7;
constexpr int kTwoDecimals = 2;

bool MoneyFormat(TValueFormat Format) {
  return Format == TValueFormat::Amount || Format == TValueFormat::Total || Format == TValueFormat::Currency;
}

std::string FloatText(TValueFormat Format, double Value, const TReportFormats& Formats) {
  if (Value == 0) return {};
  const auto fixed = [&](int Precision) {
    return FloatToStrF(Value, TFloatFormat::ffFixed, Precision, kTwoDecimals, Formats.Locale);
  };
  const auto number = [&](int Precision, int Decimals) {
    return FloatToStrF(Value, TFloatFormat::ffNumber, Precision, Decimals, Formats.Locale);
  };
  switch (Format) {
    case TValueFormat::Quantity:
      return number(kWidePrecision, Formats.QtyDecimals);
    case TValueFormat::UnitPrice:
      return number(kWidePrecision, Formats.PriceDecimals);
    case TValueFormat::Fixed4:
      return fixed(4);
    case TValueFormat::Fixed7:
      return fixed(kNarrowPrecision);
    case TValueFormat::Fixed15:
      return fixed(kWidePrecision);
    case TValueFormat::Number2:
      return number(kWidePrecision, kTwoDecimals);
    case TValueFormat::Number27:
      return number(kNarrowPrecision, kTwoDecimals);
    default:
      return {};
  }
}

}  // namespace

std::string ufValueText(TValueFormat Format, Currency Value, const TReportFormats& Formats) {
  if (!MoneyFormat(Format)) return FloatText(Format, Value.ToDouble(), Formats);
  // A double reaches this test already rounded to money, so 0.00001 becomes 0 at four decimals and
  // gives an empty cell.
  if (Value == Currency()) return {};
  switch (Format) {
    case TValueFormat::Total:
      return ufTotalText(Value, Formats, TZeroTotal::Blank);
    case TValueFormat::Currency:
      return ufCurrencyText(Value, Formats);
    default:
      return ufLineAmountText(Value, Formats);
  }
}

std::string ufValueText(TValueFormat Format, double Value, const TReportFormats& Formats) {
  if (MoneyFormat(Format)) return ufValueText(Format, Currency::FromDouble(Value), Formats);
  return FloatText(Format, Value, Formats);
}

std::string ufKeyMarkText(std::string_view Key, int Blanks) {
  // A negative count is taken as 0, because the cast to size_t would turn it into a huge length.
  // Key A1 with 1 blank gives "<< A1 >>".
  const std::string inside(static_cast<std::size_t>(Blanks < 0 ? 0 : Blanks), ' ');
  return "<<" + inside + std::string(Key) + inside + ">>";
}

}  // namespace norvik
