// The stock status summaries through their pages: by item, WIDGET's
// warehouse lines with names and on-hand, KIT and its component BOLT after
// builds before and inside the period, an item without warehouse rows; by
// vendor, WIDGET over all warehouses with the transfers netting to nothing
// and the assembly left out.

#include "reports/inventory/forms/stock_status_forms.h"

#include <gtest/gtest.h>

#include "stock_movements_fixture.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

class StockStatusReportTest : public StockReportTest {
 protected:
  StockStatusReportTest() {
    UseMarch("StockStatItem");
    UseMarch("StockStatusVendor");
  }
};

TEST_F(StockStatusReportTest, ByItemPrintsEachWarehouseLineAndTheItemTotals) {
  WriteWidgetScenario();
  WriteKitScenario();
  StoreItemCriterion("StockStatItem", "'BOLT','KIT','WIDGET'");
  TPageModel model;
  {
    TStockStatItemRpt report;
    model = Pages(report);
  }
  EXPECT_TRUE(IdFolderTmpFiles().empty());
  // BOLT, KIT, WIDGET; WIDGET's warehouses EAST then MAIN.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPartNo"), (Texts{"BOLT", "KIT", "WIDGET"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtWhNo"), (Texts{"MAIN", "MAIN", "EAST", "MAIN"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtWhDesc"),
            (Texts{"Main Warehouse", "Main Warehouse", "East Warehouse", "Main Warehouse"}));
  // The fixture's own stock rows are not movements: only this scenario counts.
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtBPreviousBalance"), (Texts{"28.00", "", "2.00", "8.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtIn"), (Texts{"", "", "", "5.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtOut"), (Texts{"", "", "", "3.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAdj"), (Texts{"", "", "5.00", "-5.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAsm"), (Texts{"20.00", "5.00", "", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcQty"), (Texts{"8.00", "8.00", "7.00", "5.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNoSfx"), (Texts{"<<  BOLT >>", "<<  KIT >>", "<<  WIDGET >>"}));
  // The assembly's previous on-hand sum prints although its line's cell is empty.
  EXPECT_EQ(PrintedTexts(model, "qrpDDBCalcPrevBalSfx"), (Texts{"28.00", "3.00", "10.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcAdjSfx"), (Texts{"", "", ""}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtOnHandSfx"), (Texts{"8.00", "8.00", "12.00"}));

  TempDir dir;
  recorder_.Outputs.back().WritePdf(dir.file("stock_status_item.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("stock_status_item.pdf"));
  ASSERT_FALSE(pages.empty());
  for (const char* text : {"Stock Status Summary by Item", "Prev. On Hand", "WIDGET", "12.00"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  SaveAnalysisPreviews(model, "stock_status_item");
}

// An item without warehouse rows prints its header and an empty footer.
TEST_F(StockStatusReportTest, AnItemWithoutWarehouseRowsPrintsOnlyItsHeaderAndFooter) {
  TDocumentRowsWriter::Row("INVENTOR.DB", {{"INVENT_ID", Variant(std::string("NOWH01"))},
                                           {"PART_NO", Variant(std::string("NOWH"))},
                                           {"PART_DESC", Variant(std::string("Never stocked"))},
                                           {"PART_TYPE", Variant(std::string("I"))},
                                           {"ASSEMBLY", Variant(std::string("N"))}});
  StoreItemCriterion("StockStatItem", "'NOWH'");
  TStockStatItemRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtPartNo"), Texts{"NOWH"});
  EXPECT_TRUE(PrintedTexts(model, "qrpDBTxtWhNo").empty());
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNoSfx"), Texts{"<<  NOWH >>"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtOnHandSfx"), Texts{""});
}

TEST_F(StockStatusReportTest, ByVendorSumsAllWarehousesAndLeavesAssembliesOut) {
  WriteWidgetScenario();
  WriteKitScenario();
  TPageModel model;
  {
    TStockStatusVendorRpt report;
    model = Pages(report);
  }
  EXPECT_TRUE(IdFolderTmpFiles().empty());
  const Texts items = PrintedTexts(model, "qrpDBTxtItemNo");
  EXPECT_EQ(std::count(items.begin(), items.end(), fixture::kAssemblyItem), 0);
  const auto widget = std::find(items.begin(), items.end(), fixture::kStockItem);
  ASSERT_NE(widget, items.end());
  const std::size_t at = static_cast<std::size_t>(widget - items.begin());
  const struct {
    const char* Cell;
    const char* Text;
  } cells[] = {{"qrpDBTxtBPreviousBalance", "10.00"},
               {"qrpDBTxtIn", "5.00"},
               {"qrpDBTxtOut", "3.00"},
               {"qrpDBTxtAdj", ""},
               {"qrpDBTxtQty", "12.00"}};
  for (const auto& c : cells) {
    const Texts texts = PrintedTexts(model, c.Cell);
    ASSERT_GT(texts.size(), at) << c.Cell;
    EXPECT_EQ(texts[at], c.Text) << c.Cell;
  }
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtVendNo"), Texts{fixture::kVendorNo});
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNoSfx"), Texts{"<<  V001  >>"});
  EXPECT_EQ(PrintedTexts(model, "qrpLblItemNoSfx"), Texts{"Total"});
  // BOLT's 40 and WIDGET's 10 before the period; the builds are not counted here.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcBPreviousBalance"), Texts{"50.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcQty"), Texts{"52.00"});
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcQtySfx"), Texts{"52.00"});

  TempDir dir;
  recorder_.Outputs.back().WritePdf(dir.file("stock_status_vendor.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("stock_status_vendor.pdf"));
  ASSERT_FALSE(pages.empty());
  for (const char* text : {"Stock Status Summary by Vendor", "Fixture Vendor", "WIDGET", "12.00"}) {
    EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
  }
  SaveAnalysisPreviews(model, "stock_status_vendor");
}

}  // namespace
}  // namespace norvik::test
