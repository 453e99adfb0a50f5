/*
 * Turns a customer's receipts, credit memos and invoices into statement lines and sums them up.
 * ufStatementLines works out what is open on each document; for an invoice, DocumentMoves first
 * nets its applications and AddApplicationLines then lists them. The invoice line carries the
 * whole open amount, while its application lines have no amount due or balance, so nothing counts
 * twice when TStatementSums adds the lines. DocumentMoves and AddApplicationLines must keep the
 * same cut-off.
 */
#include "reports/statements/open_item_statement.h"

#include "reporting/code_tables.h"

namespace norvik {

namespace {

// Compares whole days, so a document entered in the afternoon of the to-date still falls inside
// the period.
bool OnOrBefore(TDateTime Date, TDateTime Limit) { return ufWholeDay(Date) <= ufWholeDay(Limit); }

Currency AbsMoney(Currency Value) { return Value < Currency() ? -Value : Value; }

// What the applications up to the cut-off raise and settle of a document.
struct TDocumentMoves {
  Currency Raised;
  Currency Settled;
  bool ActiveInPeriod = false;
};

// With applications of 60 plus a code-6 adjustment of 5, and another of -20, Settled is 65 and
// Raised is 20. An invoice of 100 is then open by 100 + 20 - 65 = 55.
TDocumentMoves DocumentMoves(const std::vector<TPartyApplication>& Applications,
                             const TStatementPeriod& Period) {
  TDocumentMoves moves;
  for (const TPartyApplication& line : Applications) {
    if (!OnOrBefore(line.TranDate, Period.ToDate)) continue;
    // Later dates are already skipped above, so testing the lower bound is enough to place the
    // application in the period.
    if (ufWholeDay(line.TranDate) >= ufWholeDay(Period.FromDate)) moves.ActiveInPeriod = true;
    // Adjusted counts for code-6 applications alone; on other types it is ignored.
    const bool withDiscount =
        ufTranTypeCode(line.TranType) == kStatementPaymentCode && line.Adjusted != Currency();
    if (line.Applied > Currency()) {
      moves.Settled += line.Applied;
      if (withDiscount) moves.Settled += line.Adjusted;
    } else {
      moves.Raised += -line.Applied;
      if (withDiscount) moves.Settled += line.Adjusted;
    }
  }
  return moves;
}

// Leaves AmtDue and Balance at zero, since the invoice's own line already holds the net open
// amount. InvoNo is the invoice's number, which sorts the line with its invoice.
TStatementLine ApplicationLine(const TPartyApplication& Line, std::string_view TranType) {
  TStatementLine out;
  out.Date = Line.TranDate;
  out.RefNo = Line.RefNo;
  out.InvoApply = Line.InvoNo;
  out.InvoNo = Line.InvoNo;
  out.TranType = std::string(TranType);
  return out;
}

void AddApplicationLines(std::vector<TStatementLine>& Lines,
                         const std::vector<TPartyApplication>& Applications,
                         const TStatementPeriod& Period, std::string_view DiscountText) {
  for (const TPartyApplication& line : Applications) {
    if (!OnOrBefore(line.TranDate, Period.ToDate)) continue;
    const bool payment = ufTranTypeCode(line.TranType) == kStatementPaymentCode;
    // A payment of 60 with a discount of 5 gives two credit lines: 60 under its own type and 5
    // under DiscountText.
    if (payment && line.Adjusted != Currency()) {
      if (line.Applied > Currency()) {
        TStatementLine applied = ApplicationLine(line, line.TranType);
        applied.Credit = line.Applied;
        Lines.push_back(std::move(applied));
      }
      TStatementLine discount = ApplicationLine(line, DiscountText);
      discount.Credit = line.Adjusted;
      Lines.push_back(std::move(discount));
    } else if (payment) {
      TStatementLine applied = ApplicationLine(line, line.TranType);
      applied.Credit = line.Applied;
      Lines.push_back(std::move(applied));
    } else {
      TStatementLine applied = ApplicationLine(line, line.TranType);
      if (line.Applied > Currency()) {
        applied.Credit = line.Applied;
      } else {
        // Amounts that raise the debt are stored as negatives and print as positive debits: -20
        // becomes a debit of 20.
        applied.Debit = -line.Applied;
      }
      Lines.push_back(std::move(applied));
    }
  }
}

}  // namespace

std::vector<TStatementLine> ufStatementLines(TPartyBooks& Books, const std::string& CustId,
                                             const TStatementPeriod& Period,
                                             std::string_view DiscountText) {
  std::vector<TStatementLine> lines;
  for (const TPartyPayment& receipt : Books.Payments(CustId)) {
    if (!OnOrBefore(receipt.Date, Period.ToDate)) continue;
    // Receipts applied in full add no line. With 100 paid and 70 applied, the line has a credit of
    // 30 and an amount due of -30.
    const Currency unapplied = receipt.Paid - receipt.Applied;
    if (unapplied == Currency()) continue;
    TStatementLine line;
    line.Date = receipt.Date;
    line.RefNo = receipt.RefNo;
    line.InvoNo = " " + receipt.RefNo;
    line.TranType = receipt.TranType;
    line.Credit = unapplied;
    line.AmtDue = -unapplied;
    line.Balance = -unapplied;
    lines.push_back(std::move(line));
  }
  for (const TPartyDocument& document : Books.Documents(CustId)) {
    if (!OnOrBefore(document.Date, Period.ToDate)) continue;
    // A credit memo with a zero balance fails this test and is then dropped by the invoice test
    // below.
    if (document.TranType == "CREDITMEMO" && document.Balance != Currency()) {
      TStatementLine line;
      line.Date = document.Date;
      line.RefNo = document.InvoNo;
      line.InvoNo = " " + document.InvoNo;
      line.TranType = document.TranType;
      line.Credit = AbsMoney(document.Balance);
      line.AmtDue = -line.Credit;
      line.Balance = document.Balance;
      lines.push_back(std::move(line));
      continue;
    }
    if (document.TranType != "INVOICE") continue;
    const std::vector<TPartyApplication> applications = Books.ApplicationsOfDocument(document.Id);
    const TDocumentMoves moves = DocumentMoves(applications, Period);
    const Currency open = document.Total + moves.Raised - moves.Settled;
    // An invoice of 100 paid in full before the from-date disappears. If the payment falls in the
    // period, the invoice stays with an amount due of 0, followed by its applications.
    if (!moves.ActiveInPeriod && open == Currency()) continue;
    TStatementLine line;
    line.Date = document.Date;
    line.RefNo = document.InvoNo;
    line.InvoApply = document.InvoNo;
    line.InvoNo = document.InvoNo;
    line.TranType = document.TranType;
    if (document.Total > Currency()) {
      line.Debit = document.Total;
    } else {
      // A total of zero or below goes to the credit side with its sign turned.
      line.Credit = -document.Total;
    }
    // The open amount, also for a total of zero or below, so that the
    // statement's total stays Current + Overdue.
    line.AmtDue = open;
    line.Balance = open;
    lines.push_back(std::move(line));
    AddApplicationLines(lines, applications, Period, DiscountText);
  }
  return lines;
}

// Application lines fill InvoApply too, so it is the type that sets the invoice line apart from
// them.
bool ufInvoiceLine(std::string_view TranType, std::string_view InvoApply) {
  return TranType == "INVOICE" && !InvoApply.empty();
}

void TStatementSums::Add(TDateTime Date, Currency AmtDue, Currency Balance,
                         const TStatementPeriod& Period) {
  // Added whatever the date, while the balance goes to one side. For 1 to 31 May, a line of 55
  // dated 1 May is overdue and one dated 2 May is current.
  running_ += AmtDue;
  const TDateTime day = ufWholeDay(Date);
  if (day <= ufWholeDay(Period.FromDate)) {
    overdue_ += Balance;
  } else if (day <= ufWholeDay(Period.ToDate)) {
    current_ += Balance;
  }
}

}  // namespace norvik
