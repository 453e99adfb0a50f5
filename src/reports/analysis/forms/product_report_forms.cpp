/*
 * Prints one line per item straight from a sorted query of document lines, with no work table
 * between. The detail band stays hidden and serves as the loop that adds rows to the sums; the
 * group footer shows the item's sums and afterwards rolls them into the report totals for the
 * summary band. The print callbacks therefore depend on the engine's order of detail, footer,
 * summary, and on an item's rows arriving together. They also refer into the definition, which
 * must outlive the form.
 */
#include "reports/analysis/forms/product_report_forms.h"

#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"

namespace norvik {

TProductReportForm::TProductReportForm(TComponent* AOwner, const TProductReportDef& Def)
    : TAnalysisReportForm(AOwner, Def.Key, Def.Title, "qrpLblReportTitle"), def_(Def) {
  if (Def.Landscape) upSetLandscape();
  upCentrePeriod();
  qrpLblComanyName->SetName(Def.CompanyLabel);
  upAddQuery(Def.Query);
  BuildBands();
  upPrepareQuery(Def.Query, true);
}

void TProductReportForm::BuildBands() {
  std::vector<std::string> words, captions;
  std::vector<int> widths;
  for (const TKeyColumn& key : def_.Keys) {
    words.push_back(key.Word);
    captions.push_back(key.Caption);
    widths.push_back(key.Width);
  }
  for (const TFigureColumn& figure : def_.Figures) {
    words.push_back(figure.Word);
    captions.push_back(figure.Caption);
    // A width of 0 means the column takes the report's common FigureWidth.
    widths.push_back(figure.Width != 0 ? figure.Width : def_.FigureWidth);
  }
  upAddColumnTitles(words, captions, widths);
  const std::vector<int> lefts = ufColumnLefts(widths);
  const int right = lefts.back();

  qrpblnkDetail = AddBand(this, qrpQuickReport, "qrpblnkDetail", rbDetail, kLineBandHeight);
  qrpblnkDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
    qrpblnkDetailBeforePrint(Sender, PrintBand);
  };
  qrpblnkDetail->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpblnkDetailAfterPrint(Sender, BandPrinted);
  };
  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, right);
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, right);
  constexpr std::size_t kTotalColumn = 1;  // "Total" under the description
  // Only the second key column carries the word "Total"; the other key columns get an empty box to
  // keep the summary line complete.
  for (std::size_t i = 0; i < def_.Keys.size(); ++i) {
    upAddDataCell(qrpGroupFooter, "qrpDBTxt" + def_.Keys[i].Word, def_.Keys[i].Field, lefts[i], widths[i]);
    if (i == kTotalColumn) {
      upAddLabelCell(qrpSummary, "qrpLblTotalSfx", "Total", lefts[i], widths[i], true);
    } else {
      upAddCellBox(qrpSummary, lefts[i], widths[i], true);
    }
  }
  for (std::size_t c = 0; c < def_.Figures.size(); ++c) {
    const TFigureColumn& figure = def_.Figures[c];
    // Figures come after the keys in both vectors: with two keys, figure 0 is at index 2.
    const int left = lefts[def_.Keys.size() + c];
    const int width = widths[def_.Keys.size() + c];
    // The callbacks hold a reference to the element inside def_.Figures, not to a loop copy, so it
    // is still valid at print time. The sums are read when the cell prints.
    upAddCalcCell(qrpGroupFooter, figure.Cell, left, width, false)->OnPrint =
        [this, &figure](TComponent*, std::string& Value) {
          Value = ufFigureText(figure.Figure, sums_.Group(), TValueFormat::Amount, Formats());
        };
    upAddCalcCell(qrpSummary, figure.Cell + "Sfx", left, width, true)->OnPrint =
        [this, &figure](TComponent*, std::string& Value) {
          Value = ufFigureText(figure.Figure, sums_.Total(), TValueFormat::Total, Formats());
        };
  }
  qrpGroupFooter->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) {
    qrpGroupFooterAfterPrint(Sender, BandPrinted);
  };
  qrpGroupFooter->SetLinkBand(qrpSummary);

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField(def_.GroupField);
  qrpGroup->SetFooterBand(qrpGroupFooter);
  upAddPageFooter(right);
}

// Suppresses the band but still counts the row, which makes this the place where the sums are
// built.
void TProductReportForm::qrpblnkDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  PrintBand = false;
  // The first Tran_Type column is the document line's own.
  const TTranClass tranClass = ufClassifyTranType(def_.Side, dbqryMain->FieldByName("Tran_Type")->AsString());
  TSoldReturned& target = def_.AddAfterRow ? row_ : sums_.Group();
  target.Add(tranClass, dbqryMain->FieldByName("Ext_Price")->AsCurrency(), dbqryMain->FieldByName("Qty")->AsFloat());
}

void TProductReportForm::qrpblnkDetailAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  // Runs for the unprinted band too: the row's figures join the item's.
  if (!def_.AddAfterRow) return;
  // Clearing row_ is essential, since BeforePrint adds to it: rows of 10 and 20 would otherwise
  // reach the group as 10 + 30 = 40 instead of 30.
  sums_.Group() += row_;
  row_ = TSoldReturned();
}

// Closing has to wait until the footer is printed, because its cells read sums_.Group() while
// printing.
void TProductReportForm::qrpGroupFooterAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  sums_.CloseGroup();
}

}  // namespace norvik
