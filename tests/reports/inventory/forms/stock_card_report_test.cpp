// The stock card through its pages: WIDGET's warehouses with their previous
// on-hand, lines, running balances and totals, the work table removed with
// the form, and the PDF.

#include "reports/inventory/forms/stock_card_form.h"

#include <gtest/gtest.h>

#include "../../analysis/forms/analysis_report_fixture.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

class StockCardReportTest : public AnalysisReportTest {
 protected:
  StockCardReportTest()
      : widget_(company_.ItemId(fixture::kStockItem)),
        main_(company_.WarehouseId(fixture::kMainWarehouse)),
        east_(company_.WarehouseId(fixture::kSecondWarehouse)) {
    SetReportValue("StockCard", "Date", "03/01/2026,03/31/2026");
  }
  void Receive(TDateTime Date, double Qty) {
    TDocRowSet doc;
    doc.No = "R" + std::to_string(++docs_);
    doc.TranType = "RECEIVE";
    doc.Date = Date;
    doc.PartyName = "Acme Supply";
    TDocLineRow line;
    line.InventId = widget_;
    line.PartNo = fixture::kStockItem;
    line.Qty = Qty;
    line.UnitPrice = 4;
    line.WhhdId = main_;
    line.WhNo = fixture::kMainWarehouse;
    doc.Lines = {line};
    rows_.Document(TDocKind::Purchase, doc);
  }
  void Transfer(TDateTime Date, double Qty) {
    TAdjustmentRow t;
    t.TranType = "TRANSFER";
    t.AdjDate = Date;
    t.InventId = widget_;
    t.PartNo = fixture::kStockItem;
    t.WhhdId = main_;
    t.WhNo = fixture::kMainWarehouse;
    t.ToWhhdId = east_;
    t.ToWhNo = fixture::kSecondWarehouse;
    t.Qty = Qty;
    t.PartCost = 4;
    rows_.Adjustment(t);
  }
  void Invoice(TDateTime Date, double Qty) {
    TDocRowSet doc;
    doc.No = "I" + std::to_string(++docs_);
    doc.Date = Date;
    doc.PartyName = "Best Customer";
    TDocLineRow line;
    line.InventId = widget_;
    line.PartNo = fixture::kStockItem;
    line.Qty = Qty;
    line.UnitPrice = 9;
    line.UnitCost = 4;
    line.WhhdId = main_;
    line.WhNo = fixture::kMainWarehouse;
    doc.Lines = {line};
    rows_.Document(TDocKind::Sales, doc);
  }

  std::string widget_, main_, east_;
  int docs_ = 0;
};

TEST_F(StockCardReportTest, WarehousesLinesBalancesAndTotals) {
  Receive(AnalysisDay(2, 28), 10);
  Transfer(AnalysisDay(2, 15), 2);
  Receive(AnalysisDay(3, 1), 5);
  Transfer(AnalysisDay(3, 10), 5);
  Invoice(AnalysisDay(3, 31), 3);
  Receive(AnalysisDay(4, 1), 7);

  TPageModel model;
  {
    TStockCardRpt report;
    model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtWhNo"), (Texts{"EAST", "MAIN"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPreviousBalance"), (Texts{"2.00", "8.00"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBalances"), (Texts{"7.00", "13.00", "8.00", "5.00"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAdj"), (Texts{"5.00", "", "-5.00", ""}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcTCost"), (Texts{"20.00", "20.00", "-20.00", ""}));
    EXPECT_EQ(PrintedTexts(model, "qrpDbTxtBalanceSfx"), Texts{"12.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcIn"), Texts{"5.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcOut"), Texts{"3.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAdj"), Texts{""});
    EXPECT_FALSE(IdFolderTmpFiles().empty());
  }
  EXPECT_TRUE(IdFolderTmpFiles().empty());

  TempDir dir;
  recorder_.Outputs.back().WritePdf(dir.file("stock_card.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("stock_card.pdf"));
  ASSERT_FALSE(pages.empty());
  for (const char* text : {"Stock Status Detail by Item", "WIDGET", "5.00", "7.00", "12.00"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  SaveAnalysisPreviews(model, "stock_card");
}

TEST_F(StockCardReportTest, NoMovementInThePeriodShowsTheNoDataMessage) {
  Receive(AnalysisDay(2, 1), 10);
  TStockCardRpt report;
  EXPECT_TRUE(Pages(report).Pages.empty());
  EXPECT_EQ(answers_.Texts(), Texts{"There is no data  to display"});
}

}  // namespace
}  // namespace norvik::test
