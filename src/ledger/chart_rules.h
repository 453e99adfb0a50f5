#pragma once

// Rules of the chart of accounts over the chart in account-number order:
// classes, the summary/detail hierarchy, the number-range checks of a new or
// renumbered account and the guards of type changes. The messages are the
// chart form's own English texts; the form translates them.
//
// Hierarchy: in number order, the sub-accounts of a summary account are the
// accounts that follow it with a deeper level, up to the next account whose
// level is the same or higher.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace norvik {

// One GLCHART.DB row as the rules see it.
struct TChartAccount {
  std::string GlChartId;
  std::string AcctNo;
  std::string AcctName;
  std::string AcctType;
  int Level = 1;         // ACCT_LEVE
  bool Summary = false;  // ACCT_FLAG "S"; "D" detail
  std::string SummAcct;  // the summary account one level up
  bool DebitNatured = true;
};

// The chart in ACCT_NO order (as text).
using TChart = std::vector<TChartAccount>;

inline constexpr std::string_view kFirstDigitMustBe = "First digit must be ";
inline constexpr std::string_view kOutOfRange = "Account No. out of range, Please input again!";
inline constexpr std::string_view kFollowedByLowerLevel =
    "New account cannot followed by a lower level account!";
inline constexpr std::string_view kAccountNoEmpty = "Account No. can not be empty!";
inline constexpr std::string_view kDuplicatedNo = "Duplicated no., Please enter an unique no.!";
inline constexpr std::string_view kRenumberWithSubAccounts =
    "Can not change account No., because detail account exist!";
inline constexpr std::string_view kTypeChangeWithSubAccounts =
    "Can not change account type, because detail account exist";
inline constexpr std::string_view kTypeChangeWithBalance =
    "Can not change account type, because balance not equal to 0";
// An account with journal lines keeps them: it never becomes a summary account.
inline constexpr std::string_view kTypeChangeWithLines =
    "Can not change account type, because journal entry record exist";
inline constexpr std::string_view kSelectSummaryAccount = "Please select a summary account!";

// The class digit 1..9 of an account number (its first character after
// leading blanks); 0 when it is none.
int ufAccountClass(std::string_view AcctNo);
// The caption of a class tab: 1 "Assets" ... 9 "Income Tax"; empty otherwise.
std::string_view ufAccountClassCaption(int ClassDigit);
// The navigator's filter of a class: "(ACCT_NO >= 'd') and (ACCT_NO < 'd+1')",
// for class 9 "(ACCT_NO >= '9' )".
std::string ufAccountClassFilter(int ClassDigit);
// The number without its trailing "0" and "." characters ("1100" -> "11"):
// the number proposed for a new sub-account.
std::string ufTrimTrailingZeros(std::string_view AcctNo);
// The navigator's text: two blanks per level above 1, number, blank, name.
std::string ufAcctNoName(const TChartAccount& Account);

// The position of AcctNo in Chart; npos when absent.
std::size_t ufFindAccount(const TChart& Chart, std::string_view AcctNo);
// The last sub-account of the account at Index: the account just before the
// next account of level at most its level, or the chart's last account; the
// account itself when none follows it deeper.
std::size_t ufLastSubAccount(const TChart& Chart, std::size_t Index);
// True when the account after AcctNo in number order has a deeper level.
bool ufHasSubAccounts(const TChart& Chart, std::string_view AcctNo);

// A new account under Summary: number proposed as the summary's without
// trailing zeros, level one deeper, the summary's nature and class caption.
TChartAccount ufNewSubAccount(const TChartAccount& Summary);

// The number check of an account of Level under SummAcct (a level-1 account
// has none) on the class tab ClassDigit: empty when AcctNo is valid, else the
// message. Chart is the chart without the account's own pending change.
std::string ufValidAccountNo(const TChart& Chart, std::string_view AcctNo, int Level,
                             std::string_view SummAcct, int ClassDigit);
// Empty number while the chart holds accounts, or a number (ignoring case)
// of an account other than GlChartId: the message; empty otherwise.
std::string ufAccountNoInvalid(const TChart& Chart, std::string_view AcctNo,
                               std::string_view GlChartId);
// Renumbering a summary account that has sub-accounts: the message; empty otherwise.
std::string ufRenumberRefusal(const TChart& Chart, const TChartAccount& Account,
                              std::string_view NewNo);

// The facts about an account's journal lines that decide a type change.
struct TAccountLines {
  bool HasLines = false;   // any line other than an empty "BB" line, current or history
  bool NonZeroBalance = false;
};
// Turning Account into a summary account (ToSummary) or a detail account:
// the refusal message, empty when allowed.
std::string ufTypeChangeRefusal(const TChart& Chart, const TChartAccount& Account, bool ToSummary,
                                const TAccountLines& Lines);

}  // namespace norvik
