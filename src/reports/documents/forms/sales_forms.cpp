/*
 * Describes the sales order, the quotation and the delivery order for the shared document form.
 * The sales order and the delivery order start from a copy of the invoice definition and overwrite
 * what differs, so a change to the invoice reaches both wherever they set nothing of their own;
 * the quotation is filled from an empty definition. The base constructor creates the controls from
 * the definition, and the constructors here then find some of them by name and attach print
 * handlers. Those handlers run while printing and read the current records, the program settings
 * or a name saved at the start of the document.
 */
#include "reports/documents/forms/sales_forms.h"

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/report_builders.h"
#include "reports/documents/forms/document_defs.h"
#include "reports/documents/forms/invoice_form.h"

namespace norvik {

namespace {

// The invoice's sold-to and ship-to blocks read from another header source.
void upUseHeaderSource(TDocumentFormDef& Def, const std::string& Source) {
  // Def is changed in place. The two name sources and the master of the lines are set outright,
  // whatever they held before.
  Def.BillTo.NameSource = Source;
  Def.ShipTo.NameSource = Source;
  Def.Lines.MasterSource = Source;
  // Lookups that hang on another source, such as the document's lines, keep their master. The loop
  // variable has to be a reference, or the change would be made to a copy and lost.
  for (TDocumentTableDef& lookup : Def.Lookups) {
    if (lookup.MasterSource == "dbsrcInvohd") lookup.MasterSource = Source;
  }
  for (TDocumentStripDef& column : Def.Strip) {
    if (column.Source == "dbsrcInvohd") column.Source = Source;
  }
}

// The ship-to name as the invoice prints it: the ship-to's description when
// the header names one, else the customer's name.
void upShipToName(TDocumentFormRpt& Form) {
  auto* shipToName = dynamic_cast<TQRCustomLabel*>(Form.FindComponent("qrpDBTxtShipToName"));
  // The handler keeps a reference to the form, so the form has to outlive the label's printing. It
  // fetches both tables when it runs and so prints the name for the current header.
  shipToName->OnPrint = [&Form](TComponent*, std::string& Value) {
    TCTable* header = Form.HeaderTable();
    TCTable* shipTo = Form.Table("dbtblShipTo");
    // Both tests are needed: an empty SHIPTO_ID means the header names no ship-to, and Eof catches
    // an id without a matching ship-to record. In either case the customer's name is printed
    // instead.
    const bool named = !header->FieldByName("SHIPTO_ID")->AsString().empty() && !shipTo->Eof();
    Value = (named ? shipTo->FieldByName("SHIPTO_DESC") : header->FieldByName("CUST_NAME"))->AsString();
  };
}

}  // namespace

// ---- Sales order ----------------------------------------------------------------------------------

TDocumentFormDef ufSaleOrderFormDef() {
  // Whatever is not assigned below, such as the captions and address fields of the party blocks,
  // stays as the invoice has it.
  TDocumentFormDef def = ufInvoiceFormDef();
  def.Caption = "SaleOrderForm";
  def.Title = "Sales Order";
  def.NumberTitle = "Sales Order No.";
  def.DateField = "SO_DATE";
  def.NumberField = "SO_NO";
  def.Group = "SO";
  // The letterhead is the invoice group's, whatever a sales-order height holds.
  def.LetterHeadGroup = "Invoice";
  def.Paper.Imprint = false;
  def.Header = {"dbtblSohd", "dbsrcSohd", "Sohd.DB", "byCUST_NAME", "", "", ""};
  // Sales orders and quotations share the Sohd table; this type and the quotation's 'PQ' keep them
  // apart.
  def.HeaderFilter = "Tran_Type = 'SO'";
  def.Lines = {"dbtblSodt", "dbsrcSodt", "Sodt.DB", "", "SOHD_ID;SODT_ID", "dbsrcSohd", "SOHD_ID"};
  // The party blocks, lookups and strip copied from the invoice may still name dbsrcInvohd, which
  // this definition no longer creates as its header source. They have to be redirected before the
  // form is built from it.
  upUseHeaderSource(def, "dbsrcSohd");
  // The widths add up to 768: 55 + 55 + 100 + 288 + 45 + 75 + 50 + 100.
  def.Columns = {
      {"qrpDBTxtQtyOrdered", "Order", "QTY", 55, TLineText::Qty},
      {"qrpDBTxtBackOrder", "Back Order", "", 55, TLineText::BackOrder},
      {"qrpDBTxtPartNo", "Items", "PART_NO", 100, TLineText::Plain},
      {"qrpDBTxtPartDesc", "Description", "PART_DESC", 288, TLineText::Plain},
      {"qrpDBTxtUnitMeas", "Unit", "UNIT_MEAS", 45, TLineText::Plain},
      {"qrpDBTxtPriceEach", "Price", "UNIT_PRICE", 75, TLineText::Price},
      {"qrpDBTxtDiscountPct", "% Disc.", "DISC_PCT", 50, TLineText::Percent},
      {"qrpDBTxtAmount", "Amount", "EXT_PRICE", 100, TLineText::Amount},
  };
  // The back order: ordered less shipped less cancelled.
  def.OrderedField = "QTY";
  // With QTY 10, QTY_SHIP 6 and QTY_CANCEL 1, the back order is 3.
  def.ShippedField = "QTY_SHIP";
  def.CancelledField = "QTY_CANCEL";
  def.Totals = ufDocumentTotals("qrpDBTxtSubtotal", "qrpDBTxtTax", "qrpDBTxtTotal", false);
  def.AssemblySetting = "SOPrintAssemblyDetail";
  def.Heights = ufBandHeights(96, 214, 20, 20, 21, 20, 130);
  return def;
}

// The ship-to label exists once the base constructor has run, which is why its handler is attached
// in the body.
TSaleOrderFormRpt::TSaleOrderFormRpt(TComponent* AOwner) : TDocumentFormRpt(AOwner, ufSaleOrderFormDef()) {
  upShipToName(*this);
}

// ---- Quotation ------------------------------------------------------------------------------------

TDocumentFormDef ufQuotationOrderDef() {
  TDocumentFormDef def;
  def.Caption = "QuotationOrder";
  def.Title = "Quotation";
  def.NumberTitle = "Quotation No.";
  def.DateField = "SO_DATE";
  def.NumberField = "SO_NO";
  def.Group = "PQ";
  def.Paper.Imprint = false;
  def.Header = {"dbtblSohd", "dbsrcSohd", "SOHD.DB", "byCUST_NAME", "", "", ""};
  def.HeaderFilter = "Tran_Type = 'PQ'";
  def.Lines = {"dbtblSodt", "dbsrcSodt", "SODT.DB", "", "SOHD_ID", "dbsrcSohd", "SOHD_ID"};
  def.Lookups = {
      {"dbtblSalesman", "dbsrcSalesman", "SALESMAN.DB", "", "SALE_ID", "dbsrcSohd", "SALE_ID"},
      {"dbtblCustomer", "dbsrcCustomer", "CUSTOMER.DB", "", "CUST_ID", "dbsrcSohd", "CUST_ID"},
  };
  def.BillTo.Caption = "Bill To";
  def.BillTo.CaptionName = "qrpLblBillTo";
  def.BillTo.NameControl = "qrpDBTxtCustName";
  def.BillTo.NameSource = "dbsrcSohd";
  def.BillTo.NameField = "CUST_NAME";
  def.BillTo.LineControls = {"qrpDBTxtBillAddr1", "qrpDBTxtBillAddr2", "qrpDBTxtBillAddr3", "qrpDBTxtBillAddr4"};
  def.BillTo.LineFields = {"BILL_ADD1", "BILL_ADD2", "BILL_ADD3", "BILL_ADD4"};
  def.Strip = {
      {"qrpDBTxtSaleName", "Sales Rep", "dbsrcSalesman", "SALE_NAME", 192},
      {"qrpDBTxtTerm", "Terms", "dbsrcSohd", "TERM", 192},
      {"qrpDBTxtValidity", "Validity", "dbsrcSohd", "VALIDITY", 192},
      {"qrpDBTxtShipVia", "Ship Via", "dbsrcSohd", "SHIP_VIA", 192},
  };
  // The widths add up to 768, the same as the strip's four columns of 192. The price column is 5
  // narrower than on the memos and the quantity is 50 wide, which leaves 248 for the description.
  def.Columns = {
      {"qrpDBTxtPartNo", "Items", "PART_NO", 100, TLineText::Plain},
      {"qrpDBTxtPartDesc", "Description", "PART_DESC", 248, TLineText::Plain},
      {"qrpDBTxtPartSpec", "Spec.", "PART_SPEC", 100, TLineText::Plain},
      {"qrpDBTxtQty", "Qty", "QTY", 50, TLineText::QtyBlankZero},
      {"qrpDBTxtUnitMeas", "Unit", "UNIT_MEAS", 45, TLineText::Plain},
      {"qrpDBTxtUnitPrice", "Price", "UNIT_PRICE", 75, TLineText::Price},
      {"qrpDBTxtDiscountPct", "% Disc.", "DISC_PCT", 50, TLineText::Percent},
      {"qrpDBTxtAmount", "Amount", "EXT_PRICE", 100, TLineText::Amount},
  };
  def.Totals = ufDocumentTotals("qrpDBCalcSubtotal", "qrpDBCalcTax", "qrpDBCalcTotal", true);
  def.AmountInWords = false;
  def.TaxWord = "Tax";
  def.SignatureCaption = "Sales Rep.:";
  def.PageCaption = "Page";
  def.PageNoName = "qrpDBTxtPageNo";
  def.LineBandName = "qrpSubDetail";
  def.Heights = ufBandHeights(96, 220, 20, 20, 20, 19, 164);
  return def;
}

TQuotationOrderRpt::TQuotationOrderRpt(TComponent* AOwner) : TDocumentFormRpt(AOwner, ufQuotationOrderDef()) {
  // Has to match BillTo.CaptionName in ufQuotationOrderDef, because the label is found by that
  // name and used directly.
  auto* billTo = dynamic_cast<TQRCustomLabel*>(FindComponent("qrpLblBillTo"));
  billTo->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblBillToPrint(Sender, Value); };
}

void TQuotationOrderRpt::qrpLblBillToPrint(TComponent* /*Sender*/, std::string& Value) { Value += " : "; }

// ---- Delivery order -------------------------------------------------------------------------------

TDocumentFormDef ufDeliveryOrderFormDef() {
  // Header, lines, filter and number fields stay the invoice's, so a packing list is printed from
  // the invoice records themselves.
  TDocumentFormDef def = ufInvoiceFormDef();
  def.Caption = "DeliveryOrderForm";
  def.Title = "Packing List";
  // Remarks of the delivery orders, paper and letterhead of the invoices.
  def.Group = "DO";
  def.PaperGroup = "Invoice";
  def.Paper.Imprint = false;
  def.Paper.LetterHeadSeparator = "";
  // No component table: delivery orders list no assemblies.
  def.Lookups.resize(3);
  // These go together with the lookup cut off above. That cut is by position: the first three
  // lookups of the invoice definition are kept, so they have to include dbsrcSalesman, which the
  // strip reads, and dbtblShipTo, which upShipToName asks for.
  def.AssemblySetting.clear();
  def.AssemblyTable.clear();
  def.Strip = {
      {"qrpDBTxtSaleName", "Sales Rep", "dbsrcSalesman", "SALE_NAME", 154},
      {"qrpDBTxtTerm", "Terms", "dbsrcInvohd", "TERM", 154},
      {"qrpDBTxtShipVia", "Ship Via", "dbsrcInvohd", "SHIP_VIA", 154},
      {"qrpDBTxtPoNo", "PO No.", "dbsrcInvohd", "PO_NO", 153},
      {"qrpDBTxtDueDate", "Due Date", "dbsrcInvohd", "DUE_DATE", 153},
  };
  // On invoice lines QTY is the shipped quantity and QTY_ORDER the ordered one, whereas on sales
  // order lines QTY is what was ordered. Without price and amount the description can take 303 of
  // the 768.
  def.Columns = {
      {"qrpDBTxtPartNo", "Items", "PART_NO", 100, TLineText::Plain},
      {"qrpDBTxtPartDesc", "Description", "PART_DESC", 303, TLineText::Plain},
      {"qrpDBTxtPartSpec", "Spec.", "PART_SPEC", 120, TLineText::Plain},
      {"qrpDBTxtQty", "Order", "QTY_ORDER", 65, TLineText::Qty},
      {"qrpDBTxtShipped", "Shipped", "QTY", 65, TLineText::Qty},
      {"qrpDBTxtBackOrder", "B.O.", "", 60, TLineText::BackOrder},
      {"qrpDBTxtUnitMeas", "Unit", "UNIT_MEAS", 55, TLineText::Plain},
  };
  // WordsTotal names one of the totals, so it is emptied along with them.
  def.Totals.clear();
  def.WordsTotal.clear();
  def.AmountInWords = false;
  def.Heights = ufBandHeights(96, 208, 20, 20, 20, 20, 157);
  return def;
}

TDeliveryOrderFormRpt::TDeliveryOrderFormRpt(TComponent* AOwner) : TDocumentFormRpt(AOwner, ufDeliveryOrderFormDef()) {
  upShipToName(*this);
  // Signed by the customer at the left and the company at the right; the
  // names above the captions stay hidden.
  const int width = BodyWidth();
  TQRBand* band = qrpPageFooter;
  // The control has no data source; its text comes from the handler attached below. SetBounds then
  // fixes the full 300 by 15 box, which the creating call does not take.
  auto* customer = AddDBText(this, band, "qrpDBTxtCustomerSfx1", nullptr, "", 0, 80);
  customer->SetBounds(0, 80, 300, 15);
  customer->SetVisible(false);
  customer->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpDBTxtCustomerSfx1Print(Sender, Value); };
  // The right block starts 300 before the body's right edge, at 468 when the body is 768 wide.
  auto* company = AddLabel(this, band, "qrpLblCompanyNameUnder", "", width - 300, 80);
  company->SetBounds(width - 300, 80, 300, 15);
  company->SetVisible(false);
  company->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblCompanyNameUnderPrint(Sender, Value); };
  // The rules lie at 118, between the name boxes that end at 95 and the captions that start at
  // 122.
  AddShape(this, band, "qrpHrzCustomerSign", qrsHorLine, 0, 118, 300, 1);
  AddShape(this, band, "qrpHrzCompanySign", qrsHorLine, width - 300, 118, 300, 1);
  auto* stamp = AddLabel(this, band, "qrpLblSignStamp", ufTranslateText("Signature & Company Stamp"), 0, 122);
  stamp->SetBounds(0, 122, 300, 15);
  auto* authorized = AddLabel(this, band, "qrpLblAuthorized", ufTranslateText("Authorized Signature"), width - 300, 122);
  authorized->SetBounds(width - 300, 122, 300, 15);
  // The company name label made by the base constructor shares the handler of the hidden footer
  // label, so both take the name from the program settings at print time.
  auto* companyName = dynamic_cast<TQRCustomLabel*>(FindComponent("qrpLblCompanyName"));
  companyName->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblCompanyNameUnderPrint(Sender, Value); };
}

// The footer handler reads this copy instead of the table, so the name it gives does not depend on
// where the header's cursor stands when the footer prints.
void TDeliveryOrderFormRpt::upStartDocument() { custName_ = HeaderTable()->FieldByName("CUST_NAME")->AsString(); }

void TDeliveryOrderFormRpt::qrpLblCompanyNameUnderPrint(TComponent* /*Sender*/, std::string& Value) {
  Value = ProgramSettings().gCompanyName;
}

void TDeliveryOrderFormRpt::qrpDBTxtCustomerSfx1Print(TComponent* /*Sender*/, std::string& Value) { Value = custName_; }

}  // namespace norvik
