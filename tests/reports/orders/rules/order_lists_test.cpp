// The shipping report's and the open orders' rows on the fixture company:
// the customer's and the grand total in the home currency, a line without a
// rate counted unconverted, the invoice number once per invoice, the order
// number of a shipped line; open quantities, "On Order" and the marks.

#include "reports/orders/order_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Each test stores documents through rows_ in a fresh fixture company, builds a report from the
// stored rows and checks the returned structures, with no page printed. Item makes the basic line
// that Euro, Usd and the tests vary.
class OrderListsTest : public ::testing::Test {
 protected:
  // Amount is the price of the whole line, from which the unit price follows: Item(2, 50) gives 25
  // each. A zero quantity gets unit price 0 instead of a division by zero.
  TDocLineRow Item(double Qty, double Amount, TExtraFields Extra = {}) {
    TDocLineRow line;
    line.InventId = company_.ItemId(fixture::kStockItem);
    line.PartNo = fixture::kStockItem;
    line.PartDesc = "Widget";
    line.Qty = Qty;
    line.UnitPrice = Qty != 0 ? Amount / Qty : 0;
    line.ExtPrice = Currency::FromDouble(Amount);
    line.Extra = std::move(Extra);
    return line;
  }

  // PartyId is the same for each invoice and Customer sets the name alone, so "Acme" and "Beta"
  // come out as two groups although they share an id.
  void Invoice(const char* No, const char* Customer, std::vector<TDocLineRow> Lines) {
    TDocRowSet doc;
    doc.No = No;
    doc.Date = EncodeDate(2026, 3, 3);
    doc.PartyId = company_.CustomerId();
    doc.PartyName = Customer;
    doc.Lines = std::move(Lines);
    rows_.Document(TDocKind::Sales, doc);
  }

  // A EUR line of 10.00 at 30/1, or with no Rate_fr at all.
  TDocLineRow Euro(bool WithRate) {
    TDocLineRow line = Item(1, 10);
    if (WithRate) {
      line.CurId = "EUR";
      line.RateFr = 30;
      line.RateTo = 1;
    } else {
      // RateFr stays unset; the currency and Rate_to go in as raw fields, so the stored line names
      // a currency but gives no rate to convert from.
      line.Extra = {{"CUR_ID", Variant("EUR")}, {"RATE_TO", Variant(1.0)}};
    }
    return line;
  }

  TDocLineRow Usd() {
    TDocLineRow line = Item(2, 50);
    line.CurId = "USD";
    line.RateFr = 1;
    line.RateTo = 1;
    return line;
  }

  // C001 with a USD line of 50.00 and a EUR line of 10.00: both totals.
  void ExpectShippingTotals(bool WithRate, double Expected) {
    Invoice("I-1", "C001", {Usd(), Euro(WithRate)});
    const TShippingReport report = ufShippingReport(true);
    ASSERT_EQ(report.Groups.size(), 1U);
    const TShippingGroup& group = report.Groups[0];
    // With the rate, 50 * 1 / 1 + 10 * 30 / 1 = 350; without it, 50 + 10 = 60. One customer makes
    // up the whole report, so both totals must agree.
    EXPECT_EQ(group.Total, Currency::FromDouble(Expected));
    EXPECT_EQ(report.GrandTotal, Currency::FromDouble(Expected));
    ASSERT_EQ(group.Lines.size(), 2U);
    EXPECT_EQ(group.Lines[1].Amount.Printed, Currency::FromDouble(10));
    EXPECT_EQ(group.LastCurrency, "EUR");
  }

  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
};

TEST_F(OrderListsTest, CustomerAndGrandTotalAddTheSameHomeAmounts) {
  ExpectShippingTotals(true, 350);
}

TEST_F(OrderListsTest, ALineWithoutRateCountsUnconvertedInBothTotals) {
  ExpectShippingTotals(false, 60);
}

TEST_F(OrderListsTest, InvoiceNumberOnItsFirstLineAndOrderNumberOfEachLine) {
  TDocRowSet order;
  order.No = "SO-7";
  order.TranType = "SO";
  order.PartyId = company_.CustomerId();
  order.Lines.push_back(Item(1, 5));
  rows_.Document(TDocKind::SalesOrder, order);
  // The order is stored first because SODT_ID below takes the Id of its line, which Item leaves
  // unset.
  Invoice("I-1", "Acme",
          {Item(1, 5, {{"SODT_ID", Variant(order.Lines[0].Id)}}), Item(1, 5), Item(1, 5)});
  // "NOLINE" is the Id of no order line, so the lookup of the order number has nothing to find.
  Invoice("I-2", "Acme", {Item(1, 5, {{"SODT_ID", Variant("NOLINE")}})});
  Invoice("I-3", "Beta", {Item(1, 5)});

  const TShippingReport report = ufShippingReport(false);
  ASSERT_EQ(report.Groups.size(), 2U);
  std::vector<std::string> numbers, orders;
  for (const TShippingLine& line : report.Groups[0].Lines) {
    numbers.push_back(line.InvoNo);
    orders.push_back(line.SoNo);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"I-1", "", "", "I-2"}));
  EXPECT_EQ(orders, (std::vector<std::string>{"SO-7", "", "", ""}));
  EXPECT_EQ(report.Groups[1].Customer, "Beta");
  // Five lines of 5.00 over both groups: four for Acme and one for Beta.
  EXPECT_EQ(report.GrandTotal, Currency::FromDouble(25));
  EXPECT_EQ(report.Groups[0].LastCurrency, "");
}

TEST_F(OrderListsTest, OpenOrdersListOpenLinesAndCountNoOverShippedQuantity) {
  TDocRowSet order;
  order.No = "SO-1";
  order.TranType = "SO";
  order.PartyId = company_.CustomerId();
  order.PartyName = "Acme";
  order.Extra = {{"RATE_FR", Variant(30.0)}, {"RATE_TO", Variant(1.0)}};
  const auto line = [&](double Qty, double Ship) {
    return Item(Qty, 10, {{"QTY_SHIP", Variant(Ship)}, {"QTY_CANCEL", Variant(0.0)}});
  };
  order.Lines = {line(10, 3), line(5, 7), line(4, 0)};
  rows_.Document(TDocKind::SalesOrder, order);
  // A copy with the same lines but type "PQ". If it were counted, OnOrder would be 22 and four
  // lines would be listed.
  TDocRowSet quote = order;
  quote.No = "PQ-1";
  quote.TranType = "PQ";
  // The copy carries over the Ids of the stored order, so they are cleared here and on the lines
  // to make the quote a document of its own.
  quote.Id.clear();
  for (TDocLineRow& l : quote.Lines) l.Id.clear();
  rows_.Document(TDocKind::SalesOrder, quote);

  const std::vector<TOpenOrderItem> items = ufOpenOrdersByItem({true, false});
  ASSERT_EQ(items.size(), 1U);
  const TOpenOrderItem& widget = items[0];
  EXPECT_EQ(widget.PartNo, fixture::kStockItem);
  // Open quantities are 7, 0 and 4: the line with 7 shipped of 5 adds nothing and does not take 2
  // off the others.
  EXPECT_DOUBLE_EQ(widget.OnOrder, 11);
  EXPECT_DOUBLE_EQ(widget.OnHand, fixture::kStockItemMainQty + fixture::kStockItemEastQty);
  ASSERT_EQ(widget.Lines.size(), 2U);
  EXPECT_EQ(widget.Lines[0].Mark, "B");
  EXPECT_EQ(widget.Lines[1].Mark, "");
  // Criterion N: the lines print as stored, the total is in the home currency.
  EXPECT_EQ(widget.Lines[0].Amount.Printed, Currency::FromDouble(10));
  // The two listed lines count 10 * 30 / 1 = 300 each by the rates in the order header; the
  // over-shipped line is left out.
  EXPECT_EQ(widget.Total, Currency::FromDouble(600));
}

TEST_F(OrderListsTest, AnItemWhoseLinesAreAllDoneIsNotListed) {
  TDocRowSet order;
  order.No = "SO-1";
  order.TranType = "SO";
  order.PartyId = company_.CustomerId();
  // Shipping 7 of 5 and cancelling 4 of 4 both leave nothing open. Each line sets just one of the
  // two fields, so the one left out must count as zero.
  order.Lines = {Item(5, 10, {{"QTY_SHIP", Variant(7.0)}}),
                 Item(4, 10, {{"QTY_CANCEL", Variant(4.0)}})};
  rows_.Document(TDocKind::SalesOrder, order);
  EXPECT_TRUE(ufOpenOrdersByItem({}).empty());
}

}  // namespace
}  // namespace norvik::test
