#pragma once

// Folder contents as values, so that tests compare whole trees byte for byte.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace norvik::test {

// Every regular file below Folder with its bytes, by relative path.
inline std::map<std::string, std::string> FileTree(const std::filesystem::path& Folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(Folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), Folder).generic_string()] = FileBytes(entry.path());
    }
  }
  return files;
}

}  // namespace norvik::test
