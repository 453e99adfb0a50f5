/*
 * Folds source rows into one row of twelve monthly sums per key, then writes those rows to a work
 * table. ufFoldYearlyPivot walks the source and yields the rows, which upWriteYearlyPivot stores
 * and ufYearlyTotals adds up. Both the writer and ufYearlyValueFields build field names from the
 * same month words and the same definition, so a table made from the one fits the other. The
 * remaining functions express the year as a dataset filter, an SQL date range and a printed label.
 */
#include "reports/analysis/yearly_pivot.h"

#include <algorithm>
#include <map>

#include "common/date_text.h"
#include "common/table_utils.h"
#include "engine/query/dataset/tessel_table.h"
#include "platform/core/conversions.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "reports/analysis/gross_profit.h"
#include "reports/analysis/analysis_sums.h"
#include "reports/common/work_tables.h"

namespace norvik {

namespace {

constexpr int kYearlyHalf = 6;
constexpr int kTaiwaneseEraStart = 1911;

// Sums six months from the zero-based index From: 0 covers January to June (0 to 5), 6 covers July
// to December (6 to 11). From must not exceed 6, or the index runs past the array.
template <class T>
T YearlyHalf(const std::array<T, kYearlyMonths>& Months, int From) {
  T sum{};
  for (int m = From; m < From + kYearlyHalf; ++m) sum += Months[static_cast<std::size_t>(m)];
  return sum;
}

// The source's fields of a definition, looked up once for the whole walk.
struct TYearlySource {
  TField* Key;
  TField* Amount;
  TField* Month;
  TField* Year;
  TField* Qty = nullptr;
  TField* Cost = nullptr;  // Unit_Cost or Total_Cost
  std::vector<TField*> Labels;

  TYearlySource(TDataSet& Source, const TYearlyPivotDef& Def)
      : Key(Source.FieldByName(Def.KeyField)),
        Amount(Source.FieldByName(Def.AmountField)),
        Month(Source.FieldByName(Def.MonthField)),
        Year(Source.FieldByName(Def.YearField)) {
    // A line's cost needs Qty even when the report has no quantity columns. Qty and Cost stay null
    // where the definition has no use for them, so readers test the pointer or the same condition
    // first.
    if (Def.Quantity || Def.Profit == TYearlyProfit::LineCost) Qty = Source.FieldByName("Qty");
    if (Def.Profit == TYearlyProfit::LineCost) Cost = Source.FieldByName("Unit_Cost");
    if (Def.Profit == TYearlyProfit::HeaderCost) Cost = Source.FieldByName("Total_Cost");
    for (const auto& label : Def.Labels) Labels.push_back(Source.FieldByName(label.first));
  }
};

}  // namespace

// These words are the first halves of work-table field names, so their uneven lengths (Sep, but
// August) matter: changing one changes the fields that are created and looked up.
const std::array<std::string, kYearlyMonths>& ufYearlyMonthWords() {
  static const std::array<std::string, kYearlyMonths> words = {"Jan",  "Feb",    "March", "April",
                                                               "May",  "June",   "July",  "August",
                                                               "Sep",  "October", "November", "December"};
  return words;
}

Currency TYearlySums::FirstHalfAmount() const { return YearlyHalf(Amount, 0); }
Currency TYearlySums::SecondHalfAmount() const { return YearlyHalf(Amount, kYearlyHalf); }
Currency TYearlySums::FirstHalfProfit() const { return YearlyHalf(Profit, 0); }
Currency TYearlySums::SecondHalfProfit() const { return YearlyHalf(Profit, kYearlyHalf); }
double TYearlySums::FirstHalfQty() const { return YearlyHalf(Qty, 0); }
double TYearlySums::SecondHalfQty() const { return YearlyHalf(Qty, kYearlyHalf); }

TYearlySums& TYearlySums::operator+=(const TYearlySums& Other) {
  for (std::size_t m = 0; m < kYearlyMonths; ++m) {
    Amount[m] += Other.Amount[m];
    Profit[m] += Other.Profit[m];
    Qty[m] += Other.Qty[m];
  }
  return *this;
}

// For example, 10.00 less 2 at a unit cost of 1.23456: the product 2.46912 becomes 2.4691, and the
// profit is 7.5309.
Currency ufYearlyLineProfit(Currency ExtPrice, double UnitCost, double Qty) {
  return ExtPrice - ufCostToCurrency(UnitCost * Qty);
}

std::vector<TYearlyPivotRow> ufFoldYearlyPivot(TDataSet& Source, const TYearlyPivotDef& Def, int Year) {
  TKeyFold<std::string, TYearlyPivotRow> fold;
  Source.First();
  if (Source.Eof()) return {};
  const TYearlySource fields(Source, Def);
  // A key's labels are those of its last row. A memo label (an item's
  // description) is read from the memo file, so with one the last row of each
  // key is remembered and its labels are read once at the end, instead of on
  // every row of the key.
  const bool labelsLater =
      std::any_of(fields.Labels.begin(), fields.Labels.end(), [](const TField* F) { return F->IsBlob(); });
  // Each row overwrites its key's bookmark, so the last one read remains. The map stays empty when
  // the labels are read during the walk.
  std::map<std::string, TBookmark> lastRows;
  for (; !Source.Eof(); Source.Next()) {
    if (Year != 0 && fields.Year->AsInteger() != Year) continue;
    const std::string key = fields.Key->AsString();
    // The entry is made before the month is checked, so a key whose months are all out of range
    // still gets a row, with labels and zero sums. A row skipped for its year makes no entry.
    TYearlyPivotRow& row = fold.At(key);
    if (labelsLater) {
      lastRows[key] = Source.GetBookmark();
    } else {
      row.Labels.clear();
      for (TField* label : fields.Labels) row.Labels.push_back(label->AsString());
    }
    const int month = fields.Month->AsInteger();
    if (month < 1 || month > kYearlyMonths) continue;
    const auto m = static_cast<std::size_t>(month - 1);
    const Currency amount = fields.Amount->AsCurrency();
    row.Sums.Amount[m] += amount;
    const double qty = fields.Qty != nullptr ? fields.Qty->AsFloat() : 0;
    if (Def.Quantity) row.Sums.Qty[m] += qty;
    // Amount and cost are combined row by row, so the rounding of a line's cost happens once per
    // line and not on the key's sum.
    if (Def.Profit == TYearlyProfit::LineCost) {
      row.Sums.Profit[m] += ufYearlyLineProfit(amount, fields.Cost->AsFloat(), qty);
    } else if (Def.Profit == TYearlyProfit::HeaderCost) {
      row.Sums.Profit[m] += amount - fields.Cost->AsCurrency();
    }
  }
  // This visits the keys in sorted order, but each already has its entry in the fold, so the order
  // of first meeting is kept for the result.
  for (const auto& [key, mark] : lastRows) {
    Source.GotoBookmark(mark);
    TYearlyPivotRow& row = fold.At(key);
    row.Labels.clear();
    for (TField* label : fields.Labels) row.Labels.push_back(label->AsString());
  }
  if (!lastRows.empty()) {
    // Leave the source after its last row, where the walk left it.
    Source.Last();
    Source.Next();
  }
  std::vector<TYearlyPivotRow> rows;
  rows.reserve(fold.Size());
  // The fold holds the key beside the row, so Key is filled in only on the copy.
  for (const auto& [key, row] : fold.Rows()) {
    rows.push_back(row);
    rows.back().Key = key;
  }
  return rows;
}

// The field lists are looked up once and share the month index of the sums. The profit and
// quantity lists stay empty when the definition lacks them, so every access is guarded by the same
// flag that filled them.
void upWriteYearlyPivot(TTesselTable& Work, const TYearlyPivotDef& Def, const std::vector<TYearlyPivotRow>& Rows) {
  // Field objects by position of ufYearlyValueFields: per month, then halves.
  const bool profit = Def.Profit != TYearlyProfit::None;
  const auto& words = ufYearlyMonthWords();
  std::vector<TField*> amounts, profits, qtys;
  auto field = [&](const std::string& Name) { return Work.FieldByName(Name); };
  for (const std::string& word : words) {
    amounts.push_back(field(word + "Amt"));
    if (profit) profits.push_back(field(word + "GP"));
    if (Def.Quantity) qtys.push_back(field(word + "Qty"));
  }
  std::vector<TField*> labels;
  for (const auto& label : Def.Labels) labels.push_back(field(label.second));
  // The rows go in as one transaction: a post outside one is committed and
  // flushed to disk on its own, several flushes per row.
  upRunInTransaction(*Work.Database(), [&] {
    for (const TYearlyPivotRow& row : Rows) {
      Work.Append();
      // The shorter of the two lists sets the limit, so a row with fewer labels than the
      // definition leaves the remaining label fields unset.
      for (std::size_t i = 0; i < labels.size() && i < row.Labels.size(); ++i) {
        labels[i]->SetAsString(row.Labels[i]);
      }
      for (std::size_t m = 0; m < kYearlyMonths; ++m) {
        amounts[m]->SetAsCurrency(row.Sums.Amount[m]);
        if (profit) profits[m]->SetAsCurrency(row.Sums.Profit[m]);
        if (Def.Quantity) qtys[m]->SetAsFloat(row.Sums.Qty[m]);
      }
      field("FirstHalfAmt")->SetAsCurrency(row.Sums.FirstHalfAmount());
      field("SecondHalfAmt")->SetAsCurrency(row.Sums.SecondHalfAmount());
      if (profit) {
        field("FirstHalfGP")->SetAsCurrency(row.Sums.FirstHalfProfit());
        field("SecondHalfGP")->SetAsCurrency(row.Sums.SecondHalfProfit());
      }
      if (Def.Quantity) {
        field("FirstHalfQty")->SetAsFloat(row.Sums.FirstHalfQty());
        field("SecondHalfQty")->SetAsFloat(row.Sums.SecondHalfQty());
      }
      Work.Post();
    }
  });
}

TYearlySums ufYearlyTotals(const std::vector<TYearlyPivotRow>& Rows) {
  TYearlySums totals;
  for (const TYearlyPivotRow& row : Rows) totals += row.Sums;
  return totals;
}

// The names must match those upWriteYearlyPivot looks up. Twelve months and two halves make 14
// words: an amounts-only definition gives 14 fields, one with profit and quantity 42.
std::vector<TWorkField> ufYearlyValueFields(const TYearlyPivotDef& Def) {
  const bool profit = Def.Profit != TYearlyProfit::None;
  std::vector<TWorkField> fields;
  auto add = [&](const std::string& Word) {
    fields.push_back({Word + "Amt", ftCurrency, 0});
    if (profit) fields.push_back({Word + "GP", ftCurrency, 0});
    if (Def.Quantity) fields.push_back({Word + "Qty", ftFloat, 0});
  };
  for (const std::string& word : ufYearlyMonthWords()) add(word);
  add("FirstHalf");
  add("SecondHalf");
  return fields;
}

std::string ufYearlyFilter(int Year) { return "(dtmYear = " + std::to_string(Year) + ")"; }

// Both bounds are inclusive, and the parentheses let the condition be joined to others.
std::string ufYearlyDateRange(const TYearlyPivotDef& Def, int Year) {
  TDateTime first, last;
  // A year no date can hold keeps the year filter alone (it keeps no row).
  if (Def.DateField.empty() || !TryEncodeDate(Year, 1, 1, first) || !TryEncodeDate(Year, 12, 31, last)) return {};
  return "( " + Def.DateField + " >= " + QuotedStr(ufDateToSQL(first)) + " and " + Def.DateField +
         " <= " + QuotedStr(ufDateToSQL(last)) + " )";
}

// In the Taiwanese format 2024 becomes 113.
int ufYearLabel(int Year, TDateFormat Format) { return Format == dfTaiwan ? Year - kTaiwaneseEraStart : Year; }

}  // namespace norvik
