#pragma once

// The ledger and profit graphs: income and expense by month and by period,
// budget against actual expense, net worth by period and the month-to-date
// profit and loss. Each reads the journal lines, budgets or document lines
// and writes the rows of its display's graph table(s).
//
// Also the few steps every graph computation shares: a query over the
// company's tables with the graph's criteria spliced in, and a writer that
// appends rows to one of the run's graph tables.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "graphs/graph_computation.h"
#include "reporting/scope_values.h"

namespace norvik {

// ---- Shared by the graph computations ------------------------------------------------

// An open query over the company's tables from its SQL lines; with
// SpliceCriteria the graph's criteria filter (by its key) is added to the
// WHERE first.
std::unique_ptr<TTesselQuery> ufOpenGraphQuery(std::string_view Key, const std::vector<std::string>& Lines,
                                               bool SpliceCriteria);

// Appends rows to one graph table of the run; the table stays open while
// the writer lives.
class TGraphWriter {
 public:
  TGraphWriter(const TGraphRun& Run, std::size_t Index = 0);
  void Add(const std::string& Legend, const std::vector<double>& Values);
  TCTable& Table() { return table_; }

 private:
  TCTable table_{nullptr};
};

// Keeps the first N rows of the run's main table in its "byValue" order and
// deletes the rest (all of them for N = 0).
void upKeepFirstGraphRows(const TGraphRun& Run, int N);

// A translator that keeps the English texts.
TTranslateText ufKeepEnglish();

// ---- The ledger graphs ----------------------------------------------------------------

// "Period" followed by the period number, translated: Period1 .. Period12.
std::string ufGraphPeriodLegend(int Period, const TTranslateText& Translate);

// Registers TGraphIEbyM, TGraphBAbyM, TGraphNWbyM, TGraphPLoss and
// TGraphIEbyP; their legends go through Translate.
void upRegisterLedgerGraphs(const TTranslateText& Translate);

}  // namespace norvik
