/*
 * Holds a chart's values and labels and finds the extremes of its current series. OpenData sets
 * the size and discards earlier data, so it comes before the setters, which ignore positions
 * outside that size. SetThisSerie then selects the series that SetValue, the one-argument Value
 * and both extreme functions use.
 */
#include "platform/chart/chart_model.h"

#include <utility>

namespace norvik {

namespace {

// Series returns a reference, so the empty series it falls back on must outlive the call.
const TChartSeries& NoSeries() {
  static const TChartSeries none;
  return none;
}

}  // namespace

bool IsChartTypeCode(int Code) {
  // Code 4 lies between valid codes but is refused, so a plain range test would not do.
  return Code == ctLine || Code == ctBar || Code == ctSpline || Code == ctPie || Code == ctArea;
}

void TChartModel::OpenData(int SeriesCount, int PointCount) {
  const std::size_t points = static_cast<std::size_t>(PointCount > 0 ? PointCount : 0);
  // Negative counts become 0. Legends go with the old series, while titles, chart type and axis
  // bounds stay.
  series_.assign(static_cast<std::size_t>(SeriesCount > 0 ? SeriesCount : 0), TChartSeries{});
  for (TChartSeries& serie : series_) serie.Values.assign(points, 0.0);
  labels_.assign(points, std::string());
  thisSerie_ = 0;
}

// A number outside the data is kept as given; until it changes, SetValue writes nothing and
// Value(Point) gives 0.
void TChartModel::SetThisSerie(int Serie) { thisSerie_ = Serie; }

void TChartModel::SetValue(int Point, double Value) {
  // PointCount counts the labels; OpenData gives each series as many values, so this test bounds
  // Values too.
  if (thisSerie_ < 0 || thisSerie_ >= SeriesCount() || Point < 0 || Point >= PointCount()) return;
  series_[static_cast<std::size_t>(thisSerie_)].Values[static_cast<std::size_t>(Point)] = Value;
}

double TChartModel::Value(int Point) const { return Value(thisSerie_, Point); }

double TChartModel::Value(int Serie, int Point) const {
  if (Serie < 0 || Serie >= SeriesCount() || Point < 0 || Point >= PointCount()) return 0.0;
  return series_[static_cast<std::size_t>(Serie)].Values[static_cast<std::size_t>(Point)];
}

void TChartModel::SetLabel(int Point, std::string Label) {
  if (Point < 0 || Point >= PointCount()) return;
  labels_[static_cast<std::size_t>(Point)] = std::move(Label);
}

const std::string& TChartModel::Label(int Point) const {
  static const std::string empty;
  if (Point < 0 || Point >= PointCount()) return empty;
  return labels_[static_cast<std::size_t>(Point)];
}

void TChartModel::SetSeriesLegend(int Serie, std::string Legend) {
  if (Serie < 0 || Serie >= SeriesCount()) return;
  series_[static_cast<std::size_t>(Serie)].Legend = std::move(Legend);
}

const TChartSeries& TChartModel::Series(int Serie) const {
  if (Serie < 0 || Serie >= SeriesCount()) return NoSeries();
  return series_[static_cast<std::size_t>(Serie)];
}

double ufMaxChartValue(const TChartModel& Chart) {
  double highest = 0;
  bool above = false;
  for (int point = 0; point < Chart.PointCount(); ++point) {
    const double value = Chart.Value(point);
    // Values 3, -5 and 8 give 8; only zeros or negatives, or no points, give 10.
    if (value > 0 && (!above || value > highest)) highest = value;
    above = above || value > 0;
  }
  return above ? highest : 10.0;
}

double ufMinChartValue(const TChartModel& Chart) {
  double lowest = 0;
  bool below = false;
  for (int point = 0; point < Chart.PointCount(); ++point) {
    const double value = Chart.Value(point);
    // Mirrors the maximum: 4, -2 and -7 give -7.
    if (value < 0 && (!below || value < lowest)) lowest = value;
    below = below || value < 0;
  }
  return below ? lowest : -10.0;
}

}  // namespace norvik
