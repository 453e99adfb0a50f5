#pragma once

// The sales and receiving analyses by product over the analysis anatomy:
// one group on the item number; the hidden detail band qrpblnkDetail
// classifies every line (invoice / credit memo, receiving / debit memo);
// the item line qrpGroupFooter prints the item's two quantities, two amounts
// and their signed total and rolls them into the report's after printing;
// qrpSummary prints "Total" with the quantity and amount totals.

#include "reports/analysis/analysis_sums.h"
#include "reports/analysis/forms/analysis_report_form.h"
#include "reports/analysis/product_reports.h"

namespace norvik {

class TQRGroup;

class TProductReportForm : public TAnalysisReportForm {
 public:
  TProductReportForm(TComponent* AOwner, const TProductReportDef& Def);

  TQRBand* qrpblnkDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRGroup* qrpGroup = nullptr;

  void qrpblnkDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpblnkDetailAfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);

  const TRollUp<TSoldReturned>& Sums() const { return sums_; }

 protected:
  void ResetTotals() override {
    sums_.Reset();
    row_ = TSoldReturned();
  }

 private:
  void BuildBands();

  const TProductReportDef& def_;
  TRollUp<TSoldReturned> sums_{1};
  // The current row's figures, where they are added after the row.
  TSoldReturned row_;
};

class TSAProductRpt : public TProductReportForm {
 public:
  explicit TSAProductRpt(TComponent* AOwner = nullptr) : TProductReportForm(AOwner, ufProductReportDef("SAProduct")) {}
};

class TPAPrSummaryRpt : public TProductReportForm {
 public:
  explicit TPAPrSummaryRpt(TComponent* AOwner = nullptr)
      : TProductReportForm(AOwner, ufProductReportDef("PAPrSummary")) {}
};

}  // namespace norvik
