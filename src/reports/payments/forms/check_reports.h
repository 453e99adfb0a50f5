#pragma once

// The check detail and analysis reports ("APCheckDetail", "ARCheckDetail",
// "APCheckAnalysis", "ARCheckAnalysis") over the vendor and customer check
// tables. The detail lists every check with a count and a sum; the analysis
// prints one line per run of one party's checks (check_lists.h) with the
// number of checks, their sum and average, and a total of the counts, sums
// and averages. Neither refuses an empty run: the headers, one empty line
// and an empty "Total" line print.

#include <cstdint>
#include <string>
#include <string_view>

#include "reports/common/forms/report_form.h"

namespace norvik {

class TCTable;
class TDataSource;
class TQRBand;
class TTesselQuery;

// What the check reports share: the query, the bands and a print start
// without the no-data test.
class TCheckReport : public TReportForm {
 public:
  TCheckReport(TComponent* AOwner, std::string_view Caption, bool Payable, std::string_view Title);

  TTesselQuery* dbqryChecks = nullptr;  // DbqryAPBatch or DbqryArBatch
  TDataSource* dbsrcChecks = nullptr;
  TQRBand* qrpPageHeader = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;

  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);

 protected:
  bool payable_;
  // The source of the report's lines: the check query or the analysis table.
  TDataSource* lineSource_ = nullptr;
  // The detail's count of printed checks, or the analysis' running total of
  // No_Check.
  std::int64_t count_ = 0;
};

class TCheckDetailReport : public TCheckReport {
 public:
  TCheckDetailReport(TComponent* AOwner, std::string_view Caption, bool Payable, std::string_view Title);
  void qrpQuickReportBeforeDetail(TComponent* Sender);
};

class TCheckAnalysisReport : public TCheckReport {
 public:
  TCheckAnalysisReport(TComponent* AOwner, std::string_view Caption, bool Payable, std::string_view Title);

  TCTable* dbtblChekAnalysis = nullptr;
  TDataSource* dbsrcChekAnalysis = nullptr;

  void ParseTable();
  void qrpQuickReportAfterDetail(TQRBand* Sender, bool BandPrinted);

 protected:
  void InsertData() override;
};

class TAPCheckDetailRpt : public TCheckDetailReport {
 public:
  explicit TAPCheckDetailRpt(TComponent* AOwner = nullptr);
};

class TARCheckDetailRpt : public TCheckDetailReport {
 public:
  explicit TARCheckDetailRpt(TComponent* AOwner = nullptr);
};

class TAPCheckAnalysisRpt : public TCheckAnalysisReport {
 public:
  explicit TAPCheckAnalysisRpt(TComponent* AOwner = nullptr);
};

class TARCheckAnalysisRpt : public TCheckAnalysisReport {
 public:
  explicit TARCheckAnalysisRpt(TComponent* AOwner = nullptr);
};

}  // namespace norvik
