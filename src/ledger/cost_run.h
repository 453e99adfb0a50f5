#pragma once

// The periodic cost run's arithmetic (costing methods 2 and 3): the days of a
// period of the open fiscal year and the unit costs of one item for that
// period. The run over the company's tables builds on these.

#include <stdexcept>
#include <string>

#include "platform/core/date_time.h"

namespace norvik {

// A cost run that cannot go on; nothing was written.
class ECostRunRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kMsgWrongCostingMethod = "Wrong Costing method";
inline constexpr const char* kMsgWrongPeriod = "The period must be a number from 1 to 12.";

// The first and last day of period P (1..12) of the fiscal year that begins
// on CutOff (the first day of the open fiscal year). Refused with
// ECostRunRefused for P outside 1..12.
struct TCostPeriod {
  TDateTime First = 0;
  TDateTime Last = 0;
};
TCostPeriod ufCostPeriod(int P, TDateTime CutOff);

// One item's figures for the period, in home currency.
struct TCostFigures {
  double BeginQty = 0, BeginCost = 0;
  double In = 0, InAmt = 0;
  double Adj = 0, AdjAmt = 0;
  double Out = 0;
};
struct TCostResult {
  double AvgCost = 0;  // unit cost of the goods sold in the period
  double EndCost = 0;  // unit cost of the ending stock
  double EndQty = 0;
};

// The unit costs by costing method 2 (ending stock at the beginning cost) or
// 3 (ending stock at the period's inflow cost), rounded to Decimals. Any other
// method is refused with ECostRunRefused (kMsgWrongCostingMethod).
TCostResult ufPeriodCost(int Method, const TCostFigures& Figures, int Decimals);

}  // namespace norvik
