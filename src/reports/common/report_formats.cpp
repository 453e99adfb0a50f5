/*
 * Turns amounts, quantities, prices, percentages, counts and periods into print text. The settings
 * are copied once into a TReportFormats, and the text functions that need formats take it as an
 * argument instead of reading the settings again. Currency values are formatted as Currency, while
 * doubles share one helper that blanks zero.
 */
#include "reports/common/report_formats.h"

#include <cmath>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

constexpr int kQtyPrecision = 15;
constexpr int kPercentPrecision = 7;
constexpr int kPercentDecimals = 2;

std::string FloatNumberText(double Value, int Precision, int Decimals,
                            const TReportFormats& Formats) {
  // Only an exact zero is blank: 0.001 with 2 decimals still goes through the formatting and
  // prints as "0.00".
  if (Value == 0) return {};
  return FloatToStrF(Value, TFloatFormat::ffNumber, Precision, Decimals, Formats.Locale);
}

}  // namespace

TReportFormats ufReportFormats(const TProgramSettings& Settings) {
  TReportFormats formats;
  formats.Locale = Settings.FormatSettings;
  formats.Locale.CurrencyString.clear();
  formats.CurrencyDecimals = Settings.gPrintDecimals;
  // The decimals are held twice: the functions below pass the outer member, and this copy keeps
  // the locale in agreement with it.
  formats.Locale.CurrencyDecimals = Settings.gPrintDecimals;
  formats.QtyDecimals = Settings.gDecimal;
  formats.PriceDecimals = Settings.gDecimalUP;
  formats.DateFormat = Settings.gDateFormat;
  return formats;
}

TReportFormats ufReportFormats() { return ufReportFormats(ProgramSettings()); }

std::string ufNumberText(Currency Amount, const TReportFormats& Formats) {
  return CurrToStrF(Amount, TFloatFormat::ffNumber, Formats.CurrencyDecimals, Formats.Locale);
}

std::string ufCurrencyText(Currency Amount, const TReportFormats& Formats) {
  return CurrToStrF(Amount, TFloatFormat::ffCurrency, Formats.CurrencyDecimals, Formats.Locale);
}

std::string ufLineAmountText(Currency Amount, const TReportFormats& Formats) {
  return Amount == Currency() ? std::string() : ufNumberText(Amount, Formats);
}

std::string ufTotalText(Currency Total, const TReportFormats& Formats, TZeroTotal Zero) {
  if (Total == Currency() && Zero == TZeroTotal::Blank) return {};
  // With 2 decimals and the usual English separators, -1234.5 prints as "-1,234.50", so a negative
  // total does not depend on the currency pattern for negative amounts.
  return Total < Currency() ? ufNumberText(Total, Formats) : ufCurrencyText(Total, Formats);
}

std::string ufCountText(std::int64_t Count) { return IntToStr(Count); }

std::string ufQtyText(double Qty, const TReportFormats& Formats) {
  return FloatNumberText(Qty, kQtyPrecision, Formats.QtyDecimals, Formats);
}

std::string ufPriceText(double Price, const TReportFormats& Formats) {
  return FloatNumberText(Price, kQtyPrecision, Formats.PriceDecimals, Formats);
}

std::string ufPercentText(double Percent, const TReportFormats& Formats) {
  return FloatNumberText(Percent, kPercentPrecision, kPercentDecimals, Formats);
}

Currency ufSumToCurrency(double Sum) {
  // The sum is scaled before rounding, and llround takes halves away from zero. At ten thousand
  // units to one, 12.34567 becomes 123456.7, then the raw count 123457, which is 12.3457.
  return Currency::FromRaw(static_cast<std::int64_t>(std::llround(Sum * Currency::kScale)));
}

std::string ufPeriodText(std::string_view Prefix, TDateTime FromDate, TDateTime ToDate,
                         const TReportFormats& Formats) {
  // The date's parts written in the company format; day zero is a date here
  // (a period never read), not "no date".
  const auto dateText = [&](TDateTime Date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    return ufEncodeDateText(year, month, day, Formats.DateFormat);
  };
  return std::string(Prefix) + dateText(FromDate) + " ~ " + dateText(ToDate);
}

}  // namespace norvik
