/*
 * Gives a test its own folder, whole-file reads and a fixed clock; the folder and the clock
 * setting end with their objects.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/core/clock.h"

namespace norvik::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvik-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so path_ is taken from pattern only afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string FileBytes(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) return {};
  std::string bytes;
  std::error_code ec;
  const auto size = std::filesystem::file_size(Path, ec);
  if (!ec) bytes.reserve(size);
  // The last block is usually short: 70000 bytes come as 65536 and 4464, and the gcount test keeps
  // the second.
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

FixedClock::FixedClock(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const local_days date{std::chrono::year(year) / month / day};
  const LocalTimePoint at = date + hours(hour) + minutes(minute) + seconds(second);
  SetClock([at] { return at; });
}

FixedClock::~FixedClock() { SetClock({}); }

}  // namespace norvik::test
