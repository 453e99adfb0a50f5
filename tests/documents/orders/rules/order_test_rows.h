#pragma once

// The settings the order and borrowing tests run under.

#include <string>

#include "common/program_settings.h"
#include "support/document_rows.h"

namespace norvik::test {

// A company of country 24 in tax mode 1 without taxes, several warehouses
// and sequential numbers for every document kind.
inline void upOrderTestSettings() {
  TProgramSettings& s = upDocumentTestSettings();
  for (std::string* numbering : {&s.gSONo, &s.gPQNo, &s.gLendNo, &s.gRLendNo, &s.gBorrowNo, &s.gRBorrowNo}) {
    *numbering = "Sequential";
  }
}

}  // namespace norvik::test
