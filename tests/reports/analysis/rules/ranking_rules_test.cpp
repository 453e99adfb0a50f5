// The rankings' folds and tie rules on the fixture company: keys folded
// whatever the order of their rows, uncounted keys left out, each key with
// exactly its own sums; the real work table's ranking indexes against the
// explicit tie order; the printed ranking's counter and sums; which
// warehouse rows rank.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reporting/code_tables.h"
#include "reporting/criteria_store.h"
#include "reports/analysis/ranking_rules.h"
#include "reports/common/work_tables.h"
#include "support/document_rows_writer.h"
#include "support/company_tables.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

using RkTexts = std::vector<std::string>;

// The fixture adds two customers to the company's own and loads the transaction types. The tests
// write headers, open the joined query, let a fill routine fold it into a work table and compare
// that table column by column. Documents have to be written before the query is opened.
class RankingRulesTest : public ::testing::Test {
 protected:
  RankingRulesTest() {
    rows_.Customer("C00002", "C002", "Beta Stores");
    rows_.Customer("C00003", "C003", "Gamma Shop");
    // The folds classify rows through these codes. CASHSALE is loaded as an own type, so it is
    // known but neither a sale nor a return.
    upLoadTranTypeCodes("INVOICE, CREDITMEMO, PAYMENT, CASHSALE");
  }
  // All documents fall in March 2026; Day only sets their order by date. Credit memos are passed
  // with negative amounts and costs, the way they are stored.
  void Header(const std::string& CustId, const std::string& TranType, double SubTotal, double Cost, int Day) {
    TDocRowSet doc;
    doc.No = "R" + std::to_string(++documents_);
    doc.TranType = TranType;
    doc.Date = EncodeDate(2026, 3, Day);
    doc.PartyId = CustId;
    doc.SubTotal = Currency::FromDouble(SubTotal);
    doc.TotalCost = Cost;
    rows_.Document(TDocKind::Sales, doc);
  }
  // Joins each header to its customer and leaves out opening balances. OrderBy comes from the test
  // because the folds are checked against differently sorted input.
  void Open(TTesselQuery& Query, const std::string& OrderBy) {
    Query.SetDatabaseName(kCompanyDatabase);
    for (const char* line : {"Select Invohd.SubTotal, Invohd.Invo_Date, Invohd.Total_Cost, Invohd.Cust_ID, ",
                             "Invohd.Tran_Type, Customer.Cust_No, Customer.Cust_Name", "From Invohd, Customer",
                             "Where ( Invohd.Cust_ID = Customer.Cust_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )"}) {
      Query.SQL().Add(line);
    }
    Query.SQL().Add("Order By " + OrderBy);
    Query.Open();
  }
  // Takes any dataset, and on a work table it reads in the order of the index currently set.
  static RkTexts Column(TDataSet& Table, const char* Field) {
    RkTexts values;
    for (Table.First(); !Table.Eof(); Table.Next()) values.push_back(Table.FieldByName(Field)->AsString());
    return values;
  }

  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
  int documents_ = 0;
};

TEST_F(RankingRulesTest, PartnerFoldKeepsOneRowPerKeyWhateverTheOrder) {
  const std::string c1 = company_.CustomerId();
  // Interleaved by date: C001, C002, C001; C003 has only a cash sale.
  Header(c1, "INVOICE", 1000, 0, 1);
  Header("C00002", "CREDITMEMO", -300, 0, 2);
  Header(c1, "CREDITMEMO", -200, 0, 3);
  Header("C00003", "CASHSALE", 700, 0, 4);
  // The first order keeps a customer's rows together, the second separates C001's two rows by one
  // of C002. Both passes must give the same table, so the fold can't rely on sorted input.
  for (const char* order : {"Invohd.Cust_ID", "Invohd.Invo_Date, Invohd.Cust_ID"}) {
    TTesselQuery query(nullptr);
    Open(query, order);
    TCTable work(nullptr);
    TWorkTables tables;
    ASSERT_TRUE(tables.Create(work, {{{"CUST_ID", ftString, 6},
                                      {"CUST_NO", ftString, 6},
                                      {"CUST_NAME", ftString, 30},
                                      {"SALES_AMOUNT", ftCurrency},
                                      {"SALES_RETURN", ftCurrency},
                                      {"ACTUAL_REVENUE", ftCurrency},
                                      {"PERCENT", ftFloat}},
                                     {}}));
    work.Open();
    // The pairs name a query column and the work column it is copied to; the last three names
    // receive the sold, returned and actual sums.
    upFillPartnerRanking(query, work,
                         {TClassifier::Sales, "Cust_ID", {{"Cust_No", "CUST_NO"}, {"Cust_Name", "CUST_NAME"}},
                          "CUST_ID", "SALES_AMOUNT", "SALES_RETURN", "ACTUAL_REVENUE"});
    // C003 has no row at all: a key with nothing but uncounted types is left out, not listed with
    // zeros.
    EXPECT_EQ(Column(work, "CUST_NO"), (RkTexts{"C001", "C002"})) << order;
    EXPECT_EQ(Column(work, "SALES_AMOUNT"), (RkTexts{"1000", "0"})) << order;
    EXPECT_EQ(Column(work, "SALES_RETURN"), (RkTexts{"-200", "-300"})) << order;
    EXPECT_EQ(Column(work, "ACTUAL_REVENUE"), (RkTexts{"800", "-300"})) << order;
    // The share is taken of the net total, 800 - 300 = 500: 800 is 160 percent and -300 is -60.
    // Shares can therefore pass 100 or be negative, but still add up to 100.
    EXPECT_EQ(Column(work, "PERCENT"), (RkTexts{"160", "-60"})) << order;
  }
}

TEST_F(RankingRulesTest, GrossProfitFoldCountsInvoicesAndCreditMemosOnly) {
  const std::string c1 = company_.CustomerId();
  Header(c1, "INVOICE", 500, 200, 1);
  Header(c1, "CREDITMEMO", -100, -40, 2);
  // The customer's last row in key order is of a skipped type.
  Header(c1, "CASHSALE", 900, 100, 3);
  Header("C00002", "INVOICE", 300, 100.5, 4);
  Header("C00003", "CASHSALE", 50, 10, 5);
  TTesselQuery query(nullptr);
  Open(query, "Invohd.Cust_ID");
  TCTable work(nullptr);
  TWorkTables tables;
  ASSERT_TRUE(tables.Create(work, {{{"CUST_ID", ftString, 6},
                                    {"CUST_NO", ftString, 6},
                                    {"CUST_NAME", ftString, 30},
                                    {"SALES_AMOUNT", ftCurrency},
                                    {"COST", ftFloat},
                                    {"GROSS_PROFIT", ftCurrency},
                                    {"MARGIN", ftFloat},
                                    {"PERCENT", ftFloat}},
                                   {}}));
  work.Open();
  // Headers makes the fold take amount and cost from the document headers, and Zero sets the share
  // to 0 should the total profit be zero.
  TGrossProfitRankingFill fill{"Cust_ID", "CUST_ID", {{"Cust_No", "CUST_NO"}}, TGrossRankSource::Headers,
                               TZeroShare::Zero};
  upFillGrossProfitRanking(query, work, fill);
  EXPECT_EQ(Column(work, "CUST_NO"), (RkTexts{"C001", "C002"}));
  // 500 - 100 for the first customer. The cash sale of 900 is skipped although it is the last row
  // of its key, so finishing a key must not depend on its last row being counted.
  EXPECT_EQ(Column(work, "SALES_AMOUNT"), (RkTexts{"400", "300"}));
  // The cost is a float sum with the stored signs: 200 - 40 is 160.
  EXPECT_EQ(Column(work, "COST"), (RkTexts{"160", "100.5"}));
  EXPECT_EQ(Column(work, "GROSS_PROFIT"), (RkTexts{"240", "199.5"}));
  work.First();
  // 240 profit on 400 sales.
  EXPECT_DOUBLE_EQ(work.FieldByName("MARGIN")->AsFloat(), 60.0);
  // The total profit is 240 + 199.5 = 439.5. The quotient has no finite form, hence the tolerance.
  EXPECT_NEAR(work.FieldByName("PERCENT")->AsFloat(), 240 / 439.5 * 100, 1e-9);
}

TEST_F(RankingRulesTest, RankingIndexesOfTheWorkTableFollowTheTieRule) {
  // Values written in item order; the top index is descending, the bottom
  // one ascending with the item number second.
  const RkTexts items = {"A", "B", "C", "D", "E"};
  // Three equal values in the middle bring out the tie rule; the negative one shows that the order
  // is by value and not by size.
  const std::vector<double> values = {500, 300, 300, -20, 300};
  TCTable work(nullptr);
  TWorkTables tables;
  ASSERT_TRUE(tables.Create(work, {{{"Part_No", ftString, 16}, {"Value", ftCurrency}},
                                   {{"byTop", "Value", true, true}, {"byBottom", "Value;Part_No", true, false}}}));
  work.Open();
  // The rows must be written in item order. The top index holds only the value, so its order among
  // equal values comes from the order of writing.
  for (std::size_t i = 0; i < items.size(); ++i) {
    work.Append();
    work.FieldByName("Part_No")->SetAsString(items[i]);
    work.FieldByName("Value")->SetAsCurrency(Currency::FromDouble(values[i]));
    work.Post();
  }
  // ufRankingOrder returns positions in the two lists, which are turned into item numbers here to
  // compare them with what the table's index yields.
  const auto ranked = [&](TRankDirection Direction) {
    RkTexts keys;
    for (std::size_t at : ufRankingOrder(values, items, Direction)) keys.push_back(items[at]);
    return keys;
  };
  work.SetIndexName("byTop");
  // From the highest value down, with the last written of the equal values first: E, C, B. That is
  // descending item number, because the rows were written in ascending order.
  EXPECT_EQ(Column(work, "Part_No"), (RkTexts{"A", "E", "C", "B", "D"}));
  EXPECT_EQ(ranked(TRankDirection::Top), Column(work, "Part_No"));
  work.SetIndexName("byBottom");
  // From the lowest value up. The item number is part of this index, so the ties run B, C, E
  // whatever the order of writing.
  EXPECT_EQ(Column(work, "Part_No"), (RkTexts{"D", "B", "C", "E", "A"}));
  EXPECT_EQ(ranked(TRankDirection::Bottom), Column(work, "Part_No"));
}

TEST_F(RankingRulesTest, StockLinesKeepRoundedMoneyOrTheFloatProduct) {
  // A unit cost with five decimals, so that rounding each line to cents gives another total than
  // the plain product.
  upSetCompanyFields("INVENTOR.DB", company_.ItemId("WIDGET"), {{"UNIT_COST", Variant(0.33335)}});
  for (const TStockValue kind : {TStockValue::RoundedMoney, TStockValue::Float}) {
    TTesselQuery query(nullptr);
    query.SetDatabaseName(kCompanyDatabase);
    for (const char* line : {"Select WHdt.Part_No, Inventor.Part_Desc, Inventor.Unit_Cost, WHdt.Qty_Onhand,",
                             "WHdt.Part_Type, WHdt.Assembly, WHdt.WH_No, WHhd.WH_Desc", "From Inventor, WHdt, WHhd",
                             "Where (Inventor.Invent_ID=WHdt.Invent_ID) and (WHhd.WHhd_ID=WHdt.WHhd_ID)",
                             "Order By WHdt.Qty_Onhand desc"}) {
      query.SQL().Add(line);
    }
    query.Open();
    // The value columns have to match the kind: a currency column holds four decimals only, while
    // the float product needs all of its digits.
    const TFieldType valueType = kind == TStockValue::RoundedMoney ? ftCurrency : ftFloat;
    TCTable lines(nullptr), totals(nullptr);
    TWorkTables tables;
    ASSERT_TRUE(tables.Create(lines, {{{"Part_No", ftString, 16}, {"Part_Desc", ftMemo, 40}, {"Qty_Onhand", ftFloat},
                                       {"WH_NO", ftString, 10}, {"WH_DESC", ftString, 30}, {"Value", valueType}},
                                      {}}));
    ASSERT_TRUE(tables.Create(totals, {{{"Part_No", ftString, 16}, {"Qty_OnhandAll", ftFloat}, {"ValueAll", valueType}},
                                       {}}));
    lines.Open();
    totals.Open();
    // Fills both tables in one pass, lines with one row per warehouse and item, totals with one
    // row per item. Both must be open already.
    upFillStockRanking(query, lines, totals, kind);
    // Written in the query's order; the assembly never appears.
    EXPECT_EQ(Column(lines, "Part_No"), (RkTexts{"BOLT", "WIDGET", "WIDGET"}));
    EXPECT_EQ(Column(totals, "Part_No"), (RkTexts{"BOLT", "WIDGET"}));
    // WIDGET is stocked in two warehouses, 100 + 20; BOLT has a single line of 500.
    EXPECT_EQ(Column(totals, "Qty_OnhandAll"), (RkTexts{"500", "120"}));
    // WIDGET is the last row written to the totals, so this moves to the item whose cost was
    // changed.
    totals.Last();
    // 100 x 0.33335 is 33.335 and 20 x 0.33335 is 6.667: rounded per line 33.34 + 6.67.
    if (kind == TStockValue::RoundedMoney) {
      // Rounding happens before adding: 33.34 + 6.67 is 40.01. Rounding the sum 40.002 afterwards
      // would give 40.00.
      EXPECT_EQ(totals.FieldByName("ValueAll")->AsCurrency(), Currency::FromDouble(40.01));
    } else {
      EXPECT_NEAR(totals.FieldByName("ValueAll")->AsFloat(), 40.002, 1e-9);
    }
  }
}

TEST(RankingRunTest, CountsPrintedRowsUpToNAndSumsOnlyThem) {
  TRankingRun run;
  run.Start(2);
  std::vector<int> ranks;
  for (double value : {300.0, 300.0, 100.0}) {
    // The third row is beyond N = 2 and must be skipped before anything is added, so that the
    // footer sums cover only the printed rows.
    if (!run.Prints()) continue;
    ranks.push_back(run.Rank());
    run.AddMoney("GP", Currency::FromDouble(value));
    // The share is of all 700, including the row that isn't printed, so the printed shares add up
    // to 600 / 700 and not to 100 percent.
    run.AddFloat("PERCENT", value / 700 * 100);
  }
  // Equal values don't share a rank; the two rows of 300 are numbered 1 and 2.
  EXPECT_EQ(ranks, (std::vector<int>{1, 2}));
  EXPECT_EQ(run.Printed(), 2);
  EXPECT_EQ(run.Money("GP"), Currency::FromDouble(600));
  EXPECT_NEAR(run.Float("PERCENT"), 85.714285714, 1e-6);
  // A name that was never added reads as zero, so a footer can ask for a column without rows.
  EXPECT_EQ(run.Money("COST"), Currency());
  // A new generation starts again; N = 0 prints nothing.
  run.Start(0);
  EXPECT_FALSE(run.Prints());
  // Start also clears the sums, so the 600 of the first run doesn't carry over into the next.
  EXPECT_EQ(run.Money("GP"), Currency());
}

TEST(RankingRunTest, OnlyStockItemsWithANumberRank) {
  const struct {
    const char *Type, *Assembly, *PartNo;
    // A row ranks only if its type is "I", it isn't marked "Y" as an assembly and it has a part
    // number. A blank assembly mark counts as no.
    bool Ranked;
  } cases[] = {{"I", "N", "WIDGET", true}, {"I", "", "WIDGET", true}, {"I", "Y", "KIT", false},
               {"S", "N", "INSTALL", false}, {"I", "N", "", false}};
  for (const auto& c : cases) EXPECT_EQ(ufIsRankedStockRow(c.Type, c.Assembly, c.PartNo), c.Ranked) << c.PartNo;
}

}  // namespace
}  // namespace norvik::test
