#include "platform/print/report_generator.h"

#include <algorithm>

#include "platform/core/date_time.h"
#include "platform/data/data_link.h"
#include "platform/data/dataset.h"
#include "platform/print/bands.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_components.h"
#include "platform/print/report_painter.h"

namespace norvik {

namespace {

// Guards against LinkBand cycles.
constexpr int kMaxLinkChain = 64;

// A value that tells a null apart from an empty text.
std::string GroupKey(const TField& field) {
  return field.IsNull() ? std::string("N") : "V" + field.AsString();
}

}  // namespace

ReportGenerator::ReportGenerator(TQuickReport& report) : report_(report) {}

std::unique_ptr<TPageModel> ReportGenerator::Run() {
  bool printReport = true;
  if (report_.BeforePrint) report_.BeforePrint(&report_, printReport);
  if (!printReport) return nullptr;

  model_ = std::make_unique<TPageModel>();
  pageWidth_ = report_.PageWidth();
  pageHeight_ = report_.PageHeight();
  context_.FormatSettings = &report_.FormatSettings();
  context_.Now = Now();
  context_.ReportTitle = report_.ReportTitle();
  for (int b = 0; b < report_.BandCount(); ++b) {
    const TQRBand* band = report_.Bands(b);
    for (int c = 0; c < band->ControlCount(); ++c) {
      if (auto* calc = dynamic_cast<TQRDBCalc*>(band->Controls(c))) {
        calc->Reset();
        calcs_.push_back(calc);
      }
    }
  }

  if (TDataSet* dataSet = report_.DataSet()) {
    RunMainRecords(dataSet);
  } else {
    RunSingleRecord();
  }
  PrintBandsOfType(rbSummary, BandUse::Body);
  // An empty report still prints its page bands once.
  if (!pageOpen_ && model_->Pages.empty()) StartPage();
  EndPage();
  return std::move(model_);
}

void ReportGenerator::NewPage() {
  if (inPageBands_ || !pageOpen_) return;
  EndPage();
}

// ---- Pages ------------------------------------------------------------------------------

void ReportGenerator::StartPage() {
  const TQRPage& page = report_.Page();
  ++pageNumber_;
  context_.PageNumber = pageNumber_;
  TReportPage newPage;
  newPage.Number = pageNumber_;
  newPage.Width = pageWidth_;
  newPage.Height = pageHeight_;
  model_->Pages.push_back(std::move(newPage));
  pageIndex_ = model_->PageCount() - 1;
  pageOpen_ = true;
  bodyPlaced_ = false;
  column_ = 0;
  curY_ = page.TopMargin;
  double reserved = 0;
  for (int b = 0; b < report_.BandCount(); ++b) {
    const TQRBand* band = report_.Bands(b);
    if (band->BandType() == rbPageFooter && band->Enabled()) reserved += band->Height();
  }
  footerTop_ = pageHeight_ - page.BottomMargin - reserved;
  limitY_ = footerTop_;

  inPageBands_ = true;
  PrintBandsOfType(rbPageHeader, BandUse::Page);
  if (pageNumber_ == 1) PrintBandsOfType(rbTitle, BandUse::Page);
  PrintBandsOfType(rbColumnHeader, BandUse::Page);
  inPageBands_ = false;
}

void ReportGenerator::EndPage() {
  if (!pageOpen_) return;
  FinishColumnRow();
  inPageBands_ = true;
  curY_ = std::max(curY_, footerTop_);
  PrintBandsOfType(rbPageFooter, BandUse::Page);
  inPageBands_ = false;
  pageOpen_ = false;
}

void ReportGenerator::EnsurePage() {
  if (!pageOpen_) StartPage();
}

void ReportGenerator::FinishColumnRow() {
  if (column_ == 0) return;
  curY_ = rowTop_ + rowHeight_;
  column_ = 0;
}

bool ReportGenerator::IsColumnBand(const TQRBand& band) const {
  return report_.Page().Columns > 1 && !inPageBands_ &&
         (band.BandType() == rbDetail || band.BandType() == rbSubDetail);
}

double ReportGenerator::NextTop(const TQRBand& band) const {
  return IsColumnBand(band) && column_ > 0 ? rowTop_ : curY_;
}

bool ReportGenerator::Fits(const TQRBand& band, double height) const {
  // The first band below the page headers prints whatever its height, so that
  // a band taller than the page cannot move from page to page for ever.
  if (!bodyPlaced_) return true;
  double needed = height;
  int steps = 0;
  for (const TQRBand* next = band.LinkBand(); next != nullptr && steps < kMaxLinkChain;
       next = next->LinkBand(), ++steps) {
    if (next->Enabled()) needed += next->Height();
  }
  return NextTop(band) + needed <= limitY_ + 1e-6;
}

// ---- Bands ------------------------------------------------------------------------------

void ReportGenerator::PrintBandsOfType(TQRBandType type, BandUse use) {
  // A copy: handlers may add bands (criteria lines) or remove them.
  const int count = report_.BandCount();
  std::vector<TQRBand*> bands;
  bands.reserve(count);
  for (int b = 0; b < count; ++b) {
    if (report_.Bands(b)->BandType() == type) bands.push_back(report_.Bands(b));
  }
  for (TQRBand* band : bands) PrintBand(band, use);
}

bool ReportGenerator::PrintBand(TQRBand* band, BandUse use) {
  if (band == nullptr || !band->Enabled()) {
    if (use == BandUse::Row) FlushPendingRow();
    return false;
  }
  bool print = true;
  if (band->BeforePrint) band->BeforePrint(band, print);
  if (!print) {
    if (use == BandUse::Row) FlushPendingRow();
    if (band->AfterPrint) band->AfterPrint(band, false);
    return false;
  }
  const bool body = use != BandUse::Page;
  if (body) {
    EnsurePage();
    if (!IsColumnBand(*band)) FinishColumnRow();
    if (!Fits(*band, band->Height())) {
      EndPage();
      StartPage();
    }
  }
  if (use == BandUse::Row) FlushPendingRow();
  double height = band->Height();
  std::vector<TPrintedControl> controls = PrintControls(*band, use == BandUse::GroupFooter, height);
  if (body && height > band->Height() && !Fits(*band, height)) {
    EndPage();
    StartPage();
  }
  Place(*band, height, std::move(controls));
  if (band->AfterPrint) band->AfterPrint(band, true);
  ResetCalcs(*band);
  return true;
}

std::vector<TPrintedControl> ReportGenerator::PrintControls(const TQRBand& band, bool useSnapshot,
                                                            double& height) {
  std::vector<TPrintedControl> printed;
  std::vector<std::size_t> followers;
  double bottom = band.Height();
  for (int i = 0; i < band.ControlCount(); ++i) {
    TQRPrintable* control = band.Controls(i);
    if (!control->Visible()) continue;
    TPrintedControl p;
    p.Name = control->Name();
    p.Kind = ComponentKind(control);
    p.Rect = {static_cast<double>(control->Left()), static_cast<double>(control->Top()),
              static_cast<double>(control->Width()), static_cast<double>(control->Height())};
    p.Color = control->Color();
    p.Transparent = control->Transparent();
    p.Frame = control->Frame();
    if (auto* text = dynamic_cast<TQRCustomLabel*>(control)) {
      auto snapshot = useSnapshot ? footerSnapshots_.find(control) : footerSnapshots_.end();
      std::string value =
          snapshot != footerSnapshots_.end() ? snapshot->second : text->ValueText(context_);
      if (text->OnPrint) text->OnPrint(text, value);
      p.Text = std::move(value);
      p.Font = text->Font();
      p.Alignment = text->Alignment();
      p.WordWrap = text->WordWrap();
      if (text->AutoStretch()) {
        const double needed = ReportTextHeight(p.Text, p.Font, p.Rect.Width, p.WordWrap);
        if (needed > p.Rect.Height) {
          p.Rect.Height = needed;
          bottom = std::max(bottom, p.Rect.Bottom());
        }
      }
    } else if (auto* shape = dynamic_cast<TQRShape*>(control)) {
      p.Shape = shape->Shape();
      p.Pen = shape->Pen();
      p.Brush = shape->Brush();
      if (shape->StretchWithBand()) followers.push_back(printed.size());
    }
    printed.push_back(std::move(p));
  }
  height = bottom;
  const double grow = bottom - band.Height();
  if (grow > 0) {
    for (std::size_t index : followers) printed[index].Rect.Height += grow;
  }
  return printed;
}

void ReportGenerator::Place(const TQRBand& band, double height,
                            std::vector<TPrintedControl> controls) {
  const TQRPage& page = report_.Page();
  double left = page.LeftMargin;
  double width = pageWidth_ - page.LeftMargin - page.RightMargin;
  double top;
  if (IsColumnBand(band)) {
    const int columns = page.Columns;
    const double columnWidth = (width - (columns - 1) * page.ColumnSpace) / columns;
    if (column_ == 0) {
      rowTop_ = curY_;
      rowHeight_ = 0;
    }
    top = rowTop_;
    left += column_ * (columnWidth + page.ColumnSpace);
    width = columnWidth;
    rowHeight_ = std::max(rowHeight_, height);
    if (++column_ == columns) FinishColumnRow();
  } else {
    top = curY_;
    curY_ += height;
  }
  for (TPrintedControl& c : controls) {
    c.Rect.Left += left;
    c.Rect.Top += top;
  }
  TPrintedBand printed;
  printed.Name = band.Name();
  printed.BandType = band.BandType();
  printed.Rect = {left, top, width, height};
  printed.RecordNumber = recordNumber_;
  printed.Color = band.Color();
  printed.Frame = band.Frame();
  printed.Controls = std::move(controls);
  model_->Pages[pageIndex_].Bands.push_back(std::move(printed));
  if (!inPageBands_) bodyPlaced_ = true;
}

// ---- Records ----------------------------------------------------------------------------

void ReportGenerator::RunMainRecords(TDataSet* dataSet) {
  Level level = MakeLevel(dataSet, &report_);
  if (report_.RestartData()) dataSet->First();
  while (!dataSet->Eof()) {
    bool printRecord = true;
    if (report_.OnFilter) report_.OnFilter(printRecord);
    if (printRecord) PrintMainRecord(level);
    dataSet->Next();
  }
  CloseGroups(level);
}

void ReportGenerator::RunSingleRecord() {
  Level level = MakeLevel(nullptr, &report_);
  PrintMainRecord(level);
  CloseGroups(level);
}

void ReportGenerator::PrintMainRecord(Level& level) {
  const std::size_t open = BreakGroups(level);
  ++recordNumber_;
  context_.DetailNo = recordNumber_;
  PrintGroupHeaders(level, open);
  if (report_.BeforeDetail) report_.BeforeDetail(&report_);
  RunLinks(true);
  SetPendingRow(level.dataSet);
  PrintBandsOfType(rbDetail, BandUse::Row);
  FlushPendingRow();
  if (report_.AfterDetail) report_.AfterDetail(&report_);
  RunLinks(false);
  SnapshotFooters(level);
}

void ReportGenerator::RunLinks(bool printBefore) {
  std::vector<TQRDetailLink*> links;
  for (int i = 0; i < report_.DetailLinkCount(); ++i) {
    if (report_.DetailLinks(i)->PrintBefore() == printBefore) {
      links.push_back(report_.DetailLinks(i));
    }
  }
  for (TQRDetailLink* link : links) RunLink(*link);
}

void ReportGenerator::RunLink(TQRDetailLink& link) {
  TQRBand* band = link.DetailBand();
  if (band == nullptr) return;
  TDataSet* dataSet = link.DataSet();
  PrintBand(link.HeaderBand(), BandUse::Body);
  Level level = MakeLevel(dataSet, &link);
  if (dataSet != nullptr) dataSet->First();
  // At least one pass, also over an empty dataset: OnFilter then sees it at its end.
  while (true) {
    bool printRecord = true;
    if (link.OnFilter) link.OnFilter(printRecord);
    const bool hasRow = dataSet != nullptr && !dataSet->Eof();
    if (printRecord) {
      if (hasRow) PrintGroupHeaders(level, BreakGroups(level));
      SetPendingRow(hasRow ? dataSet : nullptr);
      PrintBand(band, BandUse::Row);
      FlushPendingRow();
      if (hasRow) SnapshotFooters(level);
    }
    if (!hasRow) break;
    dataSet->Next();
    if (dataSet->Eof()) break;
  }
  CloseGroups(level);
  PrintBand(link.FooterBand(), BandUse::Body);
}

// ---- Groups -----------------------------------------------------------------------------

ReportGenerator::Level ReportGenerator::MakeLevel(TDataSet* dataSet,
                                                  const TComponent* master) const {
  Level level;
  level.dataSet = dataSet;
  for (int i = 0; i < report_.GroupCount(); ++i) {
    TQRGroup* group = report_.Groups(i);
    if (group->Master() == master) level.groups.push_back(group);
  }
  std::stable_sort(level.groups.begin(), level.groups.end(),
                   [](const TQRGroup* a, const TQRGroup* b) { return a->Level() < b->Level(); });
  return level;
}

std::vector<std::string> ReportGenerator::GroupValues(const Level& level) const {
  std::vector<std::string> values;
  values.reserve(level.groups.size());
  for (const TQRGroup* group : level.groups) {
    TDataSet* dataSet = level.dataSet;
    if (group->DataSource() != nullptr && group->DataSource()->DataSet() != nullptr) {
      dataSet = group->DataSource()->DataSet();
    }
    if (group->DataField().empty() || dataSet == nullptr) {
      values.emplace_back();
    } else {
      values.push_back(GroupKey(*dataSet->FieldByName(group->DataField())));
    }
  }
  return values;
}

std::size_t ReportGenerator::BreakGroups(Level& level) {
  if (level.groups.empty()) return 0;
  std::vector<std::string> values = GroupValues(level);
  if (!level.started) {
    level.started = true;
    level.values = std::move(values);
    return 0;
  }
  std::size_t broken = level.groups.size();
  for (std::size_t i = 0; i < level.groups.size(); ++i) {
    if (!level.groups[i]->DataField().empty() && values[i] != level.values[i]) {
      broken = i;
      break;
    }
  }
  if (broken < level.groups.size()) {
    PrintGroupFooters(level, broken);
    level.values = std::move(values);
  }
  return broken;
}

void ReportGenerator::CloseGroups(Level& level) {
  if (!level.started) return;
  PrintGroupFooters(level, 0);
  level.started = false;
}

void ReportGenerator::PrintGroupHeaders(Level& level, std::size_t from) {
  for (std::size_t i = from; i < level.groups.size(); ++i) {
    PrintBand(level.groups[i]->HeaderBand(), BandUse::Body);
  }
}

void ReportGenerator::PrintGroupFooters(Level& level, std::size_t downTo) {
  for (std::size_t i = level.groups.size(); i-- > downTo;) {
    PrintBand(level.groups[i]->FooterBand(), BandUse::GroupFooter);
  }
}

void ReportGenerator::SnapshotFooters(const Level& level) {
  for (const TQRGroup* group : level.groups) {
    const TQRBand* footer = group->FooterBand();
    if (footer == nullptr) continue;
    for (int i = 0; i < footer->ControlCount(); ++i) {
      if (auto* text = dynamic_cast<TQRDBText*>(footer->Controls(i))) {
        footerSnapshots_[text] = text->ValueText(context_);
      }
    }
  }
}

// ---- Sums -------------------------------------------------------------------------------

void ReportGenerator::SetPendingRow(TDataSet* dataSet) {
  pendingRow_ = dataSet;
  rowPending_ = true;
}

void ReportGenerator::FlushPendingRow() {
  if (!rowPending_) return;
  rowPending_ = false;
  if (pendingRow_ == nullptr) return;
  for (TQRDBCalc* calc : calcs_) {
    if (calc->DataSource() != nullptr && calc->DataSource()->DataSet() == pendingRow_) {
      calc->Accumulate();
    }
  }
}

void ReportGenerator::ResetCalcs(const TQRBand& band) {
  for (TQRDBCalc* calc : calcs_) {
    if (calc->ResetBand() == &band) calc->Reset();
  }
}

}  // namespace norvik
