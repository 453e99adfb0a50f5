#pragma once

// The print rules every report form shares, installed on its controls and
// bands. Each rule sets the control's OnPrint (or the band's events, chained
// after the handlers already there) so a report states once which rule a
// control follows:
//   - a record's amount: blank when zero, else the number format;
//   - a total: the currency format when zero or positive, the number format
//     when negative, or blank when zero where the report says so;
//   - a count, a quantity, a unit price, a percentage (report_formats.h);
//   - summary rows beside detail rows: the amounts turn left-justified;
//   - a line band printing taller than designed: its rules follow the band's
//     height and its cell boxes the height + 1, and go back afterwards;
//   - the column rules of a heading band run down to the page footer;
//   - documents and statements count pages from 1 per master record.
// Amounts are read from the control's field as Currency, or from a sum
// control's exact value; quantities, prices and percentages as floats.
// The rule objects below hook the events of the bands they are given and
// must live as long as the report does: they are members of the form.

#include <functional>
#include <vector>

#include "reports/common/report_formats.h"

namespace norvik {

class TDataSet;
class TQRBand;
class TQRCustomLabel;
class TQRShape;
class TQuickReport;

void upPrintAsLineAmount(TQRCustomLabel& Control, const TReportFormats& Formats);
void upPrintAsTotal(TQRCustomLabel& Control, const TReportFormats& Formats,
                    TZeroTotal Zero = TZeroTotal::Prints);
void upPrintAsCount(TQRCustomLabel& Control);
void upPrintAsQty(TQRCustomLabel& Control, const TReportFormats& Formats);
void upPrintAsPrice(TQRCustomLabel& Control, const TReportFormats& Formats);
void upPrintAsPercent(TQRCustomLabel& Control, const TReportFormats& Formats);

// The amount controls of a detail band; the band's BeforePrint says per row
// whether it is a summary row.
class TSummaryRowAlignment {
 public:
  explicit TSummaryRowAlignment(std::vector<TQRCustomLabel*> Controls)
      : controls_(std::move(Controls)) {}
  // Left-justified while SummaryRow, right-justified otherwise.
  void Set(bool SummaryRow);

 private:
  std::vector<TQRCustomLabel*> controls_;
};

// A line band whose height a handler may change: notes its design height
// when the generation starts (Note, called from the report's BeforePrint);
// when the band prints at another height its rules take the band's height
// and its boxes the height + 1; after it printed they return to the design
// height and the design height + 1. Installed after the band's own handlers.
class TGrownBandRules {
 public:
  TGrownBandRules(TQRBand& Band, std::vector<TQRShape*> Rules, std::vector<TQRShape*> Boxes);
  void Note();

 private:
  TQRBand& band_;
  std::vector<TQRShape*> rules_;
  std::vector<TQRShape*> boxes_;
  int designHeight_ = 0;
};

// Sets the column rules of a heading band to the page height less the
// heights of the other page bands (enabled ones), so they reach the footer.
void upColumnRulesToFooter(const TQuickReport& Report, const std::vector<TQRShape*>& Rules,
                           const std::vector<TQRBand*>& OtherPageBands);

// Pages counted per master record: the report's BeforeDetail marks a new
// master record, and the page footer's BeforePrint then sets the counter to
// 1, otherwise adds 1; the label prints the counter. Installed after the
// handlers already there.
class TMasterPageCounter {
 public:
  TMasterPageCounter(TQuickReport& Report, TQRBand& PageFooter, TQRCustomLabel& Label);
  int Page() const { return page_; }
  // At the start of a generation.
  void Reset() {
    page_ = 0;
    started_ = false;
  }

 private:
  int page_ = 0;
  bool started_ = false;
};

}  // namespace norvik
