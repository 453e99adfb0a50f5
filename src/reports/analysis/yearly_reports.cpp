#include "reports/analysis/yearly_reports.h"

#include <stdexcept>

namespace norvik {

namespace {

TYearlyPivotDef YearlyLinePivot(std::string Key, std::vector<std::pair<std::string, std::string>> Labels) {
  TYearlyPivotDef def;
  def.KeyField = std::move(Key);
  def.AmountField = "Ext_Price";
  def.Profit = TYearlyProfit::LineCost;
  def.Quantity = true;
  def.Labels = std::move(Labels);
  return def;
}

TYearlyPivotDef YearlyHeaderPivot(std::string Key, std::vector<std::pair<std::string, std::string>> Labels) {
  TYearlyPivotDef def;
  def.KeyField = std::move(Key);
  def.AmountField = "Subtotal";
  def.Profit = TYearlyProfit::HeaderCost;
  def.Labels = std::move(Labels);
  return def;
}

TYearlyPivotDef YearlyReceivingPivot(std::string Key, std::string Amount,
                                     std::vector<std::pair<std::string, std::string>> Labels) {
  TYearlyPivotDef def;
  def.KeyField = std::move(Key);
  def.AmountField = std::move(Amount);
  def.Labels = std::move(Labels);
  return def;
}

std::vector<TYearlyReportDef> YearlyBuildDefs() {
  std::vector<TYearlyReportDef> defs;

  // ---- Sales by line ----------------------------------------------------------------
  {
    TYearlyReportDef d;
    d.Key = "YSProduct";
    d.ClassName = "TYSProductRpt";
    d.Title = "Yearly Sales By Product";
    d.Layout = TYearlyLayout::LineBlock;
    d.Query = {"dbqryInvohd",
               {"Select  invodt.Part_No, invodt.Ext_Price, invodt.Qty, extract(month from invohd.invo_date) as "
                "dtmMonth,",
                "extract(year from invohd.invo_date) as dtmYear, invodt.Part_desc, invodt.Unit_Cost, invohd.Tran_Type",
                "From Invohd, Invodt ",
                "Where ( invohd.Invohd_id = invodt.Invohd_id ) and ( invohd.Tran_Type <> 'BEGBAL' ) and ( ( "
                "Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) )",
                "Order by invodt.Part_No, dtmMonth"},
               TSpliceOrder::CriteriaFirst};
    d.Pivot = YearlyLinePivot("Part_No", {{"Part_Desc", "Part_Desc"}, {"Part_No", "Part_No"}});
    d.Pivot.DateField = "invohd.invo_date";
    d.TableName = "dbtblYSPr";
    d.SourceName = "dbsrcYSPr";
    d.LabelFields = {{"Part_Desc", ftMemo, 40}, {"Part_No", ftString, 16}};
    d.Order = TYearlyOrder::WorkIndex;
    d.LabelCaptions = {"Item No.", "Description"};
    defs.push_back(d);

    d.Key = "YSPT";
    d.ClassName = "TYSPTRpt";
    d.Title = "Yearly Sales By Product Type";
    d.Query = {"dbqryInvohd",
               {"Select Inventor.Catagory, invodt.Invent_ID, invodt.Ext_Price, invodt.Qty, extract(month from "
                "invohd.invo_date) as dtmMonth,",
                "extract(year from invohd.invo_date) as dtmYear, invodt.Part_desc, invodt.Unit_Cost, invohd.Tran_Type",
                "From Invohd , Invodt , Inventor",
                "Where ( invohd.Tran_Type <> 'BEGBAL' ) and ( invohd.Invohd_id = invodt.Invohd_id ) and ( "
                "Inventor.Invent_ID =  invodt.Invent_ID )",
                "Order by Inventor.Catagory, dtmMonth"},
               TSpliceOrder::OrderFirst};
    d.Pivot = YearlyLinePivot("Catagory", {{"Part_Desc", "Part_Desc"}, {"Catagory", "Catagory"}});
    d.Pivot.DateField = "invohd.invo_date";
    d.TableName = "dbtblYSPr";
    d.SourceName = "dbsrcYSPr";
    d.LabelFields = {{"Part_Desc", ftMemo, 40}, {"Catagory", ftString, 16}};
    d.Order = TYearlyOrder::Query;
    d.LabelCaptions = {"Product Type", "Description"};
    defs.push_back(d);
  }

  // ---- Sales by header --------------------------------------------------------------
  {
    TYearlyReportDef d;
    d.Layout = TYearlyLayout::HeaderBand;
    d.Key = "YSCustomer";
    d.ClassName = "TYSCustomerRpt";
    d.Title = "Yearly Sales By Customer";
    d.Query = {"dbqryInvohd",
               {"Select invohd.Subtotal ,  Invohd.Tran_Type, Invohd.Total_Cost, extract(month from invohd.invo_date) "
                "as dtmMonth,",
                "extract(year from invohd.invo_date) as dtmYear,Customer.Cust_ID,", "Customer.Cust_NO, Customer.Cust_NAME",
                "From INVOHD, Customer ",
                "Where ( Customer.Cust_ID = invohd.Cust_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
                "Order By  Customer.Cust_ID, dtmMonth", ""},
               TSpliceOrder::CriteriaFirst};
    d.Pivot = YearlyHeaderPivot("Cust_ID", {{"Cust_Name", "CustName"}, {"Cust_No", "CustNo"}});
    d.Pivot.DateField = "invohd.invo_date";
    d.TableName = "dbtblYSCust";
    d.SourceName = "dbsrcYSCust";
    d.LabelFields = {{"CustName", ftString, 30}, {"CustNo", ftString, 16}};
    d.Indexes = {{"byCust_Name", "CustName"}, {"byCust_No", "CustNo"}};
    d.Order = TYearlyOrder::WorkIndex;
    d.LabelCaptions = {"Customer", "Customer No."};
    defs.push_back(d);

    d.Key = "YSRegion";
    d.ClassName = "TYSRegionRpt";
    d.Title = "Yearly Sales By Region";
    d.Query = {"dbqryInvohd",
               {"Select Subtotal ,  extract(month from invo_date) as dtmMonth,",
                "extract(year from invo_date) as dtmYear, Region,Tran_Type,Total_Cost ", "From INVOHD",
                "Where ( Tran_Type <>  'BEGBAL' ) ", "Order By Region, dtmMonth", ""},
               TSpliceOrder::OrderFirst};
    d.Pivot = YearlyHeaderPivot("Region", {{"Region", "Region"}});
    d.Pivot.DateField = "invo_date";
    d.TableName = "dbtblYSRegion";
    d.SourceName = "dbsrcYSRegion";
    d.LabelFields = {{"Region", ftString, 6}};
    d.Indexes = {};
    d.Order = TYearlyOrder::Query;
    d.LabelCaptions = {"Region"};
    defs.push_back(d);

    d.Key = "YSSalesRep";
    d.ClassName = "TYSSalesRepRpt";
    d.Title = "Yearly Sales By Sales Rep";
    d.Query = {"dbqryInvohd",
               {"Select invohd.Subtotal ,  extract(month from invohd.invo_date) as dtmMonth,",
                "extract(year from invohd.invo_date) as dtmYear,",
                "salesman.SALE_NO, salesman.SALE_NAME, invohd.SALE_ID,INVOHD.Tran_Type,", "INVOHD.Total_Cost ",
                "From INVOHD, SALESMAN",
                "Where ( salesman.SALE_ID = invohd.SALE_ID)  and ( INVOHD.Tran_Type <> 'BEGBAL' )",
                "Order By Invohd.SALE_ID, dtmMonth", ""},
               TSpliceOrder::CriteriaFirst};
    d.Pivot = YearlyHeaderPivot("Sale_ID", {{"Sale_Name", "SaleName"}, {"Sale_No", "SaleNo"}});
    d.Pivot.DateField = "invohd.invo_date";
    d.TableName = "dbtblYSReps";
    d.SourceName = "dbsrcYSReps";
    d.LabelFields = {{"SaleName", ftString, 30}, {"SaleNo", ftString, 16}};
    d.Indexes = {{"bySale_Name", "SaleName"}, {"bySale_No", "SaleNo;SaleName"}};
    d.Order = TYearlyOrder::WorkIndex;
    d.LabelCaptions = {"Sales Rep. ", "Sales Rep. No."};
    defs.push_back(d);
  }

  // ---- Receiving --------------------------------------------------------------------
  {
    TYearlyReportDef d;
    d.Layout = TYearlyLayout::Receiving;
    d.Key = "YPProduct";
    d.ClassName = "TYPProductRpt";
    d.Title = "Yearly Receiving By Product";
    d.Query = {"dbqryRecedt",
               {"Select recedt.Ext_Price,  extract(month from recehd.rece_date) as dtmMonth, ",
                "extract(year from recehd.rece_date) as dtmYear, recedt.Part_No, recedt.Part_Desc, recehd.Tran_Type",
                "From Recedt, Recehd  ",
                "Where ( recedt.recehd_id = recehd.recehd_id ) and ( recehd.Tran_Type <> 'BEGBAL' ) and ( "
                "Recehd.Tran_Type <> 'AP EXPENSE' ) ",
                "Order By recedt.Part_No, dtmMonth"},
               TSpliceOrder::OrderFirst};
    d.Pivot = YearlyReceivingPivot("Part_No", "Ext_Price", {{"Part_No", "Part_No"}, {"Part_Desc", "Part_Desc"}});
    d.Pivot.DateField = "recehd.rece_date";
    d.TableName = "dbtblYPPr";
    d.SourceName = "dbsrcYPPr";
    d.LabelFields = {{"Part_No", ftString, 16}, {"Part_Desc", ftMemo, 40}};
    d.Order = TYearlyOrder::Query;
    d.LabelCaptions = {"Item No.", "Description"};
    defs.push_back(d);

    d.Key = "YPPT";
    d.ClassName = "TYPPTRpt";
    d.Title = "Yearly Receiving By Product Type";
    d.Query = {"dbqryRecedt",
               {"Select Inventor.Catagory, recedt.Ext_Price,  extract(month from recehd.rece_date) as dtmMonth, ",
                "extract(year from recehd.rece_date) as dtmYear, recedt.Part_No, Inventor.Part_Desc, recehd.Tran_Type",
                "From Recedt, Recehd, Inventor ",
                "Where ( recedt.recehd_id = recehd.recehd_id ) and ( Inventor.Invent_ID = recedt.Invent_ID ) and ( "
                "recehd.Tran_Type <> 'BEGBAL' ) and ( Recehd.Tran_Type <> 'AP EXPENSE' )",
                "Order By Inventor.Catagory, dtmMonth"},
               TSpliceOrder::OrderFirst};
    d.Pivot = YearlyReceivingPivot("Catagory", "Ext_Price", {{"Catagory", "Catagory"}, {"Part_Desc", "Part_Desc"}});
    d.Pivot.DateField = "recehd.rece_date";
    d.LabelFields = {{"Catagory", ftString, 16}, {"Part_Desc", ftMemo, 40}};
    d.Landscape = false;
    d.LabelCaptions = {"Product Type"};
    defs.push_back(d);

    d.Key = "YPVendor";
    d.ClassName = "TYPVendorRpt";
    d.Title = "Yearly Receiving By Vendor";
    d.Query = {"dbqryVendor",
               {"Select Recehd.subtotal , Recehd.Vend_Id,  extract(month from Recehd.rece_date) as dtmMonth,",
                "extract(year from Recehd.rece_date) as dtmYear, Vendor.Vend_NO, ", "Recehd.Vend_Name, Recehd.Tran_Type",
                "From Recehd , Vendor",
                "where ( Recehd.Vend_Id = Vendor.Vend_Id ) and ( Recehd.Tran_Type <> 'BEGBAL' ) and ( "
                "Recehd.Tran_Type <> 'AP EXPENSE')",
                "Order By Recehd.Vend_Id, dtmMonth"},
               TSpliceOrder::CriteriaFirst};
    d.Pivot = YearlyReceivingPivot("Vend_Id", "subtotal", {{"Vend_Name", "Vend_Name"}, {"Vend_No", "Vend_No"}});
    d.Pivot.DateField = "Recehd.rece_date";
    d.TableName = "dbtblYPVend";
    d.SourceName = "dbsrcYPVend";
    d.LabelFields = {{"Vend_Name", ftString, 30}, {"Vend_No", ftString, 16}};
    d.Indexes = {{"byVend_Name", "Vend_Name;Vend_No", false}, {"byVend_No", "Vend_No;Vend_Name", false}};
    d.Order = TYearlyOrder::WorkIndex;
    d.Landscape = true;
    d.LabelCaptions = {"Vendor", "Vendor No."};
    defs.push_back(d);
  }
  return defs;
}

}  // namespace

const std::vector<TYearlyReportDef>& ufYearlyReportDefs() {
  static const std::vector<TYearlyReportDef> defs = YearlyBuildDefs();
  return defs;
}

const TYearlyReportDef& ufYearlyReportDef(std::string_view Key) {
  return ufFindReportDef(ufYearlyReportDefs(), Key, "yearly report");
}

TWorkTableDef ufYearlyWorkTable(const TYearlyReportDef& Def) {
  TWorkTableDef table;
  table.Fields = Def.LabelFields;
  for (TWorkField& field : ufYearlyValueFields(Def.Pivot)) table.Fields.push_back(std::move(field));
  table.Indexes = Def.Indexes;
  return table;
}

}  // namespace norvik
