/*
 * Turns an amount into currency or number text, with the sign choosing between them in two of the
 * forms.
 */
#include "reports/payments/payment_formats.h"

namespace norvik {

std::string ufAmountFormText(Currency Amount, TAmountForm Form, const TReportFormats& Formats,
                             bool BlankWhenZero) {
  if (BlankWhenZero && Amount == Currency()) return {};
  const bool negative = Amount < Currency();
  bool currency = false;
  switch (Form) {
    case TAmountForm::Number: currency = false; break;
    case TAmountForm::Currency: currency = true; break;
    // 5 gives currency text and -5 number text; zero, when not blanked, counts as positive.
    case TAmountForm::CurrencyNumber: currency = !negative; break;
    case TAmountForm::NumberCurrency: currency = negative; break;
  }
  return currency ? ufCurrencyText(Amount, Formats) : ufNumberText(Amount, Formats);
}

}  // namespace norvik
