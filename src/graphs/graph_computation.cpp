/*
 * Keeps one process-wide map from class name to factory: registration fills or empties an entry,
 * and the maker calls the factory it finds and hands the caller a new object to own. The scope
 * class swaps an entry and puts the earlier one back.
 */
#include "graphs/graph_computation.h"

#include <map>
#include <utility>

namespace norvik {

namespace {

// Built on first use, so registrations made during static initialisation find a ready map.
std::map<std::string, TGraphComputationFactory, std::less<>>& Computations() {
  static std::map<std::string, TGraphComputationFactory, std::less<>> computations;
  return computations;
}

TGraphComputationFactory Registered(std::string_view ClassName) {
  const auto found = Computations().find(ClassName);
  return found == Computations().end() ? TGraphComputationFactory() : found->second;
}

}  // namespace

void RegisterGraphComputation(std::string_view ClassName, TGraphComputationFactory Factory) {
  if (Factory) {
    Computations()[std::string(ClassName)] = std::move(Factory);
  } else if (const auto found = Computations().find(ClassName); found != Computations().end()) {
    Computations().erase(found);
  }
}

std::unique_ptr<TGraphComputation> ufMakeGraphComputation(std::string_view ClassName) {
  const TGraphComputationFactory factory = Registered(ClassName);
  return factory ? factory() : nullptr;
}

// className_ is declared before previous_, so it is already set when Registered reads it.
TGraphComputationScope::TGraphComputationScope(std::string ClassName, TGraphComputationFactory Factory)
    : className_(std::move(ClassName)), previous_(Registered(className_)) {
  RegisterGraphComputation(className_, std::move(Factory));
}

TGraphComputationScope::~TGraphComputationScope() { RegisterGraphComputation(className_, std::move(previous_)); }

}  // namespace norvik
