// The purchase document store against the fixture company: receivings,
// debit memos and purchase orders with the stock, costs and vendor balance
// they move; the average cost through receipts, edits and deletes; foreign
// receivings; the import of purchase orders; every write of a save failing
// in turn; delete guards.

#include "documents/purchase_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/core/exceptions.h"
#include "platform/data/field.h"
#include "purchase_rows.h"
#include "support/document_rows.h"
#include "support/fixture_company.h"

namespace norvik::test {
namespace {

class PurchaseStoreTest : public ::testing::Test {
 protected:
  PurchaseStoreTest() {
    upDocumentTestSettings().gPONo = "Sequential";
    itemId = upAddNewItem();
    widgetId = company.ItemId(fixture::kStockItem);
    mainId = company.WarehouseId(fixture::kMainWarehouse);
    eastId = company.WarehouseId(fixture::kSecondWarehouse);
    vendorId = company.VendorId();
    vendorName = ufTrimStr(ufCompanyField("VENDOR.DB", vendorId, "VEND_NAME"));
  }

  std::string Balance() { return ufCompanyField("VENDOR.DB", vendorId, "CURR_BAL"); }
  std::string Cost() { return ufCompanyField("INVENTOR.DB", itemId, "UNIT_COST"); }
  std::string PurcCost() { return ufCompanyField("INVENTOR.DB", itemId, "PURC_COST"); }

  // A new document of Kind for the fixture vendor, dated in the open year.
  TPurchaseDocument NewDoc(TPurchaseStore& Store, TPurchaseKind Kind = TPurchaseKind::Receiving) {
    return ufFixturePurchaseDocument(Store, company, Kind);
  }
  // Appends a line of the new item (or Item): Qty at Price into WhNo.
  static void AddLine(TPurchaseStore& Store, TPurchaseDocument& Doc, double Qty, double Price,
                      const char* WhNo = fixture::kMainWarehouse, const char* Item = kNewItem,
                      const std::string& InventId = "P52A01") {
    upAddPurchaseLine(Store, Doc, Item, InventId, Qty, Price, WhNo);
  }

  TFixtureCompany company;
  std::string itemId, widgetId, mainId, eastId, vendorId, vendorName;
};

TEST_F(PurchaseStoreTest, ReceivingDebitMemoAndOrderMoveStockAndBalanceBySignedQuantity) {
  TPurchaseStore store;
  const Currency balance0 = StrToCurr(Balance(), DefaultFormatSettings());
  auto balance = [&] { return StrToCurr(Balance(), DefaultFormatSettings()) - balance0; };

  // Receiving 10 at 5: the missing warehouse row is created with 10.
  TPurchaseDocument receiving = NewDoc(store);
  AddLine(store, receiving, 10, 5);
  ASSERT_TRUE(store.Save(receiving)) << store.Save(receiving).Message;
  EXPECT_EQ(ufOnHandText(itemId, mainId), "10");
  EXPECT_EQ(balance(), Currency(50));
  EXPECT_EQ(ufCompanyField("RECEHD.DB", receiving.Key(), "POST_FLAG"), "0");
  EXPECT_EQ(ufCompanyField("RECEHD.DB", receiving.Key(), "TRAN_TYPE"), "RECEIVE");
  EXPECT_EQ(ufCompanyField("RECEHD.DB", receiving.Key(), "BALANCE"), "50");
  EXPECT_EQ(Cost(), "5");
  EXPECT_EQ(PurcCost(), "5");

  // Debit memo of -2 from a warehouse without a row: the row is created
  // and goes to -2; the vendor is owed 10 less.
  TPurchaseDocument memo = NewDoc(store, TPurchaseKind::DebitMemo);
  AddLine(store, memo, -2, 5, fixture::kSecondWarehouse);
  ASSERT_TRUE(store.Save(memo)) << store.Save(memo).Message;
  EXPECT_EQ(ufOnHandText(itemId, eastId), "-2");
  EXPECT_EQ(ufOnHandText(itemId, mainId), "10");
  EXPECT_EQ(balance(), Currency(40));
  EXPECT_EQ(ufCompanyField("RECEHD.DB", memo.Key(), "TRAN_TYPE"), "DEBITMEMO");
  // A debit memo leaves the costs alone.
  EXPECT_EQ(Cost(), "5");

  // A receiving line of -3 (goods sent back on a receiving) lowers stock.
  TPurchaseDocument back = NewDoc(store);
  AddLine(store, back, -3, 5);
  ASSERT_TRUE(store.Save(back));
  EXPECT_EQ(ufOnHandText(itemId, mainId), "7");
  EXPECT_EQ(balance(), Currency(25));

  // A purchase order moves nothing and keeps the balance.
  const std::string before = ufPurchaseSnapshot();
  TPurchaseDocument order = NewDoc(store, TPurchaseKind::PurchaseOrder);
  AddLine(store, order, 8, 5);
  ASSERT_TRUE(store.Save(order)) << store.Save(order).Message;
  EXPECT_EQ(ufOnHandText(itemId, mainId), "7");
  EXPECT_EQ(balance(), Currency(25));
  EXPECT_EQ(ufCompanyField("PODT.DB", order.Lines[0].Text("POHD_ID"), "QTY_RECE"), "0");

  // An edited receiving that is cancelled is loaded again as stored.
  TPurchaseDocument edited;
  ASSERT_TRUE(store.Load(TPurchaseKind::Receiving, receiving.Key(), edited));
  edited.Lines[0].Set("QTY", 99.0);
  ASSERT_TRUE(store.Cancel(edited));
  EXPECT_EQ(edited.Lines[0].Number("QTY"), 10);
  EXPECT_EQ(ufOnHandText(itemId, mainId), "7");
}

TEST_F(PurchaseStoreTest, AverageCostFollowsReceiptsEditsAndDeletes) {
  TPurchaseStore store;
  TPurchaseDocument doc = NewDoc(store);
  AddLine(store, doc, 10, 5);
  ASSERT_TRUE(store.Save(doc));
  EXPECT_EQ(Cost(), "5");
  AddLine(store, doc, 10, 7);
  ASSERT_TRUE(store.Save(doc));
  EXPECT_EQ(Cost(), "6");
  EXPECT_EQ(PurcCost(), "7");
  EXPECT_EQ(ufOnHandText(itemId, mainId), "20");
  // Saving again without a change moves nothing.
  ASSERT_TRUE(store.Save(doc));
  EXPECT_EQ(Cost(), "6");
  EXPECT_EQ(ufOnHandText(itemId, mainId), "20");

  // The second line deleted: its share of the average goes.
  upDeletePurchaseLine(doc, 1);
  ASSERT_TRUE(store.Save(doc));
  EXPECT_EQ(Cost(), "5");
  EXPECT_EQ(ufOnHandText(itemId, mainId), "10");

  // A free line raises the stock and keeps the cost.
  AddLine(store, doc, 10, 0);
  ASSERT_TRUE(store.Save(doc));
  EXPECT_EQ(Cost(), "5");
  EXPECT_EQ(ufOnHandText(itemId, mainId), "20");

  // The whole receiving deleted: the stock reaches zero and the item keeps
  // its average cost.
  ASSERT_TRUE(store.Delete(doc));
  EXPECT_EQ(ufOnHandText(itemId, mainId), "0");
  EXPECT_EQ(Cost(), "5");
}

TEST_F(PurchaseStoreTest, AForeignReceivingIsCostedInTheHomeCurrency) {
  ProgramSettings().gMultipleCurrency = true;
  TPurchaseStore store;
  TPurchaseDocument doc = NewDoc(store);
  doc.Header.Set("CUR_ID", fixture::kForeignCurrency);
  doc.Header.Set("RATE_FR", fixture::kForeignRateFr);
  doc.Header.Set("RATE_TO", fixture::kForeignRateTo);
  AddLine(store, doc, 2, 10);
  ASSERT_TRUE(store.Save(doc));
  EXPECT_EQ(PurcCost(), "300");
  EXPECT_EQ(Cost(), "300");
  // The price proposed to the next document in that currency is 10 again,
  // and in the home currency 300.
  EXPECT_EQ(ufProposedPurchasePrice(doc.Header, 300), 10);
  TPurchaseDocument home = NewDoc(store);
  home.Header.Set("CUR_ID", "");
  EXPECT_EQ(ufProposedPurchasePrice(home.Header, 300), 300);
}

TEST_F(PurchaseStoreTest, ImportedOrdersAreReceivedForTheirOpenQuantities) {
  TPurchaseStore store;
  TPurchaseDocument first = NewDoc(store, TPurchaseKind::PurchaseOrder);
  AddLine(store, first, 10, 5);
  ASSERT_TRUE(store.Save(first));
  TPurchaseDocument second = NewDoc(store, TPurchaseKind::PurchaseOrder);
  AddLine(store, second, 4, 9, fixture::kMainWarehouse, fixture::kStockItem, widgetId);
  ASSERT_TRUE(store.Save(second));
  const std::string firstLine = first.Lines[0].Text("PODT_ID");
  const std::string secondLine = second.Lines[0].Text("PODT_ID");
  ASSERT_EQ(store.OpenOrders(vendorId, false).size(), 2u);

  // A receiving of 3 from the first order.
  TPurchaseDocument partial = NewDoc(store);
  ASSERT_TRUE(store.ImportOrders(partial, {first.Key()}, false, "Imported from Purchase Order"));
  ASSERT_EQ(partial.Lines.size(), 1u);
  partial.Lines[0].Set("QTY", 3.0);
  ASSERT_TRUE(store.Save(partial));
  EXPECT_EQ(ufCompanyField("PODT.DB", first.Key(), "QTY_RECE"), "3");

  // Both orders: the open quantities, and the note names both.
  TPurchaseDocument both = NewDoc(store);
  ASSERT_TRUE(store.ImportOrders(both, {first.Key(), second.Key()}, false, "Imported from Purchase Order"));
  ASSERT_EQ(both.Lines.size(), 2u);
  EXPECT_EQ(both.Lines[0].Number("QTY"), 7);
  EXPECT_EQ(both.Lines[0].Text("IMPORTED"), "PO");
  EXPECT_EQ(both.Lines[0].Text("PODT_ID"), firstLine);
  EXPECT_EQ(both.Lines[1].Number("QTY"), 4);
  EXPECT_EQ(both.Lines[1].Text("TRAN_TYPE"), "RECEIVE");
  EXPECT_EQ(both.Header.Text("NOTE"),
            "Imported from Purchase Order: " + first.Number() + ", " + second.Number());
  EXPECT_EQ(both.Header.Text("TRAN_TYPE"), "RECEIVE");
  EXPECT_EQ(both.Header.Money("TOTAL"), Currency(71));
  // Nothing moves before the save.
  EXPECT_EQ(ufCompanyField("PODT.DB", first.Key(), "QTY_RECE"), "3");
  ASSERT_TRUE(store.Save(both));
  EXPECT_EQ(ufCompanyField("PODT.DB", first.Key(), "QTY_RECE"), "10");
  EXPECT_EQ(ufCompanyField("PODT.DB", second.Key(), "QTY_RECE"), "4");
  EXPECT_TRUE(store.OpenOrders(vendorId, false).empty());

  // The receivings of the first order's line, and none of a line never received.
  const std::vector<TReceivedLine> received = store.ReceivedLines(firstLine, false);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].Qty + received[1].Qty, 10);
  EXPECT_TRUE(store.ReceivedLines("NOLINE", false).empty());

  // Deleting a receiving gives its quantities back to the orders.
  ASSERT_TRUE(store.Delete(both));
  EXPECT_EQ(ufCompanyField("PODT.DB", first.Key(), "QTY_RECE"), "3");
  EXPECT_EQ(ufCompanyField("PODT.DB", second.Key(), "QTY_RECE"), "0");
  (void)secondLine;
}

TEST_F(PurchaseStoreTest, AFailureAtAnyWriteOfASaveOrDeleteLeavesStockCostsAndBalanceAsTheyWere) {
  TPurchaseStore setup;
  TPurchaseDocument order = NewDoc(setup, TPurchaseKind::PurchaseOrder);
  AddLine(setup, order, 10, 5);
  ASSERT_TRUE(setup.Save(order));
  TPurchaseDocument saved = NewDoc(setup);
  AddLine(setup, saved, 10, 5);
  ASSERT_TRUE(setup.Save(saved));

  int writes = 0;
  int failAt = 0;
  TDocumentStoreEnv env;
  env.BeforeWrite = [&](const std::string& Table) {
    if (++writes == failAt) throw Exception("disk full at " + Table);
  };
  auto each = [&](const char* What, const std::function<TStoreResult(TPurchaseStore&)>& Run) {
    int failures = 0;
    for (failAt = 1;; ++failAt) {
      const std::string before = ufPurchaseSnapshot();
      writes = 0;
      TPurchaseStore store(env);
      const TStoreResult result = Run(store);
      if (result) break;
      ++failures;
      EXPECT_EQ(result.Refusal, TStoreRefusal::Failed) << What;
      EXPECT_EQ(result.Message.rfind("disk full at ", 0), 0u) << What << ": " << result.Message;
      EXPECT_EQ(ufPurchaseSnapshot(), before) << What << " failing at write " << failAt;
    }
    return failures;
  };
  // A receiving of the order into a new warehouse row, with its costs.
  TPurchaseDocument fresh = NewDoc(setup);
  ASSERT_TRUE(setup.ImportOrders(fresh, {order.Key()}, false, "Imported from Purchase Order"));
  fresh.Lines[0].Set("WH_NO", fixture::kSecondWarehouse);
  fresh.Lines[0].Set("UNIT_PRICE", 8.0);
  // order line, row created, cost, on-hand, last cost, header, line, balance, audit
  EXPECT_GE(each("new receiving", [&](TPurchaseStore& s) { return s.Save(fresh); }), 9);
  // An edit of the first one and its delete.
  TPurchaseDocument edited;
  ASSERT_TRUE(setup.Load(TPurchaseKind::Receiving, saved.Key(), edited));
  edited.Lines[0].Set("QTY", 4.0);
  EXPECT_GE(each("edit", [&](TPurchaseStore& s) { return s.Save(edited); }), 7);
  EXPECT_GE(each("delete", [&](TPurchaseStore& s) { return s.Delete(edited); }), 5);
  EXPECT_EQ(ufCompanyField("RECEHD.DB", saved.Key(), "RECE_NO"), "(none)");
}

TEST_F(PurchaseStoreTest, DeletesAreGuardedAndNumbersComeBack) {
  TPurchaseStore store;
  // A receiving whose payments applied 20 of its 50 cannot be deleted.
  TPurchaseDocument paid = NewDoc(store);
  AddLine(store, paid, 10, 5);
  paid.Header.Set("APPL_AMT", Currency(20));
  ASSERT_TRUE(store.Save(paid));
  EXPECT_EQ(ufCompanyField("RECEHD.DB", paid.Key(), "BALANCE"), "30");
  EXPECT_EQ(ufCompanyField("RECEHD.DB", paid.Key(), "APPL_AMT"), "0");
  TPurchaseDocument loaded;
  ASSERT_TRUE(store.Load(TPurchaseKind::Receiving, paid.Key(), loaded));
  EXPECT_EQ(loaded.Header.Money("APPL_AMT"), Currency(20));
  const std::string before = ufPurchaseSnapshot();
  const TStoreResult refused = store.Delete(loaded);
  EXPECT_EQ(refused.Refusal, TStoreRefusal::HasPayments);
  EXPECT_EQ(ufPurchaseSnapshot(), before);

  // A document of a closed period is neither changed nor deleted.
  ProgramSettings().gGLClosingDate = EncodeDate(2026, 6, 30);
  EXPECT_EQ(store.Delete(loaded).Refusal, TStoreRefusal::ClosedPeriod);
  EXPECT_EQ(store.Save(loaded).Refusal, TStoreRefusal::ClosedPeriod);
  ProgramSettings().gGLClosingDate = 0;

  // A receiving and a debit memo may share a number; two receivings may not.
  TPurchaseDocument other = NewDoc(store);
  AddLine(store, other, 1, 5);
  other.Header.Set("RECE_NO", paid.Number());
  EXPECT_EQ(store.Save(other).Refusal, TStoreRefusal::NumberExists);
  TPurchaseDocument memo = NewDoc(store, TPurchaseKind::DebitMemo);
  memo.Header.Set("RECE_NO", paid.Number());
  AddLine(store, memo, -1, 5);
  EXPECT_TRUE(store.Save(memo));

  // A cancelled new receiving gives its number back.
  TPurchaseDocument fresh = NewDoc(store);
  const std::string number = fresh.Number();
  ASSERT_TRUE(store.Cancel(fresh));
  TPurchaseDocument again = NewDoc(store);
  EXPECT_EQ(again.Number(), number);
  // A deleted receiving leaves a deletion-history row and takes its
  // balance off the vendor.
  // Posted: its journal goes to the deletion history with its number. The
  // posting run writes the journal's references into the stored row.
  {
    TCTable posted(nullptr);
    posted.SetDatabaseName("Norvikdbase");
    posted.SetTableName("RECEHD.DB");
    posted.Open();
    ASSERT_TRUE(posted.FindKey({Variant(memo.Key())}));
    posted.Edit();
    posted.FieldByName("JOURHD_ID")->SetAsString("J00001");
    posted.FieldByName("JOUR_NO")->SetAsString("900001");
    posted.Post();
    posted.Close();
  }
  ASSERT_TRUE(store.Load(TPurchaseKind::DebitMemo, memo.Key(), memo));
  const std::string balance = Balance();
  const int logged = ufRowCount("DELHIST.DB");
  const std::string memoNumber = memo.Number();
  ASSERT_TRUE(store.Delete(memo));
  EXPECT_NE(Balance(), balance);
  EXPECT_EQ(ufRowCount("DELHIST.DB"), logged + 1);
  EXPECT_EQ(ufCompanyField("DELHIST.DB", "J00001", "RECE_NO"), memoNumber);
}

TEST_F(PurchaseStoreTest, BorrowingsAreBoughtByReceivingsAndReturnedByReturns) {
  ProgramSettings().gBorrowNo = "Sequential";
  ProgramSettings().gRBorrowNo = "Sequential";
  TPurchaseStore store;
  TPurchaseDocument borrowing = NewDoc(store, TPurchaseKind::Borrowing);
  AddLine(store, borrowing, 10, 5);
  ASSERT_TRUE(store.Save(borrowing)) << store.Save(borrowing).Message;
  EXPECT_EQ(ufOnHandText(itemId, mainId), "(none)") << "a borrowing moves no stock";
  const std::string lineKey = borrowing.Lines[0].Text("PODT_ID");

  // A return of 4.
  TPurchaseDocument back = NewDoc(store, TPurchaseKind::BorrowReturn);
  AddLine(store, back, 4, 5);
  back.Lines[0].Set("POHD_ID", borrowing.Key());
  back.Lines[0].Set("PODT_ID", lineKey);
  back.Lines[0].Set("IMPORTED", "BO");
  ASSERT_TRUE(store.Save(back)) << store.Save(back).Message;
  EXPECT_EQ(ufCompanyField("PODTLB.DB", borrowing.Key(), "QTY_RECE"), "4");
  EXPECT_EQ(ufOnHandText(itemId, mainId), "(none)") << "a return moves no stock";

  // A receiving that buys the borrowing takes the 6 left into stock.
  ASSERT_EQ(store.OpenOrders(vendorId, true).size(), 1u);
  TPurchaseDocument bought = NewDoc(store);
  ASSERT_TRUE(store.ImportOrders(bought, {borrowing.Key()}, true, "Imported from Borrowing"));
  ASSERT_EQ(bought.Lines.size(), 1u);
  EXPECT_EQ(bought.Lines[0].Number("QTY"), 6);
  EXPECT_EQ(bought.Lines[0].Text("IMPORTED"), "BO");
  EXPECT_EQ(bought.Header.Text("NOTE"), "Imported from Borrowing: " + borrowing.Number());
  ASSERT_TRUE(store.Save(bought));
  EXPECT_EQ(ufCompanyField("PODTLB.DB", borrowing.Key(), "QTY_INVO"), "6");
  EXPECT_EQ(ufCompanyField("PODT.DB", borrowing.Key(), "QTY_RECE"), "(none)");
  EXPECT_EQ(ufOnHandText(itemId, mainId), "6");
  EXPECT_TRUE(store.OpenOrders(vendorId, true).empty());
}

TEST_F(PurchaseStoreTest, TheHistoryPricesAreTheItemsReceivingsNewestFirst) {
  TPurchaseStore store;
  EXPECT_TRUE(store.HistoryPrices(itemId).empty());
  TPurchaseDocument older = NewDoc(store);
  older.Header.Set("RECE_DATE", Variant::FromDate(EncodeDate(2026, 2, 1)));
  AddLine(store, older, 10, 5);
  ASSERT_TRUE(store.Save(older));
  TPurchaseDocument newer = NewDoc(store);
  AddLine(store, newer, 10, 7);
  ASSERT_TRUE(store.Save(newer));
  // A debit memo is no receiving price.
  TPurchaseDocument memo = NewDoc(store, TPurchaseKind::DebitMemo);
  AddLine(store, memo, -1, 9);
  ASSERT_TRUE(store.Save(memo));
  const std::vector<TDocRow> rows = store.HistoryPrices(itemId);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Number("UNIT_PRICE"), 7);
  EXPECT_EQ(rows[1].Number("UNIT_PRICE"), 5);
  EXPECT_EQ(ufTrimStr(rows[0].Text("VEND_NAME")), vendorName);
}

TEST(PurchaseCostRules, MovingAverageCostCases) {
  struct Case {
    double Cost, OnHand, Qty, Amount, Expected;
  } cases[] = {
      {0, 0, 10, 50, 5},      // first receipt
      {5, 10, 10, 70, 6},     // 10 at 5 and 10 at 7
      {6, 20, -10, -70, 5},   // the second taken out again
      {5, 10, -10, -50, 5},   // stock reaches zero: the cost stays
      {5, -4, 10, 70, 11.67}, // negative stock counts as none: 70 / 6
      {3, 0, 3, 10, 3.33},    // rounded to the unit-price decimals
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ufMovingAverageCost(c.Cost, c.OnHand, c.Qty, c.Amount, 2), c.Expected)
        << c.Cost << " " << c.OnHand << " " << c.Qty << " " << c.Amount;
  }
}

}  // namespace
}  // namespace norvik::test
