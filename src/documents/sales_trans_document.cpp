/*
 * Holds one sales document in memory and lets a form edit, browse and store it as text. Typed text
 * comes in through SetHeaderText and SetLineText, is checked and put on the header or a line of
 * doc_, and where an amount depends on it the totals are worked out again. Edits stay in doc_
 * until Save passes it to the store; Cancel, Delete, Move and LocateNumber replace or drop what is
 * there. Methods that return a string return an empty one for success and otherwise the text to
 * show.
 */
#include "documents/sales_trans_document.h"

#include "documents/trans_document_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/money.h"
#include "common/program_settings.h"
#include "common/rights.h"
#include "common/text_helpers.h"
#include "documents/sales_invoice.h"
#include "engine/query/dataset/program_table.h"
#include "platform/core/conversions.h"
#include "platform/data/field.h"

namespace norvik {

namespace {

bool IsOneOf(std::string_view Field, std::initializer_list<const char*> Names) {
  return ufFieldIsOneOf(Field, Names);
}

bool ParseNumber(const std::string& Text, std::optional<double>& Value) { return ufParseTypedNumber(Text, Value); }

}  // namespace

// Env is copied into env_ before it is moved into store_, and source_ is built before entry_,
// which is constructed with it; both rest on the declaration order in the class. The translator
// given to entry_ captures this, so the object must stay at its address while entry_ is in use.
TSalesTransDocument::TSalesTransDocument(TSalesKind Kind, TSalesStoreEnv Env)
    : kind_(Kind),
      env_(Env),
      store_(std::move(Env)),
      entry_(source_, ufPricingSettings(),
             [this](std::string_view English) { return T(std::string(English)); }) {
  // Set at once because Def(), and with it ReadOnly and the totals settings, is asked of doc_
  // before any document is created or loaded.
  doc_.Kind = Kind;
}

TSalesTransDocument::~TSalesTransDocument() = default;

std::string TSalesTransDocument::T(const std::string& English) const {
  return env_.Translate ? env_.Translate(English) : English;
}

// A new document is always editable here. A stored one needs the modify right for its kind and a
// date outside the closed period, and that date is the one in memory.
bool TSalesTransDocument::ReadOnly() const {
  if (doc_.IsNew) return false;
  return !ufHasModifyRight(doc_.Def().RightsMenuName(), TRightAdd::ModifyOnly) || ufInClosedPeriod(doc_.DocDate());
}

std::string TSalesTransDocument::FormName() const { return ufSalesKind(kind_).FormName; }
std::string TSalesTransDocument::Caption() const { return ufSalesKind(kind_).Caption; }
std::string TSalesTransDocument::NumberField() const { return ufSalesKind(kind_).NumberField; }
std::string TSalesTransDocument::DateField() const { return ufSalesKind(kind_).DateField; }

std::string TSalesTransDocument::HeaderText(std::string_view Field) const {
  return ufHeaderRowText(doc_.Header, Field, DateField());
}

// Fields that pull other values along are handled first, and whatever is left is stored as typed.
// A read-only document ignores the edit and returns the same empty string as a success, so the
// caller has to read HeaderText again to see what holds.
std::string TSalesTransDocument::SetHeaderText(std::string_view Field, const std::string& Text) {
  TSalesRow& h = doc_.Header;
  if (ReadOnly()) return {};
  if (SameText(Field, "CUST_NAME")) {
    const TStoreResult result = store_.SelectCustomer(doc_, ufTrimStr(Text));
    // A name that is not found clears the customer's fields, so the typed text is put back
    // afterwards to stay visible. No message is returned for it.
    if (!result) h.Set("CUST_NAME", Text);
    return {};
  }
  if (SameText(Field, DateField())) {
    TDateTime date = 0;
    if (std::string refusal = ufParseHeaderDate(Text, date, [this](const std::string& English) { return T(English); });
        !refusal.empty()) {
      return refusal;
    }
    upSetSalesDate(doc_, date);
    return {};
  }
  if (SameText(Field, "TERM")) {
    upSetSalesTerm(doc_, Text);
    return {};
  }
  if (SameText(Field, "TAX_INCL")) {
    // Only the word True, in any case and with blanks around it, switches this on; any other text
    // switches it off.
    return ufSetSalesTaxIncluded(doc_, SameText(ufTrimStr(Text), "True"),
                                 [this](std::string_view English) { return T(std::string(English)); });
  }
  if (IsOneOf(Field, {"DISC_AMT", "CHAR_AMT", "TAX_RATE", "TAX_RATE_RET"})) {
    std::optional<double> value;
    if (!ParseNumber(Text, value)) return T("Invalid number.");
    if (SameText(Field, "TAX_RATE_RET")) {
      // The retention rate is checked against the header's present TAX_RATE before anything is
      // stored, so a refusal leaves header and totals as they were.
      const std::string refusal =
          ufRetentionRateRefusal(value.value_or(0), h.Number("TAX_RATE"), ufSalesTotalsSettings(doc_.Def()));
      if (!refusal.empty()) return refusal;
    }
    if (SameText(Field, "DISC_AMT") || SameText(Field, "CHAR_AMT")) {
      // Amounts are stored as Currency and the two rates as plain doubles. A value the parser
      // leaves unset counts as 0.
      h.Set(Field, Currency::FromDouble(value.value_or(0)));
    } else {
      h.Set(Field, value.value_or(0));
    }
    upRecalcSalesDocument(doc_);
    return {};
  }
  h.Set(Field, Text);
  return {};
}

std::vector<std::string> TSalesTransDocument::PartyNames() {
  return ufTableNames(env_, "CUSTOMER.DB", "byCust_Name", "CUST_NAME");
}

std::string TSalesTransDocument::LineText(std::size_t Line, std::string_view Field) const {
  if (Line >= doc_.Lines.size()) return {};
  return ufLineRowText(doc_.Lines[Line], Field);
}

// Line may equal the number of lines: that is the blank row below the last one, and typing there
// adds a line. A higher index or a read-only document is turned away without a message.
TLineEditResult TSalesTransDocument::SetLineText(std::size_t Line, std::string_view Field, const std::string& Text) {
  TLineEditResult result;
  if (Line > doc_.Lines.size() || ReadOnly()) return {true, false, false, {}};
  if (Line == doc_.Lines.size()) {
    // Leaving the blank row empty must not add a line, since NewLine draws a key from the line
    // counter.
    if (ufTrimStr(Text).empty()) return result;
    TSalesRow* added = nullptr;
    const TStoreResult made = store_.NewLine(doc_, added);
    if (!made) return {true, false, false, made.Message};
  }
  TSalesRow& line = doc_.Lines[Line];
  const TTotalsSettings totals = ufSalesTotalsSettings(doc_.Def());
  if (SameText(Field, "PART_NO")) {
    const TPartNoResult part = entry_.ValidatePartNo(doc_, Line, Text);
    result.NotFound = part.Outcome == TPartNoOutcome::NotFound;
    // A part that is not found also counts as refused, so a caller that looks only at Refused
    // still catches it.
    result.Refused = result.NotFound || part.Outcome == TPartNoOutcome::Refused;
    result.Message = part.Message;
    result.AskCost = part.AskCost;
    if (part.Outcome == TPartNoOutcome::Accepted && SameText(ufTrimStr(line.Text("PART_TYPE")), "T")) {
      // A tax item is a percentage of the taxable line before it.
      result.Message = ufAttachSalesTaxItem(doc_, Line, taxableItems_);
    }
    return result;
  }
  if (IsOneOf(Field, {"QTY", "UNIT_PRICE", "DISC_PCT", "QTY_ORDER"})) {
    // A refused number returns before the totals are touched. The quantity warning comes after the
    // recalculation and does not refuse: the quantity stays and the message is only shown.
    const std::string refusal =
        ufSetLineNumber(line, Field, Text, totals, [this](std::string_view English) { return T(std::string(English)); });
    if (!refusal.empty()) return {true, false, false, refusal};
    upRecalcSalesDocument(doc_);
    if (SameText(Field, "QTY")) result.Message = entry_.QtyExitWarning(doc_, Line);
    return result;
  }
  // Stored before the two calls below, which get the document and the line index but not the text
  // and so depend on the line already holding it.
  line.Set(Field, Text);
  if (SameText(Field, "WH_NO")) entry_.upWarehouseExit(doc_, Line);
  if (SameText(Field, "TAX_CODE")) entry_.upTaxCodeChanged(doc_, Line);
  return result;
}

void TSalesTransDocument::ApplyEnteredCost(std::size_t Line, double Cost) {
  entry_.upApplyEnteredCost(doc_, Line, Currency::FromDouble(Cost));
}

bool TSalesTransDocument::LineWithoutWarehouse() const { return ufLineWithoutWarehouse(doc_.Lines); }

void TSalesTransDocument::DeleteLine(std::size_t Line) {
  if (!ReadOnly()) upDeleteSalesLine(doc_, Line);
}

std::vector<std::pair<std::string, double>> TSalesTransDocument::OnHand(std::size_t Line) {
  return ufLineOnHand(source_, doc_.Lines, Line);
}

std::vector<std::vector<std::string>> TSalesTransDocument::GridListRows(const TGridLookup& Lookup) {
  return ufGridListRows(source_, Lookup);
}

bool TSalesTransDocument::RetentionTax() const { return ufSalesTotalsSettings(doc_.Def()).RetentionTax; }

std::string TSalesTransDocument::New() {
  const TStoreResult result = store_.NewDocument(kind_, doc_);
  return result ? std::string() : result.Message;
}

std::string TSalesTransDocument::Save() {
  const TStoreResult result = store_.Save(doc_);
  // Done whether or not the save succeeded: a save moves warehouse stock, and OnHand reads through
  // source_.
  source_.Refresh();
  return result ? std::string() : result.Message;
}

std::string TSalesTransDocument::Cancel() {
  const TStoreResult result = store_.Cancel(doc_);
  return result ? std::string() : result.Message;
}

std::string TSalesTransDocument::Delete() {
  const TStoreResult result = store_.Delete(doc_);
  if (!result) return result.Message;
  // The deleted document is replaced by an empty one. That also resets the kind, so it is set
  // again for the next use of Def(). After a refusal doc_ is left in place.
  doc_ = TSalesDocument{};
  doc_.Kind = kind_;
  return {};
}

std::vector<std::pair<std::string, std::string>> TSalesTransDocument::StoredKeys() {
  const TSalesKind kind = kind_;
  // The callback decides for each header row whether it belongs to this kind under the program's
  // country setting. Browsing, LocateNumber and HasDocuments all use this list, so they agree on
  // which documents exist.
  return ufStoredDocumentKeys(env_, ufSalesTables(ufSalesKind(kind_)), [kind](TCTable& Headers) {
    return ufSalesBrowsable(kind, ProgramSettings().gCountry, Headers);
  });
}

// The list is read again for each move, so documents stored or deleted meanwhile are taken into
// account. A new document, or one no longer in the list, has no place in it and is passed as -1;
// the third of five is passed as 2. The result is false when there is nowhere to go or the load
// fails.
bool TSalesTransDocument::Move(TTransMove Move, bool& AtEnd, bool& AtOtherEnd) {
  const auto keys = StoredKeys();
  const std::string current = doc_.IsNew ? std::string() : doc_.Key();
  auto at = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.second == current; });
  const std::ptrdiff_t index =
      ufMoveIndex(keys.size(), at == keys.end() ? -1 : at - keys.begin(), Move, AtEnd, AtOtherEnd);
  return index >= 0 && static_cast<bool>(store_.Load(kind_, keys[static_cast<std::size_t>(index)].second, doc_));
}

bool TSalesTransDocument::LocateNumber(const std::string& Number) {
  const std::string key = ufKeyOfNumber(StoredKeys(), Number);
  // The load is tried only when the number has a key, so an unknown number leaves the current
  // document and its unsaved edits alone.
  return !key.empty() && static_cast<bool>(store_.Load(kind_, key, doc_));
}

bool TSalesTransDocument::HasDocuments() { return !StoredKeys().empty(); }

}  // namespace norvik
