/*
 * Applies a batch of customer checks or credits to invoices and stores the result. TOpenPayment
 * carries the shared state: the check rows, the header and the application engine, whose PaidTotal
 * must not fall below AppliedTotal. The check functions change memory only; TArBatchStore adds its
 * batch rows to a save or delete through WriteBesides.
 */
#include "payments/ar_batch.h"

#include <cmath>

#include "common/text_helpers.h"

namespace norvik {

int ufArTabHeight(double ScaleFactor, int TabHeight) {
  // With a scale of 1.25 a height of 20 gives 25 - 2 = 23; unscaled it gives 24.
  if (ScaleFactor != 1.0) return static_cast<int>(std::lround(ScaleFactor * TabHeight)) - 2;
  return TabHeight + 4;
}

// ---- Check batch ---------------------------------------------------------------

void upApplyCheckTotal(TOpenPayment& Batch) {
  const Currency total = ufSumCheckAmounts(Batch.Checks);
  // Header amounts are set here too, because ufCheckAmountAccepted moves only the engine's
  // PaidTotal.
  Batch.Application.SetPaidTotal(total);
  Batch.Header.Set("PAID_AMT", total);
  Batch.Header.Set("CHECK_AMT", total);
  Batch.Header.Set("CASH_AMT", Currency(0));
}

TApplyResult ufCheckAmountAccepted(TPaymentApplication& Application, Currency Old, Currency New,
                                   const TTranslate& Translate) {
  if (New == Old) return {};
  // With 500 paid, changing a check from 200 to 150 gives 450, which is refused if 460 is applied.
  const Currency paid = Application.PaidTotal() + (New - Old);
  const char* detail = nullptr;
  if (New < Currency(0)) {
    detail = "It must be positive number.";
  } else if (paid - Application.AppliedTotal() < Currency(0)) {
    detail = "It must be bigger than or equal to current Applied Amount.";
  }
  if (detail != nullptr) {
    return {false, ufTranslated(Translate, "Check amount error... ") + "\r\r" + ufTranslated(Translate, detail)};
  }
  Application.SetPaidTotal(paid);
  Application.SetModified(true);
  return {};
}

bool upDeleteCheck(TOpenPayment& Batch, std::size_t Row, const std::function<bool()>& ConfirmReduce) {
  if (Row >= Batch.Checks.size()) return false;
  TPaymentApplication& app = Batch.Application;
  const Currency paid = app.PaidTotal() - Batch.Checks[Row].Money("CHECK_AMT");
  // Runs before the erase, so a refused reduction leaves the check in its place.
  if (!upReduceApplication(app, paid, ConfirmReduce)) return false;
  Batch.Checks.erase(Batch.Checks.begin() + static_cast<std::ptrdiff_t>(Row));
  app.SetModified(true);
  return true;
}

// ---- Store ---------------------------------------------------------------------

TArBatchStore::TArBatchStore(TDocumentStoreEnv Env) : TMemoStore(TPaymentSide::Receivable, std::move(Env)) {}

std::vector<std::string> TArBatchStore::KindKeys(const char* Kind) {
  return PaymentKeys(TPaymentSide::Receivable, {Kind});
}

void TArBatchStore::WriteBesides(const TOpenPayment& Payment, bool Deleting) {
  // A deleted check batch takes its rows too.
  const std::string kind = ufTrimStr(Payment.Header.Text("BAT"));
  // Other kinds of receipt have no batch rows to write here.
  if (kind != payment_kind::kCheckBatch && kind != payment_kind::kCredit) return;
  WriteMemos(Payment, Deleting);
}

}  // namespace norvik
