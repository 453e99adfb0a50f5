#pragma once

// The payment/adjustment summaries and the payments by method.
//
// A summary splits each day's payments per vendor or customer into cash,
// check, discount, others and total. TPaymentSums keeps the running sums:
// one value per column for the current party within the current date, one
// for the current date. A payment adds its cash and check amounts; by the
// code of its transaction type it adds its paid amount to Discount (code 9),
// its adjustment to Discount (code 6; the receivable summary only a positive
// one) or its paid amount to Others (any other code, beside its cash and
// check amounts). The party's total is the sum of its four columns.
//
// The receivable summary orders by date, name and customer id and breaks
// its party lines on the id, so two customers of one name keep two lines.
//
// The payments by method list the payments of the period, both days
// included, grouped by their pay-by name.

#include <array>
#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

inline constexpr int kPaymentTranTypeCode = 6;
inline constexpr int kDiscountPaymentTranTypeCode = 9;

enum TPaymentSumColumn { psCash, psCheck, psDiscount, psOthers, psTotal, psColumnCount };

struct TPaymentAmounts {
  Currency Cash;
  Currency Check;
  Currency Adjustment;
  Currency Paid;
  int TranTypeCode = 0;
};

class TPaymentSums {
 public:
  // Receivable: code 6 counts only a positive adjustment.
  explicit TPaymentSums(bool Receivable) : receivable_(Receivable) {}

  void Add(const TPaymentAmounts& Payment);
  // After a party line: its sums go to the date's and start again.
  void PartyDone();
  // After a date line: the date's sums start again.
  void DateDone();
  void Reset();

  Currency Party(TPaymentSumColumn Column) const { return party_[Column]; }
  Currency Date(TPaymentSumColumn Column) const { return date_[Column]; }

 private:
  bool receivable_;
  std::array<Currency, psColumnCount> party_{};
  std::array<Currency, psColumnCount> date_{};
};

// The summary queries, one SQL line per item.
std::vector<std::string> ufPaymentSummarySQL(bool Payable);
// The field the party lines break on.
const char* ufPaymentSummaryPartyField(bool Payable);
// The by-method queries.
std::vector<std::string> ufPaymentMethodSQL(bool Payable);
// The period filter of the by-method lists: Paid_Date from From to To, both
// days included, dates written year-month-day.
std::string ufPaymentMethodFilter(TDateTime From, TDateTime To);

}  // namespace norvik
