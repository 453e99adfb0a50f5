#pragma once

// Memos applied to documents instead of money, on either side: a customer's
// credit memos applied to invoices (BAT "C") and a vendor's debit memos
// applied to bills (BAT "D"). Both records keep one batch row "I" per memo
// taken (CHECK_AMT: what the memo gave) and follow the same rules; a
// TMemoSideDef says where each side keeps its rows and what it writes.
//
// While a record is open the memos' restored balances and ticks live in a
// TCreditSelection; the stored memos keep their values at rest until the
// save, which writes them in the payment's transaction and refuses when
// another workstation changed one of them.

#include <functional>
#include <string>
#include <vector>

#include "payments/payment_store.h"

namespace norvik {

using TTranslate = std::function<std::string(const std::string&)>;

// English through Translate; as it is when there is none.
std::string ufTranslated(const TTranslate& Translate, const std::string& English);

// Sets what the application receives to NewPaid. When that no longer covers
// what is applied, ConfirmReduce is asked: yes spreads the smaller total
// over the documents again from the first one on; no changes nothing. Gives
// whether the total was set.
bool upReduceApplication(TPaymentApplication& Application, Currency NewPaid,
                         const std::function<bool()>& ConfirmReduce);

// What sets the memo records of the two sides apart. The tables, keys,
// document number and tag field (CRED_TAG / PAY_TAG) are the payment
// side's (ufPaymentSide).
struct TMemoSideDef {
  TPaymentSide Side;
  // BAT of the record: "C" / "D".
  const char* PaymentKind;
  // TRAN_TYPE of a memo document: "CREDITMEMO" / "DEBITMEMO".
  const char* MemoKind;
  // TRAN_TYPE of the batch row of a memo taken: "I".
  const char* RowKind;
  // The memo's link to a record, cleared when it is written: "BAT_ID" /
  // "APPHD_ID".
  const char* LinkField;
  // OLD_BAL follows BALANCE when a memo is written (vendor side).
  bool WritesOldBalance;
  // A memo's new batch row carries an empty CHECK_NO (customer side).
  bool BlankCheckNo;
};

const TMemoSideDef& ufMemoSide(TPaymentSide Side);

// One open memo of the party as the record sees it.
struct TCreditMemo {
  std::string Id;        // INVOHD_ID / RECEHD_ID
  TDocRow Document;      // as stored when loaded
  Currency Balance = 0;  // shown: negative while open or taken by this record
  Currency StoredBalance = 0;
  bool Tagged = false;  // the tag as the form holds it
  std::string BatId;    // the batch row of this record that took it
};

class TCreditSelection {
 public:
  std::vector<TCreditMemo>& Rows() { return rows_; }
  const std::vector<TCreditMemo>& Rows() const { return rows_; }

  // The memo's tick was switched: PaidTotal takes its amount, or gives it
  // back; refused (tick and total as before) when less credit would be left
  // than is applied.
  TApplyResult TagChange(std::size_t Row, bool Tagged, TPaymentApplication& Application,
                         const TTranslate& Translate = {});
  // Clears the memo's tick. When the rest no longer covers what is applied,
  // ConfirmReduce is asked: yes spreads the smaller total again, no keeps
  // everything. Gives whether the tick was cleared.
  bool upClearCredit(std::size_t Row, TPaymentApplication& Application,
                     const std::function<bool()>& ConfirmReduce);
  // Every tick cleared (the whole application is deleted).
  void upUntagAllCredits();
  // The record's "I" rows from the ticks: a ticked memo keeps its row
  // (raised or lowered to its amount) or gets a new one from NewRow; an
  // unticked memo loses its row.
  void upSyncMemoRows(const TMemoSideDef& Def, TOpenPayment& Record,
                      const std::function<TDocRow()>& NewRow) const;
  // The same for a credit application.
  void upSyncCreditRows(TOpenPayment& Application, const std::function<TDocRow()>& NewRow) const;
  // The sum of the ticked memos' amounts.
  Currency TaggedTotal() const;

 private:
  std::vector<TCreditMemo> rows_;
};

// The payment store of a side's memo records: batch rows drawn with their
// counters, the memos loaded and written with the record, and a deleted
// record taking its batch rows (and giving the memos back).
class TMemoStore : public TPaymentStore {
 public:
  TMemoStore(TPaymentSide Side, TDocumentStoreEnv Env);

  const TMemoSideDef& MemoDef() const { return def_; }

  // A new batch row of the record: BAT_ID and BAT_NO drawn, dated today,
  // TRAN_TYPE Kind, the record's key and party.
  TStoreResult NewBatchRow(const TOpenPayment& Record, const char* Kind, TDocRow& Row);
  // The party's open memos and those the record took (with the balance they
  // had before it, tagged as stored and linked to their batch row), in key
  // order, into Memos.
  TStoreResult LoadMemos(const TOpenPayment& Record, TCreditSelection& Memos);

 protected:
  // The selection the save writes.
  void SetMemos(const TCreditSelection* Memos) { memos_ = Memos; }
  // Inside the save's or delete's transaction. Deleting: the record's batch
  // rows go, and when the record is of the memo kind (BAT) each memo a row
  // took is open again with what it gave. Saving a record of the memo kind:
  // the selection's memos written.
  void WriteMemos(const TOpenPayment& Record, bool Deleting);

 private:
  const TMemoSideDef& def_;
  const TCreditSelection* memos_ = nullptr;
};

}  // namespace norvik
