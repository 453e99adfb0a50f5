#pragma once

// The periodic cost run (costing methods 2 and 3). For one period (a month
// of the open fiscal year) it computes per item the unit cost of the goods
// sold in the period and the unit cost and quantity of the stock at its end,
// from the receiving lines, the invoice lines and the stock movements; the
// update writes the costs into the period's invoice lines (posted invoices
// are flagged for reposting), the cost totals of the unposted invoice
// headers and the items' ending cost and quantity, which the next period's
// run starts from, and advances the period counter. The update runs in one
// transaction under the company's run lock.

#include <stdexcept>
#include <string>
#include <vector>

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

// ---- The run over the company's tables ----

// The settings row of the period counter.
inline constexpr const char* kCostRunPeriodRow = "CurrentPeriod";

// The first day of the open fiscal year: the GL cut-off date once the books
// have one (it lies on or before Today); before that, the first day of the
// fiscal year (its starting month from the settings) that holds Today.
TDateTime ufOpenFiscalYearStart(TDateTime Today);

// The period counter: the period the next run is for (1 when the row is
// missing or holds no number) and whether the row holds a period 1..12, in
// which case the run follows it and the user does not choose.
struct TCostRunCounter {
  int Period = 1;
  bool Stored = false;
};
TCostRunCounter ufCostRunCounter();

// One item's figures of the period, in home currency.
struct TCostRow {
  std::string InventId;
  std::string PartNo;
  bool Assembly = false;
  // Quantity before the period from the movements.
  double Begin = 0;
  TCostFigures Figures;
  TCostResult Result;
};

// Reads every item's figures for the days of Period and computes its costs
// by costing method Method, unit costs rounded to Decimals:
//   - receiving lines add their quantity and converted amount, invoice lines
//     their quantity sold (before the period: their cost of sales), stock
//     movements their quantity and value (receipts at their unit price,
//     other movements at their cost; transfers change no total and count
//     nothing);
//   - the beginning is the item's stored ending quantity and cost, or when
//     it has none what the movements before the period leave;
//   - the assemblies sold count as sold components, and an assembly costs
//     the sum of its components' costs.
// A method other than 2 or 3 is refused (ECostRunRefused) before anything
// is read.
std::vector<TCostRow> ufCalculateCost(int Method, const TCostPeriod& Days, int Decimals);

// What an update wrote.
struct TCostUpdateResult {
  int LinesCosted = 0;   // invoice lines whose unit cost changed
  int Reposted = 0;      // posted invoices flagged "2"
  int HeadersTotalled = 0;
  int ItemsUpdated = 0;
};

// Writes the figures of a calculation of period P (Days): the unit cost of
// the item's invoice lines dated in the period (its cost of sales) and of
// the lines dated before it but entered in it (its beginning cost), each
// converted into the line's currency; a posted invoice whose line costs
// change is flagged "2" so that posting writes its journal again; the cost
// total of every unposted or flagged invoice; the items' ending cost and
// quantity; and the period counter moves to the next period. All in one
// transaction under the company's run lock: ECompanyRunLocked when another
// run holds it, and any failure leaves every table as it was.
TCostUpdateResult ufUpdateCost(const std::vector<TCostRow>& Rows, const TCostPeriod& Days, int P);

// Test hook: called inside the update's transaction after everything is written.
extern void (*gCostRunAfterUpdateHook)();

}  // namespace norvik
