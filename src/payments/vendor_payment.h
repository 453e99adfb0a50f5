#pragma once

// The rules of the vendor payment form that stand apart from its controls:
// money texts and typed numbers, the bank rule and the reconciliation mark,
// the customer checks passed on to a vendor (offered, taken "9" at the
// save, released "1"), and the store the form works through, which can also
// give a new payment's voucher number back to its counter.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_row.h"
#include "payments/payment_store.h"
#include "platform/core/currency.h"

namespace norvik {

class TCTable;

// The value formatted as "%10.2f", trimmed, with two blanks after it.
std::string ufMoneyText(Currency Value);

// A typed number: 0 for an empty text; otherwise the trimmed text as an
// amount. A text that does not convert gives 0 and Message "For Developer
// only, Error at: " + the first character that failed + " / " + the text.
Currency ufTextToNumber(std::string_view Text, std::string* Message = nullptr);

// Post_Flag of a customer check a vendor payment uses, and of one given back.
inline constexpr const char* kTransferTaken = "9";
inline constexpr const char* kTransferReleased = "1";

// The customer checks of the transfer lookup. With BatId not empty: the
// check BatId. Otherwise, for a new payment, the checks whose STATUS is
// Transfer (the translated "Transfer") passed on to the vendor VendId and
// not taken by another payment; for a saved one the check of its own BAT_ID
// (HeaderBatId).
std::vector<TDocRow> ufFilterTransferChecks(const std::vector<TDocRow>& CustomerChecks, const std::string& BatId,
                                            bool NewPayment, const std::string& VendId,
                                            const std::string& HeaderBatId, const std::string& Transfer);

// A transferred check of Amount chosen for a payment that would then have
// paid PaidTotal: refused below 0 or below what is applied.
TApplyResult ufTransferCheckAccepted(Currency Amount, Currency PaidTotal, Currency AppliedTotal,
                                     const std::function<std::string(const std::string&)>& Translate = {});

// Whether a check of the payment moved on in the check manager: a STATUS
// not empty and not Issued (the translated "Issued").
bool ufVendorCheckStatusMoved(const std::vector<TDocRow>& Checks, const std::string& Issued);

// The reconciliation mark: a payment drawn on a bank that the bank table
// holds under the header's own BANK_NO, with a ledger account, gets FLAG "F".
void upSetReconciliationFlag(TDocRow& Header, const std::vector<TDocRow>& Banks);

// Inside a vendor payment's save: the customer check OldBatId the payment
// used before is released, the check NewBatId it uses now is taken. Another
// payment that took the check meanwhile refuses the save (raises
// EStoreRefusal). BeforeWrite is called before each row written.
void upMoveTransferCheck(TCTable& CustomerChecks, const std::string& OldBatId, const std::string& NewBatId,
                         const std::function<void()>& BeforeWrite,
                         const std::function<std::string(const std::string&)>& Translate);

// The store of the vendor payment form.
class TVendorPaymentStore : public TPaymentStore {
 public:
  using TPaymentStore::TPaymentStore;
  // Gives a voucher number drawn for a payment never stored back to the
  // counter "APPHD_ID" (kept when the counter does not take numbers back).
  TStoreResult ReleaseVoucherNo(const std::string& Key);
};

}  // namespace norvik
