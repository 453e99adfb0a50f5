#pragma once

// The parts of an analysis report's definition that every family shares:
// the query (its component name, its designed SQL lines and the order in
// which the stored criteria and sort field are spliced into them), the key
// columns of a printed line and the amount columns of the sold and returned
// families. A family's definition adds its own bands and sums; a report key
// is one row of its family's table.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/analysis_sums.h"

namespace norvik {

// Which splice runs first; the spliced text is the same either way, the
// order only follows the design of each report.
enum class TSpliceOrder : std::uint8_t { CriteriaFirst, OrderFirst };

struct TReportQueryDef {
  std::string Name;  // "dbqryInvohd"
  std::vector<std::string> Sql;
  TSpliceOrder Splice = TSpliceOrder::CriteriaFirst;
};

// A column of a printed line: its controls are named by Word ("qrpLbl" +
// Word for the title, "qrpDBTxt" + Word for the data text).
struct TKeyColumn {
  std::string Word;
  std::string Caption;
  std::string Field;
  int Width = 100;
};

// An amount column: "qrpLbl" + Word, "qrpDBCalc" + Word on the line and
// "qrpDBCalc" + Word + "Sfx" on the total.
struct TAmountColumn {
  std::string Word;
  std::string Caption;
};

// Sold, returned and actual columns of a side.
const std::vector<TAmountColumn>& ufSoldReturnedColumns(TClassifier Side);

// The row of Key in a family's table of definitions; a key the family does
// not have is refused with std::out_of_range ("no " + Family + " " + Key).
template <class TDef>
const TDef& ufFindReportDef(const std::vector<TDef>& Defs, std::string_view Key, std::string_view Family) {
  for (const TDef& def : Defs) {
    if (def.Key == Key) return def;
  }
  throw std::out_of_range("no " + std::string(Family) + " " + std::string(Key));
}

}  // namespace norvik
