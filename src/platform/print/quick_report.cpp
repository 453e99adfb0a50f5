/*
 * Runs a report from its settings to finished pages and hands those pages to the preview, the
 * printer or a PDF file. Prepare builds a generator, exposes it through generator_ while it runs,
 * and keeps the result in pages_. Preview and Print prepare afresh on each call, whereas
 * ExportToPdf reuses pages that are already there. NewPage, PageNumber and RecordNumber forward to
 * the running generator, so they have an effect or a real value only during a generation. Bands,
 * groups and detail links are held as plain pointers, each with a pointer back to the report.
 */
#include "platform/print/quick_report.h"

#include <algorithm>

#include "platform/data/data_link.h"
#include "platform/print/bands.h"
#include "platform/print/page_model.h"
#include "platform/print/part_references.h"
#include "platform/print/printer_settings.h"
#include "platform/print/report_generator.h"
#include "platform/print/report_output.h"
#include "platform/print/report_output_system.h"

namespace norvik {

namespace {

// Upright paper size in report pixels.
void PaperSize(const TQRPage& page, double& width, double& height) {
  // Letter is 8.5 by 11 inches, so 8.5 x 96 = 816 and 11 x 96 = 1056. A4 goes from millimetres
  // through inches to about 793.7 by 1122.5. Custom sizes are taken as they stand, already in
  // report pixels.
  switch (page.PaperSize) {
    case qrpsLetter:
      width = 816;
      height = 1056;
      break;
    case qrpsLegal:
      width = 816;
      height = 1344;
      break;
    case qrpsA4:
      width = 210 / 25.4 * kReportPixelsPerInch;
      height = 297 / 25.4 * kReportPixelsPerInch;
      break;
    case qrpsCustom:
      width = page.PaperWidth;
      height = page.PaperHeight;
      break;
  }
}

// Points the report at its generator for the length of a generation.
class GenerationScope {
 public:
  GenerationScope(ReportGenerator*& slot, ReportGenerator& generator) : slot_(slot) {
    slot_ = &generator;
  }
  // Clearing in the destructor also covers a generation that ends in an exception, so the report
  // is not left pointing at a dead generator.
  ~GenerationScope() { slot_ = nullptr; }
  GenerationScope(const GenerationScope&) = delete;
  GenerationScope& operator=(const GenerationScope&) = delete;

 private:
  ReportGenerator*& slot_;
};

}  // namespace

TQuickReport::TQuickReport(TComponent* AOwner) : TComponent(AOwner) {}

// The loops set report_ directly instead of calling the Remove methods, because Detach erases from
// the very list being walked.
TQuickReport::~TQuickReport() {
  // Parts may belong to this report: they must not call back while it goes.
  for (TQRBand* band : bands_) band->report_ = nullptr;
  for (TQRGroup* group : groups_) group->report_ = nullptr;
  for (TQRDetailLink* link : links_) link->report_ = nullptr;
  bands_.clear();
  groups_.clear();
  links_.clear();
  SetDataSource(nullptr);
}

void TQuickReport::SetDataSource(TDataSource* value) {
  SetPartReference(this, dataSource_, value);
}

TDataSet* TQuickReport::DataSet() const {
  return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr;
}

double TQuickReport::PageWidth() const {
  // A part page overrides both the paper size and the orientation. With PageFraction 0.5 the page
  // is 816 wide and 528 high, even for a landscape report.
  if (QRPrinter().PageFraction < 1.0) return kPartPageWidth;
  double width = 0, height = 0;
  PaperSize(page_, width, height);
  // PaperSize gives upright measures, so landscape swaps them: Letter becomes 1056 wide and 816
  // high.
  return page_.Orientation == poLandscape ? height : width;
}

double TQuickReport::PageHeight() const {
  if (QRPrinter().PageFraction < 1.0) return PartPageHeight(QRPrinter().PageFraction);
  double width = 0, height = 0;
  PaperSize(page_, width, height);
  return page_.Orientation == poLandscape ? width : height;
}

bool TQuickReport::Prepare() {
  // The old pages go first, so a generation that fails or throws cannot leave them to be exported
  // as the new result.
  pages_.reset();
  ReportGenerator generator(*this);
  // Declared after the generator, the scope is destroyed before it, and generator_ is cleared
  // while its target still exists.
  GenerationScope scope(generator_, generator);
  pages_ = generator.Run();
  return pages_ != nullptr;
}

void TQuickReport::Preview() {
  if (!Prepare()) return;
  ReportOutputSystem().Preview(*this, *pages_);
}

void TQuickReport::Print() {
  if (!Prepare()) return;
  // AfterOutput fires only when the output system reports success; Preview does not fire it here.
  if (ReportOutputSystem().Print(*this, *pages_)) PagesOutput();
}

bool TQuickReport::ExportToPdf(const std::string& fileName) {
  // Pages from an earlier Prepare are exported unchanged, so data edited since then shows up only
  // after another Prepare.
  if (pages_ == nullptr && !Prepare()) return false;
  ExportPagesToPdf(*pages_, fileName);
  PagesOutput();
  return true;
}

void TQuickReport::PagesOutput() {
  if (AfterOutput) AfterOutput(this);
}

void TQuickReport::NewPage() {
  // Outside a generation the request is ignored, just as the two number queries below return 0.
  if (generator_ != nullptr) generator_->NewPage();
}

int TQuickReport::PageNumber() const {
  return generator_ != nullptr ? generator_->PageNumber() : 0;
}

int TQuickReport::RecordNumber() const {
  return generator_ != nullptr ? generator_->RecordNumber() : 0;
}

void TQuickReport::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove) ClearPartReference(dataSource_, AComponent);
}

template <class T>
void TQuickReport::Attach(std::vector<T*>& list, T* part) {
  list.push_back(part);
  part->report_ = this;
}

template <class T>
void TQuickReport::Detach(std::vector<T*>& list, T* part) {
  auto it = std::find(list.begin(), list.end(), part);
  if (it != list.end()) list.erase(it);
  // The back pointer is cleared even if the part was not in the list.
  part->report_ = nullptr;
}

void TQuickReport::AddBand(TQRBand* band) {
  Attach(bands_, band);
}
void TQuickReport::RemoveBand(TQRBand* band) {
  Detach(bands_, band);
}
void TQuickReport::AddGroup(TQRGroup* group) {
  Attach(groups_, group);
}
void TQuickReport::RemoveGroup(TQRGroup* group) {
  Detach(groups_, group);
}
void TQuickReport::AddDetailLink(TQRDetailLink* link) {
  Attach(links_, link);
}
void TQuickReport::RemoveDetailLink(TQRDetailLink* link) {
  Detach(links_, link);
}

}  // namespace norvik
