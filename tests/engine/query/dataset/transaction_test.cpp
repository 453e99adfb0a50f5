// Transactions of a database over two tables, written through engine cursors:
// both tables change or neither, also when a write fails and while another
// process reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/session_fixture.h"
#include "engine/storage/data_cursor.h"
#include "engine/storage/data_session.h"
#include "engine/storage/data_table_fixture.h"
#include "engine/storage/engine_error_probe.h"
#include "engine/storage/record_editing_fixture.h"
#include "engine/storage/table_journal.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik {
namespace {

using test::SessionTest;

// A document header and its lines: CODE is the unique primary key, GRP the
// value a transaction changes.
const char* const kHeader = "HEADER";
const char* const kLines = "LINES";

// GRP of the row with that CODE, none when there is no such row.
std::optional<std::int16_t> ValueOf(TDataCursor& Cursor, std::int32_t Code) {
  std::vector<std::uint8_t> record;
  if (!test::GoToCode(Cursor, Code, record)) return std::nullopt;
  bool isNull = false;
  std::int16_t value = 0;
  Cursor.GetField(test::kGroupField, record.data(), isNull,
                  reinterpret_cast<std::uint8_t*>(&value));
  return value;
}

std::string Show(const std::optional<std::int16_t>& Value) {
  return Value ? std::to_string(*Value) : "-";
}

void Insert(TDataCursor& Cursor, std::int32_t Code, std::int16_t Value) {
  test::TModelRow row;
  row.Code = Code;
  row.Name = "row";
  row.Group = Value;
  test::InsertRow(Cursor, row);
}

void Modify(TDataCursor& Cursor, std::int32_t Code, std::int16_t Value) {
  std::vector<std::uint8_t> record;
  ASSERT_TRUE(test::GoToCode(Cursor, Code, record));
  Cursor.PutTableField(test::kGroupField, record.data(),
                       reinterpret_cast<const std::uint8_t*>(&Value));
  Cursor.ModifyRecord(record.data());
}

// What another user sees: the header row 1 and the lines row 1.
std::string Seen(TDataCursor& Header, TDataCursor& Lines) {
  return Show(ValueOf(Header, 1)) + " " + Show(ValueOf(Lines, 1));
}

// Cursors on both tables of a directory.
struct TDocumentCursors {
  explicit TDocumentCursors(TDataDirectory* Directory) : Header(Directory), Lines(Directory) {
    Header.SetTableName(kHeader);
    Lines.SetTableName(kLines);
    Header.Open();
    Lines.Open();
  }
  std::string Seen() { return norvik::Seen(Header, Lines); }

  TDataCursor Header;
  TDataCursor Lines;
};

// Every file of the folder by name.
using TFolderBytes = std::map<std::string, std::string>;

// Every file of the folder but the table journal files commits emptied and
// kept for the next commit (they hold no journal).
TFolderBytes FolderBytes(const std::filesystem::path& Folder) {
  TFolderBytes bytes;
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
    const std::string path = entry.path().string();
    if (path.ends_with(".JNL") && !TTableJournal::ExistsAt(OsEnv::Default(), path)) continue;
    bytes[entry.path().filename().string()] = test::FileBytes(entry.path());
  }
  return bytes;
}

void PutFolderBytes(const std::filesystem::path& Folder, const TFolderBytes& Bytes) {
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
    std::filesystem::remove(entry.path());
  }
  for (const auto& [name, bytes] : Bytes) {
    std::ofstream(Folder / name, std::ios::binary) << bytes;
  }
}

// Another user of the folder in a child process, with its own engine
// session: "read" answers what it sees of both tables, "begin" and "end"
// start and roll back a transaction of its own. Every read looks for other
// processes' commits, so no cached page hides one.
void ServeReader(test::StepChannel& Channel, const std::string& Folder) {
  TFileList registry;
  TDataSession session(&registry);
  test::UseShortLockWaits(session);
  session.StrictChangeDetection = true;
  TDataDirectory* directory = session.OpenDirectory("DB", Folder);
  {
    TDocumentCursors cursors(directory);
    for (;;) {
      const std::string command = Channel.Receive();
      if (command.empty() || command == "quit") break;
      try {
        if (command == "begin") {
          directory->StartTransaction();
          Channel.Send("ok");
        } else if (command == "end") {
          directory->Rollback();
          Channel.Send("ok");
        } else {
          Channel.Send(cursors.Seen());
        }
      } catch (const ETesselEngineError& error) {
        Channel.Send("error " + std::to_string(error.ErrorCode()));
      }
    }
  }
  session.CloseDirectory(directory);
}

class TransactionTest : public SessionTest {
 protected:
  TransactionTest() {
    EngineSession();
    database = new TTesselDatabase(&form);
    database->SetDatabaseName("Norvikdbase");
    database->SetDirectory(dir.path().string());
    database->Open();
    for (const char* name : {kHeader, kLines}) {
      TDataCursor creator(database->DirectoryHandle());
      creator.SetTableName(name);
      creator.SetExclusive(true);
      creator.CreateTable(0, 0, 1, 0, false, "", "", 1024, test::ModelFields(),
                          test::EditIndexes(), true, false);
    }
    OpenCursors();
    // The lines hold row 1 before any transaction.
    Insert(*lines, 1, 0);
    CloseCursors();
  }
  ~TransactionTest() override { CloseCursors(); }

  // The header's table is opened first, so a commit writes the lines first.
  void OpenCursors() {
    database->Open();
    cursors = std::make_unique<TDocumentCursors>(database->DirectoryHandle());
    header = &cursors->Header;
    lines = &cursors->Lines;
  }
  void CloseCursors() {
    cursors.reset();
    header = lines = nullptr;
    if (database->InTransaction()) database->Rollback();
    database->Close();
  }

  // The document: a new header row 1 and its line row 1 changed to 5.
  void WriteDocument() {
    Insert(*header, 1, 5);
    Modify(*lines, 1, 5);
  }

  // What a new user of the folder sees.
  std::string SeenByNewUser() {
    TFileList registry;
    TDataSession session(&registry);
    TDataDirectory* directory = session.OpenDirectory("DB", dir.path().string());
    const std::string seen = TDocumentCursors(directory).Seen();
    session.CloseDirectory(directory);
    return seen;
  }

  TComponent form{nullptr};
  TTesselDatabase* database = nullptr;
  std::unique_ptr<TDocumentCursors> cursors;
  TDataCursor* header = nullptr;
  TDataCursor* lines = nullptr;
};

TEST_F(TransactionTest, ACommitWritesBothTablesAndARollbackNeither) {
  const TFolderBytes before = FolderBytes(dir.path());
  OpenCursors();
  {
    TDatabaseTransaction transaction(*database);
    WriteDocument();
    EXPECT_EQ(Seen(*header, *lines), "5 5") << "the transaction sees its own writes";
  }
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(Seen(*header, *lines), "- 0");
  CloseCursors();
  EXPECT_EQ(FolderBytes(dir.path()), before) << "a rollback leaves the files byte for byte";

  OpenCursors();
  {
    TDatabaseTransaction transaction(*database);
    WriteDocument();
    transaction.Commit();
  }
  EXPECT_EQ(Seen(*header, *lines), "5 5");
  CloseCursors();
  EXPECT_EQ(SeenByNewUser(), "5 5");
}

TEST_F(TransactionTest, AnotherProcessSeesNeitherWriteUntilTheCommit) {
  OpenCursors();
  test::ForkedProcess reader(
      [folder = dir.path().string()](test::StepChannel& Channel) { ServeReader(Channel, folder); });
  EXPECT_EQ(reader.Ask("read"), "- 0");
  {
    TDatabaseTransaction transaction(*database);
    Insert(*header, 1, 5);
    EXPECT_EQ(reader.Ask("read"), "- 0") << "between the two writes";
    Modify(*lines, 1, 5);
    EXPECT_EQ(reader.Ask("read"), "- 0") << "after both writes, before the commit";
    transaction.Commit();
  }
  EXPECT_EQ(reader.Ask("read"), "5 5");

  // A rolled-back transaction is never seen.
  {
    TDatabaseTransaction transaction(*database);
    Modify(*header, 1, 7);
    Modify(*lines, 1, 7);
    EXPECT_EQ(reader.Ask("read"), "5 5");
  }
  EXPECT_EQ(reader.Ask("read"), "5 5");
  reader.Send("quit");
  EXPECT_EQ(reader.Wait(), 0);
}

TEST_F(TransactionTest, AStartThatCannotTakeATableRaisesAndLeavesNoTransaction) {
  OpenCursors();
  test::ForkedProcess other(
      [folder = dir.path().string()](test::StepChannel& Channel) { ServeReader(Channel, folder); });
  ASSERT_EQ(other.Ask("begin"), "ok");
  EXPECT_EQ(test::EngineErrorOf([&] { database->StartTransaction(); }), 10249);
  EXPECT_FALSE(database->InTransaction());
  EXPECT_FALSE(header->Table()->SemaphoreHeld());
  EXPECT_FALSE(lines->Table()->SemaphoreHeld());
  EXPECT_EQ(ErrorOf([&] { database->Commit(); }),
            "Database Norvikdbase has no active transaction.");
  ASSERT_EQ(other.Ask("end"), "ok");
  database->StartTransaction();
  EXPECT_TRUE(database->InTransaction());
  database->Rollback();
  other.Send("quit");
  EXPECT_EQ(other.Wait(), 0);
}

TEST_F(TransactionTest, ASecondWriteThatFailsTakesTheFirstBackWithIt) {
  const TFolderBytes before = FolderBytes(dir.path());
  OpenCursors();
  const int code = test::EngineErrorOf([&] {
    TDatabaseTransaction transaction(*database);
    Insert(*header, 1, 5);
    Insert(*lines, 1, 5);  // the lines already hold row 1: a key violation
    transaction.Commit();
  });
  EXPECT_EQ(code, 9729);
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(Seen(*header, *lines), "- 0");
  CloseCursors();
  EXPECT_EQ(FolderBytes(dir.path()), before);
  EXPECT_EQ(SeenByNewUser(), "- 0");
}

TEST_F(TransactionTest, ACommitWhoseFirstWriteFailsChangesNeitherTable) {
  const TFolderBytes before = FolderBytes(dir.path());
  OpenCursors();
  database->StartTransaction();
  WriteDocument();
  env.FailWritesAfter = env.Writes;
  EXPECT_EQ(test::EngineErrorOf([&] { database->Commit(); }), 9218);
  EXPECT_TRUE(database->InTransaction()) << "kept for the rollback";
  env.FailWritesAfter = -1;
  database->Rollback();
  CloseCursors();
  EXPECT_EQ(FolderBytes(dir.path()), before);
  EXPECT_EQ(SeenByNewUser(), "- 0");
}

// Each write of a commit over two tables fails in turn, the journals' and
// the files': a new user finds both tables as before or both as after.
TEST_F(TransactionTest, EveryFailedWriteOfATwoTableCommitLeavesBothOrNeither) {
  const TFolderBytes before = FolderBytes(dir.path());
  bool committed = false;
  int leftForTheNextUser = 0;
  for (int n = 0; !committed && n < 400; ++n) {
    SCOPED_TRACE("write " + std::to_string(n) + " of the commit fails");
    PutFolderBytes(dir.path(), before);
    OpenCursors();
    database->StartTransaction();
    WriteDocument();
    env.FailWritesAfter = env.Writes + n;
    const int code = test::EngineErrorOf([&] { database->Commit(); });
    committed = code == 0;
    if (!committed) {
      EXPECT_EQ(code, 9218);
      EXPECT_TRUE(database->InTransaction()) << "kept for the rollback";
    }
    env.FailWritesAfter = -1;
    CloseCursors();
    // Journals the failed commit could not clear; the new user rolls back.
    if (FolderBytes(dir.path()).size() > before.size()) ++leftForTheNextUser;
    const std::string seen = SeenByNewUser();
    if (committed) {
      EXPECT_EQ(seen, "5 5");
    } else {
      ASSERT_EQ(seen, "- 0");
    }
    EXPECT_EQ(FolderBytes(dir.path()).size(), before.size()) << "no journal outlives the new user";
  }
  EXPECT_TRUE(committed);
  EXPECT_GT(leftForTheNextUser, 0) << "some writes must fail while the files are written";
}

}  // namespace
}  // namespace norvik
