#include "engine/storage/expr/sql_functions.h"

#include "engine/storage/expr/exp_token.h"

namespace norvik {

namespace {

bool SameWord(std::string_view A, std::string_view Upper) {
  if (A.size() != Upper.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    const char C = A[I] >= 'a' && A[I] <= 'z' ? static_cast<char>(A[I] - 32) : A[I];
    if (C != Upper[I]) return false;
  }
  return true;
}

}  // namespace

std::uint8_t AggregateCode(std::string_view Name) {
  if (SameWord(Name, "SUM")) return kOpSum;
  if (SameWord(Name, "COUNT")) return kOpCount;
  if (SameWord(Name, "MIN")) return kOpMin;
  if (SameWord(Name, "MAX")) return kOpMax;
  if (SameWord(Name, "AVG")) return kOpAvg;
  return 0;
}

}  // namespace norvik
