/*
 * Computes the first day of a fiscal year; with start 4, February 2024 gives 2023-04-01.
 */
#include "common/fiscal_year.h"

namespace norvik {

TDateTime ufFiscalYearStart(TDateTime Day, int StartingMonth) {
  const int start = StartingMonth >= 1 && StartingMonth <= 12 ? StartingMonth : 1;
  int y = 0, m = 0, d = 0;
  DecodeDate(Day, y, m, d);
  return EncodeDate(m < start ? y - 1 : y, start, 1);
}

}  // namespace norvik
