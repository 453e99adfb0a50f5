/*
 * Finds the lines of quotations, orders and lendings that still have quantity left and copies them
 * field by field into a later document. ufOpenSourceDocuments walks the header and line tables and
 * returns detached TSourceDocument copies; the three upImport functions work on those and reach
 * new lines and item validation through TImportEnv. Each import clears the target's lines, copies
 * the header, zeroes its totals, fills the lines and ends with upRecalcSalesDocument. The
 * remaining functions are entry rules: rounding and sign of figures, a scanned line's quantity,
 * and zeros for empty order quantities.
 */
#include "documents/order_rules.h"

#include <algorithm>
#include <cmath>

#include "common/program_settings.h"
#include "common/text_helpers.h"
#include "documents/sales_store.h"
#include "documents/trans_presenter.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

// A line counts as open above this (quantities are floats).
constexpr double kOpenEpsilon = 1e-9;

// The header totals a take-over starts again from (the lines recompute them).
constexpr const char* kZeroedTotals[] = {"OLD_BAL", "SUBTOTAL", "TOTAL_COST", "TAX_TOTAL",
                                         "Li_Tax_Total", "TAX_ABLE", "TAX_EXEMPT"};

// The result is a copy, so it keeps its values when the cursor moves on.
TSalesRow RowOfTable(TCTable& Table) {
  TSalesRow row;
  upReadTableRow(Table, row);
  return row;
}

std::string Trimmed(TCTable& Table, const char* Field) { return ufTrimStr(Table.FieldByName(Field)->AsString()); }

// Copies the fields of From that the target table has into To, except the
// fields named in Except.
void CopyFields(const TSalesRow& From, TSalesRow& To, const std::set<std::string, TCaseLess>& Allowed,
                std::initializer_list<const char*> Except) {
  for (const auto& [name, value] : From.Values()) {
    // Allowed compares without regard to case. Fields that From lacks keep the value To already
    // had.
    if (!Allowed.count(name)) continue;
    bool skipped = false;
    for (const char* except : Except) {
      if (SameText(name, except)) skipped = true;
    }
    if (!skipped) To.Set(name, value);
  }
}

// Has to run after CopyFields, which would otherwise bring the source's totals back in.
void ZeroTotals(TSalesRow& Header) {
  for (const char* field : kZeroedTotals) Header.Set(field, Currency(0));
}

std::string Tr(const TImportEnv& Env, const std::string& English) {
  return Env.Translate ? Env.Translate(English) : English;
}

}  // namespace

const char* ufSourceTranType(TSourceKind Kind) {
  switch (Kind) {
    case TSourceKind::Quotation: return "PQ";
    case TSourceKind::SalesOrder: return "SO";
    case TSourceKind::Lending: return "LEND";
  }
  return "SO";
}

// Quotations and sales orders share a table, so a reader must also filter on TRAN_TYPE, as
// ufOpenSourceDocuments does.
const char* ufSourceHeaderTable(TSourceKind Kind) {
  return Kind == TSourceKind::Lending ? "SOHDLB.DB" : "SOHD.DB";
}

const char* ufSourceLineTable(TSourceKind Kind) {
  return Kind == TSourceKind::Lending ? "SODTLB.DB" : "SODT.DB";
}

TSourceKind ufSourceKindOf(std::string_view TranType) {
  const std::string type = ufTrimStr(std::string(TranType));
  if (SameText(type, "PQ")) return TSourceKind::Quotation;
  if (SameText(type, "SO")) return TSourceKind::SalesOrder;
  return TSourceKind::Lending;
}

double ufOpenQty(const TSalesRow& Line, TSourceKind Kind) {
  // For QTY 10, QTY_SHIP 4, QTY_CANCEL 1 and QTY_INVO 2 an order has 5 open and a lending 3. The
  // result goes below zero when more was shipped than ordered.
  double open = Line.Number("QTY") - Line.Number("QTY_SHIP") - Line.Number("QTY_CANCEL");
  if (Kind == TSourceKind::Lending) open -= Line.Number("QTY_INVO");
  return open;
}

std::vector<TSourceDocument> ufOpenSourceDocuments(const TTableOpener& Tables, TSourceKind Kind,
                                                   const std::string& CustId) {
  std::vector<TSourceDocument> documents;
  TCTable& headers = Tables(ufSourceHeaderTable(Kind));
  // The index is set on each call because the opener's cursor may be shared and left on another
  // one.
  headers.SetIndexName("");
  TCTable& lines = Tables(ufSourceLineTable(Kind));
  lines.SetIndexName("");
  const std::string customer = ufTrimStr(CustId);
  for (headers.First(); !headers.Eof(); headers.Next()) {
    if (!SameText(Trimmed(headers, "TRAN_TYPE"), ufSourceTranType(Kind))) continue;
    // The customer must match exactly, case included, unlike the TRAN_TYPE above.
    if (!customer.empty() && Trimmed(headers, "CUST_ID") != customer) continue;
    TSourceDocument doc;
    doc.Header = RowOfTable(headers);
    const std::string key = headers.FieldByName("SOHD_ID")->AsString();
    if (lines.FindKey({Variant(key)})) {
      // Relies on the lines of one SOHD_ID lying next to each other in the index: the walk starts
      // at the line found and stops at the first other key.
      for (; !lines.Eof() && lines.FieldByName("SOHD_ID")->AsString() == key; lines.Next()) {
        TSalesRow line = RowOfTable(lines);
        const double open = ufOpenQty(line, Kind);
        // Skips lines taken in full, more than in full, or down to a rounding residue: 0.8 - 0.7 -
        // 0.1 leaves about 8e-17 in doubles, not 0.
        if (open <= kOpenEpsilon) continue;
        line.Set("QTY_UNSHIP", open);
        doc.Lines.push_back(std::move(line));
      }
    }
    if (!doc.Lines.empty()) documents.push_back(std::move(doc));
  }
  return documents;
}

std::vector<TSalesRow> ufDeliveredLines(const TTableOpener& Tables, TSourceKind Kind, const std::string& SodtId,
                                        bool Returned) {
  std::vector<TSalesRow> rows;
  const std::string key = ufTrimStr(SodtId);
  // Without this, an empty key would search for invoice lines that came from no source line.
  if (key.empty()) return rows;
  TCTable& lines = Tables(Returned ? "INVODTLB.DB" : "INVODT.DB");
  lines.SetIndexName("SODT_ID");
  if (!lines.FindKey({Variant(key)})) return rows;
  for (; !lines.Eof() && Trimmed(lines, "SODT_ID") == key; lines.Next()) {
    // Order and lending lines are keyed by different counters, so an invoice
    // line names its source's kind in IMPORTED.
    const bool fromLending = SameText(Trimmed(lines, "IMPORTED"), "LE");
    // With Returned true this test is skipped and Kind plays no part.
    if (!Returned && fromLending != (Kind == TSourceKind::Lending)) continue;
    rows.push_back(RowOfTable(lines));
  }
  return rows;
}

std::set<std::string, TCaseLess> ufTableFieldNames(TCTable& Table) {
  std::set<std::string, TCaseLess> names;
  for (int i = 0; i < Table.Fields().Count(); ++i) names.insert(Table.Fields()[i]->FieldName());
  return names;
}

TImportTexts ufInvoiceImportTexts(std::string_view TranType, const TImportEnv& Env) {
  switch (ufSourceKindOf(TranType)) {
    case TSourceKind::Quotation:
      return {Tr(Env, "Import selected Quotation?"), Tr(Env, "Imported from Quotation"), "PQ"};
    case TSourceKind::SalesOrder:
      return {Tr(Env, "Import selected Sales Order?"), Tr(Env, "Imported from Sales Order"), "SO"};
    case TSourceKind::Lending:
      break;
  }
  // The code is "LE", not the "LEND" of ufSourceTranType. ufDeliveredLines recognises a lending's
  // invoice lines by this value, so the two must stay the same.
  return {Tr(Env, "Import selected Lending?"), Tr(Env, "Imported from Lending"), "LE"};
}

void upImportIntoInvoice(TSalesDocument& Invoice, const TSourceDocument& Current,
                         const std::vector<const TSourceDocument*>& Selected, const TImportEnv& Env) {
  const TSalesKindDef& def = Invoice.Def();
  const std::string tranType = ufTrimStr(Current.Header.Text("TRAN_TYPE"));
  // The note text and the IMPORTED code come from Current alone, while the open quantity below
  // follows each source's own kind; the selection is taken to be of one kind.
  const TImportTexts texts = ufInvoiceImportTexts(tranType, Env);
  Invoice.Lines.clear();
  TSalesRow& h = Invoice.Header;
  CopyFields(Current.Header, h, Env.HeaderFields, {def.HeaderKey, def.NumberField, "POST_FLAG"});
  ZeroTotals(h);
  // A quotation's number moves to PQ_NO and SO_NO is emptied; for an order or lending SO_NO stays
  // as copied.
  if (SameText(tranType, "PQ")) {
    h.Set("PQ_NO", Current.Header.Text("SO_NO"));
    h.Set("SO_NO", "");
  }
  h.Set("TRAN_TYPE", def.TranType);
  std::string numbers;
  for (const TSourceDocument* source : Selected) {
    numbers += ufTrimStr(source->Header.Text("SO_NO")) + ", ";
    const TSourceKind kind = ufSourceKindOf(source->Header.Text("TRAN_TYPE"));
    for (const TSalesRow& from : source->Lines) {
      const std::size_t index = Env.NewLine(Invoice);
      // The line keeps the cost its item gives it, as if typed.
      if (Env.ValidatePart) Env.ValidatePart(Invoice, index, from.Text("PART_NO"));
      // Taken only after NewLine and ValidatePart, since both may change Lines and an earlier
      // reference could dangle.
      TSalesRow& line = Invoice.Lines[index];
      // Copied after the validation, so the source's own values replace those the item gave,
      // UNIT_COST excepted. The excluded keys and number are those NewLine set up.
      CopyFields(from, line, Env.LineFields, {"UNIT_COST", def.LineKey, def.HeaderKey, def.NumberField});
      const double open = ufOpenQty(from, kind);
      line.Set("TRAN_TYPE", def.TranType);
      line.Set("QTY", open);
      line.Set("IMPORTED", texts.Code);
      line.Set("QTY_ORDER", open);
    }
  }
  // Drops the last separator: "101, 102, " becomes "101, 102". The size test keeps the subtraction
  // from wrapping around when nothing was selected.
  if (numbers.size() >= 2) numbers.resize(numbers.size() - 2);
  h.Set("NOTE", texts.SourceText + ": " + numbers);
  upRecalcSalesDocument(Invoice);
}

void upImportQuotations(TSalesDocument& Order, const TSourceDocument& Current,
                        const std::vector<const TSourceDocument*>& Selected, const TImportEnv& Env) {
  const TSalesKindDef& def = Order.Def();
  TSalesRow& h = Order.Header;
  // Saved by value before the copy, which overwrites key and number with the quotation's; they are
  // put back below.
  const Variant key = h.Get(def.HeaderKey), number = h.Get(def.NumberField), date = h.Get(def.DateField);
  Order.Lines.clear();
  CopyFields(Current.Header, h, Env.HeaderFields, {def.DateField});
  h.Set(def.HeaderKey, key);
  h.Set("TRAN_TYPE", def.TranType);
  h.Set(def.NumberField, number);
  h.Set(def.DateField, date);
  ZeroTotals(h);
  for (const TSourceDocument* source : Selected) {
    for (const TSalesRow& from : source->Lines) {
      const std::size_t index = Env.NewLine(Order);
      TSalesRow& line = Order.Lines[index];
      // The copy below excludes nothing, so the drawn key is kept here and restored after it;
      // otherwise the line would carry the quotation line's key.
      const Variant lineKey = line.Get(def.LineKey);
      // Quantities too: the order takes the quotation line as it stands.
      CopyFields(from, line, Env.LineFields, {});
      line.Set(def.HeaderKey, key);
      line.Set(def.LineKey, lineKey);
      line.Set("TRAN_TYPE", def.TranType);
    }
  }
  upRecalcSalesDocument(Order);
}

void upImportLending(TSalesDocument& Return, const TSourceDocument& Lending, const TImportEnv& Env) {
  const TSalesKindDef& def = Return.Def();
  TSalesRow& h = Return.Header;
  Return.Lines.clear();
  CopyFields(Lending.Header, h, Env.HeaderFields, {def.HeaderKey, def.NumberField, def.DateField});
  ZeroTotals(h);
  h.Set("TRAN_TYPE", def.TranType);
  for (const TSalesRow& from : Lending.Lines) {
    const std::size_t index = Env.NewLine(Return);
    TSalesRow& line = Return.Lines[index];
    // The lending line's key stays in SODT_ID: the save raises its
    // returned quantity.
    CopyFields(from, line, Env.LineFields, {def.LineKey, def.HeaderKey, def.NumberField});
    // Of 10 lent with 3 returned and 2 sold, 5 go onto the return. ValidatePart is not called
    // here, so the line keeps the lending's UNIT_COST.
    const double open = ufOpenQty(from, TSourceKind::Lending);
    line.Set("TRAN_TYPE", def.TranType);
    line.Set("QTY", open);
    line.Set("QTY_ORDER", open);
    line.Set("IMPORTED", "LE");
  }
  upRecalcSalesDocument(Return);
}

// ---- Entry rules ----

double ufRoundDecimals(double Value, int Decimals) {
  // Clamped to the same 0 to 8 places as FixedText in order_document.cpp, so a rounded value and
  // its text agree.
  const double scale = std::pow(10.0, std::clamp(Decimals, 0, 8));
  // The nudge keeps 2.345 (stored as 2.34499...) rounding up, as the
  // display mask's text does.
  const double scaled = std::fabs(Value) * scale;
  // For 1.005 at 2 decimals, scaled is 100.49999999999999; adding 0.5 alone would floor to 100 and
  // give 1.00, while the nudge lifts it to 101 and gives 1.01.
  const double rounded = std::floor(scaled + 0.5 + 1e-9) / scale;
  // Rounding the magnitude and restoring the sign takes -2.5 to -3 at 0 decimals; the same floor
  // on the signed value would give -2.
  return Value < 0 ? -rounded : rounded;
}

std::optional<double> ufCreditMemoFigure(std::optional<double> Typed, int Decimals) {
  if (!Typed) return std::nullopt;
  const double value = ufRoundDecimals(*Typed, Decimals);
  // Both 3 and -3 give -3, so entering a shown figure again does not flip its sign. The test
  // follows the rounding: 0.004 at 2 decimals is already 0 and stays 0.
  return value > 0 ? -value : value;
}

std::optional<double> ufBarCodeQty(TSalesKind Kind) {
  // Each form has its own switch (the credit memo shares the invoice's).
  const bool on = TTransPresenter::ufBarCodeSwitch(ufSalesKind(Kind).FormName);
  if (!on) return std::nullopt;
  // A credit memo stores its quantities negative; a scanned unit is one
  // returned, not one sold.
  return Kind == TSalesKind::CreditMemo ? -1.0 : 1.0;
}

bool upBarCodeDefaultQty(TSalesDocument& Doc, std::size_t Line) {
  if (Line >= Doc.Lines.size()) return false;
  const std::optional<double> qty = ufBarCodeQty(Doc.Kind);
  TSalesRow& line = Doc.Lines[Line];
  const Variant current = line.Get("QTY");
  // A QTY of 0 is not empty and is left as it is; only a null or empty one is filled.
  if (!qty || !(current.IsNull() || current.IsEmpty())) return false;
  line.Set("QTY", *qty);
  line.Set("QTY_ORDER", *qty);
  return true;
}

// Keep this list in step with the one in upOrderLineDefaults: a field named only here would show
// empty for 0 but stay null on save.
bool ufIsOrderQtyField(std::string_view Field) {
  return SameText(Field, "QTY_SHIP") || SameText(Field, "QTY_INVO") || SameText(Field, "QTY_CANCEL");
}

// Values already present are kept, so running it again changes nothing.
void upOrderLineDefaults(TSalesDocument& Doc) {
  for (TSalesRow& line : Doc.Lines) {
    for (const char* field : {"QTY_SHIP", "QTY_INVO", "QTY_CANCEL"}) {
      if (Doc.Kind == TSalesKind::Quotation && SameText(field, "QTY_INVO")) continue;
      const Variant value = line.Get(field);
      if (value.IsNull() || value.IsEmpty()) line.Set(field, 0.0);
    }
  }
}

}  // namespace norvik
