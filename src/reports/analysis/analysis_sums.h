#pragma once

// What the analyses compute while they walk their rows:
//   - the class of a row by its transaction-type code (the report
//     framework's code table: BEGBAL 1, CREDITMEMO 2, DEBITMEMO 3, INVOICE 4,
//     RECEIVE 5, the company's own types from 6): on the sales side 4 is sold
//     and 2 returned, on the purchase side 5 received and 3 returned, every
//     other code adds nothing;
//   - sold and returned sums of a group, whose actual value is sold less the
//     absolute value of returned, recomputed after every row, so a return
//     counts the same whether it is stored negative (as the credit memo form
//     stores it) or positive; the outer levels add the groups' three values;
//   - roll-up sums: one set per group level and one for the report; a
//     group's footer, once printed, adds its sums into the next level out
//     and zeroes them;
//   - a fold of rows by key whatever their order: one entry per key, in the
//     order the keys were first met.
// All of it lives in the run's own state, zeroed when a generation starts.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/currency.h"

namespace norvik {

enum class TTranClass : std::uint8_t { Other, Sold, Returned };

// Which codes count: the sales side or the purchase side.
enum class TClassifier : std::uint8_t { Sales, Purchase };

TTranClass ufClassifyTranCode(TClassifier Side, int Code);
// The class of a Tran_Type text through the loaded code table.
TTranClass ufClassifyTranType(TClassifier Side, std::string_view TranType);

struct TSoldReturned {
  Currency Sold;
  Currency Returned;
  Currency Actual;
  double QtySold = 0;
  double QtyReturned = 0;
  double QtyActual = 0;

  // Adds a row of the class to a group's sums (Other adds nothing) and
  // recomputes the actual values from them.
  void Add(TTranClass Class, Currency Amount, double Qty = 0);
  // Adds the three values of a closed group.
  TSoldReturned& operator+=(const TSoldReturned& Other);
  bool operator==(const TSoldReturned&) const = default;
};

// Sums of Levels group levels (0 the innermost) and of the report.
template <class TSums>
class TRollUp {
 public:
  explicit TRollUp(int Levels = 1) : sums_(static_cast<std::size_t>(Levels) + 1) {}

  int Levels() const { return static_cast<int>(sums_.size()) - 1; }
  TSums& Group(int Level = 0) { return sums_.at(static_cast<std::size_t>(Level)); }
  const TSums& Group(int Level = 0) const { return sums_.at(static_cast<std::size_t>(Level)); }
  const TSums& Total() const { return sums_.back(); }
  // A group footer printed: its sums go one level out and start again.
  void CloseGroup(int Level = 0) {
    TSums& group = Group(Level);
    sums_.at(static_cast<std::size_t>(Level) + 1) += group;
    group = TSums();
  }
  // A new generation.
  void Reset() {
    for (TSums& sums : sums_) sums = TSums();
  }

 private:
  std::vector<TSums> sums_;
};

// One value per key, in the order the keys were first met.
template <class TKey, class TValue>
class TKeyFold {
 public:
  // The key's value, a new default one the first time.
  TValue& At(const TKey& Key) {
    const auto [it, added] = index_.emplace(Key, rows_.size());
    if (added) rows_.emplace_back(Key, TValue());
    return rows_[it->second].second;
  }
  const std::vector<std::pair<TKey, TValue>>& Rows() const { return rows_; }
  std::size_t Size() const { return rows_.size(); }
  void Clear() {
    index_.clear();
    rows_.clear();
  }

 private:
  std::map<TKey, std::size_t> index_;
  std::vector<std::pair<TKey, TValue>> rows_;
};

// Folds Rows by KeyOf: Add(value, row) is called for every row on its key's value.
template <class TKey, class TValue, class TRows, class TKeyOf, class TAdd>
TKeyFold<TKey, TValue> ufFoldByKey(const TRows& Rows, TKeyOf KeyOf, TAdd Add) {
  TKeyFold<TKey, TValue> fold;
  for (const auto& row : Rows) Add(fold.At(KeyOf(row)), row);
  return fold;
}

}  // namespace norvik
