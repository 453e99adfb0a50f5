#pragma once

// The layout run behind TQuickReport::Prepare: walks the report's data, runs
// its events and lays the bands out into pages.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/currency.h"
#include "platform/print/page_model.h"
#include "platform/print/print_controls.h"

namespace norvik {

class PartsGuard;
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
    Level();
    Level(Level&&) noexcept;
    ~Level();
    TDataSet* dataSet = nullptr;
    std::vector<TQRGroup*> groups;  // outermost first
    // Tells which of the groups a handler freed during the walk.
    std::unique_ptr<PartsGuard> watch;
    std::vector<std::string> values;
    bool started = false;
    bool Alive(const TQRGroup* group) const;
  };
  enum class BandUse { Page, Body, Row, GroupFooter };
  // A band's controls as formed for one turn, with the text each text control
  // had before OnPrint, so that a band moved to the next page forms again only
  // the texts whose value changed (sums, page numbers).
  struct FormedBand {
    double height = 0;
    std::vector<TPrintedControl> controls;
    std::map<const TQRPrintable*, std::pair<std::string, std::string>> texts;
  };
  using SumValues = std::vector<std::pair<const TQRDBCalc*, Currency>>;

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
  // Forms the band's controls; texts whose value is unchanged since `previous`
  // keep their printed form.
  FormedBand PrintControls(TQRBand* band, bool useSnapshot, const FormedBand* previous);
  void Place(const TQRBand& band, double height, std::vector<TPrintedControl> controls);

  void RunMainRecords(TDataSet* dataSet);
  void RunSingleRecord();
  // Everything the report prints for the current main record after OnFilter.
  void PrintMainRecord(Level& level);
  void RunLinks(bool printBefore);
  void RunLink(TQRDetailLink* link);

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
  // Takes the row's values out of the sums again, for a row band that moves
  // to the next page after its sums ran.
  SumValues SaveSums() const;
  void WithdrawRow(const SumValues& saved);
  void ResetCalcs(const TQRBand* band);
  // The sums on the report's bands now: handlers may add and free bands and
  // controls while the report runs.
  std::vector<TQRDBCalc*> Calcs() const;

  TQuickReport& report_;
  std::unique_ptr<TPageModel> model_;
  TQRTextContext context_;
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
