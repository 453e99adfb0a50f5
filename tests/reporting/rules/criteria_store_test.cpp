// Private copies of a report's criteria rows: while one lives the readers and
// the filter read it, the shared rows stay as delivered, and closing it drops
// the work table; another process's copy of the same key is its own.

#include "reporting/criteria_store.h"

#include <gtest/gtest.h>

#include <optional>

#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "report_rows.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

// Writes Value into the copy's (key, "NONE", ValueName) row.
void SetCopyValue(const TCriteriaCopy& Copy, const std::string& ValueName, const std::string& Value) {
  auto table = Copy.MakeTable("byFormField");
  table->Open();
  if (!table->FindKey({Variant(Copy.Key()), Variant(std::string("NONE")), Variant(ValueName)})) {
    throw Exception("no row " + ValueName);
  }
  table->Edit();
  table->FieldByName("RscParaMemo")->SetAsString(Value);
  table->Post();
}

bool WorkTableExists(const std::string& Name) {
  TCTable table(nullptr);
  table.SetDatabaseName("dbaseID");
  table.SetTableName(Name);
  return table.Exists();
}

class CriteriaStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    EXPECT_FALSE(CriteriaTableName(kGraphTable, "Aging").PrivateCopy);
    SetCopyValue(copy, "RANKING", "7");
    EXPECT_EQ(ufGetReportRanking("Aging"), 7);
    EXPECT_EQ(ufGetReportRanking("Other"), 4);
    EXPECT_EQ(SharedValue("Aging", "RANKING"), "");

    auto rows = copy.MakeTable("byNameType");
    rows->Open();
    rows->SetRange({Variant(std::string("Aging")), Variant(std::string("Criteria"))},
                   {Variant(std::string("Aging")), Variant(std::string("Criteria"))});
    ASSERT_TRUE(rows->Locate("RscFieldName", Variant(std::string("CUST_ID")), {}));
    rows->Edit();
    rows->FieldByName("RscParaMemo")->SetAsString("'C1'");
    rows->FieldByName("RscFieldDes")->SetAsString("Equal to 'C1'");
    rows->Post();
    std::string filter;
    upGetReportCriteria("Aging", filter);
    EXPECT_EQ(filter, "(CUST_ID = 'C1')");
    EXPECT_TRUE(WorkTableExists(tableName));
  }
  EXPECT_FALSE(CriteriaTableName(kReportTable, "Aging").PrivateCopy);
  EXPECT_EQ(ufGetReportRanking("Aging"), 0);
  std::string filter = "x";
  upGetReportCriteria("Aging", filter);
  EXPECT_EQ(filter, "");
  EXPECT_FALSE(WorkTableExists(tableName));
}

TEST_F(CriteriaStoreTest, TheNewestCopyOfAKeyIsReadUntilItGoes) {
  std::optional<TCriteriaCopy> first(std::in_place, kReportTable, "Aging");
  SetCopyValue(*first, "RANKING", "1");
  {
    TCriteriaCopy second(kReportTable, "Aging");
    SetCopyValue(second, "RANKING", "2");
    EXPECT_EQ(ufGetReportRanking("Aging"), 2);
    first.reset();
    EXPECT_EQ(ufGetReportRanking("Aging"), 2);
  }
  EXPECT_EQ(ufGetReportRanking("Aging"), 0);
  EXPECT_THROW(TCriteriaCopy(kCategoryTable, "Aging"), Exception);
}

TEST_F(CriteriaStoreTest, TwoProcessesEachSeeTheirOwnCriteria) {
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
    EXPECT_EQ(ufGetReportRanking("Aging"), 3);
    EXPECT_EQ(SharedValue("Aging", "RANKING"), "");
  }
  other.Send("end");
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(SharedValue("Aging", "RANKING"), "");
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
  for (const Case& c : cases) EXPECT_EQ(ufReportKey(c.caption), c.key) << c.caption;
}

}  // namespace
}  // namespace norvik::test
