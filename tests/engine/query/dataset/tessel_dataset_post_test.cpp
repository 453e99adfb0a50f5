// Posting new rows through the table component. An appended row is posted
// without the cursor moved to the end first (the insert finds the row's
// place by its keys). Everything the dataset shows after a post must stay as
// it was: the same steps run on two copies of the rows, one through a table
// that still moves its cursor first, and what each shows after every step is
// compared: state, record number and count, the current row, the link's
// window and notices, the scroll events, the rows on either side and the row
// a bookmark returns to.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/query/dataset/dataset_fixture.h"
#include "platform/data/data_link.h"
#include "platform/data/recording_link.h"

namespace norvik::test {
namespace {

// A table that puts its cursor on a new row's place (the end, for an
// append) just before the insert, as every post did before.
class TPlacingTable : public TTesselTable {
 public:
  using TTesselTable::TTesselTable;

 protected:
  void DoBeforePost() override {
    TTesselTable::DoBeforePost();
    if (State() == dsInsert) UpdateCursorPos();
  }
};

enum class TStepKind {
  Append,        // Append, set the fields, Post
  Insert,        // Insert before the current row, set the fields, Post
  AppendRecord,  // AppendRecord with the values
  OtherAppends,  // another component on the same table appends the row
  Duplicate,     // Append with a code the table holds: Post fails, then Cancel
  Edit,          // the current row's name changed and posted
};

struct TStep {
  TStepKind Kind;
  const char* Code;
  const char* Name;
  const char* City;
  const char* Shown;  // the current row's code right after the step; nullptr: not checked
};

enum class TScope { None, Range, Filter };

struct TPostCase {
  const char* Title;
  int Window;         // rows of the link's window
  const char* Index;  // "": the primary index
  TScope Scope;       // Oslo's rows only
  std::vector<TStep> Steps;
};

class TesselDataSetPostTest : public DataSetTest, public ::testing::WithParamInterface<TPostCase> {
 protected:
  void CreateItems(const std::string& name) {
    TTesselTable& create = NewTable(name);
    create.FieldDefs().Add("CODE", ftString, 6);
    create.FieldDefs().Add("NAME", ftString, 10);
    create.FieldDefs().Add("CITY", ftString, 10);
    create.IndexDefs().Add("", "CODE", {ixPrimary, ixUnique});
    create.IndexDefs().Add("ByName", "NAME");
    create.IndexDefs().Add("ByCity", "CITY;NAME");
    create.CreateTable();
    TTesselTable& fill = NewTable(name);
    fill.Open();
    for (const auto& [code, item, city] : std::vector<std::array<const char*, 3>>{
             {"c2", "pear", "Oslo"},
             {"c4", "fig", "Bergen"},
             {"c6", "apple", "Oslo"},
             {"c8", "kiwi", "Bergen"},
             {"ca", "lime", "Oslo"}}) {
      fill.AppendRecord({Variant(code), Variant(item), Variant(city)});
    }
    fill.Close();
  }

  static std::string CodeOf(TDataSet& table) {
    return table.IsEmpty() ? "-" : table.FieldByName("CODE")->AsString();
  }

  // What the table shows, then the rows after and before it and the row its
  // bookmark leads back to (which moves it: both sides make the same moves).
  static std::string Shown(TTesselTable& table, RecordingLink& link, std::vector<std::string>& events) {
    std::string text = "state " + std::to_string(table.State()) + " recno " +
                       std::to_string(table.RecNo()) + " count " +
                       std::to_string(table.RecordCount()) + " bof " + std::to_string(table.Bof()) +
                       " eof " + std::to_string(table.Eof()) + " current " + CodeOf(table) +
                       " window";
    const int active = link.ActiveRecord();
    for (int i = 0; i < link.RecordCount(); ++i) {
      link.SetActiveRecord(i);
      text += (i == active ? " *" : " ") + CodeOf(table);
    }
    link.SetActiveRecord(active);
    text += " notices";
    for (const std::string& notice : link.log) text += " " + notice;
    for (const std::string& event : events) text += " " + event;
    if (table.State() == dsBrowse && !table.IsEmpty()) {
      const TBookmark mark = table.GetBookmark();
      table.Next();
      text += " next " + CodeOf(table) + (table.Eof() ? " eof" : "");
      table.Prior();
      table.Prior();
      text += " prior " + CodeOf(table) + (table.Bof() ? " bof" : "");
      table.GotoBookmark(mark);
      text += " bookmark " + CodeOf(table);
    }
    link.log.clear();
    events.clear();
    return text;
  }

  static void SetRow(TTesselTable& table, const TStep& step) {
    table.FieldByName("CODE")->SetAsString(step.Code);
    table.FieldByName("NAME")->SetAsString(step.Name);
    table.FieldByName("CITY")->SetAsString(step.City);
  }

  // The case's steps on the rows of `name` through `table`; what the table
  // showed after each.
  std::vector<std::string> Run(const TPostCase& c, const std::string& name, TTesselTable& table) {
    CreateItems(name);
    table.SetDataDirectory(directory);
    table.SetTableName(name);
    if (*c.Index != 0) table.SetIndexName(c.Index);
    if (c.Scope == TScope::Filter) {
      table.SetFilter("CITY = 'Oslo'");
      table.SetFiltered(true);
    }
    std::vector<std::string> events;
    table.BeforeScroll = [&](TDataSet*) { events.push_back("BeforeScroll"); };
    table.AfterScroll = [&](TDataSet*) { events.push_back("AfterScroll"); };
    table.AfterPost = [&](TDataSet*) { events.push_back("AfterPost"); };
    table.Open();
    if (c.Scope == TScope::Range) table.SetRange({Variant("Oslo")}, {Variant("Oslo")});
    TDataSource source(nullptr);
    source.SetDataSet(&table);
    RecordingLink link;
    link.SetBufferCount(c.Window);
    link.SetDataSource(&source);
    TTesselTable& other = NewTable(name);
    other.Open();

    std::vector<std::string> shown{Shown(table, link, events)};
    for (const TStep& step : c.Steps) {
      switch (step.Kind) {
        case TStepKind::Append:
          table.Append();
          SetRow(table, step);
          table.Post();
          break;
        case TStepKind::Insert:
          table.Insert();
          SetRow(table, step);
          table.Post();
          break;
        case TStepKind::AppendRecord:
          table.AppendRecord({Variant(step.Code), Variant(step.Name), Variant(step.City)});
          break;
        case TStepKind::OtherAppends:
          other.AppendRecord({Variant(step.Code), Variant(step.Name), Variant(step.City)});
          break;
        case TStepKind::Duplicate: {
          table.Append();
          SetRow(table, step);
          bool failed = false;
          try {
            table.Post();
          } catch (const std::exception&) {
            failed = true;
          }
          EXPECT_TRUE(failed) << step.Code;
          shown.push_back(Shown(table, link, events));
          table.Cancel();
          break;
        }
        case TStepKind::Edit:
          table.Edit();
          table.FieldByName("NAME")->SetAsString(step.Name);
          table.Post();
          break;
      }
      if (step.Shown != nullptr) EXPECT_EQ(CodeOf(table), step.Shown) << step.Code;
      shown.push_back(Shown(table, link, events));
    }
    source.SetDataSet(nullptr);
    return shown;
  }
};

TEST_P(TesselDataSetPostTest, APostShowsWhatItShowedWhenTheCursorWasPlacedFirst) {
  const TPostCase& c = GetParam();
  tables.push_back(std::make_unique<TTesselTable>(nullptr));
  TTesselTable& table = *tables.back();
  tables.push_back(std::make_unique<TPlacingTable>(nullptr));
  TTesselTable& placing = *tables.back();
  const std::vector<std::string> shown = Run(c, "ITEMS", table);
  const std::vector<std::string> expected = Run(c, "PLACED", placing);
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], expected[i]) << "after step " << i;
}

const std::vector<TStep> kMixedSteps = {
    {TStepKind::Append, "c9", "date", "Oslo", "c9"},
    {TStepKind::Append, "c0", "zest", "Bergen", "c0"},
    {TStepKind::Insert, "c5", "nut", "Oslo", "c5"},
    {TStepKind::AppendRecord, "cz", "bean", "Oslo", "cz"},
    {TStepKind::OtherAppends, "cb", "yam", "Oslo", nullptr},
    {TStepKind::OtherAppends, "c1", "corn", "Bergen", nullptr},
    {TStepKind::Append, "c7", "plum", "Oslo", "c7"},
    {TStepKind::Duplicate, "c4", "fig", "Oslo", nullptr},
    {TStepKind::Append, "cy", "mint", "Oslo", "cy"},
    {TStepKind::Edit, "", "quince", "", nullptr},
    {TStepKind::Append, "c3", "leek", "Bergen", "c3"},
};

// Rows outside the scope are posted too: the dataset then shows a row of the scope.
const std::vector<TStep> kScopedSteps = {
    {TStepKind::Append, "c9", "date", "Oslo", "c9"},
    {TStepKind::Append, "c0", "zest", "Bergen", nullptr},
    {TStepKind::Insert, "c5", "nut", "Oslo", "c5"},
    {TStepKind::OtherAppends, "cb", "yam", "Oslo", nullptr},
    {TStepKind::Append, "c7", "plum", "Oslo", "c7"},
    {TStepKind::AppendRecord, "c1", "corn", "Bergen", nullptr},
    {TStepKind::Duplicate, "c6", "apple", "Oslo", nullptr},
    {TStepKind::Append, "cy", "mint", "Oslo", "cy"},
    {TStepKind::Insert, "c3", "leek", "Bergen", nullptr},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, TesselDataSetPostTest,
    ::testing::Values(TPostCase{"PrimaryOneRow", 1, "", TScope::None, kMixedSteps},
                      TPostCase{"PrimaryWindow", 4, "", TScope::None, kMixedSteps},
                      TPostCase{"ByNameWindow", 3, "ByName", TScope::None, kMixedSteps},
                      TPostCase{"ByCityOneRow", 1, "ByCity", TScope::None, kMixedSteps},
                      TPostCase{"RangeOneRow", 1, "ByCity", TScope::Range, kScopedSteps},
                      TPostCase{"RangeWindow", 5, "ByCity", TScope::Range, kScopedSteps},
                      TPostCase{"FilterOneRow", 1, "", TScope::Filter, kScopedSteps},
                      TPostCase{"FilterWindow", 3, "ByName", TScope::Filter, kScopedSteps}),
    [](const ::testing::TestParamInfo<TPostCase>& info) { return std::string(info.param.Title); });

}  // namespace
}  // namespace norvik::test
