#pragma once

// TAccountTreeRpt: what the income and expense analyses and the account-tree
// statements share: the chart of accounts ("dbtblGlChart", account order)
// with its journal lines ("dbtblJourdt"), the budgets when a member compares
// with them, and the work table "dbtblGL" (GL.DB, "byAcctNo" order), the
// report's data source. The derived form places its bands, then opens the
// tables and creates the work table.

#include <string_view>

#include "reports/common/forms/report_form.h"

namespace norvik {

class TAccountTreeRpt : public TReportForm {
 public:
  TCTable* dbtblGlChart = nullptr;
  TDataSource* dbsrcGlChart = nullptr;
  TCTable* dbtblJourdt = nullptr;
  TCTable* dbtblBudget = nullptr;
  TCTable* dbtblGL = nullptr;
  TDataSource* dbsrcGL = nullptr;

 protected:
  TAccountTreeRpt(TComponent* AOwner, std::string_view Key, std::string_view Title, bool Landscape);

  // "dbtblBudget" over BUDGET.DB, following the chart's account.
  void upOpenBudget();
};

}  // namespace norvik
