#pragma once

// The sales rep list ("SalesRepList"): one printed line qrpDetail per row of
// the sales rep master that the report's criteria, applied as the table's
// filter, let through, in the order of the index the report's order row
// names. No period, no groups, no sums.

#include "reports/analysis/forms/analysis_report_form.h"

namespace norvik {

class TCTable;

class TSalesRepListRpt : public TAnalysisReportForm {
 public:
  explicit TSalesRepListRpt(TComponent* AOwner = nullptr);

  TQRBand* qrpDetail = nullptr;
  TCTable* dbtblSalesman = nullptr;
  TDataSource* dbsrcSalesman = nullptr;
};

}  // namespace norvik
