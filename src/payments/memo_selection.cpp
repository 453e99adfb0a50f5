/*
 * Lets a payment take credit or debit memos, from ticking them to storing the result. LoadMemos
 * fills a TCreditSelection with the party's open memos and those the record already took.
 * TagChange and upClearCredit move the paid total along with the ticks, upSyncMemoRows turns the
 * ticks into batch rows, and WriteMemos updates the memo documents. An open memo has a negative
 * balance, so its worth is the balance negated. What differs between receivable and payable sits
 * in two TMemoSideDef constants.
 */
#include "payments/memo_selection.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/program_settings.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

const TMemoSideDef kCreditMemoSide{.Side = TPaymentSide::Receivable,
                                   .PaymentKind = payment_kind::kCredit,
                                   .MemoKind = "CREDITMEMO",
                                   .RowKind = "I",
                                   .LinkField = "BAT_ID",
                                   .WritesOldBalance = false,
                                   .BlankCheckNo = true};
// On this side the balance is also written to OLD_BAL, and a new batch row keeps the CHECK_NO that
// NewRow gave it.
const TMemoSideDef kDebitMemoSide{.Side = TPaymentSide::Payable,
                                  .PaymentKind = payment_kind::kDebit,
                                  .MemoKind = "DEBITMEMO",
                                  .RowKind = "I",
                                  .LinkField = "APPHD_ID",
                                  .WritesOldBalance = true,
                                  .BlankCheckNo = false};

}  // namespace

std::string ufTranslated(const TTranslate& Translate, const std::string& English) {
  return Translate ? Translate(English) : English;
}

// Sets the paid total to NewPaid. If that still covers what is applied, nothing else happens;
// otherwise ConfirmReduce must agree, and upAutoApply then runs with false and true, after the new
// total is in place. With 120 applied, a NewPaid of 100 asks. A refusal, or an empty
// ConfirmReduce, returns false and changes nothing.
bool upReduceApplication(TPaymentApplication& Application, Currency NewPaid,
                         const std::function<bool()>& ConfirmReduce) {
  if (NewPaid - Application.AppliedTotal() >= Currency(0)) {
    Application.SetPaidTotal(NewPaid);
    return true;
  }
  if (!ConfirmReduce || !ConfirmReduce()) return false;
  Application.SetPaidTotal(NewPaid);
  Application.upAutoApply(false);
  Application.upAutoApply(true);
  return true;
}

const TMemoSideDef& ufMemoSide(TPaymentSide Side) {
  return Side == TPaymentSide::Payable ? kDebitMemoSide : kCreditMemoSide;
}

// ---- Selection -----------------------------------------------------------------

TApplyResult TCreditSelection::TagChange(std::size_t Row, bool Tagged,
                                         TPaymentApplication& Application,
                                         const TTranslate& Translate) {
  if (Row >= rows_.size()) return {};
  TCreditMemo& memo = rows_[Row];
  // A repeated event for the same state must not count the memo's amount twice.
  if (memo.Tagged == Tagged) return {};
  // With a balance of -50, ticking adds 50 to the paid total and unticking takes 50 off. The
  // change is refused if the new total would fall below what is applied, before the tick or the
  // total is touched.
  const Currency amount = Tagged ? -memo.Balance : memo.Balance;
  const Currency paid = Application.PaidTotal() + amount;
  if (paid - Application.AppliedTotal() < Currency(0)) {
    return {false, ufTranslated(Translate, "Paid amount error...") + "\r" +
                       ufTranslated(Translate, "It must be lager than current appllied amount.")};
  }
  memo.Tagged = Tagged;
  Application.SetPaidTotal(paid);
  Application.SetModified(true);
  return {};
}

// Unticks a memo where TagChange would refuse: a shortfall is put to ConfirmReduce instead. The
// tick is cleared only after the reduction went through, so tick and paid total stay in step.
// False means nothing changed.
bool TCreditSelection::upClearCredit(std::size_t Row, TPaymentApplication& Application,
                                     const std::function<bool()>& ConfirmReduce) {
  if (Row >= rows_.size() || !rows_[Row].Tagged) return false;
  TCreditMemo& memo = rows_[Row];
  if (!upReduceApplication(Application, Application.PaidTotal() + memo.Balance, ConfirmReduce)) {
    return false;
  }
  memo.Tagged = false;
  Application.SetModified(true);
  return true;
}

// Forgets the batch ids too, so a later upSyncMemoRows matches rows by document key. The paid
// total is not adjusted here; that is left to the caller.
void TCreditSelection::upUntagAllCredits() {
  for (TCreditMemo& memo : rows_) {
    memo.Tagged = false;
    memo.BatId.clear();
  }
}

Currency TCreditSelection::TaggedTotal() const {
  Currency total = 0;
  for (const TCreditMemo& memo : rows_) {
    // Subtracting negative balances gives a positive sum: -50 and -30 make 80.
    if (memo.Tagged) total -= memo.Balance;
  }
  return total;
}

// Brings Record.Checks in line with the ticks: the row of an unticked memo is erased, a ticked one
// gets a row if it has none. Running it again adds no second row, because the first is found by
// its key.
void TCreditSelection::upSyncMemoRows(const TMemoSideDef& Def, TOpenPayment& Record,
                                      const std::function<TDocRow()>& NewRow) const {
  const TPaymentSideDef& side = ufPaymentSide(Def.Side);
  std::vector<TDocRow>& rows = Record.Checks;
  for (const TCreditMemo& memo : rows_) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const TDocRow& R) {
      // A memo loaded with a batch row is matched by that row's id; one newly ticked has no id yet
      // and is matched by its document.
      return !memo.BatId.empty() ? R.Text("BAT_ID") == memo.BatId
                                 : ufTrimStr(R.Text(side.DocumentKey)) == memo.Id;
    });
    if (!memo.Tagged) {
      if (row != rows.end()) rows.erase(row);
      continue;
    }
    if (row == rows.end()) {
      TDocRow added = NewRow();
      added.Set(side.DocumentKey, memo.Id);
      if (Def.BlankCheckNo) added.Set("CHECK_NO", "");
      added.Set(side.PartyKey, memo.Document.Text(side.PartyKey));
      rows.push_back(std::move(added));
      // push_back may move the vector's storage, so the iterator is taken anew.
      row = rows.end() - 1;
    }
    row->Set("CHECK_AMT", -memo.Balance);
  }
}

void TCreditSelection::upSyncCreditRows(TOpenPayment& Application,
                                        const std::function<TDocRow()>& NewRow) const {
  upSyncMemoRows(ufMemoSide(TPaymentSide::Receivable), Application, NewRow);
}

// ---- Store ---------------------------------------------------------------------

TMemoStore::TMemoStore(TPaymentSide Side, TDocumentStoreEnv Env)
    : TPaymentStore(std::move(Env)), def_(ufMemoSide(Side)) {}

// Builds a batch row in memory with fresh ids; nothing is posted here. The amount starts at zero,
// which upSyncMemoRows replaces for memos. Row is assigned last, so a failure on the way leaves it
// as it was.
TStoreResult TMemoStore::NewBatchRow(const TOpenPayment& Record, const char* Kind, TDocRow& Row) {
  return Guarded([&] {
    const TPaymentSideDef& side = ufPaymentSide(def_.Side);
    const std::string& user = ProgramSettings().gUserId;
    const Variant today = Variant::FromDate(std::floor(Date()));
    TDocRow row;
    row.Set("BAT_ID", NextId("BAT_ID"));
    row.Set("BAT_NO", NextId("BAT_NO"));
    row.Set("TRAN_DATE", today);
    row.Set("CHECK_DATE", today);
    row.Set("CASH_DATE", today);
    row.Set("USER_ID", user.empty() ? std::string("100001") : user);
    row.Set("TRAN_TYPE", Kind);
    row.Set("CHECK_AMT", Currency(0));
    row.Set(side.HeaderKey, Record.Key());
    row.Set(side.PartyKey, Record.Header.Text(side.PartyKey));
    Row = std::move(row);
    return TStoreResult{};
  });
}

TStoreResult TMemoStore::LoadMemos(const TOpenPayment& Record, TCreditSelection& Memos) {
  return Guarded([&] {
    const TPaymentSideDef& side = ufPaymentSide(def_.Side);
    CloseAll();
    // The memos this record took, by their batch rows.
    std::map<std::string, const TDocRow*> takenBy;
    // The map points into Record.StoredChecks, which must stay unchanged during the load.
    for (const TDocRow& row : Record.StoredChecks) {
      if (SameText(ufTrimStr(row.Text("TRAN_TYPE")), def_.RowKind)) {
        takenBy.emplace(ufTrimStr(row.Text(side.DocumentKey)), &row);
      }
    }
    std::vector<TCreditMemo> memos;
    const std::string partyId = Record.Header.Text(side.PartyKey);
    TCTable& documents = Table(side.DocumentTable);
    documents.SetIndexName(side.DocumentIndex);
    if (!partyId.empty() && documents.FindKey({Variant(partyId)})) {
      // The index keeps a party's documents together, so the scan ends at the first one of another
      // party.
      for (; !documents.Eof() && documents.FieldByName(side.PartyKey)->AsString() == partyId;
           documents.Next()) {
        if (!SameText(ufTrimStr(ufRowText(documents, "TRAN_TYPE")), def_.MemoKind)) continue;
        TCreditMemo memo;
        upReadTableRow(documents, memo.Document);
        memo.Id = ufTrimStr(memo.Document.Text(side.DocumentKey));
        memo.StoredBalance = memo.Document.Money("BALANCE");
        memo.Balance = memo.StoredBalance;
        // An open memo the record did not take stays untagged, whatever its
        // stored tag.
        auto taken = takenBy.find(memo.Id);
        // A memo used up by a row of 50 is stored with balance 0 but shown with -50, so unticking
        // it takes the right amount off.
        if (taken != takenBy.end()) {
          // Shown with the balance it had before this record took it.
          memo.Balance = -taken->second->Money("CHECK_AMT");
          memo.Tagged = memo.Document.Flag(side.PaidInFull);
          memo.BatId = taken->second->Text("BAT_ID");
        } else if (memo.Balance >= Currency(0)) {
          continue;
        }
        memos.push_back(std::move(memo));
      }
    }
    CloseAll();
    // Replaced only after the whole scan, so an exception before this leaves the previous list in
    // place.
    Memos.Rows() = std::move(memos);
    return TStoreResult{};
  });
}

// Writes the memo documents for a save, or undoes them for a deletion. Failures leave as
// exceptions, so the caller has to roll back what was already posted.
void TMemoStore::WriteMemos(const TOpenPayment& Record, bool Deleting) {
  const TPaymentSideDef& side = ufPaymentSide(def_.Side);
  const bool takesMemos = ufTrimStr(Record.Header.Text("BAT")) == def_.PaymentKind;
  TCTable& documents = Table(side.DocumentTable);
  documents.SetIndexName("");
  // Expects documents to stand on the memo and be in edit state already; it ends that state by
  // posting.
  auto postMemo = [&](Currency Balance, bool Tagged) {
    documents.FieldByName("BALANCE")->SetAsCurrency(Balance);
    if (def_.WritesOldBalance) documents.FieldByName("OLD_BAL")->SetAsCurrency(Balance);
    documents.FieldByName(side.PaidInFull)->SetAsBoolean(Tagged);
    documents.FieldByName(def_.LinkField)->Clear();
    BeforeWrite(side.DocumentTable);
    documents.Post();
  };
  if (Deleting) {
    // The record's rows go; each memo it took is open again with what it
    // gave.
    const std::string key = Record.Key();
    TCTable& rows = Table(side.CheckTable);
    rows.SetIndexName(side.CheckIndex);
    // Each pass deletes the row it found, so the search is repeated from the key until none is
    // left. The rows go even when the record takes no memos.
    while (rows.FindKey({Variant(key)}) && rows.FieldByName(side.HeaderKey)->AsString() == key) {
      const std::string memo = ufTrimStr(ufRowText(rows, side.DocumentKey));
      const Currency taken = ufRowMoney(rows, "CHECK_AMT");
      if (takesMemos && SameText(ufTrimStr(ufRowText(rows, "TRAN_TYPE")), def_.RowKind) &&
          !memo.empty() && documents.FindKey({Variant(memo)})) {
        documents.Edit();
        // A stored balance of 0 less the 50 taken gives -50, an open memo again.
        postMemo(ufRowMoney(documents, "BALANCE") - taken, false);
      }
      BeforeWrite(side.CheckTable);
      rows.Delete();
    }
    return;
  }
  if (!takesMemos || memos_ == nullptr) return;
  // A ticked memo is used up; an unticked one is open with the balance it
  // showed (for a memo this record had taken: the amount taken). Each must
  // still hold what it held when the record was opened.
  for (const TCreditMemo& memo : memos_->Rows()) {
    const Currency balance = memo.Tagged ? Currency(0) : memo.Balance;
    // Memos already stored as wanted are skipped, so they are neither rewritten nor checked for
    // changes by others. A memo taken earlier and still ticked, with balance 0 and no link, is
    // such a case.
    if (balance == memo.StoredBalance && memo.Document.Flag(side.PaidInFull) == memo.Tagged &&
        ufTrimStr(memo.Document.Text(def_.LinkField)).empty()) {
      continue;
    }
    if (!documents.FindKey({Variant(memo.Id)})) {
      throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
    }
    documents.Edit();
    // StoredBalance is what LoadMemos read, not the balance shown. Edit state is cancelled before
    // the exception leaves.
    if (ufRowMoney(documents, "BALANCE") != memo.StoredBalance) {
      documents.Cancel();
      throw EStoreRefusal(
          {TStoreRefusal::Changed, T("Document") + " " +
                                       ufTrimStr(memo.Document.Text(side.DocumentNumber)) + " " +
                                       T("was changed by another user.") + "\r" +
                                       T("Nothing was saved. Please open the payment again.")});
    }
    postMemo(balance, memo.Tagged);
  }
}

}  // namespace norvik
