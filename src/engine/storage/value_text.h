#pragma once

// Validity of value text, and the text of boolean values.

#include <string>
#include <string_view>

#include "platform/core/format_settings.h"

namespace norvik {

// True when the text converts: an integer 0..65535; a signed 32-bit integer; an integer
// -32768..32767; "TRUE" or "FALSE" in any case.
bool IsValidWordText(std::string_view Text);
bool IsValidIntegerText(std::string_view Text);
bool IsValidSmallIntText(std::string_view Text);
bool IsValidBooleanText(std::string_view Text);

// True when the text converts under the settings: a floating-point number; a currency
// number; a date, a time, a date and time in the settings' formats.
bool IsValidFloatText(std::string_view Text, const TFormatSettings& Settings);
bool IsValidCurrencyText(std::string_view Text, const TFormatSettings& Settings);
bool IsValidDateText(std::string_view Text, const TFormatSettings& Settings);
bool IsValidTimeText(std::string_view Text, const TFormatSettings& Settings);
bool IsValidDateTimeText(std::string_view Text, const TFormatSettings& Settings);

// "True" or "False".
std::string BooleanText(bool B);
// "TRUE" gives true and "FALSE" false, compared after upper-casing; any other text raises
// EConvertError "'<text>' is not a valid boolean value".
bool TextToBoolean(std::string_view S);

}  // namespace norvik
