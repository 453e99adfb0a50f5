#pragma once

// The Aging page's figures of a customer or vendor: the open balances of its
// documents by age, and what its receipts or payments hold unapplied. A
// document's age is counted in whole days from its due date (from its
// document date in Taiwan); one without a due date ages from its document
// date.

#include <string>

#include "common/locale.h"
#include "masters/party_tables.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

struct TAgingFigures {
  Currency Current;    // age 0 or less: not yet overdue
  Currency Days1To30;
  Currency Days31To60;
  Currency Days61To90;
  Currency Over90;     // 91 days and more
  Currency Unapplied;  // receipts or payments not applied to documents
};

// The age in days of a document on Today: from its due date, or from its
// document date in Taiwan or when it has no due date (0: none).
int ufDocumentAge(TDateTime Today, TDateTime DueDate, TDateTime DocDate, TCountry Country);
// Adds Balance to the bucket of Age.
void upAddToAging(TAgingFigures& Figures, int Age, Currency Balance);

// The figures of the party Id from the company tables of its side.
TAgingFigures ufPartyAging(const TPartyTables& Side, const std::string& Id, TDateTime Today, TCountry Country);
// The sum of PAID_AMT - APPLIED over the party's receipts or payments.
Currency ufUnappliedPayments(const TPartyTables& Side, const std::string& Id);

}  // namespace norvik
