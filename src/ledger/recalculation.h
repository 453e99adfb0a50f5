#pragma once

// The two runs that repair figures kept up to date by the forms as they save:
//   - the balances: every customer's and vendor's CURR_BAL and every sales
//     and purchase document's BALANCE and OLD_BAL, from the documents and
//     the receipts, payments and their applications; each document's lines
//     take the header's values of the fields they share;
//   - the on-hand quantities: every warehouse row of a stocked item from its
//     receiving and sales lines, adjustments and transfers (also of
//     assemblies, so a physical count of an assembly survives) and builds,
//     rounded to the quantity decimals.
// Each run holds the company run lock and writes everything in one
// transaction: a failure leaves every table as it was and raises.

#include <functional>
#include <string>

namespace norvik {

struct TRecalcHooks {
  // Text of the row being worked on, its position and the number of rows.
  std::function<void(const std::string& Text, int Position, int Max)> Progress;
  // Every text shown passes through it; identity when unset.
  std::function<std::string(const std::string& English)> Translate;
  // Called before each row written, with the table's name; what it raises
  // fails the run (tests inject failures with it).
  std::function<void(const std::string& TableName)> BeforeWrite;
};

struct TBalanceRecalcResult {
  int Customers = 0;
  int Vendors = 0;
  int Documents = 0;  // sales and purchase headers
  int Lines = 0;      // lines that took header values
};

// Recalculates the balances (see above). Raises ECompanyRunLocked when
// another run holds the company.
TBalanceRecalcResult ufRecalculateBalances(const TRecalcHooks& Hooks = {});

struct TOnHandRecalcResult {
  int Rows = 0;     // warehouse rows of stocked items
  int Changed = 0;  // of them, rows whose quantity changed
};

// Recalculates the on-hand quantities (see above). Raises ECompanyRunLocked
// when another run holds the company.
TOnHandRecalcResult ufRecalculateOnHand(const TRecalcHooks& Hooks = {});

// The questions and texts of the runs.
inline constexpr const char* kRecalcQuestion = "This may take several minutes.\nContinue?";
inline constexpr const char* kRecalcUpdating = "Updating";
inline constexpr const char* kRecalcBalanceDone = "Balances recalculated.";
inline constexpr const char* kRecalcOnHandDone = "On hand quantities recalculated.";
inline constexpr const char* kRecalcFailed = "The recalculation failed; nothing was changed.";

// What a finished run tells the user: its done text and what it went through.
// Translate gives the user's words for an English text (unset: English).
std::string ufRecalcDoneText(const TBalanceRecalcResult& Result,
                             const std::function<std::string(const std::string&)>& Translate = {});
std::string ufRecalcDoneText(const TOnHandRecalcResult& Result,
                             const std::function<std::string(const std::string&)>& Translate = {});

}  // namespace norvik
