// The inventory list, stock level, valuation and back-order report forms
// through their pages: what each prints for rows written into the fixture
// company, the price level captions, the squeezed warehouse addresses, the
// worksheet printed from its preview, and the reorder advice as a PDF.

#include <gtest/gtest.h>

#include "../../analysis/forms/analysis_report_fixture.h"
#include "../inventory_levels_fixture.h"
#include "platform/core/exceptions.h"
#include "platform/print/page_model.h"
#include "reports/inventory/forms/back_order_fill_form.h"
#include "reports/inventory/forms/inventory_lists_forms.h"
#include "reports/inventory/forms/inventory_lists_reports.h"
#include "reports/inventory/forms/stock_levels_forms.h"
#include "reports/inventory/forms/valuation_forms.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// The constructor hands company_ and rows_ of the first base to the second, so the order of the
// bases matters: the first must be complete when the second is built.
class InventoryListReportsTest : public AnalysisReportTest, public InventoryLevelsFixture {
 protected:
  InventoryListReportsTest() : InventoryLevelsFixture(company_, rows_) { upRegisterInventoryListReports(); }
  static bool Has(const Texts& Values, const std::string& Value) {
    return std::find(Values.begin(), Values.end(), Value) != Values.end();
  }
};

TEST_F(InventoryListReportsTest, InventoryListPrintsItemsWithoutWarehousesAndNeverServices) {
  Item("NOSTOCK");
  TInventoryListRpt report;
  const TPageModel model = Pages(report);
  const Texts items = PrintedTexts(model, "qrpDBTxtItemNo");
  EXPECT_TRUE(Has(items, "NOSTOCK"));
  EXPECT_TRUE(Has(items, fixture::kStockItem));
  EXPECT_FALSE(Has(items, fixture::kServiceItem));
  const Texts footers = PrintedTexts(model, "qrpDBTxtItemNoSfx");
  const Texts sums = PrintedTexts(model, "qrpDBTxtGroupSum");
  ASSERT_EQ(footers.size(), sums.size());
  for (std::size_t i = 0; i < footers.size(); ++i) {
    if (footers[i] == "<<  For Item No.: NOSTOCK >>") {
      // A group with no warehouse line sums to a plain 0, without the two decimals of WIDGET's
      // 120.00.
      EXPECT_EQ(sums[i], "0");
    }
    if (footers[i] == "<<  For Item No.: WIDGET >>") {
      EXPECT_EQ(sums[i], "120.00");
    }
  }
  // Makes sure the loop really met NOSTOCK, as its check is skipped when no such footer exists.
  EXPECT_TRUE(Has(footers, "<<  For Item No.: NOSTOCK >>"));
  // WIDGET's two warehouse lines, BOLT's and KIT's one each; NOSTOCK has none.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtWarehouseNo").size(), 4u);
  SaveAnalysisPreviews(model, "inventory_list");
}

TEST_F(InventoryListReportsTest, PriceListTakesTheLevelCaptionsFromTheSettings) {
  // One comma-separated memo holds the captions. The spaces around Level A and Level B are
  // dropped, and the levels the memo does not reach, C to E, print blank.
  upSetCompanyFields("SYSRSC.DB", "Price_Desc", {{"RscMemo", Variant(" Level A , Level B")}});
  TMultiLevelPriceListRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpLblPriceA").at(0), "Level A");
  EXPECT_EQ(PrintedTexts(model, "qrpLblPriceB").at(0), "Level B");
  for (const char* level : {"qrpLblPriceC", "qrpLblPriceD", "qrpLblPriceE"}) {
    // at(0) throws when the control did not print at all, so a blank caption is told apart from a
    // missing one.
    EXPECT_EQ(PrintedTexts(model, level).at(0), "") << level;
  }
  EXPECT_FALSE(Has(PrintedTexts(model, "qrpDBTxtItemNo"), fixture::kServiceItem));
}

TEST_F(InventoryListReportsTest, WarehouseAddressLinesAreSqueezedOut) {
  // Sets just the third line of the east warehouse's address, so the empty lines before it have to
  // close up.
  upSetCompanyFields("WHHD.DB", east_, {{"WH_ADD3", Variant("3 East Road")}});
  TWarehouseListRpt report;
  const TPageModel model = Pages(report);
  bool seen = false;
  for (const TReportPage& page : model.Pages) {
    for (const TPrintedBand& band : page.Bands) {
      if (band.Name != "qrpDetail") continue;
      const TPrintedControl* third = band.Control("qrpDBTxtAddressSfx1");
      // A band without this text belongs to a warehouse with no address and is 18 high. The east
      // warehouse's band is 19 high, and its third line has moved up to 5 below the band's top.
      if (third == nullptr || third->Text != "3 East Road") {
        EXPECT_DOUBLE_EQ(band.Rect.Height, 18) << "a warehouse without an address";
        continue;
      }
      seen = true;
      EXPECT_DOUBLE_EQ(band.Rect.Height, 19);
      EXPECT_DOUBLE_EQ(third->Rect.Top - band.Rect.Top, 5);
    }
  }
  EXPECT_TRUE(seen);
  SaveAnalysisPreviews(model, "warehouse_list");
}

TEST_F(InventoryListReportsTest, WorksheetPrintedFromThePreviewPrintsTheSamePages) {
  TInventoryPhysicalWorkSheetRpt report;
  const TPageModel model = Pages(report);
  const int rows = report.dbtblWork->RecordCount();
  EXPECT_EQ(rows, 4);  // WIDGET twice, KIT and BOLT once
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo").size(), 4u);
  TempDir dir;
  ASSERT_TRUE(report.qrpQuickReport->ExportToPdf(dir.file("worksheet.pdf")));
  // The export follows a first run on the same form, so filling the work table again would add the
  // four rows once more.
  EXPECT_EQ(report.dbtblWork->RecordCount(), rows) << "the work table is filled once";
  const std::vector<std::string> pages = PdfPageTexts(dir.file("worksheet.pdf"));
  ASSERT_EQ(static_cast<int>(pages.size()), model.PageCount());
  EXPECT_NE(pages[0].find("Inventory Physical Worksheet"), std::string::npos);
  EXPECT_NE(pages[0].find("East Warehouse"), std::string::npos);
}

TEST_F(InventoryListReportsTest, AdjustmentDetailPrintsTheDateOnceAndADateSum) {
  const std::string widget = company_.ItemId(fixture::kStockItem);
  // 2 at 3.50 is 7.00 and -1 at 4.00 is -4.00, so 5 March sums to 3.00. On 6 March -5 at 2.00 is
  // -10.00, which brings the grand total to -7.00.
  for (const auto& [qty, cost] : {std::pair{2.0, 3.5}, std::pair{-1.0, 4.0}, std::pair{-5.0, 2.0}}) {
    TAdjustmentRow a;
    // The quantity doubles as the marker for the later day; -5.0 is exact in binary, so comparing
    // with == is reliable.
    a.AdjDate = qty == -5.0 ? AnalysisDay(3, 6) : AnalysisDay(3, 5);
    a.InventId = widget;
    a.PartNo = fixture::kStockItem;
    a.WhhdId = main_;
    a.WhNo = fixture::kMainWarehouse;
    a.Qty = qty;
    a.PartCost = cost;
    rows_.Adjustment(a);
  }
  TInventoryAdjustmentDetailRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtDate"), (Texts{"3/5/2026", "", "3/6/2026"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmount"), (Texts{"7.00", "-4.00", "-10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtUnitCostSfx"), (Texts{"<< 3/5/2026 >>", "<< 3/6/2026 >>"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSfx"), (Texts{"3.00", "-10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAmountSfx1"), Texts{"-7.00"});
  SaveAnalysisPreviews(model, "adjustment_detail");
}

TEST_F(InventoryListReportsTest, StockLevelReportsAndTheReorderAdvicePdf) {
  const std::string reorder = Item("REORD1", {{"QTY_REORD", Variant(10.0)}, {"PURC_COST", Variant(2.5)}});
  Stock(reorder, "REORD1", 4);
  // The two stock rows add up to 9, under the reorder figure of 10. The advised amount is worked
  // out on the full 10, not on the 1 that is short: 10 at 2.50 is 25.00.
  Stock(reorder, "REORD1", 5, true);
  const std::string low = Item("LOW1", {{"QTY_MIN", Variant(5.0)}, {"UNIT_COST", Variant(1.5)}});
  Stock(low, "LOW1", 8);
  // The order leaves 10 - 3 - 1 = 6 open, so 8 on hand become 2 available, under the minimum of 5.
  // The stock value is taken on these 2, not on the 8: 2 at 1.50 is 3.00.
  SalesOrder(low, "LOW1", 10, 3, 1);
  const std::string over = Item("OVER1", {{"QTY_MAX", Variant(10.0)}, {"UNIT_COST", Variant(2.0)}});
  // 12 in stock against a maximum of 10 leaves 2.00 over. The three items share one company, so
  // the exact lists below also show that the first two reports leave the other items out.
  Stock(over, "OVER1", 12);
  {
    TReorderAdviceRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"), Texts{"REORD1"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtQuantity"), Texts{"9.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAmount"), Texts{"25.00"});
    TempDir dir;
    recorder_.Outputs.back().WritePdf(dir.file("reorder.pdf"));
    const std::vector<std::string> pages = PdfPageTexts(dir.file("reorder.pdf"));
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages[0].find("25.00"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Reorder Advice"), std::string::npos);
    SaveAnalysisPreviews(model, "reorder_advice");
  }
  {
    TInventoryLowStockReportRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"), Texts{"LOW1"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAvailable"), Texts{"2.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtStockValue"), Texts{"3.00"});
  }
  {
    TInventoryOverStockReportRpt report;
    const TPageModel model = Pages(report);
    EXPECT_TRUE(Has(PrintedTexts(model, "qrpDBTxtItemNo"), "OVER1"));
    EXPECT_TRUE(Has(PrintedTexts(model, "qrpDBTxtOverStock"), "2.00"));
  }
}

TEST_F(InventoryListReportsTest, ValuationQuantityListAndBackOrderFill) {
  const std::string id = Item("VAL1", {{"UNIT_COST", Variant(2.5)}, {"UNIT_PRICE", Variant(3.0)}});
  Stock(id, "VAL1", 4);
  Stock(id, "VAL1", 0, true);
  // 3 less 1 leaves 2 on order, so 2 of the 4 on hand remain. The valuation does not deduct the
  // order: 4 at 2.50 is 10.00.
  SalesOrder(id, "VAL1", 3, 1, 0, AnalysisDay(3, 1));
  {
    TItemValReportRpt report;
    const TPageModel model = Pages(report);
    EXPECT_TRUE(Has(PrintedTexts(model, "qrpDBTxtActualCost"), "10.00"));
    EXPECT_FALSE(Has(PrintedTexts(model, "qrpDBTxtItemNo"), fixture::kServiceItem));
    EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualCostSfx2").size(), 1u);
    SaveAnalysisPreviews(model, "item_valuation");
  }
  {
    // The as-of date reaches the form as stored text and has to be there before the report runs;
    // AsOfDate then holds the parsed day. The order of 1 March falls before it.
    SetReportValue("InventoryQuantityList", "ASOFDATE", "03/31/2026");
    TInventoryQuantityListRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(report.AsOfDate, AnalysisDay(3, 31));
    EXPECT_TRUE(Has(PrintedTexts(model, "qrpDBTxtOnSO"), "2.00"));
    EXPECT_TRUE(Has(PrintedTexts(model, "qrpDBTxtExpected"), "2.00"));
    SaveAnalysisPreviews(model, "quantity_list");
  }
  {
    TBackOrderFillReportRpt report;
    const TPageModel model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNo"), Texts{"VAL1"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtOrderQty"), Texts{"2.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAvailbQty"), Texts{"2.00"});
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtFinalAvailable"), Texts{"2.00"});
    SaveAnalysisPreviews(model, "back_order_fill");
  }
}

TEST_F(InventoryListReportsTest, AReadErrorIsShownAndNothingPrints) {
  // A stored criterion naming no field of the items: the filter cannot be
  // read, which must not pass for an empty list.
  TReportRow row;
  row.FormName = "InventoryList";
  row.TableType = "TABLE";
  row.FieldName = "NO_SUCH_FIELD";
  row.FieldDesName = "NO_SUCH_FIELD";
  row.Operator = "=";
  row.ParaMemo = "1";
  row.FieldDes = "= 1";
  row.Name = "NoSuch";
  AddReportRow(row);
  TInventoryListRpt report;
  // EAbort is by Delphi convention the quiet exception, so the one message in answers_ is what
  // tells the user of the failure.
  EXPECT_THROW(Pages(report), EAbort);
  EXPECT_TRUE(recorder_.Outputs.empty());
  ASSERT_EQ(answers_.Texts().size(), 1u);
  // The wording of the error is left open; it only has to differ from the message for an empty
  // list.
  EXPECT_NE(answers_.Texts()[0], "There is no data  to display");
}

}  // namespace
}  // namespace norvik::test
