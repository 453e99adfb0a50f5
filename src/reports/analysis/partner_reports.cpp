// The sales and purchase analyses by item or item category and partner:
// the item or category outside, the customer or vendor inside, portrait.

#include "reports/analysis/two_level_reports.h"

namespace norvik {

namespace {

// With two quantity and three amount columns the figures take 2 x 84 + 3 x 118 = 522. The line
// keys add up to 246 in each definition (126 + 120 or 96 + 150), 768 together, so a wider column
// has to be paid for by another.
constexpr int kPartnerQtyWidth = 84;
constexpr int kPartnerAmountWidth = 118;

// Both sides share the same five figures in the same order; only names and captions change. On the
// purchase side QtySold and AmountSold therefore carry the received quantity and amount.
std::vector<TFigureColumn> PartnerFigures(TClassifier Side, bool TypeReport) {
  if (Side == TClassifier::Sales) {
    return {{"QuantitySold", "Quantity Sold", TFigure::QtySold},
            {"AmountSold", "Amount Sold", TFigure::AmountSold},
            {"QtyReturned", "Qty Returned", TFigure::QtyReturned},
            {"AmountReturned", "Amount Returned", TFigure::AmountReturned},
            {"ActualAmtSold", "Actual Amount Sold", TFigure::Actual}};
  }
  // The two purchase reports differ in one caption, which ends in a blank for the type report, and
  // in the name of the last column.
  return {{"QuantityReceived", "Qty Received", TFigure::QtySold},
          {"AmtReceived", TypeReport ? "Receiving Amt " : "Receiving Amt", TFigure::AmountSold},
          {"QtyReturned", "Qty Returned", TFigure::QtyReturned},
          {"AmountReturned", "Amt Returned", TFigure::AmountReturned},
          {TypeReport ? "ActualAmtReceived" : "ActualAmtSold", "Actual Receiving Amt", TFigure::Actual}};
}

// Sets what the four reports have in common. A caller changes its exceptions on the returned
// definition, after these defaults are in place.
TTwoLevelReportDef Partner(std::string Key, std::string Title, std::string TitleLabel, TReportQueryDef Query,
                           TClassifier Side, bool TypeReport, std::vector<TKeyColumn> OuterKeys,
                           std::vector<TKeyColumn> LineKeys) {
  TTwoLevelReportDef def;
  def.Key = std::move(Key);
  def.Title = std::move(Title);
  def.TitleLabel = std::move(TitleLabel);
  def.Query = std::move(Query);
  // Set here for all four, since the query definitions passed in give only a name and the SQL
  // lines.
  def.Query.Splice = TSpliceOrder::CriteriaFirst;
  def.Side = Side;
  def.CriteriaLines = Side == TClassifier::Sales;
  // The sales queries select just Cust_ID, so the customer's number and name cannot come from the
  // row. The purchase queries join Vendor and select Vend_No and Vend_Name themselves.
  def.LineKeysFromCustomer = Side == TClassifier::Sales;
  // The outer and inner fields have to match the two columns of the query's Order By, in that
  // order; otherwise a group's rows would not stand together.
  def.OuterField = TypeReport ? "Catagory" : "Part_No";
  def.InnerField = Side == TClassifier::Sales ? "Cust_ID" : "Vend_ID";
  def.OuterKeys = std::move(OuterKeys);
  def.LineKeys = std::move(LineKeys);
  def.Figures = PartnerFigures(Side, TypeReport);
  // The column lists leave the width open; it follows from the kind of figure, so a column added
  // there gets its width here.
  for (TFigureColumn& figure : def.Figures) {
    figure.Width = ufIsQuantity(figure.Figure) ? kPartnerQtyWidth : kPartnerAmountWidth;
  }
  def.DetailBand = "qrpDetail";
  def.SubtotalKeyName = "qrpDBTxtBriefNameSfx";
  // Copied from OuterField, so this must come after that field is set. A later change of
  // OuterField would not carry over.
  def.SubtotalKeyField = def.OuterField;
  def.SubtotalKeyColumn = 0;
  def.MarkBlanks = 1;
  def.TotalColumn = 0;
  return def;
}

std::vector<TTwoLevelReportDef> MakePartnerDefs() {
  std::vector<TTwoLevelReportDef> defs;
  // The date and the document type are in the header table, hence the join with Invohd.
  // Opening-balance documents (BEGBAL) are kept out by the header's type, not the line's.
  TTwoLevelReportDef product = Partner(
      "SAProductCustomer", "Sales Analysis-By Product & Customer", "qrpLblFormSAProductCustomer",
      {"dbqryInventor",
       {"Select Invodt.Cust_ID, Invodt.Qty, Invodt.Ext_Price, Invodt.Tran_Type, ",
        "Invodt.Part_No, Invodt.Part_Type, Invodt.Part_Desc, Invohd.Invo_Date, Invohd.Tran_Type",
        "From Invodt, Invohd",
        "Where ( Invohd.Invohd_ID = Invodt.Invohd_ID ) and (( Invodt.Part_Type = 'I') or ( Invodt.Part_Type = "
        "'N') or ( Invodt.Part_Type = 'S') ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
        "Order By Invodt.Part_No, Invodt.Cust_ID"}},
      TClassifier::Sales, false, {{"ItemNo", "Item No.", "Part_No", 200}, {"Description", "Description", "Part_Desc", 288}},
      {{"Customer", "Customer", "CUST_NAME", 126}, {"CustomerNo", "Cust. No.", "CUST_NO", 120}});
  // The item's mark stands in the customer-number column.
  product.SubtotalKeyName = "qrpDBTxtCustomerNoSfx";
  // Columns count from 0, so 1 is the second entry of the line keys, CustomerNo. Reordering those
  // keys means changing this number too.
  product.SubtotalKeyColumn = 1;
  defs.push_back(std::move(product));

  // Category and unit come from Inventor through an inner join, so an invoice line whose Invent_ID
  // has no match there drops out of the report.
  TTwoLevelReportDef type = Partner(
      "SAProductTypeCustomer", "Sales Analysis-By Product Type & Customer", "qrpLblFormSAProductTypeCustomer",
      {"dbqryInventor",
       {"Select Invodt.Cust_ID, Invodt.Qty, Invodt.Ext_Price, Invodt.Tran_Type, ",
        "Invodt.Part_Type, Invodt.Part_Desc, Invohd.Invo_Date, Inventor.Catagory, Inventor.Unit_Meas",
        "From Invodt, Invohd, Inventor",
        "Where ( ( Invodt.Part_Type = 'I') or ( Invodt.Part_Type = 'N') or ( Invodt.Part_Type = 'S') )",
        "and  ( Invohd.Invohd_ID = Invodt.Invohd_ID ) and ( Inventor.Invent_ID = Invodt.Invent_ID )  and ( "
        "Invohd.Tran_Type <> 'BEGBAL')",
        "Order By Inventor.Catagory, Invodt.Cust_ID"}},
      TClassifier::Sales, true,
      {{"ProductType", "Product Type", "Catagory", 200}, {"Unit", "Unit", "Unit_Meas", 88}},
      {{"CustomerNo", "Customer No.", "CUST_NO", 96}, {"Customer", "Customer", "CUST_NAME", 150}});
  type.DetailBand = "qrpblnkDetail";
  // A category can hold items with different units, and a sum of their quantities would mix them.
  // This is the only one of the four definitions that sets the flag.
  type.SubtotalQuantities = false;
  defs.push_back(std::move(type));

  // The only one of the four queries without a condition on Part_Type. It leaves out AP EXPENSE
  // receipts as well as opening balances.
  defs.push_back(Partner(
      "PAProductVendor", "Purchase Analysis-By Product & Vendor", "qrpLblFormPAProductVendor",
      {"dbqryRecedt",
       {"Select Recedt.Vend_ID, Recedt.Qty, Recedt.Ext_Price, Recedt.Tran_Type, Recedt.Unit_Meas,",
        "Recedt.Part_No, Recedt.Part_Type, Recedt.Part_Desc, Recehd.Rece_Date,", "Vendor.Vend_No, Vendor.Vend_Name",
        "From Recedt, Recehd, Vendor",
        "Where ( Recehd.Recehd_ID = Recedt.Recehd_ID ) and ( Recedt.Vend_ID =  Vendor.Vend_ID ) and ( "
        "Recehd.Tran_Type <> 'BEGBAL' )  and ( Recehd.Tran_Type <> 'AP EXPENSE' )",
        "Order By Recedt.Part_No, Recedt.Vend_ID"}},
      TClassifier::Purchase, false,
      {{"ItemNo", "Item No.", "Part_No", 200}, {"Unit", "Unit", "Unit_Meas", 60},
       {"Description", "Description", "Part_Desc", 228}},
      {{"VendorNo", "Vendor No.", "Vend_No", 96}, {"Vendor", "Vendor", "Vend_Name", 150}}));

  // The single outer key takes 488, the same width as the three outer keys of the product and
  // vendor report (200 + 60 + 228).
  defs.push_back(Partner(
      "PAProductTypeVendor", "Purchase Analysis - By Product Type & Vendor", "qrpLblFormPAProductTypeVendor",
      {"dbqryInventor",
       {"Select Recedt.Vend_ID, Recedt.Qty, Recedt.Ext_Price, Recedt.Tran_Type, Recedt.Unit_Meas,",
        "Recedt.Part_Type, Recedt.Part_No, Inventor.Catagory, Recehd.Rece_Date, Vendor.Vend_No, ",
        "Vendor.Vend_Name, Recehd.Tran_Type", "From Recedt, Recehd, Vendor, Inventor",
        "Where ( Recehd.Recehd_ID = Recedt.Recehd_ID ) and ( Inventor.Invent_ID = Recedt.Invent_ID ) and ( "
        "Recedt.Vend_ID =  Vendor.Vend_ID ) and ( Recehd.Tran_Type <> 'BEGBAL' ) and (( Recedt.Part_Type = 'I') "
        "or ( Recedt.Part_Type = 'N') or ( Recedt.Part_Type = 'S') )  and ( Recedt.Part_Type <> 'B') and ( "
        "Recehd.Tran_Type <> 'AP EXPENSE' )",
        "Order By Inventor.Catagory, Recedt.Vend_ID"}},
      TClassifier::Purchase, true, {{"ProductType", "Product Type", "Catagory", 488}},
      {{"VendorNo", "Vendor No.", "Vend_No", 96}, {"Vendor", "Vendor", "Vend_Name", 150}}));
  return defs;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold references to the
// definitions.
const std::vector<TTwoLevelReportDef>& ufPartnerReportDefs() {
  static const std::vector<TTwoLevelReportDef> defs = MakePartnerDefs();
  return defs;
}

}  // namespace norvik
