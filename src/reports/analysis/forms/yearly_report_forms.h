#pragma once

// The eight yearly reports: one calendar year over its twelve months, one
// block (item, product type) or band (customer, region, sales rep, vendor)
// per key with half-year totals, and a summary of the column totals. The
// year comes from the YEAR criterion when the form is made (a YEAR that is
// no whole number raises there, and no report is shown); the query keeps the
// rows of that year. The work table holds one row per key, summed whatever
// the user's order (which decides only the order of the rows).

#include <string>
#include <vector>

#include "reports/analysis/forms/gross_profit_report_forms.h"
#include "reports/analysis/yearly_reports.h"

namespace norvik {

class TYearlyReportForm : public TGrossProfitReportForm {
 public:
  TYearlyReportForm(TComponent* AOwner, const TYearlyReportDef& Def);

  TCTable* dbtblWork = nullptr;
  TDataSource* dbsrcWork = nullptr;
  TQRBand* qrpGroupHeader = nullptr;  // item and product-type blocks only
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRGroup* qrpGroup = nullptr;

  int ReportYear() const { return year_; }
  const TYearlySums& Totals() const { return totals_; }
  void ParseTable();
  // "Year : " translated and the year (less 1911 in the Taiwanese format).
  void qrpLblPeriodPrint(TComponent* Sender, std::string& Value);

 protected:
  void InsertData() override;

 private:
  // What a value line holds.
  enum class TLineKind : std::uint8_t { Amount, Quantity, Profit };
  struct TLine {
    TLineKind Kind;
    int Half;  // 0 January to June, 1 July to December
  };
  std::vector<TLine> Lines() const;
  void BuildBands();
  void AddTitles(const std::vector<int>& Lefts, const std::vector<int>& Widths);
  void AddValueCells(TQRBand* Band, bool Summary, const std::vector<int>& Lefts, const std::vector<int>& Widths);
  // A framed cell on line Line of a band of several lines.
  TQRShape* LineBox(TQRBand* Band, int Line, int Left, int Width, bool Shaded);
  TValueFormat SummaryFormat(TLineKind Kind, bool HalfYear) const;

  const TYearlyReportDef& def_;
  int year_ = 0;
  TYearlySums totals_;
};

class TYSProductRpt : public TYearlyReportForm {
 public:
  explicit TYSProductRpt(TComponent* AOwner = nullptr) : TYearlyReportForm(AOwner, ufYearlyReportDef("YSProduct")) {}
};
class TYSPTRpt : public TYearlyReportForm {
 public:
  explicit TYSPTRpt(TComponent* AOwner = nullptr) : TYearlyReportForm(AOwner, ufYearlyReportDef("YSPT")) {}
};
class TYSCustomerRpt : public TYearlyReportForm {
 public:
  explicit TYSCustomerRpt(TComponent* AOwner = nullptr) : TYearlyReportForm(AOwner, ufYearlyReportDef("YSCustomer")) {}
};
class TYSRegionRpt : public TYearlyReportForm {
 public:
  explicit TYSRegionRpt(TComponent* AOwner = nullptr) : TYearlyReportForm(AOwner, ufYearlyReportDef("YSRegion")) {}
};
class TYSSalesRepRpt : public TYearlyReportForm {
 public:
  explicit TYSSalesRepRpt(TComponent* AOwner = nullptr) : TYearlyReportForm(AOwner, ufYearlyReportDef("YSSalesRep")) {}
};
class TYPProductRpt : public TYearlyReportForm {
 public:
  explicit TYPProductRpt(TComponent* AOwner = nullptr) : TYearlyReportForm(AOwner, ufYearlyReportDef("YPProduct")) {}
};
class TYPPTRpt : public TYearlyReportForm {
 public:
  explicit TYPPTRpt(TComponent* AOwner = nullptr) : TYearlyReportForm(AOwner, ufYearlyReportDef("YPPT")) {}
};
class TYPVendorRpt : public TYearlyReportForm {
 public:
  explicit TYPVendorRpt(TComponent* AOwner = nullptr) : TYearlyReportForm(AOwner, ufYearlyReportDef("YPVendor")) {}
};

// Registers the eight report classes with the launcher.
void upRegisterYearlyReports();

}  // namespace norvik
