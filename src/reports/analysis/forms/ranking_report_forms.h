#pragma once

// The ranking reports: twelve report keys that fold their rows per key into
// a work table, read it through a ranking index and print its first N rows.
//   "GPARCustomer", "GPARProduct", "GPARSalesRep"  gross profit, with the rank,
//       the share of the total gross profit and the sums of the printed rows;
//   "SARCustomer", "SARSalesRep", "PARVendor"      actual sales or receiving,
//       with the rank, the share of the grand total and the printed sums;
//   "TopSalesQuantity", "TopSalesValue", "BottomSalesQuantity",
//   "BottomSalesValue"                            items by quantity or value
//       sold, from the top or the bottom, no totals;
//   "TopItmQuantity", "TopItmValue"               stocked items by quantity or
//       cost value on hand, each printed whole: header, one line per
//       warehouse and a total line.
// N is the report's ranking criterion (ufGetReportRanking). The row folds,
// the run of the printed ranking and the tie rule are those of
// ranking_rules.h; a report key is one row of the table of definitions.

#include <string>
#include <string_view>
#include <vector>

#include "reports/analysis/forms/gross_profit_report_forms.h"
#include "reports/analysis/ranking_rules.h"

namespace norvik {

class TQRDetailLink;

// How a ranking cell prints beside the analysis value formats.
enum class TRankingCellFormat : std::uint8_t {
  Value,           // the column's TValueFormat
  TotalUnitPrice,  // the total format with the unit-price decimals
  NegativeCurrency,  // currency format below zero, number format above
  StoredFixed7,    // fixed-7 whenever the field holds a value, 0 included
};

// What the summary line holds under a column.
enum class TRankingTotal : std::uint8_t { Empty, Label, Sum };

struct TRankingColumn {
  std::string Word;
  std::string Caption;
  std::string Field;
  bool Text = false;
  TValueFormat Format = TValueFormat::Amount;
  TRankingCellFormat Cell = TRankingCellFormat::Value;
  int Width = 90;
  TRankingTotal Total = TRankingTotal::Empty;
  TValueFormat TotalFormat = TValueFormat::Total;
  TRankingCellFormat TotalCell = TRankingCellFormat::Value;
};

enum class TRankingFillKind : std::uint8_t { GrossProfit, Partner, ItemSales };

struct TRankingDef {
  std::string Key;
  std::string Title;
  std::string TitleLabel = "qrpLblReportTitle";
  TReportQueryDef Query;
  bool OrderSplice = false;  // the stored sort field first in ORDER BY
  bool TranTypeCodes = false;
  std::string TableName;
  std::string SourceName;
  TWorkTableDef Table;
  std::string SortIndex;
  TRankingFillKind Fill = TRankingFillKind::GrossProfit;
  TGrossProfitRankingFill Gross;
  TPartnerRankingFill Partner;
  bool RankColumn = true;  // the "Ranking" column and the summary line
  std::string DetailBand = "qrpDetail";
  bool LinkSummary = false;  // the last line and the summary on one page
  std::vector<TRankingColumn> Columns;
};

const TRankingDef& ufRankingDef(std::string_view Key);

class TRankingReportForm : public TGrossProfitReportForm {
 public:
  TRankingReportForm(TComponent* AOwner, const TRankingDef& Def);

  TCTable* dbtblWork = nullptr;
  TDataSource* dbsrcWork = nullptr;
  TQRBand* qrpDetail = nullptr;  // named as the definition says
  TQRBand* qrpSummary = nullptr;

  void ParseTable();
  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  const TRankingRun& Run() const { return run_; }

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildBands();
  std::string CellText(const TRankingColumn& Column, TRankingCellFormat Cell, TValueFormat Format, bool IsMoney,
                       Currency Money, double Float, bool HasValue) const;
  const TRankingDef& def_;
  TRankingRun run_;
  int rank_ = 0;
};

#define NORVIK_RANKING_REPORT(Class, Key)                                                        \
  class Class : public TRankingReportForm {                                                      \
   public:                                                                                       \
    explicit Class(TComponent* AOwner = nullptr) : TRankingReportForm(AOwner, ufRankingDef(Key)) {} \
  };

NORVIK_RANKING_REPORT(TGPARCustomerRpt, "GPARCustomer")
NORVIK_RANKING_REPORT(TGPARProductRpt, "GPARProduct")
NORVIK_RANKING_REPORT(TGPARSalesRepRpt, "GPARSalesRep")
NORVIK_RANKING_REPORT(TSARCustomerRpt, "SARCustomer")
NORVIK_RANKING_REPORT(TSARSalesRepRpt, "SARSalesRep")
NORVIK_RANKING_REPORT(TPARVendorRpt, "PARVendor")
NORVIK_RANKING_REPORT(TTopSalesQuantityRpt, "TopSalesQuantity")
NORVIK_RANKING_REPORT(TTopSalesValueRpt, "TopSalesValue")
NORVIK_RANKING_REPORT(TBottomSalesQuantityRpt, "BottomSalesQuantity")
NORVIK_RANKING_REPORT(TBottomSalesValueRpt, "BottomSalesValue")

#undef NORVIK_RANKING_REPORT

// ---- Top items by stock on hand --------------------------------------------------------------

class TTopItmReportForm : public TGrossProfitReportForm {
 public:
  // Value: how a warehouse line's value is kept (and which total ranks).
  TTopItmReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title, TStockValue Value);

  TCTable* dbtblLines = nullptr;   // the warehouse lines
  TDataSource* dbsrcLines = nullptr;
  TCTable* dbtblTotals = nullptr;  // the item totals, the report's data source
  TDataSource* dbsrcTotals = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRDetailLink* qrpDetailLink = nullptr;
  TQRBand* qrpSubdetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;

  void ParseTable();
  void ComputeTotalTable();

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildBands();
  std::string ValueText(double Value, TValueFormat Format) const;
  TStockValue value_;
  std::string sortIndex_;
  TRankingRun run_;
  double qtyTotal_ = 0;
  double valueTotal_ = 0;
  std::string itemNo_;
};

class TTopItmQuantityRpt : public TTopItmReportForm {
 public:
  explicit TTopItmQuantityRpt(TComponent* AOwner = nullptr)
      : TTopItmReportForm(AOwner, "TopItmQuantity", "Top Item By Quantity", TStockValue::RoundedMoney) {}
};

class TTopItmValueRpt : public TTopItmReportForm {
 public:
  explicit TTopItmValueRpt(TComponent* AOwner = nullptr)
      : TTopItmReportForm(AOwner, "TopItmValue", "Top Item By Value", TStockValue::Float) {}
};

}  // namespace norvik
