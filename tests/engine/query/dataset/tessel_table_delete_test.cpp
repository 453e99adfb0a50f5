// Deleting rows of a table that shows only part of its rows (a range, a
// filter, a master/detail link): after each delete the cursor stands on the
// next row of the part, else on the previous one, else the part is empty; it
// never lands on a row outside the part.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/query/dataset/dataset_fixture.h"
#include "platform/data/data_link.h"

namespace norvik::test {
namespace {

enum class TScope { Range, Filter, Detail };

struct TDeleteCase {
  const char* Title;
  TScope Scope;
  int Group;         // the group the scope shows
  int Position;      // the row of the scope deleted; -1: all, one by one
  std::vector<std::string> Left;  // rows of the scope left, in order
  const char* Current;            // the row shown after the delete; "": none
};

// Rows in primary-key order; the groups interleave so that a filter skips
// rows on both sides of each row it shows.
const std::vector<std::pair<int, std::string>> kDeleteRows = {
    {1, "a1"}, {2, "b1"}, {3, "c1"}, {1, "a2"}, {2, "b2"}, {4, "d1"}, {2, "b3"}, {1, "a3"}};

class TesselTableDeleteTest : public DataSetTest, public ::testing::WithParamInterface<TDeleteCase> {
 protected:
  void CreateRows() {
    TTesselTable& create = NewTable("ROWS");
    create.FieldDefs().Add("ID", ftAutoInc);
    create.FieldDefs().Add("GRP", ftInteger);
    create.FieldDefs().Add("NAME", ftString, 10);
    create.IndexDefs().Add("", "ID", {ixPrimary, ixUnique});
    create.IndexDefs().Add("ByGrp", "GRP;ID");
    create.CreateTable();
    TTesselTable& fill = NewTable("ROWS");
    fill.Open();
    for (const auto& [group, name] : kDeleteRows) {
      fill.AppendRecord({Variant(), Variant(group), Variant(name)});
    }
    fill.Close();

    TTesselTable& groups = NewTable("GROUPS");
    groupTable = &groups;
    groups.FieldDefs().Add("ID", ftInteger);
    groups.IndexDefs().Add("", "ID", {ixPrimary, ixUnique});
    groups.CreateTable();
    groups.Open();
    for (int id = 1; id <= 4; ++id) groups.AppendRecord({Variant(id)});
  }

  // The table showing the case's group through the case's scope.
  TTesselTable& OpenScope(const TDeleteCase& c) {
    TTesselTable& rows = NewTable("ROWS");
    switch (c.Scope) {
      case TScope::Range:
        rows.SetIndexName("ByGrp");
        rows.Open();
        rows.SetRange({Variant(c.Group)}, {Variant(c.Group)});
        break;
      case TScope::Filter:
        rows.SetFilter("GRP = " + std::to_string(c.Group));
        rows.SetFiltered(true);
        rows.Open();
        break;
      case TScope::Detail: {
        TTesselTable& groups = *groupTable;
        groups.First();
        while (groups.FieldByName("ID")->AsInteger() != c.Group) groups.Next();
        rows.SetIndexName("ByGrp");
        rows.SetMasterSource(&source);
        rows.SetMasterFields("ID");
        rows.Open();
        break;
      }
    }
    rows.First();
    return rows;
  }

  // All rows of the table, whatever the scope shows.
  std::vector<std::string> AllRows() {
    TTesselTable& all = NewTable("ROWS");
    all.Open();
    std::vector<std::string> names = Column(all, "NAME");
    all.Close();
    return names;
  }

  TDataSource source{nullptr};
  TTesselTable* groupTable = nullptr;
};

void PrintTo(const TDeleteCase& c, std::ostream* out) { *out << c.Title; }

TEST_P(TesselTableDeleteTest, CursorStaysInsideTheScope) {
  const TDeleteCase& c = GetParam();
  CreateRows();
  source.SetDataSet(groupTable);
  TTesselTable& rows = OpenScope(c);

  std::vector<std::string> outside;
  for (const auto& [group, name] : kDeleteRows) {
    if (group != c.Group) outside.push_back(name);
  }

  if (c.Position < 0) {
    int deletes = 0;
    while (!rows.Eof()) {
      ASSERT_LT(deletes++, 10) << "the loop does not end";
      ASSERT_EQ(rows.FieldByName("GRP")->AsInteger(), c.Group);
      rows.Delete();
    }
  } else {
    for (int i = 0; i < c.Position; ++i) rows.Next();
    rows.Delete();
  }

  if (*c.Current == '\0') {
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_TRUE(rows.Bof());
    EXPECT_TRUE(rows.Eof());
  } else {
    EXPECT_FALSE(rows.IsEmpty());
    EXPECT_EQ(rows.FieldByName("NAME")->AsString(), c.Current);
    EXPECT_EQ(rows.FieldByName("GRP")->AsInteger(), c.Group);
    // The row shown is a live row: it can be deleted in turn.
    EXPECT_EQ(rows.RecordCount(), static_cast<int>(c.Left.size()));
  }
  EXPECT_EQ(Column(rows, "NAME"), c.Left);

  std::vector<std::string> expected = outside;
  for (const std::string& name : c.Left) expected.push_back(name);
  std::vector<std::string> all = AllRows();
  std::sort(expected.begin(), expected.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, expected);
}

// Group 2 holds b1, b2, b3; group 3 holds c1 only, between rows of other groups.
INSTANTIATE_TEST_SUITE_P(
    Scopes, TesselTableDeleteTest,
    ::testing::Values(
        TDeleteCase{"RangeFirst", TScope::Range, 2, 0, {"b2", "b3"}, "b2"},
        TDeleteCase{"RangeMiddle", TScope::Range, 2, 1, {"b1", "b3"}, "b3"},
        TDeleteCase{"RangeLast", TScope::Range, 2, 2, {"b1", "b2"}, "b2"},
        TDeleteCase{"RangeOnly", TScope::Range, 3, 0, {}, ""},
        TDeleteCase{"RangeAll", TScope::Range, 2, -1, {}, ""},
        TDeleteCase{"FilterFirst", TScope::Filter, 2, 0, {"b2", "b3"}, "b2"},
        TDeleteCase{"FilterMiddle", TScope::Filter, 2, 1, {"b1", "b3"}, "b3"},
        TDeleteCase{"FilterLast", TScope::Filter, 2, 2, {"b1", "b2"}, "b2"},
        TDeleteCase{"FilterOnly", TScope::Filter, 3, 0, {}, ""},
        TDeleteCase{"FilterAll", TScope::Filter, 2, -1, {}, ""},
        TDeleteCase{"DetailFirst", TScope::Detail, 2, 0, {"b2", "b3"}, "b2"},
        TDeleteCase{"DetailMiddle", TScope::Detail, 2, 1, {"b1", "b3"}, "b3"},
        TDeleteCase{"DetailLast", TScope::Detail, 2, 2, {"b1", "b2"}, "b2"},
        TDeleteCase{"DetailOnly", TScope::Detail, 3, 0, {}, ""},
        TDeleteCase{"DetailAll", TScope::Detail, 2, -1, {}, ""}),
    [](const ::testing::TestParamInfo<TDeleteCase>& info) { return std::string(info.param.Title); });

}  // namespace
}  // namespace norvik::test
