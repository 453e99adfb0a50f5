// The program's data grid driven offscreen: set-up from the column lists,
// row and cell events of keys and clicks, appending, the check-mark column,
// title sorting, the memo box, the lookup editor slot and pick lists.

#include "common/forms/db_grid_cell.h"
#include "common/forms/grid_lookup_combo.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine_fixture.h"
#include "forms_fixture.h"
#include "platform/data/data_link.h"
#include "platform/core/conversions.h"
#include "platform/data/database_error.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/std_controls.h"
#include "modal_script.h"
#include "recording_sound.h"
#include "support/temp_dir.h"
#include "common/forms/date_form.h"
#include "platform/core/date_time.h"
#include "support/memory_dataset.h"

namespace norvik {
namespace {

using Strings = std::vector<std::string>;

// Clicks the middle of a cell of the grid's buffered rows (row -1: the title).
void ClickCell(TDBGrid* grid, int row, int column) {
  // Titles are drawn by the header, a widget with its own viewport, so the click goes there in
  // header coordinates and not through the grid's model.
  if (row < 0) {
    QHeaderView* header = grid->horizontalHeader();
    ClickWidgetAt(header->viewport(),
                  header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
    return;
  }
  // The row counts from the top of the rows the grid holds at the moment, not from the first
  // record of the table. The rectangle is already in viewport coordinates.
  const QRect rect = grid->visualRect(grid->model()->index(row, column));
  ClickWidgetAt(grid->viewport(), rect.center().x(), rect.center().y());
}

// A form with a panel holding the grid, and an edit after it in the tab order.
class GridForm {
 public:
  // The form owns the controls, while the grid sits inside the panel. The edit gives the focus
  // somewhere to go when a key leaves the grid. A null source is accepted, for the test of a grid
  // without one.
  explicit GridForm(TDataSource* source) {
    form = new TForm(nullptr);
    form->SetName("frmGrid");
    form->resize(640, 420);
    panel = MakeControl<TPanel>(form, form, "pnlGrid", 0, 0, 600, 300);
    grid = MakeDBControl<TDBGridCell>(form, panel, "grdLines", 0, 0, 560, 240, source);
    edtAfter = MakeControl<TEdit>(form, form, "edtAfter", 0, 330, 100, 24);
    // Makes one handler per event name. The handlers keep a pointer to this object and to the
    // name, which lasts because the names passed are string literals.
    auto record = [this](const char* name) { return [this, name](TComponent*) { log.push_back(name); }; };
    grid->OnRowEnter = record("RowEnter");
    grid->OnRowExit = record("RowExit");
    grid->OnCellEnter = record("CellEnter");
    grid->OnCellExit = record("CellExit");
    grid->OnColEnter = record("ColEnter");
    grid->OnColExit = record("ColExit");
  }
  // Freeing the form takes the grid and the other controls with it. Pending events are then run
  // here, while the data source passed in by the test still exists.
  ~GridForm() {
    form->Free();
    ProcessEvents();
  }
  // A copy would free the same form twice, and the grid's handlers would go on writing to the
  // first object's log.
  GridForm(const GridForm&) = delete;
  GridForm& operator=(const GridForm&) = delete;

  // Columns from a field list on a modified grid, set up and shown.
  void SetUp(const std::string& fields, const std::function<void(TDBGridCell*)>& more = {}) {
    // All lists and switches have to be in place before upSetupGrid, as a second call does nothing
    // until rSetupGrid is reset. The extra settings in more come after the defaults here and can
    // override them.
    grid->rUseColumns = false;
    grid->r_Fields = fields;
    grid->SetrUseModifiedGrids(true);
    if (more) more(grid);
    grid->upSetupGrid();
    ShowFormForTest(form);
  }

  // The events of the grid's own kind (row and cell) from the log.
  Strings Events() const {
    Strings out;
    for (const auto& e : log) {
      // Finding "Col" at position 0 is a prefix test: it drops ColEnter and ColExit and keeps the
      // row and cell events in the order they came.
      if (e.rfind("Col", 0) != 0) out.push_back(e);
    }
    return out;
  }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(log.begin(), log.end(), name));
  }

  TForm* form;
  TPanel* panel;
  TDBGridCell* grid;
  TEdit* edtAfter;
  Strings log;
};

// Gives each test a memory table of three records: numbers 1 to 3, names name1 to name3, amounts
// 1.5, 3 and 4.5, and no check marks. Tests count on record 1 being current at the start.
class DBGridCellTest : public test::FormsTest {
 protected:
  DBGridCellTest() {
    table.FieldDefs().Add("NO", ftInteger);
    table.FieldDefs().Add("NAME", ftString, 20);
    table.FieldDefs().Add("AMT", ftFloat);
    table.FieldDefs().Add("TAGGED", ftBoolean);
    table.Open();
    for (int i = 1; i <= 3; ++i) {
      table.AppendRecord({Variant(i), Variant("name" + std::to_string(i)), Variant(i * 1.5),
                          Variant(false)});
    }
    // Appending leaves the cursor on the last record, so it is moved back before the source, and
    // through it a grid, sees the table.
    table.First();
    source.SetDataSet(&table);
  }

  // A grid on the lines with the lists and switches most document forms use.
  std::unique_ptr<GridForm> MakeGrid() {
    auto f = std::make_unique<GridForm>(&source);
    f->SetUp("NO, NAME, AMT, TAGGED", [](TDBGridCell* grid) {
      grid->r_Displays = "No., Name, Amount, Tag";
      grid->r_Sizes = "6, 20, 10, 4";
      // Written in another case than the field TAGGED on purpose of matching: the check-mark tests
      // work only if the name is compared without regard to case.
      grid->rTagField = "Tagged";
    });
    return f;
  }

  test::TMemoryDataSet table;
  // Declared after the table and so destroyed before it; the source refers to the table until
  // then.
  TDataSource source{nullptr};
};

// Follows one set-up from the comma lists to the columns: an unknown field is reported and
// dropped, the other lists are matched to the fields that remain, and a hidden column is left out
// of the grid while its list entries stay.
TEST_F(DBGridCellTest, SetupBuildsColumnsFromTheListsOnce) {
  auto f = std::make_unique<GridForm>(&source);
  TDBGridCell* grid = f->grid;
  grid->rUseColumns = false;
  grid->r_Fields = "NO, ZZ, NAME, AMT";
  grid->r_Displays = "No., Name, Amount";
  grid->r_Sizes = "Default, 20, x";
  grid->r_Attrs = "ReadOnlyCenter, Default, Hide";
  // Scales the width of a character from 8.5 to 12.75 pixels. A size of 10 gives 127.5, rounded to
  // 128, and a size of 20 gives 255.
  grid->rScaleFactor = 1.5;
  int properties = 0;
  grid->OnGetProperty = [&](TDBGridCell* sender) {
    EXPECT_EQ(sender, grid);
    ++properties;
  };
  grid->upSetupGrid();
  // ZZ is dropped; the captions, sizes and attributes then count three
  // entries each and hold.
  EXPECT_EQ(answers.Texts(),
            (Strings{"For developer only: ZZ is not existing in table...\r\rRemove it from the "
                     "column list..."}));
  // Stops the test here if the count is wrong, since the columns are indexed right below.
  ASSERT_EQ(grid->Columns().Count(), 2);  // AMT hidden
  TColumn* no = grid->Columns()[0];
  EXPECT_EQ(no->FieldName(), "NO");
  EXPECT_EQ(no->Title().Caption, "No.");
  EXPECT_TRUE(no->ReadOnly());
  EXPECT_EQ(no->Alignment(), taCenter);
  EXPECT_EQ(no->Title().FontColor, grid->rColorReadOnly);
  // NO has no size of its own: the default size, 10 characters of 12.75 pixels.
  EXPECT_EQ(grid->ColumnLists().Sizes, (Strings{"10", "20", "6"}));
  EXPECT_EQ(no->Width(), 128);
  TColumn* name = grid->Columns()[1];
  EXPECT_FALSE(name->ReadOnly());
  EXPECT_EQ(name->Title().FontColor, grid->rColorHeaderFont);
  EXPECT_EQ(name->Width(), 255);
  EXPECT_FALSE(grid->Options().Contains(dgIndicator));

  // A second set-up does nothing; resetting rSetupGrid rebuilds.
  name->SetWidth(5);
  // The odd width of 5 is a marker: it survives only if this call returns without rebuilding.
  // After the reset the width is 255 again and OnGetProperty has run a second time.
  grid->upSetupGrid();
  EXPECT_EQ(properties, 1);
  EXPECT_EQ(grid->Columns()[1]->Width(), 5);
  grid->SetrSetupGrid(false);
  // The reset also empties the parsed lists, so the next set-up reads the texts afresh.
  EXPECT_TRUE(grid->ColumnLists().Fields.empty());
  grid->upSetupGrid();
  EXPECT_EQ(properties, 2);
  EXPECT_EQ(grid->Columns()[1]->Width(), 255);
}

TEST_F(DBGridCellTest, SetupWithoutListsKeepsDefaultColumnsAndWithoutSourceStops) {
  GridForm f(&source);
  f.grid->rUseColumns = false;
  f.grid->upSetupGrid();
  // With no field list the grid keeps the columns it derives from the table, one per field, but
  // the list of field types is filled all the same.
  EXPECT_EQ(f.grid->Columns().State(), csDefault);
  EXPECT_EQ(f.grid->Columns().Count(), 4);
  EXPECT_EQ(f.grid->ColumnLists().Types, (Strings{"ftInteger", "ftString", "ftFloat", "ftBoolean"}));

  GridForm bare(nullptr);
  bare.grid->upSetupGrid();
  EXPECT_EQ(answers.Texts().back(),
            "For developer only: Please assign datasource to grid... grdLines");
  // A set-up that stops for want of a source does not count as done, so it can be run again once a
  // source is assigned.
  EXPECT_FALSE(bare.grid->rSetupGrid());
}

// The Tag holds switches as decimal digits counted from the left behind a leading 1: digit 2 is
// the modified grid, 3 the extended lines, 4 inserting and 5 a row change in progress. For example
// 11110 means the first three are on.
TEST_F(DBGridCellTest, SwitchWordFollowsTheBehaviourFlags) {
  GridForm f(&source);
  TDBGridCell* grid = f.grid;
  grid->SetTag(0);
  // The word with digit 2 switched on comes back as the result, yet digit 2 still reads as off
  // afterwards. Positions 6 and 0 lie outside the five digits; each brings a message and a zero or
  // false result.
  EXPECT_EQ(grid->ufSetTag(2, true), 11000);
  EXPECT_FALSE(grid->ufGetTag(2));
  EXPECT_EQ(grid->ufSetTag(6, true), 0);
  EXPECT_FALSE(grid->ufGetTag(0));
  EXPECT_EQ(answers.Texts(), (Strings{"For developer only: ufSetTag Parameter error...",
                                      "For developer only: ufGetTag Parameter error..."}));
  grid->SetrUseExtendLines(true);  // without the modified grid: digit 3 stays off
  EXPECT_EQ(grid->Tag(), 10000);
  grid->SetrAllowInsert(true);
  grid->SetrUseModifiedGrids(true);
  // Extended lines and inserting were asked for while the modified grid was off. They are
  // remembered, and show in the word only once digit 2 is on.
  EXPECT_EQ(grid->Tag(), 11110);
  grid->SetSwitch(gsRowChange, true);
  grid->SetrUseModifiedGrids(false);
  EXPECT_EQ(grid->Tag(), 10000);
  grid->SetrUseModifiedGrids(true);
  // Switching the modified grid off and on brings back the remembered digits 3 and 4, but not the
  // row-change digit, which is passing state: the word is 11110 and not 11111.
  EXPECT_EQ(grid->Tag(), 11110);
}

TEST_F(DBGridCellTest, RightRaisesCellEventsOnlyAndDownRaisesRowEventsBetween) {
  // The row and cell events must be the same with either setting; only the base column events
  // differ, and only when the row changes.
  for (bool colAsCell : {true, false}) {
    SCOPED_TRACE(colAsCell);
    auto f = MakeGrid();
    f->grid->rColAsCell = colAsCell;
    FocusControlForTest(f->grid);
    ClickCell(f->grid, 0, 0);
    // The click that places the cursor raises events of its own, so the log is emptied before the
    // key under test.
    f->log.clear();
    PressKey(VK_RIGHT);
    EXPECT_EQ(f->Events(), (Strings{"CellExit", "CellEnter"}));
    EXPECT_EQ(f->Count("ColExit"), 1);
    EXPECT_EQ(f->Count("ColEnter"), 1);
    EXPECT_EQ(f->grid->SelectedIndex(), 1);

    f->log.clear();
    PressKey(VK_DOWN);
    // The order matters to handlers: the old cell is left before its row, and the new row is
    // entered before its cell.
    EXPECT_EQ(f->Events(), (Strings{"CellExit", "RowExit", "RowEnter", "CellEnter"}));
    EXPECT_EQ(table.RecNo(), 2);
    // Without column-as-cell the base column events stay out of row moves.
    EXPECT_EQ(f->Count("ColExit"), colAsCell ? 1 : 0);
    EXPECT_EQ(f->Count("ColEnter"), colAsCell ? 1 : 0);
    EXPECT_EQ(f->grid->Tag(), 11000);  // digit 5 cleared after the row events
    // The table belongs to the fixture and outlives the grid of this round, so it is put back on
    // record 1 for the next one.
    table.First();
  }
}

TEST_F(DBGridCellTest, DownOnTheLastRecordAppendsWithRowEnterOnceOrLeavesTheGrid) {
  auto f = MakeGrid();
  f->grid->SetrUseExtendLines(true);
  f->grid->SetrAllowInsert(true);
  EXPECT_EQ(f->grid->Tag(), 11110);
  table.Last();
  FocusControlForTest(f->grid);
  // The grid is asked for its current row, because the click needs a position among the held rows
  // and not a record number.
  ClickCell(f->grid, f->grid->currentIndex().row(), 1);
  f->log.clear();
  PressKey(VK_DOWN);
  EXPECT_EQ(table.State(), dsInsert);
  // Appending raises the same four events as a plain move down, with RowEnter once although the
  // record is new.
  EXPECT_EQ(f->Events(), (Strings{"CellExit", "RowExit", "RowEnter", "CellEnter"}));
  EXPECT_EQ(f->grid->Tag(), 11110);
  // Up on the untouched new row drops it again.
  PressKey(VK_UP);
  // The row was never typed into, so moving up cancels the insert instead of posting it, and the
  // table still has three records.
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(table.RowCount(), 3);

  // Without inserting, Down on the last record leaves the grid.
  f->grid->SetrAllowInsert(false);
  // After the insert was dropped the cursor is set on the last record again, so that Down has no
  // record left to go to.
  table.Last();
  FocusControlForTest(f->grid);
  PressKey(VK_DOWN);
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(FocusedControl(), f->edtAfter);
}

TEST_F(DBGridCellTest, EnterMovesLikeTabAndAmountCellsRefuseLetters) {
  auto f = MakeGrid();
  test::RecordingSound sound;
  FocusControlForTest(f->grid);
  ClickCell(f->grid, 0, 0);
  // Enter and Tab each move one cell to the right, from 0 to 1 and then to 2, which is the amount
  // column.
  PressKey(VK_RETURN);
  EXPECT_EQ(f->grid->SelectedIndex(), 1);
  PressKey(VK_TAB);
  EXPECT_EQ(f->grid->SelectedIndex(), 2);
  TypeText("7x");
  // One beep for two keys: the digit is accepted and only the letter is refused.
  EXPECT_EQ(sound.beeps, 1);
  ASSERT_NE(f->grid->InplaceEditor(), nullptr);
  // The typed digit replaces the stored 1.50; the letter after it is refused.
  EXPECT_EQ(qobject_cast<QLineEdit*>(f->grid->InplaceEditor())->text(), QStringLiteral("7"));
}

TEST_F(DBGridCellTest, SpaceTogglesTheCheckMarkAndPosts) {
  auto f = MakeGrid();
  std::vector<bool> changes;
  f->grid->OnTagChange = [&](TDBGridCell* sender, bool value) {
    EXPECT_EQ(sender, f->grid);
    changes.push_back(value);
  };
  FocusControlForTest(f->grid);
  // The check-mark column is reached by key from the one before it, because a click on the check
  // mark would already toggle it and spoil the first expectation.
  ClickCell(f->grid, 0, 2);
  PressKey(VK_RIGHT);
  ASSERT_EQ(f->grid->SelectedField()->FieldName(), "TAGGED");
  PressKey(VK_SPACE);
  // Browse state shows that the toggle posted the record itself; no Post is called here.
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_TRUE(table.FieldByName("TAGGED")->AsBoolean());
  // A click on the check-mark cell toggles too.
  ClickCell(f->grid, 0, 3);
  EXPECT_FALSE(table.FieldByName("TAGGED")->AsBoolean());
  // The handler receives the new value, once per toggle: true for the space bar, false for the
  // click.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  // A read-only grid toggles nothing.
  f->grid->SetReadOnly(true);
  PressKey(VK_SPACE);
  EXPECT_FALSE(table.FieldByName("TAGGED")->AsBoolean());
}

// Moving the focus out closes the cell and then the row, and coming back opens them in reverse,
// although the record never changed. Code that checks a row on RowExit therefore also runs when
// the user goes to another control.
TEST_F(DBGridCellTest, LeavingTheGridCountsAsLeavingTheRowWithFireColExit) {
  auto f = MakeGrid();
  f->grid->rFireColExit = true;
  FocusControlForTest(f->grid);
  ClickCell(f->grid, 0, 1);
  f->log.clear();
  FocusControlForTest(f->edtAfter);
  EXPECT_EQ(f->Events(), (Strings{"CellExit", "RowExit"}));
  f->log.clear();
  FocusControlForTest(f->grid);
  EXPECT_EQ(f->Events(), (Strings{"RowEnter", "CellEnter"}));
}

TEST_F(DBGridCellTest, ShiftTabOnTheFirstCellLeavesTheGrid) {
  auto f = MakeGrid();
  FocusControlForTest(f->grid);
  ClickCell(f->grid, 0, 1);
  // PressTab(false) goes backwards. The first press moves from column 1 to column 0 of the same
  // record; the second has no earlier cell or record to go to and gives up the focus.
  PressTab(false);
  EXPECT_EQ(f->grid->SelectedIndex(), 0);
  EXPECT_EQ(table.RecNo(), 1);
  PressTab(false);
  EXPECT_NE(FocusedControl(), f->grid);
}

TEST_F(DBGridCellTest, CalendarCellOpensOnTodayAndKeepsAnUnchangedDate) {
  // Fixes today for this test, so the date an empty cell opens on is a constant.
  test::FixedClock clock{2026, 5, 3};
  test::TMemoryDataSet dates;
  dates.FieldDefs().Add("DUE", ftDate);
  dates.Open();
  dates.Append();
  dates.Post();
  TDataSource datesSource(nullptr);
  datesSource.SetDataSet(&dates);
  GridForm f(&datesSource);
  f.grid->rUseColumns = false;
  f.grid->r_Fields = "DUE";
  f.grid->upSetupGrid();
  ShowFormForTest(f.form);
  // The ellipsis button comes from the field being a date; no list asks for it, and the modified
  // grid is not switched on.
  EXPECT_EQ(f.grid->Columns()[0]->ButtonStyle(), cbsEllipsis);
  TDateTime opened = 0;
  // OK on the date shown: today for the empty cell, which then holds it.
  test::ModalScript<TfrmDate> ok([&](TfrmDate* calendar) {
    opened = calendar->ufGetDate();
    calendar->SetModalResult(mrOk);
  });
  f.grid->upCellButtonClick();
  EXPECT_EQ(opened, EncodeDate(2026, 5, 3));
  // Today was shown but the field was empty, so accepting it is a change: the record is in edit
  // state and is left for the caller to post.
  EXPECT_EQ(dates.State(), dsEdit);
  dates.Post();
  // The same date again leaves the record alone.
  f.grid->upCellButtonClick();
  // Now the field already holds the date picked, so no edit is started. The count of two below
  // proves that the calendar did open again.
  EXPECT_EQ(dates.State(), dsBrowse);
  EXPECT_EQ(ok.shown, 2);
}

TEST_F(DBGridCellTest, ExtendedLinesRuleTheSpaceBelowTheLastRowInGrey) {
  auto f = MakeGrid();
  TDBGridCell* grid = f->grid;
  const int row = grid->DefaultRowHeight();
  // The position of row 2 plus one row height is where the data ends. The sample is taken on the
  // last pixel line of the row that would follow, three pixels in from the left.
  const int below = grid->rowViewportPosition(2) + row;  // under the third and last row
  const int y = below + row - 1;                        // where a fourth row's line would be
  auto pixel = [&] {
    // Each call paints the viewport into a new image, so the switch made between two calls shows
    // in the second.
    return grid->viewport()->grab().toImage().pixelColor(3, y);
  };
  // The sampled line has to lie inside the viewport, or the pixel read would be outside the image.
  ASSERT_LT(y, grid->viewport()->height());
  EXPECT_NE(pixel(), QColor(0x80, 0x80, 0x80));
  grid->SetrUseExtendLines(true);
  EXPECT_EQ(grid->Tag(), 11100);
  EXPECT_EQ(pixel(), QColor(0x80, 0x80, 0x80));
}

TEST_F(DBGridCellTest, FixedColumnsStayInPlaceAndNeverTakeTheCursor) {
  auto f = std::make_unique<GridForm>(&source);
  TDBGridCell* grid = f->grid;
  // The width is narrowed before the set-up. The columns need 340 pixels together, so in 240 the
  // grid can show the fixed column and some of the others, but never all four.
  grid->SetWidth(240);
  // Widths 51, 170, 85 and 34: wider together than the grid.
  f->SetUp("NO, NAME, AMT, TAGGED", [](TDBGridCell* g) {
    g->r_Sizes = "6, 20, 10, 4";
    g->r_Attrs = "FixColumn, Default, Default, Default";
  });
  ASSERT_EQ(grid->rFixedColsCount, 1);
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_EQ(grid->SelectedIndex(), 1);
  FocusControlForTest(grid);
  // Shown: whether each column is on screen, and where the fixed one is.
  auto shown = [&] {
    std::string out;
    for (int c = 0; c < 4; ++c) {
      const int x = grid->columnViewportPosition(c);
      // A column counts as shown only when it is complete. Columns 0 and 1 take 221 pixels; the
      // third would end at 306 and is cut off, so it gets a dot.
      const bool whole = !grid->isColumnHidden(c) && x >= 0 &&
                         x + grid->columnWidth(c) <= grid->viewport()->width();
      out += whole ? '#' : '.';
    }
    return out;
  };
  ASSERT_EQ(shown(), "##..");
  PressKey(VK_END);
  EXPECT_EQ(grid->SelectedIndex(), 3);
  EXPECT_EQ(grid->columnViewportPosition(0), 0);
  // At the far end the columns of 85 and 34 stand beside the fixed 51, 170 pixels in all. Column 1
  // with its 170 no longer fits and is scrolled away, while column 0 keeps its place at 0.
  EXPECT_EQ(shown(), "#.##");
  PressKey(VK_HOME);
  EXPECT_EQ(grid->SelectedIndex(), 1);
  EXPECT_EQ(shown(), "##..");
  f->log.clear();
  PressKey(VK_LEFT);
  EXPECT_EQ(grid->SelectedIndex(), 1);
  // A key that cannot move the cursor must not raise exit and enter events either, since handlers
  // would check a cell nobody left.
  EXPECT_TRUE(f->log.empty());
  // A press on the fixed column of another row changes nothing.
  ClickCell(grid, 1, 0);
  EXPECT_EQ(grid->SelectedIndex(), 1);
  EXPECT_EQ(table.RecNo(), 1);
  EXPECT_TRUE(f->log.empty());
  // The sideways bar scrolls the other columns only.
  grid->SetLeftCol(3);
  EXPECT_EQ(shown(), "#..#");
  EXPECT_EQ(grid->columnViewportPosition(0), 0);
  // Scrolls back so that the Tab checks start from the normal view.
  grid->SetLeftCol(1);
  // Tab from the last column wraps to the next row's first column after them.
  PressKey(VK_END);
  PressTab();
  // The wrap skips the fixed column: the cursor lands on column 1 of record 2, and going back from
  // there ends on the last column of record 1.
  EXPECT_EQ(table.RecNo(), 2);
  EXPECT_EQ(grid->SelectedIndex(), 1);
  // Shift+Tab on the first column after them goes back a row, then leaves.
  PressTab(false);
  EXPECT_EQ(table.RecNo(), 1);
  EXPECT_EQ(grid->SelectedIndex(), 3);
  grid->SetSelectedIndex(0);
  // Choosing the fixed column from code is corrected to the first free column. From there, on
  // record 1, Shift+Tab has nowhere to go and leaves the grid.
  EXPECT_EQ(grid->SelectedIndex(), 1);
  PressTab(false);
  EXPECT_NE(FocusedControl(), grid);
}

TEST_F(DBGridCellTest, Grid3DHighlightsCellEdgesOnlyWithRowAndColumnLines) {
  auto f = MakeGrid();
  TDBGridCell* grid = f->grid;
  // Yellow cells make the edge readable: a white pixel can then only come from the highlight and
  // not from the cell's own background.
  for (int c = 0; c < grid->Columns().Count(); ++c) grid->Columns()[c]->SetColor(clYellow);
  const QRect cell = grid->visualRect(grid->model()->index(1, 1));
  auto cellEdge = [&] {
    // Reads the leftmost pixel at half height, clear of the lines at the top and bottom of the
    // cell.
    return grid->viewport()->grab().toImage().pixelColor(cell.left(), cell.center().y());
  };
  const QColor yellow(0xFF, 0xFF, 0x00);
  const QColor white = ToQColor(clHighlightText);
  // The highlight needs both switches. Row lines alone or the 3D look alone leave the edge in the
  // cell's colour.
  struct Case {
    bool rowLines;
    bool grid3D;
    QColor edge;  // left edge of a data cell
  } const cases[] = {
      {true, false, yellow},
      {true, true, white},
      {false, false, yellow},
      {false, true, yellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rowLines << c.grid3D);
    grid->SetrRowLines(c.rowLines);
    grid->rGrid3D = c.grid3D;
    EXPECT_EQ(cellEdge(), c.edge);
  }
}

TEST_F(DBGridCellTest, TitlesWithoutRowLinesGetARaisedEdgeAndABlackLineAboveTheirBottom) {
  auto f = MakeGrid();
  TDBGridCell* grid = f->grid;
  EXPECT_FALSE(grid->rRowLines()) << "rows are not ruled by default";
  const QColor black(0, 0, 0);
  const QColor lineGrey(0x80, 0x80, 0x80);
  const QColor background(grid->palette().color(QPalette::Base).rgb());
  // As 8-bit pixels, the way the grab holds them.
  const QColor light(grid->palette().color(QPalette::Light).rgb());
  const QColor dark(grid->palette().color(QPalette::Dark).rgb());
  const QColor white = ToQColor(clHighlightText);
  // If the palette gave light and dark the same colour, the edge checks below could not tell a
  // raised title from a flat one.
  ASSERT_NE(light, dark);
  // The second title cell, in the grid's own coordinates.
  const TRect r = grid->CellRect(1, 0);
  // Edges are sampled at their middle, away from the corners where two of them meet.
  const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
  struct Case {
    bool rowLines;
    bool grid3D;
    bool raised;
  } const cases[] = {{false, false, true}, {false, true, true}, {true, false, false},
                     {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row lines " << c.rowLines << ", 3D " << c.grid3D);
    grid->SetrRowLines(c.rowLines);
    grid->rGrid3D = c.grid3D;
    // Grabs the whole grid and not just its viewport, because the titles are drawn outside the
    // viewport.
    const QImage image = grid->grab().toImage();
    const QColor lineAbove = image.pixelColor(midX, r.Bottom - 2);
    const QColor leftEdge = image.pixelColor(r.Left, midY);
    const QColor topEdge = image.pixelColor(midX, r.Top);
    const QColor rightEdge = image.pixelColor(r.Right - 1, midY);
    const QColor bottomEdge = image.pixelColor(midX, r.Bottom - 1);
    // Inside the grid the rows are ruled only with row lines; columns always.
    const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
    const int lineX = origin.x() + grid->columnViewportPosition(1) + grid->columnWidth(1) - 1;
    const int lineY = origin.y() + grid->rowViewportPosition(0) + grid->rowHeight(0) - 1;
    // The two samples step back from the crossing, 10 pixels left and 5 pixels up; at the crossing
    // itself either line would colour the pixel.
    const QColor rowRule = image.pixelColor(lineX - 10, lineY);
    const QColor columnRule = image.pixelColor(lineX, lineY - 5);
    EXPECT_EQ(rowRule != background, c.rowLines);
    EXPECT_NE(columnRule, background);
    if (!c.rowLines) {
      EXPECT_EQ(columnRule, lineGrey);
    }
    if (c.raised) {
      EXPECT_EQ(lineAbove, black) << "the line two pixels above the title's bottom";
      const QColor lit = c.grid3D ? white : light;
      EXPECT_EQ(leftEdge, lit);
      EXPECT_EQ(topEdge, lit);
      EXPECT_EQ(rightEdge, dark);
      EXPECT_EQ(bottomEdge, dark);
    } else {
      EXPECT_NE(lineAbove, black);
      EXPECT_NE(rightEdge, dark);
    }
  }
}

// Runs both ways of opening the editor with rSelectAll off and on. Only F2 without select-all
// keeps the old text, with the X put in front of it.
TEST_F(DBGridCellTest, TheCellEditorOpensWithTheCaretAtTheStartAndTypingReplaces) {
  struct Case {
    bool selectAll;
    bool byKey;  // the typed key opens the editor, else F2 first
    const char* text;
  } const cases[] = {
      {false, false, "Xname1"},  // F2: the caret waits at the start
      {false, true, "X"},        // typed onto the cell: the key replaces the text
      {true, false, "X"},
      {true, true, "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selectAll << c.byKey);
    auto f = std::make_unique<GridForm>(&source);
    f->SetUp("NO, NAME, AMT", [&](TDBGridCell* g) { g->rSelectAll = c.selectAll; });
    FocusControlForTest(f->grid);
    ClickCell(f->grid, 0, 1);
    // Opens the editor before anything is typed. In the other cases TypeText falls on the cell
    // itself and has to open the editor and enter the key in one go.
    if (!c.byKey) PressKey(VK_F2);
    TypeText("X");
    auto* line = qobject_cast<QLineEdit*>(f->grid->InplaceEditor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(FromQString(line->text()), c.text);
    PressKey(VK_ESCAPE);
    // Escape closes the editor and Cancel drops what remains of the edit, so the next round starts
    // from "name1" again.
    table.Cancel();
  }
}

// With each column read-only there is no writable cell to stop at, and the move must still come to
// an end: from the last column it goes to the next record and takes column 0.
TEST_F(DBGridCellTest, MovingPastTheLastColumnWhenAllAreReadOnlyTakesTheFirstColumn) {
  auto f = std::make_unique<GridForm>(&source);
  f->SetUp("NO, NAME, AMT", [](TDBGridCell* g) { g->r_Attrs = "ReadOnly, ReadOnly, ReadOnly"; });
  FocusControlForTest(f->grid);
  ClickCell(f->grid, 0, 2);
  f->grid->upMoveColumn(1);
  EXPECT_EQ(table.RecNo(), 2);
  EXPECT_EQ(f->grid->SelectedIndex(), 0);
}

// ---- Engine tables ----

class DBGridCellEngineTest : public test::FormsTest {
 protected:
  test::EngineFolder folder;
};

// A title click looks for an index named "by" plus the field name. The names are stored as pear,
// apple, fig, so "apple" comes first only when that index is in use.
TEST_F(DBGridCellEngineTest, TitleClickSwitchesToTheFieldsIndex) {
  TTesselTable& items = folder.NewTable("ITEMS");
  items.FieldDefs().Add("NO", ftInteger);
  items.FieldDefs().Add("NAME", ftString, 20);
  items.FieldDefs().Add("QTY", ftInteger);
  items.IndexDefs().Add("", "NO", {ixPrimary, ixUnique});
  items.IndexDefs().Add("byNAME", "NAME", {ixCaseInsensitive});
  items.CreateTable();
  items.Open();
  for (auto [no, name] : std::vector<std::pair<int, const char*>>{{1, "pear"}, {2, "apple"}, {3, "fig"}}) {
    items.AppendRecord({Variant(no), Variant(name), Variant(no * 10)});
  }
  items.First();
  TDataSource itemsSource(nullptr);
  itemsSource.SetDataSet(&items);
  {
    // The grid lives in an inner block so that its form is gone before the table under it is
    // closed.
    GridForm f(&itemsSource);
    f.SetUp("NO, NAME, QTY", [](TDBGridCell* grid) { grid->rSortColumn = true; });
    std::vector<int> clicked;
    f.grid->OnColumnClick = [&](TComponent*, int index, TMouseButton, TShiftState) {
      clicked.push_back(index);
    };
    ClickCell(f.grid, -1, 1);
    EXPECT_EQ(items.IndexName(), "byNAME");
    items.First();
    EXPECT_EQ(items.FieldByName("NAME")->AsString(), "apple");
    EXPECT_EQ(f.grid->Columns()[1]->Title().Color, clYellow);
    // The sorted column is marked twice, by the yellow title and by SortedColumn, and both follow
    // the index that was switched to.
    EXPECT_EQ(f.grid->SortedColumn(), 1);
    // QTY has no index of its own and no "by" index: nothing is sorted.
    ClickCell(f.grid, -1, 2);
    EXPECT_EQ(items.IndexName(), "byNAME");
    EXPECT_EQ(f.grid->SortedColumn(), 1);
    // OnColumnClick is raised for the third column too, although that click sorted nothing.
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
  }
  items.Close();
}

TEST_F(DBGridCellEngineTest, AFailedMemoPostIsReportedAndKeepsTheMemoOpen) {
  {
    // The first table object only creates the table on disk; the test then opens it through
    // TCTable, the class the memo is used with here.
    TTesselTable& create = folder.NewTable("NOTES");
    create.FieldDefs().Add("NO", ftInteger);
    create.FieldDefs().Add("NOTE", ftMemo);
    create.IndexDefs().Add("", "NO", {ixPrimary, ixUnique});
    create.CreateTable();
  }
  TCTable notes(nullptr);
  notes.SetDataDirectory(folder.Directory());
  notes.SetTableName("NOTES");
  notes.Open();
  notes.AppendRecord({Variant(1), Variant("old")});
  notes.First();
  TDataSource notesSource(nullptr);
  notesSource.SetDataSet(&notes);
  {
    GridForm f(&notesSource);
    f.SetUp("NO, NOTE", [](TDBGridCell* grid) { grid->rShowMemo = true; });
    FocusControlForTest(f.grid);
    ClickCell(f.grid, 0, 1);
    ASSERT_TRUE(f.grid->MemoShown);
    TDBMemo* memo = f.grid->MemoBox();
    ASSERT_NE(memo, nullptr);
    // The memo is a child of the panel that holds the grid, not of the grid itself, so it is
    // placed over the grid as a sibling.
    EXPECT_EQ(memo->Parent(), f.panel);
    FocusControlForTest(memo);
    notes.Edit();
    memo->SetText("new text");
    bool locked = true;
    notes.BeforePost = [&](TDataSet*) {
      // An exception in BeforePost stops the post before anything is stored. The flag is captured
      // by reference, so clearing it later lets the same handler pass.
      if (locked) throw EDatabaseError("Record locked by another user.");
    };
    PressKey(VK_TAB);
    // The exception has to end as a message and not escape from the key press. The box stays open
    // with its text, so nothing the user typed is lost.
    EXPECT_EQ(answers.Texts(), (Strings{"Record locked by another user."}));
    EXPECT_TRUE(f.grid->MemoShown);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->Text(), "new text");
    // Once the lock is gone the same key stores the text and closes the box.
    locked = false;
    // Puts the focus back in the memo, so that Tab reaches the box and not whatever had the focus
    // after the message.
    FocusControlForTest(memo);
    PressKey(VK_TAB);
    EXPECT_FALSE(f.grid->MemoShown);
    EXPECT_FALSE(memo->isVisible());
    // The handler refers to a local variable of this block while the table lives on after it, so
    // it is removed before the block ends.
    notes.BeforePost = nullptr;
  }
  notes.First();
  EXPECT_EQ(notes.FieldByName("NOTE")->AsString(), "new text");
  notes.Close();
}

// Counts the records the grid makes the table read.
class CountingTable : public TTesselTable {
 public:
  using TTesselTable::TTesselTable;
  // Closes while this class is still whole. Once the base destructor runs, virtual calls no longer
  // reach the GetRecord below.
  ~CountingTable() override { Close(); }
  int reads = 0;

 protected:
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) override {
    // Counts calls, not records found, so a read that hits the end of the table is included in the
    // limits below.
    ++reads;
    return TTesselTable::GetRecord(buffer, getMode, doCheck);
  }
};

TEST_F(DBGridCellEngineTest, AGridOverManyRowsReadsOnlyTheWindowItShows) {
  constexpr int kRows = 100000;
  {
    TTesselTable& create = folder.NewTable("BIG");
    create.FieldDefs().Add("NO", ftInteger);
    create.FieldDefs().Add("NAME", ftString, 12);
    create.CreateTable();
    // Alone on the table, the rows go in without a lock each.
    create.SetExclusive(true);
    create.Open();
    for (int i = 1; i <= kRows; ++i) {
      create.AppendRecord({Variant(i), Variant("row" + std::to_string(i))});
    }
    create.Close();
  }
  CountingTable big(nullptr);
  big.SetDataDirectory(folder.Directory());
  big.SetTableName("BIG");
  big.Open();
  TDataSource bigSource(nullptr);
  bigSource.SetDataSet(&big);
  {
    GridForm f(&bigSource);
    f.SetUp("NO, NAME");
    const int window = f.grid->VisibleRowCount();
    // The grid needs a real window of rows, or the limits worked out from it would prove nothing.
    ASSERT_GT(window, 3);
    EXPECT_EQ(f.grid->BufferedRows(), window);
    EXPECT_EQ(f.grid->model()->rowCount(), window);
    FocusControlForTest(f.grid);
    ClickCell(f.grid, 0, 0);
    // Reads made by opening, showing and clicking are left out; the count starts with the paging.
    big.reads = 0;
    constexpr int kPages = 40;
    for (int i = 0; i < kPages; ++i) PressKey(VK_NEXT);
    // Each page moves the cursor by one full window from record 1. With a window of 12, for
    // example, 40 pages end on record 481.
    EXPECT_EQ(big.FieldByName("NO")->AsInteger(), 1 + kPages * window);
    // Each page reads about one window of rows; the rows held stay one window.
    EXPECT_LE(big.reads, kPages * (window + 4));
    EXPECT_EQ(f.grid->BufferedRows(), window);
    EXPECT_EQ(f.grid->model()->rowCount(), window);
    big.reads = 0;
    PressKey(VK_END, {ssCtrl});
    EXPECT_EQ(big.FieldByName("NO")->AsInteger(), kRows);
    // Jumping to the end may cost two windows and a few reads, however many records lie between.
    EXPECT_LE(big.reads, 2 * window + 4);
    EXPECT_EQ(f.grid->BufferedRows(), window);
    EXPECT_EQ(f.grid->model()->data(f.grid->currentIndex()).toString(),
              QString::number(kRows));
  }
}

// A stand-in for the lookup combo: an edit that records what it is bound to.
class StandInLookup : public TGridLookupEditor {
 public:
  // The edit is made as a child of the given parent, so its lifetime follows the parent's and this
  // object does not delete it.
  explicit StandInLookup(TControl* parent) : edit_(new TEdit(parent)) {
    edit_->SetName("lkpStandIn");
    edit_->SetParent(parent);
  }
  TControl* Control() const override { return edit_.data(); }
  void Bind(const TGridLookupBinding& binding) override { bindings.push_back(binding); }
  void Unbind() override { ++unbinds; }
  std::vector<TGridLookupBinding> bindings;
  int unbinds = 0;

 private:
  // Becomes null by itself when the parent deletes the edit, and Control then returns null instead
  // of a stale pointer.
  QPointer<TEdit> edit_;
};

TEST_F(DBGridCellEngineTest, LookupEditorSlotShowsTheFactoryEditorOverTheCell) {
  TTesselTable& warehouses = folder.NewTable("WH");
  warehouses.FieldDefs().Add("WH_NO", ftString, 10);
  warehouses.FieldDefs().Add("WH_DESC", ftString, 30);
  warehouses.IndexDefs().Add("", "WH_NO", {ixPrimary, ixUnique});
  warehouses.IndexDefs().Add("byWH_NO", "WH_NO", {ixCaseInsensitive});
  warehouses.CreateTable();
  warehouses.Open();
  warehouses.AppendRecord({Variant("W1"), Variant("Main")});
  TDataSource whSource(nullptr);
  whSource.SetDataSet(&warehouses);

  test::TMemoryDataSet lines;
  lines.FieldDefs().Add("PART_NO", ftString, 10);
  lines.FieldDefs().Add("WH_NO", ftString, 10);
  lines.FieldDefs().Add("TAX_CODE", ftString, 4);
  lines.Open();
  lines.AppendRecord({Variant("P1"), Variant("W1"), Variant("T")});
  TDataSource linesSource(nullptr);
  linesSource.SetDataSet(&lines);
  {
    GridForm f(&linesSource);
    StandInLookup* editor = nullptr;
    f.grid->LookupEditorFactory = [&](TDBGridCell* grid, TControl* parent) {
      EXPECT_EQ(grid, f.grid);
      auto made = std::make_unique<StandInLookup>(parent);
      // The grid takes over the editor that is returned; this plain pointer stays for looking at
      // the bindings and is used only while the grid exists.
      editor = made.get();
      return made;
    };
    f.SetUp("PART_NO, WH_NO, TAX_CODE", [&](TDBGridCell* grid) {
      // Commas separate the lookups and semicolons the columns within one: the first lookup shows
      // wh_no and wh_desc, 10 and 20 wide. Only the first of the two gets a source.
      grid->rLkupPlusField = "wh_no, tax_code";
      grid->rLkupPlusIndex = "byWh_no, byTAX_CODE";
      grid->rLkupPlusDisplays = "wh_no;wh_desc, tax_code;tax_desc";
      grid->rLkupPlusColWidth = "10;20, 2;30";
      grid->rlkupPlusSource = &whSource;
    });
    ASSERT_NE(editor, nullptr);
    // The set-up has already switched the lookup table to its index, before any cell is entered.
    // The names differ in case, so they are compared without it.
    EXPECT_TRUE(SameText(warehouses.IndexName(), "byWH_NO"));
    FocusControlForTest(f.grid);
    ClickCell(f.grid, 0, 1);
    ASSERT_TRUE(f.grid->LookupEditorVisible());
    EXPECT_TRUE(editor->Control()->Visible());
    const TGridLookupBinding& bound = editor->bindings.back();
    EXPECT_EQ(bound.DataSource, &linesSource);
    // The binding carries the names as written in the lists, not in the case the tables use.
    EXPECT_EQ(bound.DataField, "wh_no");
    EXPECT_EQ(bound.LookupSource, &whSource);
    EXPECT_EQ(bound.LookupIndex, "byWh_no");
    EXPECT_EQ(bound.LookupDisplay, "wh_no;wh_desc");
    // Over the cell, in the panel's coordinates.
    const TRect cell = f.grid->upGetCellRect(1, f.grid->currentIndex().row() + 1);
    EXPECT_EQ(editor->Control()->Left(), cell.Left + f.grid->Left());
    EXPECT_EQ(editor->Control()->Top(), cell.Top + f.grid->Top());
    // The second lookup field has no source.
    ClickCell(f.grid, 0, 2);
    EXPECT_EQ(answers.Texts(), (Strings{"For developer only: Second Lookup datasource empty..."}));
    // The editor shown for the first lookup must also go away, or it would stay over a cell it is
    // not bound to.
    EXPECT_FALSE(f.grid->LookupEditorVisible());
  }
  warehouses.Close();
}

// The lookup combo itself in the slot: bound to the cell's field and the
// lookup table, showing the line's key.
TEST_F(DBGridCellEngineTest, LookupComboServesAsTheInCellEditor) {
  {
    TTesselTable& create = folder.NewTable("WH2");
    create.FieldDefs().Add("WH_NO", ftString, 10);
    create.FieldDefs().Add("WH_DESC", ftString, 30);
    create.IndexDefs().Add("", "WH_NO", {ixPrimary, ixUnique});
    create.IndexDefs().Add("byWH_NO", "WH_NO", {ixCaseInsensitive});
    create.CreateTable();
  }
  // The combo looks up in the program's own table class.
  TCTable warehouses(nullptr);
  warehouses.SetDataDirectory(folder.Directory());
  warehouses.SetTableName("WH2");
  warehouses.Open();
  warehouses.AppendRecord({Variant("W1"), Variant("Main")});
  warehouses.AppendRecord({Variant("W2"), Variant("Annex")});
  TDataSource whSource(nullptr);
  whSource.SetDataSet(&warehouses);

  test::TMemoryDataSet lines;
  lines.FieldDefs().Add("PART_NO", ftString, 10);
  lines.FieldDefs().Add("WH_NO", ftString, 10);
  lines.Open();
  lines.AppendRecord({Variant("P1"), Variant("W1")});
  TDataSource linesSource(nullptr);
  linesSource.SetDataSet(&lines);
  {
    GridForm f(&linesSource);
    // Set before SetUp, because the editor is made during the grid's set-up.
    f.grid->LookupEditorFactory = LookupComboEditorFactory();
    f.SetUp("PART_NO, WH_NO", [&](TDBGridCell* grid) {
      grid->rLkupPlusField = "wh_no";
      grid->rLkupPlusIndex = "byWh_no";
      grid->rLkupPlusDisplays = "wh_no;wh_desc";
      grid->rLkupPlusColWidth = "10;20";
      grid->rlkupPlusSource = &whSource;
    });
    FocusControlForTest(f.grid);
    ClickCell(f.grid, 0, 1);
    EXPECT_EQ(answers.Texts(), Strings{});
    ASSERT_TRUE(f.grid->LookupEditorVisible());
    auto* editor = dynamic_cast<TGridLookupCombo*>(f.grid->LookupEditor());
    ASSERT_NE(editor, nullptr);
    TDBLookupComboPlus* combo = editor->Combo();
    EXPECT_EQ(combo->DataSource(), &linesSource);
    EXPECT_EQ(combo->DataField(), "wh_no");
    EXPECT_EQ(combo->LookupSource(), &whSource);
    EXPECT_EQ(combo->LookupIndex(), "byWh_no");
    EXPECT_EQ(combo->LookupDisplay(), "wh_no;wh_desc");
    // The combo shows the key of the current line as soon as the cell is entered, with nothing
    // typed or picked.
    EXPECT_EQ(combo->Value(), "W1");
    editor->Unbind();
    // Unbinding clears the field name, so the combo no longer follows the line's data.
    EXPECT_EQ(combo->DataField(), "");
  }
  warehouses.Close();
}

TEST_F(DBGridCellTest, PickListsFromFixedTextsGrowByTypedValues) {
  auto f = std::make_unique<GridForm>(&source);
  f->grid->rUseColumns = false;
  f->grid->r_Fields = "NO, NAME";
  f->grid->rPickField = "NAME, NO";
  f->grid->rPickData = "alpha, beta";  // one group for two fields: no pick lists
  f->grid->upSetupGrid();
  EXPECT_TRUE(f->grid->Columns()[1]->PickList().empty());

  // Without this reset the second upSetupGrid would do nothing and the corrected field list would
  // go unnoticed.
  f->grid->SetrSetupGrid(false);
  f->grid->rPickField = "NAME";
  f->grid->upSetupGrid();
  EXPECT_EQ(f->grid->Columns()[1]->PickList(), (Strings{"alpha", "beta"}));
  std::vector<Strings> saved;
  f->grid->OnUpdatePickList = [&](Strings& list, const std::string& field) {
    EXPECT_EQ(field, "NAME");
    saved.push_back(list);
  };
  f->grid->SetSelectedIndex(1);
  table.Edit();
  // The value is already in the list apart from its case, so the update adds nothing and saves
  // nothing.
  table.FieldByName("NAME")->SetAsString("ALPHA");  // held in another case
  f->grid->upUpdatePickList("NAME");
  table.FieldByName("NAME")->SetAsString("gamma");
  f->grid->upUpdatePickList("NAME");
  table.Cancel();
  // The added text stays in the list although the record was cancelled: the list grows from the
  // field's value at the time of the call, not from what is posted.
  EXPECT_EQ(f->grid->Columns()[1]->PickList(), (Strings{"alpha", "beta", "gamma"}));
  // One save for two updates, with the complete list and not just the new entry.
  EXPECT_EQ(saved, (std::vector<Strings>{{"alpha", "beta", "gamma"}}));
}

}  // namespace
}  // namespace norvik
