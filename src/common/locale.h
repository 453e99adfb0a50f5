#pragma once

// The two locale enumerations with their tables (date separator, edit mask,
// screen font, day and month names of the calendar), the country numbers and
// the system day and month names. Texts are returned in the installation's
// code page; "system" values come from the program's format settings (the
// stand-in for the workstation's regional settings).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvik {

enum TLanguages : std::uint8_t {
  Arabic,
  Basque,
  Brazilian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  EnglishUK,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Malaysian,
  Norwegian,
  Polish,
  Portuguese,
  Russian,
  Slovenian,
  Spanish,
  Swidish,
  Taiwanese,
  Turkish,
  Vietnamese,
  CastellanoArgentina,
  CastellanoChile,
  CastellanoColumbia,
  CastellanoGuatemal,
  EspanolCostaRica,
  EspanolMexico,
  EspanolGuatemala,
  EspanolPanama,
  EnglishAustralia,
  Others,
};
inline constexpr int kLanguageCount = 41;

// Any value outside dfAmerican..dfUnKnown behaves as dfUnKnown.
enum TDateFormat : std::uint8_t {
  dfAmerican,
  dfANSI,
  dfBrazil,
  dfBritish,
  dfChinese,
  dfDMY,
  dfEnglishCanada,
  dfFrench,
  dfFrenchCanada,
  dfGerman,
  dfItalian,
  dfJapan,
  dfKorean,
  dfMDY,
  dfSpanish,
  dfTaiwan,
  dfUSA,
  dfVietnam,
  dfWin_Date,
  dfYMD,
  df_MDY,
  df_DMY,
  df_YMD,
  df__MDY,
  df__DMY,
  df__YMD,
  dfUnKnown,
};

// The company's country number (0 China .. 21 Greece, 24 Other; 22 and 23 unnamed).
using TCountry = std::uint8_t;
inline constexpr TCountry kCountryJapan = 6;
inline constexpr TCountry kCountryMalaysia = 8;
inline constexpr TCountry kCountryMexico = 9;
inline constexpr TCountry kCountryTaiwan = 14;
inline constexpr TCountry kCountryUSA = 15;

// The tax mode of a country: 2 for 1, 17, 20; 0 for 7, 15, 18, 19; 3 for 16;
// 1 for every other country.
inline int ufTaxModeOfCountry(int Country) {
  switch (Country) {
    case 1: case 17: case 20: return 2;
    case 7: case 15: case 18: case 19: return 0;
    case 16: return 3;
    default: return 1;
  }
}

// The order in which a format reads and writes the three date parts.
enum class TDatePartOrder : std::uint8_t { MDY, YMD, DMY };

// Order of a format's parts; dfWin_Date (whose order is the system's) and
// values above df__YMD count as M D Y.
TDatePartOrder DateFormatOrder(TDateFormat Format);

// ---- Tables by TDateFormat ------------------------------------------------------

std::string ufGetDateSeparator(TDateFormat Format);
std::string ufGetDateMask(TDateFormat Format);
std::string ufGetDateFormatFont(TDateFormat Format);
// Seven names, Sunday first, as one stored text; twelve month names likewise.
std::string ufGetFormatDayNames(TDateFormat Format);
std::string ufGetFormatMonthNames(TDateFormat Format);

// The system day (month) names joined with ", ", Sunday (January) first: the
// short names for Kind "SHORT" (any case), else the long names.
std::string ufGetDayNames(std::string_view Kind);
std::string ufGetMonthNames(std::string_view Kind);

// ---- Languages and countries ------------------------------------------------------

std::string ufGetLanguageFont(TLanguages Language);
// The country's name; an unnamed number gives an empty text. Taken modulo 128.
std::string ufGetCountryName(int Country);

// The enumerator's name as form files and the dictionary store it
// ("English", "Swidish"); empty outside the enumeration.
std::string LanguageName(TLanguages Language);
// The language of a stored name (exact match), or none.
std::optional<TLanguages> LanguageFromName(std::string_view Name);

// ---- Positions of the company list's language, country and date-format lists ----------

// The language at a position of the 19-entry language list; English outside 0-18.
TLanguages ufIndexToLanguage(int Index);
// The country at a position of the 19-entry country list; USA outside 0-18.
TCountry ufIndexToCountry(int Index);
// The date format of the same number for 1-19, dfAmerican for anything else.
TDateFormat ufIndexToDateFormat(int Index);

}  // namespace norvik
