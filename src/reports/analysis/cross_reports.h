#pragma once

// The sales rep and region cross analyses that take their amounts from the
// report engine's running sums (the sales rep by region analysis is a
// two-level sold-and-returned definition, two_level_reports.h):
//   document listings   SASalesRepCustomer, SARegionCustomer: every
//                       document prints with its type's display text; the
//                       key subtotal and the total are running sums of the
//                       document amount, whatever its type;
//   by item             SASalesRepProduct, SARegionProduct: one line per
//                       item under the key with its invoice and credit memo
//                       quantities (counted by type) and the running sum of
//                       the line amounts of every row of the item.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/analysis_family.h"

namespace norvik {

enum class TCrossKind : std::uint8_t { Listing, ByItem };

struct TCrossReportDef {
  std::string Key;
  std::string Title;
  std::string CompanyLabel = "qrpLblComanyName";
  TReportQueryDef Query;
  TCrossKind Kind = TCrossKind::Listing;
  std::string OuterField;
  std::string InnerField;  // by item: the item number
  // The outer key on qrpGroupHeader, titled in qrpPageHeader2.
  std::vector<TKeyColumn> OuterKeys;
  // The printed line's data columns (listings: the document's; by item: the
  // item number and description), titled in qrpPageHeader3.
  std::vector<TKeyColumn> LineKeys;
  // Listings: the column that shows the type's display text.
  int TypeColumn = -1;
  std::string AmountField;
  // The key's mark on the subtotal line: cell name, field, column, blanks.
  std::string MarkName;
  std::string MarkField;
  int MarkColumn = 0;
  int MarkBlanks = 2;
  // The bands of the printed line and the subtotal line and the names of
  // the running sums on the line (by item), the subtotal and the total line.
  std::string LineBand;
  std::string SubtotalBand;
  std::string LineAmount;
  std::string SubtotalAmount;
  std::string TotalAmount;
};

const std::vector<TCrossReportDef>& ufCrossReportDefs();
// The definition of Key; std::out_of_range for another key.
const TCrossReportDef& ufCrossReportDef(std::string_view Key);

}  // namespace norvik
