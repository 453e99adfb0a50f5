#pragma once

// A variable set to a value for a scope and given its old value back on every
// exit, also when an event handler raises in between.

#include <utility>

namespace norvik {

template <class T>
class TSavedValue {
 public:
  TSavedValue(T& variable, T value) : variable_(variable), saved_(std::exchange(variable, value)) {}
  ~TSavedValue() { variable_ = saved_; }
  TSavedValue(const TSavedValue&) = delete;
  TSavedValue& operator=(const TSavedValue&) = delete;

 private:
  T& variable_;
  T saved_;
};

}  // namespace norvik
