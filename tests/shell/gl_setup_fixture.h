#pragma once

// Reading a company's chart of accounts in the wizard's tests.

#include <set>
#include <string>

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"

namespace norvik::test {

// The account numbers of every row, opening the table when closed.
inline std::set<std::string> ChartAccountNumbers(TCTable& Chart) {
  std::set<std::string> accounts;
  if (!Chart.Active()) Chart.Open();
  for (Chart.First(); !Chart.Eof(); Chart.Next()) {
    accounts.insert(Chart.FieldByName("ACCT_NO")->AsString());
  }
  return accounts;
}

}  // namespace norvik::test
