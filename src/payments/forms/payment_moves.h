#pragma once

// What the payment entry forms (receipts, vendor payments) share about
// their payment's place among the stored ones and its currency line: where
// to go when the payment to show cannot be shown, and the line that shows
// the payment's currency and rates.

#include <string>
#include <vector>

#include "payments/payment_store.h"

namespace norvik {

// How the form came to the payment it could not show.
enum class TPaymentMove { Next, Prior, Other };

// The payment Key could not be shown (another workstation deleted or holds
// it): Key is taken out of Keys and the user is asked where to go on, by
// Move. Gives the index in Keys to show, or -1 when the form closes.
int ufMoveOnTarget(std::vector<std::string>& Keys, const std::string& Key, TPaymentMove Move);

// The currency line of a payment ("rate-to id = rate-from home"): a stored
// payment (Stored) shows its own CUR_ID and rates; a new one the currency
// of its party (PartyTable, PartyKey) with that currency's rates, which
// are written into the header. Empty with multiple currencies off, or when
// the party has no currency or a rate is missing. CurrencyId: the
// payment's currency (left as it was when none could be read).
std::string ufPaymentCurrencyLine(TPaymentStore& Store, TDocRow& Header, bool Stored, const char* PartyTable,
                                  const char* PartyKey, std::string& CurrencyId);

}  // namespace norvik
