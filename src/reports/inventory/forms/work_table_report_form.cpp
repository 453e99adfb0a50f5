/*
 * Provides the base for reports that print from one work table: it adds the table and its data
 * source, creates the table from a definition and reads the stored criteria.
 */
#include "reports/inventory/forms/work_table_report_form.h"

#include <iterator>

#include "engine/query/dataset/program_table.h"
#include "platform/print/quick_report.h"
#include "reporting/criteria_filter.h"

namespace norvik {

std::vector<TWorkField> ufStockItemWarehouseFields() {
  return {{"INVENT_ID", ftString, 6}, {"PART_NO", ftString, 16}, {"PART_DESC", ftString, 40},
          {"UNIT_MEAS", ftString, 4}, {"WHHD_ID", ftString, 6},   {"WH_NO", ftString, 10},
          {"WH_DESC", ftString, 40}};
}

// The common fields come first, and Fields follows in its given order.
std::vector<TWorkField> ufStockWorkFields(std::vector<TWorkField> Fields) {
  std::vector<TWorkField> all = ufStockItemWarehouseFields();
  all.insert(all.end(), std::make_move_iterator(Fields.begin()), std::make_move_iterator(Fields.end()));
  return all;
}

TWorkTableReportForm::TWorkTableReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title,
                                           std::string_view TableName, std::string_view SourceName)
    : TGrossProfitReportForm(AOwner, Key, Title) {
  // This has to happen in the base constructor: derived forms copy dbtblWork and dbsrcWork into
  // their own named pointers when their members are initialized, right after it.
  dbtblWork = upAddWorkTable(TableName, SourceName, dbsrcWork);
  qrpQuickReport->SetDataSource(dbsrcWork);
}

void TWorkTableReportForm::upCreateWorkTable(const TWorkTableDef& Def, std::string_view IndexName) {
  TReportForm::CreateTempTable(*dbtblWork, Def);
  // The index must be one that Def defines, so it is chosen only after the table exists.
  if (!IndexName.empty()) dbtblWork->SetIndexName(IndexName);
}

std::string TWorkTableReportForm::ufCriteriaText() const {
  std::string filter;
  upGetReportCriteria(Caption(), filter);
  return filter;
}

}  // namespace norvik
