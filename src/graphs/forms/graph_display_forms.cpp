/*
 * Shows the graph tables of one run as one or two charts in a form. The constructor builds panels,
 * chart views and buttons and then calls LoadCharts, which binds the shared tblGraph to each table
 * in turn, has upLoadGraphChart fill the chart model and adds type and titles. The display number
 * decides the series, row order, size, chart types and axis bounds. The form keeps only a
 * reference to the TGraphTables, which must outlive it, and drops the tables both on close and on
 * destruction.
 */
#include "graphs/forms/graph_display_forms.h"

#include <QVBoxLayout>
#include <algorithm>

#include "common/forms/dictionary.h"
#include "common/forms/translator.h"
#include "engine/query/dataset/program_table.h"
#include "graphs/graph_tables.h"
#include "platform/chart/chart_model.h"
#include "platform/chart/chart_view.h"
#include "platform/data/field.h"
#include "platform/ui/containers.h"
#include "platform/ui/control_builders.h"
#include "platform/ui/std_controls.h"

namespace norvik {

namespace {

// Indexed by series number, so a display can have three series at most.
constexpr const char* kValueFields[] = {"GraphValue", "GraphValue2", "GraphValue3"};

// Which series set the value-axis maximum, by display.
std::vector<int> MaximumSeries(int Display) {
  // The numbers follow the legend order of ufGraphSeriesLegends: display 3 takes its maximum from
  // Amount alone, display 6 from the second and third series and not from Net Worth.
  switch (Display) {
    case 3: return {1};
    case 4: return {0, 1, 2};
    case 5: return {0, 1};
    case 6: return {1, 2};
    default: return {0};
  }
}

struct TDisplaySize {
  int Width;
  int Height;
};
TDisplaySize DisplaySize(int Display) {
  switch (Display) {
    // Two charts, each with its own toolbar, need more height than one
    // for their category labels to show.
    case 2: return {600, 560};
    case 7: return {600, 353};
    case 1: return {600, 398};
    default: return {632, 398};
  }
}

// The types the chart's chooser offers: none where the form passes no type
// (displays 2 and 6); bar, line and area for a period with a loss.
std::vector<int> AllowedTypes(int Display, bool Loss) {
  if (Display == 2 || Display == 6) return {};
  if (Display == 7 && Loss) return {ctBar, ctLine, ctArea};
  return {ctBar, ctPie, ctLine, ctArea, ctSpline};
}

// Qt's parent ownership applies: the panel's client widget deletes the view and the layout, so the
// caller must not delete the returned pointer.
TChartView* HostChart(TPanel* Panel) {
  auto* view = new TChartView(Panel->ClientWidget());
  auto* layout = new QVBoxLayout(Panel->ClientWidget());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  return view;
}

}  // namespace

// The length of the list is also the number of series that upLoadGraphChart reads; displays 1, 2
// and 7 get a single series with a blank legend.
std::vector<std::string> ufGraphSeriesLegends(int Display) {
  switch (Display) {
    case 3: return {"Gross Profit", "Amount"};
    case 4: return {"Income", "Cost", "Expense"};
    case 5: return {"Budget", "Actual"};
    case 6: return {"Net Worth", "Assets", "Liabilites"};
    default: return {""};
  }
}

void upLoadGraphChart(int Display, int /*ChartIndex*/, TCTable& Table, TChartModel& Chart) {
  const std::vector<std::string> legends = ufGraphSeriesLegends(Display);
  const int series = static_cast<int>(legends.size());
  // Displays 1 and 2 show the computation's "byValue" order, the others the
  // order the rows were written in.
  Table.Close();
  Table.SetIndexName(Display <= 2 ? "byValue" : "");
  Table.Open();
  const int rows = Table.RecordCount();
  // The chart gets at least one point even without rows, while the loop below still runs by the
  // real row count and then fills nothing.
  Chart.OpenData(series, std::max(rows, 1));
  for (int s = 0; s < series; ++s) Chart.SetSeriesLegend(s, ufTranslateText(legends[static_cast<std::size_t>(s)]));
  int point = 0;
  // The test against rows keeps the writes within the size given to OpenData, should the table
  // deliver more rows than it counted.
  for (Table.First(); !Table.Eof() && point < rows; Table.Next(), ++point) {
    Chart.SetLabel(point, Table.FieldByName("Legend")->AsString());
    for (int s = 0; s < series; ++s) {
      // SetValue names no series and works on the one selected last, so the selection has to come
      // before each value.
      Chart.SetThisSerie(s);
      Chart.SetValue(point, Table.FieldByName(kValueFields[s])->AsFloat());
    }
  }
  double maximum = 0;
  bool first = true;
  for (const int s : MaximumSeries(Display)) {
    Chart.SetThisSerie(s);
    const double value = ufMaxChartValue(Chart);
    // The first series replaces the starting 0 instead of being compared with it: maxima of -5 and
    // -8 give -5, not 0.
    maximum = first ? value : std::max(maximum, value);
    first = false;
  }
  // The loop above leaves its last series selected. Series 0 has to be current again, because
  // ufMinChartValue below is given no series.
  Chart.SetThisSerie(0);
  Chart.AxisMax = maximum;
  if (Display == 7) {
    Chart.AxisMin = ufMinChartValue(Chart);
  } else {
    // The axis starts at 0 and reaches down to a negative point, so that no
    // point is drawn outside the chart.
    double lowest = 0;
    // Each series counts here, also one that MaximumSeries leaves out. Values 4, -3 and 7 give a
    // lower end of -3, while 4 and 7 leave it at 0.
    for (int s = 0; s < series; ++s) {
      for (int p = 0; p < Chart.PointCount(); ++p) lowest = std::min(lowest, Chart.Value(s, p));
    }
    Chart.AxisMin = lowest;
  }
}

TfrmGphTableBase::TfrmGphTableBase(TComponent* AOwner, int Display, TGraphTables& Tables,
                                   const TGraphTitles& Titles, int ChartType, bool Loss)
    : TForm(AOwner), display_(Display), tables_(Tables), titles_(Titles) {
  // Display 1 goes without a number: frmGphTable, then frmGphTable2 to frmGphTable7.
  SetName("frmGphTable" + (Display == 1 ? std::string() : std::to_string(Display)));
  SetCaption(Titles.Top);
  const TDisplaySize size = DisplaySize(Display);
  SetClientWidth(size.Width);
  SetClientHeight(size.Height);
  SetPosition(poScreenCenter);
  pnlButtons = MakeControl<TPanel>(this, this, "pnlButtons", 0, size.Height - 40, size.Width, 40);
  pnlButtons->SetAlign(alBottom);
  pnlButtons->SetBevelOuter(bvNone);
  pnlButtons->SetCaption("");
  btnDone = MakeControl<TButton>(this, pnlButtons, "btnDone", size.Width - 96, 7, 84, 27,
                                 Handler(this, &TfrmGphTableBase::btnDoneClick));
  btnDone->SetCaption("Close");
  // Enter and Esc both close the display.
  btnDone->SetDefault(true);
  btnDone->SetCancel(true);
  btnPrint = MakeControl<TButton>(this, pnlButtons, "btnPrint", size.Width - 188, 7, 84, 27,
                                  Handler(this, &TfrmGphTableBase::btnPrintClick));
  btnPrint->SetCaption("Print");
  // The chart's own toolbar carries the Print button.
  btnPrint->Hide();
  pnlChart1 = MakeControl<TPanel>(this, this, "pnlChart1", 0, 0, size.Width, size.Height - 40);
  pnlChart1->SetBevelOuter(bvNone);
  pnlChart1->SetCaption("");
  if (Display == 2) {
    // Two charts, each half of the client height.
    pnlChart1->SetAlign(alTop);
    pnlChart1->SetHeight((size.Height - 40) / 2);
    // Made for display 2 alone, so a null pnlChart2 means a single chart further down. At a height
    // of 560 each half is (560 - 40) / 2 = 260, the 40 being the button strip.
    pnlChart2 = MakeControl<TPanel>(this, this, "pnlChart2", 0, (size.Height - 40) / 2, size.Width,
                                    (size.Height - 40) / 2);
    pnlChart2->SetBevelOuter(bvNone);
    pnlChart2->SetCaption("");
    pnlChart2->SetAlign(alClient);
    // Only the upper panel needs a new height, since the lower one fills what is left. The floor
    // of 40 keeps the height from reaching zero or below in a very low window.
    OnResize = [this](TComponent*) { pnlChart1->SetHeight(std::max((ClientHeight() - 40) / 2, 40)); };
  } else {
    pnlChart1->SetAlign(alClient);
  }
  Chart1 = HostChart(pnlChart1);
  Chart1->setObjectName("Chart1");
  if (pnlChart2 != nullptr) {
    Chart2 = HostChart(pnlChart2);
    Chart2->setObjectName("Chart2");
  }
  tblGraph = new TCTable(this);
  tblGraph->SetName("tblGraph");
  OnClose = Handler(this, &TfrmGphTableBase::FormClose);
  upTranslateForm(this);
  // Loading comes last because it uses the views and tblGraph made above.
  LoadCharts(ChartType, Loss);
}

// Covers a form that is freed without having been closed. After a normal close it is the second
// call, so Drop has to bear being repeated. An exception from Close is swallowed, as one that
// leaves a destructor ends the program, and Drop still runs.
TfrmGphTableBase::~TfrmGphTableBase() {
  try {
    tblGraph->Close();
  } catch (...) {
  }
  tables_.Drop();
}

void TfrmGphTableBase::LoadCharts(int ChartType, bool Loss) {
  int index = 0;
  for (TChartView* view : {Chart1, Chart2}) {
    if (view == nullptr) continue;
    TChartModel& chart = view->Model();
    // One table object serves both charts, so each round binds, reads and closes it before the
    // next. The index counts only views that exist: Chart1 reads table 0 and Chart2 table 1.
    tables_.Bind(*tblGraph, static_cast<std::size_t>(index));
    upLoadGraphChart(display_, index, *tblGraph, chart);
    tblGraph->Close();
    if (display_ == 2) {
      chart.ChartType = index == 0 ? ctBar : ctPie;
    } else if (display_ == 6) {
      chart.ChartType = ctBar;
    } else {
      // The setup window's choice matters only here; displays 2 and 6 have fixed types. A code
      // that is no chart type falls back to bars.
      chart.ChartType = IsChartTypeCode(ChartType) ? ChartType : ctBar;
    }
    chart.TopTitle = titles_.Top;
    chart.BottomTitle = titles_.Bottom;
    chart.LeftTitle = titles_.Left;
    view->SetAllowedTypes(AllowedTypes(display_, Loss));
    view->Refresh();
    ++index;
  }
}

void TfrmGphTableBase::btnDoneClick(TComponent*) { Close(); }

void TfrmGphTableBase::btnPrintClick(TComponent*) { Chart1->PrintWithDialog(); }

void TfrmGphTableBase::FormClose(TComponent*, TCloseAction& Action) {
  // The run's graph tables go with the display.
  tblGraph->Close();
  tables_.Drop();
  Action = caFree;
}

TfrmGphTableBase* ufMakeGraphDisplay(int Display, TComponent* AOwner, TGraphTables& Tables,
                                     const TGraphTitles& Titles, int ChartType, bool Loss) {
  // Any number outside 2 to 7 gives the single-chart form of display 1. With a null AOwner the
  // caller has to free the result.
  switch (Display) {
    case 2: return new TfrmGphTable2(AOwner, Tables, Titles, ChartType, Loss);
    case 3: return new TfrmGphTable3(AOwner, Tables, Titles, ChartType, Loss);
    case 4: return new TfrmGphTable4(AOwner, Tables, Titles, ChartType, Loss);
    case 5: return new TfrmGphTable5(AOwner, Tables, Titles, ChartType, Loss);
    case 6: return new TfrmGphTable6(AOwner, Tables, Titles, ChartType, Loss);
    case 7: return new TfrmGphTable7(AOwner, Tables, Titles, ChartType, Loss);
    default: return new TfrmGphTable(AOwner, Tables, Titles, ChartType, Loss);
  }
}

}  // namespace norvik
