/*
 * Turns one year's query rows into a table with a row per key and columns per month and half-year,
 * and prints from that table. The constructor fixes the year, builds the bands, narrows and opens
 * the query and creates the work table. InsertData then folds the query into pivot rows, writes
 * them and keeps their totals in totals_. Detail cells read the work table, whereas summary cells
 * read totals_, so both depend on InsertData having run before printing. Titles, details and
 * summary share one grid, whose lines come from Lines().
 */
#include "reports/analysis/forms/yearly_report_forms.h"

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "reporting/forms/print_launcher.h"

namespace norvik {

namespace {

// Height of one printed line; a line's index times this value gives its top within the band.
constexpr int kYrLine = 18;
constexpr int kYrInset = 3;
constexpr int kYrMonthWidth = 84;
constexpr int kYrTotalWidth = 96;
// Months per printed line: a year takes two lines of six, each closed by a half-year column.
constexpr int kYrHalf = 6;

const char* const kYrFirstAmount[] = {"Jan Amount", "Feb Amount", "Mar Amount",
                                      "Apr Amount", "May Amount", "Jun Amount"};
// Differs from kYrFirstAmount only in the double spaces of the January and March captions, so
// merging the two arrays would change the printed titles.
const char* const kYrCustomerAmount[] = {"Jan  Amount", "Feb Amount", "Mar  Amount",
                                         "Apr Amount",  "May Amount", "Jun Amount"};
const char* const kYrSecondAmount[] = {"Jul Amount", "Aug Amount", "Sept Amount",
                                       "Oct Amount", "Nov Amount", "Dec Amount"};
const char* const kYrMonthNames[] = {"January", "February", "March",  "April",    "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Kind is the number of a TLineKind and must be 0 to 2, with the words in that enum's order. The
// words also end the work table's field names, as in "FirstHalfGP", so they are more than
// captions.
const char* YrKindWord(int Kind) {
  static const char* const words[] = {"Amt", "Qty", "GP"};
  return words[Kind];
}

}  // namespace

TYearlyReportForm::TYearlyReportForm(TComponent* AOwner, const TYearlyReportDef& Def)
    : TGrossProfitReportForm(AOwner, Def.Key, Def.Title), def_(Def) {
  // The run takes a year of its own instead of a period, and lays out its columns in BuildBands.
  GenerationSteps.ReadPeriod = false;
  GenerationSteps.ApplyColumnLayout = false;
  // The year first: a YEAR that is no whole number ends the run here.
  year_ = ufGetReportYear(Def.Key);
  upAddQuery(Def.Query);
  dbtblWork = upAddWorkTable(Def.TableName, Def.SourceName, dbsrcWork);
  // The report steps through the work table; the query only supplies the rows to be folded.
  qrpQuickReport->SetDataSource(dbsrcWork);
  if (Def.Landscape) upSetLandscape();
  BuildBands();
  qrpLblPeriod->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblPeriodPrint(Sender, Value); };

  dbqryMain->SetFilter(ufYearlyFilter(year_));
  dbqryMain->SetFiltered(true);
  upTranslate();
  upAddCriteriaLines(*qrpPageHeader1, kCriteriaTop);
  // With TYearlyOrder::Query the order must be in the query before it opens. With WorkIndex it
  // waits for InsertData, when the work table is filled.
  if (Def.Order == TYearlyOrder::Query) upApplyOrder(*dbqryMain);
  upApplyCriteria(*dbqryMain);
  // The year also as a date range in the statement: it then reads, joins and
  // sorts the chosen year's rows only, not those of every year.
  upSpliceWhere(*dbqryMain, ufYearlyDateRange(def_.Pivot, year_));
  // The group breaks on every work row: a key is one row whatever the order.
  if (qrpGroup != nullptr) qrpGroup->SetDataField(kWorkKeyField);
  // Filter, order, criteria and date range are all applied by now, so the query opens with its
  // final statement.
  upOpenData(*dbqryMain);
  CreateTempTable(*dbtblWork, ufYearlyWorkTable(Def));
}

void TYearlyReportForm::qrpLblPeriodPrint(TComponent* /*Sender*/, std::string& Value) {
  // ufYearLabel shapes the printed year only; year_ itself keeps the value used for the filter and
  // the date range.
  Value = ufTranslateText("Year") + " : " + std::to_string(ufYearLabel(year_, ProgramSettings().gDateFormat));
}

void TYearlyReportForm::ParseTable() {
  // Reads the opened query into memory, one entry per key, before anything is written to the work
  // table.
  const std::vector<TYearlyPivotRow> rows = ufFoldYearlyPivot(*dbqryMain, def_.Pivot);
  dbtblWork->SetIndexName("");
  upWriteYearlyPivot(*dbtblWork, def_.Pivot, rows);
  // Computed from the same rows that were written, so the summary agrees with the printed details
  // without reading the table again.
  totals_ = ufYearlyTotals(rows);
}

void TYearlyReportForm::InsertData() {
  ParseTable();
  // A stored order row of table kind picks one of the work table's indexes.
  if (def_.Order == TYearlyOrder::WorkIndex) upApplyOrder();
  // Set once more after the order has been applied, so the break field is the work key whichever
  // branch was taken.
  if (qrpGroup != nullptr) qrpGroup->SetDataField(kWorkKeyField);
  // Writing leaves the table on some other row; printing has to begin at the first.
  dbtblWork->First();
}

// Gives the printed lines from top to bottom, all of the first half before the second. LineBlock
// yields six (amount, quantity, profit, twice), Receiving two (amounts only) and other layouts
// four (amount and profit, twice). Titles and value cells both take their vertical positions from
// this list, so a change here moves them together.
std::vector<TYearlyReportForm::TLine> TYearlyReportForm::Lines() const {
  std::vector<TLine> lines;
  for (int half = 0; half < 2; ++half) {
    lines.push_back({TLineKind::Amount, half});
    if (def_.Layout == TYearlyLayout::LineBlock) lines.push_back({TLineKind::Quantity, half});
    if (def_.Layout != TYearlyLayout::Receiving) lines.push_back({TLineKind::Profit, half});
  }
  return lines;
}

TQRShape* TYearlyReportForm::LineBox(TQRBand* Band, int Line, int Left, int Width, bool Shaded) {
  TQRShape* box = upAddCellBox(Band, Left, Width, Shaded);
  // A band holds several lines, so a box must keep its own height and not grow with the band.
  box->SetStretchWithBand(false);
  box->SetBounds(Left, Line * kYrLine, Width + 1, kYrLine + 1);
  return box;
}

// The order of the tests matters: quantities keep their format in every report, including the two
// that print all their money sums as Currency. In YSSalesRep only the half-year amounts are
// Currency; its months and profits fall through to Total.
TValueFormat TYearlyReportForm::SummaryFormat(TLineKind Kind, bool HalfYear) const {
  if (Kind == TLineKind::Quantity) return TValueFormat::Quantity;
  if (def_.Key == "YSSalesRep" && HalfYear && Kind == TLineKind::Amount) return TValueFormat::Currency;
  if (def_.Key == "YPProduct" || def_.Key == "YPPT") return TValueFormat::Currency;
  return TValueFormat::Total;
}

void TYearlyReportForm::BuildBands() {
  std::vector<int> widths;
  // LineBlock needs a second label column even with a single caption, because its group header
  // prints two fields.
  const bool twoLabels = def_.LabelCaptions.size() > 1 || def_.Layout == TYearlyLayout::LineBlock;
  // With one label column the widths add up to 150 + 6 * 84 + 96 = 750, with two to 810, and in a
  // LineBlock to 840.
  widths.push_back(twoLabels ? 110 : 150);
  if (twoLabels) widths.push_back(def_.Layout == TYearlyLayout::LineBlock ? 130 : 100);
  for (int m = 0; m < kYrHalf; ++m) widths.push_back(kYrMonthWidth);
  widths.push_back(kYrTotalWidth);
  const std::vector<int> lefts = ufColumnLefts(widths);
  const int lines = static_cast<int>(Lines().size());

  AddTitles(lefts, widths);
  if (def_.Layout == TYearlyLayout::LineBlock) {
    qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, lefts.back());
    // A LineBlock definition must have at least two pivot labels, since the second one is read
    // here.
    upAddTextCell(qrpGroupHeader, "qrpDBTxtPartNo", dbsrcWork, def_.Pivot.Labels[1].second, lefts[0], widths[0]);
    // The description runs from the second column to the right edge, across all month columns.
    upAddTextCell(qrpGroupHeader, "qrpDBTxtPartDesc", dbsrcWork, "Part_Desc", lefts[1],
                  lefts.back() - lefts[1]);
  }
  qrpDetail = upAddLineBand("qrpDetail", rbDetail, lefts.back());
  // The height follows the number of lines: 36 for two, 72 for four, 108 for six.
  qrpDetail->SetHeight(lines * kYrLine);
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, lefts.back());
  qrpSummary->SetHeight(lines * kYrLine);
  AddValueCells(qrpDetail, false, lefts, widths);
  AddValueCells(qrpSummary, true, lefts, widths);
  // Only the LineBlock layout has a group; elsewhere qrpGroup stays null, which is why its other
  // uses test for it. The link keeps a header together with its detail band.
  if (qrpGroupHeader != nullptr) {
    qrpGroup = new TQRGroup(this, qrpQuickReport);
    qrpGroup->SetName("qrpGroup");
    qrpGroup->SetLevel(0);
    qrpGroup->SetDataField(kWorkKeyField);
    qrpGroup->SetHeaderBand(qrpGroupHeader);
    qrpGroupHeader->SetLinkBand(qrpDetail);
  }
  upAddPageFooter(lefts.back());
}

void TYearlyReportForm::AddTitles(const std::vector<int>& Lefts, const std::vector<int>& Widths) {
  const std::vector<TLine> lines = Lines();
  qrpPageHeader2 = AddBand(this, qrpQuickReport, "qrpPageHeader2", rbPageHeader,
                           static_cast<int>(lines.size()) * kYrLine + 2);
  // What remains after six months and the half-year column are label columns: 9 widths give 2, 8
  // give 1.
  const std::size_t labels = Widths.size() - kYrHalf - 1;
  for (std::size_t c = 0; c < labels; ++c) {
    for (std::size_t l = 0; l < lines.size(); ++l) {
      // Captions stand on the first line only; the boxes below them are drawn empty to complete
      // the grid.
      const bool captioned = l == 0 && c < def_.LabelCaptions.size();
      TQRShape* box = LineBox(qrpPageHeader2, static_cast<int>(l), Lefts[c], Widths[c], true);
      (void)box;
      if (captioned) {
        AddLabel(this, qrpPageHeader2, "qrpLblLabel" + std::to_string(c), def_.LabelCaptions[c], Lefts[c] + kYrInset,
                 kYrInset)
            ->SetWidth(Widths[c] - 2 * kYrInset);
      }
    }
  }
  const bool customer = def_.Key == "YSCustomer";
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const TLine line = lines[l];
    for (int j = 0; j < kYrHalf; ++j) {
      const std::size_t c = labels + static_cast<std::size_t>(j);
      // Index within the whole year: second half (1) and j = 2 give 8, September, whereas the
      // captions of the second half are indexed by j alone.
      const int month = line.Half * kYrHalf + j;
      std::string caption;
      if (def_.Layout == TYearlyLayout::Receiving) {
        caption = kYrMonthNames[month];
      } else if (line.Kind == TLineKind::Amount) {
        caption = line.Half == 1 ? kYrSecondAmount[j] : customer ? kYrCustomerAmount[j] : kYrFirstAmount[j];
      } else {
        caption = line.Kind == TLineKind::Quantity ? "Quantity" : "Gross Profit";
      }
      LineBox(qrpPageHeader2, static_cast<int>(l), Lefts[c], Widths[c], true);
      // Each month and kind meet once in the grid, so the two words together make a distinct
      // control name.
      TQRLabel* label = AddLabel(this, qrpPageHeader2,
                                 "qrpLbl" + ufYearlyMonthWords()[static_cast<std::size_t>(month)] +
                                     YrKindWord(static_cast<int>(line.Kind)),
                                 caption, Lefts[c] + kYrInset, static_cast<int>(l) * kYrLine + kYrInset);
      label->SetWidth(Widths[c] - 2 * kYrInset);
      label->SetAlignment(taCenter);
    }
    const std::size_t c = labels + kYrHalf;
    std::string caption;
    // The half-year column is captioned beside the first half's lines; for the second half the
    // label is still created, with empty text.
    if (line.Half == 0) {
      if (def_.Layout == TYearlyLayout::Receiving) {
        caption = "Total";
      } else if (line.Kind == TLineKind::Amount) {
        caption = "Total Amount";
      } else if (line.Kind == TLineKind::Quantity) {
        caption = "Total Quantity";
      } else {
        caption = def_.Layout == TYearlyLayout::LineBlock ? "Total  GP" : "Total  Gross Profit";
      }
    }
    LineBox(qrpPageHeader2, static_cast<int>(l), Lefts[c], Widths[c], true);
    TQRLabel* label = AddLabel(this, qrpPageHeader2, "qrpLblTotal" + std::to_string(l), caption,
                               Lefts[c] + kYrInset, static_cast<int>(l) * kYrLine + kYrInset);
    label->SetWidth(Widths[c] - 2 * kYrInset);
    label->SetAlignment(taCenter);
  }
}

// Draws the same grid for both bands. With Summary false the cells are bound to work table fields;
// with true they are shaded and print totals_ through handlers.
void TYearlyReportForm::AddValueCells(TQRBand* Band, bool Summary, const std::vector<int>& Lefts,
                                      const std::vector<int>& Widths) {
  const std::vector<TLine> lines = Lines();
  const std::size_t labels = Widths.size() - kYrHalf - 1;
  // The label columns: labels of the row (header and receiving bands) or
  // the summary's captions.
  for (std::size_t c = 0; c < labels; ++c) {
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const int top = static_cast<int>(l) * kYrLine + kYrInset;
      LineBox(Band, static_cast<int>(l), Lefts[c], Widths[c], Summary);
      // Of two label columns, the summary's captions go into the right one, next to the figures.
      const bool captionColumn = c + 1 == labels;
      std::string text;
      if (Summary && captionColumn) {
        const TLineKind kind = lines[l].Kind;
        const bool region = def_.Key == "YSRegion";
        if (def_.Layout == TYearlyLayout::Receiving) {
          text = l == 0 ? "Total" : "";
        } else if (lines[l].Half == 0) {
          // As in the titles, only the first half's lines are captioned; YSRegion uses shorter
          // wording.
          text = kind == TLineKind::Amount     ? (region ? "Total Amt" : "Total Amount")
                 : kind == TLineKind::Quantity ? "Total Quantity"
                                               : (region ? "Total GP" : "Total Gross Profit");
        }
        if (!text.empty()) {
          AddLabel(this, Band, "qrpLblTotal" + std::to_string(l) + "Sfx", text, Lefts[c] + kYrInset, top)
              ->SetWidth(Widths[c] - 2 * kYrInset);
        }
      } else if (!Summary && def_.Layout != TYearlyLayout::LineBlock && l == 0 && c < def_.Pivot.Labels.size() &&
                 c < def_.LabelFields.size()) {
        TQRDBText* field = AddDBText(this, Band, "qrpDBTxt" + def_.LabelFields[c].Name, dbsrcWork,
                                     def_.LabelFields[c].Name, Lefts[c] + kYrInset, top);
        field->SetWidth(Widths[c] - 2 * kYrInset);
        field->SetWordWrap(false);
        field->SetAutoStretch(false);
      }
    }
  }
  // The month and half-year columns.
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const TLine line = lines[l];
    const int kind = static_cast<int>(line.Kind);
    const int top = static_cast<int>(l) * kYrLine + kYrInset;
    // Runs to kYrHalf inclusive: 0 to 5 are months, 6 is the half-year column.
    for (int j = 0; j <= kYrHalf; ++j) {
      const std::size_t c = labels + static_cast<std::size_t>(j);
      const bool half = j == kYrHalf;
      // In the half-year column this becomes 6 or 12, which is no month of the line, so month may
      // be used as an index only where half is false. The handler below keeps to the same rule
      // with its copy m.
      const int month = line.Half * kYrHalf + j;
      const std::string field =
          half ? std::string(line.Half == 0 ? "FirstHalf" : "SecondHalf") + YrKindWord(kind)
               : ufYearlyMonthWords()[static_cast<std::size_t>(month)] + YrKindWord(kind);
      LineBox(Band, static_cast<int>(l), Lefts[c], Widths[c], Summary);
      if (!Summary) {
        const TValueFormat format = line.Kind == TLineKind::Quantity ? TValueFormat::Quantity : TValueFormat::Amount;
        TQRDBText* text = AddDBText(this, Band, "qrpDBTxt" + field, dbsrcWork, field, Lefts[c] + kYrInset, top);
        text->SetWidth(Widths[c] - 2 * kYrInset);
        text->SetWordWrap(false);
        text->SetAutoStretch(false);
        text->SetAlignment(taRightJustify);
        text->OnPrint = [this, text, format](TComponent*, std::string& Value) {
          const TField* f = text->Field();
          // A null month prints as an empty cell, which keeps it apart from a stored zero.
          if (f == nullptr || f->IsNull()) {
            Value.clear();
          } else if (f->DataType() == ftCurrency) {
            Value = ufValueText(format, f->AsCurrency(), Formats());
          } else {
            Value = ufValueText(format, f->AsFloat(), Formats());
          }
        };
        continue;
      }
      // No data field is assigned here; the printed text comes entirely from the OnPrint handler.
      auto* calc = new TQRDBCalc(this, Band);
      calc->SetName("qrpDBCalc" + field);
      calc->SetBounds(Lefts[c] + kYrInset, top, Widths[c] - 2 * kYrInset, 14);
      calc->SetAlignment(taRightJustify);
      const TValueFormat format = SummaryFormat(line.Kind, half);
      const std::size_t m = static_cast<std::size_t>(month);
      const int whichHalf = line.Half;
      const TLineKind which = line.Kind;
      // The loop's values are copied into the handler, but totals_ is read through this at print
      // time, since it is still unfilled while the bands are being built.
      calc->OnPrint = [this, format, m, half, whichHalf, which](TComponent*, std::string& Value) {
        const TYearlySums& t = totals_;
        if (which == TLineKind::Quantity) {
          const double q = half ? (whichHalf == 0 ? t.FirstHalfQty() : t.SecondHalfQty()) : t.Qty[m];
          Value = ufValueText(format, q, Formats());
          return;
        }
        Currency v;
        if (which == TLineKind::Amount) {
          v = half ? (whichHalf == 0 ? t.FirstHalfAmount() : t.SecondHalfAmount()) : t.Amount[m];
        } else {
          v = half ? (whichHalf == 0 ? t.FirstHalfProfit() : t.SecondHalfProfit()) : t.Profit[m];
        }
        Value = ufValueText(format, v, Formats());
      };
    }
  }
}

// Ties each class name to a function that creates the form, so that a report can be made from its
// name. The lambdas capture nothing, which is what lets them convert to the plain function pointer
// Make. A new yearly report class needs its own line here to be found by name.
void upRegisterYearlyReports() {
  const auto add = [](const char* Name, TForm* (*Make)(TComponent*)) { RegisterReportClass(Name, Make); };
  add("TYSProductRpt", [](TComponent* Owner) -> TForm* { return new TYSProductRpt(Owner); });
  add("TYSPTRpt", [](TComponent* Owner) -> TForm* { return new TYSPTRpt(Owner); });
  add("TYSCustomerRpt", [](TComponent* Owner) -> TForm* { return new TYSCustomerRpt(Owner); });
  add("TYSRegionRpt", [](TComponent* Owner) -> TForm* { return new TYSRegionRpt(Owner); });
  add("TYSSalesRepRpt", [](TComponent* Owner) -> TForm* { return new TYSSalesRepRpt(Owner); });
  add("TYPProductRpt", [](TComponent* Owner) -> TForm* { return new TYPProductRpt(Owner); });
  add("TYPPTRpt", [](TComponent* Owner) -> TForm* { return new TYPPTRpt(Owner); });
  add("TYPVendorRpt", [](TComponent* Owner) -> TForm* { return new TYPVendorRpt(Owner); });
}

}  // namespace norvik
