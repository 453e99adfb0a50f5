/*
 * Exercises the pop-up calendar and the plain and bound date edits that open it. The placement,
 * year-list and key tests call free functions; the others work on a real form. There a
 * CalendarScript must exist before the call that opens the modal calendar: it acts on the calendar
 * from inside and ends it with a modal result or a key, and the assertions after the call read
 * what it captured by reference. The fixture sets a day-first format and holds the clock at 3 May
 * 2026, so "today" is a constant.
 */
#include "common/forms/date_edit.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>


#include <string>
#include <vector>

#include "platform/ui/control_builders.h"
#include "support/temp_dir.h"
#include "date_popup_test_support.h"

namespace norvik {
namespace {

using CalendarScript = test::PopupScript<TfrmDate>;

// The pop-up goes one pixel below the edit with left edges aligned, is pushed left when it would
// pass the right edge, and moves above the edit when it would reach into the bottom 30 pixels.
TEST(PopupPlacementTest, PopupStaysOnTheScreenAtEveryEdge) {
  constexpr int kWidth = 230, kHeight = 224, kScreenW = 1024, kScreenH = 768;
  struct Case {
    const char* name;
    TRect edit;
    TPopupPlace place;
  };
  // With these sizes the largest left is 1024 - 230 = 794 and the lowest allowed bottom is 768 -
  // 30 = 738. An edit ending at 513 still fits, as 514 + 224 = 738. One ending at 722 does not, so
  // the top becomes 700 - 1 - 224 = 475.
  const Case cases[] = {
      {"under the edit", {100, 100, 200, 122}, {100, 123}},
      {"at the left edge", {0, 100, 80, 122}, {0, 123}},
      {"at the top edge", {300, 0, 400, 22}, {300, 23}},
      {"20 pixels from the right edge: flush right", {904, 100, 1004, 122}, {794, 123}},
      {"just fits at the right", {793, 100, 893, 122}, {793, 123}},
      {"near the bottom: above the edit", {100, 700, 200, 722}, {100, 475}},
      {"just fits above the 30-pixel strip", {100, 491, 200, 513}, {100, 514}},
      {"bottom right corner", {950, 740, 1020, 762}, {794, 515}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ufPlacePopup(c.edit, kWidth, kHeight, kScreenW, kScreenH), c.place);
  }
}

// The year list runs ten years either side of the given one, 21 entries in all. Era years begin at
// 1, so year 7 starts the list at 1 instead of -3 and the length stays 21.
TEST(CalendarRulesTest, EraYearListsAndKeyMap) {
  std::vector<std::string> taiwan;
  for (int y = 77; y <= 97; ++y) taiwan.push_back(std::to_string(y));
  EXPECT_EQ(ufCalendarYearItems(87), taiwan);
  EXPECT_EQ(ufCalendarYearItems(7).front(), "1");
  EXPECT_EQ(ufCalendarYearItems(7).size(), 21u);
  EXPECT_EQ(ufCalendarYearItems(2026).front(), "2016");

  struct Case {
    Word key;
    TShiftState shift;
    TCalendarKey action;
  };
  // Page Up moves forward in time and Page Down back; Ctrl turns the month step into a year step.
  // Cursor keys and bare modifiers pass through to the calendar, while Tab, letters and the other
  // keys listed are swallowed.
  const Case cases[] = {
      {VK_LEFT, {}, TCalendarKey::Pass},          {VK_DOWN, {}, TCalendarKey::Pass},
      {VK_HOME, {}, TCalendarKey::Pass},          {VK_END, {ssShift}, TCalendarKey::Pass},
      {VK_SHIFT, {}, TCalendarKey::Pass},         {VK_MENU, {}, TCalendarKey::Pass},
      {VK_PRIOR, {}, TCalendarKey::NextMonth},    {VK_NEXT, {}, TCalendarKey::PriorMonth},
      {VK_PRIOR, {ssCtrl}, TCalendarKey::NextYear}, {VK_NEXT, {ssCtrl}, TCalendarKey::PriorYear},
      {VK_RETURN, {}, TCalendarKey::Ok},          {VK_ESCAPE, {}, TCalendarKey::Cancel},
      {VK_TAB, {}, TCalendarKey::Swallow},        {'A', {}, TCalendarKey::Swallow},
      {VK_F4, {}, TCalendarKey::Swallow},         {VK_DELETE, {}, TCalendarKey::Swallow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ufCalendarKeyAction(c.key, c.shift), c.action) << "key " << c.key;
  }
}

class DateEditTest : public test::PopupEditTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: it saves the program settings that TearDown puts back,
    // and creates the form that owns the edit below.
    PopupEditTest::SetUp();
    ProgramSettings().gDateFormat = dfBritish;
    other = MakeControl<TEdit>(form, form, "edtOther", 8, 200, 100, 22);
  }
  static TDateTime CalendarDate(TfrmDate* f) { return f->ufGetDate(); }

  test::FixedClock clock{2026, 5, 3};
  TEdit* other = nullptr;
};

TEST_F(DateEditTest, CalendarListsEraYearsAndMovesByTheYearTyped) {
  auto* frm = new TfrmDate(form);
  frm->rDateFormat = dfTaiwan;
  frm->rDayNames = "Su, Mo, Tu, We, Th, Fr, Sa";
  std::vector<std::string> years;
  std::string selected;
  // The list and the selection are read before the new year is typed. The typed 88 counts once the
  // focus has gone from the year box to the calendar, hence the two focus calls around SetText.
  CalendarScript script([&](TfrmDate* f) {
    auto* date = f;
    years = date->cbxYears->Items().ToVector();
    selected = date->cbxYears->Text();
    FocusControlForTest(date->cbxYears);
    date->cbxYears->SetText("88");
    FocusControlForTest(date->Calendar1);
    date->SetModalResult(mrOk);
  });
  TDateTime value = EncodeDate(1998, 5, 15);
  ASSERT_TRUE(frm->ufExecute(value, {10, 10, 110, 32}));
  EXPECT_EQ(years.front(), "77");
  EXPECT_EQ(years.back(), "97");
  EXPECT_EQ(years.size(), 21u);
  EXPECT_EQ(selected, "87");
  // Year 88 of this era is 1911 + 88 = 1999; the day and month stay as they were.
  EXPECT_EQ(value, EncodeDate(1999, 5, 15));
  // The day names are the calendar's headings and the short day names from now on.
  EXPECT_EQ(frm->Calendar1->DayHeadings(),
            (std::vector<std::string>{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}));
  EXPECT_EQ(ProgramSettings().FormatSettings.ShortDayNames[1], "Mo");
  EXPECT_EQ(frm->Caption(), "Select a Date");
  frm->Free();

  // The same script answers this second calendar and overwrites years and selected. 1995 is year 7
  // of the era, and ten years before it would fall below 1, so the list starts at 1.
  auto* japan = new TfrmDate(form);
  japan->rDateFormat = dfJapan;
  value = EncodeDate(1995, 6, 1);
  EXPECT_TRUE(japan->ufExecute(value, {10, 10, 110, 32}));
  EXPECT_EQ(years.front(), "1");
  EXPECT_EQ(selected, "7");
  japan->Free();
}

TEST_F(DateEditTest, CalendarKeysSpinsAndMonthListMoveTheDate) {
  auto* frm = new TfrmDate(form);
  frm->rDateFormat = dfBritish;
  std::vector<TDateTime> seen;
  int headings = 0;
  CalendarScript script([&](TfrmDate* f) {
    auto* date = f;
    headings = static_cast<int>(date->Calendar1->DayHeadings().size());
    FocusControlForTest(date->Calendar1);
    PressKey(VK_PRIOR);  // next month: 31 January gives 28 February
    seen.push_back(date->ufGetDate());
    // The day lost to February is not regained: from 28 February 2026 the steps give 28 February
    // 2027, 28 January 2027 and 28 January 2026.
    PressKey(VK_PRIOR, {ssCtrl});
    seen.push_back(date->ufGetDate());
    PressKey(VK_NEXT);
    seen.push_back(date->ufGetDate());
    PressKey(VK_NEXT, {ssCtrl});
    seen.push_back(date->ufGetDate());
    PressKey(VK_TAB);  // swallowed: the calendar keeps the focus
    EXPECT_EQ(FocusedControl(), date->Calendar1);
    date->spnYears->OnUpClick(date->spnYears);
    seen.push_back(date->ufGetDate());
    // One month down from January 2027 borrows from the year and gives December 2026.
    date->spnMonths->OnDownClick(date->spnMonths);
    seen.push_back(date->ufGetDate());
    date->upSetDate(EncodeDate(2026, 1, 31));
    EXPECT_EQ(date->cbxMonths->ItemIndex(), 0);
    // February has no 31st.
    date->cbxMonths->SetItemIndex(1);
    // Setting the index from code is followed by a direct call of the change handler. Unlike Page
    // Up, which shortens the day to fit, the month list refuses 31 February: a message appears,
    // the date stays and the list returns to January.
    date->cbxMonthsChange(date->cbxMonths);
    seen.push_back(date->ufGetDate());
    EXPECT_EQ(date->cbxMonths->ItemIndex(), 0);
    PressKey(VK_RETURN);
  });
  TDateTime value = EncodeDate(2026, 1, 31);
  ASSERT_TRUE(frm->ufExecute(value, {10, 10, 110, 32}));
  EXPECT_EQ(headings, 7);
  EXPECT_EQ(seen, (std::vector<TDateTime>{EncodeDate(2026, 2, 28), EncodeDate(2027, 2, 28),
                                          EncodeDate(2027, 1, 28), EncodeDate(2026, 1, 28),
                                          EncodeDate(2027, 1, 28), EncodeDate(2026, 12, 28),
                                          EncodeDate(2026, 1, 31)}));
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Invalid date specified."}));
  EXPECT_EQ(value, EncodeDate(2026, 1, 31));
  frm->Free();

  // Esc cancels and leaves the date; a zero date opens on today.
  auto* again = new TfrmDate(form);
  TDateTime opened = 0;
  // The first script is still in scope here, and the checks below hold only if this newer one
  // answers the next calendar.
  CalendarScript esc([&](TfrmDate* f) {
    opened = CalendarDate(f);
    FocusControlForTest(f->Calendar1);
    PressKey(VK_ESCAPE);
  });
  value = 0;
  EXPECT_FALSE(again->ufExecute(value, {10, 10, 110, 32}));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(opened, EncodeDate(2026, 5, 3));

  // A double click on a day is OK.
  CalendarScript dbl([&](TfrmDate* f) {
    auto* view = f->Calendar1->CalendarWidget()->findChild<QAbstractItemView*>();
    ASSERT_NE(view, nullptr);
    // The view's current index is the day the calendar opened on, so the double click confirms
    // that date without moving it.
    const QRect cell = view->visualRect(view->currentIndex());
    ClickWidgetAt(view->viewport(), cell.center().x(), cell.center().y(), true);
  });
  value = EncodeDate(2026, 2, 14);
  EXPECT_TRUE(again->ufExecute(value, {10, 10, 110, 32}));
  EXPECT_EQ(value, EncodeDate(2026, 2, 14));
  again->Free();
}

TEST_F(DateEditTest, PickedDateIsWrittenInTheEditsFormatAndLeavesTheEdit) {
  auto* edit = MakeControl<TcDateEdit>(form, form, "cdeDate", 8, 8, 120, 22);
  int exits = 0;
  edit->OnExit = [&exits](TComponent*) { ++exits; };
  int properties = 0;
  edit->OnGetProperty = [&properties](TComponent*) { ++properties; };
  EXPECT_EQ(edit->rDateFormat(), dfBritish);
  ShowFormForTest(form);
  edit->SetText("31/12/1998");
  TDateTime opened = 0;
  TDateFormat format = dfUnKnown;
  CalendarScript script([&](TfrmDate* f) {
    opened = CalendarDate(f);
    format = f->rDateFormat;
    f->upSetDate(EncodeDate(1999, 1, 1));
    f->SetModalResult(mrOk);
  });
  // The button reads the edit's text, opens the calendar on that date and in the edit's format,
  // and writes the choice back without leading zeros. A successful pick also counts as leaving the
  // edit, so OnExit runs once.
  ClickControl(edit->Button());
  EXPECT_EQ(script.shown, 1);
  EXPECT_EQ(properties, 1);
  EXPECT_EQ(opened, EncodeDate(1998, 12, 31));
  EXPECT_EQ(format, dfBritish);
  EXPECT_EQ(edit->Text(), "1/1/1999");
  EXPECT_EQ(edit->rDateText, "1/1/1999");
  EXPECT_EQ(edit->DateValue(), EncodeDate(1999, 1, 1));
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(answers.Shown().empty());
}

// Both edits must hold the focus on an unreadable date, but they differ at the button: the plain
// one warns and opens on today, the bound one warns and opens nothing.
TEST_F(DateEditTest, AnInvalidDateCannotBeLeftAndTheCalendarSaysSo) {
  test::OneFieldTable data(form, "INV_DATE", ftDate);
  data.table.Edit();
  TDataSource& source = data.source;
  auto* edit = MakeControl<TcDateEdit>(form, form, "cdeDate", 8, 8, 120, 22);
  auto* bound = MakeDBControl<TDBDateEdit>(form, form, "dbdeDate", 8, 40, 120, 22, &source,
                                           "INV_DATE");
  int exits = 0;
  edit->OnExit = [&exits](TComponent*) { ++exits; };
  bound->OnExit = edit->OnExit;
  ShowFormForTest(form);

  for (TEdit* e : {static_cast<TEdit*>(edit), static_cast<TEdit*>(bound)}) {
    SCOPED_TRACE(e->Name());
    // Both edits share one exit counter, so it starts again at zero for each. A refused exit
    // selects the whole text and raises no OnExit.
    exits = 0;
    FocusControlForTest(e);
    e->SetText("31/13/1998");
    FocusControlForTest(other);
    EXPECT_EQ(FocusedControl(), e);
    EXPECT_EQ(e->SelText(), "31/13/1998");
    EXPECT_EQ(exits, 0);
    // Mended, it can be left; an empty text too.
    e->SetText("");
    FocusControlForTest(other);
    EXPECT_EQ(FocusedControl(), other);
    EXPECT_EQ(exits, 1);
  }
  EXPECT_TRUE(answers.Shown().empty());
  edit->SetText("31/13/1998");
  bound->SetText("31/13/1998");

  TDateTime opened = 0;
  CalendarScript script([&](TfrmDate* f) {
    opened = CalendarDate(f);
    f->SetModalResult(mrCancel);
  });
  ClickControl(edit->Button());
  EXPECT_EQ(opened, EncodeDate(2026, 5, 3));
  ClickControl(bound->Button());
  // Two clicks but one calendar: the bound edit stopped at its message.
  EXPECT_EQ(script.shown, 1);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{
                                 "Invalid date format! Display current date...",
                                 "Invalid date format! Please Check current DateFormat..."}));

  // An empty plain edit opens its calendar on today.
  edit->SetText("");
  // Cleared so that today's date left over from the earlier opening cannot satisfy the check
  // below.
  opened = 0;
  ClickControl(edit->Button());
  EXPECT_EQ(opened, EncodeDate(2026, 5, 3));
  EXPECT_EQ(edit->Text(), "");
}

// The text is rebuilt from the date held, not reread: "3/5/2001" taken day first would mean 3 May,
// yet 5 March must survive the change. A zero date shows as empty text.
TEST_F(DateEditTest, ChangingTheFormatRewritesTheText) {
  auto* edit = MakeControl<TcDateEdit>(form, form, "cdeDate", 8, 8, 120, 22);
  edit->SetrDateFormat(dfAmerican);
  edit->upSetDate(EncodeDate(2001, 3, 5));
  EXPECT_EQ(edit->Text(), "3/5/2001");
  edit->SetrDateFormat(dfBritish);
  EXPECT_EQ(edit->Text(), "5/3/2001");
  EXPECT_EQ(edit->rDateText, "5/3/2001");
  edit->upSetDate(0);
  EXPECT_EQ(edit->Text(), "");
}

TEST_F(DateEditTest, BoundDateEditWritesTheFieldAndShowsTheCompanysFormat) {
  test::OneFieldTable data(form, "INV_DATE", ftDate);
  test::TMemoryDataSet& table = data.table;
  TDataSource& source = data.source;
  table.Edit();
  table.FieldByName("INV_DATE")->SetAsDateTime(EncodeDate(1999, 3, 1));
  table.Post();
  auto* edit = MakeDBControl<TDBDateEdit>(form, form, "dbdeDate", 8, 8, 120, 22, &source,
                                          "INV_DATE");
  ShowFormForTest(form);
  EXPECT_EQ(edit->Text(), "1/3/1999");

  TypeInto(edit, "31/12/1998");
  FocusControlForTest(other);
  EXPECT_EQ(FocusedControl(), other);
  table.Post();
  EXPECT_EQ(table.FieldByName("INV_DATE")->AsDateTime(), EncodeDate(1998, 12, 31));
  EXPECT_EQ(edit->Text(), "31/12/1998");

  // The calendar's date goes to the field through the edit.
  CalendarScript script([&](TfrmDate* f) {
    f->upSetDate(EncodeDate(1999, 1, 2));
    f->SetModalResult(mrOk);
  });
  FocusControlForTest(edit);
  ClickControl(edit->Button());
  // The preceding Post left the table browsing, so the pick itself has to put the record into edit
  // state; the value is stored by the Post further down.
  EXPECT_EQ(table.State(), dsEdit);
  EXPECT_EQ(edit->Text(), "2/1/1999");
  FocusControlForTest(other);
  table.Post();
  EXPECT_EQ(table.FieldByName("INV_DATE")->AsDateTime(), EncodeDate(1999, 1, 2));

  // A field that cannot change keeps its text.
  edit->SetReadOnly(true);
  ClickControl(edit->Button());
  // The script offers 2 January again, the date already shown, so the table's state is what tells
  // whether anything was written.
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(edit->Text(), "2/1/1999");
}

TEST_F(DateEditTest, ButtonFollowsTheUnderLine) {
  auto* plain = MakeControl<TcDateEdit>(form, form, "cdeDate", 8, 8, 120, 22);
  auto* bound = MakeControl<TDBDateEdit>(form, form, "dbdeDate", 8, 40, 120, 22);
  EXPECT_EQ(plain->Button()->GlyphName(), "CDATEEDIT");
  EXPECT_EQ(bound->Button()->GlyphName(), "DBDATEEDIT");
  ShowFormForTest(form);
  for (TEdit* e : {static_cast<TEdit*>(plain), static_cast<TEdit*>(bound)}) {
    TPopButton* button = e == plain ? plain->Button() : bound->Button();
    // With the underline the 20-pixel button ends at 117 of 120 and starts one pixel down; without
    // it the edit has a frame and the button ends at 118, at the top. The bounds are set again
    // after the switch so that the new position is read.
    e->SetBounds(8, e->Top(), 120, 22);
    EXPECT_EQ(button->Left(), 97);
    EXPECT_EQ(button->Top(), 1);
    EXPECT_EQ(button->Width(), 20);
    if (e == plain) plain->SetrUnderLine(false); else bound->SetrUnderLine(false);
    e->SetBounds(8, e->Top(), 120, 22);
    EXPECT_EQ(button->Left(), 98);
    EXPECT_EQ(button->Top(), 0);
    EXPECT_TRUE(e->hasFrame());
  }
}

}  // namespace
}  // namespace norvik
