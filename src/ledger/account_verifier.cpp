/*
 * Looks up posting accounts in the chart and records each failed lookup in the error log.
 * ufVerifyPostingAccounts walks the settings, the parties and the inventory categories, asks
 * TDetailChart about each account and hands failures to TPostingErrorLog. Its verdict rests on the
 * log's call count, not on its rows, because a repeated problem adds no row. The log and the chart
 * open their tables at first use; once the log has been closed, each use opens and closes its
 * table again until Empty resets that.
 */
#include "ledger/account_verifier.h"

#include "common/locale.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "ledger/journal.h"
#include "platform/core/conversions.h"
#include "platform/data/component.h"
#include "platform/data/field.h"

namespace norvik {

// The table is created under owner_, and table_ is a plain pointer to it, usable only as long as
// owner_ lives.
TPostingErrorLog::TPostingErrorLog() : owner_(std::make_unique<TComponent>(nullptr)) {
  table_ = NewLedgerTable(owner_.get(), "Norvikdbase", "ErrorLog.DB");
}

TPostingErrorLog::~TPostingErrorLog() {
  // An exception that left the destructor would end the program, so a failing Cancel or Close is
  // swallowed.
  try {
    if (table_->State() == dsInsert) table_->Cancel();
    table_->Close();
  } catch (...) {
    // A destructor reports nothing.
  }
}

// May be called at any time: an active table is left as it is. The index is chosen before opening,
// and the FindKey in AppendRow depends on its key of module, field name and value.
void TPostingErrorLog::Open() {
  if (!table_->Active()) {
    table_->SetIndexName("");
    table_->Open();
  }
}

void TPostingErrorLog::Empty() {
  Open();
  // The loop below has no Next: Delete leaves the cursor on the following row, and a further step
  // would skip that one.
  table_->First();
  while (!table_->Eof()) table_->Delete();
  // The count starts again with the empty log, so a value taken from Calls earlier can't be
  // compared with later ones. Clearing closed_ keeps the table open between writes until the next
  // Close.
  calls_ = 0;
  closed_ = false;
}

void TPostingErrorLog::Close() {
  if (table_->State() == dsInsert) table_->Cancel();
  table_->Close();
  // This is a mode rather than the table's state: it stays true while a later Write has the table
  // open for its row.
  closed_ = true;
}

namespace {

// Closes a log table that was closed before it was opened for one use.
class TOpenedForUse {
 public:
  // The guard opens nothing itself. It is built before the table is opened, so that its destructor
  // also closes the table when opening or appending throws.
  TOpenedForUse(TCTable& Table, bool CloseAfter) : table_(Table), closeAfter_(CloseAfter) {}
  ~TOpenedForUse() {
    if (!closeAfter_) return;
    // The destructor may run while another exception is on its way; a second one leaving it would
    // end the program.
    try {
      if (table_.State() == dsInsert) table_.Cancel();
      table_.Close();
    } catch (...) {
      // Closing a table it only read or appended to reports nothing.
    }
  }
  // A copy would close the table at the end of its own life, while the first guard's user may
  // still need it.
  TOpenedForUse(const TOpenedForUse&) = delete;
  TOpenedForUse& operator=(const TOpenedForUse&) = delete;

 private:
  TCTable& table_;
  bool closeAfter_;
};

}  // namespace

void TPostingErrorLog::Write(const TPostingError& Error) {
  // Counted before the row is tried, so duplicates and failed appends count too: the same problem
  // written twice gives two calls and one row.
  ++calls_;
  const TOpenedForUse use(*table_, closed_);
  AppendRow(Error);
}

void TPostingErrorLog::AppendRow(const TPostingError& Error) {
  Open();
  // The first report wins. If transactions 10 and 11 meet the same module, field name and value,
  // the row keeps the message and number of 10.
  if (table_->FindKey({Variant(Error.Module), Variant(Error.FieldName), Variant(Error.Value)})) return;
  table_->Append();
  try {
    table_->FieldByName("Module")->SetAsString(Error.Module);
    table_->FieldByName("FieldName")->SetAsString(Error.FieldName);
    table_->FieldByName("Value")->SetAsString(Error.Value);
    table_->FieldByName("Message")->SetAsString(Error.Message);
    table_->FieldByName("TransactionNo")->SetAsString(Error.TransactionNo);
    table_->FieldByName("Fixed")->SetAsBoolean(false);
    table_->Post();
  } catch (...) {
    // Takes the table out of insert state, so that the half-filled row does not linger into the
    // next use; the caller still gets the exception.
    table_->Cancel();
    throw;
  }
}

std::vector<TPostingError> TPostingErrorLog::Rows() {
  // Reading follows the same rule as writing: a log that was closed is closed again once the rows
  // are copied.
  const TOpenedForUse use(*table_, closed_);
  Open();
  std::vector<TPostingError> rows;
  for (table_->First(); !table_->Eof(); table_->Next()) {
    auto text = [&](const char* Name) { return table_->FieldByName(Name)->AsString(); };
    rows.push_back({text("Module"), text("FieldName"), text("Value"), text("Message"),
                    text("TransactionNo")});
  }
  return rows;
}

TDetailChart::TDetailChart() : owner_(std::make_unique<TComponent>(nullptr)) {
  chart_ = NewLedgerTable(owner_.get(), "Norvikdbase", "GLCHART.DB");
}

TDetailChart::~TDetailChart() {
  try {
    chart_->Close();
  } catch (...) {
    // A destructor reports nothing.
  }
}

bool TDetailChart::Has(const std::string& AcctNo) {
  // An empty number is never a detail account and doesn't even open the chart.
  if (AcctNo.empty()) return false;
  if (!chart_->Active()) {
    chart_->SetIndexName("byACCT_NO");
    chart_->Open();
  }
  // The order of the tests matters, as the fields are read from the row FindKey has found. The
  // number must then match exactly, whatever the key search accepts as equal, while the flag may
  // be "D" or "d".
  return chart_->FindKey({Variant(AcctNo)}) && chart_->FieldByName("ACCT_NO")->AsString() == AcctNo &&
         SameText(chart_->FieldByName("ACCT_FLAG")->AsString(), "D");
}

namespace {

// The condition under which a settings account is tested; Applies turns it into yes or no.
enum class TWhen { Always, MultiCurrency, Retention, Physical, Country14, NotCountry14 };

struct TSettingAccount {
  const char* Label;
  // A pointer to the member, not its value, so each verification reads the account from the
  // settings as they are then.
  std::string TProgramSettings::*Account;
  // Goes into the TransactionNo column of the error row, as a settings account has no transaction
  // to name.
  const char* Page;
  TWhen When;
};

using S = TProgramSettings;
// A new settings account needs only an entry here to be verified. Label becomes part of the error
// row's key, so two entries with one label and the same bad value would share a row.
const TSettingAccount kSettingAccounts[] = {
    {"Cash Account", &S::gAcctCash, "10", TWhen::Always},
    {"Accounts Receivable", &S::gAcctAccountsReceivable, "10", TWhen::Always},
    {"Accounts Payable", &S::gAcctAccountsPayable, "10", TWhen::Always},
    {"Inventory", &S::gAcctInventory, "10", TWhen::Always},
    {"Inventory Issue", &S::gAcctInventoryIssue, "11", TWhen::Always},
    {"Inventory Receipt", &S::gAcctInventoryReceipt, "11", TWhen::Always},
    {"Inventory Purchase Variance", &S::gAcctInventoryPurchaseVariance, "11", TWhen::Always},
    {"Exchange Gain/Loss", &S::gAcctExchangeGainLoss, "11", TWhen::MultiCurrency},
    {"Purchase Return", &S::gAcctPurchaseReturn, "10", TWhen::Always},
    {"Sales Return", &S::gAcctSalesReturn, "10", TWhen::Always},
    {"Revenue", &S::gAcctRevenue, "10", TWhen::Always},
    {"COGS", &S::gAcctCOGS, "10", TWhen::Always},
    {"Inventory Adjust", &S::gAcctInventoryAdjust, "10", TWhen::Always},
    {"Purchase Tax", &S::gAcctPurchaseTax, "10", TWhen::Always},
    {"Retention Tax", &S::gAcctRetentionTax, "10", TWhen::Retention},
    {"Sales Tax", &S::gAcctSalesTax, "10", TWhen::Always},
    {"Purchase Discount", &S::gAcctPurchaseDiscount, "10", TWhen::Always},
    {"Sales Discount", &S::gAcctSalesDiscount, "10", TWhen::Always},
    {"Purchase Charge", &S::gAcctPurchaseCharges, "10", TWhen::Always},
    {"Sales Charge", &S::gAcctSalesCharges, "10", TWhen::Always},
    {"Current Earnings", &S::gAcctCurrentEarnings, "10", TWhen::Always},
    {"Retained Earnings", &S::gAcctRetainedEarnings, "10", TWhen::Always},
    {"Purchase", &S::gAcctPurchase, "11", TWhen::Physical},
    {"Beginning Inventory", &S::gAcctBeginInventory, "11", TWhen::Physical},
    {"Ending Inventory", &S::gAcctEndInventory, "11", TWhen::Physical},
    {"Notes Receivable", &S::gAcctNotesReceivable, "10", TWhen::Country14},
    {"Notes Payable", &S::gAcctNotesPayable, "10", TWhen::Country14},
    {"Deposit Bank", &S::gAcctDepositBank, "13", TWhen::Country14},
    {"Issue Bank", &S::gAcctIssueBank, "13", TWhen::Country14},
    {"Interest Paid", &S::gAcctInterestPaid, "13", TWhen::Country14},
    {"Credit Adjust", &S::gAcctCreditAdjust, "12", TWhen::NotCountry14},
    {"Debit Adjust", &S::gAcctDebitAdjust, "12", TWhen::NotCountry14},
    {"Discount Adjust", &S::gAcctDiscountAdjust, "12", TWhen::NotCountry14},
    {"Financial Charges", &S::gAcctFinancialCharges, "12", TWhen::NotCountry14},
    {"UnDeposited Funds", &S::gAcctUnDepositedFunds, "10", TWhen::NotCountry14},
};

bool Applies(TWhen When, const TProgramSettings& Settings) {
  const bool country14 = Settings.gCountry == kCountryTaiwan;
  switch (When) {
    case TWhen::Always: return true;
    case TWhen::MultiCurrency: return Settings.gMultipleCurrency;
    case TWhen::Retention: return Settings.gRetentionTaxMode;
    case TWhen::Physical: return Settings.gInventoryMethod == 1;
    case TWhen::Country14: return country14;
    case TWhen::NotCountry14: return !country14;
  }
  // Reached only by a value outside the enum; the account is then tested rather than skipped.
  return true;
}

// A settings-like account: empty or not a detail account gives a "Setup" row.
void CheckSetupAccount(TDetailChart& Chart, TPostingErrorLog& Log, const char* Label,
                       const std::string& AcctNo, const char* Page) {
  if (Chart.Has(AcctNo)) return;
  Log.Write({"Setup", Label, AcctNo, AcctNo.empty() ? kMsgAccountEmpty : kMsgAccountInvalid, Page});
}

// The parties' own accounts: an empty one takes the default and is no problem.
void CheckPartyAccounts(TDetailChart& Chart, TPostingErrorLog& Log, const char* Table,
                        const char* Module, const char* NoField,
                        std::initializer_list<std::pair<const char*, const char*>> Accounts) {
  // The owner lives on the stack, so the table goes with it when the function is left, also by an
  // exception.
  TComponent owner(nullptr);
  TCTable* parties = NewLedgerTable(&owner, "Norvikdbase", Table);
  parties->Open();
  for (parties->First(); !parties->Eof(); parties->Next()) {
    for (const auto& [field, label] : Accounts) {
      const std::string acct = parties->FieldByName(field)->AsString();
      if (acct.empty() || Chart.Has(acct)) continue;
      // The party's number is not part of the key: two customers with the same invalid account
      // under one label give one row, naming the first, and two counted calls.
      Log.Write({Module, label, acct, kMsgAccountInvalid, parties->FieldByName(NoField)->AsString()});
    }
  }
  parties->Close();
}

}  // namespace

bool ufVerifyPostingAccounts(TDetailChart& Chart, TPostingErrorLog& Log) {
  // The log may already hold calls from earlier steps, so only the growth from here on decides the
  // result.
  const int before = Log.Calls();
  const TProgramSettings& settings = ProgramSettings();
  for (const TSettingAccount& s : kSettingAccounts) {
    if (!Applies(s.When, settings)) continue;
    CheckSetupAccount(Chart, Log, s.Label, settings.*(s.Account), s.Page);
  }
  const bool country14 = settings.gCountry == kCountryTaiwan;
  // The parties' notes accounts are tested only under the country condition that also governs the
  // notes accounts of the settings.
  if (country14) {
    CheckPartyAccounts(Chart, Log, "CUSTOMER.DB", "Customer", "CUST_NO",
                       {{"AcctAccountsReceivable", "Accounts Receivable"},
                        {"AcctNotesReceivable", "Notes Receivable"}});
    CheckPartyAccounts(Chart, Log, "VENDOR.DB", "Vendor", "VEND_NO",
                       {{"AcctAccountsPayable", "Accounts Payable"}, {"AcctNotesPayable", "Notes Payable"}});
  } else {
    CheckPartyAccounts(Chart, Log, "CUSTOMER.DB", "Customer", "CUST_NO",
                       {{"AcctAccountsReceivable", "Accounts Receivable"}});
    CheckPartyAccounts(Chart, Log, "VENDOR.DB", "Vendor", "VEND_NO",
                       {{"AcctAccountsPayable", "Accounts Payable"}});
  }
  TComponent owner(nullptr);
  TCTable* categories = NewLedgerTable(&owner, "Norvikdbase", "GLCAT.DB");
  categories->Open();
  for (categories->First(); !categories->Eof(); categories->Next()) {
    for (const auto& [field, label] :
         {std::pair{"AcctInventory", "Inventory"}, std::pair{"AcctPurchaseReturn", "Purchase Return"},
          std::pair{"AcctSalesReturn", "Sales Return"}, std::pair{"AcctRevenue", "Revenue"},
          std::pair{"AcctCOGS", "Cost of Goods Sold"}}) {
      // Unlike a party's account, an empty one is a problem here. Three categories with the same
      // bad value under one label count three calls but leave one row.
      CheckSetupAccount(Chart, Log, label, categories->FieldByName(field)->AsString(), "13");
    }
  }
  categories->Close();
  return Log.Calls() == before;
}

}  // namespace norvik
