#pragma once

// The layout run behind TQuickReport::Prepare: walks the report's data, runs
// its events and lays the bands out into pages.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/page_model.h"
#include "platform/print/print_controls.h"

namespace norvik {

class TDataSet;
class TQRDetailLink;
class TQRGroup;
class TQuickReport;

class ReportGenerator {
 public:
  explicit ReportGenerator(TQuickReport& report);
  ReportGenerator(const ReportGenerator&) = delete;
  ReportGenerator& operator=(const ReportGenerator&) = delete;

  // The pages, or nullptr when the report's BeforePrint cancelled.
  std::unique_ptr<TPageModel> Run();

  void NewPage();
  int PageNumber() const { return pageNumber_; }
  int RecordNumber() const { return recordNumber_; }

 private:
  // The records of the report or of one detail link, with their groups.
  struct Level {
    TDataSet* dataSet = nullptr;
    std::vector<TQRGroup*> groups;  // outermost first
    std::vector<std::string> values;
    bool started = false;
  };
  enum class BandUse { Page, Body, Row, GroupFooter };

  void StartPage();
  void EndPage();
  void EnsurePage();
  void FinishColumnRow();
  bool IsColumnBand(const TQRBand& band) const;
  // The top the band would print at on the current page.
  double NextTop(const TQRBand& band) const;
  bool Fits(const TQRBand& band, double height) const;

  // One band's turn: BeforePrint, placement, texts, AfterPrint.
  bool PrintBand(TQRBand* band, BandUse use);
  void PrintBandsOfType(TQRBandType type, BandUse use);
  std::vector<TPrintedControl> PrintControls(const TQRBand& band, bool useSnapshot, double& height);
  void Place(const TQRBand& band, double height, std::vector<TPrintedControl> controls);

  void RunMainRecords(TDataSet* dataSet);
  void RunSingleRecord();
  // Everything the report prints for the current main record after OnFilter.
  void PrintMainRecord(Level& level);
  void RunLinks(bool printBefore);
  void RunLink(TQRDetailLink& link);

  Level MakeLevel(TDataSet* dataSet, const TComponent* master) const;
  std::vector<std::string> GroupValues(const Level& level) const;
  // Prints the footers of the groups the current row breaks; returns the index
  // of the first group whose header must print (all of them on the first row).
  std::size_t BreakGroups(Level& level);
  void CloseGroups(Level& level);
  void PrintGroupHeaders(Level& level, std::size_t from);
  void PrintGroupFooters(Level& level, std::size_t downTo);
  void SnapshotFooters(const Level& level);

  // Runs the current row's sums once; the row band calls it when it has a place.
  void SetPendingRow(TDataSet* dataSet);
  void FlushPendingRow();
  void ResetCalcs(const TQRBand& band);

  TQuickReport& report_;
  std::unique_ptr<TPageModel> model_;
  TQRTextContext context_;
  std::vector<TQRDBCalc*> calcs_;
  std::map<const TQRPrintable*, std::string> footerSnapshots_;
  TDataSet* pendingRow_ = nullptr;
  bool rowPending_ = false;

  double pageWidth_ = 0;
  double pageHeight_ = 0;
  int pageIndex_ = -1;
  int pageNumber_ = 0;
  int recordNumber_ = 0;
  bool pageOpen_ = false;
  bool inPageBands_ = false;
  bool bodyPlaced_ = false;
  double curY_ = 0;
  double limitY_ = 0;
  double footerTop_ = 0;
  int column_ = 0;
  double rowTop_ = 0;
  double rowHeight_ = 0;
};

}  // namespace norvik
