#pragma once

// Set-up of the standard printed documents before they print: on
// pre-printed stationery everything the paper carries (labels, boxes, band
// colours and frames) is blanked; then the second header (qrpPageHeader2
// headings over qrpPageHeader3 values) and the item lines (qrpPageHeader4
// over qrpSubDetail) show the columns the company chose, closed up, the
// description of the item lines taking the freed width.

#include "platform/ui/ui_types.h"

namespace norvik {

class TForm;

// BandColor receives the former colour of a band that was whitened.
void upSetupDocumentForm(TForm& Form, bool PrePrinted, TColor& BandColor);

}  // namespace norvik
