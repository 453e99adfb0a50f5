// A table walked in record order shows the rows a walk in index order shows:
// deleted records passed, the filter and the range of the index kept (also a
// range set or cancelled during the walk), rows written in the open
// transaction seen. Leaving record order puts the index and its range back.
// Another process's commit is seen by the next walk, its open transaction
// never; a walk that starts after it shows every row, the first too.

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/query/dataset/dataset_fixture.h"
#include "engine/storage/file_layer.h"
#include "platform/core/variant.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

constexpr int kCustomers = 3000;
const char* const kCities[] = {"Arles", "Bern", "Cork", "Dax", "Eger"};

// One shown row: ID, NAME, CITY, AMOUNT as text.
using TShownRow = std::tuple<int, std::string, std::string, std::string>;

std::vector<TShownRow> ShownRows(TTesselTable& Table) {
  std::vector<TShownRow> rows;
  for (Table.First(); !Table.Eof(); Table.Next()) {
    rows.emplace_back(Table.FieldByName("ID")->AsInteger(), Table.FieldByName("NAME")->AsString(),
                      Table.FieldByName("CITY")->AsString(), Table.FieldByName("AMOUNT")->AsString());
  }
  return rows;
}

std::vector<TShownRow> Sorted(std::vector<TShownRow> Rows) {
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

class DataSetRecordOrderTest : public DataSetTest {
 protected:
  // kCustomers rows (cities in turn, AMOUNT the row's number), then every
  // seventh deleted, all committed; the table open on ByCity.
  TTesselTable& OpenBook() {
    CreateCustomers();
    TTesselTable& table = NewTable("CUST");
    table.Open();
    directory->StartTransaction();
    for (int i = 1; i <= kCustomers; ++i) {
      table.Append();
      table.FieldByName("NAME")->SetAsString("N" + std::to_string(10000 + (i * 7919) % kCustomers));
      table.FieldByName("CITY")->SetAsString(kCities[i % 5]);
      table.FieldByName("AMOUNT")->SetAsFloat(i);
      table.Post();
    }
    for (table.First(); !table.Eof();) {
      if (table.FieldByName("ID")->AsInteger() % 7 == 0) {
        table.Delete();
      } else {
        table.Next();
      }
    }
    directory->Commit(true);
    table.SetIndexName("ByCity");
    return table;
  }

  // The rows in index order and, through a record-order scope, in record
  // order: the same rows.
  static void ExpectSameRows(TTesselTable& Table, const char* What) {
    SCOPED_TRACE(What);
    const std::vector<TShownRow> indexed = ShownRows(Table);
    std::vector<TShownRow> walked;
    {
      TRecordOrderScope order(Table);
      EXPECT_TRUE(Table.RecordOrder());
      walked = ShownRows(Table);
      EXPECT_EQ(Table.RecordCount(), static_cast<int>(walked.size()));
    }
    EXPECT_FALSE(Table.RecordOrder());
    EXPECT_FALSE(indexed.empty());
    EXPECT_EQ(Sorted(walked), Sorted(indexed));
    // The walk is no index order: it differs from the index walk.
    EXPECT_NE(walked, indexed);
    // Back in index order, the index walk is as it was.
    EXPECT_EQ(ShownRows(Table), indexed);
  }
};

TEST_F(DataSetRecordOrderTest, RecordOrderShowsTheRowsOfTheIndexWalk) {
  TTesselTable& table = OpenBook();

  // Rows written in this transaction: new ones (into the deleted slots),
  // changed ones moved into and out of the range, more deleted.
  directory->StartTransaction();
  for (int i = 0; i < 40; ++i) {
    table.Append();
    table.FieldByName("NAME")->SetAsString("New" + std::to_string(i));
    table.FieldByName("CITY")->SetAsString(kCities[i % 5]);
    table.FieldByName("AMOUNT")->SetAsFloat(-i);
    table.Post();
  }
  table.SetIndexName("");
  for (table.First(); !table.Eof();) {
    const int id = table.FieldByName("ID")->AsInteger();
    if (id % 11 == 0) {
      table.Delete();
      continue;
    }
    if (id % 13 == 0) {
      table.Edit();
      table.FieldByName("CITY")->SetAsString(id % 2 == 0 ? "Bern" : "Zug");
      table.FieldByName("AMOUNT")->SetAsFloat(id + 0.5);
      table.Post();
    }
    table.Next();
  }
  table.SetIndexName("ByCity");

  ExpectSameRows(table, "every row");
  table.SetRange({Variant("Bern")}, {Variant("Cork")});
  ExpectSameRows(table, "a range");
  table.SetFilter("AMOUNT > 1000");
  table.SetFiltered(true);
  ExpectSameRows(table, "a range and a filter");
  table.CancelRange();
  ExpectSameRows(table, "a filter");
  table.SetFiltered(false);

  // A range set and cancelled while walking in record order, and a row
  // written then, count as they would in index order.
  {
    TRecordOrderScope order(table);
    table.SetRange({Variant("Dax")}, {Variant("Dax")});
    const std::vector<TShownRow> dax = ShownRows(table);
    ASSERT_FALSE(dax.empty());
    for (const TShownRow& row : dax) EXPECT_EQ(std::get<2>(row), "Dax");
    table.Append();
    table.FieldByName("NAME")->SetAsString("Late");
    table.FieldByName("CITY")->SetAsString("Dax");
    table.Post();
    table.First();
    table.Edit();
    table.FieldByName("CITY")->SetAsString("Eger");
    table.Post();
    const std::vector<TShownRow> after = ShownRows(table);
    EXPECT_EQ(after.size(), dax.size());
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const TShownRow& Row) { return std::get<1>(Row) == "Late"; }),
              1);
    table.CancelRange();
    EXPECT_EQ(table.RecordCount(), static_cast<int>(ShownRows(table).size()));
    table.SetRange({Variant("Dax")}, {Variant("Dax")});
  }
  // Back on ByCity with the range set last.
  EXPECT_EQ(table.IndexName(), "ByCity");
  std::vector<std::string> cities;
  for (const TShownRow& row : ShownRows(table)) cities.push_back(std::get<2>(row));
  ASSERT_FALSE(cities.empty());
  EXPECT_TRUE(std::all_of(cities.begin(), cities.end(), [](const std::string& City) { return City == "Dax"; }));
  directory->Rollback();
}

TEST_F(DataSetRecordOrderTest, LeavingRecordOrderKeepsTheCurrentRow) {
  TTesselTable& table = OpenBook();
  table.SetRange({Variant("Cork")}, {Variant("Cork")});
  table.First();
  table.MoveBy(25);
  TRecordOrderScope order(table);
  table.First();
  table.MoveBy(100);
  const int id = table.FieldByName("ID")->AsInteger();
  table.SetRecordOrder(false);
  EXPECT_EQ(table.FieldByName("ID")->AsInteger(), id);
  EXPECT_EQ(table.FieldByName("CITY")->AsString(), "Cork");
  // Index order again: the rows after it follow in key order.
  table.Next();
  EXPECT_GE(table.FieldByName("NAME")->AsString(), std::string("N"));
  EXPECT_EQ(table.FieldByName("CITY")->AsString(), "Cork");
}

// Another workstation's steps on the same table: "begin" changes the
// amounts of rows 1 to 20 to 7 in a transaction left open, "commit" commits
// it; "set <amount>" sets the amount of row 2 and commits at once.
void ServeBook(StepChannel& Channel, const std::string& Folder) {
  TFileList registry;
  TDataSession session(&registry);
  session.LockRetryCount = 1;
  session.LockWaitTime = 1;
  TDataDirectory* directory = session.OpenDirectory("DB", Folder);
  {
    TTesselTable table(nullptr);
    table.SetDataDirectory(directory);
    table.SetTableName("CUST");
    table.Open();
    const auto setAmounts = [&](int From, int To, double Amount) {
      for (table.First(); !table.Eof(); table.Next()) {
        const int id = table.FieldByName("ID")->AsInteger();
        if (id < From || id > To) continue;
        table.Edit();
        table.FieldByName("AMOUNT")->SetAsFloat(Amount);
        table.Post();
      }
    };
    for (;;) {
      const std::string command = Channel.Receive();
      if (command.empty() || command == "quit") break;
      try {
        if (command == "begin") {
          directory->StartTransaction();
          setAmounts(1, 20, 7);
        } else if (command == "commit") {
          directory->Commit(true);
        } else if (command.rfind("set ", 0) == 0) {
          directory->StartTransaction();
          setAmounts(2, 2, std::stod(command.substr(4)));
          directory->Commit(true);
        }
        Channel.Send("ok");
      } catch (const std::exception& error) {
        Channel.Send(std::string("error ") + error.what());
      }
    }
  }
  session.CloseDirectory(directory);
}

TEST_F(DataSetRecordOrderTest, AnotherProcessesCommitIsSeenItsOpenTransactionNot) {
  TTesselTable& table = OpenBook();
  const std::string folder = dir.path().string();
  ForkedProcess other([folder](StepChannel& Channel) { ServeBook(Channel, folder); });
  TRecordOrderScope order(table);
  // The amount of each row shown, from the current row to the end.
  const auto walkOn = [&](std::map<int, double>& Seen) {
    for (; !table.Eof(); table.Next()) {
      const int id = table.FieldByName("ID")->AsInteger();
      EXPECT_TRUE(Seen.emplace(id, table.FieldByName("AMOUNT")->AsFloat()).second) << "row " << id << " twice";
    }
  };
  const auto amounts = [&] {
    std::map<int, double> seen;
    table.First();
    walkOn(seen);
    return seen;
  };
  const std::map<int, double> before = amounts();
  ASSERT_EQ(before.at(1), 1);

  // Changes written but not committed are not seen.
  ASSERT_EQ(other.Ask("begin"), "ok");
  EXPECT_EQ(amounts(), before);
  ASSERT_EQ(other.Ask("commit"), "ok");
  const std::map<int, double> committed = amounts();
  EXPECT_EQ(committed.size(), before.size());
  for (int id = 1; id <= 20; ++id) {
    if (id % 7 != 0) {
      EXPECT_EQ(committed.at(id), 7) << "row " << id;
    }
  }
  EXPECT_EQ(committed.at(22), before.at(22));

  // A commit half-way through a walk: every row still shown once, the
  // changed row with its old or its new amount; the next walk shows the new.
  std::map<int, double> seen;
  table.First();
  for (int step = 0; step < kCustomers / 2 && !table.Eof(); ++step) {
    seen.emplace(table.FieldByName("ID")->AsInteger(), table.FieldByName("AMOUNT")->AsFloat());
    table.Next();
  }
  ASSERT_EQ(other.Ask("set 9"), "ok");
  walkOn(seen);
  EXPECT_EQ(seen.size(), before.size());
  EXPECT_TRUE(seen.at(2) == 7 || seen.at(2) == 9) << seen.at(2);
  EXPECT_EQ(amounts().at(2), 9);

  // In index order too, the walk after a commit starts at the first row.
  table.SetRecordOrder(false);
  ASSERT_EQ(other.Ask("set 11"), "ok");
  const std::map<int, double> indexed = amounts();
  EXPECT_EQ(indexed.size(), before.size());
  EXPECT_EQ(indexed.at(2), 11);
  other.Send("quit");
  EXPECT_EQ(other.Wait(), 0);
}

}  // namespace
}  // namespace norvik::test
