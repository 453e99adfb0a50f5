// Private copies of a report's criteria rows: while one lives the readers and
// the filter read it, the shared rows stay as delivered, and closing it drops
// the work table; another process's copy of the same key is its own.

#include "reporting/criteria_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "engine/query/dataset/database.h"
#include "engine/query/dataset/session.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "report_rows.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

// Writes Value into the copy's (key, "NONE", ValueName) row.
void SetCopyValue(const TCriteriaCopy& Copy, const std::string& ValueName, const std::string& Value) {
  // FindKey takes its values in the order of this index: form key, "NONE", then the value's name.
  auto table = Copy.MakeTable("byFormField");
  table->Open();
  if (!table->FindKey({Variant(Copy.Key()), Variant(std::string("NONE")), Variant(ValueName)})) {
    // A copy holds only the rows that were there when it was made. Raising here keeps a misspelt
    // name from passing as a value that was not read.
    throw Exception("no row " + ValueName);
  }
  table->Edit();
  table->FieldByName("RscParaMemo")->SetAsString(Value);
  table->Post();
}

bool WorkTableExists(const std::string& Name) {
  // Asks through a table object of its own, so the answer depends on the database folder and not
  // on any copy still held.
  TCTable table(nullptr);
  table.SetDatabaseName("dbaseID");
  table.SetTableName(Name);
  return table.Exists();
}

class CriteriaStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared rows are stored without values: the ranking of "Aging" is empty and reads 0, and
    // CUST_ID has an operator but no value or description. Any other result for "Aging" must
    // therefore come from a copy.
    AddReportRow(ValueRow("Aging", "RANKING", ""));
    TReportRow customer;
    customer.FormName = "Aging";
    customer.FieldName = "CUST_ID";
    customer.Operator = "=";
    AddReportRow(customer);
    AddReportRow(ValueRow("Other", "RANKING", "4"));
  }

  TFixtureCompany company_;
};

TEST_F(CriteriaStoreTest, ReadersReadTheCopyWhileItLivesAndTheSharedRowsAfter) {
  std::string tableName;
  {
    TCriteriaCopy copy(kReportTable, "aging");  // keys compare without regard to case
    tableName = copy.TableName();
    EXPECT_TRUE(CriteriaTableName(kReportTable, "Aging").PrivateCopy);
    // A copy covers one key of one criteria table; the same key in the graph table is still read
    // from the shared rows.
    EXPECT_FALSE(CriteriaTableName(kGraphTable, "Aging").PrivateCopy);
    SetCopyValue(copy, "RANKING", "7");
    EXPECT_EQ(ufGetReportRanking("Aging"), 7);
    EXPECT_EQ(ufGetReportRanking("Other"), 4);
    EXPECT_EQ(SharedValue("Aging", "RANKING"), "");

    auto rows = copy.MakeTable("byNameType");
    rows->Open();
    // Limits the table to the criteria rows of this form, so that Locate cannot stop at a row of
    // another type or form.
    rows->SetRange({Variant(std::string("Aging")), Variant(std::string("Criteria"))},
                   {Variant(std::string("Aging")), Variant(std::string("Criteria"))});
    ASSERT_TRUE(rows->Locate("RscFieldName", Variant(std::string("CUST_ID")), {}));
    rows->Edit();
    rows->FieldByName("RscParaMemo")->SetAsString("'C1'");
    // The description puts the row in force. With the value alone the filter would leave it out.
    rows->FieldByName("RscFieldDes")->SetAsString("Equal to 'C1'");
    rows->Post();
    std::string filter;
    upGetReportCriteria("Aging", filter);
    EXPECT_EQ(filter, "(CUST_ID = 'C1')");
    EXPECT_TRUE(WorkTableExists(tableName));
  }
  EXPECT_FALSE(CriteriaTableName(kReportTable, "Aging").PrivateCopy);
  // The 0 comes from the empty shared row; a reader that found no row at all would give 20.
  EXPECT_EQ(ufGetReportRanking("Aging"), 0);
  std::string filter = "x";
  upGetReportCriteria("Aging", filter);
  EXPECT_EQ(filter, "");
  EXPECT_FALSE(WorkTableExists(tableName));
}

TEST_F(CriteriaStoreTest, TheNewestCopyOfAKeyIsReadUntilItGoes) {
  // Held in an optional so that the older copy can be closed while the newer one lives, which
  // nested scopes would not allow.
  std::optional<TCriteriaCopy> first(std::in_place, kReportTable, "Aging");
  SetCopyValue(*first, "RANKING", "1");
  {
    TCriteriaCopy second(kReportTable, "Aging");
    SetCopyValue(second, "RANKING", "2");
    EXPECT_EQ(ufGetReportRanking("Aging"), 2);
    first.reset();
    // Closing the older copy must take out its own entry and not simply the latest one, or the
    // reader would fall back to the shared row here.
    EXPECT_EQ(ufGetReportRanking("Aging"), 2);
  }
  EXPECT_EQ(ufGetReportRanking("Aging"), 0);
  // Not every criteria table can be copied: for kCategoryTable the constructor raises.
  EXPECT_THROW(TCriteriaCopy(kCategoryTable, "Aging"), Exception);
}

TEST_F(CriteriaStoreTest, TwoProcessesEachSeeTheirOwnCriteria) {
  // The two processes run in step. Each Receive in the child waits for the next word from the
  // test, "read", "close" and "end" in turn, so both copies are sure to be open when the values
  // are compared.
  ForkedProcess other([](StepChannel& Channel) {
    std::optional<TCriteriaCopy> copy(std::in_place, kReportTable, "Aging");
    SetCopyValue(*copy, "RANKING", "9");
    Channel.Send("set");
    Channel.Receive();
    Channel.Send(std::to_string(ufGetReportRanking("Aging")));
    Channel.Receive();
    copy.reset();
    Channel.Send("closed");
    Channel.Receive();
  });
  ASSERT_EQ(other.Receive(), "set");
  {
    TCriteriaCopy mine(kReportTable, "Aging");
    SetCopyValue(mine, "RANKING", "3");
    EXPECT_EQ(other.Ask("read"), "9");
    EXPECT_EQ(ufGetReportRanking("Aging"), 3);
    EXPECT_EQ(other.Ask("close"), "closed");
    // The other process has dropped its work table by now; this copy has the same key but a table
    // of its own and keeps its value.
    EXPECT_EQ(ufGetReportRanking("Aging"), 3);
    EXPECT_EQ(SharedValue("Aging", "RANKING"), "");
  }
  other.Send("end");
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(SharedValue("Aging", "RANKING"), "");
}

// The files of a work table, made to look written Age ago.
void AgeWorkTable(const std::string& Name, std::chrono::minutes Age) {
  const std::string folder = DefaultSession().FindDatabase("dbaseID")->Directory();
  const auto then = std::filesystem::file_time_type::clock::now() - Age;
  int aged = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Compares the name without its extension and without regard to case, so every file that
    // belongs to the table is aged.
    if (SameText(entry.path().stem().string(), Name)) {
      std::filesystem::last_write_time(entry.path(), then);
      ++aged;
    }
  }
  // Without this a wrong name would age nothing, and the checks that a table is kept would pass
  // for the wrong reason.
  if (aged == 0) throw Exception("no files of " + Name);
}

TEST_F(CriteriaStoreTest, CopiesLeftByEndedRunsAreDroppedAndLivingOnesKept) {
  // A run that ends without closing its copy, as a crash would.
  ForkedProcess crashed([](StepChannel& Channel) {
    // Never deleted on purpose: the destructor would drop the work table, and the test needs it
    // left behind when the process ends.
    auto* leaked = new TCriteriaCopy(kReportTable, "Aging");
    Channel.Send(leaked->TableName());
  });
  const std::string leftover = crashed.Receive();
  ASSERT_EQ(crashed.Wait(), 0);
  // A run whose copy stays open for a long time.
  ForkedProcess living([](StepChannel& Channel) {
    TCriteriaCopy copy(kReportTable, "Aging");
    Channel.Send(copy.TableName());
    // Keeps the copy open until "end" arrives; leaving the function then closes it.
    Channel.Receive();
  });
  const std::string livingName = living.Receive();
  std::optional<TCriteriaCopy> mine(std::in_place, kReportTable, "Other");
  const std::string mineName = mine->TableName();
  // A fresh leftover may still be on its way to being held: it stays.
  { TCriteriaCopy next(kGraphTable, "Aging"); }
  // Making a copy, even of another criteria table, is the moment when leftovers are looked for.
  // This one is still too young to be dropped.
  EXPECT_TRUE(WorkTableExists(leftover));

  // All three are given the same age, so age alone cannot decide. Only the leftover goes, because
  // no living process holds it; the other two are held, one by the child and one by this process.
  for (const std::string& name : {leftover, livingName, mineName}) {
    AgeWorkTable(name, std::chrono::minutes(10));
  }
  { TCriteriaCopy next(kLayoutTable, "Aging"); }
  EXPECT_FALSE(WorkTableExists(leftover));
  EXPECT_TRUE(WorkTableExists(livingName));
  EXPECT_TRUE(WorkTableExists(mineName));
  // The copy of "Other" still answers with the 4 it took from the shared row, so the clearing has
  // not touched its contents.
  EXPECT_EQ(ufGetReportRanking("Other"), 4);

  living.Send("end");
  EXPECT_EQ(living.Wait(), 0);
  // The child closed its copy in the normal way, which drops the table without waiting for a later
  // copy to clear it.
  EXPECT_FALSE(WorkTableExists(livingName));
  mine.reset();
  EXPECT_FALSE(WorkTableExists(mineName));
}

TEST(ReportKeyTest, AnUnderscoreCutsTheLastTwoCharacters) {
  struct Case {
    const char* caption;
    const char* key;
  } const cases[] = {
      {"AccountsPayableDetail_1", "AccountsPayableDetail"},
      {"TrialBalance", "TrialBalance"},
      {"Cash_Flow", "Cash_Fl"},
      {"_", ""},
  };
  // An underscore anywhere triggers the cut, not just one before the last character: "Cash_Flow"
  // loses "ow" and becomes "Cash_Fl". A caption shorter than two characters gives an empty key.
  for (const Case& c : cases) EXPECT_EQ(ufReportKey(c.caption), c.key) << c.caption;
}

}  // namespace
}  // namespace norvik::test
