// The quotation, sales-order and invoice lists on the fixture company: a
// document's own fields on its first line only, amounts printed by the
// currency criterion and summed at home, unconvertible rows summed as
// stored, the invoice summary's types and rounded tax.

#include "reports/orders/document_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Stores documents with known amounts and checks the rows and sums that the order summary, order
// detail and invoice summary build from them. Orders go in through the fixture's Order helper,
// while the invoice test fills its own documents because it needs a tax field and other types.
// Documents must be written before a list is built. Amounts are compared as Currency made by this
// helper, so expected and stored values go through the same conversion from double.
Currency ListAmount(double Value) {
  return Currency::FromDouble(Value);
}

class DocumentListsTest : public ::testing::Test {
 protected:
  // An order of Total in EUR; Rate_fr 30 (or none) to 1.
  void Order(const char* No, const char* Type, double Total, bool WithRate, int Lines = 1) {
    TDocRowSet doc;
    doc.No = No;
    doc.TranType = Type;
    doc.Date = EncodeDate(2026, 3, 2);
    doc.PartyId = company_.CustomerId();
    doc.PartyName = "Acme";
    doc.SubTotal = ListAmount(Total);
    doc.Extra = {{"CUR_ID", Variant("EUR")}, {"RATE_TO", Variant(1.0)}};
    // RATE_TO is set either way; leaving out RATE_FR is what makes an order unconvertible, though
    // its currency is still EUR.
    if (WithRate) doc.Extra.push_back({"RATE_FR", Variant(30.0)});
    for (int i = 0; i < Lines; ++i) {
      TDocLineRow line;
      line.InventId = company_.ItemId(fixture::kStockItem);
      line.PartNo = fixture::kStockItem;
      line.Qty = 1;
      // The total is split evenly, so choose one that divides cleanly: 90 over 3 lines gives 30
      // each.
      line.ExtPrice = ListAmount(Total / Lines);
      doc.Lines.push_back(line);
    }
    rows_.Document(TDocKind::SalesOrder, doc);
  }

  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
};

TEST_F(DocumentListsTest, SummaryPrintsByCriterionAndSumsAtHome) {
  Order("SO-1", "SO", 100, true);
  Order("SO-2", "SO", 7, false);
  // A quotation goes into the same table kind as the orders; its 500 would show up in the sums if
  // the type filter let it through.
  Order("PQ-1", "PQ", 500, true);
  const TOrderSummary orders = ufOrderSummary(TOrderDocType::SalesOrder, {true, false});
  // An assertion rather than an expectation, because the lines below index Rows[0].
  ASSERT_EQ(orders.Rows.size(), 2U);
  EXPECT_EQ(orders.Rows[0].Figures.Amount, ListAmount(100));
  EXPECT_EQ(orders.Rows[0].Figures.SubTotal, ListAmount(100));
  // SO-1 counts as 100 x 30 = 3000 and SO-2, having no rate, as its stored 7.
  EXPECT_EQ(orders.Sums.Amount, ListAmount(3007));
  EXPECT_EQ(orders.Sums.SubTotal, ListAmount(3007));

  const TOrderSummary converted = ufOrderSummary(TOrderDocType::SalesOrder, {true, true});
  EXPECT_EQ(converted.Rows[0].Figures.Amount, ListAmount(3000));
  // The second flag converts the printed Amount only; the row's SubTotal stays at 100.
  EXPECT_EQ(converted.Rows[0].Figures.SubTotal, ListAmount(100));

  const TOrderSummary single = ufOrderSummary(TOrderDocType::SalesOrder, {false, true});
  // With the first flag off nothing is converted, even though the second is on: 100 + 7 = 107.
  EXPECT_EQ(single.Sums.Amount, ListAmount(107));

  const TOrderSummary quotes = ufOrderSummary(TOrderDocType::Quotation, {true, false});
  ASSERT_EQ(quotes.Rows.size(), 1U);
  EXPECT_EQ(quotes.Rows[0].No, "PQ-1");
}

TEST_F(DocumentListsTest, DetailShowsTheDocumentOnItsFirstLineOnly) {
  Order("SO-1", "SO", 90, true, 3);
  Order("SO-2", "SO", 10, false, 1);
  const TOrderDetail detail = ufOrderDetail(TOrderDocType::SalesOrder, {true, false});
  ASSERT_EQ(detail.Rows.size(), 4U);
  std::vector<bool> firsts;
  for (const TOrderDetailRow& row : detail.Rows) firsts.push_back(row.FirstOfDocument);
  // SO-1 fills three rows and SO-2 one, so the mark must be set again when the document changes.
  EXPECT_EQ(firsts, (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(detail.Rows[0].Amount, ListAmount(30));
  // Each SO-1 line counts as 30 x 30 = 900, and three of them plus SO-2's unconverted 10 make
  // 2710.
  EXPECT_EQ(detail.Sum, ListAmount(2710));
  EXPECT_TRUE(ufOrderDetail(TOrderDocType::Quotation, {true, false}).Rows.empty());
}

TEST_F(DocumentListsTest, InvoiceSummaryListsInvoicesAndOpeningRowsWithTheirTax) {
  const struct {
    const char* No;
    const char* Type;
    double Tax;
  } docs[] = {{"I-1", "INVOICE", 1.005}, {"B-1", "BEGBAL", -3}, {"C-1", "CREDIT MEMO", 9}};
  for (const auto& d : docs) {
    TDocRowSet doc;
    doc.No = d.No;
    doc.TranType = d.Type;
    doc.PartyName = "Acme";
    doc.SubTotal = ListAmount(10);
    doc.Extra = {{"TAX_TOTAL", Variant(ListAmount(d.Tax))}};
    rows_.Document(TDocKind::Sales, doc);
  }
  const TInvoiceSummary summary = ufInvoiceSummary(2);
  std::vector<std::string> numbers;
  for (const TInvoiceSummaryRow& row : summary.Rows) numbers.push_back(row.InvoNo);
  // Sorted so that the check does not depend on the order in which the summary returns its rows.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"B-1", "I-1"}));
  // The tax of 1.005 is rounded to 1.01, and 1.01 - 3 = -1.99; the credit memo's 9 stays out.
  EXPECT_EQ(summary.Sums.Tax, ListAmount(-1.99));
  EXPECT_EQ(summary.Sums.SubTotal, ListAmount(20));
}

}  // namespace
}  // namespace norvik::test
