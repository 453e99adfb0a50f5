// Counters of ID.DB: sequential and base-62 stepping, date numbers, released
// numbers, missing counters, and two processes drawing from one counter.

#include "common/counters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_helpers.h"
#include "company_fixture.h"
#include "notice_recorder.h"
#include "engine/query/dataset/database.h"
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
  // A table the caller opened stays open, also after a failed draw.
  ids.Open();
  EXPECT_EQ(ufGetNextNo(ids, "CUST_ID"), "10003");
  EXPECT_THROW(ufGetNextNo(ids, "NO_SUCH_ID"), EDatabaseError);
  EXPECT_TRUE(ids.Active());
  EXPECT_EQ(ids.State(), dsBrowse);
  ids.Close();

  SetCounter("BAT_ID", "Az", false, "", "Base62");
  EXPECT_EQ(ufGetNextNo(ids, "BAT_ID"), "Az");
  EXPECT_EQ(ufGetNextNo(ids, "BAT_ID"), "B0");
  SetCounter("BAT_ID", "zz", false, "", "Base62");
  EXPECT_EQ(ufGetNextNo(ids, "BAT_ID"), "zz");
  EXPECT_EQ(ufGetNextNo(ids, "BAT_ID"), "000001");
}

TEST_F(CountersTest, ADrawOfSeveralValuesHandsOutWhatSingleDrawsWould) {
  EXPECT_EQ(ufGetNextNos(ids, "jourdt_id", 3), (std::vector<std::string>{"10001", "10002", "10003"}));
  EXPECT_EQ(ufGetNextNo(ids, "JOURDT_ID"), "10004");
  EXPECT_FALSE(ids.Active()) << "closed after use";

  SetCounter("BAT_ID", "zy", false, "", "Base62");
  EXPECT_EQ(ufGetNextNos(ids, "BAT_ID", 3), (std::vector<std::string>{"zy", "zz", "000001"}));
  EXPECT_EQ(Field("BAT_ID", "Value"), "000002");

  // Released numbers come first, then the counter moves for the rest only.
  SetCounter("INVO_NO", "200", true, "17, , 19");
  EXPECT_EQ(ufGetNextNos(ids, "INVO_NO", 4), (std::vector<std::string>{"17", "19", "200", "201"}));
  EXPECT_EQ(ufTrimStr(Field("INVO_NO", "SalvageNo")), "");
  SetCounter("INVO_NO", "200", true, "17, 19, 23");
  EXPECT_EQ(ufGetNextNos(ids, "INVO_NO", 2), (std::vector<std::string>{"17", "19"}));
  EXPECT_EQ(Field("INVO_NO", "Value"), "200");
  EXPECT_EQ(ufGetNextNo(ids, "INVO_NO"), "23");

  // Without Salvage a listed number is never handed out.
  SetCounter("JOUR_NO", "50", false, "3");
  EXPECT_EQ(ufGetNextNos(ids, "JOUR_NO", 2), (std::vector<std::string>{"50", "51"}));

  // A value that is not a number fails the whole draw and leaves the row as it was.
  SetCounter("CUST_ID", "12X", true, "4");
  EXPECT_THROW(ufGetNextNos(ids, "CUST_ID", 2), EConvertError);
  EXPECT_EQ(Field("CUST_ID", "SalvageNo"), "4");
  EXPECT_FALSE(ids.Active());
}

TEST_F(CountersTest, ADrawFromSeveralCountersHandsOutWhatSeparateDrawsWouldOrNothing) {
  SetCounter("INVO_NO", "200", true, "17");
  using TDrawn = std::vector<std::vector<std::string>>;
  EXPECT_EQ(ufGetNextNosTogether(ids, {{"jourdt_id", 3}, {"INVO_NO", 2}, {"LOG_ID", 1}}),
            (TDrawn{{"10001", "10002", "10003"}, {"17", "200"}, {"10001"}}));
  EXPECT_FALSE(ids.Active()) << "closed after use";
  EXPECT_EQ(ufGetNextNo(ids, "JOURDT_ID"), "10004");
  EXPECT_EQ(ufGetNextNo(ids, "INVO_NO"), "201");
  EXPECT_EQ(ufGetNextNo(ids, "LOG_ID"), "10002");

  // A failing counter among them (not a number, or missing) leaves every row
  // as it was, the ones drawn before it included.
  SetCounter("CUST_ID", "12X", true, "4");
  EXPECT_THROW(ufGetNextNosTogether(ids, {{"JOURDT_ID", 2}, {"INVO_NO", 1}, {"CUST_ID", 2}}), EConvertError);
  EXPECT_THROW(ufGetNextNosTogether(ids, {{"JOURDT_ID", 2}, {"NO_SUCH_COUNTER", 1}}), EDatabaseError);
  EXPECT_FALSE(ids.Active());
  EXPECT_EQ(Field("JOURDT_ID", "Value"), "10005");
  EXPECT_EQ(Field("INVO_NO", "Value"), "202");
  EXPECT_EQ(Field("CUST_ID", "SalvageNo"), "4");

  // A table held open inside a transaction of the caller's: the rows join it
  // and go with its rollback.
  ids.Open();
  TTesselDatabase& database = *ids.Database();
  database.StartTransaction();
  EXPECT_EQ(ufGetNextNosTogether(ids, {{"JOURDT_ID", 1}}), (TDrawn{{"10005"}}));
  EXPECT_TRUE(ids.Active()) << "a table held open stays open";
  EXPECT_TRUE(database.InTransaction());
  database.Rollback();
  ids.Close();
  EXPECT_EQ(Field("JOURDT_ID", "Value"), "10005");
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

// How a workstation draws its numbers.
enum class TDrawWay {
  // One draw a number, the table opened and closed by the draw.
  Single,
  // The same with the table held open across the draws (as a posting run
  // does); a draw must leave it open and still see the other process's.
  HeldOpen,
  // Each number drawn together with two of another counter (as a payment's
  // save draws its numbers); the other counter's values follow the number.
  Together,
};

// Draws Count numbers from the counter in a session of this process's own
// and sends them back as one line.
void DrawNumbers(StepChannel& Channel, const std::string& IdFolder, int Count, TDrawWay Way = TDrawWay::Single) {
  const bool HeldOpen = Way == TDrawWay::HeldOpen;
  // Its own registry: the engine's shared one came with the fork, with the
  // parent's open files, whose descriptions (and locks) it would share.
  TFileList registry;
  TDataSession session(&registry);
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
      if (HeldOpen) table.Open();
      for (int i = 0; i < Count; ++i) {
        if (Way == TDrawWay::Together) {
          const std::vector<std::vector<std::string>> drawn =
              ufGetNextNosTogether(table, {{"JOURHD_ID", 1}, {"JOURDT_ID", 2}});
          numbers << drawn[0][0] << " d" << drawn[1].at(0) << " d" << drawn[1].at(1) << ' ';
          if (ufIncNumber(drawn[1][0]) != drawn[1][1]) {
            numbers << "error: the other counter's values do not follow each other";
            break;
          }
        } else {
          numbers << ufGetNextNo(table, "JOURHD_ID") << ' ';
        }
        if (table.Active() != HeldOpen) {
          numbers << "error: the draw changed whether the table is open";
          break;
        }
        // A run holding the table open does its work between draws (a
        // posting run writes a document); drawing back to back it would take
        // the row lock again within microseconds of each release, and on a
        // loaded machine the other process could wait past its two seconds.
        if (HeldOpen) std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    } catch (const std::exception& error) {
      numbers << "error: " << error.what();
    }
  }
  session.CloseDirectory(directory);
  Channel.Send(numbers.str());
}

TEST_F(CountersTest, TwoProcessesDrawingFromOneCounterNeverShareANumber) {
  // Numbers drawn together with another counter's hold the table's write lock
  // before the rows: against single draws, which lock the row first, neither
  // side may wait the other out.
  const struct {
    TDrawWay First, Second;
    int Each;
  } cases[] = {
      {TDrawWay::HeldOpen, TDrawWay::Single, 1000},
      {TDrawWay::Together, TDrawWay::Single, 100},
      {TDrawWay::Together, TDrawWay::HeldOpen, 100},
      {TDrawWay::Together, TDrawWay::Together, 100},
  };
  const std::string folder = IdFolder().string();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.First) * 10 + static_cast<int>(c.Second));
    SetCounter("JOURHD_ID", "");
    SetCounter("JOURDT_ID", "");
    ForkedProcess first([&](StepChannel& channel) { DrawNumbers(channel, folder, c.Each, c.First); });
    ForkedProcess second([&](StepChannel& channel) { DrawNumbers(channel, folder, c.Each, c.Second); });
    first.Send("go");
    second.Send("go");
    std::set<std::string> all;
    std::set<std::string> others;
    int together = 0;
    for (ForkedProcess* process : {&first, &second}) {
      const std::string line = process->Receive();
      EXPECT_EQ(line.find("error"), std::string::npos) << line.substr(line.find("error") == std::string::npos ? 0 : line.find("error"));
      std::istringstream numbers(line);
      int count = 0;
      for (std::string number; numbers >> number;) {
        if (number.starts_with('d')) {
          others.insert(number.substr(1));
          ++together;
        } else {
          all.insert(number);
          ++count;
        }
      }
      EXPECT_EQ(count, c.Each);
      EXPECT_EQ(process->Wait(), 0);
    }
    EXPECT_EQ(all.size(), 2u * static_cast<unsigned>(c.Each));
    EXPECT_EQ(*all.begin(), "10001");
    EXPECT_EQ(*all.rbegin(), std::to_string(10000 + 2 * c.Each));
    EXPECT_EQ(Field("JOURHD_ID", "Value"), std::to_string(10001 + 2 * c.Each));
    // The other counter's values: each handed out once, none skipped.
    EXPECT_EQ(others.size(), static_cast<std::size_t>(together));
    if (together > 0) {
      EXPECT_EQ(Field("JOURDT_ID", "Value"), std::to_string(10001 + together));
    }
  }
}

// A workstation entering customers: takes the next CUST_ID and appends a
// customer with it, until Milliseconds have passed, with the program's own
// lock waits. Sends "<count> <numbers...>", with "error: ..." after the
// numbers when a round failed.
void EnterCustomers(StepChannel& Channel, const std::string& CompanyFolder, int Milliseconds) {
  // Its own registry: the engine's shared one came with the fork, with the
  // parent's open files, whose descriptions (and locks) it would share.
  TFileList registry;
  TDataSession session(&registry);
  TDataDirectory* ids = session.OpenDirectory("ID", CompanyFolder + "/ID");
  TDataDirectory* company = session.OpenDirectory("Company", CompanyFolder);
  std::ostringstream numbers;
  int count = 0;
  {
    TCTable counters(nullptr);
    counters.SetDataDirectory(ids);
    counters.SetTableName("ID.DB");
    TCTable customers(nullptr);
    customers.SetDataDirectory(company);
    customers.SetTableName("CUSTOMER.DB");
    if (Channel.Receive() != "go") return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    try {
      customers.Open();
      while (std::chrono::steady_clock::now() < end) {
        const std::string number = ufGetNextNo(counters, "CUST_ID");
        customers.Append();
        customers.FieldByName("CUST_ID")->SetAsString(number);
        customers.FieldByName("CUST_NAME")->SetAsString("Customer " + number);
        customers.Post();
        numbers << ' ' << number;
        ++count;
      }
      customers.Close();
    } catch (const std::exception& error) {
      numbers << " error: " << error.what();
    }
  }
  session.CloseDirectory(company);
  session.CloseDirectory(ids);
  Channel.Send(std::to_string(count) + numbers.str());
}

TEST_F(CountersTest, FourWorkstationsTakingNumbersAndAddingCustomersAllMakeProgress) {
  constexpr int kProcesses = 4;
  constexpr int kMilliseconds = 3000;
  TCTable& customers = CreateTable("CUSTOMER.DB");
  const std::string folder = CompanyFolder().string();
  std::vector<std::unique_ptr<ForkedProcess>> workstations;
  for (int i = 0; i < kProcesses; ++i) {
    workstations.push_back(std::make_unique<ForkedProcess>(
        [&](StepChannel& c) { EnterCustomers(c, folder, kMilliseconds); }));
  }
  for (auto& workstation : workstations) workstation->Send("go");
  std::set<std::string> taken;
  int total = 0;
  for (auto& workstation : workstations) {
    const std::string line = workstation->Receive();
    std::istringstream words(line);
    int count = 0;
    words >> count;
    EXPECT_GT(count, 0) << "a workstation took no number: " << line.substr(0, 200);
    const std::size_t error = line.find("error:");
    EXPECT_EQ(error, std::string::npos) << line.substr(error == std::string::npos ? 0 : error);
    for (std::string number; words >> number && number != "error:";) {
      EXPECT_TRUE(taken.insert(number).second) << "number handed out twice: " << number;
    }
    total += count;
    EXPECT_EQ(workstation->Wait(), 0);
  }
  EXPECT_EQ(static_cast<int>(taken.size()), total);

  // Every customer whose number was handed out is there, once, and the
  // counter stands after the last number; both tables read back whole.
  customers.Open();
  EXPECT_EQ(customers.RecordCount(), total);
  std::set<std::string> stored;
  for (customers.First(); !customers.Eof(); customers.Next()) {
    stored.insert(customers.FieldByName("CUST_ID")->AsString());
  }
  customers.Close();
  EXPECT_EQ(stored, taken);
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(Field("CUST_ID", "Value"), ufIncNumber(*taken.rbegin()));
}


}  // namespace
}  // namespace norvik::test
