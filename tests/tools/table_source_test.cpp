/*
 * Checks the reading of table sources in three stages: one text given to ParseTableSource and the
 * two validators, a small data folder given to ReadDataSources, and the delivered data under
 * NORVIK_DATA_DIR. The bad-input suites are driven by parameters, and each case names the place
 * and part of the reason that the ESourceError must carry. The delivered-data tests share one
 * loaded TDataSources, read once for the suite and then only read from. They compare it with the
 * names, accounts, settings and rights that a new company depends on.
 */
#include "seed/table_source.h"

#include "delivered_checks.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

namespace norvik::seed {
namespace {

// ---------------------------------------------------------------------------
// The format

TEST(TableSourceTest, ParsesDefinitionAndRows) {
  // The text mixes the forms the parser has to tell apart: whole-line and trailing comments, a
  // type given as a word or as a number, options in either letter case, a blank line, and a row
  // value with escapes.
  const TTableSource table = ParseTableSource(
      "# a comment\n"
      "table CUR.DB\n"
      "field CUR_ID string 6   # the key\n"
      "field RATE_TO 6\n"
      "field NOTE memo\n"
      "index byCUR_ID CUR_ID Primary\n"
      "index byBoth CUR_ID;RATE_TO unique, \tCaseInsensitive\n"
      "\n"
      "row\n"
      "  CUR_ID = US$\n"
      "  NOTE = one\\ntwo # not a comment \\s\n",
      "CUR.txt");
  EXPECT_EQ(table.Name, "CUR.DB");
  ASSERT_EQ(table.Fields.size(), 3u);
  EXPECT_EQ(table.Fields[0].Type, TFieldTypeCode::String);
  EXPECT_EQ(table.Fields[0].Size, 6);
  // The source line is "field RATE_TO 6", so here 6 is the type code, not a size: a number in the
  // type position is read as a TFieldTypeCode value.
  EXPECT_EQ(table.Fields[1].Type, TFieldTypeCode::Float);
  EXPECT_EQ(table.Fields[2].Type, TFieldTypeCode::Memo);
  EXPECT_EQ(table.Fields[2].Place.Line, 5);
  ASSERT_EQ(table.Indexes.size(), 2u);
  EXPECT_TRUE(table.Indexes[0].Options.Primary);
  EXPECT_EQ(table.Indexes[1].FieldsText, "CUR_ID;RATE_TO");
  // The source has a comma, a blank and a tab between the options; the kept text has a comma and
  // one blank. This text goes into the INDEXES.DB rows, while Options holds the parsed flags.
  EXPECT_EQ(table.Indexes[1].OptionsText, "unique, CaseInsensitive");
  EXPECT_EQ(table.Indexes[1].Fields, (std::vector<std::string>{"CUR_ID", "RATE_TO"}));
  EXPECT_TRUE(table.Indexes[1].Options.Unique);
  EXPECT_TRUE(table.Indexes[1].Options.CaseInsensitive);
  EXPECT_FALSE(table.Indexes[1].Options.Descending);
  ASSERT_EQ(table.Rows.size(), 1u);
  // Find matches field names without regard to case, so "cur_id" finds the value written under
  // CUR_ID.
  EXPECT_EQ(*table.Rows[0].Find("cur_id"), "US$");
  // A '#' inside a row value is data, unlike one on a field line. The value ends in two blanks:
  // the plain one before the escape, and the one that \s stands for, which keeps a trailing blank
  // from being trimmed.
  EXPECT_EQ(*table.Rows[0].Find("NOTE"), "one\ntwo # not a comment  ");
  // A field the row leaves out gives a null pointer, so callers can tell it from a value that was
  // given.
  EXPECT_EQ(table.Rows[0].Find("RATE_TO"), nullptr);
  EXPECT_NO_THROW(ValidateDefinition(table));
  // The same source is passed twice because it holds both the rows and the definition they are
  // checked against; default data can take its definition from another source.
  EXPECT_NO_THROW(ValidateRows(table, table));
}

// One faulty text and the error it must raise. A case doesn't say whether parsing or one of the
// validators finds the fault, since the test runs all three.
struct TBadSource {
  const char* What;
  const char* Text;
  // Counted from 1 in the whole text that is parsed, so the four lines of the common head are
  // included when the case uses it.
  int Line;
  const char* Reason;  // part of the message
};

// Cases lean on these exact fields: "field a string 3" collides with A whatever the case, the 11
// characters of "12345678901" exceed A's size of 10, and M is there as a BLOB field that can't be
// indexed. No index is defined, so the first index line of a case is also the first of the table.
const char* const kHead = "table T.DB\nfield A string 10\nfield N integer\nfield M memo\n";

class BadSourceTest : public ::testing::TestWithParam<TBadSource> {};

TEST_P(BadSourceTest, ReportsFileLineAndReason) {
  const TBadSource& c = GetParam();
  // A case that begins with its own "table" line, or with "!", goes without the common head.
  const std::string own = c.Text[0] == '!' ? c.Text + 1 : c.Text;
  const std::string text = own.rfind("table", 0) == 0 || c.Text[0] == '!' ? own : kHead + own;
  try {
    // The order matters: rows are checked against fields that ValidateDefinition has already
    // accepted, so a bad definition is reported before any row value.
    const TTableSource table = ParseTableSource(text, "bad.txt");
    ValidateDefinition(table);
    ValidateRows(table, table);
    // Reached only when all three calls accept the text. An exception of another type isn't caught
    // below, and gtest reports it as a failure of the case.
    FAIL() << c.What << ": no error";
  } catch (const ESourceError& e) {
    EXPECT_EQ(e.Place().File, "bad.txt") << c.What;
    EXPECT_EQ(e.Place().Line, c.Line) << c.What << ": " << e.what();
    // Only a part of the reason is compared, so the rest of the message can name fields or be
    // reworded without touching the cases.
    EXPECT_NE(e.Reason().find(c.Reason), std::string::npos) << c.What << ": " << e.what();
  }
}

// kHead holds lines 1 to 4; the case's own lines start at 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSourceTest,
    ::testing::Values(
        TBadSource{"no table line", "!field A string 1\n", 1, "must begin with a \"table\""},
        TBadSource{"second table line", "field B string 1\ntable U.DB\n", 6, "second \"table\""},
        TBadSource{"unknown keyword", "column B string 1\n", 5, "unknown line"},
        TBadSource{"unknown type word", "field B text 5\n", 5, "unknown field type"},
        TBadSource{"type code out of range", "field B 23\n", 5, "unknown field type"},
        TBadSource{"type that cannot be stored", "field B 22\n", 5, "cannot be stored"},
        TBadSource{"string without size", "field B string\n", 5, "needs a size from 1 to 250"},
        TBadSource{"string too wide", "field B string 251\n", 5, "needs a size from 1 to 250"},
        TBadSource{"size on a fixed type", "field B integer 4\n", 5, "needs a size from 0 to 0"},
        TBadSource{"size not a number", "field B string x\n", 5, "not a whole number"},
        TBadSource{"field twice", "field a string 3\n", 5, "defined twice"},
        TBadSource{"field name too long", "field ABCDEFGHIJABCDEFGHIJABCDEFGHIJK string 1\n", 5, "longer than 30"},
        TBadSource{"index on unknown field", "index byX A;X Primary\n", 5, "unknown field \"X\""},
        TBadSource{"index repeats a field", "index byA A;a Primary\n", 5, "twice"},
        TBadSource{"index on a memo", "index byM M Primary\n", 5, "BLOB field"},
        TBadSource{"index name twice", "index byA A Primary\nindex BYA N\n", 6, "defined twice"},
        TBadSource{"primary not first", "index pk A Primary\nindex pk2 N Primary\n", 6, "must be the first"},
        TBadSource{"no primary index", "index byA A\n", 5, "first index must be the primary"},
        TBadSource{"unknown option", "index byA A Primary,Sorted\n", 5, "unknown index option"},
        TBadSource{"field after an index", "index pk A Primary\nfield B string 1\n", 6, "before the indexes"},
        TBadSource{"index after rows", "row\n  A = x\nindex byA A Primary\n", 7, "before the rows"},
        TBadSource{"value outside a row", "  A = x\n", 5, "outside a row"},
        TBadSource{"value without =", "row\n  A x\n", 6, "expected: <field> = <value>"},
        TBadSource{"value given twice", "row\n  A = x\n  a = y\n", 7, "given twice"},
        TBadSource{"bad escape", "row\n  A = x\\q\n", 6, "unknown escape"},
        TBadSource{"row names unknown field", "row\n  B = x\n", 6, "unknown field \"B\""},
        TBadSource{"string value too long", "row\n  A = 12345678901\n", 6, "does not fit field \"A\""},
        TBadSource{"integer value not a number", "row\n  N = 1.5\n", 6, "does not fit field \"N\""},
        TBadSource{"integer value out of range", "row\n  A = x\n  N = 2147483648\n", 7, "does not fit"},
        TBadSource{"bad Boolean", "table T.DB\nfield B boolean\nrow\n  B = Yes\n", 4, "does not fit"},
        TBadSource{"bad date", "table T.DB\nfield D date\nrow\n  D = 2023-02-29\n", 4, "does not fit"},
        TBadSource{"bad time", "table T.DB\nfield D time\nrow\n  D = 24:00\n", 4, "does not fit"},
        TBadSource{"currency past four decimals", "table T.DB\nfield C currency\nrow\n  C = 1.00001\n", 4,
                   "does not fit"}));

TEST(TableSourceTest, ValuesOfEveryKindThatFit) {
  // Many values sit on the edge of what fits: "abc" fills the size of 3, -32768 is the lowest
  // smallint, 65535 the highest word, -12.3456 uses all four currency decimals, and 2024-02-29
  // exists only because 2024 is a leap year. T is written with seconds and DT without, as both
  // forms are allowed. The second row gives S an empty value, which must be accepted too.
  const TTableSource table = ParseTableSource(
      "table T.DB\nfield S string 3\nfield I smallint\nfield W word\nfield B boolean\nfield F float\n"
      "field C currency\nfield D date\nfield T time\nfield DT datetime\nfield X bcd 2\n"
      "row\n  S = abc\n  I = -32768\n  W = 65535\n  B = true\n  F = -1.5e3\n  C = -12.3456\n"
      "  D = 2024-02-29\n  T = 23:59:59\n  DT = 2000-01-01 00:00\n  X = 1.25\n"
      "row\n  S =\n",
      "ok.txt");
  // The table has no index at all, which is valid; the rule that the first index is the primary
  // applies only once there is one.
  EXPECT_NO_THROW(ValidateDefinition(table));
  EXPECT_NO_THROW(ValidateRows(table, table));
}

// Faults that only show across the sources of a data folder.
struct TBadFolder {
  const char* What;
  std::vector<std::pair<const char*, const char*>> Files;  // path below the root, text
  // The bare file name, without its folder, of the source that must be blamed. When two sources
  // clash, this settles which of them is at fault.
  const char* FaultyFile;
  const char* Reason;
};

// Adds nothing to the gtest base class; it exists to give the cases their own suite name and
// parameter type.
class BadFolderTest : public ::testing::TestWithParam<TBadFolder> {};

TEST_P(BadFolderTest, NamesTheFaultySource) {
  const TBadFolder& c = GetParam();
  test::TempDir dir;
  // Every case starts from this valid dictionary source, so a case needs to add only the file that
  // clashes with it or that refers to it.
  const std::string good = "table CUR.DB\nfield CUR_ID string 6\nindex pk CUR_ID Primary\n";
  std::filesystem::create_directories(dir.path() / "dictionary");
  // The stream is a temporary, destroyed at the end of the statement, so the file is written and
  // closed before ReadDataSources opens it. The loop below relies on the same thing.
  std::ofstream(dir.path() / "dictionary" / "CUR.txt") << good;
  for (const auto& [path, text] : c.Files) {
    std::filesystem::create_directories((dir.path() / path).parent_path());
    std::ofstream(dir.path() / path) << text;
  }
  try {
    ReadDataSources(dir.path());
    FAIL() << c.What << ": no error";
  } catch (const ESourceError& e) {
    // Only the last path component is compared, because the reported path can include the
    // temporary folder, whose name the case can't know.
    EXPECT_EQ(std::filesystem::path(e.Place().File).filename(), c.FaultyFile) << c.What << ": " << e.what();
    EXPECT_NE(e.Reason().find(c.Reason), std::string::npos) << c.What << ": " << e.what();
  }
}

// In a clash the blame goes to the source that repeats the table, not to the one that defined it:
// CUR2.txt in system rather than the dictionary's CUR.txt, and B.txt rather than A.txt. Names
// match in any case, so "cur.db" clashes with "CUR.DB". The misfit row has the 7 characters of
// "TOOLONG" for a CUR_ID of size 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFolderTest,
    ::testing::Values(
        TBadFolder{"system table also in the dictionary",
                   {{"system/CUR2.txt", "table cur.db\nfield CUR_ID string 6\n"}}, "CUR2.txt", "also defined in"},
        TBadFolder{"dictionary source without fields", {{"dictionary/X.txt", "table X.DB\n"}}, "X.txt", "needs its fields"},
        TBadFolder{"rows for a table nobody defines",
                   {{"defdata/Engl/WHHD.txt", "table WHHD.DB\nrow\n  WH_NO = 1\n"}}, "WHHD.txt", "neither defined"},
        TBadFolder{"default data redefining a dictionary table",
                   {{"defdata/Engl/CUR.txt", "table CUR.DB\nfield CUR_ID string 6\n"}}, "CUR.txt", "defined again"},
        TBadFolder{"row that does not fit the dictionary's definition",
                   {{"defdata/Engl/CUR.txt", "table CUR.DB\nrow\n  CUR_ID = TOOLONG\n"}}, "CUR.txt", "does not fit"},
        TBadFolder{"table twice in one default data folder",
                   {{"defdata/Engl/A.txt", "table CUR.DB\n"}, {"defdata/Engl/B.txt", "table CUR.DB\n"}}, "B.txt",
                   "given twice"}));

// ---------------------------------------------------------------------------
// The repository's delivered data

class DeliveredDataTest : public ::testing::Test {
 protected:
  // Every source of data/ parses and validates; a fault names its file and line.
  static void SetUpTestSuite() {
    // The load runs once for the suite. If it throws, sources_ stays null and the message is kept,
    // so that each test can report the cause itself.
    try {
      sources_ = new TDataSources(ReadDataSources(NORVIK_DATA_DIR));
    } catch (const std::exception& e) {
      error_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete sources_;
    // Cleared so that a repeated run in the same process can't mistake the freed object for loaded
    // data if its own load fails.
    sources_ = nullptr;
  }

  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests and helpers may
    // dereference sources_ without a check of their own.
    if (sources_ == nullptr) FAIL() << error_;
  }

  // Returns a reference into sources_, valid until the suite is torn down. An unknown folder or
  // table throws, which fails the calling test, so callers have no null result to handle.
  static const TTableSource& Delivered(const std::string& Folder, const std::string& Name) {
    for (const TTableSource& table : sources_->DefData.at(Folder)) {
      if (SameName(table.Name, Name)) return table;
    }
    throw std::runtime_error(Name + " not delivered in " + Folder);
  }

  static const TTableSource& System(const std::string& Name) {
    for (const TTableSource& table : sources_->System) {
      if (SameName(table.Name, Name)) return table;
    }
    throw std::runtime_error(Name + " is no system source");
  }

  // A field that is absent and one that is blank both give an empty string; use Row.Find where the
  // difference matters.
  static std::string Value(const TRowSource& Row, const char* Field) {
    const std::string* value = Row.Find(Field);
    return value ? *value : std::string();
  }

  static TDataSources* sources_;
  static std::string error_;
};

TDataSources* DeliveredDataTest::sources_ = nullptr;
std::string DeliveredDataTest::error_;

TEST_F(DeliveredDataTest, EveryTableAndIndexTheProgramNamesIsDefined) {
  // Table and index names the program opens tables with; a later change
  // that adds a table or an index name to the code adds it here.
  const std::vector<std::pair<const char*, std::vector<const char*>>> used = {
      {"TABLES.DB", {"TableName"}},  {"FIELDS.DB", {"TableName"}},  {"INDEXES.DB", {"TableName"}},
      {"COMPANY.DB", {"byCompanyName"}},  {"Dic.db", {"byEnglish", "byENGLISH", "byEnglishAustralia"}},
      {"Users.db", {"Login_Name"}},  {"NorvikId.db", {}},  {"Access.db", {}},  {"Errors.db", {}},  {"ErrorLog.db", {}},
      {"SYSRSC.DB", {"byRscName"}},  {"AUDITLOG.DB", {}},  {"COACH.DB", {}},  {"LAYOUT.DB", {"bySection", "byOrder"}},
      {"ADDRESS.DB", {"byField1"}},  {"NAME.DB", {}},  {"DELHIST.DB", {}},
      {"CUSTOMER.DB", {"CUST_ID", "byCust_Name"}},  {"SHIPTO.DB", {"bySHIPTO_DESC"}},
      {"VENDOR.DB", {"VEND_ID", "byVend_Name", "byVend_No"}},  {"SALESMAN.DB", {"bySale_Name"}},  {"JOB.DB", {"byJOB_NO"}},
      {"INVENTOR.DB", {"byPART_NO", "byPART_TYPE"}},  {"WHDT.DB", {"cpWH_PART_ID", "cpWH_PART_NO", "INVENT_ID"}},
      {"ASMDT.DB", {"LINK_ID"}},  {"WHHD.DB", {"byWH_NO"}},  {"CUR.DB", {"byCUR_ID"}},
      {"ADJUST.DB", {"INVENT_ID", "byPart_no", "cpWH_PART_ID"}},  {"BUILDHD.DB", {}},  {"BUILDDT.DB", {"BUILDHD_ID"}},
      {"IRSHD.DB", {"cpYearMonth"}},  {"IRSDT.DB", {"IRSHD_ID"}},  {"GLCAT.DB", {"byGLCAT"}},  {"GLCHARTS.DB", {}},
      {"GLCHART.DB", {"byACCT_NO"}},  {"BUDGET.DB", {}},  {"JOURHD.DB", {}},  {"JOURDT.DB", {"byACCT_NO", "cpAcctNoDate"}},
      {"JOURHIHD.DB", {}},  {"JOURHIDT.DB", {"byACCT_NO"}},  {"JOURTMHD.DB", {"byJour_Temp_Name"}},  {"JOURTMDT.DB", {}},
      {"INVOHD.DB", {"CUST_ID", "INVO_NO", "IRS_NO", "byJOB_NO", "byCUST_NAME", "cpCust_Invohd", "cpCustDate", "cpSaleDate"}},
      {"INVODT.DB", {"byHistory", "cpWH_PART_ID", "cpInveDate", "INVENT_ID"}},  {"INVOHDLB.DB", {}},  {"INVODTLB.DB", {}},
      {"SOHD.DB", {"SO_NO"}},  {"SODT.DB", {"PART_NO", "cpWH_PART_ID"}},  {"SOHDLB.DB", {}},  {"SODTLB.DB", {}},
      {"REFUND.DB", {}},  {"TAX.DB", {"byTAX_CODE"}},
      {"RECEHD.DB", {"RECE_NO", "VEND_ID", "byVEND_NAME", "cpVendDate", "byJOB_NO", "cpVend_Recehd"}},
      {"RECEDT.DB", {"INVENT_ID", "cpWH_PART_ID", "cpInveDate"}},  {"POHD.DB", {"PO_NO", "byVEND_NAME"}},
      {"PODT.DB", {"cpWH_PART_ID"}},  {"POHDLB.DB", {"PO_NO", "byVEND_NAME"}},  {"PODTLB.DB", {"PART_NO", "INVENT_ID"}},
      {"RECEHDLB.DB", {"RECE_NO", "RECE_DATE"}},  {"RECEDTLB.DB", {"INVENT_ID"}},  {"EXPEDT.DB", {}},
      {"ARPHD.DB", {"cpCustDate"}},  {"ARPDT.DB", {"cpArphd_Arpdt", "ARPHD_ID", "INVOHD_ID"}},
      {"ARBATCH.DB", {"byArphd_Bat", "ARPHD_ID", "cpCASH_BANK"}},  {"APPHD.DB", {"cpVendDate", "byVEND_NAME"}},
      {"APPDT.DB", {"cpApphd_Appdt"}},  {"APBATCH.DB", {"byApphd_Bat", "cpCASH_BANK"}},  {"CHKHIST.DB", {}},
      {"BANK.DB", {"byBANK_NO", "byBANK_NAME"}},  {"DEPOSIT.DB", {"BANK_ID", "byTRAN_NO"}},  {"RECON.DB", {}},
      {"REPORT.DB", {"byNameType", "byFormField", "byRscName"}},  {"RPT_GPH.DB", {"byNameType", "byFormField", "byRSCName"}},
      {"LAYOUTTB.DB", {"byForm", "byFormComponent", "rptindex1", "rptindex2"}},  {"CATEGORY.DB", {"byCategory"}},
      {"CATE_GPH.DB", {}},  {"FMLAYOUT.DB", {"byFormComponent", "byFormCaption"}},
  };
  // Collects every missing name instead of stopping at the first, so one failed run shows the
  // whole list in the final comparison.
  std::string missing;
  for (const auto& [tableName, indexNames] : used) {
    // Definition covers the system tables as well as the dictionary, so the list above can mix
    // both kinds. An entry with an empty index list checks only that the table exists.
    const TTableSource* table = sources_->Definition(tableName);
    if (table == nullptr) {
      missing += std::string(" table ") + tableName;
      continue;
    }
    for (const char* indexName : indexNames) {
      // Dic.db is listed with both byEnglish and byENGLISH. One table can't define two index names
      // that differ only in case, so both must lead to the same index through a lookup that
      // ignores case.
      if (table->FindIndex(indexName) == nullptr) missing += std::string(" index ") + tableName + "/" + indexName;
    }
  }
  EXPECT_EQ(missing, "");
}

TEST_F(DeliveredDataTest, SystemTablesStayOutOfTheDictionary) {
  for (const char* name : {"COMPANY.DB", "Users.db", "Dic.db", "Errors.db", "Access.db", "NorvikId.db",
                           "TABLES.DB", "FIELDS.DB", "INDEXES.DB"}) {
    // System throws when the table is absent, so this is the check that each one is delivered as a
    // system source; the next line checks that the dictionary doesn't have it as well.
    EXPECT_NO_THROW(System(name)) << name;
    for (const TTableSource& table : sources_->Dictionary) EXPECT_FALSE(SameName(table.Name, name)) << name;
  }
  for (const TTableSource& table : sources_->Dictionary) {
    // Only names whose first three characters are "ID." match, such as ID.DB. The seeder uses the
    // same test to copy those files into a company's ID folder.
    EXPECT_FALSE(SameName(table.Name.substr(0, 3), "ID.")) << "the counters come from the default data";
  }
}

TEST_F(DeliveredDataTest, EveryCounterTheProgramNamesHasARow) {
  const TTableSource& ids = Delivered("Common", "ID.DB");
  // The first index is the primary one, so this requires the counters to be keyed by their name.
  ASSERT_EQ(ids.Indexes.at(0).Fields.at(0), "ID_NAME");
  checks::ExpectEveryCounter(checks::RowsOf(ids), "ID.DB source");

  const TTableSource& userIds = System("NorvikId.db");
  ASSERT_EQ(userIds.Rows.size(), 1u);
  EXPECT_EQ(Value(userIds.Rows[0], "ID_NAME"), "USER_ID");
}

TEST_F(DeliveredDataTest, EveryAccountSettingNamesADetailAccountOfTheMinimalChart) {
  // The new-company wizard looks every default account up among the detail
  // accounts; without a sample chart the company gets the minimal one.
  checks::TTableRows minimal;
  for (const checks::TRowTexts& row : checks::RowsOf(Delivered("Engl", "GLCHARTS.DB"))) {
    // Selects by the same mark as the seeder's MinimalChartRows, which fills GLCHART.DB from these
    // rows when a folder delivers GLCHARTS.DB without a chart of its own. The two conditions have
    // to stay alike, or this test would check a chart that no company gets.
    if (SameName(checks::Value(row, "Default"), "Y")) minimal.push_back(row);
  }
  checks::ExpectEveryAccountInChart(checks::RowsOf(Delivered("Engl", "SYSRSC.DB")),
                                    checks::RowsOf(Delivered("Engl", "GLCAT.DB")), minimal, "minimal chart");
}

TEST_F(DeliveredDataTest, EveryChartAccountIsClassedByItsFirstDigit) {
  // The class digit picks the chart's tab, whose caption the account carries.
  const char* const classes[] = {"Assets",   "Liabilities",  "Equity",         "Revenues",  "Cost",
                                 "Expenses", "Other Income", "Other Expenses", "Income Tax"};
  for (const TRowSource& row : Delivered("Engl", "GLCHARTS.DB").Rows) {
    const std::string number = Value(row, "ACCT_NO");
    ASSERT_FALSE(number.empty());
    // A fatal check, because the next line uses the digit as an array index: '1' to '9' map to 0
    // to 8, the nine captions. An account starting with 4 gives index 3, "Revenues".
    ASSERT_TRUE(number[0] >= '1' && number[0] <= '9') << number;
    EXPECT_EQ(Value(row, "ACCT_TYPE"), classes[number[0] - '1']) << number;
    const bool summary = Value(row, "ACCT_FLAG") == "S";
    EXPECT_TRUE(summary || Value(row, "ACCT_FLAG") == "D") << number;
    // Compares two truth values, so it holds in both directions: an account of level 1 has no
    // SUMM_ACCT, and an account of another level must name one.
    EXPECT_EQ(Value(row, "ACCT_LEVE") == "1", Value(row, "SUMM_ACCT").empty()) << number;
  }
}

TEST_F(DeliveredDataTest, TheFirstCompanyOpensWithItsHomeCurrency) {
  const TTableSource& companies = System("COMPANY.DB");
  ASSERT_EQ(companies.Rows.size(), 1u);
  const TRowSource& company = companies.Rows[0];
  EXPECT_EQ(Value(company, "StartUp"), "True");
  std::set<std::string> currencies;
  for (const TRowSource& row : Delivered("Engl", "CUR.DB").Rows) currencies.insert(Value(row, "CUR_ID"));
  // The currency is looked up in the same Engl folder whose files the seeder copies into a company
  // of that language. The comparison is exact, including letter case.
  EXPECT_TRUE(currencies.count(Value(company, "HOME_CUR_ID")));
  EXPECT_FALSE(Delivered("Engl", "WHHD.DB").Rows.empty());
}

TEST_F(DeliveredDataTest, SettingsWhoseBlankDefaultDoesNotSuitANewCompanyHaveRows) {
  // The at(0) call throws if COMPANY.DB has no row, which fails the test before any setting is
  // checked.
  checks::ExpectSettingsRows(checks::RowsOf(Delivered("Engl", "SYSRSC.DB")), checks::RowsOf(System("COMPANY.DB")).at(0),
                           checks::RowsOf(Delivered("Engl", "WHHD.DB")), "SYSRSC.DB source");
}

// The definition as the dictionary rows would carry it.
std::string Describe(const TTableSource& Table) {
  std::string text;
  for (const TFieldSource& f : Table.Fields) {
    // The type is written as its number, the form that the FIELDS.DB rows carry. Rows and source
    // places are left out, so only a change of definition alters the text; the order of the fields
    // counts.
    text += f.Name + " " + std::to_string(static_cast<int>(f.Type)) + " " + std::to_string(f.Size) + "\n";
  }
  for (const TIndexSource& i : Table.Indexes) text += i.Name + " " + i.FieldsText + " " + i.OptionsText + "\n";
  return text;
}

TEST_F(DeliveredDataTest, AFieldAddedToOneSourceChangesThatTableOnly) {
  test::TempDir dir;
  // The field is added to a copy under the temporary folder, so the delivered sources and the
  // shared sources_ stay as they were and serve as the "before" side.
  const std::filesystem::path root = checks::CopyWithAddedWarehouseField(NORVIK_DATA_DIR, dir.path());

  const TDataSources changed = ReadDataSources(root);
  // Together with the lookup of every earlier table below, the equal count shows that no
  // dictionary table was added or lost.
  ASSERT_EQ(changed.Dictionary.size(), sources_->Dictionary.size());
  for (const auto* group : {&sources_->Dictionary, &sources_->System}) {
    for (const TTableSource& before : *group) {
      const TTableSource* after = changed.Definition(before.Name);
      ASSERT_NE(after, nullptr) << before.Name;
      if (!SameName(before.Name, "WHHD.DB")) {
        EXPECT_EQ(Describe(*after), Describe(before)) << before.Name;
        continue;
      }
      // Fatal, so that the two checks on the last field run only when exactly one was added. The
      // new field has to come at the end, after all the earlier ones.
      ASSERT_EQ(after->Fields.size(), before.Fields.size() + 1);
      EXPECT_EQ(after->Fields.back().Name, "WH_EMAIL");
      EXPECT_EQ(after->Fields.back().Size, 40);
    }
  }
}

TEST_F(DeliveredDataTest, TheManagerNeedsNoPasswordAndHoldsEveryRight) {
  const TTableSource& users = System("Users.db");
  ASSERT_EQ(users.Rows.size(), 1u);
  EXPECT_EQ(Value(users.Rows[0], "User_Id"), "100001");
  EXPECT_EQ(Value(users.Rows[0], "Password"), "");
  for (const char* rights : {"AccessRights", "ModifyRights", "DeleteRights", "AddRights"}) {
    // Only presence is checked here, not the content of the rights text, so the coding of the
    // rights can change without touching this test.
    EXPECT_FALSE(Value(users.Rows[0], rights).empty()) << rights;
  }
  for (const TRowSource& row : Delivered("Engl", "SYSRSC.DB").Rows) {
    if (Value(row, "RscName") == "PasswordRequired") {
      EXPECT_EQ(Value(row, "RscBinary"), "No");
    }
  }
}

}  // namespace
}  // namespace norvik::seed
