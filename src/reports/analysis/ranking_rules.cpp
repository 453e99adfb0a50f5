/*
 * Sums source rows by key for the ranking reports, writes the sums to work tables and works out
 * the ranking order. Three fills share ufFoldRanking and differ in the callback that reads or
 * rejects a row and in the fields they write; the stock fill keeps its own map, since it writes
 * lines as well as totals. Rows of one key need not be neighbours in the source. Ordering is a
 * separate step that returns positions and moves no data.
 */
#include "reports/analysis/ranking_rules.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "common/text_helpers.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

constexpr double kRankHundred = 100;

std::string RkText(TDataSet& Source, const std::string& Field) { return Source.FieldByName(Field)->AsString(); }

// Keeps the order of Copies, so that text i of a folded row belongs to the work field of pair i.
std::vector<std::string> RkSourceFields(const std::vector<std::pair<std::string, std::string>>& Copies) {
  std::vector<std::string> fields;
  for (const auto& copy : Copies) fields.push_back(copy.first);
  return fields;
}

// Appends a work row with the key and the copied fields; Fill sets the rest.
void RkAppend(TDataSet& Work, const std::string& KeyField, const TRankedKey& Row,
              const std::vector<std::pair<std::string, std::string>>& Copies, const std::function<void()>& Fill) {
  Work.Append();
  Work.FieldByName(KeyField)->SetAsString(Row.Key);
  // Row.Texts needs at least as many entries as Copies, which holds when the fold was given the
  // source fields of the same list.
  for (std::size_t i = 0; i < Copies.size(); ++i) Work.FieldByName(Copies[i].second)->SetAsString(Row.Texts[i]);
  // Runs between Append and Post, so the fields it sets land in this row.
  Fill();
  Work.Post();
}

void RkSetShare(TDataSet& Work, Currency Value, Currency Total, TZeroShare Zero) {
  if (const std::optional<double> share = ufGrossShare(Value, Total, Zero)) {
    Work.FieldByName("PERCENT")->SetAsFloat(*share);
  }
}

}  // namespace

std::vector<TRankedKey> ufFoldRanking(TDataSet& Source, const TRankingFold& Def) {
  TKeyFold<std::string, TRankedKey> fold;
  for (Source.First(); !Source.Eof(); Source.Next()) {
    // Fresh for each row, so an Add callback sets only the figures it knows and the others add 0.
    TRankSums sums;
    // Rejected before the key is looked up, so a key with nothing but rejected rows gets no work
    // row.
    if (!Def.Add(Source, sums)) continue;
    TRankedKey& row = fold.At(RkText(Source, Def.KeyField));
    row.Sums.Amount += sums.Amount;
    row.Sums.Return += sums.Return;
    row.Sums.Cost += sums.Cost;
    row.Sums.Qty += sums.Qty;
    // The texts of the key's last accepted row win.
    row.Texts.clear();
    for (const std::string& field : Def.Copies) row.Texts.push_back(RkText(Source, field));
  }
  std::vector<TRankedKey> rows;
  rows.reserve(fold.Size());
  for (const auto& [key, value] : fold.Rows()) {
    rows.push_back(value);
    rows.back().Key = key;
  }
  return rows;
}

void upFillGrossProfitRanking(TDataSet& Source, TDataSet& Work, const TGrossProfitRankingFill& Def) {
  TRankingFold fold{Def.KeyField, RkSourceFields(Def.Copies), {}};
  if (Def.Source == TGrossRankSource::Headers) {
    // Headers of a type that is neither sold nor returned are skipped; the line variant below
    // counts each row it is given.
    fold.Add = [](TDataSet& Row, TRankSums& Sums) {
      if (ufClassifyTranType(TClassifier::Sales, Row.FieldByName("Tran_Type")->AsString()) == TTranClass::Other) {
        return false;
      }
      Sums.Amount = Row.FieldByName("SubTotal")->AsCurrency();
      Sums.Cost = Row.FieldByName("Total_Cost")->AsFloat();
      return true;
    };
  } else {
    fold.Add = [](TDataSet& Row, TRankSums& Sums) {
      Sums.Amount = Row.FieldByName("Ext_Price")->AsCurrency();
      Sums.Cost = Row.FieldByName("Qty")->AsFloat() * Row.FieldByName("Unit_Cost")->AsFloat();
      return true;
    };
  }
  const std::vector<TRankedKey> rows = ufFoldRanking(Source, fold);
  // The cost is summed as a float and rounded once, here, while the COST field keeps the float.
  // Sales of 100 with a cost of 60.00004 show a profit of 40.0000.
  const auto grossProfit = [](const TRankedKey& Row) { return Row.Sums.Amount - ufCostToCurrency(Row.Sums.Cost); };
  Currency total;
  for (const TRankedKey& row : rows) total += grossProfit(row);
  for (const TRankedKey& row : rows) {
    RkAppend(Work, Def.WorkKeyField, row, Def.Copies, [&] {
      const Currency gp = grossProfit(row);
      Work.FieldByName("SALES_AMOUNT")->SetAsCurrency(row.Sums.Amount);
      Work.FieldByName("COST")->SetAsFloat(row.Sums.Cost);
      Work.FieldByName("GROSS_PROFIT")->SetAsCurrency(gp);
      Work.FieldByName("MARGIN")->SetAsFloat(ufGrossMargin(gp, row.Sums.Amount));
      RkSetShare(Work, gp, total, Def.ZeroTotal);
    });
  }
}

void upFillPartnerRanking(TDataSet& Source, TDataSet& Work, const TPartnerRankingFill& Def) {
  const TClassifier side = Def.Side;
  const TRankingFold fold{Def.KeyField, RkSourceFields(Def.Copies), [side](TDataSet& Row, TRankSums& Sums) {
                            const TTranClass kind = ufClassifyTranType(side, Row.FieldByName("Tran_Type")->AsString());
                            const Currency amount = Row.FieldByName("SubTotal")->AsCurrency();
                            // Each row feeds one of the two sums, chosen by its class; the sum
                            // left alone stays 0.
                            if (kind == TTranClass::Sold) Sums.Amount = amount;
                            if (kind == TTranClass::Returned) Sums.Return = amount;
                            return kind != TTranClass::Other;
                          }};
  const std::vector<TRankedKey> rows = ufFoldRanking(Source, fold);
  Currency total;
  // Returns are added with the sign they are stored with: 1000 sold and a return of -200 give 800.
  // Amounts that came in positive would raise the total.
  for (const TRankedKey& row : rows) total += row.Sums.Amount + row.Sums.Return;
  for (const TRankedKey& row : rows) {
    RkAppend(Work, Def.WorkKeyField, row, Def.Copies, [&] {
      const Currency actual = row.Sums.Amount + row.Sums.Return;
      Work.FieldByName(Def.AmountField)->SetAsCurrency(row.Sums.Amount);
      Work.FieldByName(Def.ReturnField)->SetAsCurrency(row.Sums.Return);
      Work.FieldByName(Def.ActualField)->SetAsCurrency(actual);
      RkSetShare(Work, actual, total, TZeroShare::Empty);
    });
  }
}

void upFillItemSales(TDataSet& Source, TDataSet& Work) {
  // No type is checked, so each line counts with the sign of its own quantity and price.
  const TRankingFold fold{"Part_No", {"Part_Desc"}, [](TDataSet& Row, TRankSums& Sums) {
                            Sums.Qty = Row.FieldByName("Qty")->AsFloat();
                            Sums.Amount = Row.FieldByName("Ext_Price")->AsCurrency();
                            return true;
                          }};
  for (const TRankedKey& row : ufFoldRanking(Source, fold)) {
    RkAppend(Work, "Part_No", row, {{"Part_Desc", "Part_Desc"}}, [&] {
      Work.FieldByName("Qty_Sold")->SetAsFloat(row.Sums.Qty);
      Work.FieldByName("Value")->SetAsCurrency(row.Sums.Amount);
    });
  }
}

bool ufIsRankedStockRow(std::string_view PartType, std::string_view Assembly, std::string_view PartNo) {
  // The comparisons are exact, so an Assembly that is blank or a lower-case "y" does not exclude
  // the row.
  return PartType == "I" && Assembly != "Y" && !PartNo.empty();
}

// Writes a line for each accepted row while reading, and the item totals only after the last row,
// when they are complete.
void upFillStockRanking(TDataSet& Source, TDataSet& Lines, TDataSet& Totals, TStockValue Value) {
  struct TItemTotal {
    double Qty = 0;
    Currency Money;
    double Float = 0;
  };
  // Item totals in item-number order, as the lines' item index lists them.
  std::map<std::string, TItemTotal> items;
  for (Source.First(); !Source.Eof(); Source.Next()) {
    const std::string partNo = RkText(Source, "Part_No");
    if (!ufIsRankedStockRow(RkText(Source, "Part_Type"), RkText(Source, "Assembly"), partNo)) continue;
    const double qty = Source.FieldByName("Qty_Onhand")->AsFloat();
    const double value = qty * Source.FieldByName("Unit_Cost")->AsFloat();
    // The first row of an item creates its entry with all sums at 0.
    TItemTotal& item = items[partNo];
    item.Qty += qty;
    Lines.Append();
    Lines.FieldByName("Part_No")->SetAsString(partNo);
    Lines.FieldByName("Part_Desc")->SetAsString(RkText(Source, "Part_Desc"));
    Lines.FieldByName("Qty_Onhand")->SetAsFloat(qty);
    Lines.FieldByName("WH_NO")->SetAsString(RkText(Source, "WH_No"));
    Lines.FieldByName("WH_DESC")->SetAsString(RkText(Source, "WH_Desc"));
    if (Value == TStockValue::RoundedMoney) {
      // Rounded per line before it is added, so an item's total equals the sum of its listed
      // values. The float variant rounds neither.
      const Currency money = Currency::FromDouble(ufRoundAmount(value));
      item.Money += money;
      Lines.FieldByName("Value")->SetAsCurrency(money);
    } else {
      item.Float += value;
      Lines.FieldByName("Value")->SetAsFloat(value);
    }
    Lines.Post();
  }
  // The map sorts item numbers as text, so "A10" comes before "A2".
  for (const auto& [partNo, item] : items) {
    Totals.Append();
    Totals.FieldByName("Part_No")->SetAsString(partNo);
    Totals.FieldByName("Qty_OnhandAll")->SetAsFloat(item.Qty);
    if (Value == TStockValue::RoundedMoney) {
      Totals.FieldByName("ValueAll")->SetAsCurrency(item.Money);
    } else {
      Totals.FieldByName("ValueAll")->SetAsFloat(item.Float);
    }
    Totals.Post();
  }
}

// Clears the sums as well as the count, so one object can serve several runs without carrying
// figures over.
void TRankingRun::Start(int N) {
  n_ = N;
  printed_ = 0;
  money_.clear();
  floats_.clear();
}

Currency TRankingRun::Money(const std::string& Field) const {
  // Looks the field up without creating it; a field that has had nothing added reads as zero.
  const auto it = money_.find(Field);
  return it == money_.end() ? Currency() : it->second;
}

double TRankingRun::Float(const std::string& Field) const {
  const auto it = floats_.find(Field);
  return it == floats_.end() ? 0 : it->second;
}

// Returns indexes into Values, best first. Values 5, 9, 5 give 1, 2, 0 for Top, where the later
// row wins a tie. For the other direction with keys B, C, A the result is 2, 0, 1, as ties go by
// key.
std::vector<std::size_t> ufRankingOrder(const std::vector<double>& Values, const std::vector<std::string>& Keys,
                                        TRankDirection Direction) {
  std::vector<std::size_t> order(Values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t A, std::size_t B) {
    if (Values[A] != Values[B]) return Direction == TRankDirection::Top ? Values[A] > Values[B] : Values[A] < Values[B];
    if (Direction == TRankDirection::Top) return A > B;
    // Keys is read only for ties in this direction, so Top works with an empty list. Here a list
    // that is too short throws std::out_of_range, and equal keys keep their input order through
    // the stable sort.
    return Keys.at(A) < Keys.at(B);
  });
  return order;
}

}  // namespace norvik
