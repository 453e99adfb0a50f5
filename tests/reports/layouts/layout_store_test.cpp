// The stored layouts as rows: the default rows computed from a form's
// design, their writing and reloading, and saves that land whole or not at
// all, also when two processes save the same layout.

#include "reporting/forms/layout_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture_company.h"
#include "support/forked_process.h"

namespace norvik::test {
namespace {

using Kind = TLayoutComponentKind;
using BandKind = TLayoutBandKind;

// A small design: the blank band first, then a band of each kind, a label
// and data texts on them, a shape and a field on another band.
std::vector<TLayoutComponent> Design() {
  return {
      {"qrpblnkPageHeader", Kind::Band, "", BandKind::PageHeader, 0, 0, 0, 0},
      {"qrpPageHeader1", Kind::Band, "", BandKind::PageHeader, 0, 0, 700, 240},
      {"qrpSubdetail", Kind::Band, "", BandKind::SubDetail, 0, 0, 700, 20},
      {"qrpPageFooter", Kind::Band, "", BandKind::PageFooter, 0, 0, 700, 144},
      {"qrpLblReportTitle", Kind::Label, "qrpPageHeader1", BandKind::Other, 50, 100, 192, 15},
      {"qrpDBTxtInvoiceNo", Kind::DataText, "QRPPAGEHEADER1", BandKind::Other, 64, 500, 96, 15},
      {"qrpDBTxtItemCode", Kind::DataText, "qrpSubdetail", BandKind::Other, 2, 10, 96, 15},
      {"qrpDBTxtTotal", Kind::DataText, "qrpPageFooter", BandKind::Other, 120, 600, 96, 15},
      {"qrpRecBox", Kind::Other, "qrpPageHeader1", BandKind::Other, 0, 0, 10, 10},
      {"qrpDBTxtOther", Kind::DataText, "qrpSummary", BandKind::Other, 5, 5, 48, 15},
  };
}

// Returns the first row whose name matches exactly, case included, or null when there is none. The
// pointer leads into Rows, so the vector must outlive it; this is why callers keep the loaded rows
// in a named variable before searching them.
const TFormLayoutRow* Find(const std::vector<TFormLayoutRow>& Rows, const std::string& Name) {
  for (const TFormLayoutRow& row : Rows) {
    if (row.ComponentName == Name) return &row;
  }
  return nullptr;
}

TEST(LayoutDefaultRowsTest, EveryComponentButTheFirstSnappedToTheGrid) {
  // Ten components go in and eight rows come out. Two of the fields probe the band lookup:
  // qrpDBTxtInvoiceNo names its band in capitals and must still get that band's section, while
  // qrpDBTxtOther names a band that is not in the design and gets no section.
  const std::vector<TFormLayoutRow> rows = ufDefaultFormLayout("SampleCMZForm", Design());
  ASSERT_EQ(rows.size(), 8u) << "the first component and the shape get no row";
  EXPECT_EQ(Find(rows, "qrpblnkPageHeader"), nullptr);
  EXPECT_EQ(Find(rows, "qrpRecBox"), nullptr);

  // An empty optional here means that the row must hold no value at all, since two empty optionals
  // compare equal and an empty one never equals a set one.
  struct Case {
    const char* Name;
    std::optional<std::string> Section;
    std::optional<int> Column;
    std::optional<int> Row;
    std::optional<bool> Visible;
  };
  // Bands are numbered in design order after the skipped first one, and a field carries the letter
  // of its band: 1 and A, 2 and B, 3 and C. The positions fit 9.6 pixels to a column and 16 to a
  // row, with halves going up: Left 600 gives 62.5 and so 63, Top 120 gives 7.5 and so 8. Tops of
  // 2 and 5 would come to row 0, and those rows are expected empty.
  const Case cases[] = {
      {"qrpPageHeader1", "1", {}, {}, true},
      {"qrpSubdetail", "2", {}, {}, true},
      {"qrpPageFooter", "3", {}, {}, true},
      // Left 100, Top 50: column 10, row 3; a label stays hidden.
      {"qrpLblReportTitle", "A", 10, 3, {}},
      {"qrpDBTxtInvoiceNo", "A", 52, 4, true},
      {"qrpDBTxtItemCode", "B", 1, {}, true},
      {"qrpDBTxtTotal", "C", 63, 8, true},
      {"qrpDBTxtOther", {}, 1, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFormLayoutRow* row = Find(rows, c.Name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FormName, "SampleCMZForm");
    EXPECT_EQ(row->Section, c.Section);
    EXPECT_EQ(row->Column, c.Column);
    EXPECT_EQ(row->Row, c.Row);
    EXPECT_EQ(row->Visible, c.Visible);
    EXPECT_EQ(row->Unit, std::optional<std::string>("inch"));
  }
  // Sizes are stored in inches at 96 pixels each: the band's height of 240 becomes 2.5, and the
  // label's width of 192 below becomes 2.0.
  EXPECT_EQ(Find(rows, "qrpPageHeader1")->BandHeight, 2.5);
  // A band starts with an empty caption, which differs from the missing caption expected of a
  // field.
  EXPECT_EQ(Find(rows, "qrpPageHeader1")->Caption, std::optional<std::string>(""));
  EXPECT_EQ(Find(rows, "qrpLblReportTitle")->FieldWidth, 2.0);
  EXPECT_FALSE(Find(rows, "qrpLblReportTitle")->Caption.has_value()) << "nobody writes a field's caption";
}

class LayoutStoreTest : public ::testing::Test {
 protected:
  // Each test gets its own company, already built when this runs, and so starts from the eight
  // default rows in the store.
  void SetUp() override { upWriteFormLayout(ufDefaultFormLayout("SampleCMZForm", Design())); }

  // Reads the store afresh on each call, so comparing two results compares what was stored at
  // those two moments.
  static std::vector<TFormLayoutRow> Rows() { return ufLoadFormLayout("SampleCMZForm"); }

  // The field rows with every editable value changed to Tag.
  static std::vector<TFormLayoutRow> Edited(int Tag) {
    // Tag 6 gives column 6, row 7, width 0.6 and visible; tag 5 gives column 5, row 6, width 0.5
    // and hidden. As all rows share one tag, rows left by two different saves can be told apart.
    std::vector<TFormLayoutRow> rows = Rows();
    for (TFormLayoutRow& row : rows) {
      row.Column = Tag;
      row.Row = Tag + 1;
      row.FieldWidth = Tag / 10.0;
      row.Visible = Tag % 2 == 0;
      if (row.BandHeight) row.BandHeight = Tag / 4.0;
    }
    return rows;
  }

  TFixtureCompany company_;
};

TEST_F(LayoutStoreTest, DefaultsWrittenAndLoadedBack) {
  const std::vector<TFormLayoutRow> rows = Rows();
  EXPECT_EQ(rows.size(), 8u);
  EXPECT_EQ(ufLoadFormLayout("samplecmzform").size(), 8u) << "the form name is compared without case";
  // An unknown form yields an empty list, not an exception.
  EXPECT_TRUE(ufLoadFormLayout("NoSuchCMZForm").empty());
  const TFormLayoutRow* header = ufLayoutSectionRow(rows, "1");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->ComponentName, "qrpPageHeader1");
  EXPECT_EQ(header->BandHeight, 2.5);
  EXPECT_EQ(ufLayoutSectionRow(rows, "4"), nullptr);
  const TFormLayoutRow* title = Find(rows, "qrpLblReportTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(title->Visible.has_value()) << "a new label row stays hidden";
  EXPECT_EQ(title->Column, 10);
  EXPECT_EQ(title->Row, 3);
}

TEST_F(LayoutStoreTest, DefaultsAgainKeepTheCaptionAndTheLabelsVisibility) {
  std::vector<TFormLayoutRow> rows = Rows();
  TFormLayoutRow title = *Find(rows, "qrpLblReportTitle");
  title.Visible = true;
  title.Column = 40;
  upSaveFormLayout({title});
  // Only the caption is filled in. The values left unset must not wipe the stored ones, or the
  // visibility saved just above would be lost before the final check.
  TFormLayoutRow renamed;
  renamed.FormName = "SampleCMZForm";
  renamed.ComponentName = "qrpLblReportTitle";
  renamed.Caption = "Title";
  upWriteFormLayout({renamed});
  // The defaults hold neither a caption nor a visibility for a label, so both stored values
  // survive, but they do hold column 10, which replaces the saved 40.
  upWriteFormLayout(ufDefaultFormLayout("SampleCMZForm", Design()));
  const std::vector<TFormLayoutRow> stored = Rows();
  const TFormLayoutRow* after = Find(stored, "qrpLblReportTitle");
  EXPECT_EQ(after->Visible, true);
  EXPECT_EQ(after->Caption, std::optional<std::string>("Title"));
  EXPECT_EQ(after->Column, 10) << "the position goes back to the design";
}

TEST_F(LayoutStoreTest, SaveWritesTheEditedFieldsAndSkipsUnknownRows) {
  std::vector<TFormLayoutRow> rows = Edited(6);
  // The extra row gets a column of its own, so it carries a real edit and is not skipped merely
  // for having nothing to write.
  rows.push_back({"SampleCMZForm", "qrpNoSuchField"});
  rows.back().Column = 3;
  upSaveFormLayout(rows);
  const std::vector<TFormLayoutRow> stored = Rows();
  EXPECT_EQ(stored.size(), 8u) << "a save creates no row";
  for (const TFormLayoutRow& row : stored) {
    SCOPED_TRACE(row.ComponentName);
    EXPECT_EQ(row.Column, 6);
    EXPECT_EQ(row.Row, 7);
    EXPECT_EQ(row.Visible, true);
  }
}

TEST_F(LayoutStoreTest, AFailureHalfWayWritesNothing) {
  const std::vector<TFormLayoutRow> before = Rows();
  // The callback throws at index 2, after rows 0 and 1 have passed, so a save that wrote row by
  // row without undoing would leave traces.
  auto failAtThird = TLayoutSaveOptions{[](std::size_t Index) {
    if (Index == 2) throw std::runtime_error("disk full");
  }};
  EXPECT_THROW(upSaveFormLayout(Edited(5), failAtThird), std::runtime_error);
  EXPECT_EQ(Rows(), before);
  EXPECT_THROW(upWriteFormLayout(Edited(5), failAtThird), std::runtime_error);
  EXPECT_EQ(Rows(), before);
  // The next save goes through.
  upSaveFormLayout(Edited(5));
  const std::vector<TFormLayoutRow> saved = Rows();
  EXPECT_EQ(Find(saved, "qrpDBTxtTotal")->Column, 5);
}

TEST_F(LayoutStoreTest, TwoProcessesSavingTheSameLayoutNeverMixRows) {
  constexpr int kSaves = 12;
  // The child waits for a message before its first save, so that both loops run at the same time.
  // Its tags are 1000 to 1011 and the parent's 2000 to 2011, so no value can come from both.
  ForkedProcess other([](StepChannel& Channel) {
    Channel.Receive();
    for (int i = 0; i < kSaves; ++i) upSaveFormLayout(Edited(1000 + i));
    Channel.Send("done");
  });
  other.Send("go");
  for (int i = 0; i < kSaves; ++i) {
    upSaveFormLayout(Edited(2000 + i));
    // Whatever has landed so far is one save's rows.
    const std::vector<TFormLayoutRow> now = Rows();
    // The rows may belong to the other process, which can save between the parent's save and this
    // read. What must hold is that they agree with the first row.
    for (const TFormLayoutRow& row : now) {
      ASSERT_EQ(row.Column, now.front().Column) << row.ComponentName;
      ASSERT_EQ(row.Row, now.front().Row) << row.ComponentName;
    }
  }
  // Waiting for the child's message and its exit ensures that no save is still running when the
  // final rows are read.
  EXPECT_EQ(other.Receive(), "done");
  EXPECT_EQ(other.Wait(), 0);
  const std::vector<TFormLayoutRow> last = Rows();
  const int tag = *last.front().Column;
  // Each process saves in rising order, so the last save of all is the final one of either: 1011
  // or 2011.
  EXPECT_TRUE(tag == 1000 + kSaves - 1 || tag == 2000 + kSaves - 1) << tag;
  for (const TFormLayoutRow& row : last) EXPECT_EQ(row.Column, tag) << row.ComponentName;
}

}  // namespace
}  // namespace norvik::test
