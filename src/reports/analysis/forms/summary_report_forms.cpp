/*
 * Prints one line per group of query rows, with every column laid out from the report definition.
 * The constructor adds the query, builds the bands and then prepares the query with its criteria
 * lines. During the run the hidden detail band only feeds sums_; the group footer's cells read the
 * group part, and its AfterPrint closes the group so that the summary's cells find the report
 * totals.
 */
#include "reports/analysis/forms/summary_report_forms.h"

#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"

namespace norvik {

namespace {

constexpr int kAmountWidth = 130;

// The three values of a sold-and-returned column, in column order.
Currency ColumnValue(const TSoldReturned& Sums, std::size_t Column) {
  // Any index above 1 falls through to Actual, so the indexes have to follow the column order of
  // ufSoldReturnedColumns.
  if (Column == 0) return Sums.Sold;
  if (Column == 1) return Sums.Returned;
  return Sums.Actual;
}

}  // namespace

TSummaryReportForm::TSummaryReportForm(TComponent* AOwner, const TSummaryReportDef& Def)
    : TAnalysisReportForm(AOwner, Def.Key, Def.Title, Def.TitleLabel), def_(Def) {
  upAddQuery(Def.Query);
  BuildBands();
  upPrepareQuery(Def.Query, Def.CriteriaLines);
}

// Key columns come first and amounts after them in words, captions and widths alike, so one index
// addresses the same column in all three.
void TSummaryReportForm::BuildBands() {
  const std::vector<TAmountColumn>& amounts = ufSoldReturnedColumns(def_.Side);
  std::vector<std::string> words, captions;
  std::vector<int> widths;
  for (const TKeyColumn& key : def_.Keys) {
    words.push_back(key.Word);
    captions.push_back(key.Caption);
    widths.push_back(key.Width);
  }
  for (const TAmountColumn& amount : amounts) {
    words.push_back(amount.Word);
    captions.push_back(amount.Caption);
    widths.push_back(kAmountWidth);
  }
  // The last entry serves as the right edge of the table, not as the left of a column.
  const std::vector<int> lefts = ufColumnLefts(widths);
  const int right = lefts.back();
  upAddColumnTitles(words, captions, widths);

  qrpblnkDetail = AddBand(this, qrpQuickReport, "qrpblnkDetail", rbDetail, kLineBandHeight);
  qrpblnkDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpblnkDetailBeforePrint(Sender, PrintBand);
  };

  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, right);
  const std::size_t keyCount = def_.Keys.size();
  for (std::size_t i = 0; i < keyCount; ++i) {
    upAddDataCell(qrpGroupFooter, "qrpDBTxt" + def_.Keys[i].Word, def_.Keys[i].Field, lefts[i], widths[i]);
    // A TotalColumn that matches no key index leaves all the summary's key cells empty.
    const bool total = static_cast<int>(i) == def_.TotalColumn;
    upAddLabelCell(qrpSummary, "qrpLbl" + def_.Keys[i].Word + "Sfx", total ? "Total" : "", lefts[i], widths[i],
                   true);
  }
  for (std::size_t c = 0; c < amounts.size(); ++c) {
    // Amounts sit behind the keys: with two keys, amount 0 takes lefts[2] and amount 2 takes
    // lefts[4].
    const int left = lefts[keyCount + c];
    // The handler copies c because it runs at print time, long after this loop has ended.
    upAddCalcCell(qrpGroupFooter, "qrpDBCalc" + amounts[c].Word, left, kAmountWidth, false)->OnPrint =
        [this, c](TComponent*, std::string& Value) {
          Value = ufValueText(TValueFormat::Amount, ColumnValue(sums_.Group(), c), Formats());
        };
    upAddCalcCell(qrpSummary, "qrpDBCalc" + amounts[c].Word + "Sfx", left, kAmountWidth, true)->OnPrint =
        [this, c](TComponent*, std::string& Value) {
          Value = ufValueText(TValueFormat::Total, ColumnValue(sums_.Total(), c), Formats());
        };
  }
  // Closing the group has to wait until the footer is printed, since its cells read the group sums
  // while printing.
  qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpGroupFooterAfterPrint(Sender, BandPrinted);
  };

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField(def_.GroupField);
  qrpGroup->SetFooterBand(qrpGroupFooter);
  upAddPageFooter(right);
}

void TSummaryReportForm::qrpblnkDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  PrintBand = false;
  const TTranClass tranClass =
      ufClassifyTranType(def_.Side, dbqryMain->FieldByName(def_.TypeField)->AsString());
  // Runs for each row although nothing of it is printed; the group footer depends on these
  // additions.
  sums_.Group().Add(tranClass, dbqryMain->FieldByName(def_.AmountField)->AsCurrency());
}

void TSummaryReportForm::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  sums_.CloseGroup();
}

}  // namespace norvik
