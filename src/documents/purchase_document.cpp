/*
 * Gives purchase-side documents their starting values, vendor, dates and totals, and does the
 * price, cost and open-quantity arithmetic around them. The document's kind selects one row of a
 * table, and that row supplies the transaction type, key and date fields and stock rule, so the
 * same functions serve all five kinds. Headers and lines are changed in memory and not saved here.
 * A change of vendor or term runs on to the due date, and a change of date does so where the kind
 * asks for it. Totals are separate: they move when upRecalcPurchaseDocument runs.
 */
#include "documents/purchase_document.h"

#include <cmath>

#include "common/date_helpers.h"
#include "common/money.h"
#include "platform/core/conversions.h"

namespace norvik {

namespace {


// Filled by position, so each value must stand where TPurchaseKindDef declares its member.
// Receiving and DebitMemo share the RECEHD and RECEDT tables and the gReceiveNo counter setting;
// their TRAN_TYPE tells the rows apart. The first row is also the fallback of ufPurchaseKind, so
// moving it changes what an unknown kind gets.
const TPurchaseKindDef kPurchaseKinds[] = {
    {TPurchaseKind::Receiving, "frmReceive", "Receive", "RECEIVE", "RECEHD.DB", "RECEDT.DB", "RECEHD_ID", "RECEDT_ID",
     "RECE_NO", "RECE_DATE", "RECE_NO", "RECEHD_ID", "RECEDT_ID", "RECE_NO", &TProgramSettings::gReceiveNo,
     "mnuReceive", TPurchaseStockRule::Receipt, true, true, true, TPurchaseOrderRule::ReceivedOrInvoiced, true, true, true},
    {TPurchaseKind::DebitMemo, "frmDbMemo", "Debit Memo", "DEBITMEMO", "RECEHD.DB", "RECEDT.DB", "RECEHD_ID", "RECEDT_ID",
     "RECE_NO", "RECE_DATE", "RECE_NO", "RECEHD_ID", "RECEDT_ID", "DEBIT_NO", &TProgramSettings::gReceiveNo,
     "mnuDbMemo", TPurchaseStockRule::Receipt, true, true, true, TPurchaseOrderRule::None, false, false, true},
    {TPurchaseKind::PurchaseOrder, "frmPO", "Purchase Order", "PO", "POHD.DB", "PODT.DB", "POHD_ID", "PODT_ID", "PO_NO",
     "PO_DATE", "PO_NO", "POHD_ID", "PODT_ID", "PO_NO", &TProgramSettings::gPONo, "mnuPOrder",
     TPurchaseStockRule::None, false, false, false, TPurchaseOrderRule::None, false, false, false},
    {TPurchaseKind::Borrowing, "frmBorrow", "Borrow", "BORROW", "POHDLB.DB", "PODTLB.DB", "POHD_ID", "PODT_ID", "PO_NO",
     "PO_DATE", "PO_NO", "POHDLB_ID", "PODTLB_ID", "BORROW_NO", &TProgramSettings::gBorrowNo, "mnuBLR",
     TPurchaseStockRule::None, false, false, false, TPurchaseOrderRule::None, false, false, false},
    {TPurchaseKind::BorrowReturn, "frmRBorrow", "Return Borrow", "RBORROW", "RECEHDLB.DB", "RECEDTLB.DB", "RECEHD_ID",
     "RECEDT_ID", "RECE_NO", "RECE_DATE", "RECE_NO", "RECEHDLB_ID", "RECEDTLB_ID", "RBORROW_NO",
     &TProgramSettings::gRBorrowNo, "mnuBLR", TPurchaseStockRule::None, false, false, false, TPurchaseOrderRule::BorrowingReturned,
     false, true, true},
};

// Fields the vendor brings into the header, the same name on both sides.
constexpr const char* kPurchaseVendorFields[] = {"VEND_ID",    "VEND_NAME",  "VEND_ADD1", "VEND_ADD2", "VEND_ADD3",
                                         "VEND_ADD4",  "VEND_COUN",  "VEND_PHON1", "VEND_PHON2", "VEND_FAX",
                                         "PURC_ID",    "TERM",       "SHIP_VIA",  "TAX_NO"};

// The kinds whose new header gets no POST_FLAG and whose new lines start with zeroed order
// quantities.
bool IsPurchaseOrderKind(TPurchaseKind Kind) { return Kind == TPurchaseKind::PurchaseOrder || Kind == TPurchaseKind::Borrowing; }

}  // namespace

std::string TPurchaseKindDef::Filter() const { return "TRAN_TYPE = " + QuotedStr(TranType); }

// The reference points into the static table, so it stays valid and the caller owns nothing.
const TPurchaseKindDef& ufPurchaseKind(TPurchaseKind Kind) {
  for (const TPurchaseKindDef& def : kPurchaseKinds) {
    if (def.Kind == Kind) return def;
  }
  return kPurchaseKinds[0];
}

// The quantity keeps its sign: under the Receipt rule a line of -3 gives -3, and under another
// rule the result is 0.
double ufPurchaseStockDelta(const TPurchaseKindDef& Kind, double Qty) {
  return Kind.Stock == TPurchaseStockRule::Receipt ? Qty : 0;
}

TTotalsSettings ufPurchaseTotalsSettings() {
  const TProgramSettings& s = ProgramSettings();
  // The country's preset has to come first, because the assignments below replace parts of it;
  // RetentionTax ends up off whatever the preset says.
  TTotalsSettings settings = TTotalsSettings::ForCountry(s.gCountry);
  settings.TaxMode = s.gTaxMode;
  settings.RetentionTax = false;
  settings.AmountDecimals = ufMoneyDecimals(TMoneyKind::Amount);
  settings.UnitPriceDecimals = ufMoneyDecimals(TMoneyKind::UnitPrice);
  return settings;
}

// The calculation runs on a totals document built from the rows, and the rows change only when it
// is written back. upApplyVendor does not call this, so the totals stay as they were until its
// caller does.
void upRecalcPurchaseDocument(TPurchaseDocument& Doc) {
  TDocument totals = ufRowTotals(Doc.Header, Doc.Lines, Doc.Def().LineKey, Doc.SavedChargeAmount);
  upRecalcTotals(totals, ufPurchaseTotalsSettings());
  upWriteRowTotals(Doc.Header, Doc.Lines, totals);
}

void upDeletePurchaseLine(TPurchaseDocument& Doc, std::size_t Index) {
  // Index is unsigned, so a -1 meaning no line arrives as a huge number and is ignored here too.
  if (Index >= Doc.Lines.size()) return;
  upDeleteRowLine(Doc.Header, Doc.Lines, Doc.Def().LineKey, Doc.SavedChargeAmount, Index,
                  ufPurchaseTotalsSettings());
  upRecalcPurchaseDocument(Doc);
}

void upPurchaseHeaderDefaults(TPurchaseDocument& Doc, TDateTime Today, const TTotalsTranslator& Translate) {
  const TProgramSettings& s = ProgramSettings();
  TDocRow& h = Doc.Header;
  const TPurchaseKindDef& def = Doc.Def();
  h.Set("TRAN_TYPE", def.TranType);
  // Borrowings and returns keep the time of entry too.
  const bool withTime = Doc.Kind == TPurchaseKind::Borrowing || Doc.Kind == TPurchaseKind::BorrowReturn;
  // A TDateTime keeps the day in its whole part and the time in its fraction, so floor turns
  // 45000.75 into 45000.
  h.Set("TRAN_DATE", withTime ? Variant::FromDate(Today) : Variant::FromDate(std::floor(Today)));
  const TDateTime date = ufDefaultDocumentDate(Today, s.gGLClosingDate);
  h.Set(def.DateField, Variant::FromDate(date));
  // Both dates start equal; the term has no effect until a vendor or term is set.
  h.Set("DUE_DATE", Variant::FromDate(date));
  h.Set("TAX_INCL", false);
  h.Set("PAY_TAG", false);
  h.Set("USER_ID", s.gUserId);
  const bool plainCharge = Doc.Kind == TPurchaseKind::Borrowing || Doc.Kind == TPurchaseKind::BorrowReturn;
  h.Set("CHAR_DESC", plainCharge ? std::string() : s.gReceiveMiscCharge);
  h.Set("FOB", s.gFOB);
  // The company's purchase tax applies in tax modes 1 and 3, and in countries 15 and 19 under
  // every mode. In mode 2 elsewhere the rate starts at 0 and upApplyVendor brings the vendor's.
  const bool headerRate = s.gTaxMode == 1 || s.gTaxMode == 3 || s.gCountry == 15 || s.gCountry == 19;
  h.Set("TAX_RATE", headerRate ? s.gPurchaseTax : 0.0);
  h.Set("RATE_FR", 1.0);
  h.Set("RATE_TO", 1.0);
  if (!IsPurchaseOrderKind(Doc.Kind)) h.Set("POST_FLAG", "");
  if (Doc.Kind == TPurchaseKind::DebitMemo) {
    // Every debit memo is of type "D", whatever the country: Chile's browse
    // filter hides the posted ones by it.
    h.Set("DOC_TYPE_ID", "D");
    h.Set("DOC_TYPE", Translate ? Translate("Debit Memo") : std::string("Debit Memo"));
  }
}

// Works from the document date and TERM as they stand, so a caller stores the new value first, as
// upSetPurchaseTerm does.
void upSetPurchaseDueDate(TPurchaseDocument& Doc) {
  TDocRow& h = Doc.Header;
  h.Set("DUE_DATE", Variant::FromDate(ufDueDate(Doc.DocDate(), h.Text("TERM"), h.Date("DUE_DATE"))));
}

void upSetPurchaseDate(TPurchaseDocument& Doc, TDateTime Date) {
  Doc.Header.Set(Doc.Def().DateField, Variant::FromDate(Date));
  if (Doc.Def().DateSetsDueDate) upSetPurchaseDueDate(Doc);
}

void upSetPurchaseTerm(TPurchaseDocument& Doc, const std::string& Term) {
  Doc.Header.Set("TERM", Term);
  upSetPurchaseDueDate(Doc);
}

// Takes the header's key, number and vendor as they are now. The line is returned without a line
// key and is not added to Doc.Lines; both are left to the caller.
TDocRow ufNewPurchaseLine(const TPurchaseDocument& Doc, TDateTime Now) {
  const TPurchaseKindDef& def = Doc.Def();
  TDocRow line;
  line.Set(def.HeaderKey, Doc.Key());
  line.Set(def.NumberField, Doc.Number());
  line.Set("USER_ID", ProgramSettings().gUserId);
  line.Set("TRAN_DATE", Variant::FromDate(std::floor(Now)));
  line.Set("TRAN_TYPE", def.TranType);
  line.Set("VEND_ID", Doc.Header.Text("VEND_ID"));
  if (IsPurchaseOrderKind(Doc.Kind)) {
    // An order line starts with nothing received, invoiced or cancelled.
    for (const char* field : {"QTY_RECE", "QTY_INVO", "QTY_CANCEL"}) line.Set(field, 0.0);
  }
  return line;
}

void upApplyVendor(TPurchaseDocument& Doc, const TDocRow& VendorRow, std::optional<TCurrencyRates> Rates,
                   bool CopyCurrencyAlways) {
  const TProgramSettings& s = ProgramSettings();
  TDocRow& h = Doc.Header;
  for (const char* field : kPurchaseVendorFields) h.Set(field, VendorRow.Text(field));
  h.Set("VEND_CONT", VendorRow.Text("VEND_CONT1"));
  h.Set("DISC_RATE", VendorRow.Number("DISC_RATE"));
  if (s.gTaxMode == 2) {
    // The vendor's rate is this document's; the company's purchase tax rate
    // stays what the settings say, for every other document.
    h.Set("HD_TAX_CODE", VendorRow.Text("TAX_CODE"));
    h.Set("TAX_RATE", VendorRow.Number("TAX_RATE"));
  }
  // The currency is left empty in a single-currency company unless CopyCurrencyAlways is set,
  // while the rates below are stored either way.
  h.Set("CUR_ID", CopyCurrencyAlways || s.gMultipleCurrency ? VendorRow.Text("CUR_ID") : "");
  // Without Rates the defaults of TCurrencyRates are written, so the rates of a former vendor do
  // not stay behind.
  const TCurrencyRates rates = Rates.value_or(TCurrencyRates{});
  h.Set("RATE_FR", rates.RateFr);
  h.Set("RATE_TO", rates.RateTo);
  for (TDocRow& line : Doc.Lines) line.Set("VEND_ID", h.Text("VEND_ID"));
  // Must follow the field loop, since TERM is one of the vendor's fields and decides the due date.
  upSetPurchaseDueDate(Doc);
}

void upClearVendor(TPurchaseDocument& Doc) {
  TDocRow& h = Doc.Header;
  for (const char* field : kPurchaseVendorFields) h.Set(field, "");
  h.Set("VEND_CONT", "");
  h.Set("DISC_RATE", 0.0);
  // In the other tax modes the rate did not come from the vendor, so it has to survive the
  // clearing.
  if (ProgramSettings().gTaxMode == 2) {
    h.Set("HD_TAX_CODE", Variant::Null());
    h.Set("TAX_RATE", Variant::Null());
  }
  h.Set("CUR_ID", "");
  h.Set("RATE_FR", Variant::Null());
  h.Set("RATE_TO", Variant::Null());
  upSetPurchaseDueDate(Doc);
}

// Rates of 1 and 4 give 0.25. A zero on either side gives 1, which also avoids a division by zero.
double ufPurchaseExchangeFactor(const TDocRow& Header) {
  const double from = Header.Number("RATE_FR");
  const double to = Header.Number("RATE_TO");
  return from != 0 && to != 0 ? from / to : 1.0;
}

double ufMovingAverageCost(double Cost, double OnHand, double Qty, double HomeAmount, int Decimals) {
  // Compared with a small tolerance below, because quantities such as 0.1 + 0.2 - 0.3 leave a tiny
  // remainder in floating point, and dividing by it would give an enormous cost.
  const double divisor = OnHand + Qty;
  // No stock left: the average has no value, and the item keeps the cost
  // it had rather than dropping to 0.
  if (std::fabs(divisor) < 1e-9) return Cost;
  // With 5 on hand at cost 10 and 5 more received for 70, this is (50 + 70) / 10 = 12.
  const double value = (Cost * std::max(OnHand, 0.0) + HomeAmount) / divisor;
  return ufRoundTo(Decimals, Currency::FromDouble(value)).ToDouble();
}

// The reverse of ufProposedPurchasePrice, from the document's currency to the home currency. Both
// work to unit-price decimals, so a price taken there and back can differ in its last digit.
double ufHomeUnitPrice(const TDocRow& Header, double UnitPrice) {
  return ufExchangeAmountBack(Header.Text("CUR_ID"), Currency::FromDouble(UnitPrice), Header.Number("RATE_FR"),
                              Header.Number("RATE_TO"), TMoneyKind::UnitPrice)
      .ToDouble();
}

double ufProposedPurchasePrice(const TDocRow& Header, double PurcCost) {
  return ufExchangeAmount(Header.Text("CUR_ID"), Currency::FromDouble(PurcCost), Header.Number("RATE_FR"),
                          Header.Number("RATE_TO"), TMoneyKind::UnitPrice)
      .ToDouble();
}

// An order of 10 with 4 received and 1 cancelled leaves 5; a borrowing with 2 in QTY_INVO as well
// leaves 3. The result is not held at 0: 12 received on 10 gives -2.
double ufOpenOrderQty(const TDocRow& OrderLine, bool Borrowing) {
  double open = OrderLine.Number("QTY") - OrderLine.Number("QTY_RECE") - OrderLine.Number("QTY_CANCEL");
  if (Borrowing) open -= OrderLine.Number("QTY_INVO");
  return open;
}

}  // namespace norvik
