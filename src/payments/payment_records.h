#pragma once

// The payment records of both sides: customer receipts (ARPHD, ARPDT,
// ARBATCH over the sales documents of INVOHD) and vendor payments (APPHD,
// APPDT, APBATCH over the purchase documents of RECEHD). What is named here
// is what every writer of these tables shares: the tables and fields of a
// side, the payment kinds, the posting-flag rule and the invariants a saved
// payment keeps.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_row.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

class TCTable;

enum class TPaymentSide { Receivable, Payable };

// Payment kinds (BAT), set when a header is first inserted.
namespace payment_kind {
inline constexpr const char* kEntered = "N";    // entered in a payment form
inline constexpr const char* kOnDocument = "Q"; // taken on a document's own page
inline constexpr const char* kCheckBatch = "Y"; // an AR check batch
inline constexpr const char* kCredit = "C";     // credit memos applied to invoices
inline constexpr const char* kDebit = "D";      // debit memos applied to bills
}  // namespace payment_kind

// The tables and fields of one side.
struct TPaymentSideDef {
  TPaymentSide Side;
  const char* HeaderTable;    // "ARPHD.DB"
  const char* LineTable;      // "ARPDT.DB"
  const char* CheckTable;     // "ARBATCH.DB"
  const char* DocumentTable;  // "INVOHD.DB"
  const char* PartyTable;     // "CUSTOMER.DB"
  const char* HeaderKey;      // "ARPHD_ID"
  const char* LineKey;        // "ARPDT_ID"
  const char* DocumentKey;    // "INVOHD_ID"
  const char* PartyKey;       // "CUST_ID"
  const char* PartyName;      // "CUST_NAME"
  const char* DocumentNumber; // "INVO_NO" / "RECE_NO"
  const char* PaidInFull;     // "CRED_TAG" / "PAY_TAG"
  const char* LineIndex;      // "cpArphd_Arpdt": lines of a header
  const char* CheckIndex;     // "byArphd_Bat": checks of a header
  const char* DocumentIndex;  // "cpCust_Invohd": documents of a party in key order
  const char* PartyIndex;     // "CUST_ID": headers of a party
  const char* HeaderCounter;  // "ARPHD_ID"
  const char* LineCounter;    // "ARPDT_ID"
  // The line kind of a document whose balance is above 0, and of any other.
  const char* PaymentLineKind;     // "Payment"
  const char* AdjustmentLineKind;  // "Credit Adjustment" / "Debit Adjustment"
  // The header fields whose change sends a saved payment to the posting.
  std::vector<const char*> PostingFields;
};

const TPaymentSideDef& ufPaymentSide(TPaymentSide Side);

// The day number a blank "GLCutOffDate" stands for: 30 December 2099.
inline constexpr TDateTime kBlankCutOffDay = 73049;

// The posting flag a saved row carries. It moves ("" to "0", "1" to "2")
// only when the row is new (Stored null) or one of Fields differs from the
// stored row, and only when Date is on or after CutOff (0: blank, that is
// 30 December 2099). Otherwise the row keeps its flag.
std::string ufPaymentPostFlag(const TDocRow* Stored, const TDocRow& Row, const std::vector<const char*>& Fields,
                              TDateTime Date, TDateTime CutOff);

// Opens a company table by name (positioned anywhere).
using TTableOpener = std::function<TCTable&(std::string_view Name)>;

// What a stored payment breaks of the rules every writer keeps, one text per
// fault (empty: none): the header's amounts agree (cash = paid - checks,
// balance = paid - applied, old applied = applied), its applied amount and
// discount are the sums of its lines, no line is left with 0 applied and 0
// discount, checks add up where entered, a customer payment never applies
// more than it received, a vendor line's two amounts share one sign, and a
// customer check used by a vendor payment is marked "9".
std::vector<std::string> ufPaymentInvariantFaults(TPaymentSide Side, const TTableOpener& Table,
                                                  const std::string& HeaderId);
// The same over every header of the side.
std::vector<std::string> ufAllPaymentInvariantFaults(TPaymentSide Side, const TTableOpener& Table);


// ---- The checks of a payment (ARBATCH / APBATCH rows) -----------------------

// Whether a pay-by text stands for a check: trimmed and upper-cased, it
// occurs inside "CHECKCHEQUE" (an empty text does not).
bool ufPayTypeIsCheck(std::string_view PaidType);
// Whether a check has moved on in the check manager: its STATUS is not empty
// and not Received (the translated "Received").
bool ufCheckStatusMoved(const std::vector<TDocRow>& Checks, const std::string& Received);
// Whether the check dialog may change a row: its STATUS is Received or Issued.
bool ufCheckRowEditable(const TDocRow& Check, const std::string& Received, const std::string& Issued);
// The sum of the rows' CHECK_AMT.
Currency ufSumCheckAmounts(const std::vector<TDocRow>& Checks);
// A row with an amount above 0 and no check number: it cannot be left.
bool ufCheckNumberMissing(const TDocRow& Check);
// What the check dialog does when it opens over the payment's checks, whose
// check amount is PaymentCheckAmt: no check yet gives one row (NewRow) of
// that amount; a single check below it is raised to it; otherwise the total
// is the sum of the rows. Gives the running total; Modified tells whether a
// row was added or raised.
Currency upOpenCheckRows(std::vector<TDocRow>& Checks, Currency PaymentCheckAmt,
                         const std::function<TDocRow()>& NewRow, bool& Modified);
// Removes every row whose FieldName is 0.
void upRemoveZeroRows(std::vector<TDocRow>& Checks, const char* FieldName = "CHECK_AMT");

// ---- Receipt header rules ----------------------------------------------------

// Country 8: a receipt paid by check with a cash amount needs a Deposit To
// bank (BANK_NO). Always true elsewhere.
bool ufDepositBankGiven(int Country, const TDocRow& Header);
// A receipt whose own BANK_NO names a bank of the bank table (BankExists)
// and whose ACCT_NO is not empty is offered to the AR deposits: FLAG1 "F".
void upMarkForDeposit(TDocRow& Header, bool BankExists);

}  // namespace norvik
