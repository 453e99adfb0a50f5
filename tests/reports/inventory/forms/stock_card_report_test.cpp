// The stock card through its pages: WIDGET's warehouses with their names,
// previous on-hand, lines, running balances and totals, the work table
// removed with the form, and the PDF; the criteria on the item; two
// processes running the card at once; a failure in the fill.

#include "reports/inventory/forms/stock_card_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "stock_movements_fixture.h"
#include "support/forked_process.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

class StockCardReportTest : public StockReportTest {
 protected:
  StockCardReportTest() { UseMarch("StockCard"); }
};

TEST_F(StockCardReportTest, WarehousesLinesBalancesAndTotals) {
  WriteWidgetScenario();

  TPageModel model;
  {
    TStockCardRpt report;
    model = Pages(report);
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtWhNo"), (Texts{"EAST", "MAIN"}));
    EXPECT_EQ(PrintedTexts(model, "qrpDBTxtWhDesc"), (Texts{"East Warehouse", "Main Warehouse"}));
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
  for (const char* text : {"Stock Status Detail by Item", "WIDGET", "Main Warehouse", "5.00", "7.00", "12.00"}) {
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

// A criterion on the item narrows the items scanned and hides the component
// lines of the items it leaves out; BOLT moves in March only through KIT's
// build, so without KIT it has no line.
TEST_F(StockCardReportTest, AnItemCriterionHidesTheOtherItemsAndTheirComponentLines) {
  WriteWidgetScenario();
  WriteKitScenario();
  const struct {
    const char* Value;
    Texts Items;
  } cases[] = {{"'BOLT','KIT'", {"BOLT", "KIT"}}, {"'KIT'", {"KIT"}}, {"'BOLT','WIDGET'", {"WIDGET"}}};
  for (const auto& c : cases) {
    StoreItemCriterion("StockCard", c.Value);
    TStockCardRpt report;
    EXPECT_EQ(PrintedTexts(Pages(report), "qrpDBTxtPartNo"), c.Items) << c.Value;
  }
}

TEST_F(StockCardReportTest, TwoProcessesRunTheCardAtOnceWithEqualPages) {
  WriteWidgetScenario();
  WriteKitScenario();
  // Each child creates its card (its work table exists), waits for the
  // other, then runs it and answers with its pages.
  auto body = [](StepChannel& Channel) {
    TReportOutputRecorder recorder;
    auto report = std::make_unique<TStockCardRpt>();
    Channel.Send("created");
    if (Channel.Receive() != "run") return;
    report->qrpQuickReport->Preview();
    // The channel carries lines: the dump goes as one.
    std::string dump = recorder.Outputs.size() == 1 ? recorder.Outputs[0].Pages.Dump() : std::string("none");
    std::replace(dump.begin(), dump.end(), '\n', '|');
    Channel.Send(dump);
    if (Channel.Receive() != "close") return;
    report.reset();
    Channel.Send("closed");
  };
  ForkedProcess first(body);
  ForkedProcess second(body);
  ASSERT_EQ(first.Receive(), "created");
  ASSERT_EQ(second.Receive(), "created");
  EXPECT_EQ(IdFolderTmpFiles().size() % 2, 0u);
  EXPECT_FALSE(IdFolderTmpFiles().empty());
  first.Send("run");
  second.Send("run");
  const std::string firstPages = first.Receive();
  const std::string secondPages = second.Receive();
  EXPECT_NE(firstPages, "none");
  EXPECT_EQ(firstPages, secondPages);
  EXPECT_EQ(first.Ask("close"), "closed");
  EXPECT_EQ(second.Ask("close"), "closed");
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_TRUE(IdFolderTmpFiles().empty());

  // The pages equal those of a run in this process.
  TStockCardRpt report;
  std::string own = Pages(report).Dump();
  std::replace(own.begin(), own.end(), '\n', '|');
  EXPECT_EQ(own, firstPages);
}

// A source table that cannot be read half-way through the fill ends the run
// with the engine's error: no pages, no "no data" message, and the work
// table goes with the form.
TEST_F(StockCardReportTest, AFailureInTheFillEndsTheRunAndLeavesNoWorkTable) {
  WriteWidgetScenario();
  {
    TStockCardRpt report;
    TCTable holder(nullptr);
    holder.SetDatabaseName(kCompanyDatabase);
    holder.SetTableName("BUILDHD.DB");
    holder.SetExclusive(true);
    holder.Open();
    EXPECT_ANY_THROW(report.qrpQuickReport->Preview());
    holder.Close();
    EXPECT_TRUE(recorder_.Outputs.empty());
    EXPECT_TRUE(answers_.Texts().empty());
  }
  EXPECT_TRUE(IdFolderTmpFiles().empty());
}

}  // namespace
}  // namespace norvik::test
