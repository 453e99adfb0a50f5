// Counters of ID.DB: sequential and base-62 stepping, date numbers, released
// numbers, missing counters, and two processes drawing from one counter.

#include "common/counters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "company_fixture.h"
#include "notice_recorder.h"
#include "engine/storage/data_session.h"
#include "platform/core/clock.h"
#include "platform/data/database_error.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

// Fixes today for the lifetime of the object.
class FixedToday {
 public:
  FixedToday(int Year, int Month, int Day) { Set(Year, Month, Day); }
  ~FixedToday() { SetClock({}); }
  void Set(int Year, int Month, int Day) {
    using namespace std::chrono;
    const local_days day{year{Year} / month{static_cast<unsigned>(Month)} / Day};
    SetClock([day] { return LocalTimePoint(day) + hours{10}; });
  }
};

std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

class CountersTest : public CompanyTest {
 protected:
  TCTable& ids = CreateTable("ID.DB", "Common");

  // Sets the row's fields (Value, Inc_Proc, SalvageNo as text; Salvage as a flag).
  void SetCounter(const std::string& Name, const std::string& Value, bool Salvage = false,
                  const std::string& SalvageNo = "", const std::string& IncProc = "") {
    ids.Open();
    ids.SetIndexName("");
    ASSERT_TRUE(ids.FindKey({Variant(Name)})) << Name;
    ids.Edit();
    ids.FieldByName("Value")->SetAsString(Value);
    ids.FieldByName("Inc_Proc")->SetAsString(IncProc);
    ids.FieldByName("Salvage")->SetAsBoolean(Salvage);
    ids.FieldByName("SalvageNo")->SetAsString(SalvageNo);
    ids.Post();
    ids.Close();
  }

  std::string Field(const std::string& Name, const char* FieldName) {
    ids.Open();
    ids.SetIndexName("");
    EXPECT_TRUE(ids.FindKey({Variant(Name)})) << Name;
    std::string text = ids.FieldByName(FieldName)->AsString();
    ids.Close();
    return text;
  }
};

TEST(CounterSteppingTest, Base62AndDecimalSuccessors) {
  struct Case {
    const char* text;
    const char* next;
  };
  for (const Case& c : std::vector<Case>{{"Az", "B0"},
                                         {"0z", "10"},
                                         {"Z", "a"},
                                         {"9", "A"},
                                         {"zz", "000001"},
                                         {"", "000001"},
                                         {"1 ", "11"},
                                         {"10001", "10002"},
                                         {"a0zz", "a100"}}) {
    EXPECT_EQ(ufIncBase62(c.text), c.next) << c.text;
  }
  for (const Case& c : std::vector<Case>{{"00099", "00100"},
                                         {"999", "1000"},
                                         {"", "100002"},
                                         {" 41 ", "42"},
                                         {"0", "1"},
                                         {"99999999999999999999", "100000000000000000000"}}) {
    EXPECT_EQ(ufIncNumber(c.text), c.next) << c.text;
  }
  for (const char* bad : {"12a", "A1", "-", "1.5"}) {
    EXPECT_THROW(ufIncNumber(bad), EConvertError) << bad;
  }
}

TEST(CounterSteppingTest, Base62StepsVisitEveryTextOfAWidthOnce) {
  // Three digits step through all 62^3 texts in order and then wrap to "000001".
  std::set<std::string> seen;
  std::string text = "000";
  for (int i = 0; i < 62 * 62 * 62; ++i) {
    ASSERT_TRUE(seen.insert(text).second) << text;
    const std::string next = ufIncBase62(text);
    if (i + 1 < 62 * 62 * 62) {
      ASSERT_LT(text, next) << "ASCII order is digit order";
    }
    text = next;
  }
  EXPECT_EQ(text, "000001");
}

TEST_F(CountersTest, AFreshCounterStartsAt10001AndStoresTheNextValue) {
  EXPECT_EQ(ufGetNextNo(ids, "cust_id"), "10001");
  EXPECT_EQ(ufGetNextNo(ids, "CUST_ID"), "10002");
  EXPECT_EQ(Field("CUST_ID", "Value"), "10003");
  EXPECT_FALSE(ids.Active()) << "closed after use";

  SetCounter("BAT_ID", "Az", false, "", "Base62");
  EXPECT_EQ(ufGetNextNo(ids, "BAT_ID"), "Az");
  EXPECT_EQ(ufGetNextNo(ids, "BAT_ID"), "B0");
  SetCounter("BAT_ID", "zz", false, "", "Base62");
  EXPECT_EQ(ufGetNextNo(ids, "BAT_ID"), "zz");
  EXPECT_EQ(ufGetNextNo(ids, "BAT_ID"), "000001");
}

TEST_F(CountersTest, AMissingCounterRaisesInsteadOfGivingAnEmptyKey) {
  for (auto draw : {&ufGetNextNo, &ufGetNextDateNo}) {
    EXPECT_EQ(ErrorOf([&] { draw(ids, "no_such_id"); }), "Please add NO_SUCH_ID to ID.dat");
    EXPECT_FALSE(ids.Active());
  }
  EXPECT_EQ(ErrorOf([&] { ufSalvageLastNo("SET", ids, "NO_SUCH_ID", "1"); }),
            "Please add NO_SUCH_ID to ID.dat");
}

TEST_F(CountersTest, ANonNumericValueRaisesAndLeavesTheRowAsItWas) {
  SetCounter("CUST_ID", "12X");
  EXPECT_THROW(ufGetNextNo(ids, "CUST_ID"), EConvertError);
  EXPECT_FALSE(ids.Active());
  EXPECT_EQ(Field("CUST_ID", "Value"), "12X");
}

TEST_F(CountersTest, AReleasedNumberIsHandedOutAgainExactlyOnce) {
  SetCounter("INVO_NO", "10010", true);
  EXPECT_EQ(ufGetNextNo(ids, "INVO_NO"), "10010");
  EXPECT_EQ(ufGetNextNo(ids, "INVO_NO"), "10011");
  ufSalvageLastNo("Set", ids, "INVO_NO", "10010");
  ufSalvageLastNo("set", ids, "INVO_NO", "10010");  // released twice, listed once
  ufSalvageLastNo("SET", ids, "INVO_NO", "1001");   // a part of a listed number is its own item
  EXPECT_EQ(Field("INVO_NO", "SalvageNo"), "10010, 1001");

  std::vector<std::string> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(ufGetNextNo(ids, "INVO_NO"));
  EXPECT_EQ(drawn, (std::vector<std::string>{"10010", "1001", "10012", "10013"}));
  EXPECT_EQ(ufSalvageLastNo("GET", ids, "INVO_NO", ""), "");

  // Releasing "1001" while "10010" is listed keeps both.
  SetCounter("SO_NO", "500", true, "10010");
  ufSalvageLastNo("SET", ids, "SO_NO", "1001");
  EXPECT_EQ(ufSalvageLastNo("GET", ids, "SO_NO", ""), "10010");
  EXPECT_EQ(ufSalvageLastNo("GET", ids, "SO_NO", ""), "1001");
  EXPECT_EQ(ufSalvageLastNo("GET", ids, "SO_NO", ""), "");
}

TEST_F(CountersTest, WithoutSalvageNothingIsKeptAndBadActionsDoNothing) {
  SetCounter("JOUR_NO", "7", false, "3");
  ufSalvageLastNo("SET", ids, "JOUR_NO", "5");
  EXPECT_EQ(Field("JOUR_NO", "SalvageNo"), "3");
  EXPECT_EQ(ufSalvageLastNo("GET", ids, "JOUR_NO", ""), "");
  EXPECT_EQ(ufGetNextNo(ids, "JOUR_NO"), "7");

  SetCounter("JOUR_NO", "7", true, "3");
  Settings().gDeveloperMode = true;
  NoticeRecorder notices;
  EXPECT_EQ(ufSalvageLastNo("PUT", ids, "JOUR_NO", "5"), "");
  EXPECT_EQ(notices.texts,
            (std::vector<std::string>{"For developer only.\r\nInvalid Action for ufSalvageLastNo"}));
  EXPECT_EQ(Field("JOUR_NO", "SalvageNo"), "3");
}

TEST_F(CountersTest, DateNumbersFollowTheDateFormatAndRestartEachDay) {
  struct Case {
    TDateFormat format;
    int year;
    std::vector<std::string> today;  // the first two numbers on the 5 January
    std::string nextDay;             // the first on the 6 January
  };
  const std::vector<Case> cases = {
      {dfAmerican, 2024, {"2024010501", "2024010502"}, "2024010601"},
      {dfTaiwan, 2024, {"1130105001", "1130105002"}, "1130106001"},
      {dfJapan, 2024, {"360105001", "360105002"}, "360106001"},
      {dfJapan, 1997, {"090105001", "090105002"}, "090106001"},
      {dfTaiwan, 2011, {"1000105001", "1000105002"}, "1000106001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today[0]);
    Settings().gDateFormat = c.format;
    SetCounter("PO_NO", "");
    FixedToday today(c.year, 1, 5);
    EXPECT_EQ(ufGetNextDateNo(ids, "PO_NO"), c.today[0]);
    EXPECT_EQ(ufGetNextDateNo(ids, "po_no"), c.today[1]);
    today.Set(c.year, 1, 6);
    EXPECT_EQ(ufGetNextDateNo(ids, "PO_NO"), c.nextDay);
  }
}

TEST_F(CountersTest, ADailySequenceNeverRunsIntoTheNextDay) {
  Settings().gDateFormat = dfAmerican;
  SetCounter("PO_NO", "");
  FixedToday today(2024, 1, 31);
  std::set<std::string> drawn;
  for (int i = 1; i <= 99; ++i) ASSERT_TRUE(drawn.insert(ufGetNextDateNo(ids, "PO_NO")).second);
  EXPECT_EQ(*drawn.rbegin(), "2024013199");
  // The hundredth would be 2024013200 or start the day again.
  EXPECT_EQ(ErrorOf([&] { ufGetNextDateNo(ids, "PO_NO"); }), "daily sequence exhausted");
  EXPECT_EQ(ErrorOf([&] { ufGetNextDateNo(ids, "PO_NO"); }), "daily sequence exhausted");
  today.Set(2024, 2, 1);
  EXPECT_EQ(ufGetNextDateNo(ids, "PO_NO"), "2024020101");

  // Mid-month the stored value runs into the next day's prefix; the next day
  // goes on from there without repeating a number.
  SetCounter("PO_NO", "2024010599");
  today.Set(2024, 1, 5);
  EXPECT_EQ(ufGetNextDateNo(ids, "PO_NO"), "2024010599");
  EXPECT_EQ(ErrorOf([&] { ufGetNextDateNo(ids, "PO_NO"); }), "daily sequence exhausted");
  today.Set(2024, 1, 6);
  EXPECT_EQ(ufGetNextDateNo(ids, "PO_NO"), "2024010600");
}

TEST_F(CountersTest, ReleasedDateNumbersOfTodayComeFirstOthersAreDropped) {
  Settings().gDateFormat = dfAmerican;
  SetCounter("PQ_NO", "2024010504", true, "2024010401, 2024010502");
  FixedToday today(2024, 1, 5);
  EXPECT_EQ(ufGetNextDateNo(ids, "PQ_NO"), "2024010504") << "yesterday's released number is dropped";
  EXPECT_EQ(ufGetNextDateNo(ids, "PQ_NO"), "2024010502");
  EXPECT_EQ(ufGetNextDateNo(ids, "PQ_NO"), "2024010505");
  EXPECT_EQ(ufTrimStr(Field("PQ_NO", "SalvageNo")), "");
}

// Draws Count numbers from the counter in a session of this process's own
// and sends them back as one line.
void DrawNumbers(StepChannel& Channel, const std::string& IdFolder, int Count) {
  TDataSession session;
  // A refused record lock comes back at once; the counter itself tries again.
  session.LockRetryCount = 1;
  session.LockWaitTime = 1;
  TDataDirectory* directory = session.OpenDirectory("ID", IdFolder);
  std::ostringstream numbers;
  {
    TCTable table(nullptr);
    table.SetDataDirectory(directory);
    table.SetTableName("ID.DB");
    if (Channel.Receive() != "go") return;
    try {
      for (int i = 0; i < Count; ++i) numbers << ufGetNextNo(table, "JOURHD_ID") << ' ';
    } catch (const std::exception& error) {
      numbers << "error: " << error.what();
    }
  }
  session.CloseDirectory(directory);
  Channel.Send(numbers.str());
}

TEST_F(CountersTest, TwoProcessesDrawingFromOneCounterNeverShareANumber) {
  constexpr int kEach = 1000;
  const std::string folder = IdFolder().string();
  ForkedProcess first([&](StepChannel& c) { DrawNumbers(c, folder, kEach); });
  ForkedProcess second([&](StepChannel& c) { DrawNumbers(c, folder, kEach); });
  first.Send("go");
  second.Send("go");
  std::set<std::string> all;
  for (ForkedProcess* process : {&first, &second}) {
    const std::string line = process->Receive();
    EXPECT_EQ(line.find("error"), std::string::npos) << line.substr(line.find("error") == std::string::npos ? 0 : line.find("error"));
    std::istringstream numbers(line);
    int count = 0;
    for (std::string number; numbers >> number; ++count) all.insert(number);
    EXPECT_EQ(count, kEach);
    EXPECT_EQ(process->Wait(), 0);
  }
  EXPECT_EQ(all.size(), 2u * kEach);
  EXPECT_EQ(*all.begin(), "10001");
  EXPECT_EQ(*all.rbegin(), std::to_string(10000 + 2 * kEach));
  EXPECT_EQ(Field("JOURHD_ID", "Value"), std::to_string(10001 + 2 * kEach));
}

}  // namespace
}  // namespace norvik::test
