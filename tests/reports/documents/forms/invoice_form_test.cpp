// The invoice form on the fixture company, through its render log: line
// columns and formats, assembly components, totals and amount in words,
// documents on their own pages with their own page counters, closing up of
// empty lines, paper styles, letterhead and part pages, the no-data run,
// and the pages printed by code "I" written to PDF.

#include "reports/documents/forms/invoice_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../reporting/rules/report_rows.h"
#include "common/forms/notice_boxes.h"
#include "invoice_rows.h"
#include "platform/print/bands.h"
#include "platform/print/page_model.h"
#include "platform/print/print_controls.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/ui/message_service.h"
#include "reporting/forms/print_launcher.h"
#include "reports/documents/forms/document_forms.h"
#include "support/render_log.h"
#include "support/report_class_recorder.h"
#include "support/report_output_recorder.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Stores invoices in a fixture company, runs the invoice report over them and compares the printed
// bands and controls with expected texts, sizes and positions. Most tests add their rows and
// settings first and then call Run, which builds a new form and prepares its pages in one step, so
// whatever is set later has no part in those pages. Others go through the print launcher or the
// form's Preview and look at the recorded output and the messages. Program settings and the
// printer's page fraction are shared state outside the fixture.
class InvoiceFormTest : public ::testing::Test {
 protected:
  InvoiceFormTest() {
    EnsureTestApplication();
    upPinDocumentLocale();
    // The page fraction belongs to the shared printer object and some tests lower it to 0.5, so it
    // is put back to a full page both before and after each test.
    QRPrinter().PageFraction = 1.0;
  }
  ~InvoiceFormTest() override { QRPrinter().PageFraction = 1.0; }

  // The sample invoice: a WIDGET line ordered 3, shipped 2 at 50.00 and a
  // KIT line (an assembly) of one at 20.00.
  void AddSampleInvoice(const std::string& Id = "I00001", const std::string& No = "INV-1001",
                       std::int64_t TotalCents = 12600, const TFieldValues& More = {}) {
    // The default total of 12600 cents fits the two lines: 10000 + 2000 is 12000, and 5% tax adds
    // 600. Passing another total changes the header but not the lines. Fields in More are appended
    // after the totals.
    TFieldValues header = ufInvoiceTotals(TotalCents);
    header.insert(header.end(), More.begin(), More.end());
    upAddInvoice(company_, Id, No, header,
                 {{"WIDGET", "Widget", 3, 2, 50, 10000, "", ""}, {"KIT", "Kit", 1, 1, 20, 2000, "Y", ""}});
  }

  // A new form and its pages: every invoice, or only the one of OnlyId
  // (limited as the print launcher limits it).
  const TPageModel& Run(const std::string& OnlyId = "") {
    // Assigning the new form destroys the one of the previous Run, and the pages returned from
    // that run go with it. A test must finish with one set of pages before it calls Run again.
    form_ = std::make_unique<TInvoiceFormRpt>(nullptr);
    if (!OnlyId.empty()) {
      form_->HeaderTable()->SetIndexName("");
      // The same id as lower and upper bound leaves the single invoice with that id in the range.
      form_->HeaderTable()->SetRange({Variant(OnlyId)}, {Variant(OnlyId)});
    }
    designTops_.clear();
    // The tops are noted before Prepare because the run moves controls up over empty lines; read
    // afterwards, they would no longer show the design.
    for (int i = 0; i < form_->qrpPageHeader1->ControlCount(); ++i) {
      designTops_[form_->qrpPageHeader1->Controls(i)->Name()] = form_->qrpPageHeader1->Controls(i)->Top();
    }
    EXPECT_TRUE(form_->qrpQuickReport->Prepare());
    const TPageModel* pages = form_->qrpQuickReport->PageModel();
    // A failed Prepare is reported but does not stop the test, so a missing page model is replaced
    // by an empty one that outlives the call.
    static const TPageModel none;
    return pages == nullptr ? none : *pages;
  }

  static const TPrintedBand& BandOn(const TPageModel& Pages, int Page, const char* Name, int Occurrence = 0) {
    const TPrintedBand* band = Pages.Page(Page).Band(Name, Occurrence);
    // ASSERT macros need a function returning void, so this helper records the failure with EXPECT
    // and falls back to an empty static band rather than dereferencing null.
    EXPECT_NE(band, nullptr) << Name << " on page " << Page;
    static const TPrintedBand none;
    return band == nullptr ? none : *band;
  }

  // A control's top within its band as printed.
  static double TopInBand(const TPageModel& Pages, const char* Band, const char* Control) {
    const TPrintedBand& band = BandOn(Pages, 1, Band);
    const TPrintedControl* control = band.Control(Control);
    EXPECT_NE(control, nullptr) << Control;
    return control == nullptr ? -1 : control->Rect.Top - band.Rect.Top;
  }

  // A control's top on the company header band as designed, before the run.
  int DesignTop(const char* Control) const { return designTops_.at(Control); }

  TFixtureCompany company_;
  TNoticeBoxes notices_;
  TScriptedAnswerer answers_;
  // Declared after company_, so it is destroyed before it: the report form is gone by the time the
  // company it reads is taken down.
  std::unique_ptr<TInvoiceFormRpt> form_;
  std::map<std::string, int> designTops_;
};

TEST_F(InvoiceFormTest, LinesPrintTheirQuantitiesPricesAndAmountsAndTheFooterItsTotals) {
  AddSampleInvoice();
  // This second invoice has a line of nothing but zeros, to show which columns print a zero and
  // which stay blank.
  upAddInvoice(company_, "I00002", "INV-1002", ufInvoiceTotals(0),
               {{"WIDGET", "Widget", 0, 0, 0, 0, "", ""}});
  const TPageModel& pages = Run();
  ASSERT_EQ(pages.PageCount(), 2);

  struct Column {
    const char* control;
    std::vector<std::string> texts;  // line by line through both invoices
  };
  // Back order is ordered less shipped: 3 - 2 gives 1 for the first WIDGET line, 1 - 1 gives 0 for
  // KIT. A zero quantity prints as "0", while a zero price, discount or amount prints as empty
  // text.
  const Column columns[] = {
      {"qrpDBTxtQtyOrdered", {"3", "1", "0"}},
      {"qrpDBTxtShipped", {"2", "1", "0"}},
      {"qrpDBTxtBackOrder", {"1", "0", "0"}},
      {"qrpDBTxtPartNo", {"WIDGET", "KIT", "WIDGET"}},
      {"qrpDBTxtPriceEach", {"50.00", "20.00", ""}},
      {"qrpDBTxtDiscountPct", {"", "", ""}},
      {"qrpDBTxtAmount", {"100.00", "20.00", ""}},
  };
  for (const Column& column : columns) {
    EXPECT_EQ(PrintedTexts(pages, column.control), column.texts) << column.control;
  }
  // The document's header and footer.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblTitle"), "INVOICE");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtNo"), "INV-1001");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtShipToName"), "Fixture Customer");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader3", "qrpDBTxtTerm"), "NET 30");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblTax"), "Tax  @ 5.00%");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtSubtotal"), "120.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTax"), "6.00");
  // The lines add up to 100.00 + 20.00 = 120.00, and 5% tax of 6.00 makes 126.00.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTotal"), "126.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtDiscount"), "0.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblMisc"), "Misc.");
  // Other languages than EnglishUK print neither the word nor the words.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblMoneyString"), "");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblRinggit"), "");
  // In the footer a zero total does print, as "0.00", unlike the zero amount on the line above it.
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBTxtTotal"), "0.00");
  EXPECT_TRUE(answers_.Texts().empty());
}

TEST_F(InvoiceFormTest, AnAssemblyListsItsComponentsOnItsOwnLineOnlyAndTheStoredLineStaysAsItWas) {
  struct Case {
    const char* setting;
    int extraComponents;
    int kitHeight;
    bool listed;
  };
  // An unlisted band is 20 high and each component adds 15: one component gives 35, three give 20
  // + 3 * 15 = 65. The order matters, since component rows are never removed: the case with a
  // single component has to come before the one that adds two more. The last two cases run with
  // all three in the table and still expect a plain line.
  const Case cases[] = {
      {"Y", 0, 35, true},
      {"Y", 2, 65, true},
      {"N", 0, 20, false},
      {"", 2, 20, false},
  };
  AddSampleInvoice();
  int added = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("setting '") + c.setting + "', components " + std::to_string(1 + c.extraComponents));
    upSetSetting("IVPrintAssemblyDetail", "RscData", c.setting);
    // The counter lives outside the case loop, so a later case that also wants two extra
    // components adds no duplicates. The first extra row is NUT at 2.5, the second WASHER at 1.
    for (; added < c.extraComponents; ++added) {
      upAppendCompanyRow("ASMDT.DB", {{"ASMDT_ID", Variant("X0000" + std::to_string(added))},
                                      {"LINK_ID", Variant(company_.ItemId("KIT"))},
                                      {"INVENT_ID", Variant(company_.ItemId("WIDGET"))},
                                      {"PART_NO", Variant(added == 0 ? "NUT" : "WASHER")},
                                      {"QTY", Variant(added == 0 ? 2.5 : 1.0)}});
    }
    // The bytes are taken after the components are added and right before the run, so a difference
    // found later can come only from printing.
    const std::string before = ufCompanyTableBytes(company_, "INVODT");
    const TPageModel& pages = Run();
    const TReportPage& page = pages.Page(1);
    ASSERT_EQ(page.BandCount("qrpSubdetail"), 2);
    const TPrintedBand& widget = *page.Band("qrpSubdetail", 0);
    const TPrintedBand& kit = *page.Band("qrpSubdetail", 1);
    EXPECT_EQ(widget.Rect.Height, 20);
    EXPECT_EQ(kit.Rect.Height, c.kitHeight);
    const std::string description = kit.Control("qrpDBTxtPartDesc")->Text;
    if (c.listed) {
      // Every component takes a line of its own ending in a line break, the last one too.
      // Quantities drop trailing zeros: 2.5 prints as "@2.5" and 1.0 as "@1".
      std::string expected = "Kit\r\nBOLT @4 x 1\r\n";
      if (c.extraComponents > 0) expected = "Kit\r\nBOLT @4 x 1\r\nNUT @2.5 x 1\r\nWASHER @1 x 1\r\n";
      EXPECT_EQ(description, expected);
      // The boxes follow the band: its height + 1.
      EXPECT_EQ(kit.Control("qrpRecSubdetail")->Rect.Height, c.kitHeight + 1);
      EXPECT_EQ(kit.Control("qrpbslVrtSubdetail")->Rect.Height, c.kitHeight);
      // The text is one row of 15 for the description plus 15 for each component: 30 with one
      // component and 60 with three, in both cases 5 less than the band.
      EXPECT_EQ(kit.Control("qrpDBTxtPartDesc")->Rect.Height, 15 + 15 * (1 + c.extraComponents));
    } else {
      EXPECT_EQ(description, "Kit");
    }
    // The WIDGET line comes before the taller KIT line and keeps the plain height of 20, with its
    // box at 21. Growth must not leak from the assembly to its neighbour.
    EXPECT_EQ(widget.Control("qrpRecSubdetail")->Rect.Height, 21);
    EXPECT_EQ(widget.Control("qrpDBTxtPartDesc")->Text, "Widget");
    // Nothing of the print reached the stored line.
    form_.reset();
    // The form is destroyed before the comparison, so a write made while it closes would show up
    // here as well.
    EXPECT_EQ(ufCompanyTableBytes(company_, "INVODT"), before);
    EXPECT_EQ(ufCompanyFieldWhere("INVODT.DB", "PART_NO", "KIT", "PART_DESC"), "Kit");
  }
}

TEST_F(InvoiceFormTest, EnglishUKSpellsTheTotalAndCountry8AddsItsCurrencyWord) {
  struct Case {
    TLanguages language;
    const char* currencyWord;
    std::int64_t totalCents;
    const char* total;
    const char* words;  // a part of the words; "" for none
    const char* word;
  };
  // The second and fourth cases differ in language alone, which shows that a currency word by
  // itself prints nothing. The negative total keeps its sign in the figure, "-150.00", while the
  // words start without one.
  const Case cases[] = {
      {EnglishUK, "", 12600, "126.00", "ONE HUNDRED TWENTY-SIX", ""},
      {EnglishUK, "Ringgit", 12600, "126.00", "ONE HUNDRED TWENTY-SIX", "Ringgit"},
      {EnglishUK, "", -15000, "-150.00", "ONE HUNDRED FIFTY", ""},
      {English, "Ringgit", 12600, "126.00", "", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    ProgramSettings().gLanguage = c.language;
    ProgramSettings().gCurrencyWord = c.currencyWord;
    const std::string id = "W0000" + std::to_string(++n);
    // Invoices of earlier cases stay in the company, so each case gets its own id (W00001, W00002
    // and so on) and limits the run to it. That is why page 1 is always the invoice in question.
    upAddInvoice(company_, id, "W-" + std::to_string(n), ufInvoiceTotals(c.totalCents), {});
    const TPageModel& pages = Run(id);
    const int page = 1;
    EXPECT_EQ(PrintedText(pages, page, "qrpPageFooter", "qrpDBTxtTotal"), c.total);
    const std::string words = PrintedText(pages, page, "qrpPageFooter", "qrpLblMoneyString");
    if (*c.words == 0) {
      EXPECT_EQ(words, "");
    } else {
      // The expected words are only a part of the printed text, so they are searched for rather
      // than compared whole.
      EXPECT_NE(words.find(c.words), std::string::npos) << words;
      EXPECT_NE(words.front(), '-') << "no sign in the words";
    }
    EXPECT_EQ(PrintedText(pages, page, "qrpPageFooter", "qrpLblRinggit"), c.word);
  }
}

TEST_F(InvoiceFormTest, EachDocumentStartsOnANewPageCountsItsPagesAndPrintsItsTotalsOnItsLastPage) {
  std::vector<TInvoiceLineRow> lines;
  // Forty lines are more than one page holds. At 1 x 3.00 each they make 40 * 300 = 12000 cents,
  // the stored subtotal and total.
  for (int i = 0; i < 40; ++i) lines.push_back({"WIDGET", "Widget " + std::to_string(i + 1), 1, 1, 3, 300, "", ""});
  upAddInvoice(company_, "A00001", "A-1", {{"SUBTOTAL", Cents(12000)}, {"TOTAL", Cents(12000)}}, lines);
  upAddInvoice(company_, "B00001", "B-1", ufInvoiceTotals(), {{"WIDGET", "Widget", 3, 2, 50, 10000, "", ""}});
  const TPageModel& pages = Run();
  ASSERT_EQ(pages.PageCount(), 3);
  // The page counter starts again with the second document: A-1 takes pages 1 and 2, and B-1 on
  // the third sheet is page 1 again.
  EXPECT_EQ(PrintedTexts(pages, "qrpLblNo"), (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(PrintedTexts(pages, "qrpDBTxtNo"), (std::vector<std::string>{"A-1", "A-1", "B-1"}));
  // The totals, the currency word and the words on each document's last page only.
  EXPECT_EQ(BandPages(pages, "qrpPageFooter"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTotal"), "<none>");
  EXPECT_EQ(PrintedText(pages, 2, "qrpPageFooter", "qrpDBTxtTotal"), "120.00");
  EXPECT_EQ(PrintedText(pages, 3, "qrpPageFooter", "qrpDBTxtTotal"), "126.00");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpLblMoneyString"), "<none>");
  // The amounts that print on every page.
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTaxable"), "0.00");
  // The lines are summed over both pages, so the test does not fix how many fit on the first one.
  // It does catch a line lost or printed twice at the page break.
  int linesA = 0;
  for (int page = 1; page <= 2; ++page) linesA += pages.Page(page).BandCount("qrpSubdetail");
  EXPECT_EQ(linesA, 40);
  EXPECT_EQ(pages.Page(3).BandCount("qrpSubdetail"), 1);
}

TEST_F(InvoiceFormTest, EmptyCompanyAndAddressLinesCloseUp) {
  struct Case {
    const char* name;
    std::string companyAdd2;
    TFieldValues header;
    // control, the control whose design top it takes ("" for its own)
    std::vector<std::pair<const char*, const char*>> moved;
  };
  const TFieldValues fullAddress = {{"BILL_ADD1", Variant("Bill 1")}, {"BILL_ADD2", Variant("Bill 2")},
                                    {"BILL_ADD3", Variant("Bill 3")}, {"BILL_ADD4", Variant("Bill 4")}};
  const Case cases[] = {
      {"no company Add2",
       "",
       fullAddress,
       {{"qrpLblAddr3", "qrpLblAddr2"}, {"qrpLblAddr4", "qrpLblAddr3"}, {"qrpLblCompanyPhone", "qrpLblAddr4"},
        {"qrpDBTxtBillAddr3", "qrpDBTxtBillAddr3"}}},
      {"BILL_ADD2 null",
       "Company Street 2",
       {{"BILL_ADD1", Variant("Bill 1")}, {"BILL_ADD3", Variant("Bill 3")}, {"BILL_ADD4", Variant("Bill 4")}},
       {{"qrpLblAddr3", "qrpLblAddr3"},
        {"qrpDBTxtBillAddr1", "qrpDBTxtBillAddr1"},
        {"qrpDBTxtBillAddr3", "qrpDBTxtBillAddr2"},
        {"qrpDBTxtBillAddr4", "qrpDBTxtBillAddr3"},
        {"qrpDBTxtPhone", "qrpDBTxtBillAddr4"}}},
      {"BILL_ADD1 to 3 null",
       "Company Street 2",
       {{"BILL_ADD4", Variant("Bill 4")}},
       {{"qrpDBTxtBillAddr4", "qrpDBTxtBillAddr1"}, {"qrpDBTxtPhone", "qrpDBTxtBillAddr2"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings outlast one pass of the loop, so every company line is written again for each case
    // and only the second one varies.
    TProgramSettings& s = ProgramSettings();
    s.gCompanyName = "Norvik Test Co";
    s.gCompanyAdd1 = "Company Street 1";
    s.gCompanyAdd2 = c.companyAdd2;
    s.gCompanyAdd3 = "Company Town";
    s.gCompanyAdd4 = "Company Country";
    s.gCompanyPhone = "555-0100";
    const std::string id = "C0000" + std::to_string(++n);
    upAddInvoice(company_, id, "C-" + std::to_string(n), c.header, {});
    const TPageModel& pages = Run(id);
    const int page = 1;
    for (const auto& [control, place] : c.moved) {
      const TPrintedBand& band = BandOn(pages, page, "qrpPageHeader1");
      const TPrintedControl* printed = band.Control(control);
      ASSERT_NE(printed, nullptr) << control;
      // Printed positions count from the page and design positions from the band, so the band's
      // own top is subtracted before comparing.
      EXPECT_EQ(printed->Rect.Top - band.Rect.Top, DesignTop(place)) << control << " on " << place << "'s place";
    }
  }
}

TEST_F(InvoiceFormTest, PaperStyleLetterHeadAndPartPagesSetTheTopBandAndTheColumnRules) {
  AddSampleInvoice();
  struct Case {
    const char* paper;
    double height;
    const char* unit;
    double fraction;
    int topBand;  // 0: not printed
  };
  // A height of 3.5 in gives 336, that is 96 to the inch, the same scale on which an 11 inch page
  // is 1056 high. Blank paper keeps 48 even with a height set, so the height counts for LetterHead
  // alone. With a fraction of 0.5 the band is dropped altogether, letterhead or not.
  const Case cases[] = {
      {"LetterHead", 3.5, "cm", 1.0, 96},
      {"LetterHead", 3.5, "in", 1.0, 336},
      {"Blank", 3.5, "in", 1.0, 48},
      {"Letter", 0, "", 1.0, 48},
      {"Blank", 0, "", 0.5, 0},
      {"LetterHead", 3.5, "cm", 0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paper) + " " + std::to_string(c.height) + c.unit + " fraction " +
                 std::to_string(c.fraction));
    TProgramSettings& s = ProgramSettings();
    s.gInvoicePaper = c.paper;
    s.gInvoiceLetterHeadHeight = c.height;
    s.gInvoiceLetterHeadHeightUnit = c.unit;
    s.gCompanyName = "Norvik Test Co";
    s.gCompanyPhone = "555-0100";
    // The fraction has to be set before Run, which builds and lays out the form in the same call.
    QRPrinter().PageFraction = c.fraction;
    const TPageModel& pages = Run();
    const TReportPage& page = pages.Page(1);
    const TPrintedBand* top = page.Band("qrpblnkPageHeader");
    if (c.topBand == 0) {
      EXPECT_EQ(top, nullptr);
    } else {
      ASSERT_NE(top, nullptr);
      EXPECT_EQ(top->Rect.Height, c.topBand);
    }
    // The column rules reach from the item titles to the page footer.
    const TPrintedBand& titles = BandOn(pages, 1, "qrpPageHeader4");
    const TPrintedBand& footer = BandOn(pages, 1, "qrpPageFooter");
    for (const char* rule : {"qrpVrtPageHeader4", "qrpVrt7PageHeader4", "qrpbslVrtPageHeader4", "qrpbslVrt1PageHeader4"}) {
      const TPrintedControl* printed = titles.Control(rule);
      ASSERT_NE(printed, nullptr) << rule;
      // The rules are controls of the title band but reach far below it. They must end exactly at
      // the footer's top, so their length has to follow the page height and the top band of each
      // case.
      EXPECT_EQ(printed->Rect.Top, titles.Rect.Top) << rule;
      EXPECT_EQ(printed->Rect.Bottom(), footer.Rect.Top) << rule;
    }
    EXPECT_EQ(page.Height, c.fraction < 1 ? PartPageHeight(c.fraction) : 1056);
    // The separator of the paper style goes between caption and value.
    const bool separated = std::string(c.paper) != "Letter";
    // Styles other than Letter put " :  " in front of the value, so page number 1 reads " :  1";
    // on Letter it reads "1".
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblNo"), separated ? " :  1" : "1");
    if (std::string(c.paper) == "LetterHead") {
      // On LetterHead the company name is left out of the header band altogether, not printed as
      // an empty label.
      EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblCompanyName"), "<none>");
    } else {
      EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblCompanyName"), "Norvik Test Co");
      EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpLblCompanyPhone"),
                separated ? "Phone :  555-0100" : "Phone555-0100");
    }
  }
}

TEST_F(InvoiceFormTest, PreprintedPaperPrintsTheDataAndTheWordsButNoLabelBoxOrRule) {
  AddSampleInvoice();
  TProgramSettings& s = ProgramSettings();
  // The language is set to EnglishUK so that the total in words has content, which the last check
  // of the loop looks for.
  s.gLanguage = EnglishUK;
  s.gInvoicePaper = "Preprint";
  s.gCompanyName = "Norvik Test Co";
  for (const bool imprint : {false, true}) {
    SCOPED_TRACE(imprint ? "imprint" : "no imprint");
    s.gImprint = imprint;
    const TPageModel& pages = Run();
    std::vector<std::string> labels;
    int shapes = 0;
    // Walking the bands in their stored order makes the label list depend on sequence too: a label
    // printed in another band or position fails the comparison, not just a missing or extra one.
    for (const TPrintedBand& band : pages.Page(1).Bands) {
      for (const TPrintedControl& control : band.Controls) {
        if (control.Kind == TQRComponentKind::Shape) ++shapes;
        if (control.Kind == TQRComponentKind::Label) labels.push_back(control.Name);
      }
    }
    EXPECT_EQ(shapes, 0);
    // Labels are matched by name, whatever their text. These two footer labels remain on
    // preprinted paper in both passes; the imprint setting puts the seven company labels in front
    // of them.
    std::vector<std::string> expected = {"qrpLblRinggit", "qrpLblMoneyString"};
    if (imprint) {
      expected = {"qrpLblCompanyName", "qrpLblAddr1", "qrpLblAddr2",       "qrpLblAddr3",
                  "qrpLblAddr4",       "qrpLblCompanyPhone", "qrpLblFax", "qrpLblRinggit", "qrpLblMoneyString"};
    }
    EXPECT_EQ(labels, expected);
    // Database texts are not labels, so they are missing from the list above and are checked here
    // one per band: header, line and footer.
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader1", "qrpDBTxtNo"), "INV-1001");
    EXPECT_EQ(PrintedText(pages, 1, "qrpSubdetail", "qrpDBTxtAmount"), "100.00");
    EXPECT_EQ(PrintedText(pages, 1, "qrpPageFooter", "qrpDBTxtTotal"), "126.00");
    EXPECT_NE(PrintedText(pages, 1, "qrpPageFooter", "qrpLblMoneyString").find("ONE HUNDRED TWENTY-SIX"),
              std::string::npos);
  }
}

TEST_F(InvoiceFormTest, OnBlankPaperTheCompanysItemListChoosesTheColumnsAndTheDescriptionTakesTheRoom) {
  AddSampleInvoice();
  ProgramSettings().gInvoicePaper = "Blank";
  // Fields and titles are matched by position: QTY goes with "Qty" and UNIT_PRICE with "Each".
  // Both lists therefore need the same order and the same number of entries.
  upSetSetting("InvoiceItemsFieldList", "RscMemo", "QTY,PART_NO,PART_DESC,UNIT_PRICE,EXT_PRICE");
  upSetSetting("InvoiceItemsTitle", "RscMemo", "Qty,Item,Description,Each,Amount");
  const TPageModel& pages = Run();
  const TPrintedBand& line = BandOn(pages, 1, "qrpSubdetail");
  const TPrintedBand& titles = BandOn(pages, 1, "qrpPageHeader4");
  for (const char* hidden : {"qrpDBTxtQtyOrdered", "qrpDBTxtBackOrder", "qrpDBTxtUnitMeas", "qrpDBTxtDiscountPct"}) {
    EXPECT_EQ(line.Control(hidden), nullptr) << hidden;
  }
  // QTY selects the shipped quantity: the line was ordered 3 and shipped 2, and the column prints
  // 2.
  EXPECT_EQ(PrintedText(pages, 1, "qrpSubdetail", "qrpDBTxtShipped"), "2");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader4", "qrpLblShippedTitle"), "Qty");
  EXPECT_EQ(PrintedText(pages, 1, "qrpPageHeader4", "qrpLblPriceEachTitle"), "Each");
  // The description widens by the hidden columns' boxes (56 + 51 + 46 + 51);
  // the amount keeps its right edge.
  EXPECT_EQ(line.Control("qrpDBTxtPartDesc")->Rect.Width, 232 + 204);
  EXPECT_EQ(line.Control("qrpDBTxtAmount")->Rect.Right(), titles.Rect.Left + 768 - 3);
}

TEST_F(InvoiceFormTest, StoredCriteriaLimitTheInvoicesAlsoWhenOnePrintsByItsCode) {
  upRegisterDocumentForms();
  TProgramSettings& s = ProgramSettings();
  s.gInvoicePrinter = "InvoiceJet";
  AddSampleInvoice("I00001", "INV-1001");
  AddSampleInvoice("I00002", "INV-1002");
  // This stored condition admits INV-1002 alone. The value in ParaMemo carries its own single
  // quotes.
  TReportRow criterion;
  criterion.FormName = "InvoiceForm";
  criterion.TableType = "TABLE";
  criterion.FieldName = "INVO_NO";
  criterion.Operator = "[]";
  criterion.ParaMemo = "'INV-1002'";
  criterion.FieldDes = "Invoice No.";
  criterion.FieldDesName = "Invoice No.";
  AddReportRow(criterion);
  TTestPrinters printers;
  TReportOutputRecorder output;
  // The launcher's limit to one id and the stored condition apply together. I00001 is INV-1001,
  // which the condition excludes, so nothing is left to print and the no-data message appears.
  PrintDocumentByCode('I', "I00001");
  EXPECT_TRUE(output.Outputs.empty());
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"There is no data  to display"});
  PrintDocumentByCode('I', "I00002");
  ASSERT_EQ(output.Outputs.size(), 1u);
  EXPECT_EQ(PrintedTexts(output.Outputs[0].Pages, "qrpDBTxtNo"), std::vector<std::string>{"INV-1002"});
  // Opened by name, the report gets no id, yet it shows the one invoice: here the stored condition
  // does the limiting alone. The recorder keeps earlier outputs, so this preview is the second
  // entry.
  OpenReportByName("InvoiceForm", true);
  ASSERT_EQ(output.Outputs.size(), 2u);
  EXPECT_EQ(output.Outputs[1].Kind, TRecordedOutputKind::Preview);
  EXPECT_EQ(PrintedTexts(output.Outputs[1].Pages, "qrpDBTxtNo"), std::vector<std::string>{"INV-1002"});
}

TEST_F(InvoiceFormTest, AnInvoiceWithoutLinesPrintsOneLineOfZeroQuantities) {
  upAddInvoice(company_, "E00001", "E-1", ufInvoiceTotals(), {});
  const TPageModel& pages = Run();
  ASSERT_EQ(pages.PageCount(), 1);
  // The line band prints once even though the invoice has no detail rows, so quantities appear as
  // "0" while the texts and amounts stay empty.
  ASSERT_EQ(pages.Page(1).BandCount("qrpSubdetail"), 1);
  for (const char* control : {"qrpDBTxtQtyOrdered", "qrpDBTxtShipped", "qrpDBTxtBackOrder"}) {
    EXPECT_EQ(PrintedText(pages, 1, "qrpSubdetail", control), "0") << control;
  }
  for (const char* control : {"qrpDBTxtPartNo", "qrpDBTxtPartDesc", "qrpDBTxtPriceEach", "qrpDBTxtAmount"}) {
    EXPECT_EQ(PrintedText(pages, 1, "qrpSubdetail", control), "") << control;
  }
}

TEST_F(InvoiceFormTest, NoInvoiceInRangeSaysSoAndOutputsNothing) {
  // A credit memo is no invoice: the form's own filter leaves it out.
  upAddInvoice(company_, "M00001", "M-1", {{"TRAN_TYPE", Variant("CREDITMEMO")}}, {});
  TReportOutputRecorder output;
  // The form is built directly because Run expects Prepare to succeed, whereas here there is no
  // invoice to prepare.
  form_ = std::make_unique<TInvoiceFormRpt>(nullptr);
  form_->qrpQuickReport->Preview();
  EXPECT_TRUE(output.Outputs.empty());
  EXPECT_EQ(answers_.Texts(), std::vector<std::string>{"There is no data  to display"});
}

TEST_F(InvoiceFormTest, CodeIPrintsTheOneInvoiceWhosePdfHoldsItsNumberTotalAndWords) {
  upRegisterDocumentForms();
  TProgramSettings& s = ProgramSettings();
  s.gLanguage = EnglishUK;
  s.gInvoicePrinter = "InvoiceJet";
  // The page size setting reaches the printer as a fraction: HALF-PAGE becomes 0.5 in the recorded
  // output.
  s.gInvoicePageSize = "HALF-PAGE";
  s.gInvoiceNumberOfCopy = 2;
  AddSampleInvoice("I00001", "INV-1001");
  // A second invoice with a different number and total makes a missing limit visible: its pages or
  // its number would turn up in the output.
  AddSampleInvoice("I00002", "INV-1002", 99900);
  TTestPrinters printers;
  TReportOutputRecorder output;
  PrintDocumentByCode('I', "I00001");
  ASSERT_EQ(output.Outputs.size(), 1u);
  const TRecordedOutput& printed = output.Outputs[0];
  EXPECT_EQ(printed.Kind, TRecordedOutputKind::Print);
  EXPECT_EQ(printed.PrinterName, "InvoiceJet");
  EXPECT_EQ(printed.Copies, 2);
  EXPECT_EQ(printed.PageFraction, 0.5);
  EXPECT_FALSE(printed.DisplayPrintDialog);
  EXPECT_EQ(printed.Pages.PageCount(), 1);
  // A half page leaves the blank top band out.
  EXPECT_EQ(printed.Pages.Page(1).Band("qrpblnkPageHeader"), nullptr);
  EXPECT_EQ(PrintedTexts(printed.Pages, "qrpDBTxtNo"), std::vector<std::string>{"INV-1001"});
  TempDir dir;
  const std::string pdf = dir.file("invoice.pdf");
  // The PDF is written from the recorded pages and its text read back, which checks the PDF output
  // itself and not just the page model.
  printed.WritePdf(pdf);
  const std::vector<std::string> texts = PdfPageTexts(pdf);
  ASSERT_EQ(texts.size(), 1u);
  for (const char* expected : {"INVOICE", "INV-1001", "126.00", "ONE HUNDRED TWENTY-SIX", "WIDGET", "@ 5.00%"}) {
    EXPECT_NE(texts[0].find(expected), std::string::npos) << expected << " in\n" << texts[0];
  }
  EXPECT_EQ(texts[0].find("INV-1002"), std::string::npos);
  // A message during printing becomes a failure that shows its text, so an unexpected notice
  // cannot pass unseen.
  for (const std::string& text : answers_.Texts()) ADD_FAILURE() << "message: " << text;
}

}  // namespace
}  // namespace norvik::test
