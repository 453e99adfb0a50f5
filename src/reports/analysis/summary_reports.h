#pragma once

// The sales and purchase summaries by one key: one line per key with the
// amounts sold, returned and actually sold (received, returned, actually
// received), and a report total. One query over document headers, one group
// on the key, a hidden detail band that classifies and sums each header's
// SubTotal, the group footer as the printed line.

#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/analysis_family.h"

namespace norvik {

struct TSummaryReportDef {
  std::string Key;         // "SACustomerSummary"
  std::string Title;       // "Sales Analysis - By Customer Summary"
  std::string TitleLabel;  // "qrpLblFormSACustomerSummary"
  TReportQueryDef Query;
  // Criteria lines under the title.
  bool CriteriaLines = true;
  std::string GroupField;
  std::vector<TKeyColumn> Keys;
  // The key column whose cell reads "Total" on the total line.
  int TotalColumn = 0;
  TClassifier Side = TClassifier::Sales;
  std::string AmountField = "SubTotal";
  std::string TypeField = "Tran_Type";
};

const std::vector<TSummaryReportDef>& ufSummaryReportDefs();
// The definition of Key; raises std::out_of_range for another key.
const TSummaryReportDef& ufSummaryReportDef(std::string_view Key);

}  // namespace norvik
