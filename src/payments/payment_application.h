#pragma once

// The rules by which a payment is spread over a party's open documents, one
// engine for every payment form: customer receipts, AR check batches, credit
// memo application, vendor payments, payable selection and debit memo
// application. A policy per variant holds what differs (message texts, how
// far the automatic walk goes, whether the paid amount follows the applied
// total).
//
// While a payment is open its working values (applied amount, discount,
// paid-in-full tag, line link and each document's balance before the
// payment) live here and nowhere else; the store writes them at save.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_row.h"
#include "platform/core/currency.h"

namespace norvik {

enum class TPaymentVariant { Receipt, ArBatch, CreditApplication, VendorPayment, PayableSelection, DebitApplication };

struct TApplicationPolicy {
  TPaymentVariant Variant = TPaymentVariant::Receipt;
  // The first line of a refused applied amount: "Applied amount error..."
  // ("Paid amount error..." on the payable selection).
  const char* AppliedErrorTitle = "Applied amount error...";
  // Between the first line of a refusal and its detail: two carriage returns,
  // or two blanks on the vendor payment form.
  const char* Separator = "\r\r";
  // The detail when more is applied than was paid.
  const char* OverPaidText = "It must be less than or equal to Received Paid Amount.";
  // Documents below zero (credit and debit memos) take negative amounts;
  // without it every amount must be 0 or more.
  bool SignedDocuments = true;
  // Automatic application visits every document, giving each the smaller of
  // its due amount and what is left (payable selection, debit memos);
  // otherwise the walk stops where the money runs out and nothing was
  // touched further on.
  bool WalkWholeList = false;
  // A paid amount of 0 makes the paid amount follow the applied total
  // (payable selection).
  bool PaidFollowsAppliedWhenZero = false;
  // Rights of the form ("mnuCash").
  const char* RightsName = "";
};

// The policy of each variant, with its message texts.
TApplicationPolicy ufApplicationPolicy(TPaymentVariant Variant);

// One open document of the party as the payment sees it.
struct TApplyRow {
  std::string Id;              // INVOHD_ID or RECEHD_ID
  Currency BalanceBefore = 0;  // the document's balance before this payment
  Currency Applied = 0;        // applied by this payment
  Currency Discount = 0;       // discount granted by this payment
  std::string LineId;          // this payment's line on the document
  bool PaidInFull = false;     // CRED_TAG / PAY_TAG
  // The stored document's fields as loaded that the payment and its forms
  // use: its key, party, number, kind, dates and total, and the columns the
  // payment grid's setting lists (the store reads no others).
  TDocRow Document;
  Currency StoredBalance = 0;  // BALANCE as stored when loaded
  std::string Number;          // INVO_NO or RECE_NO
};

// The outcome of a typed amount: refused with the message to show, or taken.
struct TApplyResult {
  bool Accepted = true;
  std::string Message;
  explicit operator bool() const { return Accepted; }
};

class TPaymentApplication {
 public:
  TPaymentApplication() : TPaymentApplication(TApplicationPolicy{}) {}
  explicit TPaymentApplication(TApplicationPolicy Policy);

  const TApplicationPolicy& Policy() const { return policy_; }
  std::vector<TApplyRow>& Rows() { return rows_; }
  const std::vector<TApplyRow>& Rows() const { return rows_; }
  // Translation of the message texts (identity when unset).
  void SetTranslate(std::function<std::string(const std::string&)> Translate) { translate_ = std::move(Translate); }

  Currency PaidTotal() const { return paidTotal_; }
  Currency AppliedTotal() const { return appliedTotal_; }
  Currency AdjTotal() const { return adjTotal_; }
  Currency Remaining() const { return paidTotal_ - appliedTotal_; }
  // What the applications of lines whose document is gone add to the totals.
  void SetTotals(Currency Paid, Currency Applied, Currency Adj);
  // The amount received (paid) changed; the payable selection in its
  // following mode sets it too.
  void SetPaidTotal(Currency Paid);
  // Whether the paid amount follows the applied total (payable selection
  // with a paid amount of 0).
  bool PaidFollowsApplied() const { return policy_.PaidFollowsAppliedWhenZero && followsApplied_; }
  void SetPaidFollowsApplied(bool On) { followsApplied_ = On; }

  bool Modified() const { return modified_; }
  void SetModified(bool On) { modified_ = On; }
  const std::string& LastTouchedId() const { return lastTouchedId_; }
  int LastTouchedRow() const { return lastTouchedRow_; }
  // Raises LastTouchedId and LastTouchedRow to the row's.
  void Touch(std::size_t Row);
  void ResetTouched();

  // Sets the row's applied amount as much as Remaining allows (Apply), or to
  // 0; Remaining goes down by what was applied after the row's old
  // application was given back. A document below zero always takes its whole
  // (negative) due and so raises Remaining.
  void upApplyToDocument(std::size_t Row, Currency& Remaining, bool Apply);
  // Spreads what is left over the documents in order, or clears every
  // application up to the last one touched; then the header totals follow.
  // The payable selection refuses to spread when nothing is left.
  TApplyResult upAutoApply(bool On);
  // The tag column of a row was switched: apply as much as possible, or clear.
  void TagChange(std::size_t Row, bool Checked);
  // A typed applied amount or discount, checked against the document and the
  // totals; a refusal leaves the row and the totals as they were.
  TApplyResult SetApplied(std::size_t Row, Currency New);
  TApplyResult SetDiscount(std::size_t Row, Currency New);
  // Removes the row's application and discount and its line link.
  void upClearCurrentApply(std::size_t Row);
  // The paid-in-full tag: nothing left open on the document.
  void upSetCredTag(std::size_t Row);
  // What a discount change moved the party's shown balance by since loading
  // (a discount granted lowers it).
  Currency PartyBalanceChange() const { return partyBalanceChange_; }

 private:
  std::string T(const std::string& English) const;
  TApplyResult Refuse(const char* Title, const char* Detail, const char* Tail = "") const;
  // Sets the row's applied amount, moving the applied total and, while the
  // paid amount follows it, the paid amount.
  void SetRowApplied(TApplyRow& Row, Currency Amount);
  TApplyResult CheckApplied(const TApplyRow& Row, Currency New) const;
  TApplyResult CheckDiscount(const TApplyRow& Row, Currency New) const;

  TApplicationPolicy policy_;
  std::function<std::string(const std::string&)> translate_;
  std::vector<TApplyRow> rows_;
  Currency paidTotal_ = 0, appliedTotal_ = 0, adjTotal_ = 0, partyBalanceChange_ = 0;
  bool followsApplied_ = false;
  bool modified_ = false;
  std::string lastTouchedId_;
  int lastTouchedRow_ = 0;
};

// The totals a payment header carries, from the engine and the header's
// check amount and pay type.
struct THeaderTotals {
  Currency PaidAmt = 0, CashAmt = 0, CheckAmt = 0, AdjAmt = 0, Applied = 0, OldAppl = 0, Balance = 0;
  std::string PaidType;
};
// PAID_AMT, CASH_AMT, PAID_TYPE, ADJ_AMT, APPLIED, OLD_APPL and BALANCE of
// the header from the engine's totals (CHECK_AMT kept). DerivedPaidType: the
// pay type follows the amounts (receipts in country 14, vendor payments in
// the Taiwanese language).
void upUpdateHeaderTotals(const TPaymentApplication& Application, TDocRow& Header, bool DerivedPaidType,
                          const std::function<std::string(const std::string&)>& Translate = {});

// The pay type of a header: with DerivedPaidType "Check" when only checks
// were paid, "Cash" when only cash, empty when both or neither; otherwise
// the header's own PAID_TYPE.
std::string ufGetPaidType(const TDocRow& Header, bool DerivedPaidType,
                          const std::function<std::string(const std::string&)>& Translate = {});

// Whether one of the rows is open of the kind "POSITIVE" (balance before the
// payment above 0) or "NEGATIVE" (below 0), the kind in any case. Another
// kind answers false and gives DeveloperMessage its developer text.
bool ufCheckInvoice(const std::vector<TApplyRow>& Rows, std::string_view Kind, std::string* DeveloperMessage = nullptr);


// An amount typed into a form's edit or grid cell, to four decimals; 0
// for a text that is not a number.
Currency ufTypedAmount(std::string_view Text);

// A new amount received typed on a receipt (the paid amount, or its cash
// part): New is the amount typed, PaidTotal what the receipt would then have
// received. Refused under Title ("Paid amount error...", "Cash amount
// error...") when New is below 0 or PaidTotal below what is applied.
TApplyResult ufPaidAmountAccepted(const char* Title, Currency New, Currency PaidTotal, Currency AppliedTotal,
                                  const std::function<std::string(const std::string&)>& Translate = {});
// The check total the check dialog gives back: refused when it is below 0,
// or when the receipt would then have received (PaidTotal) less than it
// applies; the caller shows the dialog again.
TApplyResult ufCheckTotalAccepted(Currency CheckTotal, Currency PaidTotal, Currency AppliedTotal,
                                  const std::function<std::string(const std::string&)>& Translate = {});

}  // namespace norvik
