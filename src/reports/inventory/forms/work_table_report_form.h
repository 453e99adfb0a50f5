#pragma once

// TWorkTableReportForm: an inventory report that lays its pages out from one
// work table of its own. The table and its data source bear the report's
// component names and the data source is the report's; the table itself is
// created from its definition once the report has its bands, and emptied and
// refilled at every generation.

#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/forms/gross_profit_report_forms.h"

namespace norvik {

// The fields the stock movement work tables begin with: the item (its id,
// number, description and unit) and the warehouse (its id, number and name).
std::vector<TWorkField> ufStockItemWarehouseFields();
// Those fields and then Fields.
std::vector<TWorkField> ufStockWorkFields(std::vector<TWorkField> Fields);

class TWorkTableReportForm : public TGrossProfitReportForm {
 public:
  TCTable* dbtblWork = nullptr;
  TDataSource* dbsrcWork = nullptr;

 protected:
  TWorkTableReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title, std::string_view TableName,
                       std::string_view SourceName);
  // Creates and opens the work table; IndexName, when given, sets its order.
  void upCreateWorkTable(const TWorkTableDef& Def, std::string_view IndexName = {});
  // The stored criteria of the report, in table-filter syntax.
  std::string ufCriteriaText() const;
};

}  // namespace norvik
