// The sales and purchase details by one key: the key outside, the item
// inside, landscape.

#include "reports/analysis/two_level_reports.h"

namespace norvik {

namespace {

// The Unit column takes its 60 from the description: 238 + 60 is 298, so the line is 498 wide with
// or without it.
std::vector<TKeyColumn> ItemColumns(bool Unit, const std::string& DateField) {
  std::vector<TKeyColumn> columns = {{"Date", "Date", DateField, 80},
                                     {"ItemNo", "Item No.", "Part_NO", 120},
                                     {"Description", "Description", "Part_Desc", Unit ? 238 : 298}};
  // Added at the end so that Description keeps index 2, which Detail uses for the subtotal key and
  // the total.
  if (Unit) columns.push_back({"Unit", "Unit", "Unit_Meas", 60});
  return columns;
}

// ShortReturned changes only the words of the two returned columns, not their captions or figures.
// The words become part of the control names, so the flag decides which names the report gets.
std::vector<TFigureColumn> SalesFigures(bool ShortReturned) {
  return {{"QuantitySold", "Quantity Sold", TFigure::QtySold},
          {"AmountSold", "Amount Sold", TFigure::AmountSold},
          {ShortReturned ? "QtyReturned" : "QuantityReturned", "Quantity Returned", TFigure::QtyReturned},
          {ShortReturned ? "AmtReturned" : "AmountReturned", "Amount Returned", TFigure::AmountReturned}};
}

// Builds a detail definition with the item inside the given outer key. The line keys and figures
// are those of a sales report, dated by Invo_Date, and the side is left at the definition's
// default. A purchase report has to replace these parts on the result.
TTwoLevelReportDef Detail(std::string Key, std::string Title, std::string TitleLabel, TReportQueryDef Query,
                          std::string OuterField, std::vector<TKeyColumn> OuterKeys, bool Unit,
                          std::string SubtotalField, bool SubtotalQuantities, bool ShortReturned) {
  TTwoLevelReportDef def;
  def.Key = std::move(Key);
  def.Title = std::move(Title);
  def.TitleLabel = std::move(TitleLabel);
  def.Query = std::move(Query);
  // The callers leave the splice out of their queries, which gives them CriteriaFirst. This line
  // must come after the move above, because the move overwrites the whole query, splice included.
  def.Query.Splice = TSpliceOrder::OrderFirst;
  def.Landscape = true;
  def.OuterField = std::move(OuterField);
  def.InnerField = "Part_No";
  def.OuterKeys = std::move(OuterKeys);
  def.LineKeys = ItemColumns(Unit, "Invo_Date");
  def.Figures = SalesFigures(ShortReturned);
  def.SubtotalKeyName = "qrpDBTxtDescriptionSfx";
  def.SubtotalKeyField = std::move(SubtotalField);
  // Counted from 0, column 2 is Description, matching the name of the subtotal cell. The total
  // uses the same column.
  def.SubtotalKeyColumn = 2;
  def.MarkBlanks = 2;
  def.SubtotalQuantities = SubtotalQuantities;
  def.TotalColumn = 2;
  return def;
}

std::vector<TTwoLevelReportDef> MakeDetailDefs() {
  std::vector<TTwoLevelReportDef> defs;
  // Unit is true because the query selects Unit_Meas, the field that column reads. The last two
  // arguments turn off SubtotalQuantities and keep the long words for the returned columns. Lines
  // whose part type is not I, N or S are left out of the sums.
  defs.push_back(Detail(
      "SACustomerDetail", "Sales Analysis - By Customer Detail", "qrpLblFormSACustomerDetail",
      {"dbqryInvodt",
       {"Select invodt.Part_Desc, invodt.Part_No, invodt.Ext_Price, invodt.Tran_Type, invodt.Qty, ",
        "invodt .Unit_Meas, Customer.Cust_No, Customer.Cust_Name, Customer.Cust_ID,Invohd.Invo_Date",
        "From invodt , Customer, Invohd ",
        "Where ( invohd.Invohd_id = invodt.Invohd_id ) and ( invodt.Cust_ID = Customer.Cust_ID ) and  ( ( "
        "invodt.Part_Type = 'I' ) or ( invodt.Part_Type = 'N' ) or  ( invodt.Part_Type = 'S' ) )   ",
        "Order By Customer.Cust_ID, invodt.Part_No "}},
      "Cust_ID", {{"CustomerNo", "Customer No.", "Cust_No", 160}, {"Customer", "Customer ", "Cust_Name", 400}},
      true, "Cust_No", false, false));
  // Unit is false because this query selects no Unit_Meas for the column to read. Region is at
  // once the grouping field, the printed key and the subtotal's mark, as a region has no separate
  // number here.
  defs.push_back(Detail(
      "SARegionDetail", "Sales Analysis - By Region Detail", "qrpLblSARegionDetail",
      {"dbqryInvodt",
       {"Select invodt.Part_Desc, invodt.Part_No, invodt.Ext_Price, invodt.Tran_Type, invodt.Qty,",
        "Customer.Cust_No, Customer.Cust_Name, invohd.Invo_Date, invohd.Region, invohd.Tran_Type",
        "From invodt , Customer , Invohd ",
        "Where (invodt.Cust_ID = Customer.Cust_ID ) and ( invohd.Invohd_id = invodt.Invohd_id ) and ( ( "
        "invodt.Part_Type = 'I' ) or ( invodt.Part_Type = 'N' ) or  ( invodt.Part_Type = 'S' ) ) and ( "
        "invohd.Tran_Type <> 'BEGBAL' )",
        "Order By invohd.Region, invodt.Part_No "}},
      "Region", {{"Region", "Region", "Region", 300}}, false, "Region", true, false));
  // The join on Sale_ID keeps only invoices whose rep exists in SalesMan, so the report's total
  // leaves out invoices without one. Groups go by Sale_ID, while the subtotal is marked with
  // Sale_No.
  defs.push_back(Detail(
      "SASalesRepDetail", "Sales Analysis - By Sales Rep Detail", "qrpLblFormSASalesRepDetail",
      {"dbqryInvodt",
       {"Select invodt.Part_Desc, invodt.Part_No, invodt.Ext_Price, invodt.Tran_Type, invodt.Qty,",
        "invohd.Invo_Date, invohd.Sale_ID,", "invohd.Tran_Type, SalesMan.Sale_Name, SalesMan.Sale_No",
        "From invodt , Invohd , SalesMan ",
        "Where ( invohd.Invohd_id = invodt.Invohd_id ) and  ( invohd.Sale_ID = SalesMan.Sale_ID ) and  ( ( "
        "invodt.Part_Type = 'I' ) or ( invodt.Part_Type = 'N' ) or  ( invodt.Part_Type = 'S' ) ) and ( "
        "invohd.Tran_Type <> 'BEGBAL' )",
        "Order By invohd.Sale_ID, invodt.Part_No "}},
      "Sale_ID", {{"SalesRepNo", "Sales Rep. No.", "Sale_No", 160}, {"SalesRep", "Sales Rep.", "Sale_Name", 400}},
      false, "Sale_No", true, true));
  // Starts from the sales layout and is held in a local variable, so that the parts that differ
  // for purchases can be replaced before it joins the table.
  TTwoLevelReportDef vendor = Detail(
      "PAVendorDetail", "Purchase Analysis - By Vendor Detail", "qrpLblFormPAVendorDetail",
      {"dbqryRecedt",
       {"Select recedt.Part_Desc, recedt.Part_No, recedt.Ext_Price, recedt.Tran_Type, recedt.Qty, "
        "recedt.Unit_Meas,",
        "recedt.Vend_ID, Vendor.Vend_No, Vendor.Vend_Name, recehd.Rece_Date", "From Recedt ,  Recehd , Vendor",
        "Where (recedt.Vend_ID = Vendor.Vend_ID ) and ( recehd.Recehd_id = recedt.Recehd_id ) and ( "
        "recehd.Tran_Type <> 'BEGBAL' ) and ( Recehd.Tran_Type <> 'AP EXPENSE' )",
        "Order By recedt.Vend_ID, recedt.Part_No "}},
      "Vend_ID", {{"VendorNo", "Vendor No.", "Vend_No", 160}, {"Vendor", "Vendor", "Vend_Name", 400}}, true,
      "Vend_No", true, true);
  vendor.CriteriaLines = false;
  vendor.Side = TClassifier::Purchase;
  // Detail has set the date column to Invo_Date, which this query does not select; the receiving
  // date is in Rece_Date.
  vendor.LineKeys = ItemColumns(true, "Rece_Date");
  // On the purchase side the class Sold means received (code 5), so QtySold and AmountSold carry
  // the received figures under receiving captions. Returned means debit memos (code 3).
  vendor.Figures = {{"QuantityReceived", "Quantity Received", TFigure::QtySold},
                    {"AmountReceived", "Receiving Amt ", TFigure::AmountSold},
                    {"QtyReturned", "Quantity Returned", TFigure::QtyReturned},
                    {"AmtReturned", "Amount Returned", TFigure::AmountReturned}};
  defs.push_back(std::move(vendor));
  return defs;
}

}  // namespace

// The definitions are built once, on the first call, and each later call returns the same table.
const std::vector<TTwoLevelReportDef>& ufDetailReportDefs() {
  static const std::vector<TTwoLevelReportDef> defs = MakeDetailDefs();
  return defs;
}

}  // namespace norvik
