#pragma once

// A vendor's bills settled with the vendor's debit memos instead of money:
// the memos tagged make up a total (the header's PAID_AMT) that is applied
// to the vendor's open bills. The record is a payment header of kind "D"
// with one APBATCH row "I" per memo taken (CHECK_AMT: what the memo gave)
// and one application line per bill.
//
// While a record is open the memos' balances before it and their tags live
// in a TDebitSelection, the bills' applications in the payment engine; the
// stored rows keep their values at rest until the save, which writes the
// header, the batch rows, the lines and the balances of bills and memos in
// one transaction and refuses when another workstation changed one of them.

#include <functional>
#include <string>
#include <vector>

#include "payments/memo_selection.h"

namespace norvik {

// The memos of a debit application are held, loaded and written as the
// memos of a credit application are (memo_selection.h): a memo's restored
// balance, its tag and its batch row; tagging and clearing follow the same
// rules and texts.
using TDebitMemo = TCreditMemo;
using TDebitSelection = TCreditSelection;

// The vendor has a memo open to be taken (a balance below 0).
bool ufHasOpenDebit(const TDebitSelection& Debits);

// The record's "I" rows from the tags: a tagged memo keeps its row (its
// CHECK_AMT set to what the memo gives) or gets a new one from NewRow; an
// untagged memo loses its row.
void upSyncDebitRows(const TDebitSelection& Debits, TOpenPayment& Record, const std::function<TDocRow()>& NewRow);

class TDebitApplyStore : public TMemoStore {
 public:
  explicit TDebitApplyStore(TDocumentStoreEnv Env = {});

  // The selection the save writes (set by the form before the save).
  void SetDebits(const TDebitSelection* Debits) { SetMemos(Debits); }

  // A new "I" row of the record: BAT_ID and BAT_NO drawn, dated today, the
  // record's key and vendor.
  TStoreResult NewBatchRow(const TOpenPayment& Record, TDocRow& Row) {
    return TMemoStore::NewBatchRow(Record, MemoDef().RowKind, Row);
  }
  // The vendor's open debit memos and those the record took (with the
  // balance they had before it, tagged as stored and linked to their batch
  // row), in key order.
  TStoreResult LoadDebits(const TOpenPayment& Record, TDebitSelection& Debits) { return LoadMemos(Record, Debits); }
  // The keys of the stored debit apply records, in key order.
  std::vector<std::string> RecordKeys();

 protected:
  void WriteBesides(const TOpenPayment& Record, bool Deleting) override;
};

}  // namespace norvik
