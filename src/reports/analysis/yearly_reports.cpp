/*
 * Holds the fixed definitions of the yearly sales and receiving reports and hands them out by key.
 * Small builders fill what the pivots of one family share, Dated adds the document date, and
 * YearlyDef joins the pivot with its query and work table into one definition. The list is built
 * on the first call of ufYearlyReportDefs and kept from then on; the lookup by key searches that
 * same list. ufYearlyWorkTable turns one definition into a table layout. Query, pivot and work
 * table are tied together only by field names, so a column renamed in one has to be renamed in the
 * others.
 */
#include "reports/analysis/yearly_reports.h"

#include <stdexcept>

namespace norvik {

namespace {

// For queries that read document lines. Both of them select Ext_Price, Qty and Unit_Cost for each
// line; the header queries select none of these, so this pivot does not fit them.
TYearlyPivotDef YearlyLinePivot(std::string Key,
                                std::vector<std::pair<std::string, std::string>> Labels) {
  TYearlyPivotDef def;
  def.KeyField = std::move(Key);
  def.AmountField = "Ext_Price";
  def.Profit = TYearlyProfit::LineCost;
  // The other two builders leave Quantity at the pivot's own default, and the queries they serve
  // select no Qty.
  def.Quantity = true;
  // Each pair names the query column first and the work-table label field second, as in Cust_Name,
  // which is stored as CustName.
  def.Labels = std::move(Labels);
  return def;
}

// For queries that return one row per invoice, with Subtotal and Total_Cost taken from the header.
// Joining Invodt to such a query would repeat the header for each line: an invoice of 100.00 with
// three lines would then come in as 300.00.
TYearlyPivotDef YearlyHeaderPivot(std::string Key,
                                  std::vector<std::pair<std::string, std::string>> Labels) {
  TYearlyPivotDef def;
  def.KeyField = std::move(Key);
  def.AmountField = "Subtotal";
  def.Profit = TYearlyProfit::HeaderCost;
  def.Labels = std::move(Labels);
  return def;
}

// Sets neither profit nor quantity, so the defaults of TYearlyPivotDef stand. The amount column is
// a parameter because the two product reports add up the lines' Ext_Price, while the vendor report
// adds up the header's subtotal.
TYearlyPivotDef YearlyReceivingPivot(std::string Key, std::string Amount,
                                     std::vector<std::pair<std::string, std::string>> Labels) {
  TYearlyPivotDef def;
  def.KeyField = std::move(Key);
  def.AmountField = std::move(Amount);
  def.Labels = std::move(Labels);
  return def;
}

// A pivot whose year is also a range on the document date DateField (as the
// source's SQL names it), so the statement reads only the year's documents.
TYearlyPivotDef Dated(const char* DateField, TYearlyPivotDef Pivot) {
  // The name has to be valid inside the report's own SQL. YSRegion reads a single table without
  // prefixes and passes plain invo_date; the other reports join tables and pass the prefixed name,
  // such as invohd.invo_date.
  Pivot.DateField = DateField;
  return Pivot;
}

// The work table a report fills and how its stored order applies.
struct TYearlyWork {
  // The report entries fill this struct by position, so moving or inserting a field here changes
  // the meaning of their braces.
  std::string TableName;
  std::string SourceName;
  // The names have to match the second names of the pivot's label pairs, since the labels are
  // stored under those.
  std::vector<TWorkField> LabelFields;
  // The indexes sort on label fields. Several fields are parted by semicolons: SaleNo;SaleName
  // orders reps by number and, where numbers are equal, by name.
  std::vector<TWorkIndex> Indexes;
  TYearlyOrder Order;
  // Entries that leave out this last value get true; YPPT is the one that passes false.
  bool Landscape = true;
};

// One report of a family; its class name follows its key.
TYearlyReportDef YearlyDef(TYearlyLayout Layout, std::string Key, std::string Title,
                           TReportQueryDef Query, TYearlyPivotDef Pivot, TYearlyWork Work,
                           std::vector<std::string> LabelCaptions) {
  TYearlyReportDef d;
  // Has to come before the next line, which moves Key away and leaves its content unspecified. The
  // key YSProduct gives TYSProductRpt.
  d.ClassName = "T" + Key + "Rpt";
  d.Key = std::move(Key);
  d.Title = std::move(Title);
  d.Layout = Layout;
  d.Query = std::move(Query);
  d.Pivot = std::move(Pivot);
  // Work is this function's own copy, so its strings and vectors can be moved out instead of
  // copied again.
  d.TableName = std::move(Work.TableName);
  d.SourceName = std::move(Work.SourceName);
  d.LabelFields = std::move(Work.LabelFields);
  d.Indexes = std::move(Work.Indexes);
  d.Order = Work.Order;
  d.Landscape = Work.Landscape;
  d.LabelCaptions = std::move(LabelCaptions);
  return d;
}

// Builds the complete list anew on each call, and the braced list copies each definition into the
// vector. ufYearlyReportDefs therefore calls it once and keeps the result.
std::vector<TYearlyReportDef> YearlyBuildDefs() {
  using enum TYearlyLayout;
  using enum TYearlyOrder;
  // Each query selects its key, its amount, Tran_Type and the aliases dtmMonth and dtmYear, leaves
  // out BEGBAL documents and is ordered by key, then month. The receiving queries also leave out
  // AP EXPENSE. OrderFirst goes with Query order and CriteriaFirst with WorkIndex in each entry,
  // so change the two together. YSProduct and YSPT share the table name dbtblYSPr although one
  // stores Part_No and the other Catagory, so the table has to be laid out from the definition of
  // the report being run.
  return {
      // ---- Sales by line --------------------------------------------------------------
      YearlyDef(
          LineBlock, "YSProduct", "Yearly Sales By Product",
          {"dbqryInvohd",
           {"Select  invodt.Part_No, invodt.Ext_Price, invodt.Qty, extract(month from "
            "invohd.invo_date) as "
            "dtmMonth,",
            "extract(year from invohd.invo_date) as dtmYear, invodt.Part_desc, invodt.Unit_Cost, "
            "invohd.Tran_Type",
            "From Invohd, Invodt ",
            "Where ( invohd.Invohd_id = invodt.Invohd_id ) and ( invohd.Tran_Type <> 'BEGBAL' ) "
            "and ( ( "
            "Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) )",
            "Order by invodt.Part_No, dtmMonth"},
           TSpliceOrder::CriteriaFirst},
          Dated("invohd.invo_date",
                YearlyLinePivot("Part_No", {{"Part_Desc", "Part_Desc"}, {"Part_No", "Part_No"}})),
          {"dbtblYSPr",
           "dbsrcYSPr",
           {{"Part_Desc", ftMemo, 40}, {"Part_No", ftString, 16}},
           {},
           WorkIndex},
          {"Item No.", "Description"}),
      YearlyDef(
          LineBlock, "YSPT", "Yearly Sales By Product Type",
          {"dbqryInvohd",
           {"Select Inventor.Catagory, invodt.Invent_ID, invodt.Ext_Price, invodt.Qty, "
            "extract(month from "
            "invohd.invo_date) as dtmMonth,",
            "extract(year from invohd.invo_date) as dtmYear, invodt.Part_desc, invodt.Unit_Cost, "
            "invohd.Tran_Type",
            "From Invohd , Invodt , Inventor",
            "Where ( invohd.Tran_Type <> 'BEGBAL' ) and ( invohd.Invohd_id = invodt.Invohd_id ) "
            "and ( "
            "Inventor.Invent_ID =  invodt.Invent_ID )",
            "Order by Inventor.Catagory, dtmMonth"},
           TSpliceOrder::OrderFirst},
          Dated("invohd.invo_date", YearlyLinePivot("Catagory", {{"Part_Desc", "Part_Desc"},
                                                                 {"Catagory", "Catagory"}})),
          {"dbtblYSPr",
           "dbsrcYSPr",
           {{"Part_Desc", ftMemo, 40}, {"Catagory", ftString, 16}},
           {},
           Query},
          {"Product Type", "Description"}),

      // ---- Sales by header ------------------------------------------------------------
      YearlyDef(
          HeaderBand, "YSCustomer", "Yearly Sales By Customer",
          {"dbqryInvohd",
           {"Select invohd.Subtotal ,  Invohd.Tran_Type, Invohd.Total_Cost, extract(month from "
            "invohd.invo_date) as dtmMonth,",
            "extract(year from invohd.invo_date) as dtmYear,Customer.Cust_ID,",
            "Customer.Cust_NO, Customer.Cust_NAME", "From INVOHD, Customer ",
            "Where ( Customer.Cust_ID = invohd.Cust_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
            "Order By  Customer.Cust_ID, dtmMonth", ""},
           TSpliceOrder::CriteriaFirst},
          Dated("invohd.invo_date",
                YearlyHeaderPivot("Cust_ID", {{"Cust_Name", "CustName"}, {"Cust_No", "CustNo"}})),
          {"dbtblYSCust",
           "dbsrcYSCust",
           {{"CustName", ftString, 30}, {"CustNo", ftString, 16}},
           {{"byCust_Name", "CustName"}, {"byCust_No", "CustNo"}},
           WorkIndex},
          {"Customer", "Customer No."}),
      YearlyDef(
          HeaderBand, "YSRegion", "Yearly Sales By Region",
          {"dbqryInvohd",
           {"Select Subtotal ,  extract(month from invo_date) as dtmMonth,",
            "extract(year from invo_date) as dtmYear, Region,Tran_Type,Total_Cost ", "From INVOHD",
            "Where ( Tran_Type <>  'BEGBAL' ) ", "Order By Region, dtmMonth", ""},
           TSpliceOrder::OrderFirst},
          Dated("invo_date", YearlyHeaderPivot("Region", {{"Region", "Region"}})),
          {"dbtblYSRegion", "dbsrcYSRegion", {{"Region", ftString, 6}}, {}, Query}, {"Region"}),
      YearlyDef(
          HeaderBand, "YSSalesRep", "Yearly Sales By Sales Rep",
          {"dbqryInvohd",
           {"Select invohd.Subtotal ,  extract(month from invohd.invo_date) as dtmMonth,",
            "extract(year from invohd.invo_date) as dtmYear,",
            "salesman.SALE_NO, salesman.SALE_NAME, invohd.SALE_ID,INVOHD.Tran_Type,",
            "INVOHD.Total_Cost ", "From INVOHD, SALESMAN",
            "Where ( salesman.SALE_ID = invohd.SALE_ID)  and ( INVOHD.Tran_Type <> 'BEGBAL' )",
            "Order By Invohd.SALE_ID, dtmMonth", ""},
           TSpliceOrder::CriteriaFirst},
          Dated("invohd.invo_date",
                YearlyHeaderPivot("Sale_ID", {{"Sale_Name", "SaleName"}, {"Sale_No", "SaleNo"}})),
          {"dbtblYSReps",
           "dbsrcYSReps",
           {{"SaleName", ftString, 30}, {"SaleNo", ftString, 16}},
           {{"bySale_Name", "SaleName"}, {"bySale_No", "SaleNo;SaleName"}},
           WorkIndex},
          {"Sales Rep. ", "Sales Rep. No."}),

      // ---- Receiving ------------------------------------------------------------------
      YearlyDef(
          Receiving, "YPProduct", "Yearly Receiving By Product",
          {"dbqryRecedt",
           {"Select recedt.Ext_Price,  extract(month from recehd.rece_date) as dtmMonth, ",
            "extract(year from recehd.rece_date) as dtmYear, recedt.Part_No, recedt.Part_Desc, "
            "recehd.Tran_Type",
            "From Recedt, Recehd  ",
            "Where ( recedt.recehd_id = recehd.recehd_id ) and ( recehd.Tran_Type <> 'BEGBAL' ) "
            "and ( "
            "Recehd.Tran_Type <> 'AP EXPENSE' ) ",
            "Order By recedt.Part_No, dtmMonth"},
           TSpliceOrder::OrderFirst},
          Dated("recehd.rece_date",
                YearlyReceivingPivot("Part_No", "Ext_Price",
                                     {{"Part_No", "Part_No"}, {"Part_Desc", "Part_Desc"}})),
          {"dbtblYPPr",
           "dbsrcYPPr",
           {{"Part_No", ftString, 16}, {"Part_Desc", ftMemo, 40}},
           {},
           Query},
          {"Item No.", "Description"}),
      // Shares the product report's work table; prints upright.
      YearlyDef(
          Receiving, "YPPT", "Yearly Receiving By Product Type",
          {"dbqryRecedt",
           {"Select Inventor.Catagory, recedt.Ext_Price,  extract(month from recehd.rece_date) as "
            "dtmMonth, ",
            "extract(year from recehd.rece_date) as dtmYear, recedt.Part_No, Inventor.Part_Desc, "
            "recehd.Tran_Type",
            "From Recedt, Recehd, Inventor ",
            "Where ( recedt.recehd_id = recehd.recehd_id ) and ( Inventor.Invent_ID = "
            "recedt.Invent_ID ) and ( "
            "recehd.Tran_Type <> 'BEGBAL' ) and ( Recehd.Tran_Type <> 'AP EXPENSE' )",
            "Order By Inventor.Catagory, dtmMonth"},
           TSpliceOrder::OrderFirst},
          Dated("recehd.rece_date",
                YearlyReceivingPivot("Catagory", "Ext_Price",
                                     {{"Catagory", "Catagory"}, {"Part_Desc", "Part_Desc"}})),
          {"dbtblYPPr",
           "dbsrcYPPr",
           {{"Catagory", ftString, 16}, {"Part_Desc", ftMemo, 40}},
           {},
           Query,
           false},
          {"Product Type"}),
      YearlyDef(
          Receiving, "YPVendor", "Yearly Receiving By Vendor",
          {"dbqryVendor",
           {"Select Recehd.subtotal , Recehd.Vend_Id,  extract(month from Recehd.rece_date) as "
            "dtmMonth,",
            "extract(year from Recehd.rece_date) as dtmYear, Vendor.Vend_NO, ",
            "Recehd.Vend_Name, Recehd.Tran_Type", "From Recehd , Vendor",
            "where ( Recehd.Vend_Id = Vendor.Vend_Id ) and ( Recehd.Tran_Type <> 'BEGBAL' ) and ( "
            "Recehd.Tran_Type <> 'AP EXPENSE')",
            "Order By Recehd.Vend_Id, dtmMonth"},
           TSpliceOrder::CriteriaFirst},
          Dated("Recehd.rece_date",
                YearlyReceivingPivot("Vend_Id", "subtotal",
                                     {{"Vend_Name", "Vend_Name"}, {"Vend_No", "Vend_No"}})),
          {"dbtblYPVend",
           "dbsrcYPVend",
           {{"Vend_Name", ftString, 30}, {"Vend_No", ftString, 16}},
           {{"byVend_Name", "Vend_Name;Vend_No", false}, {"byVend_No", "Vend_No;Vend_Name", false}},
           WorkIndex},
          {"Vendor", "Vendor No."}),
  };
}

}  // namespace

const std::vector<TYearlyReportDef>& ufYearlyReportDefs() {
  // A local static is built at the first call, not at program start, and C++ makes that first call
  // thread-safe. The vector is const and stays in place, so references to its elements remain
  // valid while the program runs.
  static const std::vector<TYearlyReportDef> defs = YearlyBuildDefs();
  return defs;
}

const TYearlyReportDef& ufYearlyReportDef(std::string_view Key) {
  return ufFindReportDef(ufYearlyReportDefs(), Key, "yearly report");
}

// Builds the layout from the definition alone, so two reports that share a table name still get
// their own label columns.
TWorkTableDef ufYearlyWorkTable(const TYearlyReportDef& Def) {
  TWorkTableDef table;
  table.Fields = Def.LabelFields;
  // The value fields depend on the pivot, so changing its profit or quantity setting can change
  // the columns too. They follow the labels: the YSRegion table starts with Region and goes on
  // with the values.
  for (TWorkField& field : ufYearlyValueFields(Def.Pivot)) table.Fields.push_back(std::move(field));
  table.Indexes = Def.Indexes;
  return table;
}

}  // namespace norvik
