#pragma once

// Opening the data of a report run. A table or query that does not open ends
// the run: its error is shown and the run stops silently (EAbort), so that a
// report never prints what it could read as if it were complete.

namespace norvik {

class TDataSet;

// Opens DataSet unless it is open. An error shows its message and raises
// EAbort; EAbort itself passes on.
void upOpenReportData(TDataSet& DataSet);

}  // namespace norvik
