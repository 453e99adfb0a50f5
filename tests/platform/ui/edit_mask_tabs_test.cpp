#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QApplication>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/form.h"
#include "platform/ui/std_controls.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik {
namespace {

TEST(EditMaskTest, MasksMapOntoTheWidgetsInputMask) {
  const struct {
    const char* mask;
    const char* qt;
  } cases[] = {
      {"#.#;1;0", "#.#;0"},
      {"99999999;1; ", "00000000; "},
      {"000-0000;0;_", "999-9999;_"},
      {"LlAaCc", "AaNnXx;_"},                 // letters, alphanumerics, anything
      {">LL<ll<>cc", ">AA<aa!xx;_"},           // case switches
      {"\\9\\#(00);1;*", "\\9\\#(99);*"},      // escaped mask characters stay literals
      {"a_b", "n \\b;_"},                      // "_" is a blank; literals the widget reads as mask characters are escaped
      {"!999;0; ", "000; "},                   // "!" has no counterpart in the widget
      {"", ""},
      {";1;0", ""},                            // no positions: a free edit
  };
  for (const auto& c : cases) EXPECT_EQ(ufQtInputMask(c.mask), c.qt) << c.mask;
}

TEST(EditMaskTest, TextIsWhatTheClassLibraryReturnsForTheShownText) {
  const struct {
    const char* mask;
    const char* shown;  // what the edit shows, blanks and literals included
    const char* text;
  } cases[] = {
      // Blank "0": a zero in the last place reads as a blank and is dropped;
      // inner blanks read as spaces; the literals are kept.
      {"#.#;1;0", "1.5", "1.5"},
      {"#.#;1;0", "2.0", "2. "},
      {"#.#;1;0", "0.5", " .5"},
      {"#.#;1;0", "0.0", " . "},
      // Without the save flag the literals go.
      {"000-0000;0;_", "555-12__", "55512"},
      {"000-0000;0;_", "5_5-1234", "5 51234"},
      {"000-0000;1;_", "555-12__", "555-12  "},
      {"99999999;1; ", "12 345  ", "12 345  "},
      // "!" trims the leading blanks instead.
      {"!9999;0;_", "__12", "12"},
      {"!9999;0;_", "12__", "12  "},
      {"", "free text", "free text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufMaskedText(c.mask, c.shown), c.text) << c.mask << " / " << c.shown;
  }
}

TEST(EditMaskTest, AssignedTextFillsThePositionsAroundTheLiterals) {
  const struct {
    const char* mask;
    const char* text;
    const char* shown;
  } cases[] = {
      {"#.#;1;0", "1.5", "1.5"},
      {"#.#;1;0", "1", "1.0"},  // the blank fills the rest
      {"#.#;1;0", "", "0.0"},
      {"#.#;1;0", " .5", "0.5"},
      {"000-0000;1;_", "555-12", "555-12__"},
      {"000-0000;1;_", "55512", "555-12__"},  // a missing literal is put in
      {"000-0000;0;_", "55512", "555-12__"},
      {"!9999;0;_", "12", "__12"},
      {"99999999;1; ", "10001", "10001   "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufMaskedEditText(c.mask, c.text), c.shown) << c.mask << " / " << c.text;
  }
}

class EditMaskWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApplication();
    form = new TForm(nullptr);
    form->resize(640, 300);
  }
  void TearDown() override {
    form->Free();
    ProcessEvents();
  }
  TForm* form = nullptr;
};

TEST_F(EditMaskWidgetTest, TypedAndAssignedTextGoThroughTheMask) {
  auto* edit = MakeControl<TEdit>(form, form, "edtHeight", 8, 8, 80, 21);
  edit->SetText("1");
  edit->SetEditMask("#.#;1;0");  // the text typed so far goes into the mask
  EXPECT_EQ(edit->inputMask(), "#.#;0");
  EXPECT_EQ(edit->EditText(), "1.0");
  EXPECT_EQ(edit->Text(), "1. ");
  int changes = 0;
  edit->OnChange = [&](TComponent*) { ++changes; };
  ShowFormForTest(form);
  FocusControlForTest(edit);
  edit->setCursorPosition(0);
  TypeText("27x");  // the point is passed over, a letter refused
  EXPECT_EQ(edit->EditText(), "2.7");
  EXPECT_EQ(edit->Text(), "2.7");
  EXPECT_GT(changes, 0);
  edit->SetText(" .5");
  EXPECT_EQ(edit->EditText(), "0.5");
  EXPECT_EQ(edit->Text(), " .5");
  // Without a mask the edit is free again and keeps what it holds.
  edit->SetEditMask("");
  EXPECT_EQ(edit->inputMask(), "");
  EXPECT_EQ(edit->Text(), " .5");
}

// --- Multi-line and hot-tracked tabs ---

TEST(TabRowsTest, TabsWrapIntoRowsThatFillTheWidth) {
  using P = TTabPlace;
  const struct {
    std::vector<int> widths;
    int available;
    std::vector<TTabPlace> places;
  } cases[] = {
      // Everything fits: one row, the tabs keep their widths.
      {{50, 60, 70}, 200, {P{0, 0, 50}, P{0, 50, 60}, P{0, 110, 70}}},
      // Exactly full still fits.
      {{50, 50}, 100, {P{0, 0, 50}, P{0, 50, 50}}},
      // The third does not fit: a second row; each row is stretched to the
      // width, the odd pixels going to the first tabs.
      {{50, 60, 70}, 120, {P{0, 0, 55}, P{0, 55, 65}, P{1, 0, 120}}},
      {{40, 40, 40, 40, 40}, 100, {P{0, 0, 50}, P{0, 50, 50}, P{1, 0, 50}, P{1, 50, 50}, P{2, 0, 100}}},
      {{30, 30, 30, 30}, 100, {P{0, 0, 34}, P{0, 34, 33}, P{0, 67, 33}, P{1, 0, 100}}},
      // A tab wider than the bar gets a row of its own.
      {{30, 150, 30}, 100, {P{0, 0, 100}, P{1, 0, 150}, P{2, 0, 100}}},
      // No width known yet: one row.
      {{50, 60}, 0, {P{0, 0, 50}, P{0, 50, 60}}},
      {{}, 100, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ufLayoutTabRows(c.widths, c.available), c.places) << c.available;
  }
}

TEST(TabRowsTest, TheCurrentTabsRowMeetsThePageAndTheOthersTurnAboveIt) {
  const struct {
    int rowCount;
    int currentRow;
    std::vector<int> fromTop;  // per row 0, 1, ...
  } cases[] = {
      {1, 0, {0}},
      {3, 0, {2, 1, 0}},
      {3, 1, {0, 2, 1}},
      {3, 2, {1, 0, 2}},
      {2, 1, {0, 1}},
  };
  for (const auto& c : cases) {
    std::vector<int> fromTop;
    for (int row = 0; row < c.rowCount; ++row) fromTop.push_back(ufTabRowFromTop(row, c.rowCount, c.currentRow));
    EXPECT_EQ(fromTop, c.fromTop) << c.rowCount << " " << c.currentRow;
  }
}

class PageTabsTest : public EditMaskWidgetTest {
 protected:
  TPageControl* MakePages(int Count, int Width) {
    auto* pages = MakeControl<TPageControl>(form, form, "pgcTabs", 0, 0, Width, 250);
    for (int i = 0; i < Count; ++i) {
      auto* sheet = new TTabSheet(form);
      sheet->SetCaption("Page number " + std::to_string(i));
      sheet->SetPageControl(pages);
      sheets.push_back(sheet);
    }
    return pages;
  }
  static void MoveMouse(QWidget* Widget, QPoint At) {
    QMouseEvent move(QEvent::MouseMove, At, Widget->mapToGlobal(At), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Widget, &move);
  }
  static void Click(TPageControl* pages, int Tab) {
    const QPoint at = pages->TabBar()->TabBounds(Tab).center();
    ClickWidgetAt(pages->TabBar(), at.x(), at.y());
  }
  std::vector<TTabSheet*> sheets;
};

TEST_F(PageTabsTest, MultiLineTabsWrapAndAClickInAnyRowSelectsItsPage) {
  TPageControl* pages = MakePages(9, 400);
  sheets[4]->SetTabVisible(false);
  pages->SetMultiLine(true);
  ShowFormForTest(form);
  ProcessEvents();
  TPageTabBar* bar = pages->TabBar();
  ASSERT_GT(bar->RowCount(), 1);
  // The bar shows every row and the page starts below it.
  EXPECT_EQ(bar->height(), bar->RowCount() * bar->TabBounds(0).height());
  EXPECT_GE(sheets[0]->mapTo(pages, QPoint(0, 0)).y(), bar->height());
  EXPECT_TRUE(bar->TabBounds(4).isEmpty());
  std::vector<int> rows;
  for (int i = 0; i < 9; ++i) {
    const QRect r = bar->TabBounds(i);
    if (i == 4) continue;
    EXPECT_LE(r.right(), pages->width()) << i;
    EXPECT_EQ(bar->TabAt(r.center()), i);
  }
  int changes = 0;
  bool allow = true;
  pages->OnChanging = [&](TComponent*, bool& AllowChange) { AllowChange = allow; };
  pages->OnChange = [&](TComponent*) { ++changes; };
  const int bottom = bar->height() - bar->TabBounds(0).height();
  EXPECT_EQ(bar->TabBounds(0).top(), bottom);  // the current tab's row meets the page
  for (int tab : {8, 2, 5, 0, 6}) {
    Click(pages, tab);
    EXPECT_EQ(pages->ActivePage(), sheets[static_cast<std::size_t>(tab)]) << tab;
    EXPECT_EQ(bar->TabBounds(tab).top(), bottom) << tab;
  }
  EXPECT_EQ(changes, 5);
  // A refused change keeps the page, whatever row the tab is in.
  allow = false;
  Click(pages, 8);
  EXPECT_EQ(pages->ActivePage(), sheets[6]);
  EXPECT_EQ(changes, 5);
  // Wide enough for all: one row again.
  pages->SetWidth(2000);
  ProcessEvents();
  EXPECT_EQ(bar->RowCount(), 1);
  EXPECT_EQ(bar->height(), bar->TabBounds(0).height());
}

TEST_F(PageTabsTest, HotTrackHighlightsTheTabUnderTheMouse) {
  TPageControl* pages = MakePages(3, 600);
  pages->SetHotTrack(true);
  ShowFormForTest(form);
  TPageTabBar* bar = pages->TabBar();
  const QColor normal = bar->tabTextColor(1);
  MoveMouse(bar, bar->TabBounds(1).center());
  EXPECT_EQ(bar->HotIndex(), 1);
  EXPECT_EQ(bar->tabTextColor(1), bar->palette().color(QPalette::Link));
  EXPECT_EQ(bar->tabTextColor(0), normal);
  MoveMouse(bar, bar->TabBounds(2).center());
  EXPECT_EQ(bar->HotIndex(), 2);
  EXPECT_EQ(bar->tabTextColor(1), normal);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(bar, &leave);
  EXPECT_EQ(bar->HotIndex(), -1);
  EXPECT_EQ(bar->tabTextColor(2), normal);
  // Off: the mouse highlights nothing.
  pages->SetHotTrack(false);
  MoveMouse(bar, bar->TabBounds(0).center());
  EXPECT_EQ(bar->HotIndex(), -1);
}

}  // namespace
}  // namespace norvik
