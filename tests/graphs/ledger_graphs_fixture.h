#pragma once

// Runs a registered graph computation on fresh graph tables of its display
// and reads back what it wrote; sets a graph's named criterion value.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "graphs/graph_computation.h"
#include "graphs/graph_dispatch.h"
#include "graphs/graph_tables.h"
#include "platform/data/field.h"
#include "reporting/criteria_store.h"
#include "reporting/rules/report_rows.h"

namespace norvik::test {

// The rows a graph computation wrote, table by table, in the order written.
struct TComputedGraph {
  using TRow = std::pair<std::string, std::vector<double>>;
  std::vector<std::vector<TRow>> Tables;
  std::vector<std::string> Names;
  bool Loss = false;
};

// Runs the registered computation of the key on fresh graph tables and
// reads them back; the tables are gone afterwards.
inline TComputedGraph ComputeGraph(const std::string& Key, bool ByValue = false) {
  const TGraphDispatchRow* row = ufFindGraph(Key);
  EXPECT_NE(row, nullptr) << Key;
  TComputedGraph result;
  if (row == nullptr) return result;
  auto computation = ufMakeGraphComputation(row->Computation);
  EXPECT_NE(computation, nullptr) << row->Computation;
  if (computation == nullptr) return result;
  TGraphTables tables(row->Display, computation->Order());
  TGraphRun run;
  run.Key = Key;
  run.Tables = &tables;
  computation->Run(run);
  result.Loss = run.Loss;
  result.Names = tables.Names();
  const TGraphTableFormat format = ufGraphTableFormat(row->Display);
  for (std::size_t i = 0; i < tables.Names().size(); ++i) {
    TCTable table(nullptr);
    tables.Bind(table, i, ByValue ? "byValue" : "");
    table.Open();
    std::vector<TComputedGraph::TRow> rows;
    for (table.First(); !table.Eof(); table.Next()) {
      std::vector<double> values;
      for (int v = 0; v < format.ValueCount; ++v) {
        values.push_back(table.FieldByName(v == 0 ? "GraphValue" : "GraphValue" + std::to_string(v + 1))->AsFloat());
      }
      rows.emplace_back(table.FieldByName("Legend")->AsString(), values);
    }
    result.Tables.push_back(rows);
  }
  return result;
}

inline void SetGraphValue(const std::string& Key, const std::string& ValueName, const std::string& Value) {
  SetReportValue(Key, ValueName, Value, kGraphTable);
}

}  // namespace norvik::test

namespace norvik::test {

// Work tables ("tmp" names) live in the id database.
inline bool TableExistsInCompany(const std::string& Name) {
  TCTable table(nullptr);
  table.SetDatabaseName(kIdDatabaseName);
  table.SetTableName(Name);
  return table.Exists();
}

}  // namespace norvik::test
