// Column layouts re-lay a report form's bands from its layoutTb.db rows: the
// geometry of boxes and texts as the render log shows it.

#include "reporting/forms/column_layout.h"

#include <gtest/gtest.h>

#include <map>

#include "layout_rows.h"
#include "platform/print/page_model.h"
#include "platform/print/report_builders.h"
#include "platform/ui/form.h"
#include "support/fixture_company.h"
#include "support/memory_dataset.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// A column's design box, given by its field name, Left and Width. The order of the list is the
// design order, and the last entry also supplies the field of the optional summary text.
struct TColumnSpec {
  const char* field;
  int left;
  int width;
};

// A report form whose heading band and detail band carry one box and one
// text per column, plus a blank header and a first page header that carry
// the same columns and must never move. Its before-print event applies the
// column layout.
class LayoutForm {
 public:
  // With SummaryText the form also has a summary band holding nothing but a
  // data text of the last column's field at Left 40.
  LayoutForm(const std::string& Caption, const std::vector<TColumnSpec>& Columns,
             bool SummaryText = false) {
    EnsureTestApplication();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetCaption(Caption);
    TForm* f = form_.get();
    auto* table = new TMemoryDataSet(f);
    table->SetName("dbtblRows");
    for (const TColumnSpec& c : Columns) table->FieldDefs().Add(c.field, ftString, 10);
    table->Open();
    table->Append();
    // The single row holds each field's own name as its value, so the detail band prints once. The
    // longest name used, CUST_NAME with 9 characters, fits the 10 of the field.
    for (const TColumnSpec& c : Columns) table->FieldByName(c.field)->SetAsString(c.field);
    table->Post();
    auto* source = new TDataSource(f);
    source->SetName("dbsrcRows");
    source->SetDataSet(table);
    report = new TQuickReport(f);
    report->SetName("qrpQuickReport");
    report->SetDataSource(source);
    for (const char* name : {"qrpblnkPageHeader", "qrpPageHeader1", "qrpPageHeader2"}) {
      TQRBand* band = AddBand(f, report, name, rbPageHeader, 20);
      // Cutting the leading "qrp" gives "PageHeader2" from "qrpPageHeader2", so the label of
      // AMOUNT becomes qrpLblAMOUNTSFXPageHeader2. The heading rows that Layout writes are spelled
      // the same way, and the two have to stay in step.
      const std::string prefix = std::string(name).substr(3);
      for (const TColumnSpec& c : Columns) {
        AddShape(f, band, "qrpShp" + prefix + c.field, qrsRectangle, c.left, 0, c.width, 20);
        auto* label = AddLabel(f, band, std::string("qrpLbl") + c.field + "SFX" + prefix, c.field,
                               c.left + 2, 2);
        label->SetWidth(c.width - 4);
      }
    }
    TQRBand* detail = AddBand(f, report, "qrpDetail", rbDetail, 20);
    for (const TColumnSpec& c : Columns) {
      AddShape(f, detail, std::string("qrpShpDetail") + c.field, qrsRectangle, c.left, 0, c.width, 20);
      AddDBText(f, detail, std::string("qrpDBTxt") + c.field, source, c.field, c.left + 2, 2);
    }
    if (SummaryText) {
      // The SFX2 ending keeps this text's name apart from the detail text of the same field on the
      // same form. It is the band's one component, with no box around it.
      TQRBand* summary = AddBand(f, report, "qrpSummary", rbSummary, 20);
      AddDBText(f, summary, std::string("qrpDBTxt") + Columns.back().field + "SFX2", source,
                Columns.back().field, 40, 2);
    }
    // These two shapes carry no column field in their names. They share the detail band with the
    // columns, which lets a test see that re-laying the columns leaves them in place.
    AddShape(f, detail, "qrpShpBSLFrame", qrsRectangle, 0, 0, 500, 20);
    AddShape(f, detail, "qrpShpRule", qrsVertLine, 50, 0, 1, 20);
    // The event runs while the report is prepared, so layout rows must be stored before Run, not
    // before construction. The lambda captures this, so a LayoutForm has to stay where it was
    // built.
    report->BeforePrint = [this](TComponent*, bool& PrintReport) {
      upApplyColumnLayout(*form_);
      PrintReport = true;
    };
  }

  // EXPECT is used because the ASSERT macros of GoogleTest return without a value and cannot stand
  // in a function that returns one. The reference is meant for use while the LayoutForm lives.
  const TPageModel& Run() {
    EXPECT_TRUE(report->Prepare());
    return *report->PageModel();
  }

  TQuickReport* report;

 private:
  std::unique_ptr<TForm> form_;
};

// "left/width" of a printed control on its band, or "-" when it did not print.
std::string Geometry(const TPageModel& Model, const std::string& Band, const std::string& Control) {
  // A missing band gives "no band" and a missing control gives "-", so a misspelt band name cannot
  // pass for a hidden column.
  const TPrintedBand* band = Model.Page(1).Band(Band);
  if (band == nullptr) return "no band";
  const TPrintedControl* control = band->Control(Control);
  if (control == nullptr) return "-";
  // The band's own left edge is subtracted, so page margins do not enter the result. The casts
  // drop fractions: a left of 132.6 would read as 132.
  return std::to_string(static_cast<int>(control->Rect.Left - band->Rect.Left)) + "/" +
         std::to_string(static_cast<int>(control->Rect.Width));
}

class ColumnLayoutTest : public ::testing::Test {
 protected:
  // The band rows and one heading row per (field, sequence, show).
  static void Layout(const std::string& Key,
                     const std::vector<std::tuple<const char*, int, bool>>& Headings) {
    // Every band gets its row, the blank and first headers too, so a test that finds those two
    // unmoved shows that a row alone does not make them move. The qrpSummary row is written even
    // when the form has no such band.
    for (const char* band :
         {"qrpblnkPageHeader", "qrpPageHeader1", "qrpPageHeader2", "qrpDetail", "qrpSummary"}) {
      AddLayoutRow({Key, "QRP", 1, band, "", "", true, 0});
    }
    // Only labels of the second page header get heading rows. Boxes and data texts of the other
    // bands follow through the field name, so a column without a row here is hidden there as well.
    for (const auto& [field, sequence, show] : Headings) {
      AddLayoutRow({Key, "QRPLbl", 1, std::string("qrpLbl") + field + "SFXPageHeader2", field,
                    field, show, sequence});
    }
  }

  // GoogleTest builds a new fixture object for each test, so layout rows do not carry over between
  // tests. Within one test they add up in the same table.
  TFixtureCompany company_;
};

// The design spans 0 to 400 without gaps. Neighbouring boxes touch here, while the layout makes
// them overlap by one, which is why even an unchanged order gives new positions.
const std::vector<TColumnSpec> kThreeColumns = {{"CUST_ID", 0, 100}, {"CUST_NAME", 100, 100},
                                                {"AMOUNT", 200, 200}};

// Hidden columns leave room that the shown ones share in proportion to their widths. With the
// middle one hidden, 100 and 200 fill the 400 of the design: 100 * 400 / 300 is 133 and 200 * 400
// / 300 is 267. The second box starts at 132, one before the first ends, so their borders
// coincide. Data texts sit 3 inside their box and are 6 narrower: 132 + 3 is 135 and 267 - 6 is
// 261.
TEST_F(ColumnLayoutTest, ColumnsAreStretchedAndPackedFromTheLeft) {
  struct Case {
    const char* what;
    std::vector<std::tuple<const char*, int, bool>> headings;
    std::map<std::string, std::string> expected;  // detail control -> left/width
  };
  const std::vector<Case> cases = {
      {"middle hidden",
       {{"CUST_ID", 1, true}, {"CUST_NAME", 2, false}, {"AMOUNT", 2, true}},
       {{"qrpShpDetailCUST_ID", "0/133"},
        {"qrpShpDetailCUST_NAME", "-"},
        {"qrpShpDetailAMOUNT", "132/267"},
        {"qrpDBTxtCUST_ID", "3/127"},
        {"qrpDBTxtCUST_NAME", "-"},
        {"qrpDBTxtAMOUNT", "135/261"}}},
      {"all shown in design order",
       {{"CUST_ID", 1, true}, {"CUST_NAME", 2, true}, {"AMOUNT", 3, true}},
       {{"qrpShpDetailCUST_ID", "0/100"},
        {"qrpShpDetailCUST_NAME", "99/100"},
        {"qrpShpDetailAMOUNT", "198/200"}}},
      {"sequence 0, above 50, or not shown hides",
       {{"CUST_ID", 0, true}, {"CUST_NAME", 51, true}, {"AMOUNT", 1, false}},
       {{"qrpShpDetailCUST_ID", "-"}, {"qrpShpDetailCUST_NAME", "-"}, {"qrpShpDetailAMOUNT", "-"},
        {"qrpDBTxtAMOUNT", "-"}}},
      {"frame lines stay",
       {{"AMOUNT", 1, true}},
       {{"qrpShpBSLFrame", "0/500"}, {"qrpShpRule", "50/1"}, {"qrpShpDetailAMOUNT", "0/400"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has a key of its own, Layout0, Layout1 and so on, because the rows of earlier
    // cases are still in the table.
    const std::string key = "Layout" + std::to_string(n++);
    Layout(key, c.headings);
    LayoutForm form(key, kThreeColumns);
    const TPageModel& model = form.Run();
    // The heading check after this loop looks up qrpShpDetailAMOUNT with at(), which throws when
    // the entry is absent, so a new case must list that control.
    for (const auto& [control, geometry] : c.expected) {
      EXPECT_EQ(Geometry(model, "qrpDetail", control), geometry) << c.what << ": " << control;
    }
    // The heading band follows the same layout; the blank and first headers never move.
    EXPECT_EQ(Geometry(model, "qrpPageHeader2", "qrpShpPageHeader2AMOUNT"),
              c.expected.at("qrpShpDetailAMOUNT"))
        << c.what;
    EXPECT_EQ(Geometry(model, "qrpblnkPageHeader", "qrpShpblnkPageHeaderAMOUNT"), "200/200");
    EXPECT_EQ(Geometry(model, "qrpPageHeader1", "qrpShpPageHeader1CUST_ID"), "0/100");
  }
}

// The two boxes overlap in the design, so their widths add up to 200 over a span of only 150. The
// first is not shrunk; the last starts at 99 and is cut from 100 to 50 to stay within the edge at
// 150.
TEST_F(ColumnLayoutTest, ALastColumnEndsAtTheDesignRightEdge) {
  Layout("Overlap", {{"CUST_ID", 1, true}, {"AMOUNT", 2, true}});
  LayoutForm form("Overlap", {{"CUST_ID", 0, 100}, {"AMOUNT", 50, 100}});
  const TPageModel& model = form.Run();
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpShpDetailCUST_ID"), "0/100");
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpShpDetailAMOUNT"), "99/50");
}

// CUST_ID stands at Left 0 in the design and moves to 99 behind CUST_NAME. Its box then takes a
// grey pen of width 0, while CUST_NAME, which arrives at the left edge, keeps its black one.
TEST_F(ColumnLayoutTest, AColumnMovedFromTheLeftEdgeGetsAGreyHairline) {
  Layout("Moved", {{"CUST_NAME", 1, true}, {"CUST_ID", 2, true}, {"AMOUNT", 3, true}});
  LayoutForm form("Moved_1", kThreeColumns);  // the instance suffix is cut
  const TPageModel& model = form.Run();
  const TPrintedBand* detail = model.Page(1).Band("qrpDetail");
  const TPrintedControl* moved = detail->Control("qrpShpDetailCUST_ID");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpShpDetailCUST_ID"), "99/100");
  EXPECT_EQ(moved->Pen.Color, clGray);
  EXPECT_EQ(moved->Pen.Width, 0);
  const TPrintedControl* first = detail->Control("qrpShpDetailCUST_NAME");
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpShpDetailCUST_NAME"), "0/100");
  EXPECT_EQ(first->Pen.Color, clBlack);
}

TEST_F(ColumnLayoutTest, HeadingsTakeTheirNewCaptions) {
  Layout("Captions", {{"CUST_ID", 1, true}, {"AMOUNT", 2, true}});
  TCTable table(nullptr);
  table.SetDatabaseName(kCompanyDatabase);
  table.SetTableName(kLayoutTable);
  table.Open();
  // AddLayoutRow stores the same text in Caption and CaptionNew, so a differing caption has to be
  // written afterwards. Only CaptionNew is changed, which shows that the heading takes its text
  // from there.
  for (table.First(); !table.Eof(); table.Next()) {
    if (table.FieldByName("ComponentName")->AsString() == "qrpLblCUST_IDSFXPageHeader2") {
      table.Edit();
      table.FieldByName("CaptionNew")->SetAsString("Customer");
      table.Post();
    }
  }
  LayoutForm form("Captions", kThreeColumns);
  const TPageModel& model = form.Run();
  const TPrintedControl* heading =
      model.Page(1).Band("qrpPageHeader2")->Control("qrpLblCUST_IDSFXPageHeader2");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->Text, "Customer");
  // CUST_NAME has no row and is hidden, so the box is stretched to 133 as in the first case above,
  // and the label inside it is 133 - 6 wide.
  EXPECT_EQ(Geometry(model, "qrpPageHeader2", "qrpLblCUST_IDSFXPageHeader2"), "3/127");
}

// Without rows the boxes keep Left 100 instead of being packed to 99, and the text keeps its
// design inset of 2 instead of 3. The 65 is the width of a data text for which the form sets none.
TEST_F(ColumnLayoutTest, AFormWithoutRowsKeepsItsDesign) {
  LayoutForm form("NoLayout", kThreeColumns);
  const TPageModel& model = form.Run();
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpShpDetailCUST_NAME"), "100/100");
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpDBTxtAMOUNT"), "202/65");
}

// The summary text moves from 40 to 0 but keeps its width of 65 and gets no inset, unlike the
// detail text, which is fitted into its box at 3/194.
TEST_F(ColumnLayoutTest, ASingleComponentBandIsAColumnOfItsOwn) {
  Layout("Single", {{"AMOUNT", 1, true}});
  LayoutForm form("Single", {{"AMOUNT", 40, 200}}, true);
  const TPageModel& model = form.Run();
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpShpDetailAMOUNT"), "0/200");
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpDBTxtAMOUNT"), "3/194");
  EXPECT_EQ(Geometry(model, "qrpSummary", "qrpDBTxtAMOUNTSFX2"), "0/65");
}

TEST_F(ColumnLayoutTest, StoredSectionNumbersOnlyNameTheirSections) {
  // Rows of a huge section, and a band row of a section below 1, as a damaged
  // or foreign table could hold them: the huge section is re-laid like any
  // other, without walking every number up to it; the other is not.
  constexpr int kHugeSection = 2000000000;
  AddLayoutRow({"Huge", "QRP", kHugeSection, "qrpDetail", "", "", true, 0});
  AddLayoutRow({"Huge", "QRP", -5, "qrpPageHeader2", "", "", true, 0});
  AddLayoutRow({"Huge", "QRPLbl", kHugeSection, "qrpLblAMOUNTSFXPageHeader2", "AMOUNT", "AMOUNT",
                true, 1});
  AddLayoutRow({"Huge", "QRPLbl", -5, "qrpLblCUST_IDSFXPageHeader2", "CUST_ID", "CUST_ID", true, 1});
  LayoutForm form("Huge", kThreeColumns);
  const TPageModel& model = form.Run();
  // AMOUNT is the one field listed in the huge section, so it takes the full 400 and CUST_ID
  // disappears from the detail band. The second header belongs to section -5 and keeps its design.
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpShpDetailAMOUNT"), "0/400");
  EXPECT_EQ(Geometry(model, "qrpDetail", "qrpShpDetailCUST_ID"), "-");
  EXPECT_EQ(Geometry(model, "qrpPageHeader2", "qrpShpPageHeader2CUST_ID"), "0/100");
}

}  // namespace
}  // namespace norvik::test
