// Table and dataset helpers over engine tables of a fixture company.

#include "common/table_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "company_fixture.h"
#include "notice_recorder.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"

namespace norvik::test {
namespace {

Currency Curr(const char* Text) {
  return StrToCurr(Text, DefaultFormatSettings());
}

class TableUtilsTest : public CompanyTest {
 protected:
  // DOCS.DB: a document key, the posting flag, an amount and a rate.
  TCTable& Docs(const std::vector<std::vector<Variant>>& Rows) {
    TCTable& table = NewTable("DOCS.DB");
    table.FieldDefs().Add("DOC_ID", ftString, 6, true);
    table.FieldDefs().Add("Post_Flag", ftString, 1);
    table.FieldDefs().Add("AMOUNT", ftCurrency);
    table.FieldDefs().Add("RATE", ftFloat);
    table.IndexDefs().Add("", "DOC_ID", {ixPrimary, ixUnique});
    table.CreateTable();
    table.Open();
    for (const std::vector<Variant>& row : Rows) table.AppendRecord(row);
    return table;
  }

  static Variant Money(const char* Text) { return Variant(Curr(Text)); }

  // Every row of DELHIST.DB: key, IRS number, journal number and user.
  std::vector<std::string> History() {
    TCTable& table = NewTable("DELHIST.DB");
    table.Open();
    std::vector<std::string> rows;
    for (table.First(); !table.Eof(); table.Next()) {
      EXPECT_EQ(table.FieldByName("DEL_DATE")->AsDateTime(), Date());
      EXPECT_EQ(table.FieldByName("UPDATED")->AsString(), "N");
      rows.push_back(table.FieldByName("JOURHD_ID")->AsString() + "|" +
                     table.FieldByName("IRS_NO")->AsString() + "|" +
                     table.FieldByName("JOUR_NO")->AsString() + "|" +
                     table.FieldByName("USER_ID")->AsString());
    }
    table.Close();
    return rows;
  }
};

TEST_F(TableUtilsTest, SumFieldIsExactToFourDecimalsAndKeepsThePosition) {
  TCTable& docs = Docs({{Variant("1"), Variant(""), Money("0.4"), Variant(0.4)},
                        {Variant("2"), Variant(""), Money("0.4"), Variant(0.4)},
                        {Variant("3"), Variant(""), Money("0.4"), Variant(0.4)},
                        {Variant("4"), Variant(""), Money("10.5"), Variant(10.5)},
                        {Variant("5"), Variant(""), Money("0.0001"), Variant(0.0001)}});
  docs.First();
  docs.Next();
  EXPECT_EQ(ufSumField("AMOUNT", &docs), Curr("11.7001"));
  EXPECT_EQ(ufSumField("rate", &docs), Curr("11.7001"));
  EXPECT_EQ(docs.FieldByName("DOC_ID")->AsString(), "2");
  EXPECT_FALSE(docs.ControlsDisabled());
  EXPECT_EQ(ufSumField("", &docs), Currency(0));
  EXPECT_EQ(ufSumField("AMOUNT", nullptr), Currency(0));

  // A pending edit is posted and counted.
  docs.Edit();
  docs.FieldByName("AMOUNT")->SetAsCurrency(Curr("1.4"));
  EXPECT_EQ(ufSumField("AMOUNT", &docs), Curr("12.7001"));
  EXPECT_EQ(docs.State(), dsBrowse);
}

TEST_F(TableUtilsTest, SumFieldAgreesWithAnExactSumOverRandomAmounts) {
  std::mt19937 random(20261214);
  std::uniform_int_distribution<std::int64_t> raw(-99'999'999'999, 99'999'999'999);
  std::vector<std::vector<Variant>> rows;
  std::int64_t expected = 0;
  for (int i = 0; i < 300; ++i) {
    const std::int64_t amount = raw(random);
    expected += amount;
    rows.push_back({Variant(std::to_string(100000 + i)), Variant(""),
                    Variant(Currency::FromRaw(amount)), Variant(0.0)});
  }
  TCTable& docs = Docs(rows);
  EXPECT_EQ(ufSumField("AMOUNT", &docs).Raw(), expected);
}

TEST_F(TableUtilsTest, DeletionHistoryKeepsOneRowPerDeletion) {
  CreateTable("DELHIST.DB");
  upLogDeletion("", "J1", "100001", "", "I1", "10001", "", "");
  EXPECT_TRUE(History().empty()) << "neither a journal id nor a government number";

  upLogDeletion("10005", "J5", "100001", "", "I5", "10005", "", "");
  upLogDeletion("", "", "100002", "AB12345678", "I6", "10006", "", "");
  upLogDeletion("", "", "100003", "AB12345679", "", "", "R7", "10007");
  upLogDeletion("10005", "J5b", "100004", "", "I5", "10005", "", "");
  EXPECT_EQ(History(), (std::vector<std::string>{"10005||J5b|100004",
                                                 "~00001|AB12345678||100002",
                                                 "~00002|AB12345679||100003"}))
      << "the government numbers of both deletions survive";
}

TEST_F(TableUtilsTest, UpdateFieldsEditsWithRetriesAndReportsALockedRecord) {
  TCTable& docs = Docs({{Variant("1"), Variant("1"), Money("5"), Variant(1.0)}});
  Settings().gDeveloperMode = true;
  NoticeRecorder notices;
  EXPECT_FALSE(ufUpdateFields(docs, {"AMOUNT", "RATE"}, {Money("2")}));
  EXPECT_EQ(notices.texts,
            (std::vector<std::string>{"Array of Fields and array of values must be same size."}));

  // Another user holds the record: every attempt fails.
  TCTable& other = NewTable("DOCS.DB");
  other.Open();
  other.Edit();
  docs.First();
  EXPECT_FALSE(ufUpdateFields(docs, {"AMOUNT"}, {Money("2")}));
  EXPECT_EQ(docs.State(), dsBrowse);
  other.Cancel();

  docs.Close();
  EXPECT_TRUE(ufUpdateFields(docs, {"AMOUNT", "rate"}, {Money("2.5"), Variant(0.25)}));
  EXPECT_EQ(docs.State(), dsEdit) << "the caller posts";
  docs.Post();
  EXPECT_EQ(docs.FieldByName("AMOUNT")->AsCurrency(), Curr("2.5"));
  EXPECT_EQ(docs.FieldByName("RATE")->AsFloat(), 0.25);
}

TEST_F(TableUtilsTest, PostFlagAndChangeTests) {
  struct Case {
    const char* before;
    const char* after;
  };
  TCTable& docs = Docs({});
  for (const Case& c : std::vector<Case>{{"", "0"}, {"0", "0"}, {"1", "2"}, {"2", "2"}, {"X", "X"}}) {
    docs.AppendRecord({Variant(std::string("k") + c.before), Variant(c.before), Money("1"), Variant(1.0)});
    upSetPostFlag(docs);
    EXPECT_EQ(docs.State(), dsEdit);
    EXPECT_EQ(docs.FieldByName("Post_Flag")->AsString(), c.after) << c.before;
    docs.Post();
  }
  docs.Append();
  EXPECT_TRUE(ufFieldsChanged(docs, {})) << "a record being inserted";
  upSetPostFlag(docs);
  EXPECT_EQ(docs.FieldByName("Post_Flag")->AsString(), "0");
  docs.Cancel();

  docs.First();
  docs.Edit();
  EXPECT_FALSE(ufFieldsChanged(docs, {"AMOUNT", "RATE"}));
  docs.FieldByName("RATE")->SetAsFloat(2.0);
  EXPECT_FALSE(ufFieldsChanged(docs, {"AMOUNT"}));
  EXPECT_TRUE(ufFieldsChanged(docs, {"AMOUNT", "RATE"}));
  EXPECT_TRUE(ufFieldsChanged(docs, {"NO_SUCH_FIELD"}));
  EXPECT_FALSE(ufFieldsChanged(docs, {}));
  docs.Cancel();
}

TEST_F(TableUtilsTest, IndexNamesAndFields) {
  struct Case {
    const char* name;
    const char* fields;
  };
  for (const Case& c : std::vector<Case>{{"byCust_No", "Cust_No"},
                                         {"BYNAME", "NAME"},
                                         {"cpCust_Invohd", ""},
                                         {"CPX", ""},
                                         {"Name", "Name"},
                                         {"b", "b"}}) {
    EXPECT_EQ(ufIndexToFields(c.name), c.fields) << c.name;
  }
  TCTable& rsc = CreateTable("SYSRSC.DB");
  EXPECT_TRUE(ufIndexExists(rsc, "byRscName"));
  EXPECT_TRUE(ufIndexExists(rsc, "BYRSCNAME"));
  EXPECT_FALSE(ufIndexExists(rsc, "byRscType"));
}

TEST_F(TableUtilsTest, EmptyTableKeepsTheOpenStateAndDeleteRecordHandlesEmptyTables) {
  TCTable& docs = Docs({{Variant("1"), Variant(""), Money("1"), Variant(1.0)},
                        {Variant("2"), Variant(""), Money("2"), Variant(2.0)}});
  EXPECT_TRUE(ufDeleteRecord(docs));
  EXPECT_EQ(docs.RecordCount(), 1);
  upEmptyTable(docs);
  EXPECT_TRUE(docs.Active());
  EXPECT_EQ(docs.RecordCount(), 0);
  EXPECT_TRUE(ufDeleteRecord(docs)) << "nothing to delete";

  docs.AppendRecord({Variant("3"), Variant(""), Money("3"), Variant(3.0)});
  docs.Close();
  upEmptyTable(docs);
  EXPECT_FALSE(docs.Active());
  docs.Open();
  EXPECT_EQ(docs.RecordCount(), 0);

  NoticeRecorder notices;
  TCTable& unbound = NewTable("");
  upEmptyTable(unbound);
  EXPECT_EQ(notices.texts,
            (std::vector<std::string>{"upEmptyTable error! Please check table parameters"}));
  EXPECT_TRUE(ufOpenDataSet(docs));
  EXPECT_TRUE(ufCloseDataSet(docs));
  EXPECT_FALSE(ufCloseDataSet(docs));
  EXPECT_FALSE(ufOpenDataSet(unbound));
}

TEST_F(TableUtilsTest, WorkTableNamesAreUniqueAndMadeInTheDataRootsTemp) {
  Settings().gExeDir = dir.path().string();
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    const std::string name = ufGetTempTableName();
    ASSERT_EQ(name.size(), 11u) << name;
    EXPECT_EQ(name.substr(0, 3), "tmp");
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 3), std::string::npos) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 200u);
  ASSERT_TRUE(std::filesystem::is_directory(dir.path() / "temp"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "temp")) << "the claim files are removed";

  // A work table of such a name is made in the company's ID folder.
  TCTable& work = NewTable(*names.begin());
  work.FieldDefs().Add("A", ftString, 4);
  work.CreateTable();
  EXPECT_EQ(work.DatabaseName(), "dbaseID");
}

}  // namespace
}  // namespace norvik::test
