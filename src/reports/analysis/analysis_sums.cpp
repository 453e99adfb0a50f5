/*
 * Sorts rows into sold, returned or neither by their transaction code and keeps the sums of a
 * group. Rows enter through Add, closed groups through +=, which is what TRollUp calls to move a
 * footer's sums outward.
 */
#include "reports/analysis/analysis_sums.h"

#include <cmath>

#include "reporting/code_tables.h"

namespace norvik {

namespace {

constexpr int kReturnedSale = 2;    // CREDITMEMO
constexpr int kReturnedBuy = 3;     // DEBITMEMO
constexpr int kSold = 4;            // INVOICE
constexpr int kReceived = 5;        // RECEIVE

}  // namespace

TTranClass ufClassifyTranCode(TClassifier Side, int Code) {
  const bool sales = Side == TClassifier::Sales;
  if (Code == (sales ? kSold : kReceived)) return TTranClass::Sold;
  if (Code == (sales ? kReturnedSale : kReturnedBuy)) return TTranClass::Returned;
  return TTranClass::Other;
}

TTranClass ufClassifyTranType(TClassifier Side, std::string_view TranType) {
  return ufClassifyTranCode(Side, ufTranTypeCode(TranType));
}

void TSoldReturned::Add(TTranClass Class, Currency Amount, double Qty) {
  if (Class == TTranClass::Sold) {
    Sold += Amount;
    QtySold += Qty;
  } else if (Class == TTranClass::Returned) {
    Returned += Amount;
    QtyReturned += Qty;
  }
  Actual = Sold - Abs(Returned);
  QtyActual = QtySold - std::fabs(QtyReturned);
}

TSoldReturned& TSoldReturned::operator+=(const TSoldReturned& Other) {
  Sold += Other.Sold;
  Returned += Other.Returned;
  QtySold += Other.QtySold;
  QtyReturned += Other.QtyReturned;
  // Added, not recomputed: two groups with returns of -10 and 10 take off 20 in all, while the
  // absolute value of their summed returns would take off 0.
  Actual += Other.Actual;
  QtyActual += Other.QtyActual;
  return *this;
}

}  // namespace norvik
