/*
 * Checks how datasets, databases and sessions find and hold one another. A dataset asks for a
 * database by name when its first flag is set; it gets a declared one or a temporary one made for
 * it, and lets go when its last flag is cleared. The tests follow that hold through name checks,
 * opening and closing, delayed loading, shared directory handles, a choice of sessions,
 * transactions and the end of a session. They use the default session and a fake dataset in place
 * of a table or query, and compare error texts word for word.
 */
#include "engine/query/dataset/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/query/dataset/session_fixture.h"
#include "engine/storage/data_session.h"

namespace norvik {
namespace {

using test::SessionTest;

// A dataset's side of the binding, as a table or query holds it: its flags
// and the database they hold.
struct TFakeDataSet {
  // The callback is how a closing database reaches its datasets: it calls Close, which clears the
  // flag. It holds this object's address, so the object must stay where it was built.
  TFakeDataSet(std::string DatabaseName, TComponent* Owner = nullptr,
               std::string SessionName = "")
      : link(nullptr, Owner, [this] { Close(); }) {
    link.DatabaseName = std::move(DatabaseName);
    link.SessionName = std::move(SessionName);
  }
  // Setting the flag is all that opening means here; it makes the link look up its database and
  // hold it.
  void Open() { link.SetDBFlag(TDBFlag::CursorOpen, true); }
  void Close() { link.SetDBFlag(TDBFlag::CursorOpen, false); }
  TDataSetDatabaseLink link;
};

class DatabaseTest : public SessionTest {
 protected:
  DatabaseTest() { EngineSession(); }
  // Has no slash at the end, whereas the Path() of a directory handle does, so the tests add one
  // when they compare.
  std::string Folder() const { return dir.path().string(); }
};

// The names differ only in case, so both datasets get the same database, held once per dataset.
TEST_F(DatabaseTest, DataSetsOfOneUndeclaredNameShareATemporaryDatabase) {
  TTesselSession& session = DefaultSession();
  TFakeDataSet first("Work");
  TFakeDataSet second("WORK");
  first.Open();
  second.Open();
  TTesselDatabase* database = first.link.Database();
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(second.link.Database(), database);
  EXPECT_TRUE(database->Temporary());
  EXPECT_EQ(database->RefCount(), 2);
  EXPECT_EQ(database->DataSetCount(), 2);
  EXPECT_EQ(session.FindDatabase("work"), database);

  // Other flags do not hold it twice.
  first.link.SetDBFlag(TDBFlag::FieldDefs, true);
  // The count goes by dataset and not by flag: two datasets make 2, although the first now has two
  // flags set.
  EXPECT_EQ(database->RefCount(), 2);
  first.Close();
  EXPECT_EQ(first.link.Database(), database) << "a flag is still set";
  first.link.SetDBFlag(TDBFlag::FieldDefs, false);
  EXPECT_EQ(first.link.Database(), nullptr);
  EXPECT_EQ(session.FindDatabase("Work"), database);
  EXPECT_TRUE(database->Connected());
  // The last hold ends here and the database is freed, so from now on it is looked up by name and
  // the old pointer is not used.
  second.Close();
  EXPECT_EQ(session.FindDatabase("Work"), nullptr) << "the last one frees it";
}

// A name with slashes is refused for a declared database, but a dataset may give one; it is taken
// as the folder, and the directory handle then has an empty name.
TEST_F(DatabaseTest, APathAsDatabaseNameOpensThatFolder) {
  TFakeDataSet dataSet(Folder());
  dataSet.Open();
  TTesselDatabase& database = *dataSet.link.Database();
  EXPECT_EQ(database.Directory(), Folder());
  EXPECT_EQ(database.DirectoryHandle()->DatabaseName(), "");
  EXPECT_EQ(database.DirectoryHandle()->Path(), Folder() + "/");
}

TEST_F(DatabaseTest, DeclaredDatabaseNamesAreCheckedAndClashesResolved) {
  TComponent form(nullptr);
  auto* database = new TTesselDatabase(&form);
  struct TCase {
    const char* Name;
    bool Valid;
  } cases[] = {{"Norvikdbase", true}, {"_x", true},      {"\x81name", true}, {"1st", false},
               {"C:data", false},     {"a\\b", false},   {"a/b", false},     {" x", false}};
  // A name may start with a letter, an underscore or a byte above ASCII, but not with a digit or a
  // space, and may not contain a colon or a slash of either kind. Each valid name replaces the one
  // before.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string error = ErrorOf([&] { database->SetDatabaseName(c.Name); });
    EXPECT_EQ(error, c.Valid ? "" : "Database name " + std::string(c.Name) + " is not valid.");
  }

  // An unused temporary database gives its name up; one in use does not.
  TFakeDataSet user("Busy");
  user.Open();
  TFakeDataSet idle("Idle");
  idle.Open();
  idle.Close();
  // The dataset's temporary database went with its Close, so the session opens one itself. That
  // hold counts like a dataset's, and giving it up frees the database again.
  DefaultSession().OpenDatabase("Idle");
  TTesselDatabase* temporary = DefaultSession().FindDatabase("Idle");
  ASSERT_NE(temporary, nullptr);
  DefaultSession().CloseDatabase(*temporary);
  ASSERT_EQ(DefaultSession().FindDatabase("Idle"), nullptr) << "closing the hold freed it";
  temporary = &DefaultSession().OpenDatabase("Idle");
  // KeepConnection lets the temporary database outlive its last hold, which gives the state needed
  // here: present but unused.
  temporary->SetKeepConnection(true);
  DefaultSession().CloseDatabase(*temporary);
  ASSERT_EQ(DefaultSession().FindDatabase("Idle"), temporary);
  // Takes the name over from the unused temporary database; the lookup now finds the declared one.
  database->SetDatabaseName("Idle");
  EXPECT_EQ(DefaultSession().FindDatabase("Idle"), database);
  EXPECT_EQ(ErrorOf([&] { database->SetDatabaseName("Busy"); }),
            "Database name Busy already exists.");
  auto* twin = new TTesselDatabase(&form);
  EXPECT_EQ(ErrorOf([&] { twin->SetDatabaseName("idle"); }), "Database name idle already exists.");
  // The refused name was not stored, so the twin still has none and cannot open.
  EXPECT_EQ(ErrorOf([&] { twin->Open(); }), "Database name is missing.");
}

TEST_F(DatabaseTest, OpenAndCloseFollowTheComponentsRules) {
  TComponent form(nullptr);
  auto* database = new TTesselDatabase(&form);
  database->SetDatabaseName("Company");
  database->SetDirectory(Folder());
  std::vector<std::pair<TDBNotifyKind, std::string>> told;
  // The handler writes to a local list by reference, so it is taken off again before the test
  // ends.
  DefaultSession().OnDBNotify = [&](TDBNotifyKind Kind, TTesselDatabase& Database) {
    told.emplace_back(Kind, Database.DatabaseName());
  };
  int beforeConnect = 0;
  database->BeforeConnect = [&](TTesselDatabase&) { ++beforeConnect; };
  database->SetConnected(true);
  EXPECT_EQ(beforeConnect, 1);
  EXPECT_EQ(database->DirectoryHandle()->Path(), Folder() + "/");
  EXPECT_EQ(database->DirectoryHandle()->DatabaseName(), "Company");
  // Each of these changes is refused while the database is open, even a session name that is
  // already in effect.
  for (auto change : std::initializer_list<std::function<void()>>{
           [&] { database->SetDatabaseName("Other"); },
           [&] { database->SetDirectory("/tmp"); },
           [&] { database->SetSessionName("Default"); }}) {
    EXPECT_EQ(ErrorOf(change), "Cannot perform this operation on an open database.");
  }

  // Datasets of the declared database use it and are closed with it.
  TFakeDataSet a("company");
  TFakeDataSet b("Company");
  a.Open();
  b.Open();
  EXPECT_EQ(a.link.Database(), database);
  EXPECT_EQ(database->RefCount(), 2);
  // Closing the database closes its datasets through their callbacks, so no flag, hold or engine
  // directory remains.
  database->Close();
  EXPECT_FALSE(a.link.HasFlag(TDBFlag::CursorOpen));
  EXPECT_FALSE(b.link.HasFlag(TDBFlag::CursorOpen));
  EXPECT_EQ(database->DataSetCount(), 0);
  EXPECT_EQ(database->RefCount(), 0);
  EXPECT_EQ(EngineSession().DirectoryCount(), 0);

  // A declared database without KeepConnection closes with its last user.
  database->SetKeepConnection(false);
  a.Open();
  EXPECT_TRUE(database->Connected());
  a.Close();
  EXPECT_FALSE(database->Connected());
  EXPECT_EQ(DefaultSession().FindDatabase("Company"), database) << "declared ones stay";

  // Deleted here and not left to the form, so that the removal is reported while the handler is
  // still set.
  delete database;
  DefaultSession().OnDBNotify = nullptr;
  using K = TDBNotifyKind;
  // In order: the explicit connect and close, the open and close caused by dataset a, and the
  // delete. The refused changes add no entry.
  const std::vector<std::pair<K, std::string>> expected = {
      {K::Opened, "Company"}, {K::Closed, "Company"}, {K::Opened, "Company"},
      {K::Closed, "Company"}, {K::Removed, "Company"}};
  EXPECT_EQ(told, expected);
}

TEST_F(DatabaseTest, StoredStateIsAppliedWhenLoadingEnds) {
  TComponent form(nullptr);
  auto* session = new TTesselSession(&form);
  auto* database = new TTesselDatabase(&form);
  // Between Loading and Loaded the setters only store their values, so neither component becomes
  // active however they are ordered.
  session->Loading();
  database->Loading();
  session->SetSessionName("Loaded");
  session->SetActive(true);
  database->SetSessionName("Loaded");
  database->SetDatabaseName("Stored");
  database->SetDirectory(Folder());
  database->SetConnected(true);
  EXPECT_FALSE(session->Active());
  EXPECT_FALSE(database->Connected());
  EXPECT_EQ(database->Session(), &DefaultSession()) << "while loading the name is only stored";
  // The session finishes first, so that it can be found by its name when the database opens in its
  // own Loaded.
  session->Loaded();
  EXPECT_TRUE(session->Active());
  database->Loaded();
  EXPECT_TRUE(database->Connected());
  EXPECT_EQ(database->Session(), session);

  // Without KeepConnection an unused database closes at once.
  database->SetKeepConnection(false);
  EXPECT_FALSE(database->Connected());
}

TEST_F(DatabaseTest, SharedHandlesBorrowTheDirectoryAndOutliveTheLender) {
  TComponent form(nullptr);
  auto* lender = new TTesselDatabase(&form);
  auto* borrower = new TTesselDatabase(&form);
  // Sharing is switched on before the names are set; without it the second database of the same
  // name would be refused.
  lender->SetHandleShared(true);
  borrower->SetHandleShared(true);
  lender->SetDatabaseName("Shared");
  borrower->SetDatabaseName("Shared");
  lender->SetDirectory(Folder());
  lender->Open();
  borrower->Open();
  EXPECT_TRUE(borrower->HandleBorrowed());
  EXPECT_EQ(borrower->DirectoryHandle(), lender->DirectoryHandle());
  lender->Close();
  // The lender has closed, but the one directory stays open for the borrower, which can still run
  // a transaction on it. It goes away only with the borrower's own Close.
  ASSERT_EQ(EngineSession().DirectoryCount(), 1);
  EXPECT_EQ(borrower->DirectoryHandle()->Path(), Folder() + "/");
  borrower->StartTransaction();
  borrower->Rollback();
  borrower->Close();
  EXPECT_EQ(EngineSession().DirectoryCount(), 0);

  // A dataset of the form finds the shared database of its own owner.
  TFakeDataSet dataSet("shared", &form);
  dataSet.Open();
  EXPECT_EQ(dataSet.link.Database(), lender);
}

TEST_F(DatabaseTest, DatabasesAndDataSetsFindTheSessionTheyName) {
  TTesselSession second(nullptr);
  second.SetSessionName("Second");
  TComponent form(nullptr);
  auto* database = new TTesselDatabase(&form);
  database->SetDatabaseName("Books");
  database->SetDirectory(Folder());
  // Setting an unknown session name raises nothing; the database stays where it is, and the error
  // comes when it is opened.
  database->SetSessionName("Nowhere");
  EXPECT_EQ(database->Session(), &DefaultSession()) << "an unknown name keeps the session";
  EXPECT_EQ(ErrorOf([&] { database->Open(); }), "Session name Nowhere is not valid.");
  database->SetSessionName("second");
  EXPECT_EQ(database->Session(), &second);
  EXPECT_EQ(DefaultSession().FindDatabase("Books"), nullptr);
  // Opening the database also activates the session it belongs to.
  database->Open();
  EXPECT_TRUE(second.Active());
  EXPECT_EQ(database->DirectoryHandle()->Session(), second.GetEngineSession());
  database->Close();

  // A database that named a session before the session existed stays in the
  // default session; a dataset naming that session moves it there.
  auto* declared = new TTesselDatabase(&form);
  declared->SetDatabaseName("Ledger");
  declared->SetDirectory(Folder());
  declared->SetSessionName("Late");
  EXPECT_EQ(declared->Session(), &DefaultSession());
  TTesselSession late(nullptr);
  late.SetSessionName("Late");
  TFakeDataSet dataSet("Ledger", nullptr, "Late");
  // The dataset looks in the session it names. The declared database waiting for that session is
  // moved there and used, and no temporary one is made.
  dataSet.Open();
  EXPECT_EQ(dataSet.link.Database(), declared);
  EXPECT_EQ(declared->Session(), &late);
  EXPECT_TRUE(late.Active());
  dataSet.Close();
  // Locals are destroyed in reverse order, so the late session would go before the form that owns
  // this database. Deleting it here takes it out of the session first.
  delete declared;
  delete database;
}

TEST_F(DatabaseTest, TransactionStatesRaiseTheComponentsMessages) {
  TComponent form(nullptr);
  auto* database = new TTesselDatabase(&form);
  database->SetDatabaseName("Norvikdbase");
  database->SetDirectory(Folder());
  const std::string closed = "Cannot perform this operation on a closed database.";
  EXPECT_EQ(ErrorOf([&] { database->StartTransaction(); }), closed);
  EXPECT_EQ(ErrorOf([&] { database->Commit(); }), closed);
  EXPECT_EQ(ErrorOf([&] { database->Rollback(); }), closed);
  EXPECT_FALSE(database->InTransaction());

  database->Open();
  const std::string none = "Database Norvikdbase has no active transaction.";
  EXPECT_EQ(ErrorOf([&] { database->Commit(); }), none);
  EXPECT_EQ(ErrorOf([&] { database->Rollback(); }), none);
  database->StartTransaction();
  EXPECT_TRUE(database->InTransaction());
  // The refused second start leaves the first transaction active, and the Commit below ends that
  // one.
  EXPECT_EQ(ErrorOf([&] { database->StartTransaction(); }),
            "Database Norvikdbase already has an active transaction.");
  database->Commit();
  EXPECT_FALSE(database->InTransaction());
  {
    // Leaving the scope without a Commit rolls back; after a Commit, as in the next block, the
    // destructor has nothing left to undo.
    TDatabaseTransaction transaction(*database);
    EXPECT_TRUE(database->InTransaction());
  }
  EXPECT_FALSE(database->InTransaction()) << "the scope rolled back";
  {
    TDatabaseTransaction transaction(*database);
    transaction.Commit();
  }
  EXPECT_FALSE(database->InTransaction());
  // Closing with a transaction still active raises no error and ends the transaction.
  database->StartTransaction();
  database->Close();
  EXPECT_FALSE(database->InTransaction());
}

TEST_F(DatabaseTest, DeactivatingTheSessionFreesTemporaryAndClosesDeclaredDatabases) {
  TComponent form(nullptr);
  auto* declared = new TTesselDatabase(&form);
  declared->SetDatabaseName("Company");
  declared->SetDirectory(Folder());
  declared->Open();
  TFakeDataSet user(Folder());
  user.Open();
  // The declared database and the temporary one named by the folder's path count separately,
  // although both open the same folder.
  ASSERT_EQ(DefaultSession().DatabaseCount(), 2);
  DefaultSession().SetActive(false);
  EXPECT_FALSE(declared->Connected());
  EXPECT_FALSE(user.link.HasFlag(TDBFlag::CursorOpen));
  EXPECT_EQ(user.link.Database(), nullptr);
  // The one left is the declared database, closed but still registered; the temporary one is freed
  // and its dataset's link is empty.
  EXPECT_EQ(DefaultSession().DatabaseCount(), 1);
}

}  // namespace
}  // namespace norvik
