#pragma once

// The last-statement date of a customer (CUSTOMER.DB STAT_DATE), stamped
// once a customer's statement has gone to a printer or a PDF file. The row
// may be held by another workstation: each try edits and posts the row; a
// failed try cancels its edit and waits a little longer than the one before
// (up to a cap) before the next, and the tries end after a count or a time
// budget, whichever comes first. A customer that could not be stamped keeps
// no pending edit; the caller tells the user and goes on.

#include <string>
#include <vector>

#include "platform/core/date_time.h"

namespace norvik {

struct TStampRetry {
  int Tries = 100;
  int FirstWaitMs = 10;
  int MaxWaitMs = 200;
  // Waiting and trying end after this long, even with tries left.
  int BudgetMs = 10000;
};

// Stamps Today into STAT_DATE of each customer, in order. Returns the ids of
// the customers whose row could not be stamped.
std::vector<std::string> ufStampStatementDates(const std::vector<std::string>& CustIds,
                                               TDateTime Today, const TStampRetry& Retry);

}  // namespace norvik
