#pragma once

// The fiscal year-end close. It closes the year that ended the day before the
// current fiscal year began: every journal line dated before that day moves
// into the history (JOURHIDT.DB; the old "BB" lines too on the first close,
// later they are replaced), each balance-sheet account (number below "4")
// gets one "BB" line of the beginning-balance journal "000000", numbered
// "B000000000" and dated the year's last day, holding its balance, the
// income and expense accounts close into the retained-earnings account's
// "BB" line, the headers of the moved journals move into JOURHIHD.DB, and
// GLCutOffDate and LastYearEndCloseDate become the new year's first day.
//
// The whole close is one transaction under the company run lock. Before it
// commits it verifies that no line was lost or doubled (the debits and
// credits of every account over current and history lines, the closing "BB"
// lines aside, are what they were) and that every account's current balance
// is what it was, the closed year's income and expenses having moved into
// retained earnings. Any error, of a step or of the verification, rolls the
// whole close back; only then are the cut-off dates moved. Amounts are money.

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/core/date_time.h"

namespace norvik {

// The first day of the fiscal year to open and the last day of the one to close.
struct TYearEndDates {
  TDateTime Start = 0;
  TDateTime End = 0;
};

// The dates for Today: the first day of StartingMonth in Today's year, or in
// the year before when Today's month is earlier.
TYearEndDates ufYearEndDates(TDateTime Today, int StartingMonth);

// The refusal of a close on Today, before anything is asked; empty when it
// may go: the starting month not set up, the year already closed (the start
// date not after "LastYearEndCloseDate", compared as day numbers), the
// retained-earnings account missing from the chart. Translate: the
// program's translation (identity when unset).
std::string ufYearEndRefusal(TDateTime Today,
                             const std::function<std::string(const std::string&)>& Translate = {});

struct TYearEndHooks {
  std::function<std::string(const std::string&)> Translate;
  // The translated text of the "BB" lines and header.
  std::string BeginningBalanceText{"Beginning Balance"};
  // Called after each step inside the transaction with its name; what it
  // raises fails the close (tests inject failures with it).
  std::function<void(const std::string& Step)> AfterStep;
};

struct TYearEndResult {
  TYearEndDates Dates;
  int LinesMoved = 0;
  int HeadersMoved = 0;
  int BalanceLines = 0;  // "BB" lines written or updated
};

class EYearEndRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs the close (see above). Raises EYearEndRefused for a refusal,
// ECompanyRunLocked when another run holds the company, and any other error
// after rolling everything back.
TYearEndResult ufRunYearEndClose(TDateTime Today, const TYearEndHooks& Hooks = {});

// Messages of the close.
inline constexpr const char* kYearEndMonthNotSetUp =
    "Fiscal Year Starting Month did not setup correctly, please set it up in the SETUP form!";
inline constexpr const char* kYearEndAlreadyClosed = "You have already run year end close as of";
inline constexpr const char* kYearEndNoRetainedEarnings =
    "Retained Earnings Account in Chart of Accounts does not exist, please set it up in the SETUP form!";
inline constexpr const char* kYearEndBackupQuestion =
    "Please make a backup data before closing fiscal year! Do you want to make a backup now?";
inline constexpr const char* kYearEndDefaultWarning = "Do you want to close the fiscal year now?";
inline constexpr const char* kYearEndProcessing = "Processing Fiscal Year End Close!";
inline constexpr const char* kYearEndFailed =
    "Year end closing process failed, nothing was changed.";
inline constexpr const char* kYearEndCompleted = "Year end closing process completed!";
inline constexpr const char* kYearEndUnbalanced = "The trial balance would change: ";

}  // namespace norvik
