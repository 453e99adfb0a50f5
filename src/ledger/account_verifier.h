#pragma once

// The posting error log and the verification of the posting accounts.
//
// The error log is the company's ErrorLog.DB (in the company folder, so that
// the runs of two companies never share one): emptied at the start of every
// posting run, one row per problem, keyed by module, field name and value so
// that the same problem is told once. Before a run posts anything, every
// account it may book to is looked up in the detail chart: the default
// posting accounts of the settings, the customers' and vendors' own accounts
// and the accounts of every inventory category.

#include <memory>
#include <string>
#include <vector>

namespace norvik {

class TCTable;
class TComponent;

// One row of the error log.
struct TPostingError {
  std::string Module;
  std::string FieldName;
  std::string Value;
  std::string Message;
  std::string TransactionNo;
  bool operator==(const TPostingError&) const = default;
};

inline constexpr const char* kMsgAccountEmpty = "This account is empty.";
inline constexpr const char* kMsgAccountInvalid = "This account is invalid.";
inline constexpr const char* kMsgItemMissing = "This item is not exist in the Inventory table.";
inline constexpr const char* kMsgCategoryMissing = "This item is not exist in the Category table.";
inline constexpr const char* kMsgNotDetailAccount = "This item is not a Detail Account.";
inline constexpr const char* kMsgNotBalanced = "Credit amount not equal Debit amount.";
inline constexpr const char* kMsgNoGovernmentNo = "This document has no government invoice number.";
inline constexpr const char* kMsgNoPeriodCost = "This item has no cost for the period.";

// The company's error log, ErrorLog.DB of "Norvikdbase".
class TPostingErrorLog {
 public:
  TPostingErrorLog();
  ~TPostingErrorLog();
  TPostingErrorLog(const TPostingErrorLog&) = delete;
  TPostingErrorLog& operator=(const TPostingErrorLog&) = delete;

  // Deletes every row.
  void Empty();
  // Closes the log's table. An open table takes part in every transaction of
  // the company database; a run that rarely writes a row closes it after
  // emptying it, and each later Write opens it for its row and closes it again.
  void Close();
  // Adds the row unless one has its module, field name and value; counts
  // every call, so a run knows that it met a problem.
  void Write(const TPostingError& Error);
  int Calls() const { return calls_; }
  // The rows in key order.
  std::vector<TPostingError> Rows();

 private:
  void Open();
  void AppendRow(const TPostingError& Error);
  std::unique_ptr<TComponent> owner_;
  TCTable* table_ = nullptr;
  int calls_ = 0;
  // Set by Close: Write closes the table again after its row.
  bool closed_ = false;
};

// The detail accounts of the company's chart, read once.
class TDetailChart {
 public:
  TDetailChart();
  ~TDetailChart();
  TDetailChart(const TDetailChart&) = delete;
  TDetailChart& operator=(const TDetailChart&) = delete;
  // True when AcctNo is a detail account of the chart.
  bool Has(const std::string& AcctNo);

 private:
  std::unique_ptr<TComponent> owner_;
  TCTable* chart_ = nullptr;
};

// Tests every posting account (settings under their conditions, customers',
// vendors' and categories' accounts) and writes a row per problem to Log;
// true when none was found.
bool ufVerifyPostingAccounts(TDetailChart& Chart, TPostingErrorLog& Log);

}  // namespace norvik
