// What report forms rely on beyond layout: group headers print their group's
// first row and footers its last, a pen of width 0 draws a hairline, labels
// made while the report generates print, and Preview and Print go through the
// installed report output.

#include <gtest/gtest.h>

#include "platform/print/report_output.h"
#include "print_test_support.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// Rows of two categories under a group on CAT.
struct GroupedReport {
  TComponent form{nullptr};
  TQuickReport* report;
  TQRBand* header;
  TQRBand* detail;
  // The rows give two groups, a1 and a2 under A and b1 alone under B.
  explicit GroupedReport() {
    TMemoryDataSet* table =
        MakeTable(&form, "T", {{"CAT", ftString, 4}, {"NAME", ftString, 10}, {"QTY", ftInteger}},
                  {{"A", "a1", 5}, {"A", "a2", 7}, {"B", "b1", 11}});
    report = new TQuickReport(&form);
    report->SetDataSource(MakeSource(&form, "src", table));
    header = AddBand(&form, report, "qrpPageHeader", rbPageHeader, 20);
    AddLabel(&form, header, "qrpLblTitle", "Grouped", 10, 2);
    auto* group = new TQRGroup(&form, report);
    group->SetName("qrpgroup");
    group->SetDataField("CAT");
    group->SetHeaderBand(AddBand(&form, report, "qrpGroupHeader", rbGroupHeader, 20));
    group->SetFooterBand(AddBand(&form, report, "qrpGroupFooter", rbGroupFooter, 20));
    // Header and footer print the same field, NAME, so the text shows which row was current when
    // each band printed.
    AddDBText(&form, group->HeaderBand(), "qrpDBTxtFirst", report->DataSource(), "NAME", 10, 2);
    AddDBText(&form, group->FooterBand(), "qrpDBTxtLast", report->DataSource(), "NAME", 10, 2);
    detail = AddBand(&form, report, "qrpDetail", rbDetail, 20);
    AddDBText(&form, detail, "qrpDBTxtQty", report->DataSource(), "QTY", 10, 2);
  }
};

TEST(ReportLayerChecksTest, GroupHeadersShowTheFirstRowAndFootersTheLast) {
  GroupedReport r;
  ASSERT_TRUE(r.report->Prepare());
  const TPageModel& model = *r.report->PageModel();
  // The last argument picks the band's occurrence on the page, counted from 0: 0 is category A, 1
  // is category B.
  EXPECT_EQ(PrintedText(model, 1, "qrpGroupHeader", "qrpDBTxtFirst", 0), "a1");
  // Category A ends where b1 begins, but its footer must still show a2, the last row of its own
  // group.
  EXPECT_EQ(PrintedText(model, 1, "qrpGroupFooter", "qrpDBTxtLast", 0), "a2");
  EXPECT_EQ(PrintedText(model, 1, "qrpGroupHeader", "qrpDBTxtFirst", 1), "b1");
  // B has a single row, which is both its first and its last.
  EXPECT_EQ(PrintedText(model, 1, "qrpGroupFooter", "qrpDBTxtLast", 1), "b1");
}

TEST(ReportLayerChecksTest, APenOfWidthZeroDrawsAHairline) {
  GroupedReport r;
  TQRShape* box = AddShape(&r.form, r.detail, "qrpShpBox", qrsRectangle, 100, 0, 200, 20);
  box->Pen().Color = clGray;
  // Width 0 means the thinnest visible line, not an absent one; the page model keeps the 0 and the
  // drawing has to honour it.
  box->Pen().Width = 0;
  ASSERT_TRUE(r.report->Prepare());
  const TReportPage& page = r.report->PageModel()->Page(1);
  const TPrintedControl* printed = page.Band("qrpDetail")->Control("qrpShpBox");
  ASSERT_NE(printed, nullptr);
  EXPECT_EQ(printed->Pen.Width, 0);
  EXPECT_EQ(printed->Pen.Color, clGray);
  // The box's left edge shows grey on the page.
  const QImage image = RenderPageImage(page);
  const TQRRect& rect = printed->Rect;
  int grey = 0;
  // Two pixels are left out at each end so that the top and bottom edges do not count. A box 20
  // pixels high leaves 16 rows, of which more than 10 must be grey.
  for (int y = static_cast<int>(rect.Top) + 2; y < static_cast<int>(rect.Bottom()) - 2; ++y) {
    const QRgb pixel = image.pixel(static_cast<int>(rect.Left), y);
    // clGray has a red value of 128. The range from 61 to 199 leaves room for blending at the edge
    // but excludes black and white.
    if (qRed(pixel) < 200 && qRed(pixel) > 60) ++grey;
  }
  EXPECT_GT(grey, 10);
}

TEST(ReportLayerChecksTest, LabelsMadeWhileTheReportGeneratesPrint) {
  GroupedReport r;
  // Runs inside Prepare, before the header is printed, so both the new label and the new height
  // must show on page 1.
  r.report->BeforePrint = [&r](TComponent*, bool& PrintReport) {
    AddLabel(&r.form, r.header, "qrpLblAdded0", "Criteria: Customer 'C001'", 10, 30);
    r.header->SetHeight(r.header->Height() + 15);
    // Setting this to false would cancel the generation, as the last test does.
    PrintReport = true;
  };
  ASSERT_TRUE(r.report->Prepare());
  const TPageModel& model = *r.report->PageModel();
  EXPECT_EQ(PrintedText(model, 1, "qrpPageHeader", "qrpLblAdded0"), "Criteria: Customer 'C001'");
  // 20 pixels from the constructor plus 15 from the handler.
  EXPECT_EQ(model.Page(1).Band("qrpPageHeader")->Rect.Height, 35);
}

TEST(ReportOutputSystemTest, PreviewAndPrintGoThroughTheInstalledOutput) {
  // The test overwrites the program-wide printer settings twice; this puts them back even if an
  // assertion ends it early.
  ScopedReportPrinter scoped;
  GroupedReport r;
  r.report->SetReportTitle("Grouped rows");
  // Takes the place of the printer and the preview window, and keeps what each call sent.
  TReportOutputRecorder recorder;
  QRPrinter() = {"Office Laser", 3, 0.5};
  r.report->SetDisplayPrintDialog(false);
  r.report->Print();
  // The settings change before the first output is examined, so the record of Print has to hold
  // the values of its own time: Office Laser, 3 copies and half a page.
  QRPrinter() = {"", 1, 1.0};
  r.report->SetDisplayPrintDialog(true);
  r.report->Preview();

  ASSERT_EQ(recorder.Outputs.size(), 2u);
  const TRecordedOutput& printed = recorder.Outputs[0];
  EXPECT_EQ(printed.Kind, TRecordedOutputKind::Print);
  EXPECT_EQ(printed.PrinterName, "Office Laser");
  EXPECT_EQ(printed.Copies, 3);
  EXPECT_EQ(printed.PageFraction, 0.5);
  EXPECT_FALSE(printed.DisplayPrintDialog);
  EXPECT_EQ(printed.ReportTitle, "Grouped rows");
  // Occurrence 2 is the third detail band, the row b1 with quantity 11.
  EXPECT_EQ(PrintedText(printed.Pages, 1, "qrpDetail", "qrpDBTxtQty", 2), "11");

  const TRecordedOutput& previewed = recorder.Outputs[1];
  EXPECT_EQ(previewed.Kind, TRecordedOutputKind::Preview);
  EXPECT_EQ(previewed.Copies, 1);
  EXPECT_TRUE(previewed.DisplayPrintDialog);

  TempDir dir;
  // The PDF is written from the recorded preview pages, which shows that the output received
  // complete pages and not just the settings.
  previewed.WritePdf(dir.file("grouped.pdf"));
  const std::vector<std::string> pages = PdfPageTexts(dir.file("grouped.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Grouped"), std::string::npos);
  EXPECT_NE(pages[0].find("b1"), std::string::npos);
}

TEST(ReportOutputSystemTest, ACancelledReportOutputsNothing) {
  GroupedReport r;
  r.report->BeforePrint = [](TComponent*, bool& PrintReport) { PrintReport = false; };
  // A cancelled generation gives an empty text rather than an error.
  EXPECT_EQ(ReportPdfText(*r.report), "");
  // Without the handler the same report generates again, so a cancelled run leaves nothing behind
  // that blocks the next.
  r.report->BeforePrint = nullptr;
  const std::string text = ReportPdfText(*r.report, false);
  EXPECT_NE(text.find("a2"), std::string::npos) << text;
}

}  // namespace
}  // namespace norvik::test
