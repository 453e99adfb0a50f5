/*
 * Describes the sales invoice as data and leaves nearly all of the printing to the shared document
 * form. The definition ties tables, address blocks, columns and totals together by name: a lookup
 * follows the data source it names, and a column reads the field it names. The constructor hands
 * that definition to the base first, then puts its own print handler on one control. While
 * printing, that handler picks the ship-to name from the ship-to lookup or the invoice header.
 */
#include "reports/documents/forms/invoice_form.h"

#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/print_controls.h"

namespace norvik {

TDocumentFormDef ufInvoiceFormDef() {
  TDocumentFormDef def;
  def.Caption = "InvoiceForm";
  def.Title = "INVOICE";
  def.NumberTitle = "Invoice No.";
  def.DateField = "INVO_DATE";
  def.NumberField = "INVO_NO";
  def.Group = "Invoice";
  def.Header = {"dbtblInvohd", "dbsrcInvohd", "Invohd.DB", "byCUST_NAME", "", "", ""};
  def.HeaderFilter = "Tran_Type = 'INVOICE'";
  def.Lines = {"dbtblInvodt", "dbsrcInvodt", "invodt.DB", "", "INVOHD_ID;INVODT_ID", "dbsrcInvohd", "INVOHD_ID"};
  // Salesman, ship-to and customer follow the invoice header. The assembly table names no master
  // source here, and the inventory lookup follows the assembly table through INVENT_ID, not the
  // header.
  def.Lookups = {
      {"dbtblSalesman", "dbsrcSalesman", "SALESMAN.DB", "", "SALE_ID", "dbsrcInvohd", "SALE_ID"},
      {"dbtblShipTo", "dbsrcShipTo", "ShipTo.db", "", "", "dbsrcInvohd", "SHIPTO_ID"},
      {"dbtblCustomer", "dbsrcCustomer", "Customer.db", "", "", "dbsrcInvohd", "CUST_ID"},
      {"dbtblAsmDt", "dbsrcAsmdt", "Asmdt.DB", "", "LINK_ID", "", ""},
      {"dbtblInventory", "dbsrcInventory", "Inventor.DB", "", "INVENT_ID", "dbsrcAsmdt", "INVENT_ID"},
  };
  def.BillTo.Caption = "SOLD TO:";
  def.BillTo.CaptionName = "qrpLblSoldTo";
  def.BillTo.NameControl = "qrpDBTxtCompany";
  def.BillTo.NameSource = "dbsrcInvohd";
  def.BillTo.NameField = "CUST_NAME";
  def.BillTo.LineControls = {"qrpDBTxtBillAddr1", "qrpDBTxtBillAddr2", "qrpDBTxtBillAddr3", "qrpDBTxtBillAddr4"};
  def.BillTo.LineFields = {"BILL_ADD1", "BILL_ADD2", "BILL_ADD3", "BILL_ADD4"};
  def.BillTo.PhoneControl = "qrpDBTxtPhone";
  def.BillTo.PhoneSource = "dbsrcCustomer";
  def.BillTo.PhoneField = "CUST_PHON1";
  def.ShipTo.Caption = "SHIP TO:";
  def.ShipTo.CaptionName = "qrpLblShipTo";
  def.ShipTo.NameControl = "qrpDBTxtShipToName";
  def.ShipTo.NameSource = "dbsrcInvohd";
  // Left empty because the name is a choice between two tables; qrpDBTxtShipToNamePrint supplies
  // it when the control prints.
  def.ShipTo.NameField = "";
  def.ShipTo.LineControls = {"qrpDBTxtShipAddr1", "qrpDBTxtShipAddr2", "qrpDBTxtShipAddr3", "qrpDBTxtShipAddr4"};
  def.ShipTo.LineFields = {"SHIP_ADD1", "SHIP_ADD2", "SHIP_ADD3", "SHIP_ADD4"};
  // The numbers add up to 768 (3 x 154 + 2 x 153), the same sum as those of the item columns
  // below; keep the two equal when changing either.
  def.Strip = {
      {"qrpDBTxtSaleName", "Sales Rep", "dbsrcSalesman", "SALE_NAME", 154},
      {"qrpDBTxtTerm", "Terms", "dbsrcInvohd", "TERM", 154},
      {"qrpDBTxtShipVia", "Ship Via", "dbsrcInvohd", "SHIP_VIA", 154},
      {"qrpDBTxtPoNo", "PO No.", "dbsrcInvohd", "PO_NO", 153},
      {"qrpDBTxtResaleNo", "Resale No.", "dbsrcInvohd", "RESALE_NO", 153},
  };
  // The back order column names no field and relies on its BackOrder text kind instead.
  def.Columns = {
      {"qrpDBTxtQtyOrdered", "Order", "QTY_ORDER", 55, TLineText::Qty},
      {"qrpDBTxtShipped", "Shipped", "QTY", 55, TLineText::Qty},
      {"qrpDBTxtBackOrder", "B. O.", "", 50, TLineText::BackOrder},
      {"qrpDBTxtPartNo", "Items", "PART_NO", 100, TLineText::Plain},
      {"qrpDBTxtPartDesc", "Description", "PART_DESC", 238, TLineText::Plain},
      {"qrpDBTxtUnitMeas", "Unit", "UNIT_MEAS", 45, TLineText::Plain},
      {"qrpDBTxtPriceEach", "Price", "UNIT_PRICE", 75, TLineText::Price},
      {"qrpDBTxtDiscountPct", "% Disc.", "DISC_PCT", 50, TLineText::Percent},
      {"qrpDBTxtAmount", "Amount", "EXT_PRICE", 100, TLineText::Amount},
  };
  def.DescriptionColumn = "qrpDBTxtPartDesc";
  def.Totals = {
      {"qrpLblNonTaxable", "Non-Taxable", "qrpDBTxtNonTaxable", "TAX_EXEMPT", false, false},
      {"qrpLblTaxable", "Taxable", "qrpDBTxtTaxable", "TAX_ABLE", false, false},
      {"qrpLblTax", "Tax", "qrpDBTxtTax", "TAX_TOTAL", true, true},
      {"qrpLblSubtotal", "Subtotal", "qrpDBTxtSubtotal", "SUBTOTAL", true, false},
      {"qrpLblDiscount", "Discount", "qrpDBTxtDiscount", "DISC_AMT", true, false},
      {"qrpLblMisc", "Misc.", "qrpDBTxtMisc", "CHAR_AMT", true, false},
      {"qrpLblTotal", "Total", "qrpDBTxtTotal", "TOTAL", true, false},
  };
  // Has to repeat the control name of the Total entry above.
  def.WordsTotal = "qrpDBTxtTotal";
  def.AssemblySetting = "IVPrintAssemblyDetail";
  def.AssemblyTable = "dbtblAsmDt";
  return def;
}

TInvoiceFormRpt::TInvoiceFormRpt(TComponent* AOwner) : TDocumentFormRpt(AOwner, ufInvoiceFormDef()) {
  // Found by name, so this string has to match ShipTo.NameControl in the definition. The base
  // constructor must already have built the control.
  auto* shipToName = dynamic_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtShipToName"));
  shipToName->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpDBTxtShipToNamePrint(Sender, Value); };
}

void TInvoiceFormRpt::qrpDBTxtShipToNamePrint(TComponent* /*Sender*/, std::string& Value) {
  TCTable* header = HeaderTable();
  TCTable* shipTo = Table("dbtblShipTo");
  // An id in the header is not enough: if the lookup stands at its end there is no record to read,
  // and the customer's name prints instead. An empty id skips the lookup altogether.
  if (!header->FieldByName("SHIPTO_ID")->AsString().empty() && !shipTo->Eof()) {
    Value = shipTo->FieldByName("SHIPTO_DESC")->AsString();
  } else {
    Value = header->FieldByName("CUST_NAME")->AsString();
  }
}

}  // namespace norvik
