/*
 * Works out the general ledger in two fills that share ufNextBalance. CalculatePreviousBalance
 * stores what each account carried into the period; InsertData then copies the period's journal
 * lines and runs the balances over them. The order matters, because the running balances start
 * from the rows the first fill wrote. Both walk the chart and rely on the table links to bring up
 * the lines and work rows of its current account.
 */
#include "reports/ledger/general_ledger.h"

#include <cmath>

#include "common/table_utils.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr const char* kBegBalJourNo = "BEGBAL";

// A null amount counts as zero, so a line with only its debit or only its credit filled in still
// moves the balance.
Currency MoneyOf(const TField* Field) { return Field->IsNull() ? Currency() : Field->AsCurrency(); }

bool DebitAccount(const TTesselTable& Chart) { return Chart.FieldByName("Debi_Acct")->AsBoolean(); }

// The running balances of the chart's current account, from its balance
// brought forward, over its rows of the lines table in index order.
void RunBalances(const TGeneralLedgerSources& Sources) {
  TTesselTable& data = Sources.Data;
  const bool debitAccount = DebitAccount(Sources.Chart);
  // The link leaves only this account's row in view. PreviousBalances writes none for a zero
  // balance, so an empty table here means a start from zero.
  Sources.PreviousBal.First();
  Currency balance =
      Sources.PreviousBal.Eof() ? Currency() : MoneyOf(Sources.PreviousBal.FieldByName("PreviousBalance"));
  TField* debit = data.FieldByName("Debit_Amt");
  TField* credit = data.FieldByName("Credit_Amt");
  TField* stored = data.FieldByName("Balance");
  // For a debit account with 100 brought forward, a debit of 30 and then a credit of 50 store 130
  // and 80. Balance is not part of the index, so posting it does not move the row within the loop.
  for (data.First(); !data.Eof(); data.Next()) {
    balance = ufNextBalance(balance, debitAccount, MoneyOf(debit), MoneyOf(credit));
    data.Edit();
    stored->SetAsCurrency(balance);
    data.Post();
  }
}

void PreviousBalances(const TGeneralLedgerSources& Sources, TDateTime From) {
  TTesselTable& chart = Sources.Chart;
  TTesselTable& lines = Sources.Lines;
  // Dropping the time of day makes the cut a whole day: a line late on the day before From counts,
  // one at any hour of From itself does not.
  const double from = std::floor(From);
  for (chart.First(); !chart.Eof(); chart.Next()) {
    const bool debitAccount = DebitAccount(chart);
    Currency balance;
    for (lines.First(); !lines.Eof(); lines.Next()) {
      if (std::floor(lines.FieldByName("Jour_Date")->AsDateTime()) >= from) continue;
      balance = ufNextBalance(balance, debitAccount, MoneyOf(lines.FieldByName("Debit_Amt")),
                              MoneyOf(lines.FieldByName("Credit_Amt")));
    }
    if (balance == Currency()) continue;
    Sources.PreviousBal.Append();
    Sources.PreviousBal.FieldByName("Acct_No")->SetAsString(chart.FieldByName("ACCT_NO")->AsString());
    Sources.PreviousBal.FieldByName("PreviousBalance")->SetAsCurrency(balance);
    Sources.PreviousBal.Post();
  }
}

void LedgerLines(const TGeneralLedgerSources& Sources, TDateTime From, TDateTime To) {
  TTesselTable& chart = Sources.Chart;
  TTesselTable& lines = Sources.Lines;
  TTesselTable& data = Sources.Data;
  const double from = std::floor(From);
  const double to = std::floor(To);
  for (chart.First(); !chart.Eof(); chart.Next()) {
    for (lines.First(); !lines.Eof(); lines.Next()) {
      const TDateTime date = lines.FieldByName("Jour_Date")->AsDateTime();
      if (std::floor(date) > to || std::floor(date) < from) continue;
      const Currency debit = MoneyOf(lines.FieldByName("Debit_Amt"));
      const Currency credit = MoneyOf(lines.FieldByName("Credit_Amt"));
      const std::string jourNo = lines.FieldByName("Jour_No")->AsString();
      // Both amounts must be zero; a "BEGBAL" line that carries an amount stays and moves the
      // balance.
      if (jourNo == kBegBalJourNo && debit == Currency() && credit == Currency()) continue;
      std::string description = lines.FieldByName("Jour_Desc")->AsString();
      // Headers follows the current line through its link; at Eof the line has no journal header
      // and the description stays empty.
      if (description.empty() && !Sources.Headers.Eof()) {
        description = Sources.Headers.FieldByName("Note")->AsString();
      }
      data.Append();
      data.FieldByName("Acct_No")->SetAsString(lines.FieldByName("Acct_No")->AsString());
      data.FieldByName("Acct_Name")->SetAsString(lines.FieldByName("Acct_Name")->AsString());
      data.FieldByName("Jour_Type_Desc")->SetAsString(lines.FieldByName("Jour_Type_Desc")->AsString());
      data.FieldByName("Jour_No")->SetAsString(jourNo);
      data.FieldByName("Jour_Desc")->SetAsString(description);
      data.FieldByName("Jour_Date")->SetAsDateTime(date);
      data.FieldByName("Credit_Amt")->SetAsCurrency(credit);
      data.FieldByName("Debit_Amt")->SetAsCurrency(debit);
      data.Post();
    }
  }
  // Balances need a second pass: they must follow the work table's date order, which is only
  // complete once all of an account's lines are in. Until then Balance is unset in the appended
  // rows.
  for (chart.First(); !chart.Eof(); chart.Next()) RunBalances(Sources);
}

}  // namespace

TWorkTableDef ufPreviousBalanceTableDef() {
  return {{{"Acct_No", ftString, 16}, {"PreviousBalance", ftCurrency}}, {{"byAcct_No", "Acct_No"}}};
}

TWorkTableDef ufLedgerLinesTableDef() {
  return {{{"Acct_No", ftString, 16},
           {"Acct_Name", ftString, 40},
           {"Credit_Amt", ftCurrency},
           {"Debit_Amt", ftCurrency},
           {"Balance", ftCurrency},
           {"Jour_Type_Desc", ftString, 30},
           {"Jour_No", ftString, 10},
           {"Jour_Desc", ftString, 40},
           {"Jour_Date", ftDate}},
          {{"byAcct_No", "Acct_No;Jour_Date", false}}};
}

// From 100, a debit of 30 and a credit of 10 give 120 for a debit account and 80 for any other.
Currency ufNextBalance(Currency Balance, bool DebitAccount, Currency Debit, Currency Credit) {
  return DebitAccount ? Balance + Debit - Credit : Balance + Credit - Debit;
}

// Each fill writes its rows in one transaction: one commit instead of one
// flushed commit per row.
void CalculatePreviousBalance(const TGeneralLedgerSources& Sources, TDateTime From) {
  upRunInTransaction(*Sources.PreviousBal.Database(), [&] { PreviousBalances(Sources, From); });
}

void InsertData(const TGeneralLedgerSources& Sources, TDateTime From, TDateTime To) {
  upRunInTransaction(*Sources.Data.Database(), [&] { LedgerLines(Sources, From, To); });
}

// Testing Balance keeps a line without amounts while its account still has a balance, so the
// filter is meaningful only after InsertData has run the balances.
std::string ufZeroLineFilter() { return "(Debit_Amt <> 0) or (Credit_Amt <> 0) or (Balance <> 0)"; }

std::string ufLedgerBalanceText(Currency Balance, bool DebitAccount, TLanguages Language,
                                const TReportFormats& Formats) {
  if (Language != EnglishAustralia) return ufNumberText(Balance, Formats);
  const bool credit = DebitAccount ? Balance < Currency() : Balance > Currency();
  if (!credit) return ufNumberText(Balance, Formats) + "  ";
  return ufNumberText(Balance < Currency() ? Currency() - Balance : Balance, Formats) + "cr";
}

}  // namespace norvik
