#include "payments/ar_batch.h"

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

constexpr const char* kCreditMemoKind = "CREDITMEMO";
constexpr const char* kCreditRowKind = "I";

std::string Tr(const TTranslate& Translate, const std::string& English) {
  return Translate ? Translate(English) : English;
}

// Spreads what the payment now receives over the invoices again, from the
// first one on, when it no longer covers what is applied. Gives false (and
// changes nothing) when the user declines.
bool ReduceApplication(TPaymentApplication& Application, Currency NewPaid, const std::function<bool()>& ConfirmReduce) {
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

}  // namespace

int ufArTabHeight(double ScaleFactor, int TabHeight) {
  if (ScaleFactor != 1.0) return static_cast<int>(std::lround(ScaleFactor * TabHeight)) - 2;
  return TabHeight + 4;
}

// ---- Check batch ---------------------------------------------------------------

void upApplyCheckTotal(TOpenPayment& Batch) {
  const Currency total = ufSumCheckAmounts(Batch.Checks);
  Batch.Application.SetPaidTotal(total);
  Batch.Header.Set("PAID_AMT", total);
  Batch.Header.Set("CHECK_AMT", total);
  Batch.Header.Set("CASH_AMT", Currency(0));
}

TApplyResult ufCheckAmountAccepted(TPaymentApplication& Application, Currency Old, Currency New,
                                   const TTranslate& Translate) {
  if (New == Old) return {};
  const Currency paid = Application.PaidTotal() + (New - Old);
  const char* detail = nullptr;
  if (New < Currency(0)) {
    detail = "It must be positive number.";
  } else if (paid - Application.AppliedTotal() < Currency(0)) {
    detail = "It must be bigger than or equal to current Applied Amount.";
  }
  if (detail != nullptr) return {false, Tr(Translate, "Check amount error... ") + "\r\r" + Tr(Translate, detail)};
  Application.SetPaidTotal(paid);
  Application.SetModified(true);
  return {};
}

bool upDeleteCheck(TOpenPayment& Batch, std::size_t Row, const std::function<bool()>& ConfirmReduce) {
  if (Row >= Batch.Checks.size()) return false;
  TPaymentApplication& app = Batch.Application;
  const Currency paid = app.PaidTotal() - Batch.Checks[Row].Money("CHECK_AMT");
  if (!ReduceApplication(app, paid, ConfirmReduce)) return false;
  Batch.Checks.erase(Batch.Checks.begin() + static_cast<std::ptrdiff_t>(Row));
  app.SetModified(true);
  return true;
}

// ---- Credit memo selection -----------------------------------------------------

TApplyResult TCreditSelection::TagChange(std::size_t Row, bool Tagged, TPaymentApplication& Application,
                                         const TTranslate& Translate) {
  if (Row >= rows_.size()) return {};
  TCreditMemo& memo = rows_[Row];
  if (memo.Tagged == Tagged) return {};
  const Currency amount = Tagged ? -memo.Balance : memo.Balance;
  const Currency paid = Application.PaidTotal() + amount;
  if (paid - Application.AppliedTotal() < Currency(0)) {
    return {false, Tr(Translate, "Paid amount error...") + "\r" + Tr(Translate, "It must be lager than current appllied amount.")};
  }
  memo.Tagged = Tagged;
  Application.SetPaidTotal(paid);
  Application.SetModified(true);
  return {};
}

bool TCreditSelection::upClearCredit(std::size_t Row, TPaymentApplication& Application,
                                     const std::function<bool()>& ConfirmReduce) {
  if (Row >= rows_.size() || !rows_[Row].Tagged) return false;
  TCreditMemo& memo = rows_[Row];
  if (!ReduceApplication(Application, Application.PaidTotal() + memo.Balance, ConfirmReduce)) return false;
  memo.Tagged = false;
  Application.SetModified(true);
  return true;
}

void TCreditSelection::upUntagAllCredits() {
  for (TCreditMemo& memo : rows_) {
    memo.Tagged = false;
    memo.BatId.clear();
  }
}

Currency TCreditSelection::TaggedTotal() const {
  Currency total = 0;
  for (const TCreditMemo& memo : rows_) {
    if (memo.Tagged) total -= memo.Balance;
  }
  return total;
}

void TCreditSelection::upSyncCreditRows(TOpenPayment& Application, const std::function<TDocRow()>& NewRow) const {
  std::vector<TDocRow>& rows = Application.Checks;
  auto rowOf = [&](const TCreditMemo& Memo) {
    return std::find_if(rows.begin(), rows.end(), [&](const TDocRow& R) {
      return !Memo.BatId.empty() ? R.Text("BAT_ID") == Memo.BatId
                                 : ufTrimStr(R.Text("INVOHD_ID")) == Memo.Id;
    });
  };
  for (const TCreditMemo& memo : rows_) {
    auto row = rowOf(memo);
    if (!memo.Tagged) {
      if (row != rows.end()) rows.erase(row);
      continue;
    }
    if (row == rows.end()) {
      TDocRow added = NewRow();
      added.Set("INVOHD_ID", memo.Id);
      added.Set("CHECK_NO", "");
      added.Set("CUST_ID", memo.Document.Text("CUST_ID"));
      rows.push_back(std::move(added));
      row = rows.end() - 1;
    }
    row->Set("CHECK_AMT", -memo.Balance);
  }
}

// ---- Store ---------------------------------------------------------------------

TArBatchStore::TArBatchStore(TDocumentStoreEnv Env) : TPaymentStore(std::move(Env)) {}

TStoreResult TArBatchStore::NewBatchRow(const TOpenPayment& Payment, const char* Kind, TDocRow& Row) {
  return Guarded([&] {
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
    row.Set("ARPHD_ID", Payment.Key());
    row.Set("CUST_ID", Payment.Header.Text("CUST_ID"));
    Row = std::move(row);
    return TStoreResult{};
  });
}

std::vector<std::string> TArBatchStore::KindKeys(const char* Kind) {
  return PaymentKeys(TPaymentSide::Receivable, {Kind});
}

TStoreResult TArBatchStore::LoadCredits(const TOpenPayment& Application, TCreditSelection& Credits) {
  return Guarded([&] {
    CloseAll();
    // The memos this application took, by their batch rows.
    std::map<std::string, const TDocRow*> takenBy;
    for (const TDocRow& row : Application.StoredChecks) {
      if (SameText(ufTrimStr(row.Text("TRAN_TYPE")), kCreditRowKind)) takenBy.emplace(ufTrimStr(row.Text("INVOHD_ID")), &row);
    }
    std::vector<TCreditMemo> memos;
    const std::string custId = Application.Header.Text("CUST_ID");
    TCTable& documents = Table("INVOHD.DB");
    documents.SetIndexName("cpCust_Invohd");
    if (!custId.empty() && documents.FindKey({Variant(custId)})) {
      for (; !documents.Eof() && documents.FieldByName("CUST_ID")->AsString() == custId; documents.Next()) {
        if (!SameText(ufTrimStr(ufRowText(documents, "TRAN_TYPE")), kCreditMemoKind)) continue;
        TCreditMemo memo;
        upReadTableRow(documents, memo.Document);
        memo.Id = ufTrimStr(memo.Document.Text("INVOHD_ID"));
        memo.StoredBalance = memo.Document.Money("BALANCE");
        memo.Balance = memo.StoredBalance;
        auto taken = takenBy.find(memo.Id);
        if (taken != takenBy.end()) {
          // Shown with the balance it had before this application.
          memo.Balance = -taken->second->Money("CHECK_AMT");
          memo.Tagged = memo.Document.Flag("CRED_TAG");
          memo.BatId = taken->second->Text("BAT_ID");
        } else if (memo.Balance >= Currency(0)) {
          continue;
        }
        memos.push_back(std::move(memo));
      }
    }
    CloseAll();
    Credits.Rows() = std::move(memos);
    return TStoreResult{};
  });
}

void TArBatchStore::WriteBesides(const TOpenPayment& Payment, bool Deleting) {
  const std::string kind = ufTrimStr(Payment.Header.Text("BAT"));
  const bool credit = kind == payment_kind::kCredit;
  if (kind != payment_kind::kCheckBatch && !credit) return;
  TCTable& documents = Table("INVOHD.DB");
  documents.SetIndexName("");
  auto editMemo = [&](const std::string& Id, const std::function<void()>& Change) {
    if (!documents.FindKey({Variant(Id)})) return false;
    documents.Edit();
    Change();
    BeforeWrite("INVOHD.DB");
    documents.Post();
    return true;
  };
  if (Deleting) {
    // The batch's rows go; each memo the application took is open again with
    // what it gave.
    const std::string key = Payment.Key();
    TCTable& rows = Table("ARBATCH.DB");
    rows.SetIndexName("byArphd_Bat");
    while (rows.FindKey({Variant(key)}) && rows.FieldByName("ARPHD_ID")->AsString() == key) {
      const std::string memo = ufTrimStr(ufRowText(rows, "INVOHD_ID"));
      const Currency taken = ufRowMoney(rows, "CHECK_AMT");
      if (credit && SameText(ufTrimStr(ufRowText(rows, "TRAN_TYPE")), kCreditRowKind) && !memo.empty()) {
        editMemo(memo, [&] {
          documents.FieldByName("BALANCE")->SetAsCurrency(ufRowMoney(documents, "BALANCE") - taken);
          documents.FieldByName("CRED_TAG")->SetAsBoolean(false);
          documents.FieldByName("BAT_ID")->Clear();
        });
      }
      BeforeWrite("ARBATCH.DB");
      rows.Delete();
    }
    return;
  }
  if (!credit || credits_ == nullptr) return;
  // A ticked memo is used up; an unticked one is open with the balance it
  // showed. Each must still hold what it held when the application opened.
  for (const TCreditMemo& memo : credits_->Rows()) {
    const Currency balance = memo.Tagged ? Currency(0) : memo.Balance;
    const bool storedTag = memo.Document.Flag("CRED_TAG");
    if (balance == memo.StoredBalance && storedTag == memo.Tagged && ufTrimStr(memo.Document.Text("BAT_ID")).empty()) {
      continue;
    }
    const bool found = editMemo(memo.Id, [&] {
      if (ufRowMoney(documents, "BALANCE") != memo.StoredBalance) {
        documents.Cancel();
        throw EStoreRefusal({TStoreRefusal::Changed, T("Document") + " " + ufTrimStr(memo.Document.Text("INVO_NO")) +
                                                         " " + T("was changed by another user.") + "\r" +
                                                         T("Nothing was saved. Please open the payment again.")});
      }
      documents.FieldByName("BALANCE")->SetAsCurrency(balance);
      documents.FieldByName("CRED_TAG")->SetAsBoolean(memo.Tagged);
      documents.FieldByName("BAT_ID")->Clear();
    });
    if (!found) throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
  }
}

}  // namespace norvik
