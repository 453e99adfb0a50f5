// Document form layouts: the rows of FMLAYOUT.DB placed on a customisable
// form, the visibility lookup of the form that applied them, and the default
// rows written from a form's design.

#include "reporting/forms/form_layout.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/report_builders.h"
#include "platform/ui/form.h"
#include "reporting/form_layout_units.h"
#include "support/fixture_company.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// A customisable form: blank header, company header with a label and a data
// text, a sub-detail band with a data text, a page footer with a sum.
class LayoutDocument {
 public:
  explicit LayoutDocument(const std::string& Caption) {
    EnsureTestApplication();
    form = std::make_unique<TForm>(nullptr);
    // The caption is the key to the layout: it is matched with FormName in the rows, so two
    // documents with different captions take different rows.
    form->SetCaption(Caption);
    TForm* f = form.get();
    report = new TQuickReport(f);
    // The component names matter as much as the positions, since a row finds its component by
    // name.
    report->SetName("qrpQuickReport");
    blank = AddBand(f, report, "qrpblnkPageHeader", rbPageHeader, 48);
    header = AddBand(f, report, "qrpPageHeader1", rbPageHeader, 200);
    lines = AddBand(f, report, "qrpSubDetail", rbSubDetail, 20);
    footer = AddBand(f, report, "qrpPageFooter", rbPageFooter, 150);
    // At 96 and 32 pixels with a width of 192, the title comes out in the default layout as column
    // 10, row 2 and 2.0 inches.
    title = AddLabel(f, header, "qrpLblTitle", "INVOICE", 96, 32);
    title->SetWidth(192);
    number = AddDBText(f, header, "qrpDBTxtINVO_NO", nullptr, "INVO_NO", 300, 40);
    item = AddDBText(f, lines, "qrpDBTxtPART_NO", nullptr, "PART_NO", 10, 2);
    total = AddDBText(f, footer, "qrpDBTxtTotal", nullptr, "TOTAL", 500, 64);
  }

  std::unique_ptr<TForm> form;
  TQuickReport* report;
  TQRBand* blank;
  TQRBand* header;
  TQRBand* lines;
  TQRBand* footer;
  TQRLabel* title;
  TQRDBText* number;
  TQRDBText* item;
  TQRDBText* total;
};

// The optional values left empty are not written, so the table field stays null. That is how a
// test says "leave this as designed".
struct TLayoutRow {
  std::string Form;
  std::string Component;
  std::string Section;
  std::optional<int> Column;
  std::optional<int> Row;
  std::optional<double> FieldWidth;
  std::optional<double> BandHeight;
  bool Visible = true;
  std::string Unit = "inch";
};

class FormLayoutTest : public ::testing::Test {
 protected:
  static void Open(TCTable& Table) {
    Table.SetDatabaseName("Norvikdbase");
    Table.SetTableName("FMLAYOUT.DB");
    // Keyed by form and then component, which is why the searches in this file pass two values in
    // that order.
    Table.SetIndexName("byFormComponent");
    Table.Open();
  }

  static void AddRow(const TLayoutRow& Row) {
    TCTable rows(nullptr);
    Open(rows);
    rows.Append();
    rows.FieldByName("FormName")->SetAsString(Row.Form);
    rows.FieldByName("ComponentName")->SetAsString(Row.Component);
    rows.FieldByName("Section")->SetAsString(Row.Section);
    if (Row.Column) rows.FieldByName("Column")->SetAsInteger(*Row.Column);
    if (Row.Row) rows.FieldByName("Row")->SetAsInteger(*Row.Row);
    if (Row.FieldWidth) rows.FieldByName("FieldWidth")->SetAsFloat(*Row.FieldWidth);
    if (Row.BandHeight) rows.FieldByName("BandHeight")->SetAsFloat(*Row.BandHeight);
    rows.FieldByName("Visible")->SetAsBoolean(Row.Visible);
    rows.FieldByName("Unit")->SetAsString(Row.Unit);
    rows.Post();
  }

  TFixtureCompany company_;
};

TEST(FormLayoutUnitsTest, UnitsConvertToPixels) {
  // 5 / 2.54 * 96 is 188.98, rounded to 189. The next line shows that case and surrounding blanks
  // in the unit do not matter.
  EXPECT_EQ(ufLayoutLengthToPixels(5, ufLayoutUnit("cm")), 189);
  EXPECT_EQ(ufLayoutLengthToPixels(5, ufLayoutUnit(" CM ")), 189);
  EXPECT_EQ(ufLayoutLengthToPixels(2, ufLayoutUnit("inch")), 192);
  EXPECT_EQ(ufLayoutLengthToPixels(1.5, ufLayoutUnit("")), 144);
  // A column is a tenth of the unit: ten make one inch, 96 pixels, or one centimetre, 37.8 rounded
  // to 38.
  EXPECT_EQ(ufLayoutColumnToPixels(10, TLayoutUnit::Inch), 96);
  EXPECT_EQ(ufLayoutColumnToPixels(10, TLayoutUnit::Cm), 38);
  // A row is a sixth of the unit: three make half an inch, 48 pixels, or half a centimetre, 18.9
  // rounded to 19.
  EXPECT_EQ(ufLayoutRowToPixels(3, TLayoutUnit::Inch), 48);
  EXPECT_EQ(ufLayoutRowToPixels(3, TLayoutUnit::Cm), 19);
}

TEST_F(FormLayoutTest, RowsPlaceBandsAndFields) {
  LayoutDocument doc("SampleCMZForm");
  AddRow({"SampleCMZForm", "qrpPageHeader1", "1", {}, {}, {}, 2.5, true, "inch"});
  // Three inches would be 288 pixels; the band must stay at its 20 all the same.
  AddRow({"SampleCMZForm", "qrpSubDetail", "2", {}, {}, {}, 3.0, true, "inch"});
  // In centimetres, column 20 is 75.6 pixels, so Left becomes 76; row 3 gives Top 19 and the width
  // of 5 gives 189.
  AddRow({"SampleCMZForm", "qrpDBTxtINVO_NO", "A", 20, 3, 5.0, {}, true, "cm"});
  AddRow({"SampleCMZForm", "qrpDBTxtPART_NO", "B", 5, 3, 1.0, {}, true, "inch"});
  AddRow({"SampleCMZForm", "qrpDBTxtTotal", "C", {}, {}, {}, {}, false, "inch"});
  // No such component on the form: the row must be skipped without disturbing the others.
  AddRow({"SampleCMZForm", "qrpLblNoSuchField", "A", 1, 1, 1.0, {}, true, "inch"});
  // Names a component this form does have, so only the form name keeps the title from being moved
  // to 480 and hidden.
  AddRow({"OtherCMZForm", "qrpLblTitle", "A", 50, 50, 3.0, {}, false, "inch"});
  upApplyFormLayout(*doc.form);

  EXPECT_EQ(doc.header->Height(), 240);
  EXPECT_EQ(doc.lines->Height(), 20) << "the sub-detail keeps its height";
  EXPECT_EQ(doc.number->Left(), 76);
  EXPECT_EQ(doc.number->Top(), 19);
  EXPECT_EQ(doc.number->Width(), 189);
  EXPECT_EQ(doc.item->Left(), 48);
  EXPECT_EQ(doc.item->Top(), 2) << "item lines keep their design top";
  EXPECT_EQ(doc.item->Width(), 96);
  EXPECT_FALSE(doc.total->Visible());
  EXPECT_EQ(doc.total->Left(), 500) << "empty values change nothing";
  EXPECT_EQ(doc.total->Top(), 64);
  // Another form's rows and rows without a component change nothing.
  EXPECT_TRUE(doc.title->Visible());
  EXPECT_EQ(doc.title->Left(), 96);
}

TEST_F(FormLayoutTest, RowThreePutsAHeaderFieldAtFortyEight) {
  LayoutDocument doc("SampleCMZForm");
  AddRow({"SampleCMZForm", "qrpDBTxtINVO_NO", "A", {}, 3, {}, {}, true, "inch"});
  // The same row number as for the header field, yet the item text sits in the sub-detail band and
  // stays at its design top of 2.
  AddRow({"SampleCMZForm", "qrpDBTxtPART_NO", "B", {}, 3, {}, {}, true, "inch"});
  upApplyFormLayout(*doc.form);
  EXPECT_EQ(doc.number->Top(), 48);
  EXPECT_EQ(doc.item->Top(), 2);
}

TEST_F(FormLayoutTest, VisibilityIsReadFromTheTableTheFormApplied) {
  LayoutDocument invoice("SampleCMZForm");
  LayoutDocument order("OtherSampleCMZForm");
  AddRow({"SampleCMZForm", "qrpDBTxtTotal", "C", {}, {}, {}, {}, true, "inch"});
  AddRow({"SampleCMZForm", "qrpDBTxtINVO_NO", "A", {}, {}, {}, {}, false, "inch"});
  AddRow({"OtherSampleCMZForm", "qrpDBTxtTotal", "C", {}, {}, {}, {}, false, "inch"});
  // The row says visible, but the lookup answers from what the form has applied, and until then
  // the answer is false.
  EXPECT_FALSE(ufLayoutVisible(*invoice.form, "qrpDBTxtTotal")) << "before any apply";
  upApplyFormLayout(*invoice.form);
  // Applied second on purpose: the invoice's answers below must still come from its own rows,
  // though both forms share the component names.
  upApplyFormLayout(*order.form);
  EXPECT_TRUE(ufLayoutVisible(*invoice.form, "qrpDBTxtTotal"));
  // Component names are looked up without regard to case.
  EXPECT_TRUE(ufLayoutVisible(*invoice.form, "QRPDBTXTTOTAL"));
  EXPECT_FALSE(ufLayoutVisible(*invoice.form, "qrpDBTxtINVO_NO"));
  EXPECT_FALSE(ufLayoutVisible(*invoice.form, "qrpDBTxtPART_NO")) << "no row";
  EXPECT_FALSE(ufLayoutVisible(*order.form, "qrpDBTxtTotal"));
}

TEST_F(FormLayoutTest, TheDefaultLayoutWritesTheDesignPositions) {
  LayoutDocument doc("SampleCMZForm");
  // An existing row with values unlike the design. The default layout replaces its column, row and
  // width but leaves Visible false.
  AddRow({"SampleCMZForm", "qrpLblTitle", "A", 1, 1, 1.0, {}, false, "inch"});
  upCreateDefaultFormLayout(*doc.form);
  TCTable rows(nullptr);
  Open(rows);
  // Moves the shared cursor to the component's row, so the field checks after each call read that
  // row until the next call.
  auto row = [&](const char* Component) {
    EXPECT_TRUE(
        rows.FindKey({Variant(std::string("SampleCMZForm")), Variant(std::string(Component))}))
        << Component;
    return std::string(Component);
  };
  row("qrpLblTitle");
  EXPECT_EQ(rows.FieldByName("Column")->AsInteger(), 10);
  EXPECT_EQ(rows.FieldByName("Row")->AsInteger(), 2);
  EXPECT_DOUBLE_EQ(rows.FieldByName("FieldWidth")->AsFloat(), 2.0);
  EXPECT_EQ(rows.FieldByName("Section")->AsString(), "A");
  EXPECT_EQ(rows.FieldByName("Unit")->AsString(), "inch");
  EXPECT_FALSE(rows.FieldByName("Visible")->AsBoolean()) << "a label keeps its row's Visible";
  row("qrpDBTxtPART_NO");
  EXPECT_EQ(rows.FieldByName("Section")->AsString(), "B");
  // Item lines keep their design top when a layout is applied, so no row number is written for
  // them.
  EXPECT_TRUE(rows.FieldByName("Row")->IsNull());
  EXPECT_TRUE(rows.FieldByName("Visible")->AsBoolean());
  row("qrpDBTxtTotal");
  EXPECT_EQ(rows.FieldByName("Section")->AsString(), "C");
  // The total's top of 64 pixels divided by 16 pixels a row gives 4.
  EXPECT_EQ(rows.FieldByName("Row")->AsInteger(), 4);
  row("qrpPageFooter");
  EXPECT_EQ(rows.FieldByName("Section")->AsString(), "3");
  // The band's height is kept twice, in pixels as Height and in inches as BandHeight, here 1.5625.
  EXPECT_EQ(rows.FieldByName("Height")->AsInteger(), 150);
  EXPECT_DOUBLE_EQ(rows.FieldByName("BandHeight")->AsFloat(), 150.0 / 96);
  row("qrpSubDetail");
  EXPECT_EQ(rows.FieldByName("Section")->AsString(), "2");
  // The report component itself is not placed by the layout and gets no row.
  EXPECT_FALSE(rows.FindKey(
      {Variant(std::string("SampleCMZForm")), Variant(std::string("qrpQuickReport"))}));
  EXPECT_FALSE(rows.FindKey(
      {Variant(std::string("SampleCMZForm")), Variant(std::string("qrpblnkPageHeader"))}))
      << "the first printed component, the blank top band, gets no row";
  // Applying the defaults puts fields on the nearest tenth of an inch.
  upApplyFormLayout(*doc.form);
  // The design left of 300 is 3.125 inches, stored as column 31, and 31 * 9.6 is 297.6, rounded to
  // 298. The title, at exactly column 10, does not move.
  EXPECT_EQ(doc.number->Left(), 298);
  EXPECT_EQ(doc.title->Left(), 96);
  // BandHeight is stored as an unrounded fraction of an inch, so the height survives the round
  // trip, unlike the field positions.
  EXPECT_EQ(doc.header->Height(), 200);
}

}  // namespace
}  // namespace norvik::test
