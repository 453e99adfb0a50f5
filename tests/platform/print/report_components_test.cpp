// Report forms are walked by name, kind, band and creation order, and their
// parts may be freed in any order.

#include "platform/print/report_components.h"

#include <gtest/gtest.h>

#include "platform/print/page_model.h"
#include "print_test_support.h"

namespace norvik::test {
namespace {

// A report form: a table, its source, the report and its parts, in that order.
struct ReportForm {
  TComponent form{nullptr};
  TMemoryDataSet* table;
  TDataSource* source;
  TQuickReport* report;
  TQRBand* header;
  TQRBand* detail;
  TQRBand* footer;
  TQRGroup* group;
  TQRDBCalc* calc;

  // The order of these calls is the creation order that the listing test expects row by row, so a
  // part added in the middle shifts every later row there.
  ReportForm() {
    table = MakeTable(&form, "dbtblMain", {{"ID", ftInteger}, {"CAT", ftString, 4}},
                      {{1, "A"}, {2, "A"}, {3, "B"}});
    source = MakeSource(&form, "dbsrcMain", table);
    report = new TQuickReport(&form);
    report->SetName("qrpQuickReport");
    report->SetDataSource(source);
    header = AddBand(&form, report, "qrpPageHeader1", rbPageHeader, 30);
    AddLabel(&form, header, "qrpLblTitle", "Title");
    AddSysData(&form, header, "qrpSysPageNumber", qrsPageNumber, "");
    detail = AddBand(&form, report, "qrpDetail", rbDetail, 20);
    AddShape(&form, detail, "qrpRecDetail", qrsRectangle, 0, 0, 100, 21);
    AddDBText(&form, detail, "qrpDBTxtId", source, "ID");
    footer = AddBand(&form, report, "qrpGroupFooter", rbGroupFooter, 20);
    // The footer is both the band the sum sits on and the band that resets it, so freeing the
    // footer must clear two references in the sum.
    calc = AddDBCalc(&form, footer, "qrpDBCalcIdSfx", source, "ID", footer);
    group = new TQRGroup(&form, report);
    group->SetName("qrpgroup");
    group->SetFooterBand(footer);
    // Gives the detail band a reference to the footer as well, next to the group's.
    detail->SetLinkBand(footer);
  }
};

TEST(ReportComponentsTest, ListsEveryComponentWithKindBandAndCreationOrder) {
  ReportForm f;
  struct Row {
    const char* name;
    TQRComponentKind kind;
    const char* band;
  };
  using K = TQRComponentKind;
  // The form itself has no row, and parts that sit on no band have an empty band name.
  const std::vector<Row> expected = {
      {"dbtblMain", K::DataSet, ""},
      {"dbsrcMain", K::DataSource, ""},
      {"qrpQuickReport", K::Report, ""},
      {"qrpPageHeader1", K::Band, ""},
      {"qrpLblTitle", K::Label, "qrpPageHeader1"},
      {"qrpSysPageNumber", K::SysData, "qrpPageHeader1"},
      {"qrpDetail", K::Band, ""},
      {"qrpRecDetail", K::Shape, "qrpDetail"},
      {"qrpDBTxtId", K::DBText, "qrpDetail"},
      {"qrpGroupFooter", K::Band, ""},
      {"qrpDBCalcIdSfx", K::DBCalc, "qrpGroupFooter"},
      {"qrpgroup", K::Group, ""},
  };
  const std::vector<TQRComponentInfo> list = ReportComponents(f.form);
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].Name, expected[i].name);
    EXPECT_EQ(list[i].Kind, expected[i].kind) << list[i].Name;
    EXPECT_EQ(list[i].ParentBand ? list[i].ParentBand->Name() : "", expected[i].band)
        << list[i].Name;
    // Creation order counts from 0 without gaps, so it equals the position in the list.
    EXPECT_EQ(list[i].CreationOrder, static_cast<int>(i));
  }
  // Names are found without regard to case, as stored orders name them.
  EXPECT_EQ(f.form.FindComponent("QRPGROUP"), f.group);
  // The group is a part of the report but not a band, so only header, detail and footer count;
  // index 1 is the second one created.
  EXPECT_EQ(f.report->BandCount(), 3);
  EXPECT_EQ(f.report->Bands(1), f.detail);
}

TEST(ReportComponentsTest, LabelAddedAtRunTimeComesLastAndPrints) {
  ReportForm f;
  // The label's top is 30, just below the header's original height of 30, so the band has to grow
  // before the label fits.
  auto* added = AddLabel(&f.form, f.header, "qrpLblAdded0", "Customer: A", 10, 30);
  f.header->SetHeight(f.header->Height() + 15);
  const std::vector<TQRComponentInfo> list = ReportComponents(f.form);
  EXPECT_EQ(list.back().Component, added);
  EXPECT_EQ(list.back().ParentBand, f.header);
  ASSERT_TRUE(f.report->Prepare());
  EXPECT_EQ(PrintedText(*f.report->PageModel(), 1, "qrpPageHeader1", "qrpLblAdded0"),
            "Customer: A");
  // 30 pixels from the form plus the 15 added above.
  EXPECT_EQ(f.report->PageModel()->Page(1).Band("qrpPageHeader1")->Rect.Height, 45);
}

TEST(ReportComponentsTest, MovingAControlToAnotherBandMovesItsPrint) {
  ReportForm f;
  auto* title = dynamic_cast<TQRLabel*>(f.form.FindComponent("qrpLblTitle"));
  title->SetParent(f.detail);
  // The header held the title and the page number; only the page number is left.
  EXPECT_EQ(f.header->ControlCount(), 1);
  // A control that changes bands goes to the end of its new band's list.
  EXPECT_EQ(f.detail->Controls(f.detail->ControlCount() - 1), title);
  ASSERT_TRUE(f.report->Prepare());
  EXPECT_EQ(PrintedText(*f.report->PageModel(), 1, "qrpPageHeader1", "qrpLblTitle"), "<none>");
  EXPECT_EQ(PrintedText(*f.report->PageModel(), 1, "qrpDetail", "qrpLblTitle"), "Title");
}

TEST(ReportComponentsTest, FreeingABandClearsEveryReferenceToIt) {
  ReportForm f;
  // The form owns the footer, yet it may be deleted directly; it then has to leave the report, the
  // group, the detail band and the sum.
  delete f.footer;
  EXPECT_EQ(f.report->BandCount(), 2);
  EXPECT_EQ(f.group->FooterBand(), nullptr);
  EXPECT_EQ(f.detail->LinkBand(), nullptr);
  // The sum it held was owned by the form and stays, without a band.
  EXPECT_EQ(f.calc->Parent(), nullptr);
  EXPECT_EQ(f.calc->ResetBand(), nullptr);
  ASSERT_TRUE(f.report->Prepare());
  // The report still generates without its footer, one detail band for each of the three rows.
  EXPECT_EQ(f.report->PageModel()->Page(1).BandCount("qrpDetail"), 3);
}

TEST(ReportComponentsTest, FreeingTheSourceOrTheReportLeavesNoDanglingPart) {
  ReportForm f;
  // The report and the sum each point to the source, and both must drop it before anything reads
  // from it again.
  delete f.source;
  EXPECT_EQ(f.report->DataSource(), nullptr);
  EXPECT_EQ(f.calc->DataSource(), nullptr);
  // The bands and the group belong to the form, so they outlive the report and only lose their
  // parent.
  delete f.report;
  EXPECT_EQ(f.detail->Parent(), nullptr);
  EXPECT_EQ(f.group->Parent(), nullptr);
}

// Here the report owns the band, the link and the group, and the band owns its label. The link
// points to the band and the group to both, so whichever goes first, the others must not touch it
// afterwards.
TEST(ReportComponentsTest, ReportThatOwnsItsPartsFreesThemWithItself) {
  auto* report = new TQuickReport(nullptr);
  TQRBand* band = AddBand(report, report, "qrpDetail", rbDetail, 20);
  AddLabel(band, band, "qrpLblOwnedByBand", "x");
  auto* link = new TQRDetailLink(report, report);
  link->SetDetailBand(band);
  auto* group = new TQRGroup(report, report);
  group->SetHeaderBand(band);
  group->SetMaster(link);
  // Band, link and group; the label is missing because its owner is the band, not the report.
  ASSERT_EQ(ReportComponents(*report).size(), 3u);
  delete report;  // AddressSanitizer reports any use of a freed part.
}

}  // namespace
}  // namespace norvik::test
