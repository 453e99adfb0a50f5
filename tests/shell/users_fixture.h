#pragma once

// A data root for the shell's user and settings forms: the default session's
// databases "SysData" and "Norvikdbase" on a fresh folder, with tables made
// from the delivered definitions in data/ and, when asked, their delivered rows.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/rules/company_fixture.h"
#include "shell_fixture.h"
#include "support/temp_dir.h"

namespace norvik::test {

class ShellDataTest : public ShellTest {
 protected:
  ShellDataTest() {
    for (auto [name, folder] : {std::pair{"SysData", "SysData"}, std::pair{"Norvikdbase", "01"}}) {
      std::filesystem::create_directories(dir.path() / folder);
      auto* database = new TTesselDatabase(owner_.get());
      database->SetDatabaseName(name);
      database->SetDirectory(dir.file(folder));
    }
    DefaultSession().SetLockRetryCount(2);
    DefaultSession().SetLockWaitTime(1);
  }
  ~ShellDataTest() override {
    tables_.clear();
    owner_.reset();
    DefaultSession().SetActive(false);
  }

  // Creates the delivered table Name in Database and returns a closed
  // component on it; with Rows, the delivered rows of the system table or of
  // the English company data.
  enum class TRows { None, Delivered };
  TCTable& CreateTable(std::string_view Name, std::string_view Database, TRows Rows = TRows::None) {
    tables_.push_back(std::make_unique<TCTable>(nullptr));
    TCTable& table = *tables_.back();
    table.SetDatabaseName(Database);
    table.SetTableName(Name);
    CreateDeliveredTable(table, Name);
    if (Rows == TRows::Delivered) {
      table.Open();
      const seed::TTableSource* system = DeliveredData().Definition(Name);
      AppendDeliveredRows(table, system != nullptr && !system->Rows.empty() ? system->Rows
                                                                   : DeliveredRows("Engl", Name));
      table.Close();
    }
    return table;
  }

  // Every byte of the files of one folder whose names begin with Stem.
  std::string FolderBytes(std::string_view Folder, std::string_view Stem) const {
    std::string bytes;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / Folder)) {
      if (!SameText(entry.path().filename().string().substr(0, Stem.size()), Stem)) continue;
      bytes += FileBytes(entry.path());
    }
    return bytes;
  }

  TempDir dir;

 private:
  std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);
  std::vector<std::unique_ptr<TCTable>> tables_;
};

}  // namespace norvik::test
