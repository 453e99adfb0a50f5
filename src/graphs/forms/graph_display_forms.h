#pragma once

// The seven graph display forms: each reads its run's graph table(s) into a
// chart model (series, category labels, value-axis bounds), shows it with
// the titles and chart type the Preview hands it, and deletes the run's
// graph tables when it closes. They are shown modally by the Preview.

#include <array>
#include <string>
#include <vector>

#include "platform/ui/form.h"

namespace norvik {

class TButton;
class TChartModel;
class TChartView;
class TCTable;
class TGraphTables;
class TPanel;

struct TGraphTitles {
  std::string Top;
  std::string Bottom;
  std::string Left;
};

// Fills a chart from one graph table of a display (Chart 0, or 1 for the
// lower chart of display 2): the series and their legends, a point per row
// in the display's order with its legend, and the value-axis bounds. A table
// without rows gives one point 0 with an empty legend.
void upLoadGraphChart(int Display, int ChartIndex, TCTable& Table, TChartModel& Chart);
// The series legends of a display, before translation.
std::vector<std::string> ufGraphSeriesLegends(int Display);

class TfrmGphTableBase : public TForm {
 public:
  // Reads the tables of the run; the chart type is the setup window's code
  // (displays 1, 3, 4, 5, 7) and Loss the income and expense graph's flag.
  TfrmGphTableBase(TComponent* AOwner, int Display, TGraphTables& Tables, const TGraphTitles& Titles,
                   int ChartType, bool Loss);
  ~TfrmGphTableBase() override;

  int Display() const { return display_; }
  TChartView* Chart1 = nullptr;
  TChartView* Chart2 = nullptr;  // display 2's lower chart
  TPanel* pnlChart1 = nullptr;
  TPanel* pnlChart2 = nullptr;
  TPanel* pnlButtons = nullptr;
  TButton* btnDone = nullptr;
  TButton* btnPrint = nullptr;
  TCTable* tblGraph = nullptr;

  void btnDoneClick(TComponent* Sender);
  void btnPrintClick(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);

 private:
  void LoadCharts(int ChartType, bool Loss);

  int display_;
  TGraphTables& tables_;
  TGraphTitles titles_;
};

#define NORVIK_GRAPH_DISPLAY(Name, Number)                                                              \
  class Name : public TfrmGphTableBase {                                                                \
   public:                                                                                              \
    Name(TComponent* AOwner, TGraphTables& Tables, const TGraphTitles& Titles, int ChartType, bool Loss) \
        : TfrmGphTableBase(AOwner, Number, Tables, Titles, ChartType, Loss) {}                          \
  };
NORVIK_GRAPH_DISPLAY(TfrmGphTable, 1)
NORVIK_GRAPH_DISPLAY(TfrmGphTable2, 2)
NORVIK_GRAPH_DISPLAY(TfrmGphTable3, 3)
NORVIK_GRAPH_DISPLAY(TfrmGphTable4, 4)
NORVIK_GRAPH_DISPLAY(TfrmGphTable5, 5)
NORVIK_GRAPH_DISPLAY(TfrmGphTable6, 6)
NORVIK_GRAPH_DISPLAY(TfrmGphTable7, 7)
#undef NORVIK_GRAPH_DISPLAY

// Makes the display form of the number (1..7).
TfrmGphTableBase* ufMakeGraphDisplay(int Display, TComponent* AOwner, TGraphTables& Tables,
                                     const TGraphTitles& Titles, int ChartType, bool Loss);

}  // namespace norvik
