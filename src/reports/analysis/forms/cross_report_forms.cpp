/*
 * Builds two-level reports from a definition that names the keys, fields and bands. A listing
 * prints one line per record in the detail band. The by-item kind prints nothing for a record: its
 * detail handler just adds up quantities, and the footer of an inner group prints one line per
 * item from them. In both kinds the outer group's footer carries the subtotal and the summary the
 * total, each summing the same amount field over its own span.
 */
#include "reports/analysis/forms/cross_report_forms.h"

#include <cmath>

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/report_utilities.h"

namespace norvik {

namespace {

// The two quantity columns and the amount column together take 133 + 133 + 134 = 400.
constexpr int kCrossQtyWidth = 133;
constexpr int kCrossAmountWidth = 134;

// A quantity taken to four decimal places before it is formatted.
double CrossFourPlaces(double Qty) { return std::round(Qty * 10000) / 10000; }

}  // namespace

// The query is added before the bands because their data cells are bound to dbsrcMain, and it is
// opened after them, once criteria and order are applied.
TCrossReportForm::TCrossReportForm(TComponent* AOwner, const TCrossReportDef& Def)
    : TAnalysisReportForm(AOwner, Def.Key, Def.Title, "qrpLblReportTitle"), def_(Def) {
  qrpLblComanyName->SetName(Def.CompanyLabel);
  upCentrePeriod();
  upAddQuery(Def.Query);
  BuildBands();
  if (Def.Kind == TCrossKind::ByItem) {
    // This path also loads the transaction-type codes, which the by-item kind needs because its
    // detail handler classifies each record.
    upPrepareQuery(Def.Query, true);
    return;
  }
  // The listings classify nothing: no transaction-type codes.
  upTranslate();
  upAddCriteriaLines(*qrpPageHeader1, kCriteriaTop);
  // Listings apply the order first whatever the definition's Splice says, since they don't go
  // through upPrepareQuery.
  upApplyOrder(*dbqryMain);
  upApplyCriteria(*dbqryMain);
  upOpenData(*dbqryMain);
}

// Reset is the band after which the sum starts again; callers pass the band that holds the cell.
// With items of 100 and 50 under one key and 30 under the next, the lines show 100, 50 and 30, the
// subtotals 150 and 30, and the total 180.
void TCrossReportForm::AddRunningSum(TQRBand* Band, const std::string& Name, TQRBand* Reset, int Left, int Width,
                                     bool Shaded, TValueFormat Format) {
  TQRDBCalc* calc = upAddCalcCell(Band, Name, Left, Width, Shaded);
  calc->SetDataSource(dbsrcMain);
  calc->SetDataField(def_.AmountField);
  calc->SetOperation(qrcSUM);
  calc->SetResetBand(Reset);
  // The handler is stored in calc itself, so the captured pointer is valid whenever it runs.
  calc->OnPrint = [this, calc, Format](TComponent*, std::string& Value) {
    Value = ufValueText(Format, calc->Value(), Formats());
  };
}

void TCrossReportForm::BuildBands() {
  const bool listing = def_.Kind == TCrossKind::Listing;
  std::vector<std::string> words, captions;
  std::vector<int> outerWidths;
  for (const TKeyColumn& key : def_.OuterKeys) {
    words.push_back(key.Word);
    captions.push_back(key.Caption);
    outerWidths.push_back(key.Width);
  }
  upAddColumnTitles(words, captions, outerWidths);
  const std::vector<int> outerLefts = ufColumnLefts(outerWidths);

  words.clear();
  captions.clear();
  std::vector<int> widths;
  for (const TKeyColumn& key : def_.LineKeys) {
    words.push_back(key.Word);
    // The listings' type column reads "General Type" in Chilean Spanish.
    const bool type = static_cast<int>(words.size()) - 1 == def_.TypeColumn;
    // The key just added has the index words.size() - 1, compared as an int, so a negative
    // TypeColumn matches no column.
    captions.push_back(type && ProgramSettings().gLanguage == CastellanoChile ? "General Type" : key.Caption);
    widths.push_back(key.Width);
  }
  if (!listing) {
    // Appended after the keys, so their positions are lefts[keyCount] to lefts[keyCount + 2],
    // which the quantity and amount cells rely on further down.
    words.insert(words.end(), {"InvoiceQty", "CMQty", "Amount"});
    captions.insert(captions.end(), {"Invoice Quantity", "CM Quantity", "Amount"});
    widths.insert(widths.end(), {kCrossQtyWidth, kCrossQtyWidth, kCrossAmountWidth});
  }
  qrpPageHeader3 = upAddColumnTitles("qrpPageHeader3", words, captions, widths);
  const std::vector<int> lefts = ufColumnLefts(widths);
  const int right = lefts.back();

  // As wide as the outer keys' columns, which may differ from the width of the line columns.
  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, outerLefts.back());
  for (std::size_t i = 0; i < def_.OuterKeys.size(); ++i) {
    upAddDataCell(qrpGroupHeader, "qrpDBTxt" + def_.OuterKeys[i].Word, def_.OuterKeys[i].Field, outerLefts[i],
                  outerWidths[i]);
  }
  if (listing) {
    // In a listing the detail band is itself the line band, so both members point to the same
    // object.
    qrpblnkDetail = upAddLineBand(def_.LineBand, rbDetail, right);
    qrpLineBand = qrpblnkDetail;
  } else {
    // A plain band without border lines, because its handler keeps it from printing and uses it
    // just to count.
    qrpblnkDetail = AddBand(this, qrpQuickReport, "qrpblnkDetail", rbDetail, kLineBandHeight);
    qrpblnkDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) {
      qrpblnkDetailBeforePrint(Sender, PrintBand);
    };
  }
  // Group footers print innermost first whatever their names: the design
  // order of creation keeps the names of each report.
  TQRBand* first = upAddLineBand(listing ? def_.SubtotalBand : "qrpGroupFooter", rbGroupFooter, right);
  TQRBand* second = listing ? nullptr : upAddLineBand("qrpGroupFooter1", rbGroupFooter, right);
  if (listing) {
    qrpSubtotalBand = first;
  } else {
    // The definition names the footer that serves as the item line, and the other becomes the
    // subtotal. With LineBand "qrpGroupFooter1" the line is the second footer and the subtotal the
    // first; any name other than the first footer's selects the second.
    qrpLineBand = def_.LineBand == first->Name() ? first : second;
    qrpSubtotalBand = qrpLineBand == first ? second : first;
  }
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, right);

  const std::size_t keyCount = def_.LineKeys.size();
  for (std::size_t i = 0; i < keyCount; ++i) {
    const TKeyColumn& key = def_.LineKeys[i];
    // A listing's last line key is its amount column. It gets a value on the line, a subtotal and
    // a total, and then skips the text and empty cells made for the other keys.
    if (listing && i + 1 == keyCount) {
      // The document's amount, number format, empty when zero.
      upAddCalcCell(qrpLineBand, "qrpDBTxt" + key.Word, lefts[i], widths[i], false)->OnPrint =
          [this](TComponent*, std::string& Value) {
            Value = ufValueText(TValueFormat::Amount, dbqryMain->FieldByName(def_.AmountField)->AsCurrency(),
                                Formats());
          };
      AddRunningSum(qrpSubtotalBand, def_.SubtotalAmount, qrpSubtotalBand, lefts[i], widths[i], false,
                    TValueFormat::Amount);
      AddRunningSum(qrpSummary, def_.TotalAmount, qrpSummary, lefts[i], widths[i], true, TValueFormat::Total);
      continue;
    }
    TQRDBText* text = upAddDataCell(qrpLineBand, "qrpDBTxt" + key.Word, key.Field, lefts[i], widths[i]);
    if (static_cast<int>(i) == def_.TypeColumn) {
      // Value arrives as the stored transaction type and leaves as its translated caption.
      text->OnPrint = [](TComponent*, std::string& Value) {
        Value = ufTranTypeCaption(Value, [](std::string_view Text) { return ufTranslateText(Text); });
      };
    }
    if (static_cast<int>(i) == def_.MarkColumn) {
      upAddDataCell(qrpSubtotalBand, def_.MarkName, def_.MarkField, lefts[i], widths[i])->OnPrint =
          [this](TComponent*, std::string& Value) { Value = ufKeyMarkText(Value, def_.MarkBlanks); };
    } else {
      // An empty box keeps the column's frame unbroken through the subtotal line.
      upAddCellBox(qrpSubtotalBand, lefts[i], widths[i], false);
    }
    if (i == 0) {
      upAddLabelCell(qrpSummary, "qrpLblTotalSfx", "Total", lefts[i], widths[i], true);
    } else {
      upAddCellBox(qrpSummary, lefts[i], widths[i], true);
    }
  }
  if (!listing) {
    const int invoiceLeft = lefts[keyCount];
    const int memoLeft = lefts[keyCount + 1];
    const int amountLeft = lefts[keyCount + 2];
    // The cell has no field or operation; its text comes from the counter that the detail handler
    // fills. Rounding removes the residue of adding fractions: 0.1 + 0.2 prints from exactly the
    // rounded 0.3, and a leftover of 0.00004 becomes zero.
    upAddCalcCell(qrpLineBand, "qrpDBTxtInvoiceQty", invoiceLeft, kCrossQtyWidth, false)->OnPrint =
        [this](TComponent*, std::string& Value) {
          Value = ufValueText(TValueFormat::Quantity, CrossFourPlaces(invoiceQty_), Formats());
        };
    upAddCalcCell(qrpLineBand, "qrpDBTxtCMQty", memoLeft, kCrossQtyWidth, false)->OnPrint =
        [this](TComponent*, std::string& Value) {
          Value = ufValueText(TValueFormat::Quantity, CrossFourPlaces(creditMemoQty_), Formats());
        };
    // Quantities have no subtotal or total, so these bands get just the frames.
    for (TQRBand* band : {qrpSubtotalBand, qrpSummary}) {
      const bool shaded = band == qrpSummary;
      upAddCellBox(band, invoiceLeft, kCrossQtyWidth, shaded);
      upAddCellBox(band, memoLeft, kCrossQtyWidth, shaded);
    }
    AddRunningSum(qrpLineBand, def_.LineAmount, qrpLineBand, amountLeft, kCrossAmountWidth, false, TValueFormat::Amount);
    AddRunningSum(qrpSubtotalBand, def_.SubtotalAmount, qrpSubtotalBand, amountLeft, kCrossAmountWidth, false,
                  TValueFormat::Amount);
    AddRunningSum(qrpSummary, def_.TotalAmount, qrpSummary, amountLeft, kCrossAmountWidth, true, TValueFormat::Total);
    qrpLineBand->AfterPrint = [this](TQRBand* Sender, bool BandPrinted) { qrpLineAfterPrint(Sender, BandPrinted); };
  }
  // A key's first document or item stays with its key; a total with the last subtotal.
  qrpGroupHeader->SetLinkBand(qrpLineBand);
  qrpLineBand->SetLinkBand(qrpSubtotalBand);
  qrpSubtotalBand->SetLinkBand(qrpSummary);

  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataField(def_.OuterField);
  qrpGroup->SetHeaderBand(qrpGroupHeader);
  qrpGroup->SetFooterBand(qrpSubtotalBand);
  if (!listing) {
    // The inner group, at level 1 inside the outer one, ends when InnerField changes. It has a
    // footer but no header, and that footer is the item line. A listing doesn't create it.
    qrpGroup1 = new TQRGroup(this, qrpQuickReport);
    qrpGroup1->SetName("qrpGroup1");
    qrpGroup1->SetLevel(1);
    qrpGroup1->SetDataField(def_.InnerField);
    qrpGroup1->SetFooterBand(qrpLineBand);
  }
  upAddPageFooter(right);
}

// Runs for each record, and the suppressed band leaves the item line as the only output.
// Quantities are added as stored: Sold records of 5 and 2 and a Returned record of 1 give an
// invoice quantity of 7 and a memo quantity of 1. A record of another class changes neither.
void TCrossReportForm::qrpblnkDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  PrintBand = false;
  const TTranClass tranClass = ufClassifyTranType(TClassifier::Sales, dbqryMain->FieldByName("Tran_Type")->AsString());
  const double qty = dbqryMain->FieldByName("Qty")->AsFloat();
  if (tranClass == TTranClass::Sold) invoiceQty_ += qty;
  if (tranClass == TTranClass::Returned) creditMemoQty_ += qty;
}

// Clears the counters once the item line has used them, so the next item starts from zero.
// Clearing them before the line prints would leave its quantities empty.
void TCrossReportForm::qrpLineAfterPrint(TQRBand* /*Sender*/, bool /*BandPrinted*/) {
  invoiceQty_ = creditMemoQty_ = 0;
}

}  // namespace norvik
