#pragma once

// TOrderReportForm: the base of the order and lending reports. Their figures
// come from the Qt-free rules of reports/orders; a report turns them into
// printed lines (group headers, lines, totals) of text cells under its
// column titles. Before every generation the lines go into a work table, one
// row per line in their order, that the report's one line band prints: the
// cells of a line are framed, those of a total line shaded.
//
// Reading the company's tables is part of the run: an error that stops the
// rules is shown and ends the run (nothing previewed or printed), never
// reported as an empty report.

#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/forms/analysis_report_form.h"
#include "reports/orders/order_amounts.h"

namespace norvik {

class TCTable;
class TQRDBText;

struct TOrderColumn {
  std::string Word;     // control name part: qrpLbl<Word>, qrpDBTxt<Word>
  std::string Caption;  // column title
  int Width = 80;        // designed; the columns are stretched to span the page
  bool Numeric = false;  // right-aligned
};

enum class TOrderLineKind : char { Header = 'H', Line = 'L', Total = 'T' };

struct TOrderPrintLine {
  TOrderLineKind Kind = TOrderLineKind::Line;
  std::vector<std::string> Cells;  // one per column; missing ones are empty
};

struct TOrderReportDef {
  std::string Key;                               // "ShippingReport"
  std::string Title;                             // "Shipping Report"
  std::string TitleLabel = "qrpLblReportTitle";  // the control the title prints in
  bool Landscape = true;
  bool Period = true;         // the period is read and printed
  bool CriteriaLines = true;  // stored criteria listed under the title
  std::vector<TOrderColumn> Columns;
};

// A line of Kind whose cells are set by column word.
class TOrderLineBuilder {
 public:
  TOrderLineBuilder(const TOrderReportDef& Def, TOrderLineKind Kind);
  TOrderLineBuilder& Set(std::string_view Word, std::string Text);
  TOrderPrintLine Line() const { return line_; }

 private:
  const TOrderReportDef& def_;
  TOrderPrintLine line_;
};

class TOrderReportForm : public TAnalysisReportForm {
 public:
  TOrderReportForm(TComponent* AOwner, const TOrderReportDef& Def);

  TCTable* dbtblWork = nullptr;
  TDataSource* dbsrcWork = nullptr;
  TQRBand* qrpDetail = nullptr;

  // The lines of the last generation, as printed.
  const std::vector<TOrderPrintLine>& PrintLines() const { return lines_; }
  // The report's key, title and columns.
  const TOrderReportDef& Def() const { return def_; }

 protected:
  // The report's lines for the current period and criteria.
  virtual std::vector<TOrderPrintLine> ufPrintLines() = 0;

  // A new line of Kind under the report's columns.
  TOrderLineBuilder ufLine(TOrderLineKind Kind) const;

  // The stored criteria as a filter text ("" when none).
  std::string ufCriteriaFilter();
  // The multiple-currency switch and the report's currency criterion.
  TCurrencySwitches ufSwitches();
  // Texts in the report's formats, blank when zero.
  std::string ufAmount(Currency Value) const;
  std::string ufAmount(double Value) const;
  std::string ufQuantity(double Value) const;
  std::string ufUnitPrice(double Value) const;
  std::string ufDate(TDateTime Value) const;
  // A quantity printed "0" when zero.
  std::string ufQuantityOrZero(double Value) const;
  // "Total", with the home currency when several currencies are in use.
  std::string ufTotalInHome() const;
  // The column's index by its word.
  std::size_t ufColumn(std::string_view Word) const;

  void InsertData() override;

 private:
  void BuildBands();
  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);

  TOrderReportDef def_;
  std::vector<TOrderPrintLine> lines_;
  std::vector<TQRShape*> boxes_;
};

// A form that serves two reports of one layout, told apart by a Variant
// (quotations or sales orders, borrowing or lending, ...).
template <class TVariant>
class TOrderVariantForm : public TOrderReportForm {
 protected:
  TOrderVariantForm(TComponent* AOwner, const TOrderReportDef& Def, TVariant Variant)
      : TOrderReportForm(AOwner, Def), variant_(Variant) {}

  const TVariant variant_;
};

// One report of a variant form: TBase made for Variant.
template <class TBase, auto Variant>
class TOrderTwin : public TBase {
 public:
  explicit TOrderTwin(TComponent* AOwner = nullptr) : TBase(AOwner, Variant) {}
};

}  // namespace norvik
