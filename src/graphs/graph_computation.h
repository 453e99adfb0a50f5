#pragma once

// A graph's computation: reads the company's tables and the graph's criteria
// (through the graph readers, by the graph key) and appends its rows to the
// graph table(s) the Preview made for this run. It shows no window; the
// Preview makes it, runs it once and releases it. Each computation registers
// under its class name, the name the dispatch table gives.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "graphs/graph_tables.h"

namespace norvik {

struct TGraphRun {
  std::string Key;              // the graph key: its criteria rows
  const TGraphTables* Tables = nullptr;
  bool Loss = false;            // set by the income and expense by period graph
};

class TGraphComputation {
 public:
  virtual ~TGraphComputation() = default;
  // The order of the "byValue" index of its table(s).
  virtual TGraphOrder Order() const { return TGraphOrder::ValueDescending; }
  virtual void Run(TGraphRun& Run) = 0;
};

using TGraphComputationFactory = std::function<std::unique_ptr<TGraphComputation>()>;
// Registers (an empty factory removes) the computation of a class name.
void RegisterGraphComputation(std::string_view ClassName, TGraphComputationFactory Factory);
// A new computation of the class, or nullptr when none is registered.
std::unique_ptr<TGraphComputation> ufMakeGraphComputation(std::string_view ClassName);

// Registers a computation for its lifetime and puts back the one before.
class TGraphComputationScope {
 public:
  TGraphComputationScope(std::string ClassName, TGraphComputationFactory Factory);
  ~TGraphComputationScope();
  TGraphComputationScope(const TGraphComputationScope&) = delete;
  TGraphComputationScope& operator=(const TGraphComputationScope&) = delete;

 private:
  std::string className_;
  TGraphComputationFactory previous_;
};

}  // namespace norvik
