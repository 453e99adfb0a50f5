#pragma once

// Pieces that several document definitions share: the five totals of the
// orders and memos, and the band heights given in the design's order.

#include <vector>

#include "reports/documents/forms/document_form.h"

namespace norvik {

// "Subtotal", "Tax" (rounded to the printed decimals), "Discount", "Misc."
// and "Total" under the given control names; all on the last page only,
// or the miscellaneous charge on every page.
std::vector<TDocumentTotalDef> ufDocumentTotals(const char* Subtotal, const char* Tax, const char* Total,
                                                bool MiscEveryPage);

// Blank top, company header, strip titles, strip values, item titles, line, footer.
TDocumentBandHeights ufBandHeights(int Blank, int Header, int StripTitles, int StripValues, int ItemTitles, int Line,
                                   int Footer);

}  // namespace norvik
