/*
 * Builds and prints the trial balance. The constructor sets up the tables and data sources, lays
 * out the bands, then creates the work table the cells read. In a run the fill writes the account
 * rows, the stored criteria filter them, and qrpDetailBeforePrint adds detail rows to totals_. The
 * summary labels read totals_ as they print, so they rely on the reset before a run and on the
 * detail rows coming first. One column table drives heading, cell and total alike.
 */
#include "reports/ledger/forms/trial_balance_report.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"
#include "reports/ledger/forms/report_columns.h"

namespace norvik {

namespace {

// Columns of the landscape page (1,008 px between the margins).
constexpr TReportColumn kAcctNoColumn{0, 80};
constexpr TReportColumn kAcctNameColumn{84, 220};

// How a column's total prints.
enum class TTotalForm { Count, CurrencyAlways, BlankWhenZero };

// The eight figure columns: field, heading, place, and the total it adds to.
struct TFigureColumn {
  const char* Field;
  const char* Heading;
  int Left;
  int Width;
  TTotalForm Total;
  // Pointers to the totals member the column adds up in. A Count column sets Count and leaves
  // Money null, and the money forms do the opposite. The total's print handler chooses by Total
  // alone, so a new entry must keep that pairing.
  Currency TTrialBalanceAmounts::*Money;
  std::int64_t TTrialBalanceAmounts::*Count;
};
using A = TTrialBalanceAmounts;
constexpr TFigureColumn kFigureColumns[] = {
    {"BeginningDebit", " Debit", 308, 92, TTotalForm::CurrencyAlways, &A::BeginningDebit, nullptr},
    {"BeginningCredit", " Credit", 404, 92, TTotalForm::CurrencyAlways, &A::BeginningCredit, nullptr},
    {"CurrentDebit", " Debit", 500, 92, TTotalForm::BlankWhenZero, &A::CurrentDebit, nullptr},
    {"NumberDebit", "# Debit", 594, 50, TTotalForm::Count, nullptr, &A::NumberDebit},
    {"CurrentCredit", " Credit", 646, 92, TTotalForm::BlankWhenZero, &A::CurrentCredit, nullptr},
    {"NumberCredit", "# Credit", 740, 56, TTotalForm::Count, nullptr, &A::NumberCredit},
    {"EndingDebit", " Debit", 816, 92, TTotalForm::BlankWhenZero, &A::EndingDebit, nullptr},
    {"EndingCredit", " Credit", 912, 92, TTotalForm::BlankWhenZero, &A::EndingCredit, nullptr},
};

// A heading over several figure columns.
struct TColumnGroup {
  const char* Name;
  const char* Caption;
  int Left;
  int Width;
};
// Each group spans its figure columns exactly: Current Activity starts at 500 with CurrentDebit
// and ends at 796, where NumberCredit ends (740 + 56). Moving a figure column means changing its
// group too.
constexpr TColumnGroup kColumnGroups[] = {
    {"qrpLblBeginningBalance", "Beginning Balance", 308, 188},
    {"qrpLblCurrentActivity", "Current Activity", 500, 296},
    {"qrpLblEndingBalance", "Ending Balance", 816, 188},
};

}  // namespace

TTrialBalanceRpt::TTrialBalanceRpt(TComponent* AOwner) : TReportForm(AOwner, kTrialBalanceKey) {
  SetName("TrialBalanceRpt");
  dbtblGlChart = new TCTable(this);
  dbtblGlChart->SetName("dbtblGlChart");
  dbtblGlChart->SetDatabaseName(kCompanyDatabase);
  dbtblGlChart->SetTableName("GLCHART.DB");
  dbtblGlChart->SetIndexName("byACCT_NO");
  dbsrcGlChart = new TDataSource(this);
  dbsrcGlChart->SetName("dbsrcGlChart");
  dbsrcGlChart->SetDataSet(dbtblGlChart);
  dbtblJourdt = new TCTable(this);
  dbtblJourdt->SetName("dbtblJourdt");
  dbtblJourdt->SetDatabaseName(kCompanyDatabase);
  dbtblJourdt->SetTableName("JOURDT.DB");
  dbtblJourdt->SetIndexName("byACCT_NO");
  dbtblTrialBalance = new TCTable(this);
  dbtblTrialBalance->SetName("dbtblTrialBalance");
  dbtblTrialBalance->SetTableName("act.DB");
  dbtblTrialBalance->SetIndexName("byAcct_No");
  dbsrcTrialBalance = new TDataSource(this);
  dbsrcTrialBalance->SetName("dbsrcTrialBalance");
  dbsrcTrialBalance->SetDataSet(dbtblTrialBalance);
  qrpQuickReport->SetDataSource(dbsrcTrialBalance);
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetReportTitle("Trial Balance");
  GenerationSteps.ApplyColumnLayout = false;
  BuildLayout();

  // Creation: no criteria lines, and the criteria only after the fill.
  upTranslate();
  upApplyOrder();
  upOpenData(*dbtblGlChart);
  // Ties the journal lines to the chart's current account, so that stepping through the chart
  // brings up each account's own lines.
  upLinkDetail(*dbtblJourdt, *dbsrcGlChart, "ACCT_NO");
  CreateTempTable(*dbtblTrialBalance, ufTrialBalanceTableDef());
}

void TTrialBalanceRpt::BuildLayout() {
  upAddTitleBand("Trial Balance");
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 44);
  qrpPageHeader1->SetColor(clSilver);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblAcctNo", "Account No.", kAcctNoColumn, 24);
  AddColumnLabel(this, qrpPageHeader1, "qrpLblAcctName", "Account Name", kAcctNameColumn, 24);
  for (const TColumnGroup& group : kColumnGroups) {
    AddColumnLabel(this, qrpPageHeader1, group.Name, group.Caption, {group.Left, group.Width, taCenter}, 4);
  }
  qrpDetail = AddBand(this, qrpQuickReport, "qrpDetail", rbDetail, 18);
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };
  AddColumnText(this, qrpDetail, "qrpDBTxtAcct_No", dbsrcTrialBalance, "Acct_No", kAcctNoColumn, 1);
  AddColumnText(this, qrpDetail, "qrpDBTxtAcct_Name", dbsrcTrialBalance, "Acct_Name", kAcctNameColumn, 1);
  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  qrpSummary->Frame().DrawTop = true;
  AddColumnLabel(this, qrpSummary, "qrpLblTotal", "Total", kAcctNameColumn, 5);

  std::vector<TQRCustomLabel*> figures;
  for (const TFigureColumn& column : kFigureColumns) {
    const TReportColumn place{column.Left, column.Width, taRightJustify};
    const std::string field = column.Field;
    AddColumnLabel(this, qrpPageHeader1, "qrpLbl" + field, column.Heading, place, 24);
    TQRDBText* text = AddColumnText(this, qrpDetail, "qrpDBTxt" + field, dbsrcTrialBalance, field, place, 1);
    if (column.Total == TTotalForm::Count) {
      upPrintAsCount(*text);
    } else {
      // Beginning balances use this form in the detail rows too; CurrencyAlways and BlankWhenZero
      // differ only in the total.
      upPrintAsLineAmount(*text, Formats());
    }
    figures.push_back(text);
    // The column's total over the detail rows.
    TQRLabel* total = AddColumnLabel(this, qrpSummary, "qrpLbl" + field + "Sfx", "", place, 5);
    // Captures the column by value but reads totals_ at print time, since no row has been added
    // when the label is laid out with its empty caption.
    total->OnPrint = [this, column](TComponent*, std::string& Value) {
      switch (column.Total) {
        case TTotalForm::Count: Value = ufCountText(totals_.*column.Count); break;
        case TTotalForm::CurrencyAlways: Value = ufTotalText(totals_.*column.Money, Formats()); break;
        case TTotalForm::BlankWhenZero: Value = ufLineAmountText(totals_.*column.Money, Formats()); break;
      }
    };
  }
  alignment_ = std::make_unique<TSummaryRowAlignment>(std::move(figures));
}

void TTrialBalanceRpt::ParseTable() {
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // arguments and hides the namespace's function.
  norvik::ParseTable({*dbtblGlChart, *dbtblJourdt, *dbtblTrialBalance}, FromDate, ToDate);
}

void TTrialBalanceRpt::InsertData() { ParseTable(); }

// Without this a second run of the same form would add its rows to the totals of the first.
void TTrialBalanceRpt::ResetTotals() {
  totals_ = {};
  summaryRow_ = false;
}

void TTrialBalanceRpt::ApplyRunFilters() { upApplyCriteria(*dbtblTrialBalance); }

void TTrialBalanceRpt::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  summaryRow_ = ufSummaryRow(*dbtblTrialBalance);
  // A summary row already holds the sums of the detail rows below it, so adding it would count
  // them twice: details of 100 and 50 under a summary of 150 must total 150, not 300.
  if (!summaryRow_) totals_.AddRow(*dbtblTrialBalance);
  // Set on detail rows as well, so that a row after a summary row returns to the detail alignment.
  alignment_->Set(summaryRow_);
}

}  // namespace norvik
