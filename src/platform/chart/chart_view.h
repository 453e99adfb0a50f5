#pragma once

// The chart control over Qt Charts: draws a TChartModel as a line, bar,
// spline, pie or area chart with its categories, series legends, titles and
// value-axis bounds. A small toolbar above the chart stands in for the
// chart's own toolbar: a chooser of the chart types the form allows (hidden
// when it allows none) and a Print button that paints the chart through
// QPrinter.

#include <QWidget>
#include <string>
#include <vector>

#include "platform/chart/chart_model.h"

class QChart;
class QChartView;
class QComboBox;
class QPaintDevice;
class QPrinter;
class QPushButton;

namespace norvik {

class TChartView : public QWidget {
 public:
  explicit TChartView(QWidget* Parent = nullptr);

  // The model the view draws; Refresh() draws it again after changes.
  TChartModel& Model() { return model_; }
  const TChartModel& Model() const { return model_; }
  void Refresh();

  // The type codes the chooser offers, in order; none hides the chooser. A
  // chart whose type is not among them keeps its type.
  void SetAllowedTypes(std::vector<int> Codes);
  const std::vector<int>& AllowedTypes() const { return allowed_; }

  QChart* Chart() const { return chart_; }
  QComboBox* TypeChooser() const { return cboChartType_; }
  QPushButton* PrintButton() const { return btnPrint_; }

  // Paints the chart (titles included) onto a printer page or any device,
  // scaled into its page.
  void PrintTo(QPrinter& Printer);
  // Prints to a PDF file; false when the file cannot be written.
  bool PrintToPdf(const std::string& Path);
  // Asks for a printer and prints (the Print button).
  void PrintWithDialog();

 private:
  void FillChooser();
  void Render(QPaintDevice& Device, const QRect& Target);

  TChartModel model_;
  std::vector<int> allowed_;
  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QComboBox* cboChartType_ = nullptr;
  QPushButton* btnPrint_ = nullptr;
};

// The caption of a chart type in the chooser.
const char* ChartTypeName(int Code);

}  // namespace norvik
