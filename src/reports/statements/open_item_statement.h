#pragma once

// The open-item customer statement: for one customer, every receipt, credit
// memo and invoice still open at the cut-off (the period's to-date), and
// every invoice that an application dated in the period settled, each invoice
// followed by its applications up to the cut-off.
//
//   - A receipt is open by Paid_Amt - Applied as stored; a credit memo by its
//     stored Balance. Both sort before the invoices (their sort key begins
//     with a blank).
//   - An invoice is open by Total + raised - settled, where its applications
//     up to the cut-off raise (a negative Appl_Amt) or settle (a positive
//     one, with the adjustment of a code-6 application) what is owed. Its
//     amount due is that open amount whatever the sign of Total, so the
//     statement's total equals Current + Overdue.
//   - Documents of other types (beginning balances) add no line.
//   - Dates compare as whole days.
//
// The running balance adds each line's amount due; the line's open balance
// counts as Overdue when it is dated on or before the from-date, as Current
// when it lies after it, up to the to-date.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/receivables/party_books.h"

namespace norvik {

// The transaction-type code of payments that may carry a discount.
inline constexpr int kStatementPaymentCode = 6;

struct TStatementPeriod {
  TDateTime FromDate = 0;
  TDateTime ToDate = 0;
};

// One printed line; the fields of the statement work table.
struct TStatementLine {
  TDateTime Date = 0;
  std::string RefNo;
  // Sort key within the customer.
  std::string InvoNo;
  std::string TranType;
  // The invoice the line belongs to; empty for receipts and credit memos.
  std::string InvoApply;
  Currency Credit;
  Currency Debit;
  Currency AmtDue;
  Currency Balance;
};

// The customer's lines in the order they are found: receipts, credit memos,
// then each invoice and its applications. DiscountText is the description
// of the discount lines (the translated "Discount"). Transaction types are
// coded by the loaded code table (ufTranTypeCode).
std::vector<TStatementLine> ufStatementLines(TPartyBooks& Books, const std::string& CustId,
                                             const TStatementPeriod& Period,
                                             std::string_view DiscountText);

// An invoice line (as against the lines of its applications).
bool ufInvoiceLine(std::string_view TranType, std::string_view InvoApply);

// The sums of one statement while its lines print.
class TStatementSums {
 public:
  void Add(TDateTime Date, Currency AmtDue, Currency Balance, const TStatementPeriod& Period);
  void Clear() { *this = TStatementSums(); }
  // The amount due after the lines added so far.
  Currency Running() const { return running_; }
  Currency Current() const { return current_; }
  Currency Overdue() const { return overdue_; }

 private:
  Currency running_;
  Currency current_;
  Currency overdue_;
};

}  // namespace norvik
