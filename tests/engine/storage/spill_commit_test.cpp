// Transactions larger than the captures' memory budget: their new bytes spill
// into scratch files, while the table's files keep the last commit until the
// commit applies the transaction, all or nothing, as one that never spilled.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/engine_exception.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/file_layer.h"
#include "engine/storage/journal_rows_fixture.h"
#include "engine/storage/spill_budget_scope.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

const char* const kSpillTableFiles[] = {"ROWS.DAT", "ROWS.IDX", "ROWS.BLB", "ROWS.JNL"};

class SpillCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::int32_t id = 1; id <= 30; ++id) before_[id] = TRow{id, std::string(900, char(id))};
    // Rows changed, gone and many added: far more new bytes than the budget.
    after_ = before_;
    for (std::int32_t id = 1; id <= 10; ++id) after_[id] = TRow{-id, std::string(1200, char(id + 50))};
    for (std::int32_t id = 11; id <= 15; ++id) after_.erase(id);
    for (std::int32_t id = 31; id <= 150; ++id) after_[id] = TRow{id, std::string(1500, char(id))};
    test::FaultyEnv env;
    TUser user(env, Folder());
    user.Create("ROWS");
    user.Change({}, before_);
  }

  std::string Folder() const { return dir.path().string(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> bytes;
    for (const char* name : kSpillTableFiles) {
      bytes.push_back(std::filesystem::exists(dir.file(name)) ? test::FileBytes(dir.file(name))
                                                              : std::string("(none)"));
    }
    return bytes;
  }
  void PutFiles(const std::vector<std::string>& Bytes) {
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
      std::filesystem::remove(dir.file(kSpillTableFiles[i]));
      if (Bytes[i] != "(none)") std::ofstream(dir.file(kSpillTableFiles[i]), std::ios::binary) << Bytes[i];
    }
  }
  // What a fresh opener finds.
  TModel Reopened() {
    test::FaultyEnv clean;
    TUser user(clean, Folder());
    user.Open("ROWS");
    return user.Rows().Read();
  }
  // Counts the scratch files env makes.
  static void CountScratchFiles(test::FaultyEnv& Env, int& Count) {
    Env.BeforeCreate = [&Count](const std::string& Path) {
      if (Path.ends_with(".SPL")) ++Count;
    };
  }

  test::TempDir dir;
  test::TSpillBudgetScope budget_{2048};
  TModel before_;
  TModel after_;
};

// While the transaction runs, its spilled bytes are nowhere in the table's
// files, which other processes read: they hold the last commit byte for byte.
// A rollback leaves them so; the commit brings every spilled byte in.
TEST_F(SpillCommitTest, TheFilesKeepTheLastCommitUntilTheCommitAndARollbackLeavesThem) {
  const std::vector<std::string> original = Files();
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    test::FaultyEnv env;
    int scratches = 0;
    CountScratchFiles(env, scratches);
    TUser user(env, Folder());
    user.Open("ROWS");
    user.Directory().StartTransaction();
    for (std::int32_t id = 31; id <= 150; ++id) user.Rows().Insert(id, after_[id]);
    for (std::int32_t id = 1; id <= 10; ++id) user.Rows().Update(id, after_[id]);
    for (std::int32_t id = 11; id <= 15; ++id) user.Rows().Delete(id);
    EXPECT_GT(scratches, 0) << "the transaction spilled";
    EXPECT_EQ(user.Rows().Read(), after_) << "the transaction reads its own spilled bytes";
    EXPECT_EQ(Files(), original);
    if (commit) {
      user.Directory().Commit(true);
      EXPECT_EQ(user.Rows().Read(), after_);
    } else {
      user.Directory().Rollback();
      EXPECT_EQ(user.Rows().Read(), before_);
      EXPECT_EQ(Files(), original);
    }
  }
  EXPECT_EQ(Reopened(), after_);
  // No scratch file is left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().string().ends_with(".SPL")) << entry.path();
  }
}

// A crash at every step of a transaction that spilled, its commit included,
// keeping none or part of the last write: the next opener finds the state
// before the transaction or after it, never a mixture.
TEST_F(SpillCommitTest, ACrashAtEveryStepLeavesTheStateBeforeOrAfter) {
  const std::vector<std::string> original = Files();
  int crashes = 0;
  int crashesAfterSpilling = 0;
  for (int steps = 0;; ++steps) {
    ASSERT_LT(steps, 2000);
    for (const std::size_t torn : {std::size_t{0}, std::size_t{700}}) {
      SCOPED_TRACE("crash after " + std::to_string(steps) + " steps, " + std::to_string(torn) +
                   " bytes of the last write kept");
      PutFiles(original);
      test::FaultyEnv env;
      int scratches = 0;
      CountScratchFiles(env, scratches);
      {
        TUser user(env, Folder());
        user.Open("ROWS");
        env.Steps = 0;
        env.CrashAfterSteps = steps;
        env.TornWriteBytes = torn;
        env.LoseUnflushedEntries = true;
        try {
          user.Change(before_, after_);
        } catch (const ETesselEngineError&) {
          ASSERT_TRUE(env.Crashed());
        }
      }
      if (!env.Crashed()) {
        EXPECT_EQ(Reopened(), after_);
        EXPECT_GT(crashesAfterSpilling, 10);
        return;
      }
      ++crashes;
      if (scratches > 0) ++crashesAfterSpilling;
      env.Revive();
      const TModel found = Reopened();
      ASSERT_TRUE(found == before_ || found == after_);
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ASSERT_FALSE(entry.path().string().ends_with(".SPL")) << entry.path();
      }
    }
  }
}

// A user of the folder with two tables of small records open in one session.
class TTwoTablesUser {
 public:
  static constexpr const char* kNames[2] = {"HEADS", "LINES"};
  TTwoTablesUser(OsEnv& Env, const std::string& Folder) : registry_(Env), session_(&registry_) {
    test::UseShortLockWaits(session_);
    directory_ = session_.OpenDirectory("DB", Folder);
    for (int which = 0; which < 2; ++which) {
      if (directory_->OpenTable(kNames[which], tables_[which]) != 0) throw std::runtime_error("open");
    }
  }
  ~TTwoTablesUser() {
    try {
      directory_->Rollback();
    } catch (...) {
    }
    for (TDataTable* table : tables_) {
      try {
        if (table) directory_->CloseTable(table, false);
      } catch (...) {
      }
    }
    session_.CloseDirectory(directory_);
  }
  TDataTable& Table(int Which) { return *tables_[Which]; }
  TDataDirectory& Directory() { return *directory_; }
  // The record counts of both tables.
  std::string Counts() {
    std::string counts;
    for (TDataTable* table : tables_) {
      table->BeginRead();
      counts += std::to_string(table->RecordSlotCount()) + " ";
      table->EndRead();
    }
    return counts;
  }

 private:
  TFileList registry_;
  TDataSession session_;
  TDataDirectory* directory_ = nullptr;
  TDataTable* tables_[2] = {nullptr, nullptr};
};

// A commit over two tables whose transaction spilled in both: a crash at
// every step of the commit, losing the folder entries not flushed yet, leaves
// both tables as they were or both as the transaction left them.
TEST_F(SpillCommitTest, ACrashAtEveryStepOfACommitOverTwoTablesLeavesBothOldOrBothNew) {
  const std::string folder = Folder();
  {
    TFileList registry;
    TDataSession session(&registry);
    TDataDirectory* directory = session.OpenDirectory("DB", folder);
    for (const char* name : TTwoTablesUser::kNames) {
      TDataTable* table = nullptr;
      ASSERT_EQ(directory->CreateTable(name, test::SmallTableDefinition(), {}, table), 0);
      for (int i = 0; i < 5; ++i) test::InsertValue(*table, 0);
      ASSERT_EQ(directory->CloseTable(table, false), 0);
    }
    session.CloseDirectory(directory);
  }
  test::TSpillBudgetScope tiny(256);
  std::map<std::string, std::string> original;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    original[entry.path().filename().string()] = test::FileBytes(entry.path().string());
  }
  int crashes = 0;
  for (int steps = 0;; ++steps) {
    SCOPED_TRACE("crash after " + std::to_string(steps) + " steps");
    ASSERT_LT(steps, 500);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove(entry.path());
    }
    for (const auto& [name, bytes] : original) std::ofstream(dir.file(name), std::ios::binary) << bytes;
    test::FaultyEnv env;
    env.LoseUnflushedEntries = true;
    int scratches = 0;
    CountScratchFiles(env, scratches);
    {
      TTwoTablesUser writer(env, folder);
      writer.Directory().StartTransaction();
      for (int which = 0; which < 2; ++which) {
        for (int i = 0; i < 400; ++i) test::InsertValue(writer.Table(which), 1);
      }
      env.Steps = 0;
      env.CrashAfterSteps = steps;
      try {
        writer.Directory().Commit(true);
      } catch (const ETesselEngineError&) {
        ASSERT_TRUE(env.Crashed());
      }
    }
    test::FaultyEnv clean;
    if (!env.Crashed()) {
      EXPECT_GE(scratches, 2) << "both tables spilled";
      EXPECT_EQ(TTwoTablesUser(clean, folder).Counts(), "405 405 ");
      EXPECT_GT(crashes, 5);
      return;
    }
    ++crashes;
    env.Revive();
    const std::string counts = TTwoTablesUser(clean, folder).Counts();
    EXPECT_TRUE(counts == "5 5 " || counts == "405 405 ") << counts;
  }
}

}  // namespace
}  // namespace norvik
