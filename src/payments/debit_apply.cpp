/*
 * Fixes the shared memo code to the payable side for vendor debits, whose key list and memo writes
 * cover just the payment_kind::kDebit kind.
 */
#include "payments/debit_apply.h"

#include <algorithm>

#include "common/text_helpers.h"
#include "payments/payment_records.h"

namespace norvik {

// Open debits carry negative balances: -5 counts, while zero, a positive balance or an empty
// selection gives false.
bool ufHasOpenDebit(const TDebitSelection& Debits) {
  return std::any_of(Debits.Rows().begin(), Debits.Rows().end(),
                     [](const TDebitMemo& Memo) { return Memo.Balance < Currency(0); });
}

void upSyncDebitRows(const TDebitSelection& Debits, TOpenPayment& Record, const std::function<TDocRow()>& NewRow) {
  Debits.upSyncMemoRows(ufMemoSide(TPaymentSide::Payable), Record, NewRow);
}

TDebitApplyStore::TDebitApplyStore(TDocumentStoreEnv Env) : TMemoStore(TPaymentSide::Payable, std::move(Env)) {}

std::vector<std::string> TDebitApplyStore::RecordKeys() {
  return PaymentKeys(TPaymentSide::Payable, {payment_kind::kDebit});
}

// A record whose trimmed BAT is another kind leaves here before WriteMemos, on saving and deleting
// alike.
void TDebitApplyStore::WriteBesides(const TOpenPayment& Record, bool Deleting) {
  if (ufTrimStr(Record.Header.Text("BAT")) != payment_kind::kDebit) return;
  WriteMemos(Record, Deleting);
}

}  // namespace norvik
