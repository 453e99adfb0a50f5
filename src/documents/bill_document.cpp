/*
 * Fills in and changes a bill held in memory, keeping its due date and totals in step with what
 * was entered. Setters write the new value first and then recalculate what depends on it.
 * Functions that can refuse return the message to show, or an empty text when there is no
 * objection. Changes to expense lines also set LinesChanged.
 */
#include "documents/bill_document.h"

#include <cmath>

#include "common/date_helpers.h"
#include "common/program_settings.h"
#include "common/text_helpers.h"

namespace norvik {

namespace {

std::string BillText(const TBillTranslator& Translate, const std::string& English) {
  // Calling an empty std::function would throw, so without a translator the English text is used.
  return Translate ? Translate(English) : English;
}

}  // namespace

void upBillDefaults(TBill& Bill, TDateTime Today) {
  const TProgramSettings& s = ProgramSettings();
  TDocRow& h = Bill.Header;
  h.Set("TRAN_TYPE", kBillTranType);
  // Today may carry a time of day; floor keeps the whole day.
  h.Set("TRAN_DATE", Variant::FromDate(std::floor(Today)));
  const TDateTime date = ufDefaultDocumentDate(Today, s.gGLClosingDate);
  h.Set("RECE_DATE", Variant::FromDate(date));
  h.Set("DUE_DATE", Variant::FromDate(date));
  h.Set("TAX_INCL", false);
  h.Set("PAY_TAG", false);
  h.Set("USER_ID", s.gUserId);
  h.Set("RATE_FR", 1.0);
  h.Set("RATE_TO", 1.0);
  for (const char* amount : {"TOTAL", "SUBTOTAL", "APPL_AMT", "BALANCE", "OLD_BAL"}) h.Set(amount, Currency(0));
  h.Set("POST_FLAG", "");
}

void upSetBillDueDate(TBill& Bill) {
  TDocRow& h = Bill.Header;
  // Reads RECE_DATE and TERM from the header, so the setters below must store their new value
  // before calling this.
  h.Set("DUE_DATE", Variant::FromDate(ufDueDate(h.Date("RECE_DATE"), h.Text("TERM"), h.Date("DUE_DATE"))));
}

void upSetBillDate(TBill& Bill, TDateTime Date) {
  Bill.Header.Set("RECE_DATE", Variant::FromDate(Date));
  upSetBillDueDate(Bill);
}

void upSetBillTerm(TBill& Bill, const std::string& Term) {
  Bill.Header.Set("TERM", Term);
  upSetBillDueDate(Bill);
}

void upRecalcBill(TBill& Bill) {
  Currency sum;
  for (const TDocRow& line : Bill.Lines) sum += line.Money("AMOUNT");
  TDocRow& h = Bill.Header;
  h.Set("SUBTOTAL", sum);
  // BALANCE does not depend on the lines: lines of 60 and 30 with TOTAL 120 and APPL_AMT 20 give
  // SUBTOTAL 90 and BALANCE 100.
  h.Set("BALANCE", h.Money("TOTAL") - h.Money("APPL_AMT"));
}

std::string ufSetBillDueAmount(TBill& Bill, Currency Amount, const TBillTranslator& Translate) {
  // The refusal comes before any write, so the bill keeps its former amount.
  if (Amount < Currency(0)) return BillText(Translate, "Please enter positive value.");
  Bill.Header.Set("TOTAL", Amount);
  upRecalcBill(Bill);
  return {};
}

std::string ufExpenseLinesRefusal(const TBill& Bill, const TBillTranslator& Translate) {
  if (Bill.Header.Money("TOTAL") != Currency(0)) return {};
  return BillText(Translate, "Please enter Due Amount.");
}

TDocRow ufNewExpenseLine(const TBill& Bill, const std::string& Key, TDateTime Now) {
  TDocRow line;
  line.Set("EXPEDT_ID", Key);
  line.Set("RECEHD_ID", Bill.Key());
  line.Set("AMOUNT", Currency(0));
  // Now is passed on with its time, unlike the header's TRAN_DATE. The finished line is only
  // returned; adding it to the bill is left to the caller.
  line.Set("TRAN_DATE", Variant::FromDate(Now));
  line.Set("USER_ID", ProgramSettings().gUserId);
  return line;
}

std::string ufSetExpenseAccount(TBill& Bill, std::size_t Index, const std::string& AcctNo, const TDocRow* Account,
                                const TBillTranslator& Translate) {
  TDocRow& line = Bill.Lines.at(Index);
  // Stored before the check so that a refused number stays on the line; at() above throws for an
  // index outside the lines.
  line.Set("ACCT_NO", AcctNo);
  Bill.LinesChanged = true;
  if (Account == nullptr) return BillText(Translate, "Invalid account number.");
  // The chart's own spelling of the number replaces the typed one.
  line.Set("ACCT_NO", Account->Text("ACCT_NO"));
  line.Set("ACCT_NAME", Account->Text("ACCT_NAME"));
  line.Set("ACCT_TYPE", Account->Text("ACCT_TYPE"));
  const TDocRow& h = Bill.Header;
  // Relies on SUBTOTAL being current. With TOTAL 100 and SUBTOTAL 70, a line without an amount
  // gets 30; an amount already entered is kept, and an overspread bill fills in nothing.
  const Currency rest = h.Money("TOTAL") - h.Money("SUBTOTAL");
  if (line.Money("AMOUNT") == Currency(0) && rest > Currency(0)) {
    line.Set("AMOUNT", rest);
    upRecalcBill(Bill);
  }
  return {};
}

std::string ufSetExpenseAmount(TBill& Bill, std::size_t Index, Currency Amount, const TBillTranslator& Translate) {
  if (Amount < Currency(0)) return BillText(Translate, "Please enter positive value.");
  Bill.Lines.at(Index).Set("AMOUNT", Amount);
  Bill.LinesChanged = true;
  upRecalcBill(Bill);
  return {};
}

void upSetExpenseJob(TBill& Bill, std::size_t Index, const std::string& JobNo) {
  Bill.Lines.at(Index).Set("JOB_NO", ufTrimStr(JobNo));
  Bill.LinesChanged = true;
}

void upDeleteExpenseLine(TBill& Bill, std::size_t Index) {
  // An index past the end is ignored here, whereas the line setters throw.
  if (Index >= Bill.Lines.size()) return;
  // Later lines move down by one, so indexes held for them no longer fit.
  Bill.Lines.erase(Bill.Lines.begin() + static_cast<std::ptrdiff_t>(Index));
  Bill.LinesChanged = true;
  upRecalcBill(Bill);
}

std::string ufBillAmountsRefusal(const TBill& Bill, const TBillTranslator& Translate) {
  const TDocRow& h = Bill.Header;
  if (h.Money("TOTAL") < Currency(0)) return BillText(Translate, "Please enter positive value.");
  // Summed afresh from the lines, so the check does not depend on the stored SUBTOTAL. A bill with
  // no lines passes only when TOTAL is zero.
  Currency sum;
  for (const TDocRow& line : Bill.Lines) sum += line.Money("AMOUNT");
  if (h.Money("TOTAL") != sum) {
    return BillText(Translate, "Invalid accounts distribution.") + "\r" +
           BillText(Translate, "The sum of all Expenses must equal to Due Amount.");
  }
  return {};
}

TPaidPurchase ufPaidBill(TBill& Bill) {
  // The callback refers to Bill itself, so the result must not be used after Bill is gone.
  return {Bill.Header, [&Bill] { upRecalcBill(Bill); }};
}

}  // namespace norvik
