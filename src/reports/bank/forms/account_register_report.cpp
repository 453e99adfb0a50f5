/*
 * Builds and fills two register reports over the bank books: a summary with one line per bank, and
 * a detail report listing each bank's transactions with a running balance. Each form lays out its
 * bands in the constructor and fills a work table in ParseTable, keeping the bank records in a map
 * beside it for names and beginning balances. Sums are not computed in advance but grow in the
 * BeforePrint handlers, while labels read them at the moment they print. ResetTotals therefore has
 * to run before another printing pass.
 */
#include "reports/bank/forms/account_register_report.h"

#include "common/date_text.h"
#include "common/forms/dictionary.h"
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

// Ties a printed column to the summary figure behind it. The same list drives the layout, the
// filling of the work table and the totals, so a new amount needs one entry here besides its
// member and its work table field.
struct TAmountColumn {
  TBankColumn Column;
  Currency TRegisterSummary::*Total;
};
using S = TRegisterSummary;
// Left edge plus width must stay clear of the next column and within the page: 226 + 96 ends at
// 322, before 326, and the last column ends at 678 + 90 = 768.
constexpr TAmountColumn kAmountColumns[] = {
    {{"PreviousBalance", "Previous Balance", "PreviousBalance", 226, 96, taRightJustify}, &S::PreviousBalance},
    {{"Deposit", "Deposit", "Deposit", 326, 84, taRightJustify}, &S::Deposit},
    {{"DepCash", "Dep. Cash", "DepCash", 414, 84, taRightJustify}, &S::DepCash},
    {{"Withdrawal", "Withdrawal", "Withdrawal", 502, 84, taRightJustify}, &S::Withdrawal},
    {{"CheckCash", "Check Cash", "CheckCash", 590, 84, taRightJustify}, &S::CheckCash},
    {{"Balance", "Balance", "Balance", 678, 90, taRightJustify}, &S::Balance},
};

}  // namespace

// The order matters: the work table and its data source must exist before BuildLayout binds
// columns to them, and the criteria are set on the bank table before the source tables open.
TAccountsRegisterSummaryRpt::TAccountsRegisterSummaryRpt(TComponent* AOwner)
    : TReportForm(AOwner, kAccountsRegisterSummaryKey) {
  SetName("AccountsRegisterSummaryRpt");
  books_ = ufBankBookTables(this);
  dbtblBankAcct = books_.Banks;
  dbtblDeposit = books_.Deposits;
  dbtblARBatch = books_.CustomerBatches;
  dbtblAPBatch = books_.VendorBatches;
  dbtblJourHd = books_.JournalHeaders;
  dbtblJourDt = books_.JournalLines;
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
  // The criteria go on the bank table alone. ParseTable writes one row for each bank it shows, so
  // they decide which banks print.
  upApplyCriteria(*dbtblBankAcct);
  for (TCTable* source : books_.All()) upOpenData(*source);
  CreateTempTable(*dbtblAccountRegister, ufRegisterSummaryTableDef());
  // Must come before ParseTable runs: reading the check batches turns status names into codes
  // through this table.
  upLoadCheckStatusCodes();
}

void TAccountsRegisterSummaryRpt::BuildLayout() {
  upAddTitleBand("Account Register Summary");
  qrpPageHeader1 = AddBand(this, qrpQuickReport, "qrpPageHeader1", rbPageHeader, 26);
  qrpPageHeader1->SetColor(clSilver);
  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbDetail, 18);
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
  // Sets the band back to one row after a bank whose beginning balance raised it to 36.
  qrpSubDetail->AfterPrint = [](TQRBand* Sender, bool) { Sender->SetHeight(18); };
  for (const TBankColumn& column : kNameColumns) {
    TQRDBText* text = AddBankColumn(this, qrpPageHeader1, 4, qrpSubDetail, dbsrcAccountRegister, column);
    const bool name = std::string(column.Name) == "BANK_NAME";
    // Both columns are bound to Bank_ID, and the handler replaces the id with the name or account
    // number of the bank. The flag is captured by value because the handler runs long after this
    // loop; a bank not found prints as empty text.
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
    // Copied into a string that the handler keeps by value, since it is called after the loop
    // variable is gone.
    const std::string field = amount.Column.Field;
    text->OnPrint = [this, field](TComponent*, std::string& Value) {
      Value = ufLineAmountText(ufFieldMoney(*dbtblAccountRegister, field.c_str()), Formats());
    };
    TQRLabel* total = AddBankLabel(this, qrpSummary, std::string("qrpLbl") + amount.Column.Name + "Total", "",
                                   amount.Column.Left, 5, amount.Column.Width, taRightJustify);
    // The handler keeps a member pointer, not an amount, so it reads the total as it stands when
    // the summary prints, after the detail lines have been added.
    const auto member = amount.Total;
    total->OnPrint = [this, member](TComponent*, std::string& Value) {
      Value = ufTotalText(totals_.*member, Formats(), TZeroTotal::Blank);
    };
  }
  // These labels start at 19, below the 18 px of a plain line, and so need the taller band that
  // qrpSubDetailBeforePrint sets.
  beginningCaption_ = AddBankLabel(this, qrpSubDetail, "qrpLblBegBal", "Beginning Balance As of", 0, 19, 150);
  beginningDate_ = AddBankLabel(this, qrpSubDetail, "qrpLblBalAsOf", "", 152, 19, 70);
  beginningAmount_ = AddBankLabel(this, qrpSubDetail, "qrpLblBegBalAmt", "", 226, 19, 96, taRightJustify);
}

// Looks up the bank of the work table's current record, so the result changes as the report moves
// on. It is null when the id is not in the map, and the pointer must not be kept past the next
// ParseTable, which clears the map.
const TBankAccount* TAccountsRegisterSummaryRpt::CurrentBank() const {
  const auto bank = banks_.find(dbtblAccountRegister->FieldByName("Bank_ID")->AsString());
  return bank == banks_.end() ? nullptr : &bank->second;
}

// The books are read once and used for every bank. A bank without movements still gets its row,
// and its record goes into the map so that the print handlers can find its name and beginning
// balance.
void TAccountsRegisterSummaryRpt::ParseTable() {
  banks_.clear();
  const TBankBooks books = books_.Read(false);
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

// Adds the line to the totals before it prints: deposits of 500 and 250 on two lines make a total
// of 750. It also decides line by line whether the beginning balance shows, because the same three
// labels serve every bank.
void TAccountsRegisterSummaryRpt::qrpSubDetailBeforePrint(TQRBand* Sender, bool& /*PrintBand*/) {
  for (const TAmountColumn& amount : kAmountColumns) {
    totals_.*amount.Total += ufFieldMoney(*dbtblAccountRegister, amount.Column.Field);
  }
  const TBankAccount* bank = CurrentBank();
  const bool beginning = bank != nullptr && ufRegisterBounds(*bank, {FromDate, ToDate}).ShowBeginning;
  for (TQRLabel* label : {beginningCaption_, beginningDate_, beginningAmount_}) label->SetVisible(beginning);
  if (beginning) {
    beginningDate_->SetCaption(ufFormatDate(Formats().DateFormat, bank->BalAsOf));
    beginningAmount_->SetCaption(ufLineAmountText(bank->BegBal, Formats()));
  }
  // Two rows of 18 px when the beginning balance prints, otherwise one.
  Sender->SetHeight(beginning ? 36 : 18);
}

// ---- TAccountsRegisterDetailRpt ---------------------------------------------------

namespace {

// The portrait page is 768 px between the margins.
constexpr TBankColumn kDetailColumns[] = {
    {"DATE", "Date", "DATE", 0, 80, taLeftJustify},
    {"Check_No", "Check No.", "Check_No", 84, 84, taLeftJustify},
    {"Tran_No", "Deposit/Withdraw No.", "Tran_No", 172, 136, taLeftJustify},
    {"Transaction_Desc", "Transaction Desc.", "Transaction_Desc", 312, 104, taLeftJustify},
    {"Deposit", "Deposit Amount", "Deposit", 420, 106, taRightJustify},
    {"Withdraw", "Withdrawal Amount", "Withdraw", 530, 114, taRightJustify},
    {"Balance", "Balance", "Deposit", 648, 120, taRightJustify},
};
// These three pick their column by position and align the header, footer and summary amounts with
// the detail lines. Inserting or moving an entry in kDetailColumns means changing the numbers
// here.
constexpr const TBankColumn& kDepositColumn = kDetailColumns[4];
constexpr const TBankColumn& kWithdrawColumn = kDetailColumns[5];
constexpr const TBankColumn& kBalanceColumn = kDetailColumns[6];

}  // namespace

TAccountsRegisterDetailRpt::TAccountsRegisterDetailRpt(TComponent* AOwner)
    : TBankLinesRpt(AOwner, kAccountsRegisterDetailKey, "Account Register Detail") {
  SetName("AccountsRegisterDetailRpt");
  BuildLayout();
  upOpenTables(ufRegisterLinesTableDef());
}

// Most amounts and names are still unknown when the bands are built, so their labels start empty
// and fetch the text from members when they print. The BeforePrint handlers must have set those
// members by then.
void TAccountsRegisterDetailRpt::BuildLayout() {
  upAddTitleBand("Account Register Detail");
  upAddHeadingBand();

  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 40);
  qrpGroupHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupHeaderBeforePrint(Sender, PrintBand);
  };
  AddBankLabel(this, qrpGroupHeader, "qrpLblBankName", "Bank Name", 0, 3, 80);
  AddBankLabel(this, qrpGroupHeader, "qrpLblBankNameValue", "", 84, 3, 320)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = ": " + bankName_; };
  AddBankLabel(this, qrpGroupHeader, "qrpLblPreviousBalance", "Previous Balance", kWithdrawColumn.Left, 3,
               kWithdrawColumn.Width, taRightJustify);
  // Prints running_, which at this point still holds the previous balance: the header's
  // BeforePrint has just set it and no line of the bank has been added.
  AddBankLabel(this, qrpGroupHeader, "qrpLblPreviousBalanceAmt", "", kBalanceColumn.Left, 3, kBalanceColumn.Width,
               taRightJustify)
      ->OnPrint = [this](TComponent*, std::string& Value) { Value = ufLineAmountText(running_, Formats()); };
  // The second row of the header, at 21; the header is 40 px high when these labels show and 22
  // when they do not.
  beginningCaption_ = AddBankLabel(this, qrpGroupHeader, "qrpLblBegBal", "Beginning Balance As of", 0, 21, 180);
  beginningDate_ = AddBankLabel(this, qrpGroupHeader, "qrpLblBalAsOf", "", 184, 21, 80);
  beginningAmount_ = AddBankLabel(this, qrpGroupHeader, "qrpLblBegBalAmt", "", kBalanceColumn.Left, 21,
                                  kBalanceColumn.Width, taRightJustify);
  qrpGroup = upAddBankGroup(qrpGroupHeader);

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
  for (const TBankColumn& column : kDetailColumns) {
    TQRDBText* text = AddBankColumn(this, qrpPageHeader1, 4, qrpSubDetail, dbsrcAccountRegister, column);
    const std::string name = column.Name;
    if (name == "DATE") {
      upPrintAsDate(*text, *dbtblAccountRegister, "DATE", Formats());
    } else if (name == "Balance") {
      // The Balance column is bound to the Deposit field, but its text is replaced by the running
      // balance, which ParseTable does not store in the work table.
      text->OnPrint = [this](TComponent*, std::string& Value) { Value = ufLineAmountText(running_, Formats()); };
    } else if (name == "Deposit" || name == "Withdraw") {
      text->OnPrint = [this, name](TComponent*, std::string& Value) {
        Value = ufLineAmountText(ufFieldMoney(*dbtblAccountRegister, name.c_str()), Formats());
      };
    }
  }
  upAddLinesLink();

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  qrpGroupFooter->Frame().DrawTop = true;
  qrpGroupFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupFooterBeforePrint(Sender, PrintBand);
  };
  AddBankLabel(this, qrpGroupFooter, "qrpLblBankNameSfx", "", kDetailColumns[1].Left, 4, 320)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = "<< " + bankName_ + " >>"; };
  // The handler keeps a reference to Amount and reads it at print time. Pass only members of the
  // form: a local or temporary amount would be gone when the label prints.
  const auto amountLabel = [this](TQRBand* Band, const char* Name, const TBankColumn& Column, const Currency& Amount) {
    AddBankLabel(this, Band, Name, "", Column.Left, 4, Column.Width, taRightJustify)->OnPrint =
        [this, &Amount](TComponent*, std::string& Value) { Value = ufLineAmountText(Amount, Formats()); };
  };
  amountLabel(qrpGroupFooter, "qrpLblDepositSfx", kDepositColumn, bankDeposit_);
  amountLabel(qrpGroupFooter, "qrpLblWithdrawSfx", kWithdrawColumn, bankWithdraw_);
  // After the bank's last line the running balance is its ending balance, so the footer needs no
  // sum of its own.
  amountLabel(qrpGroupFooter, "qrpLblBalanceSfx", kBalanceColumn, running_);
  qrpGroup->SetFooterBand(qrpGroupFooter);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 26);
  qrpSummary->Frame().DrawTop = true;
  AddBankLabel(this, qrpSummary, "qrpLblTotal", "Total", kDetailColumns[1].Left, 5, 120);
  amountLabel(qrpSummary, "qrpLblDepositTotal", kDepositColumn, totalDeposit_);
  amountLabel(qrpSummary, "qrpLblWithdrawTotal", kWithdrawColumn, totalWithdraw_);
  amountLabel(qrpSummary, "qrpLblBalanceTotal", kBalanceColumn, totalEnding_);
}

// Fills the work table with the lines of all banks and keeps each bank's record and computed
// detail by id. The group header later takes the name, the beginning balance and the previous
// balance from these maps, as the lines do not carry them.
void TAccountsRegisterDetailRpt::ParseTable() {
  details_.clear();
  banks_.clear();
  TRegisterTexts texts;
  // The default captions are the texts to translate; this is done once, before the walk, and the
  // result serves every bank.
  texts.Deposit = ufTranslateText(texts.Deposit);
  texts.Withdrawal = ufTranslateText(texts.Withdrawal);
  const TBankBooks books = books_.Read(false);
  // Stays in scope until the function returns, and so covers every line appended while the bank
  // table moves.
  const TUnlinkedFill fill(*dbtblAccountRegister);
  upForEachBank(*dbtblBankAcct, [&](const TBankAccount& Bank) {
    banks_[Bank.BankId] = Bank;
    // The detail is stored even when it has no lines, so that the header of such a bank still
    // finds its previous balance. The reference points to the stored entry, not to a copy.
    TRegisterDetail& detail = details_[Bank.BankId] = ufRegisterDetail(Bank, books, {FromDate, ToDate}, texts);
    for (const TRegisterLine& line : detail.Lines) {
      dbtblAccountRegister->Append();
      dbtblAccountRegister->FieldByName("Bank_ID")->SetAsString(line.BankId);
      dbtblAccountRegister->FieldByName("DATE")->SetAsDateTime(line.Date);
      dbtblAccountRegister->FieldByName("Transaction_Desc")->SetAsString(line.TransactionDesc);
      dbtblAccountRegister->FieldByName("Check_No")->SetAsString(line.CheckNo);
      dbtblAccountRegister->FieldByName("Tran_No")->SetAsString(line.TranNo);
      dbtblAccountRegister->FieldByName("Deposit")->SetAsCurrency(line.Deposit);
      dbtblAccountRegister->FieldByName("Withdraw")->SetAsCurrency(line.Withdraw);
      dbtblAccountRegister->Post();
    }
  });
}

void TAccountsRegisterDetailRpt::InsertData() { ParseTable(); }

// Clears the sums of the current bank as well as those of the whole report, so a new pass does not
// begin with figures left by the last one.
void TAccountsRegisterDetailRpt::ResetTotals() {
  running_ = bankDeposit_ = bankWithdraw_ = totalDeposit_ = totalWithdraw_ = totalEnding_ = Currency();
}

// Starts a bank: its name, previous balance and zeroed sums must be in place before the header's
// labels print and the first line is added. An id missing from the maps yields empty entries,
// hence no name and a previous balance of zero.
void TAccountsRegisterDetailRpt::qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& /*PrintBand*/) {
  const std::string id = dbtblBankAcct->FieldByName("BANK_ID")->AsString();
  const TBankAccount& bank = banks_[id];
  bankName_ = bank.BankName;
  running_ = details_[id].PreviousBalance;
  bankDeposit_ = bankWithdraw_ = Currency();
  const bool beginning = ufRegisterBounds(bank, {FromDate, ToDate}).ShowBeginning;
  for (TQRLabel* label : {beginningCaption_, beginningDate_, beginningAmount_}) label->SetVisible(beginning);
  if (beginning) {
    beginningDate_->SetCaption(ufFormatDate(Formats().DateFormat, bank.BalAsOf));
    beginningAmount_->SetCaption(ufLineAmountText(bank.BegBal, Formats()));
  }
  Sender->SetHeight(beginning ? 40 : 22);
  // Returns the lines to their first record, so that each bank's detail starts at the top wherever
  // the bank before left the table.
  dbtblAccountRegister->First();
}

// Runs before the line prints, so its Balance column shows the balance after the transaction. From
// a previous balance of 1000, a deposit of 200 prints 1200 and a withdrawal of 50 then prints
// 1150.
void TAccountsRegisterDetailRpt::qrpSubDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const Currency deposit = ufFieldMoney(*dbtblAccountRegister, "Deposit");
  const Currency withdraw = ufFieldMoney(*dbtblAccountRegister, "Withdraw");
  running_ += deposit - withdraw;
  bankDeposit_ += deposit;
  bankWithdraw_ += withdraw;
  totalDeposit_ += deposit;
  totalWithdraw_ += withdraw;
}

// Added once per bank, when its running balance is final; adding it on each line would count
// intermediate balances too. Banks ending on 1150 and 400 give a total of 1550.
void TAccountsRegisterDetailRpt::qrpGroupFooterBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  totalEnding_ += running_;
}

}  // namespace norvik
