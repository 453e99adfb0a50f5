/*
 * Each check runs a trial conversion or comparison and throws the parsed value away, so callers
 * get a yes or no without an exception; only TextToBoolean raises.
 */
#include "engine/storage/value_text.h"

#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"

namespace norvik {
namespace {

// The text must first parse as an int, and only then are the inclusive bounds compared: for a
// word, "70000" parses but fails against 65535, while "abc" fails before value is looked at.
bool IsIntegerTextInRange(std::string_view Text, std::int64_t Low, std::int64_t High) {
  int value = 0;
  return TryStrToInt(Text, value) && value >= Low && value <= High;
}

}  // namespace

bool IsValidWordText(std::string_view Text) {
  return IsIntegerTextInRange(Text, 0, 65535);
}

bool IsValidIntegerText(std::string_view Text) {
  int value = 0;
  return TryStrToInt(Text, value);
}

bool IsValidSmallIntText(std::string_view Text) {
  return IsIntegerTextInRange(Text, -32768, 32767);
}

bool IsValidBooleanText(std::string_view Text) {
  // The whole text has to match after upper-casing, so "tRuE" passes but "T" and "1" do not.
  const std::string upper = UpperCase(Text);
  return upper == "TRUE" || upper == "FALSE";
}

bool IsValidFloatText(std::string_view Text, const TFormatSettings& Settings) {
  double value = 0;
  return TryStrToFloat(Text, value, Settings);
}

bool IsValidCurrencyText(std::string_view Text, const TFormatSettings& Settings) {
  Currency value;
  return TryStrToCurr(Text, value, Settings);
}

bool IsValidDateText(std::string_view Text, const TFormatSettings& Settings) {
  TDateTime value = 0;
  return TryStrToDate(Text, value, Settings);
}

bool IsValidTimeText(std::string_view Text, const TFormatSettings& Settings) {
  TDateTime value = 0;
  return TryStrToTime(Text, value, Settings);
}

bool IsValidDateTimeText(std::string_view Text, const TFormatSettings& Settings) {
  TDateTime value = 0;
  return TryStrToDateTime(Text, value, Settings);
}

std::string BooleanText(bool B) {
  return B ? "True" : "False";
}

// Accepts the same two words as IsValidBooleanText, so text that passed that check does not raise
// here, and what BooleanText writes reads back as the same value.
bool TextToBoolean(std::string_view S) {
  const std::string upper = UpperCase(S);
  if (upper == "TRUE") return true;
  if (upper == "FALSE") return false;
  // Quotes the text as it was passed in, not the upper-cased copy.
  throw EConvertError("'" + std::string(S) + "' is not a valid boolean value");
}

}  // namespace norvik
