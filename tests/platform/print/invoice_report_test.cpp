// The invoice-shaped sample report: render log, PDF, preview and a page image.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "invoice_sample.h"
#include "platform/print/page_model.h"
#include "platform/print/report_output.h"
#include "platform/print/report_preview.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

std::string Repeat(int page, const std::string& band, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::to_string(page) + ":" + band + "\n";
  return out;
}

class InvoiceReportTest : public ::testing::Test {
 protected:
  ScopedReportPrinter printer_;
  FixedClock clock_{2026, 3, 15};
  InvoiceSample sample_;

  const TPageModel& Generate() {
    EXPECT_TRUE(sample_.qrpQuickReport->Prepare());
    return *sample_.qrpQuickReport->PageModel();
  }
};

TEST_F(InvoiceReportTest, TwoDocumentsOnThreePagesWithGroupBreaksAndSummary) {
  const TPageModel& model = Generate();
  ASSERT_EQ(model.PageCount(), 3);
  const std::string expected =
      Repeat(1, "qrpPageHeader", 1) + Repeat(1, "qrpGroupHeaderCategory", 1) +
      Repeat(1, "qrpSubdetail", 10) + Repeat(1, "qrpGroupFooterType", 1) +
      Repeat(1, "qrpSubdetail", 4) +
      // Category A ends while the type stays Y: the inner footer prints first.
      Repeat(1, "qrpGroupFooterType", 1) + Repeat(1, "qrpGroupFooterCategory", 1) +
      Repeat(1, "qrpGroupHeaderCategory", 1) + Repeat(1, "qrpSubdetail", 1) +
      Repeat(1, "qrpPageFooter", 1) + Repeat(2, "qrpPageHeader", 1) + Repeat(2, "qrpSubdetail", 9) +
      Repeat(2, "qrpGroupFooterType", 1) + Repeat(2, "qrpGroupFooterCategory", 1) +
      Repeat(2, "qrpPageFooter", 1) + Repeat(3, "qrpPageHeader", 1) +
      Repeat(3, "qrpGroupHeaderCategory", 1) + Repeat(3, "qrpSubdetail", 3) +
      Repeat(3, "qrpGroupFooterType", 1) + Repeat(3, "qrpGroupFooterCategory", 1) +
      Repeat(3, "qrpSummary", 1) + Repeat(3, "qrpPageFooter", 1);
  EXPECT_EQ(model.BandSequence(), expected);

  // The page footer of page 2 prints from AfterDetail of the second document.
  EXPECT_EQ(sample_.Events,
            (std::vector<std::string>{"BeforeDetail 1001", "AfterDetail 1001", "PageFooter middle",
                                      "BeforeDetail 1002", "AfterDetail 1002", "PageFooter last",
                                      "PageFooter last"}));
}

TEST_F(InvoiceReportTest, PageBandsShowTheirOwnDocument) {
  const TPageModel& model = Generate();
  struct Row {
    int page;
    std::string band, control, text;
  };
  const std::vector<Row> rows = {
      {1, "qrpPageHeader", "qrpSysPageNumber", "Page : 1"},
      {2, "qrpPageHeader", "qrpSysPageNumber", "Page : 2"},
      {3, "qrpPageHeader", "qrpSysPageNumber", "Page : 3"},
      {1, "qrpPageHeader", "qrpSysDate", "Date : 3/15/2026"},
      {1, "qrpPageHeader", "qrpDBTxtInvoiceNo", "1001"},
      {2, "qrpPageHeader", "qrpDBTxtInvoiceNo", "1001"},
      {3, "qrpPageHeader", "qrpDBTxtInvoiceNo", "1002"},
      {3, "qrpPageHeader", "qrpDBTxtCompany", "Bolt Inc"},
      // The document's own page counter restarts with each document.
      {1, "qrpPageHeader", "qrpLblNo", "1"},
      {2, "qrpPageHeader", "qrpLblNo", "2"},
      {3, "qrpPageHeader", "qrpLblNo", "1"},
      // Page totals, reset by each page footer.
      {1, "qrpPageFooter", "qrpDBCalcPageTotal", "120.00"},
      {2, "qrpPageFooter", "qrpDBCalcPageTotal", "180.00"},
      {3, "qrpPageFooter", "qrpDBCalcPageTotal", "600.00"},
      // The document total on each document's last page only, its own.
      {1, "qrpPageFooter", "qrpDBTxtTotal", "<none>"},
      {2, "qrpPageFooter", "qrpDBTxtTotal", "300.00"},
      {3, "qrpPageFooter", "qrpDBTxtTotal", "600.00"},
      // Only the footer that ends the report sees the headers at their end.
      {1, "qrpPageFooter", "qrpLblEnd", ""},
      {2, "qrpPageFooter", "qrpLblEnd", ""},
      {3, "qrpPageFooter", "qrpLblEnd", "end of data"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PrintedText(model, row.page, row.band, row.control), row.text)
        << "page " << row.page << " " << row.control;
  }
}

TEST_F(InvoiceReportTest, GroupFootersShowTheirGroupsLastRowAndTotals) {
  const TPageModel& model = Generate();
  struct Row {
    int page;
    std::string band;
    int occurrence;
    std::string control, text;
  };
  const std::vector<Row> rows = {
      {1, "qrpGroupFooterType", 0, "qrpDBTxtTypeSfx", "<< X >>"},
      {1, "qrpGroupFooterType", 0, "qrpDBCalcTypeSfx", "55.00"},
      {1, "qrpGroupFooterType", 1, "qrpDBTxtTypeSfx", "<< Y >>"},
      {1, "qrpGroupFooterType", 1, "qrpDBCalcTypeSfx", "50.00"},
      // Printed while the lines stand on the first row of category B.
      {1, "qrpGroupFooterCategory", 0, "qrpDBTxtCategorySfx", "A"},
      {1, "qrpGroupFooterCategory", 0, "qrpDBCalcCategorySfx", "105.00"},
      {1, "qrpGroupHeaderCategory", 1, "qrpDBTxtCategory", "B"},
      {2, "qrpGroupFooterType", 0, "qrpDBCalcTypeSfx", "195.00"},
      {2, "qrpGroupFooterCategory", 0, "qrpDBTxtCategorySfx", "B"},
      {2, "qrpGroupFooterCategory", 0, "qrpDBCalcCategorySfx", "195.00"},
      {3, "qrpGroupFooterType", 0, "qrpDBTxtTypeSfx", "<< Z >>"},
      {3, "qrpGroupFooterCategory", 0, "qrpDBCalcCategorySfx", "600.00"},
      {3, "qrpSummary", 0, "qrpDBCalcGrandTotal", "900.00"},
      {1, "qrpSubdetail", 0, "qrpDBTxtAmount", "1.00"},
      {1, "qrpSubdetail", 0, "qrpDBTxtQty", "1"},
      {3, "qrpSubdetail", 2, "qrpDBTxtAmount", "300.00"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(PrintedText(model, row.page, row.band, row.control, row.occurrence), row.text)
        << "page " << row.page << " " << row.band << "#" << row.occurrence << " " << row.control;
  }
  EXPECT_EQ(model.Page(3).Band("qrpSubdetail")->RecordNumber, 2);
}

TEST_F(InvoiceReportTest, BandsSitInsideTheirPageAtTheirDesignPlaces) {
  const TPageModel& model = Generate();
  const TReportPage& page = model.Page(1);
  EXPECT_EQ(page.Width, 816);
  EXPECT_EQ(page.Height, 600);
  EXPECT_EQ(page.Band("qrpPageHeader")->Rect, (TQRRect{24, 20, 768, 100}));
  // The twentieth body band ends exactly where the page footer begins.
  EXPECT_EQ(page.Band("qrpSubdetail", 14)->Rect, (TQRRect{24, 500, 768, 20}));
  EXPECT_EQ(page.Band("qrpPageFooter")->Rect, (TQRRect{24, 520, 768, 60}));
  EXPECT_EQ(page.Band("qrpSubdetail")->Control("qrpDBTxtPartNo")->Rect, (TQRRect{54, 142, 65, 17}));
  // The last page's footer sits at the foot of the page, not below the summary.
  EXPECT_EQ(model.Page(3).Band("qrpPageFooter")->Rect.Top, 520);
}

TEST_F(InvoiceReportTest, RenderLogEndsWithSummaryAndLastFooter) {
  const std::string log = Generate().Dump();
  const std::string tail =
      "  band qrpSummary Summary 24,240 768x30 rec 2\n"
      "    Label qrpLblTotalSfx 424,245 65x17 \"Grand Total\"\n"
      "    DBCalc qrpDBCalcGrandTotal 624,245 65x17 \"900.00\"\n"
      "  band qrpPageFooter PageFooter 24,520 768x60 rec 2\n"
      "    Label qrpLblPageTotal 424,525 65x17 \"Page Total\"\n"
      "    DBCalc qrpDBCalcPageTotal 624,525 65x17 \"600.00\"\n"
      "    Label qrpLblTotal 424,545 65x17 \"Total\"\n"
      "    DBText qrpDBTxtTotal 624,545 65x17 \"600.00\"\n"
      "    Label qrpLblEnd 34,560 65x17 \"end of data\"\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  EXPECT_EQ(log.find("page 3 816x600\n  band qrpPageHeader PageHeader 24,20 768x100 rec 2\n"),
            log.find("page 3"));
}

TEST_F(InvoiceReportTest, EveryGenerationStartsAgainFromTheFirstHeader) {
  const std::string first = Generate().Dump();
  sample_.dbtblInvohd->Last();
  EXPECT_EQ(Generate().Dump(), first);
}

TEST_F(InvoiceReportTest, PdfHoldsTheSameTextsOnTheSamePages) {
  const TPageModel& model = Generate();
  TempDir dir;
  const std::string file = dir.file("invoice.pdf");
  ASSERT_TRUE(sample_.qrpQuickReport->ExportToPdf(file));
  EXPECT_NE(CommandOutput("pdfinfo '" + file + "'").find("Pages:           3"), std::string::npos);

  const std::vector<std::string> pages = PdfPageTexts(file);
  ASSERT_EQ(pages.size(), 3u);
  for (int p = 1; p <= 3; ++p) {
    for (const TPrintedBand& band : model.Page(p).Bands) {
      for (const TPrintedControl& c : band.Controls) {
        if (c.Kind == TQRComponentKind::Shape || c.Text.empty()) continue;
        EXPECT_NE(pages[p - 1].find(c.Text), std::string::npos)
            << "page " << p << " lacks " << c.Name << " \"" << c.Text << "\"";
      }
    }
  }
  EXPECT_EQ(pages[1].find("end of data"), std::string::npos);
}

// Finds words of an exported PDF by text and page.
class PdfLayout {
 public:
  explicit PdfLayout(std::vector<PdfWord> words) : words_(std::move(words)) {}

  // The first word `text` on the page; fails the test when there is none.
  PdfWord Word(int page, const std::string& text, int occurrence = 0) const {
    for (const PdfWord& w : words_) {
      if (w.page == page && w.text == text && occurrence-- == 0) return w;
    }
    ADD_FAILURE() << "page " << page << " lacks \"" << text << "\"";
    return {};
  }
  // The first word on the line of `caption` that starts right of x = `from` points.
  PdfWord RightOf(const PdfWord& caption, double from) const {
    for (const PdfWord& w : words_) {
      if (w.page == caption.page && SameLine(w, caption) && w.xMin > from) return w;
    }
    ADD_FAILURE() << "nothing right of \"" << caption.text << "\"";
    return {};
  }
  static bool SameLine(const PdfWord& a, const PdfWord& b) {
    return std::abs(a.yMin - b.yMin) < 2 && std::abs(a.yMax - b.yMax) < 2;
  }

 private:
  std::vector<PdfWord> words_;
};

TEST_F(InvoiceReportTest, PdfPlacesTheTextsWhereTheLayoutPutsThem) {
  Generate();
  TempDir dir;
  const std::string file = dir.file("invoice.pdf");
  ASSERT_TRUE(sample_.qrpQuickReport->ExportToPdf(file));
  const PdfLayout pdf(PdfWords(file));
  // The amounts column starts right of the middle of the 612-point page.
  const double amounts = 612 / 2;

  // The customer's name heads the document, above its first line.
  const PdfWord customer = pdf.Word(1, "Acme");
  const PdfWord firstLine = pdf.Word(1, "P1");
  EXPECT_LT(customer.yMax, firstLine.yMin);
  EXPECT_LT(pdf.Word(3, "Bolt").yMax, pdf.Word(3, "Q1").yMin);

  // Lines print top to bottom, and their amounts are right-aligned in one
  // column: the right edges agree while "1.00" starts right of "10.00".
  double previousTop = 0;
  std::vector<PdfWord> lineAmounts;
  for (int n = 1; n <= 15; ++n) {
    const PdfWord part = pdf.Word(1, "P" + std::to_string(n));
    EXPECT_GT(part.yMin, previousTop) << "P" << n;
    previousTop = part.yMin;
    lineAmounts.push_back(pdf.RightOf(part, amounts));
    EXPECT_EQ(lineAmounts.back().text, std::to_string(n) + ".00");
  }
  for (const PdfWord& amount : lineAmounts) {
    EXPECT_NEAR(amount.xMax, lineAmounts.front().xMax, 1.0) << amount.text;
  }
  EXPECT_GT(lineAmounts[0].xMin, lineAmounts[9].xMin + 2);

  // The type X footer closes lines 1-10 before line 11 starts.
  const PdfWord typeTotal = pdf.Word(1, "55.00");
  EXPECT_GT(typeTotal.yMin, pdf.Word(1, "P10").yMax);
  EXPECT_LT(typeTotal.yMax, pdf.Word(1, "P11").yMin);

  // The page footer sits below the page's last line, with the page total on
  // its caption's line.
  const PdfWord pageTotal = pdf.Word(1, "Total");
  EXPECT_GT(pageTotal.yMin, pdf.Word(1, "P15").yMax);
  EXPECT_EQ(pdf.RightOf(pageTotal, pageTotal.xMax).text, "120.00");

  // The last page: lines, the summary's grand total, then the footer's page
  // total and the document total, in that order from top to bottom.
  const PdfWord grand = pdf.Word(3, "Grand");
  const PdfWord lastPageTotal = pdf.Word(3, "Total", 1);
  const PdfWord documentTotal = pdf.Word(3, "Total", 2);
  EXPECT_GT(grand.yMin, pdf.Word(3, "Q3").yMax);
  EXPECT_LT(grand.yMax, lastPageTotal.yMin);
  EXPECT_LT(lastPageTotal.yMax, documentTotal.yMin);
  EXPECT_EQ(pdf.RightOf(grand, pdf.Word(3, "Total").xMax).text, "900.00");
  EXPECT_EQ(pdf.RightOf(lastPageTotal, lastPageTotal.xMax).text, "600.00");
  EXPECT_EQ(pdf.RightOf(documentTotal, documentTotal.xMax).text, "600.00");
}

TEST_F(InvoiceReportTest, PreviewOpensOnThePreparedPagesAndPages) {
  int pagesSeen = 0;
  int lastPage = 0;
  bool nextEnabledAtEnd = true;
  std::string caption;
  const TModalHook previous = SetModalHook([&](TForm* form) {
    auto* preview = dynamic_cast<TQRPreview*>(form);
    ASSERT_NE(preview, nullptr);
    pagesSeen = preview->PageCount();
    preview->btnNext->Click();
    ClickControl(preview->btnNext);
    lastPage = preview->CurrentPage();
    nextEnabledAtEnd = preview->btnNext->Enabled();
    caption = preview->lblPage->Caption();
    if (const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR")) {
      SaveScreenshot(preview, std::string(folder) + "/preview.png");
    }
    preview->btnClose->Click();
  });
  sample_.qrpQuickReport->Preview();
  SetModalHook(previous);
  EXPECT_EQ(pagesSeen, 3);
  EXPECT_EQ(lastPage, 3);
  EXPECT_FALSE(nextEnabledAtEnd);
  EXPECT_EQ(caption, "Page 3 of 3");
}

TEST_F(InvoiceReportTest, NoPreviewWhenBeforePrintCancels) {
  sample_.dbtblInvohd->EmptyDataSet();
  bool opened = false;
  const TModalHook previous = SetModalHook([&](TForm* form) {
    opened = true;
    form->Close();
  });
  sample_.qrpQuickReport->Preview();
  SetModalHook(previous);
  EXPECT_FALSE(opened);
  EXPECT_EQ(sample_.qrpQuickReport->PageModel(), nullptr);
}

TEST_F(InvoiceReportTest, PageImageIsPainted) {
  const TPageModel& model = Generate();
  const QImage image = RenderPageImage(model.Page(1), 1.5);
  ASSERT_EQ(image.width(), 1224);
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  }
  EXPECT_GT(dark, 1000);
  // Set NORVIK_PRINT_PNG_DIR to look at the pages.
  if (const char* folder = std::getenv("NORVIK_PRINT_PNG_DIR")) {
    for (int p = 1; p <= model.PageCount(); ++p) {
      RenderPageImage(model.Page(p), 1.5).save(QString("%1/invoice_page%2.png").arg(folder).arg(p));
    }
  }
}

}  // namespace
}  // namespace norvik::test
