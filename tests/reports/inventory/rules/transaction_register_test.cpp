// The inventory transaction register's lines over the fixture company: kinds,
// signs, the trailing-blank receipt group, transfers and unlisted types left
// out, and the currency rule of the kind totals.

#include <gtest/gtest.h>

#include <string>

#include "reports/inventory/transaction_register.h"
#include "support/company_tables.h"
#include "support/document_rows_writer.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

// Each test writes one-line documents and adjustments of a single stock item into the fixture
// company, then builds the register and checks its groups, lines and totals. The rows have to be
// written before ufReadStockSources runs, because the register is built from what that call
// returns. The default dates fall inside March 2026, the period of the options, so a row is put
// outside it only by an explicit date.
class TransactionRegisterTest : public ::testing::Test {
 protected:
  TransactionRegisterTest() : widget_(company_.ItemId(fixture::kStockItem)) {}

  static TDateTime RegisterDay(int Month, int D) { return EncodeDate(2026, Month, D); }

  // Numbers come from a counter for each test: N1, N2 and so on. Price and Cost are both stored
  // because the register extends sales at the cost and purchases at the price.
  void Document(TDocKind Kind, const char* Type, double Qty, double Price, double Cost, const char* CurId = "",
                TDateTime Date = RegisterDay(3, 12)) {
    TDocRowSet doc;
    doc.No = std::string("N") + std::to_string(++docs_);
    doc.TranType = Type;
    doc.Date = Date;
    TDocLineRow line;
    line.InventId = widget_;
    line.PartNo = fixture::kStockItem;
    line.Qty = Qty;
    line.UnitPrice = Price;
    line.UnitCost = Cost;
    line.WhNo = fixture::kMainWarehouse;
    // An empty CurId leaves the line's currency and rates at their defaults. The pointer must not
    // be null, since its first character is read.
    if (*CurId != 0) {
      line.CurId = CurId;
      line.RateFr = fixture::kForeignRateFr;
      line.RateTo = fixture::kForeignRateTo;
    }
    doc.Lines = {line};
    rows_.Document(Kind, doc);
  }
  // The adjustment date stays on 20 February, before the period, while Entered defaults to 5
  // March. A listed adjustment therefore shows that the entry date decides the period. The
  // returned key lets a test change the stored row.
  std::string Adjust(const char* Type, double Qty, double Cost, TDateTime Entered = RegisterDay(3, 5)) {
    TAdjustmentRow a;
    a.TranType = Type;
    a.AdjDate = RegisterDay(2, 20);
    a.TranDate = Entered;
    a.InventId = widget_;
    a.PartNo = fixture::kStockItem;
    a.WhNo = fixture::kMainWarehouse;
    a.ToWhNo = std::string(Type) == "TRANSFER" ? fixture::kSecondWarehouse : "";
    a.Qty = Qty;
    a.PartCost = Cost;
    return rows_.Adjustment(a);
  }
  TRegisterOptions Options(bool Convert) const {
    TRegisterOptions o;
    o.FromDate = RegisterDay(3, 1);
    o.ToDate = RegisterDay(3, 31);
    o.MultipleCurrency = true;
    o.Convert = Convert;
    o.HomeCurId = fixture::kHomeCurrency;
    return o;
  }
  // The match is exact, so "Inventory Receipt" does not find the group with the trailing blank.
  // The pointer refers into Register and must not outlive it.
  static const TRegisterGroup* Group(const TInventoryRegister& Register, const std::string& Kind) {
    for (const TRegisterGroup& g : Register.Groups) {
      if (g.TranType == Kind) return &g;
    }
    return nullptr;
  }

  // The company is declared before widget_, whose initializer already asks it for the item id.
  TFixtureCompany company_;
  TDocumentRowsWriter rows_;
  std::string widget_;
  int docs_ = 0;
};

TEST_F(TransactionRegisterTest, KindsSignsAndGroups) {
  Document(TDocKind::Sales, "INVOICE", 3, 20, 10);
  Document(TDocKind::Sales, "CREDITMEMO", -2, 20, 10);
  Document(TDocKind::Purchase, "RECEIVE", 4, 5, 0);
  Document(TDocKind::Purchase, "BEGBAL", 50, 5, 0);   // never listed
  Document(TDocKind::Purchase, "RECEIVE", 9, 5, 0, "", RegisterDay(4, 1));  // after the period
  const std::string receipt = Adjust("RECEIPT", 6, 99);
  // The price of 2.5 differs from the cost of 99, so the expected 6 * 2.5 = 15 shows that the
  // receipt is extended at the price.
  upSetCompanyFields("ADJUST.DB", receipt, {{"UNIT_PRICE", Variant(2.5)}});
  Adjust("TRANSFER", 5, 4);
  Adjust("COUNT", 7, 4);                                  // another type: never listed
  Adjust("ADJUST", 1, 3, RegisterDay(4, 2));              // entered after the period

  const TInventoryRegister report = ufInventoryTransactionRegister(ufReadStockSources(), Options(true));
  ASSERT_EQ(report.Groups.size(), 4u);
  // Sales quantities change sign: an invoice of 3 at cost 10 gives -3 and -30, a credit memo of -2
  // gives 2 and 20.
  const struct {
    const char* Kind;
    double Qty;
    Currency Extended;
    const char* RefPrefix;
  } expected[] = {{"Inventory Issue", -3, Currency(-30), "Invoice No.:  "},
                  {"Inventory Receipt", 4, Currency(20), "Receiving No.:  "},
                  {"Inventory Receipt ", 6, Currency(15), "Ref No.:  "},
                  {"Inventory Return", 2, Currency(20), "Credit Memo No.:  "}};
  for (std::size_t i = 0; i < 4; ++i) {
    const TRegisterGroup& g = report.Groups[i];
    EXPECT_EQ(g.TranType, expected[i].Kind) << i;
    ASSERT_EQ(g.Lines.size(), 1u) << expected[i].Kind;
    EXPECT_DOUBLE_EQ(g.Lines[0].Qty, expected[i].Qty) << expected[i].Kind;
    EXPECT_EQ(g.Lines[0].ExtendedCost, expected[i].Extended) << expected[i].Kind;
    EXPECT_EQ(g.Lines[0].RefNo.rfind(expected[i].RefPrefix, 0), 0u) << g.Lines[0].RefNo;
    EXPECT_EQ(g.Total, expected[i].Extended) << expected[i].Kind;
  }
  // The adjustment prints its adjustment date and the home currency.
  EXPECT_DOUBLE_EQ(report.Groups[2].Lines[0].Date, RegisterDay(2, 20));
  EXPECT_EQ(report.Groups[2].Lines[0].CurId, fixture::kHomeCurrency);
  // -30 + 20 + 15 + 20 = 25.
  EXPECT_EQ(report.GrandTotal, Currency(25));
}

TEST_F(TransactionRegisterTest, ForeignLinesCountInTheHomeCurrency) {
  Document(TDocKind::Purchase, "RECEIVE", 1, 10, 0, fixture::kForeignCurrency);
  const struct {
    bool Convert;
    // One unit at 10 foreign is 300 in the home currency at the fixture rate. Convert changes only
    // the line's cell; the totals count 300 either way.
    Currency Cell, Counted;
  } cases[] = {{false, Currency(10), Currency(300)}, {true, Currency(300), Currency(300)}};
  for (const auto& c : cases) {
    const TInventoryRegister report = ufInventoryTransactionRegister(ufReadStockSources(), Options(c.Convert));
    const TRegisterGroup* g = Group(report, "Inventory Receipt");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Lines.size(), 1u);
    EXPECT_DOUBLE_EQ(g->Lines[0].UnitCost, 10) << c.Convert;
    EXPECT_EQ(g->Lines[0].ExtendedCost, c.Cell) << c.Convert;
    EXPECT_EQ(g->Total, c.Counted) << c.Convert;
    EXPECT_EQ(report.GrandTotal, c.Counted) << c.Convert;
  }
}

}  // namespace
}  // namespace norvik::test
