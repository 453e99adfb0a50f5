/*
 * Turns the text lines a derived report computes into rows of a temporary work table and prints
 * that table through a single line band. The constructor builds the table and the bands from the
 * report's column definition; InsertData later asks ufPrintLines for the lines and stores them by
 * column position. The column list therefore fixes the table fields, the titles, the printed cells
 * and the words a line builder accepts. A SEQ number keeps the lines in order, and a KIND letter
 * tells the band which ones to shade. The remaining helpers give derived reports their criteria,
 * currency switches and cell texts.
 */
#include "reports/orders/forms/order_report_form.h"

#include <exception>

#include "common/date_text.h"
#include "common/forms/dictionary.h"
#include "common/notices.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/exceptions.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_filter.h"
#include "reporting/criteria_readers.h"
#include "reporting/criteria_store.h"
#include "reports/analysis/analysis_formats.h"

namespace norvik {

namespace {

constexpr TColor kTotalShade = 0xE8E8E8;
constexpr TColor kLineShade = 0xFFFFFF;
constexpr int kCellSize = 120;

// Cells are stored by position, C0, C1 and so on, so a column's word or caption can change without
// touching the table fields.
std::string CellField(std::size_t Index) { return "C" + std::to_string(Index); }

TWorkTableDef OrderWorkTableDef(std::size_t Columns) {
  TWorkTableDef def;
  def.Fields.push_back({"SEQ", ftInteger, 0});
  def.Fields.push_back({"KIND", ftString, 1});
  for (std::size_t i = 0; i < Columns; ++i) def.Fields.push_back({CellField(i), ftString, kCellSize});
  def.Indexes.push_back({"bySEQ", "SEQ", false});
  return def;
}

// The column widths stretched or narrowed to Total, each in proportion to
// its designed width, so the table spans the page between its margins as the
// title band does; the last column takes what rounding leaves.
std::vector<int> ufFitWidths(std::vector<int> Widths, int Total) {
  long designed = 0;
  for (int width : Widths) designed += width;
  // Leaves an empty list or one without width as it is, which also keeps the division and the
  // back() below valid.
  if (designed <= 0 || Widths.empty()) return Widths;
  int used = 0;
  for (std::size_t i = 0; i + 1 < Widths.size(); ++i) {
    // Multiplies before dividing, so the fraction is lost just once per column. Three columns of
    // 100 fitted to 1000 become 333, 333 and, for the last, 334.
    Widths[i] = static_cast<int>(static_cast<long>(Widths[i]) * Total / designed);
    used += Widths[i];
  }
  Widths.back() = Total - used;
  return Widths;
}

}  // namespace

// Keeps a reference to Def, so the definition must outlive the builder. The cells are sized up
// front, which leaves a column that is not set as an empty text.
TOrderLineBuilder::TOrderLineBuilder(const TOrderReportDef& Def, TOrderLineKind Kind) : def_(Def) {
  line_.Kind = Kind;
  line_.Cells.resize(Def.Columns.size());
}

// An unknown word throws instead of being ignored, so a column renamed in the definition but not
// in ufPrintLines ends the run with a notice.
TOrderLineBuilder& TOrderLineBuilder::Set(std::string_view Word, std::string Text) {
  for (std::size_t i = 0; i < def_.Columns.size(); ++i) {
    if (def_.Columns[i].Word == Word) {
      line_.Cells[i] = std::move(Text);
      return *this;
    }
  }
  throw Exception("No column " + std::string(Word) + " in " + def_.Key);
}

// Copies Def, because derived forms pass a temporary and line builders later refer to def_. The
// order of steps matters: orientation is set before BuildBands reads the page width, and the work
// table exists before the data source is attached to it.
TOrderReportForm::TOrderReportForm(TComponent* AOwner, const TOrderReportDef& Def)
    : TAnalysisReportForm(AOwner, Def.Key, Def.Title, Def.TitleLabel), def_(Def) {
  GenerationSteps.ReadPeriod = Def.Period;
  GenerationSteps.MoveToFirst = true;
  if (!Def.Period) qrpLblPeriod->SetVisible(false);
  if (Def.Landscape) upSetLandscape();
  dbtblWork = new TCTable(this);
  dbtblWork->SetName("dbtblWork");
  dbsrcWork = new TDataSource(this);
  dbsrcWork->SetName("dbsrcWork");
  dbsrcWork->SetDataSet(dbtblWork);
  dbsrcMain = dbsrcWork;
  qrpQuickReport->SetDataSource(dbsrcWork);
  BuildBands();

  upTranslate();
  if (Def.CriteriaLines) upAddCriteriaLines(*qrpPageHeader1, kCriteriaTop);
  TReportForm::CreateTempTable(*dbtblWork, OrderWorkTableDef(Def.Columns.size()));
  dbtblWork->SetIndexName("bySEQ");
}

void TOrderReportForm::BuildBands() {
  std::vector<std::string> words, captions;
  std::vector<int> widths;
  for (const TOrderColumn& column : def_.Columns) {
    words.push_back(column.Word);
    captions.push_back(column.Caption);
    widths.push_back(column.Width);
  }
  widths = ufFitWidths(widths, static_cast<int>(qrpQuickReport->PageWidth() - qrpQuickReport->Page().LeftMargin -
                                                qrpQuickReport->Page().RightMargin));
  upAddColumnTitles(words, captions, widths);
  const std::vector<int> lefts = ufColumnLefts(widths);
  qrpDetail = upAddLineBand("qrpDetail", rbDetail, lefts.back());
  for (std::size_t i = 0; i < def_.Columns.size(); ++i) {
    const TOrderColumn& column = def_.Columns[i];
    TQRDBText* text = upAddDataCell(qrpDetail, "qrpDBTxt" + column.Word, CellField(i), lefts[i], widths[i]);
    if (column.Numeric) text->SetAlignment(taRightJustify);
    // The frames of the line cells are looked up by name, numbered on from the column count: with
    // 10 columns they are qrpRec11Detail to qrpRec20Detail. A name that is not found gives a null
    // entry, which keeps boxes_ in step with the columns.
    boxes_.push_back(dynamic_cast<TQRShape*>(FindComponent("qrpRec" + std::to_string(def_.Columns.size() + i + 1) + "Detail")));
  }
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };
  upAddPageFooter(lefts.back());
}

// Sets the colour for both cases, because the same shapes serve row after row; setting it for
// totals alone would leave the lines after a total shaded.
void TOrderReportForm::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const bool total = dbtblWork->FieldByName("KIND")->AsString() == std::string(1, static_cast<char>(TOrderLineKind::Total));
  for (TQRShape* box : boxes_) {
    if (box == nullptr) continue;
    box->Brush().Style = bsSolid;
    box->Brush().Color = total ? kTotalShade : kLineShade;
  }
}

// Computes the complete list before the first row is appended, so a failing rule leaves no partial
// rows behind. EAbort is caught first and passed on, so that an abort already under way does not
// raise a second notice.
void TOrderReportForm::InsertData() {
  try {
    lines_ = ufPrintLines();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& error) {
    // A table the rules cannot read ends the run with its error.
    ShowNotice(TNoticeKind::Message, error.what());
    throw EAbort();
  }
  int seq = 0;
  for (const TOrderPrintLine& line : lines_) {
    dbtblWork->Append();
    dbtblWork->FieldByName("SEQ")->SetAsInteger(++seq);
    dbtblWork->FieldByName("KIND")->SetAsString(std::string(1, static_cast<char>(line.Kind)));
    // Stops at the shorter of the line's cells and the columns, and cuts a text to the 120
    // characters its field holds.
    for (std::size_t i = 0; i < line.Cells.size() && i < def_.Columns.size(); ++i) {
      dbtblWork->FieldByName(CellField(i))->SetAsString(line.Cells[i].substr(0, kCellSize));
    }
    dbtblWork->Post();
  }
}

TOrderLineBuilder TOrderReportForm::ufLine(TOrderLineKind Kind) const { return TOrderLineBuilder(def_, Kind); }

std::string TOrderReportForm::ufCriteriaFilter() {
  std::string filter;
  upGetReportCriteria(Caption(), filter);
  return filter;
}

TCurrencySwitches TOrderReportForm::ufSwitches() {
  return {ProgramSettings().gMultipleCurrency, ufConvertCurrency(Caption())};
}

std::string TOrderReportForm::ufAmount(Currency Value) const {
  return ufValueText(TValueFormat::Amount, Value, Formats());
}
std::string TOrderReportForm::ufAmount(double Value) const {
  return ufValueText(TValueFormat::Amount, Value, Formats());
}
std::string TOrderReportForm::ufQuantity(double Value) const {
  return ufValueText(TValueFormat::Quantity, Value, Formats());
}
std::string TOrderReportForm::ufUnitPrice(double Value) const {
  return ufValueText(TValueFormat::UnitPrice, Value, Formats());
}
std::string TOrderReportForm::ufQuantityOrZero(double Value) const {
  return Value == 0 ? std::string("0") : ufQuantity(Value);
}
std::string TOrderReportForm::ufDate(TDateTime Value) const {
  // ufRowDate reads a null date as 0, so an unset date prints as a blank cell.
  return Value == 0 ? std::string() : ufDateToText(Formats().DateFormat, Value);
}

// With several currencies and a home currency of USD this gives "Total USD"; otherwise the
// translated word stands alone.
std::string TOrderReportForm::ufTotalInHome() const {
  std::string text = ufTranslateText("Total");
  if (ProgramSettings().gMultipleCurrency) text += " " + ProgramSettings().gHomeCurrency;
  return text;
}

// An unknown word returns the column count, one past the last index, where TOrderLineBuilder::Set
// would throw. Callers must test for it before indexing.
std::size_t TOrderReportForm::ufColumn(std::string_view Word) const {
  for (std::size_t i = 0; i < def_.Columns.size(); ++i) {
    if (def_.Columns[i].Word == Word) return i;
  }
  return def_.Columns.size();
}

}  // namespace norvik
