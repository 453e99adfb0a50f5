/*
 * Lays out the bands, framed cells and query that the derived analysis reports are assembled from.
 * The constructor makes just the top spacer and the title band; a derived form then adds its
 * query, its column titles and line bands, and fills these with cells. upAddQuery has to come
 * before upAddDataCell, which hands dbsrcMain to its control, and before upPrepareQuery, which
 * dereferences dbqryMain. Column positions come from ufColumnLefts, so titles and line cells built
 * from the same widths stand exactly under each other.
 */
#include "reports/analysis/forms/analysis_report_form.h"

#include <algorithm>

#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "platform/print/report_painter.h"
#include "reporting/code_tables.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

constexpr TColor kCellShade = 0xE8E8E8;
constexpr int kBorderPen = 2;
constexpr int kTextTop = 3;
// Taken off both sides of a cell, so a column 80 wide leaves 80 - 2 * 3 = 74 for its text.
constexpr int kTextInset = 3;
constexpr int kTitleFontSize = 14;
constexpr const char* kDesignFont = "Times New Roman";

// The band's name without its "qrp" prefix, for the names of its frames.
std::string FrameSuffix(std::string_view BandName) {
  // rfind from position 0 can match only at the very start, which makes this a prefix test:
  // "qrpGroupFooter" gives "GroupFooter", and a name without the prefix comes back whole.
  return std::string(BandName.substr(BandName.rfind("qrp", 0) == 0 ? 3 : 0));
}

}  // namespace

TAnalysisReportForm::TAnalysisReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title,
                                         std::string_view TitleLabel)
    : TReportForm(AOwner, Key) {
  qrpQuickReport->SetReportTitle(Title);
  qrpblnkPageHeader = AddBand(this, qrpQuickReport, "qrpblnkPageHeader", rbPageHeader, 45);
  BuildTitleBand(Title, TitleLabel);
}

// The company name and period take a column 200 wide on the left, the date and page number one on
// the right, and the title overlaps both. The period is moved at the end, because that decision
// needs the fonts of both labels to be set.
void TAnalysisReportForm::BuildTitleBand(std::string_view Title, std::string_view TitleLabel) {
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, kTitleBandHeight);
  const int width = static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                                     qrpQuickReport->Page().RightMargin);
  constexpr int kSideWidth = 200;
  qrpLblComanyName = AddLabel(this, qrpPageHeader1, "qrpLblComanyName", "Company Name", 0, 0);
  qrpLblComanyName->SetBounds(0, 0, kSideWidth, 14);
  qrpLblComanyName->OnPrint = [this](TComponent* Sender, std::string& Value) {
    qrpLblCompanyNamePrint(Sender, Value);
  };
  qrpLblPeriod = AddLabel(this, qrpPageHeader1, "qrpLblPeriod", "Period :", 0, 14);
  qrpLblPeriod->SetBounds(0, 14, kSideWidth, 14);
  qrpLblPeriod->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblPeriodPrint(Sender, Value); };
  qrpLblTitle = AddLabel(this, qrpPageHeader1, TitleLabel, Title, 0, 0);
  // The title spans the band and centres its text between the side columns.
  qrpLblTitle->SetBounds(0, 0, width, 28);
  qrpLblTitle->SetAlignment(taCenter);
  qrpLblTitle->Font().Name = kDesignFont;
  qrpLblTitle->Font().Size = kTitleFontSize;
  TQRSysData* date = AddSysData(this, qrpPageHeader1, "qrpSysDate", qrsDate, "Date :  ", width - kSideWidth, 0);
  date->SetBounds(width - kSideWidth, 0, kSideWidth, 14);
  date->SetAlignment(taRightJustify);
  TQRSysData* page =
      AddSysData(this, qrpPageHeader1, "qrpSysPageNumber", qrsPageNumber, "Page :  ", width - kSideWidth, 14);
  page->SetBounds(width - kSideWidth, 14, kSideWidth, 14);
  page->SetAlignment(taRightJustify);
  // A title so long that its centred text would run into the period's text
  // (two dates of ten characters) stands alone: the period is then centred
  // under it.
  const double periodWidth = ReportTextWidth("Period : 00/00/0000 ~ 00/00/0000", qrpLblPeriod->Font());
  // The left side is the free space beside the centred title. With a width of 700 and a title 400
  // wide it is (700 - 400) / 2 = 150, so a period text 160 wide would run into the title and moves
  // below it.
  if ((width - ReportTextWidth(Title, qrpLblTitle->Font())) / 2 < periodWidth) upCentrePeriod();
}

// Creates the query and its data source without opening them; upPrepareQuery or the derived form
// does that once the criteria and order are in place.
void TAnalysisReportForm::upAddQuery(const TReportQueryDef& Query) {
  dbqryMain = new TTesselQuery(this);
  dbqryMain->SetName(Query.Name);
  dbqryMain->SetDatabaseName(kCompanyDatabase);
  for (const std::string& line : Query.Sql) dbqryMain->SQL().Add(line);
  dbsrcMain = new TDataSource(this);
  // Drops the five characters of "dbqry", so a query named "dbqryInvohd" gets the source
  // "dbsrcInvohd". A name shorter than five characters makes substr throw.
  dbsrcMain->SetName("dbsrc" + Query.Name.substr(5));
  dbsrcMain->SetDataSet(dbqryMain);
  qrpQuickReport->SetDataSource(dbsrcMain);
}

// Call it after the bands are built, so that the translation finds their labels. The splices
// change the query's statement and therefore have to be done before upOpenData.
void TAnalysisReportForm::upPrepareQuery(const TReportQueryDef& Query, bool CriteriaLines) {
  upTranslate();
  if (CriteriaLines) upAddCriteriaLines(*qrpPageHeader1, kCriteriaTop);
  if (Query.Splice == TSpliceOrder::OrderFirst) {
    upApplyOrder(*dbqryMain);
    upApplyCriteria(*dbqryMain);
  } else {
    upApplyCriteria(*dbqryMain);
    upApplyOrder(*dbqryMain);
  }
  upOpenData(*dbqryMain);
  upLoadTranTypeCodes();
}

// Returns one entry more than it is given: widths {80, 80, 170} yield {0, 80, 160, 330}. The last
// entry is the right edge of the table, which callers take with back() for rules and border lines.
// No widths yield {0}.
std::vector<int> TAnalysisReportForm::ufColumnLefts(const std::vector<int>& Widths) {
  std::vector<int> lefts;
  int left = 0;
  for (int width : Widths) {
    lefts.push_back(left);
    left += width;
  }
  lefts.push_back(left);
  return lefts;
}

TQRBand* TAnalysisReportForm::upAddColumnTitles(const std::vector<std::string>& Words,
                                                const std::vector<std::string>& Captions,
                                                const std::vector<int>& Widths) {
  // Only this overload sets qrpPageHeader2. A further title row made through the named overload is
  // just returned, and its caller has to keep it.
  qrpPageHeader2 = upAddColumnTitles("qrpPageHeader2", Words, Captions, Widths);
  return qrpPageHeader2;
}

// Words, Captions and Widths run in parallel: the loop goes by Words and reads the other two at
// the same index, so they need at least as many entries.
TQRBand* TAnalysisReportForm::upAddColumnTitles(std::string_view BandName, const std::vector<std::string>& Words,
                                                const std::vector<std::string>& Captions,
                                                const std::vector<int>& Widths) {
  const std::vector<int> lefts = ufColumnLefts(Widths);
  TQRBand* band = AddBand(this, qrpQuickReport, BandName, rbPageHeader, 22);
  const std::string suffix = FrameSuffix(BandName);
  // Thick rules above and below the titles, as wide as the columns.
  for (const auto& [name, top] :
       {std::pair{"qrpbslHrz" + suffix, 0}, std::pair{"qrpbslHrz1" + suffix, 21}}) {
    // The lower rule lies at 21, the last row of a band 22 high. For "qrpPageHeader3" the two
    // rules are named qrpbslHrzPageHeader3 and qrpbslHrz1PageHeader3.
    AddShape(this, band, name, qrsHorLine, 0, top, lefts.back(), 1)->Pen().Width = kBorderPen;
  }
  for (std::size_t i = 0; i < Words.size(); ++i) {
    upAddLabelCell(band, "qrpLbl" + Words[i], Captions[i], lefts[i], Widths[i], true)->SetAlignment(taCenter);
  }
  return band;
}

// Right is the table's right edge, normally the last entry of ufColumnLefts. The band's border
// lines stand at 0 and at Right, so a wrong value detaches the right border from the cells.
TQRBand* TAnalysisReportForm::upAddLineBand(std::string_view Name, TQRBandType Type, int Right) {
  TQRBand* band = AddBand(this, qrpQuickReport, Name, Type, kLineBandHeight);
  const std::string suffix = FrameSuffix(Name);
  for (const auto& [name, left] : {std::pair{"qrpbslVrt" + suffix, 0}, std::pair{"qrpbslVrt1" + suffix, Right}}) {
    TQRShape* line = AddShape(this, band, name, qrsVertLine, left, 0, 1, kLineBandHeight);
    line->Pen().Width = kBorderPen;
    line->SetStretchWithBand(true);
  }
  return band;
}

TQRShape* TAnalysisReportForm::upAddCellBox(TQRBand* Band, int Left, int Width, bool Shaded) {
  // One counter serves all bands of the form, which keeps the box names distinct even when two
  // bands have the same suffix.
  ++cellCount_;
  // The extra unit makes neighbours share one line: a cell at 0 with width 80 covers 0 to 80, and
  // the next cell starts at 80. The extra height does the same with the band below.
  TQRShape* box = AddShape(this, Band, "qrpRec" + std::to_string(cellCount_) + FrameSuffix(Band->Name()),
                           qrsRectangle, Left, 0, Width + 1, Band->Height() + 1);
  box->SetStretchWithBand(true);
  if (Shaded) {
    box->Brush().Style = bsSolid;
    box->Brush().Color = kCellShade;
  }
  return box;
}

TQRDBText* TAnalysisReportForm::upAddDataCell(TQRBand* Band, std::string_view Name, std::string_view Field,
                                              int Left, int Width) {
  upAddCellBox(Band, Left, Width, false);
  TQRDBText* text = AddDBText(this, Band, Name, dbsrcMain, Field, Left + kTextInset, kTextTop);
  text->SetWidth(Width - 2 * kTextInset);
  // A long name wraps and makes the line taller; the frames follow it.
  text->SetWordWrap(true);
  text->SetAutoStretch(true);
  return text;
}

// The control comes back with neither a field nor an operation. The caller gives it a data source,
// field and operation to sum, or just an OnPrint handler that supplies the text.
TQRDBCalc* TAnalysisReportForm::upAddCalcCell(TQRBand* Band, std::string_view Name, int Left, int Width,
                                              bool Shaded) {
  upAddCellBox(Band, Left, Width, Shaded);
  auto* calc = new TQRDBCalc(this, Band);
  calc->SetName(Name);
  calc->SetBounds(Left + kTextInset, kTextTop, Width - 2 * kTextInset, 14);
  calc->SetAlignment(taRightJustify);
  return calc;
}

TQRLabel* TAnalysisReportForm::upAddLabelCell(TQRBand* Band, std::string_view Name, std::string_view Caption,
                                              int Left, int Width, bool Shaded) {
  upAddCellBox(Band, Left, Width, Shaded);
  TQRLabel* label = AddLabel(this, Band, Name, Caption, Left + kTextInset, kTextTop);
  label->SetWidth(Width - 2 * kTextInset);
  return label;
}

void TAnalysisReportForm::upAddPageFooter(int Right) {
  qrpblnkPageFooter = AddBand(this, qrpQuickReport, "qrpblnkPageFooter", rbPageFooter, 20);
  TQRShape* rule = AddShape(this, qrpblnkPageFooter, "qrpbslHrzPageFooter", qrsHorLine, 0, 0, Right, 1);
  rule->Pen().Width = kBorderPen;
}

// Safe to repeat, since it sets fixed positions: BuildTitleBand calls it for long titles and a
// derived form may call it for any title. The width is read from the title at this moment, so
// upSetLandscape has to come first if the period is to be centred on the wider page.
void TAnalysisReportForm::upCentrePeriod() {
  constexpr int kPeriodTop = 28;
  const int width = qrpLblTitle->Width();
  qrpLblPeriod->SetBounds(0, kPeriodTop, width, 14);
  qrpLblPeriod->SetAlignment(taCenter);
  // The period ends at 28 + 14 = 42, so the design height of 34 becomes 28 + 16 = 44. The maximum
  // keeps a band that is already taller from shrinking.
  qrpPageHeader1->SetHeight(std::max(qrpPageHeader1->Height(), kPeriodTop + 16));
}

void TAnalysisReportForm::upSetLandscape() {
  qrpQuickReport->Page().Orientation = poLandscape;
  // Measured after the orientation is set, so that it is the landscape page's width between the
  // margins.
  const int width = static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                                     qrpQuickReport->Page().RightMargin);
  qrpLblTitle->SetWidth(width);
  for (const char* name : {"qrpSysDate", "qrpSysPageNumber"}) {
    // BuildTitleBand keeps these two controls in local variables only, so they are found by name;
    // one that is missing or of another type is skipped. With a width of 900 and a control 200
    // wide the left becomes 700, flush with the right margin.
    if (auto* side = dynamic_cast<TQRSysData*>(FindComponent(name))) side->SetLeft(width - side->Width());
  }
}

}  // namespace norvik
