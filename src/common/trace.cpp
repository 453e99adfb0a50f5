#include "common/trace.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/program_settings.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

std::string ComputerName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// The data root's trace file; empty while no data root is known.
std::string TracePath() {
  std::string root = ProgramSettings().gExeDir;
  if (root.empty()) return {};
  if (root.back() != '/') root += '/';
  return root + "trace.log";
}

// Each line is appended and the file closed again, so lines written before a
// crash are on disk.
bool AppendLine(const std::string& path, const std::string& line) {
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return false;
  bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  written = std::fclose(file) == 0 && written;
  return written;
}

}  // namespace

void upWriteTrace(std::string_view Text) noexcept {
  try {
    std::string line = "[" + DateTimeToStr(Now(), ProgramSettings().FormatSettings) + " " +
                       ComputerName() + "] " + std::string(Text) + "\n";
    if (!AppendLine(TracePath(), line)) std::fputs(line.c_str(), stderr);
  } catch (...) {
    std::fputs("trace: ", stderr);
    std::fwrite(Text.data(), 1, Text.size(), stderr);
    std::fputs("\n", stderr);
  }
}

}  // namespace norvik
