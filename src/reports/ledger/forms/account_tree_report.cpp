/*
 * Creates, names and wires the datasets without opening any: the derived constructor opens the
 * chart, links the journal lines and creates the work table. Until then the report's data source
 * stands over a table that is not there yet.
 */
#include "reports/ledger/forms/account_tree_report.h"

#include <string>

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/print/quick_report.h"
#include "reports/ledger/forms/report_columns.h"

namespace norvik {

TAccountTreeRpt::TAccountTreeRpt(TComponent* AOwner, std::string_view Key, std::string_view Title, bool Landscape)
    : TReportForm(AOwner, Key) {
  SetName(std::string(Key) + "Rpt");
  dbtblGlChart = ufLedgerTable(this, "dbtblGlChart", "GLCHART.DB", "byACCT_NO");
  dbsrcGlChart = ufLedgerSource(this, "dbsrcGlChart", dbtblGlChart);
  dbtblJourdt = ufLedgerTable(this, "dbtblJourdt", "JOURDT.DB", "byACCT_NO");
  dbtblGL = new TCTable(this);
  dbtblGL->SetName("dbtblGL");
  dbtblGL->SetTableName("GL.DB");
  dbtblGL->SetIndexName("byAcctNo");
  dbsrcGL = ufLedgerSource(this, "dbsrcGL", dbtblGL);
  qrpQuickReport->SetDataSource(dbsrcGL);
  qrpQuickReport->Page().Orientation = Landscape ? poLandscape : poPortrait;
  qrpQuickReport->SetReportTitle(Title);
  GenerationSteps.ApplyColumnLayout = false;
  GenerationSteps.MoveToFirst = true;
}

void TAccountTreeRpt::upOpenBudget() {
  dbtblBudget = ufLedgerTable(this, "dbtblBudget", "BUDGET.DB");
  // The index is chosen before the link, because following the chart means finding rows by
  // ACCT_NO. dbtblBudget stays null in a form that does not call this.
  dbtblBudget->SetIndexFieldNames("ACCT_NO");
  upLinkDetail(*dbtblBudget, *dbsrcGlChart, "ACCT_NO");
}

}  // namespace norvik
