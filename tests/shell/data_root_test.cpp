// The data root: the ini key, the XDG folders, and names found without regard
// to case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/data_root.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

class DataRootTest : public ::testing::Test {
 protected:
  DataRootTest() {
    for (const char* folder : {"prog", "config/norvik", "data", "home"}) {
      std::filesystem::create_directories(dir.path() / folder);
    }
    places = {dir.file("prog"), dir.file("config"), dir.file("data"), dir.file("home")};
  }

  void WriteFile(const std::string& Name, const std::string& Text) { std::ofstream(dir.file(Name)) << Text; }

  TempDir dir;
  TDataRootPlaces places;
};

TEST_F(DataRootTest, WithoutIniTheXdgDataFolder) {
  EXPECT_EQ(ufIniFileName(places), dir.file("config") + "/norvik/norvik.ini");
  EXPECT_EQ(ufDataRoot(places), dir.file("data") + "/norvik/");
  // Unset or relative XDG folders fall back below the home folder.
  places.DataHome = "";
  EXPECT_EQ(ufDataRoot(places), dir.file("home") + "/.local/share/norvik/");
  places.DataHome = "relative/data";
  places.ConfigHome = "";
  EXPECT_EQ(ufDataRoot(places), dir.file("home") + "/.local/share/norvik/");
  EXPECT_EQ(ufIniFileName(places), dir.file("home") + "/.config/norvik/norvik.ini");
}

TEST_F(DataRootTest, TheIniKeyWins) {
  struct TCase {
    const char* Ini;
    const char* Root;  // "" for the XDG folder
  };
  const TCase cases[] = {
      {"[Directory]\ngExeDir=/srv/norvik/\n", "/srv/norvik/"},
      {"[Directory]\ngExeDir=/srv/norvik\n", "/srv/norvik/"},  // the separator is added
      {"; shared\n[ directory ]\r\n  GEXEDIR =  /srv/x/  \r\n", "/srv/x/"},
      {"[Directory]\ngExeDir=\n", ""},
      {"[Other]\ngExeDir=/srv/other/\n[Directory]\nOther=1\n", ""},
      {"gExeDir=/srv/nosection/\n", ""},
  };
  for (const TCase& c : cases) {
    WriteFile("config/norvik/norvik.ini", c.Ini);
    const std::string expected = *c.Root ? c.Root : dir.file("data") + "/norvik/";
    EXPECT_EQ(ufDataRoot(places), expected) << c.Ini;
  }
  // The ini beside the program comes before the configuration folder's.
  WriteFile("prog/NORVIK.INI", "[Directory]\ngExeDir=/beside/\n");
  EXPECT_EQ(ufIniFileName(places), dir.file("prog") + "/NORVIK.INI");
  EXPECT_EQ(ufDataRoot(places), "/beside/");
  EXPECT_EQ(ufReadIniString(dir.file("missing.ini"), "Directory", "gExeDir", "dflt"), "dflt");
}

TEST_F(DataRootTest, NamesResolveWithoutRegardToCase) {
  std::filesystem::create_directories(dir.path() / "root" / "sysdata");
  WriteFile("root/sysdata/Company.DAT", "");
  EXPECT_EQ(ufResolveName(dir.file("root") + "/SysData/COMPANY.DAT"), dir.file("root") + "/sysdata/Company.DAT");
  EXPECT_EQ(ufResolveName(dir.file("root") + "/SYSDATA"), dir.file("root") + "/sysdata");
  // A name that matches nothing comes back as written.
  EXPECT_EQ(ufResolveName(dir.file("root") + "/DefData/Common"), dir.file("root") + "/DefData/Common");
}

}  // namespace
}  // namespace norvik::test
