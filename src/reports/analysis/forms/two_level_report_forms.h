#pragma once

// The two-level sold-and-returned analyses over the analysis anatomy, each
// report class naming its definition (two_level_reports.h):
//   qrpPageHeader2 / 3  titles of the outer key and of the printed line;
//   qrpGroupHeader      the outer key of the group's first row;
//   hidden detail band  (qrpblnkDetail or qrpDetail) classifies every row by
//                       the line's own type and adds its quantity and amount
//                       to the inner group's sums;
//   qrpGroupFooter      the printed line: the inner key and its figures; it
//                       rolls its sums into the outer key's after printing;
//   qrpGroupFooter1     the outer key framed by "<<" ">>" and its subtotals;
//                       it rolls its sums into the report's after printing;
//   qrpSummary          "Total" and the amount totals, no quantities.
// The partner analyses of the sales side read the customer's number and name
// from the customer master standing on the row's customer (dbtblCustomer),
// so a line whose customer is gone prints empty partner cells.

#include "reports/analysis/analysis_sums.h"
#include "reports/analysis/forms/analysis_report_form.h"
#include "reports/analysis/two_level_reports.h"

namespace norvik {

class TCTable;
class TQRGroup;

class TTwoLevelReportForm : public TAnalysisReportForm {
 public:
  TTwoLevelReportForm(TComponent* AOwner, const TTwoLevelReportDef& Def);

  TQRBand* qrpPageHeader3 = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpblnkDetail = nullptr;  // the hidden band, under the report's own name
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpGroupFooter1 = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRGroup* qrpGroup1 = nullptr;
  TCTable* dbtblCustomer = nullptr;
  TDataSource* dbsrcCustomer = nullptr;

  void qrpblnkDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);
  void qrpGroupFooter1AfterPrint(TQRBand* Sender, bool BandPrinted);

  // The run's sums: the line's (0), the outer key's (1) and the report's.
  const TRollUp<TSoldReturned>& Sums() const { return sums_; }

 protected:
  void ResetTotals() override { sums_.Reset(); }

 private:
  void BuildBands();

  const TTwoLevelReportDef& def_;
  TRollUp<TSoldReturned> sums_{2};
};

#define NORVIK_TWO_LEVEL_REPORT(Name)                                                          \
  class T##Name##Rpt : public TTwoLevelReportForm {                                            \
   public:                                                                                     \
    explicit T##Name##Rpt(TComponent* AOwner = nullptr)                                        \
        : TTwoLevelReportForm(AOwner, ufTwoLevelReportDef(#Name)) {}                           \
  };

NORVIK_TWO_LEVEL_REPORT(SACustomerDetail)
NORVIK_TWO_LEVEL_REPORT(SARegionDetail)
NORVIK_TWO_LEVEL_REPORT(SASalesRepDetail)
NORVIK_TWO_LEVEL_REPORT(PAVendorDetail)
NORVIK_TWO_LEVEL_REPORT(SAProductCustomer)
NORVIK_TWO_LEVEL_REPORT(SAProductTypeCustomer)
NORVIK_TWO_LEVEL_REPORT(PAProductVendor)
NORVIK_TWO_LEVEL_REPORT(PAProductTypeVendor)

#undef NORVIK_TWO_LEVEL_REPORT

}  // namespace norvik
