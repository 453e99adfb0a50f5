/*
 * Describes the tables and fields of the receivable and payable sides, and uses them to test
 * stored payments and settle details of their check rows. The consistency test reads a header,
 * adds up its lines and checks, and returns each disagreement as text without changing a record.
 * Both sides run through the same code, steered by the definition that ufPaymentSide returns. The
 * remaining functions work on rows in memory, and saving what they change is left to the caller.
 */
#include "payments/payment_records.h"

#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/code_page.h"
#include "platform/core/conversions.h"
#include "platform/core/currency.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// The values are matched by position, so this definition and kPayable must both keep the member
// order of TPaymentSideDef. Swapping two names would still compile and read the wrong table or
// field.
const TPaymentSideDef kReceivable{TPaymentSide::Receivable,
                                  "ARPHD.DB",
                                  "ARPDT.DB",
                                  "ARBATCH.DB",
                                  "INVOHD.DB",
                                  "CUSTOMER.DB",
                                  "ARPHD_ID",
                                  "ARPDT_ID",
                                  "INVOHD_ID",
                                  "CUST_ID",
                                  "CUST_NAME",
                                  "INVO_NO",
                                  "CRED_TAG",
                                  "cpArphd_Arpdt",
                                  "byArphd_Bat",
                                  "cpCust_Invohd",
                                  "CUST_ID",
                                  "ARPHD_ID",
                                  "ARPDT_ID",
                                  "Payment",
                                  "Credit Adjustment",
                                  {"CASH_AMT", "CHECK_AMT", "PAID_AMT", "ADJ_AMT"}};

const TPaymentSideDef kPayable{TPaymentSide::Payable,
                               "APPHD.DB",
                               "APPDT.DB",
                               "APBATCH.DB",
                               "RECEHD.DB",
                               "VENDOR.DB",
                               "APPHD_ID",
                               "APPDT_ID",
                               "RECEHD_ID",
                               "VEND_ID",
                               "VEND_NAME",
                               "RECE_NO",
                               "PAY_TAG",
                               "cpApphd_Appdt",
                               "byApphd_Bat",
                               "cpVend_Recehd",
                               "VEND_ID",
                               "APPHD_ID",
                               "APPDT_ID",
                               "Payment",
                               "Debit Adjustment",
                               {"CASH_AMT", "CHECK_AMT", "PAID_AMT", "ADJ_AMT", "BANK_NO"}};

std::string Money(Currency Value) { return ToString(Value); }

}  // namespace

// Returns a reference to a constant that lives as long as the program, so callers may keep it.
const TPaymentSideDef& ufPaymentSide(TPaymentSide Side) {
  return Side == TPaymentSide::Receivable ? kReceivable : kPayable;
}

// Works out the POST_FLAG to save. The stored flag wins over the one in Row, and it is raised only
// when the date qualifies and the record is new or one of Fields differs. Without a stored record
// Row supplies the flag.
std::string ufPaymentPostFlag(const TDocRow* Stored, const TDocRow& Row, const std::vector<const char*>& Fields,
                              TDateTime Date, TDateTime CutOff) {
  const std::string flag = Stored ? Stored->Text("POST_FLAG") : Row.Text("POST_FLAG");
  if (!ufTakesPostFlag(Date, CutOff == 0 ? kBlankCutOffDay : CutOff)) return flag;
  bool changed = Stored == nullptr;
  for (const char* field : Fields) {
    // Values are compared as trimmed text, so added blanks at the ends are no change.
    if (Stored && ufTrimStr(Stored->Text(field)) != ufTrimStr(Row.Text(field))) changed = true;
  }
  return changed ? ufRaisedPostFlag(flag) : flag;
}

// Example of a header that passes: PAID_AMT 100, CHECK_AMT 60 and APPLIED 75 need CASH_AMT 40,
// BALANCE 25 and OLD_APPL 75, which is how upUpdateHeaderTotals fills them. The lines must then
// add up to 75. An empty result means that no rule was broken.
std::vector<std::string> ufPaymentInvariantFaults(TPaymentSide Side, const TTableOpener& Table,
                                                  const std::string& HeaderId) {
  const TPaymentSideDef& def = ufPaymentSide(Side);
  std::vector<std::string> faults;
  const std::string who = std::string(def.HeaderTable) + " " + HeaderId + ": ";
  auto fault = [&](const std::string& Text) { faults.push_back(who + Text); };

  TCTable& headers = Table(def.HeaderTable);
  headers.SetIndexName("");
  if (!headers.FindKey({Variant(HeaderId)})) {
    fault("no such header");
    // Without a header there is nothing to compare the lines and checks with, so this is the only
    // fault reported.
    return faults;
  }
  TDocRow h;
  upReadTableRow(headers, h);
  const Currency paid = h.Money("PAID_AMT"), check = h.Money("CHECK_AMT"), applied = h.Money("APPLIED");
  if (h.Money("CASH_AMT") != paid - check) fault("CASH_AMT " + Money(h.Money("CASH_AMT")) + " is not PAID_AMT - CHECK_AMT");
  if (h.Money("BALANCE") != paid - applied) fault("BALANCE " + Money(h.Money("BALANCE")) + " is not PAID_AMT - APPLIED");
  if (h.Money("OLD_APPL") != applied) fault("OLD_APPL " + Money(h.Money("OLD_APPL")) + " is not APPLIED");
  if (paid < applied) fault("PAID_AMT " + Money(paid) + " is below APPLIED " + Money(applied));

  TCTable& lines = Table(def.LineTable);
  lines.SetIndexName(def.LineIndex);
  Currency lineApplied = 0, lineAdj = 0;
  if (lines.FindKey({Variant(HeaderId)})) {
    // Starts at the first line found for the header and ends at the first line of another one,
    // which relies on the index keeping a header's lines together. With no lines the sums stay 0,
    // so a header with something applied is still reported.
    for (; !lines.Eof() && lines.FieldByName(def.HeaderKey)->AsString() == HeaderId; lines.Next()) {
      const Currency a = ufRowMoney(lines, "APPL_AMT"), d = ufRowMoney(lines, "ADJ_AMT");
      const std::string line = ufRowText(lines, def.LineKey);
      lineApplied += a;
      lineAdj += d;
      if (a == Currency(0) && d == Currency(0)) fault("line " + line + " has 0 applied and 0 discount");
      // Only the payable side has this rule: 50 applied with a discount of -5 is a fault, while an
      // amount of 0 goes with either sign.
      if (Side == TPaymentSide::Payable &&
          ((a > Currency(0) && d < Currency(0)) || (a < Currency(0) && d > Currency(0)))) {
        fault("line " + line + " has amounts of both signs");
      }
      if (ufRowMoney(lines, "OLD_APPL_AMT") != a) fault("line " + line + " OLD_APPL_AMT is not APPL_AMT");
    }
  }
  if (lineApplied != applied) fault("APPLIED " + Money(applied) + " is not the lines' " + Money(lineApplied));
  if (lineAdj != h.Money("ADJ_AMT")) {
    fault("ADJ_AMT " + Money(h.Money("ADJ_AMT")) + " is not the lines' " + Money(lineAdj));
  }

  TCTable& checks = Table(def.CheckTable);
  checks.SetIndexName(def.CheckIndex);
  Currency checkSum = 0;
  // Tells a payment without check rows from one whose checks add up to 0. CHECK_AMT is compared
  // only when at least one real check was found, so a header may carry a check amount with no rows
  // behind it.
  bool entered = false;
  if (checks.FindKey({Variant(HeaderId)})) {
    for (; !checks.Eof() && checks.FieldByName(def.HeaderKey)->AsString() == HeaderId; checks.Next()) {
      // Credit and debit memo entries ("I") are no checks.
      if (SameText(ufTrimStr(ufRowText(checks, "TRAN_TYPE")), "I")) continue;
      entered = true;
      checkSum += ufRowMoney(checks, "CHECK_AMT");
    }
  }
  if (entered && checkSum != check) fault("CHECK_AMT " + Money(check) + " is not the checks' " + Money(checkSum));

  if (Side == TPaymentSide::Payable) {
    const std::string batId = ufTrimStr(h.Text("BAT_ID"));
    if (!batId.empty()) {
      // Named outright because def.CheckTable is APBATCH.DB on this side, while BAT_ID is looked
      // up among the customer checks.
      TCTable& customerChecks = Table("ARBATCH.DB");
      customerChecks.SetIndexName("");
      if (!customerChecks.FindKey({Variant(batId)})) {
        fault("customer check " + batId + " is missing");
      } else if (ufTrimStr(ufRowText(customerChecks, "POST_FLAG")) != "9") {
        fault("customer check " + batId + " is not marked 9");
      }
    }
  }
  return faults;
}

std::vector<std::string> ufAllPaymentInvariantFaults(TPaymentSide Side, const TTableOpener& Table) {
  const TPaymentSideDef& def = ufPaymentSide(Side);
  std::vector<std::string> ids;
  TCTable& headers = Table(def.HeaderTable);
  headers.SetIndexName("");
  // The ids are collected first because ufPaymentInvariantFaults searches the header table itself,
  // which could move the cursor in the middle of this walk.
  for (headers.First(); !headers.Eof(); headers.Next()) ids.push_back(ufRowText(headers, def.HeaderKey));
  std::vector<std::string> faults;
  for (const std::string& id : ids) {
    for (std::string& f : ufPaymentInvariantFaults(Side, Table, id)) faults.push_back(std::move(f));
  }
  return faults;
}


// Looks for the given text inside the constant, not the other way round, so shortened forms count:
// "Check", "cheque" and "che" match, "Cash" and "Check 12" don't. The test for empty text is
// needed because find reports an empty string as found at 0.
bool ufPayTypeIsCheck(std::string_view PaidType) {
  const std::string text = UpperCaseText(ufTrimStr(std::string(PaidType)));
  return !text.empty() && std::string("CHECKCHEQUE").find(text) != std::string::npos;
}

// True as soon as one check has a status other than Received. A blank status doesn't count as
// moved, though ufCheckRowEditable doesn't accept it as editable either.
bool ufCheckStatusMoved(const std::vector<TDocRow>& Checks, const std::string& Received) {
  for (const TDocRow& check : Checks) {
    const std::string status = ufTrimStr(check.Text("STATUS"));
    if (!status.empty() && status != ufTrimStr(Received)) return true;
  }
  return false;
}

bool ufCheckRowEditable(const TDocRow& Check, const std::string& Received, const std::string& Issued) {
  const std::string status = ufTrimStr(Check.Text("STATUS"));
  return !status.empty() && (status == ufTrimStr(Received) || status == ufTrimStr(Issued));
}

Currency ufSumCheckAmounts(const std::vector<TDocRow>& Checks) {
  Currency total = 0;
  for (const TDocRow& check : Checks) total += check.Money("CHECK_AMT");
  return total;
}

// Only an amount above 0 needs a number; rows with 0 or a negative amount pass without one.
bool ufCheckNumberMissing(const TDocRow& Check) {
  return Check.Money("CHECK_AMT") > Currency(0) && ufTrimStr(Check.Text("CHECK_NO")).empty();
}

// Returns the check total to start from. With a payment check amount of 80, an empty list gets one
// row of 80, a single row of 50 is raised to 80, and a single row of 90 stays and gives 90. Two
// rows of 30 and 40 are left alone and give 70, since nothing tells which one should take the
// difference. Modified is only ever set to true, so an earlier change isn't lost. NewRow must be
// callable when the list is empty.
Currency upOpenCheckRows(std::vector<TDocRow>& Checks, Currency PaymentCheckAmt,
                         const std::function<TDocRow()>& NewRow, bool& Modified) {
  if (Checks.empty()) {
    TDocRow row = NewRow();
    row.Set("CHECK_AMT", PaymentCheckAmt);
    Checks.push_back(std::move(row));
    Modified = true;
    return PaymentCheckAmt;
  }
  if (Checks.size() == 1) {
    if (Checks[0].Money("CHECK_AMT") < PaymentCheckAmt) {
      Checks[0].Set("CHECK_AMT", PaymentCheckAmt);
      Modified = true;
      return PaymentCheckAmt;
    }
    return Checks[0].Money("CHECK_AMT");
  }
  return ufSumCheckAmounts(Checks);
}

// Removes rows whose amount is exactly 0. Negative amounts stay, and the remaining rows keep their
// order.
void upRemoveZeroRows(std::vector<TDocRow>& Checks, const char* FieldName) {
  std::erase_if(Checks, [&](const TDocRow& Row) { return Row.Money(FieldName) == Currency(0); });
}

// Demands a bank only in country 8, and there only when the pay type reads as a check and CASH_AMT
// is not 0. Every other case answers true, even with BANK_NO blank.
bool ufDepositBankGiven(int Country, const TDocRow& Header) {
  if (Country != 8) return true;
  if (!ufPayTypeIsCheck(Header.Text("PAID_TYPE")) || Header.Money("CASH_AMT") == Currency(0)) return true;
  return !ufTrimStr(Header.Text("BANK_NO")).empty();
}

// Sets the mark only when the caller found the bank and both bank and account number are filled
// in. Otherwise FLAG1 keeps its value; a mark set earlier is not taken back here.
void upMarkForDeposit(TDocRow& Header, bool BankExists) {
  if (BankExists && !ufTrimStr(Header.Text("BANK_NO")).empty() && !ufTrimStr(Header.Text("ACCT_NO")).empty()) {
    Header.Set("FLAG1", "F");
  }
}

}  // namespace norvik
