#pragma once

// The twelve-month pivot that the yearly sales and receiving reports and
// graphs share, without Qt. A source row (one document line or header of
// the chosen year) adds its amount, and where the report has them its gross
// profit and quantity, to the calendar month of its document date; a month
// outside 1..12 adds nothing. Rows are summed per key whatever order the
// source has: the user's order field only decides the order of the printed
// rows (the order in which keys are first met), it never splits a key. The
// half-year values are January to June and July to December; there is no
// whole-year figure.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/locale.h"
#include "platform/core/currency.h"

namespace norvik {

class TDataSet;
class TTesselTable;
struct TWorkField;

inline constexpr int kYearlyMonths = 12;

// The month words of the work-table fields: "Jan" ... "December", so that
// "Jan" + "Amt" is JanAmt and "Sep" + "GP" is SepGP.
const std::array<std::string, kYearlyMonths>& ufYearlyMonthWords();

// How a row's gross profit is made.
enum class TYearlyProfit : std::uint8_t {
  None,        // receiving: amounts only
  LineCost,    // Ext_Price - Unit_Cost x Qty, on ten-thousandths
  HeaderCost,  // Subtotal - Total_Cost
};

struct TYearlyPivotDef {
  std::string KeyField;     // the source's key: "Part_No", "Cust_ID"
  std::string AmountField;  // "Ext_Price", "Subtotal"
  TYearlyProfit Profit = TYearlyProfit::None;
  bool Quantity = false;    // the line reports' Qty columns
  // Label fields copied from the key's last row read: (source, work).
  std::vector<std::pair<std::string, std::string>> Labels;
  std::string MonthField = "dtmMonth";
  std::string YearField = "dtmYear";
  // The document date as the source's SQL names it ("invohd.invo_date"), so
  // that the year can be a range in its WHERE; empty when there is none.
  std::string DateField;
};

struct TYearlySums {
  std::array<Currency, kYearlyMonths> Amount{};
  std::array<Currency, kYearlyMonths> Profit{};
  std::array<double, kYearlyMonths> Qty{};

  Currency FirstHalfAmount() const;
  Currency SecondHalfAmount() const;
  Currency FirstHalfProfit() const;
  Currency SecondHalfProfit() const;
  double FirstHalfQty() const;
  double SecondHalfQty() const;
  TYearlySums& operator+=(const TYearlySums& Other);
  bool operator==(const TYearlySums&) const = default;
};

struct TYearlyPivotRow {
  std::string Key;
  std::vector<std::string> Labels;  // in the order of the definition's Labels
  TYearlySums Sums;
};

// A line's gross profit: Ext_Price - Unit_Cost x Qty, the product rounded to
// the nearest ten-thousandth.
Currency ufYearlyLineProfit(Currency ExtPrice, double UnitCost, double Qty);

// Walks Source from its first row: one row per key, in the order the keys are
// first met. Year 0 takes every row (the source's filter chose the year);
// another year skips the rows whose year field differs.
std::vector<TYearlyPivotRow> ufFoldYearlyPivot(TDataSet& Source, const TYearlyPivotDef& Def, int Year = 0);

// Appends one Work row per pivot row: the labels, <Month>Amt, <Month>GP and
// <Month>Qty as the definition has them, and the half-year fields
// FirstHalfAmt ... SecondHalfQty. All rows or none: in one transaction of
// Work's database, or inside the caller's when one is active.
void upWriteYearlyPivot(TTesselTable& Work, const TYearlyPivotDef& Def, const std::vector<TYearlyPivotRow>& Rows);

// The column sums of every row: the summary band, and a graph's joint totals.
TYearlySums ufYearlyTotals(const std::vector<TYearlyPivotRow>& Rows);

// The value fields of a pivot's work table, in the design's order (months,
// then the half-years; per month amount, then gross profit, then quantity in
// the line reports, amount and gross profit in the header reports).
std::vector<TWorkField> ufYearlyValueFields(const TYearlyPivotDef& Def);

// The dataset filter that keeps the rows of Year.
std::string ufYearlyFilter(int Year);

// The SQL condition that keeps the source rows of Year by the definition's
// document date, from 1 January to 31 December: the same rows as the year
// filter, chosen while the statement reads its tables instead of after it
// built (and sorted) the rows of every year. Empty without a DateField.
std::string ufYearlyDateRange(const TYearlyPivotDef& Def, int Year);

// The year as the year label prints it: the Taiwanese date format counts
// from 1911, every other format shows the calendar year.
int ufYearLabel(int Year, TDateFormat Format);

}  // namespace norvik
