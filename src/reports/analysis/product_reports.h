#pragma once

// The sales and receiving analyses by product ("SAProduct", "PAPrSummary"):
// one line per item with the quantity and amount of each of the two counted
// types (invoices and credit memos; receivings and debit memos) and their
// signed sum as "Total", and a total line that also sums the quantities.
// The row's type is the document line's own, the first Tran_Type column.

#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/two_level_reports.h"

namespace norvik {

struct TProductReportDef {
  std::string Key;
  std::string Title;
  std::string CompanyLabel;  // "qrpLblCompanyName" or "qrpLblComanyName"
  TReportQueryDef Query;
  bool Landscape = false;
  TClassifier Side = TClassifier::Sales;
  std::string GroupField;
  // Item number, description and unit: the line's data cells; the total
  // line's "Total" stands in the description column.
  std::vector<TKeyColumn> Keys;
  // Quantity, amount, quantity, amount, total; on the total line each cell
  // is the line's name + "Sfx".
  std::vector<TFigureColumn> Figures;
  int FigureWidth = 90;
  // The receiving report adds a row's figures when the hidden band has been
  // passed (its AfterPrint), the sales report as it classifies the row.
  bool AddAfterRow = false;
};

const std::vector<TProductReportDef>& ufProductReportDefs();
// The definition of Key; std::out_of_range for another key.
const TProductReportDef& ufProductReportDef(std::string_view Key);

}  // namespace norvik
