#pragma once

// Balances of a customer or vendor over a period, for the receivable and
// payable details and summaries. One rule holds on both sides and in both
// kinds of report, so a period's ending balance is the next period's
// previous balance and the detail's ending balance is the summary's total:
//   - dates compare as whole days (an application stamped with a time on the
//     to-date lies in the period);
//   - every application line lowers the balance by Appl_Amt + Adj_Amt,
//     before the period and in it, whatever its transaction type;
//   - the prepayments are the payments dated up to the to-date less what
//     they have applied (as stored now).
// In the detail, a period application prints as a line "B" with its applied
// amount as payment, and a non-zero adjustment as a discount line "C";
// a line of the discount type (code 9) prints one line "B" whose discount
// is Appl_Amt + Adj_Amt.

#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/receivables/party_books.h"

namespace norvik {

// The transaction-type code whose application lines are discounts.
inline constexpr int kDiscountTranTypeCode = 9;

struct TBalancePeriod {
  TDateTime FromDate = 0;
  TDateTime ToDate = 0;
};

// From-date <= the date's day <= to-date.
bool ufInPeriod(TDateTime Date, const TBalancePeriod& Period);

struct TPreviousBalance {
  // Documents before the from-date less the applications before it.
  Currency PreviousBalance;
  // Payments up to the to-date less what they applied.
  Currency AccuPrePaid;
};
TPreviousBalance ufPreviousBalance(TPartyBooks& Books, const std::string& PartyId,
                                   const TBalancePeriod& Period);

// One line of the detail.
struct TBalanceLine {
  enum TKind : char { Document = 'A', Application = 'B', Discount = 'C' };
  TKind Kind = Document;
  TDateTime Date = 0;
  // The document number and the kind: the lines of a document sort together.
  std::string SortNo;
  std::string RefNo;
  // The document's or the application's transaction type; empty for a
  // discount line (printed as "Discount").
  std::string Type;
  Currency Charges;
  Currency Subtotal;
  Currency DiscountAmt;
  Currency Tax;
  Currency Total;
  Currency Payment;
};

// The period's lines: documents dated in it, then its application lines
// (each followed by its discount line), in table order; the report sorts them.
// Transaction types are coded by the loaded code table (ufTranTypeCode).
std::vector<TBalanceLine> ufPeriodLines(TPartyBooks& Books, const std::string& PartyId,
                                        const TBalancePeriod& Period);

// How a detail line moves the running balance: a document line by
// Total - Payment, an application or discount line by Total - Discount - Payment.
Currency ufBalanceMove(bool DocumentLine, Currency Total, Currency Discount, Currency Payment);

// One line of a summary.
struct TBalanceSummary {
  Currency PreviousBalance;
  Currency AccuPrePaid;
  // The period's documents less its applications.
  Currency Current;
  // PreviousBalance + Current - AccuPrePaid.
  Currency TotalBalance;
  bool AllZero() const {
    return PreviousBalance == Currency() && AccuPrePaid == Currency() && Current == Currency() &&
           TotalBalance == Currency();
  }
};
TBalanceSummary ufBalanceSummary(TPartyBooks& Books, const std::string& PartyId,
                                 const TBalancePeriod& Period);

}  // namespace norvik
