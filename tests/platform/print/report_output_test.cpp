// Printer and PDF output take each page's paper from the page model: part
// pages, turned paper and the page count.

#include "platform/print/report_output.h"

#include <gtest/gtest.h>

#include <QPrinter>

#include "platform/print/page_model.h"
#include "print_test_support.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

// A report of `rows` 20-pixel detail lines with their numbers.
struct LinesReport {
  TComponent form{nullptr};
  TQuickReport* report;
  explicit LinesReport(int rows) {
    std::vector<std::vector<Variant>> data;
    for (int i = 1; i <= rows; ++i) data.push_back({i});
    TMemoryDataSet* table = MakeTable(&form, "T", {{"ID", ftInteger}}, data);
    report = new TQuickReport(&form);
    report->SetDataSource(MakeSource(&form, "src", table));
    TQRBand* detail = AddBand(&form, report, "qrpDetail", rbDetail, 20);
    AddDBText(&form, detail, "qrpDBTxtId", report->DataSource(), "ID", 10, 2);
  }
};

std::string PdfInfo(const std::string& file) {
  return CommandOutput("pdfinfo '" + file + "'");
}

TEST(ReportOutputTest, PartPagesPrintOnPaperOfTheirFraction) {
  ScopedReportPrinter scoped;
  QRPrinter().PageFraction = 0.5;
  LinesReport r(30);
  ASSERT_TRUE(r.report->Prepare());
  const TPageModel& model = *r.report->PageModel();
  ASSERT_EQ(model.PageCount(), 2);  // 26 lines of 20 pixels fit on 5.5 inches

  TempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.file("half.pdf")));
  PrintPages(printer, model, QRPrinter().PageFraction);
  const std::string info = PdfInfo(dir.file("half.pdf"));
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // 8.5 x 5.5 inches (139.7 mm).
  EXPECT_NE(info.find("Page size:       612 x 396 pts"), std::string::npos) << info;
  const std::vector<std::string> pages = PdfPageTexts(dir.file("half.pdf"));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[1].find("30"), std::string::npos);

  // Each page is drawn at 95% of the paper: the last line of page 1 (top at
  // 502 of 528 pixels) ends above 95% of the paper's 396 points.
  double lowest = 0;
  for (const PdfWord& word : PdfWords(dir.file("half.pdf"))) {
    if (word.page == 1) lowest = std::max(lowest, word.yMax);
  }
  EXPECT_GT(lowest, 0.9 * 0.95 * 396);
  EXPECT_LE(lowest, 0.95 * 396);
}

TEST(ReportOutputTest, LandscapeReportsExportOnTurnedPaper) {
  LinesReport r(3);
  r.report->Page().Orientation = poLandscape;
  TempDir dir;
  ASSERT_TRUE(r.report->ExportToPdf(dir.file("wide.pdf")));
  const std::string info = PdfInfo(dir.file("wide.pdf"));
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       792 x 612 pts"), std::string::npos) << info;
}

TEST(ReportOutputTest, UnwritablePdfRaises) {
  LinesReport r(1);
  EXPECT_THROW(r.report->ExportToPdf("/nonexistent-folder/x.pdf"), Exception);
}

}  // namespace
}  // namespace norvik::test
