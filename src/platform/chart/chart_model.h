#pragma once

// The chart control's data, apart from any widget: the chart-type code, one
// to three named series of values over one row of points, each point's
// category label, the three titles and the value-axis bounds. The display
// forms fill it, the view draws it, and tests read it.

#include <string>
#include <vector>

namespace norvik {

// The chart-type codes the graph forms pass.
enum TChartTypeCode : int {
  ctLine = 1,
  ctBar = 2,
  ctSpline = 3,
  ctPie = 5,
  ctArea = 6,
};
// True for one of the five codes above.
bool IsChartTypeCode(int Code);

struct TChartSeries {
  std::string Legend;
  std::vector<double> Values;
};

class TChartModel {
 public:
  int ChartType = ctBar;
  std::string TopTitle;
  std::string BottomTitle;
  std::string LeftTitle;
  double AxisMax = 10;
  double AxisMin = 0;

  // Starts the values over: SeriesCount series of PointCount points, all 0,
  // with empty labels; the current series is 0.
  void OpenData(int SeriesCount, int PointCount);
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  int PointCount() const { return static_cast<int>(labels_.size()); }

  // The series the point operations address (ThisSerie).
  void SetThisSerie(int Serie);
  int ThisSerie() const { return thisSerie_; }
  // Point numbers and series outside the data are ignored (writes) or read
  // as 0 (reads).
  void SetValue(int Point, double Value);
  double Value(int Point) const;
  double Value(int Serie, int Point) const;
  void SetLabel(int Point, std::string Label);
  const std::string& Label(int Point) const;
  const std::vector<std::string>& Labels() const { return labels_; }
  void SetSeriesLegend(int Serie, std::string Legend);
  const TChartSeries& Series(int Serie) const;

 private:
  std::vector<TChartSeries> series_;
  std::vector<std::string> labels_;
  int thisSerie_ = 0;
};

// The largest value of the current series, 10 when none is above 0.
double ufMaxChartValue(const TChartModel& Chart);
// The smallest value of the current series, -10 when none is below 0.
double ufMinChartValue(const TChartModel& Chart);

}  // namespace norvik
