#pragma once

// The period summary statement of one customer: the balance brought forward
// from before the period, the customer's documents of the period line by
// line, and the reconciliation from the previous balance to the total:
//   Total = PreviousBalance - AccuPrePaid + Subtotal + Return + Tax
//           - ApplyAmt - Discount - PayDisc
// where the previous balance is the documents dated before the from-date
// less the applications (applied and adjusted) dated before it, the
// prepayments are the receipts up to the to-date less what they applied
// (as stored), and the other amounts are the period's. Dates compare as
// whole days; later documents and applications are left out.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/receivables/party_books.h"
#include "reports/statements/open_item_statement.h"

namespace norvik {

// The customer's balance row.
struct TSummaryBalance {
  Currency PreviousBalance;
  Currency AccuPrePaid;
  Currency Subtotal;
  Currency Return;
  Currency Tax;
  Currency Discount;
  Currency ApplyAmt;
  Currency PayDisc;
  Currency Total;
  bool operator==(const TSummaryBalance&) const = default;
};

// One document of the period.
struct TSummaryLine {
  TDateTime Date = 0;
  std::string CustName;
  std::string Type;
  // The document number followed by "A".
  std::string RefNo;
  Currency SubTotal;
  Currency Tax;
  Currency Discount;
  Currency Total;
};

struct TSummaryStatement {
  TSummaryBalance Balance;
  std::vector<TSummaryLine> Lines;
};

// TaxDecimals: the printed amount decimals each document's tax is rounded to.
TSummaryStatement ufSummaryStatement(TPartyBooks& Books, const std::string& CustId,
                                     const TStatementPeriod& Period, int TaxDecimals);

// The type prefix of a printed reference, from the translated type name:
// its characters 1 to 4 when it is 6 long, 5 to 8 when it is 8 long, else
// its first 2 ("BEGBAL" "BEGB", "CREDITMEMO" "CR", "INVOICE" "IN").
std::string ufSummaryRefPrefix(std::string_view TypeText);

}  // namespace norvik
