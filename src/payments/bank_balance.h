#pragma once

// The book balance of the company's bank accounts as of today, and the total
// over all of them that the main window's snapshot shows.
//
// One account's balance: its beginning balance, plus the deposits ("D") and
// minus the withdrawals ("W") of its BANK_ID dated up to today, and then by
// the company's country:
//   14: the "GE" journal debits of the customer checks of the account whose
//       status code is 2, minus the credits of such vendor checks (journal
//       lines moved into JOURHIDT by a year-end close count too);
//   15: minus the vendor payments of its BANK_NO;
//   any other: minus the payments and plus the receipts of its BANK_NO. A
//       receipt an AR deposit took (Deposit_No set) is counted by that
//       deposit's row, not again by itself.
// When the beginning balance is not 0, BAL_ASOF is the lower date bound of
// everything counted. Payments and receipts count at their home amount.
// Money sums are exact (four decimals). The tables are read once per total,
// whatever the number of accounts.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"

namespace norvik {

// How balances are computed; Total() as the snapshot's total does it.
struct TBankBalanceRules {
  TCountry Country = 0;
  bool MultipleCurrency = false;
  TDateTime Today = 0;
  // Journal lines are read from JOURHIDT.DB beside JOURDT.DB.
  bool ReadHistory = false;
  // The bank form's variant: an account without a BANK_NO has the balance
  // 0; a payment or receipt without RATE_TO counts unconverted (instead of
  // not at all); only checks that have a journal number count.
  bool BankFormVariant = false;

  // The program's settings, today from the clock, JOURHIDT when
  // ufDataInJourhidt says so.
  static TBankBalanceRules Total();
  static TBankBalanceRules BankForm();
};

// The fields of a BANK.DB row the balance reads.
struct TBankAccountRow {
  std::string BankId;
  std::string BankNo;
  Currency BegBal;
  TDateTime BalAsOf = 0;
};

// Reads the company's banking tables once and answers the balance of any
// account from them.
class TBankBalanceReader {
 public:
  // Database: the company database's name.
  explicit TBankBalanceReader(TBankBalanceRules Rules, std::string Database = "Norvikdbase");

  std::vector<TBankAccountRow> ufBankAccounts();
  Currency ufGetBankBalance(const TBankAccountRow& Bank);
  // The sum over every account.
  Currency ufTotal();

 private:
  struct TDated {
    TDateTime Date;
    Currency Amount;
  };
  struct TCheck {
    TDateTime CashDate;
    std::string JourHdId;
  };
  struct TJournalSums {
    Currency Debit, Credit;
  };
  void Load();
  // The sum of Rows dated within [From, Today].
  Currency SumWithin(const std::vector<TDated>& Rows, TDateTime From) const;
  Currency ChecksWithin(const std::vector<TCheck>& Checks, TDateTime From, bool Debit) const;

  TBankBalanceRules rules_;
  std::string database_;
  bool loaded_ = false;
  std::map<std::string, std::vector<TDated>> deposits_;  // by BANK_ID, withdrawals negative
  std::map<std::string, std::vector<TDated>> payments_;  // by BANK_NO, home amounts
  std::map<std::string, std::vector<TDated>> receipts_;  // by BANK_NO, home amounts
  std::map<std::string, std::vector<TCheck>> arChecks_;  // by BANK_ID, status code 2
  std::map<std::string, std::vector<TCheck>> apChecks_;
  std::map<std::string, TJournalSums> journals_;  // "GE" lines by JourHd_Id
};

// The home amount of a payment or receipt: PAID_AMT with multiple currency
// off; PAID_AMT x RATE_FR / RATE_TO with it on. Without RATE_TO the row does
// not count (Counts false), or counts unconverted in the bank form's variant.
Currency ufBankHomeAmount(Currency PaidAmt, double RateFr, double RateTo, const TBankBalanceRules& Rules,
                          bool& Counts);

// The sum of the balances of every bank account; 0 after any failure (with
// the developer switch on, "ufGetTotalBankBalance error!" is shown). The
// status names are loaded first.
Currency ufGetTotalBankBalance();
// The same as a double, as the main window's snapshot service takes it.
double ufGetTotalBankBalanceValue();

// The check-status names: the report framework's check-status code table,
// loaded from the "ReportCheckStatus" list. A name in none of its entries
// never gets the code 2.
void upLoadStatusNames();
std::uint8_t ufStatusNameCode(std::string_view Name);
inline constexpr std::uint8_t kStatusCodeCashed = 2;

}  // namespace norvik
