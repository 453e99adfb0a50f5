/*
 * Works out which ini file counts and where the data root lies, from the places handed in.
 * ufDataRoot asks ufIniFileName for the file, reads one key from it through ufReadIniString and
 * falls back to the data folder when the value is empty. Only FromEnvironment reads the process
 * environment, and nothing is cached, so each call looks at the disk again.
 */
#include "shell/data_root.h"

#include <cstdlib>
#include <fstream>

#include "engine/storage/file_layer.h"
#include "engine/storage/os_env.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

// getenv returns null for an unset variable, which must not reach std::string; unset and empty
// therefore look the same to the callers.
std::string EnvironmentValue(const char* Name) {
  const char* value = std::getenv(Name);
  return value != nullptr ? value : "";
}

// An empty path stays empty, since adding the separator would turn it into "/", the root of the
// file system.
std::string WithSeparator(std::string Path) {
  if (!Path.empty() && Path.back() != '/') Path += '/';
  return Path;
}

// An XDG base folder: the variable when set to an absolute path, else the
// default below the home folder.
std::string BaseFolder(const std::string& Value, const std::string& Home, const char* Default) {
  // A relative value is ignored. With Home "/home/u" and no value, ".config/" gives
  // "/home/u/.config/".
  if (!Value.empty() && Value.front() == '/') return WithSeparator(Value);
  return WithSeparator(Home) + Default;
}

}  // namespace

TDataRootPlaces TDataRootPlaces::FromEnvironment(const std::string& ProgramDir) {
  return {ProgramDir, EnvironmentValue("XDG_CONFIG_HOME"), EnvironmentValue("XDG_DATA_HOME"),
          EnvironmentValue("HOME")};
}

std::string ufResolveName(const std::string& Path) {
  return ResolveFileName(OsEnv::Default(), Path);
}

std::string ufIniFileName(const TDataRootPlaces& Places) {
  if (!Places.ProgramDir.empty()) {
    const std::string beside = ufResolveName(WithSeparator(Places.ProgramDir) + "norvik.ini");
    if (OsEnv::Default().Exists(beside) == 0) return beside;
  }
  return BaseFolder(Places.ConfigHome, Places.Home, ".config/") + "norvik/norvik.ini";
}

std::string ufReadIniString(const std::string& FileName, const std::string& Section,
                            const std::string& Key, const std::string& Default) {
  std::ifstream in(FileName);
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    const std::string text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      // A header without its closing bracket still ends the section before it, because inSection
      // then becomes false.
      inSection = text.back() == ']' && SameText(Trim(text.substr(1, text.size() - 2)), Section);
      continue;
    }
    const std::size_t equals = text.find('=');
    if (inSection && equals != std::string::npos && SameText(Trim(text.substr(0, equals)), Key)) {
      // The first match wins, and only the first '=' splits the line: "a=b=c" gives "b=c".
      return Trim(text.substr(equals + 1));
    }
  }
  return Default;
}

std::string ufDataRoot(const TDataRootPlaces& Places) {
  // Folders are formed by appending names to the root, so it always ends in a
  // separator, also when the ini value was written without one.
  const std::string configured = ufReadIniString(ufIniFileName(Places), "Directory", "gExeDir");
  if (!configured.empty()) return WithSeparator(configured);
  return BaseFolder(Places.DataHome, Places.Home, ".local/share/") + "norvik/";
}

}  // namespace norvik
