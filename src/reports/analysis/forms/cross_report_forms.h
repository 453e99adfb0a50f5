#pragma once

// The sales rep and region cross analyses over the analysis anatomy
// (cross_reports.h); the sales rep by region analysis is a two-level form.
//   listings   qrpGroupHeader shows the key; qrpDetail prints every document
//              with its type's display text; qrpGroupFooter the key's mark
//              and the running sum of the document amounts since it last
//              printed; qrpSummary "Total" and the running sum over the run.
//   by item    qrpGroupHeader shows the key; the hidden qrpblnkDetail counts
//              the invoice and credit memo quantities of the item; the item
//              line prints them with the running sum of every line amount of
//              the item; the subtotal and total lines print running sums.

#include "reports/analysis/cross_reports.h"
#include "reports/analysis/forms/analysis_report_form.h"
#include "reports/analysis/forms/two_level_report_forms.h"

namespace norvik {

class TQRGroup;

class TCrossReportForm : public TAnalysisReportForm {
 public:
  TCrossReportForm(TComponent* AOwner, const TCrossReportDef& Def);

  TQRBand* qrpPageHeader3 = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpblnkDetail = nullptr;  // by item: hidden; listings: qrpDetail, printed
  TQRBand* qrpLineBand = nullptr;    // by item: the item line
  TQRBand* qrpSubtotalBand = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRGroup* qrpGroup1 = nullptr;

  void qrpblnkDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpLineAfterPrint(TQRBand* Sender, bool BandPrinted);

  // By item: the item's invoice and credit memo quantities.
  double InvoiceQty() const { return invoiceQty_; }
  double CreditMemoQty() const { return creditMemoQty_; }

 protected:
  void ResetTotals() override { invoiceQty_ = creditMemoQty_ = 0; }

 private:
  void BuildBands();
  // A running sum of the amount field since Reset last printed.
  void AddRunningSum(TQRBand* Band, const std::string& Name, TQRBand* Reset, int Left, int Width, bool Shaded,
                     TValueFormat Format);

  const TCrossReportDef& def_;
  double invoiceQty_ = 0;
  double creditMemoQty_ = 0;
};

class TSASalesRepRegionRpt : public TTwoLevelReportForm {
 public:
  explicit TSASalesRepRegionRpt(TComponent* AOwner = nullptr)
      : TTwoLevelReportForm(AOwner, ufTwoLevelReportDef("SASalesRepRegion")) {}
};

class TSASalesRepCustomerRpt : public TCrossReportForm {
 public:
  explicit TSASalesRepCustomerRpt(TComponent* AOwner = nullptr)
      : TCrossReportForm(AOwner, ufCrossReportDef("SASalesRepCustomer")) {}
};

class TSASalesRepProductRpt : public TCrossReportForm {
 public:
  explicit TSASalesRepProductRpt(TComponent* AOwner = nullptr)
      : TCrossReportForm(AOwner, ufCrossReportDef("SASalesRepProduct")) {}
};

class TSARegionCustomerRpt : public TCrossReportForm {
 public:
  explicit TSARegionCustomerRpt(TComponent* AOwner = nullptr)
      : TCrossReportForm(AOwner, ufCrossReportDef("SARegionCustomer")) {}
};

class TSARegionProductRpt : public TCrossReportForm {
 public:
  explicit TSARegionProductRpt(TComponent* AOwner = nullptr)
      : TCrossReportForm(AOwner, ufCrossReportDef("SARegionProduct")) {}
};

}  // namespace norvik
