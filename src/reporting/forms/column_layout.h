#pragma once

// Report column layouts: just before a report prints, the report's bands are
// re-laid from its layoutTb.db rows (the private copy while the selection
// form is open). Every column of a listed band is hidden; the columns that
// heading rows show are placed from the left edge in their sequence order,
// one pixel overlapping the next, stretched so that together they fill the
// width all columns filled in the design (the last cut at the design's right
// edge); a box moved away from the left edge gets a grey hairline; headings
// take their new captions.
//
// A band's layout components are its column boxes (rectangles and horizontal
// lines whose name has no "BSL"), labels, data texts and sums; at most the
// first 100 take part. Vertical lines and "BSL" frame lines stay. Every
// rectangle at a Left of its own begins a column, also when it is the band's
// only or last component; a band of a single text has that text as its one
// column. Sequence positions outside 1..50 place nothing.
// Bands named with "BLNK" or "PAGEHEADER1" are never re-laid.

namespace norvik {

class TForm;

void upApplyColumnLayout(TForm& Form);

}  // namespace norvik
