/*
 * Keeps the chart of accounts and the journal lines that repeat an account's number and name in
 * step. Public methods first read the tables and apply the rules of chart_rules, then draw any new
 * keys from the id database, and only then write inside InTransaction. The methods share one
 * cursor per table, so a range set on JOURDT.DB has to be cancelled before another method searches
 * it. Searches by account number rely on the index that OpenTables selects.
 */
#include "ledger/chart_of_accounts.h"

#include <cmath>
#include <vector>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/table_utils.h"
#include "engine/query/dataset/database.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/journal.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

bool IsBeginningBalanceLine(TCTable& Lines) {
  return Lines.FieldByName("Jour_Type")->AsString() == kJourTypeBeginningBalance;
}

// Both sides must be zero: a line with 50 in debit and 50 in credit nets to nothing but is not
// empty.
bool LineIsEmpty(TCTable& Lines) {
  return Lines.FieldByName("Debit_Amt")->AsCurrency() == Currency(0) &&
         Lines.FieldByName("Credit_Amt")->AsCurrency() == Currency(0);
}

TChartAccount AccountOfRow(TCTable& Chart) {
  TChartAccount account;
  account.GlChartId = Chart.FieldByName("GLCHART_ID")->AsString();
  account.AcctNo = Chart.FieldByName("ACCT_NO")->AsString();
  account.AcctName = Chart.FieldByName("ACCT_NAME")->AsString();
  account.AcctType = Chart.FieldByName("ACCT_TYPE")->AsString();
  account.Level = Chart.FieldByName("ACCT_LEVE")->AsInteger();
  account.Summary = SameText(Chart.FieldByName("ACCT_FLAG")->AsString(), "S");
  account.SummAcct = Chart.FieldByName("SUMM_ACCT")->AsString();
  account.DebitNatured = Chart.FieldByName("DEBI_ACCT")->AsBoolean();
  return account;
}

// The rule functions answer with an empty text when they have no objection.
void ThrowIfRefused(const std::string& Message) {
  if (!Message.empty()) throw EChartError(Message);
}

}  // namespace

// The tables are created with owner_ as their owner, so the raw pointers are never deleted in this
// class. The counters live in a separate database, outside the company's transactions.
TChartOfAccounts::TChartOfAccounts() : owner_(std::make_unique<TComponent>(nullptr)) {
  chart_ = NewLedgerTable(owner_.get(), "Norvikdbase", "GLCHART.DB");
  jourHd_ = NewLedgerTable(owner_.get(), "Norvikdbase", "JOURHD.DB");
  jourDt_ = NewLedgerTable(owner_.get(), "Norvikdbase", "JOURDT.DB");
  history_ = NewLedgerTable(owner_.get(), "Norvikdbase", "JOURHIDT.DB");
  ids_ = NewLedgerTable(owner_.get(), kIdDatabaseName, "ID.DB");
}

TChartOfAccounts::~TChartOfAccounts() {
  try {
    CloseTables();
  } catch (...) {
    // A destructor reports nothing.
  }
}

// Can be called repeatedly: open tables stay open, while the account-number indexes are selected
// again each time. The history is left out because it may not exist; ufAccountLines opens it when
// needed.
void TChartOfAccounts::OpenTables() {
  for (TCTable* table : {chart_, jourHd_, jourDt_}) {
    if (!table->Active()) table->Open();
  }
  chart_->SetIndexName("byACCT_NO");
  jourDt_->SetIndexName("byACCT_NO");
}

void TChartOfAccounts::CloseTables() {
  for (TCTable* table : {chart_, jourHd_, jourDt_, history_}) {
    // A row still being edited is abandoned, so closing after a failure can not store half of a
    // change.
    if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
    table->Close();
  }
}

// The tables are opened first because the database is reached through chart_. After a failure
// every cursor position is lost; the next method starts again through OpenTables.
void TChartOfAccounts::InTransaction(const std::function<void()>& Work) {
  OpenTables();
  try {
    upRunInTransaction(*chart_->Database(), Work);
  } catch (...) {
    CloseTables();
    throw;
  }
}

TChart TChartOfAccounts::LoadChart() {
  OpenTables();
  TChart chart;
  for (chart_->First(); !chart_->Eof(); chart_->Next()) chart.push_back(AccountOfRow(*chart_));
  return chart;
}

// The same key as both bounds leaves just this account's lines visible. The caller must call
// CancelRange when done, or later scans and key searches would see this account alone.
void TChartOfAccounts::RangeOnAccount(std::string_view AcctNo) {
  OpenTables();
  jourDt_->SetRange({Variant(std::string(AcctNo))}, {Variant(std::string(AcctNo))});
  jourDt_->First();
}

// Debits of 500 and credits of 200 give 300 for a debit-natured account and -300 for a
// credit-natured one. An account without lines gives zero.
Currency TChartOfAccounts::ufAccountBalance(std::string_view AcctNo, bool DebitNatured) {
  RangeOnAccount(AcctNo);
  Currency balance;
  for (; !jourDt_->Eof(); jourDt_->Next()) {
    balance += jourDt_->FieldByName("Debit_Amt")->AsCurrency() -
               jourDt_->FieldByName("Credit_Amt")->AsCurrency();
  }
  jourDt_->CancelRange();
  return DebitNatured ? balance : -balance;
}

TAccountLines TChartOfAccounts::ufAccountLines(std::string_view AcctNo, bool DebitNatured) {
  TAccountLines lines;
  // The balance is taken before the range is set below, since ufAccountBalance moves the same
  // cursor and cancels its range on leaving.
  lines.NonZeroBalance = ufAccountBalance(AcctNo, DebitNatured) != Currency(0);
  RangeOnAccount(AcctNo);
  // Stops at the first line that counts. An empty "BB" line does not count, but a "BB" line with
  // an amount does.
  for (; !jourDt_->Eof() && !lines.HasLines; jourDt_->Next()) {
    lines.HasLines = !(IsBeginningBalanceLine(*jourDt_) && LineIsEmpty(*jourDt_));
  }
  jourDt_->CancelRange();
  // Lines moved to the history by a year-end close count as well.
  if (!lines.HasLines && history_->Exists()) {
    history_->SetIndexName("byACCT_NO");
    history_->Open();
    lines.HasLines = history_->FindKey({Variant(std::string(AcctNo))});
    history_->Close();
  }
  return lines;
}

// Walks the whole table, so no range may be active. Lines without amounts count too: the load
// itself creates them empty.
bool TChartOfAccounts::ufBeginningBalancesLoaded() {
  OpenTables();
  for (jourDt_->First(); !jourDt_->Eof(); jourDt_->Next()) {
    if (IsBeginningBalanceLine(*jourDt_)) return true;
  }
  return false;
}

bool TChartOfAccounts::HasBeginningBalanceLine(std::string_view AcctNo) {
  RangeOnAccount(AcctNo);
  bool found = false;
  // The flag ends the loop instead of a return, so that the range is still cancelled.
  for (; !jourDt_->Eof() && !found; jourDt_->Next()) found = IsBeginningBalanceLine(*jourDt_);
  jourDt_->CancelRange();
  return found;
}

// The checks run from the most specific message to the most general. Journal lines are looked at
// here for detail accounts only; for a summary account, DeleteBeginningBalanceLines still throws
// during the deletion if it meets a line that is not an empty "BB" line.
std::string TChartOfAccounts::ufDeleteRefusal(const TChartAccount& Account) {
  const TProgramSettings& settings = ProgramSettings();
  if (SameText(Account.AcctNo, settings.gAcctCurrentEarnings)) {
    return std::string(kNoDeleteCurrentEarnings);
  }
  if (SameText(Account.AcctNo, settings.gAcctRetainedEarnings)) {
    return std::string(kNoDeleteRetainedEarnings);
  }
  if (Account.Level <= 1) return std::string(kNoDeleteLevel1);
  if (!Account.Summary) {
    RangeOnAccount(Account.AcctNo);
    // ufAccountLines would refuse an opening amount as well, but as a journal entry. This separate
    // pass lets the beginning-balance message come first.
    bool beginningBalance = false;
    for (; !jourDt_->Eof(); jourDt_->Next()) {
      if (IsBeginningBalanceLine(*jourDt_) && !LineIsEmpty(*jourDt_)) beginningBalance = true;
    }
    jourDt_->CancelRange();
    if (beginningBalance) return std::string(kNoDeleteBeginningBalance);
    if (ufAccountLines(Account.AcctNo, Account.DebitNatured).HasLines) {
      return std::string(kNoDeleteJournalLines);
    }
    return {};
  }
  if (ufHasSubAccounts(LoadChart(), Account.AcctNo)) return std::string(kNoDeleteSubAccounts);
  return {};
}

// Sets no amounts. The line key is drawn by the caller before the transaction, and the account
// must already have its GlChartId, which the line stores.
void TChartOfAccounts::AppendBeginningBalanceLine(const TChartAccount& Account, TDateTime JourDate,
                                                  const std::string& JourDtId,
                                                  const TChartWriteContext& Context) {
  TJournalLineRow row;
  row.JourDtId = JourDtId;
  row.JourHdId = kBegBalJourHdId;
  row.JourNo = kBegBalJourNo;
  row.JourType = kJourTypeBeginningBalance;
  row.JourTypeDesc = Context.BeginningBalanceText;
  row.JourDesc = Context.BeginningBalanceText;
  row.JourDate = JourDate;
  row.TranDate = Context.Now;
  row.GlChartId = Account.GlChartId;
  row.AcctNo = Account.AcctNo;
  row.AcctName = Account.AcctName;
  row.UserId = Context.UserId;
  upAppendJournalLine(*jourDt_, row);
}

// Meant to run inside InTransaction: when a line is refused after others were deleted, the
// exception rolls those deletions back together with the account's change.
void TChartOfAccounts::DeleteBeginningBalanceLines(std::string_view AcctNo) {
  OpenTables();
  // The account's first line by key, again after each delete (index byACCT_NO).
  const Variant key(std::string{AcctNo});
  while (jourDt_->FindKey({key})) {
    // Real journal lines are never deleted through the chart.
    if (!IsBeginningBalanceLine(*jourDt_) || !LineIsEmpty(*jourDt_)) {
      throw EChartError(std::string(kTypeChangeWithLines));
    }
    jourDt_->Delete();
  }
}

// NewNo must differ from OldNo, or the search would find the same line for ever. A plain walk over
// a range would not do, because changing the number moves the line within the index being walked.
void TChartOfAccounts::CarryNumber(std::string_view OldNo, const std::string& NewNo) {
  OpenTables();
  // Each line leaves the old number's key once it has the new one.
  const Variant key(std::string{OldNo});
  while (jourDt_->FindKey({key})) {
    jourDt_->Edit();
    jourDt_->FieldByName("Acct_No")->SetAsString(NewNo);
    jourDt_->Post();
  }
}

// The name is not the key of the range, so a line keeps its place while it is rewritten and a
// simple walk reaches them all.
void TChartOfAccounts::CarryName(std::string_view AcctNo, const std::string& NewName) {
  RangeOnAccount(AcctNo);
  for (; !jourDt_->Eof(); jourDt_->Next()) {
    jourDt_->Edit();
    jourDt_->FieldByName("Acct_Name")->SetAsString(NewName);
    jourDt_->Post();
  }
  jourDt_->CancelRange();
}

void TChartOfAccounts::WriteAccountRow(const TChartAccount& Account, bool New,
                                       const TChartWriteContext& Context) {
  if (New) {
    chart_->Append();
    chart_->FieldByName("GLCHART_ID")->SetAsString(Account.GlChartId);
    chart_->FieldByName("TRAN_DATE")->SetAsDateTime(Context.Now);
    chart_->FieldByName("USER_ID")->SetAsString(Context.UserId);
  } else {
    // The row is found by its key, not by its number, because the number may be what changes. A
    // miss means the account was removed after the caller read it.
    if (!chart_->Locate("GLCHART_ID", Variant(Account.GlChartId), {})) {
      throw EChartError("Account " + Account.AcctNo + " is no longer in the chart.");
    }
    chart_->Edit();
  }
  try {
    chart_->FieldByName("ACCT_NO")->SetAsString(Account.AcctNo);
    chart_->FieldByName("ACCT_NAME")->SetAsString(Account.AcctName);
    chart_->FieldByName("ACCT_TYPE")->SetAsString(Account.AcctType);
    chart_->FieldByName("ACCT_LEVE")->SetAsInteger(Account.Level);
    chart_->FieldByName("ACCT_FLAG")->SetAsString(Account.Summary ? "S" : "D");
    chart_->FieldByName("SUMM_ACCT")->SetAsString(Account.SummAcct);
    chart_->FieldByName("DEBI_ACCT")->SetAsBoolean(Account.DebitNatured);
    chart_->Post();
  } catch (...) {
    // Leaves the edit or insert state before the error goes on, so the unfinished row is not
    // posted later.
    chart_->Cancel();
    throw;
  }
}

// Before is the account as it was read, and null means a new one. All rule checks and key draws
// come before the transaction, so a refusal leaves the company's tables untouched. Passing Before
// for an existing account matters: renumbering, renaming and type changes are detected solely by
// comparing the two.
void TChartOfAccounts::upSaveAccount(const TChartAccount& Account, const TChartAccount* Before,
                                     const TChartWriteContext& Context) {
  TChartAccount account = Account;
  account.AcctNo = Trim(Account.AcctNo);
  const bool isNew = Before == nullptr;
  TChart chart = LoadChart();
  // Leaves out the account itself, so that when it is renumbered its old row neither bounds the
  // new number nor counts as the account that follows it.
  TChart others;
  for (const TChartAccount& row : chart) {
    if (isNew || row.GlChartId != Before->GlChartId) others.push_back(row);
  }
  ThrowIfRefused(ufAccountNoInvalid(chart, account.AcctNo, account.GlChartId));
  if (!account.Summary && account.Level != 1 && account.SummAcct.empty()) {
    throw EChartError(std::string(kSelectSummaryAccount));
  }
  const bool renumbered = !isNew && account.AcctNo != Before->AcctNo;
  if (renumbered) ThrowIfRefused(ufRenumberRefusal(chart, *Before, account.AcctNo));
  if (isNew || renumbered) {
    // The class comes from the summary account when there is one. Otherwise a new account sets its
    // own class by its first digit, while a renumbered one keeps its old class: 1000 can become
    // 1500 but not 2000.
    const std::string& classOf = account.Level <= 1 || account.SummAcct.empty()
                                     ? (isNew ? account.AcctNo : Before->AcctNo)
                                     : account.SummAcct;
    ThrowIfRefused(ufValidAccountNo(others, account.AcctNo, account.Level, account.SummAcct,
                                    ufAccountClass(classOf)));
  }
  const bool typeChanged = !isNew && account.Summary != Before->Summary;
  if (typeChanged) {
    ThrowIfRefused(ufTypeChangeRefusal(chart, *Before, account.Summary,
                                       ufAccountLines(Before->AcctNo, Before->DebitNatured)));
  }
  // Keys come from the id database before the company's transaction starts.
  if (isNew && account.GlChartId.empty()) account.GlChartId = ufGetNextNo(*ids_, "GLCHART_ID");
  // The lookup uses the old number, since the lines have not been renumbered yet. An edit that
  // keeps the type never adds a line.
  const bool needsLine = (isNew || typeChanged) && !account.Summary &&
                         !HasBeginningBalanceLine(isNew ? account.AcctNo : Before->AcctNo);
  const std::string lineId = needsLine ? ufGetNextNo(*ids_, kJourDtCounter) : std::string();

  InTransaction([&] {
    WriteAccountRow(account, isNew, Context);
    // The number goes first: CarryName and the deletion below look the lines up under the new
    // number.
    if (renumbered) CarryNumber(Before->AcctNo, account.AcctNo);
    if (!isNew && account.AcctName != Before->AcctName) CarryName(account.AcctNo, account.AcctName);
    if (needsLine) AppendBeginningBalanceLine(account, Context.Now, lineId, Context);
    if ((isNew || typeChanged) && account.Summary) DeleteBeginningBalanceLines(account.AcctNo);
  });
}

// The lines go before the account row. If that row is no longer found, the exception also restores
// the deleted lines.
void TChartOfAccounts::upDeleteAccount(const TChartAccount& Account) {
  ThrowIfRefused(ufDeleteRefusal(Account));
  InTransaction([&] {
    DeleteBeginningBalanceLines(Account.AcctNo);
    if (!chart_->Locate("GLCHART_ID", Variant(Account.GlChartId), {})) {
      throw EChartError("Account " + Account.AcctNo + " is no longer in the chart.");
    }
    chart_->Delete();
  });
}

// Can be run again: accounts that already have a "BB" line are skipped, so a second run adds lines
// only for detail accounts that lack one. What is missing is collected and its keys are drawn
// before the transaction starts.
int TChartOfAccounts::upLoadBeginningBalances(TDateTime CutOffDate,
                                              const TChartWriteContext& Context) {
  OpenTables();
  bool header = false;
  for (jourHd_->First(); !jourHd_->Eof() && !header; jourHd_->Next()) {
    header = jourHd_->FieldByName("Jour_Type")->AsString() == kJourTypeBeginningBalance;
  }
  std::vector<TChartAccount> missing;
  for (const TChartAccount& account : LoadChart()) {
    if (!account.Summary && !HasBeginningBalanceLine(account.AcctNo)) missing.push_back(account);
  }
  std::vector<std::string> lineIds;
  for (std::size_t i = 0; i < missing.size(); ++i) lineIds.push_back(ufGetNextNo(*ids_, kJourDtCounter));

  InTransaction([&] {
    if (!header) {
      jourHd_->Append();
      try {
        jourHd_->FieldByName("JourHd_Id")->SetAsString(kBegBalJourHdId);
        jourHd_->FieldByName("Jour_No")->SetAsString(kBegBalJourNo);
        jourHd_->FieldByName("Jour_Type")->SetAsString(kJourTypeBeginningBalance);
        jourHd_->FieldByName("Jour_Type_Desc")->SetAsString(Context.BeginningBalanceText);
        jourHd_->FieldByName("Jour_Date")->SetAsDateTime(CutOffDate);
        // The whole part of a TDateTime is the day, so this drops the time: 45000.75 becomes
        // 45000.
        jourHd_->FieldByName("Tran_date")->SetAsDateTime(std::floor(Context.Now));
        jourHd_->FieldByName("Post_Code")->SetAsString(kPostCodeHand);
        jourHd_->FieldByName("User_Id")->SetAsString(Context.UserId);
        jourHd_->FieldByName("Entry_By")->SetAsString(Context.UserName);
        jourHd_->Post();
      } catch (...) {
        jourHd_->Cancel();
        throw;
      }
    }
    for (std::size_t i = 0; i < missing.size(); ++i) {
      AppendBeginningBalanceLine(missing[i], CutOffDate, lineIds[i], Context);
      if (!chart_->Locate("GLCHART_ID", Variant(missing[i].GlChartId), {})) continue;
      chart_->Edit();
      chart_->FieldByName("BAL_ASOF")->SetAsDateTime(CutOffDate);
      chart_->Post();
    }
  });
  return static_cast<int>(missing.size());
}

}  // namespace norvik
