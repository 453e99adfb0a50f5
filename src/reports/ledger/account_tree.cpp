/*
 * Finds where a summary account's subtree ends in the chart and writes the text condition
 * selecting the accounts inside it.
 */
#include "reports/ledger/account_tree.h"

#include <vector>

#include "engine/query/dataset/tessel_table.h"
#include "platform/core/variant.h"
#include "platform/data/field.h"
#include "reports/common/report_filters.h"

namespace norvik {

bool SearchRange(TTesselTable& Chart, std::string_view AcctNo, int Level, std::string& Bound) {
  Bound.clear();
  bool found = false;
  TField* level = Chart.FieldByName("ACCT_LEVE");
  // Steps on before the first test, because the starting account is itself of level Level and
  // would end the search at once.
  for (Chart.Next(); !Chart.Eof(); Chart.Next()) {
    if (level->AsInteger() <= Level) {
      Bound = Chart.FieldByName("ACCT_NO")->AsString();
      found = true;
      break;
    }
  }
  // FindKey looks AcctNo up in the active index, so this one must be set first.
  if (Chart.IndexName() != "byACCT_NO") Chart.SetIndexName("byACCT_NO");
  Chart.FindKey({Variant(std::string(AcctNo))});
  return found;
}

std::string ufSubtreeCondition(std::string_view Field, std::string_view AcctNo, bool HasBound,
                               std::string_view Bound) {
  const std::string above = ufFieldCondition(Field, ">", AcctNo);
  if (!HasBound) return above;
  return ufJoinConditions({ufFieldCondition(Field, "<", Bound), above});
}

}  // namespace norvik
