#pragma once

// The amount forms of the payment and check reports. Beside the number and
// the currency form, these reports print some cells by sign: the currency
// form when positive and the number form when negative, or the other way
// round. A cell may print blank when its amount is zero.

#include <cstdint>
#include <string>

#include "reports/common/report_formats.h"

namespace norvik {

enum class TAmountForm : std::uint8_t { Number, Currency, CurrencyNumber, NumberCurrency };

std::string ufAmountFormText(Currency Amount, TAmountForm Form, const TReportFormats& Formats,
                             bool BlankWhenZero = true);

}  // namespace norvik
