/*
 * Works with government invoice numbers of two letters and a row of digits, and keeps the periods
 * and number ranges they are drawn from. The free functions parse, increment and check numbers,
 * and hold the rules a range must meet, without touching a table. TIrsBook loads periods with
 * their ranges and saves one period at a time; Save first runs SaveRefusal, which applies
 * ufIrsRangeRefusal to each range of the period. The two range-change procedures keep a period's
 * next numbers in step with its ranges in memory, and Save then writes both together.
 */
#include "documents/gov_invoice_numbers.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "common/counters.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kIrsDatabase = "Norvikdbase";

// Tests plain A to Z only, so accented letters are refused whatever the locale.
bool IrsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool IrsUpper(char C) { return C >= 'A' && C <= 'Z'; }
bool IrsDigitsOnly(std::string_view Text) {
  // Empty text is ruled out first because all_of is true for an empty range.
  return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// The integer of the number's rest, as the dialog reads it (a sign allowed).
std::optional<long long> IrsRestValue(std::string_view Number) {
  // Two characters or fewer leave no digits to read after the letters.
  if (Number.size() <= 2) return std::nullopt;
  std::int64_t value = 0;
  if (!TryStrToInt64(Number.substr(2), value)) return std::nullopt;
  return value;
}

int IrsDigit(char C) { return C - '0'; }

std::string IrsReason(std::string_view Why) { return std::string(kInvalidIrsNumber) + " " + std::string(Why); }

// Why one number of a range is refused by itself.
std::string IrsNumberRefusal(std::string_view Number, bool Start) {
  if (Number.empty()) return std::string(kInvalidIrsNumber);
  // The length is tested before the characters are read. Either letter case is accepted in a
  // range, while ufIrsNoFormatRefusal wants upper case.
  if (Number.size() < 2 || !IrsLetter(Number[0]) || !IrsLetter(Number[1]))
    return IrsReason("First two characters must be A..Z, a..z!");
  if (Number.size() != 10 || !IrsDigitsOnly(Number.substr(2))) return IrsReason("IRS Number must have 2 letters and 8 digits!");
  const std::string_view ending = Number.substr(8);
  // Ranges are made of blocks of fifty: a start ends in 00 or 50, an end in 49 or 99. AB00000050
  // to AB00000099 is one block.
  if (Start && ending != "00" && ending != "50") return IrsReason("Ending two numbers must be 00 or 50!");
  if (!Start && ending != "49" && ending != "99") return IrsReason("Ending two numbers must be 49 or 99!");
  return "";
}

bool IrsOverlap(const TIrsRange& A, const TIrsRange& B) {
  const auto a1 = ufParseIrsNo(A.StartNum), a2 = ufParseIrsNo(A.EndNum);
  const auto b1 = ufParseIrsNo(B.StartNum), b2 = ufParseIrsNo(B.EndNum);
  // Ranges that cannot be read, or that have different letters, count as not overlapping; their
  // form is checked elsewhere.
  if (!a1 || !a2 || !b1 || !b2 || !SameText(a1->Letters, b1->Letters)) return false;
  // Closed intervals overlap when each starts no later than the other ends. 0 to 49 and 50 to 99
  // do not, since 50 is above 49; 0 to 99 and 50 to 149 do.
  return a1->Value <= b2->Value && b1->Value <= a2->Value;
}

TCTable& OpenIrsTable(TCTable& Table, const char* Name, const char* Index) {
  Table.SetDatabaseName(kIrsDatabase);
  Table.SetTableName(Name);
  Table.SetIndexName(Index);
  Table.Open();
  return Table;
}

std::string IrsText(TCTable& Table, const char* Field) { return Trim(Table.FieldByName(Field)->AsString()); }

TIrsRange ReadIrsRange(TCTable& Row) {
  // The values fill TIrsRange by position, so their order has to follow the order of its members.
  return {IrsText(Row, "IRSDT_ID"), IrsText(Row, "IRSHD_ID"), IrsText(Row, "IRS_TYPE"), IrsText(Row, "IRS_TYPE_ID"),
          IrsText(Row, "START_NUM"), IrsText(Row, "END_NUM")};
}

// Carries a refusal's text out of Save as an exception, since Save returns nothing.
class EIrsRefusal : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace

// ---- Numbers ----

std::optional<TIrsNumber> ufParseIrsNo(std::string_view Number) {
  // Stricter than IrsRestValue: the rest must be digits alone, so a sign is refused. The number of
  // digits is free here; AB050 gives the letters AB, the value 50 and the width 3.
  if (Number.size() < 3 || !IrsLetter(Number[0]) || !IrsLetter(Number[1]) || !IrsDigitsOnly(Number.substr(2)))
    return std::nullopt;
  const std::optional<long long> value = IrsRestValue(Number);
  // Digits too many for a 64-bit integer end here as unreadable.
  if (!value) return std::nullopt;
  return TIrsNumber{std::string(Number.substr(0, 2)), *value, static_cast<int>(Number.size()) - 2};
}

std::string ufIncIrsNo(std::string_view Number) {
  const std::string number = Trim(Number);
  if (number.size() <= 2) return "";
  const std::optional<long long> value = IrsRestValue(number);
  if (!value) return "";
  std::string rest = std::to_string(*value + 1);
  const std::size_t width = number.size() - 2;
  // Leading zeros are lost in the integer and put back to the old width: AB00000099 becomes
  // AB00000100. When all digits are nines the result grows by one digit, so AB99999999 gives
  // AB100000000.
  if (rest.size() < width) rest.insert(0, width - rest.size(), '0');
  return number.substr(0, 2) + rest;
}

std::string ufInspectNo(std::string_view Number, int Formula) {
  const std::string number = Trim(Number);
  // All formulas need exactly eight digits; the empty result stands for a number that cannot be
  // used.
  if (number.size() != 10 || !IrsDigitsOnly(std::string_view(number).substr(2))) return "";
  int d[9] = {};
  // Digits are numbered 1 to 8 to match the formula texts, so d[1] is the third character of the
  // number.
  for (int i = 1; i <= 8; ++i) d[i] = IrsDigit(number[static_cast<std::size_t>(i + 1)]);
  switch (Formula) {
    case 1:
      // The plain sum is not reduced: AB12345678 gives 36.
      return std::to_string(d[1] + d[2] + d[3] + d[4] + d[5] + d[6] + d[7] + d[8]);
    case 2:
      // Odd places first, then even places, keeping the last digit of each sum. AB12345678 gives
      // 16 and 20, so the result is "60".
      return std::to_string((d[1] + d[3] + d[5] + d[7]) % 10) + std::to_string((d[2] + d[4] + d[6] + d[8]) % 10);
    case 3:
      // First half, then second half: AB12345678 gives 10 and 26, so the result is "06". Joining
      // them as text keeps the leading zero.
      return std::to_string((d[1] + d[2] + d[3] + d[4]) % 10) + std::to_string((d[5] + d[6] + d[7] + d[8]) % 10);
    case 4: {
      if (!IrsLetter(number[0]) || !IrsLetter(number[1])) return "";
      // 65 is the code of A, so A counts 0 and Z counts 25; upper-casing makes ab and AB give the
      // same result.
      const long long l1 = std::toupper(static_cast<unsigned char>(number[0])) - 65;
      const long long l2 = std::toupper(static_cast<unsigned char>(number[1])) - 65;
      const std::optional<long long> rest = IrsRestValue(number);
      if (!rest) return "";
      // For AB12345678 this is 0 * 127 + 1 * 23 + 12345678 = 12345701, and the remainder by 997 is
      // 847. The result is not padded, so it can have one to three digits.
      return std::to_string((l1 * 127 + l2 * 23 + *rest) % 997);
    }
    default:
      return "";
  }
}

const std::vector<std::string>& InspectFormulaTexts(int Formula) {
  static const std::vector<std::string> kTexts[] = {
      {"Sum of all 8 numbers from IRS NO."},
      {"Sum No. 1, 3, 5, 7 of the IRS No., get the one's number.",
       "Sum No. 2, 4, 6, 8 of the IRS No., get the one's number.", "Show these two numbers."},
      {"Sum No. 1, 2, 3, 4 of the IRS No., get the one's number.",
       "Sum No. 5, 6, 7, 8 of the IRS No., get the one's number.", "Show these two numbers."},
      {"(The sequence Number of first English letter(A=0, B=1, C=2, ... ,Z=25)*127",
       "+The sequence of second English letter*23+The remaining 8 numbers)/997.", "Get the remainder."}};
  static const std::vector<std::string> kNone;
  // The lists are static, so the returned reference stays valid after the call; an unknown formula
  // gets an empty list.
  return Formula >= 1 && Formula <= 4 ? kTexts[Formula - 1] : kNone;
}

std::string ufIrsNoFormatRefusal(std::string_view Text) {
  const std::string number = Trim(Text);
  if (number.empty()) return "Please Enter IRS No!";
  // The length test comes before the letters are indexed, and it makes sure that eight characters
  // follow them.
  if (number.size() != 10) return "IRS No must have 2 characters and 8 digits!";
  if (!IrsUpper(number[0])) return "First Char. is not in English UpperCase Letter.";
  if (!IrsUpper(number[1])) return "Second Char. is not in English UpperCase Letter.";
  const std::optional<long long> value = IrsRestValue(number);
  if (!value) return "IRS No must have 8 Numeric Number!";
  // A sign can get this far because the rest is read as an integer: AB-1234567 has ten characters
  // and gives -1234567.
  if (*value < 0) return "Please Enter Positive IRS No.";
  return "";
}

// ---- Ranges ----

std::vector<std::string> ufIrsTypeNames(const std::vector<std::string>& CompanyList) {
  std::vector<std::string> names = CompanyList;
  // Company names keep their places and the defaults fill only the places after them. A list with
  // one name keeps it as kind 1 and takes the default names from kind 2 on.
  for (std::size_t i = names.size(); i < kDefaultIrsTypes.size(); ++i) names.emplace_back(kDefaultIrsTypes[i]);
  return names;
}

std::string ufIrsTypeId(const std::vector<std::string>& Types, std::string_view TypeName) {
  for (std::size_t i = 0; i < Types.size(); ++i) {
    // The id is the position counted from 1, so the order of the list matters; the first match
    // wins, and "0" stands for an unknown name.
    if (SameText(Types[i], Trim(TypeName))) return std::to_string(i + 1);
  }
  return "0";
}

std::string ufIrsRangeRefusal(const TIrsPeriod& Period, std::size_t Index, const std::vector<TIrsRange>& Others) {
  // Index must name a range of the period, since at() throws when it does not.
  const TIrsRange& range = Period.Ranges.at(Index);
  // The same number in the same field under the same kind of this period.
  for (std::size_t i = 0; i < Period.Ranges.size(); ++i) {
    const TIrsRange& other = Period.Ranges[i];
    if (i == Index || other.TypeId != range.TypeId) continue;
    // Blank numbers are not compared, so two unfinished rows are not reported as duplicates of
    // each other.
    if ((!range.StartNum.empty() && SameText(other.StartNum, range.StartNum)) ||
        (!range.EndNum.empty() && SameText(other.EndNum, range.EndNum)))
      return IrsReason("Duplicated IRS Number!");
  }
  // Both ends must pass their own test before the steps below, which take the parsed values
  // without checking that the parse succeeded.
  if (std::string refusal = IrsNumberRefusal(range.StartNum, true); !refusal.empty()) return refusal;
  if (std::string refusal = IrsNumberRefusal(range.EndNum, false); !refusal.empty()) return refusal;
  if (!SameText(range.StartNum.substr(0, 2), range.EndNum.substr(0, 2)))
    return IrsReason("Start and end numbers must have the same letters!");
  // A range from AB00000100 to AB00000049 has valid endings but runs backwards, and is refused
  // here.
  if (ufParseIrsNo(range.StartNum)->Value > ufParseIrsNo(range.EndNum)->Value)
    return IrsReason("The start number must not be greater than the end number!");
  // Only ranges of the same kind are compared; different kinds may use the same numbers.
  auto overlaps = [&](const TIrsRange& Other) { return Other.TypeId == range.TypeId && IrsOverlap(range, Other); };
  for (std::size_t i = 0; i < Period.Ranges.size(); ++i) {
    if (i != Index && overlaps(Period.Ranges[i])) return IrsReason("The range overlaps another range!");
  }
  for (const TIrsRange& other : Others) {
    // Stored ranges of this same period are skipped, because the edited ones in Period have
    // already been compared and may replace them.
    if (other.IrshdId != Period.IrshdId && overlaps(other)) return IrsReason("The range overlaps another range!");
  }
  return "";
}

void upIrsRangeAdded(TIrsPeriod& Period, const TIrsRange& Range) {
  int kind = 0;
  if (!TryStrToInt(Range.TypeId, kind) || kind < 1 || kind > kIrsKinds) return;
  std::string& next = Period.NextNum[static_cast<std::size_t>(kind - 1)];
  // A next number already set is left alone, so adding a second range does not move the count. An
  // empty one, as after the last range is used up, takes the start of the new range.
  if (next.empty()) next = Range.StartNum;
}

void upIrsRangeDeleted(TIrsPeriod& Period, std::size_t Index) {
  if (Index >= Period.Ranges.size()) return;
  // Copied, not referenced, because the erase below shifts the later ranges into this place.
  const std::string typeId = Period.Ranges[Index].TypeId;
  Period.Ranges.erase(Period.Ranges.begin() + static_cast<std::ptrdiff_t>(Index));
  int kind = 0;
  if (!TryStrToInt(typeId, kind) || kind < 1 || kind > kIrsKinds) return;
  const bool left = std::any_of(Period.Ranges.begin(), Period.Ranges.end(),
                                [&](const TIrsRange& Range) { return Range.TypeId == typeId; });
  // The next number is cleared only when the kind has no range left; while another remains, it
  // keeps its value.
  if (!left) Period.NextNum[static_cast<std::size_t>(kind - 1)].clear();
}

// ---- The book ----

std::vector<TIrsPeriod> TIrsBook::LoadPeriods() {
  std::vector<TIrsPeriod> periods;
  TCTable headers(nullptr), ranges(nullptr);
  OpenIrsTable(headers, "IRSHD.DB", "cpYearMonth");
  OpenIrsTable(ranges, "IRSDT.DB", "IRSHD_ID");
  // Periods come out in the order of the year and month index. For each one the range table is
  // narrowed to its key, so a single open table serves all periods.
  for (headers.First(); !headers.Eof(); headers.Next()) {
    TIrsPeriod period;
    period.IrshdId = IrsText(headers, "IRSHD_ID");
    period.Year = headers.FieldByName("YEAR")->AsInteger();
    period.Month = headers.FieldByName("MONTH")->AsInteger();
    for (int kind = 0; kind < kIrsKinds; ++kind) {
      // The columns count kinds from 1 and the array from 0, so NEXT_NUM_1 goes to element 0.
      period.NextNum[static_cast<std::size_t>(kind)] = IrsText(headers, ("NEXT_NUM_" + std::to_string(kind + 1)).c_str());
    }
    ranges.SetRange({Variant(period.IrshdId)}, {Variant(period.IrshdId)});
    for (ranges.First(); !ranges.Eof(); ranges.Next()) period.Ranges.push_back(ReadIrsRange(ranges));
    periods.push_back(std::move(period));
  }
  ranges.Close();
  headers.Close();
  return periods;
}

std::vector<TIrsRange> TIrsBook::RangesBesides(std::string_view IrshdId) {
  std::vector<TIrsRange> found;
  TCTable ranges(nullptr);
  OpenIrsTable(ranges, "IRSDT.DB", "");
  for (ranges.First(); !ranges.Eof(); ranges.Next()) {
    // Reads the whole table; with the empty key of a new period, each stored range that has a
    // period key is returned.
    if (IrsText(ranges, "IRSHD_ID") != IrshdId) found.push_back(ReadIrsRange(ranges));
  }
  ranges.Close();
  return found;
}

std::string TIrsBook::SaveRefusal(const TIrsPeriod& Period) {
  if (Period.Month < 1 || Period.Month > 12) return "Please input month!";
  for (const TIrsPeriod& other : LoadPeriods()) {
    // A year and month may belong to one period only. The period's own stored row is left out by
    // key, so saving it again is allowed.
    if (other.IrshdId != Period.IrshdId && other.Year == Period.Year && other.Month == Period.Month)
      return "This record already exist, please enter new value!";
  }
  const std::vector<TIrsRange> others = RangesBesides(Period.IrshdId);
  for (std::size_t i = 0; i < Period.Ranges.size(); ++i) {
    if (std::string refusal = ufIrsRangeRefusal(Period, i, others); !refusal.empty()) return refusal;
  }
  return "";
}

void TIrsBook::Save(TIrsPeriod& Period, const std::vector<std::string>& DeletedRangeIds) {
  // The checks run before any table is opened for writing, and a refusal reaches the caller as an
  // exception with Period unchanged.
  if (std::string refusal = SaveRefusal(Period); !refusal.empty()) throw EIrsRefusal(refusal);
  TCTable headers(nullptr), ranges(nullptr), ids(nullptr);
  OpenIrsTable(headers, "IRSHD.DB", "");
  OpenIrsTable(ranges, "IRSDT.DB", "");
  ids.SetDatabaseName(kIdDatabaseName);
  ids.SetTableName("ID.DB");
  // Work is done on a copy, so a failed save does not leave the caller's period with keys that
  // were never stored.
  TIrsPeriod saved = Period;
  try {
    // Keys are drawn first: the counters are of the id database.
    if (saved.IrshdId.empty()) saved.IrshdId = ufGetNextNo(ids, "IRSHD_ID");
    for (TIrsRange& range : saved.Ranges) {
      if (range.IrsdtId.empty()) range.IrsdtId = ufGetNextNo(ids, "IRSDT_ID");
      // Each range is tied to the period here, since a new period had no key until just above.
      range.IrshdId = saved.IrshdId;
    }
    upRunInTransaction(*headers.Database(), [&] {
      // Whether the key is found decides between changing a row and adding one, so new and
      // existing periods share the same path.
      if (headers.Locate("IRSHD_ID", Variant(saved.IrshdId), {})) {
        headers.Edit();
      } else {
        headers.Append();
        headers.FieldByName("IRSHD_ID")->SetAsString(saved.IrshdId);
      }
      headers.FieldByName("YEAR")->SetAsInteger(saved.Year);
      headers.FieldByName("MONTH")->SetAsInteger(saved.Month);
      for (int kind = 0; kind < kIrsKinds; ++kind) {
        headers.FieldByName("NEXT_NUM_" + std::to_string(kind + 1))->SetAsString(saved.NextNum[static_cast<std::size_t>(kind)]);
      }
      headers.Post();
      for (const std::string& id : DeletedRangeIds) {
        // Deletions come before the ranges are written. A blank id, as of a range that was never
        // stored, or one no longer in the table is passed over.
        if (!id.empty() && ranges.Locate("IRSDT_ID", Variant(id), {})) ranges.Delete();
      }
      for (const TIrsRange& range : saved.Ranges) {
        if (ranges.Locate("IRSDT_ID", Variant(range.IrsdtId), {})) {
          ranges.Edit();
        } else {
          ranges.Append();
          ranges.FieldByName("IRSDT_ID")->SetAsString(range.IrsdtId);
        }
        ranges.FieldByName("IRSHD_ID")->SetAsString(range.IrshdId);
        ranges.FieldByName("IRS_TYPE")->SetAsString(range.TypeName);
        ranges.FieldByName("IRS_TYPE_ID")->SetAsString(range.TypeId);
        ranges.FieldByName("START_NUM")->SetAsString(range.StartNum);
        ranges.FieldByName("END_NUM")->SetAsString(range.EndNum);
        ranges.Post();
      }
    });
  } catch (...) {
    for (TCTable* table : {&headers, &ranges}) {
      // A row left in edit or insert state is cancelled before its table is closed; the exception
      // is then passed on unchanged to the caller.
      if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
      table->Close();
    }
    throw;
  }
  headers.Close();
  ranges.Close();
  // Reached only after the transaction has succeeded; it hands the new period and range keys back,
  // so the next save changes these rows instead of adding them again.
  Period = saved;
}

}  // namespace norvik
