/*
 * Builds the definition tables of the sales analyses by rep and by region. SalesRepRegion fills a
 * two-level definition, while Listing and ByItem set what their kind of report shares and
 * MakeCrossDefs supplies the rest. The designed Order By of each query starts with the report's
 * outer field, which brings the rows of a group together. Both tables are built on first use and
 * then only read.
 */
#include "reports/analysis/cross_reports.h"

#include <stdexcept>

#include "reports/analysis/two_level_reports.h"

namespace norvik {

namespace {

TTwoLevelReportDef SalesRepRegion() {
  TTwoLevelReportDef def;
  def.Key = "SASalesRepRegion";
  def.Title = "Sales Analysis - By Sales Rep & Region";
  def.TitleLabel = "qrpLblReportTitle";
  def.CentredPeriod = true;
  def.Query = {"dbqryInvohd",
               {"Select salesman.Sale_No, salesman.Sale_Name, salesman.Sale_ID,",
                "invohd.SubTotal, invohd.Tran_Type, invohd.Region, invohd.Invo_Date", "From invohd , Salesman ",
                "Where (invohd .Sale_ID = salesman.Sale_ID ) and ( invohd.Tran_Type <> 'BEGBAL' )",
                "Order By salesman.Sale_ID , invohd.Region"},
               TSpliceOrder::OrderFirst};
  // Groups go by Sale_ID although the header prints Sale_No and Sale_Name. The outer and inner
  // fields follow the same sequence as the query's Order By.
  def.OuterField = "Sale_ID";
  def.InnerField = "Region";
  def.OuterKeys = {{"SalesRepNo", "Sales Rep No.", "Sale_No", 200}, {"SalesRep", "Sales Rep  ", "Sale_Name", 368}};
  // The word is Area although the field is Region. Control names come from the word, and the
  // subtotal cell and the total label below share that stem.
  def.LineKeys = {{"Area", "Region", "Region", 288}};
  def.Figures = {{"Invoice", "Invoice", TFigure::AmountSold},
                 {"CM", "Credit Memo", TFigure::AmountReturned},
                 {"Total1", "Total", TFigure::SignedTotal}};
  def.FigureWidth = 160;
  def.SubtotalKeyName = "qrpDBTxtAreaSfx";
  def.SubtotalKeyField = "Sale_No";
  // With 0 blanks a rep number 12 is framed as "<<12>>".
  def.MarkBlanks = 0;
  def.TotalLabel = "qrpLblAreaSfx";
  def.AmountField = "SubTotal";
  // The query selects no quantity, so the definition must not name a field for one.
  def.QtyField.clear();
  return def;
}

// Sets what both listings share: the bands, the mark cell and the names of the running sums.
// InnerField and LineAmount stay empty, since each document prints on its own line and needs no
// sum there. TypeColumn and MarkColumn are indexes into LineKeys counted from 0, so they must
// change when a column is put in front of theirs.
TCrossReportDef Listing(std::string Key, std::string Title, TReportQueryDef Query, std::string OuterField,
                        std::vector<TKeyColumn> OuterKeys, std::vector<TKeyColumn> LineKeys, int TypeColumn,
                        std::string AmountField, std::string MarkField, int MarkColumn, int MarkBlanks) {
  TCrossReportDef def;
  def.Key = std::move(Key);
  def.Title = std::move(Title);
  def.Query = std::move(Query);
  def.Kind = TCrossKind::Listing;
  def.OuterField = std::move(OuterField);
  def.OuterKeys = std::move(OuterKeys);
  def.LineKeys = std::move(LineKeys);
  def.TypeColumn = TypeColumn;
  def.AmountField = std::move(AmountField);
  def.MarkName = "qrpDBTxtInvoiceNoSfx";
  def.MarkField = std::move(MarkField);
  def.MarkColumn = MarkColumn;
  def.MarkBlanks = MarkBlanks;
  def.LineBand = "qrpDetail";
  def.SubtotalBand = "qrpGroupFooter";
  def.SubtotalAmount = "qrpDBCalcAmount";
  def.TotalAmount = "qrpDBCalcAmountSfx";
  return def;
}

// Rows of one Part_No under the same outer key make one line. The two bands and the three sum
// names are left empty because the reports of this kind place them differently; the caller must
// set all five on the returned definition.
TCrossReportDef ByItem(std::string Key, std::string Title, TReportQueryDef Query, std::string OuterField,
                       std::vector<TKeyColumn> OuterKeys, std::string MarkField) {
  TCrossReportDef def;
  def.Key = std::move(Key);
  def.Title = std::move(Title);
  def.Query = std::move(Query);
  def.Kind = TCrossKind::ByItem;
  def.OuterField = std::move(OuterField);
  def.InnerField = "Part_No";
  def.OuterKeys = std::move(OuterKeys);
  def.LineKeys = {{"ItemNo", "Item No.", "Part_No", 140}, {"Description", "Description", "PART_DESC", 228}};
  def.AmountField = "Ext_Price";
  def.MarkName = "qrpDBTxtDescriptionSfx";
  def.MarkField = std::move(MarkField);
  // Index 1 of LineKeys is Description, the column the mark cell is named after.
  def.MarkColumn = 1;
  def.MarkBlanks = 2;
  return def;
}

std::vector<TCrossReportDef> MakeCrossDefs() {
  std::vector<TCrossReportDef> defs;
  // The closing arguments point into the four columns: type column 1 is Type and mark column 2 is
  // Invoice No., with 2 blanks inside the mark. The column widths add up to 768, as they do in the
  // region listing.
  defs.push_back(Listing(
      "SASalesRepCustomer", "Sales Analysis - By Sale Reps & Customer",
      {"dbqryInvohd",
       {"Select invohd.Cust_Name, invohd.Tran_Type, invohd.Subtotal, invohd.Invo_No, ",
        "invohd.Invo_Date, Salesman.Sale_Name, Salesman.Sale_No, Salesman.Sale_ID, invohd.Cust_ID",
        "From Invohd , Salesman ",
        "Where ( invohd.Sale_ID = Salesman.Sale_ID ) and  ( invohd.Tran_Type <> 'BEGBAL' )",
        "Order By Salesman.Sale_ID, invohd.Cust_ID"},
       TSpliceOrder::OrderFirst},
      "Sale_ID", {{"SalesRepNo", "Sales Rep No.", "SALE_NO", 200}, {"SalesRep", "Sales Rep ", "SALE_NAME", 368}},
      {{"Customer", "Customer ", "CUST_NAME", 268},
       {"Type", "Type", "TRAN_TYPE", 160},
       {"InvoiceNo", "Invoice No.", "INVO_NO", 180},
       {"Amount", "Amount", "Subtotal", 160}},
      1, "Subtotal", "Sale_No", 2, 2));
  // The last condition drops rows that have neither a part number nor a quantity. A row with an
  // empty Part_No and Qty 3 stays and is grouped under the empty item number.
  defs.push_back(ByItem(
      "SASalesRepProduct", "Sales Analysis - By Sales Rep & Product",
      {"dbqryInvohd",
       {"Select invodt.Part_No, invodt.Qty, invodt.Ext_Price, invodt.Part_Desc, ",
        "Salesman.Sale_No, Salesman.Sale_ID, Salesman.Sale_Name , invohd.Invo_Date, invohd.Tran_Type ",
        "From invohd , invodt , Salesman ",
        "Where ( invohd.Sale_Id = Salesman.Sale_ID) and ( invohd.Invohd_Id = invodt.Invohd_Id) and ( "
        "invohd.Tran_Type <> 'BEGBAL' ) and ( ( Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) )",
        "Order By Salesman.Sale_ID, invodt.Part_No"},
       TSpliceOrder::OrderFirst},
      "Sale_ID", {{"SalesRepNo", "Sales Rep No.", "Sale_No", 200}, {"SalesRep", "Sales Rep", "Sale_Name", 368}},
      "Sale_No"));
  // back() is the definition just added, so these lines must directly follow its push_back. In
  // this report the item line is qrpGroupFooter and the rep's subtotal qrpGroupFooter1.
  defs.back().LineBand = "qrpGroupFooter";
  defs.back().SubtotalBand = "qrpGroupFooter1";
  defs.back().LineAmount = "qrpDBCalcAmount";
  defs.back().SubtotalAmount = "qrpDBCalcAmountSfx";
  defs.back().TotalAmount = "qrpDBCalcAmountSfx1";
  // The single Region key is 568 wide, the same as the 200 and 368 of the rep reports' two keys.
  // Customer No. comes before Type here, which moves the type column to 2 and the mark column to
  // 3.
  defs.push_back(Listing(
      "SARegionCustomer", "Sales Analysis - By Region & Customer",
      {"dbqryInvohd",
       {"Select invohd.Region, invohd.subtotal, invohd.invo_no, invohd.tran_type, invohd.cust_name, "
        "invohd.Invo_Date, Customer.Cust_No",
        "From Customer , Invohd ", "Where ( invohd.Cust_ID = Customer.Cust_ID ) and ( invohd.tran_type <> 'BEGBAL' )",
        "Order By invohd.Region, invohd.cust_name"},
       TSpliceOrder::OrderFirst},
      "Region", {{"Region", "Region", "Region", 568}},
      {{"Customer", "Customer", "cust_name", 200},
       {"CustomerNo", "Customer No.", "Cust_No", 120},
       {"Type", "Type", "tran_type", 140},
       {"InvoiceNo", "Invoice No.", "invo_no", 148},
       {"Amount", "Amount", "subtotal", 160}},
      2, "subtotal", "Region", 3, 1));
  // The region by item report swaps the footers: the item line is
  // qrpGroupFooter1, the region's subtotal qrpGroupFooter.
  defs.push_back(ByItem(
      "SARegionProduct", "Sales Analysis - By Region & Product",
      {"dbqryInvohd",
       {"Select invohd.Region, invohd.Invo_Date, invodt.Part_No, invodt.Part_Desc, invodt.Qty, ",
        " invodt.Ext_Price, invodt.Tran_Type", "From Invodt , Invohd ",
        "Where  ( invohd.invohd_id = invodt.invohd_id ) and ( invohd.tran_type <> 'BEGBAL' ) and ( ( "
        "Invodt.Part_No <> '' ) or ( Invodt.Qty <> 0 ) )",
        "Order By invohd.Region, invodt.Part_No"},
       TSpliceOrder::OrderFirst},
      "Region", {{"Region", "Region", "Region", 568}}, "Region"));
  // Replaces the default label name, which the other three definitions keep.
  defs.back().CompanyLabel = "qrpLblCompanyName";
  defs.back().LineBand = "qrpGroupFooter1";
  defs.back().SubtotalBand = "qrpGroupFooter";
  // The sum names change places along with the bands: qrpDBCalcAmountSfx1 is the item's sum here
  // but the report total in SASalesRepProduct. Copying the names from one definition to the other
  // would put sums on the wrong lines.
  defs.back().LineAmount = "qrpDBCalcAmountSfx1";
  defs.back().SubtotalAmount = "qrpDBCalcAmount";
  defs.back().TotalAmount = "qrpDBCalcAmountSfx";
  return defs;
}

}  // namespace

// A table of one row, in the same form as the table of detail reports, so both can be searched
// with ufFindReportDef.
const std::vector<TTwoLevelReportDef>& ufSignedCrossReportDefs() {
  static const std::vector<TTwoLevelReportDef> defs = {SalesRepRegion()};
  return defs;
}

const std::vector<TCrossReportDef>& ufCrossReportDefs() {
  static const std::vector<TCrossReportDef> defs = MakeCrossDefs();
  return defs;
}

// Searches only the listings and the by item reports. SASalesRepRegion is in the signed table, so
// asking for it here throws "no cross analysis SASalesRepRegion".
const TCrossReportDef& ufCrossReportDef(std::string_view Key) {
  return ufFindReportDef(ufCrossReportDefs(), Key, "cross analysis");
}

}  // namespace norvik
