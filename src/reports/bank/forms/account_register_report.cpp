#include "reports/bank/forms/account_register_report.h"

#include "common/date_text.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/code_tables.h"
#include "reports/bank/bank_tables.h"
#include "reports/bank/forms/bank_report_layout.h"

namespace norvik {

namespace {

// The portrait page is 768 px between the margins.
constexpr TBankColumn kNameColumns[] = {
    {"BANK_NAME", "Bank Name", "Bank_ID", 0, 120, taLeftJustify},
    {"BANK_ACCT_NO", "Bank Account No", "Bank_ID", 122, 100, taLeftJustify},
};

struct TAmountColumn {
  TBankColumn Column;
  Currency TRegisterSummary::*Total;
};
using S = TRegisterSummary;
constexpr TAmountColumn kAmountColumns[] = {
    {{"PreviousBalance", "Previous Balance", "PreviousBalance", 226, 96, taRightJustify}, &S::PreviousBalance},
    {{"Deposit", "Deposit", "Deposit", 326, 84, taRightJustify}, &S::Deposit},
    {{"DepCash", "Dep. Cash", "DepCash", 414, 84, taRightJustify}, &S::DepCash},
    {{"Withdrawal", "Withdrawal", "Withdrawal", 502, 84, taRightJustify}, &S::Withdrawal},
    {{"CheckCash", "Check Cash", "CheckCash", 590, 84, taRightJustify}, &S::CheckCash},
    {{"Balance", "Balance", "Balance", 678, 90, taRightJustify}, &S::Balance},
};

Currency Money(const TCTable& Table, const char* Field) {
  const TField* field = Table.FieldByName(Field);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

}  // namespace

TAccountsRegisterSummaryRpt::TAccountsRegisterSummaryRpt(TComponent* AOwner)
    : TReportForm(AOwner, kAccountsRegisterSummaryKey) {
  SetName("AccountsRegisterSummaryRpt");
  dbtblBankAcct = ufBankSourceTable(this, "dbtblBankAcct", "BANK.DB", "byBANK_NAME");
  dbtblDeposit = ufBankSourceTable(this, "dbtblDeposit", "DEPOSIT.DB");
  dbtblARBatch = ufBankSourceTable(this, "dbtblARBatch", "ARBATCH.DB");
  dbtblAPBatch = ufBankSourceTable(this, "dbtblAPBatch", "APBATCH.DB");
  dbtblJourHd = ufBankSourceTable(this, "dbtblJourHd", "JOURHD.DB");
  dbtblJourDt = ufBankSourceTable(this, "dbtblJourDt", "JOURDT.DB");
  dbtblAccountRegister = new TCTable(this);
  dbtblAccountRegister->SetName("dbtblAccountRegister");
  dbtblAccountRegister->SetTableName("reg.DB");
  dbsrcAccountRegister = new TDataSource(this);
  dbsrcAccountRegister->SetName("dbsrcAccountRegister");
  dbsrcAccountRegister->SetDataSet(dbtblAccountRegister);
  qrpQuickReport->SetDataSource(dbsrcAccountRegister);
  qrpQuickReport->SetReportTitle("Account Register Summary");
  GenerationSteps.ApplyColumnLayout = false;
  GenerationSteps.MoveToFirst = true;
  BuildLayout();

  upTranslate();
  upAddCriteriaLines(*qrpPageHeader1);
  upApplyCriteria(*dbtblBankAcct);
  for (TCTable* source : {dbtblBankAcct, dbtblDeposit, dbtblARBatch, dbtblAPBatch, dbtblJourHd, dbtblJourDt}) {
    upOpenData(*source);
  }
  CreateTempTable(*dbtblAccountRegister, ufRegisterSummaryTableDef());
  upLoadCheckStatusCodes();
}

void TAccountsRegisterSummaryRpt::BuildLayout() {
  upAddTitleBand("Account Register Summary");
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 26);
  qrpPageHeader1->SetColor(clSilver);
  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbDetail, 18);
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
  qrpSubDetail->AfterPrint = [](TQRBand* Sender, bool) { Sender->SetHeight(18); };
  for (const TBankColumn& column : kNameColumns) {
    TQRDBText* text = AddBankColumn(this, qrpPageHeader1, 4, qrpSubDetail, dbsrcAccountRegister, column);
    const bool name = std::string(column.Name) == "BANK_NAME";
    text->OnPrint = [this, name](TComponent*, std::string& Value) {
      const TBankAccount* bank = CurrentBank();
      Value = bank == nullptr ? std::string() : name ? bank->BankName : bank->BankAcctNo;
    };
  }
  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  qrpSummary->Frame().DrawTop = true;
  AddBankLabel(this, qrpSummary, "qrpLblTotal", "Total", 0, 5, 120);
  for (const TAmountColumn& amount : kAmountColumns) {
    TQRDBText* text = AddBankColumn(this, qrpPageHeader1, 4, qrpSubDetail, dbsrcAccountRegister, amount.Column);
    const std::string field = amount.Column.Field;
    text->OnPrint = [this, field](TComponent*, std::string& Value) {
      Value = ufLineAmountText(Money(*dbtblAccountRegister, field.c_str()), Formats());
    };
    TQRLabel* total = AddBankLabel(this, qrpSummary, std::string("qrpLbl") + amount.Column.Name + "Total", "",
                                   amount.Column.Left, 5, amount.Column.Width, taRightJustify);
    const auto member = amount.Total;
    total->OnPrint = [this, member](TComponent*, std::string& Value) {
      Value = ufTotalText(totals_.*member, Formats(), TZeroTotal::Blank);
    };
  }
  beginningCaption_ = AddBankLabel(this, qrpSubDetail, "qrpLblBegBal", "Beginning Balance As of", 0, 19, 150);
  beginningDate_ = AddBankLabel(this, qrpSubDetail, "qrpLblBalAsOf", "", 152, 19, 70);
  beginningAmount_ = AddBankLabel(this, qrpSubDetail, "qrpLblBegBalAmt", "", 226, 19, 96, taRightJustify);
}

const TBankAccount* TAccountsRegisterSummaryRpt::CurrentBank() const {
  const auto bank = banks_.find(dbtblAccountRegister->FieldByName("Bank_ID")->AsString());
  return bank == banks_.end() ? nullptr : &bank->second;
}

void TAccountsRegisterSummaryRpt::ParseTable() {
  banks_.clear();
  TBankBooks books;
  books.Movements = ufReadMovements(*dbtblDeposit);
  books.CustomerBatches = ufReadBatches(*dbtblARBatch, *dbtblJourHd, *dbtblJourDt, "CUST_NAME", false);
  books.VendorBatches = ufReadBatches(*dbtblAPBatch, *dbtblJourHd, *dbtblJourDt, "VEND_NAME", false);
  const TReportPeriod period{FromDate, ToDate};
  for (const TBankAccount& bank : ufReadBanks(*dbtblBankAcct)) {
    banks_[bank.BankId] = bank;
    const TRegisterSummary row = ufRegisterSummary(bank, books, period);
    dbtblAccountRegister->Append();
    dbtblAccountRegister->FieldByName("Bank_ID")->SetAsString(row.BankId);
    for (const TAmountColumn& amount : kAmountColumns) {
      dbtblAccountRegister->FieldByName(amount.Column.Field)->SetAsCurrency(row.*amount.Total);
    }
    dbtblAccountRegister->Post();
  }
}

void TAccountsRegisterSummaryRpt::InsertData() { ParseTable(); }

void TAccountsRegisterSummaryRpt::ResetTotals() { totals_ = {}; }

void TAccountsRegisterSummaryRpt::qrpSubDetailBeforePrint(TQRBand* Sender, bool& /*PrintBand*/) {
  for (const TAmountColumn& amount : kAmountColumns) {
    totals_.*amount.Total += Money(*dbtblAccountRegister, amount.Column.Field);
  }
  const TBankAccount* bank = CurrentBank();
  const bool beginning = bank != nullptr && ufRegisterBounds(*bank, {FromDate, ToDate}).ShowBeginning;
  for (TQRLabel* label : {beginningCaption_, beginningDate_, beginningAmount_}) label->SetVisible(beginning);
  if (beginning) {
    beginningDate_->SetCaption(ufFormatDate(Formats().DateFormat, bank->BalAsOf));
    beginningAmount_->SetCaption(ufLineAmountText(bank->BegBal, Formats()));
  }
  Sender->SetHeight(beginning ? 36 : 18);
}

}  // namespace norvik
