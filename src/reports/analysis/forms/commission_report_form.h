#pragma once

// "CommissionReport": per sales rep, the invoices of the period with their
// commissionable sales, the invoice's commission rate and the commission,
// with a total per rep and for the report. It reads the invoice headers
// (invoices only, in the order of the index "cpSaleDate"), each invoice's
// first line (its currency and rate pair) and its sales rep through detail
// links, applies the period in code and the stored criteria as the work
// table's filter; the stored order picks one of the work table's three
// indexes, each grouping by the rep's number.
//
// The period is read afresh in every run: without a stored period both
// dates are zero, whatever an earlier run read. A source table that cannot
// be opened ends the run with its error.

#include "reports/analysis/commission.h"
#include "reports/analysis/forms/gross_profit_report_forms.h"

namespace norvik {

class TCommissionReportRpt : public TGrossProfitReportForm {
 public:
  explicit TCommissionReportRpt(TComponent* AOwner = nullptr);

  TCTable* dbtblInvohd = nullptr;
  TDataSource* dbsrcInvohd = nullptr;
  TCTable* dbtblInvodt = nullptr;
  TCTable* dbtblSalesman = nullptr;
  TCTable* dbtblCommission = nullptr;
  TDataSource* dbsrcCommission = nullptr;
  TQRLabel* qrpLblCompanyName = nullptr;
  TQRLabel* qrpLblInvoDate = nullptr;
  TQRBand* qrpPageHeader3 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRDBText* qrpDBTxtCurr = nullptr;
  TQRBand* qrpGroupFooter = nullptr;
  TQRBand* qrpSummary = nullptr;

  void qrpDetailBeforePrint(TQRBand* Sender, bool& PrintBand);
  void qrpGroupFooterAfterPrint(TQRBand* Sender, bool BandPrinted);

  // The sums of the run so far: the current rep's and the report's.
  Currency RepSum() const { return repSum_; }
  Currency GrandSum() const { return grandSum_; }

 protected:
  void InsertData() override;
  void ResetTotals() override;

 private:
  void BuildBands();
  void CreateTempTable();
  void ParseTable();

  TCommissionRule rule_;
  TCommission line_;
  Currency repSum_;
  Currency grandSum_;
};

}  // namespace norvik
