// The print rules of the report forms on small in-memory reports: amounts and
// totals by their formats, summary rows left-justified, rules of a grown band,
// column rules down to the page footer, pages counted per master record.

#include "reports/common/forms/print_rules.h"

#include <gtest/gtest.h>

#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "support/memory_dataset.h"
#include "support/render_log.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Fixes the decimals and drops the currency symbol, so that the expected texts can be written out:
// 1234.5 as "1,234.50" and a quantity of 1 as "1.0".
TReportFormats PinnedFormats() {
  TReportFormats formats;
  formats.Locale = DefaultFormatSettings();
  formats.Locale.CurrencyString.clear();
  formats.QtyDecimals = 1;
  formats.PriceDecimals = 2;
  return formats;
}

// A report over rows of (NAME, AMOUNT, QTY, SUMMARY).
class RulesReport {
 public:
  // Every row must give its values in the order of the field definitions below.
  explicit RulesReport(const std::vector<std::vector<Variant>>& Rows) : owner(nullptr) {
    EnsureTestApplication();
    data = new TMemoryDataSet(&owner);
    data->FieldDefs().Add("NAME", ftString, 20);
    data->FieldDefs().Add("AMOUNT", ftCurrency);
    data->FieldDefs().Add("QTY", ftFloat);
    data->FieldDefs().Add("SUMMARY", ftBoolean);
    data->Open();
    for (const auto& row : Rows) data->AppendRecord(row);
    // Appending leaves the cursor on the last row, and the report is to start from the first.
    data->First();
    source = new TDataSource(&owner);
    source->SetDataSet(data);
    report = new TQuickReport(&owner);
    report->SetDataSource(source);
  }
  // The objects behind the pointers below are created with this component as their owner, so a
  // test does not delete them.
  TComponent owner;
  TMemoryDataSet* data;
  TDataSource* source;
  TQuickReport* report;
};

// Currency keeps four decimals, so cents are multiplied by 100: 123450 cents become raw 12345000,
// which is 1,234.50.
Variant Money(std::int64_t cents) { return Variant(Currency::FromRaw(cents * 100)); }

TEST(PrintRulesTest, LineAmountsTotalsQuantitiesAndSummaryRows) {
  // The first and third amounts cancel out, which gives the zero total the two summary fields are
  // tested with.
  RulesReport r({{"a", Money(123450), 2.5, false},
                 {"b", Money(0), 0.0, true},
                 {"c", Money(-123450), 1.0, false}});
  const TReportFormats f = PinnedFormats();
  TQRBand* detail = AddBand(&r.owner, r.report, "qrpDetail", rbDetail, 18);
  TQRDBText* amount = AddDBText(&r.owner, detail, "qrpDBTxtAMOUNT", r.source, "AMOUNT", 100);
  TQRDBText* qty = AddDBText(&r.owner, detail, "qrpDBTxtQTY", r.source, "QTY", 200);
  upPrintAsLineAmount(*amount, f);
  upPrintAsQty(*qty, f);
  TSummaryRowAlignment alignment({amount, qty});
  // Runs before each row's band is printed and passes on false as well as true, so the row after a
  // summary row gets its own alignment back. The handler refers to alignment, which has to exist
  // until Prepare is done.
  detail->BeforePrint = [&](TQRBand*, bool&) {
    alignment.Set(r.data->FieldByName("SUMMARY")->AsBoolean());
  };
  TQRBand* summary = AddBand(&r.owner, r.report, "qrpSummary", rbSummary, 18);
  TQRDBCalc* total = AddDBCalc(&r.owner, summary, "qrpDBCalcAMOUNTSfx", r.source, "AMOUNT", nullptr);
  upPrintAsTotal(*total, f);
  TQRDBCalc* blank = AddDBCalc(&r.owner, summary, "qrpDBCalcBlankSfx", r.source, "AMOUNT", nullptr, 100);
  upPrintAsTotal(*blank, f, TZeroTotal::Blank);
  ASSERT_TRUE(r.report->Prepare());
  const TPageModel& m = *r.report->PageModel();
  // A zero amount in a line prints as nothing, while a negative one keeps its sign.
  EXPECT_EQ(PrintedTexts(m, "qrpDBTxtAMOUNT"), (std::vector<std::string>{"1,234.50", "", "-1,234.50"}));
  EXPECT_EQ(PrintedTexts(m, "qrpDBTxtQTY"), (std::vector<std::string>{"2.5", "", "1.0"}));
  // Unlike a line, a total shows its zero by default; TZeroTotal::Blank in the next check
  // suppresses it.
  EXPECT_EQ(PrintedText(m, 1, "qrpSummary", "qrpDBCalcAMOUNTSfx"), "0.00");
  EXPECT_EQ(PrintedText(m, 1, "qrpSummary", "qrpDBCalcBlankSfx"), "");
  const TReportPage& page = m.Page(1);
  // Read from the printed page, which keeps the alignment each row had, and not from the control,
  // which holds just the last one set.
  EXPECT_EQ(page.Band("qrpDetail", 0)->Control("qrpDBTxtAMOUNT")->Alignment, taRightJustify);
  EXPECT_EQ(page.Band("qrpDetail", 1)->Control("qrpDBTxtAMOUNT")->Alignment, taLeftJustify);
  EXPECT_EQ(page.Band("qrpDetail", 2)->Control("qrpDBTxtQTY")->Alignment, taRightJustify);
}

TEST(PrintRulesTest, RulesAndBoxesFollowAGrownBandAndGoBack) {
  RulesReport r({{"a", Money(1), 1.0, false}, {"b", Money(2), 1.0, false}, {"c", Money(3), 1.0, false}});
  TQRBand* detail = AddBand(&r.owner, r.report, "qrpDetail", rbDetail, 18);
  TQRShape* rule = AddShape(&r.owner, detail, "qrpbslVrt1", qrsVertLine, 50, 0, 1, 18);
  // One unit taller than the band on purpose: the box has to keep this difference when the band
  // grows.
  TQRShape* box = AddShape(&r.owner, detail, "qrpRecName", qrsRectangle, 0, 0, 50, 19);
  detail->BeforePrint = [&](TQRBand* band, bool&) {
    // The middle row doubles the band and the third returns it to 18, so both directions are
    // tested.
    band->SetHeight(r.data->FieldByName("NAME")->AsString() == "b" ? 36 : 18);
  };
  TGrownBandRules grown(*detail, {rule}, {box});
  ASSERT_TRUE(r.report->Prepare());
  const TReportPage& page = r.report->PageModel()->Page(1);
  // Rule and box for each row. The band grows by 36 - 18 = 18, which takes the rule from 18 to 36
  // and the box from 19 to 37.
  const int heights[][2] = {{18, 19}, {36, 37}, {18, 19}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(page.Band("qrpDetail", i)->Control("qrpbslVrt1")->Rect.Height, heights[i][0]) << i;
    EXPECT_EQ(page.Band("qrpDetail", i)->Control("qrpRecName")->Rect.Height, heights[i][1]) << i;
  }
  // After the run the controls themselves have their original heights again.
  EXPECT_EQ(rule->Height(), 18);
  EXPECT_EQ(box->Height(), 19);
}

TEST(PrintRulesTest, ColumnRulesReachThePageFooter) {
  RulesReport r({{"a", Money(1), 1.0, false}});
  TQRBand* blank = AddBand(&r.owner, r.report, "qrpblnkPageHeader", rbPageHeader, 20);
  TQRBand* title = AddBand(&r.owner, r.report, "qrpPageHeader", rbPageHeader, 60);
  TQRBand* heading = AddBand(&r.owner, r.report, "qrpPageHeader1", rbPageHeader, 30);
  TQRBand* footer = AddBand(&r.owner, r.report, "qrpPageFooter", rbPageFooter, 25);
  TQRBand* off = AddBand(&r.owner, r.report, "qrpblnkPageFooter", rbPageFooter, 40);
  // Disabled, yet still passed in the list below: its 40 must not be subtracted.
  off->SetEnabled(false);
  TQRShape* rule = AddShape(&r.owner, heading, "qrpbslVrt1", qrsVertLine, 100, 0, 1, 30);
  upColumnRulesToFooter(*r.report, {rule}, {blank, title, footer, off});
  // Subtracted are the two headers above the rule and the enabled footer, 20 + 60 + 25 = 105. The
  // heading's own 30 stays in, because the rule starts at its top and runs on through the lines
  // beneath.
  EXPECT_EQ(rule->Height(), static_cast<int>(r.report->PageHeight()) - 20 - 60 - 25);
}

TEST(PrintRulesTest, PagesCountFromOnePerMasterRecord) {
  RulesReport r({{"a", Money(1), 1.0, false}, {"b", Money(2), 1.0, false}});
  auto* lines = new TMemoryDataSet(&r.owner);
  lines->FieldDefs().Add("N", ftInteger);
  lines->Open();
  // Forty lines of 30 need 1200 in height, which the test expects to take two pages. The lines are
  // not tied to a master field, so both master records print all of them.
  for (int i = 0; i < 40; ++i) lines->AppendRecord({i});
  auto* lineSource = new TDataSource(&r.owner);
  lineSource->SetDataSet(lines);
  AddBand(&r.owner, r.report, "qrpDetail", rbDetail, 20);
  TQRBand* sub = AddBand(&r.owner, r.report, "qrpSubDetail", rbSubDetail, 30);
  auto* link = new TQRDetailLink(&r.owner, r.report);
  link->SetDataSource(lineSource);
  link->SetDetailBand(sub);
  TQRBand* footer = AddBand(&r.owner, r.report, "qrpPageFooter", rbPageFooter, 20);
  TQRLabel* page = AddLabel(&r.owner, footer, "qrpLblPage", "", 10, 2);
  // Each master record after the first starts on a new page.
  r.report->BeforeDetail = [&](TComponent*) {
    // The first record is left out, as a break ahead of it would come before anything is printed.
    if (r.report->RecordNumber() > 1) r.report->NewPage();
  };
  // Fills the empty page label in the footer and has to stay in scope until Prepare has laid out
  // the pages.
  TMasterPageCounter counter(*r.report, *footer, *page);
  ASSERT_TRUE(r.report->Prepare());
  const std::vector<std::string> pages = PrintedTexts(*r.report->PageModel(), "qrpLblPage");
  ASSERT_EQ(pages.size(), 4u);
  // Four pages in all, and the count starts at 1 again with the second master record instead of
  // going on to 3.
  EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "1", "2"}));
}

}  // namespace
}  // namespace norvik::test
