/*
 * Computes one customer's period summary in a single pass each over receipts, documents and
 * applications, then derives the previous balance and the total. ufSummaryRefPrefix shortens a
 * type text for the reference column.
 */
#include "reports/statements/summary_statement.h"

#include "common/money.h"

namespace norvik {

TSummaryStatement ufSummaryStatement(TPartyBooks& Books, const std::string& CustId,
                                     const TStatementPeriod& Period, int TaxDecimals) {
  TSummaryStatement out;
  TSummaryBalance& b = out.Balance;
  const TDateTime from = ufWholeDay(Period.FromDate);
  const TDateTime to = ufWholeDay(Period.ToDate);
  for (const TPartyPayment& receipt : Books.Payments(CustId)) {
    // Has no lower bound: unapplied money from before the period counts here, and is not part of
    // PreviousBalance.
    if (ufWholeDay(receipt.Date) <= to) b.AccuPrePaid += receipt.Paid - receipt.Applied;
  }
  Currency previousDocuments;
  for (const TPartyDocument& document : Books.Documents(CustId)) {
    const TDateTime day = ufWholeDay(document.Date);
    if (day < from) {
      previousDocuments += document.Total;
      continue;
    }
    if (day > to) continue;
    if (document.Subtotal >= Currency()) {
      b.Subtotal += document.Subtotal;
    } else {
      // Returns stay negative, which is why the total adds them.
      b.Return += document.Subtotal;
    }
    const Currency discount = document.Discount - document.Charges;
    // Rounded before it is summed, so the printed tax amounts add up to the footer's tax.
    const Currency tax = ufRoundTo(TaxDecimals, document.Tax);
    b.Discount += discount;
    b.Tax += tax;
    out.Lines.push_back({document.Date, document.PartyName, document.TranType, document.InvoNo + "A",
                         document.Subtotal, tax, discount, document.Total});
  }
  Currency previousApplications;
  for (const TPartyApplication& line : Books.Applications(CustId)) {
    const TDateTime day = ufWholeDay(line.TranDate);
    if (day < from) {
      previousApplications += line.Adjusted + line.Applied;
    } else if (day <= to) {
      b.ApplyAmt += line.Applied;
      b.PayDisc += line.Adjusted;
    }
  }
  b.PreviousBalance = previousDocuments - previousApplications;
  // For example 100 - 10 + 200 + (-30) + 17 - 50 - 5 - 2 = 220.
  b.Total = b.PreviousBalance - b.AccuPrePaid + b.Subtotal + b.Return + b.Tax - b.ApplyAmt -
            b.Discount - b.PayDisc;
  return out;
}

std::string ufSummaryRefPrefix(std::string_view TypeText) {
  // Goes by length alone: "INVOICE" has seven characters and gives "IN". An empty text gives an
  // empty prefix.
  if (TypeText.size() == 6) return std::string(TypeText.substr(0, 4));
  if (TypeText.size() == 8) return std::string(TypeText.substr(4, 4));
  return std::string(TypeText.substr(0, 2));
}

}  // namespace norvik
