// What reaches the files is whole: a transaction whose edit failed part-way
// is never committed with part of its changes, and a table held exclusively
// writes each of its write-backs all or none, also when a write fails or the
// process is killed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/data_session.h"
#include "engine/storage/data_table.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/faulty_env.h"
#include "engine/storage/record_editing_fixture.h"
#include "support/forked_process.h"

namespace norvik {
namespace {

using test::EngineErrorOf;
using test::GoToCode;
using test::InsertRow;
using test::TModelRow;

// A user of the folder over its own FaultyEnv, with cursors on its tables.
struct TIntegrityUser {
  explicit TIntegrityUser(const std::string& Folder) : registry(env), session(&registry) {
    test::UseShortLockWaits(session);
    directory = session.OpenDirectory("DB", Folder);
  }
  ~TIntegrityUser() {
    try {
      directory->Rollback();
    } catch (...) {
    }
    cursors.clear();
    session.CloseDirectory(directory);
  }
  TDataCursor& Open(const std::string& Name, bool Exclusive = false) {
    cursors.push_back(std::make_unique<TDataCursor>(directory));
    TDataCursor& cursor = *cursors.back();
    cursor.SetTableName(Name);
    cursor.SetExclusive(Exclusive);
    cursor.Open();
    return cursor;
  }

  test::FaultyEnv env;
  TFileList registry;
  TDataSession session;
  TDataDirectory* directory = nullptr;
  std::vector<std::unique_ptr<TDataCursor>> cursors;
};

// Rows of the edit table: code C has the name "n" + C and group C % 5.
TModelRow IntegrityRow(std::int32_t Code, const std::string& Prefix = "n") {
  return TModelRow{.Code = Code, .Name = Prefix + std::to_string(Code % 1000),
                   .Group = static_cast<std::int16_t>(Code % 5)};
}

class CommitIntegrityTest : public test::EditTableTest {
 protected:
  // Table T with Count rows, written in one transaction.
  void CreateRows(std::int32_t Count) {
    CreateEditTable("T");
    TIntegrityUser user(dir.path().string());
    TDataCursor& cursor = user.Open("T");
    user.directory->StartTransaction();
    for (std::int32_t code = 1; code <= Count; ++code) {
      TModelRow row = IntegrityRow(code);
      InsertRow(cursor, row);
    }
    user.directory->Commit(true);
  }
  test::TTableBytes Files() const { return test::BytesOf(dir, "T"); }
  void PutFiles(const test::TTableBytes& Bytes) {
    const std::pair<const char*, const std::string*> files[] = {{"T.DAT", &Bytes.Data},
                                                                {"T.IDX", &Bytes.Index}};
    for (const auto& [name, bytes] : files) {
      std::filesystem::remove(dir.file(name));
      std::ofstream(dir.file(name), std::ios::binary) << *bytes;
    }
    std::filesystem::remove(dir.file("T.JNL"));
  }
  // Whether a fresh opener finds the row of Code with the name Name; the
  // table's indexes agree with its records.
  bool Holds(std::int32_t Code, const std::string& Name) {
    TIntegrityUser user(dir.path().string());
    TDataCursor& cursor = user.Open("T");
    EXPECT_EQ(test::CheckTable(cursor), "");
    std::vector<std::uint8_t> found;
    if (!GoToCode(cursor, Code, found)) return false;
    std::vector<char> name(8, '\0');
    bool blank = false;
    cursor.GetTableField(test::kNameField, found.data(), blank,
                         reinterpret_cast<std::uint8_t*>(name.data()));
    return !blank && Name == name.data();
  }
};

// In a transaction, and on a table held exclusively (whose changes since its
// last write-back stand where a transaction's do), an edit failing part-way
// lets no commit out with part of the changes before it.
TEST_F(CommitIntegrityTest, AnEditFailingPartWayLetsNoCommitOutWithPartOfTheChanges) {
  constexpr std::int32_t kRows = 3000;
  CreateRows(kRows);
  const test::TTableBytes original = Files();
  // Earlier edits rename rows at the low end of every index; the failing edit
  // inserts at the far end, where the caches hold no page yet, and one of
  // its reads fails: before any change, or after some indexes took its key.
  const std::int32_t earlier[] = {2, 3, 4};
  const TModelRow late = TModelRow{.Code = 900000, .Name = "zzzzz", .Group = 4};
  for (const bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive, its write-back" : "transaction, its commit");
    bool done = false;
    int refused = 0;
    for (int reads = 0; !done && reads < 100; ++reads) {
      SCOPED_TRACE("read " + std::to_string(reads) + " fails");
      PutFiles(original);
      bool committed = false;
      {
        TIntegrityUser user(dir.path().string());
        TDataCursor& cursor = user.Open("T", exclusive);
        cursor.Table()->DiscardBuffers({.Trim = true});
        if (!exclusive) user.directory->StartTransaction();
        for (const std::int32_t code : earlier) {
          std::vector<std::uint8_t> current;
          ASSERT_TRUE(GoToCode(cursor, code, current));
          std::vector<std::uint8_t> buffer = current;
          test::FillRecord(cursor, IntegrityRow(code, "a"), buffer.data());
          cursor.ModifyRecord(buffer.data());
        }
        user.env.FailOneRead = user.env.Reads + reads;
        TModelRow row = late;
        done = EngineErrorOf([&] { InsertRow(cursor, row); }) == 0;
        user.env.FailOneRead = -1;
        const auto code = EngineErrorOf([&] {
          if (exclusive) {
            cursor.Close(false);
          } else {
            user.directory->Commit(true);
          }
        });
        committed = code == 0;
        if (!committed) {
          EXPECT_FALSE(done);
          EXPECT_EQ(code, 10259);
          ++refused;
          if (!exclusive) {
            EXPECT_TRUE(user.directory->InTransaction()) << "the transaction stays for the rollback";
            user.directory->Rollback();
          }
        }
      }
      // Committed: with every earlier edit. Refused: the files as they were.
      for (const std::int32_t code : earlier) {
        EXPECT_EQ(Holds(code, "a" + std::to_string(code)), committed) << "row " << code;
      }
      EXPECT_EQ(Holds(late.Code, "zzzzz"), done);
      if (!committed) {
        EXPECT_EQ(Files(), original);
      }
      if (HasFailure()) return;
    }
    EXPECT_TRUE(done) << "the edit gets through once nothing fails";
    EXPECT_GT(refused, 0) << "some reads must fail after the edit's first change";
  }
}

// Rows added to an exclusive table, enough for its caches to give changed
// records and pages up before the write-back.
constexpr std::int32_t kExclusiveRows = 6000;
constexpr std::int32_t kFirstAdded = 100001;

void AddExclusiveRows(TDataCursor& Cursor) {
  for (std::int32_t code = kFirstAdded; code < kFirstAdded + kExclusiveRows; ++code) {
    TModelRow row = IntegrityRow(code, "x");
    InsertRow(Cursor, row);
  }
}

TEST_F(CommitIntegrityTest, AnExclusiveTablesWriteBackIsAllOrNoneWhicheverWriteFails) {
  CreateRows(200);
  const test::TTableBytes original = Files();
  const std::string last = "x" + std::to_string((kFirstAdded + kExclusiveRows - 1) % 1000);
  // The journal's write, then each write of the files in turn.
  bool done = false;
  int failures = 0;
  for (int writes = 0; !done && writes < 100; ++writes) {
    SCOPED_TRACE("write " + std::to_string(writes) + " fails");
    PutFiles(original);
    int code = 0;
    {
      TIntegrityUser user(dir.path().string());
      TDataCursor& cursor = user.Open("T", true);
      AddExclusiveRows(cursor);
      EXPECT_FALSE(std::filesystem::exists(dir.file("T.JNL")));
      EXPECT_EQ(Files(), original) << "nothing reaches the files before the write-back";
      user.env.FailOneWrite = user.env.Writes + writes;
      code = EngineErrorOf([&] { cursor.Close(false); });
      user.env.FailOneWrite = -1;
    }
    done = code == 0;
    if (done) {
      EXPECT_TRUE(Holds(kFirstAdded + kExclusiveRows - 1, last));
    } else {
      ++failures;
      EXPECT_EQ(code, 9218);
      EXPECT_EQ(Files(), original) << "a failed write-back leaves the files byte for byte";
      EXPECT_FALSE(Holds(kFirstAdded, "x" + std::to_string(kFirstAdded % 1000)));
    }
    if (HasFailure()) return;
  }
  EXPECT_TRUE(done);
  EXPECT_GT(failures, 2);
}

TEST_F(CommitIntegrityTest, AnExclusiveTableOfAKilledProcessIsFoundBeforeOrAfterItsWriteBack) {
  CreateRows(200);
  const test::TTableBytes original = Files();
  const std::string folder = dir.path().string();
  const std::string last = "x" + std::to_string((kFirstAdded + kExclusiveRows - 1) % 1000);
  // -1: killed before its write-back; otherwise at each write of it in turn.
  bool closed = false;
  for (int killAt = -1; !closed && killAt < 100; ++killAt) {
    SCOPED_TRACE("killed at write " + std::to_string(killAt));
    PutFiles(original);
    test::ForkedProcess child([&](test::StepChannel& Channel) {
      TIntegrityUser user(folder);
      TDataCursor& cursor = user.Open("T", true);
      AddExclusiveRows(cursor);
      if (killAt < 0) ::_exit(0);
      const int first = user.env.Writes;
      user.env.BeforeWrite = [&](int Write) {
        if (Write - first >= killAt) ::_exit(0);
      };
      cursor.Close(false);
      Channel.Send("closed");
    });
    closed = child.Receive() == "closed";
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_TRUE(Holds(5, "n5"));
    EXPECT_EQ(Holds(kFirstAdded + kExclusiveRows - 1, last), closed);
    EXPECT_FALSE(test::HoldsJournal(dir.file("T.JNL")));
    if (!closed) {
      EXPECT_EQ(Files(), original);
    }
    if (HasFailure()) return;
  }
  EXPECT_TRUE(closed);
}

// A transaction larger than the table's caches: they give changed records
// and pages up to what the commit will write instead of growing with the
// transaction. The transaction still reads its own changes, another process
// sees none of them before a commit, a rollback leaves the files as they
// were (or as the transaction's intermediate commit left them), and the
// commit writes all of them.
TEST_F(CommitIntegrityTest, ATransactionLargerThanTheCachesStaysWholeWithBoundedCaches) {
  constexpr std::int32_t kRows = 300;
  constexpr std::int32_t kAdded = 8000;
  CreateRows(kRows);
  const test::TTableBytes original = Files();
  const std::string folder = dir.path().string();
  // Another process answers each "look" with the rows it counts, the name
  // of code 5 and what the table check finds.
  test::ForkedProcess reader([&](test::StepChannel& Channel) {
    while (Channel.Receive() == "look") {
      TIntegrityUser user(folder);
      TDataCursor& cursor = user.Open("T");
      std::vector<std::uint8_t> found;
      std::vector<char> name(8, '\0');
      bool blank = false;
      if (GoToCode(cursor, 5, found)) {
        cursor.GetTableField(test::kNameField, found.data(), blank,
                             reinterpret_cast<std::uint8_t*>(name.data()));
      }
      Channel.Send(std::to_string(cursor.GetTableRecordCount()) + " " + name.data() + " " +
                   test::CheckTable(cursor));
    }
  });
  enum class TEnd { Rollback, Commit, CommitHalfThenRollback };
  struct TCase {
    TEnd End;
    std::int32_t FirstCode;
    const char* Prefix;
    // What the other process finds before and after the transaction.
    std::int32_t RowsBefore;
    std::int32_t RowsAfter;
    const char* NameAfter;
  };
  const TCase cases[] = {
      {TEnd::Rollback, kRows + 1, "a", kRows, kRows, "n5"},
      {TEnd::Commit, kRows + 1, "a", kRows, kRows + kAdded, "a5"},
      {TEnd::CommitHalfThenRollback, kRows + kAdded + 1, "b", kRows + kAdded,
       kRows + kAdded + kAdded / 2, "b5"},
  };
  std::string before = std::to_string(kRows) + " n5 ";
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.End));
    {
      TIntegrityUser user(folder);
      user.session.IndexPageCacheSize = kPageCacheCapacity;
      TDataCursor& cursor = user.Open("T");
      const std::int32_t records = cursor.Table()->DataFile().CacheCapacity();
      user.directory->StartTransaction();
      std::vector<std::uint8_t> current;
      ASSERT_TRUE(GoToCode(cursor, 5, current));
      std::vector<std::uint8_t> renamed = current;
      test::FillRecord(cursor, IntegrityRow(5, c.Prefix), renamed.data());
      cursor.ModifyRecord(renamed.data());
      // Codes spread over the key range, so that changes reach every page.
      for (std::int32_t i = 0; i < kAdded; ++i) {
        if (c.End == TEnd::CommitHalfThenRollback && i == kAdded / 2) {
          user.directory->Commit(false);
          EXPECT_EQ(reader.Ask("look"), std::to_string(c.RowsAfter) + " " + c.NameAfter + " ");
        }
        TModelRow row = IntegrityRow(c.FirstCode + (i * 7919) % kAdded);
        InsertRow(cursor, row);
      }
      const TIndexFile& index = cursor.Table()->IndexFile();
      int pages = 0;
      for (int slot = 0; slot < kIndexSlotCount; ++slot) pages += index.CachedPageCount(slot);
      EXPECT_LE(cursor.Table()->DataFile().CachedRecordCount(), records + 255);
      EXPECT_LE(pages, 8 * kPageCacheCapacity);
      EXPECT_EQ(test::CheckTable(cursor), "");
      EXPECT_TRUE(GoToCode(cursor, c.FirstCode, current));
      EXPECT_EQ(cursor.GetTableRecordCount(), c.RowsBefore + kAdded);
      if (c.End == TEnd::Commit) {
        EXPECT_EQ(reader.Ask("look"), before);
        user.directory->Commit(true);
      } else {
        user.directory->Rollback();
        EXPECT_EQ(cursor.GetTableRecordCount(), c.RowsAfter);
        EXPECT_EQ(test::CheckTable(cursor), "");
      }
    }
    if (c.End == TEnd::Rollback) {
      EXPECT_EQ(Files(), original);
    }
    before = std::to_string(c.RowsAfter) + " " + c.NameAfter + " ";
    EXPECT_EQ(reader.Ask("look"), before);
  }
  reader.Send("done");
  EXPECT_EQ(reader.Wait(), 0);
}

}  // namespace
}  // namespace norvik
