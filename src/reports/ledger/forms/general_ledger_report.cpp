/*
 * Prints the ledger from two work tables, one for the balances brought forward and one for the
 * period's lines, both linked to the chart of accounts that drives the report. The constructor
 * links the tables and builds the bands, then opens the ledger tables and creates the work tables.
 * InsertData fills these and ApplyRunFilters narrows the lines. During printing the linked tables
 * follow the chart from account to account, and the group header's handler decides whether an
 * account shows at all.
 */
#include "reports/ledger/forms/general_ledger_report.h"

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reports/common/forms/print_rules.h"
#include "reports/ledger/forms/report_columns.h"
#include "reports/ledger/general_ledger.h"

namespace norvik {

namespace {

// Columns of the landscape page (1,008 px between the margins).
constexpr TReportColumn kDateColumn{0, 80};
// Each column starts 4 px after the one before it ends: 84 + 90 = 174, so the next begins at 178.
// The last ends at 894 + 110 = 1,004, inside the 1,008 px, so widening one column means moving or
// narrowing those to its right.
constexpr TReportColumn kJourNoColumn{84, 90};
constexpr TReportColumn kTypeColumn{178, 200};
constexpr TReportColumn kDescColumn{382, 300};
constexpr TReportColumn kDebitColumn{686, 100, taRightJustify};
constexpr TReportColumn kCreditColumn{790, 100, taRightJustify};
constexpr TReportColumn kBalanceColumn{894, 110, taRightJustify};

// Gives zero for a null field and for a dataset at its end, so an account without a previous
// balance row still has an amount to format.
Currency MoneyOf(const TDataSet& DataSet, const char* Field) {
  const TField* field = DataSet.FieldByName(Field);
  return DataSet.Eof() || field->IsNull() ? Currency() : field->AsCurrency();
}

}  // namespace

TGeneralLedgerRpt::TGeneralLedgerRpt(TComponent* AOwner) : TReportForm(AOwner, kGeneralLedgerKey) {
  SetName("GeneralLedgerRpt");
  dbtblGlChart = ufLedgerTable(this, "dbtblGlChart", "Glchart.DB");
  dbtblGlChart->SetIndexName("byACCT_NO");
  dbsrcGlChart = ufLedgerSource(this, "dbsrcGlChart", dbtblGlChart);
  dbtblJourdt = ufLedgerTable(this, "dbtblJourdt", "JOURDT.DB");
  dbtblJourdt->SetIndexName("byACCT_NO");
  // Only the lines of the chart's current account are visible through this link, so moving the
  // chart changes what dbtblJourdt holds.
  dbtblJourdt->SetMasterFields("ACCT_NO");
  dbtblJourdt->SetMasterSource(dbsrcGlChart);
  dbsrcJourdt = ufLedgerSource(this, "dbsrcJourdt", dbtblJourdt);
  dbtblJourhd = ufLedgerTable(this, "dbtblJourhd", "JOURHD.DB");
  dbtblJourhd->SetIndexFieldNames("JourHd_Id");
  // Second link of the chain: the header follows the current journal line, which itself follows
  // the chart. Moving either of those tables also moves this one.
  dbtblJourhd->SetMasterFields("JourHd_Id");
  dbtblJourhd->SetMasterSource(dbsrcJourdt);
  dbtblPreviousBal = new TCTable(this);
  dbtblPreviousBal->SetName("dbtblPreviousBal");
  dbtblPreviousBal->SetTableName("prev.DB");
  dbtblPreviousBal->SetIndexName("byAcct_No");
  dbtblPreviousBal->SetMasterFields("Acct_No");
  dbtblPreviousBal->SetMasterSource(dbsrcGlChart);
  dbsrcPreviousBal = ufLedgerSource(this, "dbsrcPreviousBal", dbtblPreviousBal);
  dbtblData = new TCTable(this);
  dbtblData->SetName("dbtblData");
  dbtblData->SetTableName("data.DB");
  dbtblData->SetIndexName("byAcct_No");
  dbtblData->SetMasterFields("ACCT_NO");
  dbtblData->SetMasterSource(dbsrcGlChart);
  dbsrcData = ufLedgerSource(this, "dbsrcData", dbtblData);
  qrpQuickReport->SetDataSource(dbsrcGlChart);
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetReportTitle("General Ledger");
  BuildLayout();

  // Creation. A table that does not open ends the run with its message:
  // a ledger missing the lines it could not read would pass for complete.
  upTranslate();
  upApplyOrder();
  // The criteria go on the chart alone; the journal tables need none of their own because they are
  // reached through the chart's current account.
  upApplyCriteria(*dbtblGlChart);
  upOpenData(*dbtblGlChart);
  upOpenData(*dbtblJourdt);
  upOpenData(*dbtblJourhd);
  // The bands bind to fields of these two tables by name, such as PreviousBalance and Debit_Amt,
  // so a field renamed in a table definition must be renamed in BuildLayout too.
  CreateTempTable(*dbtblPreviousBal, ufPreviousBalanceTableDef());
  CreateTempTable(*dbtblData, ufLedgerLinesTableDef());
}

void TGeneralLedgerRpt::BuildLayout() {
  upAddTitleBand("General Ledger");
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 24);
  qrpPageHeader1->SetColor(clSilver);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblJour_Date", "Date", kDateColumn, 4);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblJour_No", "Journal No.", kJourNoColumn, 4);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblJour_Type_Desc", "Journal Type Description", kTypeColumn, 4);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblJour_Desc", "Journal Description", kDescColumn, 4);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblDebit_Amt", " Debit", kDebitColumn, 4);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblCredit_Amt", " Credit", kCreditColumn, 4);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblBalance", "Balance", kBalanceColumn, 4);

  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 22);
  qrpGroupHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupHeaderBeforePrint(Sender, PrintBand);
  };
  AddColumnLabel(this, qrpGroupHeader, "qrpLblAcct_No", "Account No", {0, 80}, 3);
  TQRDBText* acctNo = AddColumnText(this, qrpGroupHeader, "qrpDBTxtAcct_No", dbsrcGlChart, "ACCT_NO", {84, 120}, 3);
  acctNo->OnPrint = [](TComponent*, std::string& Value) { Value = ": " + Value; };
  AddColumnText(this, qrpGroupHeader, "qrpDBTxtAcct_Name", dbsrcGlChart, "Acct_Name", {208, 380}, 3);
  // The caption spans the debit and credit columns with the gap between them: 100 + 4 + 100 = 204
  // px from 686, which leaves the balance column free for the amount.
  AddColumnLabel(this, qrpGroupHeader, "qrpLblPreviousBalance", "Previous Balance", {686, 204, taRightJustify}, 3);
  TQRDBText* previous =
      AddColumnText(this, qrpGroupHeader, "qrpDBTxtBalance", dbsrcPreviousBal, "PreviousBalance", kBalanceColumn, 3);
  // The field's own text is replaced, since how a balance prints depends on the account's nature.
  // Without a row for the account, MoneyOf supplies zero.
  previous->OnPrint = [this](TComponent*, std::string& Value) {
    Value = BalanceText(MoneyOf(*dbtblPreviousBal, "PreviousBalance"));
  };
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataSource(dbsrcGlChart);
  qrpGroup->SetDataField("ACCT_NO");
  qrpGroup->SetHeaderBand(qrpGroupHeader);

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  AddColumnText(this, qrpSubDetail, "qrpDBTxtJour_Date", dbsrcData, "Jour_Date", kDateColumn, 1);
  AddColumnText(this, qrpSubDetail, "qrpDBTxtJour_No", dbsrcData, "Jour_No", kJourNoColumn, 1);
  AddColumnText(this, qrpSubDetail, "qrpDBTxtJour_Type_Desc", dbsrcData, "Jour_Type_Desc", kTypeColumn, 1);
  AddColumnText(this, qrpSubDetail, "qrpDBTxtJour_Desc", dbsrcData, "Jour_Desc", kDescColumn, 1);
  upPrintAsLineAmount(*AddColumnText(this, qrpSubDetail, "qrpDBTxtDebit_Amt", dbsrcData, "Debit_Amt", kDebitColumn, 1),
                      Formats());
  upPrintAsLineAmount(
      *AddColumnText(this, qrpSubDetail, "qrpDBTxtCredit_Amt", dbsrcData, "Credit_Amt", kCreditColumn, 1), Formats());
  TQRDBText* balance = AddColumnText(this, qrpSubDetail, "qrpDBTxtLineBalance", dbsrcData, "Balance", kBalanceColumn, 1);
  balance->OnPrint = [this](TComponent*, std::string& Value) { Value = BalanceText(MoneyOf(*dbtblData, "Balance")); };
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcData);
  qrpDetailLink->SetDetailBand(qrpSubDetail);
  qrpDetailLink->OnFilter = [this](bool& PrintRecord) { qrpDetailLinkFilter(PrintRecord); };

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  qrpGroupFooter->Frame().DrawTop = true;
  TQRDBText* account =
      AddColumnText(this, qrpGroupFooter, "qrpDBTxtJournalDescSfx", dbsrcGlChart, "ACCT_NO", kDescColumn, 4);
  // Prints the number kept by the group header's handler and not the bound field's text, so the
  // footer names the account whose header was printed, wherever the chart stands by then.
  account->OnPrint = [this](TComponent*, std::string& Value) { Value = "<< " + groupAcctNo_ + " >>"; };
  // Passing the footer band makes the sum start again after each account; the summary's sums pass
  // a null pointer instead and run on to the end of the report.
  upPrintAsTotal(*AddColumnSum(this, qrpGroupFooter, "qrpDBCalcDebit_AmtSfx", dbsrcData, "Debit_Amt", qrpGroupFooter,
                               kDebitColumn, 4),
                 Formats());
  upPrintAsTotal(*AddColumnSum(this, qrpGroupFooter, "qrpDBCalcCredit_AmtSfx", dbsrcData, "Credit_Amt",
                               qrpGroupFooter, kCreditColumn, 4),
                 Formats());
  qrpGroup->SetFooterBand(qrpGroupFooter);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 28);
  qrpSummary->Frame().DrawTop = true;
  AddColumnLabel(this, qrpSummary, "qrpLblTotal", "Total", kDescColumn, 6);
  upPrintAsTotal(
      *AddColumnSum(this, qrpSummary, "qrpDBCalcDebitTotalSfx", dbsrcData, "Debit_Amt", nullptr, kDebitColumn, 6),
      Formats());
  upPrintAsTotal(
      *AddColumnSum(this, qrpSummary, "qrpDBCalcCreditTotalSfx", dbsrcData, "Credit_Amt", nullptr, kCreditColumn, 6),
      Formats());
}

void TGeneralLedgerRpt::CalculatePreviousBalance() {
  // The qualified name is needed: inside the class the plain name would find this method, not the
  // namespace's function. The braces list the tables by position, so their order matters. Only
  // FromDate is passed, because the balance brought forward does not depend on the period's end.
  norvik::CalculatePreviousBalance({*dbtblGlChart, *dbtblJourdt, *dbtblJourhd, *dbtblPreviousBal, *dbtblData},
                                   FromDate);
}

void TGeneralLedgerRpt::InsertLines() {
  norvik::InsertData({*dbtblGlChart, *dbtblJourdt, *dbtblJourhd, *dbtblPreviousBal, *dbtblData}, FromDate,
                     ToDate);
}

void TGeneralLedgerRpt::InsertData() {
  // The balances are filled first, and the line fill is then handed that table along with the
  // others. Keep this order, as a running balance starts from the amount brought forward.
  CalculatePreviousBalance();
  InsertLines();
}

void TGeneralLedgerRpt::ResetTotals() { groupAcctNo_.clear(); }

void TGeneralLedgerRpt::ApplyRunFilters() {
  // Zero lines are hidden while zero balances are included ("N" shows them).
  if (ufIncludeZeroBalance(Caption())) {
    dbtblData->SetFilter(ufZeroLineFilter());
    dbtblData->SetFiltered(true);
  } else {
    // Switched off explicitly because the table outlives a run: a filter set by an earlier
    // generation would otherwise still hide lines in this one.
    dbtblData->SetFiltered(false);
  }
  dbtblData->First();
}

void TGeneralLedgerRpt::qrpGroupHeaderBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  // Both tables are rewound for the account now current, so that being at the end afterwards means
  // having no row at all. For the lines this counts after the run's filter: an account whose lines
  // are all filtered out, and which has no previous balance row, is treated as empty.
  dbtblPreviousBal->First();
  dbtblData->First();
  const bool nothing = dbtblData->Eof() && dbtblPreviousBal->Eof();
  PrintBand = !nothing;
  // The footer is switched together with the header, otherwise an empty account would leave a
  // total line without a heading. It is set both ways, so the next account with rows gets its
  // footer back.
  qrpGroupFooter->SetEnabled(!nothing);
  if (!nothing) groupAcctNo_ = dbtblGlChart->FieldByName("ACCT_NO")->AsString();
}

// An account with only a previous balance keeps its header and footer; this stops a blank detail
// line from printing between them.
void TGeneralLedgerRpt::qrpDetailLinkFilter(bool& PrintRecord) { PrintRecord = !dbtblData->Eof(); }

std::string TGeneralLedgerRpt::BalanceText(Currency Balance) const {
  // Debi_Acct is read from the chart's current record, so this must be called while the chart
  // stands on the account that owns the balance.
  return ufLedgerBalanceText(Balance, dbtblGlChart->FieldByName("Debi_Acct")->AsBoolean(),
                             ProgramSettings().gLanguage, Formats());
}

}  // namespace norvik
