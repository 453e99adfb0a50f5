#pragma once

// Profit and loss by item type, straight from the documents: sales by item
// type from the invoice lines (every transaction type; credit memo lines are
// stored negative, so they lower sales; item type "B" is left out), the cost
// of goods sold of those lines, the gross profit, the expense lines of bills
// one by one and the net income, each with its share of sales, in the
// windows of an as-of date D:
//   - "ProfitandLoss": month to date (D's month, up to D's day);
//   - "ProfitLossYTD": month to date beside year to date (D's year up to D);
//   - "YearlyProfitLoss": year to date beside the whole previous year.
// The work table's rows sort by group ("FirstIndex": 1 sales, 2 cost of
// goods sold, 3 gross profit, 4 expenses) and key ("Indexing").

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"
#include "platform/core/currency.h"
#include "platform/core/date_time.h"
#include "reports/common/work_tables.h"

namespace norvik {

class TDataSet;
class TTesselTable;

enum class TItemTypeMember { ProfitandLoss, ProfitLossYTD, YearlyProfitLoss };

inline constexpr const char* kProfitandLossKey = "ProfitandLoss";
inline constexpr const char* kProfitLossYTDKey = "ProfitLossYTD";
inline constexpr const char* kYearlyProfitLossKey = "YearlyProfitLoss";

const char* ufItemTypeKey(TItemTypeMember Member);

// The invoice-line query and the expense-line query of the member.
std::vector<std::string> ufItemTypeInvoiceSQL(TItemTypeMember Member);
std::vector<std::string> ufItemTypeExpenseSQL(TItemTypeMember Member);

// One amount column: its currency field and its percent field. Column 0
// prints left of column 1.
struct TItemTypeColumn {
  std::string Amount;
  std::string Percent;
};
std::vector<TItemTypeColumn> ufItemTypeColumns(TItemTypeMember Member);
// "IncomeExpense" (month-to-date member) or "In-Cost-Ex".
std::string ufItemTypeGroupField(TItemTypeMember Member);
TWorkTableDef ufItemTypeTableDef(TItemTypeMember Member);

// Whether a document dated Day falls into the column's window of D.
bool ufInItemTypeWindow(TItemTypeMember Member, int Column, TDateTime Day, TDateTime AsOf);

// Row caption and key of an item type: "I" Inventory "0000", "N"
// Non-inventory "0001", "S" Service "0002", any other Others "0003".
struct TItemTypeRowKey {
  std::string Caption;
  std::string Indexing;
};
TItemTypeRowKey ufItemTypeRowKey(std::string_view PartType);

// Per column: sales, cost of goods sold and expense totals.
struct TItemTypeFigures {
  std::vector<Currency> Sales;
  std::vector<Currency> Cost;
  std::vector<Currency> Expense;
  bool SalesRows = false;

  // Sales less cost of goods (0 without a sales row).
  Currency GrossProfit(int Column) const;
  Currency NetIncome(int Column) const { return GrossProfit(Column) - Expense.at(Column); }
  // Amount ÷ the column's sales × 100, 0 without sales.
  double Percent(Currency Amount, int Column) const;
};

struct TItemTypeSources {
  TDataSet& Invodt;  // the invoice-line query
  TDataSet& Expedt;  // the expense-line query
  TTesselTable& Work;
};

// Fills the open, empty work table (steps 1 to 4) in one transaction; the
// figures of steps 1, 2 and 5. Translate gives the captions in the
// program's language.
TItemTypeFigures ParseItemTypeTable(const TItemTypeSources& Sources, TItemTypeMember Member, TDateTime AsOf,
                                    const std::function<std::string(std::string_view)>& Translate);

// The window line under the title, by the company date format.
std::string ufItemTypeDateText(TItemTypeMember Member, TDateTime AsOf, TDateFormat Format,
                               const std::function<std::string(std::string_view)>& Translate);
// D's month name in English (the caller translates it).
std::string ufMonthName(TDateTime Date);

}  // namespace norvik
