#pragma once

// Government uniform invoice numbers: two capital letters and eight digits,
// handed out from ranges the tax authority grants per filing period (year
// and month) and kind of form. This unit holds the number's own rules (its
// format, its successor, the four inspect-number formulas) and the ranges'
// book: IRSHD.DB, one row per period with the next number of each kind, and
// IRSDT.DB, one row per granted range. A range covers whole blocks of fifty
// numbers (start ending in 00 or 50, end in 49 or 99); its start and end
// carry the same letters, the start is not above the end, and it overlaps no
// other range of its kind.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

// ---- Numbers ----

struct TIrsNumber {
  std::string Letters;  // the first two characters
  long long Value = 0;  // the integer of the rest
  int Width = 0;        // the rest's length
};
// Two letters A-Z or a-z and a rest of digits only; nullopt otherwise.
std::optional<TIrsNumber> ufParseIrsNo(std::string_view Number);

// The number after a trimmed number: the letters stay, the rest + 1 padded
// with zeros to the rest's width (AB00000099 -> AB00000100, AB99999999 ->
// AB100000000). Empty when the rest is empty or not a whole number.
std::string ufIncIrsNo(std::string_view Number);

// The inspect number of formula 1-4 of a trimmed number (AB12345678: "36",
// "60", "06", "847"); empty when a digit or letter cannot be read.
std::string ufInspectNo(std::string_view Number, int Formula);
// The texts that explain formulas 1-4 (English; the forms translate them
// line by line).
const std::vector<std::string>& InspectFormulaTexts(int Formula);

// What is wrong with a typed invoice number, in the order the dialog tests
// it: empty, not ten characters, a first or second character that is not a
// capital letter, a rest that is not a whole number, a negative rest. Empty
// when the number is well formed.
std::string ufIrsNoFormatRefusal(std::string_view Text);

// ---- Ranges ----

// The kinds of form, by IRS_TYPE_ID "1" to "3".
inline constexpr int kIrsKinds = 3;
// The captions of the kinds when the company's "IrsType" list does not name
// all three.
inline constexpr std::array<const char*, kIrsKinds> kDefaultIrsTypes = {"Three Copies", "Two Copies", "Register"};
// The company's kind names completed with the defaults to at least three.
std::vector<std::string> ufIrsTypeNames(const std::vector<std::string>& CompanyList);

struct TIrsRange {
  std::string IrsdtId;   // empty: not stored yet
  std::string IrshdId;
  std::string TypeName;  // IRS_TYPE
  std::string TypeId;    // IRS_TYPE_ID: "1"-"3", "0" for a name not in the list
  std::string StartNum;
  std::string EndNum;
};

struct TIrsPeriod {
  std::string IrshdId;  // empty: not stored yet
  int Year = 0;         // in the company's year count
  int Month = 0;        // 0: not chosen yet
  std::array<std::string, kIrsKinds> NextNum;
  std::vector<TIrsRange> Ranges;
};

inline constexpr std::string_view kInvalidIrsNumber = "Invalid IRS Number, please enter again!";

// Why a range is refused ("" when it is accepted): its numbers' form, then
// its numbers together, then the other ranges. Period holds the range's
// period (the row itself at Index, or appended when Index is past its
// ranges); Others the ranges of the other periods.
std::string ufIrsRangeRefusal(const TIrsPeriod& Period, std::size_t Index, const std::vector<TIrsRange>& Others);

// The kind's position + 1 as text in Types ("0" when not there).
std::string ufIrsTypeId(const std::vector<std::string>& Types, std::string_view TypeName);
// A range was added: its kind's next number becomes its start when empty.
void upIrsRangeAdded(TIrsPeriod& Period, const TIrsRange& Range);
// The range at Index goes: its kind's next number is emptied when no range
// of the kind is left.
void upIrsRangeDeleted(TIrsPeriod& Period, std::size_t Index);

// The book of periods and ranges in the company tables.
class TIrsBook {
 public:
  // Every period in year-month order, with its ranges.
  static std::vector<TIrsPeriod> LoadPeriods();
  // The ranges of every period but IrshdId.
  static std::vector<TIrsRange> RangesBesides(std::string_view IrshdId);
  // Why the period cannot be saved ("" when it can): no month, a year and
  // month another period has, a refused range.
  static std::string SaveRefusal(const TIrsPeriod& Period);
  // Writes the period and its ranges in one transaction, the ranges that
  // went (DeletedRangeIds) deleted; new rows get their keys from the
  // counters. Raises when refused (the refusal's text) or when a write
  // fails (nothing is written then).
  static void Save(TIrsPeriod& Period, const std::vector<std::string>& DeletedRangeIds);
};

}  // namespace norvik
