#pragma once

// The six yearly graphs: one calendar year month by month, twelve rows in
// calendar order whatever the fiscal year, zeros included, so that a year
// without documents still shows a chart. The graph criteria decide which
// sales reps, regions, customers, items or vendors count; the graph shows
// their joint monthly totals. The four sales graphs write gross profit and
// sales amount; the two receiving graphs the received amount, opening
// balances (BEGBAL) left out as their twin reports do.

#include <string>
#include <vector>

#include "graphs/graph_computation.h"
#include "reporting/report_utilities.h"
#include "reports/analysis/yearly_pivot.h"

namespace norvik {

struct TYearlyGraphDef {
  std::string ClassName;  // "TGraphYSC"
  std::vector<std::string> Sql;
  TYearlyPivotDef Pivot;
  bool Sales = true;  // gross profit and sales, else the received amount
};

const std::vector<TYearlyGraphDef>& ufYearlyGraphDefs();

// The month legends before translation: "Jan." ... "Dec.".
const std::vector<std::string>& ufYearlyGraphLegends();

class TYearlyGraph : public TGraphComputation {
 public:
  TYearlyGraph(const TYearlyGraphDef& Def, TCaptionTranslator Translate);
  TGraphOrder Order() const override;
  void Run(TGraphRun& Run) override;

 private:
  const TYearlyGraphDef& def_;
  TCaptionTranslator translate_;
};

// Registers the six computations by their class names; the legends go
// through Translate (an empty one keeps the English).
void upRegisterYearlyGraphs(const TCaptionTranslator& Translate);

}  // namespace norvik
