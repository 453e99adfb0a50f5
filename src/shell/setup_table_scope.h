#pragma once

// Opens a table for a scope and restores whether it was open; a pending edit
// is dropped at the end, also when the scope fails.

#include "engine/query/dataset/tessel_table.h"

namespace norvik {

class TSetupTableScope {
 public:
  explicit TSetupTableScope(TTesselTable& Table) : table_(Table), wasOpen_(Table.Active()) {
    if (!wasOpen_) table_.Open();
  }
  ~TSetupTableScope() {
    try {
      if (table_.State() == dsEdit || table_.State() == dsInsert) table_.Cancel();
      if (!wasOpen_) table_.Close();
    } catch (...) {
      // Closing must not hide the failure that ends the scope.
    }
  }
  TSetupTableScope(const TSetupTableScope&) = delete;
  TSetupTableScope& operator=(const TSetupTableScope&) = delete;

 private:
  TTesselTable& table_;
  bool wasOpen_;
};

}  // namespace norvik
