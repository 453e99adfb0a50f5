// The customer's history price read from the company's invoice lines on the
// "byHistory" index: the newest invoice line's price, credit memos never,
// 0 for an item the customer never bought; and the history dialog's rows
// newest first, the higher line key first within a day.

#include <gtest/gtest.h>

#include "common/program_settings.h"
#include "documents/line_source.h"
#include "documents/sales_store.h"
#include "platform/core/conversions.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

class HistoryPriceTest : public ::testing::Test {
 protected:
  HistoryPriceTest() {
    TProgramSettings& s = ProgramSettings();
    s.gUserId = "100001";
    s.gMultipleWarehouse = true;
    s.gInvoiceNo = "Sequential";
    customerId = company.CustomerId();
  }

  // Saves a document of Kind dated Day with lines of the stock item at Prices.
  void Save(TSalesKind Kind, int Day, std::initializer_list<double> Prices) {
    TSalesStore store;
    TSalesDocument doc;
    ASSERT_TRUE(store.NewDocument(Kind, doc));
    doc.Header.Set("INVO_DATE", Variant::FromDate(EncodeDate(2026, 3, Day)));
    ASSERT_TRUE(store.SelectCustomer(doc, "Fixture Customer"));
    for (double price : Prices) {
      TSalesRow* line = nullptr;
      ASSERT_TRUE(store.NewLine(doc, line));
      line->Set("PART_NO", fixture::kStockItem);
      line->Set("INVENT_ID", company.ItemId(fixture::kStockItem));
      line->Set("PART_TYPE", "I");
      line->Set("QTY", Kind == TSalesKind::CreditMemo ? -1.0 : 1.0);
      line->Set("UNIT_PRICE", price);
      line->Set("WH_NO", fixture::kMainWarehouse);
    }
    const TStoreResult saved = store.Save(doc);
    ASSERT_TRUE(saved) << saved.Message;
  }

  TFixtureCompany company;
  std::string customerId;
};

TEST_F(HistoryPriceTest, TheNewestInvoicePriceOfTheCustomer) {
  TTableLineSource source;
  EXPECT_EQ(source.HistoryPrice(customerId, fixture::kStockItem), Currency(0)) << "never sold";
  Save(TSalesKind::Invoice, 5, {9});
  Save(TSalesKind::Invoice, 12, {11, 12});
  Save(TSalesKind::Invoice, 8, {10});
  Save(TSalesKind::CreditMemo, 20, {3});
  source.Refresh();
  // The 12th's later line (the higher key) is the newest invoice line.
  EXPECT_EQ(source.HistoryPrice(customerId, fixture::kStockItem), Currency(12));
  EXPECT_EQ(source.HistoryPrice(customerId, fixture::kComponentItem), Currency(0));
  EXPECT_EQ(source.HistoryPrice("NOBODY", fixture::kStockItem), Currency(0));

  std::vector<double> prices;
  for (const TSalesRow& row : source.PriceHistory(customerId, company.ItemId(fixture::kStockItem))) {
    prices.push_back(row.Number("UNIT_PRICE"));
  }
  EXPECT_EQ(prices, (std::vector<double>{12, 11, 10, 9}));
}

}  // namespace
}  // namespace norvik::test
