// The program's table class: "ID." and "TMP" tables in the id database,
// cached updates undone exactly or kept, and the filter rewriter.

#include "engine/query/dataset/program_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/query/dataset/session_fixture.h"
#include "engine/storage/engine_exception.h"

namespace norvik {
namespace {

using test::SessionTest;

// Every row of a table in its current order: each field's text, "~" for null.
using TSnapshot = std::vector<std::string>;

// Walks the cursor from the first row to the end and leaves it there, so callers must locate a row
// again before they edit. A null gives "~|" and an empty string just "|", so two snapshots differ
// when a null comes back as empty text. Customer 3, whose CITY is null, starts with "3|Name3|~|".
TSnapshot Snapshot(TDataSet& table) {
  TSnapshot rows;
  table.First();
  while (!table.Eof()) {
    std::string row;
    for (TField* field : table.Fields()) row += (field->IsNull() ? "~" : field->AsString()) + "|";
    rows.push_back(row);
    table.Next();
  }
  return rows;
}

// Edits one field of the record with that key (one value or an array).
void EditRow(TCTable& table, const Variant& key, const char* field, const Variant& value) {
  // The key must match the field list ufGetKeyField gives: one value for CUSTOMER.DB, an array of
  // three for BUDGET.DB. A failed ASSERT returns from this helper alone, and the calling test goes
  // on with the failure recorded.
  ASSERT_TRUE(table.Locate(ufGetKeyField(table.TableName()), key, {}));
  table.Edit();
  table.FieldByName(field)->SetAsVariant(value);
  // The cursor stays on the edited row after the post; some change cases rely on this and call
  // Delete or Edit next without a new Locate.
  table.Post();
}

// When the key is not found, the ASSERT returns before Delete, so the row the cursor happens to be
// on is not deleted instead.
void DeleteRow(TCTable& table, const Variant& key) {
  ASSERT_TRUE(table.Locate(ufGetKeyField(table.TableName()), key, {}));
  table.Delete();
}

// Gives the tests two named databases on one temporary folder, the company's and the id database
// nested inside it, plus three small tables with different kinds of key: one integer, three fields
// together, and an auto-increment number.
class ProgramTableTest : public SessionTest {
 protected:
  // The order matters: the session comes first, then the folders, then the databases that name
  // those folders, and last the tables, which find their folder through the database name.
  ProgramTableTest() {
    EngineSession();
    std::filesystem::create_directories(CompanyFolder());
    std::filesystem::create_directories(IdFolder());
    // Deduction turns the two name literals, which differ in length, into const char*, so both
    // pairs have one type and can stand in the same braced list.
    for (auto [name, folder] : {std::pair{"Norvikdbase", CompanyFolder()},
                                std::pair{"dbaseID", IdFolder()}}) {
      auto* database = new TTesselDatabase(&dataModule);
      database->SetDatabaseName(name);
      database->SetDirectory(folder.string());
    }
    CreateCustomers();
    CreateBudget();
    CreateAuditLog();
  }

  std::filesystem::path CompanyFolder() const { return dir.path() / "company"; }
  std::filesystem::path IdFolder() const { return dir.path() / "company" / "ID"; }

  // The vector holds pointers, so a reference returned here stays valid while later calls make the
  // vector grow. Tables live until the fixture ends, and one left open by a test stays open until
  // then.
  TCTable& NewTable(std::string_view tableName, std::string_view databaseName = "Norvikdbase") {
    tables.push_back(std::make_unique<TCTable>(nullptr));
    TCTable& table = *tables.back();
    table.SetDatabaseName(databaseName);
    table.SetTableName(tableName);
    return table;
  }

  // CUSTOMER.DB keyed by CUST_ID, with a memo and an amount.
  void CreateCustomers() {
    TCTable& table = NewTable("CUSTOMER.DB");
    table.FieldDefs().Add("CUST_ID", ftInteger, 0, true);
    table.FieldDefs().Add("NAME", ftString, 20);
    table.FieldDefs().Add("CITY", ftString, 20);
    table.FieldDefs().Add("BALANCE", ftBCD, 2);
    table.FieldDefs().Add("NOTE", ftMemo);
    table.IndexDefs().Add("", "CUST_ID", {ixPrimary, ixUnique});
    table.IndexDefs().Add("ByName", "NAME");
    table.CreateTable();
    table.Open();
    // Balances run 1.25, 2.5, 3.75 and 5. Customer 3 gets a null CITY so that the undo tests have
    // a null to bring back after it was filled or its row deleted.
    for (int id = 1; id <= 4; ++id) {
      table.AppendRecord({Variant(id), Variant("Name" + std::to_string(id)),
                          id == 3 ? Variant::Null() : Variant("City" + std::to_string(id)),
                          Variant(id * 1.25), Variant("note " + std::to_string(id))});
    }
    table.Close();
  }

  // BUDGET.DB keyed by ACCT_NO;YEAR;MONTH: two accounts over two months.
  void CreateBudget() {
    TCTable& table = NewTable("BUDGET.DB");
    table.FieldDefs().Add("ACCT_NO", ftString, 10, true);
    table.FieldDefs().Add("YEAR", ftSmallint, 0, true);
    table.FieldDefs().Add("MONTH", ftSmallint, 0, true);
    table.FieldDefs().Add("AMOUNT", ftFloat);
    table.IndexDefs().Add("", "ACCT_NO;YEAR;MONTH", {ixPrimary, ixUnique});
    table.CreateTable();
    table.Open();
    // Makes four rows. The amount depends on the month alone (100 in month 1, 200 in month 2), so
    // the rows of one account differ in MONTH and AMOUNT but share ACCT_NO and YEAR.
    for (const char* account : {"1000", "2000"}) {
      for (int month : {1, 2}) {
        table.AppendRecord({Variant(account), Variant(2003), Variant(month), Variant(100.0 * month)});
      }
    }
    table.Close();
  }

  // AUDITLOG.DB keyed by an auto-increment LOG_ID.
  void CreateAuditLog() {
    TCTable& table = NewTable("AUDITLOG.DB");
    table.FieldDefs().Add("LOG_ID", ftAutoInc);
    table.FieldDefs().Add("TEXT", ftString, 20);
    table.IndexDefs().Add("", "LOG_ID", {ixPrimary, ixUnique});
    table.CreateTable();
    table.Open();
    // The empty Variant leaves LOG_ID to the engine. Tests count on "opened" having received
    // number 1.
    for (const char* text : {"opened", "closed"}) table.AppendRecord({Variant(), Variant(text)});
    table.Close();
  }

  TCTable& OpenCached(std::string_view tableName) {
    TCTable& table = NewTable(tableName);
    // Set before Open: once the table is open with this switch on, UndoTable() returns its log,
    // while a table opened without it has none.
    table.SetCachedUpdates(true);
    table.Open();
    return table;
  }

  // Owner of the databases. Members are destroyed in reverse order of declaration, so the tables
  // below go first, while the databases they use still exist.
  TComponent dataModule{nullptr};
  std::vector<std::unique_ptr<TCTable>> tables;
};

// ---- Database routing ----------------------------------------------------------------------------

TEST_F(ProgramTableTest, IdAndTmpTablesOpenInTheIdDatabase) {
  // The id database takes names that begin with "ID." including the dot, or with "TMP" whatever
  // follows, in either letter case. So "ID", "IDX.DB" and "IDENT.DB" stay with the company, and so
  // does "XTMP.DB", where TMP is not at the start.
  struct TCase {
    const char* TableName;
    bool Routed;
  } cases[] = {{"ID.DB", true},      {"id.db", true},      {"Id.x", true},
               {"TMPWORK.DB", true}, {"tmpwork", true},    {"Tmp", true},
               {"IDX.DB", false},    {"ID", false},        {"IDENT.DB", false},
               {"CUSTOMER.DB", false}, {"XTMP.DB", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.TableName);
    TCTable& table = NewTable(c.TableName);
    try {
      table.Open();
    } catch (const ETesselEngineError&) {
      // Most of these tables do not exist; the routing happened before the open.
    }
    // Open changes the table's own DatabaseName, and the new name remains even when the open then
    // fails for want of a file.
    EXPECT_EQ(table.DatabaseName(), c.Routed ? "dbaseID" : "Norvikdbase");
  }

  // ID.DB is found in the id folder although the table names the company.
  TTesselTable creator(nullptr);
  // Made with the base table class, which is given the id database by name, so where this file
  // lands does not depend on the routing under test.
  creator.SetDatabaseName("dbaseID");
  creator.SetTableName("ID.DB");
  creator.FieldDefs().Add("NEXTNO", ftInteger);
  creator.CreateTable();
  TCTable& ids = NewTable("ID.DB");
  ids.Open();
  EXPECT_EQ(ids.Database()->DatabaseName(), "dbaseID");
  EXPECT_EQ(ids.Database()->DirectoryHandle()->Path(), IdFolder().string() + "/");
}

TEST_F(ProgramTableTest, CreateDeleteAndEmptyRouteTmpTablesOnly) {
  for (const char* name : {"TMPWORK.DB", "IDWORK.DB"}) {
    TCTable& table = NewTable(name);
    table.FieldDefs().Add("CODE", ftInteger);
    table.CreateTable();
  }
  // A table named with .DB is stored in a file ending in .DAT, so the checks on disk look for that
  // ending.
  EXPECT_TRUE(std::filesystem::exists(IdFolder() / "TMPWORK.DAT"));
  EXPECT_FALSE(std::filesystem::exists(CompanyFolder() / "TMPWORK.DAT"));
  EXPECT_TRUE(std::filesystem::exists(CompanyFolder() / "IDWORK.DAT"));

  // Opened in lower case, the name reaches the file created as TMPWORK.DB. This component is
  // closed before others empty or delete the table, and opened again to read the result.
  TCTable& work = NewTable("tmpwork.db");
  work.Open();
  work.AppendRecord({Variant(1)});
  work.Close();
  TCTable& emptier = NewTable("TMPWORK.DB");
  emptier.EmptyTable();
  // The emptying component was not opened by the test, so EmptyTable itself must have done the
  // routing.
  EXPECT_EQ(emptier.DatabaseName(), "dbaseID");
  work.Open();
  EXPECT_TRUE(work.IsEmpty());
  work.Close();
  TCTable& deleter = NewTable("TmpWork.DB");
  deleter.DeleteTable();
  EXPECT_FALSE(std::filesystem::exists(IdFolder() / "TMPWORK.DAT"));
}

// ---- Cached updates ------------------------------------------------------------------------------

struct TChangeCase {
  // Becomes the last part of the generated test's name, so it must be unique in the list and made
  // of characters that an identifier allows.
  const char* Name;
  const char* TableName;
  // Runs twice on the same table, first to be undone and then to be kept. It must give the same
  // rows both times, so the cases write fixed keys and values.
  std::function<void(TCTable&)> Change;
};

// Values stand in the order of the primary key, ACCT_NO, YEAR, MONTH. Being at namespace scope,
// the keys can be used by the lambdas below without a capture.
const Variant kBudgetKey1000Jan = VarArrayOf({Variant("1000"), Variant(2003), Variant(1)});
const Variant kBudgetKey1000Feb = VarArrayOf({Variant("1000"), Variant(2003), Variant(2)});
const Variant kBudgetKey2000Feb = VarArrayOf({Variant("2000"), Variant(2003), Variant(2)});

// Leaves CITY and BALANCE null and fills the memo, so undoing an insert covers both. The id must
// be free, or Post throws and the caller's test ends there.
void AppendCustomer(TCTable& table, int id, const char* name) {
  table.Append();
  table.FieldByName("CUST_ID")->SetAsInteger(id);
  table.FieldByName("NAME")->SetAsString(name);
  table.FieldByName("NOTE")->SetAsString("new");
  table.Post();
}

class CachedUpdatesTest : public ProgramTableTest,
                          public ::testing::WithParamInterface<TChangeCase> {};

// Takes the table through both ways out of a change: cancel must give back the first snapshot, and
// commit must keep the second one even when a cancel follows.
TEST_P(CachedUpdatesTest, CancelUpdatesRestoresTheTableAndCommitUpdatesKeepsTheChanges) {
  const TChangeCase& c = GetParam();
  TCTable& table = OpenCached(c.TableName);
  const TSnapshot before = Snapshot(table);
  c.Change(table);
  const TSnapshot changed = Snapshot(table);
  // Without this check a change that did nothing would pass the comparison after CancelUpdates.
  ASSERT_NE(changed, before) << "the change reached the table at once";
  table.CancelUpdates();
  EXPECT_EQ(Snapshot(table), before);
  EXPECT_TRUE(table.UndoTable()->IsEmpty());

  // The same change again, kept.
  c.Change(table);
  // Also shows that the cancel left the table fit for the same change, for example that key 9 is
  // free again after an undone insert.
  ASSERT_EQ(Snapshot(table), changed);
  table.CommitUpdates();
  EXPECT_TRUE(table.UndoTable()->IsEmpty());
  // The commit emptied the log, so this cancel has nothing to play back and the rows must stay as
  // changed.
  table.CancelUpdates();
  EXPECT_EQ(Snapshot(table), changed);
  table.Close();
  // A separate component without cached updates, opened after the first is closed, reads what was
  // really stored and not what the first one holds.
  TCTable& reader = NewTable(c.TableName);
  reader.Open();
  EXPECT_EQ(Snapshot(reader), changed) << "what another component reads";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CachedUpdatesTest,
    ::testing::Values(
        TChangeCase{"EditTwice", "CUSTOMER.DB",
                    [](TCTable& t) {
                      // Three posts on one row, among them a null and a memo. The undo must return
                      // to the values before the first post, NAME "Name2" and CITY "City2", not to
                      // a state in between.
                      EditRow(t, Variant(2), "NAME", Variant("First"));
                      EditRow(t, Variant(2), "CITY", Variant::Null());
                      EditRow(t, Variant(2), "NOTE", Variant("changed note"));
                    }},
        TChangeCase{"EditANullField", "CUSTOMER.DB",
                    [](TCTable& t) { EditRow(t, Variant(3), "CITY", Variant("Filled")); }},
        TChangeCase{"Insert", "CUSTOMER.DB", [](TCTable& t) { AppendCustomer(t, 9, "Inserted"); }},
        TChangeCase{"Delete", "CUSTOMER.DB", [](TCTable& t) { DeleteRow(t, Variant(3)); }},
        TChangeCase{"InsertThenDelete", "CUSTOMER.DB",
                    [](TCTable& t) {
                      // Row 9 must be absent after the undo although it was both added and
                      // removed, and the edit of customer 1 must still be taken back.
                      AppendCustomer(t, 9, "Brief");
                      DeleteRow(t, Variant(9));
                      EditRow(t, Variant(1), "NAME", Variant("Other"));
                    }},
        TChangeCase{"EditThenDelete", "CUSTOMER.DB",
                    [](TCTable& t) {
                      EditRow(t, Variant(4), "NAME", Variant("Edited"));
                      // Deletes customer 4, where EditRow left the cursor. The undo must bring the
                      // row back as "Name4", not as "Edited".
                      t.Delete();
                    }},
        TChangeCase{"InsertThenEdit", "CUSTOMER.DB",
                    [](TCTable& t) {
                      AppendCustomer(t, 9, "New");
                      // The undo must remove row 9 altogether; restoring its earlier name "New"
                      // would leave an extra row.
                      EditRow(t, Variant(9), "NAME", Variant("Renamed"));
                    }},
        TChangeCase{"BudgetEditDeleteInsert", "BUDGET.DB",
                    [](TCTable& t) {
                      // AMOUNT goes from 100 to 1.5 to 2.5 and must return to 100. The deleted row
                      // of account 2000 must come back with 200, and the row added for month 3
                      // must go.
                      EditRow(t, kBudgetKey1000Jan, "AMOUNT", Variant(1.5));
                      EditRow(t, kBudgetKey1000Jan, "AMOUNT", Variant(2.5));
                      DeleteRow(t, kBudgetKey2000Feb);
                      t.AppendRecord({Variant("1000"), Variant(2003), Variant(3), Variant(7.0)});
                    }},
        TChangeCase{"BudgetEditThenDeleteOfOneMonth", "BUDGET.DB",
                    [](TCTable& t) {
                      // Same account and year, other month: only the whole key tells them apart.
                      EditRow(t, kBudgetKey1000Jan, "AMOUNT", Variant(9.0));
                      // February goes from 200 to 8 and is then deleted through the cursor EditRow
                      // left on it. After the undo January must hold 100 and February 200.
                      EditRow(t, kBudgetKey1000Feb, "AMOUNT", Variant(8.0));
                      t.Delete();
                    }}),
    [](const ::testing::TestParamInfo<TChangeCase>& info) { return std::string(info.param.Name); });

// Random edits, inserts and deletes (keys never reused) are undone exactly.
TEST_F(ProgramTableTest, CancelUpdatesUndoesRandomChangeSequences) {
  // A fixed seed makes a failing sequence repeat on the next run.
  std::mt19937 random(20261214);
  TCTable& table = OpenCached("CUSTOMER.DB");
  // Starts above the fixture's ids 1 to 4 and keeps rising across rounds, even past inserts that
  // were undone.
  int nextId = 100;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const TSnapshot before = Snapshot(table);
    // The keys present now, read from the table afresh in each round because the round before may
    // have been kept or undone.
    std::set<int> live;
    table.First();
    while (!table.Eof()) {
      live.insert(table.FieldByName("CUST_ID")->AsInteger());
      table.Next();
    }
    const int steps = 1 + static_cast<int>(random() % 8);
    for (int step = 0; step < steps; ++step) {
      const unsigned kind = random() % 3;
      // Kind 0 inserts, 1 edits and 2 deletes. With no rows left the step inserts whatever was
      // drawn, which also keeps the remainder by live.size() below from dividing by zero.
      if (kind == 0 || live.empty()) {
        AppendCustomer(table, nextId, ("N" + std::to_string(nextId)).c_str());
        live.insert(nextId++);
        continue;
      }
      auto it = live.begin();
      std::advance(it, random() % live.size());
      ASSERT_TRUE(table.Locate("CUST_ID", Variant(*it), {}));
      if (kind == 1) {
        table.Edit();
        // The field is drawn before the text, since C++17 evaluates the object expression before
        // the arguments, so the seed gives the same edits with different compilers.
        table.FieldByName(random() % 2 ? "NAME" : "CITY")
            ->SetAsString("E" + std::to_string(random() % 1000));
        if (random() % 2) table.FieldByName("NOTE")->Clear();
        table.Post();
      } else {
        table.Delete();
        live.erase(it);
      }
    }
    // Rounds 2, 5, 8 and 11 are kept and the other eight undone. A kept round skips the
    // comparison, because its rows are meant to differ from the snapshot.
    if (round % 3 == 2) {
      // Kept changes become the new starting point.
      table.CommitUpdates();
      continue;
    }
    table.CancelUpdates();
    ASSERT_EQ(Snapshot(table), before);
  }
}

TEST_F(ProgramTableTest, InsertsWithAnAutoIncrementKeyAreUndone) {
  TCTable& table = OpenCached("AUDITLOG.DB");
  const TSnapshot before = Snapshot(table);
  // The caller does not know the new row's key, so the undo has to find the row by the number the
  // engine gave it.
  table.AppendRecord({Variant(), Variant("posted")});
  table.AppendRecord({Variant(), Variant("printed")});
  EditRow(table, Variant(1), "TEXT", Variant("edited"));
  ASSERT_EQ(Snapshot(table).size(), 4u);
  table.CancelUpdates();
  EXPECT_EQ(Snapshot(table), before);
}

TEST_F(ProgramTableTest, AnInsertThatFailsToPostIsNotUndone) {
  TCTable& table = OpenCached("CUSTOMER.DB");
  const TSnapshot before = Snapshot(table);
  // A duplicate key: the post fails and the user gives the row up.
  table.Append();
  // Customer 2 exists already. Had the failed insert been logged, CancelUpdates would later take
  // it back by deleting the real customer 2.
  table.FieldByName("CUST_ID")->SetAsInteger(2);
  table.FieldByName("NAME")->SetAsString("Twin");
  EXPECT_THROW(table.Post(), ETesselEngineError);
  // A failed post leaves the row pending; Cancel gives it up so that the next Append starts from a
  // browsing table.
  table.Cancel();
  // A handler that stops the post.
  table.BeforePost = [](TDataSet*) { throw EAbort(); };
  table.Append();
  table.FieldByName("CUST_ID")->SetAsInteger(3);
  EXPECT_THROW(table.Post(), EAbort);
  table.Cancel();
  // Left in place, the handler would also stop the post inside EditRow below.
  table.BeforePost = nullptr;
  EXPECT_TRUE(table.UndoTable()->IsEmpty());
  // One real change gives the cancel something to undo, so the final comparison tests more than an
  // empty log.
  EditRow(table, Variant(1), "NAME", Variant("Changed"));
  table.CancelUpdates();
  EXPECT_EQ(Snapshot(table), before) << "customers 2 and 3 are still there";
}

TEST_F(ProgramTableTest, TwoTablesWithCachedUpdatesKeepSeparateLogs) {
  TCTable& first = OpenCached("CUSTOMER.DB");
  TCTable& second = OpenCached("CUSTOMER.DB");
  ASSERT_NE(first.UndoTable(), nullptr);
  ASSERT_NE(second.UndoTable(), nullptr);
  const std::string firstName = first.UndoTable()->TableName();
  const std::string secondName = second.UndoTable()->TableName();
  EXPECT_NE(firstName, secondName);
  for (const std::string& name : {firstName, secondName}) {
    // A log's name is a run of digits followed by the table's name. For "7CUSTOMER.DB" the first
    // other character is at position 1, and the rest from there is "CUSTOMER.DB".
    const std::size_t digits = name.find_first_not_of("0123456789");
    EXPECT_GT(digits, 0u) << name;
    EXPECT_EQ(name.substr(digits), "CUSTOMER.DB");
  }

  EditRow(first, Variant(1), "NAME", Variant("By first"));
  EditRow(second, Variant(2), "NAME", Variant("By second"));
  first.CancelUpdates();
  // The other component changed and restored rows in the shared table, so this one reads them
  // again before the checks.
  second.Refresh();
  ASSERT_TRUE(second.Locate("CUST_ID", Variant(1), {}));
  EXPECT_EQ(second.FieldByName("NAME")->AsString(), "Name1") << "the first one's change undone";
  ASSERT_TRUE(second.Locate("CUST_ID", Variant(2), {}));
  EXPECT_EQ(second.FieldByName("NAME")->AsString(), "By second") << "the second one's kept";
  EXPECT_FALSE(second.UndoTable()->IsEmpty());
  second.CancelUpdates();
  ASSERT_TRUE(second.Locate("CUST_ID", Variant(2), {}));
  EXPECT_EQ(second.FieldByName("NAME")->AsString(), "Name2");

  // Many tables of one process, each with its own log.
  std::set<std::string> names{firstName, secondName};
  // The twenty tables stay open together, since the fixture keeps them. A repeated name would
  // collapse in the set and bring the total below 2 + 20 = 22.
  for (int i = 0; i < 20; ++i) names.insert(OpenCached("BUDGET.DB").UndoTable()->TableName());
  EXPECT_EQ(names.size(), 22u);
}

TEST_F(ProgramTableTest, TheUndoLogIsOnlyKeptUnderCachedUpdates) {
  TCTable& table = NewTable("CUSTOMER.DB");
  table.Open();
  EXPECT_EQ(table.UndoTable(), nullptr);
  EditRow(table, Variant(1), "NAME", Variant("Direct"));
  // With no log there is nothing to play back, so the call must leave the posted edit in place.
  table.CancelUpdates();
  ASSERT_TRUE(table.Locate("CUST_ID", Variant(1), {}));
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Direct");

  // PostIfEditing posts a pending edit and leaves a browsing table alone.
  table.Edit();
  table.FieldByName("NAME")->SetAsString("Pending");
  table.PostIfEditing();
  EXPECT_EQ(table.State(), dsBrowse);
  table.PostIfEditing();
  table.Refresh();
  ASSERT_TRUE(table.Locate("CUST_ID", Variant(1), {}));
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Pending");

  // CancelUpdates drops a pending edit before playing the log back.
  table.Close();
  table.SetCachedUpdates(true);
  table.Open();
  EditRow(table, Variant(2), "NAME", Variant("Logged"));
  // Edits customer 2, where EditRow left the cursor. The row now has one change in the log and one
  // not yet posted, and a single cancel must clear both.
  table.Edit();
  table.FieldByName("NAME")->SetAsString("Unposted");
  table.CancelUpdates();
  EXPECT_EQ(table.State(), dsBrowse);
  ASSERT_TRUE(table.Locate("CUST_ID", Variant(2), {}));
  EXPECT_EQ(table.FieldByName("NAME")->AsString(), "Name2");
}

TEST_F(ProgramTableTest, KeyFieldMap) {
  // Case is ignored and the name is cut at its first dot. Listed tables have keys of their own;
  // others get the upper-case name plus "_ID", so "A.B.C" gives "A_ID". A dot in first place does
  // not cut, so ".DB" gives ".DB_ID".
  const std::pair<const char*, const char*> cases[] = {
      {"CUSTOMER.DB", "CUST_ID"}, {"customer", "CUST_ID"},     {"Budget.db", "ACCT_NO;YEAR;MONTH"},
      {"SYSRSC.DB", "RSCNAME"},   {"LAYOUT.DB", "RSCID"},      {"PODTLB.DB", "PODT_ID"},
      {"Items.DB", "ITEMS_ID"},   {"A.B.C", "A_ID"},           {".DB", ".DB_ID"},
  };
  for (const auto& [table, key] : cases) EXPECT_EQ(ufGetKeyField(table), key) << table;
}

// ---- Filter rewriting ----------------------------------------------------------------------------

TEST_F(ProgramTableTest, FilterRewriting) {
  TFormatSettings dayFirst = DefaultFormatSettings();
  // With the day first, '1/2/2003' means 1 February and becomes '2003-02-01'; under the defaults
  // it becomes '2003-01-02'.
  dayFirst.ShortDateFormat = "d/M/yyyy";
  TFormatSettings dashes = DefaultFormatSettings();
  // With this separator a filter passes through unchanged, spacing included, except that an empty
  // one still becomes " 1= 1 ".
  dashes.DateSeparator = '-';
  dashes.ShortDateFormat = "M-d-yyyy";
  struct TCase {
    // Outside quotes and brackets, parts are parted by one blank, with one in front; quoted text
    // keeps its blanks and doubled quotes. Date text is converted after names such as INVDATE or
    // DueDate, also inside upper(), but not after NAME or the bracketed [INV DATE]. Text that is
    // no date, such as 'soon', stays, and an unclosed quote is closed.
    const char* Filter;
    const char* Rewritten;
    const TFormatSettings* Settings = nullptr;  // the library's defaults: "/", month first
  } cases[] = {
      {"", " 1= 1 "},
      {"", " 1= 1 ", &dashes},
      {"INVDATE = '1/2/2003' and NAME = '1/2/2003'", " INVDATE = '2003-01-02' and NAME = '1/2/2003'"},
      {"INVDATE = '1/2/2003'", " INVDATE = '2003-02-01'", &dayFirst},
      {"DueDate>='12/5/2003'", " DueDate >= '2003-12-05'"},
      {"INVDATE = '2003-01-02'", " INVDATE = '2003-01-02'"},
      {"INVDATE = 'soon'", " INVDATE = 'soon'"},
      {"upper(SHIPDATE) = '1/2/2003'", " upper ( SHIPDATE ) = '2003-01-02'"},
      {"[INV DATE] = '1/2/2003'", " [INV DATE] = '1/2/2003'"},
      {"NAME  =  'a   b'", " NAME = 'a   b'"},
      {"NAME = 'O''Brien'", " NAME = 'O''Brien'"},
      {"NAME = \"a   b\"", " NAME = \"a   b\""},
      {"NAME = \"say \"\"hi\"\"\"", " NAME = \"say \"\"hi\"\"\""},
      {"NAME = \"O'Brien\" or CITY='x\"y'", " NAME = \"O'Brien\" or CITY = 'x\"y'"},
      {"INVDATE=\"1/2/2003\"", " INVDATE = \"2003-01-02\""},
      {"NAME = 'open", " NAME = 'open'"},
      {"AMOUNT>=-1.5E+3 AND(A<>B)OR C<=2", " AMOUNT >= -1.5E+3 AND ( A <> B ) OR C <= 2"},
      {"INVDATE = '1-2-2003'   and  NAME='a  b'", "INVDATE = '1-2-2003'   and  NAME='a  b'", &dashes},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    // A new table for each case keeps one case's format settings out of the next. It is not
    // opened, so filters may name fields that CUSTOMER.DB lacks.
    TCTable& table = NewTable("CUSTOMER.DB");
    if (c.Settings != nullptr) table.SetFormatSettings(c.Settings);
    table.SetFilter(c.Filter);
    EXPECT_EQ(table.Filter(), c.Rewritten);
  }
}

TEST_F(ProgramTableTest, RewrittenFiltersSelectTheRowsTheyNamed) {
  TCTable& table = NewTable("CUSTOMER.DB");
  table.Open();
  // Two blanks inside the value: a rewriter that squeezed blanks within quotes would no longer
  // find this row.
  EditRow(table, Variant(1), "NAME", Variant("a  b"));
  EditRow(table, Variant(2), "NAME", Variant("O'Brien"));
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"NAME = \"a  b\"", {"1|"}},
      {"NAME = 'O''Brien'", {"2|"}},
      {"NAME = \"O'Brien\" or NAME='a  b'", {"1|", "2|"}},
      {"", {"1|", "2|", "3|", "4|"}},
  };
  for (const auto& [filter, ids] : cases) {
    SCOPED_TRACE(filter);
    // Filtering is switched off while the text changes and on again afterwards, so the rows read
    // below come from the new filter. The empty filter becomes " 1= 1 ", which holds for all four
    // customers.
    table.SetFiltered(false);
    table.SetFilter(filter);
    table.SetFiltered(true);
    std::vector<std::string> seen;
    table.First();
    while (!table.Eof()) {
      seen.push_back(table.FieldByName("CUST_ID")->AsString() + "|");
      table.Next();
    }
    EXPECT_EQ(seen, ids);
  }
}

}  // namespace
}  // namespace norvik
