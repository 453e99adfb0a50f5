/*
 * Works out what a party owed before a period and how that moved within it, from the rows
 * TPartyBooks returns. ufBalanceSummary nets the documents against the applications on top of
 * ufPreviousBalance, while ufPeriodLines hands out the same period rows one by one for
 * ufBalanceMove to add up. Both ways rest on the same day comparisons, so no row counts both
 * before the period and in it.
 */
#include "reports/receivables/party_balances.h"

#include "common/money.h"
#include "common/program_settings.h"
#include "reporting/code_tables.h"

namespace norvik {

namespace {

// The strict "<" is the counterpart of the ">=" in ufInPeriod: a row dated on the from-date
// belongs to the period.
bool BeforePeriod(TDateTime Date, const TBalancePeriod& Period) {
  return ufWholeDay(Date) < ufWholeDay(Period.FromDate);
}

// No from-date applies here. A payment of 100 with 60 applied leaves 40 prepaid, however old it
// is.
Currency AccumulatedPrepaid(TPartyBooks& Books, const std::string& PartyId, const TBalancePeriod& Period) {
  Currency prepaid;
  for (const TPartyPayment& payment : Books.Payments(PartyId)) {
    if (ufWholeDay(payment.Date) <= ufWholeDay(Period.ToDate)) prepaid += payment.Paid - payment.Applied;
  }
  return prepaid;
}

}  // namespace

bool ufInPeriod(TDateTime Date, const TBalancePeriod& Period) {
  const TDateTime day = ufWholeDay(Date);
  return day >= ufWholeDay(Period.FromDate) && day <= ufWholeDay(Period.ToDate);
}

// The prepayments are returned beside the balance and not taken off it. Documents of 500 and one
// application of 200 with an adjustment of 10, all before the from-date, give 290.
TPreviousBalance ufPreviousBalance(TPartyBooks& Books, const std::string& PartyId,
                                   const TBalancePeriod& Period) {
  TPreviousBalance balance;
  balance.AccuPrePaid = AccumulatedPrepaid(Books, PartyId, Period);
  for (const TPartyDocument& document : Books.Documents(PartyId)) {
    if (BeforePeriod(document.Date, Period)) balance.PreviousBalance += document.Total;
  }
  for (const TPartyApplication& line : Books.Applications(PartyId)) {
    if (BeforePeriod(line.TranDate, Period)) balance.PreviousBalance -= line.Applied + line.Adjusted;
  }
  return balance;
}

std::vector<TBalanceLine> ufPeriodLines(TPartyBooks& Books, const std::string& PartyId,
                                        const TBalancePeriod& Period) {
  std::vector<TBalanceLine> lines;
  for (const TPartyDocument& document : Books.Documents(PartyId)) {
    if (!ufInPeriod(document.Date, Period)) continue;
    TBalanceLine line;
    line.Kind = TBalanceLine::Document;
    line.Date = document.Date;
    // The suffix puts a document ahead of its applications when the report sorts: "1001A",
    // "1001B", "1001C".
    line.SortNo = document.InvoNo + "A";
    line.RefNo = document.InvoNo;
    line.Type = document.TranType;
    line.Charges = document.Charges;
    line.Subtotal = document.Subtotal;
    line.DiscountAmt = document.Discount;
    // Only the printed tax is rounded; Total is taken as stored and not added up again.
    line.Tax = ufRoundTo(ProgramSettings().gPrintDecimals, document.Tax);
    line.Total = document.Total;
    lines.push_back(std::move(line));
  }
  for (const TPartyApplication& application : Books.Applications(PartyId)) {
    if (!ufInPeriod(application.TranDate, Period)) continue;
    const bool discount = ufTranTypeCode(application.TranType) == kDiscountTranTypeCode;
    TBalanceLine line;
    line.Kind = TBalanceLine::Application;
    line.Date = application.TranDate;
    line.SortNo = application.InvoNo + "B";
    line.RefNo = application.RefNo;
    line.Type = application.TranType;
    if (discount) {
      line.DiscountAmt = application.Applied + application.Adjusted;
    } else {
      line.Payment = application.Applied;
    }
    lines.push_back(line);
    // A discount line already holds the adjustment, so a second line would count it twice.
    // Otherwise 90 applied with 10 adjusted gives a payment line of 90 and a discount line of 10,
    // lowering the balance by 100 in all.
    if (discount || application.Adjusted == Currency()) continue;
    TBalanceLine adjustment;
    adjustment.Kind = TBalanceLine::Discount;
    adjustment.Date = application.TranDate;
    adjustment.SortNo = application.InvoNo + "C";
    adjustment.RefNo = application.RefNo;
    adjustment.DiscountAmt = application.Adjusted;
    lines.push_back(std::move(adjustment));
  }
  return lines;
}

// The discount of a document line is only shown. Taking it off would part the detail from
// ufBalanceSummary, which adds the full Total: a document of 95 with a discount of 5 moves the
// balance by 95.
Currency ufBalanceMove(bool DocumentLine, Currency Total, Currency Discount, Currency Payment) {
  return DocumentLine ? Total - Payment : Total - Discount - Payment;
}

TBalanceSummary ufBalanceSummary(TPartyBooks& Books, const std::string& PartyId,
                                 const TBalancePeriod& Period) {
  TBalanceSummary summary;
  const TPreviousBalance previous = ufPreviousBalance(Books, PartyId, Period);
  summary.PreviousBalance = previous.PreviousBalance;
  summary.AccuPrePaid = previous.AccuPrePaid;
  for (const TPartyDocument& document : Books.Documents(PartyId)) {
    if (ufInPeriod(document.Date, Period)) summary.Current += document.Total;
  }
  for (const TPartyApplication& line : Books.Applications(PartyId)) {
    if (ufInPeriod(line.TranDate, Period)) summary.Current -= line.Applied + line.Adjusted;
  }
  // Prepaid money comes off only here: 290 brought forward, 60 of movement and 40 prepaid give
  // 310.
  summary.TotalBalance = summary.PreviousBalance + summary.Current - summary.AccuPrePaid;
  return summary;
}

}  // namespace norvik
