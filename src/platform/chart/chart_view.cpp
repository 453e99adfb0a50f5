#include "platform/chart/chart_view.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QGraphicsScene>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/qt_text.h"

namespace norvik {

namespace {

QString Number(double Value) { return QString::number(Value, 'f', 2); }

QStringList Categories(const TChartModel& Model) {
  QStringList categories;
  for (const std::string& label : Model.Labels()) categories << ToQString(label);
  return categories;
}

// The category and value axes of the point charts, with the bounds and the
// bottom and left titles.
void AttachAxes(QChart& Chart, const TChartModel& Model, const QList<QAbstractSeries*>& Series) {
  auto* categories = new QBarCategoryAxis();
  categories->append(Categories(Model));
  categories->setTitleText(ToQString(Model.BottomTitle));
  // Labels wider than their share of the axis would be cut short ("Pe...");
  // they are then slanted so each shows whole.
  const QFontMetricsF metrics(categories->labelsFont());
  double widest = 0;
  for (const std::string& label : Model.Labels()) widest = std::max(widest, metrics.horizontalAdvance(ToQString(label)));
  constexpr double kAxisMargins = 140;
  const double width = Chart.size().width() > kAxisMargins * 2 ? Chart.size().width() : 600;
  const double room = width - kAxisMargins;
  if (Model.PointCount() * (widest + 8) > room) {
    // Slanted, a label takes about 0.7 of its length and height across;
    // where even that collides, the labels stand upright.
    const bool slantedFit = Model.PointCount() * 0.72 * (widest + metrics.height()) <= room;
    categories->setLabelsAngle(slantedFit ? -45 : -90);
    categories->setTruncateLabels(false);
  }
  auto* values = new QValueAxis();
  values->setRange(Model.AxisMin, Model.AxisMax);
  values->setLabelFormat("%.2f");
  values->setTitleText(ToQString(Model.LeftTitle));
  Chart.addAxis(categories, Qt::AlignBottom);
  Chart.addAxis(values, Qt::AlignLeft);
  for (QAbstractSeries* serie : Series) {
    serie->attachAxis(categories);
    serie->attachAxis(values);
  }
}

QLineSeries* PointSeries(const TChartModel& Model, int Serie, bool Spline) {
  QLineSeries* line = Spline ? new QSplineSeries() : new QLineSeries();
  line->setName(ToQString(Model.Series(Serie).Legend));
  for (int point = 0; point < Model.PointCount(); ++point) line->append(point, Model.Value(Serie, point));
  return line;
}

void BuildChart(QChart& Chart, const TChartModel& Model) {
  Chart.removeAllSeries();
  for (QAbstractAxis* axis : Chart.axes()) {
    Chart.removeAxis(axis);
    delete axis;
  }
  Chart.setTitle(ToQString(Model.TopTitle));
  QList<QAbstractSeries*> added;
  switch (Model.ChartType) {
    case ctPie: {
      // A pie shows the first series, a slice per point. A slice cannot be
      // negative: a negative value takes a slice of its size and keeps its
      // sign in the label.
      auto* pie = new QPieSeries();
      pie->setName(ToQString(Model.Series(0).Legend));
      for (int point = 0; point < Model.PointCount(); ++point) {
        const double value = Model.Value(0, point);
        pie->append(ToQString(Model.Label(point)) + ": " + Number(value), std::fabs(value));
      }
      // The legend names each slice with its signed value.
      Chart.legend()->setVisible(true);
      Chart.addSeries(pie);
      return;
    }
    case ctLine:
    case ctSpline:
      for (int serie = 0; serie < Model.SeriesCount(); ++serie) {
        added << PointSeries(Model, serie, Model.ChartType == ctSpline);
      }
      break;
    case ctArea:
      for (int serie = 0; serie < Model.SeriesCount(); ++serie) {
        QLineSeries* upper = PointSeries(Model, serie, false);
        auto* area = new QAreaSeries(upper);
        // The area does not own its line; it goes with the area.
        upper->setParent(area);
        area->setName(ToQString(Model.Series(serie).Legend));
        added << area;
      }
      break;
    default: {
      auto* bars = new QBarSeries();
      for (int serie = 0; serie < Model.SeriesCount(); ++serie) {
        auto* set = new QBarSet(ToQString(Model.Series(serie).Legend));
        for (int point = 0; point < Model.PointCount(); ++point) *set << Model.Value(serie, point);
        bars->append(set);
      }
      added << bars;
      break;
    }
  }
  // A single series without a name needs no legend.
  Chart.legend()->setVisible(Model.SeriesCount() > 1 || !Model.Series(0).Legend.empty());
  for (QAbstractSeries* serie : added) Chart.addSeries(serie);
  AttachAxes(Chart, Model, added);
}

}  // namespace

const char* ChartTypeName(int Code) {
  switch (Code) {
    case ctLine: return "Line Graph";
    case ctBar: return "Bar Graph";
    case ctSpline: return "Spline Graph";
    case ctPie: return "Pie Graph";
    case ctArea: return "Area Graph";
    default: return "";
  }
}

TChartView::TChartView(QWidget* Parent) : QWidget(Parent) {
  setObjectName("ChartView");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* tools = new QHBoxLayout();
  cboChartType_ = new QComboBox(this);
  cboChartType_->setObjectName("cboChartType");
  btnPrint_ = new QPushButton(QStringLiteral("Print"), this);
  btnPrint_->setObjectName("btnChartPrint");
  tools->addWidget(cboChartType_);
  tools->addStretch(1);
  tools->addWidget(btnPrint_);
  layout->addLayout(tools);
  chart_ = new QChart();
  chart_->setBackgroundBrush(QColor(192, 192, 192));
  chart_->legend()->setAlignment(Qt::AlignRight);
  chart_->setMargins(QMargins(4, 2, 4, 2));
  view_ = new QChartView(chart_, this);
  view_->setObjectName("ChartArea");
  view_->setRenderHint(QPainter::Antialiasing);
  layout->addWidget(view_, 1);
  cboChartType_->hide();
  QObject::connect(cboChartType_, &QComboBox::activated, this, [this](int Index) {
    if (Index < 0 || Index >= static_cast<int>(allowed_.size())) return;
    model_.ChartType = allowed_[static_cast<std::size_t>(Index)];
    Refresh();
  });
  QObject::connect(btnPrint_, &QPushButton::clicked, this, [this] { PrintWithDialog(); });
}

void TChartView::Refresh() {
  BuildChart(*chart_, model_);
  FillChooser();
}

void TChartView::SetAllowedTypes(std::vector<int> Codes) {
  allowed_ = std::move(Codes);
  FillChooser();
}

void TChartView::FillChooser() {
  const QSignalBlocker block(cboChartType_);
  cboChartType_->clear();
  for (const int code : allowed_) {
    cboChartType_->addItem(QString::fromLatin1(ChartTypeName(code)));
    if (code == model_.ChartType) cboChartType_->setCurrentIndex(cboChartType_->count() - 1);
  }
  cboChartType_->setVisible(!allowed_.empty());
}

void TChartView::Render(QPaintDevice& Device, const QRect& Target) {
  // The chart is laid out at the size it shows on screen, or at a readable
  // size when it is not shown, and scaled into the target.
  const bool shown = view_->isVisible() && view_->viewport()->width() >= 300;
  const QSizeF size = shown ? QSizeF(view_->viewport()->size()) : QSizeF(800, 500);
  const QRectF before = chart_->geometry();
  chart_->setGeometry(QRectF(QPointF(0, 0), size));
  QPainter painter(&Device);
  painter.setRenderHint(QPainter::Antialiasing);
  chart_->scene()->render(&painter, QRectF(Target), QRectF(QPointF(0, 0), size), Qt::KeepAspectRatio);
  painter.end();
  chart_->setGeometry(before);
}

void TChartView::PrintTo(QPrinter& Printer) {
  const QRect page = Printer.pageLayout().paintRectPixels(Printer.resolution());
  Render(Printer, QRect(QPoint(0, 0), page.size()));
}

bool TChartView::PrintToPdf(const std::string& Path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setOutputFileName(ToQString(Path));
  PrintTo(printer);
  return printer.printerState() != QPrinter::Error;
}

void TChartView::PrintWithDialog() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
}

}  // namespace norvik
