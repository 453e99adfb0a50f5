/*
 * Fills the list of totals and the band heights for document definitions, keeping nothing between
 * calls.
 */
#include "reports/documents/forms/document_defs.h"

namespace norvik {

// The footer stacks the totals in this row order. Passing true for MiscEveryPage clears the
// last-page flag of the miscellaneous row; the other four stay on the last page.
std::vector<TDocumentTotalDef> ufDocumentTotals(const char* Subtotal, const char* Tax, const char* Total,
                                                bool MiscEveryPage) {
  return {
      {"qrpLblSubtotal", "Subtotal", Subtotal, "SUBTOTAL", true, false},
      {"qrpLblTax", "Tax", Tax, "TAX_TOTAL", true, true},
      {"qrpLblDiscount", "Discount", "qrpDBTxtDiscount", "DISC_AMT", true, false},
      {"qrpLblMisc", "Misc.", "qrpDBTxtMisc", "CHAR_AMT", !MiscEveryPage, false},
      {"qrpLblTotal", "Total", Total, "TOTAL", true, false},
  };
}

TDocumentBandHeights ufBandHeights(int Blank, int Header, int StripTitles, int StripValues, int ItemTitles, int Line,
                                   int Footer) {
  return {Blank, Header, StripTitles, StripValues, ItemTitles, Line, Footer};
}

}  // namespace norvik
