#pragma once

// TReportForm: the base of every report and document form (T<Report>Rpt).
// The form's Caption is the report key; it holds one report component,
// qrpQuickReport, with its bands and controls, the tables and queries it
// reads and the work tables it fills, all owned by the form and named as the
// design names them.
//
// Its life: the launcher creates it (the derived constructor runs steps A by
// calling the routines below in order, leaving out those it does not need),
// previews or prints it (qrpQuickReportBeforePrint runs steps B at the start
// of the one generation; printing from the preview prints those pages) and
// frees it (steps D: the work tables are deleted, also after a handler
// raised).
//
// Steps B: read the period; empty every work table (a table that cannot be
// emptied stops the run, since its old rows would count twice); fill them
// (InsertData) and reset the print events' totals (ResetTotals); apply the
// filters that depend on the fill (ApplyRunFilters); then the no-data test:
// with no record in the main dataset "There is no data  to display" is shown
// and nothing is previewed or printed; otherwise the stored column layout is
// applied and, when the report asks, the main dataset moves to its first
// record.

#include <string>
#include <string_view>

#include "platform/core/date_time.h"
#include "platform/ui/form.h"
#include "reports/common/report_formats.h"
#include "reports/common/work_tables.h"

namespace norvik {

class TCTable;
class TDataSet;
class TDataSource;
class TQRBand;
class TQRLabel;
class TQRSysData;
class TQuickReport;
class TTesselQuery;
class TTesselTable;

class TReportForm : public TForm {
 public:
  // Caption: the report key. Creates qrpQuickReport with its BeforePrint.
  TReportForm(TComponent* AOwner, std::string_view Caption);
  // Steps D: every work table is deleted.
  ~TReportForm() override;

  TQuickReport* qrpQuickReport = nullptr;

  // The run's period: both zero (30 December 1899) until a stored period is read.
  TDateTime FromDate = 0;
  TDateTime ToDate = 0;

  // Formats of the loaded company, taken when the form was created.
  const TReportFormats& Formats() const { return formats_; }
  TWorkTables& WorkTables() { return workTables_; }

  // Steps B, bound to qrpQuickReport's BeforePrint.
  void qrpQuickReportBeforePrint(TComponent* Sender, bool& PrintReport);

  // Which of steps B the report takes.
  struct TGenerationSteps {
    bool ReadPeriod = true;
    bool ApplyColumnLayout = true;
    bool MoveToFirst = false;
  };
  TGenerationSteps GenerationSteps;

 protected:
  // ---- Steps A ----------------------------------------------------------------------
  // A.1: captions, report labels and the "Date : " and "Page : " texts in the
  // current language.
  void upTranslate();
  // A.2: one label per stored criterion with a value, "qrpLblAdded" + n at
  // Left 10, Top + 15 n, Height 13; the band grows 15 px per line.
  void upAddCriteriaLines(TQRBand& Band, int Top = 30);
  // A.3: the stored criteria as the table's filter (Filtered on; an empty
  // filter selects everything), or spliced into the query's WHERE clause.
  void upApplyCriteria(TTesselTable& Table);
  void upApplyCriteria(TTesselQuery& Query);
  // A.4: the stored order: the named table's index and qrpgroup's field, or
  // the query's first sort field and qrpgroup's field.
  void upApplyOrder();
  void upApplyOrder(TTesselQuery& Query);
  // A.5: opens a table or query; an error is shown and ends the run (EAbort).
  void upOpenData(TDataSet& DataSet);
  // A.6: opens the detail, moves to its first record and links it to the
  // master only when it holds a record (an empty detail stays unlinked).
  void upLinkDetail(TTesselTable& Detail, TDataSource& Master, std::string_view MasterFields);
  // A.7: defines and creates a work table under a generated name and opens
  // it. A name that cannot be generated leaves the table undefined; opening
  // it then raises, which ends the run as any opening error does.
  void CreateTempTable(TCTable& Table, const TWorkTableDef& Def);

  // ---- Steps B, per report ------------------------------------------------------------
  virtual void InsertData() {}
  virtual void ResetTotals() {}
  virtual void ApplyRunFilters() {}

  // ---- The title band -----------------------------------------------------------------
  // qrpPageHeader with qrpSysDate ("Date : "), qrpSysPageNumber ("Page : "),
  // the title label qrpLblTitle, qrpLblCompanyName and qrpLblPeriod, whose
  // texts follow the rules below.
  TQRBand* upAddTitleBand(std::string_view Title, int Height = 64);
  // Company-name label: gCompanyName.
  void qrpLblCompanyNamePrint(TComponent* Sender, std::string& Value);
  // Period label: "Period : " translated, from, " ~ ", to in the company date format.
  void qrpLblPeriodPrint(TComponent* Sender, std::string& Value);

 private:
  TReportFormats formats_;
  TWorkTables workTables_;
};

}  // namespace norvik
