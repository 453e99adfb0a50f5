// The seven customisable document forms as definitions over their standard
// twins: the fields of each band with what they print.

#include "reports/layouts/cmz_forms.h"

#include "platform/core/conversions.h"
#include "reports/documents/forms/invoice_form.h"
#include "reports/documents/forms/purchase_forms.h"
#include "reports/documents/forms/sales_forms.h"

namespace norvik {

namespace {

using T = TCmzText;

// An empty Source leaves the field on the table of its band, header or lines. A named one must be
// a source of the form's Twin, because upAddField looks it up with at(), which throws on an
// unknown name.
TCmzFieldDef Data(const char* Name, const char* Field, int Width = 192, const char* Source = "") {
  return {Name, T::Data, Field, Source, "", Width};
}
// The text is worked out by FieldText while the control prints, not read through a data link.
// Field matters only for the kinds that look at it, here the year, month and day of a date column.
TCmzFieldDef Text(const char* Name, TCmzText Kind, int Width = 96, const char* Field = "") {
  return {Name, Kind, Field, "", "", Width};
}
// The caption is fixed text; neither a field nor a source is involved, so the control prints the
// same on each document.
TCmzFieldDef Label(const char* Name, const char* Caption, int Width = 192) {
  return {Name, T::Label, "", "", Caption, Width};
}
// Index counts from 1, while FieldText reads entry Index - 1 of the group's remarks: Remark(3)
// prints element 2. The index also makes the control name unique.
TCmzFieldDef Remark(int Index) {
  return {"qrpLblRemark" + std::to_string(Index), T::Remark, "", "", "", 360, Index};
}
// Field is a header column whose amount is kept at the document break. The kind also decides the
// place: upBuildBands puts totals in the right footer column, and upAddField aligns them to the
// right.
TCmzFieldDef Total(const char* Name, const char* Field) { return {Name, T::Total, Field, "", "", 120}; }

// Appends four fields numbered 1 to 4 on both sides: "qrpDBTxtBillAddr" with "BILL_ADD" gives
// qrpDBTxtBillAddr1 over BILL_ADD1 up to qrpDBTxtBillAddr4 over BILL_ADD4. upNoteCloseUp finds the
// address controls by these names.
void AddLines(std::vector<TCmzFieldDef>& Fields, const char* Prefix, const char* FieldPrefix) {
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    Fields.push_back({std::string(Prefix) + n, T::Data, std::string(FieldPrefix) + n, "", "", 192});
  }
}

// Remarks print only when the definition names a RemarkGroup; with an empty group FieldText
// returns an empty text for them.
void AddRemarks(std::vector<TCmzFieldDef>& Fields) {
  for (int i = 1; i <= 3; ++i) Fields.push_back(Remark(i));
}

// Subtotal, tax, discount, misc and total, with the currency word and the
// amount in words: the sales documents' footer.
void AddSalesTotals(std::vector<TCmzFieldDef>& Fields) {
  // The two texts go to the left footer column and the amounts to the right one, so their order
  // here counts only within each column.
  Fields.push_back(Text("qrpLblRinggit", T::CurrencyWord, 96));
  // Takes no field: FieldText words the kept "TOTAL" amount, whichever footer it stands in.
  Fields.push_back(Text("qrpLblMoneyString", T::AmountInWords, 420));
  Fields.push_back(Total("qrpDBTxtSubtotal", "SUBTOTAL"));
  Fields.push_back(Total("qrpDBTxtTax", "TAX_TOTAL"));
  Fields.push_back(Total("qrpDBTxtDiscount", "DISC_AMT"));
  Fields.push_back(Total("qrpDBTxtMisc", "CHAR_AMT"));
  Fields.push_back(Total("qrpDBTxtTotal", "TOTAL"));
}

// These are control names, not column names, and must match the names in the footer list. The page
// footer handler skips a name it can't find, so a misspelt one would simply show on each page.
const std::vector<std::string> kSalesLastPage = {"qrpDBTxtSubtotal", "qrpDBTxtTax",   "qrpDBTxtDiscount",
                                                 "qrpDBTxtMisc",     "qrpDBTxtTotal", "qrpLblRinggit",
                                                 "qrpLblMoneyString"};
const std::vector<std::string> kOrderLastPage = {"qrpDBTxtTotal", "qrpDBTxtTax", "qrpDBTxtDiscount",
                                                 "qrpDBTxtSubtotal"};

// The order forms' line band and footer (purchase order and quotation).
void AddOrderLinesAndFooter(TCmzFormDef& Def, const char* RepCaption, TCmzFieldDef Spec) {
  // The order here is the order across the band: upBuildBands starts at 10 and steps by width plus
  // 4. The description of 260 is followed by the quantity at 274 and the unit at 338.
  Def.Lines = {Data("qrpDBTxtDescription", "PART_DESC", 260), Text("qrpDBTxtQty", T::Qty, 60),
               Data("qrpDBTxtUnit", "UNIT_MEAS", 48),         Text("qrpDBTxtPriceEach", T::Price, 72),
               Text("qrpDBTxtAmount", T::Amount, 96),         Data("qrpDBTxtItemCode", "PART_NO", 96),
               Text("qrpDBTxtDiscountPct", T::Percent, 48),   Spec};
  // Rows are counted separately for each column. On the right come discount, total, subtotal, tax
  // and misc in rows 1 to 5; on the left the representative label in row 1 and the remarks in rows
  // 2 to 4.
  Def.Footer = {Total("qrpDBTxtDiscount", "DISC_AMT"), Label("qrpLblSalesRep", RepCaption, 120)};
  AddRemarks(Def.Footer);
  Def.Footer.push_back(Total("qrpDBTxtTotal", "TOTAL"));
  Def.Footer.push_back(Total("qrpDBTxtSubtotal", "SUBTOTAL"));
  Def.Footer.push_back(Total("qrpDBTxtTax", "TAX_TOTAL"));
  Def.Footer.push_back(Total("qrpDBTxtMisc", "CHAR_AMT"));
  Def.LastPageOnly = kOrderLastPage;
}

}  // namespace

// Combines the standard invoice's tables and filter with its own field lists. The criteria key is
// the standard form's, so the stored order and criteria are read under it, while LayoutName
// becomes the caption once they have been read.
TCmzFormDef ufInvoiceCMZFormDef() {
  TCmzFormDef def;
  def.ClassName = "TInvoiceCMZFormRpt";
  def.LayoutName = "InvoiceCMZForm";
  def.CriteriaKey = "InvoiceForm";
  def.Twin = ufInvoiceFormDef();
  def.RemarkGroup = "Invoice";
  def.Header = {Label("qrpLblReportTitle", "INVOICE"), Data("qrpDBTxtInvoiceNo", "INVO_NO"),
                Data("qrpDBTxtDate", "INVO_DATE"), Data("qrpDBTxtCompany", "CUST_NAME")};
  AddLines(def.Header, "qrpDBTxtBillAddr", "BILL_ADD");
  AddLines(def.Header, "qrpDBTxtShipAddr", "SHIP_ADD");
  // These twelve fields follow twelve others, so the 24 split evenly: number, date, customer and
  // both addresses run down the left column and this block down the right. Adding a field before
  // them shifts the split.
  def.Header.insert(def.Header.end(),
                    {Data("qrpDBTxtSaleRep", "SALE_NAME", 192, "dbsrcSalesman"), Data("qrpDBTxtTerms", "TERM"),
                     Data("qrpDBTxtShipVia", "SHIP_VIA"), Data("qrpDBTxtPONumber", "PO_NO"),
                     Data("qrpDBTxtResaleNo", "RESALE_NO"), Text("qrpDBTxtPageNo", T::PageNo),
                     Data("qrpDBTxtPhone", "CUST_PHON1", 192, "dbsrcCustomer"),
                     Text("qrpDBTxtShipToName", T::ShipToName, 192), Data("qrpDBTxtExpectDate", "EXPECT_DATE"),
                     Data("qrpDbTxtFOB", "FOB"), Data("qrpDBTxtPhone2", "CUST_PHON2", 192, "dbsrcCustomer"),
                     Data("qrpDBTxtContact2", "CUST_CONT2", 192, "dbsrcCustomer")});
  // Ordered, shipped and back order go through the column names in the Twin instead of fixed ones,
  // so they follow whatever the standard invoice uses.
  def.Lines = {Data("qrpDBTxtItemCode", "PART_NO", 96),     Data("qrpDBTxtDescription", "PART_DESC", 230),
               Text("qrpDBTxtPriceEach", T::Price, 72),     Text("qrpDBTxtDiscountPct", T::Percent, 48),
               Text("qrpDBTxtAmount", T::Amount, 96),       Data("qrpDBTxtUnit", "UNIT_MEAS", 48),
               Text("qrpDBTxtQtyOrdered", T::Ordered, 60),  Text("qrpDBTxtShipped", T::Shipped, 60),
               Text("qrpDBTxtBackOrder", T::BackOrder, 60), Data("qrpDBTxtByVendPartNo", "VEND_PART", 96,
                                                                 "dbsrcInventory")};
  // Remarks come first and take left rows 1 to 3, which puts the currency word in row 4 and the
  // amount in words in row 5.
  AddRemarks(def.Footer);
  AddSalesTotals(def.Footer);
  // Neither name is in kSalesLastPage, so the page footer handler leaves their visibility alone.
  // They make seven amounts on the right, which sets the band height to 16 * (7 + 2) = 144.
  def.Footer.push_back(Total("qrpDBTxtTaxable", "TAX_ABLE"));
  def.Footer.push_back(Total("qrpDBTxtNonTaxable", "TAX_EXEMPT"));
  def.LastPageOnly = kSalesLastPage;
  return def;
}

// Sets no RemarkGroup and adds no remark fields, so the left footer column holds just the currency
// word and the amount in words.
TCmzFormDef ufCreditMemoCMZFormDef() {
  TCmzFormDef def;
  def.ClassName = "TCreditMemoCMZFormRpt";
  def.LayoutName = "CreditMemoCMZForm";
  def.CriteriaKey = "CreditMemoForm";
  def.Twin = ufCreditMemoFormDef();
  def.Header = {Label("qrpLblReportTitle", "Credit Memo"), Data("qrpDBTxtInvoiceNo", "INVO_NO"),
                Data("qrpDBTxtDate", "INVO_DATE"), Data("qrpDBTxtCompany", "CUST_NAME")};
  AddLines(def.Header, "qrpDBTxtBillAddr", "BILL_ADD");
  // With these five the header has 13 fields. The row count is rounded up to 7, so the left column
  // takes seven and the right one six.
  def.Header.insert(def.Header.end(),
                    {Data("qrpDBTxtSaleRep", "SALE_NAME", 192, "dbsrcSalesman"), Data("qrpDBTxtShipVia", "SHIP_VIA"),
                     Data("qrpDBTxtTerms", "TERM"), Data("qrpDBTxtPONumber", "PO_NO"),
                     Text("qrpDBTxtPageNo", T::PageNo)});
  // The quantity is the line's own QTY, without the ordered, shipped and back order columns of the
  // invoice.
  def.Lines = {Text("qrpDBTxtQty", T::Qty, 60),           Data("qrpDBTxtItemCode", "PART_NO", 96),
               Data("qrpDBTxtDescription", "PART_DESC", 230), Text("qrpDBTxtPriceEach", T::Price, 72),
               Text("qrpDBTxtDiscountPct", T::Percent, 48), Text("qrpDBTxtAmount", T::Amount, 96),
               Data("qrpDBTxtUnit", "UNIT_MEAS", 48),      Data("qrpDBTxtSpec", "PART_SPEC", 96)};
  AddSalesTotals(def.Footer);
  def.LastPageOnly = kSalesLastPage;
  return def;
}

// A document without amounts: there is no price in the lines and no total in the footer, and
// LastPageOnly is left unset.
TCmzFormDef ufDeliveryOrderCMZFormDef() {
  TCmzFormDef def;
  def.ClassName = "TDeliveryOrderCMZFormRpt";
  def.LayoutName = "DeliveryOrderCMZForm";
  def.CriteriaKey = "DeliveryOrderForm";
  def.Twin = ufDeliveryOrderFormDef();
  def.RemarkGroup = "DO";
  def.Header = {Label("qrpLblReportTitle", "Packing List"), Data("qrpDBTxtInvoiceNo", "INVO_NO"),
                Data("qrpDBTxtDate", "INVO_DATE"), Data("qrpDBTxtCompany", "CUST_NAME")};
  AddLines(def.Header, "qrpDBTxtBillAddr", "BILL_ADD");
  AddLines(def.Header, "qrpDBTxtShipAddr", "SHIP_ADD");
  def.Header.insert(def.Header.end(),
                    {Data("qrpDBTxtResaleNo", "DUE_DATE"), Data("qrpDBTxtPONumber", "PO_NO"),
                     Data("qrpDBTxtShipVia", "SHIP_VIA"), Data("qrpDBTxtTerms", "TERM"),
                     Data("qrpDBTxtSaleRep", "SALE_NAME", 192, "dbsrcSalesman"), Text("qrpDBTxtPageNo", T::PageNo),
                     Data("qrpDBTxtPhone", "CUST_PHON1", 192, "dbsrcCustomer"),
                     Text("qrpDBTxtShipToName", T::ShipToName, 192)});
  // The control qrpDBTxtQty prints the ordered quantity here, through the Twin's OrderedField; on
  // the credit memo the same name prints QTY. Look at the kind, not at the name, before moving
  // fields between forms.
  def.Lines = {Text("qrpDBTxtQty", T::Ordered, 60),     Data("qrpDBTxtItemCode", "PART_NO", 96),
               Data("qrpDBTxtDescription", "PART_DESC", 230), Data("qrpDBTxtUnit", "UNIT_MEAS", 48),
               Data("qrpDBTxtSpec", "PART_SPEC", 96),   Text("qrpDBTxtShipped", T::Shipped, 60),
               Text("qrpDBTxtBackOrder", T::BackOrder, 60)};
  AddRemarks(def.Footer);
  // The customer name is a kept text, not a data field: it is copied at the document break, so a
  // footer printed by the next break still names the customer of the finished document.
  def.Footer.insert(def.Footer.end(),
                    {Label("qrpLblCompanyNameUnder", "", 240), Text("qrpDBTxtCustomerSfx1", T::CustomerName, 240),
                     Label("qrpLblStamp", "Signature & Company Stamp", 240),
                     Label("qrpLblSignature", "Authorized Signature", 240)});
  return def;
}

// Shares its lines and footer with the quotation through AddOrderLinesAndFooter; only the
// representative's caption and the last line column differ between the two calls.
TCmzFormDef ufPurchaseOrderCMZDef() {
  TCmzFormDef def;
  def.ClassName = "TPurchaseOrderCMZRpt";
  def.LayoutName = "PurchaseOrderCMZ";
  def.CriteriaKey = "PurchaseOrder";
  def.Twin = ufPurchaseOrderDef();
  def.RemarkGroup = "PO";
  def.Header = {Label("qrpLblReportTitle", "Purchase Order"), Text("qrpDBTxtPageNo", T::PageNo),
                Data("qrpDBTxtInvoiceNo", "PO_NO"), Data("qrpDBTxtDate", "PO_DATE"),
                Data("qrpDBTxtVendName", "VEND_NAME")};
  AddLines(def.Header, "qrpDBTxtBillAddr", "VEND_ADD");
  // The purchase representative comes from the same SALE_NAME lookup that the sales forms use.
  def.Header.insert(def.Header.end(),
                    {Data("qrpDBTxtExpectDate", "EXPECT_DATE"), Data("qrpDBTxtShipVia", "SHIP_VIA"),
                     Data("qrpDBTxtTerms", "TERM"), Data("qrpDBTxtPurchaseRep", "SALE_NAME", 192, "dbsrcSalesman")});
  // On the purchase order the column beside the description shows the
  // vendor's part number for the item.
  AddOrderLinesAndFooter(def, "Purchase Rep:", Data("qrpDBTxtSpec", "VEND_PART", 96, "dbsrcInventory"));
  return def;
}

TCmzFormDef ufQuotationOrderCMZDef() {
  TCmzFormDef def;
  def.ClassName = "TQuotationOrderCMZRpt";
  def.LayoutName = "QuotationOrderCMZ";
  def.CriteriaKey = "QuotationOrder";
  def.Twin = ufQuotationOrderDef();
  def.RemarkGroup = "PQ";
  // Only the component's name changes. The form reaches the band through its own pointer, so its
  // line handlers work the same under either name.
  def.LineBand = "qrpSubDetail";
  def.Header = {Label("qrpLblReportTitle", "Quotation"), Text("qrpDBTxtPageNo", T::PageNo),
                Data("qrpDBTxtInvoiceNo", "SO_NO"), Data("qrpDBTxtDate", "SO_DATE"),
                Data("qrpDBTxtCustName", "CUST_NAME")};
  AddLines(def.Header, "qrpDBTxtBillAddr", "BILL_ADD");
  def.Header.insert(def.Header.end(),
                    {Data("qrpDBTxtShipVia", "SHIP_VIA"), Data("qrpDBTxtPurchaseRep", "SALE_NAME", 192, "dbsrcSalesman"),
                     Data("qrpDBTxtTerms", "TERM"), Data("qrpDBTxtValidity", "VALIDITY")});
  // Unlike the purchase order's last column, this one has no source of its own and so reads
  // PART_SPEC from the quotation line.
  AddOrderLinesAndFooter(def, "Sales Rep.:", Data("qrpDBTxtSpec", "PART_SPEC", 96));
  return def;
}

TCmzFormDef ufSaleOrderCMZFormDef() {
  TCmzFormDef def;
  def.ClassName = "TSaleOrderCMZFormRpt";
  def.LayoutName = "SaleOrderCMZForm";
  // Read under the standard key like its siblings, so a run by name keeps
  // the user's criteria of the sales order form.
  def.CriteriaKey = "SaleOrderForm";
  def.Twin = ufSaleOrderFormDef();
  def.RemarkGroup = "SO";
  // The word "Page " is a separate label in this header, so no prefix is passed on when qrpLblNo
  // prints its page text.
  def.PagePrefix = "";
  // Needs qrpDBTxtBillAddr1 to 4, qrpDBTxtShipAddr1 to 4 and qrpDBTxtPhone in the header.
  // upNoteCloseUp uses the nine controls without a null check, so renaming or dropping one breaks
  // the form's creation.
  def.CloseUpAddresses = true;
  // The last page shows the footer amounts whatever their layout rows say about visibility;
  // earlier pages hide them.
  def.LastPageByLayout = false;
  // The bill-to block with the phone below it down the left, the ship-to block down the right.
  def.Header = {Label("qrpLblReportTitle", "Sales Order"), Data("qrpDBTxtSONo", "SO_NO"),
                Data("qrpDBTxtDate", "SO_DATE"), Data("qrpDBTxtCompany", "CUST_NAME")};
  AddLines(def.Header, "qrpDBTxtBillAddr", "BILL_ADD");
  // The order carries the layout: 21 fields give 11 rows, so the left column ends with the terms
  // and the right one starts with the "Page " label. The phone must follow the fourth bill-to line
  // directly to stand below it.
  def.Header.insert(def.Header.end(),
                    {Data("qrpDBTxtPhone", "CUST_PHON1", 192, "dbsrcCustomer"),
                     Data("qrpDBTxtSaleRep", "SALE_NAME", 192, "dbsrcSalesman"), Data("qrpDBTxtTerms", "TERM"),
                     Label("qrpLblPageNo", "Page ", 48), Text("qrpLblNo", T::PageNo, 48),
                     Text("qrpDBTxtShipToName", T::ShipToName, 192)});
  AddLines(def.Header, "qrpDBTxtShipAddr", "SHIP_ADD");
  def.Header.insert(def.Header.end(), {Data("qrpDBTxtShipVia", "SHIP_VIA"), Data("qrpDBTxtPONumber", "PO_NO"),
                                       Data("qrpDBTxtResaleNo", "RESALE_NO")});
  // There is no shipped column, yet the back order still subtracts the Twin's shipped quantity
  // from the ordered one.
  def.Lines = {Text("qrpDBTxtPriceEach", T::Price, 72),    Text("qrpDBTxtDiscountPct", T::Percent, 48),
               Text("qrpDBTxtAmount", T::Amount, 96),      Data("qrpDBTxtUnit", "UNIT_MEAS", 48),
               Data("qrpDBTxtDescription", "PART_DESC", 230), Data("qrpDBTxtItemCode", "PART_NO", 96),
               Text("qrpDBTxtQtyOrdered", T::Ordered, 60), Text("qrpDBTxtBackOrder", T::BackOrder, 60)};
  AddRemarks(def.Footer);
  AddSalesTotals(def.Footer);
  def.LastPageOnly = kSalesLastPage;
  return def;
}

// Has no standard form to copy, so the Twin's tables, links and filter are written out here. No
// CriteriaKey is given; with an empty key the constructor uses LayoutName for the base form and
// reads no stored order or criteria.
TCmzFormDef ufIRSInvoiceCMZFormDef() {
  TCmzFormDef def;
  def.ClassName = "TIRSInvoiceCMZFormRpt";
  def.LayoutName = "IRSInvoiceCMZForm";
  def.Twin.Header = {"dbtblInvohd", "dbsrcInvohd", "Invohd.DB", "byCUST_NAME", "", "", ""};
  // Limits the header table to invoices. Without stored criteria to join, this is the whole
  // filter.
  def.Twin.HeaderFilter = "Tran_Type = 'INVOICE'";
  // The lines follow the header through INVOHD_ID. The source named here must be the header's own
  // source name, since the links are looked up by name after the tables are made.
  def.Twin.Lines = {"dbtblInvodt", "dbsrcInvodt", "invodt.DB", "", "INVOHD_ID", "dbsrcInvohd", "INVOHD_ID"};
  def.Twin.Lookups = {{"dbtblCustomer", "dbsrcCustomer", "CUSTOMER.DB", "", "CUST_ID", "dbsrcInvohd", "CUST_ID"},
                      {"dbtblSalesman", "dbsrcSalesman", "SALESMAN.DB", "", "SALE_ID", "dbsrcInvohd", "SALE_ID"}};
  def.LineBand = "qrpSubDetail";
  // The date is split over three controls that read the same INVO_DATE. The parts print without
  // leading zeros, so 5 March 2024 gives "2024", "3" and "5"; an empty date leaves them blank.
  def.Header = {Data("qrpDBTxtInvoiceNo", "INVO_NO"), Data("qrpDBTxtCustName", "CUST_NAME"),
                Data("qrpDBTxtBillAddress", "BILL_ADD1"), Data("qrpDBTxtInspNo", "INSPECT_NO"),
                Data("qrpDBTxtIRSNo", "IRS_NO"), Data("qrpdbtxtBuyerTaxNo", "TAX_NO", 192, "dbsrcCustomer"),
                Text("qrplblYear", T::Year, 48, "INVO_DATE"), Text("qrplblMonth", T::Month, 48, "INVO_DATE"),
                Text("qrplblDay", T::Day, 48, "INVO_DATE")};
  def.Lines = {Data("qrpDBTxtDescription", "PART_DESC", 260), Text("qrpDBTxtQty", T::Qty, 60),
               Text("qrpDBTxtPriceEach", T::Price, 72), Text("qrpDBTxtAmount", T::Amount, 96),
               Data("qrpDBTxtItemCode", "PART_NO", 96)};
  // "TOTAL" is kept for the amount in words as well as for its own control. The text takes left
  // row 1 although it stands between amounts, because the columns count their rows apart.
  def.Footer = {Total("qrpDBTxtSubtotal", "SUBTOTAL"), Total("qrpDBTxtTax", "TAX_TOTAL"),
                Total("qrpDBTxtTotal", "TOTAL"), Text("qrplblMoneyString", T::AmountInWords, 420),
                Total("qrpdbtxtTaxable", "TAX_ABLE"), Total("qrpdbtxtZeroTax", "ZERO_TAX"),
                Total("qrpdbtxtExempt", "TAX_EXEMPT")};
  // The three tax breakdown amounts and the amount in words are left out, so the page footer
  // handler does not touch them.
  def.LastPageOnly = {"qrpDBTxtTotal", "qrpDBTxtTax", "qrpDBTxtSubtotal"};
  def.LastPageByLayout = false;
  return def;
}

// Builds the definitions afresh on each call, so a caller may change or move from the returned
// list without affecting a later one.
std::vector<TCmzFormDef> ufCmzFormDefs() {
  return {ufInvoiceCMZFormDef(),   ufCreditMemoCMZFormDef(), ufDeliveryOrderCMZFormDef(),
          ufPurchaseOrderCMZDef(), ufQuotationOrderCMZDef(), ufSaleOrderCMZFormDef(),
          ufIRSInvoiceCMZFormDef()};
}

// Matches without regard to case and returns nullptr for an unknown layout name. The matching
// definition is moved out of the temporary list, which is fine because the function returns at
// once. The new form is given Owner.
TDocumentCMZFormRpt* ufCreateCmzForm(const std::string& LayoutName, TComponent* Owner) {
  for (TCmzFormDef& def : ufCmzFormDefs()) {
    if (SameText(def.LayoutName, LayoutName)) return new TDocumentCMZFormRpt(Owner, std::move(def));
  }
  return nullptr;
}

}  // namespace norvik
