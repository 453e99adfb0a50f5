#pragma once

// A data root seeded from the delivered data, as scripts/run seeds one: the
// seed is written once per test program and copied for each case. The ini
// beside the "program" names the copy, so the data module finds it as the
// program does.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/query/dataset/session.h"
#include "platform/data/component.h"
#include "seed/seed_writer.h"
#include "shell/data_module.h"
#include "shell_fixture.h"
#include "support/fixture_company.h"
#include "support/temp_dir.h"

namespace norvik::test {

inline const std::filesystem::path& SeededTemplate() { return SeededDataRoot(); }

class SeededRootTest : public ShellTest {
 protected:
  SeededRootTest() {
    std::filesystem::copy(SeededTemplate(), Root(), std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(ProgramDir());
    WriteIni(Root().string() + "/");
  }
  ~SeededRootTest() override {
    owner_.reset();
    DefaultSession().SetActive(false);
    DefaultSession().SetPrivateDir(privateDir_);
  }

 public:
  std::filesystem::path Root() const { return dir.path() / "data"; }
  std::filesystem::path ProgramDir() const { return dir.path() / "program"; }
  std::filesystem::path Company() const { return Root() / "00"; }

 protected:

  void WriteIni(const std::string& DataRoot) {
    std::ofstream(ProgramDir() / "norvik.ini") << "[Directory]\ngExeDir=" << DataRoot << "\n";
  }
  TDataRootPlaces Places() const {
    TDataRootPlaces places;
    places.ProgramDir = ProgramDir().string();
    places.Home = dir.path().string();
    return places;
  }
  // A data module on the root, not started yet.
  TdbmMain& DataModule() {
    if (!dbm_) dbm_ = new TdbmMain(owner_.get(), Places());
    return *dbm_;
  }
  // Frees the data module, so that another can use the database names.
  void FreeDataModule() {
    delete dbm_;
    dbm_ = nullptr;
    DefaultSession().SetActive(false);
  }
  TdbmMain& StartDataModule() {
    DataModule().dbmMainCreate(TOpenMode::StartUp);
    return *dbm_;
  }

  TempDir dir;

 private:
  std::string privateDir_ = DefaultSession().PrivateDir();
  std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);
  TdbmMain* dbm_ = nullptr;
};

}  // namespace norvik::test
