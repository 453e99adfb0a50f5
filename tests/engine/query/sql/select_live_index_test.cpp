// A one-table SELECT asked for live (a nested IN (SELECT ...) always is) whose
// condition an index answers, where that index also keys a column the result
// does not show: the result is canned, since a live cursor reads only its
// result columns, also when it builds the index's keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/sql/select_fixture.h"

namespace norvik::test {
namespace {

class SelectLiveIndex : public SelectTest {
 protected:
  // TAB (PK, COL0, COL1, COL3, COL4) keyed on PK, (COL4, COL0), COL1 and COL0
  // (both unique, descending).
  SelectLiveIndex() {
    TIndexDef ByCol1 = KeyOn("ByCol1", {3}, true);
    ByCol1.Descending = true;
    TIndexDef ByCol0 = KeyOn("ByCol0", {2}, true);
    ByCol0.Descending = true;
    CreateTable("TAB",
                {Field("PK", kFieldInteger), Field("COL0", kFieldInteger), Field("COL1", kFieldFloat),
                 Field("COL3", kFieldInteger), Field("COL4", kFieldFloat)},
                {KeyOn("", {1}, true), KeyOn("ByCol40", {5, 2}), ByCol1, ByCol0});
    std::vector<std::vector<TCell>> Rows;
    for (int I = 0; I < 10; ++I) Rows.push_back({I, (I * 7) % 10, I * 1.5, I % 3, I * 0.7});
    Rows.push_back({10, std::nullopt, 2.0, 1, 4.5});
    Insert("TAB", Rows);
  }
};

TEST_F(SelectLiveIndex, NestedSelectsAnsweredByAWiderIndex) {
  // COL4 > 4.43 holds for PK 7, 8, 9 and 10; of those COL4 values only 4.5 is
  // a COL1 (PK 3, COL3 0); COL0 is 0 for PK 0 alone.
  const struct {
    const char* Text;
    std::vector<std::string> Rows;
  } Cases[] = {
      {"SELECT PK FROM TAB WHERE COL0 IN (SELECT COL3 FROM TAB WHERE COL1 IN "
       "(SELECT COL4 FROM TAB WHERE COL4 > 4.43))",
       {"0"}},
      {"SELECT PK FROM TAB WHERE COL0 IN (SELECT COL3 FROM TAB WHERE COL1 IN "
       "(SELECT COL4 FROM TAB WHERE COL4 > 4.43) OR COL3 = 7)",
       {"0"}},
      {"SELECT PK FROM TAB WHERE COL1 IN (SELECT COL4 FROM TAB WHERE COL4 > 4.43)", {"3"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(Select(Case.Text), Case.Rows);
  }
}

TEST_F(SelectLiveIndex, ALiveRequestGetsACannedResult) {
  const auto Run = [&](const char* Text) {
    statement = std::make_unique<TQueryStatement>(directory);
    statement->SetRequestLive(true);
    std::int32_t Position = 0;
    statement->Parse(Text, Position);
    TDataCursor* Result = nullptr;
    statement->Execute(Result);
    std::vector<std::string> Rows = RowsOf(*Result);
    std::sort(Rows.begin(), Rows.end());
    return Rows;
  };
  EXPECT_EQ(Run("SELECT COL4 FROM TAB WHERE COL4 > 4.43"),
            (std::vector<std::string>{"4.5000", "4.9000", "5.6000", "6.3000"}));
  EXPECT_EQ(statement->MainQuery->IsLive, 0);
  // A condition that no wider index answers keeps the result live.
  EXPECT_EQ(Run("SELECT COL1 FROM TAB WHERE COL1 > 10"),
            (std::vector<std::string>{"10.5000", "12.0000", "13.5000"}));
  EXPECT_EQ(statement->MainQuery->IsLive, 1);
}

}  // namespace
}  // namespace norvik::test
