#pragma once

// The definitions of the eight yearly reports, without Qt: the designed
// query, the pivot (key, amount, gross profit, quantity, labels) and the work
// table of each report key. The forms lay out their bands from these; the
// benchmark and the tests run the same queries and fills.

#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/analysis_family.h"
#include "reports/analysis/yearly_pivot.h"
#include "reports/common/work_tables.h"

namespace norvik {

// The shape of a report's printed block.
enum class TYearlyLayout : std::uint8_t {
  LineBlock,   // YSProduct, YSPT: a group-header line and six value lines
  HeaderBand,  // YSCustomer, YSRegion, YSSalesRep: four lines
  Receiving,   // YPProduct, YPPT, YPVendor: two lines
};

// Where the user's stored order goes: into the query's ORDER BY (it decides
// the order keys are first met), or onto a work-table index.
enum class TYearlyOrder : std::uint8_t { Query, WorkIndex };

struct TYearlyReportDef {
  std::string Key;        // "YSProduct"
  std::string ClassName;  // "TYSProductRpt"
  std::string Title;      // "Yearly Sales By Product"
  TYearlyLayout Layout = TYearlyLayout::LineBlock;
  TReportQueryDef Query;
  TYearlyPivotDef Pivot;
  std::string TableName;   // "dbtblYSPr"
  std::string SourceName;  // "dbsrcYSPr"
  // The label fields of the work table, before the value fields.
  std::vector<TWorkField> LabelFields;
  std::vector<TWorkIndex> Indexes;
  TYearlyOrder Order = TYearlyOrder::Query;
  bool Landscape = true;
  // Captions of the label column(s) of page header 2.
  std::vector<std::string> LabelCaptions;
};

const std::vector<TYearlyReportDef>& ufYearlyReportDefs();
// The definition of a report key; raises for a key that is none of them.
const TYearlyReportDef& ufYearlyReportDef(std::string_view Key);
// The whole work table: IND, the labels, the value fields.
TWorkTableDef ufYearlyWorkTable(const TYearlyReportDef& Def);

}  // namespace norvik
