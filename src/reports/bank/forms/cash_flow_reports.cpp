/*
 * Fills and prints two forecasts that carry each bank's current balance through its outstanding
 * checks. InsertData reads the books once, then has the derived form store each bank's opening
 * balance and append its lines to a shared work table. Printing walks the banks, the work table
 * follows through its master link, and a filter drops banks without lines. Band handlers advance
 * the running balance and the sums while label handlers only format the current values, so the
 * order of band events decides the figures. One form totals by group footer and summary; the other
 * detects a change of bank and ends the page to print that bank's totals.
 */
#include "reports/bank/forms/cash_flow_reports.h"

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
#include "reporting/criteria_readers.h"
#include "reports/bank/bank_tables.h"
#include "reports/common/forms/print_rules.h"

namespace norvik {

namespace {

// The portrait page is 768 px between the margins.
constexpr TBankColumn kCheckColumns[] = {
    {"CASH_DATE", "Cash Date", "CASH_DATE", 0, 80, taLeftJustify},
    {"Check_No", "Check No.", "Check_No", 84, 110, taLeftJustify},
    {"Name", "Customer/Vendor", "Name", 198, 190, taLeftJustify},
    {"Notes_Receivable", "Notes Receivable", "Notes_Receivable", 392, 120, taRightJustify},
    {"Notes_Payable", "Notes Payable", "Notes_Payable", 516, 120, taRightJustify},
    {"Balance", "Balance", "Notes_Receivable", 640, 128, taRightJustify},
};
// These aliases pick columns by position, so a column inserted or moved in kCheckColumns must be
// matched here and in the uses of kCheckColumns[2].
constexpr const TBankColumn& kCheckReceivable = kCheckColumns[3];
constexpr const TBankColumn& kCheckPayable = kCheckColumns[4];
constexpr const TBankColumn& kCheckBalance = kCheckColumns[5];

// The cash-date forecast's columns; its rules stand in the gaps.
constexpr TBankColumn kDateColumns[] = {
    {"CASH_DATE", "", "CASH_DATE", 4, 100, taLeftJustify},
    {"Notes_Receivable", "Not Cashed ", "Notes_Receivable", 112, 138, taRightJustify},
    {"NoOfCheckReceivable", "No. of Checks", "NoOfCheckReceivable", 258, 96, taRightJustify},
    {"Notes_Payable", "Not Cashed ", "Notes_Payable", 366, 138, taRightJustify},
    {"NoOfCheckPayable", "No. of Checks", "NoOfCheckPayable", 512, 96, taRightJustify},
    {"Balance", "", "Notes_Receivable", 620, 144, taRightJustify},
};
// Each inner rule falls between two columns: the first ends at 4 + 100 = 104 and the second starts
// at 112, so the rule at 108 lies between them. The last, 767, is the final pixel of the 768 px
// page.
constexpr int kDateRules[] = {0, 108, 254, 362, 508, 616, 767};

// An empty field or a dataset past its end counts as zero, which CountText then prints as blank.
int CountOf(const TDataSet& Data, const char* Field) {
  const TField* field = Data.FieldByName(Field);
  return Data.Eof() || field->IsNull() ? 0 : field->AsInteger();
}

std::string CountText(int Count) { return Count == 0 ? std::string() : ufCountText(Count); }

}  // namespace

// ---- TCashFlowRpt -----------------------------------------------------------------------

TCashFlowRpt::TCashFlowRpt(TComponent* AOwner, std::string_view Key, std::string_view Title)
    : TBankLinesRpt(AOwner, Key, Title) {
  qrpQuickReport->OnFilter = [this](bool& PrintRecord) { qrpQuickReportFilter(PrintRecord); };
  // InsertData reads the as-of date itself, so these forecasts need no period.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  GenerationSteps.MoveToFirst = true;
}

// The period label is found by name, so the derived constructors must run BuildLayout before this
// call. CashDateText is called at print time and so picks up the date that InsertData has set by
// then.
void TCashFlowRpt::upOpenTables(const TWorkTableDef& LinesDef) {
  upSetPeriodText(this, [this] { return CashDateText(); });
  TBankLinesRpt::upOpenTables(LinesDef);
}

// The date must be read before the banks are walked, because AddBankLines passes AsOfDate to the
// forecast. Both maps are cleared so that a second run keeps no bank from the first.
void TCashFlowRpt::InsertData() {
  AsOfDate = ufGetReportAsOfDate(Caption());
  banks_.clear();
  currentBalances_.clear();
  const TBankBooks books = books_.Read(true);
  // Lives until the method returns, so the lines table is linked to the banks again only after the
  // last bank's rows are posted. While linked, it would follow the bank being walked.
  const TUnlinkedFill fill(*dbtblAccountRegister);
  upForEachBank(*dbtblBankAcct, [&](const TBankAccount& Bank) {
    banks_[Bank.BankId] = Bank;
    AddBankLines(Bank, books);
  });
}

// Relies on the master link: the lines table shows only the current bank's rows, so being at the
// end right after First means the bank has none. The call also leaves the cursor on the bank's
// first line.
void TCashFlowRpt::qrpQuickReportFilter(bool& PrintRecord) {
  dbtblAccountRegister->First();
  PrintRecord = !dbtblAccountRegister->Eof();
}

std::string TCashFlowRpt::CurrentBankId() const { return dbtblBankAcct->FieldByName("BANK_ID")->AsString(); }

// A bank that was never stored yields zero, and the lookup adds no entry to the map.
Currency TCashFlowRpt::CurrentBalance(const std::string& BankId) const {
  const auto balance = currentBalances_.find(BankId);
  return balance == currentBalances_.end() ? Currency() : balance->second;
}

std::string TCashFlowRpt::CashDateText() const {
  return ufTranslateText("Cash Date As of : ") + ufFormatDate(Formats().DateFormat, AsOfDate);
}

// ---- TCashFlowBankAccountRpt ----------------------------------------------------------------

TCashFlowBankAccountRpt::TCashFlowBankAccountRpt(TComponent* AOwner)
    : TCashFlowRpt(AOwner, kCashFlowBankAccountKey, "Cash Flow Forecast by Bank Account") {
  SetName("CashFlowBankAccountRpt");
  BuildLayout();
  upOpenTables(ufForecastCheckTableDef());
}

void TCashFlowBankAccountRpt::BuildLayout() {
  upAddTitleBand("Cash Flow Forecast by Bank Account");
  upAddHeadingBand();

  qrpGroupHeader = AddBand(this, qrpQuickReport, "qrpGroupHeader", rbGroupHeader, 22);
  qrpGroupHeader->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpGroupHeaderBeforePrint(Sender, PrintBand);
  };
  // The handler appends to Value, so the caption stays in front of the bank name and account
  // number. The handlers that assign Value replace the caption.
  AddBankLabel(this, qrpGroupHeader, "qrpLblBankName", "Bank Name & Bank No.: ", 0, 3, 460)->OnPrint =
      [this](TComponent*, std::string& Value) {
        const TBankAccount& bank = banks_[CurrentBankId()];
        Value += bank.BankName + " " + bank.BankAcctNo;
      };
  // The box spans the payable and balance columns: it starts at 516 and is 120 + 4 + 128 = 252
  // wide, ending at 768. running_ still holds the opening balance here, as
  // qrpGroupHeaderBeforePrint has just set it and no line has been added.
  AddBankLabel(this, qrpGroupHeader, "qrpLblCurrentBalance", "Current Balance : ", kCheckPayable.Left, 3,
               kCheckPayable.Width + 4 + kCheckBalance.Width, taRightJustify)
      ->OnPrint = [this](TComponent*, std::string& Value) { Value += ufNumberText(running_, Formats()); };
  qrpGroup = upAddBankGroup(qrpGroupHeader);

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
  for (const TBankColumn& column : kCheckColumns) {
    TQRDBText* text = AddBankColumn(this, qrpPageHeader1, 4, qrpSubDetail, dbsrcAccountRegister, column);
    const std::string name = column.Name;
    if (name == "CASH_DATE") {
      upPrintAsDate(*text, *dbtblAccountRegister, "CASH_DATE", Formats());
    } else if (name == "Balance") {
      // The column is bound to Notes_Receivable, but this handler replaces that text with the
      // running balance, which no field of the work table holds.
      text->OnPrint = [this](TComponent*, std::string& Value) { Value = ufNumberText(running_, Formats()); };
    } else if (column.Alignment == taRightJustify) {
      // name is captured by value because the loop's string is gone by the time the report prints.
      text->OnPrint = [this, name](TComponent*, std::string& Value) {
        Value = ufLineAmountText(ufFieldMoney(*dbtblAccountRegister, name.c_str()), Formats());
      };
    }
  }
  upAddLinesLink();

  qrpGroupFooter = AddBand(this, qrpQuickReport, "qrpGroupFooter", rbGroupFooter, 24);
  qrpGroupFooter->Frame().DrawTop = true;
  qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpGroupFooterAfterPrint(Sender, BandPrinted);
  };
  AddBankLabel(this, qrpGroupFooter, "qrpLblTotal", "Total", kCheckColumns[2].Left, 4, 120);
  // Amount refers to a member of the form, and the handler reads it when the footer prints, not
  // when the layout is built. Pass only values that live as long as the labels. BlankZero is set
  // for the two sums but not for the balance, which goes through the plain number format even at
  // zero.
  const auto amount = [this](TQRBand* Band, const char* Name, int Left, int Width, const Currency& Amount,
                             bool BlankZero) {
    AddBankLabel(this, Band, Name, "", Left, 4, Width, taRightJustify)->OnPrint =
        [this, &Amount, BlankZero](TComponent*, std::string& Value) {
          Value = BlankZero ? ufLineAmountText(Amount, Formats()) : ufNumberText(Amount, Formats());
        };
  };
  amount(qrpGroupFooter, "qrpLblReceivableSfx", kCheckReceivable.Left, kCheckReceivable.Width, sumReceivable_, true);
  amount(qrpGroupFooter, "qrpLblPayableSfx", kCheckPayable.Left, kCheckPayable.Width, sumPayable_, true);
  amount(qrpGroupFooter, "qrpLblBalanceSfx", kCheckBalance.Left, kCheckBalance.Width, running_, false);
  qrpGroup->SetFooterBand(qrpGroupFooter);

  qrpSummary = AddBand(this, qrpQuickReport, "qrpSummary", rbSummary, 62);
  qrpSummary->Frame().DrawTop = true;
  AddBankLabel(this, qrpSummary, "qrpLblGrandTotal", "Grand Total", 0, 4, 120);
  const int captionLeft = kCheckColumns[2].Left;
  // The captions end 4 px before the balance column: 640 - 4 - 198 gives a width of 438, so their
  // right edge is at 636.
  const int captionWidth = kCheckBalance.Left - 4 - captionLeft;
  AddBankLabel(this, qrpSummary, "qrpLblTotalCurrent", "Current Balance", captionLeft, 4, captionWidth, taRightJustify);
  AddBankLabel(this, qrpSummary, "qrpLblTotalEnding", "Ending Forecast", captionLeft, 22, captionWidth, taRightJustify);
  AddBankLabel(this, qrpSummary, "qrpLblTotalDifference", "Difference", captionLeft, 40, captionWidth, taRightJustify);
  // The order must match the captions above, since the loop places the amounts at tops 4, 22 and
  // 40. Pointers are stored so that each label prints the total as it stands at the end of the
  // report.
  const std::pair<const char*, const Currency*> totals[] = {
      {"qrpLblTotalCurrentAmt", &totalCurrent_},
      {"qrpLblTotalEndingAmt", &totalEnding_},
      {"qrpLblTotalDifferenceAmt", &difference_}};
  int top = 4;
  for (const auto& [name, total] : totals) {
    AddBankLabel(this, qrpSummary, name, "", kCheckBalance.Left, top, kCheckBalance.Width, taRightJustify)->OnPrint =
        [this, total = total](TComponent*, std::string& Value) { Value = ufNumberText(*total, Formats()); };
    top += 18;
  }
}

// The balance is stored even when the forecast has no lines. Such a bank posts no rows, so the
// filter skips it and its balance stays out of the grand total.
void TCashFlowBankAccountRpt::AddBankLines(const TBankAccount& Bank, const TBankBooks& Books) {
  const TForecastByAccount forecast = ufForecastByAccount(Bank, Books, AsOfDate);
  currentBalances_[Bank.BankId] = forecast.CurrentBalance;
  for (const TForecastCheckLine& line : forecast.Lines) {
    dbtblAccountRegister->Append();
    dbtblAccountRegister->FieldByName("Bank_ID")->SetAsString(line.BankId);
    dbtblAccountRegister->FieldByName("CASH_DATE")->SetAsDateTime(line.CashDate);
    dbtblAccountRegister->FieldByName("Check_No")->SetAsString(line.CheckNo);
    dbtblAccountRegister->FieldByName("Name")->SetAsString(line.Name);
    dbtblAccountRegister->FieldByName("Notes_Receivable")->SetAsCurrency(line.NotesReceivable);
    dbtblAccountRegister->FieldByName("Notes_Payable")->SetAsCurrency(line.NotesPayable);
    dbtblAccountRegister->Post();
  }
}

// Clears the grand totals as well as the bank figures; the group header resets only the latter.
void TCashFlowBankAccountRpt::ResetTotals() {
  running_ = bankCurrent_ = sumReceivable_ = sumPayable_ = totalCurrent_ = totalEnding_ = difference_ = Currency();
}

// Starts the bank from its stored balance. bankCurrent_ keeps that opening figure for the grand
// total while running_ moves on with each line.
void TCashFlowBankAccountRpt::qrpGroupHeaderBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  bankCurrent_ = running_ = CurrentBalance(CurrentBankId());
  sumReceivable_ = sumPayable_ = Currency();
  dbtblAccountRegister->First();
}

// Runs before the band's texts print, so the Balance column already includes the line. With a
// balance of 1,000.00, a receivable of 250.00 and a payable of 100.00, the line shows 1,150.00.
void TCashFlowBankAccountRpt::qrpSubDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const Currency receivable = ufFieldMoney(*dbtblAccountRegister, "Notes_Receivable");
  const Currency payable = ufFieldMoney(*dbtblAccountRegister, "Notes_Payable");
  running_ += receivable - payable;
  sumReceivable_ += receivable;
  sumPayable_ += payable;
}

// Adds the bank to the grand totals once its footer is done. If one bank goes from 1,000.00 to
// 1,150.00 and another from 500.00 to 400.00, the summary shows 1,500.00 current, 1,550.00 ending
// and a difference of 50.00.
void TCashFlowBankAccountRpt::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  totalCurrent_ += bankCurrent_;
  totalEnding_ += running_;
  difference_ = totalEnding_ - totalCurrent_;
}

// ---- TCashFlowCashDateRpt ---------------------------------------------------------------------

TCashFlowCashDateRpt::TCashFlowCashDateRpt(TComponent* AOwner)
    : TCashFlowRpt(AOwner, kCashFlowCashDateKey, "Cash Flow Forecast by Cash Date") {
  SetName("CashFlowCashDateRpt");
  BuildLayout();
  upOpenTables(ufForecastDateTableDef());
}

void TCashFlowCashDateRpt::BuildLayout() {
  qrpPageHeader = upAddTitleBand("Cash Flow Forecast by Cash Date", 84);
  AddBankLabel(this, qrpPageHeader, "qrpLblBankName", "Bank Name :", 0, 64, 90);
  // The name is looked up when the heading prints, so it belongs to the bank the dataset stands on
  // at that moment.
  AddBankLabel(this, qrpPageHeader, "qrpLblBankNameValue", "", 94, 64, 500)->OnPrint =
      [this](TComponent*, std::string& Value) { Value = banks_[CurrentBankId()].BankName; };

  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader, 20);
  qrpPageHeader2->SetColor(clSilver);
  qrpPageHeader2->Frame().DrawTop = true;
  AddBankLabel(this, qrpPageHeader2, "qrpLblCashDate", "Cash Date", kDateColumns[0].Left, 2, kDateColumns[0].Width);
  // The caption is centred over the amount and count columns together: from 112 to 258 + 96 = 354,
  // a width of 242. The payable caption below covers 366 to 608 in the same way.
  AddBankLabel(this, qrpPageHeader2, "qrpLblNotesReceivable", "Notes Receivable", kDateColumns[1].Left, 2,
               kDateColumns[2].Left + kDateColumns[2].Width - kDateColumns[1].Left, taCenter);
  AddBankLabel(this, qrpPageHeader2, "qrpLblNotesPayable", "Notes Payable", kDateColumns[3].Left, 2,
               kDateColumns[4].Left + kDateColumns[4].Width - kDateColumns[3].Left, taCenter);
  AddBankLabel(this, qrpPageHeader2, "qrpLblForecastBalance", "Forecast Balance", kDateColumns[5].Left, 2,
               kDateColumns[5].Width, taCenter);
  qrpPageHeader3 = AddBand(this, qrpQuickReport, "qrpPageHeader3", rbPageHeader, 20);
  qrpPageHeader3->SetColor(clSilver);
  qrpPageHeader3->Frame().DrawBottom = true;

  qrpPageHeader4 = AddBand(this, qrpQuickReport, "qrpPageHeader4", rbPageHeader, 20);
  AddBankLabel(this, qrpPageHeader4, "qrpLblCarriedBalance", "Balance", kDateColumns[0].Left, 2, kDateColumns[0].Width);
  AddBankLabel(this, qrpPageHeader4, "qrpLblCarriedBalanceAmt", "", kDateColumns[5].Left, 2, kDateColumns[5].Width,
               taRightJustify)
      ->OnPrint = [this](TComponent*, std::string& Value) { Value = ufNumberText(carried_, Formats()); };
  // The rules start at the height of this band. They are kept in rules_ because ResetTotals later
  // extends them to the page footer.
  for (int left : kDateRules) {
    rules_.push_back(AddShape(this, qrpPageHeader4, "qrpVrtRule" + std::to_string(left), qrsVertLine, left, 0, 1, 20));
  }

  qrpSubDetail = AddBand(this, qrpQuickReport, "qrpSubDetail", rbSubDetail, 18);
  qrpSubDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpSubDetailBeforePrint(Sender, PrintBand); };
  qrpSubDetail->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) { qrpSubDetailAfterPrint(Sender, BandPrinted); };
  for (const TBankColumn& column : kDateColumns) {
    // The headings go on the lower grey band. The cash date and balance columns have empty
    // headings there, as their captions stand on the band above.
    TQRDBText* text = AddBankColumn(this, qrpPageHeader3, 2, qrpSubDetail, dbsrcAccountRegister, column);
    const std::string name = column.Name;
    if (name == "CASH_DATE") {
      upPrintAsDate(*text, *dbtblAccountRegister, "CASH_DATE", Formats());
    } else if (name == "Balance") {
      // As in the other forecast, the bound field is only a placeholder for the running balance.
      text->OnPrint = [this](TComponent*, std::string& Value) { Value = ufNumberText(running_, Formats()); };
    } else if (name.starts_with("NoOf")) {
      text->OnPrint = [this, name](TComponent*, std::string& Value) {
        Value = CountText(CountOf(*dbtblAccountRegister, name.c_str()));
      };
    } else {
      text->OnPrint = [this, name](TComponent*, std::string& Value) {
        Value = ufLineAmountText(ufFieldMoney(*dbtblAccountRegister, name.c_str()), Formats());
      };
    }
  }
  upAddLinesLink();
  qrpQuickReport->BeforeDetail = [this](TComponent*) { qrpQuickReportBeforeDetail(); };

  qrpPageFooter = AddBand(this, qrpQuickReport, "qrpPageFooter", rbPageFooter, 24);
  qrpPageFooter->Frame().DrawTop = true;
  qrpPageFooter->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpPageFooterBeforePrint(Sender, PrintBand); };
  // Every control added to totalControls_ is shown or hidden by qrpPageFooterBeforePrint, so a new
  // total on this band must be added to the list too.
  totalControls_.push_back(AddBankLabel(this, qrpPageFooter, "qrpLblTotal", "Total", kDateColumns[0].Left, 4, 100));
  const std::pair<const char*, const Currency*> amounts[] = {{"qrpLblReceivableTotal", &sumReceivable_},
                                                             {"qrpLblPayableTotal", &sumPayable_}};
  const std::pair<const char*, const int*> counts[] = {{"qrpLblReceivableCount", &countReceivable_},
                                                       {"qrpLblPayableCount", &countPayable_}};
  // Side 0 is receivable and takes columns 1 and 2; side 1 is payable and takes columns 3 and 4.
  // Both arrays must keep that order.
  for (int side = 0; side < 2; ++side) {
    const TBankColumn& amountColumn = kDateColumns[1 + 2 * side];
    const TBankColumn& countColumn = kDateColumns[2 + 2 * side];
    // The handlers capture these pointers by value. They point to members, so they stay valid
    // after the local arrays are gone.
    const Currency* total = amounts[side].second;
    const int* count = counts[side].second;
    TQRLabel* amount =
        AddBankLabel(this, qrpPageFooter, amounts[side].first, "", amountColumn.Left, 4, amountColumn.Width, taRightJustify);
    amount->OnPrint = [this, total](TComponent*, std::string& Value) { Value = ufNumberText(*total, Formats()); };
    TQRLabel* number =
        AddBankLabel(this, qrpPageFooter, counts[side].first, "", countColumn.Left, 4, countColumn.Width, taRightJustify);
    number->OnPrint = [count](TComponent*, std::string& Value) { Value = ufCountText(*count); };
    totalControls_.push_back(amount);
    totalControls_.push_back(number);
  }
}

// Each forecast line already holds the sums and check counts of one cash date, so one row is
// posted per line.
void TCashFlowCashDateRpt::AddBankLines(const TBankAccount& Bank, const TBankBooks& Books) {
  const TForecastByDate forecast = ufForecastByDate(Bank, Books, AsOfDate);
  currentBalances_[Bank.BankId] = forecast.CurrentBalance;
  for (const TForecastDateLine& line : forecast.Lines) {
    dbtblAccountRegister->Append();
    dbtblAccountRegister->FieldByName("Bank_ID")->SetAsString(line.BankId);
    dbtblAccountRegister->FieldByName("CASH_DATE")->SetAsDateTime(line.CashDate);
    dbtblAccountRegister->FieldByName("Notes_Receivable")->SetAsCurrency(line.NotesReceivable);
    dbtblAccountRegister->FieldByName("Notes_Payable")->SetAsCurrency(line.NotesPayable);
    dbtblAccountRegister->FieldByName("NoOfCheckReceivable")->SetAsInteger(line.NoOfCheckReceivable);
    dbtblAccountRegister->FieldByName("NoOfCheckPayable")->SetAsInteger(line.NoOfCheckPayable);
    dbtblAccountRegister->Post();
  }
}

// An empty lastBank_ marks that no bank has started, which keeps the first bank from forcing a
// page break.
void TCashFlowCashDateRpt::ResetTotals() {
  lastBank_.clear();
  statementEnd_ = false;
  running_ = carried_ = sumReceivable_ = sumPayable_ = Currency();
  countReceivable_ = countPayable_ = 0;
  // The rules of the heading band run down to the page footer.
  upColumnRulesToFooter(*qrpQuickReport, rules_,
                        {qrpPageHeader, qrpPageHeader2, qrpPageHeader3, qrpPageFooter});
}

// Sets both balances to the bank's opening figure and clears the footer's sums and counts, so that
// nothing carries over from the previous bank.
void TCashFlowCashDateRpt::StartBank(const std::string& BankId) {
  lastBank_ = BankId;
  running_ = carried_ = CurrentBalance(BankId);
  sumReceivable_ = sumPayable_ = Currency();
  countReceivable_ = countPayable_ = 0;
}

// Acts only when the bank differs from the last one, so repeated calls for the same bank change
// nothing. For the first bank lastBank_ is empty and no page is ended.
void TCashFlowCashDateRpt::qrpQuickReportBeforeDetail() {
  const std::string bank = CurrentBankId();
  if (bank == lastBank_) return;
  if (!lastBank_.empty()) {
    // The footer of the bank's last page prints its totals now.
    statementEnd_ = true;
    // The flag is raised only around this call, so the footer that closes the page shows the
    // totals and later footers do not.
    qrpQuickReport->NewPage();
    statementEnd_ = false;
  }
  // Must follow NewPage: starting the bank earlier would clear the sums before the finished bank's
  // footer had printed them.
  StartBank(bank);
}

// Only the running balance moves before printing, because the line's own Balance text needs it.
// The footer figures wait for qrpSubDetailAfterPrint.
void TCashFlowCashDateRpt::qrpSubDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  running_ += ufFieldMoney(*dbtblAccountRegister, "Notes_Receivable") -
              ufFieldMoney(*dbtblAccountRegister, "Notes_Payable");
}

// Carries the line into the page figures only after it has printed, so a heading or footer printed
// before then leaves it out. With an opening balance of 1,000.00 and a net line of 150.00,
// running_ is 1,150.00 while the line prints, but carried_ stays at 1,000.00 until this handler
// runs.
void TCashFlowCashDateRpt::qrpSubDetailAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  carried_ = running_;
  sumReceivable_ += ufFieldMoney(*dbtblAccountRegister, "Notes_Receivable");
  sumPayable_ += ufFieldMoney(*dbtblAccountRegister, "Notes_Payable");
  countReceivable_ += CountOf(*dbtblAccountRegister, "NoOfCheckReceivable");
  countPayable_ += CountOf(*dbtblAccountRegister, "NoOfCheckPayable");
}

void TCashFlowCashDateRpt::qrpPageFooterBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  // The totals show on the last page of a bank only.
  const bool last = statementEnd_ || dbtblBankAcct->Eof();
  // Visibility is set on every footer, in both directions, so totals shown for one bank are hidden
  // again on the next page that is not a last one. The end-of-table test covers the final bank,
  // which has no following bank to raise statementEnd_.
  for (TQRPrintable* control : totalControls_) control->SetVisible(last);
}

}  // namespace norvik
