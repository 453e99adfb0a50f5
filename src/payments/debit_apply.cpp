#include "payments/debit_apply.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/program_settings.h"
#include "common/table_utils.h"
#include "common/text_helpers.h"
#include "engine/query/dataset/program_table.h"
#include "payments/payment_records.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kDebitMemoKind = "DEBITMEMO";
constexpr const char* kDebitRowKind = "I";

}  // namespace

bool ufHasOpenDebit(const TDebitSelection& Debits) {
  return std::any_of(Debits.Rows().begin(), Debits.Rows().end(),
                     [](const TDebitMemo& Memo) { return Memo.Balance < Currency(0); });
}

void upSyncDebitRows(const TDebitSelection& Debits, TOpenPayment& Record, const std::function<TDocRow()>& NewRow) {
  std::vector<TDocRow>& rows = Record.Checks;
  for (const TDebitMemo& memo : Debits.Rows()) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const TDocRow& R) {
      return !memo.BatId.empty() ? R.Text("BAT_ID") == memo.BatId : ufTrimStr(R.Text("RECEHD_ID")) == memo.Id;
    });
    if (!memo.Tagged) {
      if (row != rows.end()) rows.erase(row);
      continue;
    }
    if (row == rows.end()) {
      TDocRow added = NewRow();
      added.Set("RECEHD_ID", memo.Id);
      added.Set("VEND_ID", memo.Document.Text("VEND_ID"));
      rows.push_back(std::move(added));
      row = rows.end() - 1;
    }
    row->Set("CHECK_AMT", -memo.Balance);
  }
}

TDebitApplyStore::TDebitApplyStore(TDocumentStoreEnv Env) : TPaymentStore(std::move(Env)) {}

TStoreResult TDebitApplyStore::NewBatchRow(const TOpenPayment& Record, TDocRow& Row) {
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
    row.Set("TRAN_TYPE", kDebitRowKind);
    row.Set("CHECK_AMT", Currency(0));
    row.Set("APPHD_ID", Record.Key());
    row.Set("VEND_ID", Record.Header.Text("VEND_ID"));
    Row = std::move(row);
    return TStoreResult{};
  });
}

std::vector<std::string> TDebitApplyStore::RecordKeys() {
  return PaymentKeys(TPaymentSide::Payable, {payment_kind::kDebit});
}

TStoreResult TDebitApplyStore::LoadDebits(const TOpenPayment& Record, TDebitSelection& Debits) {
  return Guarded([&] {
    CloseAll();
    std::map<std::string, const TDocRow*> takenBy;
    for (const TDocRow& row : Record.StoredChecks) {
      if (SameText(ufTrimStr(row.Text("TRAN_TYPE")), kDebitRowKind)) takenBy.emplace(ufTrimStr(row.Text("RECEHD_ID")), &row);
    }
    std::vector<TDebitMemo> memos;
    const std::string vendId = Record.Header.Text("VEND_ID");
    TCTable& documents = Table("RECEHD.DB");
    documents.SetIndexName("cpVend_Recehd");
    if (!vendId.empty() && documents.FindKey({Variant(vendId)})) {
      for (; !documents.Eof() && documents.FieldByName("VEND_ID")->AsString() == vendId; documents.Next()) {
        if (!SameText(ufTrimStr(ufRowText(documents, "TRAN_TYPE")), kDebitMemoKind)) continue;
        TDebitMemo memo;
        upReadTableRow(documents, memo.Document);
        memo.Id = ufTrimStr(memo.Document.Text("RECEHD_ID"));
        memo.StoredBalance = memo.Document.Money("BALANCE");
        memo.Balance = memo.StoredBalance;
        auto taken = takenBy.find(memo.Id);
        if (taken != takenBy.end()) {
          // Shown with what it held before this record took it.
          memo.Balance = -taken->second->Money("CHECK_AMT");
          memo.Tagged = memo.Document.Flag("PAY_TAG");
          memo.BatId = taken->second->Text("BAT_ID");
        } else if (memo.Balance >= Currency(0)) {
          continue;
        } else {
          // An open memo is not part of this record, whatever its stored tag.
          memo.Tagged = false;
        }
        memos.push_back(std::move(memo));
      }
    }
    CloseAll();
    Debits.Rows() = std::move(memos);
    return TStoreResult{};
  });
}

void TDebitApplyStore::WriteBesides(const TOpenPayment& Record, bool Deleting) {
  if (ufTrimStr(Record.Header.Text("BAT")) != payment_kind::kDebit) return;
  TCTable& documents = Table("RECEHD.DB");
  documents.SetIndexName("");
  const std::string reopen = T("Nothing was saved. Please open the payment again.");
  auto changed = [&](const TDocRow& Memo) {
    return EStoreRefusal({TStoreRefusal::Changed, T("Document") + " " + ufTrimStr(Memo.Text("RECE_NO")) + " " +
                                                      T("was changed by another user.") + "\r" + reopen});
  };
  if (Deleting) {
    // The record's rows go; each memo it took is open again with what it gave.
    const std::string key = Record.Key();
    TCTable& rows = Table("APBATCH.DB");
    rows.SetIndexName("byApphd_Bat");
    while (rows.FindKey({Variant(key)}) && rows.FieldByName("APPHD_ID")->AsString() == key) {
      const std::string memo = ufTrimStr(ufRowText(rows, "RECEHD_ID"));
      const Currency taken = ufRowMoney(rows, "CHECK_AMT");
      if (SameText(ufTrimStr(ufRowText(rows, "TRAN_TYPE")), kDebitRowKind) && !memo.empty() &&
          documents.FindKey({Variant(memo)})) {
        documents.Edit();
        const Currency balance = ufRowMoney(documents, "BALANCE") - taken;
        documents.FieldByName("BALANCE")->SetAsCurrency(balance);
        documents.FieldByName("OLD_BAL")->SetAsCurrency(balance);
        documents.FieldByName("PAY_TAG")->SetAsBoolean(false);
        documents.FieldByName("APPHD_ID")->Clear();
        BeforeWrite("RECEHD.DB");
        documents.Post();
      }
      BeforeWrite("APBATCH.DB");
      rows.Delete();
    }
    return;
  }
  if (debits_ == nullptr) return;
  // A tagged memo is used whole; an untagged one gets back what it showed
  // (for a memo this record had taken: the amount taken). Each must still
  // hold what it held when the record was opened.
  for (const TDebitMemo& memo : debits_->Rows()) {
    const Currency balance = memo.Tagged ? Currency(0) : memo.Balance;
    if (balance == memo.StoredBalance && memo.Document.Flag("PAY_TAG") == memo.Tagged &&
        ufTrimStr(memo.Document.Text("APPHD_ID")).empty()) {
      continue;
    }
    if (!documents.FindKey({Variant(memo.Id)})) {
      throw EStoreRefusal({TStoreRefusal::NotFound, T("Record was deleted by another user.")});
    }
    documents.Edit();
    if (ufRowMoney(documents, "BALANCE") != memo.StoredBalance) {
      documents.Cancel();
      throw changed(memo.Document);
    }
    documents.FieldByName("BALANCE")->SetAsCurrency(balance);
    documents.FieldByName("OLD_BAL")->SetAsCurrency(balance);
    documents.FieldByName("PAY_TAG")->SetAsBoolean(memo.Tagged);
    documents.FieldByName("APPHD_ID")->Clear();
    BeforeWrite("RECEHD.DB");
    documents.Post();
  }
}

}  // namespace norvik
