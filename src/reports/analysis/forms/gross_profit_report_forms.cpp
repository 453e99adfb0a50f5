/*
 * Builds the gross-profit reports: three print one line per key from a filled work table, and one
 * prints the document query directly. A keyed form adds its query and work table, lays out its
 * bands from a definition in GpKeyDefs, then opens the query. InsertData later folds the query
 * rows into the work table, picks the index and rewinds for printing. The cell helpers attach
 * OnPrint handlers that read fields, engine sums or form members at print time, so cells can be
 * built before data exists. TGPAInvoiceRpt has no work table; it computes profit and margin in the
 * detail band's BeforePrint, and its cells read them back.
 */
#include "reports/analysis/forms/gross_profit_report_forms.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

// Name of the title label, handed to the base constructor by the keyed reports and the invoice
// report alike.
constexpr const char* kGpTitleLabel = "qrpLblReportTitle";

// The header query of the keyed reports and of GPAInvoice.
TReportQueryDef GpHeaderQuery(std::vector<std::string> Sql) {
  // The component name and splice order are shared; callers supply just the SQL. Each caller's SQL
  // leaves out rows whose Tran_Type is BEGBAL, so they reach neither the lines nor the totals.
  return {"dbqryInvohd", std::move(Sql), TSpliceOrder::CriteriaFirst};
}

// Sales, cost and gross profit: amounts on the line, engine sums on the total.
std::vector<TGrossProfitColumn> GpMoneyColumns(TValueFormat SalesTotal) {
  // SalesTotal changes the total format of the sales column alone. Cost and gross profit keep the
  // default Total format of ufValueColumn, so the customer report prints its sales total as
  // Currency beside two Total cells.
  return {ufValueColumn("SalesAmount", "Sales Amount", "SALES_AMOUNT", TValueFormat::Amount, 100, TSummaryCell::Sum,
                      SalesTotal),
          ufValueColumn("Cost", "Cost", "COST", TValueFormat::Amount, 100, TSummaryCell::Sum),
          ufValueColumn("GrossProfit", "Gross Profit", "GROSS_PROFIT", TValueFormat::Amount, 100, TSummaryCell::Sum)};
}

// The field types matter when printing: upAddValueCell formats ftCurrency fields as money and the
// rest, such as MARGIN, as floats. PERCENT is not in this list because the sales rep report has no
// such column; the other two add it themselves.
std::vector<TWorkField> GpMoneyFields() {
  return {{"SALES_AMOUNT", ftCurrency}, {"COST", ftCurrency}, {"GROSS_PROFIT", ftCurrency}, {"MARGIN", ftFloat}};
}

// Puts Second behind First, so the key fields or columns come before the shared money ones. First
// is taken by value, so the append works on the function's own copy.
template <class T>
std::vector<T> GpJoined(std::vector<T> First, const std::vector<T>& Second) {
  First.insert(First.end(), Second.begin(), Second.end());
  return First;
}

// Each block describes one keyed report as data. Within a block the names must agree: the query
// sorts by the field the fill groups on, the fill writes to fields in Table.Fields, the columns
// print those same fields, and DefaultIndex is one of Table.Indexes.
std::vector<TGrossProfitKeyDef> GpKeyDefs() {
  std::vector<TGrossProfitKeyDef> defs;
  {
    TGrossProfitKeyDef def;
    def.Key = "GPACustomer";
    def.Title = " Gross Profit Analysis By Customer";
    // The join keeps just the headers with a matching Customer row. The sort on Invohd.Cust_ID
    // brings one customer's headers together, which the fill by Cust_ID relies on.
    def.Query = GpHeaderQuery({"Select Invohd.Cust_ID, Invohd.SubTotal, Invohd.Total_Cost, Invohd.Invo_Date,",
                             "Invohd.Tran_Type, Customer.Cust_No, Customer.Cust_Name", "From Invohd, Customer",
                             "Where ( Invohd.Cust_ID = Customer.Cust_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
                             "Order By Invohd.Cust_ID"});
    def.TableName = "dbtblGPANCust";
    def.SourceName = "dbsrcGPANCust";
    def.Table.Fields = GpJoined<TWorkField>({{"CUST_ID", ftString, 6}, {"CUST_NO", ftString, 6}, {"CUST_NAME", ftString, 30}},
                                          GpMoneyFields());
    // Appended after the money fields for the share of total gross profit; the Percent column
    // below reads it.
    def.Table.Fields.push_back({"PERCENT", ftFloat});
    // Two indexes give the report two possible orders. The name order is the default, and a stored
    // order row can select byCust_No instead.
    def.Table.Indexes = {{"byCust_Name", "CUST_NAME"}, {"byCust_No", "CUST_NO"}};
    def.DefaultIndex = "byCust_Name";
    // Names come in pairs, query field first and work-table field second: Cust_ID goes with
    // CUST_ID as the key, then Cust_No with CUST_NO and Cust_Name with CUST_NAME as the texts
    // printed for it.
    def.Fill = {"Cust_ID", "CUST_ID", {{"Cust_No", "CUST_NO"}, {"Cust_Name", "CUST_NAME"}}, true, true,
                TZeroShare::Empty};
    // The Total label sits under the customer number, next to the first sum. The name column keeps
    // the default Empty summary and gets a blank shaded cell.
    def.Columns = GpJoined<TGrossProfitColumn>({ufTextColumn("CustomerName", "Customer", "CUST_NAME", 150),
                          ufTextColumn("CustNo", "Customer No.", "CUST_NO", 90, TSummaryCell::TotalLabel)},
                         GpMoneyColumns(TValueFormat::Currency));
    // No summary is given, so the total line leaves this cell blank: margins of separate lines
    // cannot be added into a margin of the whole.
    def.Columns.push_back(ufValueColumn("Margin", "Margin %", "MARGIN", TValueFormat::Fixed4, 80));
    // Unlike margins, shares of one total can be added, so the total line sums them in the same
    // format as the lines.
    def.Columns.push_back(ufValueColumn("Percent", "Percent", "PERCENT", TValueFormat::Fixed7, 80, TSummaryCell::Sum,
                                      TValueFormat::Fixed7));
    defs.push_back(def);
  }
  {
    TGrossProfitKeyDef def;
    def.Key = "GPARegion";
    def.Title = " Gross Profit Analysis By Region";
    // Reads Invohd alone, with no join, so a header needs no matching row elsewhere to be counted.
    def.Query = GpHeaderQuery({"Select Region, Total_Cost,SubTotal, Invo_Date, Tran_Type", "From Invohd",
                             "Where ( Tran_Type <> 'BEGBAL' )", "Order by Region"});
    def.TableName = "TblGrossProfitArea";
    def.SourceName = "dbsrcGrossProfitArea";
    def.Table.Fields = GpJoined<TWorkField>({{"REGION", ftString, 6}}, GpMoneyFields());
    def.Table.Fields.push_back({"PERCENT", ftFloat});
    def.Table.Indexes = {{"byRegion", "REGION;GROSS_PROFIT", true, true}};
    def.DefaultIndex = "byRegion";
    // The list of extra fields is empty because the region code is both the key and the text
    // printed. This is also the one definition that uses TZeroShare::Zero; the others use Empty.
    def.Fill = {"Region", "REGION", {}, true, true, TZeroShare::Zero};
    def.Columns = GpJoined<TGrossProfitColumn>({ufTextColumn("Area", "Region", "REGION", 160, TSummaryCell::TotalLabel)},
                         GpMoneyColumns(TValueFormat::Total));
    def.Columns.push_back(ufValueColumn("Margin", "Margin %", "MARGIN", TValueFormat::Number2, 90));
    def.Columns.push_back(ufValueColumn("Percent", "Percent", "PERCENT", TValueFormat::Fixed4, 90, TSummaryCell::Sum,
                                      TValueFormat::Fixed4));
    defs.push_back(def);
  }
  {
    TGrossProfitKeyDef def;
    def.Key = "GPASalesRep";
    def.Title = " Gross Profit Analysis By Sales Rep";
    // Sorted by SalesMan.Sale_ID, the key of the fill. Headers whose Sale_ID has no SalesMan row
    // drop out through the join.
    def.Query = GpHeaderQuery({"Select Invohd.SubTotal, Invohd.Total_Cost, Invohd.Invo_Date, ",
                             "Invohd.Tran_Type, SalesMan.Sale_ID, SalesMan.Sale_No, SalesMan.Sale_Name",
                             "From Invohd, SalesMan",
                             "Where ( Invohd.Sale_ID =  SalesMan.Sale_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
                             "Order By SalesMan.Sale_ID"});
    def.TableName = "TblGPANAgen";
    def.SourceName = "dbsrcGPANAgen";
    def.Table.Fields = GpJoined<TWorkField>({{"SALE_ID", ftString, 6}, {"SALE_NO", ftString, 6}, {"SALE_NAME", ftString, 30}},
                                          GpMoneyFields());
    // Both indexes start with a text field and use GROSS_PROFIT next, so lines with the same name
    // or number are ordered by profit.
    def.Table.Indexes = {{"bySale_Name", "SALE_NAME;GROSS_PROFIT", false}, {"bySale_No", "SALE_NO;GROSS_PROFIT", false}};
    def.DefaultIndex = "bySale_Name";
    def.Fill = {"Sale_ID", "SALE_ID", {{"Sale_No", "SALE_NO"}, {"Sale_Name", "SALE_NAME"}}, false, false,
                TZeroShare::Empty};
    def.Columns = GpJoined<TGrossProfitColumn>({ufTextColumn("SaleName", "Sales Rep", "SALE_NAME", 170),
                          ufTextColumn("SaleNo", "Sales Rep No.", "SALE_NO", 90, TSummaryCell::TotalLabel)},
                         GpMoneyColumns(TValueFormat::Total));
    def.Columns.push_back(ufValueColumn("Margin", "Margin %", "MARGIN", TValueFormat::Number2, 90));
    defs.push_back(def);
  }
  return defs;
}

}  // namespace

// ---- Shared cells -------------------------------------------------------------------------

TGrossProfitColumn ufTextColumn(std::string Word, std::string Caption, std::string Field, int Width,
                                TSummaryCell Summary) {
  TGrossProfitColumn column{std::move(Word), std::move(Caption), std::move(Field)};
  // This flag sends the column to upAddTextCell in upAddColumnCells, where Format is not used.
  column.Text = true;
  column.Width = Width;
  column.Summary = Summary;
  return column;
}

TGrossProfitColumn ufValueColumn(std::string Word, std::string Caption, std::string Field, TValueFormat Format,
                                 int Width, TSummaryCell Summary, TValueFormat SumFormat) {
  TGrossProfitColumn column{std::move(Word), std::move(Caption), std::move(Field)};
  column.Format = Format;
  column.Width = Width;
  column.Summary = Summary;
  // Takes effect just when Summary is Sum; for other summary kinds no number is printed under the
  // column.
  column.SumFormat = SumFormat;
  return column;
}


TGrossProfitReportForm::TGrossProfitReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title)
    : TAnalysisReportForm(AOwner, Key, Title, kGpTitleLabel) {}

// Creates the pair with the form as owner and links them. Source is an output: the caller's
// pointer is set here, and bands that use it must be built afterwards. The table gets no fields
// yet; the keyed constructor defines them later through CreateTempTable.
TCTable* TGrossProfitReportForm::upAddWorkTable(std::string_view Name, std::string_view SourceName,
                                                TDataSource*& Source) {
  auto* table = new TCTable(this);
  table->SetName(Name);
  table->SetDatabaseName(kCompanyDatabase);
  Source = new TDataSource(this);
  Source->SetName(SourceName);
  Source->SetDataSet(table);
  return table;
}

// Both splices change the query text, so they have to come before upOpenData. Callers that fold
// rows by key leave OrderSplice false, which keeps the sort their fill depends on.
void TGrossProfitReportForm::upPrepareFill(bool OrderSplice) {
  upTranslate();
  if (OrderSplice) upApplyOrder(*dbqryMain);
  upApplyCriteria(*dbqryMain);
  upOpenData(*dbqryMain);
}

TQRDBText* TGrossProfitReportForm::upAddTextCell(TQRBand* Band, std::string_view Name, TDataSource* Source,
                                                 std::string_view Field, int Left, int Width) {
  TQRDBText* text = upAddDataCell(Band, Name, Field, Left, Width);
  // The caller chooses the source, so the same helper serves cells on a work table, a master table
  // or the main query.
  text->SetDataSource(Source);
  return text;
}

TQRDBText* TGrossProfitReportForm::upAddValueCell(TQRBand* Band, std::string_view Name, TDataSource* Source,
                                                  std::string_view Field, TValueFormat Format, int Left,
                                                  int Width) {
  TQRDBText* text = upAddTextCell(Band, Name, Source, Field, Left, Width);
  // Keeps a number on one line at a fixed height, so right-aligned amounts stay level across the
  // band.
  text->SetWordWrap(false);
  text->SetAutoStretch(false);
  text->SetAlignment(taRightJustify);
  text->OnPrint = [this, text, Format](TComponent*, std::string& Value) {
    // The field is looked up at each print, not when the cell is built, because the keyed forms
    // create their work table after their bands. A missing or null field prints as blank, so an
    // unknown margin is not shown as zero.
    const TField* field = text->Field();
    if (field == nullptr || field->IsNull()) {
      Value.clear();
    } else if (field->DataType() == ftCurrency) {
      Value = ufValueText(Format, field->AsCurrency(), Formats());
    } else {
      Value = ufValueText(Format, field->AsFloat(), Formats());
    }
  };
  return text;
}

TQRDBCalc* TGrossProfitReportForm::upAddSumCell(TQRBand* Band, std::string_view Name, TDataSource* Source,
                                                std::string_view Field, TValueFormat Format, int Left, int Width,
                                                TQRBand* ResetBand) {
  // A sum on a summary band is shaded as a total; on a group footer it is plain.
  TQRDBCalc* calc = upAddCalcCell(Band, Name, Left, Width, Band->BandType() == rbSummary);
  calc->SetDataSource(Source);
  calc->SetDataField(Field);
  // The reset band sets the span of the sum. With the group footer it covers one group; with the
  // summary band it covers the whole run.
  calc->SetResetBand(ResetBand);
  calc->OnPrint = [this, calc, Format](TComponent*, std::string& Value) {
    Value = ufValueText(Format, calc->Value(), Formats());
  };
  return calc;
}

// Lefts must hold at least one position per column, in the same order. For each column it adds the
// detail cell, then the footer cell if there is a footer, then the summary cell, all at the same
// left and width so they line up.
void TGrossProfitReportForm::upAddColumnCells(const std::vector<TGrossProfitColumn>& Columns,
                                              const std::vector<int>& Lefts, const TColumnBands& Bands) {
  // The map is shared because the average handler below outlives this call. It is searched at
  // print time, so an average column may stand before the amount and quantity columns it needs.
  const bool grouped = Bands.Footer != nullptr;
  // Sums of the group by field, for the footer's average price.
  const auto footerSums = std::make_shared<std::map<std::string, TQRDBCalc*>>();
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    const TGrossProfitColumn& column = Columns[i];
    const int left = Lefts[i];
    TDataSource* source = column.Master ? Bands.Master : Bands.Work;
    const std::string cell = "qrpDBTxt" + column.Word;
    if (column.Text) {
      upAddTextCell(Bands.Detail, cell, source, column.Field, left, column.Width);
    } else {
      upAddValueCell(Bands.Detail, cell, source, column.Field, column.Format, left, column.Width);
    }
    if (grouped) {
      switch (column.Footer) {
        // The sum resets on the footer itself and is remembered under its field name. If two
        // summed columns used the same field, the later one would replace the earlier in the map.
        case TSummaryCell::Sum:
          (*footerSums)[column.Field] = upAddSumCell(Bands.Footer, "qrpDBCalc" + column.Word, source, column.Field,
                                                  column.FooterFormat, left, column.Width, Bands.Footer);
          break;
        // Prints the group field from the work table, whatever field or source the column itself
        // has.
        case TSummaryCell::KeyMark:
          upAddKeyMarkCell(Bands.Footer, cell + "Sfx", Bands.Work, Bands.GroupField, Bands.KeyMarkBlanks, left,
                           column.Width);
          break;
        // Divides group totals rather than averaging line prices: an amount of 150.00 over a
        // quantity of 12 gives 12.50. The cell stays blank if either field has no summed footer
        // column, or if ufAveragePrice returns no value.
        case TSummaryCell::Average:
          upAddComputedCell(Bands.Footer, "qrpDBCalc" + column.Word, left, column.Width, false,
                            [this, footerSums, Format = column.FooterFormat]() -> std::string {
                              // The group's amount over its quantity, from the footer's own sums.
                              const auto amount = footerSums->find("TOTAL_AMOUNT");
                              const auto qty = footerSums->find("TOTAL_QUANTITY");
                              if (amount == footerSums->end() || qty == footerSums->end()) return {};
                              const std::optional<double> average =
                                  ufAveragePrice(amount->second->Value(), qty->second->Value().ToDouble());
                              return average ? ufValueText(Format, *average, Formats()) : std::string();
                            });
          break;
        // Empty and TotalLabel both end here: the footer draws a bare box so the row of cells has
        // no gap.
        default:
          upAddCellBox(Bands.Footer, left, column.Width, false);
          break;
      }
    }
    switch (column.Summary) {
      case TSummaryCell::TotalLabel:
        upAddLabelCell(Bands.Summary, "qrpLbl" + column.Word + "Sfx", "Total", left, column.Width, true);
        break;
      case TSummaryCell::Sum:
        // In grouped reports the footer's sum already has the plain name, so the summary's gets
        // Sfx to keep the two component names apart.
        upAddSumCell(Bands.Summary, "qrpDBCalc" + column.Word + (grouped ? "Sfx" : ""), source, column.Field,
                     column.SumFormat, left, column.Width, Bands.Summary);
        break;
      // Kinds with no summary meaning here, KeyMark and Average included, still get a shaded cell:
      // a box in grouped reports, an empty label otherwise.
      default:
        if (grouped) {
          upAddCellBox(Bands.Summary, left, column.Width, true);
        } else {
          upAddLabelCell(Bands.Summary, cell + "Sfx", "", left, column.Width, true);
        }
        break;
    }
  }
}

TQRDBText* TGrossProfitReportForm::upAddKeyMarkCell(TQRBand* Footer, std::string_view Name, TDataSource* Source,
                                                    std::string_view Field, int Blanks, int Left, int Width) {
  // A data text: the footer prints the value of the group's last row.
  TQRDBText* text = upAddTextCell(Footer, Name, Source, Field, Left, Width);
  // Value arrives holding the field's text and is replaced by the framed key.
  text->OnPrint = [Blanks](TComponent*, std::string& Value) { Value = ufKeyMarkText(Value, Blanks); };
  return text;
}

TQRDBCalc* TGrossProfitReportForm::upAddComputedCell(TQRBand* Band, std::string_view Name, int Left, int Width,
                                                     bool Shaded, std::function<std::string()> Value) {
  TQRDBCalc* calc = upAddCalcCell(Band, Name, Left, Width, Shaded);
  // The handler runs at each print, so it sees the form's members as they are then. Whatever it
  // reads must be up to date before the band prints.
  calc->OnPrint = [Value = std::move(Value)](TComponent*, std::string& Text) { Text = Value(); };
  return calc;
}

// ---- Keyed reports ------------------------------------------------------------------------

const TGrossProfitKeyDef& ufGrossProfitKeyDef(std::string_view Key) {
  // Built on the first call and kept until the program ends, so forms can hold a reference into
  // the list instead of a copy.
  static const std::vector<TGrossProfitKeyDef> defs = GpKeyDefs();
  return ufFindReportDef(defs, Key, "gross-profit report");
}

// The order of steps matters. The work table comes before BuildBands, whose cells need dbsrcWork.
// Def is kept by reference and must outlive the form, which holds for entries of
// ufGrossProfitKeyDef.
TGrossProfitKeyReportForm::TGrossProfitKeyReportForm(TComponent* AOwner, const TGrossProfitKeyDef& Def)
    : TGrossProfitReportForm(AOwner, Def.Key, Def.Title), def_(Def) {
  upAddQuery(Def.Query);
  dbtblWork = upAddWorkTable(Def.TableName, Def.SourceName, dbsrcWork);
  // The report steps through the work table, one detail line per key; the header query just feeds
  // the fill.
  qrpQuickReport->SetDataSource(dbsrcWork);
  BuildBands();
  upPrepareFill();
  CreateTempTable(*dbtblWork, Def.Table);
}

void TGrossProfitKeyReportForm::BuildBands() {
  std::vector<std::string> words, captions;
  std::vector<int> widths;
  for (const TGrossProfitColumn& column : def_.Columns) {
    words.push_back(column.Word);
    captions.push_back(column.Caption);
    widths.push_back(column.Width);
  }
  // Titles, bands and cells all take their positions from these widths, which keeps each heading
  // above its values.
  const std::vector<int> lefts = ufColumnLefts(widths);
  upAddColumnTitles(words, captions, widths);
  qrpDetail = upAddLineBand("qrpDetail", rbDetail, lefts.back());
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, lefts.back());
  // Footer and Master stay null: these reports have no groups, and no column in their definitions
  // may set Master.
  TColumnBands bands;
  bands.Detail = qrpDetail;
  bands.Summary = qrpSummary;
  bands.Work = dbsrcWork;
  upAddColumnCells(def_.Columns, lefts, bands);
  upAddPageFooter(lefts.back());
}

void TGrossProfitKeyReportForm::ParseTable() {
  dbtblWork->SetIndexName("");
  upFillGrossProfitByKey(*dbqryMain, *dbtblWork, def_.Fill);
  // Selected once the rows are in place, so the report reads them in display order, for example
  // byCust_Name for customers.
  dbtblWork->SetIndexName(def_.DefaultIndex);
}

void TGrossProfitKeyReportForm::InsertData() {
  // ParseTable ends by setting the default index, so the stored order must be applied after it or
  // it would be overwritten.
  ParseTable();
  // A stored order row picks another of the work table's indexes by name.
  upApplyOrder();
  // The fill leaves the cursor wherever it finished; printing has to start at the first row of the
  // index now in use.
  dbtblWork->First();
}

// ---- One line per document ------------------------------------------------------------------

TGPAInvoiceRpt::TGPAInvoiceRpt(TComponent* AOwner)
    : TGrossProfitReportForm(AOwner, "GPAInvoice", " Gross Profit Analysis By Invoice") {
  upAddQuery(GpHeaderQuery({"Select Invo_No, Invo_Date, SubTotal, Total_Cost, Cust_Name, Tran_Type", "From Invohd",
                          "Where ( Tran_Type <> 'BEGBAL' )", "Order By Invo_No"}));
  // Six entries, matching the six words, captions and cell positions below; adding a column means
  // changing them all.
  const std::vector<int> widths = {110, 110, 110, 110, 110, 100};
  const std::vector<int> lefts = ufColumnLefts(widths);
  upAddColumnTitles({"InvoiceNo", "Type", "Amount", "Cost", "GrossProfit", "Margin"},
                    {"Invoice No.", "Type", "Amount", "Cost", "Gross Profit", "Margin %"}, widths);
  qrpDetail = upAddLineBand("qrpDetail", rbDetail, lefts.back());
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, lefts.back());
  upAddTextCell(qrpDetail, "qrpDBTxtInvoiceNo", dbsrcMain, "Invo_No", lefts[0], widths[0]);
  upAddTextCell(qrpDetail, "qrpDBTxtType", dbsrcMain, "Tran_Type", lefts[1], widths[1]);
  upAddValueCell(qrpDetail, "qrpDBTxtAmount", dbsrcMain, "SubTotal", TValueFormat::Amount, lefts[2], widths[2]);
  upAddValueCell(qrpDetail, "qrpDBTxtCost", dbsrcMain, "TOTAL_COST", TValueFormat::Amount, lefts[3], widths[3]);
  // Gross profit and margin are not fields of the query, so these cells print members that
  // qrpDetailBeforePrint sets for the current document.
  upAddComputedCell(qrpDetail, "qrpDBCalcGrossProfitSfx", lefts[4], widths[4], false,
                    [this] { return ufValueText(TValueFormat::Amount, grossProfit_, Formats()); });
  upAddComputedCell(qrpDetail, "qrpDBCalcMargin", lefts[5], widths[5], false,
                    [this] { return ufValueText(TValueFormat::Number2, margin_, Formats()); });
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };

  upAddLabelCell(qrpSummary, "qrpLblInvoiceNoSfx", "Total", lefts[0], widths[0], true);
  upAddLabelCell(qrpSummary, "qrpDBTxtTypeSfx", "", lefts[1], widths[1], true);
  upAddSumCell(qrpSummary, "qrpDBCalcAmount", dbsrcMain, "SubTotal", TValueFormat::Total, lefts[2], widths[2],
               qrpSummary);
  upAddSumCell(qrpSummary, "qrpDBCalcCost", dbsrcMain, "TOTAL_COST", TValueFormat::Total, lefts[3], widths[3],
               qrpSummary);
  // The engine can sum fields only, so this total comes from grossProfitTotal_, added up document
  // by document.
  upAddComputedCell(qrpSummary, "qrpDBCalcGrossProfit", lefts[4], widths[4], true,
                    [this] { return ufValueText(TValueFormat::Total, grossProfitTotal_, Formats()); });
  upAddLabelCell(qrpSummary, "qrpDBTxtMarginSfx", "", lefts[5], widths[5], true);
  upAddPageFooter(lefts.back());
  // The stored sort may be spliced in here because each row prints by itself and no fill needs a
  // particular order.
  upPrepareFill(true);
}

// The total only grows while printing, so it must be cleared between runs or a second run would
// add to the first.
void TGPAInvoiceRpt::ResetTotals() {
  grossProfitTotal_ = Currency();
  grossProfit_ = Currency();
  margin_ = 0;
}

// Runs before the detail cells print and leaves PrintBand alone, so it suppresses no document.
void TGPAInvoiceRpt::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& /*PrintBand*/) {
  const Currency sales = dbqryMain->FieldByName("SubTotal")->AsCurrency();
  // With a SubTotal of 200.00 and a Total_Cost of 150.00 the profit is 50.00. A cost above the
  // sales gives a negative profit, which then lowers the total.
  grossProfit_ = sales - dbqryMain->FieldByName("Total_Cost")->AsCurrency();
  grossProfitTotal_ += grossProfit_;
  // A document whose margin cannot be computed shows none, never the one before.
  margin_ = ufGrossMargin(grossProfit_, sales);
}

}  // namespace norvik
