#pragma once

// TQuickReport: a banded report over a main dataset. A generation walks the
// main dataset from its first record (RestartData) and, for each record that
// OnFilter lets through, prints in this order: the group footers and headers
// whose group changed, BeforeDetail, the detail links that print before the
// detail, the detail band, AfterDetail, then the other detail links. After the
// last record: the footers of the open groups, the summary, the last page
// footer. Without a data source the detail prints once. Page headers (then
// the title, on the first page, and column headers) begin every page; page
// footers end it at the foot of the page.
//
// The main cursor stays on a record until its lines and the page footers they
// cause have printed, so only the page footer that ends the report sees the
// dataset at its end. NewPage, called from an event, ends the current page at
// once: its footer prints before the handler goes on (so it still shows what
// the handlers kept of the previous document), and the next band starts a
// new page. Pages start when a band needs one, so a NewPage with nothing
// after it leaves no empty page.
//
// Handlers may add bands and controls or free them while a generation runs:
// a freed part prints no more, an added band prints from the next turn of its
// kind, and sums placed meanwhile count from the next record.
//
// A generation lays the pages out once into a page model (PageModel). The
// preview, the printer and PDF export paint that model; printing from the
// preview runs no event again.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/format_settings.h"
#include "platform/data/component.h"
#include "platform/print/print_types.h"

namespace norvik {

class ReportGenerator;
class TDataSet;
class TDataSource;
class TPageModel;
class TQRBand;
class TQRDetailLink;
class TQRGroup;

// Paper, orientation, margins and columns, in report pixels (96 per inch).
struct TQRPage {
  TQRPrinterOrientation Orientation = poPortrait;
  TQRPaperSize PaperSize = qrpsLetter;
  // The paper of qrpsCustom, given upright (portrait).
  double PaperWidth = 816;
  double PaperHeight = 1056;
  double LeftMargin = 24;
  double TopMargin = 0;
  double RightMargin = 24;
  double BottomMargin = 0;
  // Detail and sub-detail bands flow across the columns, then down.
  int Columns = 1;
  double ColumnSpace = 0;
};

class TQuickReport : public TComponent {
 public:
  explicit TQuickReport(TComponent* AOwner);
  ~TQuickReport() override;

  // ---- Data ----------------------------------------------------------------------------
  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* value);
  TDataSet* DataSet() const;
  // Each generation starts at the main dataset's first record (default on).
  bool RestartData() const { return restartData_; }
  void SetRestartData(bool value) { restartData_ = value; }

  // ---- Look and paper --------------------------------------------------------------------
  const std::string& ReportTitle() const { return reportTitle_; }
  void SetReportTitle(std::string_view value) { reportTitle_ = std::string(value); }
  TQRPage& Page() { return page_; }
  const TQRPage& Page() const { return page_; }
  // Size of the pages the next generation lays out: the report's paper in its
  // orientation, or the part page of the report printer's page fraction.
  double PageWidth() const;
  double PageHeight() const;
  // Print shows the print dialog first (default on).
  bool DisplayPrintDialog() const { return displayPrintDialog_; }
  void SetDisplayPrintDialog(bool value) { displayPrintDialog_ = value; }
  // Formats of data texts, sums and system data (the library defaults until set).
  const TFormatSettings& FormatSettings() const { return formatSettings_; }
  void SetFormatSettings(const TFormatSettings& value) { formatSettings_ = value; }

  // ---- Parts, in the order they were placed on the report ---------------------------------
  int BandCount() const { return static_cast<int>(bands_.size()); }
  TQRBand* Bands(int index) const { return bands_.at(index); }
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  TQRGroup* Groups(int index) const { return groups_.at(index); }
  int DetailLinkCount() const { return static_cast<int>(links_.size()); }
  TQRDetailLink* DetailLinks(int index) const { return links_.at(index); }

  // ---- Output ------------------------------------------------------------------------------
  // Generates the pages. False when BeforePrint cancelled: there are no pages
  // then. An exception from a handler ends the generation and passes on.
  bool Prepare();
  // The pages of the last generation, or nullptr.
  const TPageModel* PageModel() const { return pages_.get(); }
  // Generates and shows the pages in a modal preview window, whose print
  // button prints them. Nothing opens when BeforePrint cancelled. The pages
  // go through the installed output system (report_output_system.h).
  void Preview();
  // Generates and prints on the report printer (QRPrinter()), after the print
  // dialog when DisplayPrintDialog is set; through the output system too.
  void Print();
  // Writes the pages of the last generation (generating them when there are
  // none) to a PDF file; fileName is code-page text. False when BeforePrint
  // cancelled; raises Exception when the file cannot be written.
  bool ExportToPdf(const std::string& fileName);

  // ---- During a generation --------------------------------------------------------------------
  bool Printing() const { return generator_ != nullptr; }
  // Ends the current page now; the next band begins a new page.
  void NewPage();
  // Number of the page being printed (1 for the first).
  int PageNumber() const;
  // Number of the main record being printed (1 for the first).
  int RecordNumber() const;

  // ---- Events -----------------------------------------------------------------------------------
  // At the start of every generation; PrintReport false cancels it.
  TQRReportBeforePrintEvent BeforePrint;
  // Before and after each main record's detail band (see above).
  TNotifyEvent BeforeDetail;
  TNotifyEvent AfterDetail;
  // Per main record; PrintRecord false skips the record.
  TQRFilterEvent OnFilter;
  // After the pages of a generation went to a printer or a PDF file: from
  // Print, from the preview's print button, from ExportToPdf. Not when they
  // were only shown, nor when the print dialog was cancelled.
  TNotifyEvent AfterOutput;
  // The output system calls this once it has printed the pages it was given.
  void PagesOutput();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TQRBand;
  friend class TQRGroup;
  friend class TQRDetailLink;
  void AddBand(TQRBand* band);
  void RemoveBand(TQRBand* band);
  void AddGroup(TQRGroup* group);
  void RemoveGroup(TQRGroup* group);
  void AddDetailLink(TQRDetailLink* link);
  void RemoveDetailLink(TQRDetailLink* link);
  template <class T>
  void Attach(std::vector<T*>& list, T* part);
  template <class T>
  void Detach(std::vector<T*>& list, T* part);

  TDataSource* dataSource_ = nullptr;
  bool restartData_ = true;
  std::string reportTitle_;
  TQRPage page_;
  bool displayPrintDialog_ = true;
  TFormatSettings formatSettings_;
  std::vector<TQRBand*> bands_;
  std::vector<TQRGroup*> groups_;
  std::vector<TQRDetailLink*> links_;
  std::unique_ptr<TPageModel> pages_;
  ReportGenerator* generator_ = nullptr;
};

}  // namespace norvik
