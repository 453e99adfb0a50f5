#pragma once

// TDateTextHook: how date fields show and take their text when the program
// writes dates in its own date format instead of the format settings' short
// date format. A dataset without a hook keeps the library's behaviour.

#include <string>
#include <string_view>

#include "platform/core/date_time.h"
#include "platform/core/format_settings.h"

namespace norvik {

class TDateTextHook {
 public:
  virtual ~TDateTextHook() = default;
  // The text a date field shows for its value (never called for null).
  virtual std::string DateToText(TDateTime value, const TFormatSettings& fs) const = 0;
  // A typed text turned into the short date text of fs, which the field then
  // parses; empty when the text is not a date (the parse then rejects it).
  virtual std::string TextToSysDate(std::string_view text, const TFormatSettings& fs) const = 0;
};

}  // namespace norvik
