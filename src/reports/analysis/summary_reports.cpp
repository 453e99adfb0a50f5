/*
 * Holds the fixed definitions of the sales and purchase summaries and finds one by its key. Each
 * entry joins a query over document headers to the field its rows are grouped on, the key columns
 * of the printed line and the side whose type codes classify a row. The list is built on the first
 * call and then shared, so callers read it through const references.
 */
#include "reports/analysis/summary_reports.h"

#include <stdexcept>

namespace norvik {

const std::vector<TSummaryReportDef>& ufSummaryReportDefs() {
  // Entries are filled by position, so their values must follow the member order of
  // TSummaryReportDef; AmountField and TypeField are left out and keep their defaults. Each query
  // sorts by its group field, which keeps the rows of one key together for the group. TotalColumn
  // counts from 0: it is 1 where a number column follows the name, and 0 for the region, which has
  // a single column.
  static const std::vector<TSummaryReportDef> defs = {
      {"SACustomerSummary",
       "Sales Analysis - By Customer Summary",
       "qrpLblFormSACustomerSummary",
       {"dbqryInvohd",
        {"Select Invohd.Subtotal, Invohd.Tran_Type, ", "Customer.Cust_Name, Customer.Cust_No, Customer.Cust_ID",
         "From Invohd, Customer",
         "Where ( Invohd.Cust_ID =  Customer.Cust_ID ) and ( Invohd.Tran_Type <> 'BEGBAL' )",
         "Order By  Customer.Cust_ID"},
        TSpliceOrder::CriteriaFirst},
       true,
       "Cust_ID",
       {{"Customer", "Customer", "Cust_Name", 220}, {"CustomerNo", "Customer No.", "Cust_No", 110}},
       1,
       TClassifier::Sales},
      {"SARegionSummary",
       "Sales Analysis - By Region Summary",
       "qrpLblFormSARegionSummary",
       {"dbqryInvohd",
        {"Select SubTotal, Region, Tran_Type, Invo_Date", "From invohd ", "Where ( Tran_Type <> 'BEGBAL' )",
         "Order By Region", " "},
        TSpliceOrder::OrderFirst},
       true,
       "Region",
       {{"Region", "Region", "Region", 330}},
       0,
       TClassifier::Sales},
      {"SASalesRepSummary",
       "Sales Analysis - By Sales Rep Summary",
       "qrpLblForm23Taiwan",
       {"dbqryInvohd",
        {"Select salesman.Sale_No, salesman.Sale_Name, invohd.SubTotal, ",
         "invohd.Tran_Type, invohd.Invo_Date, invohd.Sale_ID", "From invohd , Salesman ",
         "Where (invohd .Sale_ID = salesman.Sale_ID ) and ( invohd.Tran_Type <> 'BEGBAL' )",
         "Order By invohd.Sale_ID"},
        TSpliceOrder::CriteriaFirst},
       true,
       "Sale_ID",
       {{"SalesRep", "Sales Rep.", "SALE_NAME", 220}, {"SalesRepNo", "Sales Rep. No.", "Sale_No", 110}},
       1,
       TClassifier::Sales},
      {"PAVendorSummary",
       "Purchase Analysis - By Vendor Summary",
       "qrpLblFormPAVendorSummary",
       {"dbqryRecehd",
        {"Select Recehd.Vend_Name, Recehd.SubTotal, Recehd.Tran_Type, Recehd.Vend_ID, ",
         "Recehd.Rece_Date,Vendor.Vend_No", "From Recehd , Vendor",
         "Where (Recehd.Vend_ID = Vendor.Vend_ID ) and ( Recehd.Tran_Type <> 'BEGBAL' ) and ( "
         "Recehd.Tran_Type <> 'AP EXPENSE' )",
         "Order By Recehd.Vend_ID"},
        TSpliceOrder::CriteriaFirst},
       false,
       "Vend_ID",
       {{"Vendor", "Vendor", "Vend_Name", 220}, {"VendorNo", "Vendor No.", "Vend_No", 110}},
       1,
       TClassifier::Purchase},
  };
  return defs;
}

// A key of the two-level analyses, such as SACustomerDetail, is not in this list and so ends in
// the exception.
const TSummaryReportDef& ufSummaryReportDef(std::string_view Key) {
  return ufFindReportDef(ufSummaryReportDefs(), Key, "summary report");
}

}  // namespace norvik
