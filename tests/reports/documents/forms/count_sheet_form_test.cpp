// The physical count sheet on the fixture company: the count table named by
// code "Z" prints one row per counted item with the book and counted
// quantities, their variance and the unit cost; an item the item table does
// not know prints no row; a row band printed taller takes its rules and
// boxes along.

#include "reports/documents/forms/count_sheet_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/forms/notice_boxes.h"
#include "common/table_utils.h"
#include "invoice_rows.h"
#include "platform/print/bands.h"
#include "platform/print/page_model.h"
#include "platform/print/quick_report.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/documents/forms/document_forms.h"
#include "support/render_log.h"
#include "support/report_class_recorder.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Prints the physical count sheet from small count tables and compares the recorded pages with
// expected texts and sizes. The fixture sets the on-hand quantities, which become the book side of
// each row; CountTable writes the counted side and hands back the table's name. One test passes
// that name to the print launcher while a recorder, created beforehand, catches the output. The
// other checks an empty count the same way, then prepares the form directly so that it can change
// a band's height between rows.
struct TCountRow {
  const char* PartNo;
  double Qty;
  double Cost;
};

class CountSheetFormTest : public ::testing::Test {
 protected:
  CountSheetFormTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    ProgramSettings().gDecimal = 2;
    ProgramSettings().gCompanyName = "Norvik Test Co";
    // These on-hand figures are the book quantities the first test expects, so changing one shifts
    // both the book and the variance column. WIDGET counted at 8 against 10 on hand gives -2.00.
    for (const auto& [part, onHand] : {std::pair{"WIDGET", 10.0}, std::pair{"BOLT", 10.0}, std::pair{"KIT", 5.0}}) {
      upSetCompanyFields("INVENTOR.DB", company_.ItemId(part), {{"QTY_ONHAND", Variant(onHand)}});
    }
  }

  // A count table in the private folder, as the physical count screen keeps it.
  std::string CountTable(const std::vector<TCountRow>& Rows) {
    const std::string name = ufGetTempTableName();
    TCTable counts(nullptr);
    counts.SetTableName(name);
    counts.FieldDefs().Add("PART_NO", ftString, 16);
    counts.FieldDefs().Add("QTY", ftFloat, 0);
    counts.FieldDefs().Add("COST", ftFloat, 0);
    counts.CreateTable();
    counts.Open();
    for (const TCountRow& row : Rows) {
      counts.Append();
      counts.FieldByName("PART_NO")->SetAsString(row.PartNo);
      counts.FieldByName("QTY")->SetAsFloat(row.Qty);
      counts.FieldByName("COST")->SetAsFloat(row.Cost);
      counts.Post();
    }
    // The rows outlive this table object; callers reach them by name alone.
    counts.Close();
    return name;
  }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
};

TEST_F(CountSheetFormTest, EachCountedItemPrintsItsBookAndCountedQuantitiesTheirVarianceAndItsCost) {
  upRegisterDocumentForms();
  // Each row after WIDGET is an edge case: BOLT is counted at zero, KIT has no cost, and NOSUCH is
  // not an item. A zero count or cost prints blank, while a zero variance still prints 0.00.
  const std::string table = CountTable({{"WIDGET", 8, 2.5}, {"BOLT", 0, 0.1}, {"KIT", 5, 0}, {"NOSUCH", 3, 1}});
  TTestPrinters printers;
  TReportOutputRecorder output;
  PrintDocumentByCode('Z', table);
  ASSERT_EQ(output.Outputs.size(), 1u);
  const TPageModel& pages = output.Outputs[0].Pages;
  EXPECT_TRUE(output.Outputs[0].DisplayPrintDialog);
  struct Column {
    const char* control;
    std::vector<std::string> texts;
  };
  const Column columns[] = {
      {"qrpDBTxtItemNo", {"WIDGET", "BOLT", "KIT"}},
      {"qrpDBTxtBookQty", {"10.00", "10.00", "5.00"}},
      {"qrpDBTxtActualQty", {"8.00", "", "5.00"}},
      {"qrpDBTxtVariance", {"-2.00", "-10.00", "0.00"}},
      {"qrpDBTxtCostAmount", {"2.50", "0.10", ""}},
  };
  // Whole vectors are compared, so three entries per column also prove that NOSUCH left no blank
  // row behind.
  for (const Column& column : columns) EXPECT_EQ(PrintedTexts(pages, column.control), column.texts) << column.control;
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblComanyName"), "Norvik Test Co");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblTitle"), "Physical Inventory Reconciliation");
  EXPECT_GT(pages.Page(1).Width, pages.Page(1).Height) << "landscape";
  EXPECT_TRUE(answers_.Texts().empty());
  // The sheet leaves the count table as the screen keeps it: closed and whole.
  TCTable counts(nullptr);
  counts.SetTableName(table);
  counts.Open();
  // Four includes NOSUCH, so leaving a row off the sheet must not delete it from the count.
  EXPECT_EQ(counts.RecordCount(), 4);
}

TEST_F(CountSheetFormTest, AnEmptyCountSaysSoAndATallerRowTakesItsRulesAndBoxesAlong) {
  upRegisterDocumentForms();
  TReportOutputRecorder output;
  PrintDocumentByCode('Z', CountTable({}));
  EXPECT_TRUE(output.Outputs.empty());
  // The text is compared exactly, including the two spaces before "to".
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"There is no data  to display"});

  TPhyInvRecRPT form(nullptr);
  form.dbtblPhysCont->SetTableName(CountTable({{"WIDGET", 8, 2.5}, {"BOLT", 9, 0}}));
  form.dbtblPhysCont->Open();
  form.dbtblInventor->Open();
  bool taller = true;
  // The handler sits on qrpDetail1 but resizes qrpDetail, and flips the flag at each call, so the
  // first row gets 40 and the second 20. Going back to 20 checks that the rules and boxes shrink
  // again as well as grow.
  form.qrpDetail1->BeforePrint = [&](TQRBand*, bool&) {
    form.qrpDetail->SetHeight(taller ? 40 : 20);
    taller = !taller;
  };
  ASSERT_TRUE(form.qrpQuickReport->Prepare());
  const TReportPage& page = form.qrpQuickReport->PageModel()->Page(1);
  ASSERT_EQ(page.BandCount("qrpDetail"), 2);
  const int heights[] = {40, 20};
  for (int row = 0; row < 2; ++row) {
    const TPrintedBand& band = *page.Band("qrpDetail", row);
    EXPECT_EQ(band.Rect.Height, heights[row]);
    EXPECT_EQ(band.Control("qrpbslVrtDetail")->Rect.Height, heights[row]);
    EXPECT_EQ(band.Control("qrpbslVrt1Detail")->Rect.Height, heights[row]);
    // The boxes are one unit taller than their band, 41 and 21 here, while the vertical rules
    // match it exactly.
    EXPECT_EQ(band.Control("qrpRecDetail")->Rect.Height, heights[row] + 1);
    EXPECT_EQ(band.Control("qrpRec6Detail")->Rect.Height, heights[row] + 1);
  }
}

}  // namespace
}  // namespace norvik::test
