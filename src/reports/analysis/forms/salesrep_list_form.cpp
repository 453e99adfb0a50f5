/*
 * Builds a plain list of sales reps, printed straight from SALESMAN.DB with no grouping or totals.
 * The constructor does all the work: it binds the table to the report, lays out titles and detail
 * cells from one column list, then applies criteria and order before opening the data.
 */
#include "reports/analysis/forms/salesrep_list_form.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

// Entries run in print order, and each one feeds the title, the cell and the width of its column,
// so the three cannot drift apart.
const std::vector<TKeyColumn>& SalesRepListColumns() {
  static const std::vector<TKeyColumn> columns = {{"Name", "Sales Rep. ", "SALE_NAME", 268},
                                                  {"AgentNo", "Sales Rep. No.", "SALE_NO", 160},
                                                  {"HomePhone", "Home Phone", "SALE_PHON", 180},
                                                  {"Area", "Region", "REGION", 160}};
  return columns;
}

}  // namespace

TSalesRepListRpt::TSalesRepListRpt(TComponent* AOwner)
    : TAnalysisReportForm(AOwner, "SalesRepList", "Sales Rep List", "qrpLblForm4Taiwan") {
  GenerationSteps.ReadPeriod = false;
  // The list has no period line.
  qrpLblPeriod->SetVisible(false);
  dbtblSalesman = new TCTable(this);
  dbtblSalesman->SetName("dbtblSalesman");
  dbtblSalesman->SetDatabaseName(kCompanyDatabase);
  dbtblSalesman->SetTableName("SALESMAN.DB");
  dbsrcSalesman = new TDataSource(this);
  dbsrcSalesman->SetName("dbsrcSalesman");
  dbsrcSalesman->SetDataSet(dbtblSalesman);
  dbsrcMain = dbsrcSalesman;
  qrpQuickReport->SetDataSource(dbsrcSalesman);

  std::vector<std::string> words, captions;
  std::vector<int> widths;
  for (const TKeyColumn& column : SalesRepListColumns()) {
    words.push_back(column.Word);
    captions.push_back(column.Caption);
    widths.push_back(column.Width);
  }
  upAddColumnTitles(words, captions, widths);
  const std::vector<int> lefts = ufColumnLefts(widths);
  qrpDetail = upAddLineBand("qrpDetail", rbDetail, lefts.back());
  // The index is shared by the widths, the left edges and the column list, which must keep the
  // same order; i = 1 gives the cell qrpDBTxtAgentNo, bound to SALE_NO and 160 wide.
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const TKeyColumn& column = SalesRepListColumns()[i];
    upAddDataCell(qrpDetail, "qrpDBTxt" + column.Word, column.Field, lefts[i], widths[i]);
  }
  upAddPageFooter(lefts.back());

  upTranslate();
  upAddCriteriaLines(*qrpPageHeader1, kCriteriaTop);
  upApplyCriteria(*dbtblSalesman);
  upApplyOrder();
  // Comes last so that the criteria and order are set before the table opens.
  upOpenData(*dbtblSalesman);
}

}  // namespace norvik
