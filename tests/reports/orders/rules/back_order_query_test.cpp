// The back-order queries on the fixture company: only lines shipped in part
// and still open, each under its own customer even when two customers share
// a name, with the order's rates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "reports/orders/order_amounts.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Writes customers and one-line orders to the company's tables, then runs the SQL from
// ufBackOrderSql against them and checks the rows that come back. The orders must be written
// before the query opens, since the tests pass it no data directly. Order fixes the name "Acme"
// and a price of 2.5, so the tests differ by customer id, quantities and rates. The second test
// also passes the fetched fields to ufBackOrder to check the amounts.
class BackOrderQueryTest : public ::testing::Test {
 protected:
  void Order(const char* No, const char* CustId, double Qty, double Ship, double RateFr = 0) {
    TDocRowSet doc;
    doc.No = No;
    doc.TranType = "SO";
    doc.Date = EncodeDate(2026, 3, 2);
    doc.PartyId = CustId;
    doc.PartyName = "Acme";
    // Zero means "no rate": neither rate field is then set, so a rate of 0 cannot be written
    // through this helper.
    if (RateFr != 0) doc.Extra = {{"RATE_FR", Variant(RateFr)}, {"RATE_TO", Variant(1.0)}};
    TDocLineRow line;
    line.InventId = company_.ItemId(fixture::kStockItem);
    line.PartNo = fixture::kStockItem;
    line.Qty = Qty;
    line.UnitPrice = 2.5;
    line.Extra = {{"QTY_SHIP", Variant(Ship)}, {"QTY_CANCEL", Variant(0.0)}};
    doc.Lines.push_back(line);
    rows_.Document(TDocKind::SalesOrder, doc);
  }

  // "SO_NO/CUST_NO" of every row.
  static std::vector<std::string> Rows(TBackOrderGrouping Grouping) {
    TTesselQuery query(nullptr);
    query.SetDatabaseName(kCompanyDatabase);
    for (const std::string& line : ufBackOrderSql(Grouping)) query.SQL().Add(line);
    query.Open();
    std::vector<std::string> rows;
    for (query.First(); !query.Eof(); query.Next()) {
      // CUST_NO is read only for the ByCustomer grouping; ByOrderNo rows are compared by order
      // number alone.
      std::string row = query.FieldByName("SO_NO")->AsString();
      if (Grouping == TBackOrderGrouping::ByCustomer)
        row += "/" + query.FieldByName("CUST_NO")->AsString();
      rows.push_back(row);
    }
    return rows;
  }

  // Declared before rows_, so it is constructed first and destroyed last.
  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
};

TEST_F(BackOrderQueryTest, EachOrderIsListedOnceUnderItsOwnCustomer) {
  // Both customers are named "Acme", so matching by name instead of id would pair SO-1 with A-2 as
  // well.
  rows_.Customer("C00091", "A-1", "Acme");
  rows_.Customer("C00092", "A-2", "Acme");
  Order("SO-1", "C00091", 5, 2);
  Order("SO-2", "C00092", 4, 1);
  Order("SO-3", "C00092", 4, 0);  // nothing shipped: no back order
  Order("SO-4", "C00091", 4, 4);  // shipped in full
  EXPECT_EQ(Rows(TBackOrderGrouping::ByCustomer),
            (std::vector<std::string>{"SO-1/A-1", "SO-2/A-2"}));
  EXPECT_EQ(Rows(TBackOrderGrouping::ByOrderNo), (std::vector<std::string>{"SO-1", "SO-2"}));
}

TEST_F(BackOrderQueryTest, RowsCarryTheOrdersRates) {
  rows_.Customer("C00091", "A-1", "Acme");
  Order("SO-1", "C00091", 5, 2, 30);
  TTesselQuery query(nullptr);
  query.SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : ufBackOrderSql(TBackOrderGrouping::ByOrderNo))
    query.SQL().Add(line);
  query.Open();
  ASSERT_FALSE(query.Eof());
  const TBackOrder order = ufBackOrder(
      query.FieldByName("QTY")->AsFloat(), query.FieldByName("QTY_SHIP")->AsFloat(),
      query.FieldByName("QTY_CANCEL")->AsFloat(), query.FieldByName("UNIT_PRICE")->AsFloat(),
      query.FieldByName("RATE_FR")->AsFloat(), query.FieldByName("RATE_TO")->AsFloat(),
      {true, false});
  // 5 ordered - 2 shipped - 0 cancelled leaves 3 open; 3 x 2.5 = 7.5, and at 30 to 1 that counts
  // as 225.
  EXPECT_DOUBLE_EQ(order.Amount.Printed, 7.5);
  EXPECT_DOUBLE_EQ(order.Amount.Counted, 225);
}

}  // namespace
}  // namespace norvik::test
