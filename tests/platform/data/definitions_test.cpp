// Field and index definitions, and the search for an index serving given fields.

#include <gtest/gtest.h>

#include "platform/data/index_defs.h"
#include "support/memory_dataset.h"

namespace norvik::test {
namespace {

// Field names are matched without regard to case, both by Find and by the duplicate check, so "id"
// collides with "ID". Messages begin with the data set's name and quote the spelling the caller
// passed.
TEST(FieldDefs, AddFindAndNumber) {
  TMemoryDataSet ds;
  ds.SetName("tbl");
  TFieldDefs& defs = ds.FieldDefs();
  defs.Add("ID", ftInteger, 0, true);
  defs.Add("AMOUNT", ftBCD, 4);
  EXPECT_EQ(defs.Find("amount").FieldNo(), 2);
  // Add was given only the size 4, so the 20 is the precision a definition has by default.
  EXPECT_EQ(defs.Find("amount").Precision(), 20);
  EXPECT_TRUE(defs[0].Required());
  try {
    defs.Add("id", ftString, 3);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "tbl: Duplicate field name 'id'");
  }
  try {
    defs.Find("NOPE");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "tbl: Field 'NOPE' not found");
  }
  // Opening builds the fields from the definitions, and the size and the required flag must carry
  // over.
  ds.Open();
  EXPECT_EQ(ds.FieldByName("amount")->Size(), 4);
  EXPECT_TRUE(ds.FieldByName("ID")->Required());
}

// The order of the definitions matters: indexes that must lose stand before those that must win.
// byNameDesc and byNameCity precede byName, and byExpr precedes byCityCI.
class IndexSearchTest : public ::testing::Test {
 protected:
  IndexSearchTest() : defs(&ds) {
    ds.SetName("tblItems");
    defs.Add("", "ITEM_ID", {ixPrimary, ixUnique});
    defs.Add("byNameDesc", "NAME", {ixDescending});
    defs.Add("byNameCity", "NAME;CITY", {});
    defs.Add("byName", "NAME", {});
    defs.Add("byExpr", "CITY", {ixExpression});
    defs.Add("byCityCI", "CITY;NAME", {ixCaseInsensitive});
    defs.Add("byCodeLong", "CODEX", {});
  }
  TMemoryDataSet ds;
  TIndexDefs defs;
};

TEST_F(IndexSearchTest, ExactListFirstThenLeadingFields) {
  struct Case {
    const char* fields;
    bool caseInsensitive;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"name", false, "byName"},           // exact beats the earlier prefix match
      {"NAME;city", false, "byNameCity"},  // exact, ignoring case
      {"item_id", false, ""},              // the unnamed primary index
      {"CITY", false, "byCityCI"},         // expression index skipped; prefix match
      {"CITY", true, "byCityCI"},
      {"NAME", true, nullptr},   // no case-insensitive index on NAME
      {"CODE", false, nullptr},  // "CODEX" does not begin with "CODE;"
      {"NA", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // A case-insensitive index may serve a case-sensitive search, but not the reverse. "name"
    // passes over byNameDesc, which has the same field list but is descending.
    TIndexDef* def = defs.GetIndexForFields(c.fields, c.caseInsensitive);
    if (c.expected == nullptr) {
      EXPECT_EQ(def, nullptr);
    } else {
      // The next line dereferences def, so a null result has to end the test here.
      ASSERT_NE(def, nullptr);
      EXPECT_EQ(def->Name(), c.expected);
    }
  }
}

TEST_F(IndexSearchTest, FindRaisesWhenNoIndexServes) {
  try {
    defs.FindIndexForFields("ZIP");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "'tblItems' has no index for fields 'ZIP'");
  }
  // Find looks up an index by its name, not by its fields, and ignores case, as Add does when it
  // refuses "byname".
  EXPECT_EQ(defs.Find("BYNAME").Fields(), "NAME");
  EXPECT_THROW(defs.Find("missing"), EDatabaseError);
  EXPECT_THROW(defs.Add("byname", "X"), EDatabaseError);
}

}  // namespace
}  // namespace norvik::test
