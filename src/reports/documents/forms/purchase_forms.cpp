/*
 * Describes the customer credit memo, the vendor debit memo, the receiving and the purchase order
 * as data, and leaves the printing to the shared document form. A definition function fills a
 * TDocumentFormDef and returns it by value, and the matching constructor passes it straight to its
 * base class. Tables, sources and controls refer to one another by name strings, so a renamed
 * source has to change in the header, lines, lookups, strip and columns together. The vendor
 * documents share one class that finishes the party caption while printing and, for two of them,
 * sets the tax rate as a document starts.
 */
#include "reports/documents/forms/purchase_forms.h"

#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/print_controls.h"
#include "reports/documents/forms/document_defs.h"

namespace norvik {

namespace {

// The vendor's name and address lines of the header, under "Vendor".
void upVendorBlock(TDocumentFormDef& Def) {
  Def.BillTo.Caption = "Vendor";
  // TVendorDocumentFormRpt looks this caption up under exactly this name to attach its print
  // handler, so the two strings have to change together.
  Def.BillTo.CaptionName = "qrpLblFrom";
  Def.BillTo.NameControl = "qrpDBTxtVendName";
  // Copied from the header definition, so Def.Header has to be filled before this function is
  // called. ReceiveDef and ufPurchaseOrderDef both call it after they set the header.
  Def.BillTo.NameSource = Def.Header.Source;
  Def.BillTo.NameField = "VEND_NAME";
  Def.BillTo.LineControls = {"qrpDBTxtVendAddr1", "qrpDBTxtVendAddr2", "qrpDBTxtVendAddr3", "qrpDBTxtVendAddr4"};
  Def.BillTo.LineFields = {"VEND_ADD1", "VEND_ADD2", "VEND_ADD3", "VEND_ADD4"};
  Def.CompanyRows = TCompanyRows::FaxOwnRow;
}

// Items, description, part details and quantity, unit, price, discount and amount.
std::vector<TDocumentColumnDef> MemoColumns(TLineText Amount) {
  // The widths add up to 768: 100 + 238 + 100 + 55 + 45 + 80 + 50 + 100. A column that grows has
  // to take its width from another to keep that sum. The order matters too, because
  // ufPurchaseOrderDef changes entries 1 and 2 by position.
  return {
      {"qrpDBTxtPartNo", "Items", "PART_NO", 100, TLineText::Plain},
      {"qrpDBTxtPartDesc", "Description", "PART_DESC", 238, TLineText::Plain},
      {"qrpDBTxtPartSpec", "Spec.", "PART_SPEC", 100, TLineText::Plain},
      {"qrpDBTxtQty", "Qty", "QTY", 55, TLineText::QtyBlankZero},
      {"qrpDBTxtUnitMeas", "Unit", "UNIT_MEAS", 45, TLineText::Plain},
      {"qrpDBTxtPriceEach", "Price", "UNIT_PRICE", 80, TLineText::Price},
      {"qrpDBTxtDiscountPct", "% Disc.", "DISC_PCT", 50, TLineText::Percent},
      {"qrpDBTxtAmount", "Amount", "EXT_PRICE", 100, Amount},
  };
}

// The debit memo and the receiving: RECEHD of one transaction type.
TDocumentFormDef ReceiveDef(const char* Caption, const char* Title, const char* NumberTitle, const char* TranType) {
  TDocumentFormDef def;
  def.Caption = Caption;
  def.Title = Title;
  def.NumberTitle = NumberTitle;
  def.DateField = "RECE_DATE";
  def.NumberField = "RECE_NO";
  def.Group = "Receive";
  def.Header = {"dbtblRecehd", "dbsrcRecehd", "RECEHD.DB", "", "", "", ""};
  // Both document kinds live in RECEHD.DB, and this filter keeps them apart. TranType goes between
  // the quotes unescaped, so it has to be a plain word such as RECEIVE or DEBITMEMO.
  def.HeaderFilter = std::string("Tran_Type = '") + TranType + "'";
  def.Lines = {"dbtblRecedt", "dbsrcRecedt", "RECEDT.DB", "", "RECEHD_ID", "dbsrcRecehd", "RECEHD_ID"};
  // The vendor entry names no master source, while the salesman follows the header by matching its
  // SALE_ID to the header's PURC_ID. The vendor's name and address come from the header record,
  // not from this lookup.
  def.Lookups = {
      {"dbtblVendor", "dbsrcVendor", "VENDOR.DB", "VEND_ID", "", "", ""},
      {"dbtblSalesman", "dbsrcSalesman", "SALESMAN.DB", "", "SALE_ID", "dbsrcRecehd", "PURC_ID"},
  };
  upVendorBlock(def);
  // Five columns share the 768 of the body: three of 154 and two of 153 give 462 + 306.
  def.Strip = {
      {"qrpDBTxtSaleName", "Purchase Rep", "dbsrcSalesman", "SALE_NAME", 154},
      {"qrpDBTxtShipVia", "Ship Via", "dbsrcRecehd", "SHIP_VIA", 154},
      {"qrpDBTxtTerm", "Terms", "dbsrcRecehd", "TERM", 154},
      {"qrpDBTxtPoNo", "PO No.", "dbsrcRecehd", "PO_NO", 153},
      {"qrpDBTxtDueDate", "Due Date", "dbsrcRecehd", "DUE_DATE", 153},
  };
  def.Columns = MemoColumns(TLineText::AmountWithZero);
  def.Totals = ufDocumentTotals("qrpDBTxtSubTotal", "qrpDBTxtTax", "qrpDBTxtTotal", false);
  def.AmountInWords = false;
  def.Remarks = false;
  def.MiscCaptionFromHeader = false;
  // "Preprint" hides the company block; any other value prints it.
  def.Paper.PreprintOrOther = true;
  def.Paper.Imprint = false;
  def.Paper.FixedSeparator = " : ";
  def.PageNoName = "qrpLblPageNo1";
  return def;
}

}  // namespace

// ---- Credit memo ----------------------------------------------------------------------------------

TDocumentFormDef ufCreditMemoFormDef() {
  TDocumentFormDef def;
  def.Caption = "CreditMemoForm";
  def.Title = "Credit Memo";
  def.NumberTitle = "Credit Memo No.";
  def.DateField = "INVO_DATE";
  def.NumberField = "INVO_NO";
  def.Group = "Invoice";
  def.Header = {"dbtblInvohd", "dbsrcInvohd", "Invohd.DB", "byCUST_NAME", "", "", ""};
  def.HeaderFilter = "Tran_Type = 'CREDITMEMO'";
  // The lines are tied to the header by INVOHD_ID alone; the second index field, INVODT_ID, keeps
  // the lines of one memo in the order of their own key.
  def.Lines = {"dbtblInvodt", "dbsrcInvodt", "invodt.DB", "", "INVOHD_ID;INVODT_ID", "dbsrcInvohd", "INVOHD_ID"};
  def.Lookups = {{"dbtblSalesman", "dbsrcSalesman", "SALESMAN.DB", "", "SALE_ID", "dbsrcInvohd", "SALE_ID"}};
  def.BillTo.Caption = "To:";
  def.BillTo.CaptionName = "qrpLblTo";
  def.BillTo.NameControl = "qrpDBTxtCompany";
  def.BillTo.NameSource = "dbsrcInvohd";
  def.BillTo.NameField = "CUST_NAME";
  def.BillTo.LineControls = {"qrpDBTxtBillAddr1", "qrpDBTxtBillAddr2", "qrpDBTxtBillAddr3", "qrpDBTxtBillAddr4"};
  def.BillTo.LineFields = {"BILL_ADD1", "BILL_ADD2", "BILL_ADD3", "BILL_ADD4"};
  def.Strip = {
      {"qrpDBTxtSaleName", "Sales Rep", "dbsrcSalesman", "SALE_NAME", 192},
      {"qrpDBTxtShipVia", "Ship Via", "dbsrcInvohd", "SHIP_VIA", 192},
      {"qrpDBTxtTerm", "Terms", "dbsrcInvohd", "TERM", 192},
      {"qrpDBTxtPoNo", "PO No.", "dbsrcInvohd", "PO_NO", 192},
  };
  def.Columns = MemoColumns(TLineText::Amount);
  def.Totals = ufDocumentTotals("qrpDBTxtSubtotal", "qrpDBTxtTax", "qrpDBTxtTotal", false);
  def.WordsTotal = "qrpDBTxtTotal";
  def.Remarks = false;
  def.MiscCaptionFromHeader = false;
  // "Preprint" hides the company block; any other value prints it.
  def.Paper.PreprintOrOther = true;
  def.Paper.Imprint = false;
  def.Heights = ufBandHeights(48, 238, 20, 20, 20, 20, 127);
  return def;
}

TCreditMemoFormRpt::TCreditMemoFormRpt(TComponent* AOwner) : TDocumentFormRpt(AOwner, ufCreditMemoFormDef()) {}

// ---- Vendor documents -----------------------------------------------------------------------------

TVendorDocumentFormRpt::TVendorDocumentFormRpt(TComponent* AOwner, TDocumentFormDef Def, bool ReceiveGroup)
    : TDocumentFormRpt(AOwner, std::move(Def)), receiveGroup_(ReceiveGroup) {
  // The label was created by the base constructor from the definition, so it can be found here but
  // not earlier. A Def passed to this class has to name its party caption qrpLblFrom, as
  // upVendorBlock does, since the result is used directly.
  auto* from = dynamic_cast<TQRCustomLabel*>(FindComponent("qrpLblFrom"));
  from->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpLblFromPrint(Sender, Value); };
}

// Value comes in as the label's text and goes out as the text to print. The word is replaced
// before the separator is added, so a receiving under EnglishUK gives "Creditor : ", while the
// purchase order, built with receiveGroup_ false, keeps its own caption in front of " : ".
void TVendorDocumentFormRpt::qrpLblFromPrint(TComponent* /*Sender*/, std::string& Value) {
  // "Creditor" is the EnglishUK word itself, never translated.
  if (receiveGroup_ && ProgramSettings().gLanguage == EnglishUK) Value = "Creditor";
  Value += " : ";
}

void TVendorDocumentFormRpt::upStartDocument() {
  if (!receiveGroup_) return;
  // FindField is used so that a header without the field can be told by a null pointer. A missing
  // field and a null value both set a rate of 0, so the rate of the preceding document does not
  // carry over.
  TField* rate = HeaderTable()->FindField("TAX_RATE");
  SetTaxRate(ufRateAsMoney(rate == nullptr || rate->IsNull() ? 0 : rate->AsFloat()));
}

TDocumentFormDef ufDebitMemoFormDef() {
  TDocumentFormDef def = ReceiveDef("DebitMemoForm", "Debit Memo", "Debit Memo No.", "DEBITMEMO");
  // The same heights as the credit memo, so the two memos share one vertical layout.
  def.Heights = ufBandHeights(48, 238, 20, 20, 20, 20, 127);
  return def;
}

TDebitMemoFormRpt::TDebitMemoFormRpt(TComponent* AOwner)
    : TVendorDocumentFormRpt(AOwner, ufDebitMemoFormDef(), true) {}

TDocumentFormDef ufReceivingFormDef() {
  TDocumentFormDef def = ReceiveDef("ReceivingForm", "RECEIVING", "Receiving No.", "RECEIVE");
  // Replaces the columns ReceiveDef put in. Here QTY is the quantity received and QTY_ORDER the
  // quantity ordered; "B.O." names no field, because its text kind works the figure out. The
  // widths again add up to 768.
  def.Columns = {
      {"qrpDBTxtPartNo", "Items", "PART_NO", 100, TLineText::Plain},
      {"qrpDBTxtPartDesc", "Description", "PART_DESC", 233, TLineText::Plain},
      {"qrpDBTxtQtyOrder", "Order", "QTY_ORDER", 55, TLineText::Qty},
      {"qrpDBTxtQtyReceived", "Received", "QTY", 55, TLineText::Qty},
      {"qrpDBTxtBackOrder", "B.O.", "", 50, TLineText::BackOrder},
      {"qrpDBTxtUnitMeas", "Unit", "UNIT_MEAS", 45, TLineText::Plain},
      {"qrpDBTxtPriceEach", "Price", "UNIT_PRICE", 80, TLineText::Price},
      {"qrpDBTxtDiscountPct", "% Disc.", "DISC_PCT", 50, TLineText::Percent},
      {"qrpDBTxtAmount", "Amount", "EXT_PRICE", 100, TLineText::AmountWithZero},
  };
  // Three units move from the second height to the last compared with the debit memo, 238 to 235
  // and 127 to 130, so the sum stays 493.
  def.Heights = ufBandHeights(48, 235, 20, 20, 20, 20, 130);
  return def;
}

TReceivingFormRpt::TReceivingFormRpt(TComponent* AOwner)
    : TVendorDocumentFormRpt(AOwner, ufReceivingFormDef(), true) {}

// ---- Purchase order -------------------------------------------------------------------------------

TDocumentFormDef ufPurchaseOrderDef() {
  TDocumentFormDef def;
  def.Caption = "PurchaseOrder";
  def.Title = "Purchase Order";
  def.NumberTitle = "PO No.";
  def.DateField = "PO_DATE";
  def.NumberField = "PO_NO";
  def.Group = "PO";
  def.Paper.Imprint = false;
  def.Header = {"dbtblPohd", "dbsrcPohd", "POHD.DB", "byVEND_NAME", "", "", ""};
  def.HeaderFilter = "Tran_Type = 'PO'";
  def.Lines = {"dbtblPodt", "dbsrcPodt", "PODT.DB", "", "POHD_ID", "dbsrcPohd", "POHD_ID"};
  // The inventory lookup follows the line source, not the header, so it moves from line to line.
  // The "Vendor Part ID" column depends on that to show the part number of the item being printed.
  def.Lookups = {
      {"dbtblSalesman", "dbsrcSalesman", "SALESMAN.DB", "", "SALE_ID", "dbsrcPohd", "PURC_ID"},
      {"dbtblVendor", "dbsrcVendor", "VENDOR.DB", "", "VEND_ID", "dbsrcPohd", "VEND_ID"},
      {"dbtblInventory", "dbsrcInventory", "iNVENTOR.DB", "", "INVENT_ID", "dbsrcPodt", "INVENT_ID"},
  };
  upVendorBlock(def);
  def.Strip = {
      {"qrpDBTxtSaleName", "Purchase Rep", "dbsrcSalesman", "SALE_NAME", 192},
      {"qrpDBTxtTerm", "Terms", "dbsrcPohd", "TERM", 192},
      {"qrpDBTxtShipVia", "Ship Via", "dbsrcPohd", "SHIP_VIA", 192},
      {"qrpDBTxtExpectDate", "Expect Date", "dbsrcPohd", "EXPECT_DATE", 192},
  };
  def.Columns = MemoColumns(TLineText::Amount);
  // The vendor's part number of the item, not the line's part details.
  def.Columns[1].Width = 218;
  // Replaces the "Spec." entry of MemoColumns. The 20 taken from the description go to this
  // column, 218 + 120 against 238 + 100, which keeps the row at 768. The last value names the
  // source, since VEND_PART is read from the inventory and not from the order line.
  def.Columns[2] = {"qrpDBTxtVendPartID", "Vendor Part ID", "VEND_PART", 120, TLineText::Plain, "dbsrcInventory"};
  def.Totals = ufDocumentTotals("qrpDBCalcSubtotal", "qrpDBCalcTax", "qrpDBCalcTotal", true);
  def.AmountInWords = false;
  def.MiscCaptionFromHeader = false;
  def.TaxWord = "Tax";
  def.SignatureCaption = "Purchase Rep:";
  def.PageCaption = "Page";
  def.PageNoName = "qrpDBTxtPageNo";
  def.LineBandName = "qrpSubDetail";
  def.Heights = ufBandHeights(96, 220, 20, 20, 20, 19, 168);
  return def;
}

TPurchaseOrderRpt::TPurchaseOrderRpt(TComponent* AOwner)
    : TVendorDocumentFormRpt(AOwner, ufPurchaseOrderDef(), false) {}

}  // namespace norvik
