#include "ledger/cost_run.h"

#include "common/text_helpers.h"

namespace norvik {

TCostPeriod ufCostPeriod(int P, TDateTime CutOff) {
  if (P < 1 || P > 12) throw ECostRunRefused(kMsgWrongPeriod);
  int y = 0, m = 0, d = 0;
  DecodeDate(CutOff, y, m, d);
  // The period's month counts from the fiscal year's first month, so its year
  // is the fiscal year's and not today's.
  const TDateTime first = IncMonth(EncodeDate(y, m, 1), P - 1);
  return {first, IncMonth(first, 1) - 1};
}

TCostResult ufPeriodCost(int Method, const TCostFigures& F, int Decimals) {
  if (Method != 2 && Method != 3) throw ECostRunRefused(kMsgWrongCostingMethod);
  auto r = [Decimals](double X) { return ufRoundTo(Decimals, X); };
  const double bc = F.BeginCost;
  const double bv = r(F.BeginQty * bc);
  const double inflowQty = F.In + F.Adj;
  const double inflowAmt = F.InAmt + F.AdjAmt;
  TCostResult out;
  out.EndQty = F.BeginQty + inflowQty - F.Out;
  const double eq = out.EndQty;
  if (F.Out == 0) {
    out.AvgCost = bc;
    out.EndCost = eq != 0 ? r((bv + inflowAmt) / eq) : bc;
  } else if (F.Out > 0) {
    const double u = inflowQty != 0 ? r(inflowAmt / inflowQty) : bc;
    const double mixed = eq != 0 ? r((inflowAmt + (eq - inflowQty) * bc) / eq) : 0;
    if (Method == 3) {
      out.EndCost = inflowQty >= eq ? u : mixed;
    } else {
      out.EndCost = eq <= F.BeginQty ? bc : mixed;
    }
    out.AvgCost = r((bv + inflowAmt - out.EndCost * eq) / F.Out);
  } else {
    // Returns exceed sales: the units sold keep the beginning cost and the
    // ending stock is valued at the beginning value plus inflows.
    out.AvgCost = bc;
    out.EndCost = eq != 0 ? r((bv + inflowAmt - F.Out * bc) / eq) : bc;
  }
  return out;
}

}  // namespace norvik
