/*
 * Holds the selection and date rules of the open-item lists apart from any form or data set. The
 * functions keep no state: they return SQL lines, a field name, an age or a filter text, and the
 * report form applies them.
 */
#include "reports/receivables/open_items.h"

#include <cmath>

#include "reports/common/report_filters.h"

namespace norvik {

std::vector<std::string> ufOpenItemsSQL(TPartyKind Kind) {
  if (Kind == TPartyKind::Customer) {
    // The test is "<> 0" and not "> 0", so credit memos with a negative balance stay in the
    // customer list.
    return {"Select invohd.Invo_Date, invohd.Invo_No, invohd.Term, invohd.Po_No, invohd.Total, invohd.Due_Date, ",
            "invohd.Balance, customer.Cust_No, customer.Cust_Name, customer.Cust_ID ",
            "From Invohd , Customer ",
            "Where ( customer.Cust_ID = invohd.Cust_ID ) and ( invohd.Balance <> 0 )",
            "Order By customer.Cust_Name, customer.Cust_ID, invohd.Invo_Date, invohd.Invo_No "};
  }
  // Debit memos carry negative balances and are not listed.
  return {"Select recehd.Vend_Name, recehd.Rece_Date, recehd.Rece_No, ",
          "recehd.Term, recehd.Total, recehd.Balance, recehd.Due_Date, vendor.Vend_No, recehd.Invo_No, "
          "vendor.Vend_ID ",
          "From Recehd , Vendor ",
          "Where ( recehd.Vend_ID = vendor.Vend_ID) and ( recehd.Balance > 0 )",
          "Order By recehd.Vend_Name, vendor.Vend_ID, recehd.Rece_Date, recehd.Rece_No"};
}

const char* ufOpenItemsGroupField(TPartyKind Kind) {
  return Kind == TPartyKind::Customer ? "Cust_ID" : "Vend_ID";
}

std::int64_t ufOpenItemAge(TDateTime Today, TDateTime DocumentDate, TDateTime DueDate,
                           bool FromDocumentDate) {
  // A due date of 0 counts as empty.
  const TDateTime basis = FromDocumentDate || DueDate <= 0 ? DocumentDate : DueDate;
  // Both sides lose their time of day before the subtraction: today 45000.6 and a due date of
  // 44990 give 10, a due date of 45005 gives -5.
  return static_cast<std::int64_t>(std::floor(Today) - std::floor(basis));
}

std::string ufDueByTodayFilter(TDateTime Today) {
  return ufDateCondition("Due_Date", "<=", Today);
}

}  // namespace norvik
