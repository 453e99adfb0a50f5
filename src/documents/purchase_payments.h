#pragma once

// Payments entered on a purchase document (a receiving) or a bill: each
// entry is a payment line (APPDT.DB) applied to the document with a payment
// header of its own (APPHD.DB, BAT "Q"). They follow the rules of every
// document's money entries (payment_entries.h): edited in memory per
// document and written in the document's save transaction, so a failed save
// leaves no payment behind.
//
// Kinds are positions in the company's list "AP_TRAN_TYPE": 0 is a payment,
// 2 and 4 are stored negative, the others are positive adjustments. Only
// adjustment lines are journalled by the posting run as adjustments, so a
// payment line never takes a posting flag of its own: its header is posted.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/payment_entries.h"
#include "documents/purchase_store.h"
#include "documents/purchase_trans_document.h"

namespace norvik {

class TCTable;

struct TPurchasePayments {
  std::vector<TPaymentEntry> Entries;
  // Stored entries deleted since the last save, deleted by the next one.
  std::vector<TPaymentEntry> Deleted;
};

// The keys a new payment draws from the counters "AppDT_ID" and "AppHD_ID".
struct TPaymentKeys {
  std::string AppdtId, ApphdId;
};

struct TPaymentEnv {
  std::function<std::string(const std::string&)> Translate;
  std::vector<std::string> TypeList;  // "AP_TRAN_TYPE" as stored
  std::string FirstPaidType;          // the first item of the pay-by list
  TDateTime Now = 0;
};

// The payment kinds of the company: the list "AP_TRAN_TYPE" (Memo, its
// stored text); in country 14 the single kind "Payment". A company without
// the list gets the kinds the posting run knows, in their fixed positions:
// "Payment, Credit Adjust, Debit Adjust, Discount, Financial Charge".
std::vector<std::string> ufPaymentTypeList(const std::string& Memo);

// Which document's rules hold for posting flags and the deletion history.
enum class TPaymentDocument { Receiving, DebitMemo, Bill };

// The document a payment applies to: its RECEHD row and how its balance
// follows a changed APPL_AMT (unset: BALANCE = TOTAL - APPL_AMT).
struct TPaidPurchase {
  TDocRow& Header;
  std::function<void()> Recalc;
};

// A new payment of the document: the line's defaults (vendor, currency and
// its rates, dates, the first kind and pay-by), its header copying the line
// with VEND_NAME, BAT "Q" and no amounts; the payee follows the kind.
// Returns its index.
std::size_t upNewPayment(const TDocRow& Document, TPurchasePayments& Payments, const TPaymentKeys& Keys,
                         const TPaymentEnv& Env, double RateFr, double RateTo);

// Changes the kind of the entry at Index (a new entry only): TRAN_TYPE the
// list's word; an adjustment has no pay-by, bank or payee address; the
// amount is taken again so its sign and the header follow the kind.
void upSetPaymentType(TPaidPurchase Document, TPurchasePayments& Payments, std::size_t Index, int TypeIndex,
                      const TPaymentEnv& Env);

// The amount typed into the entry at Index: signed by the kind, cut to the
// document's balance (plus what the entry already applied), the header's
// paid amount following it for a payment.
void upEnterPaymentAmount(TPaidPurchase Document, TPurchasePayments& Payments, std::size_t Index, Currency Amount);

// The payee of a payment is the vendor (name and address of the document)
// unless one was typed; an adjustment keeps the vendor's name only.
void upPayeeFollowsKind(const TDocRow& Document, TPaymentEntry& Entry);

// An amount typed on a purchase document or its payment page, written as
// the page shows it: empty is 0; anything else must read whole and fit
// money (a number beyond it is refused, never raised). Empty optional: refused.
std::optional<Currency> ufTypedAmount(const std::string& Text);

// A value typed into a field of the entry at Index: REF_NO, PAID_DATE,
// PAID_TYPE, NOTE, BANK_NO, the payee (PAY_NAME, PAY_ADD1..4), the kind
// (TRAN_TYPE, its position as text) and the amount (APPL_AMT, cut to the
// balance). An adjustment takes no pay-by, bank or payee address. Returns
// the refusal; a refused value changes nothing.
std::string ufSetPaymentText(TPaidPurchase Document, TPurchasePayments& Payments, std::size_t Index,
                             std::string_view Field, const std::string& Text, const TPaymentEnv& Env);

// Why the entry at Index may not be changed here: a payment made in the
// vendor payment forms (BAT not "Q"). Empty: it may.
std::string ufPaymentEditRefusal(const TPurchasePayments& Payments, std::size_t Index,
                                 const std::function<std::string(const std::string&)>& Translate = {});

// Deletes the entry at Index. In countries 8 and 14 a payment of the vendor
// payment forms is refused with the message returned. The document's
// applied amount drops by what the line applied; a shared payment's header
// keeps its other lines and lowers APPLIED.
std::string ufDeletePayment(TPaidPurchase Document, TPurchasePayments& Payments, std::size_t Index,
                            const std::function<std::string(const std::string&)>& Translate = {});

// The stored payments of the document Key. Table opens a company table.
void upLoadPayments(const std::string& Key, TPurchasePayments& Payments, const TPaymentEnv& Env,
                    const std::function<TCTable&(std::string_view)>& Table);

// Writes the payments of Document (its RECEHD row as saved) in the save's
// transaction: deleted lines with their deletion history, then every
// entry's line and header. Posting flags, for payments dated on or after
// the GL cut-off: a receiving's changed payment (reference, amount, pay-by,
// date or bank) flags its header; a bill's changed payment (kind, amount or
// pay-by) likewise; an adjustment line is flagged too, a payment line never.
// Outside country 14 a bank without a GL account refuses the save. Written
// receives the entries as stored.
TStoreResult ufWritePayments(const TDocRow& Document, TPaymentDocument Kind, const TSaveContext& Context,
                             const TPurchasePayments& Payments, std::vector<TPaymentEntry>& Written,
                             const std::function<std::string(const std::string&)>& Translate = {});
// After the save committed: the entries as written, nothing left to delete.
void upPaymentsSaved(TPurchasePayments& Payments, std::vector<TPaymentEntry> Written);

// A purchase document as its payments see it: BALANCE follows APPL_AMT as
// the document's totals give it.
TPaidPurchase ufPaidPurchase(TPurchaseDocument& Doc);
// The save-writer that writes Payments in a save of a purchase document of
// Kind (a receiving's rules, or a debit memo's); Written receives the
// entries as stored.
TPurchaseSaveWriter ufPaymentsWriter(TPurchaseKind Kind, const TPurchasePayments& Payments,
                                     std::vector<TPaymentEntry>& Written,
                                     const std::function<std::string(const std::string&)>& Translate = {});
// Saves Doc with its payments in one transaction (the payments written by
// the store's save-writer hook, with the rules of a receiving; a debit memo
// keeps its payments' flags). On success Payments holds what was written.
TStoreResult ufSaveWithPayments(TPurchaseStore& Store, TPurchaseDocument& Doc, TPurchasePayments& Payments,
                                const std::function<std::string(const std::string&)>& Translate = {});

// The payment tables of a purchase document outside its save: new payments
// with their keys and rates, the stored payments, a bank's GL account.
class TPurchasePaymentStore : public TDocumentStore {
 public:
  explicit TPurchasePaymentStore(TDocumentStoreEnv Env = {});
  // A new payment of Document (its RECEHD row): keys from the counters
  // "AppDT_ID" and "AppHD_ID", the rates of its currency (its own when the
  // currency table lacks them). Index receives its position.
  TStoreResult NewPayment(const TDocRow& Document, TPurchasePayments& Payments, const TPaymentEnv& Env,
                          std::size_t& Index);
  // The stored payments of the document Key.
  TStoreResult Load(const std::string& Key, TPurchasePayments& Payments, const TPaymentEnv& Env);
  // Outside country 14: the message shown when the bank BankNo has no GL
  // account; empty when it has one, or no bank is given.
  std::string ufBankWithoutAccount(const std::string& BankNo);
};

// A receiving with the payments entered on its Payment page: they are
// loaded with the document, edited in memory and written in the
// receiving's own save transaction, so a failed save writes none of them.
class TReceivingTransDocument : public TPurchaseTransDocument {
 public:
  explicit TReceivingTransDocument(TDocumentStoreEnv Env = {});

  std::string SetHeaderText(std::string_view Field, const std::string& Text) override;
  std::string New() override;
  std::string Save() override;
  std::string Cancel() override;
  std::string Delete() override;
  bool Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) override;
  bool LocateNumber(const std::string& Number) override;

  const TPurchasePayments& Payments() const { return payments_; }
  const TPaymentEnv& PaymentEnv() const { return env_; }
  TPurchasePaymentStore& PaymentStore() { return paymentStore_; }
  // The company's lists: the payment kinds ("AP_TRAN_TYPE" as stored) and
  // the pay-by list.
  void SetPaymentLists(const std::string& KindsMemo, const std::vector<std::string>& PayBy);
  // A new payment; its index, or the refusal in Refusal (a blank: refused
  // silently, as without the right or in a closed period).
  std::size_t AddPayment(std::string& Refusal);
  // A value typed into a field of the payment at Index (ufSetPaymentText).
  std::string SetPaymentText(std::size_t Index, std::string_view Field, const std::string& Text);
  std::string DeletePayment(std::size_t Index);

 private:
  // The payments of the document now shown, as stored.
  void ReloadPayments();
  std::function<std::string(const std::string&)> translate_;
  TPurchasePaymentStore paymentStore_;
  TPaymentEnv env_;
  TPurchasePayments payments_;
};

}  // namespace norvik
