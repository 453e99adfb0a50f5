// The chart control: the model's bounds, each type code drawn as its Qt
// series over the categories with the titles and bounds, the pie's negative
// slices, the type chooser and printing to PDF.

#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QSplineSeries>
#include <QValueAxis>
#include <cstdlib>

#include "platform/chart/chart_model.h"
#include "platform/chart/chart_view.h"
#include "support/temp_dir.h"
#include "support/ui/ui_test_hooks.h"

namespace norvik::test {
namespace {

// Builds a one-series model. The points must be opened before they are filled, because SetValue
// ignores an index past them. Labels run A, B, C by index, which is what ExpectAxes looks for.
TChartModel Filled(int Type, const std::vector<double>& Values) {
  TChartModel model;
  model.ChartType = Type;
  model.OpenData(1, static_cast<int>(Values.size()));
  for (int i = 0; i < static_cast<int>(Values.size()); ++i) {
    model.SetValue(i, Values[static_cast<std::size_t>(i)]);
    model.SetLabel(i, std::string(1, static_cast<char>('A' + i)));
  }
  model.SetSeriesLegend(0, "Amount");
  return model;
}

TEST(ChartModelTest, BoundsFollowTheCurrentSeries) {
  struct TCase {
    std::vector<double> Values;
    double Max;
    double Min;
  };
  // The bounds fall back to 10 and -10 when no value lies on that side of zero: {-5, -1} has
  // nothing above zero, so its maximum is 10, and {4, 3} has nothing below, so its minimum is -10.
  for (const TCase& c : {TCase{{5, -2, 3}, 5, -2}, TCase{{-5, -1}, 10, -5}, TCase{{-5, 3}, 3, -5},
                         TCase{{4, 3}, 4, -10}, TCase{{0, 0}, 10, -10}, TCase{{}, 10, -10}}) {
    const TChartModel model = Filled(ctBar, c.Values);
    EXPECT_EQ(ufMaxChartValue(model), c.Max) << testing::PrintToString(c.Values);
    EXPECT_EQ(ufMinChartValue(model), c.Min) << testing::PrintToString(c.Values);
  }
  // The bounds read the series that is current.
  TChartModel two;
  two.OpenData(2, 2);
  two.SetValue(0, 1);
  two.SetThisSerie(1);
  two.SetValue(0, 40);
  two.SetValue(7, 99);  // past the points: ignored
  EXPECT_EQ(ufMaxChartValue(two), 40);
  two.SetThisSerie(0);
  EXPECT_EQ(ufMaxChartValue(two), 1);
  // Reading past the points gives 0, so the refused 99 left no trace.
  EXPECT_EQ(two.Value(1, 7), 0);
}

// The application exists before the view is made.
struct TApplicationFirst {
  TApplicationFirst() { EnsureTestApplication(); }
};

class ChartViewTest : public ::testing::Test {
 protected:
  // Must stay declared before view_: members are built in declaration order, and a widget needs a
  // running application. Destruction runs in reverse.
  TApplicationFirst application_;
  TChartView view_;

  // Replaces the whole model, then overwrites its titles and bounds, so a test that wants its own
  // title sets it afterwards and refreshes again. The bounds 12 and -3 differ from the data's 5
  // and -2, which lets ExpectAxes tell set bounds from computed ones.
  void Draw(const TChartModel& Model) {
    view_.Model() = Model;
    view_.Model().TopTitle = "Top";
    view_.Model().BottomTitle = "Bottom";
    view_.Model().LeftTitle = "Left";
    view_.Model().AxisMax = 12;
    view_.Model().AxisMin = -3;
    view_.Refresh();
  }
  // An empty chart gives nullptr. qobject_cast passes that through, so the caller's ASSERT_NE
  // stops the test instead of a crash.
  QAbstractSeries* OnlySeries() {
    const QList<QAbstractSeries*> series = view_.Chart()->series();
    EXPECT_EQ(series.size(), 1);
    return series.isEmpty() ? nullptr : series.first();
  }
  // Needs a model of three points. A failed ASSERT here leaves this helper but not the calling
  // test.
  void ExpectAxes() {
    EXPECT_EQ(view_.Chart()->title(), "Top");
    const auto categories = view_.Chart()->axes(Qt::Horizontal);
    ASSERT_EQ(categories.size(), 1);
    auto* axis = qobject_cast<QBarCategoryAxis*>(categories.first());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categories(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(axis->titleText(), "Bottom");
    // value(0) gives nullptr for an empty list, where first() would need an element.
    auto* values = qobject_cast<QValueAxis*>(view_.Chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->max(), 12);
    EXPECT_EQ(values->min(), -3);
    EXPECT_EQ(values->titleText(), "Left");
  }
};

TEST_F(ChartViewTest, EachTypeCodeDrawsItsSeries) {
  const std::vector<double> values{5, -2, 3};
  Draw(Filled(ctBar, values));
  auto* bars = qobject_cast<QBarSeries*>(OnlySeries());
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->count(), 1);
  EXPECT_EQ(bars->barSets()[0]->label(), "Amount");
  EXPECT_EQ(bars->barSets()[0]->at(1), -2);
  ExpectAxes();

  for (int code : {ctLine, ctSpline}) {
    Draw(Filled(code, values));
    // QSplineSeries derives from QLineSeries, so this cast succeeds for both codes and type() has
    // to tell them apart.
    auto* line = qobject_cast<QLineSeries*>(OnlySeries());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->type(), code == ctLine ? QAbstractSeries::SeriesTypeLine : QAbstractSeries::SeriesTypeSpline);
    EXPECT_EQ(line->at(2).y(), 3);
    ExpectAxes();
  }
  Draw(Filled(ctArea, values));
  auto* area = qobject_cast<QAreaSeries*>(OnlySeries());
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->upperSeries(), nullptr);
  EXPECT_EQ(area->upperSeries()->at(0).y(), 5);
  ExpectAxes();

  // Three series of a bar chart: one bar set each.
  TChartModel three;
  // ChartType is left at its default, which draws as bars.
  three.OpenData(3, 2);
  for (int s = 0; s < 3; ++s) {
    three.SetThisSerie(s);
    // SetValue writes to the current series, so SetThisSerie comes first; the legend takes the
    // series index itself.
    three.SetValue(0, s + 1);
    three.SetSeriesLegend(s, "S" + std::to_string(s));
  }
  Draw(three);
  auto* sets = qobject_cast<QBarSeries*>(OnlySeries());
  ASSERT_NE(sets, nullptr);
  ASSERT_EQ(sets->count(), 3);
  EXPECT_EQ(sets->barSets()[2]->label(), "S2");
  EXPECT_EQ(sets->barSets()[2]->at(0), 3);
}

TEST_F(ChartViewTest, PieTakesNegativeValuesBySizeWithTheirSign) {
  Draw(Filled(ctPie, {5, -2, 3}));
  auto* pie = qobject_cast<QPieSeries*>(OnlySeries());
  ASSERT_NE(pie, nullptr);
  ASSERT_EQ(pie->count(), 3);
  // The slice counts as 2 of 5 + 2 + 3 = 10, while the label keeps the minus.
  EXPECT_EQ(pie->slices()[1]->value(), 2);
  EXPECT_EQ(pie->slices()[1]->label(), "B: -2.00");
  EXPECT_TRUE(view_.Chart()->axes().isEmpty());
}

TEST_F(ChartViewTest, ChooserOffersTheAllowedTypesAndRedraws) {
  Draw(Filled(ctBar, {1, 2, 3}));
  // isHidden works although the view was never shown; isVisible would be false in either state.
  EXPECT_TRUE(view_.TypeChooser()->isHidden());
  view_.SetAllowedTypes({ctBar, ctLine, ctArea});
  EXPECT_FALSE(view_.TypeChooser()->isHidden());
  ASSERT_EQ(view_.TypeChooser()->count(), 3);
  EXPECT_EQ(view_.TypeChooser()->currentText(), "Bar Graph");
  // Emits the signal a user's pick would send; changing the index from code does not emit
  // activated. Entry 2 is ctArea in the list above.
  view_.TypeChooser()->activated(2);
  EXPECT_EQ(view_.Model().ChartType, ctArea);
  EXPECT_NE(qobject_cast<QAreaSeries*>(OnlySeries()), nullptr);
  view_.SetAllowedTypes({});
  EXPECT_TRUE(view_.TypeChooser()->isHidden());
}

TEST_F(ChartViewTest, PrintsTheChartWithItsTitleToPdf) {
  TempDir dir;
  TChartModel model = Filled(ctBar, {5, 2, 3});
  Draw(model);
  view_.Model().TopTitle = "Quarterly Sales Graph";
  view_.Refresh();
  const std::string pdf = dir.file("chart.pdf");
  ASSERT_TRUE(view_.PrintToPdf(pdf));
  if (const char* keep = std::getenv("NORVIK_SCREENSHOTS")) QFile::copy(QString::fromStdString(pdf), QString(keep) + "/chart.pdf");
  QProcess text;
  // Needs pdftotext on the path; "-" sends the text to standard output. If it can't start,
  // waitForFinished returns false and the test fails.
  text.start("pdftotext", {QString::fromStdString(pdf), "-"});
  ASSERT_TRUE(text.waitForFinished(20000));
  EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("Quarterly Sales Graph"));
  if (const char* shots = std::getenv("NORVIK_SCREENSHOTS")) {
    view_.resize(600, 398);
    for (int code : {ctBar, ctPie, ctLine, ctArea, ctSpline}) {
      view_.Model().ChartType = code;
      view_.Refresh();
      SaveScreenshot(&view_, std::string(shots) + "/chart_type_" + std::to_string(code) + ".png");
    }
  }
}

}  // namespace
}  // namespace norvik::test
