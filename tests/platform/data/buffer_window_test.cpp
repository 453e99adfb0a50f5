// The window of record buffers that a grid shows: it holds consecutive rows
// around the current one and stays right through scrolling, editing and Resync.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "people_table.h"
#include "recording_link.h"

namespace norvik::test {
namespace {

// Resync re-reads around the record the cursor stands on; the tests put the
// cursor on the active row first, as the dataset's own operations do.
class WindowDataSet : public TMemoryDataSet {
 public:
  // The order matters: if the cursor still stood on another row, Resync would build the window
  // around that row instead of the active one.
  void ResyncHere(TResyncMode mode) {
    UpdateCursorPos();
    Resync(mode);
  }
};

// Gives each test an open table with IDs 1 to 20 and a link five rows high that records the events
// it receives. The current row is 1 and the window shows 1 to 5.
class BufferWindowTest : public ::testing::Test {
 protected:
  static constexpr int kRows = 20;
  static constexpr int kGridRows = 5;

  // The rows are filled in before the link is attached. First then returns to row 1, and clearing
  // the log afterwards drops the events of the setup, so tests see just their own.
  BufferWindowTest() : source(nullptr) {
    DefinePeople(ds);
    ds.Open();
    FillPeople(ds, kRows);
    source.SetDataSet(&ds);
    grid.SetBufferCount(kGridRows);
    grid.SetDataSource(&source);
    ds.First();
    grid.log.clear();
  }

  // Both ends are included: Range(6, 10) gives five IDs. A first above last gives an empty list.
  std::vector<int> Range(int first, int last) {
    std::vector<int> ids;
    for (int i = first; i <= last; ++i) ids.push_back(i);
    return ids;
  }

  // Members are destroyed in reverse order, so the link goes first, then the source, then the
  // dataset they refer to.
  WindowDataSet ds;
  TDataSource source;
  RecordingLink grid;
};

// The buffer count follows the largest request among the attached links: 8 while the wider link is
// attached, 5 again once it is detached. Neither change moves the current row.
TEST_F(BufferWindowTest, TheDatasetKeepsAsManyBuffersAsTheWidestLink) {
  EXPECT_EQ(ds.BufferCount(), kGridRows);
  EXPECT_EQ(WindowIds(grid), Range(1, 5));
  RecordingLink wider;
  wider.SetBufferCount(8);
  wider.SetDataSource(&source);
  EXPECT_EQ(ds.BufferCount(), 8);
  EXPECT_EQ(WindowIds(wider), Range(1, 8));
  wider.SetDataSource(nullptr);
  EXPECT_EQ(ds.BufferCount(), kGridRows);
  EXPECT_EQ(WindowIds(grid), Range(1, 5));
  EXPECT_EQ(CurrentId(ds), 1);
}

// The number in DataSetScrolled is how far the window moved, not the cursor. Four steps reach the
// bottom row with 0 each, the fifth shifts the window by 1, and MoveBy(3) shifts it by 3 to rows 5
// to 9.
TEST_F(BufferWindowTest, ScrollingInsideTheWindowDoesNotMoveIt) {
  for (int i = 0; i < 4; ++i) ds.Next();
  EXPECT_EQ(grid.ActiveRecord(), 4);
  EXPECT_EQ(WindowIds(grid), Range(1, 5));
  ds.Next();
  EXPECT_EQ(WindowIds(grid), Range(2, 6));
  ds.MoveBy(3);
  EXPECT_EQ(WindowIds(grid), Range(5, 9));
  std::vector<std::string> scrolls;
  std::copy_if(grid.log.begin(), grid.log.end(), std::back_inserter(scrolls),
               [](const std::string& s) { return s != "CheckBrowseMode"; });
  EXPECT_EQ(scrolls, (std::vector<std::string>{"DataSetScrolled(0)", "DataSetScrolled(0)",
                                               "DataSetScrolled(0)", "DataSetScrolled(0)",
                                               "DataSetScrolled(1)", "DataSetScrolled(3)"}));
  // From row 9 this goes to row 3, two above the window's top row 5. The window moves by just
  // those two rows, and the current row ends up at the top.
  ds.MoveBy(-6);
  EXPECT_EQ(CurrentId(ds), 3);
  EXPECT_EQ(grid.ActiveRecord(), 0);
  EXPECT_EQ(WindowIds(grid), Range(3, 7));
  EXPECT_EQ(grid.log.back(), "DataSetScrolled(-2)");
}

TEST_F(BufferWindowTest, ResyncKeepsTheWindowOrCentresIt) {
  ds.MoveBy(9);  // row 10, at the bottom of rows 6..10
  ASSERT_EQ(WindowIds(grid), Range(6, 10));
  ds.ResyncHere({});
  EXPECT_EQ(WindowIds(grid), Range(6, 10));
  EXPECT_EQ(CurrentId(ds), 10);
  // Five buffers leave two rows on each side of the current one, so row 10 is shown in 8 to 12 at
  // index 2.
  ds.ResyncHere({rmCenter});
  EXPECT_EQ(WindowIds(grid), Range(8, 12));
  EXPECT_EQ(grid.ActiveRecord(), 2);
  EXPECT_EQ(CurrentId(ds), 10);
  ds.Refresh();
  EXPECT_EQ(WindowIds(grid), Range(8, 12));
  ds.Last();
  EXPECT_EQ(WindowIds(grid), Range(16, 20));
  ds.ResyncHere({rmCenter});  // no rows below: the window fills from above
  EXPECT_EQ(WindowIds(grid), Range(16, 20));
  EXPECT_EQ(grid.ActiveRecord(), 4);
}

TEST_F(BufferWindowTest, EditingInTheMiddleKeepsTheOtherRows) {
  ds.MoveBy(2);
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("Edited");
  ds.Post();
  EXPECT_EQ(WindowIds(grid), Range(1, 5));
  EXPECT_EQ(grid.ActiveRecord(), 2);

  // The new record goes in before current row 3 and takes one of the five buffers, which pushes
  // row 5 out at the bottom. Deleting it below makes row 3 current again and brings row 5 back.
  ds.Insert();
  EXPECT_EQ(grid.RecordCount(), kGridRows);
  ds.FieldByName("ID")->SetAsInteger(100);
  ds.Post();
  EXPECT_EQ(WindowIds(grid), (std::vector<int>{1, 2, 100, 3, 4}));
  ds.Delete();
  EXPECT_EQ(WindowIds(grid), Range(1, 5));
  EXPECT_EQ(CurrentId(ds), 3);
}

// The record being appended sits in the last buffer, index 4, with rows 17 to 20 above it.
TEST_F(BufferWindowTest, AppendShowsTheLastRowsAboveTheNewOne) {
  ds.Append();
  EXPECT_EQ(grid.ActiveRecord(), kGridRows - 1);
  ds.FieldByName("ID")->SetAsInteger(21);
  ds.Post();
  EXPECT_EQ(WindowIds(grid), Range(17, 21));
}

// A seeded random walk against a model of the rows: after every step the
// window holds consecutive rows of the model, full when there are enough, with
// the current row at the link's active position.
TEST_F(BufferWindowTest, RandomWalkKeepsTheWindowConsistent) {
  std::vector<int> model = Range(1, kRows);
  int current = 0;
  int nextId = 1000;
  // The fixed seed makes a failing walk repeatable with the same standard library.
  std::mt19937 random(20261213);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int step = 0; step < 600; ++step) {
    int n = static_cast<int>(model.size());
    switch (pick(0, 10)) {
      case 0:
        ds.Next();
        // The dataset stops at its first and last row, so the model limits the index in the same
        // way.
        current = std::min(current + 1, n - 1);
        break;
      case 1:
        ds.Prior();
        current = std::max(current - 1, 0);
        break;
      case 2: {
        int distance = pick(-8, 8);
        ds.MoveBy(distance);
        current = std::clamp(current + distance, 0, n - 1);
        break;
      }
      case 3:
        ds.First();
        current = 0;
        break;
      case 4:
        ds.Last();
        current = n - 1;
        break;
      case 5:
        ds.ResyncHere(pick(0, 1) != 0 ? TResyncMode{rmCenter} : TResyncMode{});
        break;
      case 6:
        ds.Append();
        ds.FieldByName("ID")->SetAsInteger(nextId);
        ds.Post();
        model.push_back(nextId++);
        current = static_cast<int>(model.size()) - 1;
        break;
      case 7:
        ds.Insert();
        ds.FieldByName("ID")->SetAsInteger(nextId);
        ds.Post();
        // The new row takes the index of the row it was inserted before and becomes current, so
        // current stays unchanged.
        model.insert(model.begin() + current, nextId++);
        break;
      case 8:
        // The last remaining row is kept, because the index limits, the record number choice and
        // model[current] all need a non-empty model. Deleting the bottom row steps back: with 20
        // rows and current 19, the result is min(19, 18) = 18.
        if (n > 1) {
          ds.Delete();
          model.erase(model.begin() + current);
          current = std::min(current, static_cast<int>(model.size()) - 1);
        }
        break;
      case 9:
        ds.Edit();
        ds.FieldByName("NAME")->SetAsString("S" + std::to_string(step));
        ds.Post();
        break;
      default: {
        // Record numbers start at 1 and model indexes at 0.
        int recNo = pick(1, n);
        ds.SetRecNo(recNo);
        current = recNo - 1;
        break;
      }
    }
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_EQ(CurrentId(ds), model[current]);
    std::vector<int> window = WindowIds(grid);
    ASSERT_EQ(static_cast<int>(window.size()), std::min(kGridRows, static_cast<int>(model.size())));
    ASSERT_EQ(window[grid.ActiveRecord()], model[current]);
    // IDs are unique, as new ones count up from 1000, so the first match is the window's real
    // place in the model. The length check has to come before std::equal, which would otherwise
    // read past the model's end.
    auto start = std::find(model.begin(), model.end(), window.front());
    ASSERT_TRUE(start + static_cast<long>(window.size()) <= model.end());
    ASSERT_TRUE(std::equal(window.begin(), window.end(), start));
  }
}

}  // namespace
}  // namespace norvik::test
