// The bill of material and the build documents: the pick list through the
// document print launcher (one build per page under its own title band, a
// build sent as an unbuild has no data).

#include <gtest/gtest.h>

#include "../../analysis/forms/analysis_report_fixture.h"
#include "../inventory_levels_fixture.h"
#include "engine/query/dataset/program_table.h"
#include "reporting/forms/print_launcher.h"
#include "reports/inventory/forms/build_documents_forms.h"
#include "reports/inventory/forms/inventory_lists_reports.h"
#include "support/render_log.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// AnalysisReportTest has to stay the first base: the second is constructed from company_ and
// rows_, which come from the first and must exist by then.
class BuildDocumentsReportTest : public AnalysisReportTest, public InventoryLevelsFixture {
 protected:
  BuildDocumentsReportTest() : InventoryLevelsFixture(company_, rows_) { upRegisterInventoryListReports(); }
  // Writes a build of the KIT assembly with a single component line and returns its key. The
  // component quantity is scaled by the bolts per kit, four, so a build of 2 needs 8.
  std::string Build(double Qty, const char* Type = "BUILD") {
    TBuildRow b;
    b.TranType = Type;
    b.Date = AnalysisDay(3, 10);
    b.InventId = company_.ItemId(fixture::kAssemblyItem);
    b.PartNo = fixture::kAssemblyItem;
    b.WhhdId = main_;
    b.WhNo = fixture::kMainWarehouse;
    b.QtyBuild = Qty;
    b.Components = {{company_.ItemId(fixture::kComponentItem), fixture::kComponentItem, Qty * fixture::kBoltsPerKit}};
    return rows_.Build(b);
  }
};

TEST_F(BuildDocumentsReportTest, BillOfMaterialTotalsTheComponentCosts) {
  const std::string kit = Item("BOM1", {{"ASSEMBLY", Variant("Y")}});
  Component(kit, Item("BOMA", {{"UNIT_COST", Variant(3.5)}}), "BOMA", 2);
  Component(kit, Item("BOMB", {{"UNIT_COST", Variant(10.0)}}), "BOMB", 1);
  Item("BOM2", {{"ASSEMBLY", Variant("Y")}});
  TBillOfMaterialReportRpt report;
  const TPageModel model = Pages(report);
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtAssemblyItem"), (Texts{"BOM1", fixture::kAssemblyItem}));
  // 2 at 3.50 plus 1 at 10.00 makes 17.00 for BOM1. BOM2 is marked as an assembly but has no
  // components, so it prints neither a title nor a total; the 2.00 belongs to the fixture
  // company's KIT.
  EXPECT_EQ(PrintedTexts(model, "qrpDBCalcActualCostSfx2"), (Texts{"17.00", "2.00"}));
  EXPECT_EQ(PrintedTexts(model, "qrpDBTxtItemNoSfx"), (Texts{"<<  BOM1 >>", "<<  KIT >>"}));
}

TEST_F(BuildDocumentsReportTest, PickListPrintsEachBuildOnPagesOfItsOwn) {
  const std::string first = Build(2);
  const std::string second = Build(3);
  TPickListRpt report;
  // Both ends of the range are included, so the two builds just written are in it; it has to be
  // set before Pages runs the report.
  report.dbtblBuildHD->SetRange({Variant(first)}, {Variant(second)});
  const TPageModel model = Pages(report);
  ASSERT_EQ(model.PageCount(), 2);
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader1", "qrpDBTxtQtyBuild"), "2");
  EXPECT_EQ(PrintedText(model, 2, "qrpPageHeader1", "qrpDBTxtQtyBuild"), "3");
  EXPECT_EQ(PrintedText(model, 2, "qrpPageHeader1", "qrpDBTxtWarehouse"), "MAIN Main Warehouse");
  EXPECT_EQ(PrintedText(model, 1, "qrpSubDetail", "qrpDBTxtQtyReq"), "8");
  EXPECT_EQ(PrintedText(model, 2, "qrpSubDetail", "qrpDBTxtQtyReq"), "12");
  EXPECT_EQ(PrintedText(model, 2, "qrpSubDetail", "qrpDBTxtUnitMeas"), "EA");
  SaveAnalysisPreviews(model, "pick_list");
}

TEST_F(BuildDocumentsReportTest, TheLauncherPrintsByCodeAndABuildIsNoBinTicket) {
  const std::string build = Build(2);
  // Code 2 selects the pick list, which is recorded as a print and not as a preview.
  PrintDocumentByCode('2', build);
  ASSERT_EQ(recorder_.Outputs.size(), 1u);
  EXPECT_EQ(recorder_.Outputs[0].Kind, TRecordedOutputKind::Print);
  EXPECT_EQ(PrintedTexts(recorder_.Outputs[0].Pages, "qrpDBTxtPartNo"), Texts{fixture::kComponentItem});
  // Code 1 finds nothing for this build: the output count stays at one, and the single message in
  // answers_ also shows that the first print raised none.
  PrintDocumentByCode('1', build);
  EXPECT_EQ(recorder_.Outputs.size(), 1u);
  EXPECT_EQ(answers_.Texts(), Texts{"There is no data  to display"});
}

}  // namespace
}  // namespace norvik::test
