/*
 * Prints gross-profit reports by item from four definition records that a single form class
 * interprets. A definition holds the line query, the work table's layout and the printed columns;
 * the constructor turns it into query, tables and bands, with the data sources made first because
 * the cells bind to them. InsertData then fills the work table through the routine the definition
 * selects, puts it in order and links the master table if there is one. The form keeps a reference
 * to its definition, not a copy, so the definition has to outlive it.
 */
#include "reports/analysis/forms/product_gross_profit_forms.h"

#include <algorithm>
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

constexpr const char* kProductLineQuery = "dbqryInvodt";

// Works on its own copy of the column and returns it. With Master set, BuildGroupBands reads the
// field from dbsrcMaster, which stays null in a definition without a MasterName, so mark columns
// this way only where a master table is named.
TGrossProfitColumn ProductOnMaster(TGrossProfitColumn Column) {
  Column.Master = true;
  return Column;
}

// The group footer's cell and format are set apart from what the column builders take. Format
// falls back to Amount, so quantities and unit prices have to pass their own.
TGrossProfitColumn ProductWithFooter(TGrossProfitColumn Column, TSummaryCell Footer,
                              TValueFormat Format = TValueFormat::Amount) {
  Column.Footer = Footer;
  Column.FooterFormat = Format;
  return Column;
}

// Quantity, average price and the three money columns of the two-key reports.
std::vector<TGrossProfitColumn> ProductPairColumns(TValueFormat CostTotal, TSummaryCell AverageFooter) {
  using F = TValueFormat;
  using S = TSummaryCell;
  // The two callers differ in the average's footer: S::Empty leaves it blank in the customer
  // report, S::Average computes it in the sales-rep one. CostTotal applies to the cost column
  // alone.
  return {ProductWithFooter(ufValueColumn("TotalQuantity", "Total Quantity", "TOTAL_QUANTITY", F::Quantity, 85), S::Sum,
                     F::Quantity),
          ProductWithFooter(ufValueColumn("AveragePrice", "Average Price", "AVERAGE_PRICE", F::UnitPrice, 85),
                     AverageFooter, F::UnitPrice),
          ProductWithFooter(ufValueColumn("TotalAmount", "Total Amount", "TOTAL_AMOUNT", F::Amount, 95, S::Sum), S::Sum),
          ProductWithFooter(ufValueColumn("TotalCost", "Total Cost", "TOTAL_COST", F::Amount, 95, S::Sum, CostTotal),
                     S::Sum),
          ProductWithFooter(ufValueColumn("GrossProfit", "Gross Profit", "GROSS_PROFIT", F::Amount, 95, S::Sum), S::Sum)};
}

// Party is the second key and lands at index 1, right after PART_NO. The sales-rep definition
// counts on that position when it inserts SALE_NAME behind it.
std::vector<TWorkField> ProductPairFields(TWorkField Party) {
  return {{"PART_NO", ftString, 16},       Party,
          {"PART_DESC", ftMemo, 40},       {"TOTAL_QUANTITY", ftFloat},
          {"AVERAGE_PRICE", ftFloat},      {"TOTAL_AMOUNT", ftCurrency},
          {"TOTAL_COST", ftCurrency},      {"GROSS_PROFIT", ftCurrency}};
}

// Each report is assembled in its own block with a fresh def, so a member left out keeps the
// struct's default instead of the previous report's value. The sales-rep block depends on this: it
// sets no MasterName and so gets no master table.
std::vector<TProductGrossProfitDef> GpProductDefs() {
  using F = TValueFormat;
  using S = TSummaryCell;
  std::vector<TProductGrossProfitDef> defs;
  {
    TProductGrossProfitDef def;
    def.Key = "GPAProductSummary";
    def.Title = " Gross Profit Analysis By Product Summary";
    // BEGBAL documents are left out. A line without a part number stays if its quantity is not
    // zero, and a numbered line stays even with quantity 0; only a line lacking both is dropped.
    def.Query = {kProductLineQuery,
                 {"Select Invodt.Part_No, Invodt.Invent_ID, Invodt.Ext_Price, ",
                  "Invodt.Unit_Cost, Invodt.Qty, Invohd.Invo_Date, Invohd.Tran_Type", "From  Invodt, Invohd",
                  "Where ( Invodt.Invohd_Id = Invohd.Invohd_Id ) and ( Invohd.Tran_Type <> 'BEGBAL' ) and ( ( "
                  "Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) )",
                  "Order By Invodt.Part_No"}};
    def.TableName = "dbtblGrossProfitProductSummary";
    def.SourceName = "dbsrcGrossProfitProductSummary";
    // INVENT_ID is not printed. It is the key by which the linked INVENTOR.DB row, and with it the
    // description, is found.
    def.Table.Fields = {{"PART_NO", ftString, 16},    {"INVENT_ID", ftString, 6}, {"SALES_AMOUNT", ftCurrency},
                        {"COST", ftCurrency},         {"GROSS_PROFIT", ftCurrency}, {"MARGIN", ftFloat},
                        {"Percent", ftFloat}};
    def.Table.Indexes = {{"byPartNo", "PART_NO"}};
    // Has to name an entry of Table.Indexes, because ParseTable activates it by this name after
    // the fill.
    def.DefaultIndex = "byPartNo";
    def.Fill = TProductFill::Summary;
    def.MasterName = "dbtblInventor";
    def.MasterTable = "INVENTOR.DB";
    def.MasterLinkField = "INVENT_ID";
    // With no HeaderColumns in this definition, BuildBands creates no group, and the totals stand
    // in the summary band alone.
    def.Columns = {ufTextColumn("ItemNo", "Item No.", "PART_NO", 100),
                   ProductOnMaster(ufTextColumn("Description", "Description", "PART_DESC", 150, S::TotalLabel)),
                   ufValueColumn("SalesAmount", "Sales Amount", "SALES_AMOUNT", F::Amount, 95, S::Sum),
                   ufValueColumn("Cost", "Cost", "COST", F::Amount, 95, S::Sum),
                   ufValueColumn("GrossProfit", "Gross Profit", "GROSS_PROFIT", F::Amount, 95, S::Sum),
                   ufValueColumn("Margin", "Margin %", "MARGIN", F::Number27, 75),
                   ufValueColumn("Percent", "Percent", "Percent", F::Fixed4, 75, S::Sum, F::Fixed4)};
    defs.push_back(def);
  }
  {
    TProductGrossProfitDef def;
    def.Key = "GPAProductDetail";
    def.Title = "Gross Profit Analysis By Product Detail";
    def.Query = {kProductLineQuery,
                 {"Select invodt.Part_No, invodt.Invent_ID, invodt.Qty, invodt.EXT_PRICE, invodt.Unit_Price,",
                  "invodt.Unit_Cost, invohd.Invo_Date, invohd.Cust_Name, invohd.Tran_Type", "From Invodt , Invohd",
                  "Where ( invodt.Invohd_id = invohd.Invohd_id ) and ( invohd.Tran_Type <> 'BEGBAL' ) and ( ( "
                  "Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) )",
                  "Order By invodt.Part_No, invohd.Invo_Date desc"}};
    def.TableName = "TblGPAPrDet";
    def.SourceName = "dbsrcGPAPrDet";
    def.Table.Fields = {{"PART_NO", ftString, 16}, {"Invent_ID", ftString, 6}, {"INVO_DATE", ftDate},
                        {"CUST_NAME", ftString, 30}, {"QTY", ftFloat},         {"UNIT_PRICE", ftFloat},
                        {"UNIT_COST", ftFloat},      {"GROSS_PROFIT", ftCurrency}};
    // Once ParseTable activates this index, the rows run by item and gross profit, no longer by
    // the query's descending invoice date. PART_NO has to lead, since the group needs an item's
    // rows next to each other.
    def.Table.Indexes = {{"byPart_No", "PART_NO;GROSS_PROFIT", false}};
    def.DefaultIndex = "byPart_No";
    def.Fill = TProductFill::Detail;
    def.MasterName = "dbtblInventor";
    def.MasterTable = "INVENTOR.DB";
    def.MasterLinkField = "INVENT_ID";
    def.HeaderColumns = {ufTextColumn("ItemNo", "Item No.", "PART_NO", 130),
                         ProductOnMaster(ufTextColumn("Description", "Description", "PART_DESC", 200))};
    def.Columns = {ProductWithFooter(ufTextColumn("InvoiceDate", "Invoice Date", "INVO_DATE", 100, S::TotalLabel),
                              S::KeyMark),
                   ufTextColumn("Customer", "Customer", "Cust_Name", 160),
                   ProductWithFooter(ufValueColumn("Qty", "Quantity", "Qty", F::Quantity, 80), S::Sum, F::Quantity),
                   ufValueColumn("UCost", "Unit Cost", "Unit_Cost", F::UnitPrice, 85),
                   ufValueColumn("UnitPrice", "Unit Price", "Unit_Price", F::UnitPrice, 85),
                   ProductWithFooter(ufValueColumn("GrossProfit", "Gross Profit", "GROSS_PROFIT", F::Amount, 100, S::Sum),
                              S::Sum)};
    defs.push_back(def);
  }
  {
    TProductGrossProfitDef def;
    def.Key = "GPAProductCustomer";
    def.Title = "Gross Profit Analysis By Product & Customer";
    def.Query = {kProductLineQuery,
                 {"Select Invodt.Part_No, Invodt.Cust_ID, Invodt.Part_Desc, Invodt.Qty, ",
                  "Invodt.Unit_Price, Invodt.Ext_Price, Invodt.Unit_Cost, ",
                  "Invohd.Invo_Date, Invohd.Tran_Type, Invohd.Cust_Name", "From Invodt, Invohd",
                  "Where ( ( Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) ) and ( Invodt.Invohd_Id = "
                  "Invohd.Invohd_Id ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
                  "Order By Invodt.Part_No desc, Invodt.Cust_ID"}};
    def.TableName = "dbtblGPANPrCu";
    def.SourceName = "dbsrcGANPrCu";
    def.Table.Fields = ProductPairFields({"CUST_ID", ftString, 6});
    def.Table.Indexes = {{"byPart_NO", "PART_NO;GROSS_PROFIT", true, true}};
    def.DefaultIndex = "byPart_NO";
    def.Fill = TProductFill::Customer;
    def.MasterName = "dbtblCustomer";
    def.MasterTable = "Customer.DB";
    // The work rows carry just CUST_ID; the customer's number and name are read from the linked
    // Customer.DB row. The item's description must therefore come from the work table, unlike in
    // the two reports above.
    def.MasterLinkField = "Cust_ID";
    def.HeaderColumns = {ufTextColumn("PartNo", "Item No.", "Part_No", 130),
                         ufTextColumn("Description", "Description", "Part_Desc", 200)};
    def.Columns = {ProductOnMaster(ufTextColumn("CustomerNo", "Customer No.", "CUST_NO", 95)),
                   ProductOnMaster(ProductWithFooter(ufTextColumn("CustomerName", "Customer", "CUST_NAME", 110, S::TotalLabel),
                                       S::KeyMark))};
    for (const TGrossProfitColumn& column : ProductPairColumns(F::Total, S::Empty)) def.Columns.push_back(column);
    defs.push_back(def);
  }
  {
    TProductGrossProfitDef def;
    def.Key = "GPAProductSalesRep";
    def.Title = "Gross Profit Analysis By Product & Sales Rep";
    def.Query = {kProductLineQuery,
                 {"Select Invodt.Part_No, Invodt.Part_Desc, Invodt.Qty, Invodt.Unit_Price, ",
                  "Invodt.Ext_Price, Invodt.Unit_Cost, Invohd.Invo_Date,",
                  "Invohd.Tran_Type, SalesMan.Sale_No, SalesMan.Sale_Name", "From Invodt, Invohd, SalesMan",
                  "Where ( Invohd.Invohd_Id = Invodt.Invohd_Id ) and ( Invohd.Sale_ID = SalesMan.Sale_ID ) and ( "
                  "Invohd.Tran_Type <> 'BEGBAL' )  and ( ( Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) )",
                  "Order By Invodt.Part_No, SalesMan.Sale_Name desc"}};
    def.TableName = "dbtblGPANPrAg";
    def.SourceName = "dbsrcGPANPrAg";
    def.Table.Fields = ProductPairFields({"SALE_NO", ftString, 6});
    // Index 2 follows PART_NO (0) and the SALE_NO passed as Party (1), giving PART_NO, SALE_NO,
    // SALE_NAME, PART_DESC and then the figures.
    def.Table.Fields.insert(def.Table.Fields.begin() + 2, {"SALE_NAME", ftString, 30});
    def.Table.Indexes = {{"byGrossProfit", "GROSS_PROFIT", true, true},
                         {"byPartNoGP", "PART_NO;GROSS_PROFIT"},
                         {"byPart_No", "PART_NO"}};
    def.DefaultIndex = "byPart_No";
    def.Fill = TProductFill::SalesRep;
    def.HeaderColumns = {ufTextColumn("PartNo", "Item No.", "Part_No", 130),
                         ufTextColumn("Description", "Description", "PART_DESC", 200)};
    def.KeyMarkBlanks = 2;
    def.Columns = {ufTextColumn("AgentNo", "Sales Rep. No.", "Sale_No", 95),
                   ProductWithFooter(ufTextColumn("AgentName", "Sales Rep.", "SALE_NAME", 110, S::TotalLabel), S::KeyMark)};
    // The item's average price is its amount over its quantity, not a sum of averages.
    for (const TGrossProfitColumn& column : ProductPairColumns(F::Currency, S::Average)) def.Columns.push_back(column);
    defs.push_back(def);
  }
  return defs;
}

// The staging table of the sales-rep cut: the lines in the query's order.
const TWorkTableDef& ProductStagingDef() {
  // The empty second list declares no index, so nothing re-sorts the copied lines. The definition
  // is built on the first call and shared from then on.
  static const TWorkTableDef def{{{"SALE_NO", ftString, 6},
                                  {"SALE_NAME", ftString, 30},
                                  {"PART_NO", ftString, 16},
                                  {"PART_DESC", ftMemo, 40},
                                  {"Qty", ftFloat},
                                  {"Unit_Price", ftFloat},
                                  {"Ext_Price", ftCurrency},
                                  {"Unit_Cost", ftFloat}},
                                 {}};
  return def;
}

// The widths of Columns; with Right, the last one reaches it.
std::vector<int> ProductColumnWidths(const std::vector<TGrossProfitColumn>& Columns, int Right = 0) {
  std::vector<int> widths;
  for (const TGrossProfitColumn& column : Columns) widths.push_back(column.Width);
  // Without Right the widths pass through unchanged. With it the last column takes the remaining
  // space: for Right = 610, header widths 130 and 200 become 130 and 610 - 130 = 480. The max
  // keeps the last column at its own width when the others leave less than that.
  if (Right > 0 && !widths.empty()) {
    int others = 0;
    for (std::size_t i = 0; i + 1 < widths.size(); ++i) others += widths[i];
    widths.back() = std::max(widths.back(), Right - others);
  }
  return widths;
}

}  // namespace

// The list is built on the first call and lives until the program ends. That keeps the returned
// reference valid for the form's def_ and for anything that points into its columns.
const TProductGrossProfitDef& ufProductGrossProfitDef(std::string_view Key) {
  static const std::vector<TProductGrossProfitDef> defs = GpProductDefs();
  return ufFindReportDef(defs, Key, "product gross-profit report");
}

// The steps depend on each other: upAddWorkTable supplies dbsrcWork, which the report and the
// cells made in BuildBands need, and the temporary tables are created last from the definition's
// layout.
TProductGrossProfitForm::TProductGrossProfitForm(TComponent* AOwner, const TProductGrossProfitDef& Def)
    : TGrossProfitReportForm(AOwner, Def.Key, Def.Title), def_(Def) {
  upAddQuery(Def.Query);
  dbtblWork = upAddWorkTable(Def.TableName, Def.SourceName, dbsrcWork);
  qrpQuickReport->SetDataSource(dbsrcWork);
  // Just the sales-rep fill goes through a staging table. In the other reports the pointer stays
  // null, which the test at the end of the constructor relies on.
  if (Def.Fill == TProductFill::SalesRep) dbtblStaging = upAddWorkTable("dbtblGPAPrAg", "dbsrcGPAPrAg", dbsrcStaging);
  // The master table is only configured here; InsertData links it to the work rows through the
  // same field that is set as its index.
  if (!Def.MasterName.empty()) {
    dbtblMaster = new TCTable(this);
    dbtblMaster->SetName(Def.MasterName);
    dbtblMaster->SetDatabaseName(kCompanyDatabase);
    dbtblMaster->SetTableName(Def.MasterTable);
    dbtblMaster->SetIndexFieldNames(Def.MasterLinkField);
    dbsrcMaster = new TDataSource(this);
    // Swaps the five-letter prefix, so "dbtblInventor" gives "dbsrcInventor". A MasterName shorter
    // than five characters would make substr throw.
    dbsrcMaster->SetName("dbsrc" + Def.MasterName.substr(5));
    dbsrcMaster->SetDataSet(dbtblMaster);
  }
  BuildBands();
  upPrepareFill();
  CreateTempTable(*dbtblWork, Def.Table);
  if (dbtblStaging != nullptr) CreateTempTable(*dbtblStaging, ProductStagingDef());
}

// Titles, lines, footer and summary share one set of column positions, which keeps them aligned;
// lefts.back() is the right edge of the last column.
void TProductGrossProfitForm::BuildBands() {
  const std::vector<int> widths = ProductColumnWidths(def_.Columns);
  const std::vector<int> lefts = ufColumnLefts(widths);
  if (!def_.HeaderColumns.empty()) {
    const std::vector<int> headerWidths = ProductColumnWidths(def_.HeaderColumns, lefts.back());
    // The item's titles stand above the line titles.
    const std::vector<int> headerLefts = ufColumnLefts(headerWidths);
    qrpPageHeader3 = AddBand(this, qrpQuickReport, "qrpPageHeader3", rbPageHeader, kLineBandHeight + 4);
    for (std::size_t i = 0; i < def_.HeaderColumns.size(); ++i) {
      upAddLabelCell(qrpPageHeader3, "qrpLbl" + def_.HeaderColumns[i].Word, def_.HeaderColumns[i].Caption,
                     headerLefts[i], headerWidths[i], true)
          ->SetAlignment(taCenter);
    }
  }
  std::vector<std::string> words, captions;
  for (const TGrossProfitColumn& column : def_.Columns) {
    words.push_back(column.Word);
    captions.push_back(column.Caption);
  }
  upAddColumnTitles(words, captions, widths);
  if (!def_.HeaderColumns.empty()) BuildGroupBands(lefts);
  qrpDetail = upAddLineBand("qrpDetail", rbDetail, lefts.back());
  // qrpGroup was set by BuildGroupBands under the same condition. The two tests must stay alike,
  // or the footer would be attached through a null pointer.
  if (!def_.HeaderColumns.empty()) {
    qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, lefts.back());
    qrpGroup->SetFooterBand(qrpGroupFooter);
  }
  qrpSummary = upAddLineBand("qrpSummary", rbSummary, lefts.back());
  // Footer is null in the ungrouped summary report, and Master is null in the sales-rep report,
  // which names no master table.
  TColumnBands bands;
  bands.Detail = qrpDetail;
  bands.Footer = qrpGroupFooter;
  bands.Summary = qrpSummary;
  bands.Work = dbsrcWork;
  bands.Master = dbsrcMaster;
  bands.GroupField = "PART_NO";
  bands.KeyMarkBlanks = def_.KeyMarkBlanks;
  upAddColumnCells(def_.Columns, lefts, bands);
  upAddPageFooter(lefts.back());
}

// Computes the header widths just as BuildBands does for qrpPageHeader3, from the same right edge,
// so an item's values stand under their titles. Change both places together.
void TProductGrossProfitForm::BuildGroupBands(const std::vector<int>& Lefts) {
  const std::vector<int> headerWidths = ProductColumnWidths(def_.HeaderColumns, Lefts.back());
  const std::vector<int> headerLefts = ufColumnLefts(headerWidths);
  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, headerLefts.back());
  for (std::size_t i = 0; i < def_.HeaderColumns.size(); ++i) {
    const TGrossProfitColumn& column = def_.HeaderColumns[i];
    upAddTextCell(qrpGroupHeader, "qrpDBTxt" + column.Word, column.Master ? dbsrcMaster : dbsrcWork, column.Field,
                  headerLefts[i], headerWidths[i]);
  }
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  // The group breaks when PART_NO changes from one row to the next, so an order that scatters an
  // item's rows would print its header and footer more than once.
  qrpGroup->SetDataField("PART_NO");
  qrpGroup->SetHeaderBand(qrpGroupHeader);
}

// Clears the index first, because a table filled before still carries the one set at the end of
// that run, and puts the default index on after the new rows are in.
void TProductGrossProfitForm::ParseTable() {
  dbtblWork->SetIndexName("");
  switch (def_.Fill) {
    case TProductFill::Summary:
      upFillProductSummary(*dbqryMain, *dbtblWork);
      break;
    case TProductFill::Detail:
      upFillProductDetail(*dbqryMain, *dbtblWork);
      break;
    case TProductFill::Customer:
      upFillProductCustomer(*dbqryMain, *dbtblWork);
      break;
    case TProductFill::SalesRep:
      // dbtblStaging is not null here, as the constructor creates it for this same fill kind.
      upFillProductSalesRep(*dbqryMain, *dbtblStaging, *dbtblWork);
      break;
  }
  dbtblWork->SetIndexName(def_.DefaultIndex);
}

// upApplyOrder has to follow ParseTable, which sets the default index and would override an order
// applied earlier. First then moves to the top row of the final order before the master table is
// linked to the work rows.
void TProductGrossProfitForm::InsertData() {
  ParseTable();
  upApplyOrder();
  dbtblWork->First();
  // Descriptions and customer numbers are read beside the work rows.
  if (dbtblMaster != nullptr) upLinkDetail(*dbtblMaster, *dbsrcWork, def_.MasterLinkField);
}

}  // namespace norvik
