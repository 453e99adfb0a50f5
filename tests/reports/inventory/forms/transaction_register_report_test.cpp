// The inventory transaction register through its pages: the kinds as
// groups with their lines, signs and totals, the trailing-blank receipt
// group of adjustments, transfers left out, the item shown once per kind,
// and a foreign line whose kind total adds its home-currency value.

#include "reports/inventory/forms/transaction_register_form.h"

#include <gtest/gtest.h>

#include "stock_movements_fixture.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

constexpr const char* kRegisterKey = "InventoryTransactionRegister";

class TransactionRegisterReportTest : public StockReportTest {
 protected:
  TransactionRegisterReportTest() { UseMarch(kRegisterKey); }
  void WriteRegisterScenario() {
    Line(TDocKind::Sales, "INVOICE", widget_, fixture::kStockItem, AnalysisDay(3, 5), 3, 15, 10);
    Line(TDocKind::Sales, "CREDITMEMO", widget_, fixture::kStockItem, AnalysisDay(3, 6), -2, 15, 10);
    Line(TDocKind::Purchase, "RECEIVE", widget_, fixture::kStockItem, AnalysisDay(3, 7), 4, 5);
    Line(TDocKind::Purchase, "RECEIVE", bolt_, fixture::kComponentItem, AnalysisDay(3, 8), 10, 1);
    Adjust("RECEIPT", AnalysisDay(3, 9), 1, 0);
    Transfer(AnalysisDay(3, 10), 5);
  }
};

TEST_F(TransactionRegisterReportTest, KindsLinesAndTotals) {
  WriteRegisterScenario();
  TPageModel model;
  {
    TInventoryTransactionRegisterRpt report;
    model = Pages(report);
  }
  EXPECT_TRUE(IdFolderTmpFiles().empty());
  // The adjustment receipt is a kind of its own right after the receipts
  // (its trailing blank is not stored).
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtTranType"),
            (Texts{"Inventory Issue", "Inventory Receipt", "Inventory Receipt", "Inventory Return"}));
  // Issue: -3; receipts: BOLT 10, WIDGET 4; the adjustment receipt; the return +2. No transfer.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQty"), (Texts{"-3.00", "10.00", "4.00", "1.00", "2.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtExtendedCost"), (Texts{"-30.00", "10.00", "20.00", "", "20.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGroupTotal"), (Texts{"-30.00", "30.00", "", "20.00"}));
  const std::string total = "Total " + ProgramSettings().gHomeCurrency;
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroupFooterSfx"), (Texts{total, total, total, total}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGrandTotalSfx"), Texts{"20.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtRefNo")[0].rfind("Invoice No.:  ", 0), 0u);

  TempDir dir;
  recorder_.Outputs.back().WritePdf(dir.file("register.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("register.pdf"));
  ASSERT_FALSE(pages.empty());
  for (const char* text : {"Inventory Transaction Register", "Inventory Issue", "WIDGET", "-30.00"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  SaveAnalysisPreviews(model, "inventory_transaction_register");
}

TEST_F(TransactionRegisterReportTest, TheItemPrintsOncePerKind) {
  Line(TDocKind::Purchase, "RECEIVE", widget_, fixture::kStockItem, AnalysisDay(3, 7), 4, 5);
  Line(TDocKind::Purchase, "RECEIVE", widget_, fixture::kStockItem, AnalysisDay(3, 8), 1, 5);
  Invoice(AnalysisDay(3, 9), 1);
  TInventoryTransactionRegisterRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQty"), (Texts{"-1.00", "4.00", "1.00"}));
  // Hidden cells print nothing: one item number per kind.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPartNo"), (Texts{"WIDGET", "WIDGET"}));
}

// Several currencies, conversion off: the cell keeps the line's own 10.00,
// the kind total adds 10 x 30 / 1.
TEST_F(TransactionRegisterReportTest, AForeignLineCountsInTheHomeCurrencyWhenNotConverted) {
  ProgramSettings().gMultipleCurrency = true;
  SetReportValue(kRegisterKey, "CURRENCY", "N");
  Line(TDocKind::Purchase, "RECEIVE", widget_, fixture::kStockItem, AnalysisDay(3, 7), 1, 10, 0,
       fixture::kForeignCurrency);
  TInventoryTransactionRegisterRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtExtendedCost"), Texts{"10.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtCurr"), Texts{fixture::kForeignCurrency});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtGroupTotal"), Texts{"300.00"});
  const std::string home = ProgramSettings().gHomeCurrency;
  EXPECT_EQ(PrintedTexts(model, "qrpLblGroupFooterSfx"), Texts{"Total " + home});
  EXPECT_EQ(PrintedTexts(model, "qrpblSummarySfx"), Texts{"Grand Total " + home});
}

}  // namespace
}  // namespace norvik::test
