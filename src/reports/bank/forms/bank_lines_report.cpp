/*
 * Builds the common frame of reports that print a bank and, under it, that bank's lines from a
 * work table. The constructor links the work table to the bank table by Bank_ID, and the report
 * itself runs over the banks. A derived report places its bands with the helpers first and calls
 * upOpenTables last; filling the lines table is left to the derived report.
 */
#include "reports/bank/forms/bank_lines_report.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/code_tables.h"
#include "reports/bank/bank_tables.h"

namespace norvik {

TBankLinesRpt::TBankLinesRpt(TComponent* AOwner, std::string_view Key, std::string_view Title)
    : TReportForm(AOwner, Key) {
  books_ = ufBankBookTables(this);
  dbtblBankAcct = books_.Banks;
  dbsrcBankAcct = new TDataSource(this);
  dbsrcBankAcct->SetName("dbsrcBankAcct");
  dbsrcBankAcct->SetDataSet(dbtblBankAcct);
  const TBankWorkTable lines =
      ufBankWorkTable(this, "dbtblAccountRegister", "dbsrcAccountRegister", "reg.DB", "byBank_ID", dbsrcBankAcct);
  dbtblAccountRegister = lines.Table;
  dbsrcAccountRegister = lines.Source;
  qrpQuickReport->SetDataSource(dbsrcBankAcct);
  qrpQuickReport->SetReportTitle(Title);
}

void TBankLinesRpt::upAddHeadingBand() {
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 26);
  qrpPageHeader1->SetColor(clSilver);
}

TQRGroup* TBankLinesRpt::upAddBankGroup(TQRBand* Header) {
  auto* group = new TQRGroup(this, qrpQuickReport);
  group->SetName("qrpGroup");
  group->SetDataSource(dbsrcBankAcct);
  group->SetDataField("BANK_ID");
  group->SetHeaderBand(Header);
  return group;
}

// Takes qrpSubDetail as it stands at the call, so the derived report must have created that band
// before.
void TBankLinesRpt::upAddLinesLink() {
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcAccountRegister);
  qrpDetailLink->SetDetailBand(qrpSubDetail);
  qrpDetailLink->OnFilter = [this](bool& PrintRecord) { qrpDetailLinkFilter(PrintRecord); };
}

void TBankLinesRpt::upOpenTables(const TWorkTableDef& LinesDef) {
  upTranslate();
  // The criteria are printed on the heading band, so a report that did not call upAddHeadingBand
  // goes without them.
  if (qrpPageHeader1 != nullptr) upAddCriteriaLines(*qrpPageHeader1);
  upApplyOrder();
  upApplyCriteria(*dbtblBankAcct);
  for (TCTable* source : books_.All()) upOpenData(*source);
  CreateTempTable(*dbtblAccountRegister, LinesDef);
  upLoadCheckStatusCodes();
}

void TBankLinesRpt::qrpDetailLinkFilter(bool& PrintRecord) { PrintRecord = !dbtblAccountRegister->Eof(); }

}  // namespace norvik
