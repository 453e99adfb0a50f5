// A new company, made by the new-company routine from the delivered data, has
// the books' tables with the keys and named indexes the masters, the ledger
// and the documents open them by; a document's lines are found by the
// header's key alone; the party and item indexes list the newest rows first;
// the posting error log is the company's own; and every counter these
// subsystems draw from hands out a number.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "common/counters.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/core/date_time.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "platform/data/index_defs.h"
#include "seeded_root.h"
#include "shell/company_rules.h"
#include "shell/data_root.h"

namespace norvik::test {
namespace {

namespace fs = std::filesystem;

// Builds company "05" under the seeded root before a test body runs, then opens its tables by
// resolved path and checks how they behave. One test walks a static list of expected keys and
// indexes, others post rows of their own and read them back through an index or a partial key. The
// tests share the fixture's folder helpers but no rows, since the fixture is constructed again for
// each test. Within a test, a table has to be opened through the fixture before an index, range or
// search is used on it.
constexpr const char* kNewCompany = "05";

// SeededRootTest is constructed before this class, so Root() can already be used in the
// constructor below. The company therefore exists by the time a test body starts, and test bodies
// don't create it themselves.
class CompanySchemaTest : public SeededRootTest {
 protected:
  // The routine takes the root as text ending in a separator, while Root() is a path without one,
  // so the slash is added here. An exception thrown by it is reported by Google Test as a failure
  // of the test, whose body then doesn't run.
  CompanySchemaTest() { upCreateCompanyFolder(Root().string() + "/", kNewCompany, {}); }

  fs::path NewCompany() const { return Root() / kNewCompany; }

  // Opens a table of the new company (its ID folder for "ID." names).
  void Open(TTesselTable& Table, const std::string& Name) const {
    // rfind with position 0 is a prefix test: "ID.DB" leads to 05/ID/ID.DB, while "INVOHD.DB"
    // leads to 05/INVOHD.DB. The dot belongs to the prefix, so a table whose name merely starts
    // with the letters ID stays in the company folder. The comparison is case-sensitive.
    const fs::path folder = Name.rfind("ID.", 0) == 0 ? NewCompany() / "ID" : NewCompany();
    // The list spells names in its own case, which need not be the case on disk. A name that
    // matches nothing comes back as written, so a missing table shows up when it is opened and not
    // at this step.
    Table.SetTableName(ufResolveName((folder / Name).string()));
    Table.Open();
  }
};

// True when the index's fields are Fields or begin with them.
bool Covers(const TIndexDef& Index, const std::string& Fields) {
  // Both sides are upper-cased because callers and tables may spell the same field differently,
  // such as JourHd_Id and JOURHD_ID.
  const std::string have = UpperCase(Index.Fields());
  const std::string want = UpperCase(Fields);
  // The added ";" makes the match end at a field boundary. "CUST_ID" is covered by
  // "CUST_ID;INVO_DATE" but would not be by "CUST_ID2;INVO_DATE". Field order counts too:
  // "WHHD_ID;INVENT_ID" does not cover "INVENT_ID;WHHD_ID".
  return have == want || have.rfind(want + ";", 0) == 0;
}

// Fields is compared as a prefix, so an index may carry further fields after these and still pass.
struct TNamedIndex {
  const char* Name;
  const char* Fields;
};

// An empty Indexes list means that just the primary key of the table is checked.
struct TTableSchema {
  const char* Table;
  const char* Key;  // the fields the primary index begins with
  std::vector<TNamedIndex> Indexes;
};

// The key and the named indexes the forms and rules ask for.
const std::vector<TTableSchema>& BooksSchema() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. To cover a further table, add a row here; the loop in the test below needs no
  // change.
  static const std::vector<TTableSchema> schema = {
      {"CUSTOMER.DB", "CUST_ID",
       {{"CUST_ID", "CUST_ID"}, {"byCust_Name", "CUST_NAME"}, {"byCust_No", "CUST_NO"},
        {"byCust_cont1", "CUST_CONT1"}, {"CUST_PHON1", "CUST_PHON1"}, {"CUST_TYPE", "CUST_TYPE"}}},
      {"SHIPTO.DB", "SHIPTO_ID", {{"bySHIPTO_DESC", "SHIPTO_DESC"}, {"CUST_ID", "CUST_ID"}}},
      {"VENDOR.DB", "VEND_ID",
       {{"VEND_ID", "VEND_ID"}, {"byVend_Name", "VEND_NAME"}, {"byVend_no", "VEND_NO"},
        {"byVend_cont1", "VEND_CONT1"}, {"VEND_PHON1", "VEND_PHON1"}, {"VEND_TYPE", "VEND_TYPE"}}},
      {"SALESMAN.DB", "SALE_ID", {{"bySale_Name", "SALE_NAME"}}},
      {"JOB.DB", "JOB_ID", {{"byJOB_NO", "JOB_NO"}}},
      {"INVENTOR.DB", "INVENT_ID",
       {{"byPART_NO", "PART_NO"}, {"byPART_TYPE", "PART_TYPE"}, {"byPart_spec", "PART_SPEC"},
        {"Vend_Part", "VEND_PART"}, {"byGLCAT", "GLCAT"}}},
      {"WHDT.DB", "WHDT_ID",
       {{"cpWH_PART_ID", "INVENT_ID;WHHD_ID"}, {"cpWH_PART_NO", "WH_NO;PART_NO"}, {"INVENT_ID", "INVENT_ID"}}},
      {"ASMDT.DB", "ASMDT_ID", {{"LINK_ID", "LINK_ID"}}},
      {"WHHD.DB", "WHHD_ID", {{"byWH_NO", "WH_NO"}}},
      {"CUR.DB", "CUR_ID", {{"byCUR_ID", "CUR_ID"}}},
      {"ADJUST.DB", "ADJ_ID",
       {{"INVENT_ID", "INVENT_ID"}, {"cpWH_PART_ID", "INVENT_ID;WHHD_ID"}, {"byPart_no", "PART_NO"}}},
      {"BUILDHD.DB", "BUILDHD_ID", {}},
      {"BUILDDT.DB", "BUILDDT_ID", {{"BUILDHD_ID", "BUILDHD_ID"}}},
      {"IRSHD.DB", "IRSHD_ID", {{"cpYearMonth", "YEAR;MONTH"}}},
      {"IRSDT.DB", "IRSDT_ID", {{"IRSHD_ID", "IRSHD_ID"}}},
      {"JOURHD.DB", "JOURHD_ID", {{"Jour_No", "JOUR_NO"}, {"Jour_Date", "JOUR_DATE"}, {"byJOUR_DATE", "JOUR_DATE"}}},
      {"JOURDT.DB", "JOURHD_ID;JOURDT_ID",
       {{"byACCT_NO", "ACCT_NO"}, {"JourHd_Id", "JOURHD_ID"}, {"cpAcctNoDate", "ACCT_NO;JOUR_DATE"}}},
      {"JOURHIHD.DB", "JOURHD_ID", {{"Jour_No", "JOUR_NO"}, {"Jour_Date", "JOUR_DATE"}, {"byJOUR_DATE", "JOUR_DATE"}}},
      {"JOURHIDT.DB", "JOURHD_ID;JOURDT_ID",
       {{"byACCT_NO", "ACCT_NO"}, {"JourHd_Id", "JOURHD_ID"}, {"cpAcctNoDate", "ACCT_NO;JOUR_DATE"}}},
      {"GLCHART.DB", "GLCHART_ID", {{"byACCT_NO", "ACCT_NO"}}},
      {"BUDGET.DB", "ACCT_NO;YEAR;MONTH", {}},
      {"JOURTMHD.DB", "JOURHD_ID", {{"byJour_Temp_Name", "JOUR_TEMP_NAME"}}},
      {"JOURTMDT.DB", "JOURHD_ID;JOURDT_ID", {}},
      {"INVOHD.DB", "INVOHD_ID",
       {{"INVO_NO", "INVO_NO"}, {"IRS_NO", "IRS_NO"}, {"byJOB_NO", "JOB_NO"}, {"CUST_ID", "CUST_ID"},
        {"cpCustDate", "CUST_ID;INVO_DATE"}, {"cpSaleDate", "SALE_ID;INVO_DATE"}, {"cpCust_Invohd", "CUST_ID;INVOHD_ID"}}},
      {"INVODT.DB", "INVOHD_ID;INVODT_ID",
       {{"byHistory", "CUST_ID;PART_NO;INVO_DATE"}, {"cpInveDate", "INVENT_ID;INVO_DATE"},
        {"cpWH_PART_ID", "INVENT_ID;WHHD_ID"}, {"INVOHD_ID", "INVOHD_ID"}}},
      {"SOHD.DB", "SOHD_ID", {{"SO_NO", "SO_NO"}, {"cpCustDate", "CUST_ID;SO_DATE"}, {"CUST_ID", "CUST_ID"}}},
      {"SODT.DB", "SOHD_ID;SODT_ID", {{"cpWH_PART_ID", "INVENT_ID;WHHD_ID"}, {"CUST_ID", "CUST_ID"}}},
      {"SOHDLB.DB", "SOHD_ID", {{"SO_NO", "SO_NO"}, {"cpCustDate", "CUST_ID;SO_DATE"}, {"CUST_ID", "CUST_ID"}}},
      {"SODTLB.DB", "SOHD_ID;SODT_ID", {{"cpWH_PART_ID", "INVENT_ID;WHHD_ID"}, {"CUST_ID", "CUST_ID"}}},
      {"INVOHDLB.DB", "INVOHD_ID",
       {{"INVO_NO", "INVO_NO"}, {"CUST_ID", "CUST_ID"}, {"cpCustDate", "CUST_ID;INVO_DATE"}}},
      {"INVODTLB.DB", "INVOHD_ID;INVODT_ID",
       {{"byHistory", "CUST_ID;PART_NO;INVO_DATE"}, {"cpInveDate", "INVENT_ID;INVO_DATE"},
        {"cpWH_PART_ID", "INVENT_ID;WHHD_ID"}, {"INVOHD_ID", "INVOHD_ID"}}},
      {"REFUND.DB", "ARPHD_ID", {}},
      {"TAX.DB", "TAX_CODE", {{"byTAX_CODE", "TAX_CODE"}}},
      {"RECEHD.DB", "RECEHD_ID",
       {{"RECE_NO", "RECE_NO"}, {"VEND_ID", "VEND_ID"}, {"byVEND_NAME", "VEND_NAME"},
        {"cpVendDate", "VEND_ID;RECE_DATE"}, {"byJOB_NO", "JOB_NO"}, {"cpVend_Recehd", "VEND_ID;RECEHD_ID"},
        {"APPHD_ID", "APPHD_ID"}}},
      {"RECEDT.DB", "RECEHD_ID;RECEDT_ID",
       {{"INVENT_ID", "INVENT_ID"}, {"cpWH_PART_ID", "INVENT_ID;WHHD_ID"}, {"cpInveDate", "INVENT_ID;RECE_DATE"}}},
      {"POHD.DB", "POHD_ID", {{"PO_NO", "PO_NO"}, {"byVEND_NAME", "VEND_NAME"}, {"cpVendDate", "VEND_ID;PO_DATE"}}},
      {"PODT.DB", "POHD_ID;PODT_ID", {{"cpWH_PART_ID", "INVENT_ID;WHHD_ID"}, {"VEND_ID", "VEND_ID"}}},
      {"POHDLB.DB", "POHD_ID", {{"PO_NO", "PO_NO"}, {"byVEND_NAME", "VEND_NAME"}}},
      {"PODTLB.DB", "POHD_ID;PODT_ID", {{"PART_NO", "PART_NO"}, {"INVENT_ID", "INVENT_ID"}}},
      {"RECEHDLB.DB", "RECEHD_ID", {{"RECE_NO", "RECE_NO"}, {"RECE_DATE", "RECE_DATE"}}},
      {"RECEDTLB.DB", "RECEHD_ID;RECEDT_ID", {{"INVENT_ID", "INVENT_ID"}}},
      {"EXPEDT.DB", "EXPEDT_ID", {{"RECEHD_ID", "RECEHD_ID"}, {"byJOB_NO", "JOB_NO"}}},
      // Read or written here, specified with the other subsystems.
      {"SYSRSC.DB", "RSCNAME", {{"byRscName", "RSCNAME"}}},
      {"GLCAT.DB", "GLCAT_ID", {{"byGLCAT", "GLCAT"}}},
      {"DELHIST.DB", "JOURHD_ID", {}},
      {"ErrorLog.DB", "MODULE;FIELDNAME;VALUE", {}},
      {"ARPHD.DB", "ARPHD_ID", {{"CUST_ID", "CUST_ID"}, {"cpCustDate", "CUST_ID;PAID_DATE"}}},
      {"ARPDT.DB", "ARPDT_ID", {{"CUST_ID", "CUST_ID"}, {"INVOHD_ID", "INVOHD_ID"}}},
      {"APPHD.DB", "APPHD_ID", {{"VEND_ID", "VEND_ID"}, {"cpVendDate", "VEND_ID;PAID_DATE"}}},
      {"APPDT.DB", "APPDT_ID", {{"VEND_ID", "VEND_ID"}, {"RECEHD_ID", "RECEHD_ID"}}},
      {"BANK.DB", "BANK_ID", {{"byBANK_NO", "BANK_NO"}}},
  };
  return schema;
}

// Key and index mismatches are EXPECT failures, so one run can report several of them. The ASSERT
// checks end the whole test, leaving the tables after the failing one unchecked.
TEST_F(CompanySchemaTest, EveryTableHasItsKeyAndNamedIndexes) {
  for (const TTableSchema& expected : BooksSchema()) {
    // Puts the table name into failure messages raised in this pass of the loop, which would
    // otherwise not say which table was meant.
    SCOPED_TRACE(expected.Table);
    TTesselTable table(nullptr);
    ASSERT_NO_THROW(Open(table, expected.Table));
    TIndexDefs& indexes = table.IndexDefs();
    // Guards the use of indexes[0] below, which needs at least one definition.
    ASSERT_GT(indexes.Count(), 0);
    // The primary index is expected at position 0, and the key check that follows relies on that
    // place. For "JOURHD_ID;JOURDT_ID" the primary index has to begin with both fields in that
    // order, which is what makes a search by header key possible.
    EXPECT_TRUE(indexes[0].Options().Contains(ixPrimary));
    EXPECT_TRUE(Covers(indexes[0], expected.Key)) << "primary index on " << indexes[0].Fields();
    for (const TNamedIndex& index : expected.Indexes) {
      const int at = indexes.IndexOf(index.Name);
      // A missing index gives a negative position, which must not be used as a subscript. The
      // failure is recorded and the loop goes on, so the other indexes of the table are still
      // checked.
      if (at < 0) {
        ADD_FAILURE() << "no index " << index.Name;
        continue;
      }
      EXPECT_TRUE(Covers(indexes[at], index.Fields)) << index.Name << " on " << indexes[at].Fields();
      // Every named index can be selected.
      EXPECT_NO_THROW(table.SetIndexName(index.Name)) << index.Name;
    }
    table.Close();
  }
}

// The log's primary key is MODULE;FIELDNAME;VALUE, so a problem is identified by those three
// fields and the message text plays no part in it.
TEST_F(CompanySchemaTest, TheErrorLogIsTheCompanysAndKeepsOneRowPerProblem) {
  EXPECT_TRUE(fs::exists(NewCompany() / "ErrorLog.DAT"));
  // Looks at the stem in upper case, so a shared copy of the log is noticed whatever its extension
  // or letter case.
  for (const auto& entry : fs::directory_iterator(Root() / "SysData")) {
    EXPECT_NE(UpperCase(entry.path().stem().string()), "ERRORLOG") << entry.path();
  }
  TTesselTable log(nullptr);
  Open(log, "ErrorLog.DB");
  // Module, FieldName and Value are fixed here and the message alone varies, so two calls produce
  // the same key. If Post throws, the appended row is still pending when the lambda is left.
  const auto add = [&](const char* Message) {
    log.Append();
    log.FieldByName("Module")->SetAsString("Setup");
    log.FieldByName("FieldName")->SetAsString("Cash Account");
    log.FieldByName("Value")->SetAsString("1110");
    log.FieldByName("Message")->SetAsString(Message);
    log.FieldByName("Fixed")->SetAsBoolean(false);
    log.Post();
  };
  add("Account not found");
  // Same key as the first row with a different message, so the second post has to be refused.
  EXPECT_ANY_THROW(add("Account not found again"));
  // Drops the refused row that is still being entered, so the count below is taken with the table
  // back in browse state.
  log.Cancel();
  EXPECT_EQ(log.RecordCount(), 1);
}

// Appends a row with the given texts.
void AppendTexts(TTesselTable& Table, const std::vector<std::pair<std::string, std::string>>& Texts) {
  // Values are set as text and posted at once. A key conflict would therefore surface in the call
  // that causes it.
  Table.Append();
  for (const auto& [field, text] : Texts) Table.FieldByName(field)->SetAsString(text);
  Table.Post();
}

// The line tables have a two-field primary key, header then line. Both the search and the range
// supply just the header value, so they depend on that field coming first in the key.
TEST_F(CompanySchemaTest, LinesAreFoundByTheHeaderKeyAlone) {
  const struct {
    const char* Table;
    const char* HeaderKey;
    const char* LineKey;
  } lines[] = {{"JOURDT.DB", "JourHd_Id", "JourDt_Id"},     {"JOURHIDT.DB", "JourHd_Id", "JourDt_Id"},
               {"JOURTMDT.DB", "JourHd_Id", "JourDt_Id"},   {"INVODT.DB", "INVOHD_ID", "INVODT_ID"},
               {"INVODTLB.DB", "INVOHD_ID", "INVODT_ID"},   {"SODT.DB", "SOHD_ID", "SODT_ID"},
               {"SODTLB.DB", "SOHD_ID", "SODT_ID"},         {"RECEDT.DB", "RECEHD_ID", "RECEDT_ID"},
               {"RECEDTLB.DB", "RECEHD_ID", "RECEDT_ID"},   {"PODT.DB", "POHD_ID", "PODT_ID"},
               {"PODTLB.DB", "POHD_ID", "PODT_ID"}};
  for (const auto& line : lines) {
    SCOPED_TRACE(line.Table);
    TTesselTable table(nullptr);
    Open(table, line.Table);
    // Line keys interleave the headers, as a shared counter hands them out.
    const char* const headers[] = {"10002", "10001", "10002", "10003", "10001", "10002"};
    // Line numbers run on across headers instead of restarting for each. Header 10002 stands at
    // positions 1, 3 and 6 of the list, so its lines get 10001, 10003 and 10006, the values
    // expected at the end.
    int lineNo = 10001;
    for (const char* header : headers) {
      AppendTexts(table, {{line.HeaderKey, header}, {line.LineKey, std::to_string(lineNo++)}});
    }
    table.SetIndexName("");
    // One value is given for a two-field key, so the match is made on the leading field. ASSERT
    // stops here because the range check has no meaning if the header can't be found.
    ASSERT_TRUE(table.FindKey({Variant(std::string("10002"))}));
    // Lower and upper bound are the same partial key, which takes in the lines of that header
    // whatever their line key.
    table.SetRange({Variant(std::string("10002"))}, {Variant(std::string("10002"))});
    std::vector<std::string> found;
    // First comes after the range is set, so the walk starts at the first row inside it. Values
    // are trimmed before comparing, so padding in a key field makes no difference.
    for (table.First(); !table.Eof(); table.Next()) {
      EXPECT_EQ(Trim(table.FieldByName(line.HeaderKey)->AsString()), "10002");
      found.push_back(Trim(table.FieldByName(line.LineKey)->AsString()));
    }
    // In the order they were entered.
    EXPECT_EQ(found, (std::vector<std::string>{"10001", "10003", "10006"}));
    table.Close();
  }
}

// Rows are entered out of date order under two parties, then read through the index under test. An
// ascending date would give 1, 5, 20 and entry order 5, 20, 1, so neither can pass for the
// expected 20, 5, 1.
TEST_F(CompanySchemaTest, PartyAndItemIndexesListTheNewestRowFirst) {
  const struct {
    const char* Table;
    const char* Index;
    std::vector<const char*> Party;  // the leading fields
    const char* Date;
    const char* Key;
    const char* Header;  // the header key of a line table, else ""
  } cases[] = {
      {"INVOHD.DB", "cpCustDate", {"CUST_ID"}, "INVO_DATE", "INVOHD_ID", ""},
      {"INVOHD.DB", "cpSaleDate", {"SALE_ID"}, "INVO_DATE", "INVOHD_ID", ""},
      {"SOHD.DB", "cpCustDate", {"CUST_ID"}, "SO_DATE", "SOHD_ID", ""},
      {"RECEHD.DB", "cpVendDate", {"VEND_ID"}, "RECE_DATE", "RECEHD_ID", ""},
      {"POHD.DB", "cpVendDate", {"VEND_ID"}, "PO_DATE", "POHD_ID", ""},
      {"ARPHD.DB", "cpCustDate", {"CUST_ID"}, "PAID_DATE", "ARPHD_ID", ""},
      {"APPHD.DB", "cpVendDate", {"VEND_ID"}, "PAID_DATE", "APPHD_ID", ""},
      {"INVODT.DB", "cpInveDate", {"INVENT_ID"}, "INVO_DATE", "INVODT_ID", "INVOHD_ID"},
      {"INVODT.DB", "byHistory", {"CUST_ID", "PART_NO"}, "INVO_DATE", "INVODT_ID", "INVOHD_ID"},
      {"RECEDT.DB", "cpInveDate", {"INVENT_ID"}, "RECE_DATE", "RECEDT_ID", "RECEHD_ID"},
  };
  // A TDateTime counts in days, so adding a whole number to this base moves the date by that many
  // days.
  const TDateTime march = EncodeDate(2026, 3, 1);
  int key = 10001;  // one run of keys, as a table appears in two cases
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Table) + " " + c.Index);
    TTesselTable table(nullptr);
    Open(table, c.Table);
    table.SetIndexName("");
    // The loop has no Next because Delete moves on to the following row; a Next here would skip
    // rows. Emptying matters because INVOHD.DB and INVODT.DB come up twice and would still hold
    // the previous case's rows.
    for (table.First(); !table.Eof();) table.Delete();
    // Party "A" on three days entered out of order, party "B" in between.
    const struct {
      const char* Party;
      int Day;
    } rows[] = {{"A", 5}, {"B", 9}, {"A", 20}, {"A", 1}, {"B", 2}};
    for (const auto& row : rows) {
      table.Append();
      // With two leading fields, as in byHistory, both get the same text, so party "A" means
      // CUST_ID "A" and PART_NO "A".
      for (const char* field : c.Party) table.FieldByName(field)->SetAsString(row.Party);
      // Day 1 is the base date itself, hence the - 1: day 20 is stored as 1 March plus 19, which
      // is 20 March.
      table.FieldByName(c.Date)->SetAsDateTime(march + row.Day - 1);
      // The counter isn't reset between cases: the first uses 10001 to 10005, the second 10006 to
      // 10010.
      table.FieldByName(c.Key)->SetAsString(std::to_string(key++));
      // Line tables need a header value as the first part of their key. It can be the same for all
      // rows, since the line key already makes them distinct.
      if (*c.Header != '\0') table.FieldByName(c.Header)->SetAsString("10001");
      table.Post();
    }
    table.SetIndexName(c.Index);
    // One value per leading field, so byHistory gets two and the others one. The date is left out
    // of the bounds, which lets the range span all dates of the party.
    std::vector<Variant> party(c.Party.size(), Variant(std::string("A")));
    table.SetRange(party, party);
    std::vector<int> days;
    for (table.First(); !table.Eof(); table.Next()) {
      // Undoes the offset used when the row was stored: 20 March minus 1 March is 19, plus 1 gives
      // day 20.
      days.push_back(static_cast<int>(table.FieldByName(c.Date)->AsDateTime() - march) + 1);
    }
    EXPECT_EQ(days, (std::vector<int>{20, 5, 1}));
    // The first row of a party is its newest (the last price, the latest document).
    table.CancelRange();
    // The range is lifted first, so this search runs over both parties. Given the party without a
    // date, it has to land on the first match in index order, here day 20.
    ASSERT_TRUE(table.FindKey(party));
    EXPECT_EQ(static_cast<int>(table.FieldByName(c.Date)->AsDateTime() - march) + 1, 20);
    table.Close();
  }
}

TEST_F(CompanySchemaTest, EveryCounterOfTheBooksHandsOutANumber) {
  // As the forms name them; the counter table keeps keys upper-cased.
  const char* const counters[] = {
      "cust_id",     "vend_id",     "sale_id",   "JOB_ID",      "Invent_Id",   "WHDT_ID",     "ASMDT_ID",
      "WHHD_ID",     "SHIPTO_ID",   "GLCHART_ID", "JOURHD_ID",  "JOURDT_ID",   "Jour_no",     "BUILDHD_ID",
      "BUILDDT_ID",  "IRSHD_ID",    "IRSDT_ID",  "INVOHD_ID",   "INVODT_ID",   "Invo_No",     "Credit_No",
      "PQHD_ID",     "PQDT_ID",     "PQ_NO",     "SO_NO",       "SODT_ID",     "SOHDLB_ID",   "SODTLB_ID",
      "LEND_NO",     "INVOHDLB_ID", "INVODTLB_ID", "RLEND_NO",  "RECEHD_ID",   "RECEDT_ID",   "Rece_no",
      "Debit_No",    "Ref_no",      "POHD_ID",   "PODT_ID",     "PO_NO",       "POHDLB_ID",   "PODTLB_ID",
      "BORROW_NO",   "RECEHDLB_ID", "RECEDTLB_ID", "RBORROW_NO", "ARPHD_ID",   "ARPDT_ID",    "PAID_NO",
      "AppHD_ID",    "AppDT_ID",    "LOG_ID",    "GLCAT_ID",
  };
  // Opened once to set the resolved file name and to show that the table can be opened, then
  // closed. The calls below pass this closed table, which keeps its name.
  TTesselTable ids(nullptr);
  Open(ids, "ID.DB");
  ids.Close();
  for (const char* counter : counters) {
    SCOPED_TRACE(counter);
    std::string first, second;
    ASSERT_NO_THROW(first = ufGetNextNo(ids, counter));
    // Drawn twice, because a single number would not show that the counter moves on. The two have
    // to differ, but no step size or direction is required.
    ASSERT_NO_THROW(second = ufGetNextNo(ids, counter));
    EXPECT_FALSE(first.empty());
    // all_of is true for an empty string, which is why emptiness is checked separately above. The
    // unsigned char parameter keeps isdigit within its defined range for bytes above 127.
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](unsigned char c) { return std::isdigit(c); })) << first;
    EXPECT_NE(first, second);
  }
  // A counter the company lacks is an error, never an empty key.
  EXPECT_ANY_THROW(ufGetNextNo(ids, "NO_SUCH_COUNTER"));
}

}  // namespace
}  // namespace norvik::test
