/*
 * Builds four lending and borrowing documents from one shared definition and one shared form. Each
 * definition function passes its own texts and tables to LendingDef, then adds the strip and band
 * heights and overrides a few entries where it differs. The shared constructor adds the currency
 * text and the signature row to the controls the base has built, and each form's own constructor
 * then places that row. At print time the tax is worked out from the document's totals, the
 * printed line's currency is kept for the footer, and the signature rules are shown or hidden at
 * the page end.
 */
#include "reports/documents/forms/lending_forms.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>

#include "common/forms/dictionary.h"
#include "common/program_settings.h"
#include "engine/query/dataset/program_table.h"
#include "platform/data/field.h"
#include "platform/print/bands.h"
#include "platform/print/print_controls.h"
#include "platform/print/report_builders.h"
#include "platform/print/report_painter.h"
#include "reports/documents/forms/document_defs.h"

namespace norvik {

namespace {

// The single signature rule ends exactly here; in a full row the value only feeds the length of
// the last rule.
constexpr int kSignatureRowWidth = 748;

// What the four documents differ in.
struct TLendingKind {
  // The struct is filled by position in the four definition functions, so the member order has to
  // match their lists. Many neighbours share a type, and two swapped texts would still compile.
  const char* Caption;
  const char* Title;
  const char* NumberTitle;
  const char* NumberField;
  const char* DateTitle;
  const char* DateField;
  const char* Group;
  // Kept apart from Group because the two differ: the lend document has Group "Lend" with
  // PaperGroup "Invoice", the borrow document "Borrow" with "PO".
  const char* PaperGroup;
  TDocumentTableDef Header;
  const char* Filter;
  TDocumentTableDef Lines;
  bool Customer;  // a customer's document, else a vendor's
  const char* TaxWord;
};

// The item columns, the same on all four but for the price's name.
std::vector<TDocumentColumnDef> LendingColumns(const char* PriceName) {
  // The numbers add up to 768, as do those of each form's strip (2 x 384 or 4 x 192). Widening one
  // column means taking the same amount from another to keep that sum.
  return {
      {"qrpDBTxtPartNo", "Items", "PART_NO", 100, TLineText::Plain},
      {"qrpDBTxtPartDesc", "Description", "PART_DESC", 238, TLineText::Plain},
      {"qrpDBTxtPartSpec", "Spec.", "PART_SPEC", 100, TLineText::Plain},
      {"qrpDBTxtQty", "Qty", "QTY", 55, TLineText::QtyBlankZero},
      {"qrpDBTxtUnitMeas", "Unit", "UNIT_MEAS", 45, TLineText::Plain},
      {PriceName, "Price", "UNIT_PRICE", 80, TLineText::Price},
      {"qrpDBTxtDiscountPct", "%Disc.", "DISC_PCT", 50, TLineText::Percent},
      {"qrpDBTxtAmount", "Amount", "EXT_PRICE", 100, TLineText::Amount},
  };
}

TDocumentFormDef LendingDef(const TLendingKind& Kind) {
  TDocumentFormDef def;
  def.Caption = Kind.Caption;
  def.Title = Kind.Title;
  def.NumberTitle = Kind.NumberTitle;
  def.NumberField = Kind.NumberField;
  def.DateTitle = Kind.DateTitle;
  def.DateField = Kind.DateField;
  def.Group = Kind.Group;
  def.PaperGroup = Kind.PaperGroup;
  def.Paper.Imprint = false;
  def.Header = Kind.Header;
  def.HeaderFilter = Kind.Filter;
  def.Lines = Kind.Lines;
  // The header's data source has a different name in each document, so the lookups and party lines
  // below take it from the header definition.
  const std::string header = Kind.Header.Source;
  if (Kind.Customer) {
    def.Lookups = {
        {"dbtblCustomer", "dbsrcCustomer", "CUSTOMER.DB", "", "CUST_ID", header, "CUST_ID"},
        {"dbtblSalesman", "dbsrcSalesman", "SALESMAN.DB", "", "SALE_ID", header, "SALE_ID"},
    };
    def.PartyLines = {
        {"qrpDBTxtCustName", "Company Name", header, "CUST_NAME"},
        {"qrpDBTxtTaxNo", "Tax ID", header, "TAX_NO"},
        {"qrpDBTxtBillAddr1", "Bill To Address", header, "BILL_ADD1"},
        {"qrpDBTxtContact", "Contact", "dbsrcCustomer", "CUST_CONT1"},
        {"qrpDBTxtShipAddr1", "Ship To Address", header, "SHIP_ADD1"},
        {"qrpDBTxtCustPhon1", "Phone", "dbsrcCustomer", "CUST_PHON1"},
    };
  } else {
    // The purchase rep comes from the salesman table as well: its SALE_ID is matched with the
    // header's PURC_ID.
    def.Lookups = {
        {"dbtblSalesman", "dbsrcSalesman", "SALESMAN.DB", "", "SALE_ID", header, "PURC_ID"},
        {"dbtblVendor", "dbsrcVendor", "VENDOR.DB", "", "VEND_ID", header, "VEND_ID"},
    };
    // The phone has to stay last, because the return borrowing definition changes the source of
    // the last entry.
    def.PartyLines = {
        {"qrpDBTxtVendName", "Vendor Name", header, "VEND_NAME"},
        {"qrpDBTxtContact", "Contact", "dbsrcVendor", "VEND_CONT1"},
        {"qrpDBTxtVendAddr1", "Vendor Address", header, "VEND_ADD1"},
        {"qrpDBTxtVendPhon1", "Phone", header, "VEND_PHON1"},
    };
  }
  // No column settings exist for these documents: only the stationery's blanking applies.
  def.StripSettings = false;
  def.CompanyRows = TCompanyRows::TwoLinesCaptioned;
  def.LabelledNumber = true;
  def.PageCaption = "Page No.";
  def.PageNoName = "qrpDBTxtPageNo";
  def.Columns = LendingColumns("qrpDBTxtPriceEach");
  // The tax is the form's own, computed when a document starts.
  def.Totals = {
      {"qrpLblSubtotal", "Subtotal", "qrpDBTxtSubtotal", "SUBTOTAL", true, false, true},
      {"qrpLblTax", "Tax", "qrpDBTxtTax", "", true, false, true},
      {"qrpLblDiscount", "Discount", "qrpDBTxtDiscount", "DISC_AMT", true, false, true},
      {"qrpLblTotal", "Total", "qrpDBTxtTotal", "TOTAL", true, false, true},
  };
  def.AmountInWords = false;
  def.MiscCaptionFromHeader = false;
  def.TaxWord = Kind.TaxWord;
  return def;
}

// Pairs each caption with a control name by position, so at most five captions fit. The names do
// not follow the texts: "Accounting:" in fourth place still becomes qrpLblShipping. The first rule
// is qrpHrzPageFooter, the second qrpHrz1PageFooter.
std::vector<TSignatureDef> Signatures(const std::vector<const char*>& Captions) {
  static const char* const names[] = {"qrpLblManager", "qrpLblSignSalesRep", "qrpLblWarehouse", "qrpLblShipping",
                                      "qrpLblSignature"};
  std::vector<TSignatureDef> row;
  for (std::size_t i = 0; i < Captions.size(); ++i) {
    const std::string rule = i == 0 ? "qrpHrzPageFooter" : "qrpHrz" + std::to_string(i) + "PageFooter";
    row.push_back({names[i], Captions[i], rule});
  }
  return row;
}

// The width a caption takes in the report font.
int CaptionWidth(const TQRLabel& Caption) {
  const std::string& text = Caption.Caption();
  // Qt's font metrics need a running GUI application. Without one the width is estimated at 6 per
  // byte, so "Manager:" counts as 48.
  if (QGuiApplication::instance() == nullptr) return static_cast<int>(text.size()) * 6;
  const QFontMetricsF metrics(ReportFont(Caption.Font()));
  // Rounded up so that a fraction of a unit does not cut the last letter.
  return static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromStdString(text))));
}

}  // namespace

// ---- Shared behaviour -----------------------------------------------------------------------------

TLendingDocumentRpt::TLendingDocumentRpt(TComponent* AOwner, TDocumentFormDef Def,
                                         std::vector<TSignatureDef> SignatureRow, bool HalfPageRule)
    : TDocumentFormRpt(AOwner, std::move(Def)), halfPageRule_(HalfPageRule) {
  // The lookups by name below depend on the base constructor having built the footer and its
  // controls. The Def parameter was moved into the base, so the body must not read it.
  const int width = BodyWidth();
  TQRBand* footer = qrpPageFooter;
  // The currency text sits between the "Total" caption and the total.
  auto* totalCaption = dynamic_cast<TQRLabel*>(FindComponent("qrpLblTotal"));
  totalCaption->SetWidth(70);
  auto* currency = AddLabel(this, footer, "qrpDBTxtCur_ID", "", width - 185, totalCaption->Top());
  // In a body 768 wide the text runs from 583 to 633, which leaves 135 to its right for the total.
  currency->SetBounds(width - 185, totalCaption->Top(), 50, 15);
  currency->OnPrint = [this](TComponent* Sender, std::string& Value) { qrpDBTxtCur_IDPrint(Sender, Value); };
  // The amount keeps its line's currency as it prints.
  auto* amount = dynamic_cast<TQRCustomLabel*>(FindComponent("qrpDBTxtAmount"));
  // The handler already on the control is copied before it is replaced and runs first, so the
  // amount still prints as the base formats it.
  amount->OnPrint = [this, previous = amount->OnPrint](TComponent* Sender, std::string& Value) {
    if (previous) previous(Sender, Value);
    TField* cur = LineTable()->FindField("CUR_ID");
    // A missing CUR_ID field or a table at its end clears the text, so an earlier line's currency
    // is not carried along.
    curId_ = cur == nullptr || LineTable()->Eof() ? std::string() : cur->AsString();
  };
  // In a footer 164 high the captions start at 144 and the rules lie at 156, near the foot of the
  // text.
  const int top = footer->Height() - 20;
  for (const TSignatureDef& signature : SignatureRow) {
    TQRLabel* caption = AddLabel(this, footer, signature.CaptionName, ufTranslateText(signature.Caption), 0, top);
    caption->SetHeight(15);
    // Measured after translation, because the arranging methods work out the room for the rules
    // from these widths.
    caption->SetWidth(CaptionWidth(*caption));
    captions_.push_back(caption);
    rules_.push_back(AddShape(this, footer, signature.RuleName, qrsHorLine, 0, top + 12, 100, 1));
    // Only the rule is registered for the last page; the caption is not. Both vectors grow
    // together, so index i means the same signature in each.
    AddLastPageOnly(rules_.back());
  }
}

// Shares the room left by the captions equally among the rules. The factor 0.2 fits five
// signatures, and 728 is 748 less a gap of 2 on both sides of five rules. Captions adding up to
// 228 leave 500, so each rule gets 100. The caption widths must be set before this runs.
void TLendingDocumentRpt::upArrangeSignatureLines() {
  int captionWidths = 0;
  for (const TQRLabel* caption : captions_) captionWidths += caption->Width();
  const int w = static_cast<int>(Round((728 - captionWidths) * 0.2));
  int x = 0;
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    TQRLabel* caption = captions_[i];
    TQRShape* rule = rules_[i];
    caption->SetLeft(x);
    rule->SetLeft(caption->Left() + caption->Width() + 2);
    const bool last = i + 1 == captions_.size();
    // The last rule takes up to 4 more: with w at 100, 648 % 5 is 3 and it becomes 103.
    rule->SetWidth(last ? w + ((kSignatureRowWidth - w) % 5) : w);
    x = rule->Left() + w + 2;
  }
}

// For a row with a single signature, which stands to the right and whose rule fills what remains.
// A caption 80 wide puts the rule at 517 with a width of 231. The row must not be empty.
void TLendingDocumentRpt::upArrangeOneSignatureLine() {
  TQRLabel* caption = captions_.front();
  TQRShape* rule = rules_.front();
  caption->SetLeft(435);
  rule->SetLeft(caption->Left() + caption->Width() + 2);
  rule->SetWidth(kSignatureRowWidth - rule->Left());
}

// Hides the rules only; the captions keep their state.
void TLendingDocumentRpt::upHideSignatureLines() {
  for (TQRShape* rule : rules_) rule->SetVisible(false);
}

void TLendingDocumentRpt::upShowSignatureLines() {
  for (TQRShape* rule : rules_) rule->SetVisible(true);
}

// Entries are taken by position and their names read from the definition, so a form may rename its
// totals but not reorder them. A missing or null TAX_RATE counts as 0.
void TLendingDocumentRpt::upStartDocument() {
  // Subtotal, tax, discount and total, in the order of the definition.
  const std::vector<TDocumentTotalDef>& totals = Def().Totals;
  TField* rate = HeaderTable()->FindField("TAX_RATE");
  const Currency tax = ufFormTax(TotalOf(totals[0].Name), TotalOf(totals[2].Name),
                                 rate == nullptr || rate->IsNull() ? 0 : rate->AsFloat(), Formats().CurrencyDecimals);
  SetTotal(totals[1].Name, tax);
}

void TLendingDocumentRpt::upEndPage(bool LastPage) {
  // The half-page test has to come second: it overrides the showing done here, even on the last
  // page.
  if (LastPage) upShowSignatureLines();
  // Half pages leave no room to sign: compared with case, as the setting is stored.
  if (halfPageRule_ && ProgramSettings().gInvoicePageSize == "HALF-PAGE") upHideSignatureLines();
}

// Prints the currency of the last amount printed before it, or nothing when multiple currencies
// are switched off.
void TLendingDocumentRpt::qrpDBTxtCur_IDPrint(TComponent* /*Sender*/, std::string& Value) {
  Value = ProgramSettings().gMultipleCurrency ? curId_ : std::string();
}

// ---- The four documents ---------------------------------------------------------------------------

TDocumentFormDef ufLendFormDef() {
  TDocumentFormDef def = LendingDef(
      {"LendForm", "LEND", "Lend No.", "SO_NO", "Lend Date", "SO_DATE", "Lend", "Invoice",
       {"dbTblSohdlb", "dbsrcSohdlb", "SOHDLB.DB", "", "", "", ""}, "( Tran_Type = 'LEND' )",
       {"dbTblSodtlb", "dbsrcSodtlb", "SODTLB.DB", "", "SOHD_ID;SODT_ID", "dbsrcSohdlb", "SOHD_ID"}, true, "Tax "});
  def.Strip = {
      {"qrpDBTxtSaleName", "Sales Rep", "dbsrcSalesman", "SALE_NAME", 384},
      {"qrpDBTxtExpectDate", "Exp. Ret. Date", "dbsrcSohdlb", "EXPECT_DATE", 384},
  };
  def.Heights = ufBandHeights(96, 180, 20, 21, 20, 20, 164);
  return def;
}

TLendFormRpt::TLendFormRpt(TComponent* AOwner)
    : TLendingDocumentRpt(AOwner, ufLendFormDef(),
                          Signatures({"Manager:", "Sales Rep.:", "Warehouse:", "Shipping:", "Signature:"}), true) {
  // Runs after the shared constructor, which has created and measured the five captions by then.
  upArrangeSignatureLines();
}

TDocumentFormDef ufReturnLendingFormDef() {
  TDocumentFormDef def = LendingDef(
      {"ReturnLendingForm", "Return Lending", "Ret. Lending No.", "INVO_NO", "Return Date", "INVO_DATE", "RLend",
       "Invoice", {"dbTblInvohdlb", "dbsrcInvohdlb", "Invohdlb.DB", "byCUST_NAME", "", "", ""},
       "( Tran_Type = 'RLEND' )",
       {"TblInvodtlb", "dbsrcInvodtlb", "invodtlb.DB", "", "INVOHD_ID", "dbsrcInvohdlb", "INVOHD_ID"}, true, "Tax "});
  // The number of the original lending is read from the return header's PO_NO.
  def.Strip = {
      {"qrpDBTxtSaleName", "Sales Rep", "dbsrcSalesman", "SALE_NAME", 384},
      {"qrpDBTxtPoNo", "Lend No.", "dbsrcInvohdlb", "PO_NO", 384},
  };
  def.Heights = ufBandHeights(96, 180, 20, 21, 20, 20, 164);
  return def;
}

TReturnLendingFormRpt::TReturnLendingFormRpt(TComponent* AOwner)
    : TLendingDocumentRpt(AOwner, ufReturnLendingFormDef(),
                          Signatures({"Manager:", "Sales Rep.:", "Warehouse:", "Shipping:", "Signature:"}), true) {
  upArrangeSignatureLines();
}

TDocumentFormDef ufBorrowFormDef() {
  TDocumentFormDef def = LendingDef(
      {"BorrowForm", "BORROW", "Borrow No.", "PO_NO", "Borrow Date", "PO_DATE", "Borrow", "PO",
       {"dbtblPohdlb", "dbsrcPohdlb", "POHDLB.DB", "byVEND_NAME", "", "", ""}, "( Tran_Type = 'BORROW' )",
       {"dbtblPodtlb", "dbsrcPodtlb", "PODTLB.DB", "", "POHD_ID", "dbsrcPohdlb", "POHD_ID"}, false, "tax"});
  def.Strip = {
      {"qrpDBTxtSaleName", "Purchase Rep", "dbsrcSalesman", "SALE_NAME", 192},
      {"qrpDBTxtTerm", "Term", "dbsrcPohdlb", "TERM", 192},
      {"qrpDBTxtShipVia", "Ship Via", "dbsrcPohdlb", "SHIP_VIA", 192},
      {"qrpDBTxtExpectDate", "Exp. Ret. Date", "dbsrcPohdlb", "EXPECT_DATE", 192},
  };
  def.Heights = ufBandHeights(96, 171, 20, 20, 20, 19, 160);
  return def;
}

// The one signature is given directly rather than through Signatures(), which would name its
// caption qrpLblManager. The final false switches the half-page rule off, so the signature rule is
// kept on half pages too.
TBorrowFormRpt::TBorrowFormRpt(TComponent* AOwner)
    : TLendingDocumentRpt(AOwner, ufBorrowFormDef(),
                          {{"qrpLblPurchaseRep", "Purchase Rep:", "qrpHrzPageFooter"}}, false) {
  AdjustPosition();
}

void TBorrowFormRpt::AdjustPosition() { upArrangeOneSignatureLine(); }

TDocumentFormDef ufReturnBorrowingFormDef() {
  TDocumentFormDef def = LendingDef(
      {"ReturnBorrowingForm", "Return Borrowing", "Ret. Borrow No", "RECE_NO", "Return Date", "RECE_DATE", "RBorrow",
       "Receive", {"dbtblRecehdlb", "dbsrcRecehdlb", "RECEHDLB.DB", "RECE_DATE", "", "", ""},
       "( Tran_Type = 'RBORROW' )",
       {"TblRecedtlb", "dbsrcRecedtlb", "RECEDTLB.DB", "", "RECEHD_ID", "dbsrcRecehdlb", "RECEHD_ID"}, false, "tax"});
  // The phone is the vendor's, not the header's.
  def.PartyLines.back().Source = "dbsrcVendor";
  def.Strip = {
      {"qrpDBTxtSaleName", "Purchase Rep", "dbsrcSalesman", "SALE_NAME", 192},
      {"qrpDBTxtShipVia", "Ship Via", "dbsrcRecehdlb", "SHIP_VIA", 192},
      {"qrpDBTxtTerm", "Term", "dbsrcRecehdlb", "TERM", 192},
      {"qrpDBTxtPoNo", "Borrow No.", "dbsrcRecehdlb", "PO_NO", 192},
  };
  // Replaces the whole column list that LendingDef set, just to give the price control another
  // name.
  def.Columns = LendingColumns("qrpDBTxtUnitPrice");
  // The discount keeps its name. The tax calculation still finds all its entries, since it goes by
  // position.
  def.Totals[0].Name = "qrpDBCalcSubtotal";
  def.Totals[1].Name = "qrpDBCalcTax";
  def.Totals[3].Name = "qrpDBCalcTotal";
  // Every value but "Preprint" prints as "Blank"; no letterhead.
  def.Paper.PreprintOrOther = true;
  def.Heights = ufBandHeights(48, 161, 20, 21, 20, 20, 163);
  return def;
}

TReturnBorrowingFormRpt::TReturnBorrowingFormRpt(TComponent* AOwner)
    : TLendingDocumentRpt(AOwner, ufReturnBorrowingFormDef(),
                          Signatures({"Manager:", "Purchase Rep:", "Warehouse:", "Accounting:", "Staff:"}), false) {
  AdjustPosition();
}

void TReturnBorrowingFormRpt::AdjustPosition() { upArrangeSignatureLines(); }

void TReturnBorrowingFormRpt::upStartRun() {
  // On preprinted paper the second page header's frame loses its colour; with any other style it
  // stays as built. The style comes from the receive paper setting, put through this form's own
  // paper rule.
  if (ufDocumentPaperRule(ProgramSettings().gReceivePaper, Def().Paper).Style == TPaperStyle::Preprint) {
    qrpPageHeader2->Frame().Color = clNone;
  }
}

}  // namespace norvik
