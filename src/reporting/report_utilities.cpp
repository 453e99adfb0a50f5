/*
 * Derives fiscal answers from the program settings and the program clock, and checks or captions
 * the texts that reports show. The fiscal functions go through one helper for the first month and
 * keep no state, so a result can change between two calls when the settings or the date do. The
 * history test, the caption lookup, the date check and the chart bounds work independently of one
 * another. Bad date input leaves through a shared helper that shows the notice and clears the
 * output.
 */
#include "reporting/report_utilities.h"

#include <algorithm>

#include "common/fiscal_year.h"
#include "common/locale.h"
#include "common/notices.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

// The month arithmetic below relies on a result in 1..12. ufDataInJourhidt reads the setting
// itself, because there a month outside the range must give false instead of January.
int FirstFiscalMonth() {
  const int month = ProgramSettings().gFiscalYearStartingMonth;
  return month >= 1 && month <= 12 ? month : 1;
}

// Empty pieces are kept so that positions still match the mask: "12//98" cut at "/" gives "12", ""
// and "98". Even an empty text yields one piece.
std::vector<std::string> SplitAt(std::string_view Text, std::string_view Separator) {
  std::vector<std::string> parts;
  if (Separator.empty()) {
    parts.emplace_back(Text);
    return parts;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = Text.find(Separator, start);
    if (pos == std::string_view::npos) {
      parts.emplace_back(Text.substr(start));
      return parts;
    }
    parts.emplace_back(Text.substr(start, pos - start));
    start = pos + Separator.size();
  }
}

bool InvalidDate(std::string& Normalised) {
  ShowNotice(TNoticeKind::Message, "Invalid date input!");
  Normalised.clear();
  return false;
}

}  // namespace

// ---- Fiscal arithmetic ----

int ufCurrentFiscalYear() {
  return YearOf(ufFiscalYearStart(Date(), FirstFiscalMonth()));
}

bool ufInCurrentFiscalYear(int Month, int Year) {
  const int first = FirstFiscalMonth();
  const int fiscalYear = ufCurrentFiscalYear();
  // With April as first month and fiscal year 1998 this accepts April 1998 to March 1999. With
  // January first, the second half matches no month.
  return (Year == fiscalYear && Month >= first) || (Year == fiscalYear + 1 && Month < first);
}

int ufMonthToFiscalPeriod(int Month) {
  const int first = FirstFiscalMonth();
  if (first <= 1) return Month;
  // With April first, April gives 4 - 4 + 1 = 1 and March gives 12 - 4 + 3 + 1 = 12.
  const int period = Month >= first ? Month - first + 1 : 12 - first + Month + 1;
  return std::min(period, 12);
}

void upFiscalPeriodToMonth(int& Period, int& Year) {
  Year = ufCurrentFiscalYear();
  Period = Period + FirstFiscalMonth() - 1;
  // With April first, period 10 becomes 13, which wraps to January of the following calendar year.
  if (Period > 12) {
    Period -= 12;
    Year += 1;
  }
}

bool ufDataInJourhidt() {
  try {
    TCTable history(nullptr);
    history.SetDatabaseName(kCompanyDatabase);
    history.SetTableName("JourHidt.DB");
    if (!history.Exists()) return false;
    const int month = ProgramSettings().gFiscalYearStartingMonth;
    if (month < 1 || month > 12) return false;
    TCTable settings(nullptr);
    settings.SetDatabaseName(kCompanyDatabase);
    settings.SetTableName("SYSRSC.DB");
    const std::string closed = Trim(ufGetRsc(settings, "LastYearEndCloseDate", "RscData"));
    if (closed.empty()) return false;
    // StrToInt throws on text that is not a number; the handler below turns that into the notice
    // and false.
    return StrToInt(closed) >= ufFiscalYearStart(Date(), month);
  } catch (...) {
    ShowNotice(TNoticeKind::Message, "UsysRpt.ufDataInJourhidt error...");
    return false;
  }
}

// ---- Transaction types ----

std::string ufTranTypeCaption(std::string_view TranType, const TCaptionTranslator& Translate) {
  struct TCaption {
    std::string_view Type;
    std::string_view Caption;
  };
  static constexpr TCaption kCaptions[] = {
      {"INVOICE", "Invoice"},       {"CREDITMEMO", "Credit Memo"},
      {"RECEIVE", "Receive"},       {"AP EXPENSE", "AP EXPENSE"},
      {"DEBITMEMO", "Debit Memo"},  {"BEGBAL", "Beginning Balance"},
  };
  for (const TCaption& caption : kCaptions) {
    if (SameText(caption.Type, TranType)) {
      // Calling an empty std::function would throw, hence the test.
      return Translate ? Translate(caption.Caption) : std::string(caption.Caption);
    }
  }
  return std::string(TranType);
}

// ---- Typed dates ----

bool ufCheckDateText(std::string_view Text, std::string& Normalised) {
  const TProgramSettings& settings = ProgramSettings();
  const std::vector<std::string> mask =
      SplitAt(ufGetDateMask(settings.gDateFormat), ufGetDateSeparator(settings.gDateFormat));
  const std::vector<std::string> parts =
      SplitAt(Text, std::string(1, settings.FormatSettings.DateSeparator));
  std::string monthText, dayText, yearText;
  int month = 0, day = 0, year = 0;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const std::string part = i < parts.size() ? Trim(parts[i]) : std::string();
    const std::string letters = UpperCase(mask[i]);
    int value = 0;
    const bool wanted = letters.find_first_of("MDY") != std::string::npos;
    // A part missing from the typed text is empty here and fails the conversion, so "12/31" is
    // refused under a three-part mask.
    if (wanted && !TryStrToInt(part, value)) return InvalidDate(Normalised);
    if (letters.find('M') != std::string::npos) {
      month = value;
      monthText = part;
    } else if (letters.find('D') != std::string::npos) {
      day = value;
      dayText = part;
    } else if (letters.find('Y') != std::string::npos) {
      year = value;
      yearText = part;
    }
  }
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) return InvalidDate(Normalised);
  // Built from the typed parts, not the numbers, so leading zeros survive.
  Normalised = monthText + "/" + dayText + "/" + yearText;
  return true;
}

// ---- Chart bounds ----

double ufMaxChartValue(const std::vector<double>& Values, int Count) {
  const auto end = Values.begin() + std::clamp<std::ptrdiff_t>(Count, 0, Values.size());
  const bool positive = std::any_of(Values.begin(), end, [](double v) { return v > 0; });
  // The fallback also covers an empty range, where max_element would return an end iterator that
  // must not be dereferenced.
  return positive ? *std::max_element(Values.begin(), end) : 10;
}

double ufMinChartValue(const std::vector<double>& Values, int Count) {
  const auto end = Values.begin() + std::clamp<std::ptrdiff_t>(Count, 0, Values.size());
  const bool negative = std::any_of(Values.begin(), end, [](double v) { return v < 0; });
  // Mirrors the upper bound: 3 and 0 give -10, 3 and -2 give -2.
  return negative ? *std::min_element(Values.begin(), end) : -10;
}

void upDoNothing() {}

}  // namespace norvik
