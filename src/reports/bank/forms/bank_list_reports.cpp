/*
 * Prints deposits or withdrawals grouped by ledger account, with one class serving both lists and
 * the kind choosing tables, field names and headings. The constructor lays out the bands, opens
 * the sources and creates the list table. InsertData then runs ParseTable, which turns the source
 * records into rows of the list table, and printing walks those rows. The sums are not stored with
 * the rows: they build up in subtotal_ and total_ as the detail bands print, so ResetTotals has to
 * run before a printing pass.
 */
#include "reports/bank/forms/bank_list_reports.h"

#include <map>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/database_error.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reports/bank/bank_tables.h"
#include "reports/bank/forms/bank_report_layout.h"

namespace norvik {

namespace {

// The portrait page is 768 px between the margins.
constexpr int kListRefLeft = 0;
constexpr int kListDateLeft = 124;
constexpr int kListNameLeft = 208;
constexpr int kListNoteLeft = 424;
// The heading band holds two rows: the group's, then the lines'.
constexpr int kListHeadingHeight = 42;
// The amount ends at 634 + 134 = 768, the right edge of the page. The note before it ends at 424 +
// 206 = 630, which leaves a gap of 4 px.
constexpr TBankColumn kListAmount{"Amount", "Amount", "Amount", 634, 134, taRightJustify};

// Reads the sources into memory and hands them to the row builder of the chosen list. A source
// that did not open counts as empty, which is why Active is tested before each read. NameField is
// the customer or vendor name field of Paid and has to match Deposits.
std::vector<TBankListRow> ReadListRows(bool Deposits, TCTable& Paid, TCTable& Movements, TCTable& Chart,
                                       const TReportPeriod& Period, const char* NameField) {
  std::map<std::string, std::string> names;
  if (Chart.Active()) {
    for (Chart.First(); !Chart.Eof(); Chart.Next()) {
      // emplace keeps the first name if an account number occurs twice in the chart.
      names.emplace(Chart.FieldByName("Acct_No")->AsString(), Chart.FieldByName("Acct_Name")->AsString());
    }
  }
  // Gives an empty name for an account the chart does not hold, so its rows can still be listed.
  // The map is captured by reference, so the lookup must not be kept beyond this call.
  const TAccountNameLookup name = [&names](const std::string& AcctNo) {
    const auto found = names.find(AcctNo);
    return found == names.end() ? std::string() : found->second;
  };
  const std::vector<TPaidHeader> headers =
      Paid.Active() ? ufReadPaidHeaders(Paid, NameField, Deposits ? "FLAG1" : "FLAG") : std::vector<TPaidHeader>();
  const std::vector<TBankMovement> movements =
      Movements.Active() ? ufReadMovements(Movements) : std::vector<TBankMovement>();
  return Deposits ? ufDepositListRows(headers, movements, Period, ProgramSettings().gLanguage == English, name)
                  : ufWithdrawalListRows(headers, movements, Period, name);
}

}  // namespace

TBankListRpt::TBankListRpt(TComponent* AOwner, TListKind Kind)
    : TReportForm(AOwner, Kind == TListKind::Deposits ? kARDepListKey : kWdrawListKey), kind_(Kind) {
  const bool deposits = Kind == TListKind::Deposits;
  SetName(deposits ? "ARDepListRpt" : "WdrawalListRpt");
  nameField_ = deposits ? "Cust_Name" : "Vend_Name";
  dbtblGLChart = ufBankSourceTable(this, "dbtblGLChart", "GLCHART.DB");
  dbtblDeposit = ufBankSourceTable(this, "dbtblDeposit", "DEPOSIT.DB");
  dbtblPaid = ufBankSourceTable(this, deposits ? "dbtblARPHD" : "dbtblAPPHD", deposits ? "ARPHD.DB" : "APPHD.DB");
  const TBankWorkTable list = ufBankWorkTable(this, deposits ? "dbtblDepositLst" : "dbtblWithdrawalLst",
                                              deposits ? "dbsrcDepositLst" : "dbsrcWithdrawalLst", "lst.DB");
  dbtblList = list.Table;
  dbsrcList = list.Source;
  qrpQuickReport->SetDataSource(dbsrcList);
  const char* title = deposits ? "Deposit List - By Bank Account Name" : "Withdrawal List - By Bank Account Name";
  qrpQuickReport->SetReportTitle(title);
  // ParseTable leaves the list on the row it posted last, so a move back to the first row is
  // requested here; otherwise the earlier rows would be missed.
  GenerationSteps.MoveToFirst = true;
  BuildLayout(title, nameField_.c_str(), deposits ? "Customer Name" : "Vendor Name");

  upTranslate();
  upAddCriteriaLines(*qrpPageHeader1, kListHeadingHeight);
  upApplyOrder();
  // The stored criteria are set on the list table, not on the three source tables. The period is
  // applied separately, when ParseTable passes FromDate and ToDate to the row builders.
  upApplyCriteria(*dbtblList);
  for (TCTable* source : {dbtblGLChart, dbtblDeposit, dbtblPaid}) OpenDropping(*source);
  WorkTables().Create(*dbtblList, ufBankListTableDef(nameField_));
  // If this open fails, the list stays inactive and ParseTable returns without adding rows.
  OpenDropping(*dbtblList);
}

// Opens a table and drops a database error, leaving the table inactive. Code that reads the table
// later must therefore test Active first, as ParseTable and ReadListRows do. Other kinds of
// exception still pass through.
void TBankListRpt::OpenDropping(TCTable& Table) {
  try {
    Table.Open();
  } catch (const EDatabaseError&) {
    // The list prints what it could read.
  }
}

// Places the bands and ties their print events to the running sums. NameField must be the name
// field given to the list table's definition, since the detail column reads it from there.
void TBankListRpt::BuildLayout(const char* Title, const char* NameField, const char* NameHeading) {
  upAddTitleBand(Title);
  upSetPeriodText(this, [this] { return ufPeriodText(ufTranslateText("Period :"), FromDate, ToDate, Formats()); });
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 26);
  qrpPageHeader1->SetColor(clSilver);

  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 22);
  AddBankColumn(this, qrpPageHeader1, 4, qrpGroupHeader, dbsrcList,
                {"Acct_No", "Account No", "Acct_No", kListRefLeft, 160, taLeftJustify});
  AddBankColumn(this, qrpPageHeader1, 4, qrpGroupHeader, dbsrcList,
                {"Acct_Name", "Account Name", "Acct_Name", kListNameLeft, 380, taLeftJustify});
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  // The group breaks where Acct_No changes from one row to the next, so the rows of an account
  // have to stand together.
  qrpGroup->SetDataField("Acct_No");
  qrpGroup->SetHeaderBand(qrpGroupHeader);

  // The headings of the lines stand on a second row of the heading band.
  qrpPageHeader1->SetHeight(kListHeadingHeight);
  qrpGroupDetail = AddBand(this, qrpQuickReport, "qrpGroupDetail", rbDetail, 18);
  qrpGroupDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupDetailBeforePrint(Sender, PrintBand);
  };
  // The lines are indented by 20 px under their account: this column runs from 20 to 120, just
  // short of the date at 124.
  AddBankColumn(this, qrpPageHeader1, 22, qrpGroupDetail, dbsrcList,
                {"Ref_No", "Reference No", "Ref_No", kListRefLeft + 20, 100, taLeftJustify});
  TQRDBText* date = AddBankColumn(this, qrpPageHeader1, 22, qrpGroupDetail, dbsrcList,
                                  {"Date", "Date", "Date", kListDateLeft, 80, taLeftJustify});
  upPrintAsDate(*date, *dbtblList, "Date", Formats());
  AddBankColumn(this, qrpPageHeader1, 22, qrpGroupDetail, dbsrcList,
                {NameField, NameHeading, NameField, kListNameLeft, 212, taLeftJustify});
  AddBankColumn(this, qrpPageHeader1, 22, qrpGroupDetail, dbsrcList,
                {"Note", "Note", "Note", kListNoteLeft, 206, taLeftJustify});
  AddBankColumn(this, qrpPageHeader1, 22, qrpGroupDetail, dbsrcList, kListAmount)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = ufLineAmountText(ufFieldMoney(*dbtblList, "Amount"), Formats()); };

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  qrpGroupFooter->Frame().DrawTop = true;
  // The subtotal is cleared after the footer has printed, because the footer's label reads it
  // while printing. Clearing it earlier would print a blank subtotal; not clearing it would carry
  // it into the next account.
  qrpGroupFooter->AfterPrint = [this](TQRBand*, bool) { subtotal_ = Currency(); };
  TQRDBText* account = AddDBText(this, qrpGroupFooter, "qrpDBTxtAcct_NoSfx", dbsrcList, "Acct_No", kListNameLeft, 4);
  // The width is 634 - 4 - 208 = 422, so the text ends at 630, 4 px before the subtotal.
  account->SetBounds(kListNameLeft, 4, kListAmount.Left - 4 - kListNameLeft, 17);
  account->OnPrint = [](TComponent*, std::string& Value) {
    Value = "<<  " + ufTranslateText("For Account No.") + " " + Value + "  >>";
  };
  AddBankLabel(this, qrpGroupFooter, "qrpLblSubtotal", "", kListAmount.Left, 4, kListAmount.Width, taRightJustify)
      ->OnPrint = [this](TComponent*, std::string& Value) {
    Value = ufTotalText(subtotal_, Formats(), TZeroTotal::Blank);
  };
  qrpGroup->SetFooterBand(qrpGroupFooter);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  qrpSummary->Frame().DrawTop = true;
  AddBankLabel(this, qrpSummary, "qrpLblTotal", "Total for All Bank Accounts", kListNameLeft, 5, 300);
  AddBankLabel(this, qrpSummary, "qrpLblGrandTotal", "", kListAmount.Left, 5, kListAmount.Width, taRightJustify)
      ->OnPrint = [this](TComponent*, std::string& Value) { Value = ufTotalText(total_, Formats(), TZeroTotal::Blank); };
}

// Fills the list table from the sources. It appends without emptying the table first, so it
// expects a table without rows from an earlier run.
void TBankListRpt::ParseTable() {
  if (!dbtblList->Active()) return;
  const std::vector<TBankListRow> rows = ReadListRows(kind_ == TListKind::Deposits, *dbtblPaid, *dbtblDeposit,
                                                      *dbtblGLChart, {FromDate, ToDate}, nameField_.c_str());
  // The rows of one account are added together, so that an account breaks
  // into one group also where receipts and deposits alternate between
  // accounts.
  Currency total;
  for (const TBankListGroup& group : ufBankListGroups(rows, total)) {
    for (const TBankListRow& row : group.Rows) {
      dbtblList->Append();
      dbtblList->FieldByName("Acct_No")->SetAsString(row.AcctNo);
      dbtblList->FieldByName("AcctNo_Date")->SetAsString(row.AcctNoDate);
      dbtblList->FieldByName("Acct_Name")->SetAsString(row.AcctName);
      // A row with date 0 has no date; its field is left unset.
      if (row.Date != 0) dbtblList->FieldByName("Date")->SetAsDateTime(row.Date);
      dbtblList->FieldByName("Ref_No")->SetAsString(row.RefNo);
      dbtblList->FieldByName(nameField_)->SetAsString(row.Name);
      dbtblList->FieldByName("Amount")->SetAsCurrency(row.Amount);
      dbtblList->FieldByName("Note")->SetAsString(row.Note);
      dbtblList->Post();
    }
  }
}

void TBankListRpt::InsertData() { ParseTable(); }

// total_ is cleared nowhere else, so without this a second pass would add to the grand total of
// the first.
void TBankListRpt::ResetTotals() { subtotal_ = total_ = Currency(); }

// Adds the current row to both sums before its band prints. With rows of 100 and 50 for one
// account and 30 for the next, the footers show 150 and 30 and the summary shows 180.
void TBankListRpt::qrpGroupDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const Currency amount = ufFieldMoney(*dbtblList, "Amount");
  subtotal_ += amount;
  total_ += amount;
}

}  // namespace norvik
