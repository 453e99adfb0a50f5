/*
 * Computes what the scope dialogs store for a criterion, and reports refusals as data instead of
 * showing them. Kinds are trimmed and upper-cased before they select a branch, so callers may pass
 * them in any case. The generic dialog runs its edits through the type check first and only then
 * builds value, code and description; the single-value and date checks stand alone. No state is
 * kept between calls. The translation function is called without a test, so it must not be empty.
 */
#include "reporting/scope_values.h"

#include <vector>

#include "common/date_text.h"
#include "common/text_helpers.h"
#include "platform/core/conversions.h"
#include "platform/core/format_settings.h"

namespace norvik {

namespace {

std::string Is(const TTranslateText& Translate) { return Translate("is") + " "; }

// Shared by the FLOAT check and the ordering of a numeric range, so both read a number under the
// same format settings.
bool ReadNumber(std::string_view Text, double& Number) {
  return TryStrToFloat(Trim(Text), Number, DefaultFormatSettings());
}

// The items of a list edit cut at commas, each trimmed.
std::vector<std::string> ListItems(std::string Text) {
  // Each ufGetToken call takes the next item off Text, which is what ends the loop; Text is a
  // copy, so the caller's string stays whole.
  std::vector<std::string> items;
  while (!Text.empty()) items.push_back(ufGetToken(Text, ','));
  return items;
}

std::string Joined(const std::vector<std::string>& Items) {
  std::string text;
  for (const std::string& item : Items) {
    // The test stands for "not the first item", which holds because the items passed in are
    // already quoted and therefore never empty.
    if (!text.empty()) text += ',';
    text += item;
  }
  return text;
}

constexpr std::string_view kEmptyField = "Field should not be empty!";

}  // namespace

// ---- Defaults ----

TCriterionValues ufCriterionDefault(std::string_view FieldType, std::string_view FieldDesName, TDateTime Today,
                                    TDateFormat DateFormat, const TTranslateText& Translate) {
  const std::string type = UpperCase(Trim(FieldType));
  const std::string name = Translate(Trim(FieldDesName));
  TCriterionValues values;
  // The named kinds start with a concrete value and "All" unticked; only the last branch ticks it
  // again.
  values.Range = false;
  if (type == "RANKING") {
    values.ParaMemo = "15";
    values.FieldDes = Translate("Ranking") + " " + Is(Translate) + "<= 15";
  } else if (type == "YEAR") {
    int year = YearOf(Today);
    // Years are kept as the era counts them: 1998 becomes 10 for Japan and 87 for Taiwan.
    // ufCalendarYear in the analysis conversions adds the same offsets back.
    if (DateFormat == dfJapan) year -= 1988;
    if (DateFormat == dfTaiwan) year -= 1911;
    values.ParaMemo = std::to_string(year);
    values.FieldDes = Translate("Year") + " " + Is(Translate) + values.ParaMemo;
    // The only kind that sets an operator; for the others it stays unset and the row's own is not
    // written.
    values.Operator = "<>";
  } else if (type == "LEVEL") {
    values.ParaMemo = "4";
    values.FieldDes = name + " " + Is(Translate) + "<= 4";
  } else if (type == "BOX1" || type == "BOX7" || type == "BOX2" || type == "BOX8") {
    values.ParaMemo = (type == "BOX1" || type == "BOX7") ? "600" : "10";
    values.FieldDes = name + " " + Translate("threshold") + " " + Is(Translate) + ">= " + values.ParaMemo;
  } else if (type == "BOX12") {
    // A single blank, not an empty string.
    values.ParaMemo = " ";
    values.FieldDes = name;
  } else if (type == "BALANCE") {
    values.ParaMemo = "N";
    values.FieldDes = Translate("Exclude accounts with zero balance");
  } else if (type == "CURRENCY") {
    values.ParaMemo = "N";
    values.FieldDes = Translate("OK");
  } else if (type == "MONTH") {
    values.ParaMemo = std::to_string(MonthOf(Today));
    values.FieldDes = Translate("Period") + " " + Is(Translate) + values.ParaMemo;
  } else if (type == "ASOFDATE") {
    values.ParaMemo = ufDateToText(DateFormat, DateOf(Today));
    values.FieldDes = " " + Is(Translate) + values.ParaMemo;
  } else {
    // DEPT ("0", every department) and every generic kind start at "All".
    values.Range = true;
    values.ParaMemo = type == "DEPT" ? "0" : "";
  }
  return values;
}

// These values differ from the opening defaults except for DEPT: LEVEL goes from "4" to "99",
// BALANCE and CURRENCY from "N" to "Y", and MONTH from the current month to "12".
std::optional<std::string> ufAllValue(std::string_view FieldType) {
  const std::string type = UpperCase(Trim(FieldType));
  if (type == "LEVEL") return "99";
  if (type == "BALANCE" || type == "CURRENCY") return "Y";
  if (type == "MONTH") return "12";
  if (type == "DEPT") return "0";
  return std::nullopt;
}

// ---- Generic dialog ----

std::string_view ufOperatorCode(int Operator) {
  switch (Operator) {
    case soGreater: return ">";
    case soLesser: return "<";
    case soBetween: return "<>";
    case soNotBetween: return "><";
    case soFollowing: return "[]";
    case soNotFollowing: return "][";
    case soEqual: return "=";
    // An empty code is also how TGenericResult marks a refusal.
    default: return {};
  }
}

bool ufScopeTypeCheck(std::string_view Text, std::string_view Kind, std::string& Message) {
  const std::string kind = UpperCase(Trim(Kind));
  if (kind == "INTEGER") {
    int number = 0;
    if (TryStrToInt(Trim(Text), number)) return true;
    Message = "Input has to be integer!";
    return false;
  }
  if (kind == "FLOAT") {
    double number = 0;
    if (ReadNumber(Text, number)) return true;
    Message = "Input has to be a Real Number";
    return false;
  }
  // Message is left untouched here, so an unknown kind is refused silently.
  return kind == "STRING";
}

// Code is set only after every test has passed, so any earlier return counts as refused. The check
// lambda writes its text straight into the result's Message.
TGenericResult ufGenericCriterion(const TGenericEntry& Entry) {
  TGenericResult result;
  const bool text = UpperCase(Trim(Entry.Kind)) == "STRING";
  const auto check = [&](std::string_view Value) { return ufScopeTypeCheck(Value, Entry.Kind, result.Message); };
  switch (Entry.Operator) {
    case soGreater:
    case soLesser:
    case soEqual: {
      // Tested before trimming, so a numeric edit holding only blanks passes here and is refused
      // by the type check instead.
      if (Entry.First.empty()) {
        result.Message = kEmptyField;
        return result;
      }
      if (!check(Entry.First)) return result;
      const std::string value = Trim(Entry.First);
      result.ShownFirst = value;
      // For a STRING, O'Brien is stored as 'O''Brien'.
      result.Value = text ? QuotedStr(value) : value;
      result.Code = ufOperatorCode(Entry.Operator);
      result.Description = Entry.Caption + " " + result.Value;
      return result;
    }
    case soBetween:
    case soNotBetween: {
      if (Entry.First.empty() || Entry.Second.empty()) {
        result.Message = kEmptyField;
        return result;
      }
      if (!check(Entry.First) || !check(Entry.Second)) return result;
      std::string first = Entry.First;
      std::string second = Entry.Second;
      bool ascending = true;
      if (text) {
        first = Trim(first);
        second = Trim(second);
        result.ShownFirst = first;
        result.ShownSecond = second;
        // Text is ordered character by character, so "10" comes before "9"; the numeric branch
        // below compares as numbers and puts 9 first.
        ascending = first < second;
      } else {
        double a = 0;
        double b = 0;
        ReadNumber(first, a);
        ReadNumber(second, b);
        ascending = a < b;
      }
      const std::string& lo = ascending ? first : second;
      const std::string& hi = ascending ? second : first;
      // The value runs from low to high whatever the typing order, while the description keeps
      // that order: 20 and 5 are stored as "5,20" but described as 20 and 5.
      result.Value = text ? QuotedStr(lo) + "," + QuotedStr(hi) : lo + "," + hi;
      result.Code = ufOperatorCode(Entry.Operator);
      result.Description = text ? Entry.Caption + " " + QuotedStr(first) + " " + Entry.AndCaption + " " + QuotedStr(second)
                                : Entry.Caption + " " + first + " " + Entry.AndCaption + " " + second;
      return result;
    }
    case soFollowing:
    case soNotFollowing: {
      // Only the "[]" list drops empty items. For "][" they stay: a STRING list then holds '' for
      // each, and a numeric list is refused by the type check.
      const bool skipEmpty = Entry.Operator == soFollowing;
      std::vector<std::string> items;
      for (std::string& item : ListItems(Entry.First)) {
        if (skipEmpty && item.empty()) continue;
        items.push_back(std::move(item));
      }
      // A list made only of commas and blanks has nothing to keep: it is
      // refused like an empty edit rather than stored as an empty list.
      if (Entry.First.empty() || (skipEmpty && items.empty())) {
        result.Message = kEmptyField;
        return result;
      }
      for (const std::string& item : items) {
        if (!check(item)) return result;
      }
      if (text) {
        for (std::string& item : items) item = QuotedStr(item);
        result.Value = Joined(items);
      } else {
        // A numeric list is stored as typed; the trimmed items served only for checking, so "1, 2"
        // keeps its blank.
        result.Value = Entry.First;
      }
      result.Code = ufOperatorCode(Entry.Operator);
      result.Description = Entry.Caption + " " + result.Value;
      return result;
    }
    default:
      return result;
  }
}

// ---- Single-value dialog ----

TSingleValueResult ufSingleValue(std::string_view Kind, std::string_view Text, std::string_view Label,
                                 bool ReportCaller, const TTranslateText& Translate) {
  TSingleValueResult result;
  const std::string kind = UpperCase(Trim(Kind));
  const std::string typed(Text);
  const std::string invalid =
      typed + " -- " + Translate("Invalid Input") + ": " + Translate("Input should be a positive integer.");
  int number = 0;
  const bool isNumber = TryStrToInt(Trim(Text), number);
  // Must come before the general test, which would close the dialog: 0 or 13 keeps it open for
  // another try, whereas "abc" is no number and falls through to the refusal below.
  if (kind == "MONTH" && isNumber && (number < 1 || number > 12)) {
    result.Action = TSingleValueAction::StayOpen;
    result.Message =
        typed + " -- " + Translate("Invalid Month") + ": " + Translate("Month should be in between 1 and 12.");
    return result;
  }
  // Covers only text that is not a number. A number typed for BOX12 still has to be positive, so
  // "0" is refused even for a report caller.
  const bool acceptText = !isNumber && kind == "BOX12" && ReportCaller && !Trim(Text).empty();
  if (!acceptText && (!isNumber || number <= 0)) {
    // Action keeps its default here, so the dialog closes without writing.
    result.Message = invalid;
    return result;
  }
  result.Action = TSingleValueAction::Write;
  result.Value = Trim(Text);
  result.Description = std::string(Label) + " " + typed;
  return result;
}

// ---- Date dialog ----

bool ufCheckDateText(std::string& Text, TDateFormat DateFormat) {
  const std::string separator = ufGetDateSeparator(DateFormat);
  std::string rest = Trim(Text);
  std::vector<std::string> parts;
  const char sep = separator.empty() ? '/' : separator[0];
  while (!rest.empty() && parts.size() < 3) parts.push_back(ufGetToken(rest, sep));
  // Leftover text means a fourth part, so "12/31/98/1" is refused as well as "12/31".
  if (parts.size() != 3 || !rest.empty()) return false;
  int numbers[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    if (!ufIsDigits(parts[i]) || !TryStrToInt(parts[i], numbers[i])) return false;
  }
  int year = 0;
  int month = 0;
  int day = 0;
  switch (DateFormatOrder(DateFormat)) {
    case TDatePartOrder::YMD: year = numbers[0], month = numbers[1], day = numbers[2]; break;
    case TDatePartOrder::DMY: day = numbers[0], month = numbers[1], year = numbers[2]; break;
    case TDatePartOrder::MDY: month = numbers[0], day = numbers[1], year = numbers[2]; break;
  }
  TDateTime date = 0;
  // The Gregorian year serves only to test that the day exists, which matters for February 29.
  if (!TryEncodeDate(ufToGregorianYear(year, DateFormat), month, day, date)) return false;
  // Built from the numbers, so "03" becomes "3", and the year stays as typed instead of the
  // converted one.
  Text = std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
  return true;
}

}  // namespace norvik
