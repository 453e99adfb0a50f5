/*
 * Builds the default conventions once, on first use, and shares them read-only.
 */
#include "platform/core/format_settings.h"

namespace norvik {

const TFormatSettings& DefaultFormatSettings() {
  static const TFormatSettings settings;
  return settings;
}

}  // namespace norvik
