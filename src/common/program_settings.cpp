/*
 * Keeps one settings object, built on the first call.
 */
#include "common/program_settings.h"

namespace norvik {

TProgramSettings& ProgramSettings() {
  static TProgramSettings settings;
  return settings;
}

}  // namespace norvik
