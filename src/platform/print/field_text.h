#pragma once

// The texts a report prints for field values when no handler formats them:
// the form follows the field's type.

#include <string>

#include "platform/core/currency.h"
#include "platform/core/format_settings.h"
#include "platform/data/db_types.h"

namespace norvik {

class TField;

// A null value prints nothing; a date, time or date-time of zero or less
// prints nothing; dates use ShortDateFormat, times LongTimeFormat; currency
// fields (and BCD fields marked currency) the currency format with
// CurrencyDecimals; other floats and BCD values the general format; integers
// their digits; texts, memos and booleans the field's text. A field with an
// OnGetText handler prints its display text, so the program's own field
// display rules hold in reports too.
std::string FieldPrintText(const TField& field, const TFormatSettings& fs);

// A sum of the field's values, printed as a value of that field would be; in
// general format without a field.
std::string SumPrintText(Currency sum, const TField* field, const TFormatSettings& fs);

}  // namespace norvik
