#include "engine/storage/table_journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/blob_file.h"
#include "engine/storage/btree.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_file_fixture.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/engine_exception.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/journal_rows_fixture.h"
#include "engine/storage/key_encoding.h"
#include "engine/support/btree_checker.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::EngineErrorOf;
using test::FileBytes;

std::string BlobOf(std::mt19937& Random, std::int32_t Id) {
  const std::size_t sizes[] = {0, 1, 100, 494, 495, 1500, 5000};
  std::string bytes(sizes[Random() % std::size(sizes)], '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(Id * 7 + i);
  return bytes;
}

// The next state: a few inserts, updates and deletes.
TModel Mutate(const TModel& From, std::mt19937& Random, std::int32_t& NextId) {
  TModel to = From;
  const int changes = 1 + static_cast<int>(Random() % 4);
  for (int i = 0; i < changes; ++i) {
    const unsigned kind = Random() % 3;
    if (kind == 0 || to.empty()) {
      const std::int32_t id = NextId++;
      to[id] = TRow{static_cast<std::int32_t>(Random() % 1000), BlobOf(Random, id)};
    } else {
      auto it = std::next(to.begin(), static_cast<long>(Random() % to.size()));
      if (kind == 1) {
        it->second = TRow{static_cast<std::int32_t>(Random() % 1000), BlobOf(Random, it->first)};
      } else {
        to.erase(it);
      }
    }
  }
  return to;
}

const char* const kTableFiles[] = {"ROWS.DAT", "ROWS.IDX", "ROWS.BLB"};

class TableJournalTest : public ::testing::Test {
 protected:
  std::vector<std::string> Files() const {
    std::vector<std::string> bytes;
    for (const char* name : kTableFiles) bytes.push_back(FileBytes(dir.file(name)));
    return bytes;
  }
  void PutFiles(const std::vector<std::string>& Bytes) {
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
      std::filesystem::remove(dir.file(kTableFiles[i]));
      std::ofstream(dir.file(kTableFiles[i]), std::ios::binary) << Bytes[i];
    }
    std::filesystem::remove(dir.file("ROWS.JNL"));
  }
  // What a fresh opener finds.
  TModel Reopened() {
    test::FaultyEnv clean;
    TUser user(clean, dir.path().string());
    user.Open("ROWS");
    TModel rows = user.Rows().Read();
    EXPECT_FALSE(test::HoldsJournal(dir.file("ROWS.JNL")));
    return rows;
  }

  test::TempDir dir;
};

// The checksum stored in journals is CRC-32: the standard check value, and a
// byte-at-a-time reference over every length and alignment up to a few blocks.
TEST(JournalChecksumTest, IsCrc32AtEveryLengthAndAlignment) {
  const std::string check = "123456789";
  EXPECT_EQ(JournalChecksum(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()),
            0xCBF43926u);
  EXPECT_EQ(JournalChecksum(nullptr, 0), 0u);
  const auto reference = [](const std::uint8_t* Data, std::size_t Length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < Length; ++i) {
      crc ^= Data[i];
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
  };
  std::mt19937 random(20261214);
  std::vector<std::uint8_t> bytes(300);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t length = 0; length + offset <= bytes.size(); ++length) {
      ASSERT_EQ(JournalChecksum(bytes.data() + offset, length),
                reference(bytes.data() + offset, length))
          << "offset " << offset << ", length " << length;
    }
  }
}

TEST_F(TableJournalTest, EveryFailedWriteOfACommitLeavesTheStateBeforeOrAfter) {
  std::mt19937 random(7);
  std::int32_t nextId = 1;
  TModel before;
  {
    test::FaultyEnv env;
    TUser user(env, dir.path().string());
    user.Create("ROWS");
    for (int i = 0; i < 3; ++i) {
      TModel next = Mutate(before, random, nextId);
      user.Change(before, next);
      before = next;
    }
  }
  // Inserts, updates and deletes with BLOBs over several pages and blocks.
  TModel after = before;
  for (int i = 0; i < 3; ++i) after = Mutate(after, random, nextId);
  const std::vector<std::string> original = Files();

  bool committed = false;
  int rolledBack = 0;
  int replayedAtOpen = 0;
  for (int n = 0; !committed && n < 200; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    PutFiles(original);
    {
      test::FaultyEnv env;
      TUser user(env, dir.path().string());
      user.Open("ROWS");
      env.FailWritesAfter = env.Writes + n;
      const auto code = EngineErrorOf([&] { user.Change(before, after); });
      committed = code == 0;
      if (!committed) {
        EXPECT_EQ(code, 9218);
        EXPECT_TRUE(user.Table().InTransaction()) << "the transaction stays for the rollback";
        if (test::HoldsJournal(dir.file("ROWS.JNL"))) ++replayedAtOpen;
        env.FailWritesAfter = -1;
        user.Directory().Rollback();
      }
    }
    const TModel found = Reopened();
    if (committed) {
      EXPECT_EQ(found, after);
    } else {
      EXPECT_EQ(found, before);
      if (found == before && Files() == original) ++rolledBack;
      EXPECT_EQ(Files(), original) << "a failed commit leaves the files byte for byte";
    }
  }
  EXPECT_TRUE(committed);
  EXPECT_GT(rolledBack, 3);
  EXPECT_GT(replayedAtOpen, 0) << "some failures must come while the files are written";
}

TEST_F(TableJournalTest, CrashesAtRandomPointsLeaveACommittedState) {
  std::mt19937 random(20240611);
  std::int32_t nextId = 1;
  test::FaultyEnv env;
  {
    TUser user(env, dir.path().string());
    user.Create("ROWS");
  }
  TModel committed;
  int crashes = 0;
  int journalsLeft = 0;
  int transactions = 0;
  while (transactions < 200) {
    auto user = std::make_unique<TUser>(env, dir.path().string());
    user->Open("ROWS");
    EXPECT_EQ(user->Rows().Read(), committed);
    env.Steps = 0;
    env.CrashAfterSteps = static_cast<int>(random() % 60);
    env.TornWriteBytes = random() % 2 ? 0 : 1 + random() % 600;
    TModel next = committed;
    try {
      for (; transactions < 200; ++transactions) {
        next = Mutate(committed, random, nextId);
        user->Change(committed, next);
        committed = next;
      }
    } catch (const ETesselEngineError&) {
      ASSERT_TRUE(env.Crashed());
    }
    if (!env.Crashed()) break;
    ++crashes;
    // The process is gone: what it still tries to write reaches nothing.
    user.reset();
    env.Revive();
    if (test::HoldsJournal(dir.file("ROWS.JNL"))) ++journalsLeft;
    if (random() % 2) {
      // The repair itself may be cut short; the next one finishes it.
      env.Steps = 0;
      env.CrashAfterSteps = static_cast<int>(random() % 6);
      env.TornWriteBytes = 0;
      try {
        TUser repairer(env, dir.path().string());
        repairer.Open("ROWS");
      } catch (const ETesselEngineError&) {
      }
      env.Crash();
      env.Revive();
    }
    {
      // The next opener finds one of the two states the transaction stood between.
      test::FaultyEnv clean;
      TUser opener(clean, dir.path().string());
      opener.Open("ROWS");
      const TModel found = opener.Rows().Read();
      ASSERT_TRUE(found == committed || found == next) << "after crash " << crashes;
      committed = found;
    }
    ++transactions;
  }
  EXPECT_GT(crashes, 40);
  EXPECT_GT(journalsLeft, 5) << "crashes must also come while the files are written";
}

// A change outside a transaction larger than the caches: every existing row's
// BLOB rewritten in place and many rows added, so that the caches give up
// changed blocks, pages and records before the write-back.
struct TOverflowingChange {
  TModel Before;
  TModel After;
  TOverflowingChange() {
    for (std::int32_t id = 1; id <= 40; ++id) Before[id] = TRow{id, std::string(1500, char(id))};
    After = Before;
    for (auto& [id, row] : After) row = TRow{-id, std::string(1500, char(id + 100))};
    for (std::int32_t id = 41; id <= 400; ++id) After[id] = TRow{id, std::string(1500, char(id))};
  }
};

TEST_F(TableJournalTest, AChangeOutsideATransactionThatOverflowsTheCachesIsAllOrNone) {
  const TOverflowingChange change;
  {
    test::FaultyEnv env;
    TUser user(env, dir.path().string());
    user.Create("ROWS");
    user.Change({}, change.Before);
  }
  const std::vector<std::string> original = Files();

  // Each write of the change fails in turn: the journal's, then the files'.
  bool committed = false;
  int failures = 0;
  for (int n = 0; !committed && n < 400; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " fails");
    PutFiles(original);
    {
      test::FaultyEnv env;
      TUser user(env, dir.path().string());
      user.Open("ROWS");
      env.FailOneWrite = env.Writes + n;
      const auto code = EngineErrorOf([&] { user.ChangeUnderWriteLock(change.Before, change.After); });
      committed = code == 0;
      if (!committed) {
        ++failures;
        EXPECT_EQ(code, 9218);
        EXPECT_FALSE(user.Table().WriteLockHeld());
      }
    }
    if (committed) {
      EXPECT_EQ(Reopened(), change.After);
    } else {
      EXPECT_EQ(Reopened(), change.Before);
      EXPECT_EQ(Files(), original) << "a failed change leaves the files byte for byte";
    }
  }
  EXPECT_TRUE(committed);
  EXPECT_GT(failures, 2);

  // A crash at each step of the change: the next opener finds the state
  // before or after it, never a mix.
  int crashes = 0;
  for (int steps = 0;; ++steps) {
    SCOPED_TRACE("crash after " + std::to_string(steps) + " steps");
    PutFiles(original);
    test::FaultyEnv env;
    {
      TUser user(env, dir.path().string());
      user.Open("ROWS");
      env.Steps = 0;
      env.CrashAfterSteps = steps;
      try {
        user.ChangeUnderWriteLock(change.Before, change.After);
      } catch (const ETesselEngineError&) {
        ASSERT_TRUE(env.Crashed());
      }
    }
    if (!env.Crashed()) {
      EXPECT_EQ(Reopened(), change.After);
      break;
    }
    ++crashes;
    env.Revive();
    const TModel found = Reopened();
    EXPECT_TRUE(found == change.Before || found == change.After);
    ASSERT_LT(steps, 400);
  }
  EXPECT_GT(crashes, 2);
}

TEST_F(TableJournalTest, TornOrForeignJournalsAreDiscardedAndCompleteOnesReplayed) {
  test::FaultyEnv env;
  std::vector<std::string> before;
  {
    TUser user(env, dir.path().string());
    user.Create("ROWS");
    user.Change({}, {{1, TRow{5, "abc"}}});
    before = Files();
  }
  // A commit whose journal is complete but whose file writes were cut short.
  {
    TUser user(env, dir.path().string());
    user.Open("ROWS");
    env.FailWritesAfter = env.Writes + 2;  // the journal goes out, then one file write
    env.FailDeletes = true;               // and the rollback cannot clear it
    EXPECT_EQ(EngineErrorOf([&] { user.Change({{1, TRow{5, "abc"}}}, {{1, TRow{6, "x"}}, {2, TRow{7, std::string(3000, 'y')}}}); }), 9218);
    env.FailWritesAfter = -1;
    env.FailDeletes = false;
  }
  ASSERT_TRUE(std::filesystem::exists(dir.file("ROWS.JNL")));
  const std::string journal = FileBytes(dir.file("ROWS.JNL"));
  EXPECT_EQ(Reopened(), (TModel{{1, TRow{5, "abc"}}}));
  EXPECT_EQ(Files(), before);

  // Damaged journals: the files were never touched, the journal just goes.
  struct Case {
    const char* What;
    std::string Bytes;
  };
  std::string badChecksum = journal;
  badChecksum[60] ^= 1;
  std::string hugeOffset = journal;
  std::memset(&hugeOffset[52], 0x7F, 8);
  const Case cases[] = {
      {"without its commit mark", journal.substr(0, journal.size() - 16)},
      {"cut in the middle", journal.substr(0, journal.size() / 2)},
      {"with a changed byte", badChecksum},
      {"with a damaged offset", hugeOffset},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::ofstream(dir.file("ROWS.JNL"), std::ios::binary) << c.Bytes;
    EXPECT_EQ(Reopened(), (TModel{{1, TRow{5, "abc"}}}));
    EXPECT_EQ(Files(), before);
  }

  // A journal that is a symbolic link is never followed. (A file without a
  // whole header holds no journal and stays for the next commit.)
  std::filesystem::remove(dir.file("ROWS.JNL"));
  const std::string victim = dir.file("VICTIM");
  std::ofstream(victim, std::ios::binary) << journal;
  std::filesystem::create_symlink(victim, dir.file("ROWS.JNL"));
  {
    test::FaultyEnv clean;
    TUser user(clean, dir.path().string());
    TDataTable* table = nullptr;
    EXPECT_EQ(EngineErrorOf([&] {
                user.Directory().OpenTable("ROWS", table);
              }),
              9218);
  }
  EXPECT_EQ(FileBytes(victim), journal);
  std::filesystem::remove(dir.file("ROWS.JNL"));
  EXPECT_EQ(Files(), before);
}

TEST_F(TableJournalTest, AJournalLeftBehindGoesWithItsTable) {
  const std::string folder = dir.path().string();
  test::FaultyEnv env;
  {
    TUser user(env, folder);
    user.Create("ROWS");
    user.Change({}, {{1, TRow{5, "abc"}}});
    env.FailWritesAfter = env.Writes + 2;
    EXPECT_EQ(EngineErrorOf([&] { user.Change({{1, TRow{5, "abc"}}}, {{1, TRow{6, "x"}}}); }),
              9218);
    env.FailWritesAfter = -1;
  }
  ASSERT_TRUE(std::filesystem::exists(dir.file("ROWS.JNL")));
  const std::string journal = FileBytes(dir.file("ROWS.JNL"));
  // Renamed, the table takes its journal along.
  {
    TUser user(env, folder);
    ASSERT_EQ(user.Directory().RenameTable("ROWS", "MOVED", {}), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("ROWS.JNL")));
  ASSERT_TRUE(std::filesystem::exists(dir.file("MOVED.JNL")));
  // Deleted, it takes it into the grave: a new table of that name starts clean.
  {
    TUser user(env, folder);
    ASSERT_EQ(user.Directory().DeleteTable("MOVED", false), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("MOVED.JNL")));
    std::ofstream(dir.file("ROWS.JNL"), std::ios::binary) << journal;
    user.Create("ROWS");
    EXPECT_FALSE(test::HoldsJournal(dir.file("ROWS.JNL")));
    user.Change({}, {{2, TRow{9, "new"}}});
  }
  EXPECT_EQ(Reopened(), (TModel{{2, TRow{9, "new"}}}));
}

TModel Rows(std::int32_t First, std::int32_t Last, std::int32_t N) {
  TModel rows;
  for (std::int32_t id = First; id <= Last; ++id) {
    rows[id] = TRow{N + id, std::string(static_cast<std::size_t>(300 * (id % 7)), char('a' + id % 26))};
  }
  return rows;
}

TEST_F(TableJournalTest, AWriteAfterAnotherProcessesChangeResynchronisesInsteadOfFailing) {
  const std::string folder = dir.path().string();
  const TModel first = Rows(1, 40, 0);
  test::FaultyEnv env;
  TUser user(env, folder);
  user.Create("ROWS");
  user.Change({}, first);
  TDataCursor cursor(&user.Directory());
  cursor.SetTableName("ROWS");
  cursor.Open();
  TRowWriter writer(user.Table(), &cursor);
  // This process has read the table and holds its pages, records and blocks.
  user.Table().BeginRead();
  EXPECT_EQ(writer.Read(), first);
  user.Table().EndRead();

  // Another process then rewrites BLOBs, deletes rows and adds many more.
  TModel second = Rows(1, 20, 1000);
  for (const auto& [id, row] : Rows(41, 160, 0)) second[id] = row;
  test::ForkedProcess other([&](test::StepChannel& Channel) {
    Channel.Receive();
    try {
      test::FaultyEnv otherEnv;
      TUser otherUser(otherEnv, folder);
      otherUser.Open("ROWS");
      otherUser.Change(first, second);
      Channel.Send("ok");
    } catch (const ETesselEngineError& error) {
      Channel.Send("error " + std::to_string(error.ErrorCode()));
    }
  });
  ASSERT_EQ(other.Ask("go"), "ok");

  // This process's write finds the change when it takes the write lock.
  const TRow mine{77, std::string(2000, 'm')};
  const auto code = EngineErrorOf([&] {
    user.Table().BeginWrite();
    writer.Insert(500, mine);
    user.Table().FlushBuffers({.ForceHeaders = {true, true, true}});
    user.Table().EndWrite();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(other.Wait(), 0);
  second[500] = mine;
  user.Table().BeginRead();
  EXPECT_EQ(writer.Read(), second);
  user.Table().EndRead();
  cursor.Close(false);
  EXPECT_EQ(Reopened(), second);
}

TEST_F(TableJournalTest, AReaderReplaysAJournalLeftByAProcessThatDiedWhileApplyingIt) {
  const std::string folder = dir.path().string();
  const TModel before = Rows(1, 12, 0);
  const TModel after = Rows(5, 30, 500);
  {
    test::FaultyEnv env;
    TUser user(env, folder);
    user.Create("ROWS");
    user.Change({}, before);
  }
  const std::vector<std::string> original = Files();
  int journalsLeft = 0;
  for (int writes = 2; writes < 40; writes += 2) {
    SCOPED_TRACE("the other process dies after " + std::to_string(writes) + " writes");
    PutFiles(original);
    test::FaultyEnv env;
    TUser reader(env, folder);
    reader.Open("ROWS");
    // The other process writes its journal and part of the files, fails to
    // put them back and dies with its journal on disk.
    test::ForkedProcess other([&](test::StepChannel& Channel) {
      Channel.Receive();
      test::FaultyEnv otherEnv;
      TUser otherUser(otherEnv, folder);
      otherUser.Open("ROWS");
      otherEnv.FailWritesAfter = otherEnv.Writes + writes;
      otherEnv.FailDeletes = true;
      otherEnv.KeepJournals = true;
      const auto code = EngineErrorOf([&] { otherUser.Change(before, after); });
      Channel.Send(code == 0 ? "committed"
                   : test::HoldsJournal(dir.file("ROWS.JNL")) ? "journal" : "clean");
      ::_exit(0);
    });
    const std::string outcome = other.Ask("go");
    EXPECT_EQ(other.Wait(), 0);
    ASSERT_NE(outcome, "committed") << "a commit whose journal cannot go reports its failure";
    if (outcome == "journal") ++journalsLeft;
    TModel found;
    const auto code = EngineErrorOf([&] {
      reader.Table().BeginRead();
      found = reader.Rows().Read();
      reader.Table().EndRead();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(found, before);
    EXPECT_FALSE(test::HoldsJournal(dir.file("ROWS.JNL")));
  }
  EXPECT_GT(journalsLeft, 10);
}

TEST_F(TableJournalTest, AReaderThatCannotWriteSeesTheStateBeforeACommitCutShort) {
  const std::string folder = dir.path().string();
  const TModel before = Rows(1, 3, 0);
  const TModel after = Rows(2, 40, 500);
  {
    test::FaultyEnv env;
    TUser user(env, folder);
    user.Create("ROWS");
    user.Change({}, before);
  }
  const std::vector<std::string> original = Files();
  int halfApplied = 0;
  for (int writes = 1; writes < 40; writes += 3) {
    SCOPED_TRACE("the commit fails after " + std::to_string(writes) + " writes");
    PutFiles(original);
    {
      // The commit fails part-way and cannot put the files back.
      test::FaultyEnv env;
      TUser writer(env, folder);
      writer.Open("ROWS");
      env.FailWritesAfter = env.Writes + writes;
      env.FailDeletes = true;
      env.KeepJournals = true;
      EXPECT_EQ(EngineErrorOf([&] { writer.Change(before, after); }), 9218);
      env.FailWritesAfter = -1;
      env.FailDeletes = false;
      env.KeepJournals = false;
    }
    if (!test::HoldsJournal(dir.file("ROWS.JNL"))) continue;
    const std::vector<std::string> left = Files();
    if (left != original) ++halfApplied;
    {
      test::FaultyEnv readOnly;
      readOnly.ReadOnlyFiles = true;
      TUser reader(readOnly, folder);
      reader.Open("ROWS");
      EXPECT_TRUE(reader.Table().FilesReadOnly());
      reader.Table().BeginRead();
      EXPECT_EQ(reader.Rows().Read(), before);
      reader.Table().EndRead();
    }
    EXPECT_EQ(Files(), left) << "a reader that cannot write changes nothing";
    EXPECT_TRUE(test::HoldsJournal(dir.file("ROWS.JNL")));
    // The next writer replays the journal: the same state.
    EXPECT_EQ(Reopened(), before);
    EXPECT_EQ(Files(), original);
  }
  EXPECT_GT(halfApplied, 1);
}

TEST_F(TableJournalTest, AJournalBeingWrittenUnderAnotherProcesssWriteLockIsLeftAlone) {
  const std::string folder = dir.path().string();
  {
    test::FaultyEnv env;
    TUser user(env, folder);
    user.Create("ROWS");
    user.Change({}, Rows(1, 3, 0));
  }
  const std::string half = "NVKJRNL1 half written";
  test::ForkedProcess other([&](test::StepChannel& Channel) {
    test::FaultyEnv otherEnv;
    TUser otherUser(otherEnv, folder);
    otherUser.Open("ROWS");
    otherUser.Table().BeginWrite();
    std::ofstream(dir.file("ROWS.JNL"), std::ios::binary) << half;
    Channel.Send("writing");
    Channel.Receive();
    std::filesystem::remove(dir.file("ROWS.JNL"));
    otherUser.Table().EndWrite();
    Channel.Send("done");
  });
  ASSERT_EQ(other.Receive(), "writing");
  {
    test::FaultyEnv env;
    TUser user(env, folder);
    TDataTable* table = nullptr;
    // Neither an opener nor a reader may take the journal for a torn one: a
    // journal without a whole header was never flushed, so no file was
    // touched and there is nothing to recover or delete; the reader waits
    // for the write lock instead.
    const int code = EngineErrorOf([&] {
      user.Directory().OpenTable("ROWS", table);
      user.Directory().CloseTable(table, false);
    });
    EXPECT_TRUE(code == 0 || code == kGeneralLockFailure) << code;
    EXPECT_EQ(FileBytes(dir.file("ROWS.JNL")), half);
  }
  EXPECT_EQ(other.Ask("finish"), "done");
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(Reopened(), Rows(1, 3, 0));
}

// Counts the folder entries made and removed and the folder flushes.
class TEntryCountingEnv : public test::FaultyEnv {
 public:
  int Creates = 0;
  int Deletes = 0;
  int FolderFlushes = 0;
  int Open(const std::string& Path, const OsOpenFlags& Flags, int& Descriptor) override {
    if (Flags.Create && OsEnv::Default().Exists(Path) != 0) ++Creates;
    return test::FaultyEnv::Open(Path, Flags, Descriptor);
  }
  int Delete(const std::string& Path) override {
    ++Deletes;
    return test::FaultyEnv::Delete(Path);
  }
  int FlushDirectory(const std::string& Path) override {
    ++FolderFlushes;
    return test::FaultyEnv::FlushDirectory(Path);
  }
};

TEST_F(TableJournalTest, LaterCommitsWriteOverTheEmptiedJournalAndATornOneNeverBringsBackAnOlder) {
  const std::string folder = dir.path().string();
  const TModel first = Rows(1, 4, 0);
  const TModel second = Rows(1, 4, 100);
  const TModel third = Rows(1, 4, 200);
  {
    TEntryCountingEnv env;
    TUser user(env, folder);
    user.Create("ROWS");
    user.Change({}, first);
    user.Change(first, second);
    // The journal file stays, emptied, for the next commit of the table.
    ASSERT_TRUE(std::filesystem::exists(dir.file("ROWS.JNL")));
    EXPECT_FALSE(test::HoldsJournal(dir.file("ROWS.JNL")));
    env.Creates = env.Deletes = env.FolderFlushes = 0;
    const int flushes = env.Flushes;
    user.Change(second, first);
    EXPECT_EQ(env.Creates, 0);
    EXPECT_EQ(env.Deletes, 0);
    EXPECT_EQ(env.FolderFlushes, 0);
    // The journal, the changed files, the emptied journal.
    EXPECT_LE(env.Flushes - flushes, 4);
    user.Change(first, second);
  }
  // The journal file now holds the emptied journal of the change from first
  // to second, laid out as the next one will be. A crash at each step of the
  // change to third, keeping part of the last write: the next opener finds
  // second or third, never first.
  const std::vector<std::string> original = Files();
  const std::string emptied = FileBytes(dir.file("ROWS.JNL"));
  int crashes = 0;
  for (int steps = 0;; ++steps) {
    ASSERT_LT(steps, 200);
    for (const std::size_t torn : {std::size_t{0}, std::size_t{20}, std::size_t{48}, std::size_t{64},
                                   std::size_t{300}, std::size_t{4096}}) {
      SCOPED_TRACE("crash after " + std::to_string(steps) + " steps, " + std::to_string(torn) +
                   " bytes of the last write kept");
      PutFiles(original);
      std::ofstream(dir.file("ROWS.JNL"), std::ios::binary) << emptied;
      test::FaultyEnv env;
      {
        TUser user(env, folder);
        user.Open("ROWS");
        env.Steps = 0;
        env.CrashAfterSteps = steps;
        env.TornWriteBytes = torn;
        try {
          user.Change(second, third);
        } catch (const ETesselEngineError&) {
          ASSERT_TRUE(env.Crashed());
        }
      }
      if (!env.Crashed()) {
        EXPECT_EQ(Reopened(), third);
        EXPECT_GT(crashes, 3);
        return;
      }
      ++crashes;
      env.Revive();
      const TModel found = Reopened();
      EXPECT_TRUE(found == second || found == third);
    }
  }
}

// A journal's first 48 bytes: a sound header (of a commit of this table
// alone with no images), or the zeros of an emptied journal.
std::string JournalHeaderBytes(bool Sound) {
  std::string header(48, '\0');
  if (!Sound) return header;
  std::memcpy(header.data(), "NVKJRNL1", 8);
  header[8] = 1;
  for (int i = 0; i < 3; ++i) std::memset(header.data() + 16 + 8 * i, 0xFF, 8);
  const std::uint32_t checksum =
      JournalChecksum(reinterpret_cast<const std::uint8_t*>(header.data()), 44);
  for (int i = 0; i < 4; ++i)
    header[static_cast<std::size_t>(44 + i)] = static_cast<char>(checksum >> (8 * i));
  return header;
}

// A reader looks for a journal at every read lock and keeps the file open
// between looks: whatever happens to the file in between (written over in
// place, deleted, replaced by another file, renamed in, made a link) the next
// look tells what the path holds now.
TEST(JournalLookTest, EachLookSeesWhatThePathHoldsNow) {
  test::TempDir dir;
  const std::string path = dir.file("ROWS.JNL");
  const std::string other = dir.file("OTHER.JNL");
  OsEnv& env = OsEnv::Default();
  const auto put = [](const std::string& Path, bool Sound) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << JournalHeaderBytes(Sound);
  };
  const auto overwrite = [](const std::string& Path, bool Sound) {
    std::fstream file(Path, std::ios::binary | std::ios::in | std::ios::out);
    file << JournalHeaderBytes(Sound);
  };
  struct TCase {
    const char* Name;
    bool SoundBefore;
    std::function<void()> Change;
    bool SoundAfter;
  };
  const std::vector<TCase> cases = {
      {"written over in place", false, [&] { overwrite(path, true); }, true},
      {"emptied in place", true, [&] { overwrite(path, false); }, false},
      {"deleted", true, [&] { std::filesystem::remove(path); }, false},
      {"deleted and made again", false,
       [&] {
         std::filesystem::remove(path);
         put(path, true);
       },
       true},
      {"replaced by a rename", false,
       [&] {
         put(other, true);
         std::filesystem::remove(path);
         std::filesystem::rename(other, path);
       },
       true},
      {"replaced by an emptied one", true,
       [&] {
         put(other, false);
         std::filesystem::remove(path);
         std::filesystem::rename(other, path);
       },
       false},
      // A link is never followed: it is left to the recovery, which reports it.
      {"replaced by a link", false,
       [&] {
         put(other, false);
         std::filesystem::remove(path);
         std::filesystem::create_symlink(other, path);
       },
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(path);
    std::filesystem::remove(other);
    put(path, c.SoundBefore);
    // Looked at twice, so that the second look reads through a kept file.
    ASSERT_EQ(TTableJournal::ExistsAt(env, path), c.SoundBefore);
    ASSERT_EQ(TTableJournal::ExistsAt(env, path), c.SoundBefore);
    c.Change();
    EXPECT_EQ(TTableJournal::ExistsAt(env, path), c.SoundAfter);
    EXPECT_EQ(TTableJournal::ExistsAt(env, path), c.SoundAfter);
  }
  std::filesystem::remove(path);
  EXPECT_FALSE(TTableJournal::ExistsAt(env, path));
}


// A writer keeps its journal file open from one commit to the next. Whatever
// happens to the path in between (deleted, replaced by another file, by a
// journal another process left) the next commit writes what the path holds
// now, never the file it kept: a stale journal is never written over, and the
// emptied journal lands where a crash would look for it.
TEST_F(TableJournalTest, AJournalFileKeptOpenIsWrittenOnlyWhileThePathStillNamesIt) {
  OsEnv& env = OsEnv::Default();
  const std::string path = dir.file("T.JNL");
  const std::string other = dir.file("OTHER");
  TFileList files(env);
  TFileHandler data(&files);
  data.FileName = dir.file("T.DAT");
  std::ofstream(data.FileName, std::ios::binary) << std::string(4096, 'a');
  data.Open();
  char next = 'b';
  // Changes the first bytes of the table file in a commit of its own.
  const auto commit = [&] {
    data.BeginCapture();
    const std::string bytes(100, next++);
    data.WriteAt(0, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const std::unique_ptr<TFileCapture> capture = data.EndCapture();
    TJournalFiles parts{};
    parts[0] = {&data, capture.get()};
    TTableJournal(env, data.FileName).Commit(parts);
  };
  const auto replace = [&](const std::string& Bytes) {
    std::ofstream(other, std::ios::binary) << Bytes;
    std::filesystem::remove(path);
    std::filesystem::rename(other, path);
  };
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    bool Refused;
  };
  const std::vector<TCase> cases = {
      {"deleted", [&] { std::filesystem::remove(path); }, false},
      {"replaced by an empty file", [&] { replace(""); }, false},
      {"replaced by an emptied journal", [&] { replace(std::string(300, '\0')); }, false},
      {"replaced by another process's journal", [&] { replace(JournalHeaderBytes(true)); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    commit();
    commit();
    ASSERT_FALSE(test::HoldsJournal(path));
    const std::string before = FileBytes(data.FileName);
    const std::uintmax_t emptied = std::filesystem::file_size(path);
    ASSERT_GT(emptied, 0u);
    c.Change();
    if (c.Refused) {
      EXPECT_EQ(EngineErrorOf([&] { commit(); }), kWriteError);
      EXPECT_TRUE(test::HoldsJournal(path)) << "the journal found stays for its recovery";
      EXPECT_EQ(FileBytes(data.FileName), before);
      std::filesystem::remove(path);
      continue;
    }
    commit();
    // The emptied journal is at the path, as long as the kept one was.
    EXPECT_FALSE(test::HoldsJournal(path));
    EXPECT_GE(std::filesystem::file_size(path), emptied);
    EXPECT_EQ(FileBytes(data.FileName).substr(0, 100), std::string(100, next - 1));
  }
  data.Close();
}

}  // namespace
}  // namespace norvik
