// The label forms and the 1099-MISC form on the fixture company: the grid
// their settings rows give (columns, gap, band height), the messages of
// missing settings rows with no labels printed, and the 1099 figures by
// vendor id with their thresholds, period ends and types.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../reporting/rules/report_rows.h"
#include "../documents/forms/invoice_rows.h"
#include "platform/print/page_model.h"
#include "platform/print/printer_settings.h"
#include "platform/print/quick_report.h"
#include "platform/ui/message_service.h"
#include "reports/labels/form1099_rules.h"
#include "reports/labels/label_forms.h"
#include "reports/labels/label_settings.h"
#include "support/render_log.h"
#include "support/report_output_recorder.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Fills the settings, vendor and expense tables of a fixture company, runs the label forms and the
// 1099 form on them, and compares what was printed or shown as a message. The rows have to be in
// the tables before a form is previewed, since the form works from them. Printed pages arrive in
// the recorder and messages in the answerer, so a refused report shows as an empty recorder plus a
// text. Form1099Test builds on the same fixture but mostly skips the printing: it fills the work
// table directly and reads single fields back.
class LabelFormsTest : public ::testing::Test {
 protected:
  LabelFormsTest() {
    EnsureTestApplication();
    // The printer settings outlive a single test, so the full page is set here instead of relying
    // on what an earlier test left.
    QRPrinter().PageFraction = 1.0;
    ProgramSettings().gCompanyName = "Norvik Test Co";
  }

  // The settings rows of FormName in place of the delivered ones; a negative
  // value leaves its row out.
  static void AddSettings(const std::string& FormName, std::vector<double> Values) {
    TCTable rows(nullptr);
    upOpenCompanyTable(rows, "FMLAYOUT.DB");
    while (rows.Locate("FormName", Variant(FormName), {})) rows.Delete();
    // The table is closed before the new rows are appended, because the helper below reaches it by
    // file name and not through this handle.
    rows.Close();
    // Values runs parallel to kLabelSections and must hold five entries, as the loop indexes it
    // without a size check. {2.63, 1.00, -1, 1, -1} writes the first, second and fourth rows and
    // leaves gaps at the third and fifth.
    for (int i = 0; i < 5; ++i) {
      if (Values[i] < 0) continue;
      // Whatever a setting measures, width, count or gap, its number is stored in the BandHeight
      // column; the section tells them apart.
      upAppendCompanyRow("FMLAYOUT.DB", {{"FormName", Variant(FormName)},
                                         {"ComponentName", Variant("Setting" + std::string(kLabelSections[i]))},
                                         {"Section", Variant(kLabelSections[i])},
                                         {"BandHeight", Variant(Values[i])}});
    }
  }

  // The number and federal id are derived from Id, so a printed or filled value shows which vendor
  // it came from: V00201 gets FED-V00201.
  static void AddVendor(const std::string& Id, const std::string& Name) {
    upAppendCompanyRow("VENDOR.DB", {{"VEND_ID", Variant(Id)},
                                     {"VEND_NO", Variant("N" + Id)},
                                     {"VEND_NAME", Variant(Name)},
                                     {"VEND_ADD1", Variant("1 Quay Street")},
                                     {"FEDERAL_ID", Variant("FED-" + Id)}});
  }

  // Each expense carries the same vendor name, so sums grouped by name instead of VEND_ID would
  // mix vendors. The paid part is the total less the balance: 60000 and 5000 cents mean 550.00
  // paid.
  static void AddExpense(const std::string& Id, const std::string& VendId, const std::string& Type,
                         std::int64_t TotalCents, std::int64_t BalanceCents, TDateTime Date,
                         const std::string& TranType = "AP EXPENSE") {
    upAppendCompanyRow("RECEHD.DB", {{"RECEHD_ID", Variant(Id)},
                                     {"RECE_NO", Variant("E" + Id)},
                                     {"TRAN_TYPE", Variant(TranType)},
                                     {"VEND_ID", Variant(VendId)},
                                     {"VEND_NAME", Variant("Same Name")},
                                     {"A1099_Type", Variant(Type)},
                                     {"RECE_DATE", Variant::FromDate(Date)},
                                     {"TOTAL", Cents(TotalCents)},
                                     {"BALANCE", Cents(BalanceCents)}});
  }

  // Declared first, the company is built before the answerer and the recorder and destroyed after
  // them.
  TFixtureCompany company;
  TScriptedAnswerer answers;
  TReportOutputRecorder recorder;
};

TEST_F(LabelFormsTest, TheSettingsGiveColumnsGapAndBandHeight) {
  struct Case {
    TLabelSettings settings;
    int columns;
    double space;
    int band;
  };
  // Lengths become pixels at 96 per inch and a gap of 1 becomes 9.6. In the second case the band
  // is 1.00 * 96 plus 0.125 * 96, so 108; in the third, 2.4 across gives 2 columns.
  const std::vector<Case> cases = {
      {{2.63, 1.00, 3, 1, 0}, 3, 9.6, 96},
      {{2.63, 1.00, 3, 1, 0.125}, 3, 9.6, 108},
      {{4, 2, 2.4, 0, 0}, 2, 0, 192},
  };
  for (const Case& c : cases) {
    const TLabelGrid grid = ufLabelGrid(c.settings);
    EXPECT_EQ(grid.Columns, c.columns);
    EXPECT_DOUBLE_EQ(grid.ColumnSpace, c.space);
    EXPECT_EQ(grid.BandHeight, c.band);
    // The width of 2.63 inches is 252.48 pixels, which gives 252.
    EXPECT_EQ(grid.RecWidth, static_cast<int>(Round(c.settings.Width * 96)));
  }

  // Four vendors on the delivered stock, three across: a row of three, then one.
  for (const char* id : {"V00101", "V00102", "V00103"}) AddVendor(id, std::string("Label ") + id);
  // No settings are written in this test, so the delivered ones apply. Three vendors were added
  // above, so the fourth label comes from the vendor the fixture company already has.
  TVendorLabelCMZRpt form(nullptr);
  form.qrpQuickReport->Preview();
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  const TPageModel& pages = recorder.Outputs[0].Pages;
  const TReportPage& page = pages.Page(1);
  std::vector<double> lefts, tops;
  for (const TPrintedBand& band : page.Bands) {
    // Each label is printed as one band of this name, so collecting these bands gives the labels
    // in print order.
    if (band.Name != "qrpPageHeader1") continue;
    lefts.push_back(band.Rect.Left);
    tops.push_back(band.Rect.Top);
    EXPECT_DOUBLE_EQ(band.Rect.Height, 96);
  }
  ASSERT_EQ(lefts.size(), 4u);
  EXPECT_LT(lefts[0], lefts[1]);
  EXPECT_LT(lefts[1], lefts[2]);
  // The fourth label starts the second row: back at the first column's left edge and one band of
  // 96 pixels lower.
  EXPECT_DOUBLE_EQ(lefts[3], lefts[0]);
  EXPECT_DOUBLE_EQ(tops[3], tops[0] + 96);
  // A complete set of settings rows prints without any message.
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(LabelFormsTest, AMissingSettingsRowShowsItsMessageAndPrintsNothing) {
  // The third and fifth settings are left out, the others are valid, so the gaps alone stop the
  // report.
  AddSettings("VendorLabelCMZ", {2.63, 1.00, -1, 1, -1});
  {
    TVendorLabelCMZRpt form(nullptr);
    form.qrpQuickReport->Preview();
  }
  EXPECT_TRUE(recorder.Outputs.empty());
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{
                                 "No entry in Section 4 of FmLayout.db. See your consultant.  -->  No Action Taken !! "});

  answers.Clear();
  AddSettings("ShippingLabelCMZ", {2.63, 1.00, -1, 1, -1});
  {
    TShippingLabelCMZRpt form(nullptr);
    form.qrpQuickReport->Preview();
  }
  EXPECT_TRUE(recorder.Outputs.empty());
  // After the Clear, the list must hold the Section 4 text and then the Section 6 text, where the
  // vendor form, lacking the same two rows, left just the Section 4 text.
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{
                "No entry in Section 4 of FmLayout.db. See your consultant.  -->  No Action Taken !! ",
                "No entry in Section 6 of FmLayout.db. See your consultant.  -->  No Action Taken !! "}));
}

// The 1099 row of a vendor in the filled work table: Field's amount as text,
// or "(no row)".
class Form1099Test : public LabelFormsTest {
 protected:
  // Each call builds and fills a new work table, so expenses added between two calls count in the
  // second one. The failure checks are EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  std::string Fill(const T1099Criteria& Criteria, const std::string& VendId, const char* Field) {
    TCTable work(nullptr);
    TWorkTables tables;
    EXPECT_TRUE(tables.Create(work, uf1099WorkTable()));
    work.Open();
    upFill1099WorkTable(work, Criteria, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    // This text keeps a vendor without a row apart from a vendor whose field is empty or zero.
    std::string value = "(no row)";
    for (work.First(); !work.Eof(); work.Next()) {
      if (work.FieldByName("Vend_ID")->AsString() != VendId) continue;
      value = ufFieldText(*work.FieldByName(Field));
    }
    work.Close();
    return value;
  }
};

TEST_F(Form1099Test, BoxesSumThePaidPartOfTheVendorsExpensesInThePeriod) {
  AddVendor("V00201", "Same Name");
  AddVendor("V00202", "Same Name");
  AddVendor("V00203", "No Payments");
  const TDateTime inside = EncodeDate(2026, 6, 1);
  AddExpense("X00001", "V00201", "1", 25000, 0, inside);
  AddExpense("X00002", "V00201", "1", 35000, 0, EncodeDate(2026, 12, 31));  // the to-date counts
  AddExpense("X00003", "V00201", "1", 99900, 0, EncodeDate(2027, 1, 1));    // the day after does not
  // The stored type is one character wide, so "11" and "12" cannot be
  // written; "9" and the empty type stand for the types that never count.
  for (const char* type : {"9", ""}) {
    // The empty type gets the id Y0, since an id of a bare Y would not show which case it is.
    AddExpense(std::string("Y") + (*type ? type : "0"), "V00201", type, 1000, 0, inside);
  }
  AddExpense("X00004", "V00201", "3", 1000, 0, inside, "RECEIVE");  // not an expense
  AddExpense("X00005", "V00202", "1", 60000, 5000, inside);         // 550 paid
  AddExpense("X00006", "V00202", "7", 70000, 0, inside);
  T1099Criteria criteria;
  // Only the rent and compensation boxes get a threshold here.
  criteria.Box1 = Currency(600);
  criteria.Box7 = Currency(600);

  // 250 and 350 add up to exactly 600, so an amount equal to the threshold qualifies. Had the
  // expense of the following January counted, the box would show 1599.
  EXPECT_EQ(Fill(criteria, "V00201", "Rent"), "600");
  EXPECT_EQ(Fill(criteria, "V00201", "Printable"), "YES");
  EXPECT_EQ(Fill(criteria, "V00201", "OthIncome"), "0");
  EXPECT_EQ(Fill(criteria, "V00201", "RecipientID"), "FED-V00201");
  // The namesake keeps its own sums: 550 of rent stays under the threshold,
  // its compensation qualifies.
  EXPECT_EQ(Fill(criteria, "V00202", "Rent"), "0");
  // 700 is over the box's own threshold, and this one box is enough to make the vendor printable
  // although the rent was dropped.
  EXPECT_EQ(Fill(criteria, "V00202", "NonEmployComp"), "700");
  EXPECT_EQ(Fill(criteria, "V00202", "Printable"), "YES");
  // Without payments, and without thresholds, no box qualifies.
  EXPECT_EQ(Fill(T1099Criteria{}, "V00203", "Printable"), "NO");
  // Partly paid rent alone gives no form.
  AddVendor("V00204", "Partly Paid");
  // 600 less the open 50 is 550, under the threshold of 600, and no other box has an amount.
  AddExpense("X00007", "V00204", "1", 60000, 5000, inside);
  EXPECT_EQ(Fill(criteria, "V00204", "Printable"), "NO");
}

TEST_F(Form1099Test, TheFormPrintsQualifyingVendorsAndRefusesAThresholdThatIsNoNumber) {
  AddSettings("Print1099FormMiscCMZ", {3.5, 3.0, 2, 1, 0});
  // The period is one criterion holding both dates, separated by a comma.
  AddReportRow(ValueRow("Print1099FormMiscCMZ", "Date", "01/01/2026,12/31/2026"));
  AddReportRow(ValueRow("Print1099FormMiscCMZ", "BOX1", "600"));
  AddVendor("V00301", "Rent Payee");
  // The two expenses reach the threshold only together, 250 plus 350, so the printed 600.00 also
  // proves the summing.
  AddExpense("X00011", "V00301", "1", 25000, 0, EncodeDate(2026, 3, 1));
  AddExpense("X00012", "V00301", "1", 35000, 0, EncodeDate(2026, 4, 1));
  {
    TPrint1099FormMiscCMZRpt form(nullptr);
    form.qrpQuickReport->Preview();
  }
  ASSERT_EQ(recorder.Outputs.size(), 1u);
  // The fixture's own vendor has no qualifying amount and must not appear beside this one.
  EXPECT_EQ(PrintedTexts(recorder.Outputs[0].Pages, "qrpDBTxtName"), std::vector<std::string>{"Rent Payee"});
  EXPECT_EQ(PrintedTexts(recorder.Outputs[0].Pages, "qrpDBTxtRent"), std::vector<std::string>{"600.00"});

  // The recorder keeps earlier outputs, so without this the empty check below would see the first
  // printout.
  recorder.Outputs.clear();
  SetReportValue("Print1099FormMiscCMZ", "BOX1", "abc");
  {
    TPrint1099FormMiscCMZRpt form(nullptr);
    form.qrpQuickReport->Preview();
  }
  EXPECT_TRUE(recorder.Outputs.empty());
  // The text that does not convert ends the report with the conversion message instead of being
  // taken as zero.
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"'abc' is not a valid floating point value"});
}

}  // namespace
}  // namespace norvik::test
