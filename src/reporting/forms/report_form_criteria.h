#pragma once

// The criteria routines that act on a report form's own components: the
// stored order (the index of a table component and the field of the group
// "qrpgroup"), the sort field spliced into a query, and the criteria lines
// printed as labels on a band. The form's caption keys its rows.

#include <string>
#include <string_view>

namespace norvik {

class TComponent;
class TForm;
class TQRBand;
class TStringList;
class TTesselQuery;

// Sets DataField of every group of the form named "qrpgroup" (any case).
void upSetReportGroupField(TComponent& Form, std::string_view Field);

// The Order row of the form (caption less its instance suffix) in Table: an
// SQL order gives its sort field; any other sets IndexName of the form's table
// component named by the row and groups on the index's field (byCUST_ID
// groups on CUST_ID), and gives an empty field. No row: an empty field.
void upApplyOrderRow(TForm& Form, std::string_view Table, std::string& Field);
void upGetReportOrder(TForm& Form, std::string& Field);
// Puts the stored SQL sort field first in the query's ORDER BY and groups on
// it; the query is neither closed nor opened.
void upApplyReportOrderToQuery(TForm& Form, TTesselQuery& Query);

// One label per line on the band, owned by the form, named "qrpLblAdded" + i,
// at Left 10, Top = Top + 15 x i, Height 13; the band grows by 15 per line.
void upPrintCriteriaDesc(TComponent& Form, TQRBand& Band, const TStringList& Lines, int Top);

}  // namespace norvik
