/*
 * Answers questions about languages, date formats and countries from constant tables. A date
 * format selects one row, which gives separator, mask, font and name list; where the row has a
 * null pointer for separator or mask, or NameList::System, the answer comes from the program's
 * format settings, read at the time of the call. Table texts with other than ASCII letters pass
 * from UTF-8 through Utf8ToCodePage, while system names are only joined. The name tables are
 * indexed by enumerator or number, so their order is tied to the header.
 */
#include "common/locale.h"

#include <array>

#include "common/program_settings.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// Lists written in UTF-8 here and handed out in the installation's code page,
// so the calendar shows the same letters whatever code page is installed
// (letters the code page cannot hold show as '?').
enum class NameList : std::uint8_t { L1, L2, L4, L7, L9, L11, L12, L14, L15, L17, System };

struct DateFormatRow {
  const char* Separator;  // nullptr: the system's
  const char* Mask;       // nullptr: the system's short date format
  const char* Font;       // nullptr: the Japanese Gothic face
  // Chooses the day names and the month names together.
  NameList Names;
};

constexpr const char* kTimes = "Times New Roman";

// The row position is the enumerator's value, from dfAmerican at 0 to dfUnKnown at 26. A format
// inserted in TDateFormat needs its row at the same place, otherwise the formats after it take
// their neighbours' values. It also needs a case in DateFormatOrder, which does not read the
// masks.
constexpr std::array<DateFormatRow, 27> kDateFormats{{
    {"/", "mm/dd/yyyy", kTimes, NameList::L1},       // dfAmerican
    {"/", "yy/mm/dd", kTimes, NameList::L1},         // dfANSI
    {"/", "dd/mm/yyyy", kTimes, NameList::L2},       // dfBrazil
    {"/", "dd/mm/yyyy", kTimes, NameList::L1},       // dfBritish
    {"/", "yy/mm/dd", kTimes, NameList::L4},         // dfChinese
    {"/", "dd/mm/yyyy", kTimes, NameList::L1},       // dfDMY
    {"/", "dd/mm/yyyy", kTimes, NameList::L1},       // dfEnglishCanada
    {"/", "dd/mm/yyyy", kTimes, NameList::L7},       // dfFrench
    {"/", "yy/mm/dd", kTimes, NameList::L1},         // dfFrenchCanada
    {"/", "dd/mm/yyyy", kTimes, NameList::L9},       // dfGerman
    {"/", "dd/mm/yyyy", kTimes, NameList::L1},       // dfItalian
    {"-", "yy-mm-dd", nullptr, NameList::L11},       // dfJapan
    {"/", "yy/mm/dd", kTimes, NameList::L12},        // dfKorean
    {"/", "mm/dd/yyyy", kTimes, NameList::L1},       // dfMDY
    {"/", "dd/mm/yyyy", kTimes, NameList::L14},      // dfSpanish
    {"/", "yy/mm/dd", "Arial", NameList::L15},       // dfTaiwan
    {"/", "mm/dd/yyyy", kTimes, NameList::L1},       // dfUSA
    {"-", "dd-mm-yyyy", "Heo May 1.1", NameList::L17},  // dfVietnam
    {nullptr, nullptr, kTimes, NameList::System},    // dfWin_Date
    {"/", "yy/mm/dd", kTimes, NameList::L1},         // dfYMD
    {"-", "mm-dd-yy", kTimes, NameList::L1},         // df_MDY
    {"-", "dd-mm-yyyy", kTimes, NameList::L1},       // df_DMY
    {"-", "yy-mm-dd", kTimes, NameList::L1},         // df_YMD
    {".", "mm.dd.yy", kTimes, NameList::System},     // df__MDY
    {".", "dd.mm.yy", kTimes, NameList::System},     // df__DMY
    {".", "yy.mm.dd", kTimes, NameList::System},     // df__YMD
    {nullptr, nullptr, kTimes, NameList::System},    // dfUnKnown
}};

const DateFormatRow& RowOf(TDateFormat format) {
  // The type is unsigned, so only the upper end needs a check: a value of 40 uses row 26 instead
  // of reading past the array.
  return kDateFormats[format <= dfUnKnown ? format : dfUnKnown];
}

// Both pointers are set, or both are null for NameList::System, which tells the caller to use the
// system names.
struct NameTexts {
  const char* Days;
  const char* Months;
};

NameTexts TextsOf(NameList list) {
  switch (list) {
    case NameList::L1:
      return {"SUN, MON, TUE, WED, THU, FRI, SAT",
              "January, February, March, April, May, June, July, August, September, October, "
              "November, December"};
    case NameList::L2:
      return {"B-1, B-2, B-3, B-4, B-5, B-6, B-7",
              "B-M1, B-M2, B-M3, B-M4, B-M5, B-M6, B-M7, B-M8, B-M9, B-M10, B-M11, B-M12"};
    case NameList::L4:
      // This list has no space after its commas, and the Japanese day list ends in a blank, so
      // code that splits these texts meets more than one form.
      return {"日,一,二,三,四,五,六", "一月,二月,三月,四月,五月,六月,七月,八月,九月,十月,十一月,十二月"};
    case NameList::L7:
      return {"F-1, F-2, F-3, F-4, F-5, F-6, F-7",
              "F-M1, F-M2, F-M3, F-M4, F-M5, F-M6, F-M7, F-M8, F-M9, F-M10, F-M11, F-M12"};
    case NameList::L9:
      return {"G-1, G-2, G-3, G-4, G-5, G-6, G-7",
              "G-M1, G-M2, G-M3, G-M4, G-M5, G-M6, G-M7, G-M8, G-M9, G-M10, G-M11, G-M12"};
    case NameList::L11:
      return {"日, 月, 火, 水, 木, 金, 土 ", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12"};
    case NameList::L12:
      return {"일요일, 월요일, 화요일, 수요일, 목요일, 금요일, 토요일",
              "1월, 2월, 3월, 4월, 5월, 6월, 7월, 8월, 9월, 10월, 11월, 12월"};
    case NameList::L14:
      return {"Dom, Lun, Mar, Mie, Jue, Vie, Sab",
              "Enero, Febrero, Marzo, Abril, Mayo, Junio, Julio, Agosto, Septiembre, Octubre, "
              "Noviembre, Diciembre"};
    case NameList::L15:
      return {"日, 一, 二, 三, 四, 五, 六",
              "一月, 二月, 三月, 四月, 五月, 六月, 七月, 八月, 九月, 十月, 十一月, 十二月"};
    case NameList::L17:
      // The Vietnamese font's own 8-bit letters, kept here as the letters they draw.
      return {"C.Nhật, T.Hai, T.Ba, T.Tư, T.Năm, T.Sáu, T.Bảy",
              "T.Giêng, T.Hai, T.Ba, T.Tư, T.Năm, T.Sáu, T.Bảy, T.Tám, T.Chín, T.Mười, "
              "T.Mười Một, T.Mười Hai"};
    case NameList::System:
      break;
  }
  return {nullptr, nullptr};
}

template <std::size_t N>
std::string JoinNames(const std::array<std::string, N>& names) {
  // The separator goes before each name but the first, so seven names get six separators and none
  // trails.
  std::string result;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) result += ", ";
    result += names[i];
  }
  return result;
}

const TFormatSettings& SystemSettings() { return ProgramSettings().FormatSettings; }

// One name per enumerator, in the same order. LanguageFromName compares stored names with these
// exact spellings, so changing even one letter of "Swidish" would make values stored under it
// unrecognisable.
constexpr std::array<const char*, kLanguageCount> kLanguageNames{
    "Arabic",          "Basque",           "Brazilian",          "Catalan",
    "Chinese",         "Czech",            "Danish",             "Dutch",
    "English",         "EnglishUK",        "Finnish",            "French",
    "German",          "Greek",            "Hebrew",             "Hungarian",
    "Indonesian",      "Italian",          "Japanese",           "Korean",
    "Malaysian",       "Norwegian",        "Polish",             "Portuguese",
    "Russian",         "Slovenian",        "Spanish",            "Swidish",
    "Taiwanese",       "Turkish",          "Vietnamese",         "CastellanoArgentina",
    "CastellanoChile", "CastellanoColumbia", "CastellanoGuatemal", "EspanolCostaRica",
    "EspanolMexico",   "EspanolGuatemala", "EspanolPanama",      "EnglishAustralia",
    "Others"};

// The index is the country number; the two empty names keep "Other" at 24.
constexpr std::array<const char*, 25> kCountryNames{
    "China",  "Brazil",    "France",    "Germany", "HongKong", "Indonesia", "Japan",
    "Korea",  "Malaysia",  "Mexico",    "NewZealand", "Russia", "Spain",    "Singapore",
    "Taiwan", "USA",       "Vietnam",   "Argentina", "Australia", "Chile",  "Columbia",
    "Greece", "",          "",          "Other"};

// "ＭＳ ゴシック", the Japanese name of the Gothic face.
constexpr const char* kJapaneseGothic = "ＭＳ ゴシック";

}  // namespace

TDatePartOrder DateFormatOrder(TDateFormat Format) {
  switch (Format) {
    case dfANSI:
    case dfChinese:
    case dfFrenchCanada:
    case dfJapan:
    case dfKorean:
    case dfTaiwan:
    case dfYMD:
    case df_YMD:
    case df__YMD:
      return TDatePartOrder::YMD;
    case dfBrazil:
    case dfBritish:
    case dfDMY:
    case dfEnglishCanada:
    case dfFrench:
    case dfGerman:
    case dfItalian:
    case dfSpanish:
    case dfVietnam:
    case df_DMY:
    case df__DMY:
      return TDatePartOrder::DMY;
    default:
      // Reached by the month-first formats as well as by dfWin_Date, dfUnKnown and the values
      // beyond it.
      return TDatePartOrder::MDY;
  }
}

std::string ufGetDateSeparator(TDateFormat Format) {
  const char* separator = RowOf(Format).Separator;
  return separator != nullptr ? std::string(separator)
                              : std::string(1, SystemSettings().DateSeparator);
}

std::string ufGetDateMask(TDateFormat Format) {
  const char* mask = RowOf(Format).Mask;
  return mask != nullptr ? std::string(mask) : SystemSettings().ShortDateFormat;
}

std::string ufGetDateFormatFont(TDateFormat Format) {
  const char* font = RowOf(Format).Font;
  // Of the table's rows only dfJapan has a null font. Its face name is written in full-width and
  // kana letters, whose bytes differ between UTF-8 and the code page, hence the conversion.
  return Utf8ToCodePage(font != nullptr ? font : kJapaneseGothic);
}

std::string ufGetFormatDayNames(TDateFormat Format) {
  NameTexts texts = TextsOf(RowOf(Format).Names);
  // The system fallback takes the short day names here, but ufGetFormatMonthNames takes the long
  // month names.
  return texts.Days != nullptr ? Utf8ToCodePage(texts.Days) : JoinNames(SystemSettings().ShortDayNames);
}

std::string ufGetFormatMonthNames(TDateFormat Format) {
  NameTexts texts = TextsOf(RowOf(Format).Names);
  return texts.Months != nullptr ? Utf8ToCodePage(texts.Months)
                                 : JoinNames(SystemSettings().LongMonthNames);
}

std::string ufGetDayNames(std::string_view Kind) {
  const TFormatSettings& fs = SystemSettings();
  return UpperCase(Kind) == "SHORT" ? JoinNames(fs.ShortDayNames) : JoinNames(fs.LongDayNames);
}

std::string ufGetMonthNames(std::string_view Kind) {
  const TFormatSettings& fs = SystemSettings();
  return UpperCase(Kind) == "SHORT" ? JoinNames(fs.ShortMonthNames) : JoinNames(fs.LongMonthNames);
}

// The fonts are chosen separately from the Font column of kDateFormats, so a new face for Taiwan
// or Vietnam has to be entered in both places to keep them alike.
std::string ufGetLanguageFont(TLanguages Language) {
  switch (Language) {
    case Japanese:
      return Utf8ToCodePage(kJapaneseGothic);
    case Taiwanese:
      return "Arial";
    case Vietnamese:
      return "Heo May 1.1";
    default:
      return kTimes;
  }
}

std::string ufGetCountryName(int Country) {
  // The number is a byte taken modulo 128, as the country list stored it.
  int number = ((Country % 128) + 128) % 128;
  // 143 has become 15 here and gives "USA". -1 has become 127, because 128 is added before the
  // second modulo, and so lies past the 25 names and gives an empty text.
  return number < static_cast<int>(kCountryNames.size()) ? kCountryNames[number] : "";
}

std::string LanguageName(TLanguages Language) {
  return Language < kLanguageCount ? kLanguageNames[Language] : "";
}

std::optional<TLanguages> LanguageFromName(std::string_view Name) {
  // Names are tried in enumerator order, so the loop index is the enumerator: "Swidish" is found
  // at 27. The comparison is case-sensitive, and "english" finds nothing.
  for (int i = 0; i < kLanguageCount; ++i) {
    if (Name == kLanguageNames[i]) return static_cast<TLanguages>(i);
  }
  return std::nullopt;
}

namespace {

// The array position is the list position, not the enumerator. The list is not paired with
// kListCountries: position 2 is English here but country 2, France, there.
constexpr std::array<TLanguages, 19> kListLanguages = {
    Portuguese,       Chinese,         English,          French,
    German,           Japanese,        Korean,           EnglishUK,
    EspanolMexico,    Taiwanese,       Vietnamese,       CastellanoArgentina,
    CastellanoChile,  CastellanoColumbia, Greek,         EspanolCostaRica,
    EspanolGuatemala, EspanolPanama,   EnglishAustralia};
// The values index kCountryNames. Numbers 5, 10 to 13 and 24 do not occur, and 22 and 23, which
// do, have empty names.
constexpr std::array<TCountry, 19> kListCountries = {1,  0,  2,  3,  6,  7,  8,  9,  14, 15,
                                                     16, 17, 18, 19, 20, 21, 4,  22, 23};

}  // namespace

TLanguages ufIndexToLanguage(int Index) {
  return Index >= 0 && Index < static_cast<int>(kListLanguages.size()) ? kListLanguages[Index] : English;
}

TCountry ufIndexToCountry(int Index) {
  return Index >= 0 && Index < static_cast<int>(kListCountries.size()) ? kListCountries[Index]
                                                                        : kCountryUSA;
}

TDateFormat ufIndexToDateFormat(int Index) {
  // 0 needs no case of its own, since dfAmerican is 0. The range ends at dfYMD, 19, so 20 gives
  // dfAmerican and not df_MDY.
  return Index >= 1 && Index <= 19 ? static_cast<TDateFormat>(Index) : dfAmerican;
}

}  // namespace norvik
