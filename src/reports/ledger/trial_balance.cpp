#include "reports/ledger/trial_balance.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "common/table_utils.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "reports/common/report_data.h"
#include "reports/common/report_filters.h"
#include "reports/ledger/account_tree.h"

namespace norvik {

namespace {

// Names of the work table's amount fields, in the order of the amounts.
constexpr const char* kBeginningDebit = "BeginningDebit";
constexpr const char* kBeginningCredit = "BeginningCredit";
constexpr const char* kCurrentDebit = "CurrentDebit";
constexpr const char* kCurrentCredit = "CurrentCredit";
constexpr const char* kNumberDebit = "NumberDebit";
constexpr const char* kNumberCredit = "NumberCredit";
constexpr const char* kEndingDebit = "EndingDebit";
constexpr const char* kEndingCredit = "EndingCredit";

Currency MoneyOf(const TDataSet& Data, const char* Field) {
  const TField* field = Data.FieldByName(Field);
  return field->IsNull() ? Currency() : field->AsCurrency();
}

// Appends a row of Kind ("D" or "S") for the chart's current account.
void AppendRow(const TTrialBalanceSources& Sources, const char* Kind, const TTrialBalanceAmounts& Amounts,
               bool NetEnding) {
  TTesselTable& chart = Sources.Chart;
  TTesselTable& work = Sources.Work;
  work.Append();
  work.FieldByName("Acct_No")->SetAsString(chart.FieldByName("ACCT_NO")->AsString());
  work.FieldByName("Acct_Flag")->SetAsString(Kind);
  work.FieldByName("Acct_Name")->SetAsString(chart.FieldByName("ACCT_NAME")->AsString());
  work.FieldByName("Acct_Type")->SetAsString(chart.FieldByName("ACCT_TYPE")->AsString());
  work.FieldByName("Acct_Leve")->SetAsInteger(chart.FieldByName("ACCT_LEVE")->AsInteger());
  work.FieldByName(kBeginningDebit)->SetAsCurrency(Amounts.BeginningDebit);
  work.FieldByName(kBeginningCredit)->SetAsCurrency(Amounts.BeginningCredit);
  work.FieldByName(kCurrentDebit)->SetAsCurrency(Amounts.CurrentDebit);
  work.FieldByName(kCurrentCredit)->SetAsCurrency(Amounts.CurrentCredit);
  work.FieldByName(kNumberDebit)->SetAsInteger(static_cast<int>(Amounts.NumberDebit));
  work.FieldByName(kNumberCredit)->SetAsInteger(static_cast<int>(Amounts.NumberCredit));
  if (NetEnding) {
    // The net on its side; the other side stays empty.
    const Currency net =
        Amounts.BeginningDebit + Amounts.CurrentDebit - Amounts.BeginningCredit - Amounts.CurrentCredit;
    if (net > Currency()) {
      work.FieldByName(kEndingDebit)->SetAsCurrency(net);
    } else {
      work.FieldByName(kEndingCredit)->SetAsCurrency(Currency() - net);
    }
  } else {
    work.FieldByName(kEndingDebit)->SetAsCurrency(Amounts.EndingDebit);
    work.FieldByName(kEndingCredit)->SetAsCurrency(Amounts.EndingCredit);
  }
  work.Post();
}

// What the first pass gathers of one detail account.
struct TDetailAccount {
  TTrialBalanceAmounts Amounts;
  bool Active = false;
};

// Adds one journal line to its account's sums.
void AddLine(TDetailAccount& Account, double Day, double From, Currency Debit, Currency Credit) {
  TTrialBalanceAmounts& amounts = Account.Amounts;
  if (Day < From) {
    amounts.BeginningDebit += Debit;
    amounts.BeginningCredit += Credit;
    return;
  }
  if (Debit != Currency()) {
    amounts.CurrentDebit += Debit;
    ++amounts.NumberDebit;
    Account.Active = true;
  }
  if (Credit != Currency()) {
    amounts.CurrentCredit += Credit;
    ++amounts.NumberCredit;
    Account.Active = true;
  }
}

// First pass: a row per detail account with a non-zero line in the period.
// The journal is read once, in its stored order, and each line goes to the
// detail account of its number: the same sums as walking each account's
// lines through the link, without a scattered read per line.
void DetailPass(const TTrialBalanceSources& Sources, double From, double To) {
  TTesselTable& chart = Sources.Chart;
  chart.SetFilter(ufFieldCondition("Acct_Flag", "=", "D"));
  chart.SetFiltered(true);
  std::unordered_map<std::string, TDetailAccount> accounts;
  TField* acctNo = chart.FieldByName("ACCT_NO");
  for (chart.First(); !chart.Eof(); chart.Next()) accounts.emplace(acctNo->AsString(), TDetailAccount{});

  TCTable lines(nullptr);
  lines.SetDatabaseName(Sources.Lines.DatabaseName());
  lines.SetTableName(Sources.Lines.TableName());
  upOpenReportData(lines);
  const TField* lineAcct = lines.FieldByName("Acct_No");
  const TField* date = lines.FieldByName("JOUR_DATE");
  const TField* debit = lines.FieldByName("Debit_Amt");
  const TField* credit = lines.FieldByName("Credit_Amt");
  for (lines.First(); !lines.Eof(); lines.Next()) {
    const double day = std::floor(date->AsDateTime());
    if (day > To) continue;
    const auto account = accounts.find(lineAcct->AsString());
    if (account == accounts.end()) continue;
    AddLine(account->second, day, From, debit->IsNull() ? Currency() : debit->AsCurrency(),
            credit->IsNull() ? Currency() : credit->AsCurrency());
  }
  lines.Close();

  for (chart.First(); !chart.Eof(); chart.Next()) {
    const TDetailAccount& account = accounts.at(acctNo->AsString());
    if (account.Active) AppendRow(Sources, "D", account.Amounts, true);
  }
}

// Second pass: a row per summary account whose subtree holds a detail row.
void SummaryPass(const TTrialBalanceSources& Sources) {
  TTesselTable& chart = Sources.Chart;
  TTesselTable& work = Sources.Work;
  chart.SetFiltered(false);
  for (chart.First(); !chart.Eof(); chart.Next()) {
    if (chart.FieldByName("ACCT_FLAG")->AsString() != "S") continue;
    const std::string acctNo = chart.FieldByName("ACCT_NO")->AsString();
    std::string bound;
    const bool hasBound = SearchRange(chart, acctNo, chart.FieldByName("ACCT_LEVE")->AsInteger(), bound);
    work.SetFilter(ufSubtreeCondition("Acct_No", acctNo, hasBound, bound));
    work.SetFiltered(true);
    TTrialBalanceAmounts sums;
    bool any = false;
    for (work.First(); !work.Eof(); work.Next()) {
      if (ufSummaryRow(work)) continue;
      sums.AddRow(work);
      any = true;
    }
    if (any) AppendRow(Sources, "S", sums, false);
  }
}

}  // namespace

TWorkTableDef ufTrialBalanceTableDef() {
  return {{{"Acct_No", ftString, 15},
           {"Acct_Type", ftString, 20},
           {"Acct_Name", ftString, 40},
           {"Acct_Leve", ftSmallint},
           {"Acct_Flag", ftString, 1},
           {kBeginningDebit, ftCurrency},
           {kBeginningCredit, ftCurrency},
           {kCurrentDebit, ftCurrency},
           {kCurrentCredit, ftCurrency},
           {kNumberDebit, ftInteger},
           {kNumberCredit, ftInteger},
           {kEndingDebit, ftCurrency},
           {kEndingCredit, ftCurrency}},
          {{"byAcct_No", "Acct_No"}}};
}

void ParseTable(const TTrialBalanceSources& Sources, TDateTime From, TDateTime To) {
  // The rows go into the work table in one transaction: one commit for the
  // fill instead of one flushed commit per row.
  upRunInTransaction(*Sources.Work.Database(), [&] {
    DetailPass(Sources, std::floor(From), std::floor(To));
    SummaryPass(Sources);
  });
}

void TTrialBalanceAmounts::AddRow(const TDataSet& Work) {
  BeginningDebit += MoneyOf(Work, kBeginningDebit);
  BeginningCredit += MoneyOf(Work, kBeginningCredit);
  CurrentDebit += MoneyOf(Work, kCurrentDebit);
  CurrentCredit += MoneyOf(Work, kCurrentCredit);
  EndingDebit += MoneyOf(Work, kEndingDebit);
  EndingCredit += MoneyOf(Work, kEndingCredit);
  NumberDebit += Work.FieldByName(kNumberDebit)->AsInteger();
  NumberCredit += Work.FieldByName(kNumberCredit)->AsInteger();
}

bool ufSummaryRow(const TDataSet& Work) { return Work.FieldByName("Acct_Flag")->AsString() == "S"; }

}  // namespace norvik
