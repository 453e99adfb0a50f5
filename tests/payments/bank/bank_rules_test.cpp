// The bank balances and the deposit store against the fixture company: the
// balance of one account by the country's rule (deposits and withdrawals up
// to today, payments and receipts at their home amount, checks by their
// journals), the total, and the deposits' numbering, posting flag, audit
// rows, refusals and all-or-nothing saves, also from two processes at once.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/counters.h"
#include "common/program_settings.h"
#include "common/settings_rows.h"
#include "engine/query/dataset/program_table.h"
#include "engine/storage/data_session.h"
#include "payments/bank_balance.h"
#include "payments/bank_records.h"
#include "platform/data/field.h"
#include "reporting/code_tables.h"
#include "bank_test_rows.h"
#include "support/company_tables.h"
#include "support/document_tables.h"
#include "support/fixture_company.h"
#include "support/forked_process.h"
#include "support/temp_dir.h"

namespace norvik::test {
namespace {

using TValues = TBankRowValues;

void AddBankRow(const char* Table, const TValues& Values) { upAddTableRow(Table, Values); }

Variant Day(int Year, int Month, int DayOfMonth) { return Variant::FromDate(EncodeDate(Year, Month, DayOfMonth)); }
// Tests give whole amounts. The wrap in Currency makes the field receive a money value rather than
// an integer.
Variant Money(int Value) { return Variant(Currency(Value)); }

// The rows a bank account's balance is made of.
class BankBalanceTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the settings are written after the fixture
  // company is in place. A status's position in the list is its code, counted from 0. "Cashed"
  // must therefore stay third, where it gets kStatusCodeCashed.
  BankBalanceTest() {
    ProgramSettings().gUserId = "100001";
    upLoadCheckStatusCodes("Received, Deposited, Cashed, Bounced");
  }

  // An account has two identities here. Deposit rows refer to it by BANK_ID, payments and receipts
  // by BANK_NO, so a test must pass the matching one to each helper. An empty No makes an account
  // that no payment or receipt can be tied to.
  void AddBank(const std::string& Id, const std::string& No, int BegBal, Variant AsOf) {
    AddBankRow("BANK.DB", {{"BANK_ID", Variant(Id)}, {"BANK_NO", Variant(No)}, {"ACCT_NO", Variant("1120")},
                           {"BEG_BAL", Money(BegBal)}, {"BAL_ASOF", AsOf}});
  }
  void AddDeposit(const std::string& Id, const char* Type, const std::string& BankId, int Amount, Variant Date) {
    upAddStoredDeposit(Id, Type, BankId, Currency(Amount), Date.AsDateTime());
  }
  // A receipt (ARPHD.DB) or payment (APPHD.DB) of the bank number.
  void AddPayment(const char* Table, const std::string& Id, const std::string& BankNo, int Amount, double RateFr,
                  double RateTo, const std::string& DepositNo = "") {
    // The comparison goes through std::string because two const char pointers would compare by
    // address, not by text. The flag then picks the key field, which has a different name in each
    // table.
    const bool receipt = Table == std::string("ARPHD.DB");
    // PAID_DATE is fixed at 10 February 2026, between the as-of date of 1 January and the rules'
    // today of 15 March. The date therefore doesn't exclude these rows where a test uses that
    // as-of date.
    TValues values{{receipt ? "ARPHD_ID" : "APPHD_ID", Variant(Id)},
                   {"BANK_NO", Variant(BankNo)},
                   {"PAID_AMT", Money(Amount)},
                   {"PAID_DATE", Day(2026, 2, 10)},
                   {"RATE_FR", Variant(RateFr)},
                   {"RATE_TO", Variant(RateTo)}};
    // A filled Deposit_No marks a receipt that a deposit has already taken. The default "" leaves
    // it counting by itself.
    if (receipt) values.push_back({"Deposit_No", Variant(DepositNo)});
    AddBankRow(Table, values);
  }
  // The beginning balance 1,000 as of 1 January, a deposit of 200, a
  // withdrawal of 50, a receipt of 300 and a payment of 120, and rows that
  // count for nothing: a deposit dated tomorrow, a row of type "X", a
  // payment of another bank.
  void AddStandardAccount() {
    AddBank("B00001", "B1", 1000, Day(2026, 1, 1));
    AddDeposit("D00001", "D", "B00001", 200, Day(2026, 2, 1));
    AddDeposit("D00002", "W", "B00001", 50, Day(2026, 2, 2));
    // 16 March is one day past the Today that Rules() sets, so this row checks the upper bound of
    // the date range.
    AddDeposit("D00003", "D", "B00001", 999, Day(2026, 3, 16));
    AddDeposit("D00004", "X", "B00001", 777, Day(2026, 2, 3));
    AddPayment("ARPHD.DB", "R00001", "B1", 300, 1, 1);
    AddPayment("APPHD.DB", "P00001", "B1", 120, 1, 1);
    // No account with number B2 exists yet. The test of the total adds one later, and then these
    // 40 do count, against that account.
    AddPayment("APPHD.DB", "P00002", "B2", 40, 1, 1);
  }
  // ReadHistory and BankFormVariant keep the defaults of the struct. Tests that need them switch
  // them on in the returned copy before calling Balance.
  TBankBalanceRules Rules(TCountry Country, bool MultipleCurrency = false) {
    TBankBalanceRules rules;
    rules.Country = Country;
    rules.MultipleCurrency = MultipleCurrency;
    rules.Today = EncodeDate(2026, 3, 15);
    return rules;
  }
  // Builds a new reader for each call, so a balance taken after more rows were added or the rules
  // changed owes nothing to an earlier call. The account is picked from the reader's own list
  // because ufGetBankBalance takes the whole row, not an id.
  Currency Balance(const TBankBalanceRules& Rules, const std::string& BankId) {
    TBankBalanceReader reader(Rules);
    for (const TBankAccountRow& bank : reader.ufBankAccounts()) {
      if (bank.BankId == BankId) return reader.ufGetBankBalance(bank);
    }
    // Throwing makes a mistyped id fail the test. Returning 0 instead would look like a real
    // balance, which several tests expect.
    throw std::runtime_error("no bank " + BankId);
  }

  // Declared before the company, so the fixed day is in force while the company is built and until
  // it is gone. It is the same day that Rules() sets as Today.
  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
};

TEST_F(BankBalanceTest, TheCountrysRuleDecidesWhatCountsBesideDepositsAndWithdrawals) {
  AddStandardAccount();
  struct TCase {
    const char* What;
    TCountry Country;
    bool MultipleCurrency;
    int Expected;
  };
  // Deposits and withdrawals give 1000 + 200 - 50 = 1150 in each case. Country 0 adds the receipt
  // of 300 and takes off the payment of 120, which gives 1330. Country 15 takes off only the
  // payment, which gives 1030. Country 14 leaves both out and stays at 1150, as no check rows
  // exist here.
  const TCase cases[] = {
      {"other country: payments out, receipts in", 0, false, 1330},
      {"country 15: payments only", kCountryUSA, false, 1030},
      {"multiple currency at 1/1 changes nothing", 0, true, 1330},
      {"country 14: no payment or receipt counts", kCountryTaiwan, false, 1150},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Balance(Rules(c.Country, c.MultipleCurrency), "B00001"), Currency(c.Expected));
  }
}

TEST_F(BankBalanceTest, HomeAmountsFollowTheRatesAndARowWithoutRateToCountsNothing) {
  AddBank("B00001", "B1", 0, Day(2026, 1, 1));
  // The home amount is the paid amount times RATE_FR divided by RATE_TO: 100 * 3 / 2 = 150.
  // Unequal rates show the direction, since the inverse would give about 67. The second receipt
  // has RATE_TO 0, so there is nothing to divide by and its 70 drop out.
  AddPayment("ARPHD.DB", "R00001", "B1", 100, 3, 2);
  AddPayment("ARPHD.DB", "R00002", "B1", 70, 3, 0);
  EXPECT_EQ(Balance(Rules(0, true), "B00001"), Currency(150));
  // Without multiple currency the paid amounts count as they are.
  EXPECT_EQ(Balance(Rules(0, false), "B00001"), Currency(170));
  // The bank form counts the row without RATE_TO unconverted.
  TBankBalanceRules form = Rules(0, true);
  // Only the treatment of the row with RATE_TO 0 changes: 150 converted plus 70 as paid makes 220.
  form.BankFormVariant = true;
  EXPECT_EQ(Balance(form, "B00001"), Currency(220));
}

TEST_F(BankBalanceTest, AsOfDateBoundsOnlyANonZeroBeginningBalance) {
  // Both accounts have the same as-of date and get the same two deposits, so the beginning balance
  // of 0 or 10 is the one thing that can make the results differ in which deposits count.
  AddBank("B00001", "B1", 0, Day(2026, 3, 1));
  AddBank("B00002", "B2", 10, Day(2026, 3, 1));
  for (const char* bank : {"B00001", "B00002"}) {
    // Character 5 is the last digit of the bank id, which gives the deposits of the two accounts
    // distinct keys: E1 and F1, then E2 and F2.
    AddDeposit(std::string("E") + bank[5], "D", bank, 200, Day(2026, 2, 1));
    AddDeposit(std::string("F") + bank[5], "D", bank, 5, Day(2026, 3, 1));
  }
  // With a beginning balance of 0 the February deposit counts too: 200 + 5 = 205. With 10, the
  // range starts on 1 March, so 200 falls out and 10 + 5 = 15 remains.
  EXPECT_EQ(Balance(Rules(0), "B00001"), Currency(205)) << "no bound without a beginning balance";
  EXPECT_EQ(Balance(Rules(0), "B00002"), Currency(15)) << "the as-of day itself counts";
}

TEST_F(BankBalanceTest, AnAccountWithoutBankNumberCountsItsBeginningBalanceAndDepositsOnly) {
  AddBank("B00001", "", 10, Day(2026, 1, 1));
  AddDeposit("D00001", "D", "B00001", 5, Day(2026, 2, 1));
  // These rows have an empty bank number as well. A plain match of BANK_NO would tie them to the
  // account and give 15 - 120 + 300 = 195, so an empty number must match nothing.
  AddPayment("APPHD.DB", "P00001", "", 120, 1, 1);
  AddPayment("ARPHD.DB", "R00001", "", 300, 1, 1);
  EXPECT_EQ(Balance(Rules(0), "B00001"), Currency(15));
  TBankBalanceRules form = Rules(0);
  form.BankFormVariant = true;
  EXPECT_EQ(Balance(form, "B00001"), Currency(0)) << "the bank form shows 0";
}

TEST_F(BankBalanceTest, TheTotalAddsEveryAccountAndIsZeroWithoutAccounts) {
  // The total takes its rules from the program settings instead of a rules object, so country and
  // currency mode are set there.
  ProgramSettings().gCountry = 0;
  ProgramSettings().gMultipleCurrency = false;
  // Taken before any account is added, to show that an empty bank table gives 0 and not an error.
  EXPECT_EQ(ufGetTotalBankBalance(), Currency(0));
  AddStandardAccount();
  AddBank("B00002", "B2", 60, Day(2026, 1, 1));
  // The standard account gives 1330. The second account starts at 60 and is charged the payment of
  // 40 that was booked on B2, so the total is 1350.
  EXPECT_EQ(ufGetTotalBankBalance(), Currency(1330 + 60 - 40));
  EXPECT_EQ(ufGetTotalBankBalanceValue(), 1350.0);
}

TEST_F(BankBalanceTest, AReceiptAnArDepositTookCountsOnceThroughTheDepositRow) {
  AddBank("B00001", "B1", 0, Day(2026, 1, 1));
  // The Deposit_No says that this receipt went into a deposit, and D00001 below carries the same
  // 300. Counting both would give 640. The right sum is 300 from the deposit row plus the free
  // receipt of 40.
  AddPayment("ARPHD.DB", "R00001", "B1", 300, 1, 1, "100005");
  AddPayment("ARPHD.DB", "R00002", "B1", 40, 1, 1);
  AddDeposit("D00001", "D", "B00001", 300, Day(2026, 2, 11));
  EXPECT_EQ(Balance(Rules(0), "B00001"), Currency(340));
  // Country 15 leaves receipts out, so the free 40 goes as well and just the deposit row remains.
  EXPECT_EQ(Balance(Rules(kCountryUSA), "B00001"), Currency(300));
}

TEST_F(BankBalanceTest, CountryFourteenCountsTheJournalsOfCashedChecksAlsoFromTheHistory) {
  AddBank("B00001", "B1", 0, Day(2026, 1, 1));
  // Adds a check row to either batch table. The status is stored as a name, and JOURHD_ID leads to
  // the journal lines that supply the amount; the check row itself gets none.
  auto check = [&](const char* Table, const char* Id, const char* Status, const char* JourHdId, const char* JourNo) {
    AddBankRow(Table, {{"BAT_ID", Variant(Id)}, {"BANK_ID", Variant("B00001")}, {"STATUS", Variant(Status)},
                       {"CASH_DATE", Day(2026, 2, 5)}, {"JOURHD_ID", Variant(JourHdId)}, {"JOUR_NO", Variant(JourNo)}});
  };
  auto line = [&](const char* Table, const char* JourHdId, const char* LineId, const char* Type, int Debit,
                  int Credit) {
    AddBankRow(Table, {{"JourHd_Id", Variant(JourHdId)}, {"JourDt_Id", Variant(LineId)}, {"Jour_Type", Variant(Type)},
                       {"Debit_Amt", Money(Debit)}, {"Credit_Amt", Money(Credit)}});
  };
  // The journal number is left empty although the journal exists. The standard rule still counts
  // this check, and the bank form drops it at the end of the test.
  check("ARBATCH.DB", "A00001", "Cashed", "J00001", "");
  line("JOURDT.DB", "J00001", "L00001", "GE", 500, 0);
  // Belongs to the same journal, but has type CR. Its 70 must not be added to the 500 of the GE
  // line.
  line("JOURDT.DB", "J00001", "L00002", "CR", 70, 0);
  check("ARBATCH.DB", "A00002", "Cashed Later", "J00002", "N2");  // a name in no entry
  line("JOURDT.DB", "J00002", "L00003", "GE", 900, 0);
  check("APBATCH.DB", "P00001", "Cashed", "J00003", "N3");
  line("JOURDT.DB", "J00003", "L00004", "GE", 0, 80);
  // The same journal has another line in the history table, which counts only once ReadHistory is
  // on.
  line("JOURHIDT.DB", "J00003", "L00005", "GE", 0, 20);
  // Checks the premise of the second check: were its status to map to the cashed code, its 900
  // would enter the balance.
  EXPECT_NE(ufStatusNameCode("Cashed Later"), kStatusCodeCashed);

  TBankBalanceRules rules = Rules(kCountryTaiwan);
  // The GE debit of 500 from the received check comes in, and the GE credit of 80 from the paid
  // check goes out. With the history the credit grows to 80 + 20 = 100.
  EXPECT_EQ(Balance(rules, "B00001"), Currency(500 - 80));
  rules.ReadHistory = true;
  EXPECT_EQ(Balance(rules, "B00001"), Currency(500 - 100));
  // The bank form reads only checks with a journal number.
  rules.BankFormVariant = true;
  // A00001 has no journal number and loses its 500. P00001 has one and keeps its 100 of credit, so
  // the balance turns negative.
  EXPECT_EQ(Balance(rules, "B00001"), Currency(-100));
}

TEST_F(BankBalanceTest, TheHistoryIsReadAfterAYearEndCloseOfTheCurrentFiscalYear) {
  ProgramSettings().gCountry = kCountryTaiwan;
  // With the year starting in January and the clock at 15 March 2026, the current fiscal year
  // begins on 1 January 2026, the very day used as the close date below.
  ProgramSettings().gFiscalYearStartingMonth = 1;
  TCTable rows(nullptr);
  upOpenCompanyTable(rows, "SYSRSC.DB");
  // The close date is stored as text holding the whole day number, so the date is cast to int
  // first.
  upSetRsc(rows, "LastYearEndCloseDate", "RscData", std::to_string(static_cast<int>(EncodeDate(2026, 1, 1))));
  rows.Close();
  EXPECT_TRUE(TBankBalanceRules::Total().ReadHistory);
  // The close date stays in the table, so the country alone makes the difference.
  ProgramSettings().gCountry = 0;
  EXPECT_FALSE(TBankBalanceRules::Total().ReadHistory) << "only country 14 reads journals";
}

TEST(BankStatusNames, NamesAreCutToFiftyCharactersAndAnUnknownNameNeverGetsTheCashedCode) {
  // The name has 51 characters, one over the limit, and stands third, where the cashed code
  // belongs.
  const std::string longName(51, 'c');
  upLoadCheckStatusCodes("Received, Deposited, " + longName);
  EXPECT_EQ(ufStatusNameCode("Deposited"), 1);
  // The table holds the first 50 characters, so the shortened name is found. The lookup doesn't
  // shorten its argument, so the full name matches nothing. An unknown name must not fall back to
  // the cashed code, or its journals would count in the balance.
  EXPECT_EQ(ufStatusNameCode(longName.substr(0, 50)), kStatusCodeCashed);
  EXPECT_NE(ufStatusNameCode(longName), kStatusCodeCashed);
  EXPECT_NE(ufStatusNameCode(""), kStatusCodeCashed);
}

// ---- The deposit store ----

class DepositStoreTest : public ::testing::Test {
 protected:
  // The three accounts cover the ledger checks of a save. B00001 has a usable ledger account,
  // B00002 has none, and B00003 has the summary account 1100. Just the first can be saved with.
  DepositStoreTest() {
    ProgramSettings().gUserId = "100001";
    ProgramSettings().gCountry = 0;
    AddBankRow("BANK.DB", {{"BANK_ID", Variant("B00001")}, {"BANK_NO", Variant("B1")}, {"ACCT_NO", Variant("1120")},
                           {"BEG_BAL", Money(0)}});
    AddBankRow("BANK.DB", {{"BANK_ID", Variant("B00002")}, {"BANK_NO", Variant("B2")}, {"ACCT_NO", Variant("")}});
    AddBankRow("BANK.DB", {{"BANK_ID", Variant("B00003")}, {"BANK_NO", Variant("B3")}, {"ACCT_NO", Variant("1100")}});
  }
  // A new deposit of the kind filled to be saved.
  TOpenDeposit Filled(TDepositKind Kind, int Amount = 200) {
    // NewDeposit draws a number at once, so a row from here holds one before it is saved; a test
    // that drops the row can give it back with Cancel. The check is an EXPECT because the ASSERT
    // macros can't be used in a function that returns a value.
    TOpenDeposit deposit;
    EXPECT_TRUE(store.NewDeposit(Kind, deposit));
    deposit.Row.Set("BANK_ID", "B00001");
    // The offset field depends on the kind: CREDIT_ACCT for a deposit and DEBIT_ACCT for a
    // withdrawal. The bank's own ledger account goes to the other side at the save.
    deposit.Row.Set(deposit.Def().OffsetField, "4100");
    deposit.Row.Set("AMOUNT", Currency(Amount));
    deposit.Row.Set("STAFF", "Ann");
    return deposit;
  }
  // Reads the stored row, not the open deposit in memory. A key without a row gives "(none)",
  // which differs from an empty field.
  std::string Field(const std::string& Key, const char* Name) { return ufCompanyField("DEPOSIT.DB", Key, Name); }
  int AuditRows(const std::string& Key) {
    TCTable log(nullptr);
    upOpenCompanyTable(log, "AUDITLOG.DB");
    int rows = 0;
    // Scans the whole log and adds the comparison as 0 or 1, so several entries for one record are
    // all counted.
    for (log.First(); !log.Eof(); log.Next()) rows += log.FieldByName("record_id")->AsString() == Key;
    log.Close();
    return rows;
  }

  FixedClock clock{2026, 3, 15};
  TFixtureCompany company;
  // Declared last, so the store is destroyed before the company it works on.
  TDepositStore store;
};

TEST_F(DepositStoreTest, ANewRowIsNumberedDatedAndSavedWithTheBankSideAndAnAuditRow) {
  TOpenDeposit deposit = Filled(TDepositKind::Deposit);
  EXPECT_EQ(deposit.Row.Text("TRAN_TYPE"), "D");
  EXPECT_EQ(deposit.Row.Text("FLAG"), "F");
  EXPECT_EQ(deposit.Row.Text("IsAR"), "F");
  EXPECT_EQ(deposit.Row.Text("IsCash"), "T");
  EXPECT_EQ(deposit.Row.Date("DATE"), EncodeDate(2026, 3, 15));
  ASSERT_FALSE(deposit.Number().empty());
  const TStoreResult saved = store.Save(deposit);
  ASSERT_TRUE(saved) << saved.Message;
  const std::string key = deposit.Key();
  EXPECT_EQ(Field(key, "DEBIT_ACCT"), "1120") << "the bank account's ledger account";
  EXPECT_EQ(Field(key, "CREDIT_ACCT"), "4100");
  // "0" is the flag of a row that is due for posting but not yet posted.
  EXPECT_EQ(Field(key, "POST_FLAG"), "0");
  EXPECT_EQ(AuditRows(key), 1);
  // The note joins the type, the staff and the amount with commas.
  EXPECT_EQ(ufCompanyFieldWhere("AUDITLOG.DB", "record_id", key, "note"), "D,Ann,200");

  TOpenDeposit withdrawal = Filled(TDepositKind::Withdrawal, 50);
  EXPECT_EQ(withdrawal.Row.Text("IsAR"), "");
  ASSERT_TRUE(store.Save(withdrawal));
  // The sides are swapped against the deposit: the bank's account is credited and the offset
  // debited.
  EXPECT_EQ(Field(withdrawal.Key(), "CREDIT_ACCT"), "1120");
  EXPECT_EQ(Field(withdrawal.Key(), "DEBIT_ACCT"), "4100");
  EXPECT_NE(withdrawal.Number(), deposit.Number()) << "one counter for both kinds";
  // Both kinds share one table, so the list must leave out the deposit saved above.
  EXPECT_EQ(store.ufKeys(TDepositKind::Withdrawal), std::vector<std::string>{withdrawal.Key()});
  EXPECT_EQ(store.ufFindNumber(TDepositKind::Deposit, deposit.Number()), key);
}

TEST_F(DepositStoreTest, DatesAndThePostingFlagFollowTheClosingAndCutOffDates) {
  // The first argument is today and the second the closing date. The result is today unless that
  // is already closed, and then the day after the closing: closed on the 15th gives the 16th,
  // closed on the 14th leaves the 15th.
  EXPECT_EQ(ufNewDepositDate(EncodeDate(2026, 3, 15), EncodeDate(2026, 3, 15)), EncodeDate(2026, 3, 16));
  EXPECT_EQ(ufNewDepositDate(EncodeDate(2026, 3, 15), EncodeDate(2026, 3, 14)), EncodeDate(2026, 3, 15));
  ProgramSettings().gGLClosingDate = EncodeDate(2026, 3, 15);
  TOpenDeposit next = Filled(TDepositKind::Deposit);
  EXPECT_EQ(next.Row.Date("DATE"), EncodeDate(2026, 3, 16));
  // Must be cleared again, because rows dated 15 March would otherwise fall in the closed period
  // and their saves be refused.
  ProgramSettings().gGLClosingDate = 0;

  // Before the cut-off: the flag stays empty.
  TOpenDeposit early = Filled(TDepositKind::Deposit);
  early.Row.Set("DATE", Variant::FromDate(EncodeDate(2025, 12, 20)));
  ASSERT_TRUE(store.Save(early));
  EXPECT_EQ(Field(early.Key(), "POST_FLAG"), "");

  // A posted row: NOTE and STAFF keep "1", AMOUNT makes it "2".
  TOpenDeposit posted = Filled(TDepositKind::Deposit);
  ASSERT_TRUE(store.Save(posted));
  // Plays the part of the posting by writing straight to the table. The reload that follows is
  // needed, as the store refuses to save a row that differs from what was loaded.
  upSetCompanyFields("DEPOSIT.DB", posted.Key(), {{"POST_FLAG", Variant("1")}, {"JOURHD_ID", Variant("J00009")}});
  ASSERT_TRUE(store.Load(TDepositKind::Deposit, posted.Key(), posted));
  posted.Row.Set("NOTE", "moved");
  posted.Row.Set("STAFF", "Bob");
  ASSERT_TRUE(store.Save(posted));
  EXPECT_EQ(Field(posted.Key(), "POST_FLAG"), "1");
  // The flag goes from "1" to "2" because the amount affects the journal already posted. No reload
  // is needed between the two saves, since a successful save leaves the open row up to date.
  posted.Row.Set("AMOUNT", Currency(201));
  ASSERT_TRUE(store.Save(posted));
  EXPECT_EQ(Field(posted.Key(), "POST_FLAG"), "2");
  EXPECT_EQ(Field(posted.Key(), "JOURHD_ID"), "J00009") << "the posting's fields are kept";
}

TEST_F(DepositStoreTest, CancellingANewRowHandsItsNumberBackForTheNextRow) {
  TOpenDeposit first;
  ASSERT_TRUE(store.NewDeposit(TDepositKind::Deposit, first));
  const std::string number = first.Number();
  ASSERT_TRUE(store.Cancel(first));
  EXPECT_TRUE(first.Number().empty());
  TOpenDeposit again;
  // A withdrawal is opened to show that the returned number goes to whichever kind asks next.
  ASSERT_TRUE(store.NewDeposit(TDepositKind::Withdrawal, again));
  EXPECT_EQ(again.Number(), number);
}

TEST_F(DepositStoreTest, NumbersComeFromOneCounterSequentialOrByDate) {
  TOpenDeposit first;
  ASSERT_TRUE(store.NewDeposit(TDepositKind::Deposit, first));
  {
    // The reconciliation and the AR deposits draw "Tran_No": the same counter.
    TCTable ids(nullptr);
    upOpenCompanyTable(ids, "ID.DB");
    // Draws the number after the first from the counter table itself, so the third row must be two
    // steps past the first. The block closes the table before the store draws again.
    EXPECT_EQ(ufGetNextNo(ids, "Tran_No"), ufIncNumber(first.Number()));
    ids.Close();
  }
  TOpenDeposit third;
  ASSERT_TRUE(store.NewDeposit(TDepositKind::Withdrawal, third));
  EXPECT_EQ(third.Number(), ufIncNumber(ufIncNumber(first.Number())));

  ProgramSettings().gDepositNo = "Date";
  TOpenDeposit dated;
  ASSERT_TRUE(store.NewDeposit(TDepositKind::Deposit, dated));
  // rfind with start 0 can match only at the front, so this tests for the date as prefix and
  // leaves the rest of the number open.
  EXPECT_EQ(dated.Number().rfind("20260315", 0), 0u) << dated.Number();
}

TEST_F(DepositStoreTest, SavesAreRefusedWithTheirMessagesAndWriteNothing) {
  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "AUDITLOG.DB"});
  struct TCase {
    const char* What;
    std::function<void(TOpenDeposit&)> Change;
    std::string Message;
  };
  const TCase cases[] = {
      {"no bank", [](TOpenDeposit& d) { d.Row.Set("BANK_ID", ""); }, "Please input bank!"},
      {"no offset", [](TOpenDeposit& d) { d.Row.Set("CREDIT_ACCT", ""); }, "Please input offset account!"},
      {"no total", [](TOpenDeposit& d) { d.Row.Set("AMOUNT", Variant::Null()); }, "Please input total!"},
      {"no staff", [](TOpenDeposit& d) { d.Row.Set("STAFF", ""); }, "Please input Staff!"},
      {"bank without ledger account", [](TOpenDeposit& d) { d.Row.Set("BANK_ID", "B00002"); },
       "This Bank Account did not setup GL Account No, please select other bank account with GL Account No already "
       "setup!"},
      {"bank with a summary account", [](TOpenDeposit& d) { d.Row.Set("BANK_ID", "B00003"); },
       "This Bank Account has an invalid GL Account setup, please go to bank account form to correct it!"},
      {"closed period",
       [](TOpenDeposit& d) {
         // The closing date is moved after the row was opened; had it been set earlier, the new
         // row would have been dated past it. The row's date equals the closing date, which shows
         // that the closing day itself is closed.
         ProgramSettings().gGLClosingDate = EncodeDate(2026, 3, 20);
         d.Row.Set("DATE", Variant::FromDate(EncodeDate(2026, 3, 20)));
       },
       "Transaction date must be after the GL closing date. 3/20/2026"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TOpenDeposit deposit = Filled(TDepositKind::Deposit);
    c.Change(deposit);
    const TStoreResult saved = store.Save(deposit);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Message, c.Message);
    // Reset before the next round, so that its row is again dated 15 March and fails for its own
    // reason. Cancel then hands the number back.
    ProgramSettings().gGLClosingDate = 0;
    ASSERT_TRUE(store.Cancel(deposit));
  }
  // A reconciled row is saved without bank and offset checks.
  TOpenDeposit reconciled = Filled(TDepositKind::Deposit);
  // The comparison also covers the row just opened: drawing a number and filling a row touches
  // neither the deposits nor the audit log.
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "AUDITLOG.DB"}), before);
  reconciled.Row.Set("FLAG", "T");
  reconciled.Row.Set("CREDIT_ACCT", "");
  std::string field;
  // Asks the field check directly instead of saving. An empty text means no refusal, although the
  // offset account is missing.
  EXPECT_EQ(ufDepositFieldRefusal(TDepositKind::Deposit, reconciled.Row, field), "");
}

TEST_F(DepositStoreTest, AFailureInjectedInTheSaveOrAnotherUsersChangeWritesNothing) {
  TOpenDeposit deposit = Filled(TDepositKind::Deposit);
  ASSERT_TRUE(store.Save(deposit));
  const std::string before = ufCompanySnapshot({"DEPOSIT.DB", "AUDITLOG.DB", "DELHIST.DB"});

  // The lambda is called on the spot to build the store's environment. Its hook throws when the
  // deposit table is about to be written, and the store turns the exception into a failed result
  // carrying the same text.
  TDepositStore failing([] {
    TDocumentStoreEnv env;
    env.BeforeWrite = [](const std::string& Table) {
      if (Table == "DEPOSIT.DB") throw std::runtime_error("disk full");
    };
    return env;
  }());
  TOpenDeposit edited;
  ASSERT_TRUE(failing.Load(TDepositKind::Deposit, deposit.Key(), edited));
  edited.Row.Set("AMOUNT", Currency(999));
  const TStoreResult saved = failing.Save(edited);
  EXPECT_FALSE(saved);
  EXPECT_EQ(saved.Message, "disk full");
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "AUDITLOG.DB", "DELHIST.DB"}), before);
  // Opened through the working store and saved through the failing one, so the failure hits the
  // insert of a new row and not the drawing of its number.
  TOpenDeposit brandNew = Filled(TDepositKind::Deposit);
  EXPECT_FALSE(failing.Save(brandNew));
  EXPECT_FALSE(failing.Delete(edited));
  EXPECT_EQ(ufCompanySnapshot({"DEPOSIT.DB", "AUDITLOG.DB", "DELHIST.DB"}), before);

  // Another workstation changed the row since it was loaded.
  upSetCompanyFields("DEPOSIT.DB", deposit.Key(), {{"NOTE", Variant("theirs")}});
  // The open row still reflects the state after its own save, before the foreign note. The store
  // notices the difference and refuses, even though the two users changed different fields.
  deposit.Row.Set("AMOUNT", Currency(5));
  const TStoreResult stale = store.Save(deposit);
  EXPECT_EQ(stale.Refusal, TStoreRefusal::Changed);
  EXPECT_EQ(Field(deposit.Key(), "AMOUNT"), "200");
}

TEST_F(DepositStoreTest, DeleteLogsTheJournalAndAGeneratedWithdrawalIsNeitherEditedNorDeleted) {
  TOpenDeposit deposit = Filled(TDepositKind::Deposit);
  ASSERT_TRUE(store.Save(deposit));
  upSetCompanyFields("DEPOSIT.DB", deposit.Key(), {{"JOURHD_ID", Variant("J00007")}, {"JOUR_NO", Variant("77")}});
  ASSERT_TRUE(store.Load(TDepositKind::Deposit, deposit.Key(), deposit));
  // The key is kept in a variable so that the stored rows can be looked up after the delete.
  const std::string key = deposit.Key();
  ASSERT_TRUE(store.Delete(deposit));
  EXPECT_EQ(Field(key, "DEPOSIT_ID"), "(none)");
  EXPECT_EQ(ufCompanyFieldWhere("DELHIST.DB", "JourHd_Id", "J00007", "JourHd_Id"), "J00007");
  EXPECT_EQ(ufCompanyFieldWhere("AUDITLOG.DB", "record_id", key, "type"), "Add");
  // One entry comes from the save and one from the delete. The delete adds to the log and leaves
  // the "Add" entry in place.
  EXPECT_EQ(AuditRows(key), 2);

  // A withdrawal without a bank and with IsCash "C", written around the store. It can be loaded
  // and shown, but the edit check, the save and the delete must each refuse it with the same
  // message.
  upAddStoredDeposit("G00001", "W", "", Currency(10), EncodeDate(2026, 3, 1),
                     {{"TRAN_NO", Variant("G1")}, {"IsCash", Variant("C")}, {"DEBIT_ACCT", Variant("8100")}});
  TOpenDeposit generated;
  ASSERT_TRUE(store.Load(TDepositKind::Withdrawal, "G00001", generated));
  EXPECT_EQ(store.CheckEdit(generated).Message, kGeneratedRow);
  generated.Row.Set("NOTE", "x");
  EXPECT_EQ(store.Save(generated).Message, kGeneratedRow);
  EXPECT_EQ(store.Delete(generated).Message, kGeneratedRow);
  EXPECT_EQ(Field("G00001", "TRAN_NO"), "G1");
}

TEST_F(DepositStoreTest, TwoProcessesSavingAtOnceGetDistinctNumbersAndKeepBothRows) {
  const std::string folder = company.CompanyFolder();
  // The child draws a number and reports it, then waits for "save" and answers with its key or the
  // refusal text. It opens its own workstation environment on the folder instead of using the
  // parent's store.
  ForkedProcess other([&](StepChannel& Channel) {
    TOtherWorkstation w(folder);
    TDepositStore theirs(w.Env());
    TOpenDeposit deposit;
    // Throws instead of using a gtest check, because a failure recorded in the child process would
    // not reach the parent's results.
    if (!theirs.NewDeposit(TDepositKind::Deposit, deposit)) throw std::runtime_error("new");
    deposit.Row.Set("BANK_ID", "B00001");
    deposit.Row.Set("CREDIT_ACCT", "4100");
    deposit.Row.Set("AMOUNT", Currency(7));
    deposit.Row.Set("STAFF", "Eve");
    Channel.Send(deposit.Number());
    if (Channel.Receive() != "save") return;
    const TStoreResult saved = theirs.Save(deposit);
    Channel.Send(saved ? deposit.Key() : "refused: " + saved.Message);
  });
  // Waits until the child has its number but hasn't saved it. The parent then draws while that
  // number is in use by an unsaved row, which is when a duplicate could arise.
  const std::string theirNumber = other.Receive();
  TOpenDeposit mine = Filled(TDepositKind::Deposit);
  EXPECT_NE(mine.Number(), theirNumber);
  // From here both processes save at the same time. The child's answer is read and its exit
  // awaited before the parent's own result is asserted, so the child is finished in either case.
  other.Send("save");
  const TStoreResult saved = store.Save(mine);
  const std::string theirKey = other.Receive();
  ASSERT_EQ(other.Wait(), 0);
  ASSERT_TRUE(saved) << saved.Message;
  EXPECT_NE(theirKey, mine.Key());
  // Had the child been refused, theirKey would hold the refusal text, no row would match it and
  // this check would fail.
  EXPECT_EQ(Field(theirKey, "TRAN_NO"), theirNumber);
  EXPECT_EQ(Field(mine.Key(), "TRAN_NO"), mine.Number());
}

}  // namespace
}  // namespace norvik::test
