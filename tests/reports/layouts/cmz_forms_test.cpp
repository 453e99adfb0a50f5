// The customisable document forms on the fixture company, through their
// render logs: fields placed by their layout rows, documents on their own
// pages with their own counters and last-page totals shown by their rows,
// the sales order's address close-up, and the criteria the forms read.

#include "reports/layouts/cmz_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../documents/forms/document_rows.h"
#include "common/forms/notice_boxes.h"
#include "engine/query/dataset/program_table.h"
#include "platform/print/bands.h"
#include "platform/print/page_model.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/form_layout.h"
#include "reporting/forms/layout_store.h"
#include "common/settings_rows.h"
#include "support/company_tables.h"
#include "support/render_log.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Builds customisable document forms from stored layout rows, prepares them into page models and
// checks where each field landed and what it printed. A test adds its documents, writes the
// layout, then calls Run; the form reads both from the company's tables, so they must be there
// first. Positions are compared relative to their band. The second fixture further down leaves the
// stored layouts untouched at first, to compare the delivered rows with the designs in the form
// classes and with the name lists kept in the resource table.
class CmzFormsTest : public ::testing::Test {
 protected:
  CmzFormsTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    // How many pages a document takes depends on this shared setting, and several tests below
    // check page counts.
    QRPrinter().PageFraction = 1.0;
  }

  // The default layout of a form, then the changes of Edits.
  static void WriteLayout(const std::string& LayoutName, const std::vector<TFormLayoutRow>& Edits = {}) {
    // This form serves only to write its default rows and is then dropped. The form that Run
    // creates later picks the layout up from the table.
    std::unique_ptr<TDocumentCMZFormRpt> form(ufCreateCmzForm(LayoutName, nullptr));
    upCreateDefaultFormLayout(*form);
    // The edits go in after the defaults, so that they win where both name the same component.
    if (!Edits.empty()) upWriteFormLayout(Edits);
  }

  const TPageModel& Run(const std::string& LayoutName) {
    // The report is held in the fixture because the returned page model belongs to it. A reference
    // from an earlier Run must not be used once Run is called again.
    form_.reset(ufCreateCmzForm(LayoutName, nullptr));
    EXPECT_TRUE(form_->qrpQuickReport->Prepare());
    const TPageModel* pages = form_->qrpQuickReport->PageModel();
    // A missing model is replaced by an empty one that lives for the whole program, so the caller
    // gets a valid reference and fails on its own checks.
    static const TPageModel none;
    return pages == nullptr ? none : *pages;
  }

  // A control's place within its band as printed: left and top.
  static std::pair<double, double> PlaceOf(const TPageModel& Pages, const char* Band, const char* Control) {
    // Only the first band of that name on page 1 is looked at. For item lines this means the first
    // line.
    const TPrintedBand* band = Pages.Page(1).Band(Band, 0);
    EXPECT_NE(band, nullptr) << Band;
    const TPrintedControl* control = band == nullptr ? nullptr : band->Control(Control);
    EXPECT_NE(control, nullptr) << Control;
    // No expected place is negative, so a missing control also fails the caller's comparison
    // instead of crashing it.
    if (control == nullptr) return {-1, -1};
    // Taking off the band's own corner keeps page margins and the bands above out of the result.
    return {control->Rect.Left - band->Rect.Left, control->Rect.Top - band->Rect.Top};
  }

  // Only the two key fields are filled. A test sets just the values it wants to change and leaves
  // the others without a value.
  static TFormLayoutRow Row(const char* Form, const char* Component) {
    TFormLayoutRow row;
    row.FormName = Form;
    row.ComponentName = Component;
    return row;
  }
  // A shown field row at a column and row.
  static TFormLayoutRow Placed(const char* Form, const char* Component, int Column, int RowNo) {
    TFormLayoutRow row = Row(Form, Component);
    row.Column = Column;
    row.Row = RowNo;
    row.Visible = true;
    return row;
  }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  // Declared last, so the form is destroyed before the company whose tables it reads.
  std::unique_ptr<TDocumentCMZFormRpt> form_;
};

TEST_F(CmzFormsTest, CreationReadsUnderTheCriteriaKeyThenTakesTheLayoutName) {
  struct Case {
    const char* Layout;
    const char* Class;
  };
  const Case cases[] = {{"InvoiceCMZForm", "TInvoiceCMZFormRpt"},
                        {"CreditMemoCMZForm", "TCreditMemoCMZFormRpt"},
                        {"DeliveryOrderCMZForm", "TDeliveryOrderCMZFormRpt"},
                        {"PurchaseOrderCMZ", "TPurchaseOrderCMZRpt"},
                        {"QuotationOrderCMZ", "TQuotationOrderCMZRpt"},
                        {"SaleOrderCMZForm", "TSaleOrderCMZFormRpt"},
                        {"IRSInvoiceCMZForm", "TIRSInvoiceCMZFormRpt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Layout);
    std::unique_ptr<TDocumentCMZFormRpt> form(ufCreateCmzForm(c.Layout, nullptr));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), c.Layout);
    EXPECT_EQ(form->Def().ClassName, c.Class);
    // The blank header band takes no room, so it does not push the fields away from the places
    // their rows give.
    EXPECT_EQ(form->qrpblnkPageHeader->Height(), 0);
    EXPECT_EQ(form->FindComponent("qrpLblCompanyName"), nullptr) << "no company block of its own";
  }
  // The name of a standard form is not a layout name, and an unknown name yields null instead of a
  // default form.
  EXPECT_EQ(ufCreateCmzForm("InvoiceForm", nullptr), nullptr);
  // The sales order reads its criteria under the standard form's key.
  EXPECT_EQ(ufSaleOrderCMZFormDef().CriteriaKey, "SaleOrderForm");
}

TEST_F(CmzFormsTest, LayoutRowsPlaceTheFields) {
  upAddInvoice(company_, "I00001", "INV-1", ufInvoiceTotals(), {{"WIDGET", "Widget", 3, 2, 50, 10000, "", ""}});
  // Column 10 and row 3 become 10 * 9.6 = 96 and 3 * 16 = 48 pixels.
  const TFormLayoutRow number = Placed("InvoiceCMZForm", "qrpDBTxtInvoiceNo", 10, 3);
  // In centimetres, 25 * 9.6 * 0.3937 is 94.49 and 6 * 16 * 0.3937 is 37.80, which round to 94 and
  // 38.
  TFormLayoutRow date = Placed("InvoiceCMZForm", "qrpDBTxtDate", 25, 6);
  date.Unit = "cm";
  // The column is applied, 20 * 9.6 = 192, but the row of 5 is not: it would put the top at 80,
  // while the item field stays at 2.
  const TFormLayoutRow item = Placed("InvoiceCMZForm", "qrpDBTxtItemCode", 20, 5);
  TFormLayoutRow header = Row("InvoiceCMZForm", "qrpPageHeader1");
  // Band heights are in inches, so 3.0 gives 288 pixels.
  header.BandHeight = 3.0;
  // The last row names a component the form does not have. It must be passed over without
  // disturbing the rows that do match.
  WriteLayout("InvoiceCMZForm", {number, date, item, header, Row("InvoiceCMZForm", "qrpNoSuchField")});
  const TPageModel& pages = Run("InvoiceCMZForm");
  ASSERT_GE(pages.PageCount(), 1);
  EXPECT_EQ(PlaceOf(pages, "qrpPageHeader1", "qrpDBTxtInvoiceNo"), std::make_pair(96.0, 48.0));
  EXPECT_EQ(PlaceOf(pages, "qrpPageHeader1", "qrpDBTxtDate"), std::make_pair(94.0, 38.0)) << "a cm row";
  EXPECT_EQ(PlaceOf(pages, "qrpSubdetail", "qrpDBTxtItemCode"), std::make_pair(192.0, 2.0))
      << "a line field keeps its top";
  EXPECT_EQ(pages.Page(1).Band("qrpPageHeader1", 0)->Rect.Height, 288);
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtInvoiceNo"), "INV-1");
  // The default label row stays hidden: the stationery carries the title.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblReportTitle"), "<none>");
}

TEST_F(CmzFormsTest, ACmLayoutScalesEveryPositionOfThePrintedInvoice) {
  upAddInvoice(company_, "I00001", "INV-1", ufInvoiceTotals(), {{"WIDGET", "Widget", 3, 2, 50, 10000, "", ""}});
  WriteLayout("InvoiceCMZForm");
  // The designed rows with every field shown, all read in centimetres.
  std::vector<TFormLayoutRow> rows = ufLoadFormLayout("InvoiceCMZForm");
  for (TFormLayoutRow& row : rows) {
    row.Unit = "cm";
    row.Visible = true;
  }
  // The same rows stay in memory, and the expected places below are worked out from them.
  upWriteFormLayout(rows);
  const TPageModel& pages = Run("InvoiceCMZForm");
  ASSERT_EQ(pages.PageCount(), 1);
  const TReportPage& page = pages.Page(1);

  // A centimetre counts as 0.3937 inch: columns of 9.6, rows of 16 and
  // lengths of 96 pixels per inch all shrink by that factor.
  const auto scaled = [](double Pixels) { return static_cast<double>(std::lround(Pixels * 0.3937)); };
  // Sections 1 and 3 are the rows of the header and footer bands themselves; A, B and C are the
  // fields in header, item line and footer. A row of another section returns null and is skipped
  // by the loop.
  const auto bandOf = [](const std::string& Section) -> const char* {
    if (Section == "1" || Section == "A") return "qrpPageHeader1";
    if (Section == "B") return "qrpSubdetail";
    if (Section == "3" || Section == "C") return "qrpPageFooter";
    return nullptr;
  };
  // Counted so that the test cannot pass with its field rows skipped; the check after the loop
  // asks for at least 20.
  int fields = 0;
  for (const TFormLayoutRow& row : rows) {
    SCOPED_TRACE(row.ComponentName);
    const std::string section = row.Section.value_or("");
    const char* bandName = bandOf(section);
    if (bandName == nullptr) continue;
    const TPrintedBand* band = page.Band(bandName, 0);
    ASSERT_NE(band, nullptr) << bandName;
    // A band row describes only a height. The designed header of 224 pixels, for example, becomes
    // 224 * 0.3937 = 88.19, so 88.
    if (section == "1" || section == "3") {
      EXPECT_EQ(band->Rect.Height, scaled(*row.BandHeight * 96));
      continue;
    }
    const TPrintedControl* control = band->Control(row.ComponentName);
    ASSERT_NE(control, nullptr) << "every field prints";
    // The product is rounded once, at the end. Rounding the column to whole pixels first could
    // shift the result by one. The optional values are read unchecked, so each field row needs its
    // column, width and position filled.
    EXPECT_EQ(control->Rect.Left - band->Rect.Left, scaled(*row.Column * 9.6));
    EXPECT_EQ(control->Rect.Width, scaled(*row.FieldWidth * 96));
    // Item lines keep their designed top.
    EXPECT_EQ(control->Rect.Top - band->Rect.Top, section == "B" ? *row.Top : scaled(*row.Row * 16));
    ++fields;
  }
  EXPECT_GE(fields, 20);
}

TEST_F(CmzFormsTest, APdfPrintsTheNumberAndTheTotalAtTheirLayoutPlaces) {
  // The words and their places are read back from the PDF with this tool, so a machine without it
  // skips the test instead of failing it.
  if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  upAddInvoice(company_, "I00001", "INV-77", ufInvoiceTotals(), {{"WIDGET", "Widget", 3, 2, 50, 10000, "", ""}});
  TFormLayoutRow total = Placed("InvoiceCMZForm", "qrpDBTxtTotal", 55, 4);
  total.FieldWidth = 1.5;
  WriteLayout("InvoiceCMZForm", {Placed("InvoiceCMZForm", "qrpDBTxtInvoiceNo", 30, 2), total});
  const TPageModel& pages = Run("InvoiceCMZForm");
  ASSERT_EQ(pages.PageCount(), 1);
  TempDir dir;
  const std::string file = dir.file("invoice.pdf");
  // Run left the prepared report in form_, and that same report is exported, so the page model and
  // the PDF can be compared.
  ASSERT_TRUE(form_->qrpQuickReport->ExportToPdf(file));

  // The page is laid out at 96 pixels per inch, the PDF in 72 points per inch.
  constexpr double kPoints = 72.0 / 96.0;
  // Returns the first match on page 1. The text looked for should therefore occur once, which is
  // why the invoice has a number of its own. A missing word is recorded as a failure and an empty
  // word returned, because a lambda with a result cannot use ASSERT.
  const auto word = [&file](const std::string& Text) {
    for (const PdfWord& w : PdfWords(file)) {
      if (w.page == 1 && w.text == Text) return w;
    }
    ADD_FAILURE() << "the PDF lacks " << Text;
    return PdfWord{};
  };
  const TPrintedBand* header = pages.Page(1).Band("qrpPageHeader1", 0);
  const TPrintedBand* footer = pages.Page(1).Band("qrpPageFooter", 0);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(footer, nullptr);
  const PdfWord no = word("INV-77");
  // Column 30 is 288 pixels or 216 points from the band's left edge, and row 2 is 32 pixels or 24
  // points below its top. One point of tolerance allows for the font's own spacing.
  EXPECT_NEAR(no.xMin, (header->Rect.Left + 30 * 9.6) * kPoints, 1.0);
  EXPECT_NEAR(no.yMin, (header->Rect.Top + 2 * 16) * kPoints, 1.0);
  // The total stands right-aligned in its field of 1.5 inches.
  const PdfWord sum = word("126.00");
  // The right edge is checked because the number's left edge moves with its length: 55 * 9.6 + 144
  // = 672 pixels, or 504 points from the band's left.
  EXPECT_NEAR(sum.xMax, (footer->Rect.Left + 55 * 9.6 + 1.5 * 96) * kPoints, 1.0);
  EXPECT_NEAR(sum.yMin, (footer->Rect.Top + 4 * 16) * kPoints, 1.0);
}

TEST_F(CmzFormsTest, EachInvoiceOnItsOwnPagesWithItsTotalsOnItsLastPageAsItsRowsSay) {
  std::vector<TInvoiceLineRow> lines;
  // Sixty lines are more than one page holds, so the first invoice has pages that are not its
  // last.
  for (int i = 0; i < 60; ++i) lines.push_back({"WIDGET", "Widget " + std::to_string(i + 1), 1, 1, 2, 200, "", ""});
  upAddInvoice(company_, "A00001", "A-1", {{"SUBTOTAL", Cents(12000)}, {"TOTAL", Cents(12000)}}, lines);
  upAddInvoice(company_, "B00001", "B-1", ufInvoiceTotals(), {{"WIDGET", "Widget", 3, 2, 50, 10000, "", ""}});
  // The three totals differ, 120.00, 126.00 and 130.00, so a total printed on another invoice's
  // page would be noticed.
  upAddInvoice(company_, "C00001", "C-1", ufInvoiceTotals(13000), {{"WIDGET", "Widget", 1, 1, 50, 5000, "", ""}});
  TFormLayoutRow tax = Row("InvoiceCMZForm", "qrpDBTxtTax");
  tax.Visible = false;
  WriteLayout("InvoiceCMZForm", {tax});
  {
    // No row at all: the discount stays hidden on the last page too.
    TCTable rows(nullptr);
    rows.SetDatabaseName("Norvikdbase");
    rows.SetTableName(kFormLayoutTable);
    rows.SetIndexName("byFormComponent");
    rows.Open();
    // The key follows the index, form name and then component name. The assertion makes sure a row
    // was found, since the delete acts on the current record.
    ASSERT_TRUE(rows.FindKey({Variant(std::string("InvoiceCMZForm")), Variant(std::string("qrpDBTxtDiscount"))}));
    rows.Delete();
  }
  const TPageModel& pages = Run("InvoiceCMZForm");
  // At least two pages for the long invoice and one for each of the others.
  ASSERT_GE(pages.PageCount(), 4);
  const int count = pages.PageCount();
  std::vector<std::string> numbers = PrintedTexts(pages, "qrpDBTxtInvoiceNo");
  ASSERT_EQ(numbers.back(), "C-1");
  // The list is zero-based with one number per page, so this is the last page but one.
  ASSERT_EQ(numbers[count - 2], "B-1");
  std::vector<std::string> expectedPages;
  // The counter starts again with each invoice. With four pages in all the texts are " 1", " 2", "
  // 1", " 1", each with a leading blank.
  for (int page = 1; page <= count - 2; ++page) expectedPages.push_back(" " + std::to_string(page));
  expectedPages.insert(expectedPages.end(), {" 1", " 1"});
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtPageNo"), expectedPages);
  for (int page = 1; page <= count; ++page) {
    SCOPED_TRACE(page);
    // The last three pages are each the final page of an invoice: the end of the long one, then
    // the two of a single page.
    const bool last = page >= count - 2;
    const std::string total = page == count - 2 ? "120.00" : page == count - 1 ? "126.00" : "130.00";
    EXPECT_EQ(PrintedText(pages, page, "qrpPageFooter", "qrpDBTxtTotal"), last ? total : "<none>");
    EXPECT_EQ(PrintedText(pages, page, "qrpPageFooter", "qrpDBTxtTax"), "<none>");
    EXPECT_EQ(PrintedText(pages, page, "qrpPageFooter", "qrpDBTxtDiscount"), "<none>");
    // The taxable amount follows its row on every page.
    EXPECT_NE(PrintedText(pages, page, "qrpPageFooter", "qrpDBTxtTaxable"), "<none>");
  }
}

TEST_F(CmzFormsTest, APurchaseOrdersMiscChargePrintsOnEveryPageAsItsRowSays) {
  std::vector<TDocumentLine> lines;
  // Enough lines for a second page, so that a first page without the total can be seen.
  for (int i = 0; i < 60; ++i) lines.push_back({"WIDGET", {{"QTY", Variant(1.0)}, {"EXT_PRICE", Cents(100)}}});
  upAddDocument(company_, kPurchaseOrders, "P00001", "PO-1",
                {{"VEND_NAME", Variant("Vendor")}, {"CHAR_AMT", Cents(700)}, {"TOTAL", Cents(6700)}}, lines);
  WriteLayout("PurchaseOrderCMZ");
  const TPageModel& pages = Run("PurchaseOrderCMZ");
  ASSERT_GE(pages.PageCount(), 2);
  for (int page = 1; page <= pages.PageCount(); ++page) {
    // The charge is no last-page total: it repeats on each page, while the order's total waits for
    // the last one. 60 lines of 1.00 and the charge of 7.00 make the 67.00.
    EXPECT_EQ(PrintedText(pages, page, "qrpPageFooter", "qrpDBTxtMisc"), "7.00") << page;
  }
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTotal"), "<none>");
  EXPECT_EQ(PrintedText(pages, pages.PageCount(), "qrpPageFooter", "qrpDBTxtTotal"), "67.00");
}

TEST_F(CmzFormsTest, ASalesOrderWithAnEmptyThirdAddressLineMovesLineFourAndThePhoneUp) {
  // BILL_ADD3 is left out on purpose; the gap it leaves is what the form has to close.
  upAddDocument(company_, kSalesOrders, "S00001", "SO-1",
                {{"CUST_ID", Variant(company_.CustomerId())},
                 {"CUST_NAME", Variant("Fixture Customer")},
                 {"BILL_ADD1", Variant("1 Main St")},
                 {"BILL_ADD2", Variant("Suite 2")},
                 {"BILL_ADD4", Variant("Springfield")},
                 {"TOTAL", Cents(1000)}},
                {{"WIDGET", {{"QTY", Variant(2.0)}, {"QTY_SHIP", Variant(1.0)}}}});
  // The page number is a label: shown once its row is ticked.
  TFormLayoutRow pageNo = Row("SaleOrderCMZForm", "qrpLblNo");
  pageNo.Visible = true;
  WriteLayout("SaleOrderCMZForm", {pageNo});
  const TPageModel& pages = Run("SaleOrderCMZForm");
  ASSERT_EQ(pages.PageCount(), 1);
  // The third line's place is worked out from the second line, one row of 16 pixels lower. If the
  // form lacked the field, -1 would make the comparisons below fail.
  const double line3 = form_->FindComponent("qrpDBTxtBillAddr3") != nullptr
                           ? PlaceOf(pages, "qrpPageHeader1", "qrpDBTxtBillAddr2").second + 16
                           : -1;
  EXPECT_EQ(PlaceOf(pages, "qrpPageHeader1", "qrpDBTxtBillAddr4").second, line3);
  // The phone follows line four by one row, so the whole block moves up and no gap remains.
  EXPECT_EQ(PlaceOf(pages, "qrpPageHeader1", "qrpDBTxtPhone").second, line3 + 16);
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtBillAddr4"), "Springfield");
  // Ordered 2 less shipped 1.
  EXPECT_EQ(PrintedText(pages, 1, "qrpSubdetail", "qrpDBTxtBackOrder"), "1");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblNo"), "1") << "no prefix on the sales order";
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTotal"), "10.00");
}

}  // namespace
}  // namespace norvik::test

namespace norvik::test {
namespace {

// A component of a created form as the default layout sees it.
std::vector<TFormLayoutRow> DesignRows(const std::string& LayoutName) {
  // This writes to the layout table before reading it back, so rows as delivered must be loaded
  // before this is called.
  std::unique_ptr<TDocumentCMZFormRpt> form(ufCreateCmzForm(LayoutName, nullptr));
  upCreateDefaultFormLayout(*form);
  return ufLoadFormLayout(LayoutName);
}

// Writes no layout on its own, so a test begins with the rows the fixture company brings.
class DeliveredLayoutsTest : public ::testing::Test {
 protected:
  DeliveredLayoutsTest() { EnsureTestApplication(); }
  TFixtureCompany company_;
};

TEST_F(DeliveredLayoutsTest, TheDeliveredRowsAreTheFormDesignsWithCaptions) {
  for (const TCmzFormDef& def : ufCmzFormDefs()) {
    SCOPED_TRACE(def.LayoutName);
    // Read before DesignRows below writes the defaults over the same rows.
    const std::vector<TFormLayoutRow> delivered = ufLoadFormLayout(def.LayoutName);
    ASSERT_FALSE(delivered.empty());
    for (const TFormLayoutRow& row : delivered) {
      const bool band = row.Section && (*row.Section == "1" || *row.Section == "2" || *row.Section == "3");
      // The check works both ways: a band row must have no caption, and a field row must have one,
      // as the editor lists rows by caption.
      EXPECT_EQ(band, !row.Caption.has_value() || row.Caption->empty()) << row.ComponentName;
      EXPECT_NE(row.ComponentName, "qrpblnkPageHeader");
    }
    // Writing the defaults again changes no position: the rows are the designs.
    const std::vector<TFormLayoutRow> designed = DesignRows(def.LayoutName);
    // The loop reads both lists with one index, so unequal lengths have to stop the test here. It
    // also makes the row order part of the comparison.
    ASSERT_EQ(designed.size(), delivered.size());
    for (std::size_t i = 0; i < designed.size(); ++i) {
      const TFormLayoutRow& d = designed[i];
      const TFormLayoutRow& s = delivered[i];
      SCOPED_TRACE(s.ComponentName);
      EXPECT_EQ(d.ComponentName, s.ComponentName);
      EXPECT_EQ(d.Section, s.Section);
      EXPECT_EQ(d.Caption, s.Caption);
      EXPECT_EQ(std::make_tuple(d.Top, d.Left, d.Width, d.Height, d.Column, d.Row, d.Visible, d.Unit),
                std::make_tuple(s.Top, s.Left, s.Width, s.Height, s.Column, s.Row, s.Visible, s.Unit));
      // These two are lengths in inches, so a tiny rounding difference is allowed, unlike for the
      // values above. A missing value counts as -1 on both sides and so matches only another
      // missing one.
      EXPECT_NEAR(d.FieldWidth.value_or(-1), s.FieldWidth.value_or(-1), 1e-6);
      EXPECT_NEAR(d.BandHeight.value_or(-1), s.BandHeight.value_or(-1), 1e-6);
    }
  }
}

TEST_F(DeliveredLayoutsTest, EachKindListsItsDisplayNamesAndLayoutNamesInTheSameOrder) {
  TCTable rsc(nullptr);
  upOpenCompanyTable(rsc, "SYSRSC.DB");
  std::vector<std::string> all;
  for (const char* kind : {"IV", "PQ", "PO", "SO", "VO"}) {
    SCOPED_TRACE(kind);
    const std::string displays = ufGetRsc(rsc, std::string("frmFormCustom-Displays-") + kind, "RscMemo");
    const std::string names = ufGetRsc(rsc, std::string("frmFormCustom-FormName-") + kind, "RscMemo");
    // The number of entries is the commas plus one. An empty list would also count as one, hence
    // the separate check that the display names are not empty.
    const auto count = [](const std::string& List) { return std::count(List.begin(), List.end(), ',') + 1; };
    EXPECT_FALSE(displays.empty());
    EXPECT_EQ(count(displays), count(names));
    std::string name;
    // The added comma closes the last name as well. Blanks are dropped, so "A, B" gives A and B.
    for (char c : names + ",") {
      if (c != ',') {
        if (c != ' ') name += c;
        continue;
      }
      std::unique_ptr<TDocumentCMZFormRpt> form(ufCreateCmzForm(name, nullptr));
      // A listed name that creates no form would leave the user with a choice that cannot be
      // opened.
      EXPECT_NE(form, nullptr) << name;
      all.push_back(name);
      name.clear();
    }
  }
  // The five kinds together must offer as many layouts as the creation test above goes through.
  EXPECT_EQ(all.size(), 7u);
}

}  // namespace
}  // namespace norvik::test
