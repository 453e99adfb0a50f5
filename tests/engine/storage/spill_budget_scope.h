#pragma once

#include <cstddef>

#include "engine/storage/file_layer.h"

namespace norvik::test {

// Sets the file captures' memory budget for a scope, so that a test's small
// changes spill as a long change's do.
class TSpillBudgetScope {
 public:
  explicit TSpillBudgetScope(std::size_t Budget) : saved_(TFileCapture::SpillBudget()) {
    TFileCapture::SetSpillBudget(Budget);
  }
  ~TSpillBudgetScope() { TFileCapture::SetSpillBudget(saved_); }
  TSpillBudgetScope(const TSpillBudgetScope&) = delete;
  TSpillBudgetScope& operator=(const TSpillBudgetScope&) = delete;

 private:
  std::size_t saved_;
};

}  // namespace norvik::test
