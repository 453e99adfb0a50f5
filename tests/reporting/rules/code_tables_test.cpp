// The transaction-type and check-status code tables.

#include "reporting/code_tables.h"

#include <gtest/gtest.h>

#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "reporting/criteria_store.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

TEST(CodeTablesTest, NamesTurnIntoTheirCodes) {
  // Ten characters longer than an entry keeps, to show the cut.
  const std::string longName(60, 'L');
  // Loaded items follow the built-in names, so the first gets code 6: AP EXPENSE 6, LEND 7, the
  // long one 8. The blank after a comma is not part of the item.
  upLoadTranTypeCodes("AP EXPENSE, LEND," + longName);
  upLoadTranTypeIndexes("AP EXPENSE, LEND");
  upLoadCheckStatusCodes("Open,Cleared,Bounced");
  struct Case {
    const char* name;
    int code;
    int index;
    int status;
  } const cases[] = {
      {"BEGBAL", 1, 0, 255},
      {"RECEIVE", 5, 4, 255},
      {"AP EXPENSE", 6, 5, 255},
      {"LEND", 7, 6, 255},
      {"invoice", 0, 255, 255},  // exact comparison
      {"Bounced", 0, 255, 2},
      {"Open", 0, 255, 0},
      {"", 0, 255, 255},         // an entry no load reached matches nothing
  };
  // A name not found gives code 0 but index or status 255, because 0 is a real index and a real
  // status ("Open"). An index is one less than its code.
  for (const Case& c : cases) {
    EXPECT_EQ(ufTranTypeCode(c.name), c.code) << c.name;
    EXPECT_EQ(ufTranTypeIndex(c.name), c.index) << c.name;
    EXPECT_EQ(ufCheckStatusCode(c.name), c.status) << c.name;
  }
  // An item longer than 50 characters is kept by its first 50 only.
  EXPECT_EQ(ufTranTypeCode(longName.substr(0, 50)), 8);
  // The lookup does not shorten its argument, so the full 60 characters do not match the 50 that
  // were kept.
  EXPECT_EQ(ufTranTypeCode(longName), 0);
}

TEST(CodeTablesTest, ListsStopAtAnEmptyItemAndItemsPastTheRoomAreIgnored) {
  upLoadCheckStatusCodes("A,,B");
  // The empty item ends the list, so "A" is stored at 0 and "B" is never reached.
  EXPECT_EQ(ufCheckStatusCode("A"), 0);
  EXPECT_EQ(ufCheckStatusCode("B"), 255);

  std::string list;
  // Seventy items overrun both tables. The transaction types take 55, T0 to T54, with codes 6 to
  // 60; the check statuses take 60, T0 to T59, numbered from 0.
  for (int i = 0; i < 70; ++i) list += "T" + std::to_string(i) + ",";
  upLoadTranTypeCodes(list);
  upLoadCheckStatusCodes(list);
  EXPECT_EQ(ufTranTypeCode("T54"), 60);
  EXPECT_EQ(ufTranTypeCode("T55"), 0);
  EXPECT_EQ(ufCheckStatusCode("T59"), 59);
  EXPECT_EQ(ufCheckStatusCode("T60"), 255);

  // A later load overwrites only the entries it reaches.
  upLoadCheckStatusCodes("X");
  EXPECT_EQ(ufCheckStatusCode("X"), 0);
  EXPECT_EQ(ufCheckStatusCode("T1"), 1);
}

TEST(CodeTablesTest, ListsComeFromTheCompanySettings) {
  TFixtureCompany company;
  TCTable settings(nullptr);
  settings.SetDatabaseName(kCompanyDatabase);
  settings.SetTableName("SYSRSC.DB");
  // This one row feeds both the codes and the indexes. LEND is its second item, hence code 7 and
  // index 6.
  upSetRsc(settings, "AR_TRAN_TYPE", "RscMemo", "AP EXPENSE, LEND");
  upSetRsc(settings, "ReportCheckStatus", "RscMemo", "Open, Deposited, Bounced");
  settings.Close();
  upLoadTranTypeCodes();
  upLoadTranTypeIndexes();
  upLoadCheckStatusCodes();
  EXPECT_EQ(ufTranTypeCode("LEND"), 7);
  EXPECT_EQ(ufTranTypeIndex("LEND"), 6);
  EXPECT_EQ(ufCheckStatusCode("Bounced"), 2);
}

}  // namespace
}  // namespace norvik::test
