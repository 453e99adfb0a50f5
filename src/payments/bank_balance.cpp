/*
 * Computes what each bank account holds as of today by summing dated rows: deposits and
 * withdrawals first, then check journals or payments and receipts depending on the country. A
 * rules value fixes the country, the currency handling and the day once, so one total works with a
 * single date throughout. The reader fills maps keyed by account when the first balance is asked
 * for, and later balances are sums over those maps. Where checks count, the status codes must be
 * loaded before the reader runs; the total function does this, and a caller using the reader
 * directly has to do it first.
 */
#include "payments/bank_balance.h"

#include <cmath>
#include <memory>

#include "common/notices.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/component.h"
#include "platform/data/field.h"
#include "reporting/code_tables.h"
#include "reporting/report_utilities.h"

namespace norvik {

namespace {

// A table of the company database, opened for one read and closed with it.
class TBalanceTable {
 public:
  TBalanceTable(const std::string& Database, const char* Name) : table_(std::make_unique<TCTable>(nullptr)) {
    table_->SetDatabaseName(Database);
    table_->SetTableName(Name);
  }
  // Runs on exceptions too, so a failed read does not leave the table open. The Active test covers
  // a table that was only asked whether it exists.
  ~TBalanceTable() {
    if (table_->Active()) table_->Close();
  }
  TBalanceTable(const TBalanceTable&) = delete;
  TBalanceTable& operator=(const TBalanceTable&) = delete;
  bool Exists() { return table_->Exists(); }
  TCTable& Open() {
    table_->Open();
    return *table_;
  }

 private:
  std::unique_ptr<TCTable> table_;
};

std::string Text(TCTable& Table, const char* Field) { return Table.FieldByName(Field)->AsString(); }
// Drops the time of day, so that a row stamped 45000.75 becomes 45000 and still falls within a
// range ending on day 45000.
TDateTime Day(TCTable& Table, const char* Field) { return std::floor(Table.FieldByName(Field)->AsDateTime()); }

}  // namespace

TBankBalanceRules TBankBalanceRules::Total() {
  TBankBalanceRules rules;
  rules.Country = ProgramSettings().gCountry;
  rules.MultipleCurrency = ProgramSettings().gMultipleCurrency;
  rules.Today = std::floor(Date());
  // The country test comes first, so ufDataInJourhidt is not called for countries that read no
  // journals.
  rules.ReadHistory = rules.Country == kCountryTaiwan && ufDataInJourhidt();
  return rules;
}

TBankBalanceRules TBankBalanceRules::BankForm() {
  TBankBalanceRules rules = Total();
  rules.BankFormVariant = true;
  return rules;
}

// With multiple currency on, 100 at RateFr 30 and RateTo 1 gives 100 x 30 / 1 = 3000. Counts is
// set on every path; when it comes back false the returned amount is the raw PaidAmt and must not
// be summed.
Currency ufBankHomeAmount(Currency PaidAmt, double RateFr, double RateTo, const TBankBalanceRules& Rules,
                          bool& Counts) {
  Counts = true;
  if (!Rules.MultipleCurrency) return PaidAmt;
  // Also keeps the division below from running with a zero divisor.
  if (RateTo == 0) {
    Counts = Rules.BankFormVariant;
    return PaidAmt;
  }
  // The rates are stored as floats; the amount keeps four decimals.
  return Currency::FromDouble(static_cast<double>(PaidAmt.ToLongDouble() * RateFr / RateTo));
}

TBankBalanceReader::TBankBalanceReader(TBankBalanceRules Rules, std::string Database)
    : rules_(Rules), database_(std::move(Database)) {}

std::vector<TBankAccountRow> TBankBalanceReader::ufBankAccounts() {
  TBalanceTable banks(database_, "BANK.DB");
  TCTable& table = banks.Open();
  std::vector<TBankAccountRow> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    rows.push_back({Text(table, "BANK_ID"), Text(table, "BANK_NO"), table.FieldByName("BEG_BAL")->AsCurrency(),
                    Day(table, "BAL_ASOF")});
  }
  return rows;
}

// Fills the maps once. Later calls return at once, so rows changed after the first balance are not
// seen by this reader; a fresh total needs a new one.
void TBankBalanceReader::Load() {
  if (loaded_) return;
  {
    TBalanceTable deposits(database_, "DEPOSIT.DB");
    TCTable& table = deposits.Open();
    for (table.First(); !table.Eof(); table.Next()) {
      const std::string type = Text(table, "TRAN_TYPE");
      const std::string bankId = Text(table, "BANK_ID");
      // Rows of other types, and rows without a bank account (the check
      // manager's interest withdrawals), count for no account.
      if ((type != "D" && type != "W") || bankId.empty()) continue;
      const Currency amount = table.FieldByName("AMOUNT")->AsCurrency();
      // The sign is settled here, so a balance just adds the whole list: D 500 and W 200 are
      // stored as 500 and -200 and sum to 300.
      deposits_[bankId].push_back({Day(table, "DATE"), type == "D" ? amount : -amount});
    }
  }
  if (rules_.Country == kCountryTaiwan) {
    // Checks whose status says the money reached the account, and the
    // "GE" journal lines their status changes wrote.
    auto readChecks = [&](const char* Name, std::map<std::string, std::vector<TCheck>>& Checks) {
      TBalanceTable checks(database_, Name);
      TCTable& table = checks.Open();
      for (table.First(); !table.Eof(); table.Next()) {
        // STATUS holds a name, not a code, so this test depends on upLoadStatusNames having run.
        if (ufStatusNameCode(Text(table, "STATUS")) != kStatusCodeCashed) continue;
        if (rules_.BankFormVariant && Text(table, "JOUR_NO").empty()) continue;
        Checks[Text(table, "BANK_ID")].push_back({Day(table, "CASH_DATE"), Text(table, "JOURHD_ID")});
      }
    };
    readChecks("ARBATCH.DB", arChecks_);
    readChecks("APBATCH.DB", apChecks_);
    auto readLines = [&](const char* Name) {
      TBalanceTable lines(database_, Name);
      // A missing journal table counts as having no lines instead of failing on Open.
      if (!lines.Exists()) return;
      TCTable& table = lines.Open();
      for (table.First(); !table.Eof(); table.Next()) {
        if (Text(table, "Jour_Type") != "GE") continue;
        // The first line of a header creates its sums at zero. Lines of the same header in JOURDT
        // and JOURHIDT add up in one entry.
        TJournalSums& sums = journals_[Text(table, "JourHd_Id")];
        sums.Debit += table.FieldByName("Debit_Amt")->AsCurrency();
        sums.Credit += table.FieldByName("Credit_Amt")->AsCurrency();
      }
    };
    readLines("JOURDT.DB");
    if (rules_.ReadHistory) readLines("JOURHIDT.DB");
  } else {
    auto readPayments = [&](const char* Name, std::map<std::string, std::vector<TDated>>& Rows, bool Receipts) {
      TBalanceTable payments(database_, Name);
      TCTable& table = payments.Open();
      for (table.First(); !table.Eof(); table.Next()) {
        const std::string bankNo = Text(table, "BANK_NO");
        if (bankNo.empty()) continue;
        // The AR deposit's own row counts the receipts it took.
        if (Receipts && !Text(table, "Deposit_No").empty()) continue;
        bool counts = true;
        const Currency amount =
            ufBankHomeAmount(table.FieldByName("PAID_AMT")->AsCurrency(), table.FieldByName("RATE_FR")->AsFloat(),
                             table.FieldByName("RATE_TO")->AsFloat(), rules_, counts);
        // A row without a usable rate is dropped here, because its amount is still in the foreign
        // currency.
        if (counts) Rows[bankNo].push_back({Day(table, "PAID_DATE"), amount});
      }
    };
    readPayments("APPHD.DB", payments_, false);
    // For the USA receipts_ stays empty, so the balance adds nothing for receipts and needs no
    // country test of its own.
    if (rules_.Country != kCountryUSA) readPayments("ARPHD.DB", receipts_, true);
  }
  loaded_ = true;
}

Currency TBankBalanceReader::SumWithin(const std::vector<TDated>& Rows, TDateTime From) const {
  Currency sum;
  for (const TDated& row : Rows) {
    if (row.Date >= From && row.Date <= rules_.Today) sum += row.Amount;
  }
  return sum;
}

// The amount comes from the check's journal lines, not from the check row; the check supplies the
// date and the header key. A check whose header has no "GE" lines adds nothing.
Currency TBankBalanceReader::ChecksWithin(const std::vector<TCheck>& Checks, TDateTime From, bool Debit) const {
  Currency sum;
  for (const TCheck& check : Checks) {
    if (check.CashDate < From || check.CashDate > rules_.Today) continue;
    const auto found = journals_.find(check.JourHdId);
    if (found != journals_.end()) sum += Debit ? found->second.Debit : found->second.Credit;
  }
  return sum;
}

Currency TBankBalanceReader::ufGetBankBalance(const TBankAccountRow& Bank) {
  if (rules_.BankFormVariant && Bank.BankNo.empty()) return Currency();
  Load();
  Currency balance = Bank.BegBal;
  // A beginning balance already contains what came before its date. With 1000 as of day 45000, a
  // row of day 44999 is left out and one of day 45000 counts. With a zero beginning balance the
  // range starts at day 0.
  const TDateTime from = Bank.BegBal != Currency() ? std::floor(Bank.BalAsOf) : 0;
  auto within = [&](const auto& Map, const std::string& Key) {
    const auto found = Map.find(Key);
    // An account with no rows in a map has no entry there, which counts as zero.
    return found == Map.end() ? Currency() : SumWithin(found->second, from);
  };
  balance += within(deposits_, Bank.BankId);
  if (rules_.Country == kCountryTaiwan) {
    if (auto found = arChecks_.find(Bank.BankId); found != arChecks_.end()) {
      balance += ChecksWithin(found->second, from, true);
    }
    if (auto found = apChecks_.find(Bank.BankId); found != apChecks_.end()) {
      balance -= ChecksWithin(found->second, from, false);
    }
  } else if (!Bank.BankNo.empty()) {
    balance -= within(payments_, Bank.BankNo);
    balance += within(receipts_, Bank.BankNo);
  }
  return balance;
}

Currency TBankBalanceReader::ufTotal() {
  Currency total;
  for (const TBankAccountRow& bank : ufBankAccounts()) total += ufGetBankBalance(bank);
  return total;
}

// The names are loaded before the reader is built, since Load turns check statuses into codes. An
// exception from any step ends in 0, so a caller cannot tell a failure from a true zero total.
Currency ufGetTotalBankBalance() {
  try {
    upLoadStatusNames();
    TBankBalanceReader reader(TBankBalanceRules::Total());
    return reader.ufTotal();
  } catch (...) {
    if (ProgramSettings().gDeveloperMode) ShowNotice(TNoticeKind::Message, "ufGetTotalBankBalance error!");
    return Currency();
  }
}

double ufGetTotalBankBalanceValue() { return ufGetTotalBankBalance().ToDouble(); }

void upLoadStatusNames() { upLoadCheckStatusCodes(); }

std::uint8_t ufStatusNameCode(std::string_view Name) { return ufCheckStatusCode(Name); }

}  // namespace norvik
