#pragma once

// Bands, groups and detail links of a report.
//
// A band is a strip of the page that prints its controls: page headers and
// footers on every page, the detail band once per main record, sub-detail
// bands through detail links, group headers and footers through groups, the
// summary after the last record. Its Parent is the report; the report keeps
// its bands in the order they were placed on it (the design order), which is
// the order in which bands of one kind print.

#include <string>
#include <vector>

#include "platform/data/component.h"
#include "platform/print/print_types.h"

namespace norvik {

class TDataSource;
class TDataSet;
class TQRPrintable;
class TQuickReport;

class TQRBand : public TComponent {
 public:
  explicit TQRBand(TComponent* AOwner, TQuickReport* AParent = nullptr,
                   TQRBandType AType = rbDetail);
  ~TQRBand() override;

  TQuickReport* Parent() const { return report_; }
  // Places the band after the report's other bands.
  void SetParent(TQuickReport* value);
  TQRBandType BandType() const { return bandType_; }
  void SetBandType(TQRBandType value) { bandType_ = value; }

  int Height() const { return height_; }
  void SetHeight(int value) { height_ = value; }
  // A disabled band runs no event and takes no room.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  TQRFrame& Frame() { return frame_; }
  const TQRFrame& Frame() const { return frame_; }
  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  // The band prints only where the band it links to (and that band's links)
  // fit on the same page below it.
  TQRBand* LinkBand() const { return linkBand_; }
  void SetLinkBand(TQRBand* value);

  // Controls placed on the band, in placement order (the paint order).
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TQRPrintable* Controls(int index) const { return controls_.at(index); }

  // False suppresses the band; it may change heights, texts and visibility.
  TQRBandBeforePrintEvent BeforePrint;
  // Runs after the band's turn, also when BeforePrint suppressed it.
  TQRBandAfterPrintEvent AfterPrint;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TQRPrintable;
  friend class TQuickReport;
  void AddControl(TQRPrintable* control);
  void RemoveControl(TQRPrintable* control);

  TQuickReport* report_ = nullptr;
  TQRBandType bandType_;
  int height_ = 40;
  bool enabled_ = true;
  TQRFrame frame_;
  TColor color_ = clWhite;
  TQRBand* linkBand_ = nullptr;
  std::vector<TQRPrintable*> controls_;
};

// A group breaks the records of its master (the report, or a detail link)
// where the value of DataField changes: the footers of the groups inside it
// print, innermost first, then its own footer; then its header and those of the
// groups inside it, outermost first. Groups nest by Level (0 outermost; equal
// levels by creation). A group without a DataField never breaks by itself: it
// prints its header and footer when an enclosing group does, or once at the
// start and end. Data texts on a footer print the values of the group's last
// record.
class TQRGroup : public TComponent {
 public:
  explicit TQRGroup(TComponent* AOwner, TQuickReport* AParent = nullptr);
  ~TQRGroup() override;

  TQuickReport* Parent() const { return report_; }
  void SetParent(TQuickReport* value);
  // The report (the default) or a detail link whose rows the group breaks.
  TComponent* Master() const;
  void SetMaster(TComponent* value);
  TQRBand* HeaderBand() const { return headerBand_; }
  void SetHeaderBand(TQRBand* value);
  TQRBand* FooterBand() const { return footerBand_; }
  void SetFooterBand(TQRBand* value);
  // The dataset DataField is read from; without one, the master's dataset.
  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* value);
  const std::string& DataField() const { return dataField_; }
  void SetDataField(std::string_view value) { dataField_ = std::string(value); }
  int Level() const { return level_; }
  void SetLevel(int value) { level_ = value; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TQuickReport;
  TQuickReport* report_ = nullptr;
  TComponent* master_ = nullptr;
  TQRBand* headerBand_ = nullptr;
  TQRBand* footerBand_ = nullptr;
  TDataSource* dataSource_ = nullptr;
  std::string dataField_;
  int level_ = 0;
};

// Prints DetailBand for the rows of a detail dataset under each main record:
// after the detail band and AfterDetail (PrintBefore false, the default), or
// before the detail band. The link walks its dataset from the first row;
// OnFilter decides per row. It always asks for at least one row, so a link
// over an empty dataset without OnFilter prints its band once, with empty data
// texts. HeaderBand and FooterBand, when set, print before the first and after
// the last row of each walk.
class TQRDetailLink : public TComponent {
 public:
  explicit TQRDetailLink(TComponent* AOwner, TQuickReport* AParent = nullptr);
  ~TQRDetailLink() override;

  TQuickReport* Parent() const { return report_; }
  void SetParent(TQuickReport* value);
  // The report whose records the link follows.
  TQuickReport* Master() const { return report_; }
  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* value);
  TDataSet* DataSet() const;
  TQRBand* DetailBand() const { return detailBand_; }
  void SetDetailBand(TQRBand* value);
  TQRBand* HeaderBand() const { return headerBand_; }
  void SetHeaderBand(TQRBand* value);
  TQRBand* FooterBand() const { return footerBand_; }
  void SetFooterBand(TQRBand* value);
  bool PrintBefore() const { return printBefore_; }
  void SetPrintBefore(bool value) { printBefore_ = value; }

  TQRFilterEvent OnFilter;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TQuickReport;
  TQuickReport* report_ = nullptr;
  TDataSource* dataSource_ = nullptr;
  TQRBand* detailBand_ = nullptr;
  TQRBand* headerBand_ = nullptr;
  TQRBand* footerBand_ = nullptr;
  bool printBefore_ = false;
};

}  // namespace norvik
