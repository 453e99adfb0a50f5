/*
 * Gives both sides of the analyses the same three amount columns under different words and
 * captions, chosen by side.
 */
#include "reports/analysis/analysis_family.h"

namespace norvik {

// Both tables are function statics, built on the first call and kept, so the returned reference
// stays valid afterwards.
const std::vector<TAmountColumn>& ufSoldReturnedColumns(TClassifier Side) {
  static const std::vector<TAmountColumn> sales = {{"AmountSold", "Amount Sold"},
                                                   {"AmountReturned", "Amount Returned"},
                                                   {"ActualAmountSold", "Actual Amount Sold"}};
  static const std::vector<TAmountColumn> purchase = {{"AmountReceived", "Receiving Amt"},
                                                      {"AmountReturned", "Amount Returned"},
                                                      {"ActualAmountReceived", "Actual Receiving Amt "}};
  return Side == TClassifier::Sales ? sales : purchase;
}

}  // namespace norvik
