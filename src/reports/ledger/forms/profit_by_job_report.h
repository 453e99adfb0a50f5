#pragma once

// Profit and loss by job over the band layer: the summary prints the
// journal lines of the query (TProfitLossByJobSummaryReportRpt, portrait),
// the detail the work table with the documents' item lines in place of
// their journal lines (TProfitLossByJobDetailReportRpt, landscape). Both
// group on the job: its number and description above its lines, and its
// cost, revenue, gross profit, expense and net profit below them.

#include <memory>
#include <string>

#include "reports/common/forms/print_rules.h"
#include "reports/common/forms/report_form.h"
#include "reports/ledger/job_profit.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TQRGroup;
class TTesselQuery;

class TProfitLossByJobRpt : public TReportForm {
 public:
  TProfitLossByJobRpt(TComponent* AOwner, bool Detail);

  TTesselQuery* dbqryJourdt = nullptr;
  TDataSource* dbsrcJourdt = nullptr;
  TCTable* dbtblInvohd = nullptr;
  TCTable* dbtblRecehd = nullptr;
  TCTable* dbtblInvodt = nullptr;
  TCTable* dbtblRecedt = nullptr;
  TCTable* dbtblQueryResult = nullptr;
  TDataSource* dbsrcQueryResult = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRGroup* qrpGroup = nullptr;
  TQRBand* qrpGroupHeader = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpGroupFooter = nullptr;

  bool Detail() const { return detail_; }
  // The totals of the job printing.
  const TJobTotals& JobTotals() const { return totals_; }

  void CreateTempTable();
  void ParseTable();
  void qrpQuickReportBeforeDetail(TQRBand* Sender, bool& PrintBand);
  void qrpGroupHeaderBeforePrint(TQRBand* Sender, bool& PrintBand);

 protected:
  using TReportForm::CreateTempTable;
  void InsertData() override;
  void ResetTotals() override;
  void ApplyRunFilters() override;

 private:
  void BuildLayout();
  TDataSet& Rows() const;
  std::string Text(const char* Field) const;

  bool detail_;
  TJobTotals totals_;
  TJobSourceDocument document_;
  TJobRowTexts texts_;
  TJobAmount amount_;
  std::unique_ptr<TGrownBandRules> headerRules_;
  std::unique_ptr<TGrownBandRules> detailRules_;
};

class TProfitLossByJobSummaryReportRpt : public TProfitLossByJobRpt {
 public:
  explicit TProfitLossByJobSummaryReportRpt(TComponent* AOwner) : TProfitLossByJobRpt(AOwner, false) {}
};

class TProfitLossByJobDetailReportRpt : public TProfitLossByJobRpt {
 public:
  explicit TProfitLossByJobDetailReportRpt(TComponent* AOwner) : TProfitLossByJobRpt(AOwner, true) {}
};

}  // namespace norvik
