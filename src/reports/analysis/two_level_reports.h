#pragma once

// The two-level sold-and-returned analyses: an outer key (customer, region,
// sales rep, vendor; or item, item category) with an inner key (item; or
// customer, vendor), one printed line per inner key with its quantities and
// amounts sold and returned (received and returned), a subtotal line per
// outer key and a report total of the amounts.
//
//   details by one key      SACustomerDetail, SARegionDetail,
//                           SASalesRepDetail, PAVendorDetail: landscape, the
//                           key outside, the item inside;
//   by item and partner     SAProductCustomer, SAProductTypeCustomer,
//                           PAProductVendor, PAProductTypeVendor: the item or
//                           category outside, the partner inside, with the
//                           actual amount as a fifth figure;
//   sales rep by region     SASalesRepRegion: invoice and credit memo
//                           amounts of the headers and their signed sum.
//
// A row is classified by the document line's own type, the first column
// named Tran_Type of the query.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/analysis_family.h"
#include "reports/analysis/analysis_formats.h"

namespace norvik {

// A figure of a group's sold-and-returned sums; SignedTotal is sold plus
// returned with its stored sign, the by-product analyses' "Total".
enum class TFigure : std::uint8_t { QtySold, AmountSold, QtyReturned, AmountReturned, Actual, SignedTotal };

bool ufIsQuantity(TFigure Figure);
// The figure's text: quantities with the company decimals, amounts in
// AmountFormat; zero prints empty.
std::string ufFigureText(TFigure Figure, const TSoldReturned& Sums, TValueFormat AmountFormat,
                         const TReportFormats& Formats);

// A figure column: "qrpLbl" + Word titles it, "qrpDBCalc" + Word prints it on
// the line, + "Sfx" on the subtotal line, + "Sfx1" on the total line.
struct TFigureColumn {
  std::string Word;
  std::string Caption;
  TFigure Figure = TFigure::AmountSold;
  // The line cell's name where it is not "qrpDBCalc" + Word.
  std::string Cell{};
  // The column's width; 0: the report's figure width.
  int Width = 0;
};

struct TTwoLevelReportDef {
  std::string Key;
  std::string Title;
  std::string TitleLabel;
  TReportQueryDef Query;
  bool CriteriaLines = true;
  bool Landscape = false;
  // The period line centred under the title.
  bool CentredPeriod = false;
  TClassifier Side = TClassifier::Sales;
  std::string OuterField;
  std::string InnerField;
  // The outer key on qrpGroupHeader, titled in the first column-title band.
  std::vector<TKeyColumn> OuterKeys;
  // The key columns of the printed line, titled in the second one.
  std::vector<TKeyColumn> LineKeys;
  // The line's key columns come from the customer master standing on the
  // row's customer (dbtblCustomer), not from the query.
  bool LineKeysFromCustomer = false;
  std::vector<TFigureColumn> Figures;
  int FigureWidth = 120;
  // The hidden band that classifies and sums every row.
  std::string DetailBand = "qrpblnkDetail";
  // The subtotal line's key cell: its name, the outer key field it shows
  // framed by the marks, the line column it stands in and the blanks inside
  // the marks.
  std::string SubtotalKeyName;
  std::string SubtotalKeyField;
  int SubtotalKeyColumn = 0;
  int MarkBlanks = 2;
  // Whether the quantities roll into and print on the subtotal line.
  bool SubtotalQuantities = true;
  // The line column that reads "Total" on the total line, and its label.
  int TotalColumn = 0;
  std::string TotalLabel = "qrpLblTotal";
  std::string AmountField = "Ext_Price";
  std::string QtyField = "Qty";  // empty: the rows carry no quantity
  std::string TypeField = "Tran_Type";
};

const std::vector<TTwoLevelReportDef>& ufDetailReportDefs();
const std::vector<TTwoLevelReportDef>& ufPartnerReportDefs();
// The sales rep by region analysis (cross_reports.cpp): invoices and credit
// memos of the document headers as a signed sum, no quantities.
const std::vector<TTwoLevelReportDef>& ufSignedCrossReportDefs();
// The definition of Key in either family; std::out_of_range for another key.
const TTwoLevelReportDef& ufTwoLevelReportDef(std::string_view Key);

}  // namespace norvik
