#pragma once

// The two tabbed AR forms on the receipt records: a batch of a customer's
// checks applied to open invoices (BAT "Y", check rows "B"), and a
// customer's credit memos applied to invoices without money changing hands
// (BAT "C", one row "I" per credit memo taken).
//
// What they add to the payment engine lives here, apart from any control:
// the check amount rule, deleting a check that the applications still need,
// and the store of both forms. The credit memos are ticked, turned into
// batch rows, loaded and written as a vendor's debit memos are
// (memo_selection.h).

#include <functional>
#include <string>
#include <vector>

#include "payments/memo_selection.h"

namespace norvik {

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

// ---- Store ---------------------------------------------------------------------

// The payment store of the two forms: batch rows drawn with their counters,
// the credit memos loaded and written with the application, and a deleted
// batch or application taking its batch rows (and giving the memos back).
// NewBatchRow (inherited) draws a row of TRAN_TYPE "B" or "I".
class TArBatchStore : public TMemoStore {
 public:
  explicit TArBatchStore(TDocumentStoreEnv Env = {});

  // The selection the credit application's save writes (set by the form).
  void SetCredits(TCreditSelection* Credits) { SetMemos(Credits); }

  // The customer's open credit memos and those this application took (with
  // their balance restored, ticked and linked to their batch row), in key
  // order, into Credits.
  TStoreResult LoadCredits(const TOpenPayment& Application, TCreditSelection& Credits) {
    return LoadMemos(Application, Credits);
  }
  // The keys of the stored payments of the kind (BAT), in key order.
  std::vector<std::string> KindKeys(const char* Kind);

 protected:
  void WriteBesides(const TOpenPayment& Payment, bool Deleting) override;
};

}  // namespace norvik
