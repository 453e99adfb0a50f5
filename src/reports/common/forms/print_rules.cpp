/*
 * Turns formatting rules into event handlers, so a form installs a rule once and the report engine
 * applies it whenever a control or band prints. The text rules share one path: SetText installs
 * OnPrint, which reads the control's current value and hands it to a formatter. The band and page
 * rules wrap the handlers they find and call those first, so they must be installed after them.
 * Those handlers capture the rule object itself, which therefore must neither move nor be
 * destroyed while the report can still print.
 */
#include "reports/common/forms/print_rules.h"

#include <string>

#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"

namespace norvik {

namespace {

// The amount a control prints: a sum's exact value, else its field's.
Currency ControlAmount(const TQRCustomLabel& Control) {
  // The sum test comes first, so a sum control reports what it has accumulated and not the value
  // of one record.
  if (const auto* calc = dynamic_cast<const TQRDBCalc*>(&Control)) return calc->Value();
  if (const auto* data = dynamic_cast<const TQRDataControl*>(&Control)) {
    if (TField* field = data->Field(); field != nullptr && !field->IsNull()) {
      return field->AsCurrency();
    }
  }
  // A null field, a missing field and a control of another kind all end up here as zero, which the
  // line amount rule prints as blank.
  return Currency();
}

double ControlNumber(const TQRCustomLabel& Control) {
  if (const auto* calc = dynamic_cast<const TQRDBCalc*>(&Control)) return calc->Value().ToDouble();
  if (const auto* data = dynamic_cast<const TQRDataControl*>(&Control)) {
    if (TField* field = data->Field(); field != nullptr && !field->IsNull()) return field->AsFloat();
  }
  return 0;
}

// Assigns OnPrint outright, so a handler set earlier is lost and the last rule given to a control
// wins. The pointer stays valid because the handler is stored in the very control it points to.
void SetText(TQRCustomLabel& Control, std::function<std::string(const TQRCustomLabel&)> Text) {
  TQRCustomLabel* control = &Control;
  Control.OnPrint = [control, Text = std::move(Text)](TComponent*, std::string& Value) {
    Value = Text(*control);
  };
}


}  // namespace

void upPrintAsLineAmount(TQRCustomLabel& Control, const TReportFormats& Formats) {
  // Formats is captured by copy, so the caller's object need not outlive this call.
  SetText(Control, [Formats](const TQRCustomLabel& c) { return ufLineAmountText(ControlAmount(c), Formats); });
}

void upPrintAsTotal(TQRCustomLabel& Control, const TReportFormats& Formats, TZeroTotal Zero) {
  SetText(Control, [Formats, Zero](const TQRCustomLabel& c) {
    return ufTotalText(ControlAmount(c), Formats, Zero);
  });
}

void upPrintAsCount(TQRCustomLabel& Control) {
  SetText(Control, [](const TQRCustomLabel& c) {
    // The cast drops any fraction toward zero, so 2.9 counts as 2.
    return ufCountText(static_cast<std::int64_t>(ControlNumber(c)));
  });
}

void upPrintAsQty(TQRCustomLabel& Control, const TReportFormats& Formats) {
  SetText(Control, [Formats](const TQRCustomLabel& c) { return ufQtyText(ControlNumber(c), Formats); });
}

void upPrintAsPrice(TQRCustomLabel& Control, const TReportFormats& Formats) {
  SetText(Control, [Formats](const TQRCustomLabel& c) { return ufPriceText(ControlNumber(c), Formats); });
}

void upPrintAsPercent(TQRCustomLabel& Control, const TReportFormats& Formats) {
  SetText(Control, [Formats](const TQRCustomLabel& c) { return ufPercentText(ControlNumber(c), Formats); });
}

void TSummaryRowAlignment::Set(bool SummaryRow) {
  for (TQRCustomLabel* control : controls_) {
    control->SetAlignment(SummaryRow ? taLeftJustify : taRightJustify);
  }
}

TGrownBandRules::TGrownBandRules(TQRBand& Band, std::vector<TQRShape*> Rules,
                                 std::vector<TQRShape*> Boxes)
    : band_(Band), rules_(std::move(Rules)), boxes_(std::move(Boxes)), designHeight_(Band.Height()) {
  TQRBandBeforePrintEvent before = Band.BeforePrint;
  Band.BeforePrint = [this, before](TQRBand* Sender, bool& PrintBand) {
    // The band's own handler runs first because it may be what changes the height that is compared
    // next.
    if (before) before(Sender, PrintBand);
    if (band_.Height() == designHeight_) return;
    // With a design height of 18 and a band grown to 36, the rules become 36 and the boxes 37;
    // AfterPrint puts them back to 18 and 19.
    for (TQRShape* rule : rules_) rule->SetHeight(band_.Height());
    for (TQRShape* box : boxes_) box->SetHeight(band_.Height() + 1);
  };
  TQRBandAfterPrintEvent after = Band.AfterPrint;
  Band.AfterPrint = [this, after](TQRBand* Sender, bool BandPrinted) {
    if (after) after(Sender, BandPrinted);
    for (TQRShape* rule : rules_) rule->SetHeight(designHeight_);
    for (TQRShape* box : boxes_) box->SetHeight(designHeight_ + 1);
  };
}

// Must be called while the band has its design height; a grown height noted here would become the
// one the shapes return to.
void TGrownBandRules::Note() { designHeight_ = band_.Height(); }

void upColumnRulesToFooter(const TQuickReport& Report, const std::vector<TQRShape*>& Rules,
                           const std::vector<TQRBand*>& OtherPageBands) {
  double height = Report.PageHeight() - Report.Page().TopMargin - Report.Page().BottomMargin;
  for (const TQRBand* band : OtherPageBands) {
    // Disabled bands take no space on the page. With 1000 between the margins and enabled bands of
    // 120 and 40, the rules become 840 long.
    if (band->Enabled()) height -= band->Height();
  }
  for (TQRShape* rule : Rules) rule->SetHeight(static_cast<int>(height));
}

TMasterPageCounter::TMasterPageCounter(TQuickReport& Report, TQRBand& PageFooter,
                                       TQRCustomLabel& Label) {
  TNotifyEvent beforeDetail = Report.BeforeDetail;
  Report.BeforeDetail = [this, beforeDetail](TComponent* Sender) {
    // The earlier handler runs before the flag is set, so if it ends the page, that page's footer
    // still counts for the previous master record.
    if (beforeDetail) beforeDetail(Sender);
    started_ = true;
  };
  TQRBandBeforePrintEvent before = PageFooter.BeforePrint;
  PageFooter.BeforePrint = [this, before](TQRBand* Sender, bool& PrintBand) {
    if (before) before(Sender, PrintBand);
    // A record of two pages followed by another gives 1, 2, 1: the flag is consumed by the first
    // footer, and later footers add 1 until the next record sets it.
    page_ = started_ ? 1 : page_ + 1;
    started_ = false;
  };
  Label.OnPrint = [this](TComponent*, std::string& Value) { Value = std::to_string(page_); };
}

}  // namespace norvik
