/*
 * Prints a bank reconciliation as of one date, with each bank on pages of its own, and registers
 * the bank report classes by name. The constructor opens the sources and creates a work table;
 * ParseTable then computes the lines of each selected bank and stores them there. While printing,
 * the detail event starts new pages and the page header event numbers them. Both depend on the
 * bank of the current work table row and on the last-seen values that ResetTotals clears.
 */
#include "reports/bank/forms/bank_reconciliation_report.h"

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reporting/forms/print_launcher.h"
#include "reports/bank/bank_tables.h"
#include "reports/bank/forms/account_register_report.h"
#include "reports/bank/forms/bank_list_reports.h"
#include "reports/bank/forms/bank_report_layout.h"
#include "reports/bank/forms/cash_flow_reports.h"

namespace norvik {

namespace {

// The landscape page is 1,008 px between the margins.
constexpr TBankColumn kColumns[] = {
    {"REF_NO", "Reference No.", "REF_NO", 0, 90, taLeftJustify},
    {"DATE", "Date", "DATE", 94, 80, taLeftJustify},
    {"NOTE", "Vendor/Note", "NOTE", 178, 250, taLeftJustify},
    {"MESSAGES", "", "MESSAGES", 432, 310, taLeftJustify},
    {"AMOUNT1", "Amount", "AMOUNT1", 746, 125, taRightJustify},
    {"AMOUNT2", "Amount", "AMOUNT2", 876, 130, taRightJustify},
};

}  // namespace

TBankReconciliationRpt::TBankReconciliationRpt(TComponent* AOwner)
    : TReportForm(AOwner, kBankReconciliationKey) {
  SetName("BankReconciliationRpt");
  dbtblBank = ufBankSourceTable(this, "dbtblBank", "BANK.DB", "byBANK_NAME");
  dbtblAPPHD = ufBankSourceTable(this, "dbtblAPPHD", "APPHD.DB");
  dbtblARPHD = ufBankSourceTable(this, "dbtblARPHD", "ARPHD.DB");
  dbtblDeposit = ufBankSourceTable(this, "dbtblDeposit", "DEPOSIT.DB");
  dbtblRecon = ufBankSourceTable(this, "dbtblRecon", "RECON.DB");
  dbtblTemp = new TCTable(this);
  dbtblTemp->SetName("dbtblTemp");
  dbtblTemp->SetTableName("rec.DB");
  dbtblTemp->SetIndexName("byIndexing");
  dbsrcTemp = new TDataSource(this);
  dbsrcTemp->SetName("dbsrcTemp");
  dbsrcTemp->SetDataSet(dbtblTemp);
  qrpQuickReport->SetDataSource(dbsrcTemp);
  qrpQuickReport->Page().Orientation = poLandscape;
  qrpQuickReport->SetReportTitle("Bank Reconciliation Report");
  // The report covers no period: ParseTable reads a single as-of date into ReconDate instead.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  // ParseTable leaves the work table on its last row. Without the move back, the first page header
  // would also name the bank of that row, since CurrentBankId reads the current one.
  GenerationSteps.MoveToFirst = true;
  BuildLayout();

  upTranslate();
  // The criteria narrow the banks alone. Receipts, payments, deposits and reconciliations are
  // opened without them and are passed whole to the calculation for each bank.
  upApplyCriteria(*dbtblBank);
  for (TCTable* source : {dbtblAPPHD, dbtblARPHD, dbtblBank, dbtblDeposit, dbtblRecon}) upOpenData(*source);
  CreateTempTable(*dbtblTemp, ufReconciliationTableDef());
}

void TBankReconciliationRpt::BuildLayout() {
  upAddTitleBand("Bank Reconciliation Report");
  upSetPeriodText(this, [this] {
    return ufTranslateText("Reconcile Date as of :") + ufFormatDate(Formats().DateFormat, ReconDate);
  });
  // The page number of the title band is hidden, because qrpLblPageNo prints a count for each bank
  // instead. The cast yields null if there is no such control, and nothing is hidden then.
  if (auto* pageNo = dynamic_cast<TQRSysData*>(FindComponent("qrpSysPageNumber"))) pageNo->SetVisible(false);
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 48);
  qrpPageHeader1->SetColor(clSilver);
  qrpPageHeader1->BeforePrint = [this](TQRBand*, bool&) {
    // Pages are numbered from 1 for each bank.
    const std::string bank = CurrentBankId();
    // lastPageBank_ changes here and in ResetTotals, separately from lastPrintedBank_, which the
    // detail event sets. A bank of two pages followed by another bank gives the page numbers 1, 2,
    // 1.
    if (bank != lastPageBank_) {
      lastPageBank_ = bank;
      pageCounter_ = 1;
    } else {
      ++pageCounter_;
    }
  };
  TQRLabel* bankLabel = AddBankLabel(this, qrpPageHeader1, "qrpLblBankAccount", "Bank Account", 0, 4, 700);
  bankLabel->OnPrint = [this](TComponent*, std::string& Value) {
    const auto bank = banks_.find(CurrentBankId());
    // A bank that ParseTable did not store leaves the plain caption.
    if (bank == banks_.end()) return;
    Value += ": " + bank->second.BankName + " " + bank->second.BankAcctName + " " + bank->second.BankAcctNo;
  };
  TQRLabel* pageLabel = AddBankLabel(this, qrpPageHeader1, "qrpLblPageNo", "Page No.", 876, 4, 130, taRightJustify);
  pageLabel->OnPrint = [this](TComponent*, std::string& Value) { Value += " " + std::to_string(pageCounter_); };

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbDetail, 18);
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
  // The column headings stand at 26 on the heading band, below the row with the bank account and
  // page number at 4.
  for (const TBankColumn& column : kColumns) {
    TQRDBText* text = AddBankColumn(this, qrpPageHeader1, 26, qrpSubDetail, dbsrcTemp, column);
    const std::string field = column.Field;
    if (field == "DATE") {
      upPrintAsDate(*text, *dbtblTemp, "DATE", Formats());
    } else if (field == "AMOUNT1" || field == "AMOUNT2") {
      // A field without value prints nothing; zero prints as zero.
      text->OnPrint = [this, field](TComponent*, std::string& Value) {
        // The field is read again instead of using Value, so that a missing amount can be told
        // from zero.
        const TField* amount = dbtblTemp->FieldByName(field);
        Value = amount->IsNull() ? std::string() : ufCurrencyText(amount->AsCurrency(), Formats());
      };
    }
  }
}

// Names the bank a page header belongs to. On a break between banks the work table already stands
// on the new bank's first row, so the header gets the new bank. Past the last row there is no
// record to read, and the bank printed last is used, so a page begun there still counts as that
// bank's.
std::string TBankReconciliationRpt::CurrentBankId() const {
  return dbtblTemp->Active() && !dbtblTemp->Eof() ? dbtblTemp->FieldByName("BANK_ID")->AsString() : lastPrintedBank_;
}

// Fills the work table, one bank after another. The sources are read into memory once, before the
// loop, and reused for each bank. BuildLayout's events rely on two results of this method:
// ReconDate for the period text and banks_ for the bank caption.
void TBankReconciliationRpt::ParseTable() {
  ReconDate = ufGetReportAsOfDate(Caption());
  // Drops the banks of an earlier run, which may have had other criteria.
  banks_.clear();
  const std::vector<TBankMovement> movements = ufReadMovements(*dbtblDeposit);
  const std::vector<TPaidHeader> receipts = ufReadPaidHeaders(*dbtblARPHD, "CUST_NAME", "FLAG1");
  const std::vector<TPaidHeader> payments = ufReadPaidHeaders(*dbtblAPPHD, "VEND_NAME", "FLAG");
  const std::vector<TReconciliation> recons = ufReadReconciliations(*dbtblRecon);
  TReconTexts texts;
  // Replaces the listed texts with their translations in place, before the first line is built. A
  // text added to TReconTexts has to be added here as well, or it would reach the lines
  // untranslated.
  for (std::string* text : {&texts.OpenBalance, &texts.ClearedDeposits, &texts.ClearedPayments,
                            &texts.ClearedWithdraws, &texts.StatementEnding, &texts.StatementBalance,
                            &texts.DepositsNotCredited, &texts.UnpresentedChecks, &texts.UnpresentedWithdraws,
                            &texts.BookBalance}) {
    *text = ufTranslateText(*text);
  }
  for (const TBankAccount& bank : ufReadBanks(*dbtblBank)) {
    banks_[bank.BankId] = bank;
    for (const TReconLine& line :
         ufReconciliationLines(bank, {movements, receipts, payments, recons}, ReconDate, texts)) {
      dbtblTemp->Append();
      dbtblTemp->FieldByName("BANK_ID")->SetAsString(line.BankId);
      dbtblTemp->FieldByName("RECON_ID")->SetAsString(line.ReconId);
      dbtblTemp->FieldByName("FirstIndex")->SetAsString(line.FirstIndex);
      dbtblTemp->FieldByName("DateIndex")->SetAsString(line.DateIndex);
      dbtblTemp->FieldByName("MESSAGES")->SetAsString(line.Messages);
      // A line with date 0 leaves the field unset, so no date is stored for it.
      if (line.Date != 0) dbtblTemp->FieldByName("DATE")->SetAsDateTime(line.Date);
      dbtblTemp->FieldByName("REF_NO")->SetAsString(line.RefNo);
      dbtblTemp->FieldByName("NOTE")->SetAsString(line.Note);
      // An amount the line does not have leaves its field null. A line with only Amount2 = 0 thus
      // prints a blank first amount column and a zero in the second.
      if (line.Amount1) dbtblTemp->FieldByName("AMOUNT1")->SetAsCurrency(*line.Amount1);
      if (line.Amount2) dbtblTemp->FieldByName("AMOUNT2")->SetAsCurrency(*line.Amount2);
      dbtblTemp->Post();
    }
  }
}

void TBankReconciliationRpt::InsertData() { ParseTable(); }

// Returns the page and group tracking to its starting state. If lastPrintedBank_ kept its value, a
// second pass beginning with a different bank would ask for a new page before its first line.
void TBankReconciliationRpt::ResetTotals() {
  lastGroup_.clear();
  lastPrintedBank_.clear();
  lastPageBank_.clear();
  pageCounter_ = 1;
}

// Decides on the page break and the group rule before a line prints. It needs the rows of a bank
// to be consecutive: a bank that came up again later would start another page.
void TBankReconciliationRpt::qrpSubDetailBeforePrint(TQRBand* Sender, bool& /*PrintBand*/) {
  const std::string bank = dbtblTemp->FieldByName("BANK_ID")->AsString();
  // Each bank after the first starts a page of its own.
  if (!lastPrintedBank_.empty() && bank != lastPrintedBank_) qrpQuickReport->NewPage();
  lastPrintedBank_ = bank;
  // A rule along the top of the first line of each group.
  const std::string group = dbtblTemp->FieldByName("FirstIndex")->AsString();
  // For lines with FirstIndex values A, A, B the rule is drawn above the first and the third. The
  // property is set for both outcomes, because the band is reused and would otherwise keep the
  // rule of the line before.
  Sender->Frame().DrawTop = group != lastGroup_;
  lastGroup_ = group;
}

// Pairs class names with functions that build the report for a given owner; no report is created
// here. It has to run before a report is requested by its class name, and a new bank report class
// needs its own entry.
void upRegisterBankReports() {
  RegisterReportClass("TBankReconciliationRpt",
                      [](TComponent* Owner) -> TForm* { return new TBankReconciliationRpt(Owner); });
  RegisterReportClass("TAccountsRegisterSummaryRpt",
                      [](TComponent* Owner) -> TForm* { return new TAccountsRegisterSummaryRpt(Owner); });
  RegisterReportClass("TAccountsRegisterDetailRpt",
                      [](TComponent* Owner) -> TForm* { return new TAccountsRegisterDetailRpt(Owner); });
  RegisterReportClass("TCashFlowBankAccountRpt",
                      [](TComponent* Owner) -> TForm* { return new TCashFlowBankAccountRpt(Owner); });
  RegisterReportClass("TCashFlowCashDateRpt",
                      [](TComponent* Owner) -> TForm* { return new TCashFlowCashDateRpt(Owner); });
  RegisterReportClass("TARDepListRpt", [](TComponent* Owner) -> TForm* { return new TARDepListRpt(Owner); });
  RegisterReportClass("TWdrawalListRpt", [](TComponent* Owner) -> TForm* { return new TWdrawalListRpt(Owner); });
}

}  // namespace norvik
