/*
 * Describes the sales kinds in one table and edits a sales document in memory, without reading or
 * writing any database table. A kind's row supplies its field names, counters and rules, which the
 * functions reach through Def(). Amounts follow one path: the rows are turned into a totals
 * document, the totals engine changes it, and the result is written back into the rows. Customer,
 * term and date edits touch the header alone and recompute no amounts, so upRecalcSalesDocument
 * has to follow when a rate changed.
 */
#include "documents/sales_document.h"

#include <cmath>

#include "common/date_helpers.h"
#include "common/money.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {

using enum TSalesKind;

// Filled by position, so the values must follow the member order of TSalesKindDef. Invoices and
// credit memos share tables and key counters and are told apart by TRAN_TYPE, but credit memos
// draw their numbers from CREDIT_NO. The invoice row stays first because ufSalesKind falls back to
// it.
const TSalesKindDef kKinds[] = {
    {Invoice, "frmInvoice", "Invoice", "INVOICE", "INVOHD.DB", "INVODT.DB", "INVOHD_ID",
     "INVODT_ID", "INVO_NO", "INVO_DATE", "INVO_NO", "INVOHD_ID", "INVODT_ID", "INVO_NO",
     &TProgramSettings::gInvoiceNo, 'I', TStockRule::Issue, true, true, true,
     TOrderLineRule::ShipOrInvoice, true, true},
    {CreditMemo, "frmCrMemo", "Credit Memo", "CREDITMEMO", "INVOHD.DB", "INVODT.DB", "INVOHD_ID",
     "INVODT_ID", "INVO_NO", "INVO_DATE", "INVO_NO", "INVOHD_ID", "INVODT_ID", "CREDIT_NO",
     &TProgramSettings::gInvoiceNo, 'C', TStockRule::Issue, true, true, true, TOrderLineRule::None,
     true, true},
    // Orders and quotations share SOHD.DB and SODT.DB, so they draw their
    // keys from the same counters: an invoice line finds its source line by
    // SODT_ID alone.
    {SalesOrder, "frmSO", "Sales Order", "SO", "SOHD.DB", "SODT.DB", "SOHD_ID", "SODT_ID", "SO_NO",
     "SO_DATE", "SO_NO", "PQHD_ID", "SODT_ID", "SO_NO", &TProgramSettings::gSONo, 'O',
     TStockRule::None, false, false, false, TOrderLineRule::None, false, false},
    {Quotation, "frmPQ", "Quotation", "PQ", "SOHD.DB", "SODT.DB", "SOHD_ID", "SODT_ID", "SO_NO",
     "SO_DATE", "SO_NO", "PQHD_ID", "SODT_ID", "PQ_NO", &TProgramSettings::gPQNo, 'Q',
     TStockRule::None, false, false, false, TOrderLineRule::None, true, false},
    {Lending, "frmLend", "Lending", "LEND", "SOHDLB.DB", "SODTLB.DB", "SOHD_ID", "SODT_ID", "SO_NO",
     "SO_DATE", "SO_NO", "SOHDLB_ID", "SODTLB_ID", "LEND_NO", &TProgramSettings::gLendNo, 'L',
     TStockRule::None, false, false, false, TOrderLineRule::None, false, false},
    {LendReturn, "frmRLend", "Return of Lending", "RLEND", "INVOHDLB.DB", "INVODTLB.DB",
     "INVOHD_ID", "INVODT_ID", "INVO_NO", "INVO_DATE", "INVO_NO", "INVOHDLB_ID", "INVODTLB_ID",
     "RLEND_NO", &TProgramSettings::gRLendNo, 'X', TStockRule::None, false, false, false,
     TOrderLineRule::LendingReturned, false, true},
};

// Fields the customer brings into the header, the same name on both sides.
constexpr const char* kCustomerFields[] = {
    "CUST_ID",   "CUST_NAME", "BILL_ADD1", "BILL_ADD2", "BILL_ADD3", "BILL_ADD4",
    "SHIP_ADD1", "SHIP_ADD2", "SHIP_ADD3", "SHIP_ADD4", "REGION",    "SALE_ID",
    "TERM",      "SHIP_VIA",  "RESALE_NO", "TAX_NO",    "PRICE_LEVEL", "PRICE_DESC"};

}  // namespace

// Skips the three letters "frm": "frmPQ" gives "mnuPQ", while "frmSO" gives "mnuSO" and is then
// mapped to "mnuSOrder". A form name must therefore have at least three characters.
std::string TSalesKindDef::RightsMenuName() const {
  std::string name = std::string("mnu") + (FormName + 3);
  if (name == "mnuSO") return "mnuSOrder";
  if (name == "mnuLend" || name == "mnuRLend") return "mnuBLR";
  return name;
}

// Needed because kinds share tables: a sales order yields TRAN_TYPE = 'SO', which keeps the
// quotations in SOHD.DB out.
std::string TSalesKindDef::Filter() const {
  return "TRAN_TYPE = " + QuotedStr(TranType);
}

const TSalesKindDef& ufSalesKind(TSalesKind Kind) {
  for (const TSalesKindDef& def : kKinds) {
    if (def.Kind == Kind) return def;
  }
  return kKinds[0];
}

// Qty keeps its sign, so a credit memo line of -5 gives +5 on hand. Kinds without a stock rule
// give 0 whatever the quantity.
double ufStockDelta(const TSalesKindDef& Kind, double Qty) {
  return Kind.Stock == TStockRule::Issue ? -Qty : 0;
}

TOldLine ufOldLineOf(const TSalesRow& Line) {
  TOldLine old;
  old.PartNo = Line.Text("PART_NO");
  old.WhhdId = Line.Text("WHHD_ID");
  old.InventId = Line.Text("INVENT_ID");
  old.Qty = Line.Number("QTY");
  old.ExtPrice = Line.Money("EXT_PRICE");
  // The cost is that of the whole line and carries the sign of QTY: 3 at a unit cost of 2.50 gives
  // 7.50, and -3 gives -7.50.
  old.Cost = Currency::FromDouble(old.Qty * Line.Money("UNIT_COST").ToDouble());
  old.UnitPrice = Currency::FromDouble(Line.Number("UNIT_PRICE"));
  old.TaxAmt = Line.Money("TAX_AMT");
  // Kept as a Variant rather than a number, so an empty discount stays distinct from 0.
  old.Discount = Line.Get("DISC_PCT");
  return old;
}

TTotalsSettings ufSalesTotalsSettings(const TSalesKindDef& Kind) {
  const TProgramSettings& s = ProgramSettings();
  // The country's settings come first as the base; the company's own tax mode, retention switch
  // and decimals are then laid over them, so this order matters.
  TTotalsSettings settings = TTotalsSettings::ForCountry(s.gCountry);
  settings.TaxMode = s.gTaxMode;
  // Both must hold: a sales order carries no retention tax even with the company's switch on.
  settings.RetentionTax = Kind.RetentionTax && s.gRetentionTaxMode;
  settings.AmountDecimals = ufMoneyDecimals(TMoneyKind::Amount);
  settings.UnitPriceDecimals = ufMoneyDecimals(TMoneyKind::UnitPrice);
  return settings;
}

namespace {

// Builds the engine's working copy; the document's rows change only when WriteTotals puts the
// result back.
TDocument TotalsOf(const TSalesDocument& Doc) {
  return ufRowTotals(Doc.Header, Doc.Lines, Doc.Def().LineKey, Doc.SavedChargeAmount);
}

void WriteTotals(TSalesDocument& Doc, const TDocument& Totals) {
  upWriteRowTotals(Doc.Header, Doc.Lines, Totals);
}

}  // namespace

void upRecalcSalesDocument(TSalesDocument& Doc) {
  const TTotalsSettings settings = ufSalesTotalsSettings(Doc.Def());
  TDocument totals = TotalsOf(Doc);
  upRecalcTotals(totals, settings);
  WriteTotals(Doc, totals);
}

// Works on the copy and writes back amounts, discounts, switch and charge together, since turning
// the switch off later needs the discounts and charge kept when it was turned on.
std::string ufSetSalesTaxIncluded(TSalesDocument& Doc, bool On, const TTotalsTranslator& Translate) {
  TTotalsSettings settings = ufSalesTotalsSettings(Doc.Def());
  settings.Translate = Translate;
  TDocument totals = TotalsOf(Doc);
  std::string message;
  if (On) {
    message = ufTaxIncludedOn(totals, settings).Message;
  } else {
    upTaxIncludedOff(totals, settings);
  }
  WriteTotals(Doc, totals);
  upWriteRowDiscounts(Doc.Lines, totals);
  // Taken from the engine's result and not from On, so the header shows the state actually reached
  // when the switch is refused.
  Doc.Header.Set("TAX_INCL", totals.Header.TaxIncl);
  Doc.Header.Set("CHAR_DESC", totals.Header.CharDesc);
  Doc.SavedChargeAmount = totals.SavedChargeAmount;
  return message;
}

std::string ufAttachSalesTaxItem(TSalesDocument& Doc, std::size_t Index,
                                 const std::vector<std::string>& TaxableItems) {
  // An index past the end returns an empty string, the same as an accepted tax item.
  if (Index >= Doc.Lines.size()) return {};
  TTotalsSettings settings = ufSalesTotalsSettings(Doc.Def());
  settings.TaxableItems = TaxableItems;
  TDocument totals = TotalsOf(Doc);
  const std::string refusal = ufCalcTaxItem(totals, Index, settings);
  // Written back on a refusal too, so the rows show the tax item without an amount.
  WriteTotals(Doc, totals);
  return refusal;
}

void upDeleteSalesLine(TSalesDocument& Doc, std::size_t Index) {
  if (Index >= Doc.Lines.size()) return;
  // Can remove two lines, a taxable one and its tax item, so indexes held by the caller are stale
  // afterwards. The totals are recomputed only once the lines are final.
  upDeleteRowLine(Doc.Header, Doc.Lines, Doc.Def().LineKey, Doc.SavedChargeAmount, Index,
                  ufSalesTotalsSettings(Doc.Def()));
  upRecalcSalesDocument(Doc);
}

void upSalesHeaderDefaults(TSalesDocument& Doc, TDateTime Today, const TTotalsTranslator& Translate) {
  const TProgramSettings& s = ProgramSettings();
  TSalesRow& h = Doc.Header;
  const TSalesKindDef& def = Doc.Def();
  h.Set("TRAN_TYPE", def.TranType);
  // floor drops the time of day: 45000.75 is stored as 45000.
  h.Set("TRAN_DATE", Variant::FromDate(std::floor(Today)));
  // One date serves as document, due and discount date, as no terms are known yet; the due date
  // moves once a term or customer is set.
  const TDateTime date = ufDefaultDocumentDate(Today, s.gGLClosingDate);
  h.Set(def.DateField, Variant::FromDate(date));
  h.Set("DUE_DATE", Variant::FromDate(date));
  h.Set("DISC_DATE", Variant::FromDate(date));
  h.Set("CRED_TAG", false);
  h.Set("TAX_INCL", false);
  h.Set("USER_ID", s.gUserId);
  h.Set("CHAR_DESC", s.gInvoiceMiscCharge);
  h.Set("FOB", s.gFOB);
  // The company's rate applies in tax modes 1 and 3, and in mode 0 for two country codes. In other
  // cases the header starts at 0; in mode 2 upApplyCustomer brings the rate.
  const bool headerRate =
      s.gTaxMode == 1 || s.gTaxMode == 3 || (s.gTaxMode == 0 && (s.gCountry == 19 || s.gCountry == 15));
  h.Set("TAX_RATE", headerRate ? s.gSaleTax : 0.0);
  if (s.gRetentionTaxMode && def.RetentionTax) h.Set("TAX_RATE_RET", s.gRetentionTax);
  // Equal rates leave amounts unconverted until a customer brings its currency.
  h.Set("RATE_FR", 1.0);
  h.Set("RATE_TO", 1.0);
  h.Set("POST_FLAG", "");
  if (Doc.Kind == TSalesKind::CreditMemo) {
    // Every credit memo is of type "C", whatever the country: Chile's
    // browse filter hides the posted ones by it.
    h.Set("DOC_TYPE_ID", "C");
    h.Set("DOC_TYPE", Translate ? Translate("Credit Memo") : std::string("Credit Memo"));
  }
}

// Reads the document date and TERM from the header, so both must be set before the call.
void upSetSalesDueDate(TSalesDocument& Doc) {
  TSalesRow& h = Doc.Header;
  h.Set("DUE_DATE", Variant::FromDate(ufDueDate(Doc.DocDate(), h.Text("TERM"), h.Date("DUE_DATE"))));
}

void upSetSalesDate(TSalesDocument& Doc, TDateTime Date) {
  Doc.Header.Set(Doc.Def().DateField, Variant::FromDate(Date));
  // Orders, quotations and lendings keep their due date when the date changes; a new term still
  // moves it for all kinds.
  if (Doc.Def().DateSetsDueDate) upSetSalesDueDate(Doc);
}

void upSetSalesTerm(TSalesDocument& Doc, const std::string& Term) {
  Doc.Header.Set("TERM", Term);
  upSetSalesDueDate(Doc);
}

// The document must already have its key and number, which are copied here. CUST_ID is the
// customer of this moment, as upApplyCustomer changes no lines.
TSalesRow ufNewSalesLine(const TSalesDocument& Doc, TDateTime Now) {
  const TSalesKindDef& def = Doc.Def();
  TSalesRow line;
  line.Set(def.HeaderKey, Doc.Key());
  line.Set(def.NumberField, Doc.Number());
  line.Set("USER_ID", ProgramSettings().gUserId);
  line.Set("TRAN_DATE", Variant::FromDate(std::floor(Now)));
  line.Set("TRAN_TYPE", def.TranType);
  line.Set("CUST_ID", Doc.Header.Text("CUST_ID"));
  return line;
}

void upApplyCustomer(TSalesDocument& Doc, const TSalesRow& CustomerRow,
                     std::optional<TCurrencyRates> Rates, double SalesRepCommRate,
                     bool CopyCurrencyAlways) {
  const TProgramSettings& s = ProgramSettings();
  TSalesRow& h = Doc.Header;
  // TERM is among these fields, which is why the due date is worked out last.
  for (const char* field : kCustomerFields) h.Set(field, CustomerRow.Text(field));
  h.Set("DISC_RATE", CustomerRow.Number("DISC_RATE"));
  if (Doc.Kind == TSalesKind::Invoice && s.gCountry == 14) {
    h.Set("CLOSE_DATE", CustomerRow.Text("CLOSE_DATE"));
  }
  if (s.gTaxMode == 2) {
    // The customer's rate is this document's; the company's sale tax rate
    // stays what the settings say, for every other document.
    h.Set("HD_TAX_CODE", CustomerRow.Text("TAX_CODE"));
    h.Set("TAX_RATE", CustomerRow.Number("TAX_RATE"));
  }
  // The condition groups as (CopyCurrencyAlways or gMultipleCurrency), so either one copies the
  // currency. Otherwise CUR_ID is blanked, yet the rates below are still written.
  h.Set("CUR_ID", CopyCurrencyAlways || s.gMultipleCurrency ? CustomerRow.Text("CUR_ID") : "");
  h.Set("COMM_RATE", SalesRepCommRate);
  h.Set("DEF_WH_ID", CustomerRow.Text("WHHD_ID"));
  const TCurrencyRates rates = Rates.value_or(TCurrencyRates{});
  h.Set("RATE_FR", rates.RateFr);
  h.Set("RATE_TO", rates.RateTo);
  upSetSalesDueDate(Doc);
}

void upClearCustomer(TSalesDocument& Doc) {
  TSalesRow& h = Doc.Header;
  for (const char* field : kCustomerFields) h.Set(field, "");
  h.Set("DISC_RATE", 0.0);
  // Only in mode 2 did the rate come from the customer; in the other modes the header's rate is
  // from the settings and must survive.
  if (ProgramSettings().gTaxMode == 2) {
    h.Set("HD_TAX_CODE", Variant::Null());
    h.Set("TAX_RATE", Variant::Null());
  }
  h.Set("CUR_ID", "");
  h.Set("RATE_FR", Variant::Null());
  h.Set("RATE_TO", Variant::Null());
  h.Set("COMM_RATE", Variant::Null());
  h.Set("DEF_WH_ID", "");
  // Runs after TERM has been blanked, so the old customer's terms no longer count.
  upSetSalesDueDate(Doc);
}

}  // namespace norvik
