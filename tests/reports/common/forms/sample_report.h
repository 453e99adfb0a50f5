#pragma once

// A small report on the skeleton, as a report of subsystems 10 to 12 is built:
// the journal lines of the period (and of the stored criteria) copied into a
// work table, one detail line per row with its amount (debit - credit), and
// the total in the summary.

#include <string>

#include "reports/common/forms/report_form.h"

namespace norvik {
class TCTable;
class TDataSource;
class TQRBand;
class TQRDBCalc;
class TTesselQuery;
}  // namespace norvik

namespace norvik::test {

inline constexpr const char* kSampleKey = "SampleJournal";

class TSampleJournalRpt : public TReportForm {
 public:
  // SourceTable: the table the fill reads (a test passes one that does not exist).
  explicit TSampleJournalRpt(std::string Caption = kSampleKey, std::string SourceTable = "JOURDT");

  TCTable* dbtblLines = nullptr;
  TDataSource* dbsrcLines = nullptr;
  TTesselQuery* dbqryJourdt = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpDetail = nullptr;
  TQRBand* qrpSummary = nullptr;
  TQRDBCalc* qrpDBCalcAMOUNTSfx = nullptr;

  int Fills = 0;
  int DetailEvents = 0;

 protected:
  void InsertData() override;

 private:
  std::string sourceTable_;
};

}  // namespace norvik::test
