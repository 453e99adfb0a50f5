/*
 * Holds the column sums of the payment summaries and the query texts of both report kinds. Amounts
 * enter through Add into the party's sums and reach the date's only through PartyDone, which
 * therefore has to precede the reading of a date's sums and DateDone.
 */
#include "reports/payments/payment_summaries.h"

#include "reports/common/report_filters.h"

namespace norvik {

void TPaymentSums::Add(const TPaymentAmounts& Payment) {
  party_[psCash] += Payment.Cash;
  party_[psCheck] += Payment.Check;
  if (Payment.TranTypeCode == kDiscountPaymentTranTypeCode) {
    party_[psDiscount] += Payment.Paid;
  } else if (Payment.TranTypeCode == kPaymentTranTypeCode) {
    // A receivable adjustment of -5 is left out, while the payable side adds it and lowers
    // Discount.
    if (!receivable_ || Payment.Adjustment > Currency()) party_[psDiscount] += Payment.Adjustment;
  } else {
    party_[psOthers] += Payment.Paid;
  }
  // Worked out anew from the four columns: cash 100 with an adjustment of 5 under code 6 totals
  // 105.
  party_[psTotal] = party_[psCash] + party_[psCheck] + party_[psDiscount] + party_[psOthers];
}

void TPaymentSums::PartyDone() {
  for (int column = 0; column < psColumnCount; ++column) {
    date_[column] += party_[column];
    party_[column] = Currency();
  }
}

void TPaymentSums::DateDone() { date_.fill(Currency()); }

void TPaymentSums::Reset() {
  party_.fill(Currency());
  date_.fill(Currency());
}

std::vector<std::string> ufPaymentSummarySQL(bool Payable) {
  if (Payable) {
    return {"Select Paid_Date, Vend_Name, Vend_ID, Cash_Amt, ", "Paid_Amt, Tran_Type, Check_Amt,  Adj_Amt",
            "From Apphd", "Order by Paid_Date, Vend_ID"};
  }
  // The sort must keep one customer's payments of a date together, or the break on Cust_ID would
  // split them.
  return {"Select Paid_Date, Cust_Name, Cust_ID, Cash_Amt, ", "Paid_Amt, Tran_Type, Check_Amt,  Adj_Amt",
          "From Arphd", "Order by Paid_Date, Cust_Name, Cust_ID"};
}

const char* ufPaymentSummaryPartyField(bool Payable) { return Payable ? "Vend_ID" : "Cust_ID"; }

std::vector<std::string> ufPaymentMethodSQL(bool Payable) {
  if (Payable) {
    return {"Select Paid_Type, Paid_Date, Vend_Name, Ref_No, Apphd_ID, Paid_Amt, ", "Note, Bank_No",
            "From Apphd", "Order by Paid_Type, Paid_Date"};
  }
  return {"Select Paid_Type, Paid_Date, Cust_Name, Ref_No, Arphd_ID, Paid_Amt, ", "Note, Bank_No",
          "From Arphd", "Order by Paid_Type, Paid_Date"};
}

std::string ufPaymentMethodFilter(TDateTime From, TDateTime To) {
  return ufPeriodCondition("Paid_Date", From, To);
}

}  // namespace norvik
