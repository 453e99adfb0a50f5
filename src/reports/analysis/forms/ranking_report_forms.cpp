/*
 * Prints ranking reports in two ways. TRankingReportForm takes its query, work table and columns
 * from a definition, fills the table, sorts it by the ranking index and prints rows from the top
 * while run_ allows, adding up the printed ones. TTopItmReportForm ranks stock with two linked
 * tables, one row per item in the totals table and the warehouse lines below it. In both,
 * ResetTotals has to start run_ with the requested ranking before bands print, since the band
 * callbacks ask it whether to print.
 */
#include "reports/analysis/forms/ranking_report_forms.h"

#include <stdexcept>

#include "engine/query/dataset/program_table.h"
#include "engine/query/dataset/tessel_query.h"
#include "platform/data/data_link.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/quick_report.h"
#include "platform/print/report_builders.h"
#include "reporting/code_tables.h"
#include "reporting/criteria_readers.h"
#include "platform/core/conversions.h"
#include "reporting/criteria_store.h"

namespace norvik {

namespace {

// Shared by the rank column's title, its line cell and its summary box, which must be equally
// wide.
constexpr int kRankWidth = 55;

// The braces fill just the first three members, in declaration order; the others keep their
// defaults until set below. Text = true makes BuildBands add a plain text cell, with no value
// format.
TRankingColumn RkText(std::string Word, std::string Caption, std::string Field, int Width,
                      TRankingTotal Total = TRankingTotal::Empty) {
  TRankingColumn column{std::move(Word), std::move(Caption), std::move(Field)};
  column.Text = true;
  column.Width = Width;
  column.Total = Total;
  return column;
}

// TotalFormat has an effect only together with TRankingTotal::Sum, because the other kinds of
// total print a fixed label.
TRankingColumn RkValue(std::string Word, std::string Caption, std::string Field, TValueFormat Format, int Width,
                       TRankingTotal Total = TRankingTotal::Empty, TValueFormat TotalFormat = TValueFormat::Total) {
  TRankingColumn column{std::move(Word), std::move(Caption), std::move(Field)};
  column.Format = Format;
  column.Width = Width;
  column.Total = Total;
  column.TotalFormat = TotalFormat;
  return column;
}

// ---- Gross-profit rankings ----------------------------------------------------------------

std::vector<TWorkField> RkGrossFields(std::vector<TWorkField> Keys) {
  // Appends the figures behind the caller's keys, so the gross-profit rankings share one set of
  // figure fields. The types matter later: COST is a float and is totalled through AddFloat, while
  // the two ftCurrency fields go through AddMoney.
  for (TWorkField field : std::vector<TWorkField>{{"SALES_AMOUNT", ftCurrency},
                                                  {"COST", ftFloat},
                                                  {"GROSS_PROFIT", ftCurrency},
                                                  {"MARGIN", ftFloat},
                                                  {"PERCENT", ftFloat}}) {
    Keys.push_back(field);
  }
  return Keys;
}

// Sales, cost, gross profit, margin and percent with the member's formats.
void RkAddGrossColumns(TRankingDef& Def, TValueFormat Margin, TValueFormat Percent, TValueFormat PercentTotal,
                       TRankingCellFormat PercentCell = TRankingCellFormat::Value) {
  Def.Columns.push_back(
      RkValue("SalesAmount", "Sales Amount", "SALES_AMOUNT", TValueFormat::Amount, 90, TRankingTotal::Sum));
  TRankingColumn cost = RkValue("Cost", "Cost", "COST", TValueFormat::UnitPrice, 90, TRankingTotal::Sum);
  // The cost total goes through its own branch of CellText, which prints it with the price
  // decimals instead of the usual currency decimals.
  cost.TotalCell = TRankingCellFormat::TotalUnitPrice;
  Def.Columns.push_back(cost);
  Def.Columns.push_back(
      RkValue("GrossProfit", "Gross Profit", "GROSS_PROFIT", TValueFormat::Amount, 90, TRankingTotal::Sum));
  // No total is requested for the margin, so its summary cell stays empty; the margins of single
  // rows do not add up to a margin of the whole.
  Def.Columns.push_back(RkValue("Margin", "Margin %", "MARGIN", Margin, 70));
  TRankingColumn percent = RkValue("Percent", "Percent", "PERCENT", Percent, 70, TRankingTotal::Sum, PercentTotal);
  percent.Cell = PercentCell;
  Def.Columns.push_back(percent);
}

TRankingDef RkGrossCustomer() {
  TRankingDef def;
  def.Key = "GPARCustomer";
  def.Title = " Gross Profit Analysis Ranking By Customer";
  def.Query = {"dbqryInvohd",
               {"Select Invohd.SubTotal, Invohd.Invo_Date, Invohd.Total_Cost, Invohd.Cust_ID, Invohd.Tran_Type,",
                "Customer.Cust_No, Customer.Cust_Name", "From Invohd, Customer",
                "Where ( Invohd.Cust_ID = Customer.Cust_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
                "Order By Invohd.Cust_ID"}};
  def.TranTypeCodes = true;
  def.TableName = "dbtblGrossProRankCust";
  def.SourceName = "dbsrcGrossProRankCust";
  def.Table.Fields = RkGrossFields({{"CUST_ID", ftString, 6}, {"CUST_NO", ftString, 6}, {"CUST_NAME", ftString, 30}});
  def.Table.Indexes = {{"byGrossProfit", "GROSS_PROFIT", true, true}};
  // This order is the ranking itself: the form numbers the rows as they come. The name has to
  // match an entry in Table.Indexes.
  def.SortIndex = "byGrossProfit";
  // The first two names are the key in the query and in the work table, and the pairs that follow
  // match further query fields to work fields in the same way. Headers marks a query over Invohd,
  // which delivers SubTotal and Total_Cost per document rather than per line.
  def.Gross = {"Cust_ID", "CUST_ID", {{"Cust_No", "CUST_NO"}, {"Cust_Name", "CUST_NAME"}}, TGrossRankSource::Headers,
               TZeroShare::Zero};
  def.Columns = {RkText("Name", "Customer", "CUST_NAME", 130),
                 RkText("CustomerNo", "Customer No.", "CUST_NO", 90, TRankingTotal::Label)};
  RkAddGrossColumns(def, TValueFormat::Number2, TValueFormat::Number2, TValueFormat::Fixed7);
  return def;
}

TRankingDef RkGrossProduct() {
  TRankingDef def;
  def.Key = "GPARProduct";
  def.Title = "Gross Profit Analysis Ranking By Product ";
  def.Query = {"dbqryInvodt",
               {"Select Invodt.Part_No, Invodt.Part_Desc, Invodt.Ext_Price, Invodt.Unit_Cost, ",
                "Invodt.Qty, Invohd.Invo_Date, Invohd.Tran_Type", "From Invodt, Invohd",
                "Where ( Invodt.Invohd_Id = Invohd.Invohd_Id ) and ( Invohd.Tran_Type <> 'BEGBAL' ) and ( ( "
                "Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) )",
                "Order By Invodt.Part_No"}};
  def.TableName = "TblGrossProfitProductSummary";
  def.SourceName = "dbsrcGrossProfitProductSummary";
  def.Table.Fields = RkGrossFields({{"Part_No", ftString, 16}, {"Part_Desc", ftMemo, 40}});
  // ParseTable activates byGrossProfit alone; bypart_no is created with the table but is not the
  // printed order.
  def.Table.Indexes = {{"byGrossProfit", "GROSS_PROFIT", true, true}, {"bypart_no", "Part_No", true, true}};
  def.SortIndex = "byGrossProfit";
  // Lines marks a query over Invodt, where a row brings its own price, unit cost and quantity
  // instead of document totals.
  def.Gross = {"Part_No", "Part_No", {{"Part_Desc", "Part_Desc"}}, TGrossRankSource::Lines, TZeroShare::Zero};
  def.Columns = {RkText("ItemNo", "Item No.", "PART_NO", 90),
                 RkText("Description", "Description", "PART_DESC", 130, TRankingTotal::Label)};
  RkAddGrossColumns(def, TValueFormat::Fixed7, TValueFormat::Fixed4, TValueFormat::Fixed15);
  return def;
}

TRankingDef RkGrossSalesRep() {
  TRankingDef def;
  def.Key = "GPARSalesRep";
  def.Title = " Gross Profit Analysis Ranking By Sales Rep";
  def.Query = {"dbqryInvohd",
               {"Select Invohd.Invo_Date, Invohd.SubTotal, Invohd.Total_Cost, Invohd.Tran_Type, ",
                "Invohd.Sale_ID, SalesMan.Sale_ID, SalesMan.Sale_No, SalesMan.Sale_Name", "From Invohd, SalesMan",
                "Where ( Invohd.Sale_ID = SalesMan.Sale_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
                "Order By Invohd.Sale_ID"}};
  def.TranTypeCodes = true;
  def.TableName = "dbtblGrossProfitRankAgent";
  def.SourceName = "dbsrcGrossProfitRankAgent";
  def.Table.Fields = RkGrossFields({{"SALE_ID", ftString, 6}, {"SALE_NO", ftString, 6}, {"SALE_NAME", ftString, 30}});
  def.Table.Indexes = {{"byGrossProfit", "GROSS_PROFIT", true, true}};
  def.SortIndex = "byGrossProfit";
  // This ranking passes TZeroShare::Empty where the customer and product rankings pass Zero. If
  // the percent field is null as a result, CellText prints an empty cell.
  def.Gross = {"Sale_ID", "SALE_ID", {{"Sale_No", "SALE_NO"}, {"Sale_Name", "SALE_NAME"}}, TGrossRankSource::Headers,
               TZeroShare::Empty};
  def.DetailBand = "qrpSubDetail";
  def.Columns = {RkText("SaleNo", "Sales Rep No.", "SALE_NO", 90),
                 RkText("Name", "Sales Rep", "SALE_NAME", 120, TRankingTotal::Label)};
  // The rows' percent prints through StoredFixed7, so the Fixed7 passed for it is not what formats
  // the line cells; the total still uses Number2.
  RkAddGrossColumns(def, TValueFormat::Number2, TValueFormat::Fixed7, TValueFormat::Number2,
                    TRankingCellFormat::StoredFixed7);
  return def;
}

// ---- Sales and receiving rankings -----------------------------------------------------------

struct TRkPartnerMember {
  // These members are filled by position in RkPartnerDefs, so a change in their order has to be
  // made in both places.
  const char* Key;
  const char* Title;
  TReportQueryDef Query;
  const char* TableName;
  TClassifier Side;
  const char* KeyField;  // source key: "Cust_ID"
  const char* Party;     // work prefix: "CUST"
  // Size of the party's number field in the work table: 6 for customers and sales reps, 16 for
  // vendors.
  int NoSize;
  const char* Caption;   // "Customer"
  const char* Amount;    // "SALES"
  const char* Actual;    // "ACTUAL_REVENUE"
  const char* AmountCaption;
  const char* ReturnCaption;
  const char* ActualCaption;
  const char* ActualIndex;
  // Component name of the detail band, which differs between the members.
  std::string DetailBand;
  bool LinkSummary;
  TValueFormat Percent, AmountTotal, ReturnTotal, PercentTotal;
};

// Derives a whole definition from a few name parts. With Party "CUST" and Amount "SALES", the
// fields become CUST_ID, CUST_NO, CUST_NAME, SALES_AMOUNT and SALES_RETURN, and the same strings
// are used again for the fill and the columns, so the three cannot drift apart.
TRankingDef RkPartner(const TRkPartnerMember& M) {
  TRankingDef def;
  def.Key = M.Key;
  def.Title = M.Title;
  def.Query = M.Query;
  def.OrderSplice = true;
  def.TranTypeCodes = true;
  def.TableName = M.TableName;
  // Skips the first five characters of the table name: "dbtblSaraCust" becomes "dbsrcSaraCust".
  // The pointer arithmetic needs a name of at least that length.
  def.SourceName = std::string("dbsrc") + (M.TableName + 5);
  const std::string party = M.Party;
  const std::string amount = std::string(M.Amount) + "_AMOUNT";
  const std::string ret = std::string(M.Amount) + "_RETURN";
  def.Table.Fields = {{party + "_ID", ftString, 6},       {party + "_NO", ftString, M.NoSize},
                      {party + "_NAME", ftString, 30},     {amount, ftCurrency},
                      {ret, ftCurrency},                   {M.Actual, ftCurrency},
                      {"PERCENT", ftFloat}};
  // The index on the net figure puts the rows in ranking order; SortIndex below repeats its name
  // for ParseTable.
  def.Table.Indexes = {{M.ActualIndex, M.Actual, true, true}};
  def.SortIndex = M.ActualIndex;
  def.Fill = TRankingFillKind::Partner;
  const std::string id = M.KeyField;
  // Cuts the three characters of "_ID", so "Cust_ID" gives "Cust" and from it Cust_No and
  // Cust_Name. A KeyField has to end in that suffix.
  const std::string prefix = id.substr(0, id.size() - 3);  // "Cust"
  def.Partner = {M.Side, id, {{prefix + "_No", party + "_NO"}, {prefix + "_Name", party + "_NAME"}}, party + "_ID",
                 amount, ret, M.Actual};
  def.DetailBand = M.DetailBand;
  def.LinkSummary = M.LinkSummary;
  // The word becomes part of component names such as "qrpDBTxtSalesRep", so the blank in "Sales
  // Rep" has to go; the other captions are single words already.
  const std::string word = std::string(M.Caption) == "Sales Rep" ? "SalesRep" : M.Caption;
  const std::string amountWord = M.Side == TClassifier::Sales ? "Sales" : "Purchase";
  const std::string actualWord = M.Side == TClassifier::Sales ? "ActualRevenue" : "ActualPurchase";
  def.Columns = {RkText(word, M.Caption, party + "_NAME", 130),
                 RkText(word + "No", std::string(M.Caption) + " No.", party + "_NO", 90, TRankingTotal::Label),
                 RkValue(amountWord + "Amount", M.AmountCaption, amount, TValueFormat::Amount, 95, TRankingTotal::Sum,
                         M.AmountTotal),
                 RkValue(amountWord + "Return", M.ReturnCaption, ret, TValueFormat::Amount, 95, TRankingTotal::Sum,
                         M.ReturnTotal),
                 RkValue(actualWord, M.ActualCaption, M.Actual, TValueFormat::Amount, 95, TRankingTotal::Sum),
                 RkValue("Percent", "Percent", "PERCENT", M.Percent, 70, TRankingTotal::Sum, M.PercentTotal)};
  return def;
}

std::vector<TRankingDef> RkPartnerDefs() {
  // The four formats closing an entry are, in order, the line's percent, the amount total, the
  // return total and the percent total.
  const TRkPartnerMember members[] = {
      {"SARCustomer", "Sales Analysis Ranking By Customer",
       {"dbqryInvohd",
        {"Select Invohd.SubTotal, Invohd.Invo_Date, Invohd.Total_Cost, Invohd.Cust_ID, ",
         "Invohd.Tran_Type, Customer.Cust_No, Customer.Cust_Name", "From Invohd, Customer",
         "Where ( Invohd.Cust_ID = Customer.Cust_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
         "Order By Invohd.Cust_ID"}},
       "dbtblSaraCust", TClassifier::Sales, "Cust_ID", "CUST", 6, "Customer", "SALES", "ACTUAL_REVENUE",
       "Sales Amount", "Sales Return", "Actual Revenue", "byActualRevenue", "qrpSubDetail", true,
       TValueFormat::Number2, TValueFormat::Total, TValueFormat::Amount, TValueFormat::Number27},
      {"SARSalesRep", "Sales Analysis Ranking By Sales Rep",
       {"dbqryInvohd",
        {"Select Invohd.Invo_Date, Invohd.SubTotal, Invohd.Tran_Type, ",
         "Invohd.Sale_ID, SalesMan.Sale_No, SalesMan.Sale_Name", "From Invohd, SalesMan",
         "Where ( Invohd.Sale_ID = SalesMan.Sale_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' ) ",
         "Order By Invohd.Sale_ID "}},
       "dbtblSalesRankAgent", TClassifier::Sales, "Sale_ID", "SALE", 6, "Sales Rep", "SALES", "ACTUAL_REVENUE",
       "Sales Amount", "Sales Return", "Actual Revenue", "byActualRevenue", "qrpDetail", false,
       TValueFormat::Fixed7, TValueFormat::Currency, TValueFormat::Amount, TValueFormat::Number27},
      {"PARVendor", "Receiving Analysis Ranking By Vendor",
       {"dbqryRecehd",
        {"Select Recehd.subtotal, Recehd.rece_date, Recehd.tran_type, Recehd.vend_id,",
         "Vendor.Vend_No, Vendor.Vend_Name", "From Recehd, Vendor",
         "Where ( Recehd.Vend_id = Vendor.Vend_Id ) and ( Recehd.tran_type <> 'BEGBAL' ) and ( Recehd.Tran_Type <> "
         "'AP EXPENSE' )",
         "Order By Recehd.Vend_id"}},
       "dbPurchaseVendor", TClassifier::Purchase, "Vend_ID", "VEND", 16, "Vendor", "PURCHASE", "ACTUAL_PURCHASE",
       "Receiving Amt", "Receiving Return", "Actual Receiving", "byActualPurchase", "qrpDetail", true,
       TValueFormat::Fixed4, TValueFormat::Total, TValueFormat::Total, TValueFormat::Number2},
  };
  std::vector<TRankingDef> defs;
  // Cutting five characters from "dbPurchaseVendor" would give "dbsrcchaseVendor", hence the
  // replacement below. It works through defs.back(), so the vendor has to remain the last member.
  for (const TRkPartnerMember& member : members) defs.push_back(RkPartner(member));
  // The vendor table's component name carries no "dbtbl" prefix.
  defs.back().SourceName = "dbsrcPurchaseVendor";
  return defs;
}

// ---- Top and bottom sales by item -------------------------------------------------------------

TRankingDef RkItemSales(const char* Key, const char* Title, const char* TableName, const char* Index,
                        const char* IndexFields, bool Top, bool NegativeCurrency) {
  TRankingDef def;
  def.Key = Key;
  def.Title = Title;
  def.Query = {"dbqryInvodt",
               {"select Invodt.Part_NO,  Invodt.Part_Desc, Invodt.Qty, Invodt.Ext_Price,",
                "Invohd.Invo_Date, Invohd.Tran_Type", "From Invodt, Invohd ",
                "Where ( Invodt.Invohd_ID = Invohd.Invohd_ID ) and ( Invodt.Part_No <> '' ) and ( Invohd.Tran_Type "
                "<> 'BEGBAL' )",
                "Order By Invodt.Part_No "}};
  def.TableName = TableName;
  // Three characters are skipped here, not five, because these names begin with "Tbl":
  // "TblTopSaQty" gives "dbsrcTopSaQty".
  def.SourceName = std::string("dbsrc") + (TableName + 3);
  def.Table.Fields = {{"Part_No", ftString, 16}, {"Part_Desc", ftMemo, 40}, {"Qty_Sold", ftFloat}, {"Value", ftCurrency}};
  // Top goes into the index's last flag, the one index setting besides the fields that separates
  // the top lists from the bottom lists.
  def.Table.Indexes = {{Index, IndexFields, true, Top}};
  def.SortIndex = Index;
  def.Fill = TRankingFillKind::ItemSales;
  // Without a rank column BuildBands creates no summary band either, so these lists have neither
  // rank numbers nor totals.
  def.RankColumn = false;
  TRankingColumn value = RkValue("Value", "Value", "VALUE", TValueFormat::Amount, 130);
  if (NegativeCurrency) value.Cell = TRankingCellFormat::NegativeCurrency;
  def.Columns = {RkText("ItemNo", "Item No.", "PART_NO", 130), RkText("Description", "Description", "PART_DESC", 260),
                 RkValue("QuantitySold", "Quantity Sold", "QTY_SOLD", TValueFormat::Quantity, 130), value};
  return def;
}

std::vector<TRankingDef> RkDefs() {
  std::vector<TRankingDef> defs = {RkGrossCustomer(), RkGrossProduct(), RkGrossSalesRep()};
  // Moving is fine because the vector returned by RkPartnerDefs is a temporary that lives until
  // the loop ends and is then dropped.
  for (TRankingDef& def : RkPartnerDefs()) defs.push_back(std::move(def));
  defs.push_back(RkItemSales("TopSalesQuantity", "Top Sales By Quantity", "TblTopSaQty", "byQty", "QTY_SOLD", true,
                             false));
  defs.push_back(RkItemSales("TopSalesValue", "Top Sales By Sales Value", "TblTopSaVal", "byValue", "VALUE", true,
                             false));
  // The bottom lists add Part_No as a second index field, so items with equal quantity or value
  // come out by part number.
  defs.push_back(RkItemSales("BottomSalesQuantity", "Bottom Sales By Quantity", "TblBotSaQty", "byQty",
                             "Qty_Sold;Part_No", false, false));
  defs.push_back(RkItemSales("BottomSalesValue", "Bottom Sales By Sales Value", "TblBotSaVal", "byValue",
                             "Value;Part_No", false, true));
  return defs;
}

// A missing field counts as not money, which sends the caller down the float path instead of into
// a null pointer.
bool RkMoneyField(const TField* Field) { return Field != nullptr && Field->DataType() == ftCurrency; }

}  // namespace

// Built once, on the first call, and kept until the program ends. The form's def_ and the column
// references held by its print callbacks depend on that.
const TRankingDef& ufRankingDef(std::string_view Key) {
  static const std::vector<TRankingDef> defs = RkDefs();
  return ufFindReportDef(defs, Key, "ranking report");
}

// BuildBands runs before CreateTempTable, so the bands can be bound to the data source but the
// work table's fields cannot be looked up yet. Transaction type codes are loaded only for
// definitions that ask for them.
TRankingReportForm::TRankingReportForm(TComponent* AOwner, const TRankingDef& Def)
    : TGrossProfitReportForm(AOwner, Def.Key, Def.Title), def_(Def) {
  upAddQuery(Def.Query);
  dbtblWork = upAddWorkTable(Def.TableName, Def.SourceName, dbsrcWork);
  qrpQuickReport->SetDataSource(dbsrcWork);
  BuildBands();
  upPrepareFill(Def.OrderSplice);
  CreateTempTable(*dbtblWork, Def.Table);
  if (Def.TranTypeCodes) upLoadTranTypeCodes();
}

std::string TRankingReportForm::CellText(const TRankingColumn& /*Column*/, TRankingCellFormat Cell,
                                         TValueFormat Format, bool IsMoney, Currency Money, double Float,
                                         bool HasValue) const {
  // A null field prints as an empty cell, not as zero.
  if (!HasValue) return {};
  // Brings both kinds of input to Currency, so that the sign test for negative values works the
  // same for either.
  const Currency money = IsMoney ? Money : Currency::FromDouble(Float);
  switch (Cell) {
    case TRankingCellFormat::TotalUnitPrice: {
      // Changes a copy of the formats: the total takes the decimals of prices for this one text,
      // and the report's other amounts keep theirs.
      TReportFormats formats = Formats();
      formats.CurrencyDecimals = formats.PriceDecimals;
      // A column is accumulated either as money or as float, so adding the two picks whichever one
      // is in use.
      return ufValueText(TValueFormat::Total, Float + Money.ToDouble(), formats);
    }
    case TRankingCellFormat::NegativeCurrency:
      // Values below zero take the Currency format and the rest, zero included, take Amount. The
      // Format argument plays no part here.
      return ufValueText(money < Currency() ? TValueFormat::Currency : TValueFormat::Amount, money, Formats());
    case TRankingCellFormat::StoredFixed7:
      // Prints two decimals with seven significant digits, so 12.5 becomes 12.50. It reads Float
      // alone, which suits float fields such as PERCENT; a money field arrives here with Float =
      // 0.
      return FloatToStrF(Float, TFloatFormat::ffFixed, 7, 2, Formats().Locale);
    default:
      return IsMoney ? ufValueText(Format, Money, Formats()) : ufValueText(Format, Float, Formats());
  }
}

// Collects titles and widths first, since the positions follow from all widths together, and then
// adds a line cell and, where there is a summary band, a total cell per column.
void TRankingReportForm::BuildBands() {
  std::vector<std::string> words, captions;
  std::vector<int> widths;
  if (def_.RankColumn) {
    words.push_back("Ranking");
    captions.push_back("Ranking");
    widths.push_back(kRankWidth);
  }
  for (const TRankingColumn& column : def_.Columns) {
    words.push_back(column.Word);
    captions.push_back(column.Caption);
    widths.push_back(column.Width);
  }
  const std::vector<int> lefts = ufColumnLefts(widths);
  upAddColumnTitles(words, captions, widths);
  qrpDetail = upAddLineBand(def_.DetailBand, rbDetail, lefts.back());
  qrpDetail->BeforePrint = [this](TQRBand* Sender, bool& PrintBand) { qrpDetailBeforePrint(Sender, PrintBand); };
  if (def_.RankColumn) {
    // The summary band depends on the rank column. Where it is not created, qrpSummary stays null
    // and the loop below skips the totals.
    qrpSummary = upAddLineBand("qrpSummary", rbSummary, lefts.back());
    if (def_.LinkSummary) qrpDetail->SetLinkBand(qrpSummary);
    // Prints the rank stored by qrpDetailBeforePrint instead of asking run_ again, because Rank()
    // also advances the count.
    upAddComputedCell(qrpDetail, "qrpDBCalcRanking", 0, kRankWidth, false, [this] { return std::to_string(rank_); });
    upAddLabelCell(qrpSummary, "qrpDBTxtRanking", "", 0, kRankWidth, true);
  }
  // The rank column occupies position 0 when present, so the defined columns then start at 1.
  std::size_t i = def_.RankColumn ? 1 : 0;
  for (const TRankingColumn& column : def_.Columns) {
    const int left = lefts[i];
    const int width = widths[i++];
    const std::string cell = "qrpDBTxt" + column.Word;
    if (column.Text) {
      upAddTextCell(qrpDetail, cell, dbsrcWork, column.Field, left, width);
    } else {
      TQRDBText* text = upAddValueCell(qrpDetail, cell, dbsrcWork, column.Field, column.Format, left, width);
      // Special cell formats replace the text that the value cell would show. The callback looks
      // up the field when it prints, and passes either the money or the float value with the other
      // left at zero.
      if (column.Cell != TRankingCellFormat::Value) {
        text->OnPrint = [this, text, &column](TComponent*, std::string& Value) {
          const TField* field = text->Field();
          const bool has = field != nullptr && !field->IsNull();
          const bool money = RkMoneyField(field);
          Value = CellText(column, column.Cell, column.Format, money, has && money ? field->AsCurrency() : Currency(),
                           has && !money ? field->AsFloat() : 0, has);
        };
      }
    }
    if (qrpSummary == nullptr) continue;
    switch (column.Total) {
      case TRankingTotal::Label:
        upAddLabelCell(qrpSummary, "qrpLbl" + column.Word + "Sfx", "Total", left, width, true);
        break;
      case TRankingTotal::Sum:
        // The field type is looked up during printing, because the constructor creates the work
        // table only after the bands. The figures come from run_, which has added up the printed
        // rows alone.
        upAddComputedCell(qrpSummary, "qrpDBCalc" + column.Word, left, width, true, [this, &column] {
          const bool money = RkMoneyField(dbtblWork->FindField(column.Field));
          return CellText(column, column.TotalCell, column.TotalFormat, money, run_.Money(column.Field),
                          run_.Float(column.Field), true);
        });
        break;
      // Columns without a total still get an empty cell, so the summary line has no gaps.
      default:
        upAddLabelCell(qrpSummary, cell + "Sfx", "", left, width, true);
        break;
    }
  }
  upAddPageFooter(lefts.back());
}

// Takes the sort index off for the fill and sets it afterwards. The figures being ranked exist
// only once the fill is done, and the index left from an earlier run would otherwise still be
// active.
void TRankingReportForm::ParseTable() {
  dbtblWork->SetIndexName("");
  switch (def_.Fill) {
    case TRankingFillKind::GrossProfit:
      upFillGrossProfitRanking(*dbqryMain, *dbtblWork, def_.Gross);
      break;
    case TRankingFillKind::Partner:
      upFillPartnerRanking(*dbqryMain, *dbtblWork, def_.Partner);
      break;
    case TRankingFillKind::ItemSales:
      upFillItemSales(*dbqryMain, *dbtblWork);
      break;
  }
  dbtblWork->SetIndexName(def_.SortIndex);
}

// Goes to the first row only after ParseTable has set the sort index, so that printing starts with
// the highest or lowest entry of the ranking and not with the first row filled.
void TRankingReportForm::InsertData() {
  ParseTable();
  dbtblWork->First();
}

// Has to run before the first detail line: it hands run_ the ranking entered for this report,
// found by the form's caption, and clears the last printed rank.
void TRankingReportForm::ResetTotals() {
  // A ranking value that is not a whole number raises here and ends the run.
  run_.Start(ufGetReportRanking(Caption()));
  rank_ = 0;
}

void TRankingReportForm::qrpDetailBeforePrint(TQRBand* /*Sender*/, bool& PrintBand) {
  // Rows past the requested ranking are suppressed and leave at once, before they can advance the
  // rank or enter the totals. The summary therefore covers just the lines on paper, not the whole
  // work table.
  PrintBand = run_.Prints();
  if (!PrintBand) return;
  rank_ = run_.Rank();
  for (const TRankingColumn& column : def_.Columns) {
    if (column.Total != TRankingTotal::Sum) continue;
    const TField* field = dbtblWork->FieldByName(column.Field);
    // Null fields are skipped, so reading them never contributes a value to the sum.
    if (field->IsNull()) continue;
    // Money and float sums are kept apart under the field's name; the summary cells make the same
    // distinction when they read them back.
    if (RkMoneyField(field)) {
      run_.AddMoney(column.Field, field->AsCurrency());
    } else {
      run_.AddFloat(column.Field, field->AsFloat());
    }
  }
}

// ---- Top items by stock on hand --------------------------------------------------------------

namespace {

// Both variants select the same eight fields from the same join and differ in the order of fields
// and conditions. Their sort by quantity is not the final one: ComputeTotalTable sets the printed
// order.
TReportQueryDef RkStockQuery(TStockValue Value) {
  if (Value == TStockValue::RoundedMoney) {
    return {"dbqryInventor",
            {"Select WHdt.Part_No, Inventor.Part_Desc, Inventor.Unit_Cost, WHdt.Qty_Onhand,",
             "WHdt.Part_Type, WHdt.Assembly, WHdt.WH_No, WHhd.WH_Desc", "From Inventor, WHdt, WHhd",
             "Where (Inventor.Invent_ID=WHdt.Invent_ID) and (WHhd.WHhd_ID=WHdt.WHhd_ID)",
             "Order By WHdt.Qty_Onhand desc"}};
  }
  return {"dbqryInventor",
          {"Select WHdt.Part_No, Inventor.Part_Desc, WHdt.Part_Type, WHdt.Qty_Onhand,",
           "Inventor.Unit_Cost, WHdt.ASSEMBLY, WHdt.WH_No, WHhd.WH_Desc", "From Inventor, WHdt, WHhd",
           "Where (WHdt.Invent_ID=Inventor.Invent_ID) and (WHdt.WHhd_ID=WHhd.WHhd_ID) ",
           "Order By WHdt.Qty_Onhand desc"}};
}

}  // namespace

TTopItmReportForm::TTopItmReportForm(TComponent* AOwner, std::string_view Key, std::string_view Title,
                                     TStockValue Value)
    : TGrossProfitReportForm(AOwner, Key, Title), value_(Value) {
  // This one choice settles the component names, the type of the value fields and the ranking
  // index. RoundedMoney gives the "Qty" tables, currency values and a ranking by quantity;
  // otherwise the values are floats and the ranking goes by value.
  const bool money = Value == TStockValue::RoundedMoney;
  const std::string suffix = money ? "Qty" : "Val";
  upAddQuery(RkStockQuery(Value));
  dbtblLines = upAddWorkTable("TblblTopItm" + suffix, "dbsrcTopItm" + suffix, dbsrcLines);
  dbtblTotals = upAddWorkTable("TblblTopItm" + suffix + "Tmp", "dbsrcTopItm" + suffix + "Tmp", dbsrcTotals);
  qrpQuickReport->SetDataSource(dbsrcTotals);
  // The stock as it is now: no period is read or printed.
  GenerationSteps.ReadPeriod = false;
  // The period label exists on the form already, so its text is blanked when it prints.
  qrpLblPeriod->OnPrint = [](TComponent*, std::string& Value) { Value.clear(); };
  BuildBands();
  upPrepareFill();
  const TFieldType valueType = money ? ftCurrency : ftFloat;
  TWorkTableDef lines;
  lines.Fields = {{"Part_No", ftString, 16}, {"Part_Desc", ftMemo, 40}, {"Qty_Onhand", ftFloat},
                  {"WH_NO", ftString, 10},   {"WH_DESC", ftString, 30}, {"Value", valueType}};
  // byPartNoWHNo begins with Part_No in both variants, because the link to the totals table
  // selects an item's lines by that field; within the item the lines run by warehouse.
  lines.Indexes = {{"byValue", "Value", true, true},
                   {"byPartNoWHNo", money ? "Part_No;WH_NO;Qty_Onhand" : "Part_No;WH_NO;Value"}};
  TWorkTableDef totals;
  totals.Fields = {{"Part_No", ftString, 16}, {"Qty_OnhandAll", ftFloat}, {"ValueAll", valueType}};
  totals.Indexes = {{"byValueAll", "ValueAll", true, true}};
  // The quantity index is added just for the variant that ranks by it, and sortIndex_ picks the
  // matching name.
  if (money) totals.Indexes.push_back({"byQty_OnhandAll", "Qty_OnhandAll", true, true});
  sortIndex_ = money ? "byQty_OnhandAll" : "byValueAll";
  CreateTempTable(*dbtblLines, lines);
  CreateTempTable(*dbtblTotals, totals);
}

std::string TTopItmReportForm::ValueText(double Value, TValueFormat Format) const {
  return ufValueText(Format, Value, Formats());
}

// The report walks the totals table, one row per item, and for each row the detail link runs
// through that item's warehouse lines. Header, lines and footer all ask run_ whether to print, so
// an item appears whole or not at all.
void TTopItmReportForm::BuildBands() {
  const std::vector<int> widths = {130, 300, 130, 130};
  const std::vector<int> lefts = ufColumnLefts(widths);
  // The item's titles use the first two column positions; the second title row below covers all
  // four columns of the warehouse lines.
  upAddColumnTitles({"ItemNo", "Description"}, {"Item No.", "Description"}, {widths[0], widths[1]});
  upAddColumnTitles("qrpPageHeader3", {"WarehouseNo", "WarehouseName", "Quantity", "Value"},
                    {"Warehouse No", "Warehouse Name", "Quantity", "Value"}, widths);
  const auto prints = [this](TQRBand*, bool& PrintBand) { PrintBand = run_.Prints(); };

  qrpGroupHeader = upAddLineBand("qrpGroupHeader", rbGroupHeader, lefts.back());
  qrpGroupHeader->BeforePrint = [this](TQRBand*, bool& PrintBand) {
    // The footer prints after the report has moved on: it shows the item kept here.
    itemNo_ = dbtblTotals->FieldByName("PART_NO")->AsString();
    PrintBand = run_.Prints();
  };
  upAddTextCell(qrpGroupHeader, "qrpDBTxtItemNo", dbsrcTotals, "PART_NO", lefts[0], widths[0]);
  // The totals table has no description, so it is taken from the current line of the linked lines
  // table. The cell spans the last three columns, 300 + 130 + 130 = 560.
  upAddTextCell(qrpGroupHeader, "qrpDBTxtDescription", dbsrcLines, "PART_DESC", lefts[1],
                widths[1] + widths[2] + widths[3]);
  qrpGroup = new TQRGroup(this, qrpQuickReport);
  qrpGroup->SetName("qrpGroup");
  qrpGroup->SetDataSource(dbsrcTotals);
  qrpGroup->SetDataField("PART_NO");
  qrpGroup->SetHeaderBand(qrpGroupHeader);

  qrpSubdetail = upAddLineBand("qrpSubdetail", rbSubDetail, lefts.back());
  qrpSubdetail->BeforePrint = [this](TQRBand*, bool& PrintBand) {
    PrintBand = run_.Prints();
    // Lines of items outside the ranking add nothing to the footer sums.
    if (!PrintBand) return;
    qtyTotal_ += dbtblLines->FieldByName("Qty_Onhand")->AsFloat();
    valueTotal_ += dbtblLines->FieldByName("Value")->AsFloat();
  };
  upAddTextCell(qrpSubdetail, "qrpDBTxtWarehouseNo", dbsrcLines, "WH_NO", lefts[0], widths[0]);
  upAddTextCell(qrpSubdetail, "qrpDBTxtWarehouseName", dbsrcLines, "WH_DESC", lefts[1], widths[1]);
  upAddValueCell(qrpSubdetail, "qrpDBTxtQuantity", dbsrcLines, "QTY_ONHAND", TValueFormat::Quantity, lefts[2],
                 widths[2]);
  upAddValueCell(qrpSubdetail, "qrpDBTxtValue", dbsrcLines, "VALUE", TValueFormat::UnitPrice, lefts[3], widths[3]);
  qrpDetailLink = new TQRDetailLink(this, qrpQuickReport);
  qrpDetailLink->SetName("qrpDetailLink");
  qrpDetailLink->SetDataSource(dbsrcLines);
  qrpDetailLink->SetDetailBand(qrpSubdetail);

  qrpGroupFooter = upAddLineBand("qrpGroupFooter", rbGroupFooter, lefts.back());
  qrpGroupFooter->BeforePrint = prints;
  qrpGroupFooter->AfterPrint = [this](TQRBand*, bool Printed) {
    // The count advances once per item, after its footer. Advancing it in the header or on a line
    // could turn Prints() false in the middle of an item and cut off its remaining bands.
    if (Printed) run_.Rank();
    // The sums are cleared whether or not the footer was printed, so the next item starts from
    // zero.
    qtyTotal_ = 0;
    valueTotal_ = 0;
  };
  qrpGroup->SetFooterBand(qrpGroupFooter);
  // Shows the number stored by the group header, because the totals table may already stand on the
  // next item.
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtItemNoSfx", lefts[0], widths[0], false,
                    [this] { return "<<  " + itemNo_ + " >>"; });
  upAddLabelCell(qrpGroupFooter, "qrpLblTotal", "Total", lefts[1], widths[1], false);
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtQuantitySfx", lefts[2], widths[2], false,
                    [this] { return ValueText(qtyTotal_, TValueFormat::Quantity); });
  upAddComputedCell(qrpGroupFooter, "qrpDBTxtValueSfx", lefts[3], widths[3], false,
                    [this] { return ValueText(valueTotal_, TValueFormat::UnitPrice); });
  upAddPageFooter(lefts.back());
}

void TTopItmReportForm::ParseTable() {
  // The link from an earlier run has to go first: while it is active the lines table shows just
  // the rows of the current item. The indexes are cleared as well, and ComputeTotalTable puts all
  // of this back.
  dbtblLines->SetMasterSource(nullptr);
  dbtblLines->SetIndexName("");
  dbtblTotals->SetIndexName("");
  upFillStockRanking(*dbqryMain, *dbtblLines, *dbtblTotals, value_);
}

// Sorts the totals by the ranking and ties the lines to them. The index starting with Part_No is
// set before the master fields because the link matches on it, and the master source comes last,
// when both are in place.
void TTopItmReportForm::ComputeTotalTable() {
  dbtblTotals->SetIndexName(sortIndex_);
  dbtblLines->SetIndexName("byPartNoWHNo");
  dbtblLines->SetMasterFields("PART_NO");
  dbtblLines->SetMasterSource(dbsrcTotals);
}

// The link is made after both tables are filled; First then moves to the top item, and the linked
// lines follow it.
void TTopItmReportForm::InsertData() {
  ParseTable();
  ComputeTotalTable();
  dbtblTotals->First();
}

// Starts the count with the ranking entered for this report and clears the footer sums, so nothing
// from a previous run reaches the first item.
void TTopItmReportForm::ResetTotals() {
  run_.Start(ufGetReportRanking(Caption()));
  qtyTotal_ = 0;
  valueTotal_ = 0;
}

}  // namespace norvik
