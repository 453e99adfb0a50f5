// What the analysis reports rely on of the engine, checked on the fixture
// company: the tie order of a work table's descending index, work tables in
// the id database, and the SQL the reports write (two result columns of one
// name, extract ... as in ORDER BY and in the dataset filter, desc, aliases
// and unqualified columns over joins, the literal true, comparisons with ''
// and 0).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "reports/common/work_tables.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

using Texts = std::vector<std::string>;

// The tests write a few documents, send the engine SQL in the style of the reports and compare
// whole columns as text. Column and Run carry that pattern: Run opens a query on the company
// database, Column walks the rows that its filter lets through.
class AnalysisEngineServicesTest : public ::testing::Test {
 protected:
  // Three sales documents: March and January 2026 and March 2025, each with
  // one line whose own Tran_Type reads "LINE".
  void WriteSales() {
    rows_.Customer("C00002", "C002", "Second Customer");
    // The three rows are chosen to separate the queries below: two share the month but not the
    // year, two share the year but not the month, and S-2 alone has both a region and a zero
    // amount.
    const struct {
      const char* No;
      TDateTime Date;
      const char* Customer;
      const char* Region;
      double Amount;
    } docs[] = {{"S-1", EncodeDate(2026, 3, 10), "C00002", "", 100},
                {"S-2", EncodeDate(2026, 1, 5), "C00002", "NORTH", 0},
                {"S-3", EncodeDate(2025, 3, 20), "C00002", "", 30}};
    for (const auto& d : docs) {
      TDocRowSet doc;
      doc.No = d.No;
      doc.Date = d.Date;
      doc.PartyId = d.Customer;
      doc.Region = d.Region;
      doc.SubTotal = Currency::FromDouble(d.Amount);
      TDocLineRow line;
      line.PartNo = fixture::kStockItem;
      line.Qty = 1;
      // The line's type differs from the header's, which shows which of two columns of the same
      // name a query reads.
      line.Extra = {{"TRAN_TYPE", Variant("LINE")}};
      doc.Lines.push_back(line);
      rows_.Document(TDocKind::Sales, doc);
    }
  }

  // The values of Field over the query's rows (its filter applying).
  static Texts Column(TTesselQuery& Query, const char* Field) {
    Texts values;
    // First() goes back to the start, so the same open query can be read column by column and
    // again after its filter has changed.
    for (Query.First(); !Query.Eof(); Query.Next()) values.push_back(Query.FieldByName(Field)->AsString());
    return values;
  }

  // The lines are appended to the query's SQL, so each call needs a query without text. The SQL is
  // complete only after the last line, hence Open at the end.
  static void Run(TTesselQuery& Query, const std::vector<std::string>& Lines) {
    Query.SetDatabaseName(kCompanyDatabase);
    for (const std::string& line : Lines) Query.SQL().Add(line);
    Query.Open();
  }

  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
};

TEST_F(AnalysisEngineServicesTest, DescendingIndexListsEqualValuesLastWrittenFirst) {
  TCTable table(nullptr);
  TWorkTables tables;
  ASSERT_TRUE(tables.Create(table, {{{"NAME", ftString, 10}, {"AMOUNT", ftCurrency, 0}},
                                    {{"byAmountDesc", "AMOUNT", false, true}, {"byAmount", "AMOUNT", false}}}));
  const std::string name = tables.NameOf(table);
  EXPECT_EQ(name.rfind("tmp", 0), 0U) << name;
  table.Open();
  // The amounts repeat on purpose, three of 10 and two of 20, so that the order within equal
  // values shows.
  for (const auto& [key, amount] : {std::pair{"A", 10}, {"B", 20}, {"C", 10}, {"D", 20}, {"E", 10}}) {
    table.Append();
    table.FieldByName("NAME")->SetAsString(key);
    table.FieldByName("AMOUNT")->SetAsCurrency(Currency(amount));
    table.Post();
  }
  // Changing the index reorders the open table without rewriting it; First() then starts from the
  // new order's first row.
  const auto names = [&](const char* Index) {
    table.SetIndexName(Index);
    Texts keys;
    for (table.First(); !table.Eof(); table.Next()) keys.push_back(table.FieldByName("NAME")->AsString());
    return keys;
  };
  // The descending index is the exact reverse of the ascending one, ties included: D was written
  // after B, and E after C after A. Rankings that use such an index therefore list the last
  // written of equal values first.
  EXPECT_EQ(names("byAmountDesc"), (Texts{"D", "B", "E", "C", "A"}));
  EXPECT_EQ(names("byAmount"), (Texts{"A", "C", "E", "B", "D"}));

  // The table lives in the id database, never in the company folder.
  const auto hasFile = [&](const std::string& Folder) {
    for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
      // Compares the name without its extension, so any file belonging to the table counts.
      if (entry.path().stem().string() == name) return true;
    }
    return false;
  };
  // The folder path already ends in a separator, so "ID" can be appended directly.
  EXPECT_TRUE(hasFile(company_.CompanyFolder() + "ID"));
  EXPECT_FALSE(hasFile(company_.CompanyFolder()));
  // EmptyAll removes the rows but leaves the table open and usable; only DropAll below deletes its
  // files.
  ASSERT_TRUE(tables.EmptyAll());
  table.First();
  EXPECT_TRUE(table.Eof());
  tables.DropAll();
  EXPECT_FALSE(hasFile(company_.CompanyFolder() + "ID"));
}

TEST_F(AnalysisEngineServicesTest, TwoColumnsOfOneNameReadTheFirst) {
  WriteSales();
  TTesselQuery query(nullptr);
  Run(query, {"Select Invohd.Invo_No, Invohd.Tran_Type, Invodt.Tran_Type ", "From Invohd, Invodt",
              "Where ( Invohd.Invohd_ID = Invodt.Invohd_ID )", "Order By Invohd.Invo_No"});
  // Reading by name gives the header's type, the first of the two columns, and not the line's
  // "LINE". The lookup also ignores the case of the name.
  EXPECT_EQ(Column(query, "tran_type"), (Texts{"INVOICE", "INVOICE", "INVOICE"}));
  EXPECT_EQ(Column(query, "Invo_No"), (Texts{"S-1", "S-2", "S-3"}));
}

TEST_F(AnalysisEngineServicesTest, ExtractedMonthOrdersDescendingAndFiltersByYear) {
  WriteSales();
  TTesselQuery query(nullptr);
  Run(query, {"Select invohd.Invo_No, extract(month from invohd.invo_date) as dtmMonth, ",
              "extract(year from invohd.invo_date) as dtmYear", "From invohd",
              "Order By dtmMonth desc, invohd.Invo_No"});
  // Both March documents come before January's, whatever their year, and the document number
  // settles the tie between S-1 and S-3.
  EXPECT_EQ(Column(query, "Invo_No"), (Texts{"S-1", "S-3", "S-2"}));
  EXPECT_EQ(Column(query, "dtmMonth"), (Texts{"3", "3", "1"}));
  // The filter works on the result columns, so it can name the computed aliases, and it takes
  // effect without reopening the query.
  query.SetFilter("(dtmYear = 2026)");
  query.SetFiltered(true);
  EXPECT_EQ(Column(query, "Invo_No"), (Texts{"S-1", "S-2"}));
  // Filtered stays on, so the new condition replaces the old one at once.
  query.SetFilter("(dtmMonth = 3) and (dtmYear = 2025)");
  EXPECT_EQ(Column(query, "Invo_No"), (Texts{"S-3"}));
}

TEST_F(AnalysisEngineServicesTest, AliasesUnqualifiedColumnsAndSimpleComparisons) {
  WriteSales();
  rows_.Vendor("V00002", "V002", "Second Vendor");
  TDocRowSet bill;
  bill.No = "R-1";
  bill.TranType = "RECEIVE";
  bill.PartyId = "V00002";
  bill.SubTotal = Currency(75);
  rows_.Document(TDocKind::Purchase, bill);

  TTesselQuery joined(nullptr);
  // The reports mix styles like this: aliased tables, one qualified column and others without a
  // table name. The engine has to find the owner of Vend_No and Rece_No by itself.
  Run(joined, {"Select Vend_No, Rece.SubTotal, Rece_No", "From Recehd Rece, Vendor Vend",
               "Where ( Rece.Vend_ID = Vend.Vend_ID )", "Order by  Vend_No"});
  EXPECT_EQ(Column(joined, "Vend_No"), Texts{"V002"});
  EXPECT_EQ(Column(joined, "SubTotal"), Texts{"75"});

  TTesselQuery compared(nullptr);
  Run(compared, {"Select Invo_No From Invohd", "Where ( Region = '' ) and ( SubTotal <> 0 )", "Order By Invo_No"});
  // S-2 fails both conditions, by its region and by its amount of zero.
  EXPECT_EQ(Column(compared, "Invo_No"), (Texts{"S-1", "S-3"}));
}

TEST_F(AnalysisEngineServicesTest, TheLiteralTrueComparesWithABooleanField) {
  TDocumentRowsWriter::Row(std::string(kReportTable),
                           {{"RscFormName", Variant("G1")}, {"RscCriteriaType", Variant("DATERANGE")},
                            {"RscDateRange", Variant(true)}});
  TDocumentRowsWriter::Row(std::string(kReportTable),
                           {{"RscFormName", Variant("G2")}, {"RscCriteriaType", Variant("DATERANGE")},
                            {"RscDateRange", Variant(false)}});
  TTesselQuery query(nullptr);
  // The two rows differ only in the flag apart from their names, so the comparison with true alone
  // decides between them. The second line adds a text comparison that both rows pass.
  Run(query, {"select * from report where rscCriteriaType = 'DATERANGE' and rscDateRange = true",
              "and ( rscFormName <> 'G3' )"});
  const Texts keys = Column(query, "RscFormName");
  // Looks for the two names instead of comparing the whole list, so other rows in the report table
  // can't upset the test.
  EXPECT_NE(std::find(keys.begin(), keys.end(), "G1"), keys.end());
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "G2"), keys.end());
}

}  // namespace
}  // namespace norvik::test
