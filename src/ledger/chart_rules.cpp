/*
 * Holds the numbering and type rules of the chart, working on an account list in memory without
 * touching a table. The list must be in account-number order, with sub-accounts directly behind
 * their summary account at a deeper level, because branches are recognised by position and level.
 * The checks return a message to refuse and an empty text to accept, which the caller turns into
 * an error. Numbers are ordered as text, not by value.
 */
#include "ledger/chart_rules.h"

#include "platform/core/conversions.h"

namespace norvik {

// " 4100" gives 4; an empty number, or one starting with 0 or a letter, gives 0, which stands for
// no class.
int ufAccountClass(std::string_view AcctNo) {
  const std::string number = TrimLeft(AcctNo);
  if (number.empty() || number[0] < '1' || number[0] > '9') return 0;
  return number[0] - '0';
}

std::string_view ufAccountClassCaption(int ClassDigit) {
  static constexpr std::string_view captions[] = {
      "Assets", "Liabilities", "Equity", "Revenues", "Cost",
      "Expenses", "Other Income", "Other Expenses", "Income Tax"};
  if (ClassDigit < 1 || ClassDigit > 9) return {};
  return captions[ClassDigit - 1];
}

std::string ufAccountClassFilter(int ClassDigit) {
  const std::string digit = std::to_string(ClassDigit);
  // Class 4 runs from '4' up to but not including '5'. Class 9 has no upper bound, since '10'
  // sorts before '9' as text.
  if (ClassDigit >= 9) return "(ACCT_NO >= '" + digit + "' )";
  return "(ACCT_NO >= '" + digit + "') and (ACCT_NO < '" + std::to_string(ClassDigit + 1) + "')";
}

// "1100" gives "11" and "1010.00" gives "101"; a number of zeros alone gives an empty text.
std::string ufTrimTrailingZeros(std::string_view AcctNo) {
  std::string number = Trim(AcctNo);
  while (!number.empty() && (number.back() == '0' || number.back() == '.')) number.pop_back();
  return number;
}

std::string ufAcctNoName(const TChartAccount& Account) {
  const int indent = Account.Level > 1 ? 2 * (Account.Level - 1) : 0;
  return std::string(static_cast<std::size_t>(indent), ' ') + Account.AcctNo + " " +
         Account.AcctName;
}

std::size_t ufFindAccount(const TChart& Chart, std::string_view AcctNo) {
  for (std::size_t i = 0; i < Chart.size(); ++i) {
    if (Chart[i].AcctNo == AcctNo) return i;
  }
  return std::string::npos;
}

// The branch ends before the next account at the same or a higher level. With levels 1, 2, 3, 3,
// 2, index 1 gives 3.
std::size_t ufLastSubAccount(const TChart& Chart, std::size_t Index) {
  for (std::size_t next = Index + 1; next < Chart.size(); ++next) {
    if (Chart[next].Level <= Chart[Index].Level) return next - 1;
  }
  return Chart.empty() ? 0 : Chart.size() - 1;
}

// Looking at the next row is enough, given the order of the chart. An unknown number gives false.
bool ufHasSubAccounts(const TChart& Chart, std::string_view AcctNo) {
  const std::size_t at = ufFindAccount(Chart, AcctNo);
  return at != std::string::npos && at + 1 < Chart.size() && Chart[at + 1].Level > Chart[at].Level;
}

// The number is only a prefix to complete: under "1100" it is "11", which ufValidAccountNo refuses
// because it sorts before "1100".
TChartAccount ufNewSubAccount(const TChartAccount& Summary) {
  TChartAccount account;
  account.AcctNo = ufTrimTrailingZeros(Summary.AcctNo);
  account.Level = Summary.Level + 1;
  account.SummAcct = Summary.AcctNo;
  account.DebitNatured = Summary.DebitNatured;
  account.AcctType = std::string(ufAccountClassCaption(ufAccountClass(Summary.AcctNo)));
  return account;
}

// Both bounds are exclusive. For a level 3 account under 1100, with 1200 as the next level 2
// account, 1110 passes while 1100 and 1200 are refused.
std::string ufValidAccountNo(const TChart& Chart, std::string_view AcctNo, int Level,
                             std::string_view SummAcct, int ClassDigit) {
  const std::string number = Trim(AcctNo);
  const std::string digit = std::to_string(ClassDigit);
  if (number.empty() || number[0] != digit[0]) return std::string(kFirstDigitMustBe) + digit;
  const std::string lower = Level <= 1 ? digit : std::string(SummAcct);
  // The upper bound: the next account one level up after the lower bound; an
  // account of the next class ends the class, none leaves the class open.
  std::string upper = "A";
  for (const TChartAccount& account : Chart) {
    if (account.Level == Level - 1 && account.AcctNo > lower) {
      upper = ufAccountClass(account.AcctNo) == ClassDigit ? account.AcctNo
                                                           : std::to_string(ClassDigit + 1);
      break;
    }
  }
  if (!(number > lower && number < upper)) return std::string(kOutOfRange);
  // The account that would follow the new number must not be a deeper one:
  // the new account would take over another branch's sub-accounts.
  for (const TChartAccount& account : Chart) {
    // The first number not below the new one is its follower. A level 2 account 1105 is refused
    // when level 3 account 1110 comes next, as 1110 would then fall under it.
    if (account.AcctNo >= number) {
      if (account.Level > Level) return std::string(kFollowedByLowerLevel);
      break;
    }
  }
  return {};
}

std::string ufAccountNoInvalid(const TChart& Chart, std::string_view AcctNo,
                               std::string_view GlChartId) {
  const std::string number = Trim(AcctNo);
  // An empty number passes only while the chart has no accounts.
  if (number.empty()) return Chart.empty() ? std::string() : std::string(kAccountNoEmpty);
  for (const TChartAccount& account : Chart) {
    if (SameText(account.AcctNo, number) && account.GlChartId != GlChartId) {
      return std::string(kDuplicatedNo);
    }
  }
  return {};
}

// Sub-accounts store this number in SummAcct, and saving the account does not rewrite theirs, so a
// new number would cut them off.
std::string ufRenumberRefusal(const TChart& Chart, const TChartAccount& Account,
                              std::string_view NewNo) {
  if (Account.Summary && Trim(NewNo) != Account.AcctNo && ufHasSubAccounts(Chart, Account.AcctNo)) {
    return std::string(kRenumberWithSubAccounts);
  }
  return {};
}

std::string ufTypeChangeRefusal(const TChart& Chart, const TChartAccount& Account, bool ToSummary,
                                const TAccountLines& Lines) {
  if (ToSummary == Account.Summary) return {};
  if (!ToSummary) {
    return ufHasSubAccounts(Chart, Account.AcctNo) ? std::string(kTypeChangeWithSubAccounts)
                                                   : std::string();
  }
  // A balance implies lines, so it is tested first to give the more precise message.
  if (Lines.NonZeroBalance) return std::string(kTypeChangeWithBalance);
  if (Lines.HasLines) return std::string(kTypeChangeWithLines);
  return {};
}

}  // namespace norvik
