#pragma once

// The two tabbed AR forms on the receipt records: a batch of a customer's
// checks applied to open invoices (BAT "Y", check rows "B"), and a
// customer's credit memos applied to invoices without money changing hands
// (BAT "C", one row "I" per credit memo taken).
//
// What they add to the payment engine lives here, apart from any control:
// the check amount rule, deleting a check that the applications still need,
// ticking and clearing credit memos, turning the ticks into batch rows, and
// the store that loads and writes the credit memos with the application.
// While an application is open the memos' restored balances and ticks live
// in a TCreditSelection; the stored memos keep their values at rest until
// the save, which writes them in the payment's transaction.

#include <functional>
#include <string>
#include <vector>

#include "payments/payment_store.h"

namespace norvik {

using TTranslate = std::function<std::string(const std::string&)>;

// The tab control's height: Round(ScaleFactor x TabHeight) - 2 when the form
// is scaled, TabHeight + 4 otherwise.
int ufArTabHeight(double ScaleFactor, int TabHeight);

// ---- Check batch ---------------------------------------------------------------

// The sum of the batch's checks becomes what it received: PaidTotal of the
// engine and PAID_AMT and CHECK_AMT of the header, so that CASH_AMT is 0.
void upApplyCheckTotal(TOpenPayment& Batch);

// A check amount typed over Old: New below 0 is refused, and so is a total
// that would fall below what is applied. Accepted, the engine's PaidTotal
// moves by New - Old.
TApplyResult ufCheckAmountAccepted(TPaymentApplication& Application, Currency Old, Currency New,
                                   const TTranslate& Translate = {});

// Deletes check Row of the batch. When the rest no longer covers what is
// applied, ConfirmReduce is asked: yes spreads the smaller total over the
// invoices again from the first one on; no keeps everything. Gives whether
// the check was deleted.
bool upDeleteCheck(TOpenPayment& Batch, std::size_t Row, const std::function<bool()>& ConfirmReduce);

// ---- Credit memo selection -----------------------------------------------------

// One open credit memo of the customer as the application sees it.
struct TCreditMemo {
  std::string Id;            // INVOHD_ID
  TDocRow Document;          // as stored when loaded
  Currency Balance = 0;      // shown: negative while open or taken by this application
  Currency StoredBalance = 0;
  bool Tagged = false;       // CRED_TAG as the form holds it
  std::string BatId;         // the batch row of this application that took it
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
  bool upClearCredit(std::size_t Row, TPaymentApplication& Application, const std::function<bool()>& ConfirmReduce);
  // Every tick cleared (the whole application is deleted).
  void upUntagAllCredits();
  // The payment's "I" rows from the ticks: a ticked memo keeps its row
  // (raised or lowered to its amount) or gets a new one from NewRow; an
  // unticked memo loses its row.
  void upSyncCreditRows(TOpenPayment& Application, const std::function<TDocRow()>& NewRow) const;
  // The sum of the ticked memos' amounts.
  Currency TaggedTotal() const;

 private:
  std::vector<TCreditMemo> rows_;
};

// ---- Store ---------------------------------------------------------------------

// The payment store of the two forms: batch rows drawn with their counters,
// the credit memos loaded and written with the application, and a deleted
// batch or application taking its batch rows (and giving the memos back).
class TArBatchStore : public TPaymentStore {
 public:
  explicit TArBatchStore(TDocumentStoreEnv Env = {});

  // The selection the credit application's save writes (set by the form).
  void SetCredits(TCreditSelection* Credits) { credits_ = Credits; }

  // A new batch row of the payment: BAT_ID and BAT_NO drawn, dated today,
  // TRAN_TYPE Kind ("B" or "I").
  TStoreResult NewBatchRow(const TOpenPayment& Payment, const char* Kind, TDocRow& Row);
  // The customer's open credit memos and those this application took (with
  // their balance restored, ticked and linked to their batch row), in key
  // order, into Credits.
  TStoreResult LoadCredits(const TOpenPayment& Application, TCreditSelection& Credits);
  // The keys of the stored payments of the kind (BAT), in key order.
  std::vector<std::string> KindKeys(const char* Kind);

 protected:
  void WriteBesides(const TOpenPayment& Payment, bool Deleting) override;

 private:
  TCreditSelection* credits_ = nullptr;
};

}  // namespace norvik
