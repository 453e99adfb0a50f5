#pragma once

// A small table shared by the dataset tests: ID (integer, required), NAME
// (string of 10), AMOUNT (BCD with 2 decimals), rows with ID 1..n and NAME "P<n>".

#include <memory>
#include <string>

#include "support/memory_dataset.h"

namespace norvik::test {

inline void DefinePeople(TMemoryDataSet& ds) {
  ds.FieldDefs().Add("ID", ftInteger, 0, true);
  ds.FieldDefs().Add("NAME", ftString, 10);
  ds.FieldDefs().Add("AMOUNT", ftBCD, 2);
}

inline void FillPeople(TMemoryDataSet& ds, int rows) {
  for (int i = 1; i <= rows; ++i) {
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(i);
    ds.FieldByName("NAME")->SetAsString("P" + std::to_string(i));
    ds.Post();
  }
}

inline int CurrentId(const TDataSet& ds) {
  return ds.FieldByName("ID")->AsInteger();
}

}  // namespace norvik::test
