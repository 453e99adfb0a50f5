#pragma once

// Where the program's data lives. Everything (SysData, the company folders,
// DefData, temp, backup) lies below one data root: the ini key
// Directory/gExeDir when it is set, otherwise $XDG_DATA_HOME/norvik
// (~/.local/share/norvik). The ini file is norvik.ini beside the program,
// else $XDG_CONFIG_HOME/norvik/norvik.ini. Free of Qt: the seed tool finds the
// root the same way as the program.

#include <string>

namespace norvik {

// The places the rules look at, taken from the process environment or given
// by a test. Empty members fall back as the XDG rules say.
struct TDataRootPlaces {
  std::string ProgramDir;  // folder of the program file
  std::string ConfigHome;  // $XDG_CONFIG_HOME
  std::string DataHome;    // $XDG_DATA_HOME
  std::string Home;        // $HOME

  static TDataRootPlaces FromEnvironment(const std::string& ProgramDir);
};

// Folder names inside the data root, in their one on-disk spelling.
inline constexpr const char* kSysDataFolder = "SysData";
inline constexpr const char* kDefDataFolder = "DefData";
inline constexpr const char* kCommonDefDataFolder = "Common";
inline constexpr const char* kIdFolder = "ID";
inline constexpr const char* kTempFolder = "temp";

// The path of an existing file or folder whose name matches Path without
// regard to case, component by component; Path itself when it exists as
// written or nothing matches. Every table and folder name is looked up
// through here.
std::string ufResolveName(const std::string& Path);

// The ini file the program reads: norvik.ini beside the program when there,
// otherwise the one in the configuration folder (which need not exist).
std::string ufIniFileName(const TDataRootPlaces& Places);

// Value of Key in [Section] of an ini file (names without regard to case,
// blanks around the value trimmed); Default when the file, the section or the
// key is missing or the file cannot be read.
std::string ufReadIniString(const std::string& FileName, const std::string& Section,
                            const std::string& Key, const std::string& Default = {});

// The data root, always ending in '/': a non-empty ini value as given (a
// separator is added when it lacks one), else the XDG data folder's "norvik".
std::string ufDataRoot(const TDataRootPlaces& Places);

}  // namespace norvik
