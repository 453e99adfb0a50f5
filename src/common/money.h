#pragma once

// Money in documents and journals: amounts and unit prices as Currency,
// rounded to the company's decimals ("Decimal" for amounts, "DecimalUP" for
// unit prices), and the conversion between a document's currency and the home
// currency done in Currency, never through double amounts.
//
// Rounding goes half away from zero, as the fixed-point text rounding of
// ufRoundTo does (2.345 -> 2.35, -2.345 -> -2.35).

#include <string_view>

#include "platform/core/currency.h"

namespace norvik {

enum class TMoneyKind {
  Amount,     // totals, line amounts, balances: setting "Decimal"
  UnitPrice,  // prices and unit costs: setting "DecimalUP"
};

// The decimals of Kind from the program-wide settings, limited to 0..4.
int ufMoneyDecimals(TMoneyKind Kind);
// Value rounded to Decimals (0..4; 4 or more keeps it).
Currency ufRoundTo(int Decimals, Currency Value);
// Value rounded to the company's decimals of Kind.
Currency ufRoundMoney(Currency Value, TMoneyKind Kind = TMoneyKind::Amount);

// Amount * Numerator / Denominator, computed exactly from the rates' decimal
// values (15 significant digits, as the rates are shown) and rounded once to
// Decimals. Amount unchanged when the computation fails: Denominator 0, a rate
// that is not finite, a result beyond the range of Currency.
Currency ufConvertMoney(Currency Amount, double Numerator, double Denominator, int Decimals);

// An amount of the home currency in the document's currency: Amount x RateTo /
// RateFr, rounded to the decimals of Kind, when multiple currencies are on and
// CurrencyId is neither empty nor the home currency; otherwise, and when the
// computation fails, Amount unchanged.
Currency ufExchangeAmount(std::string_view CurrencyId, Currency Amount, double RateFr,
                          double RateTo, TMoneyKind Kind = TMoneyKind::Amount);
// An amount of the document's currency in the home currency: Amount x RateFr /
// RateTo, under the same conditions and rounding.
Currency ufExchangeAmountBack(std::string_view CurrencyId, Currency Amount, double RateFr,
                              double RateTo, TMoneyKind Kind = TMoneyKind::Amount);

// True when an amount of CurrencyId is converted at all (multiple currencies
// on, a currency other than the home currency).
bool ufIsForeignCurrency(std::string_view CurrencyId);

}  // namespace norvik
