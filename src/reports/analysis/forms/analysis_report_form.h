#pragma once

// TAnalysisReportForm: the anatomy that the analysis, inventory, order and
// lending reports share, over the report form skeleton. It lays out the
// design's bands and controls by their names:
//   qrpblnkPageHeader  empty top spacer;
//   qrpPageHeader1     title band: company name (qrpLblComanyName) and
//                      period (qrpLblPeriod) on the left, the title label in
//                      the centre, qrpSysDate and qrpSysPageNumber on the
//                      right; criteria lines from top 30, 15 px each, the
//                      band growing by as much;
//   qrpPageHeader2     column titles in grey cells between thick rules;
//   line bands         cells framed by qrpRec<n><band> boxes and the band's
//                      border lines qrpbslVrt<band> and qrpbslVrt1<band>;
//                      the frames stretch with a band that prints taller;
//   qrpblnkPageFooter  empty bottom band with a rule at its top.
// It holds the report's query (dbqry + table over dbsrc + table, the main
// data source) and runs the query's steps of FormCreate: translation, the
// criteria lines, the criteria and order splices in the family's order,
// opening (an error ends the run) and the transaction-type codes.

#include <string>
#include <string_view>
#include <vector>

#include "platform/print/print_types.h"
#include "reports/analysis/analysis_family.h"
#include "reports/analysis/analysis_formats.h"
#include "reports/common/forms/report_form.h"

namespace norvik {

class TDataSource;
class TQRBand;
class TQRDBCalc;
class TQRDBText;
class TQRLabel;
class TQRShape;
class TTesselQuery;

class TAnalysisReportForm : public TReportForm {
 public:
  // Key: the report key (the caption); TitleLabel names the title label.
  TAnalysisReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title,
                      std::string_view TitleLabel);

  TQRBand* qrpblnkPageHeader = nullptr;
  TQRBand* qrpPageHeader1 = nullptr;
  TQRBand* qrpPageHeader2 = nullptr;
  TQRBand* qrpblnkPageFooter = nullptr;
  TQRLabel* qrpLblTitle = nullptr;
  TQRLabel* qrpLblComanyName = nullptr;
  TQRLabel* qrpLblPeriod = nullptr;
  TTesselQuery* dbqryMain = nullptr;
  TDataSource* dbsrcMain = nullptr;

  // The title band's design height, before criteria lines.
  static constexpr int kTitleBandHeight = 34;
  static constexpr int kCriteriaTop = 30;
  static constexpr int kLineBandHeight = 18;

 protected:
  // The report's query over its designed SQL lines, the report's data source.
  void upAddQuery(const TReportQueryDef& Query);
  // Steps A over the query: translate, criteria lines (when asked), the two
  // splices in the family's order, open, load the transaction-type codes.
  void upPrepareQuery(const TReportQueryDef& Query, bool CriteriaLines);

  // ---- Columns --------------------------------------------------------------------
  // The lefts of columns of these widths, side by side from the left margin.
  static std::vector<int> ufColumnLefts(const std::vector<int>& Widths);
  // The column-title band: one grey cell per caption.
  TQRBand* upAddColumnTitles(const std::vector<std::string>& Words, const std::vector<std::string>& Captions,
                             const std::vector<int>& Widths);
  // A line band (group footer, summary ...) with its border lines.
  TQRBand* upAddLineBand(std::string_view Name, TQRBandType Type, int Right);
  // A framed cell on a line band: the box qrpRec<n><band>, then the control.
  TQRShape* upAddCellBox(TQRBand* Band, int Left, int Width, bool Shaded);
  TQRDBText* upAddDataCell(TQRBand* Band, std::string_view Name, std::string_view Field, int Left, int Width);
  TQRDBCalc* upAddCalcCell(TQRBand* Band, std::string_view Name, int Left, int Width, bool Shaded);
  TQRLabel* upAddLabelCell(TQRBand* Band, std::string_view Name, std::string_view Caption, int Left,
                           int Width, bool Shaded);
  // The empty bottom band.
  void upAddPageFooter(int Right);

  // ---- Additions of the two-level and cross analyses -------------------------------------
  // A further column-title band under its own name (qrpPageHeader3 ...).
  TQRBand* upAddColumnTitles(std::string_view BandName, const std::vector<std::string>& Words,
                             const std::vector<std::string>& Captions, const std::vector<int>& Widths);
  // Landscape paper: the title band's title and right column move with the wider page.
  void upSetLandscape();
  // The period line centred under the title instead of under the company name.
  void upCentrePeriod();

 private:
  void BuildTitleBand(std::string_view Title, std::string_view TitleLabel);
  int cellCount_ = 0;
};

}  // namespace norvik
