#pragma once

// A bill in memory: a vendor's invoice for expenses, one RECEHD row of
// TRAN_TYPE "AP EXPENSE" whose due amount (TOTAL) is spread over detail
// accounts of the chart, and optionally jobs, in expense lines (EXPEDT
// rows), with the payments entered on it. The rules here keep the amounts:
// SUBTOTAL is the sum of the lines and must equal the due amount to save;
// BALANCE is TOTAL less what the payments applied (APPL_AMT, rebuilt as
// TOTAL - BALANCE when a stored bill is loaded, stored as 0). The bill store
// (bill_store.h) loads and saves it.

#include <functional>
#include <string>
#include <vector>

#include "documents/document_row.h"
#include "documents/purchase_payments.h"

namespace norvik {

inline constexpr const char* kBillTranType = "AP EXPENSE";

struct TBill {
  TDocRow Header;              // the RECEHD row
  std::vector<TDocRow> Lines;  // the EXPEDT rows
  TPurchasePayments Payments;
  // Not yet saved: its key and number were drawn for it.
  bool IsNew = true;
  // An expense line was added, deleted, or had its account, amount or job
  // changed since the bill was loaded.
  bool LinesChanged = false;

  std::string Key() const { return Header.Text("RECEHD_ID"); }
  std::string Number() const { return Header.Text("RECE_NO"); }
};

using TBillTranslator = std::function<std::string(const std::string& English)>;

// Header defaults of a new bill (key and number are the store's): TRAN_TYPE,
// dated today or, when today is on or before the GL closing date, the day
// after it; due on that day; no tax included; the user.
void upBillDefaults(TBill& Bill, TDateTime Today);

// DUE_DATE from RECE_DATE and TERM (ufDueDate). Runs whenever the term
// changes, also when a vendor brings it, and when the date changes.
void upSetBillDueDate(TBill& Bill);
// A new bill date (already checked against the closing date): RECE_DATE
// takes it and the due date follows.
void upSetBillDate(TBill& Bill, TDateTime Date);
// New terms typed or picked: TERM takes them and the due date follows.
void upSetBillTerm(TBill& Bill, const std::string& Term);

// SUBTOTAL := the sum of the lines; BALANCE := TOTAL - APPL_AMT.
void upRecalcBill(TBill& Bill);

// The due amount typed: a negative amount is refused (the refusal returned);
// otherwise TOTAL takes it and the balance follows.
std::string ufSetBillDueAmount(TBill& Bill, Currency Amount, const TBillTranslator& Translate = {});

// Lines can be entered only once the due amount is given.
std::string ufExpenseLinesRefusal(const TBill& Bill, const TBillTranslator& Translate = {});

// A new expense line (its key is the store's): the bill's key, the moment
// and the user.
TDocRow ufNewExpenseLine(const TBill& Bill, const std::string& Key, TDateTime Now);

// The account chosen for the line at Index: Account is its GLCHART row
// (a detail account), null when the number is not one: "Invalid account
// number." and the typed number stays. A found account gives its name and
// type; a line without an amount takes the part of the due amount not yet
// spread.
std::string ufSetExpenseAccount(TBill& Bill, std::size_t Index, const std::string& AcctNo, const TDocRow* Account,
                                const TBillTranslator& Translate = {});
// The amount of the line at Index: a negative amount is refused.
std::string ufSetExpenseAmount(TBill& Bill, std::size_t Index, Currency Amount, const TBillTranslator& Translate = {});
// The job of the line at Index (empty: none).
void upSetExpenseJob(TBill& Bill, std::size_t Index, const std::string& JobNo);
void upDeleteExpenseLine(TBill& Bill, std::size_t Index);

// Why the bill cannot be saved as its amounts stand: a negative due amount,
// or lines that do not add up to it ("Invalid accounts distribution.").
std::string ufBillAmountsRefusal(const TBill& Bill, const TBillTranslator& Translate = {});

// The bill as the payments see it: BALANCE follows APPL_AMT.
TPaidPurchase ufPaidBill(TBill& Bill);

}  // namespace norvik
