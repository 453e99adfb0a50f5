/*
 * Builds a small journal report whose constructor lays out the bands, binds the controls and
 * creates the work table, and whose InsertData fills that table for each run. Rows go from
 * dbqryJourdt into dbtblLines, and the detail texts and the total read them from there through
 * dbsrcLines. Fills and DetailEvents count fills and detail lines so that tests can see how often
 * the report was generated.
 */
#include "sample_report.h"

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"
#include "reports/common/forms/print_rules.h"
#include "reports/common/report_filters.h"

namespace norvik::test {

TSampleJournalRpt::TSampleJournalRpt(std::string Caption, std::string SourceTable)
    : TReportForm(nullptr, Caption), sourceTable_(std::move(SourceTable)) {
  // The components are created with the form as their owner, and this class has no code that
  // deletes them.
  dbtblLines = new TCTable(this);
  dbtblLines->SetName("dbtblLines");
  dbtblLines->SetTableName("act.DB");
  dbsrcLines = new TDataSource(this);
  dbsrcLines->SetName("dbsrcLines");
  dbsrcLines->SetDataSet(dbtblLines);
  dbqryJourdt = new TTesselQuery(this);
  dbqryJourdt->SetName("dbqryJourdt");
  dbqryJourdt->SetDatabaseName(kCompanyDatabase);
  qrpQuickReport->SetDataSource(dbsrcLines);
  qrpQuickReport->SetReportTitle("Sample Journal");

  upAddTitleBand("Sample Journal");
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 30);
  AddLabel(this, qrpPageHeader1, "qrpLblAcctNo", "Account", 10, 8);
  AddLabel(this, qrpPageHeader1, "qrpLblDate", "Date", 150, 8);
  TQRLabel* heading = AddLabel(this, qrpPageHeader1, "qrpLblAmount", "Amount", 400, 8);
  heading->SetWidth(120);
  heading->SetAlignment(taRightJustify);
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  AddDBText(this, qrpDetail, "qrpDBTxtACCT_NO", dbsrcLines, "ACCT_NO", 10, 1);
  AddDBText(this, qrpDetail, "qrpDBTxtJOUR_DATE", dbsrcLines, "JOUR_DATE", 150, 1)->SetWidth(100);
  TQRDBText* amount = AddDBText(this, qrpDetail, "qrpDBTxtAMOUNT", dbsrcLines, "AMOUNT", 400, 1);
  // Same left edge and width as the heading and the total: 400 + 120 puts all three
  // right-justified texts against 520.
  amount->SetBounds(400, 1, 120, 17);
  amount->SetAlignment(taRightJustify);
  upPrintAsLineAmount(*amount, Formats());
  // Counts the detail lines and leaves the bool argument alone, so no line is held back.
  qrpDetail->BeforePrint = [this](TQRBand*, bool&) { ++DetailEvents; };
  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 24);
  AddLabel(this, qrpSummary, "qrpLblTotal", "Total", 150, 4);
  qrpDBCalcAMOUNTSfx =
      AddDBCalc(this, qrpSummary, "qrpDBCalcAMOUNTSfx", dbsrcLines, "AMOUNT", nullptr, 400, 4);
  qrpDBCalcAMOUNTSfx->SetBounds(400, 4, 120, 17);
  qrpDBCalcAMOUNTSfx->SetAlignment(taRightJustify);
  upPrintAsTotal(*qrpDBCalcAMOUNTSfx, Formats());

  // Steps A.
  upTranslate();
  // 30 repeats the height given to qrpPageHeader1 and is where the first criteria line starts;
  // change the two together.
  upAddCriteriaLines(*qrpPageHeader1, 30);
  // InsertData writes these three fields and selects the index by name, so names changed here must
  // change there too.
  CreateTempTable(*dbtblLines, {{{"ACCT_NO", ftString, 16},
                                 {"JOUR_DATE", ftDate},
                                 {"AMOUNT", ftCurrency}},
                                {{"byAcct_No", "ACCT_NO"}}});
}

void TSampleJournalRpt::InsertData() {
  ++Fills;
  // The query is reused for each run, so it is closed and its old text cleared before the new
  // statement is built.
  dbqryJourdt->Close();
  dbqryJourdt->SQL().Clear();
  dbqryJourdt->SQL().Add("select ACCT_NO, JOUR_DATE, DEBIT_AMT, CREDIT_AMT from " + sourceTable_);
  // Two zero dates mean that no period is stored, and every date is read. If only one is set, the
  // condition still uses both.
  if (FromDate != 0 || ToDate != 0) {
    dbqryJourdt->SQL().Add("where " + ufPeriodCondition("JOUR_DATE", FromDate, ToDate));
  }
  dbqryJourdt->SQL().Add("order by ACCT_NO, JOUR_DATE");
  upApplyCriteria(*dbqryJourdt);
  upOpenData(*dbqryJourdt);
  for (dbqryJourdt->First(); !dbqryJourdt->Eof(); dbqryJourdt->Next()) {
    dbtblLines->Append();
    dbtblLines->FieldByName("ACCT_NO")->SetAsString(dbqryJourdt->FieldByName("ACCT_NO")->AsString());
    dbtblLines->FieldByName("JOUR_DATE")->SetAsDateTime(dbqryJourdt->FieldByName("JOUR_DATE")->AsDateTime());
    // Debits count as positive and credits as negative: a credit of 10 with no debit becomes -10.
    // Subtracting in Currency keeps the amounts exact.
    dbtblLines->FieldByName("AMOUNT")->SetAsCurrency(dbqryJourdt->FieldByName("DEBIT_AMT")->AsCurrency() -
                                                     dbqryJourdt->FieldByName("CREDIT_AMT")->AsCurrency());
    dbtblLines->Post();
  }
  dbqryJourdt->Close();
  // The index is chosen after the fill, and First() then moves to the first row in account order,
  // away from the last one appended.
  dbtblLines->SetIndexName("byAcct_No");
  dbtblLines->First();
}

}  // namespace norvik::test
