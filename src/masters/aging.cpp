/*
 * Sorts a party's open document balances into age buckets and sums what its payments leave
 * unapplied. ufPartyAging visits each document once, turns its dates into an age and adds the
 * balance to one bucket, then takes the unapplied sum from the payments table. An empty Id gives
 * all zeros without reading a table.
 */
#include "masters/aging.h"

#include <cmath>

#include "platform/data/field.h"

namespace norvik {

int ufDocumentAge(TDateTime Today, TDateTime DueDate, TDateTime DocDate, TCountry Country) {
  const TDateTime from = Country == kCountryTaiwan || DueDate == 0 ? DocDate : DueDate;
  // Whole days: a time of day on either side does not move the bucket.
  return static_cast<int>(std::floor(Today) - std::floor(from));
}

void upAddToAging(TAgingFigures& Figures, int Age, Currency Balance) {
  // Tested from the oldest down, so each limit needs only its lower end: 90 falls to the second
  // test.
  if (Age >= 91) {
    Figures.Over90 += Balance;
  } else if (Age >= 61) {
    Figures.Days61To90 += Balance;
  } else if (Age >= 31) {
    Figures.Days31To60 += Balance;
  } else if (Age >= 1) {
    Figures.Days1To30 += Balance;
  } else {
    Figures.Current += Balance;
  }
}

TAgingFigures ufPartyAging(const TPartyTables& Side, const std::string& Id, TDateTime Today, TCountry Country) {
  TAgingFigures figures;
  if (Id.empty()) return figures;
  upForPartyRows(Side.Documents, Side.DateIndex, Id, [&](TCTable& Doc) {
    const int age = ufDocumentAge(Today, Doc.FieldByName("DUE_DATE")->AsDateTime(),
                                  Doc.FieldByName(Side.DocDateField)->AsDateTime(), Country);
    upAddToAging(figures, age, Doc.FieldByName("BALANCE")->AsCurrency());
    return true;
  });
  figures.Unapplied = ufUnappliedPayments(Side, Id);
  return figures;
}

Currency ufUnappliedPayments(const TPartyTables& Side, const std::string& Id) {
  Currency sum;
  if (Id.empty()) return sum;
  upForPartyRows(Side.Payments, Side.DateIndex, Id, [&](TCTable& Payment) {
    sum += Payment.FieldByName("PAID_AMT")->AsCurrency() - Payment.FieldByName("APPLIED")->AsCurrency();
    return true;
  });
  return sum;
}

}  // namespace norvik
