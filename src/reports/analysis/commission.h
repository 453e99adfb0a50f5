#pragma once

// The commission report's figures, without Qt.
//   - The fill: the invoices of the period (both days included), walked in
//     the order of their table's index, each with its sales rep (empty when
//     the invoice names none or a missing one) and the currency and rate pair
//     of its first line (empty and 0 without lines), one work row each; the
//     rep's number goes into SALE_NO, SALE_NO1 and SALE_NO2 so that each of
//     the three sort indexes groups by rep.
//   - A row's commission: (Subtotal - Disc_Amt) x Comm_Rate / 100 to four
//     decimals. The printed amount is converted into the home currency
//     (amount x Rate_Fr / Rate_To, four decimals) when the report converts
//     and several currencies are in use; the amount added to the totals is
//     converted whenever several currencies are in use, so totals are always
//     in the home currency. A rate pair that cannot convert leaves the amount.

#include <string>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

class TDataSet;

struct TCommissionRule {
  bool MultipleCurrency = false;
  bool Convert = true;  // the CURRENCY criterion is not "N"
};

struct TCommission {
  Currency Sales;    // Subtotal - Disc_Amt
  Currency Printed;  // the commission on the line
  Currency Counted;  // the commission added to the rep's and the report's sums
};

TCommission ufCommission(Currency SubTotal, Currency DiscAmt, double CommRate, double RateFr, double RateTo,
                         const TCommissionRule& Rule);

// Fills Work from the invoice headers (filtered to invoices by the caller);
// Lines and Reps follow the current header (detail tables) or are searched
// by the caller's links. Each header dated From..To gives one row.
void upFillCommission(TDataSet& Invoices, TDataSet& Lines, TDataSet& Reps, TDataSet& Work, TDateTime From,
                      TDateTime To);

}  // namespace norvik
