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

// Amounts go through text so that expected values are exact and no binary double takes part.
Currency Curr(const char* Text) {
  return StrToCurr(Text, DefaultFormatSettings());
}

class TableUtilsTest : public CompanyTest {
 protected:
  // DOCS.DB: a document key, the posting flag, an amount and a rate.
  TCTable& Docs(const std::vector<std::vector<Variant>>& Rows) {
    // Rows are given in field order: key, flag, amount, rate. Tests with no rows still get an open
    // table.
    TCTable& table = NewTable("DOCS.DB");
    table.FieldDefs().Add("DOC_ID", ftString, 6, true);
    table.FieldDefs().Add("Post_Flag", ftString, 1);
    table.FieldDefs().Add("AMOUNT", ftCurrency);
    table.FieldDefs().Add("RATE", ftFloat);
    // The unique primary key makes a second row with the same DOC_ID fail, which the record copy
    // test depends on. It is defined before CreateTable so that the new table has it.
    table.IndexDefs().Add("", "DOC_ID", {ixPrimary, ixUnique});
    table.CreateTable();
    table.Open();
    for (const std::vector<Variant>& row : Rows) table.AppendRecord(row);
    return table;
  }

  static Variant Money(const char* Text) { return Variant(Curr(Text)); }

  // Every row of DELHIST.DB: key, IRS number, journal number and user.
  std::vector<std::string> History() {
    // A separate table object reads the file, so the check sees what the helper stored and not its
    // own cursor.
    TCTable& table = NewTable("DELHIST.DB");
    table.Open();
    std::vector<std::string> rows;
    for (table.First(); !table.Eof(); table.Next()) {
      EXPECT_EQ(table.FieldByName("DEL_DATE")->AsDateTime(), Date());
      EXPECT_EQ(table.FieldByName("UPDATED")->AsString(), "N");
      // An empty part still leaves its separator: "10005||J5b|100004" is a journal id without a
      // government number.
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
  // Standing on the second row matters: a sum that ended on the first or last row would show in
  // the DOC_ID check.
  docs.First();
  docs.Next();
  // Three times 0.4 plus 10.5 plus 0.0001 makes 11.7001. The float column must give the same,
  // although 0.4 has no exact double.
  EXPECT_EQ(ufSumField("AMOUNT", &docs), Curr("11.7001"));
  EXPECT_EQ(ufSumField("rate", &docs), Curr("11.7001"));
  EXPECT_EQ(docs.FieldByName("DOC_ID")->AsString(), "2");
  // The helper walks the rows with the controls disabled and must enable them again before it
  // returns.
  EXPECT_FALSE(docs.ControlsDisabled());
  // An empty field name or a null dataset sums to zero instead of raising.
  EXPECT_EQ(ufSumField("", &docs), Currency(0));
  EXPECT_EQ(ufSumField("AMOUNT", nullptr), Currency(0));

  // A pending edit is posted and counted.
  docs.Edit();
  // The cursor is still on row 2, so 0.4 becomes 1.4 and the total rises by exactly 1.
  docs.FieldByName("AMOUNT")->SetAsCurrency(Curr("1.4"));
  EXPECT_EQ(ufSumField("AMOUNT", &docs), Curr("12.7001"));
  EXPECT_EQ(docs.State(), dsBrowse);
}

TEST_F(TableUtilsTest, SumFieldAgreesWithAnExactSumOverRandomAmounts) {
  std::mt19937 random(20261214);
  // Raw values count ten-thousandths, so amounts reach 9,999,999.9999 either way. Even 300 of them
  // stay near 3e13, far inside 64 bits.
  std::uniform_int_distribution<std::int64_t> raw(-99'999'999'999, 99'999'999'999);
  std::vector<std::vector<Variant>> rows;
  std::int64_t expected = 0;
  for (int i = 0; i < 300; ++i) {
    const std::int64_t amount = raw(random);
    expected += amount;
    // Starting at 100000 keeps the keys unique and exactly as long as the six characters of
    // DOC_ID.
    rows.push_back({Variant(std::to_string(100000 + i)), Variant(""),
                    Variant(Currency::FromRaw(amount)), Variant(0.0)});
  }
  TCTable& docs = Docs(rows);
  // Comparing raw integers lets no rounding hide a difference in the last decimal.
  EXPECT_EQ(ufSumField("AMOUNT", &docs).Raw(), expected);
}

TEST_F(TableUtilsTest, DeletionHistoryKeepsOneRowPerDeletion) {
  CreateTable("DELHIST.DB");
  // With the first and the fourth argument both empty, the deletion leaves no row.
  upLogDeletion("", "J1", "100001", "", "I1", "10001", "", "");
  EXPECT_TRUE(History().empty()) << "neither a journal id nor a government number";

  upLogDeletion("10005", "J5", "100001", "", "I5", "10005", "", "");
  // Without a journal id the row gets a made-up key, ~00001 and then ~00002. An empty key would
  // make the second of these deletions collide with the first.
  upLogDeletion("", "", "100002", "AB12345678", "I6", "10006", "", "");
  upLogDeletion("", "", "100003", "AB12345679", "", "", "R7", "10007");
  // The same journal id as the first logged deletion, so this one replaces its row: J5b and user
  // 100004 remain, J5 is gone.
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
  // Two names with one value are refused with a notice, before the record is touched.
  EXPECT_FALSE(ufUpdateFields(docs, {"AMOUNT", "RATE"}, {Money("2")}));
  EXPECT_EQ(notices.texts,
            (std::vector<std::string>{"Array of Fields and array of values must be same size."}));

  // Another user holds the record: every attempt fails.
  TCTable& other = NewTable("DOCS.DB");
  other.Open();
  // Edit on a second table object locks the record until the Cancel below, just as another user
  // would.
  other.Edit();
  docs.First();
  EXPECT_FALSE(ufUpdateFields(docs, {"AMOUNT"}, {Money("2")}));
  // Giving up must leave the record in browse state, with no half-made edit.
  EXPECT_EQ(docs.State(), dsBrowse);
  other.Cancel();

  // The table is closed on purpose: the helper has to open it itself before editing.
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
  // An empty flag becomes 0 and a posted 1 becomes 2, while 0, 2 and an unknown X stay as they
  // are.
  for (const Case& c : std::vector<Case>{{"", "0"}, {"0", "0"}, {"1", "2"}, {"2", "2"}, {"X", "X"}}) {
    // The old flag is part of the key, so the rows do not collide on DOC_ID.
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
  // RATE has changed, but a field outside the given list does not count.
  EXPECT_FALSE(ufFieldsChanged(docs, {"AMOUNT"}));
  EXPECT_TRUE(ufFieldsChanged(docs, {"AMOUNT", "RATE"}));
  // An unknown field name counts as changed instead of raising, so a misspelt name reports a
  // change on any edited record.
  EXPECT_TRUE(ufFieldsChanged(docs, {"NO_SUCH_FIELD"}));
  // In an edit an empty list means no change, unlike the inserted record above, which counts as
  // changed whatever the list.
  EXPECT_FALSE(ufFieldsChanged(docs, {}));
  docs.Cancel();
}

TEST_F(TableUtilsTest, PostingFlagsRiseOnlyForRowsFromTheCutOffDateOn) {
  struct {
    const char* Before;
    const char* After;
  } const flags[] = {{"", "0"}, {"0", "0"}, {"1", "2"}, {"2", "2"}, {"X", "X"}};
  for (const auto& f : flags) EXPECT_EQ(ufRaisedPostFlag(f.Before), f.After) << f.Before;

  // The cut-off day itself already takes the flag, at midnight as well as at noon.
  const TDateTime cutOff = EncodeDate(2024, 1, 1);
  struct {
    TDateTime Date;
    const char* Before;
    const char* After;
  } const cases[] = {
      {EncodeDate(2023, 12, 31), "", ""},   {EncodeDate(2023, 12, 31), "1", "1"},
      {cutOff, "", "0"},                    {cutOff + 0.5, "1", "2"},
      {EncodeDate(2024, 6, 1), "2", "2"},   {EncodeDate(2024, 6, 1), "0", "0"},
  };
  Settings().gGLCutOffDate = cutOff;
  TCTable& docs = Docs({});
  int n = 0;
  for (const auto& c : cases) {
    docs.AppendRecord({Variant("d" + std::to_string(++n)), Variant(c.Before), Money("1"), Variant(1.0)});
    // The result tells whether the date takes a flag, not whether the flag moved: the row of June
    // 2024 with "2" keeps its value and still returns true, while rows before the cut-off return
    // false.
    EXPECT_EQ(upSetPostFlag(docs, c.Date), std::string(c.Before) != c.After || ufTakesPostFlag(c.Date));
    // A row before the cut-off may not be in edit state at this point, so the post is conditional.
    docs.PostIfEditing();
    EXPECT_EQ(docs.FieldByName("Post_Flag")->AsString(), c.After) << c.Date << " " << c.Before;
  }
  // The blank setting (30 Dec 2099) keeps every row of today out of the ledger.
  Settings().gGLCutOffDate = 73049;
  EXPECT_FALSE(ufTakesPostFlag(EncodeDate(2024, 6, 1)));
  // The bound is inclusive, so the cut-off date itself passes even at this far value.
  EXPECT_TRUE(ufTakesPostFlag(73049));
}

TEST_F(TableUtilsTest, IndexNamesAndFields) {
  struct Case {
    const char* name;
    const char* fields;
  };
  // A "by" prefix in any case is cut off to give the field name. A "cp" prefix gives nothing, as
  // such a name does not tell its fields, and other names, even the short "b", stand for
  // themselves.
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
  // Removes one row and leaves the other, so the emptying below still has something to do.
  EXPECT_TRUE(ufDeleteRecord(docs));
  EXPECT_EQ(docs.RecordCount(), 1);
  EXPECT_TRUE(upEmptyTable(docs));
  EXPECT_TRUE(docs.Active());
  EXPECT_EQ(docs.RecordCount(), 0);
  EXPECT_TRUE(ufDeleteRecord(docs)) << "nothing to delete";

  docs.AppendRecord({Variant("3"), Variant(""), Money("3"), Variant(3.0)});
  // Emptying must also work on a closed table and leave it closed; it is opened here only to count
  // the rows.
  docs.Close();
  upEmptyTable(docs);
  EXPECT_FALSE(docs.Active());
  docs.Open();
  EXPECT_EQ(docs.RecordCount(), 0);

  NoticeRecorder notices;
  // A table without a file name cannot be emptied or opened; both calls return false instead of
  // raising.
  TCTable& unbound = NewTable("");
  EXPECT_FALSE(upEmptyTable(unbound));
  EXPECT_EQ(notices.texts,
            (std::vector<std::string>{"upEmptyTable error! Please check table parameters"}));
  EXPECT_TRUE(ufOpenDataSet(docs));
  EXPECT_TRUE(ufCloseDataSet(docs));
  // Closing twice returns false the second time, so the result tells whether there was anything to
  // close.
  EXPECT_FALSE(ufCloseDataSet(docs));
  EXPECT_FALSE(ufOpenDataSet(unbound));
}

// Every row as text, fields joined by "|".
std::vector<std::string> Rows(TDataSet& Table) {
  std::vector<std::string> rows;
  // Opens the table if needed and leaves it open at its end, so callers must not count on the
  // cursor afterwards.
  Table.Open();
  for (Table.First(); !Table.Eof(); Table.Next()) {
    std::string row;
    for (TField* field : Table.Fields()) row += field->AsString() + "|";
    rows.push_back(row);
  }
  return rows;
}

// Names keep the order in which the table reports them, so comparing two lists also compares that
// order.
std::vector<std::string> IndexNames(TTesselTable& Table) {
  TStringList names;
  Table.GetIndexNames(names);
  std::vector<std::string> result;
  for (int i = 0; i < names.Count(); ++i) result.push_back(names[i]);
  return result;
}

TEST_F(TableUtilsTest, CopiedStructureAndRecordsMatchTheSource) {
  TCTable& docs = Docs({{Variant("1"), Variant("1"), Money("1.25"), Variant(0.5)},
                        {Variant("2"), Variant(""), Money("-3"), Variant(2.0)}});
  // Gives the source a secondary index, so that the comparison of index names below has something
  // to find.
  ASSERT_TRUE(ufAddIndex(docs, "byAMOUNT", "AMOUNT", nullptr));
  // This step makes an empty table with the same fields and indexes; the rows follow with
  // ufCopyRecords.
  upCopyStructure("Norvikdbase", "DOCS2.DB", docs);
  TCTable& copy = NewTable("DOCS2.DB");
  EXPECT_TRUE(ufCopyRecords(docs, copy));
  EXPECT_EQ(Rows(copy), Rows(docs));
  EXPECT_EQ(IndexNames(copy), IndexNames(docs));

  // A second copy of the same keys fails on the key and says so.
  NoticeRecorder notices;
  // Both keys are already in the copy, so the unique primary key refuses the row.
  EXPECT_FALSE(ufCopyRecords(docs, copy));
  EXPECT_EQ(notices.texts, (std::vector<std::string>{"Update records error..."}));
  // The refused row must not stay behind as a pending insert.
  EXPECT_EQ(copy.State(), dsBrowse);
}

TEST_F(TableUtilsTest, CopyTableTakesTheNamedFieldsAndTheirIndexes) {
  TCTable& docs = Docs({});
  // Of the four indexes only byAMOUNT can be made: cpDoc does not tell its fields, RATE is not
  // among the copied fields, and NoSuch names no field.
  upCopyTable("Norvikdbase", "PART.DB", docs, {"DOC_ID", "AMOUNT"},
              {"byAMOUNT", "cpDoc", "byRATE", "NoSuch"});
  TCTable& part = NewTable("PART.DB");
  part.Open();
  ASSERT_EQ(part.FieldCount(), 2);
  EXPECT_EQ(part.Fields()[1]->DataType(), ftCurrency);
  EXPECT_EQ(IndexNames(part), (std::vector<std::string>{"byAMOUNT"}));
  part.Close();

  NoticeRecorder notices;
  // One unknown field is enough for the copy to be reported as failed.
  upCopyTable("Norvikdbase", "PART2.DB", docs, {"DOC_ID", "NO_FIELD"}, {});
  EXPECT_EQ(notices.texts, (std::vector<std::string>{"upCopyTable error!"}));
}

TEST_F(TableUtilsTest, CheckIndexesAddsDerivableIndexesAndDropsTheOthers) {
  TCTable& docs = Docs({});
  TStringList names, labels, added;
  // Names and labels are parallel lists, matched by position, so dropping an entry must remove it
  // from both.
  for (const char* name : {"byRATE", "cpDoc_Rate", "DOC_ID", "byAMOUNT"}) names.Add(name);
  for (const char* label : {"Rate", "Compound", "Key", "Amount"}) labels.Add(label);
  // The leftover entry shows that the result list is cleared before it is filled.
  added.Add("stale");
  int asked = 0;
  // The callback would answer Cancel, but nobody else has the table open, so it must not be asked.
  upCheckIndexes(docs, names, labels, added, [&](const std::string&) { return ++asked, false; });
  EXPECT_EQ(asked, 0);
  auto items = [](const TStringList& list) {
    std::vector<std::string> result;
    for (int i = 0; i < list.Count(); ++i) result.push_back(list[i]);
    return result;
  };
  // cpDoc_Rate is dropped because its fields cannot be derived, and its label Compound goes with
  // it.
  EXPECT_EQ(items(names), (std::vector<std::string>{"byRATE", "DOC_ID", "byAMOUNT"}));
  EXPECT_EQ(items(labels), (std::vector<std::string>{"Rate", "Key", "Amount"}));
  // "DOC_ID" stands for its own field.
  EXPECT_EQ(items(added), (std::vector<std::string>{"byRATE", "DOC_ID", "byAMOUNT"}));
  EXPECT_TRUE(docs.Active()) << "open as before";
  EXPECT_FALSE(docs.Exclusive());
  EXPECT_TRUE(ufIndexExists(docs, "byrate"));
  // A null callback is fine when no question comes up. The second run finds the indexes in place
  // and reports nothing added.
  upCheckIndexes(docs, names, labels, added, nullptr);
  EXPECT_EQ(added.Count(), 0) << "all there now";
  EXPECT_EQ(names.Count(), 3);
}

TEST_F(TableUtilsTest, OpenExclusiveAsksWhileAnotherUserHasTheTable) {
  TCTable& docs = Docs({});
  docs.Close();
  TCTable& other = NewTable("DOCS.DB");
  // While this second object has the table open, docs cannot get it exclusively.
  other.Open();
  std::vector<std::string> questions;
  // The first answer is OK, after which the other user lets go.
  EXPECT_TRUE(ufOpenExclusive(docs, [&](const std::string& text) {
    questions.push_back(text);
    // Closing before answering true lets the retry succeed, so exactly one question is recorded.
    other.Close();
    return true;
  }));
  EXPECT_EQ(questions, (std::vector<std::string>{"Could not open table exclusively: " +
                                                 docs.Name() +
                                                 "\r\n  - OK to retry\r\n  - Cancel to abort"}));
  EXPECT_TRUE(docs.Exclusive());
  docs.Close();
  // Sharing is restored while the table is closed; left exclusive, docs would keep the other
  // object out in the next part.
  docs.SetExclusive(false);

  // Cancel gives up, and an add-index gives false with the table as it was.
  docs.Open();
  other.Open();
  // Adding an index needs the table exclusively. On Cancel the helper has to undo its own closing,
  // so docs must be open and shared again.
  EXPECT_FALSE(ufAddIndex(docs, "byRATE", "RATE", [](const std::string&) { return false; }));
  EXPECT_TRUE(docs.Active());
  EXPECT_FALSE(docs.Exclusive());
  EXPECT_FALSE(ufIndexExists(docs, "byRATE"));
}

TEST_F(TableUtilsTest, WorkTableNamesAreUniqueAndMadeInTheDataRootsTemp) {
  Settings().gExeDir = dir.path().string();
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    const std::string name = ufGetTempTableName();
    // Three letters of prefix and eight hexadecimal digits make 11 characters.
    ASSERT_EQ(name.size(), 11u) << name;
    EXPECT_EQ(name.substr(0, 3), "tmp");
    // The search starts at position 3, as the letters of the prefix are not all hexadecimal
    // digits.
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 3), std::string::npos) << name;
    names.insert(name);
  }
  // The set drops duplicates, so a full count of 200 proves that no name came twice.
  EXPECT_EQ(names.size(), 200u);
  ASSERT_TRUE(std::filesystem::is_directory(dir.path() / "temp"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "temp")) << "the claim files are removed";

  // A work table of such a name is made in the company's ID folder.
  TCTable& work = NewTable(*names.begin());
  work.FieldDefs().Add("A", ftString, 4);
  work.CreateTable();
  // The test sets no database itself; the table must end up in dbaseID.
  EXPECT_EQ(work.DatabaseName(), "dbaseID");
}

}  // namespace
}  // namespace norvik::test
