/*
 * Builds two printed reports on the journal tables: a cash journal with a running balance on every
 * line, and a list of journals with their lines and stored totals. The constructors lay out the
 * bands, bind them to the tables and open the data. For the cash journal, ApplyRunFilters then
 * reads the table once to find the opening balance and leaves it filtered to the period for
 * printing. From there the detail band's handler moves the balance on line by line, while the page
 * header and the Balance column read it as they print. The journal list keeps no balance: a master
 * link picks the lines of the current header, and a filter decides from them whether the journal
 * prints.
 */
#include "reports/lists/journal_reports.h"

#include <tuple>

#include "common/date_text.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/forms/print_launcher.h"
#include "reports/common/forms/print_rules.h"
#include "reports/lists/list_columns.h"

namespace norvik {

namespace {

// Looks at the record the table stands on, so the caller positions it first. Both amounts must be
// zero: a BEGBAL line with 0 and 75 is not matched and prints like other lines.
bool ZeroBeginningLine(const TDataSet& Lines) {
  return Lines.FieldByName("Jour_No")->AsString() == "BEGBAL" && ufListMoney(Lines, "Debit_Amt") == Currency() &&
         ufListMoney(Lines, "Credit_Amt") == Currency();
}

// A right-justified amount under a column.
TQRCustomLabel* AmountText(TComponent* Owner, TQRBand* Band, const char* Name, TDataSource* Source,
                           const char* Field, int Left, int Top) {
  // Without a field the label starts empty, and the caller has to supply its text through OnPrint.
  TQRCustomLabel* text = Field ? static_cast<TQRCustomLabel*>(AddDBText(Owner, Band, Name, Source, Field, Left, Top))
                               : AddLabel(Owner, Band, Name, "", Left, Top);
  text->SetWidth(100);
  text->SetAlignment(taRightJustify);
  return text;
}

}  // namespace

// The limit is strict, so this filter and ufCashPeriodFilter meet at FromDate without sharing a
// line: with a FromDate of 1 March, a line of 1 March belongs to the period and not to the opening
// balance.
std::string ufCashBeforeFilter(const std::string& AcctCash, TDateTime FromDate) {
  return "(ACCT_NO = " + QuotedStr(AcctCash) + ") and ( Jour_Date < '" + ufDateToSQL(FromDate) + "')";
}

// Both ends are included, so equal dates select that one day, and a FromDate later than ToDate
// selects nothing.
std::string ufCashPeriodFilter(const std::string& AcctCash, TDateTime FromDate, TDateTime ToDate) {
  return "(ACCT_NO = " + QuotedStr(AcctCash) + ") and ( Jour_Date <= '" + ufDateToSQL(ToDate) +
         "') and ( Jour_Date >= '" + ufDateToSQL(FromDate) + "')";
}

// ---- Cash journal -------------------------------------------------------------------

TCashJournalRpt::TCashJournalRpt(TComponent* AOwner) : TReportForm(AOwner, "CashJournal") {
  SetName("CashJournalRpt");
  GenerationSteps.MoveToFirst = true;
  qrpQuickReport->SetReportTitle("Cash Journal");
  dbtblJourdt = NewListTable(this, "dbtblJourdt", "JOURDT.DB");
  // The lines have no journal-number index: date order within the cash account.
  dbtblJourdt->SetIndexName("cpAcctNoDate");
  dbsrcJourdt = NewListSource(this, "dbsrcJourdt", dbtblJourdt);
  qrpQuickReport->SetDataSource(dbsrcJourdt);

  upAddTitleBand("Cash Journal");
  TQRBand* heading = AddBand(this, qrpQuickReport, "qrpColumnHeader", rbColumnHeader, 22);
  heading->Frame().DrawBottom = true;
  // Printed at the top of every page: the balance carried into the page.
  qrpPreviousBalance = AddBand(this, qrpQuickReport, "qrpPreviousBalance", rbPageHeader, 20);
  AddLabel(this, qrpPreviousBalance, "qrpLblPreviousBalance", "Previous Balance", 300, 3);
  // The text is worked out when the header prints, so each page shows the value carried_ has at
  // that moment.
  AmountText(this, qrpPreviousBalance, "qrpLblPreviousBalanceAmt", nullptr, nullptr, 596, 3)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = ufNumberText(carried_, Formats()); };

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbDetail, 18);
  const struct {
    const char* Name;
    const char* Caption;
    const char* Field;
    int Left, Width;
  } texts[] = {{"Jour_Date", "Date", "Jour_Date", 0, 76},
               {"Jour_No", "Journal No.", "Jour_No", 80, 100},
               {"Jour_Desc", "Journal Description", "Jour_Desc", 184, 200}};
  for (const auto& t : texts) {
    AddLabel(this, heading, std::string("qrpLbl") + t.Name, t.Caption, t.Left, 4)->SetWidth(t.Width);
    AddDBText(this, qrpSubDetail, std::string("qrpDBTxt") + t.Name, dbsrcJourdt, t.Field, t.Left, 2)
        ->SetWidth(t.Width);
  }
  const struct {
    const char* Name;
    const char* Caption;
    const char* Field;
    int Left;
  } amounts[] = {{"Debit_Amt", "Receipt", "Debit_Amt", 388},
                 {"Credit_Amt", "Disbursement", "Credit_Amt", 492},
                 {"Balance", "Balance", nullptr, 596}};
  for (const auto& a : amounts) {
    TQRLabel* label = AddLabel(this, heading, std::string("qrpLbl") + a.Name, a.Caption, a.Left, 4);
    label->SetWidth(100);
    label->SetAlignment(taRightJustify);
    // Balance has no field of its own, so it gets a plain label that is filled below from
    // running_.
    TQRCustomLabel* text =
        AmountText(this, qrpSubDetail, (std::string(a.Field ? "qrpDBTxt" : "qrpLblLine") + a.Name).c_str(), dbsrcJourdt,
                   a.Field, a.Left, 2);
    if (a.Field) {
      upPrintAsLineAmount(*text, Formats());
    } else {
      // The band's BeforePrint handler has already added the line to running_, so this is the
      // balance after the line.
      text->OnPrint = [this](TComponent*, std::string& Value) { Value = ufNumberText(running_, Formats()); };
    }
  }
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  qrpSummary->Frame().DrawTop = true;
  AddLabel(this, qrpSummary, "qrpLblTotal", "Total", 184, 6);
  for (const auto& [name, field, left] :
       {std::tuple{"qrpDBCalcDebit_Amt", "Debit_Amt", 388}, std::tuple{"qrpDBCalcCredit_Amt", "Credit_Amt", 492}}) {
    // These sums cover the period's lines only. The opening balance is not in them, so their
    // difference is the movement of the period, not the last figure in the Balance column.
    TQRDBCalc* sum = AddDBCalc(this, qrpSummary, name, dbsrcJourdt, field, nullptr, left, 6);
    sum->SetWidth(100);
    sum->SetAlignment(taRightJustify);
    upPrintAsTotal(*sum, Formats(), TZeroTotal::Blank);
  }
  upTranslate();
  // The table opens without a filter here; the account and the dates come in with ApplyRunFilters.
  upOpenData(*dbtblJourdt);
}

// Has to run before ApplyRunFilters, which puts the opening balance into these fields; run
// afterwards, it would wipe that balance out.
void TCashJournalRpt::ResetTotals() {
  broughtForward_ = Currency();
  running_ = Currency();
  carried_ = Currency();
}

// Reads the table twice under different filters. If the earlier lines hold receipts of 500 and
// disbursements of 200, the opening balance is 300, and a first period line with a receipt of 50
// then shows 350.
void TCashJournalRpt::ApplyRunFilters() {
  upApplyOrder();
  const std::string& cash = ProgramSettings().gAcctCash;
  dbtblJourdt->SetFilter(ufCashBeforeFilter(cash, FromDate));
  dbtblJourdt->SetFiltered(true);
  Currency sum;
  for (dbtblJourdt->First(); !dbtblJourdt->Eof(); dbtblJourdt->Next()) {
    sum += ufListMoney(*dbtblJourdt, "Debit_Amt") - ufListMoney(*dbtblJourdt, "Credit_Amt");
  }
  broughtForward_ = sum;
  running_ = sum;
  // The page header needs this value even when the period has no lines, as the detail handler then
  // never sets it.
  carried_ = sum;
  // Replaces the first filter while filtering stays on. The loop above left the table at its end,
  // so it is moved back to the first line of the period.
  dbtblJourdt->SetFilter(ufCashPeriodFilter(cash, FromDate, ToDate));
  dbtblJourdt->First();
}

void TCashJournalRpt::qrpSubDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  // A line lays out before the page header of the page it opens: the
  // header shows the balance before that line.
  carried_ = running_;
  running_ += ufListMoney(*dbtblJourdt, "Debit_Amt") - ufListMoney(*dbtblJourdt, "Credit_Amt");
  // Leaving out such a line does not disturb the balance, since both its amounts are zero.
  PrintBand = !ZeroBeginningLine(*dbtblJourdt);
}

// ---- Journal list -------------------------------------------------------------------

TListCashReceiptJournalRpt::TListCashReceiptJournalRpt(TComponent* AOwner)
    : TReportForm(AOwner, "ListCashReceiptJournal") {
  SetName("ListCashReceiptJournalRpt");
  // The list is not limited by dates, which is also why the period label is cleared below.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  qrpQuickReport->SetReportTitle("Journal List");
  dbtblJourhd = NewListTable(this, "dbtblJourhd", "JOURHD.DB");
  dbtblJourhd->SetIndexName("Jour_No");
  dbsrcJourhd = NewListSource(this, "dbsrcJourhd", dbtblJourhd);
  dbtblJourdt = NewListTable(this, "dbtblJourdt", "JOURDT.DB");
  // The master link matches the header's JourHd_Id against this index, so the table shows only the
  // lines of the current journal.
  dbtblJourdt->SetIndexName("JourHd_Id");
  dbtblJourdt->SetMasterFields("JourHd_Id");
  dbtblJourdt->SetMasterSource(dbsrcJourhd);
  dbsrcJourdt = NewListSource(this, "dbsrcJourdt", dbtblJourdt);
  qrpQuickReport->SetDataSource(dbsrcJourhd);
  qrpQuickReport->OnFilter = [this](bool& PrintRecord) { qrpQuickReportFilter(PrintRecord); };

  upAddTitleBand("Journal List");
  upClearPeriodLabel(*this);
  // A detail band, because the report runs over the journal headers: it prints once for each
  // journal, above its lines.
  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbDetail, 40);
  qrpGroupHeader->Frame().DrawTop = true;
  const struct {
    const char* Name;
    const char* Caption;
    const char* Field;
    int Left;
  } header[] = {{"Jour_No", "Journal No.", "Jour_No", 0},
                {"Jour_Date", "Journal Date", "Jour_Date", 180},
                {"Jour_Type_Desc", "Journal Type", "Jour_Type_Desc", 360},
                {"Note", "Journal Note", "Note", 540}};
  for (const auto& h : header) {
    AddLabel(this, qrpGroupHeader, std::string("qrpLbl") + h.Name, h.Caption, h.Left, 3)->SetWidth(170);
    AddDBText(this, qrpGroupHeader, std::string("qrpDBTxtHd") + h.Name, dbsrcJourhd, h.Field, h.Left, 21)
        ->SetWidth(170);
  }
  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  const struct {
    const char* Name;
    const char* Field;
    int Left, Width;
    bool Amount;
  } lines[] = {{"ACCT_NO", "ACCT_NO", 0, 80, false},
               {"Acct_Name", "Acct_Name", 84, 180, false},
               {"Jour_Desc", "Jour_Desc", 268, 220, false},
               {"Debit_Amt", "Debit_Amt", 492, 100, true},
               {"Credit_Amt", "Credit_Amt", 596, 100, true}};
  for (const auto& l : lines) {
    TQRDBText* text = AddDBText(this, qrpSubDetail, std::string("qrpDBTxt") + l.Name, dbsrcJourdt, l.Field, l.Left, 1);
    text->SetWidth(l.Width);
    if (l.Amount) {
      text->SetAlignment(taRightJustify);
      upPrintAsLineAmount(*text, Formats());
    }
  }
  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  qrpGroupFooter->Frame().DrawTop = true;
  AddLabel(this, qrpGroupFooter, "qrpLblTotal", "Total", 268, 4);
  // The header's stored totals, not sums of the printed lines.
  for (const auto& [name, field, left] : {std::tuple{"qrpDBTxtTotal_Debit_Amt", "Total_Debit_Amt", 492},
                                          std::tuple{"qrpDBTxtTotal_Credit_Amt", "Total_Credit_Amt", 596}}) {
    // Reads from the header source, which still stands on the same journal when the footer prints
    // after the lines.
    TQRCustomLabel* total = AmountText(this, qrpGroupFooter, name, dbsrcJourhd, field, left, 4);
    upPrintAsTotal(*total, Formats());
  }
  // Ties the line table to the report: for each journal the link prints its lines in the
  // sub-detail band and then the footer.
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcJourdt);
  qrpDetailLink->SetDetailBand(qrpSubDetail);
  qrpDetailLink->SetFooterBand(qrpGroupFooter);

  upTranslate();
  upApplyOrder();
  // The criteria go on the headers alone; the lines follow through the master link.
  upApplyCriteria(*dbtblJourhd);
  upOpenData(*dbtblJourhd);
  upOpenData(*dbtblJourdt);
}

// Decides by the first line alone. A journal without lines is left out, and so is one whose first
// line is BEGBAL with 0 and 0; a first line of 0 and 75 keeps it.
void TListCashReceiptJournalRpt::qrpQuickReportFilter(bool& PrintRecord) {
  dbtblJourdt->First();
  PrintRecord = !dbtblJourdt->Eof() && !ZeroBeginningLine(*dbtblJourdt);
}

// Registers factories by class name. No form is built here; the constructors, which open the
// tables, run when a factory is called.
void upRegisterJournalReports() {
  RegisterReportClass("TCashJournalRpt", [](TComponent* Owner) -> TForm* { return new TCashJournalRpt(Owner); });
  RegisterReportClass("TListCashReceiptJournalRpt",
                      [](TComponent* Owner) -> TForm* { return new TListCashReceiptJournalRpt(Owner); });
}

}  // namespace norvik
