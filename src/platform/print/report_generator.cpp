/*
 * Lays a report out into a page model: it walks the records, fires the events and gives each band
 * its place on a page. The record and group methods decide which bands are due and hand them to
 * PrintBand, which finds room, forms the controls and passes them to Place. A detail row is set
 * pending before its band and enters the sums once that band has room, or at the latest when the
 * row's turn ends. Handlers may free parts while they run, so a part is looked up in a PartsGuard
 * before it is used again after an event.
 */
#include "platform/print/report_generator.h"

#include <algorithm>
#include <utility>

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
  // A null gives "N", an empty text "V" and the text "N" gives "VN", so no two of them compare
  // equal.
  return field.IsNull() ? std::string("N") : "V" + field.AsString();
}

// Runs an event through a copy, so that a handler may free the part that
// holds the event.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args) {
  if (!event) return;
  Event copy = event;
  copy(std::forward<Args>(args)...);
}

}  // namespace

// Report parts the generator holds on to while handlers run: a part a handler
// frees meanwhile is told apart, so the generation never touches it again.
class PartsGuard : public TComponent {
 public:
  PartsGuard() : TComponent(nullptr) {}
  explicit PartsGuard(TComponent* part) : PartsGuard() { Watch(part); }
  ~PartsGuard() override {
    // Freed parts have already left the list, so only living ones are touched here.
    for (TComponent* part : live_) RemoveFreeNotification(part);
  }

  void Watch(TComponent* part) {
    if (part == nullptr) return;
    live_.push_back(part);
    FreeNotification(part);
  }
  // Looks the address up without following it, so it may be asked about a part that is already
  // gone. A new part that happens to get the address of a freed one does not count unless it is
  // watched too.
  bool Alive(const TComponent* part) const {
    return part != nullptr && std::find(live_.begin(), live_.end(), part) != live_.end();
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) std::erase(live_, AComponent);
  }

 private:
  std::vector<TComponent*> live_;
};

namespace {

// Runs `run` for each of `parts` that no handler has freed by its turn.
template <class Part, class Run>
void ForEachLive(const std::vector<Part*>& parts, Run run) {
  // All parts are watched before the first one runs, because its handlers may already free a later
  // one.
  PartsGuard guard;
  for (Part* part : parts) guard.Watch(part);
  for (Part* part : parts) {
    if (guard.Alive(part)) run(part);
  }
}

}  // namespace

// Defaulted here, after PartsGuard is complete, since destroying the watch needs the full type.
ReportGenerator::Level::Level() = default;
ReportGenerator::Level::Level(Level&&) noexcept = default;
ReportGenerator::Level::~Level() = default;

bool ReportGenerator::Level::Alive(const TQRGroup* group) const {
  return watch != nullptr && watch->Alive(group);
}

ReportGenerator::ReportGenerator(TQuickReport& report) : report_(report) {}

std::unique_ptr<TPageModel> ReportGenerator::Run() {
  bool printReport = true;
  // Fires before the page size, title and data are read, so a handler can still change them for
  // this generation.
  Fire(report_.BeforePrint, &report_, printReport);
  if (!printReport) return nullptr;

  model_ = std::make_unique<TPageModel>();
  pageWidth_ = report_.PageWidth();
  pageHeight_ = report_.PageHeight();
  context_.FormatSettings = &report_.FormatSettings();
  // The time is read once per generation, so a long report does not show a later time on its last
  // pages.
  context_.Now = Now();
  context_.ReportTitle = report_.ReportTitle();
  // The sums are kept in the report's controls and would otherwise carry over from the previous
  // generation.
  for (TQRDBCalc* calc : Calcs()) calc->Reset();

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
  // While page bands print, ending the page would start its footers in the middle of its headers
  // or of the footers themselves. With no page open there is nothing to end, so two calls in a row
  // end one page.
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
  // The footers' place is set aside from their design heights before anything prints. On a page
  // 1056 high with no bottom margin, one enabled footer of 40 gives footerTop_ 1016, and body
  // bands have to end there.
  double reserved = 0;
  for (int b = 0; b < report_.BandCount(); ++b) {
    const TQRBand* band = report_.Bands(b);
    if (band->BandType() == rbPageFooter && band->Enabled()) reserved += band->Height();
  }
  footerTop_ = pageHeight_ - page.BottomMargin - reserved;
  limitY_ = footerTop_;

  // While this is set, bands ignore the columns, NewPage does nothing and bodyPlaced_ stays false,
  // so that the headers do not count as the first body band.
  inPageBands_ = true;
  PrintBandsOfType(rbPageHeader, BandUse::Page);
  if (pageNumber_ == 1) PrintBandsOfType(rbTitle, BandUse::Page);
  PrintBandsOfType(rbColumnHeader, BandUse::Page);
  inPageBands_ = false;
}

void ReportGenerator::EndPage() {
  if (!pageOpen_) return;
  // A row of columns may be only partly filled; closing it moves curY_ below its tallest band
  // before the footers are placed.
  FinishColumnRow();
  inPageBands_ = true;
  // Footers start at their reserved place, or lower when a band too tall for the page ran past it.
  curY_ = std::max(curY_, footerTop_);
  PrintBandsOfType(rbPageFooter, BandUse::Page);
  inPageBands_ = false;
  pageOpen_ = false;
}

void ReportGenerator::EnsurePage() {
  if (!pageOpen_) StartPage();
}

void ReportGenerator::FinishColumnRow() {
  // column_ counts the bands already in the open row, and zero means that no row is open. Bands 20
  // and 35 high in a row that starts at 100 leave curY_ at 135.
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
  // A band has to fit together with the chain of bands linked to it. With the limit at 1016, a
  // band of 30 at 970 would fit alone, but a linked band of 20 brings the end to 1020 and moves it
  // to the next page. A disabled link adds no height, yet the chain goes on through it.
  double needed = height;
  int steps = 0;
  for (const TQRBand* next = band.LinkBand(); next != nullptr && steps < kMaxLinkChain;
       next = next->LinkBand(), ++steps) {
    if (next->Enabled()) needed += next->Height();
  }
  // The small tolerance keeps rounding from pushing out a band that ends exactly at the limit.
  return NextTop(band) + needed <= limitY_ + 1e-6;
}

// ---- Bands ------------------------------------------------------------------------------

void ReportGenerator::PrintBandsOfType(TQRBandType type, BandUse use) {
  // The bands of the kind when the pass starts; handlers may add bands
  // (criteria lines), which print from the next pass, or free them.
  std::vector<TQRBand*> bands;
  for (int b = 0; b < report_.BandCount(); ++b) {
    if (report_.Bands(b)->BandType() == type) bands.push_back(report_.Bands(b));
  }
  ForEachLive(bands, [&](TQRBand* band) { PrintBand(band, use); });
}

// Gives a band its turn: asks BeforePrint, makes room for the design height, forms the controls,
// then checks again with the height they really take. True means that the band was placed, even if
// its AfterPrint handler then frees it.
bool ReportGenerator::PrintBand(TQRBand* band, BandUse use) {
  const bool row = use == BandUse::Row;
  // A band that does not print still counts its row in the sums.
  auto skip = [&] {
    if (row) FlushPendingRow();
    return false;
  };
  if (band == nullptr || !band->Enabled()) return skip();
  // Every handler below may free the band; its turn ends then.
  PartsGuard guard(band);
  bool print = true;
  Fire(band->BeforePrint, band, print);
  if (!guard.Alive(band)) return skip();
  if (!print) {
    // The row enters the sums before AfterPrint fires, so its handler finds the same totals as
    // after a band that printed.
    skip();
    Fire(band->AfterPrint, band, false);
    return false;
  }
  const bool body = use != BandUse::Page;
  if (body) {
    EnsurePage();
    // Starting a page prints its headers, and their handlers may have freed this band.
    if (!guard.Alive(band)) return skip();
    // curY_ still stands at the top of an open row of columns, so a full-width band would
    // otherwise be placed over it.
    if (!IsColumnBand(*band)) FinishColumnRow();
    if (!Fits(*band, band->Height())) {
      // This break comes before the row is added, so the footer of the old page does not count a
      // row that appears on the next one.
      EndPage();
      StartPage();
      if (!guard.Alive(band)) return skip();
    }
  }
  // The first band of a row that gets a place adds the row to the sums.
  const bool sumsRow = row && rowPending_;
  const SumValues saved = sumsRow ? SaveSums() : SumValues();
  if (sumsRow) FlushPendingRow();
  // When a group footer is due, the cursor is already on the next group's record or at the end, so
  // its data texts come from the last snapshot.
  const bool useSnapshot = use == BandUse::GroupFooter;
  FormedBand formed = PrintControls(band, useSnapshot, nullptr);
  // A plain return is enough here, as a pending row has been flushed just above.
  if (!guard.Alive(band)) return false;
  if (body && formed.height > band->Height() && !Fits(*band, formed.height)) {
    // Stretched past the page: the band and its row's sums go to the next
    // page, and texts that depend on the page are formed again.
    if (sumsRow) WithdrawRow(saved);
    EndPage();
    StartPage();
    // The withdrawn row is pending again, and skip() adds it so that the record is not lost from
    // the sums along with the band.
    if (!guard.Alive(band)) return skip();
    if (sumsRow) FlushPendingRow();
    formed = PrintControls(band, useSnapshot, &formed);
    if (!guard.Alive(band)) return false;
  }
  Place(*band, formed.height, std::move(formed.controls));
  Fire(band->AfterPrint, band, true);
  // Sums that start again after this band are cleared only now, so its AfterPrint handler can
  // still read the total.
  if (guard.Alive(band)) ResetCalcs(band);
  return true;
}

// Forms the controls in coordinates relative to the band and leaves the page position alone, so
// the result can be dropped and formed again after a page break.
ReportGenerator::FormedBand ReportGenerator::PrintControls(TQRBand* band, bool useSnapshot,
                                                           const FormedBand* previous) {
  // The controls when the turn starts; OnPrint handlers may free any of them.
  std::vector<TQRPrintable*> controls;
  PartsGuard guard(band);
  for (int i = 0; i < band->ControlCount(); ++i) {
    controls.push_back(band->Controls(i));
    guard.Watch(controls.back());
  }
  FormedBand formed;
  // Indices rather than pointers, because formed.controls may move its elements as it grows.
  std::vector<std::size_t> followers;
  const double designHeight = band->Height();
  double bottom = designHeight;
  for (TQRPrintable* control : controls) {
    if (!guard.Alive(band)) break;
    if (!guard.Alive(control) || !control->Visible()) continue;
    TPrintedControl p;
    p.Name = control->Name();
    p.Kind = ComponentKind(control);
    p.Rect = {static_cast<double>(control->Left()), static_cast<double>(control->Top()),
              static_cast<double>(control->Width()), static_cast<double>(control->Height())};
    p.Color = control->Color();
    p.Transparent = control->Transparent();
    p.Frame = control->Frame();
    if (auto* text = dynamic_cast<TQRCustomLabel*>(control)) {
      // Only data texts have snapshots. A sum in the same footer is read live and does not hold
      // the new record yet, since that row is added later, at its own detail band.
      auto snapshot = useSnapshot ? footerSnapshots_.find(control) : footerSnapshots_.end();
      std::string raw =
          snapshot != footerSnapshots_.end() ? snapshot->second : text->ValueText(context_);
      std::string value = raw;
      const std::pair<std::string, std::string>* earlier = nullptr;
      if (previous != nullptr) {
        auto it = previous->texts.find(control);
        if (it != previous->texts.end()) earlier = &it->second;
      }
      // On a second forming, an unchanged raw text takes the earlier result and OnPrint does not
      // run twice for it. A text that went from "Page 3" to "Page 4" with the page break runs its
      // handler again.
      if (earlier != nullptr && earlier->first == raw) {
        value = earlier->second;
      } else {
        Fire(text->OnPrint, text, value);
        if (!guard.Alive(control)) continue;
      }
      formed.texts[control] = {std::move(raw), value};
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
      if (shape->StretchWithBand()) followers.push_back(formed.controls.size());
    }
    formed.controls.push_back(std::move(p));
  }
  formed.height = bottom;
  // Known only after every text has been measured, so the shapes are stretched last. A text at top
  // 10 that needs 45 in a band 30 high gives a bottom of 55, and each following shape grows by 25.
  const double grow = bottom - designHeight;
  if (grow > 0) {
    for (std::size_t index : followers) formed.controls[index].Rect.Height += grow;
  }
  return formed;
}

// Puts a formed band on the current page and moves the position on. It tests nothing itself: the
// caller has opened the page and checked the room.
void ReportGenerator::Place(const TQRBand& band, double height,
                            std::vector<TPrintedControl> controls) {
  const TQRPage& page = report_.Page();
  double left = page.LeftMargin;
  double width = pageWidth_ - page.LeftMargin - page.RightMargin;
  double top;
  if (IsColumnBand(band)) {
    const int columns = page.Columns;
    // With 768 between the margins, 3 columns and a ColumnSpace of 12, each column is (768 - 24) /
    // 3 = 248 wide; from a left margin of 24 they start at 24, 284 and 544.
    const double columnWidth = (width - (columns - 1) * page.ColumnSpace) / columns;
    if (column_ == 0) {
      rowTop_ = curY_;
      rowHeight_ = 0;
    }
    top = rowTop_;
    left += column_ * (columnWidth + page.ColumnSpace);
    width = columnWidth;
    // The row has to take in this height first, because the last column closes the row right
    // below.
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
    Fire(report_.OnFilter, printRecord);
    // A filtered record is not counted, opens or closes no group and adds to no sum.
    if (printRecord) PrintMainRecord(level);
    dataSet->Next();
  }
  CloseGroups(level);
}

void ReportGenerator::RunSingleRecord() {
  // Without a dataset the pending row is null and adds to no sum, but a group with a data source
  // of its own still reads its value there.
  Level level = MakeLevel(nullptr, &report_);
  PrintMainRecord(level);
  CloseGroups(level);
}

void ReportGenerator::PrintMainRecord(Level& level) {
  // The footers of the groups that end print before the number goes up, so their bands carry the
  // number of the last record they cover.
  const std::size_t open = BreakGroups(level);
  ++recordNumber_;
  context_.DetailNo = recordNumber_;
  PrintGroupHeaders(level, open);
  Fire(report_.BeforeDetail, &report_);
  // Links set pending rows of their own and only one can be held at a time, so they run before the
  // main row is set or after it has been flushed.
  RunLinks(true);
  SetPendingRow(level.dataSet);
  PrintBandsOfType(rbDetail, BandUse::Row);
  // Matters when the report has no detail band at all: the record would otherwise be missing from
  // the sums.
  FlushPendingRow();
  Fire(report_.AfterDetail, &report_);
  RunLinks(false);
  // Taken before the cursor moves on, so that footers due at the next break still have this
  // record's texts.
  SnapshotFooters(level);
}

void ReportGenerator::RunLinks(bool printBefore) {
  std::vector<TQRDetailLink*> links;
  for (int i = 0; i < report_.DetailLinkCount(); ++i) {
    if (report_.DetailLinks(i)->PrintBefore() == printBefore)
      links.push_back(report_.DetailLinks(i));
  }
  ForEachLive(links, [&](TQRDetailLink* link) { RunLink(link); });
}

void ReportGenerator::RunLink(TQRDetailLink* link) {
  // Without a detail band the link prints nothing, not even its header and footer bands.
  if (link->DetailBand() == nullptr) return;
  // Handlers may free the link or its bands: both are looked up again after
  // every band, and a freed link ends its walk.
  PartsGuard guard(link);
  TDataSet* dataSet = link->DataSet();
  PrintBand(link->HeaderBand(), BandUse::Body);
  if (!guard.Alive(link)) return;
  Level level = MakeLevel(dataSet, link);
  if (dataSet != nullptr) dataSet->First();
  // At least one pass, also over an empty dataset: OnFilter then sees it at its end.
  while (true) {
    bool printRecord = true;
    Fire(link->OnFilter, printRecord);
    if (!guard.Alive(link)) break;
    // Read after the filter has run, because its handler may have moved the cursor.
    const bool hasRow = dataSet != nullptr && !dataSet->Eof();
    if (printRecord) {
      // The pass over an empty dataset skips this, so the level never starts and CloseGroups
      // prints no footers for it.
      if (hasRow) PrintGroupHeaders(level, BreakGroups(level));
      if (!guard.Alive(link)) break;
      SetPendingRow(hasRow ? dataSet : nullptr);
      PrintBand(link->DetailBand(), BandUse::Row);
      FlushPendingRow();
      if (!guard.Alive(link)) break;
      if (hasRow) SnapshotFooters(level);
    }
    if (!hasRow) break;
    dataSet->Next();
    // Leaving here keeps the pass without a row for datasets that were empty from the start;
    // otherwise the detail band would print once more after the last row.
    if (dataSet->Eof()) break;
  }
  // The groups are watched apart from the link, so open ones still get their footers when the link
  // itself is gone.
  CloseGroups(level);
  if (guard.Alive(link)) PrintBand(link->FooterBand(), BandUse::Body);
}

// ---- Groups -----------------------------------------------------------------------------

ReportGenerator::Level ReportGenerator::MakeLevel(TDataSet* dataSet,
                                                  const TComponent* master) const {
  Level level;
  level.dataSet = dataSet;
  level.watch = std::make_unique<PartsGuard>();
  // The groups are fixed when the walk begins; one that a handler adds later takes no part until a
  // new level is made.
  for (int i = 0; i < report_.GroupCount(); ++i) {
    TQRGroup* group = report_.Groups(i);
    if (group->Master() == master) {
      level.groups.push_back(group);
      level.watch->Watch(group);
    }
  }
  // The lowest Level is the outermost group, and a break closes everything behind it in this
  // order. The sort is stable, so groups of equal Level keep the order of the report.
  std::stable_sort(level.groups.begin(), level.groups.end(),
                   [](const TQRGroup* a, const TQRGroup* b) { return a->Level() < b->Level(); });
  return level;
}

std::vector<std::string> ReportGenerator::GroupValues(const Level& level) const {
  std::vector<std::string> values;
  values.reserve(level.groups.size());
  for (const TQRGroup* group : level.groups) {
    if (!level.Alive(group)) {
      // An empty placeholder keeps the values at the same index as their groups.
      values.emplace_back();
      continue;
    }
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

// Prints the footers of the groups that end and returns the index from which headers are due: 0 at
// the first record, the number of groups when nothing changed. With groups by country, city and
// street, a new city returns 1: the footers of street and city print here, then the caller prints
// the headers of city and street.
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
    // A group without a field never breaks by itself; it closes and opens again only with a group
    // outside it.
    if (level.Alive(level.groups[i]) && !level.groups[i]->DataField().empty() &&
        values[i] != level.values[i]) {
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
  // No record has reached the groups, so there is no open group to close.
  if (!level.started) return;
  PrintGroupFooters(level, 0);
  level.started = false;
}

void ReportGenerator::PrintGroupHeaders(Level& level, std::size_t from) {
  for (std::size_t i = from; i < level.groups.size(); ++i) {
    if (level.Alive(level.groups[i])) PrintBand(level.groups[i]->HeaderBand(), BandUse::Body);
  }
}

void ReportGenerator::PrintGroupFooters(Level& level, std::size_t downTo) {
  // Runs from the innermost group outwards. The test comes before the decrement, so the unsigned
  // index stops correctly at 0; three groups with downTo 1 give 2, then 1.
  for (std::size_t i = level.groups.size(); i-- > downTo;) {
    if (level.Alive(level.groups[i])) {
      PrintBand(level.groups[i]->FooterBand(), BandUse::GroupFooter);
    }
  }
}

void ReportGenerator::SnapshotFooters(const Level& level) {
  for (const TQRGroup* group : level.groups) {
    if (!level.Alive(group)) continue;
    const TQRBand* footer = group->FooterBand();
    if (footer == nullptr) continue;
    for (int i = 0; i < footer->ControlCount(); ++i) {
      if (auto* text = dynamic_cast<TQRDBText*>(footer->Controls(i))) {
        // Each printed record overwrites the entry, so at a break it holds the text of the last
        // record in the group.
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
  // Cleared first, so that a second flush for the same record, from PrintBand or its caller, adds
  // nothing.
  rowPending_ = false;
  if (pendingRow_ == nullptr) return;
  for (TQRDBCalc* calc : Calcs()) {
    // A row counts only in sums over its own dataset, so detail rows do not add to sums over the
    // main one.
    if (calc->DataSource() != nullptr && calc->DataSource()->DataSet() == pendingRow_) {
      calc->Accumulate();
    }
  }
}

ReportGenerator::SumValues ReportGenerator::SaveSums() const {
  SumValues saved;
  for (const TQRDBCalc* calc : Calcs()) saved.emplace_back(calc, calc->Value());
  return saved;
}

// Takes the row back out before the old page's footer prints. If a sum stood at 100 and the row
// added 20, the footer shows 100, and the row is added again on the new page.
void ReportGenerator::WithdrawRow(const SumValues& saved) {
  // Only sums still on the report; one a handler added since holds no row.
  for (TQRDBCalc* calc : Calcs()) {
    auto it = std::find_if(saved.begin(), saved.end(),
                           [calc](const auto& entry) { return entry.first == calc; });
    if (it != saved.end()) calc->sum_ = it->second;
  }
  // pendingRow_ still holds the dataset, so the next flush adds the same row. Page bands printed
  // in between do not flush it.
  rowPending_ = true;
}

void ReportGenerator::ResetCalcs(const TQRBand* band) {
  for (TQRDBCalc* calc : Calcs()) {
    if (calc->ResetBand() == band) calc->Reset();
  }
}

// Collected afresh on each call, because handlers may add or free sums between calls; do not keep
// the result across an event.
std::vector<TQRDBCalc*> ReportGenerator::Calcs() const {
  std::vector<TQRDBCalc*> calcs;
  for (int b = 0; b < report_.BandCount(); ++b) {
    const TQRBand* band = report_.Bands(b);
    for (int c = 0; c < band->ControlCount(); ++c) {
      if (auto* calc = dynamic_cast<TQRDBCalc*>(band->Controls(c))) calcs.push_back(calc);
    }
  }
  return calcs;
}

}  // namespace norvik
