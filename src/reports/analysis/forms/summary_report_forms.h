#pragma once

// The sales and purchase summaries by one key: "SACustomerSummary",
// "SARegionSummary", "SASalesRepSummary" and "PAVendorSummary". One family
// form over the analysis anatomy, driven by the report's definition
// (summary_reports.h); each report class names its definition.
//
// Bands: the hidden detail band qrpblnkDetail classifies each document
// header and adds its SubTotal to the group's sold or returned sum; the
// group footer qrpGroupFooter is the printed line (key columns of the
// group's last row, the three group sums) and rolls its sums into the report
// total after printing; the summary qrpSummary prints "Total" and the three
// totals.

#include "reports/analysis/analysis_sums.h"
#include "reports/analysis/forms/analysis_report_form.h"
#include "reports/analysis/summary_reports.h"

namespace norvik {

class TQRGroup;

class TSummaryReportForm : public TAnalysisReportForm {
 public:
  TSummaryReportForm(TComponent* AOwner, const TSummaryReportDef& Def);

  TQRBand* qrpblnkDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRGroup* qrpGroup = nullptr;

  void qrpblnkDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);

  // The run's sums: the group's and the report's.
  const TRollUp<TSoldReturned>& Sums() const { return sums_; }

 protected:
  void ResetTotals() override { sums_.Reset(); }

 private:
  void BuildBands();

  const TSummaryReportDef& def_;
  TRollUp<TSoldReturned> sums_{1};
};

class TSACustomerSummaryRpt : public TSummaryReportForm {
 public:
  explicit TSACustomerSummaryRpt(TComponent* AOwner = nullptr)
      : TSummaryReportForm(AOwner, ufSummaryReportDef("SACustomerSummary")) {}
};

class TSARegionSummaryRpt : public TSummaryReportForm {
 public:
  explicit TSARegionSummaryRpt(TComponent* AOwner = nullptr)
      : TSummaryReportForm(AOwner, ufSummaryReportDef("SARegionSummary")) {}
};

class TSASalesRepSummaryRpt : public TSummaryReportForm {
 public:
  explicit TSASalesRepSummaryRpt(TComponent* AOwner = nullptr)
      : TSummaryReportForm(AOwner, ufSummaryReportDef("SASalesRepSummary")) {}
};

class TPAVendorSummaryRpt : public TSummaryReportForm {
 public:
  explicit TPAVendorSummaryRpt(TComponent* AOwner = nullptr)
      : TSummaryReportForm(AOwner, ufSummaryReportDef("PAVendorSummary")) {}
};

}  // namespace norvik
