// A join on a unique key beside another join of the same table: the record
// found for an outer value is taken again while a sibling join moves on, and
// only as long as the target's table is unchanged.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

class UniqueKeyJoin : public SelectTest {
 protected:
  UniqueKeyJoin() {
    CreateTable("H", {Field("ID", kFieldInteger), Field("CUST", kFieldInteger)}, {KeyOn("", {1}, true)});
    CreateTable("L", {Field("ID", kFieldInteger), Field("HID", kFieldInteger)},
                {KeyOn("", {1}, true), KeyOn("ByHeader", {2})});
    CreateTable("C", {Field("ID", kFieldInteger), Field("NAME", kFieldString, 10)}, {KeyOn("", {1}, true)});
    // Three headers of customer 1 and one of customer 2 (none of 9), three
    // lines each; more customers than headers, so that the headers drive.
    Insert("H", {{1, 1}, {2, 1}, {3, 2}, {4, 1}, {5, 9}});
    std::vector<std::vector<TCell>> Lines;
    for (int Header = 1; Header <= 5; ++Header) {
      for (int Line = 1; Line <= 3; ++Line) Lines.push_back({10 * Header + Line, Header});
    }
    Insert("L", Lines);
    std::vector<std::vector<TCell>> Customers;
    for (int Id = 1; Id <= 8; ++Id) Customers.push_back({Id, "N" + std::to_string(Id)});
    Insert("C", Customers);
  }

  static constexpr const char* kJoin =
      "SELECT H.ID, L.ID, C.NAME FROM H JOIN L ON H.ID = L.HID JOIN C ON H.CUST = C.ID";
};

TEST_F(UniqueKeyJoin, EveryLineFindsItsCustomer) {
  const std::vector<std::string> Expected = {"1|11|N1", "1|12|N1", "1|13|N1", "2|21|N1", "2|22|N1",
                                             "2|23|N1", "3|31|N2", "3|32|N2", "3|33|N2", "4|41|N1",
                                             "4|42|N1", "4|43|N1"};
  EXPECT_EQ(Select(kJoin), Expected);
  // Customer 9 is missing: its header's lines stand with a null name.
  std::vector<std::string> Outer = Select(std::string(kJoin).replace(std::string(kJoin).find("JOIN C"), 6,
                                                                     "LEFT JOIN C"));
  ASSERT_EQ(Outer.size(), 15u);
  EXPECT_EQ(Outer.back(), "5|53|NULL");
}

// A handler that renames the customer between two headers: every line read
// after the rename shows the new name, although the customer's key repeats.
TEST_F(UniqueKeyJoin, ARenamedCustomerIsReadAgain) {
  statement = std::make_unique<TQueryStatement>(directory);
  std::int32_t Position = 0;
  statement->Parse(kJoin, Position);
  statement->SetProgressHandler([&](std::int32_t Count, std::int32_t, bool&) {
    if (Count != 2) return;
    TQueryStatement Update(directory);
    std::int32_t At = 0;
    Update.Parse("UPDATE C SET NAME = 'R1' WHERE ID = 1", At);
    TDataCursor* None = nullptr;
    Update.Execute(None);
  });
  TDataCursor* Result = nullptr;
  statement->Execute(Result);
  const std::vector<std::string> Rows = RowsOf(*Result);
  ASSERT_EQ(Rows.size(), 12u);
  // Header 1 was read before the rename; the handler runs once the first
  // line of header 2 is joined, so header 2's later lines and header 4 are
  // read after it.
  for (std::size_t Row : {0u, 1u, 2u}) EXPECT_EQ(Rows[Row].substr(5), "N1") << Rows[Row];
  for (std::size_t Row : {4u, 5u, 9u, 10u, 11u}) EXPECT_EQ(Rows[Row].substr(5), "R1") << Rows[Row];
}

// The same rename by another process, which gets in while the fill gives its
// locks back around the progress call: the fill sees the commit.
TEST_F(UniqueKeyJoin, AnotherProcessRenamesTheCustomer) {
  session->ProtocolLockAttempts = TLockAttempts{1000, 1};
  ForkedProcess other([Folder = dir.path().string()](StepChannel& Channel) {
    TFileList Registry;
    TDataSession Session(&Registry);
    Session.ProtocolLockAttempts = TLockAttempts{1000, 1};
    Session.SetPrivateDir(Folder);
    TDataDirectory* Directory = Session.OpenDirectory("DB", Folder);
    std::string Answer = "renamed";
    Channel.Receive();
    try {
      TQueryStatement Update(Directory);
      std::int32_t At = 0;
      Update.Parse("UPDATE C SET NAME = 'P1' WHERE ID = 1", At);
      TDataCursor* None = nullptr;
      Update.Execute(None);
    } catch (const std::exception& Error) {
      Answer = std::string("error ") + Error.what();
    }
    Channel.Send(Answer);
    Session.CloseDirectory(Directory);
  });
  statement = std::make_unique<TQueryStatement>(directory);
  std::int32_t Position = 0;
  statement->Parse(kJoin, Position);
  std::string Answer;
  statement->SetProgressHandler([&](std::int32_t Count, std::int32_t, bool&) {
    if (Count == 2) Answer = other.Ask("rename");
  });
  TDataCursor* Result = nullptr;
  statement->Execute(Result);
  EXPECT_EQ(Answer, "renamed");
  EXPECT_EQ(other.Wait(), 0);
  const std::vector<std::string> Rows = RowsOf(*Result);
  ASSERT_EQ(Rows.size(), 12u);
  for (std::size_t Row : {0u, 1u, 2u}) EXPECT_EQ(Rows[Row].substr(5), "N1") << Rows[Row];
  for (std::size_t Row : {4u, 5u, 9u, 10u, 11u}) EXPECT_EQ(Rows[Row].substr(5), "P1") << Rows[Row];
}

// A join read through its target's index takes each outer row's own value:
// the values change from row to row, pass through null and come back, on a
// unique key, a repeated key and a key with a condition on the target.
class JoinOuterValues : public SelectTest {
 protected:
  JoinOuterValues() {
    CreateTable("O", {Field("ID", kFieldInteger), Field("REF", kFieldInteger)}, {KeyOn("", {1}, true)});
    CreateTable("U", {Field("ID", kFieldInteger), Field("NAME", kFieldString, 10)}, {KeyOn("", {1}, true)});
    CreateTable("M", {Field("ID", kFieldInteger), Field("REF", kFieldInteger)},
                {KeyOn("", {1}, true), KeyOn("ByRef", {2})});
    // Outer references: found, null, found again, missing, found again.
    Insert("O", {{1, 3}, {2, std::nullopt}, {3, 1}, {4, 7}, {5, 3}, {6, 2}});
    Insert("U", {{1, "A"}, {2, "B"}, {3, "C"}});
    Insert("M", {{10, 1}, {11, 3}, {12, 3}, {13, 2}, {14, std::nullopt}});
  }
};

TEST_F(JoinOuterValues, EachOuterRowFindsItsOwnRows) {
  struct Case {
    const char* sql;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"SELECT O.ID, U.NAME FROM O JOIN U ON O.REF = U.ID", {"1|C", "3|A", "5|C", "6|B"}},
      // The outer side written second, and an outer expression instead of a column.
      {"SELECT O.ID, U.NAME FROM O JOIN U ON U.ID = O.REF", {"1|C", "3|A", "5|C", "6|B"}},
      {"SELECT O.ID, U.NAME FROM O JOIN U ON O.REF + 0 = U.ID", {"1|C", "3|A", "5|C", "6|B"}},
      {"SELECT O.ID, M.ID FROM O JOIN M ON O.ID - 3 = M.REF", {"4|10", "5|13", "6|11", "6|12"}},
      {"SELECT O.ID, U.NAME FROM O LEFT JOIN U ON O.REF = U.ID",
       {"1|C", "2|NULL", "3|A", "4|NULL", "5|C", "6|B"}},
      // The engine's = takes a null outer value as equal to a null column.
      {"SELECT O.ID, M.ID FROM O JOIN M ON O.REF = M.REF",
       {"1|11", "1|12", "2|14", "3|10", "5|11", "5|12", "6|13"}},
      {"SELECT O.ID, M.ID FROM O LEFT JOIN M ON O.REF = M.REF",
       {"1|11", "1|12", "2|14", "3|10", "4|NULL", "5|11", "5|12", "6|13"}},
      {"SELECT O.ID, M.ID FROM O JOIN M ON O.REF = M.REF WHERE M.ID > 10",
       {"1|11", "1|12", "2|14", "5|11", "5|12", "6|13"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Select(c.sql), c.expected) << c.sql;
    // The same statement again starts from the first outer row's value.
    EXPECT_EQ(Select(c.sql), c.expected) << c.sql << " (again)";
  }
}

}  // namespace
}  // namespace norvik::test
