// The named date ranges on fixed days, the defaults of the criterion kinds,
// the generic dialog's values and the single-value check, apart from any
// control.

#include <gtest/gtest.h>

#include "common/date_text.h"
#include "reporting/criteria_filter.h"
#include "reporting/date_ranges.h"
#include "reporting/scope_values.h"
#include "platform/core/conversions.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Dates are compared as year-month-day text, so a failure prints a readable day instead of a day
// number.
std::string Iso(TDateTime Date) { return ufDateToSQL(Date); }

// Stands in for the translation callback and returns the text unchanged, so the expected
// descriptions and messages can be written out literally.
std::string English(std::string_view Text) { return std::string(Text); }

// Position is the index into DateRangeNames. Weeks run from Sunday to Saturday, so on Sunday 5 May
// the week to date is that single day. Ranges that end on the matching day of an earlier period
// are cut to that month's length: position 17 on 29 February 2024 ends on 28 February 2023.
// Position 15 matches the month within the quarter as well: 15 November is in the second month of
// its quarter, so the range ends on 15 August.
TEST(DateRangesTest, EachRangeOnTheDaysThatShowItsEdges) {
  struct Case {
    int Year, Month, Day;
    int Position;
    const char* From;
    const char* To;
  } const cases[] = {
      // Sunday 5 May 2024.
      {2024, 5, 5, 0, "2024-05-05", "2024-05-05"},
      {2024, 5, 5, 1, "2024-05-05", "2024-05-11"},
      {2024, 5, 5, 2, "2024-05-05", "2024-05-05"},
      {2024, 5, 5, 10, "2024-04-28", "2024-05-04"},
      {2024, 5, 5, 11, "2024-04-28", "2024-04-28"},
      {2024, 5, 5, 18, "2024-05-12", "2024-05-18"},
      {2024, 5, 5, 19, "2024-05-12", "2024-06-08"},
      // Saturday 11 May 2024.
      {2024, 5, 11, 1, "2024-05-05", "2024-05-11"},
      {2024, 5, 11, 2, "2024-05-05", "2024-05-11"},
      {2024, 5, 11, 9, "2024-05-10", "2024-05-10"},
      // 31 March 2024: last month and last quarter are shorter.
      {2024, 3, 31, 3, "2024-03-01", "2024-03-31"},
      {2024, 3, 31, 4, "2024-03-01", "2024-03-31"},
      {2024, 3, 31, 12, "2024-02-01", "2024-02-29"},
      {2024, 3, 31, 13, "2024-02-01", "2024-02-29"},
      {2024, 3, 31, 15, "2023-10-01", "2023-12-31"},
      {2024, 3, 31, 14, "2023-10-01", "2023-12-31"},
      // 29 February 2024.
      {2024, 2, 29, 16, "2023-01-01", "2023-12-31"},
      {2024, 2, 29, 17, "2023-01-01", "2023-02-28"},
      {2024, 2, 29, 7, "2024-01-01", "2024-12-31"},
      {2024, 2, 29, 8, "2024-01-01", "2024-02-29"},
      // 15 November 2024.
      {2024, 11, 15, 5, "2024-10-01", "2024-12-31"},
      {2024, 11, 15, 6, "2024-10-01", "2024-11-15"},
      {2024, 11, 15, 14, "2024-07-01", "2024-09-30"},
      {2024, 11, 15, 15, "2024-07-01", "2024-08-15"},
      {2024, 11, 15, 20, "2025-01-01", "2025-03-31"},
      {2024, 11, 15, 21, "2025-01-01", "2025-12-31"},
      // 2100 is no leap year; 2000 is one.
      {2100, 2, 10, 3, "2100-02-01", "2100-02-28"},
      {2000, 2, 10, 3, "2000-02-01", "2000-02-29"},
      {2100, 3, 31, 13, "2100-02-01", "2100-02-28"},
  };
  for (const Case& c : cases) {
    // ufNamedDateRange takes no date and reads today from the clock, so each case sets its own
    // clock before the call. The clock goes out of scope before the next case begins.
    FixedClock clock(c.Year, c.Month, c.Day);
    const TDateRange range = ufNamedDateRange(c.Position);
    EXPECT_EQ(Iso(range.From), c.From) << c.Year << "-" << c.Month << "-" << c.Day << " #" << c.Position;
    EXPECT_EQ(Iso(range.To), c.To) << c.Year << "-" << c.Month << "-" << c.Day << " #" << c.Position;
  }
  // The size is asserted because the lines below index into the list; the 22 names match positions
  // 0 to 21 in the cases.
  ASSERT_EQ(DateRangeNames().size(), 22u);
  EXPECT_EQ(DateRangeNames()[kDefaultDateRange], "This Month-to-Date");
  EXPECT_EQ(DateRangeNames()[19], "Next 4 Weeks");
  // Century years are leap years only when divisible by 400: 1900 has 28 days in February and 2000
  // has 29.
  EXPECT_EQ(ufLdayofMonth(1900, 2), 28);
  EXPECT_EQ(ufLdayofMonth(2000, 2), 29);
  EXPECT_EQ(ufLdayofMonth(2024, 4), 30);
}

// Kinds match in any case, as "YEAR" and "box8" show. Years follow the date format: 2026 becomes
// 115 for Taiwan (less 1911) and 38 for Japan (less 1988). Dept and STRING start with Range set
// and no description, so they begin unrestricted.
TEST(CriterionDefaultTest, EachKindStartsAtItsDefault) {
  struct Case {
    const char* Type;
    TDateFormat Format;
    bool Range;
    const char* Value;
    const char* Description;
  } const cases[] = {
      {"Ranking", dfAmerican, false, "15", "Ranking is <= 15"},
      {"Year", dfAmerican, false, "2026", "Year is 2026"},
      {"YEAR", dfTaiwan, false, "115", "Year is 115"},
      {"Year", dfJapan, false, "38", "Year is 38"},
      {"Level", dfAmerican, false, "4", "Depth is <= 4"},
      {"BOX1", dfAmerican, false, "600", "Depth threshold is >= 600"},
      {"box8", dfAmerican, false, "10", "Depth threshold is >= 10"},
      {"BOX12", dfAmerican, false, " ", "Depth"},
      {"Balance", dfAmerican, false, "N", "Exclude accounts with zero balance"},
      {"Currency", dfAmerican, false, "N", "OK"},
      {"Month", dfAmerican, false, "3", "Period is 3"},
      {"AsOfDate", dfAmerican, false, "3/10/2026", " is 3/10/2026"},
      {"Dept", dfAmerican, true, "0", ""},
      {"STRING", dfAmerican, true, "", ""},
  };
  for (const Case& c : cases) {
    // The caption is passed with spaces around it to show that it is trimmed: " Depth " gives
    // "Depth is <= 4".
    const TCriterionValues values = ufCriterionDefault(c.Type, " Depth ", EncodeDate(2026, 3, 10), c.Format, English);
    EXPECT_EQ(values.Range, c.Range) << c.Type;
    EXPECT_EQ(values.ParaMemo, c.Value) << c.Type;
    EXPECT_EQ(values.FieldDes, c.Description) << c.Type;
    // Only the year kind, in either spelling, supplies an operator; for the other kinds the
    // optional stays empty.
    EXPECT_EQ(values.Operator.has_value(), SameText(c.Type, "Year")) << c.Type;
  }
  // These are the values stored when "All" is ticked, such as the "99" for a level.
  EXPECT_EQ(ufAllValue("level"), "99");
  EXPECT_EQ(ufAllValue("BALANCE"), "Y");
  EXPECT_EQ(ufAllValue("Currency"), "Y");
  EXPECT_EQ(ufAllValue("MONTH"), "12");
  EXPECT_EQ(ufAllValue("Dept"), "0");
  // No value means the kind has no special entry for "All", which differs from having an empty
  // one.
  EXPECT_FALSE(ufAllValue("RANKING").has_value());
}

// A between pair is stored in ascending order, while its description keeps the order typed: 9 and
// 2 give "2,9" but "9 and 2". The code "<>" means between here, not unequal, and "><" is its
// opposite. Blank items of a string list are dropped by soFollowing but kept as '' by
// soNotFollowing. A list with nothing but blanks is therefore refused as empty, and "1,,2" fails
// the integer check on its middle item.
TEST(GenericCriterionTest, ValuesDescriptionsAndRefusals) {
  struct Case {
    int Operator;
    const char* Kind;
    const char* First;
    const char* Second;
    const char* Value;
    const char* Description;
    const char* Code;
    const char* Message;
  } const cases[] = {
      {soBetween, "FLOAT", "2.5", "1", "1,2.5", "in Between 2.5 and 1", "<>", ""},
      {soNotBetween, "INTEGER", "9", "2", "2,9", "in Between 9 and 2", "><", ""},
      {soBetween, "STRING", " b ", "a", "'a','b'", "in Between 'b' and 'a'", "<>", ""},
      {soFollowing, "STRING", "a, ,b", "", "'a','b'", "in Between 'a','b'", "[]", ""},
      {soNotFollowing, "STRING", "a, ,b", "", "'a','','b'", "in Between 'a','','b'", "][", ""},
      {soFollowing, "INTEGER", "1, 2,3", "", "1, 2,3", "in Between 1, 2,3", "[]", ""},
      {soGreater, "STRING", " M ", "", "'M'", "in Between 'M'", ">", ""},
      {soEqual, "STRING", "O'Brien", "", "'O''Brien'", "in Between 'O''Brien'", "=", ""},
      {soEqual, "INTEGER", "x", "", "", "", "", "Input has to be integer!"},
      {soLesser, "FLOAT", "1,5", "", "", "", "", "Input has to be a Real Number"},
      {soEqual, "STRING", "", "", "", "", "", "Field should not be empty!"},
      {soBetween, "FLOAT", "1", "", "", "", "", "Field should not be empty!"},
      {soFollowing, "STRING", " , ,", "", "", "", "", "Field should not be empty!"},
      {soNotFollowing, "INTEGER", "1,,2", "", "", "", "", "Input has to be integer!"},
      {soEqual, "DATE", "1", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    TGenericEntry entry;
    entry.Operator = c.Operator;
    entry.Kind = c.Kind;
    entry.First = c.First;
    entry.Second = c.Second;
    // The caption opens the description whatever the operator, which is why "in Between" also
    // stands before single values and lists. AndCaption joins the two values of a pair.
    entry.Caption = "in Between";
    entry.AndCaption = "and";
    const TGenericResult result = ufGenericCriterion(entry);
    const std::string label = std::string(c.Kind) + " " + c.First;
    // A refused entry leaves value, description and code empty and gives only a message. The DATE
    // case leaves the message empty too, so an empty message alone doesn't mean the entry was
    // accepted.
    EXPECT_EQ(result.Value, c.Value) << label;
    EXPECT_EQ(result.Description, c.Description) << label;
    EXPECT_EQ(result.Code, c.Code) << label;
    EXPECT_EQ(result.Message, c.Message) << label;
  }
}

// Storing doubles each quote and reading back halves each pair, so text typed with two quotes is
// held with four and returns with two. The space after the comma is trimmed, not stored.
TEST(GenericCriterionTest, AStoredQuoteReadsBackAsOneQuote) {
  TGenericEntry entry;
  entry.Operator = soFollowing;
  entry.Kind = "STRING";
  entry.First = "O'Brien, it''s";
  const TGenericResult result = ufGenericCriterion(entry);
  EXPECT_EQ(result.Value, "'O''Brien','it''''s'");
  EXPECT_EQ(ufValueItems(result.Value), (std::vector<std::string>{"O'Brien", "it''s"}));
  // The condition uses the stored text as it is; quoting it a second time would change the names
  // being searched for.
  EXPECT_EQ(ufCriterionCondition({"CUST_NAME", "STRING", "SQL", "[]", result.Value}, dfAmerican),
            "(CUST_NAME in ('O''Brien','it''''s'))");
}

// A whole number outside 1 to 12 keeps the month dialog open for another try, while text that is
// no number closes it without writing. That is why month 0 and ranking 0 end differently. BOX12
// takes free text such as "CA-1" only when the report flag is set; BOX1 needs a number even then.
TEST(SingleValueTest, TheCheckOfEachKind) {
  struct Case {
    const char* Kind;
    const char* Text;
    bool Report;
    TSingleValueAction Action;
    const char* Value;
    const char* Message;
  } const cases[] = {
      {"LEVEL", " 5 ", true, TSingleValueAction::Write, "5", ""},
      {"MONTH", "13", true, TSingleValueAction::StayOpen, "",
       "13 -- Invalid Month: Month should be in between 1 and 12."},
      {"MONTH", "0", true, TSingleValueAction::StayOpen, "", "0 -- Invalid Month: Month should be in between 1 and 12."},
      {"MONTH", "abc", true, TSingleValueAction::CloseWithoutWriting, "",
       "abc -- Invalid Input: Input should be a positive integer."},
      {"RANKING", "0", true, TSingleValueAction::CloseWithoutWriting, "",
       "0 -- Invalid Input: Input should be a positive integer."},
      {"YEAR", "", true, TSingleValueAction::CloseWithoutWriting, "",
       " -- Invalid Input: Input should be a positive integer."},
      {"BOX12", "CA-1", true, TSingleValueAction::Write, "CA-1", ""},
      {"BOX12", "CA-1", false, TSingleValueAction::CloseWithoutWriting, "",
       "CA-1 -- Invalid Input: Input should be a positive integer."},
      {"BOX1", "CA-1", true, TSingleValueAction::CloseWithoutWriting, "",
       "CA-1 -- Invalid Input: Input should be a positive integer."},
  };
  for (const Case& c : cases) {
    const TSingleValueResult result = ufSingleValue(c.Kind, c.Text, "Level is <= ", c.Report, English);
    EXPECT_EQ(result.Action, c.Action) << c.Kind << " " << c.Text;
    EXPECT_EQ(result.Value, c.Value) << c.Kind << " " << c.Text;
    EXPECT_EQ(result.Message, c.Message) << c.Kind << " " << c.Text;
    // The description is checked only when a value is written. It uses the text as typed, while
    // the value is trimmed: " 5 " is stored as "5" but keeps its spaces in the description.
    if (result.Action == TSingleValueAction::Write) {
      EXPECT_EQ(result.Description, std::string("Level is <=  ") + c.Text) << c.Kind;
    }
  }
}

// A date needs three numeric parts that name a real day, so "3/10" and 30 February fail. The
// format decides which part is the month: the British 10/3/2026 is 10 March.
TEST(CheckDateTextTest, PartsFollowTheFormat) {
  struct Case {
    const char* Text;
    TDateFormat Format;
    bool Valid;
    const char* Rewritten;
  } const cases[] = {
      {"3/10/2026", dfAmerican, true, "3/10/2026"},
      {"2/30/2026", dfAmerican, false, ""},
      {"10/3/2026", dfBritish, true, "3/10/2026"},
      {"3/x/2026", dfAmerican, false, ""},
      {"3/10", dfAmerican, false, ""},
      {"", dfAmerican, false, ""},
  };
  for (const Case& c : cases) {
    // The check rewrites its argument, so every case works on its own string. A valid date comes
    // back in month/day/year order, turning the British 10/3/2026 into 3/10/2026.
    std::string text = c.Text;
    EXPECT_EQ(ufCheckDateText(text, c.Format), c.Valid) << c.Text;
    // The rewritten text is compared only for valid dates; what a failed check leaves in the
    // string isn't tested here.
    if (c.Valid) {
      EXPECT_EQ(text, c.Rewritten) << c.Text;
    }
  }
}

}  // namespace
}  // namespace norvik::test
