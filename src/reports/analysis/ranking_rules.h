#pragma once

// The rankings' figures, without Qt. Every ranking report (and graph) folds
// its source rows per key into a work table, reads that table through a
// ranking index and prints its first N rows:
//   - the fold: one entry per key whatever the order of the source rows, in
//     the order the keys were first met (the user's sort order therefore
//     only decides the order in which rows are written, and so the tie order);
//     a key whose rows were all passed over gets no entry;
//   - the fills of the gross-profit, partner, item-sales and stock rankings;
//   - the run of a printed ranking: N, the rank counter and the sums of the
//     printed rows;
//   - the tie rule of the engine's ranking indexes as an explicit order, for
//     readers that rank rows without a work table: a descending index lists
//     equal values last-written first, an ascending one with the key second
//     lists equal values by ascending key.
// The fills read their source from its first row and append to a work table
// that is open and empty; an engine error ends the fill and passes on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/currency.h"
#include "reports/analysis/analysis_sums.h"
#include "reports/analysis/gross_profit.h"

namespace norvik {

class TDataSet;

// ---- The fold per key -----------------------------------------------------------------------

// The sums of one key.
struct TRankSums {
  Currency Amount;  // sold, received, sales value
  Currency Return;  // returned
  double Cost = 0;
  double Qty = 0;
};

struct TRankedKey {
  std::string Key;
  // The copied fields of the key's last counted row, in the order asked.
  std::vector<std::string> Texts;
  TRankSums Sums;
};

struct TRankingFold {
  std::string KeyField;
  std::vector<std::string> Copies;
  // Adds the current source row to its key's sums; false when the row does
  // not count (it then adds nothing and copies nothing).
  std::function<bool(TDataSet& Source, TRankSums& Sums)> Add;
};

// One entry per key of Source with at least one counted row, in the order
// the keys were first met.
std::vector<TRankedKey> ufFoldRanking(TDataSet& Source, const TRankingFold& Def);

// ---- The fills ------------------------------------------------------------------------------

// The gross-profit rankings. Headers: SubTotal and Total_Cost of the
// invoices and credit memos (codes 4 and 2) only. Lines: Ext_Price and
// Qty x Unit_Cost of every line.
enum class TGrossRankSource : std::uint8_t { Headers, Lines };

struct TGrossProfitRankingFill {
  std::string KeyField;      // "Cust_ID"
  std::string WorkKeyField;  // "CUST_ID"
  // Fields copied from the key's last counted row: (source, work).
  std::vector<std::pair<std::string, std::string>> Copies;
  TGrossRankSource Source = TGrossRankSource::Headers;
  TZeroShare ZeroTotal = TZeroShare::Zero;
};

// One row per key: SALES_AMOUNT, COST (the plain float sum), GROSS_PROFIT
// (sales - cost in money), MARGIN and PERCENT (share of the total gross profit).
void upFillGrossProfitRanking(TDataSet& Source, TDataSet& Work, const TGrossProfitRankingFill& Def);

// The sales and receiving rankings: sold (or received) and returned sums by
// the side's codes, actual = sold + returned as stored, PERCENT the share of
// the grand total of actual (empty when that total is zero).
struct TPartnerRankingFill {
  TClassifier Side = TClassifier::Sales;
  std::string KeyField;  // "Cust_ID"
  std::vector<std::pair<std::string, std::string>> Copies;
  std::string WorkKeyField;  // "CUST_ID"
  std::string AmountField;   // "SALES_AMOUNT"
  std::string ReturnField;   // "SALES_RETURN"
  std::string ActualField;   // "ACTUAL_REVENUE"
};

void upFillPartnerRanking(TDataSet& Source, TDataSet& Work, const TPartnerRankingFill& Def);

// The top and bottom sales by item: one row per Part_No with Qty_Sold (the
// sum of Qty), Value (the sum of Ext_Price), whatever the document type, and
// the description of the item's last line.
void upFillItemSales(TDataSet& Source, TDataSet& Work);

// The top items by stock. A warehouse row counts when it is an inventory
// item ("I"), not an assembly and has an item number.
bool ufIsRankedStockRow(std::string_view PartType, std::string_view Assembly, std::string_view PartNo);

// How a warehouse line's value is kept: money rounded to the report
// decimals, or the plain float product.
enum class TStockValue : std::uint8_t { RoundedMoney, Float };

// One warehouse line per counted source row (Part_No, Part_Desc,
// Qty_Onhand, WH_No, WH_Desc, Unit_Cost) with Value = Qty_Onhand x
// Unit_Cost, then one item total per item in item-number order with
// Qty_OnhandAll and ValueAll.
void upFillStockRanking(TDataSet& Source, TDataSet& Lines, TDataSet& Totals, TStockValue Value);

// ---- The printed ranking --------------------------------------------------------------------

// N, the rank counter and the sums of the printed rows of one generation.
class TRankingRun {
 public:
  // A new generation: counter and sums at zero.
  void Start(int N);
  int N() const { return n_; }
  int Printed() const { return printed_; }
  // Whether the next row still prints (the counter is below N).
  bool Prints() const { return printed_ < n_; }
  // Counts a printed row; its rank (1 for the first).
  int Rank() { return ++printed_; }

  void AddMoney(const std::string& Field, Currency Value) { money_[Field] += Value; }
  void AddFloat(const std::string& Field, double Value) { floats_[Field] += Value; }
  Currency Money(const std::string& Field) const;
  double Float(const std::string& Field) const;

 private:
  int n_ = 0;
  int printed_ = 0;
  std::map<std::string, Currency> money_;
  std::map<std::string, double> floats_;
};

// ---- The tie rule ---------------------------------------------------------------------------

enum class TRankDirection : std::uint8_t { Top, Bottom };

// The positions of Values (in the order written) as a ranking index lists
// them. Top: descending values, equal values last-written first. Bottom:
// ascending values, equal values by ascending Keys.
std::vector<std::size_t> ufRankingOrder(const std::vector<double>& Values, const std::vector<std::string>& Keys,
                                        TRankDirection Direction);

}  // namespace norvik
